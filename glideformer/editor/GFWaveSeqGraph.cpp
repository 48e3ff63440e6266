#include "glideformer/editor/GFWaveSeqGraph.h"

#include <cstdio>

#include "framework/gui/VruContext.h"

namespace {

constexpr uint32_t kMarkedColour = 0xFF000000u;
constexpr uint32_t kSelectedColour = 0xFF7488C7u;  // the synthesizer has a selected step
constexpr uint32_t kPlainColour = 0xFF5161B3u;
constexpr uint32_t kInsertColour = 0xFFFFFFFFu;
constexpr uint32_t kFrameColour = 0xFF3345A3u;
constexpr int kFirstBest = 235829;  // farther than any point of the graph
constexpr int kHitRadius2 = 64;     // within 8 pixels

int Limit(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// A float far beyond any pixel is held before it is cut to an int.
float Hold(float x) { return x < -1.0e9f ? -1.0e9f : (x > 1.0e9f ? 1.0e9f : x); }

int64_t SumDurations(const GFSeqStep* steps, int count, int from, int to)
{
  if (from < 0) from = 0;
  if (to > count - 1) to = count - 1;
  int64_t sum = 0;
  for (int i = from; i <= to; ++i) sum += steps[i].duration;
  return sum;
}

void DrawHandle(CVruContext* ctx, int x, int y, bool solid)
{
  ctx->FillRect(x, y, 5, 5);
  if (!solid) ctx->ClearRect(x + 1, y + 1, 3, 3);
}

}  // namespace

int GFTrunc(float x) { return static_cast<int>(Hold(x)); }

int GFRound(float x)
{
  const int t = GFTrunc(x);
  return x - static_cast<float>(t) >= 0.5f ? t + 1 : t;
}

float CGFWaveSeqGraph::Width(int value) const
{
  return ((b - a) * static_cast<float>(value) + 500.0f * a - b) / 499.0f;
}

GFStepShape CGFWaveSeqGraph::Shape(const GFSeqStep* steps, int i) const
{
  GFStepShape s;
  const GFSeqStep& step = steps[i];
  s.W = Width(step.duration);
  s.H = static_cast<float>(step.level + 1);
  auto half = [&](int crossfade) {
    if (crossfade == 0) return 0.0f;
    return ((b - a) * static_cast<float>(crossfade) + 500.0f * a - b) / 998.0f - 1.0f;
  };
  s.R = half(step.crossfade);
  s.L = i > 0 ? half(steps[i - 1].crossfade) : 0.0f;
  s.rL = GFRound(s.L);
  return s;
}

bool CGFWaveSeqGraph::NothingToScrollByBookkeeping() const
{
  return lastOfFirstPage - firstOfLastPage == lastShown - firstShown && zoomChanged;
}

void CGFWaveSeqGraph::Draw(CVruContext* ctx, const GFSeqStep* steps, int count, const GFGraphLook& look,
                           GFGraphScroll* scroll)
{
  if (!steps || !scroll || count <= 0) return;
  if (count > kGFMaxSeqSteps) count = kGFMaxSeqSteps;
  scroll->valueSet = false;
  if (ctx) ctx->ClearRect(7, 117, 480, 110);

  int X;
  if (NothingToScrollByBookkeeping()) {
    X = 11;
  } else if (scroll->editorValue < 0) {
    X = 11;
    scroll->editorValue = scroll->barValue = 0;
    scroll->valueSet = true;
  } else {
    X = 11 - scroll->editorValue;
  }

  firstOfLastPage = count;
  int x0 = 0, xc = 0;
  float lastR = 0.0f;
  for (int i = 0; i < count; ++i) {
    const GFStepShape s = Shape(steps, i);
    const int level = steps[i].level;
    const bool marked = look.marks && look.marks[i];
    const bool solid = marked && !look.insertMode;
    const float fx = static_cast<float>(X);
    xc = GFTrunc(fx + s.R + s.W - 2.0f);
    if (ctx) {
      // Step number under the middle of the top edge.
      char text[12];
      int nx = GFTrunc(fx + (s.W - s.R + static_cast<float>(s.rL)) / 2.0f) - 1;
      if (i < 9) {
        std::snprintf(text, sizeof text, "%d", i + 1);
      } else if (i < 99) {
        std::snprintf(text, sizeof text, "%2d", i + 1);
        nx -= 3;
      } else {
        std::snprintf(text, sizeof text, "%3d", i + 1);
        nx -= 6;
      }
      CVruBmp* font = look.selectedStep == -1       ? look.numberFont
                      : look.selectedStep == i + 1 ? look.selectedNumberFont
                                                     : look.otherNumberFont;
      if (font) ctx->DrawCharString(nx, 206, text, 3, font, 0, 0);

      const uint32_t colour = solid ? kMarkedColour : (look.selectedStep != -1 ? kSelectedColour : kPlainColour);
      ctx->SetPenColor(colour);
      ctx->SetFillColor(colour);
      ctx->SetPenWidth(1.0f);
      const int top = kBaseline - level;
      ctx->MoveTo(X + s.rL, top);
      ctx->LineTo(X - s.rL, kBaseline);
      ctx->LineTo(GFTrunc(fx + s.W + s.R), kBaseline);
      ctx->LineTo(GFTrunc(fx + s.W - s.R), top);
      ctx->LineTo(X + s.rL, top);

      DrawHandle(ctx, xc, 219, solid);
      DrawHandle(ctx, GFTrunc(fx + s.W - 2.0f), GFTrunc(220.0f - s.H / 2.0f), solid);
      DrawHandle(ctx, GFTrunc(fx + (static_cast<float>(s.rL) + s.W - s.R) / 2.0f - 2.0f), GFTrunc(220.0f - s.H),
                 solid);
      if (look.insertMode && marked) {
        ctx->SetFillColor(kInsertColour);
        ctx->FillRect(X, 120, 2, 104);
      }
    }
    // Bookkeeping of what this draw shows.
    const int xb = X - s.rL;
    if (i == 0) x0 = xb;
    X += GFTrunc(s.W);
    if (xb <= 11) firstShown = scroll->editorValue == 0 ? 0 : i + 1;
    if (xc + 4 < 476) lastShown = i;
    if (xc - x0 + 5 < 476) lastOfFirstPage = i;
    lastR = s.R;
  }
  if (ctx && look.insertMode && look.marks && look.marks[count]) {
    ctx->SetFillColor(kInsertColour);
    ctx->FillRect(xc + 2, 120, 2, 104);
  }

  // The first step of the shortest tail lasting at least as long as what is shown.
  const int64_t shown = SumDurations(steps, count, firstShown, lastShown);
  if (shown > 0) {
    int64_t tail = 0;
    while (tail < shown && firstOfLastPage > 0) tail += steps[--firstOfLastPage].duration;
  }

  if (ctx) {
    ctx->ClearRect(0, 117, 11, 110);
    ctx->ClearRect(476, 117, 11, 110);
    ctx->SetPenColor(kFrameColour);
    ctx->SetPenWidth(1.0f);
    ctx->MoveTo(6, 116);
    ctx->LineTo(6, 227);
    ctx->MoveTo(480, 116);
    ctx->LineTo(480, 227);
  }
  UpdateScroll(X + GFRound(lastR + 2.0f), scroll);
}

void CGFWaveSeqGraph::UpdateScroll(int rightEnd, GFGraphScroll* scroll)
{
  scroll->zoomInLook = zoom == kMinZoom ? 1 : 0;
  scroll->zoomOutLook = zoom == kMaxZoom ? 1 : 0;
  int total;
  if (NothingToScrollByBookkeeping() || (scroll->editorValue == 0 && rightEnd <= kViewWidth)) {
    total = kViewWidth;
    scroll->lineStep = 0;
    scroll->pageStep = 0;
  } else {
    const int v = scroll->barValue;
    total = v + rightEnd;
    if (total < 1) total = 1;
    scroll->pageStep = 202350 / total;
    scroll->lineStep = 15;
    if (v + kViewWidth > total) {
      scroll->barValue = scroll->editorValue = total - kViewWidth;
      scroll->valueSet = true;
    }
  }
  scrollMax = total - kViewWidth;
  if (scrollMax < 0) scrollMax = 0;
  scroll->max = scrollMax;
  scroll->page = kViewWidth;
  if (zoomChanged) {
    scroll->barValue = scroll->editorValue = GFTrunc(static_cast<float>(scrollMax) * ratio);
    scroll->valueSet = true;
  }
}

GFGraphHit CGFWaveSeqGraph::HitTest(const GFSeqStep* steps, int count, int scrollValue, int px, int py) const
{
  GFGraphHit hit;
  if (!steps || count <= 0) return hit;
  if (count > kGFMaxSeqSteps) count = kGFMaxSeqSteps;
  int X = 11 - scrollValue;
  int64_t best = kFirstBest;
  int nearestEnd = -1;
  int64_t nearestDistance = 0;
  int firstLevelX = 0;
  for (int i = 0; i < count; ++i) {
    const GFStepShape s = Shape(steps, i);
    const int level = steps[i].level;
    const float fx = static_cast<float>(X);
    const float middle = (static_cast<float>(s.rL) + s.W - s.R) / 2.0f;
    const int targets[4][2] = {
        {X + GFTrunc(middle), kBaseline - level},
        {X + GFTrunc(s.W), GFTrunc(222.0f - s.H / 2.0f)},
        {X + GFTrunc(s.R + s.W), kBaseline},
        {GFTrunc(fx + middle) + 2, 210},
    };
    if (i == 0) firstLevelX = targets[0][0];
    for (int kind = 0; kind < 4; ++kind) {
      const int64_t dx = px - targets[kind][0], dy = py - targets[kind][1];
      const int64_t d2 = dx * dx + dy * dy;
      if (d2 < best) {
        best = d2;
        hit.step = i;
        hit.kind = kind;
      }
    }
    const bool numberWon = hit.step == i && hit.kind == kGFDragStep;
    if (!numberWon && best >= kHitRadius2 && px >= X && px <= X + GFTrunc(s.W) && py >= 213 - level && py <= 222) {
      hit.step = i;
      hit.kind = kGFDragStep;
      best = 0;
    }
    const int end = X + GFTrunc(s.W);
    const int64_t distance = end > px ? static_cast<int64_t>(end) - px : static_cast<int64_t>(px) - end;
    if (nearestEnd < 0 || distance < nearestDistance) {
      nearestEnd = i;
      nearestDistance = distance;
    }
    X = end;
  }
  hit.hit = best < kHitRadius2 || hit.kind == kGFDragStep;
  if (!hit.hit) {
    hit.step = -1;
    hit.kind = kGFDragNone;
  }
  hit.insertionPoint = px < firstLevelX ? 0 : nearestEnd + 1;
  return hit;
}

int CGFWaveSeqGraph::DragLevel(float y) const
{
  // The single-precision 1/99 is a little below the true one: a whole-pixel
  // position gives 220 - y.
  const double q = static_cast<double>(1.0f / 99.0f);
  const double level = (221.0 - static_cast<double>(Hold(y))) * 99.0 * q;
  return Limit(static_cast<int>(level), 0, 99);
}

int CGFWaveSeqGraph::DragDuration(const GFSeqStep* steps, int count, int k, int scrollValue, float x) const
{
  if (!steps || k < 0 || k >= count) return 1;
  int S = 11 - scrollValue;
  for (int i = 0; i < k; ++i) S += GFTrunc(Width(steps[i].duration));
  if (b == a) return 1;
  const float v = ((Hold(x) - static_cast<float>(S)) * 499.0f - 500.0f * a + b) / (b - a);
  return Limit(GFTrunc(v), 1, 500);
}

int CGFWaveSeqGraph::DragCrossfade(const GFSeqStep* steps, int count, int k, int scrollValue, float x) const
{
  if (!steps || k < 0 || k >= count) return 0;
  int S = 11 - scrollValue;
  for (int i = 0; i <= k; ++i) S += GFTrunc(Width(steps[i].duration));
  if (d == c) return 0;
  const float v = (Hold(x) - static_cast<float>(S) - c) * 998.0f / (d - c);
  return Limit(GFTrunc(v), 0, 998);
}

int CGFWaveSeqGraph::ScrollForStep(const GFSeqStep* steps, int count, int s) const
{
  if (!steps || count <= 0) return -1;
  if (s >= firstShown && s <= lastShown) return -1;
  const int64_t M = scrollMax;
  int64_t value;
  if (s < firstShown) {
    const int64_t before = SumDurations(steps, count, 0, s - 1);
    const int64_t all = 1 + SumDurations(steps, count, 0, firstOfLastPage - 1);
    value = M * before / all - 10 * (zoom < 0 ? -zoom : zoom) - 15;
  } else {
    const int64_t after = SumDurations(steps, count, s + 1, count - 1);
    const int64_t all = 1 + SumDurations(steps, count, lastOfFirstPage, count - 1);
    value = M - M * after / all + 5;
  }
  // A value past the end scrolls to the end; one before the start (even -1,
  // which would read as "in view"), to the start.
  if (value > M) value = M;
  if (value < 0) value = 0;
  return static_cast<int>(value);
}

bool CGFWaveSeqGraph::Zoom(int button, float* views)
{
  float factor;
  if (button == 0 && zoom > kMinZoom) {
    --zoom;
    factor = 2.0f;
  } else if (button == 1 && zoom < kMaxZoom) {
    ++zoom;
    factor = 0.5f;
  } else {
    return false;
  }
  for (int i = 0; i < 4; ++i) views[i] *= factor;
  a = views[0];
  b = views[1];
  c = views[2];
  d = views[3];
  zoomChanged = true;
  return true;
}

void CGFWaveSeqGraph::StoreScrollRatio(int value, int maximum)
{
  ratio = maximum == 0 ? 0.0f : static_cast<float>(value) / static_cast<float>(maximum);
}
