#pragma once
// The LFO-1 and LFO-2 tab bodies of the patch page: rate, delay, initial
// amount, fade-in, waveform shape, key sync, and two modulation routes (one
// modulating the depth, one the rate). Both are one panel on two parameter
// blocks; every LFO-2 parameter is the LFO-1 one plus 9. Shape and key sync
// share one parameter: bits 0 to 6 the shape, bit 7 the sync.
#include "glideformer/patchpages/GFLayerEditPatchPanel.h"

class CGFLayerEditPatchLfo : public CGFLayerEditPatchPanel {
 public:
  static constexpr int kNumberCount = 6;
  static constexpr int kMenuCount = 4;
  enum Number : int { kRate, kDelay, kInitAmount, kFadeIn, kDepthAmount, kRateAmount };
  enum Menu : int { kShape, kSync, kDepthSource, kRateSource };

  void DoRefresh() override;
  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;
  void OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value) override;
  bool OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  bool OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags) override;

  // Field 0 the shape, 1 the sync, 2 and 3 the source names.
  static void GetMenuText(int menu, int value, char* buffer);
  int32_t GetNumberId() const { return m_fields.numberId; }
  int32_t GetMenuId() const { return m_fields.menuId; }

 protected:
  // offset 0 for LFO 1, 9 for LFO 2.
  CGFLayerEditPatchLfo(const GFPanelFields& fields, int offset, int tab);

 private:
  void DrawLabels();
  void SetSync(int on);
  void SetShape(int shape);
  void ToggleSync();
  int Param(int lfo1Param) const { return lfo1Param + m_iOffset; }

  const int m_iOffset;
  const int m_iTab;
};

class CGFLayerEditPatchLfo1 : public CGFLayerEditPatchLfo {
 public:
  static constexpr int32_t kIdNumber = GFFourCC("telo");
  static constexpr int32_t kIdMenu = GFFourCC("telm");
  CGFLayerEditPatchLfo1();
};

class CGFLayerEditPatchLfo2 : public CGFLayerEditPatchLfo {
 public:
  static constexpr int32_t kIdNumber = GFFourCC("teLo");
  static constexpr int32_t kIdMenu = GFFourCC("teLm");
  CGFLayerEditPatchLfo2();
};
