#pragma once
// The amplifier and envelope-1 tab bodies of the patch page. Both edit an
// envelope of the current oscillator (levels, four times, three envelope
// amounts and a macro of eleven presets) and draw it as a graph whose five
// points can be dragged. The amplifier envelope has four levels and falls to
// 0 at its last point, and two amplitude modulation routes; envelope 1 has a
// fifth level that it holds.
#include "glideformer/patchpages/GFLayerEditPatchPanel.h"
#include "glideformer/patchpages/GFPatchGraphs.h"

// What tells the two envelope panels apart.
struct GFEnvelopePanelSpec {
  GFPanelFields fields;
  const int* menuParams;      // menu 0 is the macro
  int levelCount;             // the level fields follow the three amounts
  const int (*macroRows)[9];  // levels, then times 1..4
  bool holdsLastLevel;
  int tab;
  bool modulationLabels;  // the row of source and amount labels
};

class CGFLayerEditPatchEnvelope : public CGFLayerEditPatchPanel {
 public:
  static constexpr int kFirstLevelField = 3;

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;
  void OnIdle(int elapsedMs) override;
  void DoRefresh() override;
  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;
  void OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value) override;
  bool OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags) override;

  // Field 0 the macro text, other fields the source names.
  static void GetMenuText(int menu, int value, char* buffer);
  int GetDraggedPoint() const { return m_drag.point; }
  // The envelope as the level and time fields hold it.
  GFEnvelopeShape Shape() const;

 protected:
  explicit CGFLayerEditPatchEnvelope(const GFEnvelopePanelSpec& spec);

 private:
  int LevelField(int point) const;    // the level field of a point, or -1
  int TimeField(int point) const;     // the time field of a point, or -1
  int PointOfField(int field) const;  // the point a level or time field belongs to, or -1
  void DrawLabels();
  void DrawEnvelopeGraph();
  void SetValueFromGraph(bool horizontal, float coordinate, int min, int max, int field, int param);
  void ApplyMacro(int macro);
  bool StartDrag(int x, int y, bool doubleClick);

  const GFEnvelopePanelSpec& m_spec;
  bool m_abPointDirty[5] = {};
  // The point being dragged (-1 none), the pointer's last position in the
  // point's drag frame, and each point's accumulated drag position.
  struct EnvelopeDragState {
    int point = -1;
    float lastX = 0.0f;
    float lastY = 0.0f;
    float x[5] = {};
    float y[5] = {};
  } m_drag;
};

class CGFLayerEditPatchAmp : public CGFLayerEditPatchEnvelope {
 public:
  static constexpr int32_t kIdNumber = GFFourCC("teao");
  static constexpr int32_t kIdMenu = GFFourCC("team");
  static constexpr int kNumberCount = 13;
  static constexpr int kMenuCount = 3;
  CGFLayerEditPatchAmp();
};

class CGFLayerEditPatchEnv1 : public CGFLayerEditPatchEnvelope {
 public:
  static constexpr int32_t kIdNumber = GFFourCC("teeo");
  static constexpr int32_t kIdMenu = GFFourCC("teem");
  static constexpr int kNumberCount = 12;
  static constexpr int kMenuCount = 1;
  CGFLayerEditPatchEnv1();
};
