#include "quorumrack/engine/QrProgramStore.h"

#include <algorithm>
#include <climits>
#include <new>

#include "platform/com/PlatFileStream.h"
#include "quorumrack/engine/QrBytes.h"
#include "quorumrack/engine/QrPresetFile.h"
#include "quorumrack/engine/QrProgramStream.h"
#include "quorumrack/engine/QrTime.h"

namespace {

// Holds the engine's bank lock while a program or bank is replaced.
class BankLock {
 public:
  explicit BankLock(ProgramStoreHost* host) : host_(host)
  {
    if (host_) host_->LockBank();
  }
  ~BankLock()
  {
    if (host_) host_->UnlockBank();
  }
  BankLock(const BankLock&) = delete;
  BankLock& operator=(const BankLock&) = delete;

 private:
  ProgramStoreHost* host_;
};

bool WriteAll(PlatStream* s, const void* data, uint32_t size)
{
  uint32_t put = 0;
  return PlatSucceeded(s->Write(data, size, &put)) && put == size;
}

// Where an image that fills its whole stream ends; -1 when the stream cannot
// tell its size.
int64_t StreamEnd(PlatStream* s)
{
  PlatStreamStat st;
  if (!s || PlatFailed(s->Stat(&st, 0)) || st.size > static_cast<uint64_t>(INT64_MAX)) return -1;
  return static_cast<int64_t>(st.size);
}

// An image that stops short of its container's end, or runs past it, was
// not read as it was written: a size or count in it lies.
void CheckEnd(PlatStream* s, int64_t end)
{
  if (end >= 0 && PlatStreamTell(s) != end) throw HostError("read error (chunk size)");
}

}  // namespace

ProgramStore::ProgramStore(ProgramStoreHost* host)
    : host_(host), bank_(std::make_unique<PerformanceBank>()), token_(QrNewInstanceToken())
{
}

ProgramStore::~ProgramStore() = default;

void ProgramStore::SetCurrentProgram(int index)
{
  bank_->header.currentProgram = index;
  if (host_) host_->CurrentProgramChanged(index);
}

void ProgramStore::Apply(bool notify)
{
  if (host_) host_->ApplyProgram(notify);
}

bool ProgramStore::LoadInitialProgram()
{
  PlatRef<PlatStream> stream;
  if (PlatFailed(CreateStreamOnResource(PlatResName::Text("FXP"), PlatResName::Text("InitProgram.fxp"), stream.Out())))
    return false;
  return LoadInitialProgram(stream.Get());
}

bool ProgramStore::LoadInitialProgram(PlatStream* stream)
{
  bool isProgram = false;
  uint32_t chunkSize = 0;
  if (PlatFailed(ReadPresetHeader(stream, &isProgram, &chunkSize)) || !isProgram) return false;
  try {
    const int64_t start = PlatStreamTell(stream);
    PerformanceProgram program;
    ReadProgram(program, stream);
    CheckEnd(stream, start + chunkSize);
    initial_ = std::move(program);
    return true;
  } catch (const HostError&) {
    return false;
  }
}

bool ProgramStore::SelectProgram(int index, bool notify)
{
  if (!ValidSlot(index) || index == CurrentProgram()) return false;
  {
    BankLock lock(host_);
    EditBuffer() = bank_->programs[index];
  }
  SetCurrentProgram(index);
  Apply(notify);
  return true;
}

bool ProgramStore::CopyProgram(int slot)
{
  if (!ValidSlot(slot)) return false;
  if (host_) host_->CapturePluginStates();
  EditBuffer().SetTimeStamp(QrCurrentFileTime());
  bank_->programs[slot] = EditBuffer();
  SetCurrentProgram(slot);
  return true;
}

bool ProgramStore::InitProgram(int index, bool alsoSlot, bool notify)
{
  errorText_.clear();
  if (index < -1 || index >= kQrProgramCount) {
    errorText_ = kQrInvalidProgramIndex;
    return false;
  }
  {
    BankLock lock(host_);
    if (index == -1) {
      for (PerformanceProgram& p : bank_->programs) p = initial_;
      bank_->header.tempoFollow = 0;
    } else {
      EditBuffer() = initial_;
      if (alsoSlot) bank_->programs[index] = initial_;
    }
  }
  if (index == -1) {
    SetCurrentProgram(0);
    if (host_) host_->SetFollowHostTempo(false);
  } else {
    SetCurrentProgram(index);
  }
  Apply(notify);
  return true;
}

bool ProgramStore::MoveProgram(int from, int to, int mode)
{
  errorText_.clear();
  if (!ValidSlot(from) || !ValidSlot(to)) {
    errorText_ = kQrInvalidProgramIndex;
    return false;
  }
  if (from == to) return true;
  const int current = CurrentProgram();
  auto& slots = bank_->programs;
  int target = -1;
  {
    BankLock lock(host_);
    switch (mode) {
      case 0:
        std::swap(slots[from], slots[to]);
        target = to;
        break;
      case 1:
        slots[to] = slots[from];
        target = to;
        break;
      case 2:
        if (from < to - 1) {
          // Out of from, the ones between move down, into the slot before to.
          std::rotate(slots.begin() + from, slots.begin() + from + 1, slots.begin() + to);
          target = to - 1;
        } else if (to < from) {
          std::rotate(slots.begin() + to, slots.begin() + from, slots.begin() + from + 1);
          target = to;
        }
        // to == from + 1: already in place.
        break;
      default:
        break;
    }
    if (target < 0) return true;
    // Moving the current program keeps its unsaved edits in the edit buffer;
    // otherwise the edit buffer follows the program that is now current.
    if (from != current) EditBuffer() = slots[target];
  }
  SetCurrentProgram(target);
  Apply(true);
  return true;
}

namespace {
std::string HostName(const PerformanceProgram& p)
{
  std::string name = p.GetName();
  if (name.size() > kQrHostProgramNameLength) name.resize(kQrHostProgramNameLength);
  return name;
}
}  // namespace

std::string ProgramStore::HostProgramName(int index) const
{
  if (!ValidSlot(index)) return {};
  return HostName(index == CurrentProgram() ? bank_->EditBuffer() : bank_->programs[index]);
}

std::string ProgramStore::SlotName(int index) const { return ValidSlot(index) ? HostName(bank_->programs[index]) : std::string(); }

void ProgramStore::GetProgramInfo(uint64_t* time, std::string* category, std::string* text2, std::string* text3) const
{
  const PerformanceProgram& e = bank_->EditBuffer();
  if (time) *time = e.GetTimeStamp();
  if (category) *category = e.GetText(1);
  if (text2) *text2 = e.GetText(2);
  if (text3) *text3 = e.GetText(3);
}

void ProgramStore::SetProgramInfo(uint64_t time, const char* category, const char* text2, const char* text3)
{
  PerformanceProgram& e = EditBuffer();
  if (time) e.SetTimeStamp(time);
  if (category) e.SetText(1, category);
  if (text2) e.SetText(2, text2);
  if (text3) e.SetText(3, text3);
}

std::vector<std::string> ProgramStore::GetCategories() const
{
  std::vector<std::string> list;
  for (const PerformanceProgram& p : bank_->programs)
    if (!p.GetText(1).empty()) list.push_back(p.GetText(1));
  // Byte order of UTF-8 text is the order of its character codes.
  std::sort(list.begin(), list.end(), [](const std::string& a, const std::string& b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
      return static_cast<unsigned char>(x) < static_cast<unsigned char>(y);
    });
  });
  list.erase(std::unique(list.begin(), list.end()), list.end());
  return list;
}

bool ProgramStore::LoadPresetStream(int index, bool alsoSlot, bool notify, PlatStream* stream)
{
  return LoadImage(index, alsoSlot, notify, stream, StreamEnd(stream));
}

bool ProgramStore::LoadImage(int index, bool alsoSlot, bool notify, PlatStream* stream, int64_t end)
{
  errorText_.clear();
  if (index < -1 || index >= kQrProgramCount) {
    errorText_ = kQrInvalidProgramIndex;
    return false;
  }
  if (index >= 0) {
    // Read apart and take over only a whole program: a corrupt image leaves
    // the edit buffer as it was.
    PerformanceProgram program;
    if (!ReadProgram(program, stream)) {
      errorText_ = kQrRuntimeError;
      return false;
    }
    CheckEnd(stream, end);
    {
      BankLock lock(host_);
      EditBuffer() = std::move(program);
      NormalizeLoaded(*bank_, kQrEditBuffer);
      if (alsoSlot) bank_->programs[index] = EditBuffer();
    }
    SetCurrentProgram(index);
    Apply(notify);
    return true;
  }
  auto loaded = std::make_unique<PerformanceBank>();
  if (!ReadBank(*loaded, stream)) {
    errorText_ = kQrRuntimeError;
    return false;
  }
  CheckEnd(stream, end);
  NormalizeLoaded(*loaded, -1);
  {
    BankLock lock(host_);
    *bank_ = std::move(*loaded);
  }
  SetCurrentProgram(bank_->header.currentProgram);
  if (host_) host_->SetFollowHostTempo(bank_->header.tempoFollow != 0);
  Apply(notify);
  return true;
}

bool ProgramStore::SavePresetStream(int index, PlatStream* stream)
{
  errorText_.clear();
  if (index < -1 || index >= kQrProgramCount) {
    errorText_ = kQrInvalidProgramIndex;
    return false;
  }
  bool ok;
  if (index == -1) {
    bank_->header.tempoFollow = host_ && host_->FollowsHostTempo() ? 1 : 0;
    if (host_) host_->CapturePluginStates();
    ok = WriteBank(*bank_, stream);
  } else if (index == CurrentProgram()) {
    if (host_) host_->CapturePluginStates();
    ok = WriteProgram(EditBuffer(), stream);
  } else {
    ok = WriteProgram(bank_->programs[index], stream);
  }
  if (!ok) errorText_ = kQrRuntimeError;
  return ok;
}

PlatResult ProgramStore::LoadPreset(int index, bool alsoSlot, bool notify, PlatStream* stream)
{
  bool isProgram = false;
  uint32_t chunkSize = 0;
  PlatResult r = ReadPresetHeader(stream, &isProgram, &chunkSize);
  if (PlatFailed(r)) return r;
  if (isProgram == (index == -1)) return kPlatInvalidData;
  // The chunk ends where the file header says; what may follow it (a
  // transfer block rounded up) is not part of it.
  const int64_t start = PlatStreamTell(stream);
  if (start < 0) return kPlatFail;
  return LoadImage(index, alsoSlot, notify, stream, start + chunkSize) ? kPlatOk : kPlatFail;
}

PlatResult ProgramStore::SavePreset(int index, PlatStream* stream)
{
  if (!stream) return kPlatPointer;
  PlatRef<PlatStream> hold(stream);
  if (PlatFailed(stream->Seek(0, kPlatSeekSet, nullptr))) return kPlatFail;
  bool headerWritten;
  if (index == -1) {
    uint8_t header[kQrBankFileHeaderSize];
    QrBuildBankFileHeader(header);
    headerWritten = WriteAll(stream, header, sizeof(header));
  } else {
    uint8_t header[kQrProgramFileHeaderSize];
    QrBuildProgramFileHeader(header, HostProgramName(index));
    headerWritten = WriteAll(stream, header, sizeof(header));
  }
  const int64_t start = PlatStreamTell(stream);
  if (!headerWritten || start < 4) return kPlatFail;
  if (!SavePresetStream(index, stream)) return kPlatFail;
  const int64_t end = PlatStreamTell(stream);
  if (end < start || end - start > 0xFFFFFFFFll) return kPlatFail;
  uint8_t size[4];
  QrSetBE32(size, static_cast<uint32_t>(end - start));
  if (PlatFailed(stream->Seek(start - 4, kPlatSeekSet, nullptr)) || !WriteAll(stream, size, 4) ||
      PlatFailed(stream->SetSize(static_cast<uint64_t>(end))) || PlatFailed(stream->Seek(0, kPlatSeekSet, nullptr)))
    return kPlatFail;
  return kPlatOk;
}

bool ProgramStore::LoadDefaultBank(const std::string& path, bool notify)
{
  if (PlatFileExists(path.c_str())) {
    PlatRef<PlatStream> stream;
    if (PlatSucceeded(PlatOpenFileStream(path.c_str(), kPlatFileReadShared, stream.Out()))) {
      try {
        if (PlatSucceeded(LoadPreset(-1, false, notify, stream.Get()))) return true;
      } catch (const HostError&) {
      } catch (const std::bad_alloc&) {
      }
    }
  }
  InitProgram(-1, false, notify);
  return false;
}

int32_t ProgramStore::GetChunk(void** data, bool isProgram)
{
  if (!data) return 0;
  *data = nullptr;
  try {
    if (!chunkStream_) {
      chunkStream_ = PlatRef<MemoryStream>::Adopt(MemoryStream::New());
      if (!chunkStream_) return 0;
    }
    MemoryStream* s = chunkStream_.Get();
    if (PlatFailed(s->Seek(0, kPlatSeekSet, nullptr))) return 0;
    if (!SavePresetStream(isProgram ? CurrentProgram() : -1, s)) return 0;
    if (PlatFailed(s->SetSize(s->Position()))) return 0;
    uint8_t* buffer = nullptr;
    size_t size = 0;
    s->GetBuffer(&buffer, &size);
    if (size > 0x7FFFFFFF) return 0;
    *data = buffer;
    return static_cast<int32_t>(size);
  } catch (const HostError&) {
    return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

int32_t ProgramStore::SetChunk(const void* data, int32_t size, bool isProgram)
{
  if (!data || size <= 0) return 0;
  PlatRef<PlatStream> stream;
  if (PlatFailed(CreateMemoryStream(data, static_cast<size_t>(size), MemoryStream::kReadOnly, stream.Out())))
    return 0;
  try {
    return LoadPresetStream(isProgram ? CurrentProgram() : -1, false, false, stream.Get()) ? 1 : 0;
  } catch (const HostError&) {
    errorText_ = kQrRuntimeError;
    return 0;
  } catch (const std::bad_alloc&) {
    return 0;
  }
}

std::string ProgramStore::GetFileName(int index) const
{
  if (index == -1) return kQrUntitledBankFile;
  return QrProgramFileName(index, HostProgramName(index));
}

PlatResult ProgramStore::CopyToDataObject(int index, PlatDataObject** out)
{
  if (!out) return kPlatPointer;
  *out = nullptr;
  if (!builder_) return kPlatNotImplemented;
  if (index < -1 || index >= kQrProgramCount) return kPlatInvalidArg;
  struct Save {
    ProgramStore* store;
    int index;
  } save{this, index};
  const ClipInfo info{QrProcessId(), token_, index};
  return builder_(
      info, GetFileName(index),
      [](void* context, PlatStream* stream) -> PlatResult {
        const auto* s = static_cast<const Save*>(context);
        // A record the stream format cannot hold fails the copy; nothing is
        // offered.
        try {
          return s->store->SavePreset(s->index, stream);
        } catch (const HostError&) {
          return kPlatFail;
        } catch (const std::bad_alloc&) {
          return kPlatOutOfMemory;
        }
      },
      &save, out);
}
