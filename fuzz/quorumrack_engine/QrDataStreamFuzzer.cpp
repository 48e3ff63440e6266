// The readers of outside program and bank data: the host's chunks, program
// and bank files. The input is tried as it is, and spliced into a valid bank
// image so that its bytes reach the states and texts deep inside. Whatever
// loads must write and read back to the same bytes.
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "quorumrack/engine/QrPresetFile.h"
#include "quorumrack/engine/QrProgramStore.h"
#include "quorumrack/engine/QrProgramStream.h"

namespace {

class NoEngine final : public ProgramStoreHost {
 public:
  void CapturePluginStates() override {}
  void ApplyProgram(bool) override {}
  bool FollowsHostTempo() override { return false; }
  void SetFollowHostTempo(bool) override {}
};

std::vector<uint8_t> Contents(MemoryStream* s)
{
  uint8_t* p = nullptr;
  size_t n = 0;
  s->GetBuffer(&p, &n);
  return std::vector<uint8_t>(p, p + n);
}

// A small valid bank image: texts, chunk and value states.
const std::vector<uint8_t>& ValidBank()
{
  static const std::vector<uint8_t> image = [] {
    auto bank = std::make_unique<PerformanceBank>();
    for (int i = 0; i < kQrBankRecords; ++i) {
      PerformanceProgram& p = bank->programs[i];
      p.SetText(1, i % 2 ? "Pad" : "");
      p.SetText(2, std::string(static_cast<size_t>(i % 5), 'x'));
      p.states[i % kQrStateCount].header.kind = i % 2;
      p.states[i % kQrStateCount].data.assign(static_cast<size_t>(4 + i % 9), static_cast<uint8_t>(i));
    }
    auto s = PlatRef<MemoryStream>::Adopt(MemoryStream::New());
    WriteBank(*bank, s.Get());
    return Contents(s.Get());
  }();
  return image;
}

// Everything the store holds, as bytes.
std::vector<uint8_t> Snapshot(ProgramStore& store)
{
  PerformanceBank copy = store.Bank();
  auto s = PlatRef<MemoryStream>::Adopt(MemoryStream::New());
  WriteBank(copy, s.Get());
  return Contents(s.Get());
}

void Check(bool ok) { if (!ok) std::abort(); }

// A chunk that loaded comes out again the same after one more trip.
void RoundTrip(ProgramStore& store, bool isProgram)
{
  void* data = nullptr;
  const int32_t n = store.GetChunk(&data, isProgram);
  Check(n > 0);
  const std::vector<uint8_t> first(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + n);
  NoEngine e;
  ProgramStore other(&e);
  other.SetCurrentProgram(store.CurrentProgram());
  Check(other.SetChunk(first.data(), n, isProgram) == 1);
  void* again = nullptr;
  const int32_t m = other.GetChunk(&again, isProgram);
  Check(m == n && std::memcmp(again, first.data(), first.size()) == 0);
}

void TryChunk(const uint8_t* data, size_t size, bool isProgram)
{
  NoEngine e;
  ProgramStore store(&e);
  // Every store starts the same; a refused chunk must leave it so.
  static const std::vector<uint8_t> before = Snapshot(store);
  if (store.SetChunk(data, static_cast<int32_t>(size), isProgram) == 1)
    RoundTrip(store, isProgram);
  else
    Check(Snapshot(store) == before);  // a refused chunk changes nothing
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  if (size > (1u << 20)) return 0;
  TryChunk(data, size, true);
  TryChunk(data, size, false);

  // As a file of either kind.
  {
    NoEngine e;
    ProgramStore store(&e);
    PlatRef<PlatStream> s;
    if (PlatSucceeded(CreateMemoryStream(data, size, MemoryStream::kReadOnly, s.Out()))) {
      const uint32_t kind = DetectPresetStream(s.Get());
      try {
        store.LoadPreset(kind == kQrBankMagic ? -1 : 0, true, false, s.Get());
      } catch (const HostError&) {
      }
    }
  }

  // Spliced into a valid bank: 3-byte offsets, each followed by 4 bytes.
  if (size >= 7) {
    std::vector<uint8_t> image = ValidBank();
    for (size_t i = 0; i + 7 <= size; i += 7) {
      const uint32_t at = ((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]) % (image.size() - 4);
      std::memcpy(image.data() + at, data + i + 3, 4);
    }
    TryChunk(image.data(), image.size(), false);
  }
  return 0;
}
