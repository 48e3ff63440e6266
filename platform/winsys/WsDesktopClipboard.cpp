// The window system's clipboard on the desktop: what the process puts on
// its clipboard is offered to the other applications of the display, and
// what another application copied comes back as a data object.
//
// Offering takes a copy of every format of the object at once (the object
// lives on the window thread; its copy can be served without it), and a
// program image offered as a virtual file ("FileGroupDescriptor" with
// "FileContents") is also offered as a file list for file managers, written
// into a folder of its own the first time one asks.
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "platform/com/PlatFileStream.h"
#include "platform/gui/clipboard.h"
#include "platform/msgloop/PlatMsgLoop.h"
#include "platform/winsys/WsInternal.h"
#include "platform/winsys/WsTransfer.h"

namespace {

constexpr size_t kMaxFormatBytes = 64u << 20;

// The folder of the file last written for a file manager; removed when the
// next copy replaces it and when the library goes.
struct OfferedFile {
  std::mutex mutex;
  std::string dir;
  std::string path;
  void Remove()
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (!path.empty()) unlink(path.c_str());
    if (!dir.empty()) rmdir(dir.c_str());
    dir.clear();
    path.clear();
  }
  ~OfferedFile() { Remove(); }
};

OfferedFile& File()
{
  static OfferedFile f;
  return f;
}

// A plain file name from a virtual file's descriptor: no folders, nothing hidden.
std::string DescriptorName(const std::vector<uint8_t>& descriptor)
{
  if (descriptor.size() < 336) return std::string();
  const char* at = reinterpret_cast<const char*>(descriptor.data() + 76);
  std::string name(at, strnlen(at, 259));
  for (char& ch : name)
    if (ch == '/' || ch == '\\' || static_cast<unsigned char>(ch) < 32) ch = '_';
  while (!name.empty() && name.front() == '.') name.erase(name.begin());
  return name;
}

// The file list of a virtual file: the file written now, in a folder of its own.
bool WriteOfferedFile(const std::string& name, const std::vector<uint8_t>& body, std::vector<uint8_t>* list)
{
  OfferedFile& f = File();
  std::lock_guard<std::mutex> lock(f.mutex);
  const char* tmp = getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/nimbra-clip-XXXXXX";
  if (!mkdtemp(dir.data())) return false;
  const std::string path = dir + "/" + name;
  if (PlatFailed(PlatReplaceFile(path.c_str(), body.data(), body.size()))) {
    rmdir(dir.c_str());
    return false;
  }
  if (!f.path.empty()) unlink(f.path.c_str());
  if (!f.dir.empty()) rmdir(f.dir.c_str());
  f.dir = dir;
  f.path = path;
  list->assign(path.begin(), path.end());
  list->push_back(0);
  list->push_back(0);
  return true;
}

bool BytesOf(PlatMedium& m, std::vector<uint8_t>* out)
{
  if (m.tymed == kPlatTymedGlobal) {
    *out = std::move(m.global);
    return true;
  }
  if (m.tymed != kPlatTymedStream || !m.stream) return false;
  PlatStreamStat st;
  if (PlatFailed(m.stream->Stat(&st, 0)) || st.size > kMaxFormatBytes) return false;
  out->resize(static_cast<size_t>(st.size));
  m.stream->Seek(0, kPlatSeekSet, nullptr);
  uint32_t got = 0;
  if (!out->empty()) m.stream->Read(out->data(), static_cast<uint32_t>(out->size()), &got);
  out->resize(got);
  m.stream->Seek(0, kPlatSeekSet, nullptr);
  return true;
}

void ServeReadable(void*) { PlatDesktopClipboardServe(); }

// The window system's loop answers the clipboard's requests from now on.
void Watch()
{
  PlatMsgLoop* loop = WsGetLoop();
  const int fd = PlatDesktopClipboardFd();
  if (!loop || fd < 0 || !loop->IsOwnerThread()) return;
  if (loop->WatchFd(fd, &ServeReadable, nullptr)) PlatDesktopClipboardSetWatched(true);
}

// --- Another application's clipboard as a data object ---

// What another application offers, fetched format by format when asked
// (and kept), in memory or as a stream as the caller wants it.
class DesktopData final : public PlatObject<WsDataObjectEx> {
 public:
  explicit DesktopData(std::vector<std::string> names) : names_(std::move(names)) {}
  PlatResult QueryInterface(const PlatIid& iid, void** out) override
  {
    return Answer(iid, out, {kPlatIidDataObject, kWsIidDataObjectEx});
  }
  PlatResult GetData(const PlatFormatEtc& format, PlatMedium* medium) override
  {
    if (!medium) return kPlatPointer;
    *medium = PlatMedium{};
    const std::vector<uint8_t>* bytes = Fetch(format.format);
    if (!bytes) return kPlatDataFormatMissing;
    if (format.tymed & kPlatTymedGlobal) {
      medium->tymed = kPlatTymedGlobal;
      medium->global = *bytes;
      return kPlatOk;
    }
    if (format.tymed & kPlatTymedStream) {
      medium->tymed = kPlatTymedStream;
      medium->stream = PlatRef<PlatStream>::Adopt(WsInternalNewBytesStream(*bytes));
      if (!medium->stream) return kPlatOutOfMemory;
      return kPlatOk;
    }
    return kWsDvETymed;
  }
  PlatResult SetData(const PlatFormatEtc&, PlatMedium&&) override { return kPlatNotImplemented; }
  PlatResult GetDataHere(const PlatFormatEtc&, PlatMedium*) override { return kPlatNotImplemented; }
  PlatResult QueryGetData(const PlatFormatEtc& format) override
  {
    if (!Offers(format.format)) return kWsDvEFormatEtc;
    return (format.tymed & (kPlatTymedGlobal | kPlatTymedStream)) ? kPlatOk : kWsDvETymed;
  }
  PlatResult GetCanonicalFormatEtc(const PlatFormatEtc&, PlatFormatEtc*) override { return kWsDataSSameFormatEtc; }
  PlatResult EnumFormatEtc(uint32_t, WsEnumFormatEtc** out) override
  {
    if (!out) return kPlatPointer;
    std::vector<PlatFormatEtc> list;
    for (const std::string& n : names_)
      list.push_back(PlatFormatEtc{n, kPlatAspectContent, n == "FileContents" ? 0 : -1, kPlatTymedGlobal | kPlatTymedStream});
    *out = WsInternalNewFormatEnumerator(std::move(list));
    return *out ? kPlatOk : kPlatOutOfMemory;
  }
  PlatResult DAdvise() override { return kWsOleEAdviseNotSupported; }
  PlatResult DUnadvise() override { return kWsOleEAdviseNotSupported; }
  PlatResult EnumDAdvise() override { return kWsOleEAdviseNotSupported; }

 private:
  ~DesktopData() override = default;
  bool Offers(const std::string& name) const { return std::find(names_.begin(), names_.end(), name) != names_.end(); }
  const std::vector<uint8_t>* Fetch(const std::string& name)
  {
    if (!Offers(name)) return nullptr;
    for (const auto& [n, b] : fetched_)
      if (n == name) return &b;
    std::vector<uint8_t> bytes;
    if (!PlatDesktopClipboardRead(name, &bytes)) return nullptr;
    fetched_.emplace_back(name, std::move(bytes));
    return &fetched_.back().second;
  }
  std::vector<std::string> names_;
  std::vector<std::pair<std::string, std::vector<uint8_t>>> fetched_;
};

}  // namespace

void WsInternalOfferToDesktop(PlatDataObject* object)
{
  if (!object) {
    PlatDesktopClipboardRelease();
    File().Remove();
    return;
  }
  if (PlatDesktopClipboardOwner() == PlatClipOwner::kNoDesktop) return;
  std::vector<PlatClipFormat> formats;
  auto has = [&](const std::string& n) {
    return std::any_of(formats.begin(), formats.end(), [&](const PlatClipFormat& f) { return f.name == n; });
  };
  for (const PlatFormatEtc& f : WsOfferedFormats(object, WsInternalClipboardProbeNames())) {
    if (has(f.format)) continue;
    PlatMedium m;
    PlatFormatEtc asked = f;
    asked.tymed = kPlatTymedGlobal | kPlatTymedStream;
    PlatClipFormat out;
    out.name = f.format;
    if (PlatFailed(object->GetData(asked, &m)) || !BytesOf(m, &out.bytes)) continue;
    formats.push_back(std::move(out));
  }
  // A virtual file is a real one for file managers, written when one asks.
  const auto descriptor = std::find_if(formats.begin(), formats.end(), [](const PlatClipFormat& f) { return f.name == "FileGroupDescriptor"; });
  const auto contents = std::find_if(formats.begin(), formats.end(), [](const PlatClipFormat& f) { return f.name == "FileContents"; });
  if (descriptor != formats.end() && contents != formats.end() && !has(kPlatClipFileDrop)) {
    const std::string name = DescriptorName(descriptor->bytes);
    if (!name.empty()) {
      PlatClipFormat files;
      files.name = kPlatClipFileDrop;
      files.produce = [name, body = contents->bytes](std::vector<uint8_t>* list) { return WriteOfferedFile(name, body, list); };
      formats.push_back(std::move(files));
    }
  }
  File().Remove();
  PlatDesktopClipboardOffer(std::move(formats));
  Watch();
}

bool WsInternalDesktopClipboard(PlatDataObject** out)
{
  if (PlatDesktopClipboardOwner() != PlatClipOwner::kOther) return false;
  std::vector<std::string> names;
  const bool read = PlatDesktopClipboardFormats(&names);
  Watch();
  if (!read || names.empty()) return false;
  *out = new DesktopData(std::move(names));
  return true;
}

bool WsInternalDesktopTaken() { return PlatDesktopClipboardOwner() == PlatClipOwner::kOther; }

void WsInternalDesktopLoopGone(PlatMsgLoop* loop)
{
  // The watch is the loop thread's own: it lets go of the descriptor there,
  // before the connection may close.
  const int fd = PlatDesktopClipboardFd();
  if (loop && fd >= 0) {
    if (loop->IsOwnerThread()) loop->UnwatchFd(fd);
    else WsRunOnUi([&] { loop->UnwatchFd(fd); });
  }
  PlatDesktopClipboardSetWatched(false);
}
