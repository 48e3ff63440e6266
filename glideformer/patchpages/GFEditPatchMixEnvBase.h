#pragma once
// The mix-envelope editor of the patch pages of modes 5 to 11: an XY graph
// of the five points of the patch's vector mix envelope (dragged with the
// mouse, set to the centre or to an oscillator's corner by double clicks),
// five point buttons, the grid of mix percentages that follows from each
// point's position and the patch structure, four time fields, the loop field
// with its menu and the repeats field.
//
// CGFEditPatchMixEnvBase is the mix-in that every mix-envelope page carries
// beside its panel; CGFLayerEditPatchMixEnvPage joins a panel with it.
#include "glideformer/patchpages/GFEditPatchMixPage.h"

class CVruCtrlButton;
class CVruCtrlCharEditText;

// What tells the seven mix-envelope pages apart.
struct GFMixEnvPageSpec {
  int mode;
  int ownTab;
  int32_t pointId, numberId, menuId;
  const char* className;     // "CGFLayerEditPatchMixEnvFilter"
  const char* panelFailure;  // "Failed to call CGFLayerEditPatchFilter::OnCreate()."
};

class CGFEditPatchMixEnvBase : public CGFEditPatchMixIn<GFMixEnvPageSpec> {
 public:
  static constexpr const char* kOnCreateFailure = "Failed to call CGFEditPatchMixEnvBase::OnCreate().";
  static constexpr int kFirstMode = kGFModeMixEnvPitch;
  static constexpr int kPointCount = 5;
  static constexpr int kMixFieldCount = 20;  // oscillator x 5 + point
  static constexpr int kNumberCount = 24;    // the mix fields, then Times 1 to 4
  static constexpr int kMenuCount = 2;       // Loop, Repeats
  enum Menu : int { kLoop = 0, kRepeats = 1 };

  explicit CGFEditPatchMixEnvBase(const GFMixEnvPageSpec& spec);
  ~CGFEditPatchMixEnvBase() override;

  // The rest of the mix-in's table.
  virtual void OnVruCtrlPtrValueChanged(CVruCtrl*, const void*) {}
  virtual bool OnVruCtrlMouseLButtonDown(CVruCtrl*, int, int, unsigned) { return true; }
  virtual bool OnVruCtrlMouseLButtonDblClk(CVruCtrl*, int, int, unsigned) { return true; }
  virtual void CalcMixFromXY(int x, int y, int structure, int* a, int* b, int* c, int* d);
  static int HitTestCorner(int x, int y);
  static void GetLoopText(int loop, char* buffer);

  // Selects (button value 0) or deselects (1) point p.
  void OnPointButton(int point, int value);

  CVruCtrlCharEditText* GetMixField(int osc, int point) const;
  CVruCtrlCharEditText* GetTimeField(int time) const
  {
    return time >= 0 && time < 4 ? m_pChrEdtTxtNumbers[20 + time] : nullptr;
  }
  CVruCtrlCharEditText* GetMixEnvMenuField(int i) const { return i == 0 || i == 1 ? m_pChrEdtTxtMenus[i] : nullptr; }
  CVruCtrlButton* GetPointButton(int p) const { return p >= 0 && p < kPointCount ? m_pPointButtons[p] : nullptr; }
  int GetDragPoint() const { return m_iDragPoint; }

 protected:
  // The editor's part of the page's operations, run after the panel's.
  const char* CreateEditor();  // null, or the failure text
  void DestroyEditor();
  void IdleEditor(int elapsedMs);
  void RefreshEditor();
  void EditorIntValueChanged(CVruCtrl* ctrl, int value);
  void EditorPtrValueChanged(CVruCtrl* ctrl, const void* value);
  bool EditorCtrlPress(CVruCtrl* ctrl);
  bool EditorCtrlDblClk(CVruCtrl* ctrl);
  bool EditorPress(int x, int y);
  bool EditorDblClk(int x, int y);
  bool EditorMove(int x, int y, unsigned flags);
  bool EditorRelease();
  // Ends typing, clears the selected point when leaving the patch pages, and
  // asks for the mode.
  void Navigate(int mode, bool leavingPatchPages = false);

 private:
  bool CreatePointButtons();
  bool CreateChrEdtTxtNumbers();
  bool CreateChrEdtTxtMenus();
  void DestroyPointButtons();
  void DestroyChrEdtTxtNumbers();
  void DestroyChrEdtTxtMenus();
  void StartPointDrag(int point, int x, int y);
  void DragPointTo(float x, float y);
  void SetPointToCorner(int corner);
  void ShowPointMix(int point, int a, int b, int c, int d);
  void GetMixEnvMenuText(int menu, int value, char* buffer);
  void DrawMixEnvGraph();
  void DrawMixEnvLabels();
  // The patch lookup and structure of the page; false without a patch or
  // under 1osc, where nothing may be edited.
  bool Editable();
  void ReadPoints(int xs[5], int ys[5]);

  CVruCtrlCharEditText* m_pChrEdtTxtNumbers[kNumberCount] = {};
  CVruCtrlCharEditText* m_pChrEdtTxtMenus[kMenuCount] = {};
  CVruCtrlButton* m_pPointButtons[kPointCount] = {};

 protected:
  int m_iMixEnvPoint = -1;
  int m_bMixEnvPointOn = 0;
  bool m_bRedrawGraph = false;
  bool m_bRedrawPoints = false;
  bool m_bDrawHighlight = false;
  int m_iDragPoint = -1;
  VruPoint m_ptDragLast;
  float m_fDragPos[kPointCount][2] = {};
};

// A mix-envelope page: a panel, the mix-envelope editor and the page's
// record. Leaving the patch pages clears the selected point; the MIXENVMOD
// button leads to the page's modulation sibling.
template <class Panel, const GFMixEnvPageSpec& Spec>
class CGFLayerEditPatchMixEnvPage : public CGFLayerEditPatchMixPage<Panel, CGFEditPatchMixEnvBase> {
 public:
  static constexpr int kMode = Spec.mode;
  static constexpr int32_t kIdPointButton = Spec.pointId;
  static constexpr int32_t kIdNumber = Spec.numberId;
  static constexpr int32_t kIdMenu = Spec.menuId;

  CGFLayerEditPatchMixEnvPage() : CGFLayerEditPatchMixPage<Panel, CGFEditPatchMixEnvBase>(Spec) {}

  void OnEditMenuPerform(int) override { this->Navigate(kGFModeEditPerf, true); }
  void OnEditMenuEffects(int) override { this->Navigate(kGFModeEditFx, true); }
  void OnEditMenuWaveSeq(int) override { this->Navigate(kGFModeEditWaveSeq, true); }
  void OnMixEnvModButton(int) override { this->Navigate(kMode + 7); }
};
