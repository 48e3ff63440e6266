#include "glideformer/patchpages/GFLayerEditPatchAmp.h"

#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/patchpages/GFPatchTexts.h"
#include "glideformer/shell/GFCore.h"

namespace {

constexpr int kF = kGFBmpFontField, kS = kGFBmpFontSelected;

// Three envelope amounts, the levels, the times, and for the amplifier the
// two modulation amounts.
#define GF_AMOUNT(x, y, param)                                             \
  {                                                                        \
    {x, y, 6, -1279, 1279, 10, kF, kS}, param, -127, 127, kGFTextSigned, 6 \
  }
#define GF_LEVEL_TIME(x, y, param)                               \
  {                                                              \
    {x, y, 3, 0, 999, 10, kF, kS}, param, 0, 99, kGFTextPlain, 3 \
  }

const GFParamField kAmpNumbers[CGFLayerEditPatchAmp::kNumberCount] = {
    GF_AMOUNT(94, 161, 56),
    GF_AMOUNT(94, 173, 57),
    GF_AMOUNT(94, 185, 58),
    GF_LEVEL_TIME(190, 208, 37),
    GF_LEVEL_TIME(238, 208, 38),
    GF_LEVEL_TIME(286, 208, 39),
    GF_LEVEL_TIME(334, 208, 40),
    GF_LEVEL_TIME(238, 220, 33),
    GF_LEVEL_TIME(286, 220, 34),
    GF_LEVEL_TIME(334, 220, 35),
    GF_LEVEL_TIME(382, 220, 36),
    {{208, 232, 4, -1279, 1279, 10, kF, kS}, 60, -127, 127, kGFTextSigned, 4},
    {{448, 232, 4, -1279, 1279, 10, kF, kS}, 62, -127, 127, kGFTextSigned, 4},
};
const GFFieldLayout kAmpMenus[CGFLayerEditPatchAmp::kMenuCount] = {
    {52, 209, 13, 0, 1, 1, kF, kS},   // Macro
    {64, 232, 15, 0, 1, 1, kF, kS},   // Source1
    {304, 232, 15, 0, 1, 1, kF, kS},  // Source2
};
const int kAmpMenuParams[CGFLayerEditPatchAmp::kMenuCount] = {43, 59, 61};

const GFParamField kEnv1Numbers[CGFLayerEditPatchEnv1::kNumberCount] = {
    GF_AMOUNT(94, 161, 32),      GF_AMOUNT(94, 173, 67),      GF_AMOUNT(94, 185, 68),      GF_LEVEL_TIME(190, 208, 27),
    GF_LEVEL_TIME(238, 208, 28), GF_LEVEL_TIME(286, 208, 29), GF_LEVEL_TIME(334, 208, 30), GF_LEVEL_TIME(382, 208, 31),
    GF_LEVEL_TIME(238, 220, 23), GF_LEVEL_TIME(286, 220, 24), GF_LEVEL_TIME(334, 220, 25), GF_LEVEL_TIME(382, 220, 26),
};
const GFFieldLayout kEnv1Menus[CGFLayerEditPatchEnv1::kMenuCount] = {
    {52, 209, 13, 0, 1, 1, kF, kS},  // Macro
};
const int kEnv1MenuParams[CGFLayerEditPatchEnv1::kMenuCount] = {45};

#undef GF_AMOUNT
#undef GF_LEVEL_TIME

// The presets: levels 0..3 and times 1..4 (the last column unused).
const int kAmpMacros[11][9] = {
    {99, 99, 99, 99, 0, 30, 30, 10, 0},  {99, 65, 55, 0, 33, 38, 86, 19, 0}, {99, 99, 99, 99, 0, 0, 0, 3, 0},
    {99, 99, 99, 99, 0, 0, 0, 48, 0},    {0, 99, 40, 40, 2, 28, 15, 20, 0},  {0, 99, 99, 99, 30, 0, 0, 55, 0},
    {99, 99, 60, 0, 0, 15, 80, 7, 0},    {99, 99, 40, 0, 1, 8, 15, 15, 0},   {0, 66, 99, 99, 45, 40, 30, 85, 0},
    {99, 99, 99, 99, 99, 99, 99, 99, 0}, {0, 0, 0, 0, 99, 99, 99, 99, 0},
};
// Levels 0..4 and times 1..4.
const int kEnv1Macros[11][9] = {
    {99, 99, 99, 99, 0, 0, 30, 30, 10},   {99, 70, 0, 0, 0, 27, 92, 0, 19},  {99, 99, 99, 99, 0, 0, 0, 0, 0},
    {99, 99, 99, 99, 0, 0, 0, 0, 59},     {0, 99, 50, 50, 0, 3, 15, 15, 23}, {0, 99, 99, 99, 0, 30, 0, 0, 50},
    {99, 99, 60, 0, 0, 0, 3, 92, 3},      {99, 99, 40, 0, 0, 1, 8, 15, 15},  {0, 66, 99, 99, 0, 45, 40, 30, 85},
    {99, 99, 99, 99, 99, 99, 99, 99, 99}, {0, 0, 0, 0, 0, 99, 99, 99, 99},
};

const GFEnvelopePanelSpec kAmpSpec = {
    GFPanelFieldsOf("CGFLayerEditPatchAmp::", "CGFLayerEditPatchAmp::OnCreate() - %s",
                    CGFLayerEditPatchAmp::kIdNumber, CGFLayerEditPatchAmp::kIdMenu, kAmpNumbers, kAmpMenus),
    kAmpMenuParams,
    4,
    kAmpMacros,
    false,
    kGFTabAmp,
    true,
};
const GFEnvelopePanelSpec kEnv1Spec = {
    GFPanelFieldsOf("CGFLayerEditPatchEnv1::", "CGFLayerEditPatchEnv1::OnCreate() - %s",
                    CGFLayerEditPatchEnv1::kIdNumber, CGFLayerEditPatchEnv1::kIdMenu, kEnv1Numbers, kEnv1Menus),
    kEnv1MenuParams,
    5,
    kEnv1Macros,
    true,
    kGFTabEnv1,
    false,
};

}  // namespace

CGFLayerEditPatchAmp::CGFLayerEditPatchAmp() : CGFLayerEditPatchEnvelope(kAmpSpec) {}
CGFLayerEditPatchEnv1::CGFLayerEditPatchEnv1() : CGFLayerEditPatchEnvelope(kEnv1Spec) {}

CGFLayerEditPatchEnvelope::CGFLayerEditPatchEnvelope(const GFEnvelopePanelSpec& spec)
    : CGFLayerEditPatchPanel(spec.fields), m_spec(spec)
{
}

void CGFLayerEditPatchEnvelope::GetMenuText(int menu, int value, char* buffer)
{
  if (menu == 0)
    ::GetMacroText(value, buffer, kGFPatchTextSize);
  else
    GetModSourceName(value, buffer, false);
}

int CGFLayerEditPatchEnvelope::LevelField(int point) const
{
  return point >= 0 && point < m_spec.levelCount ? kFirstLevelField + point : -1;
}

int CGFLayerEditPatchEnvelope::TimeField(int point) const
{
  return point >= 1 && point <= 4 ? kFirstLevelField + m_spec.levelCount + point - 1 : -1;
}

int CGFLayerEditPatchEnvelope::PointOfField(int field) const
{
  const int firstTime = kFirstLevelField + m_spec.levelCount;
  if (field >= kFirstLevelField && field < firstTime) return field - kFirstLevelField;
  if (field >= firstTime && field < firstTime + 4) return field - firstTime + 1;
  return -1;
}

GFEnvelopeShape CGFLayerEditPatchEnvelope::Shape() const
{
  GFEnvelopeShape shape;
  shape.holdsLastLevel = m_spec.holdsLastLevel;
  for (int p = 0; p < 5; ++p) {
    const int level = LevelField(p), time = TimeField(p);
    if (level >= 0 && m_apNumbers[level]) shape.levels[p] = m_apNumbers[level]->GetValue() / 10;
    if (time >= 0 && m_apNumbers[time]) shape.times[p - 1] = m_apNumbers[time]->GetValue() / 10;
  }
  return shape;
}

// ---------------------------------------------------------------------------
// Drawing and refresh.

void CGFLayerEditPatchEnvelope::DrawLabels()
{
  static const GFLcdLabel kLabels[] = {
      {15, 1, "Macro:", kGFBmpFontLabel, 0},        {11, 1, "VelEnvAmt:", kGFBmpFontLabel, 0},
      {12, 1, "AttackVelMod:", kGFBmpFontLabel, 0}, {15, 22, "Level 0:", kGFBmpFontLabel, -1},
      {15, 36, "1:", kGFBmpFontLabel, -1},          {15, 44, "2:", kGFBmpFontLabel, -1},
      {15, 52, "3:", kGFBmpFontLabel, -1},          {13, 1, "EnvKbdMod:", kGFBmpFontLabel, 0},
      {16, 22, "Time", kGFBmpFontLabel, -1},        {16, 36, "1:", kGFBmpFontLabel, -1},
      {16, 44, "2:", kGFBmpFontLabel, -1},          {16, 52, "3:", kGFBmpFontLabel, -1},
      {16, 60, "4:", kGFBmpFontLabel, -1},
  };
  static const GFLcdLabel kModulation[] = {
      {17, 1, "Source1:", kGFBmpFontBlue, -1},
      {17, 26, "Amount:", kGFBmpFontBlue, -1},
      {17, 41, "Source2:", kGFBmpFontBlue, -1},
      {17, 66, "Amount:", kGFBmpFontBlue, -1},
  };
  DrawLcdLabels(kLabels);
  // The fifth level of envelope 1.
  if (m_spec.levelCount == 5) DrawLcdString(15, 60, "4:", 2, kGFBmpFontLabel, -1);
  if (m_spec.modulationLabels) DrawLcdLabels(kModulation);
}

void CGFLayerEditPatchEnvelope::DrawEnvelopeGraph() { GFDrawEnvelopeGraph(GetOffscreenContext(), HasPatch(), Shape()); }

void CGFLayerEditPatchEnvelope::DoRefresh()
{
  CGFLayerEditPatch::DoRefresh();
  ShowFieldValues(m_spec.menuParams, &GetMenuText);
  SetEditPatchButtonValue(m_spec.tab, 1, true);
  DrawLabels();
  DrawEnvelopeGraph();
}

void CGFLayerEditPatchEnvelope::OnIdle(int elapsedMs)
{
  CGFLayerEditPatchPanel::OnIdle(elapsedMs);
  if (m_abPointDirty[0]) {
    m_abPointDirty[0] = false;
    DrawEnvelopeGraph();
    InvalidateArea(kGFEnvGraphX, kGFEnvGraphY, GFEnvPoint0StripWidth(Shape()), kGFEnvGraphH);
  }
  for (int p = 1; p < 5; ++p) {
    if (!m_abPointDirty[p]) continue;
    m_abPointDirty[p] = false;
    DrawEnvelopeGraph();
    InvalidateArea(kGFEnvGraphX, kGFEnvGraphY, kGFEnvGraphW, kGFEnvGraphH);
  }
}

// ---------------------------------------------------------------------------
// Fields and menus.

void CGFLayerEditPatchEnvelope::ApplyMacro(int macro)
{
  if (macro < 0 || macro >= 11) return;
  const int* row = m_spec.macroRows[macro];
  const int count = m_spec.levelCount + 4;
  if (core_ && synth_) {
    const PatchRef ref = CurrentPatchRef();
    CGFCore::Guard guard(*core_);
    for (int i = 0; i < count; ++i)
      synth_->setOscParameter(ref.bank, ref.number, m_iCurOsc, m_fields.numbers[kFirstLevelField + i].param, row[i]);
  }
  for (int i = 0; i < count; ++i)
    ShowParam(m_apNumbers[kFirstLevelField + i], m_fields.numbers[kFirstLevelField + i], row[i], false);
}

void CGFLayerEditPatchEnvelope::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value)
{
  CGFLayerEditPatch::OnVruCtrlIntValueChanged(ctrl, value);
  const int i = NumberIndex(ctrl);
  if (i < 0 || !HasPatch()) return;
  const int point = PointOfField(i);
  if (point >= 0) m_abPointDirty[point] = true;
  if (DragParam(m_apNumbers[i], m_fields.numbers[i], value) && point >= 0)
    SetMacroUser(m_spec.menuParams[0], m_apMenus[0]);
}

void CGFLayerEditPatchEnvelope::OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value)
{
  CGFLayerEditPatch::OnVruCtrlPtrValueChanged(ctrl, value);
  const int i = TypeNumber(ctrl, value);
  const int point = i >= 0 ? PointOfField(i) : -1;
  if (point < 0) return;
  SetMacroUser(m_spec.menuParams[0], m_apMenus[0]);
  m_abPointDirty[point] = true;
}

bool CGFLayerEditPatchEnvelope::OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags)
{
  if (CGFLayerEditPatch::OnVruCtrlMouseLButtonDown(ctrl, x, y, flags)) return true;
  const int i = MenuIndex(ctrl);
  if (i < 0 || !HasPatch()) return false;
  CVruCtrlCharEditText* field = m_apMenus[i];
  if (!field) return true;
  CVruPopupMenu* menu = i == 0 ? GetMenuMacro4AmpAndEnvCmn() : GetMenuSourceCmn();
  const int current = field->GetValue();
  CheckOnly(menu, current);
  const int chosen = TrackFieldMenu(menu, field);
  if (chosen < 0 || chosen == current) return true;
  SetOscParam(m_spec.menuParams[i], chosen);
  char text[kGFPatchTextSize];
  GetMenuText(i, chosen, text);
  ShowField(field, chosen, text, false);
  if (i == 0) {
    ApplyMacro(chosen);
    for (bool& d : m_abPointDirty) d = true;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Dragging the graph's points.

bool CGFLayerEditPatchEnvelope::StartDrag(int x, int y, bool doubleClick)
{
  const GFEnvelopeShape shape = Shape();
  const int k = GFEnvHitTest(shape, x, y, doubleClick);
  if (k < 0) return false;
  m_drag.point = k;
  m_drag.lastX = m_drag.x[k] = GFEnvFrameX(shape, k, x);
  m_drag.lastY = m_drag.y[k] = GFEnvFrameY(k, y);
  CVruMouse::SetCapture(this, GetWindow());
  return true;
}

bool CGFLayerEditPatchEnvelope::OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags)
{
  // A drag whose capture was taken away ends with the next press.
  m_drag.point = -1;
  if (CGFLayerEditPatch::OnVruMouseLButtonDown(mouse, x, y, flags)) return true;
  if (!HasPatch()) return false;
  return StartDrag(x, y, false);
}

bool CGFLayerEditPatchEnvelope::OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags)
{
  m_drag.point = -1;
  if (CGFLayerEditPatch::OnVruMouseLButtonDblClk(mouse, x, y, flags)) return true;
  if (!HasPatch()) return false;
  return StartDrag(x, y, true);
}

void CGFLayerEditPatchEnvelope::SetValueFromGraph(bool horizontal, float coordinate, int min, int max, int field,
                                                  int param)
{
  if (field < 0 || field >= m_fields.numberCount) return;
  int v = GFEnvValueFromGraph(horizontal, coordinate);
  v = v < min ? min : (v > max ? max : v);
  ShowParam(m_apNumbers[field], m_fields.numbers[field], v, false);
  SetOscParam(param, v);
  SetMacroUser(m_spec.menuParams[0], m_apMenus[0]);
}

bool CGFLayerEditPatchEnvelope::OnVruMouseMove(CVruMouse*, int x, int y, unsigned flags)
{
  const int k = m_drag.point;
  if (k < 0 || !HoldsCapture()) return false;
  const GFEnvelopeShape shape = Shape();
  const float fx = GFEnvFrameX(shape, k, x), fy = GFEnvFrameY(k, y);
  float dx = fx - m_drag.lastX, dy = fy - m_drag.lastY;
  if (flags & kVruMouseShift) {
    dx *= 0.1f;
    dy *= 0.1f;
  }
  m_drag.x[k] += dx;
  m_drag.y[k] += dy;
  m_drag.lastX = fx;
  m_drag.lastY = fy;
  if (GFEnvPointHasX(shape, k)) {
    const int field = TimeField(k);
    SetValueFromGraph(true, m_drag.x[k], 0, 99, field, m_fields.numbers[field].param);
  }
  if (GFEnvPointHasY(shape, k)) {
    const int field = LevelField(k);
    SetValueFromGraph(false, m_drag.y[k], 0, 99, field, m_fields.numbers[field].param);
  }
  m_abPointDirty[k] = true;
  return true;
}

bool CGFLayerEditPatchEnvelope::OnVruMouseLButtonUp(CVruMouse*, int, int, unsigned)
{
  if (m_drag.point < 0 || !HoldsCapture()) return false;
  m_drag.point = -1;
  CVruMouse::ReleaseCapture();
  return true;
}
