#pragma once
// The mix-envelope editor of the patch pages of modes 5 to 11: an XY graph
// of the five points of the patch's vector mix envelope (dragged with the
// mouse, set to the centre or to an oscillator's corner by double clicks),
// five point buttons, the grid of mix percentages that follows from each
// point's position and the patch structure, four time fields, the loop field
// with its menu and the repeats field.
//
// CGFEditPatchMixEnvBase is the mix-in that every mix-envelope page carries
// beside its panel; CGFLayerEditPatchMixEnvPage joins a panel with it. In
// every handler the page asks its panel first and then the editor.
#include "glideformer/patchpages/GFLayerEditPatch.h"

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

class CGFEditPatchMixEnvBase {
 public:
  static constexpr int kPointCount = 5;
  static constexpr int kMixFieldCount = 20;  // oscillator x 5 + point
  static constexpr int kNumberCount = 24;    // the mix fields, then Times 1 to 4
  static constexpr int kMenuCount = 2;       // Loop, Repeats
  enum Menu : int { kLoop = 0, kRepeats = 1 };

  explicit CGFEditPatchMixEnvBase(const GFMixEnvPageSpec& spec);
  virtual ~CGFEditPatchMixEnvBase();
  CGFEditPatchMixEnvBase(const CGFEditPatchMixEnvBase&) = delete;
  CGFEditPatchMixEnvBase& operator=(const CGFEditPatchMixEnvBase&) = delete;

  // The mix-in's own operations; the page overrides them with its own and
  // calls these defaults by name.
  virtual bool OnCreate() { return true; }
  virtual bool OnDestroy() { return true; }
  virtual void OnIdle(int) {}
  virtual void DoRefresh() {}
  virtual CGFLayerEditPatch* GetLayer() = 0;
  virtual void OnVruCtrlIntValueChanged(CVruCtrl*, int) {}
  virtual void OnVruCtrlPtrValueChanged(CVruCtrl*, const void*) {}
  virtual bool OnVruCtrlMouseLButtonDown(CVruCtrl*, int, int, unsigned) { return true; }
  virtual bool OnVruCtrlMouseLButtonDblClk(CVruCtrl*, int, int, unsigned) { return true; }
  virtual void CalcMixFromXY(int x, int y, int structure, int* a, int* b, int* c, int* d);
  static int HitTestCorner(int x, int y);
  static void GetLoopText(int loop, char* buffer);

  // Selects (button value 0) or deselects (1) point p.
  void OnPointButton(int point, int value);

  const GFMixEnvPageSpec& GetSpec() const { return m_spec; }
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
  bool EditorCtrlDblClk(CVruCtrl* ctrl, bool panelAnswer);
  bool EditorPress(int x, int y);
  bool EditorDblClk(int x, int y);
  bool EditorMove(int x, int y, unsigned flags);
  bool EditorRelease();
  // Ends typing, clears the selected point when leaving the patch pages, and
  // asks for the mode.
  void Navigate(int mode, bool leavingPatchPages);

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

  const GFMixEnvPageSpec& m_spec;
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

// A mix-envelope page: a panel and the mix-envelope editor.
template <class Panel>
class CGFLayerEditPatchMixEnvPage : public Panel, public CGFEditPatchMixEnvBase {
 public:
  explicit CGFLayerEditPatchMixEnvPage(const GFMixEnvPageSpec& spec);
  ~CGFLayerEditPatchMixEnvPage() override;

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnCreate() override;
  bool OnDestroy() override;
  void OnIdle(int elapsedMs) override;
  void DoRefresh() override;
  void OnEditMenuPerform(int value) override;
  void OnEditMenuEffects(int value) override;
  void OnEditMenuWaveSeq(int value) override;
  void OnMixEnvModButton(int value) override;
  void OnTabButton(int tab, int value) override;
  CGFLayerEditPatch* GetLayer() override { return this; }
  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;
  void OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value) override;
  bool OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  bool OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
};
