#pragma once
// The mixing desk of the Performance page: five strips (the channels of
// Synth1 and Synth2, the returns of the two master effects, the Master)
// whose knobs, faders and switches drive the three Faderbank plug-ins
// directly, two meters with clip lamps per strip, automation of the controls
// assigned to host parameters, and the tip that names the control under the
// pointer and its value.
#include "quorumrack/editor/PageBase.h"
#include "quorumrack/editor/TipWindow.h"

struct MixerControl {
  uint32_t id;
  uint32_t isSwitch;
  uint32_t synthDependent;
  uint8_t position;
  uint8_t parameter;
  uint8_t reserved[2];
  int32_t min;
  int32_t max;
  int32_t line;
};

struct MixerMeterPair {
  uint32_t lamp;
  uint32_t meter;
  int32_t index;
};

struct MixerStrip {
  int32_t synth;  // 0 Synth1, 1 Synth2, -1 none
  MixerControl controls[8];  // ends at an id of 0
  MixerMeterPair meters[2];
};

inline constexpr int kMixerStripCount = 5;
const MixerStrip* MixerStrips();

class MixerPage final : public EnginePage, public WsIdleHandler {
 public:
  explicit MixerPage(QuorumrackEffect* engine) : EnginePage(engine) {}
  bool Attach(WsHwnd child) { return AttachTo(child, QrTemplate::kMixer); }

  void Refresh();
  void StyleTip();
  void UpdateTip();
  bool OnIdle() override;

  TipWindow& Tip() { return tip_; }
  const WsRect& StripRect(int strip) const { return stripRects_[strip]; }
  // The tip's text for a control record.
  std::string TipText(const MixerControl& c) const;
  // The position of a meter for a level (0 dB at 40, -40 dB at 0).
  static int32_t MeterValue(float level);

 protected:
  void ParameterTouched(int index, float value) override;
  bool HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result) override;
  void EngineChanged(uint32_t flags) override;

 private:
  void OnTemplateApplied();
  void ValueChanged(uint32_t tag, int32_t x);
  void Track(uint32_t tag, bool begin);
  const MixerControl* Record(uint32_t tag) const;

  TipWindow tip_;
  // Where the pointer rested, over no control, at the last idle pass with
  // no tip up: while it stays there nothing new can be hit, and the
  // controls' places are not asked of the window system again.
  WsPoint restPointer_{0, 0};
  WsHwnd restCapture_ = nullptr;
  bool restKnown_ = false;
  WsRect stripRects_[kMixerStripCount];
  bool idling_ = false;
};
