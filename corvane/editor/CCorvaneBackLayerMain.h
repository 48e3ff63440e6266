#pragma once
// The editor's view 0: the instrument's front panel with 18 knobs, 4 select
// knobs, 6 slide switches, the pitch-bend and modulation wheels, 20 switches
// (banks, write, programs, arpeggiator, hold, key assign, menus), the two
// lamps, the 61-key keyboard and 30 controller-assign displays.
#include "corvane/editor/CCorvaneBackLayer.h"

class CVruCtrlKnob;
class CVruCtrlSelectKnob;
class CVruCtrlSlideSwitch;
class CVruCtrlWheel;
class CVruCtrlSwitch;
class CVruCtrlLed;
class CVruCtrlKeyboard;

class CCorvaneBackLayerMain : public CCorvaneBackLayer {
 public:
  static constexpr int kKnobs = 18;
  static constexpr int kWheels = 2;
  static constexpr int kSelectKnobs = 4;
  static constexpr int kSlides = 6;
  static constexpr int kSwitches = 20;
  static constexpr int kLamps = 2;
  static constexpr int kDisplays = 30;
  static constexpr int kBackground = 22;

  CCorvaneBackLayerMain();
  ~CCorvaneBackLayerMain() override;

  bool OnCreate() override;
  bool OnDestroy() override;
  void OnIdle(int elapsedMs) override;
  void DoRefresh() override;
  void OnParameterChanged(int index, float value, bool redraw) override;
  void SetProgram(int program, bool redraw) override;
  void OnNoteOn(int key, int velocity) override;
  void OnNoteOff(int key) override;
  void OnAllNotesOff() override;
  void ShowControllerAssign() override;

  int GetLearnDisplayParameter(int display) override;
  int GetLearnDisplayCount() override { return kDisplays; }

  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;
  bool OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  bool OnVruCtrlMouseRButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  bool OnVruCtrlMouseMove(CVruCtrl* ctrl, int x, int y, unsigned flags) override;

  // The controls, for tests and the parameter table.
  CVruCtrlKnob* GetKnob(int i) const { return i >= 0 && i < kKnobs ? knobs_[i] : nullptr; }
  CVruCtrlWheel* GetWheel(int i) const { return i >= 0 && i < kWheels ? wheels_[i] : nullptr; }
  CVruCtrlSelectKnob* GetSelectKnob(int i) const { return i >= 0 && i < kSelectKnobs ? selects_[i] : nullptr; }
  CVruCtrlSlideSwitch* GetSlide(int i) const { return i >= 0 && i < kSlides ? slides_[i] : nullptr; }
  CVruCtrlSwitch* GetSwitch(int i) const { return i >= 0 && i < kSwitches ? switches_[i] : nullptr; }
  CVruCtrlLed* GetLamp(int i) const { return i >= 0 && i < kLamps ? lamps_[i] : nullptr; }
  CVruCtrlKeyboard* GetKeyboard() const { return keyboard_; }
  int GetShownBank() const { return shownBank_; }
  int GetShownProgram() const { return shownProgram_; }
  // The row of a control of this panel (null for the keyboard and displays).
  static const PanelControlInfo* RowOf(int32_t kind, int index);

 private:
  bool CreateControls();
  void DestroyControls();
  void UpdateLamps();
  // The parameter a knob edits now (knobs 8 and 10 follow the sync switches).
  int KnobParameter(int knob) const;
  void SelectProgramLocked(int program);
  void SetSwitchValue(int i, int value, bool redraw);

  CVruCtrlKnob* knobs_[kKnobs] = {};
  CVruCtrlWheel* wheels_[kWheels] = {};
  CVruCtrlSelectKnob* selects_[kSelectKnobs] = {};
  CVruCtrlSlideSwitch* slides_[kSlides] = {};
  CVruCtrlSwitch* switches_[kSwitches] = {};
  CVruCtrlLed* lamps_[kLamps] = {};
  CVruCtrlKeyboard* keyboard_ = nullptr;
  CZ4417CtrlCCDisplay* displayArray_[kDisplays] = {};
  int shownBank_ = 0;
  int shownProgram_ = 0;
};
