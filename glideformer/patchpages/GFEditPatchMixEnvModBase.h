#pragma once
// The mix-envelope modulation editor of the patch pages of modes 12 to 18:
// two modulation routes (a source and a signed amount each) for the X axis
// of the patch's vector mix and two for its Y axis, shown in four source
// fields with a menu, four amount fields, and a graph of four translucent
// bars that can be dragged.
//
// CGFEditPatchMixEnvModBase is the mix-in that every modulation page
// carries beside its panel; CGFLayerEditPatchMixEnvModPage joins a panel
// with it.
#include "glideformer/patchpages/GFEditPatchMixPage.h"

class CVruCtrlCharEditText;

// What tells the seven modulation pages apart.
struct GFMixEnvModPageSpec {
  int mode;
  int ownTab;
  int32_t amountId, sourceId;
  const char* className;     // "CGFLayerEditPatchMixEnvModAmp"
  const char* panelFailure;  // "Failed to call CGFLayerEditPatchAmp::OnCreate()."
  bool pressOnlyGrabs;       // envelope-1 page: a press only grabs a bar, a double click sets it
};

class CGFEditPatchMixEnvModBase : public CGFEditPatchMixIn<GFMixEnvModPageSpec> {
 public:
  static constexpr const char* kOnCreateFailure = "Failed to call CGFEditPatchMixEnvModBase::OnCreate().";
  static constexpr int kFirstMode = kGFModeMixEnvModPitch;
  static constexpr int kRowCount = 4;  // X1, X2, Y1, Y2

  explicit CGFEditPatchMixEnvModBase(const GFMixEnvModPageSpec& spec);
  ~CGFEditPatchMixEnvModBase() override;

  CVruCtrlCharEditText* GetAmountField(int row) const
  {
    return row >= 0 && row < kRowCount ? m_pChrEdtTxtNumbers[row] : nullptr;
  }
  CVruCtrlCharEditText* GetSourceField(int row) const
  {
    return row >= 0 && row < kRowCount ? m_pChrEdtTxtMenus[row] : nullptr;
  }
  int GetDragBar() const { return m_iDragBar; }

 protected:
  const char* CreateEditor();  // null, or the failure text
  void DestroyEditor();
  void IdleEditor(int elapsedMs);
  void RefreshEditor();
  void EditorIntValueChanged(CVruCtrl* ctrl, int value);
  void EditorPtrValueChanged(CVruCtrl* ctrl, const void* value);
  bool EditorCtrlPress(CVruCtrl* ctrl);
  bool EditorCtrlDblClk(CVruCtrl* ctrl);  // true when typing began
  bool EditorPress(int x, int y);
  bool EditorDblClk(int x, int y);
  bool EditorMove(int x, int y, unsigned flags);
  bool EditorRelease();
  void Navigate(int mode);

 private:
  bool CreateChrEdtTxtNumbers();
  bool CreateChrEdtTxtMenus();
  void DestroyChrEdtTxtNumbers();
  void DestroyChrEdtTxtMenus();
  void SetAmountFromGraph(float coordinate);
  void DrawModLabels();
  void DrawModGraph();
  // Sets up a drag of bar row from (x, y); setAmount writes its amount at once.
  void GrabBar(int row, int x, int y, bool setAmount);
  bool GraphUsable();

  CVruCtrlCharEditText* m_pChrEdtTxtNumbers[kRowCount] = {};
  CVruCtrlCharEditText* m_pChrEdtTxtMenus[kRowCount] = {};

 protected:
  bool m_bRedrawGraph = false;
  int m_iDragBar = -1;
  VruPoint m_ptDragLast;
  float m_fDragPos[kRowCount] = {};
};

// A mix-envelope modulation page: a panel, the modulation editor and the
// page's record. The MIXENV button leads back to the page's mix-envelope
// sibling; the edit-menu buttons keep the patch page's handling.
template <class Panel, const GFMixEnvModPageSpec& Spec>
class CGFLayerEditPatchMixEnvModPage : public CGFLayerEditPatchMixPage<Panel, CGFEditPatchMixEnvModBase> {
 public:
  static constexpr int kMode = Spec.mode;
  static constexpr int32_t kIdAmount = Spec.amountId;
  static constexpr int32_t kIdSource = Spec.sourceId;

  CGFLayerEditPatchMixEnvModPage() : CGFLayerEditPatchMixPage<Panel, CGFEditPatchMixEnvModBase>(Spec) {}

  void OnMixEnvButton(int) override { this->Navigate(kMode - 7); }
};
