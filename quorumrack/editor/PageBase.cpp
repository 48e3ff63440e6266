#include "quorumrack/editor/PageBase.h"

#include <cstring>
#include <map>
#include <string>
#include <strings.h>

#include "quorumrack/editor/GuiControl.h"

namespace {

struct Superclass {
  WsWndProc baseProc = nullptr;
};

std::map<std::string, Superclass>& Superclasses()
{
  static std::map<std::string, Superclass> map;
  return map;
}

std::string Lower(const char* s)
{
  std::string out = s ? s : "";
  for (char& c : out) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return out;
}

// The object a window is being made for (the windows' thread only).
QrWindowImpl* gCreating = nullptr;

constexpr uintptr_t kSubclassId = 0x5152;  // 'QR'

}  // namespace

QrWindowImpl::~QrWindowImpl()
{
  if (kind_ == Kind::kSub && hwnd_ && WsIsWindow(hwnd_)) WsRemoveWindowSubclass(hwnd_, &QrWindowImpl::SubProc, kSubclassId);
  if ((kind_ == Kind::kSuper || kind_ == Kind::kOwn) && hwnd_ && WsIsWindow(hwnd_)) WsSetWindowLong(hwnd_, kGwlUserData, 0);
}

bool QrWindowImpl::RegisterSuperclass(const char* className, const char* base)
{
  if (WsIsClassRegistered(className)) return true;
  WsWndClass info;
  if (!WsGetClassInfo(base, &info)) return false;
  Superclasses()[Lower(className)].baseProc = info.proc;
  WsWndClass c = info;
  c.className = className;
  c.proc = &QrWindowImpl::SuperProc;
  c.instance = WsModule();
  return WsRegisterClass(c) || WsIsClassRegistered(className);
}

bool QrWindowImpl::RegisterOwnClass(const char* className, uint32_t classStyle, WsSystemCursor cursor)
{
  if (WsIsClassRegistered(className)) return true;
  WsWndClass c;
  c.className = className;
  c.style = classStyle;
  c.proc = &QrWindowImpl::OwnProc;
  c.instance = WsModule();
  c.cursor = WsLoadSystemCursor(cursor);
  return WsRegisterClass(c) || WsIsClassRegistered(className);
}

WsHwnd QrWindowImpl::CreateSuperclassed(const char* className, uint32_t exStyle, uint32_t style, WsHwnd parent,
                                        const void* createParam)
{
  auto it = Superclasses().find(Lower(className));
  if (it == Superclasses().end()) return nullptr;
  kind_ = Kind::kSuper;
  baseProc_ = it->second.baseProc;
  QrWindowImpl* saved = gCreating;
  gCreating = this;
  const WsHwnd h = WsCreateWindowEx(exStyle, className, nullptr, style, kCwUseDefault, kCwUseDefault, kCwUseDefault,
                                    kCwUseDefault, parent, 0, WsModule(), const_cast<void*>(createParam));
  gCreating = saved;
  return h;
}

WsHwnd QrWindowImpl::CreateOwn(const char* className, const char* title, uint32_t exStyle, uint32_t style, WsRect place,
                               WsHwnd parent, uintptr_t id)
{
  kind_ = Kind::kOwn;
  baseProc_ = &WsDefWindowProc;
  QrWindowImpl* saved = gCreating;
  gCreating = this;
  const WsHwnd h = WsCreateWindowEx(exStyle, className, title, style, place.left, place.top, place.Width(), place.Height(),
                                    parent, id, WsModule(), nullptr);
  gCreating = saved;
  return h;
}

bool QrWindowImpl::SubclassWindow(WsHwnd hwnd)
{
  if (!hwnd || hwnd_) return false;
  if (!WsSetWindowSubclass(hwnd, &QrWindowImpl::SubProc, kSubclassId, reinterpret_cast<uintptr_t>(this))) return false;
  kind_ = Kind::kSub;
  hwnd_ = hwnd;
  return true;
}

void QrWindowImpl::UnsubclassWindow()
{
  if (kind_ != Kind::kSub || !hwnd_) return;
  WsRemoveWindowSubclass(hwnd_, &QrWindowImpl::SubProc, kSubclassId);
  hwnd_ = nullptr;
  kind_ = Kind::kNone;
}

WsResult QrWindowImpl::CallPrevious(uint32_t msg, WsWParam wParam, WsLParam lParam)
{
  if (kind_ == Kind::kSub) return WsDefSubclassProc(hwnd_, msg, wParam, lParam);
  return WsCallWindowProc(baseProc_ ? baseProc_ : &WsDefWindowProc, hwnd_, msg, wParam, lParam);
}

WsResult QrWindowImpl::Route(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam)
{
  WsResult result = 0;
  const Kind kind = kind_;
  if (!HandleMessage(msg, wParam, lParam, result)) {
    // The map may have ended with the window destroyed and forgotten; the
    // previous procedure still sees the message it was given.
    if (kind == Kind::kSub) result = WsDefSubclassProc(hwnd, msg, wParam, lParam);
    else result = WsCallWindowProc(baseProc_ ? baseProc_ : &WsDefWindowProc, hwnd, msg, wParam, lParam);
  }
  if (msg == kWmNcDestroy && hwnd_ == hwnd) {
    hwnd_ = nullptr;
    if (kind_ == Kind::kSub) kind_ = Kind::kNone;
    OnFinalMessage();
  }
  return result;
}

WsResult QrWindowImpl::SuperProc(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam)
{
  auto* self = reinterpret_cast<QrWindowImpl*>(WsGetWindowLong(hwnd, kGwlUserData));
  if (!self && msg == kWmNcCreate && gCreating) {
    self = gCreating;
    gCreating = nullptr;
    self->hwnd_ = hwnd;
    WsSetWindowLong(hwnd, kGwlUserData, reinterpret_cast<intptr_t>(self));
  }
  if (!self) {
    // A window of the class not made through CreateSuperclassed.
    auto it = Superclasses().find(Lower(WsGetClassName(hwnd).c_str()));
    WsWndProc base = it != Superclasses().end() ? it->second.baseProc : &WsDefWindowProc;
    return WsCallWindowProc(base, hwnd, msg, wParam, lParam);
  }
  const WsResult r = self->Route(hwnd, msg, wParam, lParam);
  if (msg == kWmNcDestroy) WsSetWindowLong(hwnd, kGwlUserData, 0);
  return r;
}

WsResult QrWindowImpl::OwnProc(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam)
{
  auto* self = reinterpret_cast<QrWindowImpl*>(WsGetWindowLong(hwnd, kGwlUserData));
  if (!self && msg == kWmNcCreate && gCreating) {
    self = gCreating;
    gCreating = nullptr;
    self->hwnd_ = hwnd;
    WsSetWindowLong(hwnd, kGwlUserData, reinterpret_cast<intptr_t>(self));
  }
  if (!self) return WsDefWindowProc(hwnd, msg, wParam, lParam);
  const WsResult r = self->Route(hwnd, msg, wParam, lParam);
  if (msg == kWmNcDestroy) WsSetWindowLong(hwnd, kGwlUserData, 0);
  return r;
}

WsResult QrWindowImpl::SubProc(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, uintptr_t, uintptr_t ref)
{
  auto* self = reinterpret_cast<QrWindowImpl*>(ref);
  if (!self || self->hwnd_ != hwnd) return WsDefSubclassProc(hwnd, msg, wParam, lParam);
  return self->Route(hwnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Pages.

void EnginePage::OnEngineChanged(uint32_t flags)
{
  if (!flags) return;
  // One message carries all the flags that come before the window takes it.
  if (pendingFlags_.fetch_or(flags) == 0 && !(hwnd_ && WsPostMessage(hwnd_, PGM_ENGINECHANGED, 0, 0)))
    pendingFlags_.store(0);
}

void EnginePage::OnParameterTouched(int index, float value)
{
  uint32_t bits;
  std::memcpy(&bits, &value, sizeof bits);
  if (hwnd_) WsPostMessage(hwnd_, PGM_PARAMTOUCHED, static_cast<WsWParam>(index), static_cast<WsLParam>(bits));
}

bool EnginePage::HandleEngineMessage(uint32_t msg, WsWParam wParam, WsLParam lParam)
{
  if (msg == PGM_ENGINECHANGED) {
    const uint32_t flags = pendingFlags_.exchange(0);
    if (flags) EngineChanged(flags);
    return true;
  }
  if (msg == PGM_PARAMTOUCHED) {
    const auto bits = static_cast<uint32_t>(lParam);
    float value;
    std::memcpy(&value, &bits, sizeof value);
    ParameterTouched(static_cast<int>(wParam), value);
    return true;
  }
  return false;
}

void EnginePage::Listen(bool on)
{
  if (!engine_ || on == listening_) return;
  listening_ = on;
  if (on) engine_->AddListener(this);
  else engine_->RemoveListener(this);
}

bool EnginePage::AttachTo(WsHwnd child, uint16_t templateId)
{
  if (!SubclassWindow(child)) return false;
  const intptr_t ex = WsGetWindowLong(child, kGwlExStyle);
  if (!(ex & kWsExControlParent)) WsSetWindowLong(child, kGwlExStyle, ex | kWsExControlParent);
  WsSendMessage(child, GUIM_APPLYTEMPLATE, 0, reinterpret_cast<WsLParam>(LoadFormTemplate(templateId)));
  return true;
}

WsHwnd SurfaceWindowOf(WsHwnd w)
{
  for (int guard = 0; w && guard < 256; ++guard) {
    const WsHwnd p = WsGetAncestorParent(w);
    if (!p || WsIsNativeWrapper(p)) return w;
    w = p;
  }
  return w;
}

WsSize TemplateSize(uint16_t templateId)
{
  const FormTemplateRecord* r = LoadFormTemplate(templateId);
  return r ? WsSize{r->width, r->height} : WsSize{};
}

WsSize TemplateChildSize(uint16_t templateId, uint16_t id)
{
  const FormTemplateRecord* r = LoadFormTemplate(templateId);
  const FormTemplateRecord* c = r ? FindTemplateRecord(r, id) : nullptr;
  return c ? WsSize{c->width, c->height} : WsSize{};
}

WsPoint TemplateChildPlace(uint16_t templateId, uint16_t id)
{
  const FormTemplateRecord* r = LoadFormTemplate(templateId);
  const FormTemplateRecord* c = r ? FindTemplateRecord(r, id) : nullptr;
  return c ? WsPoint{c->x, c->y} : WsPoint{};
}

// ---------------------------------------------------------------------------
// Control wrappers.

namespace gui {

int32_t GetValue(WsHwnd c) { return static_cast<int32_t>(WsSendMessage(c, GUIM_GETVALUE, 0, 0)); }

void SetValue(WsHwnd c, int32_t value, bool redraw)
{
  WsSendMessage(c, GUIM_SETVALUE, static_cast<WsWParam>(static_cast<intptr_t>(value)), redraw ? 1 : 0);
}

void SetRange(WsHwnd c, const GuiRange& range, bool redraw)
{
  WsSendMessage(c, GUIM_SETRANGE, reinterpret_cast<WsWParam>(&range), redraw ? 1 : 0);
}

GuiRange GetRange(WsHwnd c)
{
  GuiRange r;
  WsSendMessage(c, GUIM_GETRANGE, reinterpret_cast<WsWParam>(&r), 0);
  return r;
}

void SetFrame(WsHwnd c, int32_t frame, bool redraw)
{
  WsSendMessage(c, GUIM_SETFRAME, static_cast<WsWParam>(static_cast<intptr_t>(frame)), redraw ? 1 : 0);
}

int32_t GetFrame(WsHwnd c) { return static_cast<int32_t>(WsSendMessage(c, GUIM_GETFRAME, 0, 0)); }

uint32_t GetStyle(WsHwnd c) { return static_cast<uint32_t>(WsSendMessage(c, GUIM_GETSTYLE, 0, 0)); }

void SetStyle(WsHwnd c, uint32_t mask, uint32_t bits) { WsSendMessage(c, GUIM_SETSTYLE, mask, static_cast<WsLParam>(bits)); }

void SetTag(WsHwnd c, uint32_t tag, bool redraw) { WsSendMessage(c, GUIM_SETTAG, tag, redraw ? 1 : 0); }

void SetText(WsHwnd c, const std::string& text)
{
  if (c && WsGetWindowText(c) != text) WsSetWindowText(c, text.c_str());
}

std::string GetText(WsHwnd c) { return WsGetWindowText(c); }

void SetFormatter(WsHwnd c, ValueFormatter* f, bool meter)
{
  WsSendMessage(c, meter ? GMM_SETFORMATTER : GTM_SETFORMATTER, reinterpret_cast<WsWParam>(f), 1);
}

void EndEdit(WsHwnd c, bool commit) { WsSendMessage(c, GTM_ENDEDIT, commit ? 1 : 0, 0); }

void Show(WsHwnd c, bool show)
{
  if (!c) return;
  WsSetWindowPos(c, nullptr, 0, 0, 0, 0,
                 (show ? kSwpShowWindow : kSwpHideWindow) | kSwpNoMove | kSwpNoSize | kSwpNoZOrder | kSwpNoActivate);
}

bool IsShown(WsHwnd c) { return c && (WsGetWindowLong(c, kGwlStyle) & kWsVisible) != 0; }

void Enable(WsHwnd c, bool enable)
{
  if (c && WsIsWindowEnabled(c) != enable) WsEnableWindow(c, enable);
}

bool IsPressed(WsHwnd c) { return (GetStyle(c) & kGuiStyleInvertColors) != 0; }

void SetPressed(WsHwnd c, bool pressed)
{
  if (!c || IsPressed(c) == pressed) return;
  SetStyle(c, kGuiStyleInvertColors, pressed ? kGuiStyleInvertColors : 0);
  const WsRect r = RectIn(c, WsGetAncestorParent(c));
  MoveTo(c, r.left, r.top + (pressed ? -2 : 2));
}

WsRect ScreenRect(WsHwnd c)
{
  WsRect r;
  WsGetWindowRect(c, &r);
  return r;
}

WsRect RectIn(WsHwnd c, WsHwnd ancestor)
{
  WsRect r;
  WsGetClientRect(c, &r);
  WsPoint p[2] = {{r.left, r.top}, {r.right, r.bottom}};
  WsMapWindowPoints(c, ancestor, p, 2);
  return WsRect{p[0].x, p[0].y, p[1].x, p[1].y};
}

void MoveTo(WsHwnd c, int x, int y)
{
  if (c) WsSetWindowPos(c, nullptr, x, y, 0, 0, kSwpNoSize | kSwpNoZOrder | kSwpNoActivate);
}

}  // namespace gui

void Beep() { WsMessageBeep(0x30); }
