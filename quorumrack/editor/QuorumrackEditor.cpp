#include "quorumrack/editor/QuorumrackEditor.h"

#include <algorithm>
#include <new>
#include <strings.h>

#include "platform/trace.h"
#include "platform/winsys/WsControls.h"
#include "quorumrack/editor/EditorDialog.h"
#include "quorumrack/editor/GuiTransfer.h"
#include "quorumrack/editor/MenuSkin.h"

namespace {

// ---------------------------------------------------------------------------
// The keyboard hook's module-wide state (the windows' thread only).

struct KeyState {
  bool enabled = true;
  std::vector<WsHwnd> windows;
  WsHook* hook = nullptr;
};

KeyState& Keys()
{
  static KeyState state;
  return state;
}

bool InEditorWindow(WsHwnd w)
{
  for (WsHwnd e : Keys().windows)
    if (w == e || WsIsChild(e, w)) return true;
  return false;
}

WsResult KeyHookProc(int code, WsWParam wParam, WsLParam lParam)
{
  KeyState& k = Keys();
  if (code != kHcAction) return WsCallNextHook(k.hook, code, wParam, lParam);
  const WsHwnd focus = WsGetFocus();
  if (!focus || WsGetWindowLong(focus, kGwlInstance) != reinterpret_cast<intptr_t>(WsModule()) || !InEditorWindow(focus))
    return WsCallNextHook(k.hook, code, wParam, lParam);
  const uint32_t data = static_cast<uint32_t>(lParam);
  const bool up = (data >> 31) & 1, alt = (data >> 29) & 1;
  WsMsg m;
  m.hwnd = focus;
  m.message = alt ? (up ? kWmSysKeyUp : kWmSysKeyDown) : (up ? kWmKeyUp : kWmKeyDown);
  m.wParam = wParam;
  m.lParam = lParam;
  m.time = WsGetMessageTime();
  m.pt = WsGetMessagePos();
  if (WsPreTranslateMessage(&m)) return 1;
  return WsCallNextHook(k.hook, code, wParam, lParam);
}

}  // namespace

void KeyboardHook::AddWindow(WsHwnd window)
{
  auto& v = Keys().windows;
  if (window && std::find(v.begin(), v.end(), window) == v.end()) v.push_back(window);
  Update();
}

void KeyboardHook::RemoveWindow(WsHwnd window)
{
  auto& v = Keys().windows;
  v.erase(std::remove(v.begin(), v.end(), window), v.end());
  Update();
}

void KeyboardHook::Enable(bool on)
{
  Keys().enabled = on;
  Update();
}

void KeyboardHook::Update()
{
  KeyState& k = Keys();
  const bool want = k.enabled && !k.windows.empty();
  if (want && !k.hook) k.hook = WsSetWindowsHook(kWhKeyboard, &KeyHookProc);
  if (!want && k.hook) {
    WsUnhookWindowsHook(k.hook);
    k.hook = nullptr;
  }
}

bool KeyboardHook::Installed() { return Keys().hook != nullptr; }
bool KeyboardHook::Enabled() { return Keys().enabled; }

// ---------------------------------------------------------------------------
// The editor.

namespace {

// The rectangle as the host reads it, packed so that the host's thread reads
// what the windows' thread last laid out.
uint64_t Pack(const ERect& r)
{
  return static_cast<uint64_t>(static_cast<uint16_t>(r.top)) | static_cast<uint64_t>(static_cast<uint16_t>(r.left)) << 16 |
         static_cast<uint64_t>(static_cast<uint16_t>(r.bottom)) << 32 |
         static_cast<uint64_t>(static_cast<uint16_t>(r.right)) << 48;
}

ERect Unpack(uint64_t v)
{
  return ERect{static_cast<int16_t>(v & 0xFFFF), static_cast<int16_t>((v >> 16) & 0xFFFF),
               static_cast<int16_t>((v >> 32) & 0xFFFF), static_cast<int16_t>((v >> 48) & 0xFFFF)};
}

// The loop the editors bound the window system to (none while a test binds
// its own). The binding is the editors' together, not the one's that made
// it: whichever of them leaves no window behind unbinds it, so the window
// system never keeps windows on a loop its engines have let go of.
PlatMsgLoop* gEditorsLoop = nullptr;

bool BindEditorsLoop(PlatMsgLoop* loop)
{
  if (!loop || !WsSetLoop(loop)) return false;
  gEditorsLoop = loop;
  return true;
}

void UnbindWhenNoWindowIsLeft()
{
  if (gEditorsLoop && WsGetLoop() == gEditorsLoop && WsLiveWindowCount() == 0) {
    WsSetLoop(nullptr);
    gEditorsLoop = nullptr;
  }
}

}  // namespace

QuorumrackEditor::QuorumrackEditor(QuorumrackEffect* engine, bool* ok)
    : AEffEditor(engine),
      engine_(engine),
      header_(engine, this),
      performance_(engine, this),
      instruments_{{engine, this, 0}, {engine, this, 1}},
      combination_(engine, this)
{
  const WsSize header = TemplateSize(QrTemplate::kHeader);
  const WsSize page = performance_.Size();
  rect_ = ERect{0, 0, static_cast<int16_t>(header.cy + page.cy), static_cast<int16_t>(std::max(header.cx, page.cx))};
  packedRect_.store(Pack(rect_));
  if (ok) *ok = true;
}

QuorumrackEditor::~QuorumrackEditor() = default;

AEffEditor* QrCreateEditor(QuorumrackEffect* engine, bool* ok)
{
  if (ok) *ok = false;
  auto* editor = new (std::nothrow) QuorumrackEditor(engine, ok);
  // Copies and drags of the engine's programs offer the editor's data object.
  if (editor && engine) engine->SetDataObjectBuilder(&BuildProgramDataObject);
  return editor;
}

bool QuorumrackEditor::getRect(ERect** rect)
{
  if (!rect) return false;
  hostRect_ = Unpack(packedRect_.load());
  *rect = &hostRect_;
  return true;
}

bool QuorumrackEditor::isOpen() const { return window_.load() != nullptr; }

bool QuorumrackEditor::open(void* parent)
{
  systemWindow_ = parent;
  if (!parent) return false;
  if (!WsGetLoop() && !BindEditorsLoop(engine_->Window() ? engine_->Window()->Loop() : nullptr)) return false;
  bool result = false;
  WsRunOnUi([&] { result = OpenOnUi(parent); });
  if (!result && !isOpen()) {
    systemWindow_ = nullptr;
    UnbindWhenNoWindowIsLeft();
  }
  return result;
}

bool QuorumrackEditor::OpenOnUi(void* parent)
{
  if (IsWindow()) return true;
  WsInitCommonControls();
  if (!guiManager_) {
    GuiManager* m = nullptr;
    if (PlatSucceeded(GetGuiManager(&m))) guiManager_ = PlatRef<GuiManager>::Adopt(m);
  }
  hostWindow_ = WsWrapNativeWindow(parent);
  if (!hostWindow_) return false;
  WsSetWindowLong(hostWindow_, kGwlStyle, WsGetWindowLong(hostWindow_, kGwlStyle) | kWsClipChildren);
  WsSetWindowLong(hostWindow_, kGwlExStyle, WsGetWindowLong(hostWindow_, kGwlExStyle) | kWsExControlParent);
  if (!RegisterOwnClass(kClassName, 0, WsSystemCursor::kArrow)) return false;
  WsRect client;
  WsGetClientRect(hostWindow_, &client);
  if (client.IsEmpty()) client = WsRect{0, 0, rect_.right - rect_.left, rect_.bottom - rect_.top};
  if (!CreateOwn(kClassName, "", kWsExControlParent, kWsChild | kWsClipChildren, client, hostWindow_, 0)) {
    WsDestroyWindow(hostWindow_);
    hostWindow_ = nullptr;
    return false;
  }
  WsShowWindow(hwnd_, kSwShow);
  window_.store(hwnd_);
  return true;
}

void QuorumrackEditor::close()
{
  if (!isOpen()) {
    systemWindow_ = nullptr;
    return;
  }
  WsRunOnUi([&] { CloseOnUi(); });
  systemWindow_ = nullptr;
  // The window system is left unbound once the last window has gone, so a
  // loop that ends with its engine is never used again.
  UnbindWhenNoWindowIsLeft();
}

void QuorumrackEditor::CloseOnUi()
{
  if (hwnd_ && WsIsWindow(hwnd_)) WsDestroyWindow(hwnd_);
  if (hostWindow_ && WsIsWindow(hostWindow_)) WsDestroyWindow(hostWindow_);
  hostWindow_ = nullptr;
  window_.store(nullptr);
  guiManager_.Reset();
}

void QuorumrackEditor::idle()
{
  const WsHwnd w = window_.load();
  if (!w) return;
  if (WsIsUiThread()) {
    RunIdle();
    return;
  }
  // One pass at a time is asked of the windows' thread; the host does not
  // wait for it.
  if (!idlePosted_.exchange(true) && !WsPostMessage(w, EDM_IDLE, 0, 0)) idlePosted_.store(false);
}

void QuorumrackEditor::RunIdle()
{
  if (!hwnd_) return;
  // The host gives idle time: the editor's own timer is not needed any more.
  if (idleTimer_) {
    WsKillTimer(hwnd_, kIdleTimer);
    idleTimer_ = false;
  }
  WsRunIdleHandlers();
}

bool QuorumrackEditor::onKeyDown(VstKeyCode&) { return false; }
bool QuorumrackEditor::onKeyUp(VstKeyCode&) { return false; }

bool QuorumrackEditor::setKnobMode(VstInt32 mode)
{
  if (mode >= 0 && mode <= 2) knobMode_ = mode;
  if (WsIsUiThread()) ApplyKnobMode(hwnd_);
  else if (const WsHwnd w = window_.load()) WsPostMessage(w, EDM_KNOBMODE, 0, 0);
  engine_->SetEditKnobMode(mode);
  return true;
}

void QuorumrackEditor::ApplyKnobMode(WsHwnd window)
{
  if (!window || !WsIsWindow(window)) return;
  if (strcasecmp(WsGetClassName(window).c_str(), "gui_knob") == 0) {
    WsSendMessage(window, GUIM_SETSTYLE, 3, knobMode_.load());
    return;
  }
  for (WsHwnd c : WsGetChildren(window)) ApplyKnobMode(c);
}

// ---------------------------------------------------------------------------
// Keys.

bool QuorumrackEditor::WantsKey(uint32_t message, int vk, WsResult code)
{
  if (message == kWmChar) return (code & 0x0084) != 0;
  if (message != kWmKeyDown && message != kWmKeyUp) return false;
  WsResult mask = 0;
  if (vk == kVkTab) mask = 0x0006;
  else if (vk == kVkDelete || vk == kVkBack) mask = 0x000C;
  else if (vk == kVkSpace) mask = 0x20FC;
  else if (vk == kVkReturn) mask = 0x0004;
  else if (vk >= kVkPrior && vk <= kVkDown) mask = 0x000D;
  else if ((vk >= '0' && vk <= 'Z') || (vk >= 0x60 && vk <= 0x6F)) mask = 0x008C;
  return (code & mask) != 0;
}

bool QuorumrackEditor::PreTranslateMessage(WsMsg* msg)
{
  if (!msg || !hwnd_) return false;
  if (msg->message != kWmKeyDown && msg->message != kWmKeyUp && msg->message != kWmChar) return false;
  const WsHwnd focus = WsGetFocus();
  if (!focus || !WsIsChild(hwnd_, focus)) return false;
  const WsResult code = WsSendMessage(focus, kWmGetDlgCode, msg->wParam, 0);
  if (!WantsKey(msg->message, static_cast<int>(msg->wParam), code)) return false;
  WsDispatchMessage(msg);
  return true;
}

// ---------------------------------------------------------------------------
// The engine and the modal state.

void QuorumrackEditor::OnEngineChanged(uint32_t flags)
{
  // Suspend and resume come on the host's thread; the editor has nothing to
  // do for them.
  if (!WsIsUiThread()) return;
  if ((flags & ChangeFlag::kLayout) && hwnd_) WsPostMessage(hwnd_, EDM_LAYOUT, 0, 0);
  if (flags & ChangeFlag::kSettings) {
    Configure();
    WarnIfSettingsCannotBeSaved();
  }
}

// The settings are saved when the rack goes, with nobody left to tell; a
// change the user makes is the moment to say it would be lost. Once per
// editor: a failure that stays is not beeped at every switch.
void QuorumrackEditor::WarnIfSettingsCannotBeSaved()
{
  if (settingsWarned_) return;
  HostSettings* raw = nullptr;
  engine_->GetSettings(&raw);
  PlatRef<HostSettings> settings = PlatRef<HostSettings>::Adopt(raw);
  std::string why;
  if (!settings || settings->CanSave(&why)) return;
  settingsWarned_ = true;
  PlatTrace("QuorumrackEditor::OnEngineChanged() - %s", why.c_str());
  Beep();
}

void QuorumrackEditor::Configure()
{
  HostSettings* raw = nullptr;
  engine_->GetSettings(&raw);
  PlatRef<HostSettings> settings = PlatRef<HostSettings>::Adopt(raw);
  if (!settings) return;
  MenuSkinHook::Configure(settings->GetEnableGradient(), settings->GetEnableTransparent());
  KeyboardHook::Enable(settings->GetEnableKeyEvents());
}

bool QuorumrackEditor::IsModalOpen() { return EditorDialog::ModalDepth() > 0; }

void QuorumrackEditor::BringModalToFront()
{
  WsRunOnUi([] {
    if (EditorDialog* d = EditorDialog::Innermost()) d->BringToFront();
  });
}

// ---------------------------------------------------------------------------
// Layout.

WsSize QuorumrackEditor::PageSize(int mode) const
{
  switch (mode) {
    case kModePerformance: return performance_.Size();
    case kModeInstrument1: return instruments_[0].Size();
    case kModeInstrument2: return instruments_[1].Size();
    case kModeCombination: return combination_.Size();
    default: return WsSize{};
  }
}

void QuorumrackEditor::OnLayout()
{
  if (!hwnd_) return;
  const int mode = engine_->GetMode();
  const WsSize headerSize = TemplateSize(QrTemplate::kHeader);
  const WsSize pageSize = PageSize(mode);
  rect_ = ERect{0, 0, static_cast<int16_t>(headerSize.cy + pageSize.cy),
                static_cast<int16_t>(std::max(headerSize.cx, pageSize.cx))};
  packedRect_.store(Pack(rect_));
  // Hidden while pages come and go and sizes change, shown again at the end:
  // nothing half laid out is seen, and showing repaints the whole editor.
  const WsHwnd self = hwnd_;
  constexpr uint32_t kKeep = kSwpNoMove | kSwpNoSize | kSwpNoZOrder | kSwpNoActivate;
  WsSetWindowPos(self, nullptr, 0, 0, 0, 0, kKeep | kSwpHideWindow);
  LayOutPages(mode, headerSize);
  if (hwnd_ != self || !WsIsWindow(self)) return;
  FitHostToEditor();
  WsSetWindowPos(self, nullptr, 0, 0, 0, 0, kKeep | kSwpShowWindow);
}

void QuorumrackEditor::LayOutPages(int mode, WsSize headerSize)
{
  if (!header_.Hwnd()) header_.Create(hwnd_);
  if (performance_.Hwnd() && mode != kModePerformance) WsDestroyWindow(performance_.Hwnd());
  if (instruments_[0].Hwnd() && mode != kModeInstrument1) WsDestroyWindow(instruments_[0].Hwnd());
  if (instruments_[1].Hwnd() && mode != kModeInstrument2) WsDestroyWindow(instruments_[1].Hwnd());
  if (combination_.Hwnd() && mode != kModeCombination) WsDestroyWindow(combination_.Hwnd());
  WsHwnd page = nullptr;
  switch (mode) {
    case kModePerformance: page = performance_.Hwnd() ? performance_.Hwnd() : performance_.Create(hwnd_); break;
    case kModeInstrument1: page = instruments_[0].Hwnd() ? instruments_[0].Hwnd() : instruments_[0].Create(hwnd_); break;
    case kModeInstrument2: page = instruments_[1].Hwnd() ? instruments_[1].Hwnd() : instruments_[1].Create(hwnd_); break;
    case kModeCombination: page = combination_.Hwnd() ? combination_.Hwnd() : combination_.Create(hwnd_); break;
    default: break;
  }
  if (!hwnd_) return;
  ApplyKnobMode(hwnd_);
  if (header_.Hwnd()) gui::MoveTo(header_.Hwnd(), 0, 0);
  if (page) gui::MoveTo(page, 0, headerSize.cy);
}

void QuorumrackEditor::FitHostToEditor()
{
  WsRect now;
  WsGetClientRect(hwnd_, &now);
  const int width = rect_.right - rect_.left, height = rect_.bottom - rect_.top;
  if (now.Width() == width && now.Height() == height) return;
  const int dx = width - now.Width(), dy = height - now.Height();
  WsRect hostBefore{};
  if (hostWindow_) WsGetClientRect(hostWindow_, &hostBefore);
  WsSetWindowPos(hwnd_, nullptr, 0, 0, width, height, kSwpNoMove | kSwpNoZOrder | kSwpNoActivate);
  // A host that says yes and leaves its window as it was has not resized
  // either: its window would keep the old size around the editor, unpainted.
  if (engine_->sizeWindow(width, height)) {
    WsRect hostAfter{};
    if (hostWindow_) WsGetClientRect(hostWindow_, &hostAfter);
    if (!hostWindow_ || hostAfter.Width() != hostBefore.Width() || hostAfter.Height() != hostBefore.Height() ||
        (hostAfter.Width() == width && hostAfter.Height() == height))
      return;
  }
  // The host's windows take the editor's change of size themselves: every
  // window from the editor's parent up to the first that has a frame of
  // its own or is not a child, nearest first. Above the host's window that
  // chain goes on among the desktop's windows.
  std::vector<std::pair<WsHwnd, WsSize>> chain;
  bool native = false;
  for (WsHwnd w = WsGetAncestorParent(hwnd_); w; w = WsGetAncestorParent(w)) {
    if (WsIsNativeWrapper(w)) {
      native = true;
      break;
    }
    WsRect r;
    WsGetClientRect(w, &r);
    chain.emplace_back(w, WsSize{r.Width(), r.Height()});
    const auto style = static_cast<uint32_t>(WsGetWindowLong(w, kGwlStyle));
    if ((style & (kWsCaption | kWsThickFrame)) || !(style & kWsChild)) break;
  }
  for (const auto& [w, size] : chain)
    WsSetWindowPos(w, nullptr, 0, 0, size.cx + dx, size.cy + dy,
                   kSwpNoMove | kSwpNoZOrder | kSwpNoActivate | kSwpNoSendChanging);
  if (native)
    if (PlatNativeWindow* n = WsGetRootNativeWindow(hwnd_)) n->ResizeAncestors(dx, dy);
}

void QuorumrackEditor::DestroyPages()
{
  for (QrWindowImpl* p : std::initializer_list<QrWindowImpl*>{&header_, &performance_, &instruments_[0], &instruments_[1],
                                                                &combination_})
    if (p->Hwnd()) WsDestroyWindow(p->Hwnd());
}

// ---------------------------------------------------------------------------
// Messages.

void QuorumrackEditor::OnCreate()
{
  filtering_ = WsAddMessageFilter(this);
  engine_->AddListener(this);
  listening_ = true;
  Configure();
  MenuSkinHook::AddWindow(hwnd_);
  KeyboardHook::AddWindow(hwnd_);
  if (hostWindow_) hostHook_.SubclassWindow(hostWindow_);
  // Idle passes run on the editor's own timer until the host gives idle
  // time, whatever the host says it supplies: a host that never calls idle
  // still gets working meters and hosted editors.
  idleTimer_ = WsSetTimer(hwnd_, kIdleTimer, kIdleMs) != 0;
  engine_->SetEditorModalState(this);
  WsPostMessage(hwnd_, EDM_LAYOUT, 0, 0);
}

void QuorumrackEditor::OnDestroy()
{
  hostHook_.UnsubclassWindow();
  DestroyPages();
  KeyboardHook::RemoveWindow(hwnd_);
  MenuSkinHook::RemoveWindow(hwnd_);
  if (listening_) engine_->RemoveListener(this);
  listening_ = false;
  if (filtering_) WsRemoveMessageFilter(this);
  filtering_ = false;
  engine_->SetEditorModalState(nullptr);
  if (idleTimer_) WsKillTimer(hwnd_, kIdleTimer);
  idleTimer_ = false;
}

bool QuorumrackEditor::HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result)
{
  switch (msg) {
    case kWmCreate:
      OnCreate();
      result = 0;
      return true;
    case kWmDestroy:
      OnDestroy();
      result = 0;
      return true;
    case kWmTimer:
      if (wParam == kIdleTimer) WsRunIdleHandlers();
      result = 0;
      return true;
    case kWmWindowPosChanging: {
      auto* wp = reinterpret_cast<WsWindowPos*>(lParam);
      if (wp && !(wp->flags & kSwpNoSize)) {
        wp->cx = rect_.right - rect_.left;
        wp->cy = rect_.bottom - rect_.top;
      }
      return false;
    }
    case kWmEraseBkgnd:
      result = 1;
      return true;
    case EDM_LAYOUT:
      OnLayout();
      result = 0;
      return true;
    case EDM_IDLE:
      idlePosted_.store(false);
      RunIdle();
      result = 0;
      return true;
    case EDM_KNOBMODE:
      ApplyKnobMode(hwnd_);
      result = 0;
      return true;
    default: return false;
  }
}

bool QuorumrackEditor::HostHook::HandleMessage(uint32_t msg, WsWParam, WsLParam, WsResult& result)
{
  if (msg == kWmEraseBkgnd) {
    result = 1;
    return true;
  }
  // WM_DESTROY goes on to the host window's own procedure; the subclass
  // goes with the window.
  return false;
}
