#include "quorumrack/editor/TipWindow.h"

#include <cstring>

#include "quorumrack/editor/EditorUtil.h"
#include "quorumrack/editor/GuiControl.h"

namespace {

constexpr const char* kTipClass = "quor_tiptext";

uint32_t Argb(WsColorRef c, uint32_t alpha)
{
  return (alpha << 24) | (static_cast<uint32_t>(WsRValue(c)) << 16) | (static_cast<uint32_t>(WsGValue(c)) << 8) |
         static_cast<uint32_t>(WsBValue(c));
}

}  // namespace

TipWindow::TipWindow()
    : backColor_(Argb(WsGetSysColor(kColorInfoBk), 0xFF)), textColor_(Argb(WsGetSysColor(kColorInfoText), 0xFF))
{
}

TipWindow::~TipWindow() { Destroy(); }

WsHwnd TipWindow::Create(WsHwnd owner)
{
  if (hwnd_) return hwnd_;
  if (!owner) return nullptr;
  reference_ = FindFrameWindow(owner);
  if (!RegisterOwnClass(kTipClass, kCsHRedraw | kCsVRedraw | kCsDropShadow, WsSystemCursor::kArrow)) return nullptr;
  // A child of the editor's surface, above every page: a pop-up of its own
  // would be a window of the desktop, which a plug-in inside a host's
  // window should not open for a tip.
  const WsHwnd parent = SurfaceWindowOf(owner);
  return CreateOwn(kTipClass, "", kWsExLayered | kWsExToolWindow | kWsExTransparent, kWsChild | kWsClipSiblings,
                   WsRect{}, parent, 0);
}

void TipWindow::Destroy()
{
  if (hwnd_ && WsIsWindow(hwnd_)) WsDestroyWindow(hwnd_);
  hwnd_ = nullptr;
}

void TipWindow::SetStyle(uint32_t backColor, uint32_t textColor, int margin, int widthChars)
{
  backColor_ = backColor;
  textColor_ = textColor;
  margin_ = margin;
  widthChars_ = widthChars;
  Layout();
}

void TipWindow::SetAnchor(const WsRect& rect)
{
  if (!hwnd_) return;
  anchor_ = rect;
  Layout();
}

WsRect TipWindow::ScreenPlace() const
{
  WsRect r;
  if (hwnd_) WsGetWindowRect(hwnd_, &r);
  return r;
}

void TipWindow::Layout()
{
  if (!hwnd_) return;
  WsDC* dc = WsGetDC(hwnd_);
  WsFont* old = WsSelectFont(dc, font_);
  WsTextMetrics tm;
  WsGetTextMetrics(dc, &tm);
  WsSelectFont(dc, old);
  WsReleaseDC(hwnd_, dc);
  const int width = 2 * margin_ + widthChars_ * tm.aveCharWidth + 2;
  const int height = 2 * margin_ + 2 * tm.height + 2;
  const int cx = WsGetSystemMetrics(kSmCxDrag), cy = WsGetSystemMetrics(kSmCyDrag);
  WsRect bounds;
  if (!reference_ || !WsGetWindowRect(reference_, &bounds)) WsGetWindowRect(WsGetAncestorParent(hwnd_), &bounds);
  WsPoint p;
  p.x = anchor_.right + cx + width < bounds.right ? anchor_.right + cx : anchor_.left - cx - width;
  p.y = anchor_.top + cy + height < bounds.bottom ? anchor_.top + cy : anchor_.bottom - height - cy;
  WsScreenToClient(WsGetAncestorParent(hwnd_), &p);
  WsSetWindowPos(hwnd_, nullptr, p.x, p.y, width, height, kSwpNoZOrder | kSwpNoActivate);
  // The background colour's alpha is the window's constant opacity.
  WsSetLayeredWindowAttributes(hwnd_, 0, static_cast<uint8_t>(backColor_ >> 24), kLwaAlpha);
  WsInvalidateRect(hwnd_, nullptr, false);
}

void TipWindow::ShowTip(bool show)
{
  if (!hwnd_) return;
  if (show)
    WsSetWindowPos(hwnd_, kWsHwndTop, 0, 0, 0, 0, kSwpShowWindow | kSwpNoSize | kSwpNoMove | kSwpNoActivate);
  else
    WsSetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, kSwpHideWindow | kSwpNoSize | kSwpNoMove | kSwpNoZOrder | kSwpNoActivate);
}

void TipWindow::Paint(WsDC* dc)
{
  WsRect r;
  WsGetClientRect(hwnd_, &r);
  WsFont* old = WsSelectFont(dc, font_);
  const WsColorRef text = GuiColor(textColor_), back = GuiColor(backColor_);
  WsFillSolid(dc, WsRect{r.left, r.top, r.right, r.top + 1}, text);
  WsFillSolid(dc, WsRect{r.left, r.bottom - 1, r.right, r.bottom}, text);
  WsFillSolid(dc, WsRect{r.left, r.top, r.left + 1, r.bottom}, text);
  WsFillSolid(dc, WsRect{r.right - 1, r.top, r.right, r.bottom}, text);
  WsRect in{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  WsFillSolid(dc, in, back);
  in = WsRect{in.left + margin_, in.top + margin_, in.right - margin_, in.bottom - margin_};
  char buf[128];
  WsGetWindowTextBuf(hwnd_, buf, sizeof buf);
  const char* lf = std::strchr(buf, '\n');
  const std::string first = lf ? std::string(buf, static_cast<size_t>(lf - buf)) : std::string(buf);
  const std::string second = lf ? std::string(lf + 1) : std::string();
  WsSetTextColor(dc, text);
  WsSetBkColor(dc, back);
  WsSetBkMode(dc, kOpaque);
  WsRect line = in;
  WsDrawText(dc, first.c_str(), -1, &line, kDtLeft | kDtTop | kDtSingleLine | kDtNoPrefix);
  line = in;
  WsDrawText(dc, second.c_str(), -1, &line, kDtRight | kDtBottom | kDtSingleLine | kDtNoPrefix);
  WsSelectFont(dc, old);
}

bool TipWindow::HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result)
{
  switch (msg) {
    case kWmCreate:
      font_ = WsDefaultGuiFont();
      anchor_ = WsRect{};
      Layout();
      result = 0;
      return true;
    case kWmDestroy:
      shown = false;
      shownId = -1;
      return false;
    case kWmGetFont:
      result = reinterpret_cast<WsResult>(font_);
      return true;
    case kWmSetFont:
      font_ = wParam ? reinterpret_cast<WsFont*>(wParam) : WsDefaultGuiFont();
      Layout();
      result = 0;
      return true;
    case kWmSetText:
      result = CallPrevious(msg, wParam, lParam);
      Layout();
      return true;
    case kWmNcHitTest:
      result = kHtTransparent;
      return true;
    case kWmEraseBkgnd:
      result = 1;
      return true;
    case kWmPaint: {
      WsPaintStruct ps;
      WsDC* dc = WsBeginPaint(hwnd_, &ps);
      if (dc) Paint(dc);
      WsEndPaint(hwnd_, &ps);
      result = 0;
      return true;
    }
    default: return false;
  }
}
