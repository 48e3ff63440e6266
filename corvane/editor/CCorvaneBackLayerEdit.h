#pragma once
// The editor's view 1: every sound parameter at once, including those the
// front panel leaves out (vibrato, pan, transpose, analog, unison, voice
// counts, the external modulation sources and amounts, the sync switches and
// base notes): 33 knobs, 4 select knobs, 6 slide switches, 11 switches, 2
// lamps, 6 text fields and 43 controller-assign displays, with a base-note
// menu and an external-modulation source menu.
#include "corvane/editor/CCorvaneBackLayer.h"

class CVruCtrlCharEditText;
class CVruPopupMenu;

class CCorvaneBackLayerEdit : public CCorvaneBackLayer {
 public:
  static constexpr int kKnobs = 33;
  static constexpr int kSelectKnobs = 4;
  static constexpr int kSlides = 6;
  static constexpr int kSwitches = 11;
  static constexpr int kTexts = 6;
  static constexpr int kDisplays = 43;
  static constexpr int kBackground = 23;

  CCorvaneBackLayerEdit();
  ~CCorvaneBackLayerEdit() override;

  // Names the controller sources' items of the external-modulation menu.
  void OnGlobalParameterChanged(int row, float value, bool redraw) override;

  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;
  void OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value) override;
  // Besides the Ctrl+click restore, a press on a base-note or source field
  // opens its menu.
  bool OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  bool OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags) override;

  CVruCtrlKnob* GetKnob(int i) const { return i >= 0 && i < kKnobs ? knobs_[i] : nullptr; }
  CVruCtrlSelectKnob* GetSelectKnob(int i) const { return i >= 0 && i < kSelectKnobs ? selects_[i] : nullptr; }
  CVruCtrlSlideSwitch* GetSlide(int i) const { return i >= 0 && i < kSlides ? slides_[i] : nullptr; }
  CVruCtrlSwitch* GetSwitch(int i) const { return i >= 0 && i < kSwitches ? switches_[i] : nullptr; }
  CVruCtrlCharEditText* GetText(int i) const { return i >= 0 && i < kTexts ? texts_[i] : nullptr; }
  CVruPopupMenu* GetBaseNoteMenu() const { return baseNoteMenu_; }
  CVruPopupMenu* GetExtModMenu() const { return extModMenu_; }
  static const PanelControlInfo* RowOf(int32_t kind, int index);

 protected:
  const PanelControlInfo* GetRow(int32_t kind, int index) const override { return RowOf(kind, index); }
  void MakeControls() override;
  void DestroyControls() override;
  bool CreateMenus() override;
  void DestroyMenus() override;

 private:
  // A menu of the parameter's display texts at each of its steps; throws
  // the menu's messages.
  void MakeStepMenu(CVruPopupMenu*& menu, const char* createError, int parameter, int steps);
  void TrackFieldMenu(int field);
  // A voice count typed or dragged into its field, when it changes the count.
  void SetCount(int field, int count, bool toolTip);

  CVruCtrlKnob* knobs_[kKnobs] = {};
  CVruCtrlSelectKnob* selects_[kSelectKnobs] = {};
  CVruCtrlSlideSwitch* slides_[kSlides] = {};
  CVruCtrlSwitch* switches_[kSwitches] = {};
  CVruCtrlCharEditText* texts_[kTexts] = {};
  CZ4417CtrlCCDisplay* displayArray_[kDisplays] = {};
  CVruPopupMenu* baseNoteMenu_ = nullptr;
  CVruPopupMenu* extModMenu_ = nullptr;
};
