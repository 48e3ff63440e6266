// The engine's tables against the formulas and properties they stand for.
#include <gtest/gtest.h>

#include <complex>

#include "tests/corvane_engine/CzEngineTestUtil.h"

using namespace cztest;

namespace {

// Amplitude of partial k (1..1023) of one 2,048-sample cycle.
double PartialAmplitude(const float* t, int k)
{
  double re = 0.0, im = 0.0;
  for (int i = 0; i < kCzWaveLength; ++i) {
    re += t[i] * std::cos(2.0 * M_PI * k * i / kCzWaveLength);
    im += t[i] * std::sin(2.0 * M_PI * k * i / kCzWaveLength);
  }
  return 2.0 * std::sqrt(re * re + im * im) / kCzWaveLength;
}

}  // namespace

TEST(CzEngineTables, ShapeCurveAndRateTables)
{
  auto e = MakeEngine();
  const CzEngineState& s = e->State();
  EXPECT_FLOAT_EQ(s.shapeCurve[0], 0.00001f);
  EXPECT_NEAR(s.shapeCurve[1], 0.0027, 0.0001);
  EXPECT_EQ(s.shapeCurve[128], 1.0f);
  for (int i = 1; i < kCzSteps; ++i) EXPECT_GT(s.shapeCurve[i], s.shapeCurve[i - 1]) << i;

  const double fs = 44100.0;
  EXPECT_NEAR(s.noteIncrement[69], 440.0 / fs * 2048.0, 1e-4);  // 20.43
  for (int n = 0; n < 128; ++n) {
    const double want = std::fmin(440.0 * std::pow(2.0, (n - 69) / 12.0) / fs * 2048.0, 1024.0);
    EXPECT_NEAR(s.noteIncrement[n], want, want * 1e-6) << n;
  }
  auto slow = MakeEngine(CzEngineBuild::Scalar, 8000.0f);  // from note 108 on held at half a cycle
  EXPECT_FLOAT_EQ(slow->State().noteIncrement[127], 1024.0f);
  EXPECT_FLOAT_EQ(slow->State().noteIncrement[108], 1024.0f);
  EXPECT_LT(slow->State().noteIncrement[107], 1024.0f);
  EXPECT_FLOAT_EQ(s.fineTune[0], 1.0f);
  EXPECT_NEAR(s.fineTune[127], std::pow(2.0, 127.0 / 1536.0), 1e-6);

  // Times and rates at the ends of their ranges.
  EXPECT_NEAR(1.0 / (s.attackTable[128] * fs), 13.001, 1e-3);
  EXPECT_NEAR(1.0 / (s.attackTable[0] * fs), 0.001, 1e-6);
  EXPECT_NEAR(1.0 / (s.decayTable[128] * fs), 10.001, 1e-3);
  EXPECT_NEAR(1.0 / (s.releaseTable[0] * fs), 0.002, 1e-6);
  EXPECT_FLOAT_EQ(s.sustainTable[0], 0.00001f);
  EXPECT_FLOAT_EQ(s.sustainTable[64], 0.5f);
  EXPECT_FLOAT_EQ(s.sustainTable[128], 1.0f);
  EXPECT_NEAR(s.mgRateTable[128] * fs, 50.0, 1e-4);
  EXPECT_NEAR(s.mgRateTable[0] * fs, 0.05, 1e-6);
  EXPECT_NEAR(s.mgDelayTable[128] / fs, 10.0, 1e-5);
  EXPECT_FLOAT_EQ(s.mgDelayTable[0], 0.0f);
  EXPECT_NEAR(s.pwmRateTable[128] * fs / 4.0, 20.0, 1e-4);
  EXPECT_NEAR(s.arpRateTable[0] * fs, 0.4004, 1e-4);
  EXPECT_NEAR(s.arpRateTable[128] * fs, 40.0, 1e-4);
  EXPECT_NEAR(s.fxRateTable[128] * fs, 7.0, 1e-4);
  for (int k = 0; k <= 10; ++k) EXPECT_NEAR(s.attenuatorSteps[k], std::pow(10.0, (k - 5) / 10.0), 1e-6);
  EXPECT_FLOAT_EQ(s.attenuatorSteps[5], 1.0f);
  for (int v = 0; v < 128; ++v) EXPECT_FLOAT_EQ(s.velocityCurve[v], v / 127.0f);
  for (float o : s.analogOffsets) {
    EXPECT_GE(o, -0.5f);
    EXPECT_LE(o, 0.5f);
  }
}

TEST(CzEngineTables, CutoffTablesPutTheLoopAt180DegreesAtTheCutoff)
{
  for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
    auto e = MakeEngine(CzEngineBuild::Scalar, rate);
    const CzEngineState& s = e->State();
    for (int n = 0; n < kCzSteps; ++n) {
      const double f = 523.2511306011972 * std::pow(2.0, (n - 64) / 12.0);
      if (f >= rate / 2) continue;
      const double w = 2.0 * M_PI * f / rate;
      const std::complex<double> zi = std::polar(1.0, -w);  // z^-1
      const double g = s.cutoffTableA[n], a = s.cutoffTableB[n];
      const std::complex<double> h = (1.0 - g) / (1.0 - g * zi);
      // Each one-pole stage is 3 dB down at the cutoff, the four 12 dB.
      EXPECT_NEAR(std::norm(h), 0.5, 2e-4) << "step " << n << " at " << rate;
      // The loop: four stages, the feedback delay, the all-pass.
      const std::complex<double> loop = h * h * h * h * zi * (zi - a) / (1.0 - a * zi);
      EXPECT_NEAR(std::fabs(std::arg(loop)), M_PI, 2e-3) << "step " << n << " at " << rate;
    }
  }
  auto e = MakeEngine();
  const CzEngineState& s = e->State();
  EXPECT_NEAR(s.cutoffTableB[0], -0.0005, 0.0001);
  EXPECT_NEAR(s.cutoffTableB[64], -0.019, 0.001);
  EXPECT_NEAR(s.cutoffTableB[128], -0.996, 0.001);
}

TEST(CzEngineTables, CutoffStepsAboveHalfTheRateUseHalfTheRate)
{
  // At 32 kHz step 124 (16.7 kHz) already lies above 16 kHz.
  auto e = MakeEngine(CzEngineBuild::Scalar, 32000.0f);
  const CzEngineState& s = e->State();
  for (int n = 124; n < kCzSteps; ++n) {
    EXPECT_EQ(s.cutoffTableA[n], s.cutoffTableA[128]) << n;
    EXPECT_EQ(s.cutoffTableB[n], s.cutoffTableB[128]) << n;
  }
  EXPECT_NE(s.cutoffTableA[123], s.cutoffTableA[128]);
}

TEST(CzEngineTables, ResonanceLimit)
{
  auto e = MakeEngine();
  const CzEngineState& s = e->State();
  for (int n = 0; n <= 90; ++n) EXPECT_FLOAT_EQ(s.resonanceLimit[n], 6.0f) << n;
  EXPECT_NEAR(s.resonanceLimit[100], 4.01 + 1.99 * (1.0 - (10.0 / 21) * (10.0 / 21)), 1e-6);
  for (int n = 91; n <= 111; ++n) EXPECT_LT(s.resonanceLimit[n], s.resonanceLimit[n - 1]) << n;
  for (int n = 111; n <= 128; ++n) EXPECT_FLOAT_EQ(s.resonanceLimit[n], 4.01f) << n;
}

TEST(CzEngineTables, WavetablesAreBandLimitedRamps)
{
  const float* saw = CzSawTables();
  const float* sq = CzSquareTables();
  float peak = 0.0f;
  for (int b = 0; b < kCzWaveTables; ++b) {
    const float* t = saw + b * kCzWaveStride;
    EXPECT_EQ(t[kCzWaveLength], t[0]) << b;
    EXPECT_EQ(sq[b * kCzWaveStride + kCzWaveLength], sq[b * kCzWaveStride]) << b;
    for (int i = 0; i < kCzWaveLength; ++i) peak = std::fmax(peak, std::fabs(t[i]));
  }
  EXPECT_EQ(peak, 0.1f);  // the loudest sample of the whole set

  // Note 127 (12.5 kHz) holds its fundamental alone.
  const float* top = saw + 127 * kCzWaveStride;
  EXPECT_GT(PartialAmplitude(top, 1), 0.01);
  for (int k = 2; k < 12; ++k) EXPECT_LT(PartialAmplitude(top, k), 1e-6) << k;

  // Note 0: 1,023 partials at 1/k, no roll-off.
  const float* bottom = saw;
  const double a1 = PartialAmplitude(bottom, 1);
  for (int k : {2, 10, 100, 511, 1023}) EXPECT_NEAR(PartialAmplitude(bottom, k) * k, a1, a1 * 1e-3) << k;

  // A mid note: partials up to 22,050 Hz, tapered near the top.
  const int note = 69;  // 440 Hz: 50 partials below 22,050 Hz
  const float* mid = saw + note * kCzWaveStride;
  const double m1 = PartialAmplitude(mid, 1);
  EXPECT_NEAR(PartialAmplitude(mid, 2) * 2, m1, m1 * 0.01);
  EXPECT_LT(PartialAmplitude(mid, 49) * 49, m1 * 0.6);  // tapered
  EXPECT_LT(PartialAmplitude(mid, 51), 1e-6);             // above the band
  EXPECT_LT(mid[0 + 1], mid[kCzWaveLength / 2]);          // sign of the ramp: falling over the cycle

  // Square n = (saw n - saw n half a cycle later) / 2.
  for (int b : {0, 40, 69, 127}) {
    for (int i = 0; i < kCzWaveLength; i += 37) {
      const float want = (saw[b * kCzWaveStride + i] - saw[b * kCzWaveStride + (i + 1024) % 2048]) * 0.5f;
      EXPECT_EQ(sq[b * kCzWaveStride + i], want);
    }
  }
}

TEST(CzEngineTables, VcaCurveMatchesItsRowsAndShape)
{
  const float* c = CzVcaCurve();
  for (int j = 0; j <= 33; ++j) EXPECT_EQ(c[j], 0.0f) << j;
  for (int j = 34; j <= 42; ++j) EXPECT_NEAR(c[j], 0.001 * (j - 33), 1e-7) << j;
  static const struct {
    int j;
    double v;
  } kRows[] = {{43, 0.009566},  {50, 0.017363},  {60, 0.034214},  {80, 0.073835},  {100, 0.115842}, {125, 0.169568},
               {150, 0.223953}, {175, 0.278710}, {200, 0.333705}, {250, 0.444148}, {300, 0.554969}, {350, 0.666026},
               {400, 0.777245}, {450, 0.888579}, {499, 0.997771}, {500, 1.0}};
  for (const auto& r : kRows) EXPECT_NEAR(c[r.j], r.v, 1e-6) << r.j;
  EXPECT_EQ(c[500], 1.0f);
  EXPECT_EQ(c[501], 0.0f);
  // Convex from the end of the linear part: the step per entry never falls.
  for (int j = 43; j < 500; ++j) EXPECT_GE(c[j + 1] - c[j], (c[j] - c[j - 1]) - 2e-7f) << j;
  EXPECT_NEAR(c[44] - c[43], 0.0006, 0.0002);
  EXPECT_NEAR(c[300] - c[299], 0.00222, 0.00002);
}

TEST(CzEngineTables, SaturationCurveIsTanhOverX)
{
  const float* t = CzVcfSaturation();
  EXPECT_EQ(t[0], 1.0f);
  EXPECT_NEAR(t[500], std::tanh(1.0), 1e-7);
  EXPECT_NEAR(t[2000], std::tanh(4.0) / 4.0, 1e-7);
  EXPECT_EQ(t[2001], 0.0f);
  for (int i = 1; i <= 2000; i += 97) EXPECT_NEAR(t[i], std::tanh(i / 500.0) / (i / 500.0), 1e-7) << i;
}

TEST(CzEngineTables, SampleRateRebuildsTablesAndIsBounded)
{
  auto e = MakeEngine();
  e->SetSampleRate(48000.0f);
  const CzEngineState& s = e->State();
  EXPECT_EQ(e->GetSampleRate(), 48000.0f);
  EXPECT_NEAR(s.noteIncrement[69], 440.0 / 48000.0 * 2048.0, 1e-4);
  EXPECT_NEAR(s.arpGateStep, 10.0 / 48000.0, 1e-9);
  EXPECT_NEAR(s.fadeStep, 1.0 / 960.0, 1e-9);
  EXPECT_NEAR(s.chorusOffset, 0.0042666 * 48000.0, 1e-3);
  EXPECT_NEAR(s.ensembleLeft[8], 20.8 / 48000.0, 1e-9);
  EXPECT_EQ(s.ensembleLeft[11], 0.0f);
  EXPECT_NEAR(s.ensembleLeft[12], 1.08 / 48000.0, 1e-9);

  // The effect lines hold 4,096 samples: the rate stays where they fit.
  e->SetSampleRate(1.0e7f);
  EXPECT_EQ(e->GetSampleRate(), kCzMaxSampleRate);
  EXPECT_LT(s.chorusOffset + s.chorusDepth + 4095.0f, 8192.0f);
  e->SetSampleRate(std::nanf(""));
  EXPECT_EQ(e->GetSampleRate(), kCzMaxSampleRate);
  e->SetSampleRate(100.0f);
  EXPECT_EQ(e->GetSampleRate(), kCzMinSampleRate);
}
