#include "quorumrack/editor/GuiLevelMeter.h"

#include <cstdlib>

void GuiLevelMeter::Rise(bool redraw)
{
  const int32_t v = value_;
  if (style_ & kGuiMeterNoTimer) {
    level_ = peak_ = v;
    return;
  }
  // A meter fed the same resting value on every idle pass repaints nothing
  // and runs no timer: only a level or a peak mark that moves is drawn, and
  // a level at the bottom of the range has nowhere to fall.
  const bool rising = AtOrAbove(v, level_);
  bool changed = false;
  if (rising) {
    changed = v != level_;
    level_ = v;
    lastTick_ = WsGetTickCount();
    if (v != range_.min) WsSetTimer(hwnd_, kGuiMeterFallTimer, 50);
  }
  // A value equal to the peak restarts the hold: a steady level keeps its mark.
  const bool peaked = AtOrAbove(v, peak_);
  if (peaked) {
    changed = changed || v != peak_;
    peak_ = v;
    if (v != range_.min) WsSetTimer(hwnd_, kGuiMeterHoldTimer, hold_);
  }
  if (redraw && changed) Redraw();
}

void GuiLevelMeter::Fall()
{
  const uint32_t now = WsGetTickCount();
  const uint32_t dt = now - lastTick_;
  lastTick_ = now;
  const int32_t before = level_;
  const int64_t span = std::llabs(int64_t{range_.max} - range_.min);
  const int64_t step = span * dt / std::max<uint32_t>(release_, 1);
  if (range_.max >= range_.min) {
    const int64_t next = int64_t{level_} - step;
    if (next <= range_.min) {
      level_ = range_.min;
      WsKillTimer(hwnd_, kGuiMeterFallTimer);
    } else {
      level_ = static_cast<int32_t>(next);
    }
  } else {
    const int64_t next = int64_t{level_} + step;
    if (next >= range_.min) {
      level_ = range_.min;
      WsKillTimer(hwnd_, kGuiMeterFallTimer);
    } else {
      level_ = static_cast<int32_t>(next);
    }
  }
  if (level_ != before) Redraw();
}

bool GuiLevelMeter::ProcessWindowMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result,
                                         uint32_t mapId)
{
  if (mapId != 0) return false;
  switch (msg) {
    case kWmGetDlgCode:
      result = kDlgcStatic;
      return true;
    case kWmNcHitTest:
      result = kHtTransparent;
      return true;
    case GUIM_SETVALUE:
      HandleCommon(msg, wParam, lParam, result);
      Rise(lParam != 0);
      return true;
    case kWmTimer:
      if (wParam == kGuiMeterFallTimer) {
        Fall();
        result = 0;
        return true;
      }
      if (wParam == kGuiMeterHoldTimer) {
        WsKillTimer(hwnd, kGuiMeterHoldTimer);
        if (peak_ != range_.min) {
          peak_ = range_.min;
          Redraw();
        }
        result = 0;
        return true;
      }
      return HandleCommon(msg, wParam, lParam, result);
    case GUIM_APPLYTEMPLATE: {
      const std::string type = TemplateType(reinterpret_cast<const FormTemplateRecord*>(lParam));
      uint32_t mask = 0, bits = 0;
      static const struct {
        const char* word;
        uint32_t kind;
      } kKinds[] = {{"peakind", kGuiMeterPeakLamp}, {"peaktext", kGuiMeterPeakText},
                    {"releasetext", kGuiMeterReleaseText}, {"bargraph", kGuiMeterBarGraph}};
      for (const auto& k : kKinds)
        if (type.find(k.word) != std::string::npos) {
          mask |= kGuiMeterKindMask;
          bits |= k.kind;
          break;
        }
      if (type.find("notimer") != std::string::npos) {
        mask |= kGuiMeterNoTimer;
        bits |= kGuiMeterNoTimer;
      }
      if (mask) WsSendMessage(hwnd, GUIM_SETSTYLE, mask, static_cast<WsLParam>(bits));
      return HandleCommon(msg, wParam, lParam, result);
    }
    case GMM_GETFORMATTER:
      result = reinterpret_cast<WsResult>(formatter_);
      return true;
    case GMM_SETFORMATTER: {
      auto* f = reinterpret_cast<ValueFormatter*>(wParam);
      if (f != formatter_) {
        formatter_ = f;
        if (lParam) Redraw();
      }
      result = 1;
      return true;
    }
    case GMM_GETRELEASE:
      result = static_cast<WsResult>(release_);
      return true;
    case GMM_SETRELEASE: {
      const uint32_t r = wParam ? static_cast<uint32_t>(wParam) : 1u;
      if (r != release_) {
        release_ = r;
        if (lParam) Redraw();
      }
      result = 1;
      return true;
    }
    case GMM_GETHOLD:
      result = static_cast<WsResult>(hold_);
      return true;
    case GMM_SETHOLD: {
      const uint32_t h = static_cast<uint32_t>(wParam);
      if (h != hold_) {
        hold_ = h;
        if (lParam) Redraw();
      }
      result = 1;
      return true;
    }
    case GMM_RESETPEAK:
      level_ = peak_ = range_.min;
      WsKillTimer(hwnd, kGuiMeterFallTimer);
      WsKillTimer(hwnd, kGuiMeterHoldTimer);
      if (lParam) Redraw();
      result = 1;
      return true;
    default:
      return HandleCommon(msg, wParam, lParam, result);
  }
}

void GuiLevelMeter::Paint(WsDC* dc, const WsRect& clip)
{
  PaintBackground(dc, clip);
  if (range_.min == range_.max) return;
  WsRect c;
  WsGetClientRect(hwnd_, &c);
  const int W = c.Width(), H = c.Height();
  const WsColorRef lit = GuiColor(Inverted() ? backColor_ : textColor_);
  const WsColorRef unlit = GuiColor(Inverted() ? textColor_ : backColor_);
  const int64_t span = int64_t{range_.max} - range_.min;
  switch (style_ & kGuiMeterKindMask) {
    case kGuiMeterBarGraph: {
      auto part = [&](int j, const WsRect& r) {
        if (r.IsEmpty()) return;
        if (picture_) picture_->DrawPart(dc, frame_, j, WsPoint{r.left, r.top}, r);
        else WsFillSolid(dc, r, j ? lit : unlit);
      };
      if (!Horizontal()) {
        const int l = static_cast<int>((int64_t{level_} - range_.min) * H / span);
        const int p = static_cast<int>((int64_t{peak_} - range_.min) * H / span);
        if (l < H) part(0, WsRect{0, 0, W, H - l});
        if (l > 0) part(1, WsRect{0, H - l, W, H});
        if (p > 0) part(1, WsRect{0, H - p, W, H - p + 1});
      } else {
        const int l = static_cast<int>((int64_t{level_} - range_.min) * W / span);
        const int p = static_cast<int>((int64_t{peak_} - range_.min) * W / span);
        if (l < W) part(0, WsRect{l, 0, W, H});
        if (l > 0) part(1, WsRect{0, 0, l, H});
        if (p > 0) part(1, WsRect{p - 1, 0, p, H});
      }
      break;
    }
    case kGuiMeterReleaseText:
    case kGuiMeterPeakText: {
      std::string text;
      Formatter()->Format(&text, (style_ & kGuiMeterKindMask) == kGuiMeterPeakText ? peak_ : level_);
      WsRect r;
      GetTextRect(&r, dc);
      DrawAlignedText(dc, text.c_str(), r, false);
      break;
    }
    case kGuiMeterPeakLamp: {
      const bool on = peak_ != range_.min;
      if (picture_) picture_->Draw(dc, frame_, on ? 1 : 0, WsPoint{0, 0});
      else WsFillSolid(dc, c, on ? lit : unlit);
      break;
    }
  }
}
