// What every type of the reverb family shares: the dry signal alone at a wet
// level of 0, nothing left after a reset, and the gated types keyed open in
// both slots of the processor under noise and then silence.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "GfFxReverbTestUtil.h"
#include "glideformer/fx/GFFxGateRev.h"
#include "glideformer/fx/GFFxTypes.h"

namespace {

float DryOnly(GFFxForm form, float x)
{
  PlatFpModeGuard mode(GfFxModeOf(form));
  const float v = GFFxClip(x * kGFFxUpper, -1.0f, 1.0f);
  return form == GFFxForm::X87 ? GFFxBias<GFFxFormX87>(v) : form == GFFxForm::SSE ? GFFxBias<GFFxFormSSE>(v) : v;
}

bool IsDelayReverb(int type) { return type == 39 || type == 40; }

class GfFxReverbFamily : public ::testing::TestWithParam<GFFxForm> {};

TEST_P(GfFxReverbFamily, WetZeroLeavesTheDryInputAlone)
{
  for (int type : kGfFxReverbFamily) {
    // The common Dry/Wet at 0; the delay plus reverb types also with their
    // own two mixes at "DRY" instead.
    for (int variant = 0; variant < (IsDelayReverb(type) ? 2 : 1); ++variant) {
      auto fx = GfFxMake(type);
      ASSERT_TRUE(fx) << type;
      if (variant == 0) {
        GfFxSet(fx.get(), kGFFxParamDryWet, 0);
      } else {
        GfFxSet(fx.get(), 20, 1);
        GfFxSet(fx.get(), 23, 0);
      }
      if (type == 13 || type == 14) GfFxSet(fx.get(), 23, 0);  // the gate open
      const GfFxStereo in = GfFxNoiseSignal(12000, 0.9f, static_cast<uint32_t>(type));
      const GfFxStereo out = GfFxRun(fx.get(), GetParam(), in);
      for (size_t i = 0; i < in.size(); ++i) {
        ASSERT_EQ(out.l[i], DryOnly(GetParam(), in.l[i])) << "type " << type << " frame " << i;
        ASSERT_EQ(out.r[i], DryOnly(GetParam(), in.r[i])) << "type " << type << " frame " << i;
      }
    }
  }
}

TEST_P(GfFxReverbFamily, AddingFormsAddWhatReplacingFormsWrite)
{
  for (int type : kGfFxReverbFamily) {
    auto a = GfFxMake(type);
    auto b = GfFxMake(type);
    for (CGFFxAlgorithm* fx : {a.get(), b.get()}) {
      GfFxSet(fx, kGFFxParamDryWet, 60);
      if (type == 13 || type == 14) GfFxSet(fx, 23, 0);
    }
    const GfFxStereo in = GfFxNoiseSignal(32 * 300, 0.5f, 31u);
    const GfFxStereo before = GfFxNoiseSignal(in.size(), 0.25f, 32u);
    GfFxStereo inA = in, inB = in, written(in.size()), added = before;
    for (size_t i = 0; i < in.size(); i += 32) {
      float* pa[2] = {inA.l.data() + i, inA.r.data() + i};
      float* pb[2] = {inB.l.data() + i, inB.r.data() + i};
      float* ow[2] = {written.l.data() + i, written.r.data() + i};
      float* oa[2] = {added.l.data() + i, added.r.data() + i};
      a->Run(GetParam(), false, pa, ow, 32, 0);
      a->FinishBlock();
      b->Run(GetParam(), true, pb, oa, 32, 0);
      b->FinishBlock();
    }
    PlatFpModeGuard mode(GfFxModeOf(GetParam()));
    for (size_t i = 0; i < in.size(); ++i) {
      ASSERT_EQ(added.l[i], before.l[i] + written.l[i]) << "type " << type << " frame " << i;
      ASSERT_EQ(added.r[i], before.r[i] + written.r[i]) << "type " << type << " frame " << i;
    }
  }
}

TEST_P(GfFxReverbFamily, TinyInputsAreFlushedInTheCallersBufferByTheFormsThatFlush)
{
  for (int type : kGfFxReverbFamily) {
    auto fx = GfFxMake(type);
    GfFxStereo in(64), out(64);
    for (size_t i = 0; i < 64; ++i) in.l[i] = in.r[i] = (i & 1) ? 1e-10f : -3e-10f;
    in.l[5] = 0.25f;  // a normal value stays
    float* inP[2] = {in.l.data(), in.r.data()};
    float* outP[2] = {out.l.data(), out.r.data()};
    fx->Run(GetParam(), false, inP, outP, 64, 0);
    const bool flushes = GetParam() != GFFxForm::SSE2;
    for (size_t i = 0; i < 64; ++i) {
      const float want = i == 5 ? 0.25f : flushes ? 0.0f : ((i & 1) ? 1e-10f : -3e-10f);
      ASSERT_EQ(in.l[i], want) << "type " << type << " frame " << i;
      ASSERT_EQ(in.r[i], flushes ? 0.0f : ((i & 1) ? 1e-10f : -3e-10f)) << "type " << type << " frame " << i;
    }
  }
}

TEST_P(GfFxReverbFamily, ResetLeavesNothingToHear)
{
  for (int type : kGfFxReverbFamily) {
    auto fx = GfFxMake(type);
    GfFxSet(fx.get(), kGFFxParamDryWet, 100);
    if (type == 13 || type == 14) GfFxSet(fx.get(), 23, 0);
    GfFxRun(fx.get(), GetParam(), GfFxNoiseSignal(20000, 0.9f, 77u));
    fx->Reset();
    const GfFxStereo out = GfFxRun(fx.get(), GetParam(), GfFxStereo(20000));
    EXPECT_EQ(GfFxPeak(out), 0.0) << "type " << type;
  }
}

TEST_P(GfFxReverbFamily, GatesKeyedOpenInBothSlotsStayBoundedAndFallSilent)
{
  for (int slot = 0; slot < 2; ++slot)
    for (int type : {13, 14}) {
      GfFxRig r;
      ASSERT_TRUE(r.created);
      r.fx.ForceForm(GetParam());
      r.fx.SetTargetParameterValue(kGFFxTargetProcessor, slot, type, 0);
      r.Settle(4);
      ASSERT_EQ(r.fx.ActiveEffect(slot), r.fx.Instance(slot, type));
      r.fx.SetTargetParameterValue(slot, 23, 0, 0);  // Threshold 0: always open
      r.fx.SetTargetParameterValue(slot, kGFFxParamDryWet, 100, 0);
      GfFxNoise noise(static_cast<uint32_t>(type + 10 * slot));
      for (int n = 0; n < 300; ++n) {
        for (int c = 0; c < 4; ++c)
          for (int i = 0; i < 32; ++i) r.in[c][i] = noise.Next(0.9f);
        r.Block();
        for (int c = 0; c < 4; ++c)
          for (int i = 0; i < 32; ++i) {
            ASSERT_TRUE(std::isfinite(r.out[c][i]));
            if (c < 2) {
              ASSERT_LE(std::fabs(r.out[c][i]), 1.0f);
            }
          }
      }
      const CGFFxGateRev* gate = dynamic_cast<const CGFFxGateRev*>(r.fx.ActiveEffect(slot));
      ASSERT_NE(gate, nullptr);
      EXPECT_GT(gate->State()->env, 0.49f);  // open all along
      r.Fill(0.0f, 0.0f, 0.0f, 0.0f);
      r.Settle(1500);
      for (int n = 0; n < 20; ++n) {
        r.Block();
        for (int c = 0; c < 4; ++c)
          for (int i = 0; i < 32; ++i) {
            ASSERT_LT(std::fabs(r.out[c][i]), 1e-6f) << type << " slot " << slot;
            ASSERT_NE(std::fpclassify(r.out[c][i]), FP_SUBNORMAL);
          }
      }
    }
}

INSTANTIATE_TEST_SUITE_P(GfFx, GfFxReverbFamily, ::testing::Values(GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2),
                         GfFxFormName);

}  // namespace
