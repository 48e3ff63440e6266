#pragma once
// The controller section of the Performance page: the engine's 16 host
// parameters as eight encoders and eight sliders with their names and MIDI
// controller numbers, the tempo and its sync, MIDI learn, the controller and
// parameter-assignment menus, and the controller maps (files and dialog).
#include <memory>

#include "quorumrack/editor/PageBase.h"
#include "quorumrack/editor/PopupMenu.h"


class ControllerPage final : public EnginePage {
 public:
  enum : int {
    kLogo = 10337,
    kTempo = 10338,
    kTempoUp = 10339,
    kTempoDown = 10340,
    kSync = 10341,
    kLabel0 = 10342,       // + host parameter
    kControl0 = 10358,     // + host parameter
    kCcField0 = 10374,     // + host parameter
  };
  enum : int {
    kCmdLoadMap = 41024,
    kCmdSaveMap = 41025,
    kCmdShowCc = 41026,
    kCmdHideCc = 41027,
    kCmdEditMapping = 41028,
    kCmdNotAssigned = 41040,
    kCmdLearn = 41056,
    kCmdNoController = 41057,
    kCmdCancelLearn = 41058,
  };
  static constexpr uintptr_t kBlinkTimer = 385;
  static constexpr uint32_t kBlinkMs = 200;
  static constexpr int kEncoderSteps = 1260;
  static constexpr int kSliderSteps = 400;

  explicit ControllerPage(QuorumrackEffect* engine) : EnginePage(engine) {}
  bool Attach(WsHwnd child) { return AttachTo(child, QrTemplate::kController); }

  void Refresh();
  void UpdateControl(int index);
  void StartLearn(int index);
  void EndLearn(int cc);
  int LearnIndex() const { return learnIndex_; }
  bool ShowsControllerNumbers() const { return showNumbers_; }

  // The menus, built as they open (tests look at them).
  OwnedMenu BuildControllerMenu(int index);
  OwnedMenu BuildAssignMenu(int index);
  OwnedMenu BuildMapMenu();

  void OnMidiEvent(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2) override;

  static int Steps(int index) { return index < 8 ? kEncoderSteps : kSliderSteps; }

 protected:
  void ParameterTouched(int index, float value) override;
  bool HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result) override;
  void EngineChanged(uint32_t flags) override;

 private:
  bool OnNotify(const WsNmHdr* hdr, WsResult& result);
  void ControllerMenu(int index);
  void AssignMenu(int index);
  void MapMenu();
  void TempoStep(int direction);
  void SyncButton();
  bool CtrlHeld() const;

  int learnIndex_ = -1;
  bool showNumbers_ = false;
  bool blinkOn_ = false;
};
