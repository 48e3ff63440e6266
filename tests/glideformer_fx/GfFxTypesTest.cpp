// The type table, creation in both slots, and every built type fed noise and
// silence through the processor.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <set>
#include <string>

#include "GfFxTestUtil.h"
#include "glideformer/fx/GFFxNoEffect.h"

// What silence may leave at an output. The distortion's shaper answers a zero
// input with a small constant (its own tests pin it down); at full "Level"
// and +12 dB it stays below 1e-4.
static float SilenceBound(int type)
{
  const bool shaper = type == 29 || type == 30 || type == 43 || type == 44;
  return shaper ? 1e-4f : 1e-6f;
}

// Blocks of silence within which the tail of a type at its default settings
// must have died away: 20 s unless the type rings longer (the reverbs ring
// for seconds; each figure is the longest measured over both slots and the
// three forms, with half as much again for margin).
static int TailLimit(int type)
{
  static const std::map<int, int> kLongTails = {
      {39, 56000},  // Delay/hall at its default Decay 99
  };
  const auto it = kLongTails.find(type);
  return it == kLongTails.end() ? 20000 : it->second;
}

TEST(GfFxTypes, NamesAndEveryAlgorithm)
{
  std::set<std::string> names;
  for (int t = 0; t < kGFFxTypeCount; ++t) names.insert(GFFxTypeName(t));
  EXPECT_EQ(names.size(), 56u);
  EXPECT_STREQ(GFFxTypeName(0), "No Effect");
  EXPECT_STREQ(GFFxTypeName(6), "Live Stage");
  EXPECT_STREQ(GFFxTypeName(47), "PitchShifter");
  EXPECT_STREQ(GFFxTypeName(55), "Stereo vocoder - delay 2");
  EXPECT_STREQ(GFFxTypeName(56), "");
  for (int t = 0; t < kGFFxTypeCount; ++t) EXPECT_TRUE(GFFxTypeImplemented(t)) << "type " << t;
}

// No slot runs a stand-in: No Effect sits only at type 0 and, in the second
// slot, in the places of the two vocoder-delays that exist in the first only.
TEST(GfFxTypes, BothSlotsHoldEveryTypeAndNoStandIns)
{
  GfFxRig r;
  ASSERT_TRUE(r.created);
  for (int s = 0; s < 2; ++s)
    for (int t = 0; t < kGFFxTypeCount; ++t) {
      CGFFxAlgorithm* fx = r.fx.Instance(s, t);
      ASSERT_NE(fx, nullptr);
      const bool vocoderInFx2 = s == 1 && (t == 54 || t == 55);
      if (vocoderInFx2 || t == 0)
        EXPECT_NE(dynamic_cast<CGFFxNoEffect*>(fx), nullptr) << s << " " << t;
      else
        EXPECT_EQ(dynamic_cast<CGFFxNoEffect*>(fx), nullptr) << s << " " << t;
    }
}

class GfFxEveryType : public ::testing::TestWithParam<GFFxForm> {};

TEST_P(GfFxEveryType, NoiseStaysFiniteAndSilenceStaysSilent)
{
  for (int slot = 0; slot < 2; ++slot)
    for (int type = 0; type < kGFFxTypeCount; ++type) {
      GfFxRig r;
      ASSERT_TRUE(r.created);
      r.fx.ForceForm(GetParam());
      r.fx.SetTargetParameterValue(kGFFxTargetProcessor, slot, type, 0);
      r.fx.SetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcMix3Level, 6, 0);
      GfFxNoise noise(static_cast<uint32_t>(type * 7 + slot));
      for (int c = 0; c < 4; ++c)
        for (float& v : r.in[c]) v = noise.Next(0.9f);
      for (int n = 0; n < 200; ++n) {
        r.Block();
        for (int c = 0; c < 4; ++c)
          for (int i = 0; i < 32; ++i) {
            ASSERT_TRUE(std::isfinite(r.out[c][i])) << type << " slot " << slot;
            ASSERT_LE(std::fabs(r.out[c][i]), 1.0f) << type << " slot " << slot;
          }
      }
      ASSERT_EQ(r.fx.ActiveEffect(slot), r.fx.Instance(slot, type));
      // The tail: echoes fed back at their default settings take up to a
      // few seconds to die away (the reverbs longer). Silent means silent for
      // longer than the longest delay line (1 s), so that no echo is still on
      // its way, within the type's limit.
      r.Fill(0.0f, 0.0f, 0.0f, 0.0f);
      constexpr int kQuietBlocks = 1100;
      int quiet = 0;
      int blocks = 0;
      for (; blocks < TailLimit(type) + kQuietBlocks && quiet < kQuietBlocks; ++blocks) {
        r.Block();
        float peak = 0.0f;
        for (int c = 0; c < 4; ++c)
          for (int i = 0; i < 32; ++i) {
            ASSERT_TRUE(std::isfinite(r.out[c][i])) << type << " slot " << slot;
            ASSERT_NE(std::fpclassify(r.out[c][i]), FP_SUBNORMAL) << type << " slot " << slot;
            peak = std::fmax(peak, std::fabs(r.out[c][i]));
          }
        quiet = peak < SilenceBound(type) ? quiet + 1 : 0;
      }
      ASSERT_EQ(quiet, kQuietBlocks) << type << " slot " << slot << " still sounding after " << blocks << " blocks";
    }
}

// The three adding operations add exactly what the replacing ones write, on
// twins of every built type driven alike, in and out buffers apart. The
// channel arrays hold the four buses A..D as the processor's do (the
// compressor and the vocoders read them all); the pair is 0, 1.
TEST_P(GfFxEveryType, AddingAddsWhatReplacingWrites)
{
  for (int type = 0; type < kGFFxTypeCount; ++type) {
    auto replacing = GfFxMake(type), adding = GfFxMake(type);
    ASSERT_NE(replacing, nullptr);
    ASSERT_NE(adding, nullptr);
    GfFxNoise noise(static_cast<uint32_t>(type));
    std::vector<float> in[4], outR[4], outA[4];
    for (int c = 0; c < 4; ++c) {
      in[c].assign(32, 0.0f);
      outR[c].assign(32, 0.0f);
      outA[c].assign(32, 0.0f);
    }
    for (int n = 0; n < 300; ++n) {
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 32; ++i) {
          in[c][i] = noise.Next(0.5f);
          outA[c][i] = noise.Next(0.25f);
        }
      for (int c = 2; c < 4; ++c)
        for (int i = 0; i < 32; ++i) in[c][i] = noise.Next(0.5f);
      const std::vector<float> before[2] = {outA[0], outA[1]};
      std::vector<float> inR[4] = {in[0], in[1], in[2], in[3]}, inA[4] = {in[0], in[1], in[2], in[3]};
      float* ir[4] = {inR[0].data(), inR[1].data(), inR[2].data(), inR[3].data()};
      float* ia[4] = {inA[0].data(), inA[1].data(), inA[2].data(), inA[3].data()};
      float* oR[4] = {outR[0].data(), outR[1].data(), outR[2].data(), outR[3].data()};
      float* oA[4] = {outA[0].data(), outA[1].data(), outA[2].data(), outA[3].data()};
      replacing->Run(GetParam(), false, ir, oR, 32, 0);
      adding->Run(GetParam(), true, ia, oA, 32, 0);
      replacing->FinishBlock();
      adding->FinishBlock();
      // The sum is formed the way the effect forms it, rounding toward zero.
      float expected[2][32];
      {
        PlatFpModeGuard guard(GfFxModeOf(GetParam()));
        for (int c = 0; c < 2; ++c)
          for (int i = 0; i < 32; ++i) expected[c][i] = before[c][i] + outR[c][i];
      }
      for (int c = 0; c < 2; ++c)
        for (int i = 0; i < 32; ++i)
          ASSERT_EQ(outA[c][i], expected[c][i]) << "type " << type << " block " << n << " frame " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(GfFx, GfFxEveryType, ::testing::Values(GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2), GfFxFormName);
