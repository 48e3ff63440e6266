#include "platform/winsys/WsTransfer.h"

#include <poll.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>

#include "platform/com/PlatFileStream.h"
#include "platform/guard.h"
#include "platform/winsys/WsInternal.h"

namespace {

std::mutex gFormatMutex;
std::map<std::string, uint32_t>& Formats()
{
  static std::map<std::string, uint32_t> m;
  return m;
}

}  // namespace

uint32_t WsRegisterClipboardFormat(const char* name)
{
  if (!name || !*name) return 0;
  std::lock_guard<std::mutex> lock(gFormatMutex);
  auto& m = Formats();
  for (const auto& e : m)
    if (strcasecmp(e.first.c_str(), name) == 0) return e.second;
  const uint32_t id = 0xC000u + static_cast<uint32_t>(m.size());
  m[name] = id;
  return id;
}

std::string WsClipboardFormatName(uint32_t format)
{
  if (format == kWsCfText) return kPlatFormatText;
  if (format == kWsCfHDrop) return kPlatFormatFileDrop;
  std::lock_guard<std::mutex> lock(gFormatMutex);
  for (const auto& e : Formats())
    if (e.second == format) return e.first;
  return std::string();
}

PlatResult WsCopyMediumHere(const PlatMedium& held, PlatMedium* into)
{
  if (!into) return kPlatInvalidArg;
  if (into->tymed != held.tymed) return kWsDvETymed;
  if (held.tymed == kPlatTymedGlobal) {
    const size_t n = std::min(into->global.size(), held.global.size());
    if (n) std::memcpy(into->global.data(), held.global.data(), n);
    return kPlatOk;
  }
  if (held.tymed != kPlatTymedStream || !held.stream) return kWsDvETymed;
  if (!into->stream) return kPlatInvalidArg;
  PlatStreamStat st;
  PlatResult r = held.stream->Stat(&st, 0);
  if (PlatFailed(r)) return r;
  held.stream->Seek(0, kPlatSeekSet, nullptr);
  into->stream->Seek(0, kPlatSeekSet, nullptr);
  r = held.stream->CopyTo(into->stream.Get(), st.size, nullptr, nullptr);
  into->stream->Seek(0, kPlatSeekSet, nullptr);
  held.stream->Seek(0, kPlatSeekSet, nullptr);
  return r;
}

std::vector<PlatFormatEtc> WsOfferedFormats(PlatDataObject* object, const std::vector<std::string>& probe)
{
  std::vector<PlatFormatEtc> out;
  if (!object) return out;
  void* ex = nullptr;
  if (PlatSucceeded(object->QueryInterface(kWsIidDataObjectEx, &ex)) && ex) {
    PlatRef<WsDataObjectEx> o = PlatRef<WsDataObjectEx>::Adopt(static_cast<WsDataObjectEx*>(ex));
    PlatRef<WsEnumFormatEtc> e;
    if (PlatSucceeded(o->EnumFormatEtc(kWsDataDirGet, e.Out())) && e) {
      PlatFormatEtc f;
      uint32_t n = 0;
      while (e->Next(1, &f, &n) == kPlatOk && n == 1) out.push_back(f);
      return out;
    }
  }
  for (const std::string& name : probe)
    for (int32_t index : {-1, 0}) {
      PlatMedium m;
      const PlatFormatEtc f{name, kPlatAspectContent, index, kPlatTymedGlobal | kPlatTymedStream};
      if (PlatSucceeded(object->GetData(f, &m))) {
        PlatFormatEtc got = f;
        got.tymed = m.tymed;
        out.push_back(got);
      }
    }
  return out;
}

// ---------------------------------------------------------------------------
// Clipboard.

namespace {

std::mutex gClipMutex;
PlatRef<PlatDataObject>& Clip()
{
  static PlatRef<PlatDataObject> clip;
  return clip;
}

std::vector<std::string> ProbeNames()
{
  std::vector<std::string> v = {kPlatFormatText, kPlatFormatFileDrop};
  std::lock_guard<std::mutex> lock(gFormatMutex);
  for (const auto& e : Formats()) v.push_back(e.first);
  return v;
}

}  // namespace

std::vector<std::string> WsInternalClipboardProbeNames() { return ProbeNames(); }

PlatResult WsOleSetClipboard(PlatDataObject* object)
{
  {
    std::lock_guard<std::mutex> lock(gClipMutex);
    Clip() = PlatRef<PlatDataObject>(object);
  }
  // Other applications of the desktop see it too.
  WsInternalOfferToDesktop(object);
  return kPlatOk;
}

PlatResult WsOleGetClipboard(PlatDataObject** out)
{
  if (!out) return kPlatPointer;
  // What another application copied since is the clipboard now.
  if (WsInternalDesktopClipboard(out)) return kPlatOk;
  std::lock_guard<std::mutex> lock(gClipMutex);
  *out = Clip().Get();
  if (!*out) return kPlatFail;
  (*out)->AddRef();
  return kPlatOk;
}

bool WsOleIsCurrentClipboard(PlatDataObject* object)
{
  {
    std::lock_guard<std::mutex> lock(gClipMutex);
    if (!object || Clip().Get() != object) return false;
  }
  return !WsInternalDesktopTaken();
}

PlatResult WsOleFlushClipboard()
{
  PlatRef<PlatDataObject> current;
  {
    std::lock_guard<std::mutex> lock(gClipMutex);
    current = Clip();
  }
  if (!current) return kPlatOk;
  // A copy of its bytes that answers as the object did: the same formats
  // in the same order, media, item indexes and refusals.
  PlatRef<PlatDataObject> copy;
  const PlatResult r = WsInternalSnapshotData(current.Get(), copy.Out());
  if (PlatFailed(r)) return r;
  std::lock_guard<std::mutex> lock(gClipMutex);
  if (Clip().Get() == current.Get()) Clip() = copy;
  return kPlatOk;
}

bool WsClipboardSetText(const std::string& text)
{
  PlatRef<PlatDataObject> o;
  if (PlatFailed(PlatCreateDataObject(o.Out()))) return false;
  PlatMedium m;
  m.tymed = kPlatTymedGlobal;
  m.global.assign(text.begin(), text.end());
  m.global.push_back(0);
  o->SetData(PlatFormatEtc{kPlatFormatText, kPlatAspectContent, -1, kPlatTymedGlobal}, std::move(m));
  return PlatSucceeded(WsOleSetClipboard(o.Get()));
}

bool WsClipboardGetText(std::string* text)
{
  if (!text) return false;
  PlatRef<PlatDataObject> o;
  if (PlatFailed(WsOleGetClipboard(o.Out()))) return false;
  PlatMedium m;
  if (PlatFailed(o->GetData(PlatFormatEtc{kPlatFormatText, kPlatAspectContent, -1, kPlatTymedGlobal}, &m))) return false;
  const auto* p = reinterpret_cast<const char*>(m.global.data());
  *text = std::string(p, strnlen(p, m.global.size()));
  return true;
}

// ---------------------------------------------------------------------------
// Drop targets.

namespace {

std::map<WsHwnd, PlatRef<WsDropTarget>>& Targets()
{
  static std::map<WsHwnd, PlatRef<WsDropTarget>> t;
  return t;
}

// The registered target of the window or its nearest ancestor that has one.
WsHwnd TargetWindow(WsHwnd hwnd)
{
  auto& t = Targets();
  for (auto it = t.begin(); it != t.end();) it = WsIsWindow(it->first) ? std::next(it) : t.erase(it);
  for (WsHwnd h = hwnd; h; h = WsGetAncestorParent(h))
    if (t.count(h)) return h;
  return nullptr;
}

}  // namespace

PlatResult WsRegisterDragDrop(WsHwnd hwnd, WsDropTarget* target)
{
  if (!WsIsWindow(hwnd) || !target) return kPlatInvalidArg;
  if (Targets().count(hwnd)) return PlatCode(0x80040101);  // already registered
  Targets()[hwnd] = PlatRef<WsDropTarget>(target);
  PlatNativeWindow* n = WsGetRootNativeWindow(hwnd);
  if (n) n->AcceptFileDrops(true);
  return kPlatOk;
}

PlatResult WsRevokeDragDrop(WsHwnd hwnd)
{
  auto it = Targets().find(hwnd);
  if (it == Targets().end()) return PlatCode(0x80040100);  // not registered
  Targets().erase(it);
  return kPlatOk;
}

PlatResult WsCreateFileDropData(const std::vector<std::string>& paths, PlatDataObject** out)
{
  PlatResult r = PlatCreateDataObject(out);
  if (PlatFailed(r)) return r;
  PlatMedium m;
  m.tymed = kPlatTymedGlobal;
  for (const std::string& p : paths) {
    m.global.insert(m.global.end(), p.begin(), p.end());
    m.global.push_back(0);
  }
  m.global.push_back(0);
  return (*out)->SetData(PlatFormatEtc{kPlatFormatFileDrop, kPlatAspectContent, -1, kPlatTymedGlobal}, std::move(m));
}

// ---------------------------------------------------------------------------
// The drag loop.

namespace {

// What drop targets and drop sources answer. One that throws answers as if
// it refused (no effect; the drag cancelled), so a drag always ends and the
// application on the other side always hears back.
PlatResult TargetEnter(WsDropTarget* t, PlatDataObject* data, uint32_t keys, WsPoint pt, uint32_t* effect)
{
  return PlatGuard<PlatResult>("WsDropTarget::DragEnter()", kPlatFail, [&] { return t->DragEnter(data, keys, pt, effect); });
}
PlatResult TargetOver(WsDropTarget* t, uint32_t keys, WsPoint pt, uint32_t* effect)
{
  return PlatGuard<PlatResult>("WsDropTarget::DragOver()", kPlatFail, [&] { return t->DragOver(keys, pt, effect); });
}
void TargetLeave(WsDropTarget* t)
{
  PlatGuardRun("WsDropTarget::DragLeave()", [&] { t->DragLeave(); });
}
PlatResult TargetDrop(WsDropTarget* t, PlatDataObject* data, uint32_t keys, WsPoint pt, uint32_t* effect)
{
  return PlatGuard<PlatResult>("WsDropTarget::Drop()", kPlatFail, [&] { return t->Drop(data, keys, pt, effect); });
}
PlatResult SourceContinue(WsDropSource* s, bool escape, uint32_t keys)
{
  return PlatGuard<PlatResult>("WsDropSource::QueryContinueDrag()", kWsDragDropSCancel,
                               [&] { return s->QueryContinueDrag(escape, keys); });
}
PlatResult SourceFeedback(WsDropSource* s, uint32_t effect)
{
  return PlatGuard<PlatResult>("WsDropSource::GiveFeedback()", kWsDragDropSUseDefaultCursors,
                               [&] { return s->GiveFeedback(effect); });
}

struct Drag {
  bool active = false;
  PlatRef<PlatDataObject> data;
  PlatRef<WsDropSource> source;
  uint32_t ok = 0;
  WsHwnd target = nullptr;
  uint32_t effect = kWsDropEffectNone;
  uint32_t keyState = 0;
  WsPoint pt;
  bool escape = false;
  bool moved = false;
  // Outside the process's windows: the files offered to other applications.
  bool outside = false;
  std::vector<std::string> outsideFiles;
  std::string outsideDir;
  PlatNativeWindow* native = nullptr;
  std::unique_ptr<PlatDragImage> image;
  WsPoint imageOffset;
};

// What WsSetDragImage left for the next drag.
struct PendingImage {
  std::unique_ptr<WsBitmap> bitmap;
  WsPoint offset;
};
PendingImage& Pending()
{
  static PendingImage p;
  return p;
}

Drag& D()
{
  static Drag d;
  return d;
}

uint32_t KeyState()
{
  uint32_t k = WsInternalButtons();
  const unsigned mods = WsInternalMods();
  if (mods & kPlatModShift) k |= kMkShift;
  if (mods & kPlatModCtrl) k |= kMkControl;
  if (mods & kPlatModAlt) k |= kMkAlt;
  return k;
}

// The program or bank image the data offers as a file, written into a
// folder of its own for other applications to take.
bool MaterializeFiles(Drag& d)
{
  if (!d.outsideFiles.empty()) return true;
  PlatMedium name, body;
  if (PlatFailed(d.data->GetData(PlatFormatEtc{"FileGroupDescriptor", kPlatAspectContent, -1, kPlatTymedGlobal}, &name)))
    return false;
  if (name.global.size() < 336) return false;
  std::string file(reinterpret_cast<const char*>(name.global.data() + 76), strnlen(reinterpret_cast<const char*>(name.global.data() + 76), 259));
  // Only a plain name: no folders, nothing hidden.
  for (char& c : file)
    if (c == '/' || c == '\\' || static_cast<unsigned char>(c) < 32) c = '_';
  while (!file.empty() && file.front() == '.') file.erase(file.begin());
  if (file.empty()) return false;
  if (PlatFailed(d.data->GetData(PlatFormatEtc{"FileContents", kPlatAspectContent, 0, kPlatTymedStream | kPlatTymedGlobal}, &body)))
    return false;
  std::vector<uint8_t> bytes;
  if (body.tymed == kPlatTymedStream && body.stream) {
    PlatStreamStat st;
    if (PlatFailed(body.stream->Stat(&st, 0)) || st.size > (64u << 20)) return false;
    bytes.resize(static_cast<size_t>(st.size));
    body.stream->Seek(0, kPlatSeekSet, nullptr);
    uint32_t got = 0;
    if (!bytes.empty()) body.stream->Read(bytes.data(), static_cast<uint32_t>(bytes.size()), &got);
    bytes.resize(got);
    body.stream->Seek(0, kPlatSeekSet, nullptr);
  } else {
    bytes = body.global;
  }
  const char* tmp = getenv("TMPDIR");
  std::string dir = std::string(tmp && *tmp ? tmp : "/tmp") + "/nimbra-drag-XXXXXX";
  if (!mkdtemp(dir.data())) return false;
  const std::string path = dir + "/" + file;
  if (PlatFailed(PlatReplaceFile(path.c_str(), bytes.data(), bytes.size()))) {
    rmdir(dir.c_str());
    return false;
  }
  d.outsideDir = dir;
  d.outsideFiles.push_back(path);
  return true;
}

void Feedback(Drag& d)
{
  if (!d.source) return;
  if (SourceFeedback(d.source.Get(), d.effect) == kWsDragDropSUseDefaultCursors) {
    WsSystemCursor c = WsSystemCursor::kNo;
    if (d.effect & (kWsDropEffectCopy | kWsDropEffectMove | kWsDropEffectLink)) c = WsSystemCursor::kArrow;
    WsSetCursor(WsLoadSystemCursor(c));
  }
}

void Track(Drag& d)
{
  const WsHwnd under = WsWindowFromPoint(d.pt);
  const WsHwnd target = TargetWindow(under);
  if (target != d.target) {
    if (d.target && Targets().count(d.target)) TargetLeave(Targets()[d.target].Get());
    d.target = target;
    d.effect = kWsDropEffectNone;
    if (target) {
      uint32_t e = d.ok;
      PlatRef<WsDropTarget> t = Targets()[target];
      if (PlatSucceeded(TargetEnter(t.Get(), d.data.Get(), d.keyState, d.pt, &e))) d.effect = e;
    }
  } else if (target) {
    uint32_t e = d.ok;
    PlatRef<WsDropTarget> t = Targets()[target];
    d.effect = PlatSucceeded(TargetOver(t.Get(), d.keyState, d.pt, &e)) ? e : kWsDropEffectNone;
  }
  d.effect &= d.ok | kWsDropEffectScroll;
  // Outside every window of the process: another application may take it.
  d.outside = !under && d.native;
  // The image stays over our windows; outside it would stand between the
  // pointer and the other application's window.
  if (d.image) {
    d.image->Move(d.pt.x - d.imageOffset.x, d.pt.y - d.imageOffset.y);
    d.image->Show(under != nullptr);
  }
  if (d.outside) {
    d.effect = kWsDropEffectNone;
    if (MaterializeFiles(d)) d.effect = d.native->DragFilesOutside(d.pt.x, d.pt.y, d.outsideFiles, d.ok) & d.ok;
  } else if (d.native && !d.outsideFiles.empty()) {
    d.native->LeaveOutside();
  }
  Feedback(d);
}

void (*gStepHook)(void*) = nullptr;
void* gStepContext = nullptr;

}  // namespace

void WsSetDragImage(std::unique_ptr<WsBitmap> bitmap, WsPoint offset)
{
  Pending().bitmap = std::move(bitmap);
  Pending().offset = offset;
}

void WsSetModalStepHook(void (*hook)(void*), void* context)
{
  gStepHook = hook;
  gStepContext = context;
}

void WsRunModalStep()
{
  if (gStepHook) {
    gStepHook(gStepContext);
    WsPumpPending();
    return;
  }
  if (WsPumpPending() > 0) return;
  // Nothing came: sleep until something does (a message queued from any
  // thread, a native window's events, the next timer), so an open dialog
  // costs nothing while the user looks at it. The limit only bounds what a
  // native window without a descriptor waits for its timer.
  WsInternalWaitForWork(1000);
}

bool WsIsDragging() { return D().active; }
bool WsDragHandlesInput() { return D().active; }

void WsDragMouse(uint32_t msg, WsPoint screen, uint32_t keyState)
{
  Drag& d = D();
  if (!d.active) return;
  d.pt = screen;
  d.keyState = keyState;
  if (msg == kWmMouseMove) {
    d.moved = true;
    Track(d);
  }
}

void WsDragKey(int vk, bool down)
{
  Drag& d = D();
  if (!d.active) return;
  if (vk == kVkEscape && down) d.escape = true;
  d.keyState = (d.keyState & (kMkLButton | kMkRButton | kMkMButton)) | (KeyState() & ~(kMkLButton | kMkRButton | kMkMButton));
}

PlatResult WsDoDragDrop(PlatDataObject* data, WsDropSource* source, uint32_t okEffects, uint32_t* effect)
{
  if (effect) *effect = kWsDropEffectNone;
  Drag& d = D();
  if (!data || !source || d.active) {
    Pending() = PendingImage{};  // meant for this drag only
    return d.active ? kPlatFail : kPlatInvalidArg;
  }
  d = Drag{};
  d.active = true;
  d.data = PlatRef<PlatDataObject>(data);
  d.source = PlatRef<WsDropSource>(source);
  d.ok = okEffects;
  d.keyState = KeyState();
  WsGetCursorPos(&d.pt);
  // Other applications are reached through the native window that has the
  // pointer: it holds the pointer while the button is down.
  d.native = WsInternalPointerNative();
  if (!d.native) d.native = WsGetRootNativeWindow(WsWindowFromPoint(d.pt));
  PendingImage image = std::move(Pending());
  Pending() = PendingImage{};
  if (image.bitmap && d.native) {
    d.image.reset(d.native->CreateDragImage(image.bitmap->Pixels(), image.bitmap->Width(), image.bitmap->Height()));
    d.imageOffset = image.offset;
  }
  Track(d);
  PlatResult result = kWsDragDropSCancel;
  for (int guard = 0; guard < 1000000; ++guard) {
    const PlatResult q = SourceContinue(d.source.Get(), d.escape, d.keyState);
    if (q == kWsDragDropSDrop) {
      result = kWsDragDropSDrop;
      break;
    }
    if (q == kWsDragDropSCancel) break;
    WsRunModalStep();
  }
  uint32_t done = kWsDropEffectNone;
  if (result == kWsDragDropSDrop) {
    if (d.target && Targets().count(d.target)) {
      uint32_t e = d.ok;
      PlatRef<WsDropTarget> t = Targets()[d.target];
      if (PlatSucceeded(TargetDrop(t.Get(), d.data.Get(), d.keyState, d.pt, &e))) done = e & d.ok;
    } else if (d.outside && d.native && !d.outsideFiles.empty()) {
      done = d.native->DropFilesOutside(d.pt.x, d.pt.y, d.outsideFiles, d.ok) & d.ok;
    }
    if (done == kWsDropEffectNone) result = kWsDragDropSCancel;
  } else if (d.target && Targets().count(d.target)) {
    TargetLeave(Targets()[d.target].Get());
  }
  if (d.native && !d.outsideFiles.empty() && result != kWsDragDropSDrop) d.native->LeaveOutside();
  // A file that no application took is removed again; one that was dropped
  // stays for the application that reads it.
  if (!d.outsideDir.empty() && done == kWsDropEffectNone) {
    for (const std::string& f : d.outsideFiles) unlink(f.c_str());
    rmdir(d.outsideDir.c_str());
  }
  if (effect) *effect = done;
  WsSetCursor(WsLoadSystemCursor(WsSystemCursor::kArrow));
  d = Drag{};
  return result;
}

// ---------------------------------------------------------------------------
// Files from other applications.

namespace {
struct External {
  PlatRef<PlatDataObject> data;
  std::vector<std::string> paths;
  WsHwnd target = nullptr;
};
External& E()
{
  static External e;
  return e;
}
}  // namespace

uint32_t WsInternalExternalDrag(WsPoint screen, const std::vector<std::string>& paths, uint32_t keyState, uint32_t allowed,
                                int phase)
{
  External& x = E();
  if (phase == 2) {  // leave
    if (x.target && Targets().count(x.target)) TargetLeave(Targets()[x.target].Get());
    x = External{};
    return 0;
  }
  if (!x.data || x.paths != paths) {
    x.data.Reset();
    x.paths = paths;
    WsCreateFileDropData(paths, x.data.Out());
  }
  const WsHwnd target = TargetWindow(WsWindowFromPoint(screen));
  uint32_t effect = kWsDropEffectNone;
  if (target != x.target) {
    if (x.target && Targets().count(x.target)) TargetLeave(Targets()[x.target].Get());
    x.target = target;
    if (target) {
      uint32_t e = allowed;
      if (PlatSucceeded(TargetEnter(Targets()[target].Get(), x.data.Get(), keyState, screen, &e))) effect = e;
    }
  } else if (target) {
    uint32_t e = allowed;
    if (PlatSucceeded(TargetOver(Targets()[target].Get(), keyState, screen, &e))) effect = e;
  }
  if (phase == 1 && x.target && Targets().count(x.target)) {  // drop
    uint32_t e = allowed;
    PlatRef<WsDropTarget> t = Targets()[x.target];
    PlatRef<PlatDataObject> data = x.data;
    x = External{};
    return PlatSucceeded(TargetDrop(t.Get(), data.Get(), keyState, screen, &e)) ? e & allowed : 0;
  }
  if (phase == 1) x = External{};
  return effect & allowed;
}
