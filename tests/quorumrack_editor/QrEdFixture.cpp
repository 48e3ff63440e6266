#include "tests/quorumrack_editor/QrEdFixture.h"

#include <algorithm>

#include "platform/clock.h"

QrFolderSpec QrEdRealFolder(bool swatchEffects)
{
  QrFolderSpec spec;
  spec.realSynths = true;
  spec.realEffects = true;
  if (swatchEffects) spec.replace["NRB-Q.so"] = "testplugins/guiw-swatch.so";
  return spec;
}

QrEdWorld::QrEdWorld(const QrFolderSpec& spec, bool open, int hostWidth, int hostHeight) : folder_(spec)
{
  PlatHeadlessReset();
  PlatHeadlessUseTestClock(true, 1000);
  loop_.SetClock([](void*) -> uint64_t { return PlatTimeMs(); }, nullptr);
  if (!WsSetLoop(&loop_)) {
    ADD_FAILURE() << "the window system is bound to another loop";
    return;
  }
  QrEngineOptions options;
  options.pluginFolder = folder_.Path();
  options.libraryPath = folder_.File("Quorumrack.so");
  options.loop = &loop_;
  options.editor = &QrCreateEditor;
  const int32_t r = QuorumrackEffect::Create(host.Callback(), options, &engine_);
  if (r < 0 || !engine_) {
    ADD_FAILURE() << "the engine did not construct: " << std::hex << r;
    engine_ = nullptr;
    return;
  }
  editor_ = static_cast<QuorumrackEditor*>(engine_->getEditor());
  Dispatch(effOpen);
  Dispatch(effSetSampleRate, 0, 0, nullptr, 44100.0f);
  Dispatch(effSetBlockSize, 0, 64);
  Dispatch(effMainsChanged, 0, 1);
  Pump();
  host_ = PlatHeadlessCreateHostWindow(hostWidth, hostHeight);
  if (open) Open();
  host.Clear();
}

QrEdWorld::~QrEdWorld()
{
  SetMenuObserver(nullptr, nullptr);
  if (engine_) {
    Close();
    Dispatch(effMainsChanged, 0, 0);
    Pump();
    Dispatch(effClose);  // deletes the engine and its editor
  }
  Pump();
  WsSetLoop(nullptr);
  if (host_) PlatHeadlessDestroyHostWindow(host_);
  PlatHeadlessUseTestClock(false);
}

bool QrEdWorld::Open()
{
  if (!engine_) return false;
  const bool ok = Dispatch(effEditOpen, 0, 0, host_) != 0;
  Pump();
  return ok;
}

void QrEdWorld::Close()
{
  if (!engine_) return;
  Dispatch(effEditClose);
  Pump();
}

int QrEdWorld::Pump() { return WsPumpPending(); }

void QrEdWorld::Advance(uint32_t ms)
{
  while (ms > 0) {
    const uint32_t step = ms < 10 ? ms : 10;
    PlatHeadlessAdvance(step);
    ms -= step;
    Pump();
  }
}

std::vector<float> QrEdWorld::Render(int frames)
{
  std::vector<float> l(static_cast<size_t>(frames)), r(static_cast<size_t>(frames));
  AEffect* e = Effect();
  for (int at = 0; at < frames; at += 64) {
    const int n = std::min(64, frames - at);
    float* out[2] = {l.data() + at, r.data() + at};
    e->processReplacing(e, nullptr, out, n);
  }
  return l;
}

void QrEdWorld::RenderPastSwitch()
{
  Pump();
  Render(44100 * 60 / 1000 + 128);
  Pump();
}

void QrEdWorld::SendMidi(uint8_t status, uint8_t data1, uint8_t data2)
{
  VstMidiEvent m = QrMidiEvent(0, status, data1, data2);
  QrOneEvent one(&m);
  Dispatch(effProcessEvents, 0, 0, &one.list);
}

WsHwnd QrEdWorld::FindIn(WsHwnd root, int id)
{
  for (WsHwnd c : WsGetChildren(root)) {
    if (WsGetDlgCtrlID(c) == id) return c;
    if (WsHwnd inner = FindIn(c, id)) return inner;
  }
  return nullptr;
}

WsHwnd QrEdWorld::Find(int id) const { return editor_ ? FindIn(editor_->Hwnd(), id) : nullptr; }

// ---------------------------------------------------------------------------
// Input.

namespace {

WsPoint RootPoint(WsHwnd w, int x, int y, PlatNativeWindow** native)
{
  WsPoint p{x, y};
  WsClientToScreen(w, &p);
  *native = WsGetRootNativeWindow(w);
  if (*native) (*native)->ScreenToClient(&p.x, &p.y);
  return p;
}

}  // namespace

void QrEdPress(WsHwnd w, int x, int y, unsigned mods, int button)
{
  PlatNativeWindow* n = nullptr;
  const WsPoint p = RootPoint(w, x, y, &n);
  if (n) PlatHeadlessPress(n, button, p.x, p.y, mods);
  WsPumpPending();
}

void QrEdRelease(WsHwnd w, int x, int y, unsigned mods, int button)
{
  PlatNativeWindow* n = nullptr;
  const WsPoint p = RootPoint(w, x, y, &n);
  if (n) PlatHeadlessRelease(n, button, p.x, p.y, mods);
  WsPumpPending();
}

void QrEdMove(WsHwnd w, int x, int y, unsigned mods)
{
  PlatNativeWindow* n = nullptr;
  const WsPoint p = RootPoint(w, x, y, &n);
  if (n) PlatHeadlessMoveMouse(n, p.x, p.y, mods);
  WsPumpPending();
}

void QrEdClick(WsHwnd w, int x, int y, unsigned mods, int button)
{
  // Apart from any earlier click, so it is no double click.
  PlatHeadlessAdvance(600);
  QrEdPress(w, x, y, mods, button);
  QrEdRelease(w, x, y, mods, button);
}

void QrEdClickCentre(WsHwnd w, unsigned mods, int button)
{
  WsRect r;
  WsGetClientRect(w, &r);
  QrEdClick(w, r.Width() / 2, r.Height() / 2, mods, button);
}

void QrEdKey(WsHwnd anyInRoot, int vk, unsigned mods)
{
  PlatHeadlessKey(WsGetRootNativeWindow(anyInRoot), vk, mods);
  WsPumpPending();
}

void QrEdChar(WsHwnd anyInRoot, int code)
{
  PlatHeadlessChar(WsGetRootNativeWindow(anyInRoot), code);
  WsPumpPending();
}

void QrEdType(WsHwnd anyInRoot, const std::string& text)
{
  for (unsigned char c : text) QrEdChar(anyInRoot, c);
}

void QrEdAnswerMenu(int command)
{
  PlatHeadlessMenuAnswer a;
  a.kind = PlatHeadlessMenuAnswer::kCommand;
  a.command = command;
  PlatHeadlessPushMenuAnswer(a);
}

void QrEdDismissMenu()
{
  PlatHeadlessMenuAnswer a;
  a.kind = PlatHeadlessMenuAnswer::kDismiss;
  PlatHeadlessPushMenuAnswer(a);
}

void QrEdAnswerFile(const std::string& path)
{
  PlatHeadlessFileAnswer a;
  a.kind = PlatHeadlessFileAnswer::kOk;
  a.name = path;
  PlatHeadlessPushFileAnswer(a);
}

void QrEdCancelFile()
{
  PlatHeadlessFileAnswer a;
  a.kind = PlatHeadlessFileAnswer::kCancel;
  PlatHeadlessPushFileAnswer(a);
}

namespace {

std::vector<QrEdMenuSeen>& Seen()
{
  static std::vector<QrEdMenuSeen> seen;
  return seen;
}

// One level as the window system holds it: texts, type and state bits, ids.
void ReadLevel(WsHmenu menu, std::vector<std::string>* texts, std::vector<uint32_t>* flags, std::vector<int>* ids)
{
  for (int i = 0; i < WsGetMenuItemCount(menu); ++i) {
    const auto at = static_cast<uint32_t>(i);
    texts->push_back(WsGetMenuString(menu, at, kMfByPosition));
    flags->push_back(static_cast<uint32_t>(WsGetMenuState(menu, at, kMfByPosition)));
    ids->push_back(std::max(0, WsGetMenuItemID(menu, i)));
  }
}

void Observe(WsHmenu menu, void*)
{
  QrEdMenuSeen s;
  ReadLevel(menu, &s.texts, &s.flags, &s.ids);
  for (int i = 0; i < WsGetMenuItemCount(menu); ++i) {
    std::vector<std::string> texts;
    std::vector<int> ids;
    std::vector<uint32_t> flags;
    if (WsHmenu sub = WsGetSubMenu(menu, i)) ReadLevel(sub, &texts, &flags, &ids);
    s.subTexts.push_back(texts);
    s.subIds.push_back(ids);
    s.subFlags.push_back(flags);
  }
  Seen().push_back(std::move(s));
}

}  // namespace

void QrEdWatchMenus()
{
  Seen().clear();
  SetMenuObserver(&Observe, nullptr);
}

std::vector<QrEdMenuSeen> QrEdMenusSeen()
{
  std::vector<QrEdMenuSeen> out;
  out.swap(Seen());
  return out;
}
