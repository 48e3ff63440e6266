#pragma once
// The global settings page: master tuning, the scale and its key, the twelve
// note offsets of the user scales, the three receive switches and the
// controller and polarity of the four controller modulation sources. It reads
// and writes the plug-in's global rows; every change comes back through the
// plug-in's notification, which is what moves the controls.
#include "corvane/editor/CZ4417LayerBase.h"

class CVruCtrlCharEditText;
class CVruCtrlSlideSwitch;
class CVruPopupMenu;

class CZ4417GlobalLayer : public CZ4417PanelLayer {
 public:
  static constexpr int kSwitchCount = 7;
  static constexpr int kTextCount = 21;

  CZ4417GlobalLayer();
  ~CZ4417GlobalLayer() override;

  // Indices into the bitmap table of what the page draws with.
  virtual int GetBackgroundBitmapIndex() = 0;
  virtual int GetSwitchBitmapIndex() = 0;
  virtual int GetFontBitmapIndex() = 0;
  virtual int GetDimFontBitmapIndex() = 0;
  virtual int GetSelectedFontBitmapIndex() = 0;

  bool OnCreate() override;
  bool OnDestroy() override;
  void OnIdle(int elapsedMs) override;
  void DoRefresh() override;
  void OnGlobalParameterChanged(int row, float value, bool redraw) override;

  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;
  void OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value) override;
  bool OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  bool OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  bool OnVruCtrlMouseMove(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseRButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;

  CVruCtrlSlideSwitch* GetSwitch(int i) const { return i >= 0 && i < kSwitchCount ? switches_[i] : nullptr; }
  CVruCtrlCharEditText* GetText(int i) const { return i >= 0 && i < kTextCount ? texts_[i] : nullptr; }
  CVruPopupMenu* GetScaleMenu() const { return scaleMenu_; }
  CVruPopupMenu* GetScaleKeyMenu() const { return scaleKeyMenu_; }

 private:
  bool CreateControls();
  bool CreateMenus();
  void DestroyControls();
  void DestroyMenus();
  void SetGlobal(int row, float value);
  void TrackControllerMenu(int source);
  void TrackScaleMenu();
  void TrackScaleKeyMenu();
  int CurrentScale();

  CVruCtrlSlideSwitch* switches_[kSwitchCount] = {};
  CVruCtrlCharEditText* texts_[kTextCount] = {};
  CVruPopupMenu* scaleMenu_ = nullptr;
  CVruPopupMenu* scaleKeyMenu_ = nullptr;
};

class CCorvaneGlobalLayer : public CZ4417GlobalLayer {
 public:
  int GetBackgroundBitmapIndex() override { return 24; }
  int GetSwitchBitmapIndex() override { return 85; }
  int GetFontBitmapIndex() override { return 10; }
  int GetDimFontBitmapIndex() override { return 13; }
  int GetSelectedFontBitmapIndex() override { return 12; }
};

// The global page's geometry, shared with the page's picture.
namespace czglobal {
struct Place {
  int x, y, width, columns;
};
constexpr Place kSwitches[CZ4417GlobalLayer::kSwitchCount] = {
    {216, 107, 15, 0}, {216, 156, 15, 0}, {216, 205, 15, 0}, {216, 254, 15, 0},
    {308, 107, 15, 0}, {375, 107, 15, 0}, {444, 107, 15, 0}};
constexpr Place kTexts[CZ4417GlobalLayer::kTextCount] = {
    {72, 115, 120, 20}, {72, 164, 120, 20}, {72, 213, 120, 20}, {72, 262, 120, 20},
    {517, 115, 18, 3},  {535, 115, 42, 7},  {577, 115, 12, 2},  {636, 115, 72, 12},
    {726, 115, 12, 2},
    // The note offsets C .. B, placed like a keyboard.
    {520, 215, 18, 3}, {534, 185, 18, 3}, {553, 215, 18, 3}, {573, 185, 18, 3},
    {587, 215, 18, 3}, {621, 215, 18, 3}, {629, 185, 18, 3}, {655, 215, 18, 3},
    {672, 185, 18, 3}, {688, 215, 18, 3}, {713, 185, 18, 3}, {721, 215, 18, 3}};
}  // namespace czglobal
