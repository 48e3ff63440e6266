// The delays (stereo, ping-pong, dual mono, multi-tap) against their
// numbers: echo times from 1 + floor(31.25 ms), L/R ratios, feedback gains,
// which side each echo comes back on, the slow tap modulation, the input
// level, and the texts of their pages.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "GfFxSignalUtil.h"
#include "glideformer/fx/GFFxMultiTapDelay.h"
#include "glideformer/fx/GFFxStDelay.h"

namespace {

constexpr double kUpper = 0.998046875;
constexpr double kFbScale = 0.9346961975097656;  // 0.966796875^2
constexpr double kFb100 = kUpper * kFbScale;     // feedback 100 of the stereo delays: 0.93287...

using Settings = std::vector<std::pair<int, int>>;

}  // namespace

// ---------------------------------------------------------------------------
// Stereo, ping-pong and dual-mono delay.

class GfFxStDelayForms : public ::testing::TestWithParam<GFFxForm> {};

TEST_P(GfFxStDelayForms, EchoTimesGainsAndSides)
{
  const double w10 = 0.947265625;  // wet weight of "[A]/[B]Dry/Wet Mix" 10, the stereo types' default
  struct Case {
    const char* what;
    int type;
    Settings set;
    float left, right;
    std::vector<GfFxEcho> echoes;
  };
  const Case cases[] = {
      {"stereo 20 ms, feedback +100", 15, {{23, 20}, {25, 0}, {26, 100}}, 0.1f, 0.0f,
       {{626, 0, w10}, {1252, 0, w10 * kFb100}, {1878, 0, w10 * kFb100 * kFb100}}},
      {"stereo 20 ms, feedback -100", 15, {{23, 20}, {25, 0}, {26, -100}}, 0.1f, 0.0f,
       {{626, 0, w10}, {1252, 0, -w10 * kFb100}, {1878, 0, w10 * kFb100 * kFb100}}},
      {"ping-pong, left in: right first, then left", 16, {{23, 20}, {26, 50}}, 0.1f, 0.0f,
       {{626, 1, w10}, {1252, 0, w10 * 0.5 * kFbScale}, {1878, 1, w10 * 0.25 * kFbScale * kFbScale}}},
      {"ping-pong, right in", 16, {{23, 20}, {26, 50}}, 0.0f, 0.1f,
       {{626, 0, w10}, {1252, 1, w10 * 0.5 * kFbScale}}},
      {"dual mono: own times, feedbacks and mixes", 17,
       {{23, 40}, {24, 64}, {26, -40}, {27, 70}, {21, 11}, {22, 6}}, 0.1f, 0.1f,
       {{1251, 0, kUpper}, {2502, 0, -kUpper * 0.4 * kFbScale}, {2001, 1, 0.5}, {4002, 1, 0.5 * 0.7 * kFbScale}}},
  };
  for (const Case& c : cases) {
    auto fx = GfFxMake(c.type);
    ASSERT_NE(fx, nullptr);
    for (const auto& [index, value] : c.set) GfFxSet(fx.get(), index, value);
    const GfFxResponse r = GfFxStepResponse(fx.get(), 5000, c.left, c.right, GetParam());
    const GFFxCommonState& k = fx->Common();
    // Both equalizer stages at 0 dB pass a quarter of the input; the output
    // makes that up by 4.
    const double unit = 4.0 * k.level[0] * k.level[1] * 0.25 * 0.1;
    GfFxExpectEchoes(r, c.echoes, unit, c.what);
    GfFxExpectFlat(r, c.echoes, 4999, c.what);
  }
}

INSTANTIATE_TEST_SUITE_P(GfFx, GfFxStDelayForms, ::testing::Values(GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2),
                         GfFxFormName);

TEST(GfFxStDelay, LrRatioSetsEachChannelsTime)
{
  struct Case {
    int factor, ms;
    int left, right;  // first echo frame per channel
  };
  const Case cases[] = {
      {11, 400, 12501, 9376},   // 3:4
      {32, 400, 9376, 12501},   // 4:3 swaps them
      {1, 256, 8001, 4001},     // 1:2, the stereo type's default: the right channel gets half
      {2, 300, 9376, 3126},     // 1:3
      {42, 500, 13657, 15626},  // 8:7: 437 whole ms on the left
      {0, 500, 15626, 15626},
  };
  for (const Case& c : cases) {
    auto fx = GfFxMake(15);
    GfFxSet(fx.get(), 25, c.factor);
    GfFxSet(fx.get(), 23, c.ms);
    const GfFxResponse r = GfFxStepResponse(fx.get(), 16000, 0.1f, 0.1f);
    EXPECT_EQ(GfFxFirstChange(r.out[0], 100), c.left) << "factor " << c.factor;
    EXPECT_EQ(GfFxFirstChange(r.out[1], 100), c.right) << "factor " << c.factor;
  }
  // 0 ms reads the frame written one frame earlier: the echo of a step
  // starts on the step's second frame.
  auto fx = GfFxMake(15);
  GfFxSet(fx.get(), 23, 0);
  GfFxSet(fx.get(), 26, 0);
  const GfFxResponse r = GfFxStepResponse(fx.get(), 100, 0.1f, 0.1f);
  const GFFxCommonState& k = fx->Common();
  const double echo = 4.0 * k.level[0] * k.level[1] * 0.947265625 * 0.25 * 0.1;
  EXPECT_GT(r.out[0][1] - r.out[0][0], 0.3 * echo);
  EXPECT_NEAR(r.out[0][3] - r.out[0][0], echo, 2e-3 * echo);
}

// Modulation slot 3 moves the tap up to 511 stepper units of 0.82 frames,
// stepping every 95 frames and gliding in between. At rest the stepper
// hunts between its target and the next unit, so the cases keep the tap
// away from a frame boundary.
TEST(GfFxStDelay, DelayModulationShiftsTheTap)
{
  struct Case {
    int source, amount, value;
    int shift;  // frames behind the unmodulated tap
  };
  const Case cases[] = {
      {0, 0, 0, 0},        // no modulation: the stepper hunts around 0 and 1
      {0, -15, 0, 419},    // no source with a negative amount: the far end, 511 units
      {1, 8, 127, 208},    // half the depth: 254 units
      {1, 15, 64, 210},    // the full amount at half the source: 256 units
      {1, -12, 127, 80},   // a negative amount counts down from the far end: 98 units
  };
  for (const Case& c : cases) {
    auto fx = GfFxMake(17);
    GfFxSet(fx.get(), 23, 20);
    GfFxSet(fx.get(), 26, 0);
    GfFxSet(fx.get(), 16, c.source);
    GfFxSet(fx.get(), 17, c.amount);
    GfFxSet(fx.get(), 18, c.value);
    GfFxRunSilence(fx.get(), GFFxForm::SSE2, 40000);  // 7 units per 95 frames, then the glide
    const GfFxResponse r = GfFxStepResponse(fx.get(), 3000, 0.1f, 0.0f);
    EXPECT_EQ(GfFxFirstChange(r.out[0], 100), 626 + c.shift)
        << "source " << c.source << " amount " << c.amount << " value " << c.value;
  }
}

TEST(GfFxStDelay, ParametersPerType)
{
  GfFxExpectDefaults({
      {15, 20, 40}, {15, 23, 256}, {15, 25, 1}, {15, 26, 40}, {16, 25, 0}, {16, 21, 10}, {17, 20, 100}, {17, 21, 5},
      {17, 23, 200}, {17, 24, 400}, {17, 26, 55}, {17, 27, 45}, {17, 28, 0}
  });
  GfFxExpectTexts({
      {15, 20, 55, "Dry/Wet Mix", "45/55", ""},
      {15, 20, 100, "Dry/Wet Mix", "WET", ""},
      {15, 23, 400, "Delay Time", "    400", "mS"},
      {15, 26, -7, "Feedback", "     -7", ""},
      {15, 25, 11, "L/R Delay Factor", "3:4", ""},
      {16, 25, 32, "L/R Delay Factor", "4:3", ""},
      {15, 21, 10, "(Reserved)", "N/A", ""},
      {15, 24, 10, "(Reserved)", "N/A", "mS"},
      {15, 29, 3, "(Reserved)", "N/A", "dB"},
      {15, 3, 50, "(Reserved)", "N/A", ""},
      {15, 12, 3, "Input Level Src", "VEL", ""},
      {15, 9, -3, "Dry/Wet Mix Amt", "     -3", ""},
      {15, 18, 5, "Delay Time Value", "      5", ""},
      {17, 21, 5, "[A]Dry/Wet Mix", "6/4", ""},
      {17, 22, 1, "[B]Dry/Wet Mix", "DRY", ""},
      {17, 24, 300, "[B]Delay Time", "    300", "mS"},
      {17, 27, 45, "[B]Feedback", "     45", ""},
      {17, 25, 11, "(Reserved)", "N/A", ""},
      {17, 12, 3, "(Reserved)", "N/A", ""},
      {17, 2, 1, "(footswitch)", "ON", ""},
      {17, 30, 0, "", "", ""},
  });

  // What a type ignores reads back as 0: the stereo types' second time and
  // feedback, the dual-mono type's ratio.
  auto stereo = GfFxMake(15);
  EXPECT_EQ(stereo->SetParameter(24, 0.7f, 0), 0.0f);
  EXPECT_EQ(stereo->GetParameter(27), 0.0f);
  GfFxSet(stereo.get(), 27, 50);
  EXPECT_EQ(stereo->GetParameter(27), 0.0f);
  auto mono = GfFxMake(17);
  GfFxSet(mono.get(), 25, 42);
  EXPECT_EQ(mono->GetParameter(25), 0.0f);
  // Feedback +-100 never reaches 1; the stereo types share one feedback.
  GfFxSet(stereo.get(), 26, -100);
  EXPECT_FLOAT_EQ(static_cast<CGFFxStDelay*>(stereo.get())->State()->feedback[0], static_cast<float>(-kFb100));
  EXPECT_FLOAT_EQ(static_cast<CGFFxStDelay*>(stereo.get())->State()->feedback[1], static_cast<float>(-kFb100));
  EXPECT_EQ(stereo->GetParameter(30), 0.0f);
}

// ---------------------------------------------------------------------------
// Multi-tap delays: tap 1 at 100 ms, tap 2 (and the feedback) at 160 ms.

class GfFxMultiTapForms : public ::testing::TestWithParam<GFFxForm> {};

TEST_P(GfFxMultiTapForms, TapPatternsAndRouting)
{
  constexpr int t1 = 3126, t2 = 5001;
  struct Case {
    const char* what;
    int type, feedback;
    std::vector<GfFxEcho> echoes;  // for a step on the left
  };
  const Case cases[] = {
      {"type 18: both taps on the left", 18, 60,
       {{t1, 0, 1.0}, {t2, 0, 1.0}, {t1 + t2, 0, 0.6}, {2 * t2, 0, 0.6}}},
      {"type 18, feedback -100", 18, -100,
       {{t1, 0, 1.0}, {t2, 0, 1.0}, {t1 + t2, 0, -kUpper}, {2 * t2, 0, -kUpper}}},
      {"type 19: tap 1 crossed", 19, 60, {{t2, 0, 1.0}, {2 * t2, 0, 0.6}, {t1, 1, 1.0}, {t1 + t2, 1, 0.6}}},
      {"type 20: every pass changes side", 20, 60,
       {{t1 + t2, 0, 0.6}, {2 * t2, 0, 0.6}, {t1, 1, 1.0}, {t2, 1, 1.0}, {t1 + 2 * t2, 1, 0.36}, {3 * t2, 1, 0.36}}},
  };
  for (const Case& c : cases) {
    auto fx = GfFxMake(c.type);
    GfFxSet(fx.get(), 20, 100);
    GfFxSet(fx.get(), 21, 100);
    GfFxSet(fx.get(), 22, 160);
    GfFxSet(fx.get(), 23, c.feedback);
    const GfFxResponse r = GfFxStepResponse(fx.get(), 3 * t2 + 200, 0.05f, 0.0f, GetParam());
    const GFFxCommonState& k = fx->Common();
    const double unit = 4.0 * k.level[0] * k.level[1] * 0.25 * 0.05;
    GfFxExpectEchoes(r, c.echoes, unit, c.what);
    GfFxExpectFlat(r, c.echoes, 3 * t2, c.what);
  }
}

INSTANTIATE_TEST_SUITE_P(GfFx, GfFxMultiTapForms, ::testing::Values(GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2),
                         GfFxFormName);

// Slot 1 modulates the echo level on top of "Dry/Wet Mix", slot 2 the input
// level; the echo's height follows both.
TEST(GfFxMultiTap, EchoAndInputLevelModulation)
{
  struct Case {
    int mix;
    int source1, amount1, value1;
    int source2, amount2, value2;
    double echo;  // echo level (level 1)
    double input; // input level (level 2)
  };
  const Case cases[] = {
      {100, 0, 0, 0, 0, 0, 0, kUpper, kUpper},
      {50, 0, 0, 0, 0, 15, 0, 0.5, kUpper},                       // no source: the input stays open
      {50, 1, 8, 127, 0, 0, 0, 0.5 + 0.5 * 0.9921875, kUpper},    // limited at the top
      {100, 1, -9, 127, 0, 0, 0, kUpper - 10.0 / 16 * 0.9921875, kUpper},  // -9 acts as -10
      {50, 1, -9, 127, 0, 0, 0, 0.0, kUpper},                              // limited at the bottom
      {100, 0, 0, 0, 2, 15, 0, kUpper, kUpper - 0.9921875},       // a rising source opens the input
      {100, 0, 0, 0, 2, 15, 127, kUpper, kUpper},
      {100, 0, 0, 0, 2, -8, 127, kUpper, kUpper - 0.5 * 0.9921875},  // a negative amount closes it
  };
  for (const Case& c : cases) {
    auto fx = GfFxMake(18);
    GfFxSet(fx.get(), 20, c.mix);
    GfFxSet(fx.get(), 21, 10);
    GfFxSet(fx.get(), 22, 20);
    GfFxSet(fx.get(), 23, 0);
    GfFxSet(fx.get(), 8, c.source1);
    GfFxSet(fx.get(), 9, c.amount1);
    GfFxSet(fx.get(), 10, c.value1);
    GfFxSet(fx.get(), 12, c.source2);
    GfFxSet(fx.get(), 13, c.amount2);
    GfFxSet(fx.get(), 14, c.value2);
    const GfFxResponse r = GfFxStepResponse(fx.get(), 1000, 0.1f, 0.0f);
    const double l0 = fx->Common().level[0];
    const double step = r.out[0][313 + 40] - r.out[0][312];
    EXPECT_NEAR(step, 4.0 * l0 * c.echo * c.input * 0.25 * 0.1, 1e-4) << "mix " << c.mix << " amount " << c.amount1 << "/"
                                                                       << c.amount2;
  }
}

TEST(GfFxMultiTap, ParametersPerType)
{
  GfFxExpectDefaults({
      {18, 21, 300}, {19, 21, 267}, {20, 21, 300}, {18, 22, 400}, {19, 23, 50}, {20, 20, 50}
  });
  for (int type : {18, 19, 20}) {
    auto fx = GfFxMake(type);
    const GFFxMultiTapState* s = static_cast<CGFFxMultiTapDelay*>(fx.get())->State();
    EXPECT_EQ(s->writeStraight, type != 20);
    EXPECT_EQ(s->tap1Straight, type != 19);
  }
  GfFxExpectTexts({
      {19, 20, 50, "Dry/Wet Mix", "     50", ""},
      {19, 21, 500, "Delay Time 1", "    500", "mS"},
      {19, 22, 0, "Delay Time 2", "      0", "mS"},
      {19, 23, -100, "Feedback", "   -100", ""},
      {19, 24, -1, "Low EQ", "     -1", "dB"},
      {19, 25, 12, "High EQ", "     12", "dB"},
      {19, 4, 1, "(Reserved)", "N/A", ""},
      {19, 8, 1, "Dry/Wet Mix Src", "WHEEL", ""},
      {19, 14, 9, "Input Level Value", "      9", ""},
      {19, 16, 1, "(DMod4 Src)", "WHEEL", ""},
      {19, 26, 0, "", "", ""},
  });
  // Feedback +-100 is +-0.998046875 here, without the pole scale.
  auto fx = GfFxMake(19);
  GfFxSet(fx.get(), 23, 100);
  EXPECT_EQ(static_cast<CGFFxMultiTapDelay*>(fx.get())->State()->feedback[1], static_cast<float>(kUpper));
}
