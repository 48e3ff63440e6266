#include "glideformer/patchpages/GFEditPatchMixEnvBase.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/patchpages/GFPatchGraphs.h"
#include "glideformer/patchpages/GFPatchTexts.h"
#include "glideformer/shell/GFCore.h"

namespace {

constexpr uint32_t kGridPen = 0xFF3345A3u;
constexpr int kBmpPointButton = 86;
constexpr int kTimesField = 20;
constexpr int kTimesParam = 0;
constexpr int kXParam = 4, kYParam = 9, kRepeatsParam = 14, kLoopParam = 15;

}  // namespace

CGFEditPatchMixEnvBase::CGFEditPatchMixEnvBase(const GFMixEnvPageSpec& spec) : CGFEditPatchMixIn(spec) {}

CGFEditPatchMixEnvBase::~CGFEditPatchMixEnvBase() = default;

void CGFEditPatchMixEnvBase::CalcMixFromXY(int x, int y, int structure, int* a, int* b, int* c, int* d)
{
  ::CalcMixFromXY(x, y, structure, a, b, c, d);
}

int CGFEditPatchMixEnvBase::HitTestCorner(int x, int y) { return ::HitTestCorner(x, y); }

void CGFEditPatchMixEnvBase::GetLoopText(int loop, char* buffer) { ::GetLoopText(loop, buffer, kGFPatchTextSize); }

CVruCtrlCharEditText* CGFEditPatchMixEnvBase::GetMixField(int osc, int point) const
{
  if (osc < 0 || osc > 3 || point < 0 || point >= kPointCount) return nullptr;
  return m_pChrEdtTxtNumbers[osc * 5 + point];
}

// ---------------------------------------------------------------------------
// Creation.

bool CGFEditPatchMixEnvBase::CreatePointButtons()
{
  CGFLayerEditPatch* page = GetLayer();
  try {
    for (int p = 0; p < kPointCount; ++p) {
      CVruCtrlButtonParam param;
      param.x = 241 + 24 * p;
      param.y = 51;
      param.bitmap = page->Bitmap(kBmpPointButton + p);
      param.count = 2;
      m_pPointButtons[p] = GFAddButton(page, param, m_spec.pointId, p, "Failed to allocate memory for Point buttons.",
                                       "Failed to create Point buttons.");
    }
    return true;
  } catch (const char* e) {
    VruTrace("%s::CreatePointButtons() - %s", m_spec.className, e);
    return false;
  }
}

bool CGFEditPatchMixEnvBase::CreateChrEdtTxtNumbers()
{
  GFFieldLayout layout[kNumberCount];
  for (int osc = 0; osc < 4; ++osc)
    for (int p = 0; p < kPointCount; ++p)
      layout[osc * 5 + p] = {244 + 24 * p, 65 + 12 * osc, 3, 0, 1009, 10, kGFBmpFontLabel, kGFBmpFontSelected};
  for (int t = 0; t < 4; ++t)
    layout[kTimesField + t] = {274 + 24 * t, 113, 2, 0, 999, 10, kGFBmpFontField, kGFBmpFontSelected};
  return GetLayer()->CreateFieldGroup(m_pChrEdtTxtNumbers, layout, kNumberCount, m_spec.numberId, "Numbers",
                                      "%s::CreateChrEdtTxtNumbers() - %s", m_spec.className);
}

bool CGFEditPatchMixEnvBase::CreateChrEdtTxtMenus()
{
  const GFFieldLayout layout[kMenuCount] = {
      {250, 125, 5, 0, 1, 1, kGFBmpFontField, kGFBmpFontSelected},      // Loop
      {340, 125, 3, 0, 1279, 10, kGFBmpFontField, kGFBmpFontSelected},  // Repeats
  };
  return GetLayer()->CreateFieldGroup(m_pChrEdtTxtMenus, layout, kMenuCount, m_spec.menuId, "Menus",
                                      " %s::CreateChrEdtTxtMenus() - %s", m_spec.className);
}

void CGFEditPatchMixEnvBase::DestroyPointButtons()
{
  for (CVruCtrlButton*& b : m_pPointButtons) {
    if (!b) continue;
    b->Destroy();
    delete b;
    b = nullptr;
  }
}

void CGFEditPatchMixEnvBase::DestroyChrEdtTxtNumbers()
{
  CGFLayerEditPatch::DestroyFields(m_pChrEdtTxtNumbers, kNumberCount);
}
void CGFEditPatchMixEnvBase::DestroyChrEdtTxtMenus()
{
  CGFLayerEditPatch::DestroyFields(m_pChrEdtTxtMenus, kMenuCount);
}

const char* CGFEditPatchMixEnvBase::CreateEditor()
{
  m_iMixEnvPoint = GetLayer()->GetMixEnvPoint();
  if (!CreateChrEdtTxtNumbers()) return "Failed to create ChrEdtTxt Numbers.";
  if (!CreateChrEdtTxtMenus()) return "Failed to create ChrEdtTxt Menus.";
  if (!CreatePointButtons()) return "Failed to create Point buttons.";
  return nullptr;
}

void CGFEditPatchMixEnvBase::DestroyEditor()
{
  DestroyPointButtons();
  DestroyChrEdtTxtMenus();
  DestroyChrEdtTxtNumbers();
}

// ---------------------------------------------------------------------------
// Values, refresh and drawing.

bool CGFEditPatchMixEnvBase::Editable()
{
  CGFLayerEditPatch* page = GetLayer();
  return page->CurrentPatchRef().Valid() && page->m_iStructure != 0;
}

void CGFEditPatchMixEnvBase::ReadPoints(int xs[5], int ys[5])
{
  CGFLayerEditPatch* page = GetLayer();
  const CGFLayerEditPatch::PatchRef ref = page->CurrentPatchRef();
  for (int p = 0; p < kPointCount; ++p) xs[p] = ys[p] = 0;
  if (!page->core_ || !page->synth_) return;
  CGFCore::Guard guard(*page->core_);
  for (int p = 0; p < kPointCount; ++p) {
    xs[p] = page->synth_->getPatchParameter(ref.bank, ref.number, kXParam + p, 0);
    ys[p] = page->synth_->getPatchParameter(ref.bank, ref.number, kYParam + p, 0);
  }
}

void CGFEditPatchMixEnvBase::GetMixEnvMenuText(int menu, int value, char* buffer)
{
  if (menu == kLoop)
    GetLoopText(value, buffer);
  else if (menu == kRepeats)
    CGFLayerEditBase::GetRepeatsText(value, buffer);
}

void CGFEditPatchMixEnvBase::RefreshEditor()
{
  CGFLayerEditPatch* page = GetLayer();
  const CGFLayerEditPatch::PatchRef ref = page->CurrentPatchRef();
  const int structure = page->m_iStructure;
  for (CVruCtrlButton* b : m_pPointButtons)
    if (b) {
      b->SetValue(0, false);
      b->Redraw(true, false);
    }
  if (ref.Valid()) {
    int xs[5], ys[5];
    ReadPoints(xs, ys);
    int values[kNumberCount];
    for (int p = 0; p < kPointCount; ++p) {
      int mix[4] = {-1, -1, -1, -1};
      CalcMixFromXY(xs[p], ys[p], structure, &mix[0], &mix[1], &mix[2], &mix[3]);
      for (int osc = 0; osc < 4; ++osc) values[osc * 5 + p] = mix[osc];
    }
    for (int t = 0; t < 4; ++t)
      values[kTimesField + t] = structure == 1 || structure == 2 ? page->GetPatchParam(kTimesParam + t) : -1;
    char text[kGFPatchTextSize];
    for (int i = 0; i < kNumberCount; ++i) {
      const bool times = i >= kTimesField;
      if (values[i] == -1)
        std::snprintf(text, sizeof text, "%s", times ? "--" : " --");
      else
        std::snprintf(text, sizeof text, times ? "%2d" : "%3d", values[i]);
      CGFLayerEditPatch::ShowField(m_pChrEdtTxtNumbers[i], values[i] * 10, text, true);
    }
    const int loop = page->GetPatchParam(kLoopParam), repeats = page->GetPatchParam(kRepeatsParam);
    if (structure == 0)
      std::snprintf(text, sizeof text, "---");
    else
      GetMixEnvMenuText(kLoop, loop, text);
    CGFLayerEditPatch::ShowField(m_pChrEdtTxtMenus[kLoop], loop, text, true);
    if (structure == 0)
      std::snprintf(text, sizeof text, "---");
    else
      GetMixEnvMenuText(kRepeats, repeats, text);
    CGFLayerEditPatch::ShowField(m_pChrEdtTxtMenus[kRepeats], repeats * 10, text, true);
  }
  page->SetMixEnvButtonValue(0, 1, true);
  const int selected = page->GetMixEnvPoint();
  if (structure != 0 && selected >= 0 && selected < kPointCount) {
    if (m_pPointButtons[selected]) m_pPointButtons[selected]->SetValue(1, true);
    m_bDrawHighlight = true;
  }
  DrawMixEnvLabels();
  DrawMixEnvGraph();
}

void CGFEditPatchMixEnvBase::DrawMixEnvGraph()
{
  CGFLayerEditPatch* page = GetLayer();
  const bool points = page->CurrentPatchRef().Valid() && (page->m_iStructure == 1 || page->m_iStructure == 2);
  int xs[5] = {}, ys[5] = {};
  if (points) ReadPoints(xs, ys);
  int highlight = -1;
  if (points && m_bDrawHighlight) {
    m_bDrawHighlight = false;
    highlight = page->GetMixEnvPoint();
  }
  GFDrawMixEnvGraph(page->GetOffscreenContext(), points ? page->m_iStructure : 0, xs, ys, highlight);
}

void CGFEditPatchMixEnvBase::DrawMixEnvLabels()
{
  CGFLayerEditPatch* page = GetLayer();
  CVruOffscreenContext* ctx = page->GetOffscreenContext();
  CVruBmp* font = page->Bitmap(kGFBmpFontLabel);
  if (ctx && font) {
    ctx->DrawCharString(210, 53, "Point", 5, font, 0, 0);
    ctx->DrawCharString(210, 83, "MIX", 3, font, 0, 0);
    ctx->DrawCharString(210, 113, "Times", 5, font, 0, 0);
  }
  page->DrawLcdString(3, 38, "A", 5, kGFBmpFontLabel, 0);
  page->DrawLcdString(4, 38, "B", 5, kGFBmpFontLabel, 0);
  page->DrawLcdString(5, 38, "C", 5, kGFBmpFontLabel, 0);
  page->DrawLcdString(6, 38, "D", 5, kGFBmpFontLabel, 0);
  // Point 0 has no time of its own.
  page->DrawLcdString(7, 41, "--", 2, kGFBmpFontLabel, 0);
  page->DrawLcdString(8, 35, "Loop:", 5, kGFBmpFontLabel, 0);
  page->DrawLcdString(8, 47, "Repeats:", 8, kGFBmpFontLabel, 0);
  if (!ctx) return;
  ctx->SetPenWidth(1.0f);
  ctx->SetPenColor(kGridPen);
  ctx->DrawRect(208, 50, 153, 73);
  auto line = [ctx](int x0, int y0, int x1, int y1) {
    ctx->MoveTo(x0, y0);
    ctx->LineTo(x1, y1);
  };
  line(208, 62, 360, 62);
  line(228, 74, 360, 74);
  line(228, 86, 360, 86);
  line(228, 98, 360, 98);
  line(208, 110, 360, 110);
  line(228, 62, 228, 110);
  for (int x : {240, 264, 288, 312, 336}) line(x, 50, x, 122);
}

void CGFEditPatchMixEnvBase::IdleEditor(int elapsedMs)
{
  CGFLayerEditPatch::TickFields(m_pChrEdtTxtNumbers, kNumberCount, elapsedMs);
  CGFLayerEditPatch::TickFields(m_pChrEdtTxtMenus, kMenuCount, elapsedMs);
  for (CVruCtrlButton* b : m_pPointButtons)
    if (b) b->OnIdle(elapsedMs);
  if (m_bRedrawGraph || m_bRedrawPoints) {
    m_bRedrawGraph = m_bRedrawPoints = false;
    DrawMixEnvGraph();
    GetLayer()->InvalidateArea(kGFMixGraphX, kGFMixGraphY, kGFMixGraphSize, kGFMixGraphSize);
  }
}

// ---------------------------------------------------------------------------
// Point buttons and fields.

void CGFEditPatchMixEnvBase::OnPointButton(int point, int value)
{
  const bool on = value == 0;
  m_bMixEnvPointOn = on ? 1 : 0;
  m_iMixEnvPoint = value != 1 ? point : -1;
  for (CVruCtrlButton* b : m_pPointButtons)
    if (b) b->SetValue(0, true);
  if (on && point >= 0 && point < kPointCount && m_pPointButtons[point]) m_pPointButtons[point]->SetValue(1, true);
  GetLayer()->SetMixEnvPoint(on && point >= 0 && point < kPointCount ? point : -1);
  m_bRedrawPoints = true;
  m_bDrawHighlight = true;
}

void CGFEditPatchMixEnvBase::EditorIntValueChanged(CVruCtrl* ctrl, int value)
{
  if (!ctrl || !Editable()) return;
  CGFLayerEditPatch* page = GetLayer();
  const int32_t id = ctrl->GetId1();
  const int sub = ctrl->GetId2();
  char text[kGFPatchTextSize];
  if (id == m_spec.pointId) {
    if (sub >= 0 && sub < kPointCount) OnPointButton(sub, value);
  } else if (id == m_spec.menuId && sub == kRepeats) {
    const int n = value / 10;
    if (n == page->GetPatchParam(kRepeatsParam)) return;
    page->SetPatchParam(kRepeatsParam, n);
    if (n <= 0)
      std::snprintf(text, sizeof text, "OFF");
    else if (n >= 127)
      std::snprintf(text, sizeof text, "INF");
    else
      std::snprintf(text, sizeof text, "%3d", n);
    CGFLayerEditPatch::ShowField(m_pChrEdtTxtMenus[kRepeats], value, text, false);
  } else if (id == m_spec.numberId && sub >= kTimesField && sub < kNumberCount) {
    const int n = value / 10;
    if (n == page->GetPatchParam(kTimesParam + sub - kTimesField)) return;
    page->SetPatchParam(kTimesParam + sub - kTimesField, n);
    std::snprintf(text, sizeof text, "%2d", n);
    CGFLayerEditPatch::ShowField(m_pChrEdtTxtNumbers[sub], value, text, false);
  }
}

void CGFEditPatchMixEnvBase::EditorPtrValueChanged(CVruCtrl* ctrl, const void* value)
{
  const char* text = static_cast<const char*>(value);
  if (!ctrl || !text) return;
  CGFLayerEditPatch* page = GetLayer();
  const int sub = ctrl->GetId2();
  if (ctrl->GetId1() == m_spec.numberId && sub >= kTimesField && sub < kNumberCount) {
    page->EnterEditNo4Patch(text, 0, 99, kTimesParam + sub - kTimesField, m_pChrEdtTxtNumbers[sub], 2, false);
  } else if (ctrl->GetId1() == m_spec.menuId && sub == kRepeats) {
    CVruCtrlCharEditText* field = m_pChrEdtTxtMenus[kRepeats];
    const int n = CGFLayerEditBase::ParseTypedInt(text);
    if (n <= 0)
      page->EnterEditTxt4Patch("OFF", 0, kRepeatsParam, field);
    else if (n >= 127)
      page->EnterEditTxt4Patch("INF", 127, kRepeatsParam, field);
    else
      page->EnterEditNo4Patch(text, 0, 127, kRepeatsParam, field, 3, false);
  }
}

bool CGFEditPatchMixEnvBase::EditorCtrlDblClk(CVruCtrl* ctrl)
{
  if (!Editable()) return false;
  if (!ctrl) return true;
  const int sub = ctrl->GetId2();
  CVruCtrlCharEditText* field = nullptr;
  if (ctrl->GetId1() == m_spec.numberId && sub >= kTimesField && sub < kNumberCount) field = m_pChrEdtTxtNumbers[sub];
  if (ctrl->GetId1() == m_spec.menuId && sub == kRepeats) field = m_pChrEdtTxtMenus[kRepeats];
  if (field) field->BeginEdit(nullptr);
  return true;
}

bool CGFEditPatchMixEnvBase::EditorCtrlPress(CVruCtrl* ctrl)
{
  if (!ctrl || !Editable()) return false;
  if (ctrl->GetId1() != m_spec.menuId || ctrl->GetId2() != kLoop) return false;
  CGFLayerEditPatch* page = GetLayer();
  CVruCtrlCharEditText* field = m_pChrEdtTxtMenus[kLoop];
  if (!field) return true;
  CVruPopupMenu* menu = page->GetMenuLoopCmn();
  const int current = field->GetValue();
  CGFLayerEditPatch::CheckOnly(menu, current);
  const int chosen = page->TrackFieldMenu(menu, field);
  if (chosen != -1 && chosen != current) {
    page->SetPatchParam(kLoopParam, chosen);
    char text[kGFPatchTextSize];
    GetMixEnvMenuText(kLoop, chosen, text);
    CGFLayerEditPatch::ShowField(field, chosen, text, false);
  }
  return true;
}

// ---------------------------------------------------------------------------
// The graph.

void CGFEditPatchMixEnvBase::ShowPointMix(int point, int a, int b, int c, int d)
{
  if (point < 0 || point >= kPointCount) return;
  const int mix[4] = {a, b, c, d};
  for (int osc = 0; osc < 4; ++osc) {
    char text[kGFPatchTextSize];
    if (mix[osc] == -1)
      std::snprintf(text, sizeof text, "  -");
    else
      std::snprintf(text, sizeof text, "%3d", mix[osc]);
    CGFLayerEditPatch::ShowField(m_pChrEdtTxtNumbers[osc * 5 + point], mix[osc] * 10, text, true);
  }
}

void CGFEditPatchMixEnvBase::DragPointTo(float fx, float fy)
{
  CGFLayerEditPatch* page = GetLayer();
  if (m_iDragPoint < 0 || m_iDragPoint >= kPointCount) return;
  int x = 0, y = 0;
  GFMixValueFromPointer(fx, fy, &x, &y);
  int a = -1, b = -1, c = -1, d = -1;
  CalcMixFromXY(x, y, page->m_iStructure, &a, &b, &c, &d);
  ShowPointMix(m_iDragPoint, a, b, c, d);
  // Under 2osc Y is written too, though every point is drawn on the middle line.
  page->SetPatchParam(kXParam + m_iDragPoint, x);
  page->SetPatchParam(kYParam + m_iDragPoint, y);
}

void CGFEditPatchMixEnvBase::StartPointDrag(int point, int x, int y)
{
  m_fDragPos[point][0] = static_cast<float>(x);
  m_fDragPos[point][1] = static_cast<float>(y);
  m_iDragPoint = point;
  m_ptDragLast = {x, y};
  CGFLayerEditPatch* page = GetLayer();
  CVruMouse::SetCapture(page, page->GetWindow());
  OnPointButton(point, 0);
}

bool CGFEditPatchMixEnvBase::EditorPress(int x, int y)
{
  if (!Editable()) return false;
  // A press in a corner box is the first half of a corner double click: it
  // must leave the selected point that the double click moves.
  if (HitTestCorner(x, y) >= 0) return false;
  CGFLayerEditPatch* page = GetLayer();
  const int structure = page->m_iStructure;
  int xs[5], ys[5];
  ReadPoints(xs, ys);
  bool hit[kPointCount];
  int first = -1;
  for (int p = 0; p < kPointCount; ++p) {
    hit[p] = GFMixPointHit(GFMixPointPx(xs[p]), GFMixPointPy(ys[p], structure), structure, x, y);
    if (hit[p] && first < 0) first = p;
  }
  const int selected = page->GetMixEnvPoint();
  if (first < 0) {
    // A press beside every point leaves no point selected.
    OnPointButton(selected, 1);
    return false;
  }
  StartPointDrag(selected >= 0 && selected < kPointCount && hit[selected] ? selected : first, x, y);
  return false;
}

bool CGFEditPatchMixEnvBase::EditorMove(int x, int y, unsigned flags)
{
  CGFLayerEditPatch* page = GetLayer();
  if (!page->HoldsCapture() || m_iDragPoint < 0 || m_iDragPoint >= kPointCount) return false;
  const int p = m_iDragPoint;
  // Points 0 and 1 follow the pointer one pixel higher.
  const int py = p <= 1 ? y - 1 : y;
  float dx = static_cast<float>(x - m_ptDragLast.x), dy = static_cast<float>(py - m_ptDragLast.y);
  if (flags & kVruMouseShift) {
    dx *= 0.1f;
    dy *= 0.1f;
  }
  m_fDragPos[p][0] += dx;
  m_fDragPos[p][1] += dy;
  m_ptDragLast = {x, py};
  DragPointTo(m_fDragPos[p][0], m_fDragPos[p][1]);
  m_bRedrawPoints = true;
  m_bDrawHighlight = true;
  return true;
}

bool CGFEditPatchMixEnvBase::EditorRelease()
{
  if (!GetLayer()->HoldsCapture()) return false;
  CVruMouse::ReleaseCapture();
  m_iDragPoint = -1;
  return true;
}

void CGFEditPatchMixEnvBase::SetPointToCorner(int corner)
{
  CGFLayerEditPatch* page = GetLayer();
  const int p = page->GetMixEnvPoint();
  if (p < 0 || p >= kPointCount) return;
  GFMixCornerPosition(corner, &m_fDragPos[p][0], &m_fDragPos[p][1]);
  m_iDragPoint = p;
  page->SetMixEnvPoint(p);
  m_bDrawHighlight = true;
  DragPointTo(m_fDragPos[p][0], m_fDragPos[p][1]);
  m_bRedrawGraph = true;
}

bool CGFEditPatchMixEnvBase::EditorDblClk(int x, int y)
{
  if (!Editable()) return false;
  CGFLayerEditPatch* page = GetLayer();
  const int corner = HitTestCorner(x, y);
  if (corner >= 0) {
    const int selected = page->GetMixEnvPoint();
    if (selected < 0 || selected >= kPointCount) return false;
    SetPointToCorner(corner);
    return false;
  }
  const int structure = page->m_iStructure;
  int xs[5], ys[5];
  ReadPoints(xs, ys);
  for (int p = kPointCount - 1; p >= 0; --p) {
    if (!GFMixPointHit(GFMixPointPx(xs[p]), GFMixPointPy(ys[p], structure), structure, x, y)) continue;
    // The centre of the plane; the selected point stays as it is.
    m_fDragPos[p][0] = kGFMixCentreX;
    m_fDragPos[p][1] = kGFMixCentreY;
    m_iDragPoint = p;
    DragPointTo(kGFMixCentreX, kGFMixCentreY);
    m_bRedrawPoints = true;
    m_bDrawHighlight = true;
    return true;
  }
  return false;
}

void CGFEditPatchMixEnvBase::Navigate(int mode, bool leavingPatchPages)
{
  CGFLayerEditPatch* page = GetLayer();
  page->EndAllTextEdits();
  if (leavingPatchPages) page->SetMixEnvPoint(-1);
  page->RequestMode(mode);
}
