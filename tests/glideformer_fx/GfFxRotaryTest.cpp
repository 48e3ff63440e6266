// The two rotary speakers against a double-precision model of their
// equations, the rotor's stepped acceleration, the Doppler of the horn taps,
// the delay half of "Delay/rotary" and the parameter texts.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <vector>

#include "GfFxSignalUtil.h"
#include "glideformer/fx/GFFxDelayRotarySpeaker.h"
#include "glideformer/fx/GFFxRotarySpeaker.h"
#include "glideformer/fx/GFFxTables.h"

namespace {

constexpr double kUpper = 0.998046875;
constexpr double kPi = kGfFxPi;

double Bump(uint32_t i, double f) { return GFFxBumpTable[i] + (GFFxBumpTable[i + 1] - GFFxBumpTable[i]) * f; }

// The rotor as its text describes it.
struct RotorModel {
  int32_t speed = 0, step = 0, target = 0, counter = 0, base = 0;
  uint32_t phase = 0;
  void Frame(double* S, double* C)
  {
    if (counter == 94) {
      counter = 0;
      speed += speed > target ? -step : (speed < target ? step : 0);
    } else {
      ++counter;
    }
    phase += static_cast<uint32_t>(base + (speed >> 16));
    const uint32_t i = (phase >> 13) & 127;
    const double f = (phase & 8191) / 8192.0;
    *S = Bump(i, f);
    *C = Bump((i + 96) & 127, f);
  }
};

struct HornModel {
  double ring[128] = {};
  double xp = 0, hp = 0, bp = 0;
  uint32_t wp = 0;
  double At(uint32_t k) const { return ring[(wp + k) & 127]; }
  double Tap(int base, double p) const
  {
    const int n = static_cast<int>(p);
    const double f = p - n;
    return At(base + n) + (At(base + n + 1) - At(base + n)) * f;
  }
  // Crossover and second high-pass; answers the drum band.
  double Frame(double x)
  {
    const double h = -0.966796875 * (0.975 * (x - kUpper * xp) - 0.9667934775 * hp);
    const double b = 0.045 * (x + kUpper * xp) + 0.9079970121 * bp;
    const double v = -0.966796875 * (h - kUpper * hp - 0.9667934775 * At(1));
    ring[wp & 127] = v;
    xp = x;
    hp = h;
    bp = b;
    return b;
  }
};

struct Level {
  double value = 0, inc = 0;
  void Target(double t) { inc = 0.005 * t + 0.01; }
  double Step() { return value = 0.995 * value + inc - 0.01; }
};

struct RotarySetting {
  int mix = 10, depth = 9, accel = 4, slow = 25, fast = 70;
  double m1 = 0;  // rotor-speed modulation value
};

class RotaryModel {
 public:
  explicit RotaryModel(const RotarySetting& s) : s_(s)
  {
    rotor_.step = s.accel * 4096;
    rotor_.base = GFFxRateIncrements[s.slow];
    rotor_.target = GFFxRotorTarget(GFFxRateIncrements[s.slow], GFFxRateIncrements[s.fast], static_cast<float>(s.m1));
    depth_ = (s.depth + 1) * 4.0;
    level_.Target(kUpper);
  }
  void Frame(double inL, double inR, double* outL, double* outR)
  {
    const double x = (inL + inR) * 0.707;
    double S, C;
    rotor_.Frame(&S, &C);
    const double drum = horn_.Frame(x);
    const double W[2] = {C, S};
    const double A[2] = {0.38885 * C * 0.5 * (horn_.At(62) - q_[0]), 0.38885 * S * 0.5 * (horn_.At(71) + q_[1])};
    const double s0 = level_.Step();
    const double in[2] = {inL, inR};
    double out[2];
    for (int c = 0; c < 2; ++c) {
      const double T = horn_.Tap(8, depth_ * W[c]);
      q_[c] = T;
      r_[c] = T - 0.908203125 * W[c] * (T - 0.966796875 * r_[c]);
      const double wet = 0.707 * drum + A[c] + r_[c];
      out[c] = std::fmax(-1.0, std::fmin(1.0, kUpper * in[c] + s0 * GFFxWetCurve[s_.mix] * (wet - in[c])));
    }
    *outL = out[0];
    *outR = out[1];
    horn_.wp -= 1;
  }

 private:
  RotarySetting s_;
  RotorModel rotor_;
  HornModel horn_;
  Level level_;
  double depth_;
  double q_[2] = {}, r_[2] = {};
};

struct DelayRotarySetting {
  int mix = 5, time = 250, feedback = 40, accel = 4, slow = 25, fast = 70;
  double m1 = 0;
};

class DelayRotaryModel {
 public:
  explicit DelayRotaryModel(const DelayRotarySetting& s) : s_(s), line_(16384, 0.0)
  {
    rotor_.step = s.accel * 4096;
    rotor_.base = GFFxRateIncrements[s.slow];
    rotor_.target = GFFxRotorTarget(GFFxRateIncrements[s.slow], GFFxRateIncrements[s.fast], static_cast<float>(s.m1));
    offset_ = 1 + static_cast<int>(std::floor(s.time * 31.25));
    feedback_ = 0.966796875 * std::fmax(-kUpper, std::fmin(kUpper, s.feedback * 0.01));
    level_.Target(kUpper);
  }
  void Frame(double inL, double inR, double* outL, double* outR)
  {
    double S, C;
    rotor_.Frame(&S, &C);
    const double drum = horn_.Frame(inR);
    const double A = 0.7056191564 * C * 0.5 * (horn_.At(64) + q_[0] + q_[1]);
    const double W[2] = {C, S};
    double rot = 0.707 * drum + A;
    for (int t = 0; t < 2; ++t) {
      const double T = horn_.Tap(9, 32.0 * W[t]);
      q_[t] = T;
      r_[t] = T - 0.898 * W[t] * (T - 0.966796875 * r_[t]);
      rot += 0.707 * r_[t];
    }
    const uint32_t wp = horn_.wp;
    const double tap = line_[(wp + offset_) & 16383];
    line_[wp & 16383] = std::fmax(-1.0, std::fmin(0.9999981, inL + feedback_ * tap));
    const double s0 = level_.Step();
    *outL = std::fmax(-1.0, std::fmin(1.0, kUpper * inL + s0 * GFFxWetCurve[s_.mix - 1] * (tap - inL)));
    *outR = std::fmax(-1.0, std::fmin(1.0, kUpper * inR + s0 * (rot - inR)));
    horn_.wp -= 1;
  }

 private:
  DelayRotarySetting s_;
  RotorModel rotor_;
  HornModel horn_;
  Level level_;
  std::vector<double> line_;
  int offset_;
  double feedback_;
  double q_[2] = {}, r_[2] = {};
};

// A test signal with energy in both bands: a low tone, a high tone, noise.
struct Signal {
  GfFxNoise noise{77};
  void operator()(int n, float* l, float* r)
  {
    const double t = n / 31250.0;
    *l = static_cast<float>(0.3 * std::sin(2 * kPi * 180 * t) + 0.2 * std::sin(2 * kPi * 3100 * t)) + noise.Next(0.1f);
    *r = static_cast<float>(0.25 * std::sin(2 * kPi * 260 * t + 1.0) + 0.2 * std::sin(2 * kPi * 5200 * t)) +
         noise.Next(0.1f);
  }
};

class GfFxRotaryForms : public ::testing::TestWithParam<GFFxForm> {};

TEST_P(GfFxRotaryForms, StereoRotaryFollowsItsEquations)
{
  const RotarySetting settings[] = {
      {},                                   // defaults, slow rotor
      {10, 15, 15, 40, 90, 1.0},            // deepest Doppler, accelerating fast
      {6, 0, 1, 100, 1, 1.0},               // fast toward slower: decelerating
  };
  for (const RotarySetting& st : settings) {
    auto fx = GfFxMake<CGFFxRotarySpeaker>();
    GfFxSet(fx.get(), 20, st.mix);
    GfFxSet(fx.get(), 22, st.depth);
    GfFxSet(fx.get(), 23, st.accel);
    GfFxSet(fx.get(), 24, st.slow);
    GfFxSet(fx.get(), 25, st.fast);
    fx->SetParameter(10, static_cast<float>(st.m1), 0);
    RotaryModel model(st);
    Signal sig;
    std::vector<float> l, r;
    std::vector<float> inL, inR;
    GfFxFeed(fx.get(), GetParam(), 40000, [&](int n, float* a, float* b) {
      sig(n, a, b);
      inL.push_back(*a);
      inR.push_back(*b);
    }, &l, &r);
    double worst = 0;
    for (size_t n = 0; n < l.size(); ++n) {
      double ml, mr;
      model.Frame(inL[n], inR[n], &ml, &mr);
      worst = std::fmax(worst, std::fmax(std::fabs(ml - l[n]), std::fabs(mr - r[n])));
    }
    EXPECT_LT(worst, 2e-4) << "depth " << st.depth << " accel " << st.accel;
  }
}

TEST_P(GfFxRotaryForms, DelayRotaryFollowsItsEquations)
{
  const DelayRotarySetting settings[] = {
      {},
      {11, 0, -100, 15, 30, 100, 1.0},  // 1-frame delay, full negative feedback
      {3, 37, 100, 2, 60, 10, 0.5},
  };
  for (const DelayRotarySetting& st : settings) {
    auto fx = GfFxMake<CGFFxDelayRotarySpeaker>();
    GfFxSet(fx.get(), 20, st.mix);
    GfFxSet(fx.get(), 21, st.time);
    GfFxSet(fx.get(), 22, st.feedback);
    GfFxSet(fx.get(), 23, st.accel);
    GfFxSet(fx.get(), 24, st.slow);
    GfFxSet(fx.get(), 25, st.fast);
    fx->SetParameter(10, static_cast<float>(st.m1), 0);
    DelayRotaryModel model(st);
    Signal sig;
    std::vector<float> l, r, inL, inR;
    GfFxFeed(fx.get(), GetParam(), 40000, [&](int n, float* a, float* b) {
      sig(n, a, b);
      inL.push_back(*a);
      inR.push_back(*b);
    }, &l, &r);
    double worst = 0;
    for (size_t n = 0; n < l.size(); ++n) {
      double ml, mr;
      model.Frame(inL[n], inR[n], &ml, &mr);
      worst = std::fmax(worst, std::fmax(std::fabs(ml - l[n]), std::fabs(mr - r[n])));
    }
    EXPECT_LT(worst, 2e-4) << "time " << st.time << " feedback " << st.feedback;
  }
}

INSTANTIATE_TEST_SUITE_P(GfFx, GfFxRotaryForms, ::testing::Values(GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2),
                         GfFxFormName);

// Frames from a change of the rotor-speed value until the rotor's speed
// settles, and the phase advance per frame reached.
template <class T>
void Accelerate(int accel, int* frames, int* steps, uint32_t* advance)
{
  auto fx = GfFxMake<T>();
  GfFxSet(fx.get(), 23, accel);
  GFFxRotor& rotor = fx->State()->rotor;
  ASSERT_EQ(rotor.baseRate, 26);  // "Slow" 25
  ASSERT_EQ(rotor.speed, 0);
  rotor.counter = 0;
  fx->SetParameter(10, 1.0f, 0);  // full "Rotor Speed Value": toward "Fast" 70
  ASSERT_EQ(rotor.target, (232 - 26) * 65536);
  float l[1] = {0}, r[1] = {0};
  float* ch[2] = {l, r};
  *frames = 0;
  *steps = 0;
  int32_t last = rotor.speed;
  // Until the speed stops moving toward the target (it may hunt around it).
  while (*frames < 1000000) {
    fx->Run(GFFxForm::SSE2, false, ch, ch, 1, 0);
    ++*frames;
    if (rotor.speed != last) {
      const bool passed = (last < rotor.target) != (rotor.speed < rotor.target) || rotor.speed == rotor.target;
      last = rotor.speed;
      ++*steps;
      if (passed) break;
    }
  }
  const uint32_t before = rotor.phase;
  fx->Run(GFFxForm::SSE2, false, ch, ch, 1, 0);
  *advance = rotor.phase - before;
}

TEST(GfFxRotary, RotorStepsEvery95FramesToTheFastRate)
{
  struct Case {
    int accel, steps;
  };
  // 206 rate units of 65536 in steps of accel x 4096.
  for (const Case c : {Case{4, 824}, Case{15, 220}, Case{1, 3296}}) {
    int frames, steps;
    uint32_t advance;
    Accelerate<CGFFxRotarySpeaker>(c.accel, &frames, &steps, &advance);
    EXPECT_EQ(steps, c.steps) << c.accel;
    EXPECT_EQ(frames, c.steps * 95) << c.accel;
    EXPECT_NEAR(advance, 232u, 1u) << c.accel;
    Accelerate<CGFFxDelayRotarySpeaker>(c.accel, &frames, &steps, &advance);
    EXPECT_EQ(steps, c.steps) << c.accel;
    EXPECT_EQ(frames, c.steps * 95) << c.accel;
  }
  // Acceleration 4: about 2.5 s from slow to fast.
  EXPECT_NEAR(824 * 95 / 31250.0, 2.5, 0.01);
}

TEST(GfFxRotary, WithoutASourceTheRotorStaysSlow)
{
  auto fx = GfFxMake<CGFFxRotarySpeaker>();
  fx->SetParameter(8, 0.0f, 0);   // Rotor Speed Src "NONE"
  fx->SetParameter(10, 1.0f, 0);  // whatever the value
  EXPECT_EQ(fx->State()->rotor.target, 0);
  fx->SetParameter(8, GFNormalize(12, 0, 15), 0);
  EXPECT_EQ(fx->State()->rotor.target, (232 - 26) * 65536);
}

// Fraction of a high tone's output power left at its own frequency with
// the rotor turning fast.
double CarrierShare(int depth, int side)
{
  auto fx = GfFxMake<CGFFxRotarySpeaker>();
  GfFxSet(fx.get(), 22, depth);
  GfFxSet(fx.get(), 24, 70);  // slow = fast: a steady 6.9 rotations per second
  const double f0 = 4000.0;
  std::vector<float> l, r;
  GfFxFeed(fx.get(), GFFxForm::SSE2, 62500, [&](int n, float* a, float* b) {
    *a = *b = static_cast<float>(0.3 * std::sin(2 * kPi * f0 * n / 31250.0));
  }, &l, &r);
  const std::vector<float>& y = side == 0 ? l : r;
  double total = 0;
  for (size_t n = 31250; n < y.size(); ++n) total += static_cast<double>(y[n]) * y[n];
  total /= static_cast<double>(y.size() - 31250);
  return GfFxPowerAt(y, 31250, f0) / total;
}

// The horn taps move by up to depth x 511/512 frames as the horn turns:
// a 4 kHz tone is frequency-modulated, and the deeper the Doppler the less
// of its power stays at 4 kHz (amplitude modulation alone would not depend
// on the depth).
TEST(GfFxRotary, DopplerSpreadsAToneWithDepth)
{
  for (int side = 0; side < 2; ++side) {
    const double shallow = CarrierShare(0, side);  // 4 frames
    const double deep = CarrierShare(15, side);    // 64 frames
    EXPECT_GT(shallow, 0.2) << side;
    EXPECT_LT(deep, 0.5 * shallow) << side;
  }
}

TEST(GfFxRotary, MonoInputGivesDifferentSides)
{
  auto fx = GfFxMake<CGFFxRotarySpeaker>();
  std::vector<float> l, r;
  GfFxFeed(fx.get(), GFFxForm::SSE2, 8000, [](int n, float* a, float* b) {
    *a = *b = static_cast<float>(0.4 * std::sin(2 * kPi * 2500 * n / 31250.0));
  }, &l, &r);
  double diff = 0;
  for (size_t n = 4000; n < l.size(); ++n) diff = std::fmax(diff, std::fabs(l[n] - r[n]));
  EXPECT_GT(diff, 0.05);
}

TEST(GfFxRotary, FootswitchEnableSwitchesBetweenDryAndWet)
{
  auto fx = GfFxMake<CGFFxRotarySpeaker>();
  GfFxSet(fx.get(), 21, 1);  // ENABLE, pedal released: dry
  EXPECT_EQ(fx->GetParameter(3), 0.0f);
  std::vector<float> l, r;
  GfFxFeed(fx.get(), GFFxForm::SSE, 4000, [](int, float* a, float* b) { *a = 0.5f, *b = -0.25f; }, &l, &r);
  EXPECT_NEAR(l.back(), 0.5 * kUpper, 1e-5);
  EXPECT_NEAR(r.back(), -0.25 * kUpper, 1e-5);
  fx->SetParameter(2, 1.0f, 0);  // pressed: wet
  EXPECT_EQ(fx->GetParameter(3), 1.0f);
  GfFxSet(fx.get(), 21, 0);          // DISABLE: wet whatever the pedal
  fx->SetParameter(2, 0.0f, 0);
  EXPECT_EQ(fx->GetParameter(3), 1.0f);
}

TEST(GfFxRotary, DelaySideAndRotarySideStayApart)
{
  // Left in only: delayed, never rotated (the right output stays silent).
  auto fx = GfFxMake<CGFFxDelayRotarySpeaker>();
  GfFxSet(fx.get(), 20, 11);  // delay fully wet
  GfFxSet(fx.get(), 21, 0);   // one frame
  GfFxSet(fx.get(), 22, 0);
  std::vector<float> l, r;
  GfFxFeed(fx.get(), GFFxForm::SSE2, 6000, [](int n, float* a, float* b) {
    *a = n >= 5000 && n < 5010 ? 0.5f : 0.0f;
    *b = 0.0f;
  }, &l, &r);
  for (float v : r) EXPECT_EQ(v, 0.0f);
  // Delay 0 reads the frame written one frame earlier.
  const double s0 = fx->WetLevel();
  EXPECT_NEAR(l[5001], kUpper * 0.5, 1e-6);
  EXPECT_NEAR(l[5010], s0 * kUpper * 0.5, 1e-6);
  // Right in only: rotated, never delayed.
  auto fx2 = GfFxMake<CGFFxDelayRotarySpeaker>();
  l.clear();
  r.clear();
  GfFxFeed(fx2.get(), GFFxForm::SSE2, 30000, [](int n, float* a, float* b) {
    *a = 0.0f;
    *b = static_cast<float>(0.4 * std::sin(2 * kPi * 1500 * n / 31250.0));
  }, &l, &r);
  for (float v : l) EXPECT_EQ(v, 0.0f);
  double peak = 0;
  for (float v : r) peak = std::fmax(peak, std::fabs(v));
  EXPECT_GT(peak, 0.1);
  // 500 ms reads 15,626 frames back.
  GfFxSet(fx2.get(), 21, 500);
  EXPECT_EQ(fx2->State()->delayOffset, 15626);
}

TEST(GfFxRotary, NamesAndDisplays)
{
  auto fx = GfFxMake<CGFFxRotarySpeaker>();
  char t[kGFFxTextSize];
  struct Name {
    int index;
    const char* text;
  };
  for (const Name n : {Name{3, "(Reserved)"}, Name{6, "(Reserved)"}, Name{9, "(Reserved)"}, Name{8, "Rotor Speed Src"},
                       Name{10, "Rotor Speed Value"}, Name{12, "(DMod3 Src)"}, Name{20, "Dry/Wet Mix"},
                       Name{25, "Fast Speed"}, Name{26, ""}}) {
    fx->GetParameterName(n.index, t);
    EXPECT_STREQ(t, n.text) << n.index;
  }
  struct Display {
    int index, value;
    const char* text;
  };
  for (const Display d : {Display{20, 0, "DRY"}, Display{20, 10, "WET"}, Display{20, 3, "7/3"},
                          Display{21, 1, "ENABLE"}, Display{21, 0, "DISABLE"}, Display{24, 25, "0.76"},
                          Display{25, 70, "6.90"}, Display{22, 9, "      9"}}) {
    fx->GetParameterDisplay(d.index, t, fx->ValueToNormal(d.index, d.value));
    EXPECT_STREQ(t, d.text) << d.index << " " << d.value;
  }
  fx->GetParameterDisplay(5, t, 0.3f);
  EXPECT_STREQ(t, "N/A");
  EXPECT_EQ(fx->GetParameterDefault(3), 1.0f);
  EXPECT_EQ(GFNormalToStep(fx->GetParameterDefault(8), 15, 0), 12);
  EXPECT_EQ(fx->SetParameter(26, 0.7f, 0), 0.7f);
  EXPECT_EQ(fx->GetParameter(26), 0.0f);
  // The rates the defaults stand for: 0.775 and 6.914 rotations per second.
  EXPECT_NEAR(GFFxRateIncrements[25] * 31250.0 / 1048576.0, 0.775, 0.001);
  EXPECT_NEAR(GFFxRateIncrements[70] * 31250.0 / 1048576.0, 6.914, 0.001);

  auto dr = GfFxMake<CGFFxDelayRotarySpeaker>();
  dr->GetParameterName(24, t);
  EXPECT_STREQ(t, "Slow");
  dr->GetParameterLabel(21, t);
  EXPECT_STREQ(t, "mS");
  dr->GetParameterDisplay(20, t, dr->ValueToNormal(20, 1));
  EXPECT_STREQ(t, "DRY");
  dr->GetParameterDisplay(20, t, dr->ValueToNormal(20, 4));
  EXPECT_STREQ(t, "7/3");
  dr->GetParameterName(10, t);
  EXPECT_STREQ(t, "Rotor Speed Value");
}

}  // namespace
