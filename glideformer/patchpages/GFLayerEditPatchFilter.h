#pragma once
// The filter tab body of the patch page: cutoff, keyboard tracking, exciter,
// two filter modulation routes and the filter macro, four presets of all
// seven values. Every press on the page leads to a full refresh at the next
// tick.
#include "glideformer/patchpages/GFLayerEditPatchPanel.h"

class CGFLayerEditPatchFilter : public CGFLayerEditPatchPanel {
 public:
  static constexpr int32_t kIdNumber = GFFourCC("tefo");
  static constexpr int32_t kIdMenu = GFFourCC("tefm");
  static constexpr int kNumberCount = 5;
  static constexpr int kMenuCount = 3;
  enum Number : int { kCutoff, kKeyboardTracking, kExciter, kAmount1, kAmount2 };
  enum Menu : int { kMacro, kSource1, kSource2 };

  CGFLayerEditPatchFilter();
  ~CGFLayerEditPatchFilter() override;

  bool OnDestroy() override;
  void DoRefresh() override;
  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;
  void OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value) override;
  bool OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags) override;

  // Field 0 the filter macro's name, fields 1 and 2 the source names.
  static void GetMenuText(int menu, int value, char* buffer);
  CVruPopupMenu* GetMacroMenu() const { return m_pMenuMacro; }

 protected:
  const char* CreatePanelMenus() override;

 private:
  bool CreateMenuMacro();
  void DrawLabels();
  void ApplyMacro(int macro);

  CVruPopupMenu* m_pMenuMacro = nullptr;
};
