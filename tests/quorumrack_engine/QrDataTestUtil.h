#pragma once
// Shared pieces of the data-layer tests: byte images, streams over them, an
// engine stand-in for the program store, and records filled with content.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "quorumrack/engine/QrMemoryStream.h"
#include "quorumrack/engine/QrPresetFile.h"
#include "quorumrack/engine/QrProgramStore.h"
#include "quorumrack/engine/QrProgramStream.h"

using Bytes = std::vector<uint8_t>;

inline PlatRef<MemoryStream> NewStream()
{
  return PlatRef<MemoryStream>::Adopt(MemoryStream::New());
}

// A read-only stream over bytes the caller keeps alive.
inline PlatRef<PlatStream> ReadStream(const Bytes& b)
{
  PlatRef<PlatStream> s;
  EXPECT_EQ(CreateMemoryStream(b.data(), b.size(), MemoryStream::kReadOnly, s.Out()), kPlatOk);
  return s;
}

inline Bytes Contents(MemoryStream* s)
{
  uint8_t* p = nullptr;
  size_t n = 0;
  s->GetBuffer(&p, &n);
  return Bytes(p, p + n);
}

inline uint32_t LE32(const Bytes& b, size_t at)
{
  return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (static_cast<uint32_t>(b[at + 3]) << 24);
}
inline uint16_t LE16(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }
inline uint32_t BE32(const Bytes& b, size_t at)
{
  return (static_cast<uint32_t>(b[at]) << 24) | (b[at + 1] << 16) | (b[at + 2] << 8) | b[at + 3];
}
inline void PutLE32(Bytes& b, size_t at, uint32_t v)
{
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}
inline void PutBE32(Bytes& b, size_t at, uint32_t v)
{
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

inline Bytes WriteToBytes(PerformanceProgram p)
{
  auto s = NewStream();
  WriteProgram(p, s.Get());
  return Contents(s.Get());
}

inline Bytes WriteToBytes(PerformanceBank& b)
{
  auto s = NewStream();
  WriteBank(b, s.Get());
  return Contents(s.Get());
}

inline PluginStateBlob ChunkBlob(const char* id, size_t size, uint8_t seed)
{
  PluginStateBlob b;
  b.header.kind = kQrBlobChunk;
  b.header.uniqueId = QrFourCC({id[0], id[1], id[2], id[3], 0});
  b.data.resize(size);
  for (size_t i = 0; i < size; ++i) b.data[i] = static_cast<uint8_t>(seed + i * 7);
  return b;
}

inline PluginStateBlob ValueBlob(const char* id, std::vector<float> values)
{
  PluginStateBlob b;
  b.header.kind = kQrBlobParameters;
  b.header.uniqueId = QrFourCC({id[0], id[1], id[2], id[3], 0});
  b.data.resize(values.size() * 4);
  std::memcpy(b.data.data(), values.data(), b.data.size());
  return b;
}

// A program with something in every field, different per seed.
inline PerformanceProgram SampleProgram(int seed)
{
  PerformanceProgram p;
  p.SetName(("Program " + std::to_string(seed)).c_str());
  for (int i = 0; i < kQrHostParamCount; ++i) {
    p.header.values[i] = static_cast<float>((seed * 7 + i) % 17) / 16.0f;
    const std::string name = "C" + std::to_string(seed % 100) + "-" + std::to_string(i);
    std::memcpy(p.header.controlNames[i], name.data(), name.size());
    p.header.reservedControllers[i] = static_cast<uint8_t>((seed + i) % 3 ? 255 : i);
    p.header.assign.pair[i] = i % 4 ? ParamAssign{static_cast<uint8_t>(i % 12), static_cast<uint8_t>(seed % 90 + i)}
                                    : kQrUnassigned;
  }
  p.header.tempo = 90.0f + static_cast<float>(seed % 50);
  p.header.timeStamp = QrStoredTime{static_cast<uint16_t>(2000 + seed % 30), 3, 14, 15, 9, 26, 0};
  p.SetText(1, seed % 3 ? "SynthHard" : "Pad");
  p.SetText(2, std::string(static_cast<size_t>(seed % 5), 'a' + seed % 26));
  p.SetText(3, seed % 2 ? "a comment" : "");
  p.states[0] = ChunkBlob("QZRV", 2048, static_cast<uint8_t>(seed));
  p.states[1] = ChunkBlob("QZFV", 296, static_cast<uint8_t>(seed + 1));
  p.states[3] = ChunkBlob("QZCR", 2048, static_cast<uint8_t>(seed + 2));
  p.states[8] = ValueBlob("QZM1", {1.0f, 0.5f, 0.25f, static_cast<float>(seed % 4) / 4});
  p.states[11] = ChunkBlob("Nsvf", 40 + static_cast<size_t>(seed % 9), static_cast<uint8_t>(seed + 3));
  return p;
}

// What the engine gives the program store, with a record of what it asked.
class FakeEngine final : public ProgramStoreHost {
 public:
  void CapturePluginStates() override
  {
    ++captures;
    if (captureInto) {
      captureInto->EditBuffer().header.tempo = tempo;
      for (int i = 0; i < kQrStateCount; ++i) captureInto->EditBuffer().states[i] = captured[i];
    }
  }
  void ApplyProgram(bool notify) override
  {
    ++applies;
    lastNotify = notify;
  }
  bool FollowsHostTempo() override { return follow; }
  void SetFollowHostTempo(bool on) override { follow = on; }
  void CurrentProgramChanged(int index) override { current = index; }
  void LockBank() override { ++locks; }
  void UnlockBank() override { --locks; }

  ProgramStore* captureInto = nullptr;
  PluginStateBlob captured[kQrStateCount];
  float tempo = 120.0f;
  int captures = 0;
  int applies = 0;
  bool lastNotify = false;
  bool follow = false;
  int current = -1;
  int locks = 0;
};
