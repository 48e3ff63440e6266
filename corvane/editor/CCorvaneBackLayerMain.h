#pragma once
// The editor's view 0: the instrument's front panel with 18 knobs, 4 select
// knobs, 6 slide switches, the pitch-bend and modulation wheels, 20 switches
// (banks, write, programs, arpeggiator, hold, key assign, menus), the two
// lamps, the 61-key keyboard and 30 controller-assign displays.
#include "corvane/editor/CCorvaneBackLayer.h"

class CVruCtrlWheel;
class CVruCtrlKeyboard;

class CCorvaneBackLayerMain : public CCorvaneBackLayer {
 public:
  static constexpr int kKnobs = 18;
  static constexpr int kWheels = 2;
  static constexpr int kSelectKnobs = 4;
  static constexpr int kSlides = 6;
  static constexpr int kSwitches = 20;
  static constexpr int kDisplays = 30;
  static constexpr int kBackground = 22;

  CCorvaneBackLayerMain();
  ~CCorvaneBackLayerMain() override;

  void SetProgram(int program, bool redraw) override;
  void OnNoteOn(int key, int velocity) override;
  void OnNoteOff(int key) override;
  void OnAllNotesOff() override;

  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;
  // The keyboard shows the hand over a key; the other controls by their rows.
  bool OnVruCtrlMouseMove(CVruCtrl* ctrl, int x, int y, unsigned flags) override;

  // The controls, for tests and the parameter table.
  CVruCtrlKnob* GetKnob(int i) const { return i >= 0 && i < kKnobs ? knobs_[i] : nullptr; }
  CVruCtrlWheel* GetWheel(int i) const { return i >= 0 && i < kWheels ? wheels_[i] : nullptr; }
  CVruCtrlSelectKnob* GetSelectKnob(int i) const { return i >= 0 && i < kSelectKnobs ? selects_[i] : nullptr; }
  CVruCtrlSlideSwitch* GetSlide(int i) const { return i >= 0 && i < kSlides ? slides_[i] : nullptr; }
  CVruCtrlSwitch* GetSwitch(int i) const { return i >= 0 && i < kSwitches ? switches_[i] : nullptr; }
  CVruCtrlKeyboard* GetKeyboard() const { return keyboard_; }
  int GetShownBank() const { return shownBank_; }
  int GetShownProgram() const { return shownProgram_; }
  // The row of a control of this panel (null for the keyboard and displays).
  static const PanelControlInfo* RowOf(int32_t kind, int index);

 protected:
  const PanelControlInfo* GetRow(int32_t kind, int index) const override { return RowOf(kind, index); }
  void MakeControls() override;
  void DestroyControls() override;
  // The keys held in the plug-in, the lit bank and program buttons.
  void RefreshPanelState() override;

 private:
  void SelectProgramLocked(int program);
  void SetSwitchValue(int i, int value, bool redraw);
  // Moves the light of a group of buttons (banks, programs) from the button
  // of `*shown` to that of `lit`.
  void MoveLight(int first, int* shown, int lit, bool redraw);

  CVruCtrlKnob* knobs_[kKnobs] = {};
  CVruCtrlWheel* wheels_[kWheels] = {};
  CVruCtrlSelectKnob* selects_[kSelectKnobs] = {};
  CVruCtrlSlideSwitch* slides_[kSlides] = {};
  CVruCtrlSwitch* switches_[kSwitches] = {};
  CVruCtrlKeyboard* keyboard_ = nullptr;
  CZ4417CtrlCCDisplay* displayArray_[kDisplays] = {};
  int shownBank_ = 0;
  int shownProgram_ = 0;
};
