#pragma once
// The on-screen keyboard with a pitch-bend and a modulation wheel: what is
// played on it goes into the engine as MIDI on the common channel, and what
// the engine receives on that channel from outside shows on it.
#include "quorumrack/editor/PageBase.h"

class PlayPage final : public EnginePage {
 public:
  enum : int { kBendBar = 10433, kBendWheel = 10434, kModWheel = 10435, kModBar = 10436, kKeyboard = 10437 };
  static constexpr int kLowKey = 21;
  static constexpr int kHighKey = 108;
  static constexpr uint8_t kVelocity = 100;

  explicit PlayPage(QuorumrackEffect* engine) : EnginePage(engine) {}
  bool Attach(WsHwnd child) { return AttachTo(child, QrTemplate::kPlay); }
  void Refresh();
  void OnMidiEvent(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2) override;

 protected:
  bool HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result) override;
  void EngineChanged(uint32_t flags) override;

 private:
  void SetBend(int value);
  void SetModulation(int value);
};
