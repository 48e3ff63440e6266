// The effect stage: chorus and phase delays and their modulation rate and
// depth measured from the output, the ensemble taps, stereo spread, the
// crossfade at a mode change and the delay lines.
#include <gtest/gtest.h>

#include "corvane/engine/CzEngineControl.h"
#include "tests/corvane_engine/CzEngineTestUtil.h"

using namespace cztest;

namespace {

struct FxLane {
  explicit FxLane(CzEngineBuild build = CzEngineBuild::Scalar) : engine(MakeEngine(build)), s(engine->State())
  {
    s.crossfadeGain = 1.0f;  // no fade in progress
  }
  void Mode(CzStage routine)
  {
    s.fxStage = s.fxSelected = routine;
    s.crossfadeGain = 1.0f;
    s.crossfadePending = false;
  }
  void Param(int index, float v) { engine->SetParameter(0, index, v); }
  // The smoothed values the effect reads, set as if settled.
  void Speed(float v)
  {
    Param(ENG_FX_SPEED, v);
    s.smoothed[kCzSmFxDepth] = s.smoothInput[kCzSmFxDepth] * 100.0f;
  }
  void Spread(float v) { s.smoothed[kCzSmFxSpread] = v * v + 1.0f; }
  // Half a second of silence: the corner smoothers leave their reset value.
  void Warm()
  {
    for (int i = 0; i < 22050; ++i) Run(0.0f, 0.0f);
  }
  void Run(float left, float right)
  {
    s.mixLeft = left;
    s.mixRight = right;
    s.fxStage(s);
  }
  std::unique_ptr<CCorvaneEngine> engine;
  CzEngineState& s;
};

// Delays (in samples) of the wet copy of impulses fed every `spacing`
// samples, found between `from` and `to` samples after each impulse from the
// two largest neighbouring samples.
std::vector<double> WetDelays(FxLane& f, int spacing, int count, int from, int to, bool left = true)
{
  std::vector<double> delays;
  std::vector<float> y(spacing);
  for (int n = 0; n < count; ++n) {
    for (int i = 0; i < spacing; ++i) {
      const float x = i == 0 ? 0.01f : 0.0f;
      f.Run(x, x);
      y[i] = left ? f.s.fxOutLeft : f.s.fxOutRight;
    }
    int k = from;
    for (int i = from; i < to; ++i)
      if (y[i] + y[i + 1] > y[k] + y[k + 1]) k = i;
    // Measured against the slowly moving tail just before the pair.
    const double base = y[k - 1] < 0.0 ? y[k - 1] : 0.0;
    const double a = y[k] - base, b = y[k + 1] - base;
    delays.push_back(k + b / (a + b));
  }
  return delays;
}

double Min(const std::vector<double>& v) { return *std::min_element(v.begin(), v.end()); }
double Max(const std::vector<double>& v) { return *std::max_element(v.begin(), v.end()); }

// Full cycles of a slowly moving sequence: rises from its lower quarter to
// its upper quarter.
int Cycles(const std::vector<double>& v)
{
  const double lo = Min(v) + 0.25 * (Max(v) - Min(v)), hi = Max(v) - 0.25 * (Max(v) - Min(v));
  int n = 0;
  bool low = false;
  for (double x : v) {
    if (x < lo) low = true;
    if (low && x > hi) {
      ++n;
      low = false;
    }
  }
  return n;
}

}  // namespace

TEST(CzEngineFx, PhaseDelaySweepsOnceEveryEightSecondsAtTheSlowestSpeed)
{
  FxLane f;
  f.Mode(CzFxPhase);
  f.Speed(0.0f);
  f.Spread(0.0f);
  f.Warm();
  const std::vector<double> d = WetDelays(f, 500, 88 * 16 + 10, 30, 100);  // 16 s
  const double fs = 44100.0;
  EXPECT_NEAR(Min(d), 0.001024 * fs, 0.3);  // 1.02 ms
  EXPECT_NEAR(Max(d), (0.001024 + 0.0008192) * fs, 0.3);  // 1.84 ms
  EXPECT_EQ(Cycles(d), 2);
}

TEST(CzEngineFx, ChorusDelayDepthAndModulationRate)
{
  const double fs = 44100.0;
  FxLane slow;
  slow.Mode(CzFxChorus);
  slow.Speed(0.0f);
  slow.Spread(0.0f);
  slow.Warm();
  const std::vector<double> d = WetDelays(slow, 500, 88 * 8 + 10, 150, 260);
  EXPECT_NEAR(Min(d), 0.0042666 * fs, 0.5);                // 4.27 ms
  EXPECT_NEAR(Max(d), (0.0042666 + 0.0008534) * fs, 0.5);  // 5.12 ms

  // FX SPEED 1: 7 Hz, the triangle's corners rounded off by a 3.4 Hz pole.
  FxLane fast;
  fast.Mode(CzFxChorus);
  fast.Speed(1.0f);
  fast.Spread(0.0f);
  fast.Warm();
  const std::vector<double> e = WetDelays(fast, 300, 147 * 2, 150, 260);  // 2 s
  EXPECT_NEAR(Cycles(e), 14, 1);
  EXPECT_GT(Max(e) - Min(e), 4.0);
  EXPECT_LT(Max(e) - Min(e), 0.0008534 * fs);
}

TEST(CzEngineFx, ChorusRemovesDcAndPhaseKeepsIt)
{
  FxLane c;
  c.Mode(CzFxChorus);
  for (int i = 0; i < 44100; ++i) c.Run(0.5f, 0.5f);
  EXPECT_LT(std::fabs(c.s.fxOutLeft), 1e-3f);
  EXPECT_LT(std::fabs(c.s.fxOutRight), 1e-3f);
  FxLane p;
  p.Mode(CzFxPhase);
  for (int i = 0; i < 4410; ++i) p.Run(0.5f, 0.5f);
  EXPECT_FLOAT_EQ(p.s.fxOutLeft, CzSoftClip(1.0f * 0.75f * 0.66666f));
}

TEST(CzEngineFx, SpreadMovesTheRightSideHalfACycle)
{
  for (CzStage mode : {CzFxChorus, CzFxPhase}) {
    FxLane mono;
    mono.Mode(mode);
    mono.Speed(0.7f);
    mono.Spread(0.0f);
    for (int i = 0; i < 20000; ++i) {
      const float x = static_cast<float>(std::sin(i * 0.05)) * 0.3f;
      mono.Run(x, x);
      ASSERT_EQ(mono.s.fxOutLeft, mono.s.fxOutRight) << i;
    }
    FxLane wide;
    wide.Mode(mode);
    wide.Speed(0.0f);
    wide.Spread(1.0f);
    for (int i = 0; i < 1000; ++i) wide.Run(0.0f, 0.0f);
    float r = wide.s.fxPhaseLeft - 0.5f;
    if (r < 0.0f) r += 1.0f;
    EXPECT_FLOAT_EQ(wide.s.fxPhaseRight, r);
  }
  // Phase at the slowest speed: the right delay runs the other way (after
  // the corner smoothers have left their reset value).
  FxLane f;
  f.Mode(CzFxPhase);
  f.Speed(0.0f);
  f.Spread(1.0f);
  f.Warm();
  const std::vector<double> left = WetDelays(f, 500, 20, 30, 100, true);
  FxLane g;
  g.Mode(CzFxPhase);
  g.Speed(0.0f);
  g.Spread(1.0f);
  g.Warm();
  const std::vector<double> right = WetDelays(g, 500, 20, 30, 100, false);
  EXPECT_LT(left.back(), left.front());   // from the top down
  EXPECT_GT(right.back(), right.front());  // from the bottom up
}

TEST(CzEngineFx, EnsembleTapsRunAtTheirRatesAndSpread)
{
  for (CzEngineBuild build : {CzEngineBuild::Scalar, CzEngineBuild::Sse}) {
    FxLane f(build);
    f.Mode(f.s.fxRoutines[kCzFxEnsemble]);
    f.Speed(0.5f);
    f.Spread(1.0f);
    const float fast0 = f.s.ensembleLeft[0], slow0 = f.s.ensembleLeft[4];
    EXPECT_FLOAT_EQ(fast0, 2.0f / 3.0f);
    EXPECT_FLOAT_EQ(f.s.ensembleLeft[1], -2.0f / 3.0f);
    EXPECT_FLOAT_EQ(f.s.ensembleLeft[2], -2.0f);
    int fastWraps = 0;
    for (int i = 0; i < 44100; ++i) {
      const float before = f.s.ensembleLeft[0];
      f.Run(0.1f, 0.1f);
      if (f.s.ensembleLeft[0] < before) ++fastWraps;
    }
    // 5.2 Hz over a range of 4 per cycle; the slow taps at 0.27 Hz.
    EXPECT_EQ(fastWraps, 5);
    double advanced = f.s.ensembleLeft[0] + 4.0 * fastWraps - fast0;
    EXPECT_NEAR(advanced, 20.8, 0.02);
    EXPECT_NEAR(f.s.ensembleLeft[4] - slow0, 1.08, 0.005);  // single-precision steps
    // Right phases: 2/3 of a unit ahead at full spread.
    for (int j = 0; j < 3; ++j) {
      float r = f.s.ensembleLeft[j] + 0.666667f;
      if (r >= 2.0f) r -= 4.0f;
      EXPECT_FLOAT_EQ(f.s.ensembleRight[j], r) << j;
    }
    // A constant input: three taps of it.
    EXPECT_FLOAT_EQ(f.s.fxOutLeft, CzSoftClip(CzFlush(0.3f * 0.66666f) * 0.66666f));
  }
}

TEST(CzEngineFx, EnsembleDepthFollowsFxSpeed)
{
  // The shape runs 0..2, so a tap reads up to 1.08 x the depth back.
  FxLane f;
  f.Speed(1.0f);
  EXPECT_NEAR(f.s.smoothed[kCzSmFxDepth], 0.0064 * 44100.0, 0.01);
  f.Speed(0.0f);
  EXPECT_NEAR(f.s.smoothed[kCzSmFxDepth], 0.0016 * 44100.0, 0.01);
  EXPECT_NEAR(CzEnsembleShape(0.0f), 0.0, 1e-4);
  EXPECT_NEAR(CzEnsembleShape(2.0f), 2.0, 1e-3);
  EXPECT_NEAR(CzEnsembleShape(1.0f), 1.0, 1e-3);
  EXPECT_NEAR(CzEnsembleShape(0.5f), 1.0 - std::sin(M_PI / 4.0), 2e-3);
}

TEST(CzEngineFx, ModeChangeFadesOutSwitchesAtZeroAndFadesIn)
{
  for (bool same : {false, true}) {
    FxLane f;
    f.Mode(CzFxOff);
    f.Param(ENG_FX_MODE, same ? 0.0f : 0.6f);  // phase, or off again
    const float off = CzSoftClip(0.66666f * 0.3f);
    const float next = same ? off : CzSoftClip(CzFlush(0.6f * 0.75f) * 0.66666f);
    std::vector<float> out;
    for (int i = 0; i < 2000; ++i) {
      f.Run(0.3f, 0.3f);
      out.push_back(f.s.fxOutLeft);
    }
    EXPECT_NEAR(out[0], off, 1e-6);
    EXPECT_NEAR(out[441], off * 0.25f, off * 0.01f);  // half way down: gain squared
    EXPECT_LT(out[881], off * 1e-5f);
    EXPECT_EQ(f.s.fxStage, same ? CzFxOff : CzFxPhase);
    EXPECT_NEAR(out[882 + 441], next * 0.25f, next * 0.01f);
    EXPECT_NEAR(out[1999], next, 1e-6);
    EXPECT_EQ(f.s.crossfadeGain, 1.0f);
  }
}

TEST(CzEngineFx, DelayLinesWrapWithAGuardCopy)
{
  FxLane f;
  f.Mode(CzFxOff);
  for (int i = 0; i < 5000; ++i) {
    f.Run(static_cast<float>(i), -static_cast<float>(i));
    ASSERT_EQ(f.s.fxLineLeft[4096], f.s.fxLineLeft[0]);
    ASSERT_EQ(f.s.fxLineRight[4096], f.s.fxLineRight[0]);
  }
  EXPECT_EQ(f.s.fxWriteLeft, (4096 - 5000 % 4096) % 4096);
  EXPECT_EQ(f.s.fxWriteRight, f.s.fxWriteLeft);
  // The element at (position + d) holds the input of d samples ago.
  for (int d = 1; d < 4096; d += 511)
    EXPECT_EQ(f.s.fxLineLeft[(f.s.fxWriteLeft + d) % 4096], static_cast<float>(5000 - d)) << d;
  // Reading between the last element and the first interpolates through the guard.
  EXPECT_FLOAT_EQ(CzFxRead(f.s.fxLineLeft, 4095.5f), 0.5f * (f.s.fxLineLeft[4095] + f.s.fxLineLeft[0]));
  EXPECT_FLOAT_EQ(CzFxRead(f.s.fxLineLeft, 4096.0f + 10.25f), CzFxRead(f.s.fxLineLeft, 10.25f));
}

TEST(CzEngineFx, TailsRingOnWithNoVoiceSounding)
{
  auto e = MakeEngine(CzEngineBuild::Sse2);
  PlainSound(*e);
  e->SetParameter(0, ENG_FX_MODE, 0.3f);  // chorus
  e->SetParameter(0, ENG_EG_RELEASE, 0.0f);
  Settle(*e, 8000);
  e->QueueNote(0, 60, 100);
  Render(*e, 4410);
  e->QueueNoteOff(0, 60, 0);
  // Render until the voice is gone, then the wet copy still arrives.
  int n = 0;
  while (e->State().activeVoices > 0 && n < 44100) {
    Render(*e, 1, 1);
    ++n;
  }
  ASSERT_EQ(e->State().activeVoices, 0);
  const Stereo tail = Render(*e, 400);
  EXPECT_GT(Peak(tail.left, 100, 300), 1e-4);
  const Stereo later = Render(*e, 44100);
  EXPECT_LT(Peak(later.left, 40000), 1e-4);
}
