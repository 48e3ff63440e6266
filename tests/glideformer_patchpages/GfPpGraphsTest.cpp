// The four graphs of the patch pages on their own: where their points lie,
// what a press hits, what a drag position stands for at the ends of every
// scale, and what they draw.
#include <gtest/gtest.h>

#include <cstdint>

#include "framework/gui/VruBmp.h"
#include "framework/gui/VruContext.h"
#include "glideformer/patchpages/GFPatchGraphs.h"

namespace {

// A page-sized drawing surface, cleared to transparent.
class Surface {
 public:
  Surface() : ctx_(487, 245) { ctx_.ClearRect(0, 0, 487, 245); }
  CVruOffscreenContext* ctx() { return &ctx_; }
  uint32_t At(int x, int y) { return ctx_.GetBitmap()->GetPixels()[y * 487 + x]; }
  bool Painted(int x, int y) { return (At(x, y) >> 24) != 0; }

 private:
  CVruOffscreenContext ctx_;
};

}  // namespace

// ---------------------------------------------------------------------------
// Pitch ramp.

TEST(GfPpRampGraph, StartHeightAndEndFollowAmountAndTime)
{
  struct Case {
    int amount, time, startY, endX;
  };
  const Case cases[] = {
      {127, 0, 167, 233}, {0, 50, 199, 283}, {-127, 100, 231, 333}, {98, 80, 174, 313}, {-98, 80, 223, 313}};
  for (const Case& c : cases) {
    EXPECT_EQ(GFRampStartY(c.amount), c.startY) << c.amount;
    EXPECT_EQ(GFRampEndX(c.time), c.endX) << c.time;
  }
}

TEST(GfPpRampGraph, DescendingSweepLineRunsFromItsStartToTheAxis)
{
  // Amount 98, time 80: from (235, 175) to (315, 200).
  Surface s;
  GFDrawRampGraph(s.ctx(), true, 98, 80);
  EXPECT_TRUE(s.Painted(235, 175));
  EXPECT_TRUE(s.Painted(315, 200));
  EXPECT_EQ(s.At(275, 188) & 0xFFFFFFu, 0u);  // black on the way
  // Without a patch: frame and axis, no handles.
  Surface empty;
  GFDrawRampGraph(empty.ctx(), false, 98, 80);
  EXPECT_TRUE(empty.Painted(280, 200));
  EXPECT_TRUE(empty.Painted(235, 168));
  EXPECT_FALSE(empty.Painted(234, 175));
}

TEST(GfPpRampGraph, HandlesAreHitInTheirBoxesInTheAskedOrder)
{
  const int amount = -100, time = 0;  // y0 = 224, the boxes meet nowhere
  EXPECT_EQ(GFRampHitTest(amount, time, 230, 224 - 5, false), kGFRampAmount);
  EXPECT_EQ(GFRampHitTest(amount, time, 241, 224, false), kGFRampNone);
  EXPECT_EQ(GFRampHitTest(amount, time, 240, 200, false), kGFRampTime);
  EXPECT_EQ(GFRampHitTest(amount, time, 241, 200, false), kGFRampNone);
  // Amount 10: y0 = 196, inside the time box too at x 235.
  EXPECT_EQ(GFRampHitTest(10, 0, 235, 198, false), kGFRampAmount);
  EXPECT_EQ(GFRampHitTest(10, 0, 235, 198, true), kGFRampTime);
}

TEST(GfPpRampGraph, DragPositionsGiveHeldValues)
{
  struct Case {
    float drag;
    int amount;
  };
  for (const Case& c : {Case{167.0f, 127}, Case{199.0f, 0}, Case{231.0f, -127}, Case{100.0f, 127}, Case{300.0f, -127},
                        Case{198.0f, 3}, Case{198.9f, 0}}) {
    EXPECT_EQ(GFRampAmountFromDrag(c.drag), c.amount) << c.drag;
  }
  EXPECT_EQ(GFRampTimeFromDrag(233.0f), 0);
  EXPECT_EQ(GFRampTimeFromDrag(200.0f), 0);
  EXPECT_EQ(GFRampTimeFromDrag(283.9f), 50);
  EXPECT_EQ(GFRampTimeFromDrag(333.0f), 100);
  EXPECT_EQ(GFRampTimeFromDrag(1.0e9f), 100);
}

// ---------------------------------------------------------------------------
// Envelopes.

namespace {
GFEnvelopeShape Shape(std::initializer_list<int> levels, std::initializer_list<int> times, bool hold)
{
  GFEnvelopeShape s;
  int i = 0;
  for (int l : levels) s.levels[i++] = l;
  i = 0;
  for (int t : times) s.times[i++] = t;
  s.holdsLastLevel = hold;
  return s;
}
}  // namespace

TEST(GfPpEnvelopeGraph, VerticesOfTheOffAndOnMacros)
{
  GFGraphPoint v[5];
  GFEnvVertices(Shape({0, 0, 0, 0}, {99, 99, 99, 99}, false), v);
  const GFGraphPoint off[5] = {{138, 204}, {220, 204}, {302, 204}, {384, 204}, {466, 204}};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(v[k].x, off[k].x) << k;
    EXPECT_EQ(v[k].y, off[k].y) << k;
  }
  // ON: points 0 to 3 on the top edge; the amplifier falls back to the bottom.
  GFEnvVertices(Shape({99, 99, 99, 99}, {99, 99, 99, 99}, false), v);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(v[k].y, 162) << k;
  EXPECT_EQ(v[4].y, 204);
  // Envelope 1 keeps its fifth level.
  GFEnvVertices(Shape({99, 99, 99, 99, 99}, {99, 99, 99, 99}, true), v);
  EXPECT_EQ(v[4].y, 162);
  EXPECT_EQ(v[4].x, 466);
}

TEST(GfPpEnvelopeGraph, OverlappingPointsPressTakesTheHigherDoubleClickTheLower)
{
  // Times of 0: points 1 to 4 lie on one another at x 138.
  const GFEnvelopeShape s = Shape({50, 50, 50, 50, 50}, {0, 0, 0, 0}, true);
  const int y = GFEnvLevelY(50);
  EXPECT_EQ(GFEnvHitTest(s, 137, y, false), 4);
  EXPECT_EQ(GFEnvHitTest(s, 137, y, true), 0);
  EXPECT_EQ(GFEnvHitTest(s, 137, y + 30, false), -1);
  // The amplifier's last point sits on the bottom edge whatever its level.
  const GFEnvelopeShape amp = Shape({99, 99, 99, 99}, {10, 10, 10, 10}, false);
  EXPECT_EQ(GFEnvHitTest(amp, GFEnvTimeX(40), 203, false), 4);
  const GFEnvelopeShape env1 = Shape({99, 99, 99, 99, 99}, {10, 10, 10, 10}, true);
  EXPECT_EQ(GFEnvHitTest(env1, GFEnvTimeX(40), 203, false), -1);
  EXPECT_EQ(GFEnvHitTest(env1, GFEnvTimeX(40), GFEnvLevelY(99), false), 4);
}

TEST(GfPpEnvelopeGraph, GraphCoordinatesGiveHeldTimesAndLevels)
{
  struct Case {
    bool horizontal;
    float at;
    int value;
  };
  const Case cases[] = {{true, 136.0f, 0},  {true, 218.0f, 99},  {true, 177.0f, 49},  {true, 100.0f, 0},
                        {true, 500.0f, 99}, {false, 203.0f, 0},  {false, 161.0f, 99}, {false, 182.0f, 49},
                        {false, 250.0f, 0}, {false, -50.0f, 99}, {true, 136.95f, 1}};
  for (const Case& c : cases) EXPECT_EQ(GFEnvValueFromGraph(c.horizontal, c.at), c.value) << c.at;
}

TEST(GfPpEnvelopeGraph, DragFramesMeasureTimeFromThePreviousPoint)
{
  const GFEnvelopeShape s = Shape({0, 0, 0, 0}, {99, 99, 99, 99}, false);
  EXPECT_FLOAT_EQ(GFEnvFrameX(s, 1, 220), 220.0f);
  EXPECT_FLOAT_EQ(GFEnvFrameX(s, 2, 302), 302.0f + 1.0f - 82.0f);
  EXPECT_FLOAT_EQ(GFEnvFrameX(s, 3, 384), 384.0f - 1.0f - 164.0f);
  EXPECT_FLOAT_EQ(GFEnvFrameX(s, 4, 466), 466.0f - 1.0f - 246.0f);
  EXPECT_FLOAT_EQ(GFEnvFrameY(0, 100), 99.0f);
  EXPECT_FLOAT_EQ(GFEnvFrameY(1, 100), 99.0f);
  EXPECT_FLOAT_EQ(GFEnvFrameY(2, 100), 100.0f);
  EXPECT_FALSE(GFEnvPointHasX(s, 0));
  EXPECT_FALSE(GFEnvPointHasY(s, 4));
  EXPECT_TRUE(GFEnvPointHasY(Shape({}, {}, true), 4));
  // The strip redrawn for level 0 is 5 pixels wide while T1 spans under 2.
  EXPECT_EQ(GFEnvPoint0StripWidth(Shape({}, {2, 0, 0, 0}, false)), 5);
  EXPECT_EQ(GFEnvPoint0StripWidth(Shape({}, {3, 0, 0, 0}, false)), 5);
  EXPECT_EQ(GFEnvPoint0StripWidth(Shape({}, {50, 0, 0, 0}, false)), 41 + 3);
}

TEST(GfPpEnvelopeGraph, EnvelopeOneHoldsItsLastLevelToTheRightEdge)
{
  Surface held;
  GFDrawEnvelopeGraph(held.ctx(), true, Shape({0, 99, 99, 99, 60}, {10, 10, 10, 10}, true));
  const int y = GFEnvLevelY(60) + 1;
  EXPECT_TRUE(held.Painted(460, y));
  Surface amp;
  GFDrawEnvelopeGraph(amp.ctx(), true, Shape({0, 99, 99, 99}, {10, 10, 10, 10}, false));
  EXPECT_FALSE(amp.Painted(460, y));
  Surface none;
  GFDrawEnvelopeGraph(none.ctx(), false, Shape({0, 99, 99, 99}, {10, 10, 10, 10}, false));
  EXPECT_TRUE(none.Painted(138, 180));  // the frame
  EXPECT_FALSE(none.Painted(150, 180));
}

// ---------------------------------------------------------------------------
// Mix envelope.

TEST(GfPpMixGraph, SharesOfTheWorkedPoints)
{
  struct Case {
    int x, y, structure, a, b, c, d;
  };
  const Case cases[] = {
      {0, 127, 2, 100, 0, 0, 0},   {127, 0, 2, 0, 100, 0, 0},     {254, 127, 2, 0, 0, 100, 0},
      {127, 254, 2, 0, 0, 0, 100}, {127, 127, 2, 25, 25, 25, 25}, {128, 128, 2, 26, 24, 25, 25},
      {0, 0, 2, 50, 50, 0, 0},     {255, 255, 2, 0, 0, 50, 50},   {128, 9, 1, 49, -1, 51, -1},
      {0, 200, 1, 100, -1, 0, -1}, {255, 0, 1, 0, -1, 100, -1},   {77, 99, 0, 100, -1, -1, -1},
  };
  for (const Case& c : cases) {
    int a = 7, b = 7, cc = 7, d = 7;
    CalcMixFromXY(c.x, c.y, c.structure, &a, &b, &cc, &d);
    EXPECT_EQ(a, c.a) << c.x << "," << c.y << " s" << c.structure;
    EXPECT_EQ(b, c.b) << c.x << "," << c.y << " s" << c.structure;
    EXPECT_EQ(cc, c.c) << c.x << "," << c.y << " s" << c.structure;
    EXPECT_EQ(d, c.d) << c.x << "," << c.y << " s" << c.structure;
  }
  int a = 7, b = 7, c = 7, d = 7;
  CalcMixFromXY(10, 10, 3, &a, &b, &c, &d);
  EXPECT_EQ(a + b + c + d, 28);  // untouched
}

TEST(GfPpMixGraph, EveryFourOscillatorMixAddsUpToAHundred)
{
  for (int x = 0; x <= 255; x += 3)
    for (int y = 0; y <= 255; y += 5) {
      int a, b, c, d;
      CalcMixFromXY(x, y, 2, &a, &b, &c, &d);
      ASSERT_EQ(a + b + c + d, 100);
      ASSERT_TRUE(a >= 0 && b >= 0 && c >= 0 && d >= 0) << x << "," << y;
    }
}

TEST(GfPpMixGraph, PointerPositionsGiveValuesHeldBelow255)
{
  struct Case {
    float offset;
    int value;
  };
  // Offsets from the graph's left (and top) edge.
  for (const Case& c : {Case{100.0f, 254}, Case{50.0f, 127}, Case{20.0f, 50}, Case{0.0f, 0}, Case{-30.0f, 0},
                        Case{140.0f, 254}, Case{0.3f, 0}, Case{0.4f, 1}}) {
    int x = -1, y = -1;
    GFMixValueFromPointer(372.0f + c.offset, 29.0f + c.offset, &x, &y);
    EXPECT_EQ(x, c.value) << c.offset;
    EXPECT_EQ(y, c.value) << c.offset;
  }
  // The corners and the centre write the plane's edges and middle.
  const int expected[4][2] = {{0, 127}, {127, 0}, {254, 127}, {127, 254}};
  for (int corner = 0; corner < 4; ++corner) {
    float fx = 0, fy = 0;
    GFMixCornerPosition(corner, &fx, &fy);
    int x = -1, y = -1;
    GFMixValueFromPointer(fx, fy, &x, &y);
    EXPECT_EQ(x, expected[corner][0]) << corner;
    EXPECT_EQ(y, expected[corner][1]) << corner;
  }
  int x = -1, y = -1;
  GFMixValueFromPointer(kGFMixCentreX, kGFMixCentreY, &x, &y);
  EXPECT_EQ(x, 127);
  EXPECT_EQ(y, 127);
}

TEST(GfPpMixGraph, CornerBoxesAndPointBoxes)
{
  struct Case {
    int x, y, corner;
  };
  for (const Case& c : {Case{361, 69, 0}, Case{371, 91, 0}, Case{372, 80, -1}, Case{412, 18, 1}, Case{435, 28, 1},
                        Case{436, 28, -1}, Case{476, 80, 2}, Case{486, 91, 2}, Case{420, 133, 3}, Case{420, 143, 3},
                        Case{420, 144, -1}, Case{420, 80, -1}}) {
    EXPECT_EQ(HitTestCorner(c.x, c.y), c.corner) << c.x << "," << c.y;
  }
  // Under 2osc a point is hit for y 75..85 whatever its Y.
  EXPECT_EQ(GFMixPointPy(0, 1), 78);
  EXPECT_TRUE(GFMixPointHit(400, 78, 1, 405, 75));
  EXPECT_TRUE(GFMixPointHit(400, 78, 1, 395, 85));
  EXPECT_FALSE(GFMixPointHit(400, 78, 1, 395, 86));
  EXPECT_FALSE(GFMixPointHit(400, 78, 1, 406, 80));
  // Under 4osc the box is centred on the square's top-left pixel.
  EXPECT_EQ(GFMixPointPx(255), 472);
  EXPECT_EQ(GFMixPointPy(127, 2), 78);
  EXPECT_TRUE(GFMixPointHit(422, 78, 2, 417, 83));
  EXPECT_FALSE(GFMixPointHit(422, 78, 2, 417, 84));
}

TEST(GfPpMixGraph, GraphShowsPointsOnlyForTwoAndFourOscillators)
{
  const int xs[5] = {0, 64, 127, 190, 254}, ys[5] = {0, 64, 127, 190, 254};
  Surface one;
  GFDrawMixEnvGraph(one.ctx(), 0, xs, ys, -1);
  EXPECT_TRUE(one.Painted(372, 29));  // frame
  EXPECT_TRUE(one.Painted(400, 80));  // axis
  EXPECT_FALSE(one.Painted(GFMixPointPx(64) + 2, GFMixPointPy(64, 2) + 2));
  Surface four;
  GFDrawMixEnvGraph(four.ctx(), 2, xs, ys, 2);
  EXPECT_EQ(four.At(GFMixPointPx(64) + 2, GFMixPointPy(64, 2) + 2), 0xFF000000u);
  // The selected point: a light centre in a black square.
  EXPECT_EQ(four.At(GFMixPointPx(127) + 2, GFMixPointPy(127, 2) + 2), 0xFFB8B9E1u);
  EXPECT_EQ(four.At(GFMixPointPx(127), GFMixPointPy(127, 2)), 0xFF000000u);
  Surface two;
  GFDrawMixEnvGraph(two.ctx(), 1, xs, ys, -1);
  for (int p = 0; p < 5; ++p) EXPECT_EQ(two.At(GFMixPointPx(xs[p]) + 2, 80), 0xFF000000u) << p;
}

// ---------------------------------------------------------------------------
// Mix-envelope modulation.

TEST(GfPpModGraph, GraphPositionsGiveAmountsHeldInRange)
{
  struct Case {
    int row;
    float at;
    int amount;
  };
  const Case cases[] = {
      {0, 423.0f, 0},    {0, 424.0f, 2},    {0, 473.0f, 126},  {0, 474.0f, 127}, {0, 476.0f, 127}, {0, 372.0f, -126},
      {0, 371.0f, -127}, {1, 300.0f, -127}, {1, 1.0e9f, 127},  {2, 80.0f, 0},    {2, 30.0f, 126},  {2, 29.0f, 127},
      {3, 131.0f, -126}, {3, 132.0f, -127}, {3, -1.0e9f, 127}, {0, 430.0f, 17},
  };
  for (const Case& c : cases) EXPECT_EQ(GFModAmountFromGraph(c.row, c.at), c.amount) << c.row << " " << c.at;
}

TEST(GfPpModGraph, BarZonesByStructureAndOrder)
{
  // Where an X zone and a Y zone overlap, a press takes X and a double click Y.
  EXPECT_EQ(GFModHitTest(2, 430, 70, false), 0);
  EXPECT_EQ(GFModHitTest(2, 430, 70, true), 2);
  EXPECT_EQ(GFModHitTest(2, 410, 90, false), 1);
  EXPECT_EQ(GFModHitTest(2, 410, 90, true), 3);
  EXPECT_EQ(GFModHitTest(2, 423, 40, false), 2);  // 423 belongs to Y1
  EXPECT_EQ(GFModHitTest(2, 422, 40, false), 3);
  EXPECT_EQ(GFModHitTest(2, 400, 80, false), 0);  // 80 belongs to X1
  EXPECT_EQ(GFModHitTest(2, 400, 81, false), 1);
  // Two oscillators: X bars only; one: nothing.
  EXPECT_EQ(GFModHitTest(1, 430, 40, true), -1);
  EXPECT_EQ(GFModHitTest(1, 430, 70, true), 0);
  EXPECT_EQ(GFModHitTest(0, 430, 70, false), -1);
  EXPECT_EQ(GFModHitTest(2, 380, 40, false), -1);
}

TEST(GfPpModGraph, BarsShowTheSignByColourOnBothSides)
{
  CVruBmp font;
  ASSERT_TRUE(font.Create(6, 1152));
  const int amounts[4] = {127, -127, 64, -64};
  Surface s;
  GFDrawModGraph(s.ctx(), true, 2, amounts, &font);
  // X1 positive: the right bar in the strong colour, the left one in the light.
  EXPECT_EQ(s.At(470, 77), 0xC0050BF3u);
  EXPECT_EQ(s.At(380, 77), 0x80050BF3u);
  // X2 negative: the left bar takes the strong colour.
  EXPECT_EQ(s.At(380, 83), 0xC01F41B1u);
  EXPECT_EQ(s.At(470, 83), 0x801F41B1u);
  // Full amounts reach 51 pixels right and 50 left.
  EXPECT_NE(s.At(474, 77), 0u);
  EXPECT_EQ(s.At(475, 77), 0xFF3345A3u);  // the frame beyond
  EXPECT_NE(s.At(373, 77), 0u);
  // Y1 positive: the upper bar strong; Y2 negative: the lower bar strong.
  EXPECT_EQ(s.At(426, 70), 0xE00171FCu);
  EXPECT_EQ(s.At(426, 90), 0xA00171FCu);
  EXPECT_EQ(s.At(420, 90), 0xE02C6BB9u);
  EXPECT_EQ(s.At(420, 70), 0xA02C6BB9u);
  // Two oscillators draw no Y bars; one oscillator no bars at all.
  Surface two;
  GFDrawModGraph(two.ctx(), true, 1, amounts, &font);
  EXPECT_EQ(two.At(426, 70), 0u);
  EXPECT_EQ(two.At(470, 77), 0xC0050BF3u);
  Surface one;
  GFDrawModGraph(one.ctx(), true, 0, amounts, &font);
  EXPECT_EQ(one.At(470, 77), 0u);
}
