#pragma once
// The pan tab body of the patch page: which of the four effect buses A to D
// the current oscillator feeds, how far the played key and the velocity move
// it between buses A and B, and the pan macro, four presets of those amounts.
// A double click on the "FX-BUS" label opens the effect edit page.
#include "glideformer/patchpages/GFLayerEditPatchPanel.h"

class CGFLayerEditPatchPan : public CGFLayerEditPatchPanel {
 public:
  static constexpr int32_t kIdNumber = GFFourCC("tePo");
  static constexpr int32_t kIdMenu = GFFourCC("tePm");
  static constexpr int kNumberCount = 2;
  static constexpr int kMenuCount = 5;
  enum Number : int { kVelocityAmount, kKeyboardAmount };
  enum Menu : int { kBusA, kBusB, kBusC, kBusD, kMacro };

  CGFLayerEditPatchPan();
  ~CGFLayerEditPatchPan() override;

  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnDestroy() override;
  void DoRefresh() override;
  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;
  void OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value) override;
  bool OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  bool OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags) override;

  // Fields 0 to 3 "OFF" / "ON", field 4 the pan macro's name.
  static void GetMenuText(int menu, int value, char* buffer);
  CVruPopupMenu* GetMacroMenu() const { return m_pMenuMacro; }

 protected:
  const char* CreatePanelMenus() override;

 private:
  bool CreateMenuMacro();
  void DrawLabels();
  void SetBusBit(int bus, int on);
  void ApplyMacro(int macro);
  void ToggleBus(int bus);

  CVruPopupMenu* m_pMenuMacro = nullptr;
};
