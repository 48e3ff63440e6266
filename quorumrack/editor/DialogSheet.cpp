#include "quorumrack/editor/DialogSheet.h"

#include <algorithm>

#include "platform/winsys/WsControls.h"
#include "platform/winsys/WsDialog.h"

namespace {

constexpr const char* kSheetClass = "quor_dialog";
constexpr int kGrip = 12;

std::vector<DialogSheet*>& Stack()
{
  static std::vector<DialogSheet*> stack;
  return stack;
}

WsHook* gMouseHook = nullptr;

bool Inside(WsHwnd w, DialogSheet* sheet)
{
  return sheet && sheet->Hwnd() && w && (w == sheet->Hwnd() || WsIsChild(sheet->Hwnd(), w));
}

bool IsKeyMessage(uint32_t m)
{
  return m == kWmKeyDown || m == kWmKeyUp || m == kWmChar || m == kWmSysKeyDown || m == kWmSysKeyUp;
}

}  // namespace

// Keys of windows outside the innermost sheet are dropped; Escape and Enter
// end it unless the focused control wants every key.
class DialogSheet::KeyGuard final : public WsMessageFilter {
 public:
  bool PreTranslateMessage(WsMsg* msg) override
  {
    DialogSheet* sheet = Innermost();
    if (!sheet || !msg || !IsKeyMessage(msg->message)) return false;
    if (!Inside(msg->hwnd, sheet) && !Inside(WsGetFocus(), sheet)) return true;
    const int key = static_cast<int>(msg->wParam);
    if ((msg->message == kWmKeyDown || msg->message == kWmChar) && (key == kVkEscape || key == kVkReturn)) {
      const WsHwnd focus = WsGetFocus();
      const WsResult code = focus ? WsSendMessage(focus, kWmGetDlgCode, msg->wParam, 0) : 0;
      if (code & kDlgcWantAllKeys) return false;
      if (msg->message == kWmKeyDown) {
        const int id = key == kVkEscape ? kIdCancel : kIdOk;
        WsPostMessage(sheet->Hwnd(), kWmCommand, WsMakeWParam(id, kBnClicked), 0);
      }
      return true;
    }
    return false;
  }
};

DialogSheet::~DialogSheet()
{
  if (hwnd_ && WsIsWindow(hwnd_)) WsDestroyWindow(hwnd_);
}

int DialogSheet::ModalDepth() { return static_cast<int>(Stack().size()); }
DialogSheet* DialogSheet::Innermost() { return Stack().empty() ? nullptr : Stack().back(); }

bool IsEndingCommand(int id) { return id >= kIdOk && id <= kIdClose; }

bool DialogSheet::LoadTemplate(uint16_t id)
{
  // The place in the description is not used: the sheet is centred over its
  // owner and drawn in the interface font.
  WsDlgTemplate tmpl;
  if (!WsLoadDialogTemplate(id, &tmpl)) return false;
  style_ = tmpl.style;
  sizeDlu_.cx = tmpl.cx;
  sizeDlu_.cy = tmpl.cy;
  title_ = std::move(tmpl.title);
  items_ = std::move(tmpl.items);
  fromResource_ = true;
  return true;
}

WsPoint DialogSheet::DluToPixels(int x, int y) const
{
  WsFont* f = font_ ? font_ : WsDefaultGuiFont();
  const WsTextMetrics tm = f->Metrics();
  return WsPoint{x * std::max(tm.aveCharWidth, 1) / 4, y * std::max(tm.height, 1) / 8};
}

WsRect DialogSheet::ContentRect() const
{
  WsRect r;
  if (hwnd_) WsGetClientRect(hwnd_, &r);
  const int frame = HasCaption() ? 2 : 0;
  return WsRect{r.left + frame, r.top + frame + captionHeight_, r.right - frame, r.bottom - frame};
}

WsRect DialogSheet::GripRect() const
{
  WsRect r;
  WsGetClientRect(hwnd_, &r);
  return WsRect{r.right - kGrip, r.bottom - kGrip, r.right, r.bottom};
}

WsHwnd DialogSheet::AddControl(const char* className, const char* text, uint32_t style, uint32_t exStyle, int x, int y,
                               int w, int h, int id)
{
  const WsRect c = ContentRect();
  const WsPoint p = DluToPixels(x, y), s = DluToPixels(w, h);
  const WsHwnd ctl = WsCreateWindowEx(exStyle, className, text, style | kWsChild, c.left + p.x, c.top + p.y, s.x, s.y,
                                      hwnd_, static_cast<uintptr_t>(id), WsModule(), nullptr);
  if (ctl) WsSendMessage(ctl, kWmSetFont, reinterpret_cast<WsWParam>(font_), 0);
  return ctl;
}

void DialogSheet::EndDialog(int result)
{
  result_ = result;
  ended_ = true;
}

void DialogSheet::BringToFront()
{
  if (hwnd_) WsSetWindowPos(hwnd_, kWsHwndTop, 0, 0, 0, 0, kSwpNoMove | kSwpNoSize | kSwpNoActivate);
}

void DialogSheet::OnOutsideClick() { WsMessageBeep(0); }

WsResult DialogSheet::GuardMouse(int code, WsWParam wParam, WsLParam lParam)
{
  DialogSheet* sheet = Innermost();
  const auto* info = reinterpret_cast<const WsMouseHookInfo*>(lParam);
  if (code == kHcAction && sheet && info && !Inside(info->hwnd, sheet) && !Inside(WsGetCapture(), sheet)) {
    if (wParam == kWmLButtonDown || wParam == kWmRButtonDown || wParam == kWmMButtonDown) sheet->OnOutsideClick();
    return 1;
  }
  return WsCallNextHook(gMouseHook, code, wParam, lParam);
}

int DialogSheet::DoModal(WsHwnd owner)
{
  if (hwnd_ || running_) return kIdCancel;
  owner_ = owner;
  const WsHwnd surface = SurfaceWindowOf(owner);
  if (!surface) return kIdCancel;
  WsInitCommonControls();
  if (!RegisterOwnClass(kSheetClass, kCsDblClks, WsSystemCursor::kArrow)) return kIdCancel;
  if (!font_) font_ = WsDefaultGuiFont();
  captionHeight_ = HasCaption() ? font_->Metrics().height + 6 : 0;
  const int frame = HasCaption() ? 2 : 0;
  WsSize size = sizePixels_;
  if (sizeDlu_.cx > 0 && sizeDlu_.cy > 0) {
    const WsPoint p = DluToPixels(sizeDlu_.cx, sizeDlu_.cy);
    size = WsSize{p.x + 2 * frame, p.y + 2 * frame + captionHeight_};
  }
  minSize_ = size;
  // Centred over the owner, kept inside the surface.
  WsRect surf;
  WsGetClientRect(surface, &surf);
  const WsRect o = gui::RectIn(owner, surface);
  WsRect place{o.left + (o.Width() - size.cx) / 2, o.top + (o.Height() - size.cy) / 2, 0, 0};
  place.left = std::clamp(place.left, 0, std::max(0, surf.right - size.cx));
  place.top = std::clamp(place.top, 0, std::max(0, surf.bottom - size.cy));
  place.right = place.left + size.cx;
  place.bottom = place.top + size.cy;
  ended_ = false;
  result_ = kIdCancel;
  if (!CreateOwn(kSheetClass, title_.c_str(), kWsExControlParent, kWsChild | kWsClipChildren | kWsClipSiblings, place,
                 surface, 0))
    return kIdCancel;
  const WsHwnd self = hwnd_;
  if (fromResource_)
    for (const WsDlgItemTemplate& d : items_) {
      const uint32_t visible = d.style & kWsVisible;
      const WsHwnd c = AddControl(d.className.c_str(), d.text.c_str(), d.style & ~kWsVisible, d.exStyle, d.x, d.y, d.cx,
                                  d.cy, d.id);
      if (c && visible) WsShowWindow(c, kSwShowNa);
    }
  const WsHwnd previousFocus = WsGetFocus();
  if (!OnInitDialog() || !WsIsWindow(self)) {
    if (WsIsWindow(self)) WsDestroyWindow(self);
    return result_;
  }
  WsSetWindowPos(self, kWsHwndTop, 0, 0, 0, 0, kSwpShowWindow | kSwpNoMove | kSwpNoSize);
  if (!Inside(WsGetFocus(), this)) {
    WsHwnd first = nullptr;
    for (WsHwnd c : WsGetChildren(self))
      if ((WsGetWindowLong(c, kGwlStyle) & (kWsTabStop | kWsVisible | kWsDisabled)) == (kWsTabStop | kWsVisible)) first = c;
    WsSetFocus(first ? first : self);
  }

  KeyGuard keys;
  Stack().push_back(this);
  if (!gMouseHook) gMouseHook = WsSetWindowsHook(kWhMouse, &DialogSheet::GuardMouse);
  WsAddMessageFilter(&keys);
  running_ = true;
  while (!ended_ && WsIsWindow(self)) WsRunModalStep();
  running_ = false;
  WsRemoveMessageFilter(&keys);
  Stack().erase(std::remove(Stack().begin(), Stack().end(), this), Stack().end());
  if (Stack().empty() && gMouseHook) {
    WsUnhookWindowsHook(gMouseHook);
    gMouseHook = nullptr;
  }
  if (!ended_) result_ = kIdCancel;  // the window went under the dialog
  if (WsIsWindow(self)) WsDestroyWindow(self);
  if (previousFocus && WsIsWindow(previousFocus)) WsSetFocus(previousFocus);
  return result_;
}

void DialogSheet::PaintFrame(WsDC* dc)
{
  WsRect r;
  WsGetClientRect(hwnd_, &r);
  WsFillSolid(dc, r, WsGetSysColor(kColorBtnFace));
  if (HasCaption()) {
    WsRect edge = r;
    WsDrawEdge(dc, &edge, kEdgeRaised, kBfRect);
    const WsRect cap{r.left + 2, r.top + 2, r.right - 2, r.top + 2 + captionHeight_};
    GradientFillCaption(dc, cap);
    WsSelectFont(dc, font_);
    WsSetBkMode(dc, kTransparent);
    WsSetTextColor(dc, WsRgb(255, 255, 255));
    WsRect t{cap.left + 6, cap.top, cap.right - 6, cap.bottom};
    WsDrawText(dc, title_.c_str(), -1, &t, kDtLeft | kDtVCenter | kDtSingleLine | kDtNoPrefix | kDtEndEllipsis);
  }
  if (Sizable()) {
    const WsRect g = GripRect();
    for (int i = 0; i < 3; ++i) {
      const int d = 3 + 3 * i;
      WsMoveTo(dc, g.right - d, g.bottom - 2);
      WsLineTo(dc, g.right - 2, g.bottom - d, WsGetSysColor(kColorBtnShadow));
      WsMoveTo(dc, g.right - d + 1, g.bottom - 2);
      WsLineTo(dc, g.right - 2, g.bottom - d + 1, WsGetSysColor(kColorBtnHighlight));
    }
  }
}

void DialogSheet::GradientFillCaption(WsDC* dc, const WsRect& r)
{
  WsTriVertex v[2];
  v[0].x = r.left;
  v[0].y = r.top;
  v[0].red = 0x1800;
  v[0].green = 0x3000;
  v[0].blue = 0x5800;
  v[1].x = r.right;
  v[1].y = r.bottom;
  v[1].red = 0x5000;
  v[1].green = 0x7800;
  v[1].blue = 0xA800;
  const WsGradientRect mesh{0, 1};
  WsGradientFill(dc, v, 2, &mesh, 1, kGradientFillRectH);
}

bool DialogSheet::HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result)
{
  switch (msg) {
    case kWmEraseBkgnd:
      result = 1;
      return true;
    case kWmPaint: {
      WsPaintStruct ps;
      WsDC* dc = WsBeginPaint(hwnd_, &ps);
      if (dc) PaintFrame(dc);
      WsEndPaint(hwnd_, &ps);
      result = 0;
      return true;
    }
    case kWmCommand: {
      const int id = WsLoWord(wParam);
      if (IsEndingCommand(id) && WsHiWord(wParam) == kBnClicked) {
        EndDialog(id);
        result = 0;
        return true;
      }
      return false;
    }
    case kWmClose:
      EndDialog(kIdCancel);
      result = 0;
      return true;
    case kWmLButtonDown: {
      const WsPoint p{WsGetX(lParam), WsGetY(lParam)};
      WsRect cap;
      WsGetClientRect(hwnd_, &cap);
      cap.bottom = cap.top + 2 + captionHeight_;
      if (Sizable() && GripRect().Contains(p)) drag_ = Drag::kSize;
      else if (HasCaption() && cap.Contains(p)) drag_ = Drag::kMove;
      else return false;
      WsGetCursorPos(&dragFrom_);
      dragRect_ = gui::RectIn(hwnd_, WsGetAncestorParent(hwnd_));
      WsSetCapture(hwnd_);
      result = 0;
      return true;
    }
    case kWmMouseMove: {
      if (drag_ == Drag::kNone) return false;
      WsPoint now;
      WsGetCursorPos(&now);
      const int dx = now.x - dragFrom_.x, dy = now.y - dragFrom_.y;
      WsRect surf;
      WsGetClientRect(WsGetAncestorParent(hwnd_), &surf);
      if (drag_ == Drag::kMove) {
        const int x = std::clamp(dragRect_.left + dx, 0, std::max(0, surf.right - dragRect_.Width()));
        const int y = std::clamp(dragRect_.top + dy, 0, std::max(0, surf.bottom - dragRect_.Height()));
        WsSetWindowPos(hwnd_, nullptr, x, y, 0, 0, kSwpNoSize | kSwpNoZOrder | kSwpNoActivate);
      } else {
        const int w = std::clamp(dragRect_.Width() + dx, minSize_.cx, std::max(minSize_.cx, surf.right - dragRect_.left));
        const int h = std::clamp(dragRect_.Height() + dy, minSize_.cy, std::max(minSize_.cy, surf.bottom - dragRect_.top));
        WsSetWindowPos(hwnd_, nullptr, 0, 0, w, h, kSwpNoMove | kSwpNoZOrder | kSwpNoActivate);
      }
      result = 0;
      return true;
    }
    case kWmLButtonUp:
    case kWmCaptureChanged:
      if (drag_ == Drag::kNone) return false;
      drag_ = Drag::kNone;
      if (msg == kWmLButtonUp && WsGetCapture() == hwnd_) WsReleaseCapture();
      result = 0;
      return true;
    case kWmSize:
      WsInvalidateRect(hwnd_, nullptr, false);
      OnSize();
      return false;
    case kWmNcHitTest:
      result = kHtClient;
      return true;
    default: return false;
  }
}
