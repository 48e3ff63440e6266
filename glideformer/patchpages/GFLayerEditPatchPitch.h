#pragma once
// The pitch tab body of the patch page: semitone and fine tuning, keyboard
// slope, two pitch modulation routes, the pitch ramp (a start offset that
// glides back to the played pitch, drawn as a graph with two handles that can
// be dragged), the velocity amount, the bend range and the pitch macro, seven
// presets of the modulation, ramp, velocity and bend settings.
#include "glideformer/patchpages/GFLayerEditPatchPanel.h"

class CGFLayerEditPatchPitch : public CGFLayerEditPatchPanel {
 public:
  static constexpr int32_t kIdNumber = GFFourCC("tepo");
  static constexpr int32_t kIdMenu = GFFourCC("tepm");
  static constexpr int kNumberCount = 8;
  static constexpr int kMenuCount = 4;
  enum Number : int { kSemi, kFine, kSlope, kAmount1, kAmount2, kRampAmount, kRampTime, kVelocity };
  enum Menu : int { kMacro, kSource1, kSource2, kBendRange };

  CGFLayerEditPatchPitch();
  ~CGFLayerEditPatchPitch() override;

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnDestroy() override;
  void OnIdle(int elapsedMs) override;
  void DoRefresh() override;
  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;
  void OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value) override;
  bool OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags) override;

  // The text of a menu field's value: 0 macro, 1 and 2 source, 3 bend range.
  static void GetMenuText(int menu, int value, char* buffer);
  CVruPopupMenu* GetMacroMenu() const { return m_pMenuMacro; }
  CVruPopupMenu* GetBendRangeMenu() const { return m_pMenuBendRange; }

 protected:
  const char* CreatePanelMenus() override;

 private:
  bool CreateMenuMacro();
  bool CreateMenuBendRange();
  void DrawLabels();
  void DrawRampGraph();
  void ApplyMacro(int macro);
  bool OpenMenu(int menu);
  bool StartRampDrag(int x, int y, bool timeFirst);

  CVruPopupMenu* m_pMenuMacro = nullptr;
  CVruPopupMenu* m_pMenuBendRange = nullptr;
  bool m_bRampAmountDirty = false;
  bool m_bRampTimeDirty = false;
  // The ramp handle being dragged (-1 none), the pointer's last coordinate
  // on its axis and the accumulated drag position.
  struct RampDragState {
    int target = -1;
    int last = 0;
    float y = 0.0f;
    float x = 0.0f;
  } m_drag;
};
