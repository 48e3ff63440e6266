#pragma once
// The mix-envelope modulation editor of the patch pages of modes 12 to 18:
// two modulation routes (a source and a signed amount each) for the X axis
// of the patch's vector mix and two for its Y axis, shown in four source
// fields with a menu, four amount fields, and a graph of four translucent
// bars that can be dragged.
//
// CGFEditPatchMixEnvModBase is the mix-in that every modulation page
// carries beside its panel; CGFLayerEditPatchMixEnvModPage joins a panel
// with it. In every handler the page asks its panel first.
#include "glideformer/patchpages/GFLayerEditPatch.h"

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

class CGFEditPatchMixEnvModBase {
 public:
  static constexpr int kRowCount = 4;  // X1, X2, Y1, Y2

  explicit CGFEditPatchMixEnvModBase(const GFMixEnvModPageSpec& spec);
  virtual ~CGFEditPatchMixEnvModBase();
  CGFEditPatchMixEnvModBase(const CGFEditPatchMixEnvModBase&) = delete;
  CGFEditPatchMixEnvModBase& operator=(const CGFEditPatchMixEnvModBase&) = delete;

  // The mix-in's own operations; the page overrides them and calls these
  // defaults by name.
  virtual bool OnCreate() { return true; }
  virtual bool OnDestroy() { return true; }
  virtual void OnIdle(int) {}
  virtual void DoRefresh() {}
  virtual CGFLayerEditPatch* GetLayer() = 0;
  virtual void OnVruCtrlIntValueChanged(CVruCtrl*, int) {}

  const GFMixEnvModPageSpec& GetSpec() const { return m_spec; }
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

  const GFMixEnvModPageSpec& m_spec;
  CVruCtrlCharEditText* m_pChrEdtTxtNumbers[kRowCount] = {};
  CVruCtrlCharEditText* m_pChrEdtTxtMenus[kRowCount] = {};

 protected:
  bool m_bRedrawGraph = false;
  int m_iDragBar = -1;
  VruPoint m_ptDragLast;
  float m_fDragPos[kRowCount] = {};
};

// A mix-envelope modulation page: a panel and the modulation editor.
template <class Panel>
class CGFLayerEditPatchMixEnvModPage : public Panel, public CGFEditPatchMixEnvModBase {
 public:
  explicit CGFLayerEditPatchMixEnvModPage(const GFMixEnvModPageSpec& spec);
  ~CGFLayerEditPatchMixEnvModPage() override;

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnCreate() override;
  bool OnDestroy() override;
  void OnIdle(int elapsedMs) override;
  void DoRefresh() override;
  void OnMixEnvButton(int value) override;
  void OnTabButton(int tab, int value) override;
  CGFLayerEditPatch* GetLayer() override { return this; }
  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;
  void OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value) override;
  bool OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  bool OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
};
