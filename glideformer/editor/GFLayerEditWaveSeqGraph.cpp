// The wave-sequence edit page's graph and its mouse: drawing through the
// graph object, zoom and scrolling kept with the editor, presses on the step
// rows and the graph, handle drags, and the deselection of a press elsewhere.
#include <cstdio>

#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruCtrlScrollBar.h"
#include "framework/gui/VruMouse.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/editor/GFEditorBase.h"
#include "glideformer/editor/GFLayerEditWaveSeq.h"
#include "glideformer/editor/GFWaveSeqSteps.h"
#include "glideformer/shell/GFCore.h"

namespace {

constexpr int kFontNoSelection = 15;
constexpr int kFontSelectedStep = 14;
constexpr int kFontOtherSteps = 17;

bool HasCapture(CVruMouseGroup* target)
{
  CVruMouse* mouse = CVruMouse::GetInstance();
  return mouse && mouse->GetCaptureTarget() == target;
}

}  // namespace

void CGFLayerEditWaveSeq::DrawGraph()
{
  if (GetPatchNoOfPart() == -1 || !valid_) return;
  GFSeqStep steps[kGFMaxSeqSteps];
  const int count = ReadSteps(steps);
  if (count <= 0) return;
  GFGraphLook look;
  look.marks = stepMarks_;
  look.insertMode = IsInsertMode();
  look.selectedStep = SelectedStep();
  look.numberFont = Bitmap(kFontNoSelection);
  look.selectedNumberFont = Bitmap(kFontSelectedStep);
  look.otherNumberFont = Bitmap(kFontOtherSteps);
  CVruCtrlScrollBar* bar = scrollBars_[1];
  GFGraphScroll scroll;
  scroll.editorValue = GetWaveSeqValue(1);
  scroll.barValue = bar ? bar->GetValue() : scroll.editorValue;
  graph_.Draw(GetOffscreenContext(), steps, count, look, &scroll);
  if (buttons_[kGFWaveSeqZoomIn]) buttons_[kGFWaveSeqZoomIn]->SetValue(scroll.zoomInLook, true);
  if (buttons_[kGFWaveSeqZoomOut]) buttons_[kGFWaveSeqZoomOut]->SetValue(scroll.zoomOutLook, true);
  if (bar) {
    bar->SetMax(scroll.max);
    bar->SetPageSize(scroll.page, true);
    bar->SetLineStep(scroll.lineStep);
    bar->SetPageStep(scroll.pageStep);
    if (scroll.valueSet) bar->SetValue(scroll.barValue, true);
  }
  if (scroll.valueSet) SetWaveSeqValue(scroll.editorValue, 1);
}

void CGFLayerEditWaveSeq::ZoomGraph(int button)
{
  float views[4] = {GetWaveSeqView1(), GetWaveSeqView2(), GetWaveSeqView3(), GetWaveSeqView4()};
  if (!graph_.Zoom(button, views)) return;
  if (editor_) editor_->waveSeqZoomLevel_ = graph_.zoom;
  SetWaveSeqView1(views[0]);
  SetWaveSeqView2(views[1]);
  SetWaveSeqView3(views[2]);
  SetWaveSeqView4(views[3]);
  StoreGraphScrollRatio();
  graphDirty_ = true;
}

void CGFLayerEditWaveSeq::StoreGraphScrollRatio()
{
  CVruCtrlScrollBar* bar = scrollBars_[1];
  if (!bar) return;
  graph_.StoreScrollRatio(bar->GetValue(), bar->GetMax());
  if (editor_) editor_->waveSeqScrollRatio_ = graph_.ratio;
}

int CGFLayerEditWaveSeq::GraphScrollForStep(int step)
{
  GFSeqStep steps[kGFMaxSeqSteps];
  const int count = ReadSteps(steps);
  return graph_.ScrollForStep(steps, count, step);
}

void CGFLayerEditWaveSeq::DragGraphHandle(float x, float y)
{
  GFSeqStep steps[kGFMaxSeqSteps];
  const int count = ReadSteps(steps);
  const int k = dragStep_;
  if (k < 0 || k >= count) return;
  const int scroll = GetWaveSeqValue(1);
  const int row = k - top_;
  CVruCtrlCharEditText* field = nullptr;
  char text[16];
  switch (dragKind_) {
    case kGFDragLevel: {
      const int level = graph_.DragLevel(y);
      if ((field = GetRowField(kGFColLevel, row))) {
        std::snprintf(text, sizeof text, "%2d", level);
        field->SetValue(level * 10, true);
        field->SetText(text, true);
      }
      SetStepParam(k, 6, level);
      break;
    }
    case kGFDragDuration: {
      const int duration = graph_.DragDuration(steps, count, k, scroll, x);
      if ((field = GetRowField(kGFColDuration, row))) {
        if (duration >= 500)
          std::snprintf(text, sizeof text, "Gate");
        else
          std::snprintf(text, sizeof text, "%4d", duration);
        field->SetValue(duration * 10, true);
        field->SetText(text, true);
      }
      SetStepParam(k, 4, duration);
      ShowCrossfadeColumn(true);
      break;
    }
    case kGFDragCrossfade: SetStepCrossfade(graph_.DragCrossfade(steps, count, k, scroll, x), k, false); break;
    default: break;
  }
}

bool CGFLayerEditWaveSeq::GraphPress(int px, int py, unsigned flags, bool* hitHandle)
{
  *hitHandle = false;
  GFSeqStep steps[kGFMaxSeqSteps];
  const int count = ReadSteps(steps);
  if (!valid_ || count <= 0) return false;
  const GFGraphHit hit = graph_.HitTest(steps, count, GetWaveSeqValue(1), px, py);
  if (hit.hit) {
    *hitHandle = true;
    const int k = hit.step;
    dragStep_ = k;
    dragKind_ = hit.kind;
    if (GetWaveSeqButton4State()) {
      CaptureAuditionTarget();
      AuditionWave(steps[k].wave, 127);
      auditioning_ = true;
    }
    const int row = ScrollTableToStep(k);
    SelectRow(row, flags, true);
    if (hit.kind == kGFDragLevel) {
      lastY_ = py;
      dragY_ = static_cast<float>(py);
    } else {
      lastX_ = px;
      dragX_ = static_cast<float>(px);
    }
    CVruMouse::SetCapture(this, GetWindow());
  }
  if (IsInsertMode()) {
    const int point = hit.insertionPoint;
    const int row = point - top_;
    const bool shownAndMarked = row >= 0 && row < kRows && GetRowMark(row);
    if (px > 6 && px < 481 && py > 116 && py < 228 && !shownAndMarked) {
      const int r = ScrollTableToStep(point);
      return SelectRow(r, flags, false);
    }
  }
  return false;
}

bool CGFLayerEditWaveSeq::OnVruMouseLButtonDown(CVruMouse*, int x, int y, unsigned flags)
{
  if (!valid_) return false;
  const int count = CountForLoops();
  const bool insert = IsInsertMode();
  const int rows = insert ? kRows + 1 : kRows;
  for (int r = 0; r < rows; ++r) {
    const int top = insert ? 56 + 12 * r : 62 + 12 * r;
    if (x < 15 || x > 354 || y < top || y > top + 11) continue;
    const bool counts = insert ? (top_ + r < count + 1 || IsSelectableEndRow(r)) : (top_ + r < count || IsSelectableEndRow(r));
    if (!counts) return false;
    CVruMouse::SetCapture(this, GetWindow());
    StartStepAudition(top_ + r);
    if (GetRowMark(r) && !(flags & kVruMouseCtrl) && MarkedCount() <= 1) return false;
    return SelectRow(r, flags, false);
  }
  bool hitHandle = false;
  const bool answer = GraphPress(x, y, flags, &hitHandle);
  if (!hitHandle && editor_ && !editor_->GetListPage() && (x < 15 || x > 354 || y < 62 || y > 109) && flags == 0 &&
      MarkedCount() > 0 && GetWaveSeqCurStep() != -1) {
    ClearMarks(count);
    RequestRefresh(false);
  }
  return answer;
}

bool CGFLayerEditWaveSeq::OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags)
{
  if (!valid_) return false;
  return OnVruMouseLButtonDown(mouse, x, y, flags);
}

bool CGFLayerEditWaveSeq::OnVruMouseMove(CVruMouse*, int x, int y, unsigned flags)
{
  if (!valid_ || !HasCapture(this) || dragKind_ == kGFDragNone) return false;
  const float scale = (flags & kVruMouseShift) ? 0.1f : 1.0f;
  if (dragKind_ == kGFDragLevel) {
    dragY_ += static_cast<float>(y - lastY_) * scale;
    lastY_ = y;
  } else {
    dragX_ += static_cast<float>(x - lastX_) * scale;
    lastX_ = x;
  }
  DragGraphHandle(dragX_, dragY_);
  graphDirty_ = true;
  return true;
}

bool CGFLayerEditWaveSeq::OnVruMouseLButtonUp(CVruMouse*, int, int, unsigned)
{
  if (!valid_) return false;
  bool handled = false;
  if (HasCapture(this)) {
    CVruMouse::ReleaseCapture();
    dragStep_ = -1;
    dragKind_ = kGFDragNone;
    handled = true;
  }
  if (StopAudition()) handled = true;
  return handled;
}

bool CGFLayerEditWaveSeq::OnVruMouseCaptureLost(CVruMouse*)
{
  dragStep_ = -1;
  dragKind_ = kGFDragNone;
  StopAudition();
  return true;
}
