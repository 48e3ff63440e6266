// The render loop end to end: a note sounds at its pitch, and nothing else.
#include <gtest/gtest.h>

#include "tests/corvane_engine/CzEngineTestUtil.h"

using namespace cztest;

TEST(CzEngineRender, NoteSoundsAtItsPitch)
{
  for (CzEngineBuild build : {CzEngineBuild::Scalar, CzEngineBuild::Sse, CzEngineBuild::Sse2}) {
    auto e = MakeEngine(build);
    PlainSound(*e);
    Settle(*e);
    e->QueueNote(0, 69, 100);
    Stereo out = Render(*e, 44100);
    EXPECT_GT(Rms(out.left, 4410), 0.01);
    EXPECT_NEAR(ZeroCrossingFrequency(out.left, 44100.0, 4410), 440.0, 0.5);
  }
}
