#include "quorumrack/editor/GuiButton.h"

GuiButton::GuiButton() { style_ |= kGuiStyleHorizontal; }

int GuiButton::StateIndex(int states, bool pressed, int32_t value)
{
  if (states >= 4) return (pressed ? 1 : 0) + (value > 0 ? 2 : 0);
  if (states == 3) return pressed ? 2 : (value != 0 ? 1 : 0);
  if (states == 2) return (value != 0 || pressed) ? 1 : 0;
  return 0;
}

void GuiButton::RebuildCaptions()
{
  captions_.clear();
  const std::string text = WsGetWindowText(hwnd_);
  size_t start = 0;
  while (start < text.size() && captions_.size() < 8) {
    const size_t lf = text.find('\n', start);
    if (lf == std::string::npos) {
      captions_.push_back(text.substr(start));
      break;
    }
    captions_.push_back(text.substr(start, lf - start));
    start = lf + 1;
  }
}

void GuiButton::Press(bool withCtrl)
{
  WsSetFocus(hwnd_);
  if (withCtrl) {
    SetValue(range_.def, true, true);
    NotifyClick();
    return;
  }
  WsSetCapture(hwnd_);
  tracking_ = true;
  NotifyBeginTrack();
  pressed_ = true;
  if (style_ & kGuiButtonAutoRepeat) WsSetTimer(hwnd_, kGuiButtonDelayTimer, repeat_.delay);
  if (style_ & kGuiButtonTouch) {
    if (style_ & kGuiButtonAutoCheck) SetValue(value_ == 0 ? 1 : 0, true, false);
    NotifyClick();
  }
  Redraw();
}

void GuiButton::Release()
{
  if (!tracking_) return;
  tracking_ = false;
  pressed_ = false;
  WsKillTimer(hwnd_, kGuiButtonDelayTimer);
  WsKillTimer(hwnd_, kGuiButtonRepeatTimer);
  Redraw();
  if (!(style_ & kGuiButtonTouch) && CursorInClientRect()) {
    if (style_ & kGuiButtonAutoCheck) SetValue(value_ == 0 ? 1 : 0, true, false);
    NotifyClick();
  }
  NotifyEndTrack();
  Redraw();
}

bool GuiButton::ProcessWindowMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result,
                                     uint32_t mapId)
{
  if (mapId != 0) return false;
  switch (msg) {
    case kWmCreate: {
      const GuiRange r{0, 1, 0, 0, 0};
      WsSendMessage(hwnd, GUIM_SETRANGE, reinterpret_cast<WsWParam>(&r), 0);
      return HandleCommon(msg, wParam, lParam, result);
    }
    case kWmDestroy:
      if (WsGetCapture() == hwnd) WsReleaseCapture();
      return HandleCommon(msg, wParam, lParam, result);
    case kWmGetDlgCode:
      result = kDlgcButton;
      return true;
    case kWmSetText:
      HandleCommon(msg, wParam, lParam, result);
      RebuildCaptions();
      return true;
    case kWmKeyDown:
      if (wParam == kVkSpace && !(lParam & (1 << 30))) Press(WsGetKeyState(kVkControl) < 0);
      return HandleCommon(msg, wParam, lParam, result);
    case kWmKeyUp:
      if (wParam == kVkSpace && WsGetCapture() == hwnd) WsReleaseCapture();
      return HandleCommon(msg, wParam, lParam, result);
    case kWmSetCursor:
      if (!OnGlyphSetCursor(hwnd, wParam, lParam, result)) WsSetCursor(WsLoadSystemCursor(WsSystemCursor::kHand));
      result = 1;
      return true;
    case kWmLButtonDown:
      if (OnGlyphButtonDown(msg, wParam, lParam, result)) return true;
      Press(wParam & kMkControl);
      result = 0;
      return true;
    case kWmMouseMove:
      if (tracking_) {
        WsRect c;
        WsGetClientRect(hwnd, &c);
        pressed_ = c.Contains(WsPoint{WsGetX(lParam), WsGetY(lParam)});
        Redraw();
        result = 0;
        return true;
      }
      return HandleCommon(msg, wParam, lParam, result);
    case kWmLButtonUp:
      if (WsGetCapture() == hwnd) WsReleaseCapture();
      return HandleCommon(msg, wParam, lParam, result);
    case kWmCaptureChanged:
      Release();
      result = 0;
      return true;
    case kWmTimer:
      if (wParam == kGuiButtonDelayTimer) {
        WsKillTimer(hwnd, kGuiButtonDelayTimer);
        WsSetTimer(hwnd, kGuiButtonRepeatTimer, repeat_.interval);
        if (CursorInClientRect()) NotifyClick();
        result = 0;
        return true;
      }
      if (wParam == kGuiButtonRepeatTimer) {
        if (CursorInClientRect()) NotifyClick();
        result = 0;
        return true;
      }
      return false;
    case GUIM_APPLYTEMPLATE: {
      const std::string type = TemplateType(reinterpret_cast<const FormTemplateRecord*>(lParam));
      uint32_t bits = 0;
      if (type.find("touch") != std::string::npos) bits |= kGuiButtonTouch;
      if (type.find("autocheck") != std::string::npos) bits |= kGuiButtonAutoCheck;
      if (type.find("autorepeat") != std::string::npos) bits |= kGuiButtonAutoRepeat;
      WsSendMessage(hwnd, GUIM_SETSTYLE, bits, bits);
      return HandleCommon(msg, wParam, lParam, result);
    }
    case GBM_GETREPEAT:
      if (wParam) *reinterpret_cast<GuiRepeat*>(wParam) = repeat_;
      result = 1;
      return true;
    case GBM_SETREPEAT:
      if (wParam) {
        const GuiRepeat r = *reinterpret_cast<const GuiRepeat*>(wParam);
        if (r.delay != repeat_.delay || r.interval != repeat_.interval) {
          repeat_ = r;
          if (lParam) Redraw();
        }
      }
      result = 1;
      return true;
    default:
      return HandleCommon(msg, wParam, lParam, result);
  }
}

void GuiButton::Paint(WsDC* dc, const WsRect& clip)
{
  PaintBackground(dc, clip);
  if (picture_) picture_->Draw(dc, frame_, StateIndex(picture_->GetCount2(), pressed_, value_), WsPoint{0, 0});
  WsRect r;
  GetTextRect(&r, dc);
  if (!captions_.empty()) {
    const int i = StateIndex(static_cast<int>(captions_.size()), pressed_, value_);
    DrawAlignedText(dc, captions_[static_cast<size_t>(i)].c_str(), r, false);
  }
  DrawGlyph(dc);
}
