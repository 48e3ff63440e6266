#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "paramvalues/ParamValues.h"
#include "glideformer/fx/GFShelf.h"
#include "glideformer/core/GFRecords.h"

TEST(GfCoreNumeric, StepConversions)
{
  struct Case { float x; int count, offset, step, index; };
  const Case cases[] = {
      {1.0f, 101, 0, 100, 100}, {0.999f, 101, 0, 100, 100}, {0.0f, 15, 0, 0, 0},
      {-0.5f, 15, 3, 3, 3},     {0.5f, 11, -5, 0, -5 + 5},  {2.0f, 4, 1, 4, 4},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GFNormalToStep(c.x, c.count, c.offset), c.step) << c.x << " " << c.count;
    EXPECT_EQ(GFNormalToIndex(c.x, c.count, c.offset), c.index) << c.x << " " << c.count;
  }
  EXPECT_FLOAT_EQ(GFStepToNormal(5, 11, 0), 0.5f);
  EXPECT_FLOAT_EQ(GFStepToNormal(-3, 11, 0), 0.0f);
  EXPECT_FLOAT_EQ(GFStepToNormal(11, 11, 0), 1.0f);
  EXPECT_FLOAT_EQ(GFNormalize(5.0f, 0.0f, 10.0f), 0.5f);
  // Every step survives the round trip through the normalized value.
  for (int v = -24; v <= 24; ++v)
    EXPECT_EQ(GFNormalToStep(GFStepToNormal(v, 49, -24), 49, -24), v);
}

TEST(GfCoreNumeric, ShelfCoefficientsFollowTheFormula)
{
  const double K = 1.0343434810638428;
  for (int g = -12; g <= 12; ++g) {
    for (int f : {0, 17, 29}) {
      const double F = GFShelfCorner(f), G = GFShelfGain(g);
      float b, c, d;
      GFLowShelfCoefs(&b, &c, &d, g, f);
      const double P = G * (1 + F), Q = 1 - F, D = Q + P;
      auto lim = [](double v) { return std::fmin(0.998046875, std::fmax(-0.998046875, v)); };
      if (g >= 0) {
        EXPECT_NEAR(b, lim(K * (P - Q) / D), 1e-6);
        EXPECT_NEAR(c, lim(F), 1e-6);
        EXPECT_NEAR(d, lim(1 / D - 1), 1e-6);
      } else {
        EXPECT_NEAR(b, lim(K * F), 1e-6);
        EXPECT_NEAR(c, lim((P - Q) / D), 1e-6);
        EXPECT_NEAR(d, lim(D / 4 - 1), 1e-6);
      }
      for (float v : {b, c, d}) EXPECT_LE(std::fabs(v), 0.998046875f);
      GFHighShelfCoefs(&b, &c, &d, g, f);
      for (float v : {b, c, d}) EXPECT_LE(std::fabs(v), 0.998046875f);
    }
  }
  EXPECT_FLOAT_EQ(GFShelfGain(0), 32767.0f / 32768.0f);
  EXPECT_FLOAT_EQ(GFShelfCorner(29), 16383.0f / 16384.0f);
  EXPECT_NEAR(GFShelfCorner(0), -0.995972, 1e-6);
}

TEST(GfCoreRecords, BankCodeTable)
{
  for (int bank = 0; bank < kGFBankCount; ++bank) {
    int code, group;
    GFEncodeBankCode(bank, &code, &group);
    EXPECT_EQ(GFDecodeBankCode(code, group), bank);
  }
  EXPECT_EQ(GFDecodeBankCode(3, 0), 10);
  EXPECT_EQ(GFDecodeBankCode(0, 3), -1);
  EXPECT_EQ(GFDecodeBankCode(4, 0), -1);
  int code, group;
  GFEncodeBankCode(11, &code, &group);
  EXPECT_EQ(code, 3);
  EXPECT_EQ(group, 0);
}

TEST(GfCoreRecords, WaveNumberEncodings)
{
  GFOscillator o{};
  for (int w : {0, 31, 32, 396, 397, 515}) {
    GFSetOscWaveNumber(o, w);
    EXPECT_EQ(GFOscWaveNumber(o), w);
  }
  GFSetBE16(o.waveLow, 396);
  o.waveHigh = 119;
  EXPECT_EQ(GFOscWaveNumber(o), 515);

  GFWaveSeqStep s{};
  s.semi = 96;
  GFSetBE16(s.wave, 150);
  EXPECT_EQ(GFStepSemitone(s), 24);
  EXPECT_EQ(GFStepWaveNumber(s), 515);
  s.semi = 80;
  GFSetStepSemitone(s, -3);
  EXPECT_EQ(s.semi, 69);
  GFWaveSeqStep t{};
  GFSetStepWaveBank(t, 2);
  t.semi = -5;
  for (int w : {32, 364, 365, 515, 40}) {
    GFSetStepWaveNumber(t, w);
    EXPECT_EQ(GFStepWaveNumber(t), w);
    EXPECT_EQ(GFStepSemitone(t), -5);
    EXPECT_EQ(GFStepWaveBank(t), 2);
  }
}

TEST(GfCoreRecords, DerivedMixEnvelopeAndLfoFade)
{
  GFPatch p{};
  p.pointX[0] = 255;
  p.pointX[1] = 0;
  p.times[0] = 9;
  GFUpdateMixEnvSegment(p, 1);
  EXPECT_EQ(GFGetBE16(p.timeWords[0]), 10);
  EXPECT_EQ(GFGetBE16(p.timeWords[5]), 10);
  EXPECT_EQ(GFGetBE32s(p.xSlope[0]), -static_cast<int32_t>((255u << 24) / 10u));
  EXPECT_EQ(GFGetBE32(p.ySlope[0]), 0u);
  p.times[3] = 250;  // out of the table: clamped, no read outside it
  GFUpdateMixEnvSegment(p, 4);
  EXPECT_EQ(GFGetBE16(p.timeWords[6]), 700);

  GFOscillator o{};
  o.lfo1.initAmt = 127;
  GFUpdateLfoFade(o, 0);
  EXPECT_EQ(GFGetBE32(o.lfo1FadeInc), 0x7FFFFFu);
  o.lfo2.initAmt = 100;
  o.lfo2.fadeIn = 86;  // table value 110
  GFUpdateLfoFade(o, 1);
  EXPECT_EQ(GFGetBE32s(o.lfo2FadeInc), 100 * 0x7FFFFF / (127 * 110));
  EXPECT_EQ(GFTimeTableValue(0), 1);
  EXPECT_EQ(GFTimeTableValue(80), 81);
  EXPECT_EQ(GFTimeTableValue(81), 83);
  EXPECT_EQ(GFTimeTableValue(99), 700);
}
