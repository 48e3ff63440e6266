// The types of the second family in both slots and both routings, fed loud
// noise with tones and then silence, in every arithmetic form: every output
// stays finite and within [-1, 1], and the silence that follows stays free
// of denormals.
#include <gtest/gtest.h>

#include <cmath>

#include "GfFxSignalUtil.h"

namespace {

const int kTypes[] = {33, 36, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55};

class GfFxStability : public ::testing::TestWithParam<GFFxForm> {};

TEST_P(GfFxStability, LoudInputStaysBoundedAndSilenceEndsClean)
{
  for (int type : kTypes)
    for (int routing : {kGFFxRoutingParallel, kGFFxRoutingSeries})
      for (int slot = 0; slot < 2; ++slot) {
        if (slot == 1 && (type == 54 || type == 55)) continue;  // FX1 only
        GfFxRig r;
        ASSERT_TRUE(r.created);
        r.fx.ForceForm(GetParam());
        if (routing == kGFFxRoutingSeries) {
          r.fx.SetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcRouting, routing, 0);
          ASSERT_GT(r.BlocksUntil([&] { return r.fx.ActiveRouting() == routing; }), 0);
        }
        r.fx.SetTargetParameterValue(kGFFxTargetProcessor, slot, type, 0);
        // The vocoders' carrier and the compressor's side chain on other buses.
        r.fx.SetTargetParameterValue(slot, 22, 3, 0);
        r.fx.SetTargetParameterValue(slot, 20, type == 49 ? 6 : 2, 0);
        GfFxNoise noise(static_cast<uint32_t>(1000 + type * 4 + slot * 2 + routing));
        for (int n = 0; n < 1500; ++n) {
          for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 32; ++i)
              r.in[c][i] = 0.5f * GfFxSine(1.0, 110.0 * (c + 1) * (1 + n % 7), n * 32 + i) + noise.Next(0.45f);
          r.Block();
          for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 32; ++i) {
              ASSERT_TRUE(std::isfinite(r.out[c][i])) << type << " slot " << slot << " routing " << routing;
              ASSERT_LE(std::fabs(r.out[c][i]), 1.0f) << type << " slot " << slot << " routing " << routing;
            }
        }
        ASSERT_EQ(r.fx.ActiveEffect(slot), r.fx.Instance(slot, type));
        r.Fill(0.0f, 0.0f, 0.0f, 0.0f);
        for (int n = 0; n < 3000; ++n) {
          r.Block();
          for (int c = 0; c < 4; ++c)
            for (int i = 0; i < 32; ++i)
              ASSERT_NE(std::fpclassify(r.out[c][i]), FP_SUBNORMAL) << type << " slot " << slot << " at " << n;
        }
        for (int c = 0; c < 4; ++c) EXPECT_LT(std::fabs(r.out[c][31]), 1e-6f) << type << " slot " << slot;
      }
}

INSTANTIATE_TEST_SUITE_P(GfFx, GfFxStability, ::testing::Values(GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2),
                         GfFxFormName);

}  // namespace
