// The synthesizer's effect set path holds effect 2 at "No Effect" while
// effect 1 is a stereo vocoder-delay (types 54, 55), which take both effects.
#include <gtest/gtest.h>

#include <algorithm>
#include <tuple>

#include "GfCoreTestSupport.h"

namespace {

TEST(GfCoreFxLock, VocoderDelayInEffect1HoldsEffect2AtNoEffect)
{
  for (int type : {54, 55}) {
    SynthRig r;
    CGFSynth& s = r.s();
    ASSERT_TRUE(s.setPerfFxParameter(0, 0, 2, 36));  // effect 2 := parametric equalizer
    EXPECT_EQ(s.getPerfFxParameter(0, 0, 2, 0), 36);
    r.fx.sets.clear();
    ASSERT_TRUE(s.setPerfFxParameter(0, 0, 1, type));
    EXPECT_EQ(s.getPerfFxParameter(0, 0, 1, 0), type);
    EXPECT_EQ(s.getPerfFxParameter(0, 0, 2, 0), 0) << type;
    // The processor was told too: effect 1's type, then effect 2 := 0.
    const auto fx1 = std::find(r.fx.sets.begin(), r.fx.sets.end(), std::make_tuple(2, 0, type));
    const auto fx2 = std::find(r.fx.sets.begin(), r.fx.sets.end(), std::make_tuple(2, 1, 0));
    ASSERT_NE(fx1, r.fx.sets.end());
    ASSERT_NE(fx2, r.fx.sets.end());
    EXPECT_LT(fx1, fx2);
    // Another effect 2 type is held at "No Effect" while the lock lasts.
    s.setPerfFxParameter(0, 0, 2, 12);
    EXPECT_EQ(s.getPerfFxParameter(0, 0, 2, 0), 0);
    EXPECT_EQ(r.fx.GetTargetParameterValue(2, 1), 0);
    // It survives writing and reading back the packed block.
    ASSERT_TRUE(s.writePerformance(0, 0));
    EXPECT_EQ(s.getPerfFxParameter(0, 0, 1, 1), type);
    EXPECT_EQ(s.getPerfFxParameter(0, 0, 2, 1), 0);
    // A type outside the pair frees effect 2 again.
    ASSERT_TRUE(s.setPerfFxParameter(0, 0, 1, 21));
    ASSERT_TRUE(s.setPerfFxParameter(0, 0, 2, 12));
    EXPECT_EQ(s.getPerfFxParameter(0, 0, 2, 0), 12);
  }
}

// The stereo vocoder-delays exist as effect 1 only: asked of effect 2 they
// read as "No Effect", as a stored block does.
TEST(GfCoreFxLock, Effect2CannotHoldAVocoderDelay)
{
  SynthRig r;
  CGFSynth& s = r.s();
  ASSERT_TRUE(s.setPerfFxParameter(0, 0, 2, 7));
  s.setPerfFxParameter(0, 0, 2, 54);
  EXPECT_EQ(s.getPerfFxParameter(0, 0, 2, 0), 0);
  EXPECT_EQ(r.fx.GetTargetParameterValue(2, 1), 0);
}

}  // namespace
