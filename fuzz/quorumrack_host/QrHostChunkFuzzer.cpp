// The whole rack's chunks as an outer host hands them over (effSetChunk),
// with its real plug-ins created in-process, so a program or bank reaches
// every plug-in's state: accepted means it round-trips (what the rack then
// gives back as its chunk it takes again and gives back the same), refused
// means nothing changed (the rack's chunk is what it was). The input is
// tried as a bank and as a program chunk as it is, and spliced into the
// rack's own bank and program images so that its bytes reach the states and
// texts deep inside. An accepted chunk is also played for a block.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz/quorumrack_host/QrHostFuzzSupport.h"
#include "platform/msgloop/PlatMsgLoop.h"

namespace {

using Bytes = std::vector<uint8_t>;

void Check(bool ok, const char* what)
{
  if (ok) return;
  std::fprintf(stderr, "QrHostChunkFuzzer: %s\n", what);
  std::abort();
}

struct Rig {
  PlatMsgLoop loop;
  QuorumrackEffect* engine = nullptr;
  AEffect* e = nullptr;
  Bytes bank, program;  // the rack's own images, to splice into
  Bytes current;        // the rack's bank chunk as it stands
  std::vector<float> left = std::vector<float>(256), right = std::vector<float>(256);

  Rig()
  {
    engine = QrFuzzCreateRack(loop, "/tmp/qrhost-chunk-fuzz-Quorumrack.so", "QrHostChunkFuzzer");
    e = engine->getAeffect();
    e->dispatcher(e, effOpen, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    e->dispatcher(e, effSetBlockSize, 0, 256, nullptr, 0.0f);
    loop.Pump();
    bank = current = Chunk(false);
    program = Chunk(true);
  }

  // Not resumed, a program put into effect switches at once; the loop runs
  // what that queued.
  Bytes Chunk(bool isProgram)
  {
    loop.Pump();
    void* data = nullptr;
    const VstIntPtr n = e->dispatcher(e, effGetChunk, isProgram ? 1 : 0, 0, &data, 0.0f);
    Check(n > 0 && data, "the rack gave no chunk");
    return Bytes(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + n);
  }

  bool Set(const Bytes& chunk, bool isProgram)
  {
    // The rack reads the host's bytes in place; its own copy is not to be
    // seen through the host's buffer.
    Bytes copy = chunk;
    const VstIntPtr r = e->dispatcher(e, effSetChunk, isProgram ? 1 : 0, static_cast<VstIntPtr>(copy.size()),
                                      copy.data(), 0.0f);
    Check(r == 0 || r == 1, "effSetChunk answers 0 or 1");
    loop.Pump();
    return r == 1;
  }

  void Play()
  {
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    float* out[2] = {left.data(), right.data()};
    e->processReplacing(e, nullptr, out, 256);
    for (size_t i = 0; i < left.size(); ++i) Check(std::isfinite(left[i]) && std::isfinite(right[i]), "finite output");
    e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
    loop.Pump();
  }

  void Try(const Bytes& chunk, bool isProgram)
  {
    if (chunk.empty()) return;
    if (!Set(chunk, isProgram)) {
      Check(Chunk(false) == current, "a refused chunk changed the rack");
      return;
    }
    const Bytes first = Chunk(isProgram);
    Check(Set(first, isProgram), "the rack refused its own chunk");
    Check(Chunk(isProgram) == first, "an accepted chunk does not round-trip");
    Play();
    current = Chunk(false);
  }
};

Bytes Spliced(const Bytes& image, const uint8_t* data, size_t size)
{
  // 3-byte offsets, each followed by the 4 bytes put there.
  Bytes b = image;
  for (size_t i = 0; i + 7 <= size; i += 7) {
    const size_t at = ((static_cast<size_t>(data[i]) << 16) | (data[i + 1] << 8) | data[i + 2]) % (b.size() - 4);
    std::memcpy(b.data() + at, data + i + 3, 4);
  }
  return b;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static Rig* rig = new Rig();
  if (size > (1u << 21)) return 0;
  const Bytes input(data, data + size);
  rig->Try(input, false);
  rig->Try(input, true);
  if (size >= 7) {
    rig->Try(Spliced(rig->bank, data, size), false);
    rig->Try(Spliced(rig->program, data, size), true);
  }
  return 0;
}
