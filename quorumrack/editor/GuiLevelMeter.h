#pragma once
// The level meter: a bar graph with a one-pixel peak mark, the number of the
// falling level or of the held peak, or a peak lamp. Rises show at once, the
// level then falls at the release rate and the peak is held for the hold
// time.
#include "quorumrack/editor/GuiControl.h"

inline constexpr uint32_t kGuiMeterKindMask = 3;
inline constexpr uint32_t kGuiMeterBarGraph = 0;
inline constexpr uint32_t kGuiMeterReleaseText = 1;
inline constexpr uint32_t kGuiMeterPeakText = 2;
inline constexpr uint32_t kGuiMeterPeakLamp = 3;
inline constexpr uint32_t kGuiMeterNoTimer = 4;
inline constexpr uintptr_t kGuiMeterFallTimer = 256;
inline constexpr uintptr_t kGuiMeterHoldTimer = 257;

class GuiLevelMeter final : public GuiControl {
 public:
  bool ProcessWindowMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result,
                            uint32_t mapId) override;
  void Paint(WsDC* dc, const WsRect& clip) override;

  int32_t Level() const { return level_; }
  int32_t Peak() const { return peak_; }
  uint32_t ReleaseMs() const { return release_; }
  uint32_t HoldMs() const { return hold_; }

 private:
  bool AtOrAbove(int32_t a, int32_t b) const { return range_.max >= range_.min ? a >= b : a <= b; }
  void Rise(bool redraw);
  void Fall();
  ValueFormatter* Formatter() const { return formatter_ ? formatter_ : &DecimalFormat::Instance(); }

  ValueFormatter* formatter_ = nullptr;
  int32_t level_ = 0;
  int32_t peak_ = 0;
  uint32_t release_ = 500;
  uint32_t hold_ = 2000;
  uint32_t lastTick_ = 0;
};
