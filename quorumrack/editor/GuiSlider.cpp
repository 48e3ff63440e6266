#include "quorumrack/editor/GuiSlider.h"

#include <cmath>
#include <cstdlib>

namespace {

// The knob's half sweep: 150 degrees to each side of the top.
constexpr float kHalfSweep = 2.6179938f;
constexpr double kTwoPi = 6.283185307179586;

bool PointInRect(const WsRect& r, WsPoint p) { return r.Contains(p); }

WsPoint PointOf(WsLParam l) { return WsPoint{WsGetX(l), WsGetY(l)}; }

}  // namespace

int32_t GuiMulDiv(int64_t a, int64_t b, int64_t c)
{
  if (c == 0) return 0;
  const int64_t num = a * b;
  const bool neg = (num < 0) != (c < 0);
  const int64_t n = num < 0 ? -num : num, d = c < 0 ? -c : c;
  int64_t q = (n + d / 2) / d;
  if (neg) q = -q;
  if (q > INT32_MAX) return INT32_MAX;
  if (q < INT32_MIN) return INT32_MIN;
  return static_cast<int32_t>(q);
}

int32_t GuiStripFrame(int32_t frames, int32_t value, int32_t min, int32_t max)
{
  const int64_t span = std::max<int64_t>(1, int64_t{max} - min);
  return static_cast<int32_t>((int64_t{frames} - 1) * (int64_t{value} - min) / span);
}

// ---------------------------------------------------------------------------

bool GuiDragControl::ShiftHeld() const { return WsGetKeyState(kVkShift) < 0; }

int32_t GuiDragControl::Snap(int32_t v) const
{
  if (ShiftHeld() || range_.line == 0) return v;
  const int64_t line = std::abs(int64_t{range_.line});
  return static_cast<int32_t>(std::clamp<int64_t>(range_.min + int64_t{GuiMulDiv(int64_t{v} - range_.min, 1, line)} * line,
                                                  INT32_MIN, INT32_MAX));
}

bool GuiDragControl::HandleKey(int vk, bool wheel)
{
  const bool shift = ShiftHeld();
  int64_t v = value_;
  switch (vk) {
    case kVkPrior: v += (shift && !wheel) ? range_.line : range_.page; break;
    case kVkNext: v -= (shift && !wheel) ? range_.line : range_.page; break;
    case kVkEnd: v = range_.min; break;
    case kVkHome: v = range_.max; break;
    case kVkLeft:
    case kVkDown: v -= shift ? direction_ : range_.line; break;
    case kVkUp:
    case kVkRight: v += shift ? direction_ : range_.line; break;
    default: return false;
  }
  SetValue(Snap(static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX))), true, true);
  return true;
}

// ---------------------------------------------------------------------------
// Slider.

GuiSlider::GuiSlider() { style_ = kGuiSliderDefault; }

WsSize GuiSlider::Thumb() const
{
  if (!picture_) return WsSize{};
  return WsSize{picture_->GetFrameWidth(), picture_->GetFrameHeight()};
}

WsRect GuiSlider::Track() const
{
  WsRect c;
  WsGetClientRect(hwnd_, &c);
  const WsSize t = Thumb();
  if (Horizontal()) return WsRect{c.left + t.cx / 2, c.top, c.right - (t.cx - t.cx / 2), c.bottom};
  return WsRect{c.left, c.top + t.cy / 2, c.right, c.bottom - (t.cy - t.cy / 2)};
}

int32_t GuiSlider::ValueAt(WsPoint p) const
{
  if (range_.min == range_.max) return range_.min;
  const WsRect t = Track();
  const int64_t span = int64_t{range_.max} - range_.min;
  if (Horizontal()) return GuiMulDiv(p.x - t.left, span, t.right - t.left) + range_.min;
  return GuiMulDiv(p.y - t.bottom, span, t.top - t.bottom) + range_.min;
}

int32_t GuiSlider::PositionOf(int32_t v) const
{
  const WsRect t = Track();
  if (range_.min == range_.max) return Horizontal() ? (t.left + t.right) / 2 : (t.top + t.bottom) / 2;
  const int64_t span = int64_t{range_.max} - range_.min;
  if (Horizontal()) return GuiMulDiv(int64_t{v} - range_.min, t.right - t.left, span) + t.left;
  return GuiMulDiv(int64_t{v} - range_.min, t.top - t.bottom, span) + t.bottom;
}

WsRect GuiSlider::ThumbRect(int32_t v) const
{
  WsRect c;
  WsGetClientRect(hwnd_, &c);
  const WsSize t = Thumb();
  int left, top;
  if (Horizontal()) {
    const uint32_t va = VertAlign();
    top = va == kGuiAlignFar ? c.bottom - t.cy : va == kGuiAlignNear ? c.top : (c.top + c.bottom - t.cy) / 2;
    left = PositionOf(v) - t.cx / 2;
  } else {
    const uint32_t ha = HorzAlign();
    left = ha == kGuiAlignFar ? c.right - t.cx : ha == kGuiAlignNear ? c.left : (c.left + c.right - t.cx) / 2;
    top = PositionOf(v) - t.cy / 2;
  }
  return WsRect{left, top, left + t.cx, top + t.cy};
}

bool GuiSlider::ProcessWindowMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result,
                                     uint32_t mapId)
{
  if (mapId != 0) return false;
  switch (msg) {
    case GUIM_APPLYTEMPLATE: {
      const std::string type = TemplateType(reinterpret_cast<const FormTemplateRecord*>(lParam));
      const uint32_t bits = type == "jump" ? kGuiSliderJump : type == "touch" ? kGuiSliderTouch : kGuiSliderDefault;
      WsSendMessage(hwnd, GUIM_SETSTYLE, 3, bits);
      return HandleCommon(msg, wParam, lParam, result);
    }
    case kWmGetDlgCode:
      result = kDlgcWantArrows;
      return true;
    case kWmSetCursor:
      if (!OnGlyphSetCursor(hwnd, wParam, lParam, result)) WsSetCursor(WsLoadSystemCursor(WsSystemCursor::kHand));
      result = 1;
      return true;
    case kWmLButtonDown: {
      if (OnGlyphButtonDown(msg, wParam, lParam, result)) return true;
      WsSetFocus(hwnd);
      if (wParam & kMkControl) {
        SetValue(range_.def, true, true);
        result = 0;
        return true;
      }
      const WsPoint p = PointOf(lParam);
      WsSetCapture(hwnd);
      tracking_ = true;
      NotifyBeginTrack();
      ref_ = p;
      onThumb_ = PointInRect(ThumbRect(value_), p);
      const uint32_t type = style_ & 3;
      if (type == kGuiSliderJump) {
        dragValue_ = ValueAt(p);
      } else {
        dragValue_ = value_;
        if (type == kGuiSliderDefault && !onThumb_) WsSetTimer(hwnd, kGuiSliderPagingTimer, 100);
      }
      SetValue(dragValue_, true, true);
      result = 0;
      return true;
    }
    case kWmMouseMove: {
      if (!tracking_) return false;
      const WsPoint p = PointOf(lParam);
      int32_t v;
      if ((style_ & 3) == kGuiSliderJump) {
        v = ValueAt(p);
      } else {
        const int32_t delta =
            onThumb_ ? GuiMulDiv(int64_t{ValueAt(p)} - ValueAt(ref_), 1, ShiftHeld() ? std::abs(int64_t{range_.line}) : 1) : 0;
        v = Snap(static_cast<int32_t>(std::clamp<int64_t>(int64_t{dragValue_} + delta, INT32_MIN, INT32_MAX)));
        if (v != dragValue_) {
          dragValue_ = v;
          ref_ = p;
        }
      }
      SetValue(v, true, true);
      result = 0;
      return true;
    }
    case kWmLButtonUp:
    case kWmDestroy:
      if (WsGetCapture() == hwnd) WsReleaseCapture();
      return HandleCommon(msg, wParam, lParam, result);
    case kWmCaptureChanged:
      if (tracking_) {
        tracking_ = false;
        WsKillTimer(hwnd, kGuiSliderPagingTimer);
        NotifyEndTrack();
      }
      result = 0;
      return true;
    case kWmLButtonDblClk:
      NotifyDoubleClick();
      return HandleCommon(msg, wParam, lParam, result);
    case kWmKeyDown:
      if (HandleKey(static_cast<int>(wParam), false)) {
        result = 0;
        return true;
      }
      return HandleCommon(msg, wParam, lParam, result);
    case kWmTimer: {
      if (wParam != kGuiSliderPagingTimer) return HandleCommon(msg, wParam, lParam, result);
      const WsPoint p = CursorInClient();
      const int32_t pv = ValueAt(p);
      const bool shift = ShiftHeld();
      int64_t v = value_;
      if (pv > value_) v = int64_t{value_} + (shift ? range_.line : range_.page);
      else if (pv < value_) v = int64_t{value_} - (shift ? range_.line : range_.page);
      const int32_t s = Snap(static_cast<int32_t>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX)));
      SetValue(s, true, true);
      dragValue_ = s;
      ref_ = p;
      result = 0;
      return true;
    }
    default:
      return HandleCommon(msg, wParam, lParam, result);
  }
}

void GuiSlider::Paint(WsDC* dc, const WsRect& clip)
{
  PaintBackground(dc, clip);
  if (picture_) {
    const WsRect t = ThumbRect(value_);
    picture_->Draw(dc, frame_, 0, WsPoint{t.left, t.top});
  }
  DrawGlyph(dc);
}

// ---------------------------------------------------------------------------
// Knob.

GuiKnob::GuiKnob() { style_ = kGuiKnobLinear; }

void GuiKnob::Angles(WsPoint p1, WsPoint p2, float* a1, double* a2) const
{
  WsRect c;
  WsGetClientRect(hwnd_, &c);
  const int cx = (c.left + c.right) / 2, cy = (c.top + c.bottom) / 2;
  *a1 = static_cast<float>(std::atan2(static_cast<double>(p1.x - cx), static_cast<double>(cy - p1.y)));
  double b = std::atan2(static_cast<double>(p2.x - cx), static_cast<double>(cy - p2.y));
  const int64_t cross = int64_t{p1.x - cx} * (p2.y - cy) - int64_t{p2.x - cx} * (p1.y - cy);
  if (cross > 0 && b < *a1) b += kTwoPi;
  if (cross < 0 && b > *a1) b -= kTwoPi;
  *a2 = b;
}

int32_t GuiKnob::AngleValue(WsPoint p1, WsPoint p2) const
{
  float a1;
  double a2;
  Angles(p1, p2, &a1, &a2);
  double f = (a2 + kHalfSweep) / (2.0 * kHalfSweep);
  f = std::clamp(f, 0.0, 1.0);
  return range_.min + static_cast<int32_t>(std::trunc((static_cast<double>(range_.max) - range_.min) * f));
}

int32_t GuiKnob::AngleDelta(WsPoint p1, WsPoint p2) const
{
  float a1;
  double a2;
  Angles(p1, p2, &a1, &a2);
  const double span = static_cast<double>(range_.max) - range_.min;
  return static_cast<int32_t>(std::trunc(span * (a2 / (2.0 * kHalfSweep) - a1 / (2.0 * kHalfSweep))));
}

int32_t GuiKnob::LinearValue(WsPoint p) const
{
  if (range_.min == range_.max) return range_.min;
  WsRect c;
  WsGetClientRect(hwnd_, &c);
  const int64_t span = int64_t{range_.max} - range_.min;
  const int64_t line = std::abs(int64_t{range_.line});
  const int64_t n = line ? span / line : 1;
  if (Horizontal()) return GuiMulDiv(p.x - c.left, span, n);
  return GuiMulDiv(p.y - c.bottom, span, -n);
}

bool GuiKnob::ProcessWindowMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result,
                                   uint32_t mapId)
{
  if (mapId != 0) return false;
  switch (msg) {
    case GUIM_APPLYTEMPLATE: {
      // The attribute parser lower-cases values, so "CircularAbs" counts as
      // "circularabs" here.
      const std::string type = TemplateType(reinterpret_cast<const FormTemplateRecord*>(lParam));
      const uint32_t bits = type == "circularabs" ? kGuiKnobCircularAbs : type == "circularrel" ? kGuiKnobCircularRel
                                                                                                   : kGuiKnobLinear;
      WsSendMessage(hwnd, GUIM_SETSTYLE, 3, bits);
      return HandleCommon(msg, wParam, lParam, result);
    }
    case kWmGetDlgCode:
      result = kDlgcWantArrows;
      return true;
    case kWmSetCursor:
      if (!OnGlyphSetCursor(hwnd, wParam, lParam, result)) WsSetCursor(WsLoadSystemCursor(WsSystemCursor::kHand));
      result = 1;
      return true;
    case kWmLButtonDown: {
      if (OnGlyphButtonDown(msg, wParam, lParam, result)) return true;
      WsSetFocus(hwnd);
      if (wParam & kMkControl) {
        SetValue(range_.def, true, true);
        result = 0;
        return true;
      }
      const WsPoint p = PointOf(lParam);
      WsSetCapture(hwnd);
      tracking_ = true;
      NotifyBeginTrack();
      ref_ = p;
      dragValue_ = (style_ & 3) == kGuiKnobCircularAbs ? AngleValue(p, p) : value_;
      SetValue(dragValue_, true, true);
      result = 0;
      return true;
    }
    case kWmMouseMove: {
      if (!tracking_) return false;
      const WsPoint p = PointOf(lParam);
      int32_t v;
      if ((style_ & 3) == kGuiKnobCircularAbs) {
        v = AngleValue(ref_, p);
        if (v != dragValue_) {
          dragValue_ = v;
          ref_ = p;
        }
      } else {
        const int64_t delta = (style_ & 3) == kGuiKnobCircularRel ? AngleDelta(ref_, p)
                                                                  : int64_t{LinearValue(p)} - LinearValue(ref_);
        const int64_t step = GuiMulDiv(delta, 1, ShiftHeld() ? std::abs(int64_t{range_.line}) : 1);
        v = Snap(static_cast<int32_t>(std::clamp<int64_t>(dragValue_ + step, INT32_MIN, INT32_MAX)));
        if (v != dragValue_) {
          dragValue_ = v;
          ref_ = p;
        }
      }
      SetValue(v, true, true);
      result = 0;
      return true;
    }
    case kWmLButtonUp:
    case kWmDestroy:
      if (WsGetCapture() == hwnd) WsReleaseCapture();
      return HandleCommon(msg, wParam, lParam, result);
    case kWmCaptureChanged:
      if (tracking_) {
        tracking_ = false;
        NotifyEndTrack();
      }
      result = 0;
      return true;
    case kWmLButtonDblClk:
      NotifyDoubleClick();
      return HandleCommon(msg, wParam, lParam, result);
    case kWmKeyDown:
      if (HandleKey(static_cast<int>(wParam), false)) {
        result = 0;
        return true;
      }
      return HandleCommon(msg, wParam, lParam, result);
    default:
      return HandleCommon(msg, wParam, lParam, result);
  }
}

namespace {
void PaintStrip(GuiControl* c, WsDC* dc)
{
  IGuiPicture* p = c->Picture();
  if (!p) return;
  const int32_t j = GuiStripFrame(p->GetCount2(), c->Value(), c->Range().min, c->Range().max);
  p->Draw(dc, c->FrameIndex(), j, WsPoint{0, 0});
}
}  // namespace

void GuiKnob::Paint(WsDC* dc, const WsRect& clip)
{
  PaintBackground(dc, clip);
  PaintStrip(this, dc);
  DrawGlyph(dc);
}

// ---------------------------------------------------------------------------
// Wheel.

int32_t GuiWheel::PositionValue(WsPoint p) const
{
  if (range_.min == range_.max) return range_.min;
  WsRect c;
  WsGetClientRect(hwnd_, &c);
  const int64_t span = int64_t{range_.max} - range_.min;
  if (Horizontal()) return GuiMulDiv(p.x - c.left, span, c.right - c.left) + range_.min;
  return GuiMulDiv(p.y - c.bottom, span, c.top - c.bottom) + range_.min;
}

bool GuiWheel::ProcessWindowMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result,
                                    uint32_t mapId)
{
  if (mapId != 0) return false;
  switch (msg) {
    case GUIM_APPLYTEMPLATE:
      if (TemplateType(reinterpret_cast<const FormTemplateRecord*>(lParam)) == "autoreturn")
        WsSendMessage(hwnd, GUIM_SETSTYLE, kGuiWheelAutoReturn, kGuiWheelAutoReturn);
      return HandleCommon(msg, wParam, lParam, result);
    case kWmGetDlgCode:
      result = kDlgcWantArrows;
      return true;
    case kWmSetCursor:
      if (!OnGlyphSetCursor(hwnd, wParam, lParam, result)) WsSetCursor(WsLoadSystemCursor(WsSystemCursor::kHand));
      result = 1;
      return true;
    case kWmLButtonDown: {
      if (OnGlyphButtonDown(msg, wParam, lParam, result)) return true;
      WsSetFocus(hwnd);
      if (wParam & kMkControl) {
        SetValue(range_.def, true, true);
        result = 0;
        return true;
      }
      WsSetCapture(hwnd);
      tracking_ = true;
      NotifyBeginTrack();
      ref_ = PointOf(lParam);
      dragValue_ = value_;
      SetValue(dragValue_, true, true);
      result = 0;
      return true;
    }
    case kWmMouseMove: {
      if (!tracking_) return false;
      const WsPoint p = PointOf(lParam);
      const int64_t step = GuiMulDiv(int64_t{PositionValue(p)} - PositionValue(ref_), 1,
                                     ShiftHeld() ? std::abs(int64_t{range_.line}) : 1);
      int32_t v = static_cast<int32_t>(std::clamp<int64_t>(dragValue_ + step, INT32_MIN, INT32_MAX));
      if (v != dragValue_) {
        dragValue_ = v;  // before snapping
        ref_ = p;
      }
      v = Snap(v);
      SetValue(v, true, true);
      result = 0;
      return true;
    }
    case kWmLButtonUp:
    case kWmDestroy:
      if (WsGetCapture() == hwnd) WsReleaseCapture();
      return HandleCommon(msg, wParam, lParam, result);
    case kWmCaptureChanged:
      if (tracking_) {
        tracking_ = false;
        if (AutoReturn()) SetValue(range_.def, true, true);
        NotifyEndTrack();
      }
      result = 0;
      return true;
    case kWmLButtonDblClk:
      NotifyDoubleClick();
      return HandleCommon(msg, wParam, lParam, result);
    case kWmKeyDown:
      if (HandleKey(static_cast<int>(wParam), true)) {
        result = 0;
        return true;
      }
      return HandleCommon(msg, wParam, lParam, result);
    case kWmKeyUp:
      if (AutoReturn() && wParam >= 33 && wParam <= 40) SetValue(range_.def, true, true);
      return HandleCommon(msg, wParam, lParam, result);
    default:
      return HandleCommon(msg, wParam, lParam, result);
  }
}

void GuiWheel::Paint(WsDC* dc, const WsRect& clip)
{
  PaintBackground(dc, clip);
  PaintStrip(this, dc);
  DrawGlyph(dc);
}
