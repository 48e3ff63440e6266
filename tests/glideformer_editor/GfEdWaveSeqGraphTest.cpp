// The wave-sequence graph's arithmetic on its own: step widths at the
// default scale, the scroll range a draw gives, zoom limits and the relative
// position a zoom keeps, which target a press takes, what drags give, the
// scroll that brings a step into view (also where its products leave 32
// bits), the values of inserted steps and the step menu's offers.
#include <gtest/gtest.h>

#include <vector>

#include "framework/gui/VruBmp.h"
#include "framework/gui/VruContext.h"
#include "glideformer/editor/GFWaveSeqGraph.h"
#include "glideformer/editor/GFWaveSeqSteps.h"

namespace {

GFSeqStep Step(int duration, int crossfade, int level, int wave = 32)
{
  GFSeqStep s;
  s.duration = duration;
  s.crossfade = crossfade;
  s.level = level;
  s.wave = wave;
  return s;
}

// A draw without a context, from scroll value 0, as the page's first draw.
GFGraphScroll DrawOnce(CGFWaveSeqGraph& graph, const std::vector<GFSeqStep>& steps, int value = 0)
{
  GFGraphScroll scroll;
  scroll.editorValue = scroll.barValue = value;
  bool marks[256] = {};
  GFGraphLook look;
  look.marks = marks;
  graph.Draw(nullptr, steps.data(), static_cast<int>(steps.size()), look, &scroll);
  return scroll;
}

}  // namespace

TEST(GfEdWaveSeqGraph, WidthsAndShapesAtTheDefaultScale)
{
  CGFWaveSeqGraph graph;
  EXPECT_FLOAT_EQ(graph.Width(1), 1.86f);
  EXPECT_FLOAT_EQ(graph.Width(500), 930.0f);
  const std::vector<GFSeqStep> steps = {Step(24, 0, 99), Step(100, 24, 50), Step(500, 998, 0)};
  const GFStepShape first = graph.Shape(steps.data(), 0);
  EXPECT_FLOAT_EQ(first.H, 100.0f);
  EXPECT_FLOAT_EQ(first.L, 0.0f);  // no step before it
  EXPECT_FLOAT_EQ(first.R, 0.0f);  // no crossfade out of it
  const GFStepShape second = graph.Shape(steps.data(), 1);
  EXPECT_FLOAT_EQ(second.L, 0.0f);
  // Half the width of a crossfade of 24, less one.
  EXPECT_NEAR(second.R, (928.14f * 24 + 500 * 1.86f - 930.0f) / 998.0f - 1.0f, 1e-4);
  const GFStepShape third = graph.Shape(steps.data(), 2);
  EXPECT_FLOAT_EQ(third.L, second.R);
  EXPECT_EQ(third.rL, GFRound(second.R));
  EXPECT_NEAR(third.R, graph.Width(998) / 2 - 1, 0.01);
  // The graph's rounding and truncation.
  EXPECT_EQ(GFRound(2.5f), 3);
  EXPECT_EQ(GFRound(2.49f), 2);
  EXPECT_EQ(GFTrunc(-1.7f), -1);
}

TEST(GfEdWaveSeqGraph, ThreeGateStepsScrollAndShortSequencesDoNot)
{
  {
    CGFWaveSeqGraph graph;
    const std::vector<GFSeqStep> gates(3, Step(500, 0, 99));
    const GFGraphScroll scroll = DrawOnce(graph, gates);
    // 11 + 3 x 930 + round(0 + 2) at the right end.
    EXPECT_EQ(scroll.max, 11 + 2790 + 2 - 475);
    EXPECT_EQ(graph.scrollMax, scroll.max);
    EXPECT_EQ(scroll.page, 475);
    EXPECT_EQ(scroll.lineStep, 15);
    EXPECT_EQ(scroll.pageStep, 202350 / (11 + 2790 + 2));
    EXPECT_EQ(graph.firstShown, 0);
  }
  {
    CGFWaveSeqGraph graph;
    const std::vector<GFSeqStep> short_(5, Step(24, 24, 99));
    const GFGraphScroll scroll = DrawOnce(graph, short_);
    EXPECT_EQ(scroll.max, 0);
    EXPECT_EQ(scroll.lineStep, 0);
    EXPECT_EQ(scroll.pageStep, 0);
    EXPECT_FALSE(scroll.valueSet);
    EXPECT_EQ(graph.lastShown, 4);
    EXPECT_EQ(graph.lastOfFirstPage, 4);
  }
  {
    // Scrolled beyond what the steps now fill: the value comes back to the end.
    CGFWaveSeqGraph graph;
    const std::vector<GFSeqStep> gates(2, Step(500, 0, 99));
    GFGraphScroll scroll = DrawOnce(graph, gates, 1800);
    EXPECT_TRUE(scroll.valueSet);
    EXPECT_EQ(scroll.barValue, scroll.max);
    EXPECT_EQ(scroll.editorValue, scroll.max);
    // A negative value draws from the start and is put back to 0.
    scroll = DrawOnce(graph, gates, -40);
    EXPECT_TRUE(scroll.valueSet);
    EXPECT_EQ(scroll.editorValue, 0);
  }
}

TEST(GfEdWaveSeqGraph, ZoomStopsAtItsEndsAndKeepsTheRelativePosition)
{
  CGFWaveSeqGraph graph;
  float views[4] = {1.86f, 930.0f, 0.0f, 930.0f};
  int steps = 0;
  while (graph.Zoom(0, views)) ++steps;
  EXPECT_EQ(steps, 3);
  EXPECT_EQ(graph.zoom, -3);
  EXPECT_FLOAT_EQ(views[1], 930.0f * 8);
  EXPECT_FLOAT_EQ(graph.b, views[1]);
  steps = 0;
  while (graph.Zoom(1, views)) ++steps;
  EXPECT_EQ(steps, 10);
  EXPECT_EQ(graph.zoom, 7);
  EXPECT_FLOAT_EQ(views[0], 1.86f / 128);
  EXPECT_FALSE(graph.Zoom(2, views));

  // Half way along a long sequence; zoomed in the bar stands half way again.
  CGFWaveSeqGraph g;
  const std::vector<GFSeqStep> gates(20, Step(500, 30, 80));
  GFGraphScroll scroll = DrawOnce(g, gates);
  const int half = scroll.max / 2;
  g.StoreScrollRatio(half, scroll.max);
  float v[4] = {1.86f, 930.0f, 0.0f, 930.0f};
  ASSERT_TRUE(g.Zoom(0, v));
  scroll = DrawOnce(g, gates, half);
  scroll = DrawOnce(g, gates, scroll.editorValue);  // the second draw of a zoom
  EXPECT_TRUE(scroll.valueSet);
  EXPECT_NEAR(static_cast<double>(scroll.editorValue) / scroll.max, 0.5, 0.001);
  EXPECT_EQ(scroll.zoomInLook, 0);
  g.StoreScrollRatio(7, 0);
  EXPECT_EQ(g.ratio, 0.0f);
}

TEST(GfEdWaveSeqGraph, PressesTakeTheNearestTargetWithinEightPixels)
{
  CGFWaveSeqGraph graph;
  // Two steps 93 pixels wide (duration 50) at level 40, no crossfades.
  const std::vector<GFSeqStep> steps = {Step(50, 0, 40), Step(50, 0, 40)};
  const int W = GFTrunc(graph.Width(50));
  const int levelX0 = 11 + W / 2, levelY = 221 - 40;
  struct Case {
    int x, y;
    bool hit;
    int step, kind;
  };
  const Case cases[] = {
      {levelX0, levelY, true, 0, kGFDragLevel},
      {levelX0 + 7, levelY, true, 0, kGFDragLevel},       // within 8 pixels
      {11 + W, GFTrunc(222 - 41 / 2.0f), true, 0, kGFDragDuration},
      {11 + W, 221, true, 0, kGFDragCrossfade},           // crossfade handle of step 0 at its end
      {11 + W + W / 2 + 2, 210, true, 1, kGFDragStep},    // step number of step 1
      {11 + 3, 200, true, 0, kGFDragStep},                // inside the body, far from handles
      {11 + 2 * W + 20, levelY - 30, false, -1, kGFDragNone},  // nearest is a handle, 8 or more away
  };
  for (const Case& c : cases) {
    const GFGraphHit hit = graph.HitTest(steps.data(), 2, 0, c.x, c.y);
    EXPECT_EQ(hit.hit, c.hit) << c.x << "," << c.y;
    EXPECT_EQ(hit.step, c.step) << c.x << "," << c.y;
    EXPECT_EQ(hit.kind, c.kind) << c.x << "," << c.y;
  }
  // Between handles more than 8 pixels from each, inside step 1's body: step 1 is selected.
  const int mid = (11 + W + 11 + W + W / 2) / 2;
  const GFGraphHit between = graph.HitTest(steps.data(), 2, 0, mid, (levelY + GFTrunc(222 - 41 / 2.0f)) / 2);
  EXPECT_EQ(between.step, 1);
  EXPECT_EQ(between.kind, kGFDragStep);
  // Flat steps: a press far above the steps takes the nearest step number.
  const std::vector<GFSeqStep> flat = {Step(50, 0, 0), Step(1, 0, 0)};
  const GFGraphHit far = graph.HitTest(flat.data(), 2, 0, 11 + W + 2, 0);
  EXPECT_TRUE(far.hit);
  EXPECT_EQ(far.kind, kGFDragStep);
  // Step 0's duration and crossfade handles and the short step 1's level
  // handle share one point: the earlier step and the lower kind win.
  const GFGraphHit tie = graph.HitTest(flat.data(), 2, 0, 11 + W, 221);
  EXPECT_EQ(tie.step, 0);
  EXPECT_EQ(tie.kind, kGFDragDuration);
  // Scrolled by 50 pixels, the targets move left with the steps.
  EXPECT_EQ(graph.HitTest(steps.data(), 2, 50, levelX0 - 50, levelY).kind, kGFDragLevel);
  // The insertion point: nearest step end, 0 left of the first level handle.
  EXPECT_EQ(graph.HitTest(steps.data(), 2, 0, 11 + W + 10, 150).insertionPoint, 1);
  EXPECT_EQ(graph.HitTest(steps.data(), 2, 0, 11 + 2 * W - 5, 150).insertionPoint, 2);
  EXPECT_EQ(graph.HitTest(steps.data(), 2, 0, levelX0 - 1, 150).insertionPoint, 0);
  EXPECT_EQ(graph.HitTest(steps.data(), 2, 0, levelX0 + 1, 150).insertionPoint, 1);
}

TEST(GfEdWaveSeqGraph, DragsGiveValuesWithinTheirRanges)
{
  CGFWaveSeqGraph graph;
  const std::vector<GFSeqStep> steps = {Step(100, 0, 40), Step(50, 0, 40)};
  struct Case {
    float y;
    int level;
  };
  for (const Case& c : {Case{121.0f, 99}, Case{120.0f, 99}, Case{-500.0f, 99}, Case{200.0f, 20}, Case{221.0f, 0},
                        Case{300.0f, 0}, Case{200.5f, 20}})
    EXPECT_EQ(graph.DragLevel(c.y), c.level) << c.y;
  // Duration of step 1, which starts at 11 + trunc(w(100)): the inverse of w.
  const int start1 = 11 + GFTrunc(graph.Width(100));
  EXPECT_EQ(graph.DragDuration(steps.data(), 2, 1, 0, static_cast<float>(start1) + graph.Width(50)), 50);
  EXPECT_EQ(graph.DragDuration(steps.data(), 2, 1, 0, static_cast<float>(start1) - 40), 1);
  EXPECT_EQ(graph.DragDuration(steps.data(), 2, 1, 0, 5000.0f), 500);
  // The same step scrolled by 30 pixels: the same position less 30.
  EXPECT_EQ(graph.DragDuration(steps.data(), 2, 1, 30, static_cast<float>(start1 - 30) + graph.Width(50)), 50);
  // Crossfade of step 0, measured from its end with the scale c, d.
  EXPECT_EQ(graph.DragCrossfade(steps.data(), 2, 0, 0, static_cast<float>(start1) + 93.2f), 100);
  EXPECT_EQ(graph.DragCrossfade(steps.data(), 2, 0, 0, static_cast<float>(start1) - 10), 0);
  EXPECT_EQ(graph.DragCrossfade(steps.data(), 2, 0, 0, 9000.0f), 998);
}

TEST(GfEdWaveSeqGraph, TheScrollForAStepOutOfViewAndAtTheClosestZoom)
{
  CGFWaveSeqGraph graph;
  const std::vector<GFSeqStep> gates(10, Step(500, 0, 99));
  DrawOnce(graph, gates);
  EXPECT_EQ(graph.ScrollForStep(gates.data(), 10, 0), -1);  // shown
  const int last = graph.ScrollForStep(gates.data(), 10, 9);
  EXPECT_GT(last, 0);
  EXPECT_LE(last, graph.scrollMax);
  // Scrolled to the end, the first step lies before the shown ones: to the start.
  GFGraphScroll end = DrawOnce(graph, gates, graph.scrollMax);
  ASSERT_GT(graph.firstShown, 0);
  EXPECT_EQ(graph.ScrollForStep(gates.data(), 10, 0), 0);
  EXPECT_GT(graph.ScrollForStep(gates.data(), 10, graph.firstShown - 1), 0);
  (void)end;

  // 255 Gate steps at the closest zoom: the maximum times the summed
  // durations is far beyond 32 bits, and the answer stays within the range.
  CGFWaveSeqGraph close;
  float views[4] = {1.86f, 930.0f, 0.0f, 930.0f};
  while (close.Zoom(0, views)) {
  }
  const std::vector<GFSeqStep> many(255, Step(500, 0, 99));
  DrawOnce(close, many);
  close.zoomChanged = false;
  DrawOnce(close, many);
  ASSERT_GT(static_cast<int64_t>(close.scrollMax) * 127000, int64_t{1} << 31);
  const int toLast = close.ScrollForStep(many.data(), 255, 254);
  EXPECT_GT(toLast, close.scrollMax - 8000);
  EXPECT_LE(toLast, close.scrollMax);
  const int toMiddle = close.ScrollForStep(many.data(), 255, 128);
  EXPECT_NEAR(static_cast<double>(toMiddle) / close.scrollMax, 0.5, 0.01);
}

TEST(GfEdWaveSeqGraph, TheDrawOutlinesStepsMarksAndTheInsertionPoint)
{
  CVruOffscreenContext ctx(487, 245);
  ASSERT_TRUE(ctx.IsValid());
  CGFWaveSeqGraph graph;
  const std::vector<GFSeqStep> steps = {Step(50, 0, 40), Step(50, 0, 60)};
  bool marks[256] = {};
  marks[1] = true;
  GFGraphLook look;
  look.marks = marks;
  GFGraphScroll scroll;
  graph.Draw(&ctx, steps.data(), 2, look, &scroll);
  ASSERT_NE(ctx.GetBitmap(), nullptr);
  const uint32_t* pixels = ctx.GetBitmap()->GetPixels();
  ASSERT_NE(pixels, nullptr);
  auto at = [&](int x, int y) { return pixels[y * 487 + x]; };
  const int W = GFTrunc(graph.Width(50));
  // The unmarked step's top edge in the plain colour; the marked one's in black
  // with a solid level handle; the frame lines.
  EXPECT_EQ(at(11 + 10, 221 - 40), 0xFF5161B3u);
  EXPECT_EQ(at(11 + W / 2, 221 - 40), 0u);  // inside the hollow level handle
  EXPECT_EQ(at(11 + W + W / 2 + 6, 221 - 60), 0xFF000000u);
  EXPECT_EQ(at(11 + W + W / 2, 221 - 60), 0xFF000000u);  // inside the solid handle
  EXPECT_EQ(at(6, 150), 0xFF3345A3u);
  EXPECT_EQ(at(480, 150), 0xFF3345A3u);
  // In INSERT mode the mark is an insertion point: a white bar before the step.
  look.insertMode = true;
  graph.Draw(&ctx, steps.data(), 2, look, &scroll);
  EXPECT_EQ(at(11 + W, 150), 0xFFFFFFFFu);
  EXPECT_EQ(at(11 + W + W / 2 + 6, 221 - 60), 0xFF5161B3u);
}

TEST(GfEdWaveSeqSteps, NewStepValuesAndTheStepMenu)
{
  const std::vector<GFSeqStep> steps = {Step(30, 20, 80, 32), Step(40, 10, 70, 515), Step(50, 5, 60, 100)};
  struct Case {
    int position;
    int wave, duration, crossfade, level;
  };
  const Case cases[] = {
      {0, 32, 30, 20, 80},   // the first step's copy, 32 stays
      {1, 33, 30, 20, 80},   // a copy of the step above, the next wave
      {2, 515, 40, 10, 70},  // 515 stays
      {3, 101, 50, 5, 60},   // appended after the last
  };
  for (const Case& c : cases) {
    const GFSeqStep s = GFNewStepValues(steps.data(), 3, c.position);
    EXPECT_EQ(s.wave, c.wave) << c.position;
    EXPECT_EQ(s.duration, c.duration) << c.position;
    EXPECT_EQ(s.crossfade, c.crossfade) << c.position;
    EXPECT_EQ(s.level, c.level) << c.position;
  }
  const std::vector<GFSeqStep> second = {Step(30, 20, 80, 200)};
  EXPECT_EQ(GFNewStepValues(second.data(), 1, 0).wave, 199);
  const GFSeqStep empty = GFNewStepValues(nullptr, 0, 0);
  EXPECT_EQ(empty.bank, 2);
  EXPECT_EQ(empty.wave, 32);
  EXPECT_EQ(empty.duration, 24);
  EXPECT_EQ(empty.crossfade, 24);
  EXPECT_EQ(empty.level, 99);
  EXPECT_EQ(empty.semi, 0);
  EXPECT_EQ(empty.fine, 0);

  struct Offer {
    int count;
    bool endRow;
    int marked;
    bool insert, remove;
  };
  const Offer offers[] = {
      {5, false, 1, true, true},   {5, false, 2, false, true}, {255, false, 1, false, true},
      {5, true, 0, true, false},   {0, false, 0, true, false}, {255, true, 1, false, false},
  };
  for (const Offer& o : offers) {
    const GFStepMenuItems items = GFStepMenuAvailability(o.count, o.endRow, o.marked);
    EXPECT_EQ(items.insert, o.insert) << o.count << " " << o.endRow << " " << o.marked;
    EXPECT_EQ(items.remove, o.remove) << o.count << " " << o.endRow << " " << o.marked;
  }
  // Codes that name no sequence.
  EXPECT_TRUE(GFIsWaveSeqRef(10, 31));
  EXPECT_FALSE(GFIsWaveSeqRef(11, 0));
  EXPECT_FALSE(GFIsWaveSeqRef(65535, 65535));
  EXPECT_FALSE(GFIsWaveSeqRef(0, 32));
}
