// Host requests at odd moments and with values no host should send: the
// plug-in keeps to its ranges, changes nothing it should not, and keeps
// rendering finite audio.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <limits>
#include <vector>

#include "corvane/engine/CzEngineState.h"
#include "tests/corvane_plugin/CzPluginFixture.h"

using cztest::Instance;

namespace {

// Renders `blocks` blocks of `frames`; false when a sample is not finite.
bool RendersFinite(Instance& in, int blocks, int frames)
{
  std::vector<float> l(static_cast<size_t>(frames)), r(static_cast<size_t>(frames));
  float* out[2] = {l.data(), r.data()};
  for (int b = 0; b < blocks; ++b) {
    in.effect()->processReplacing(in.effect(), nullptr, out, frames);
    for (size_t i = 0; i < l.size(); ++i)
      if (!std::isfinite(l[i]) || !std::isfinite(r[i])) return false;
  }
  return true;
}

}  // namespace

TEST(CzPluginHostile, ValuesOutsideTheRangeOfEveryParameter)
{
  Instance in;
  in.Dispatch(effMainsChanged, 0, 1);
  const float inf = std::numeric_limits<float>::infinity();
  for (int i = -3; i < 100; ++i) {
    for (float v : {std::nanf(""), inf, -inf, -1.0f, 1e30f, 1e-45f, -0.0f}) {
      in.Set(i, v);
      const float got = in.Get(i);
      EXPECT_TRUE(got >= 0.0f && got <= 1.0f) << "parameter " << i << " set to " << v << " reads " << got;
    }
  }
  in.Midi(0x90, 60, 100);
  in.Midi(0x90, 67, 100, 300);
  EXPECT_TRUE(RendersFinite(in, 40, 1024));
}

// A program number the host passes as a pointer-sized value is not cut to
// 32 bits into a program that exists.
TEST(CzPluginHostile, ProgramNumbersOutsideThePrograms)
{
  Instance in;
  in.Dispatch(effSetProgram, 0, 2);
  for (VstIntPtr program :
       {VstIntPtr(-1), VstIntPtr(32), VstIntPtr(INT_MAX), (VstIntPtr(1) << 32) + 3, VstIntPtr(-4294967293LL)})
    in.Dispatch(effSetProgram, 0, program);
  EXPECT_EQ(in.Dispatch(effGetProgram), 2);
}

// Events timed far past any block are applied at the block's end, and the
// times counted from them stay in range.
TEST(CzPluginHostile, EventsTimedFarPastTheBlock)
{
  Instance in;
  in.Dispatch(effMainsChanged, 0, 1);
  in.Midi(0x90, 60, 100);
  EXPECT_TRUE(RendersFinite(in, 1, 512));
  in.Midi(0xC0, 4, 0, INT_MAX);
  in.Midi(0x90, 64, 100, INT_MAX);
  in.Midi(0xB0, 64, 127, INT_MAX - 1);
  EXPECT_EQ(in.vst->GetFadeState(), 1);
  EXPECT_TRUE(RendersFinite(in, 8, 512));
  EXPECT_EQ(in.Dispatch(effGetProgram), 4);
  EXPECT_EQ(in.engine->State().ringCount, 0);
}
