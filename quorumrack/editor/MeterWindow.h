#pragma once
// The control surface's gauge in the corner of the program library: the
// status level it reports as a bar and a two-digit held peak, and an overload
// lamp. It exists only while an outer application has handed in a surface.
#include "quorumrack/editor/PageBase.h"

class MeterWindow final : public QrWindowImpl, public WsIdleHandler {
 public:
  enum : int { kPeakText = 10438, kBar = 10439, kLamp = 10440 };
  static constexpr uintptr_t kLampTimer = 128;
  static constexpr uint32_t kLampMs = 2000;

  explicit MeterWindow(QuorumrackEffect* engine) : engine_(engine) {}
  bool Attach(WsHwnd child);
  bool OnIdle() override;
  uint8_t PreviousFlag() const { return previousFlag_; }

 protected:
  bool HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result) override;

 private:
  QuorumrackEffect* engine_;
  uint8_t previousFlag_ = 0;
  bool idling_ = false;
};
