// The vocoders: band centres and widths measured on the running band banks,
// band energies that follow the modulator through the processor (buses C
// and D), the ring's 1- and 64-frame delays, the stereo groups, the
// ping-pong delay against a model of the equations, and the lock that keeps
// FX2 at "No Effect" while FX1 holds a stereo vocoder-delay.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "GfFxSignalUtil.h"
#include "glideformer/fx/GFFxNoEffect.h"
#include "glideformer/fx/GFFxSmallVocoder.h"
#include "glideformer/fx/GFFxSteVocDly.h"

namespace {

constexpr double kUpper = 0.998046875;

// Centre frequencies and quality factors of the four types' bands.
struct BandSpec {
  double hz, q;
};
const BandSpec kBands[4][4] = {
    {{220, 3.2}, {732, 10.6}, {1557, 9.8}, {3420, 10.0}},
    {{493, 10.1}, {1062, 9.8}, {2320, 10.1}, {7502, 3.4}},
    {{220, 7.5}, {584, 7.4}, {1654, 7.9}, {4530, 8.0}},
    {{312, 6.3}, {991, 7.7}, {2736, 8.0}, {7499, 8.0}},
};

std::unique_ptr<CGFFxSmallVocoder> MakeSmall(int type)
{
  switch (type) {
    case 50: return GfFxMake<CGFFxSmallVocoder1>();
    case 51: return GfFxMake<CGFFxSmallVocoder2>();
    case 52: return GfFxMake<CGFFxSmallVocoder3>();
    default: return GfFxMake<CGFFxSmallVocoder4>();
  }
}

// Settled envelope of each modulator band for a sine of f on bus A (the
// default modulator bus), averaged over the last blocks.
void Envelopes(CGFFxSmallVocoder* fx, double f, double env[4])
{
  fx->Reset();
  float buf[4][32];
  float* ch[4] = {buf[0], buf[1], buf[2], buf[3]};
  for (int k = 0; k < 4; ++k) env[k] = 0;
  int samples = 0;
  for (int n = 0; n < 6400; n += 32) {
    for (int i = 0; i < 32; ++i) {
      buf[0][i] = GfFxSine(0.5, f, n + i);
      buf[1][i] = buf[2][i] = buf[3][i] = 0.0f;
    }
    fx->Run(GFFxForm::SSE2, false, ch, ch, 32, 0);
    if (n >= 3200) {
      for (int k = 0; k < 4; ++k) env[k] += fx->State()->env[k];
      ++samples;
    }
  }
  for (int k = 0; k < 4; ++k) env[k] /= samples;
}

// The bands as the running banks realize them: the peak of each band's
// envelope over frequency, and its half-power width.
TEST(GfFxVocoder, BandCentresAndWidthsMatchTheirTable)
{
  for (int type = 50; type <= 53; ++type) {
    auto fx = MakeSmall(type);
    std::vector<double> freqs;
    std::vector<std::array<double, 4>> env;
    for (double f = 120; f < 12000; f *= 1.01) {
      double e[4];
      Envelopes(fx.get(), f, e);
      freqs.push_back(f);
      env.push_back({e[0], e[1], e[2], e[3]});
    }
    for (int b = 0; b < 4; ++b) {
      size_t peak = 0;
      for (size_t i = 1; i < freqs.size(); ++i)
        if (env[i][b] > env[peak][b]) peak = i;
      // Parabola through the log levels around the peak.
      const double l0 = std::log(env[peak - 1][b]), l1 = std::log(env[peak][b]), l2 = std::log(env[peak + 1][b]);
      const double shift = 0.5 * (l0 - l2) / (l0 - 2 * l1 + l2);
      const double centre = freqs[peak] * std::pow(1.01, shift);
      // Half power: the envelope follows the band's amplitude.
      const double half = env[peak][b] / std::sqrt(2.0);
      auto cross = [&](int dir) {
        size_t i = peak;
        while (env[i][b] > half) i += dir;
        const size_t j = i - dir;
        const double t = (env[j][b] - half) / (env[j][b] - env[i][b]);
        return freqs[j] * std::pow(1.01, dir * t);
      };
      const double q = centre / (cross(1) - cross(-1));
      EXPECT_NEAR(centre / kBands[type - 50][b].hz, 1.0, 0.01) << type << " band " << b;
      EXPECT_NEAR(q / kBands[type - 50][b].q, 1.0, 0.05) << type << " band " << b;
      // Each band with its pre-filter peaks near unit gain: the envelope of
      // a band output of amplitude a settles at 256 x 0.25 x (2 / pi) x a,
      // and a is 0.5 x sensitivity 0.5 here.
      EXPECT_NEAR(env[peak][b] / (64 * (2 / kGfFxPi) * 0.25), 1.0, 0.1) << type << " band " << b;
    }
  }
}

// Through the processor: FX1 vocodes with the modulator on bus C and the
// carrier on bus D (a chord of the four band centres). Whichever band the
// modulator sits in, that band of the carrier dominates the output.
TEST(GfFxVocoder, BandEnergiesFollowTheModulatorOnBusesCAndD)
{
  for (int slot = 0; slot < 2; ++slot)
    for (int type = 50; type <= 53; ++type)
      for (int band = 0; band < 4; ++band) {
        GfFxRig r;
        ASSERT_TRUE(r.created);
        const int target = slot == 0 ? kGFFxTargetFx1 : kGFFxTargetFx2;
        r.fx.SetTargetParameterValue(kGFFxTargetProcessor, slot, type, 0);
        r.Settle(4);
        r.fx.SetTargetParameterValue(target, 20, 2, 0);  // modulator bus C
        r.fx.SetTargetParameterValue(target, 22, 3, 0);  // carrier bus D
        const BandSpec* spec = kBands[type - 50];
        std::vector<float> out;
        for (int n = 0; n < 16000; n += 32) {
          for (int i = 0; i < 32; ++i) {
            r.in[0][i] = r.in[1][i] = 0.0f;
            r.in[2][i] = GfFxSine(0.6, spec[band].hz, n + i);
            float chord = 0;
            for (int b = 0; b < 4; ++b) chord += GfFxSine(0.2, spec[b].hz, n + i, b);
            r.in[3][i] = chord;
          }
          r.Block();
          // FX1's result is on the main pair; FX2 in parallel writes 2/3.
          for (int i = 0; i < 32; ++i) out.push_back(r.out[slot == 0 ? 0 : 2][i]);
        }
        double own = GfFxPowerAt(out, 8000, spec[band].hz);
        for (int b = 0; b < 4; ++b) {
          if (b == band) continue;
          EXPECT_GT(own, 10 * GfFxPowerAt(out, 8000, spec[b].hz))
              << "slot " << slot << " type " << type << " modulator in band " << band << ", band " << b;
        }
        EXPECT_GT(own, 1e-6) << slot << " " << type << " " << band;
      }
}

// The modulator reaches the band banks one frame after the pre-filter (the
// ring), and the sibilance path 64 frames after.
TEST(GfFxVocoder, RingDelaysOfOneAndSixtyFourFrames)
{
  auto fx = GfFxMake<CGFFxSmallVocoder1>();
  GfFxSet(fx.get(), 23, 0);   // carrier silent: only the sibilance path sounds
  GfFxSet(fx.get(), 24, 10);  // sibilance 10
  GfFxSet(fx.get(), 21, 100);
  // The dry pair on C/D, silent.
  float buf[4][1];
  float* ch[4] = {buf[0], buf[1], buf[2], buf[3]};
  const int t0 = 4000;
  std::vector<float> out;
  for (int n = 0; n < t0 + 100; ++n) {
    for (int c = 0; c < 4; ++c) buf[c][0] = 0.0f;
    if (n == t0) buf[0][0] = 0.5f;  // bus A, the modulator
    fx->Run(GFFxForm::SSE2, false, ch, ch, 1, 2);
    out.push_back(buf[2][0]);
    if (n == t0) {
      EXPECT_EQ(fx->State()->modY1[0], 0.0f);
    } else if (n == t0 + 1) {
      EXPECT_NE(fx->State()->modY1[0], 0.0f);
    }
  }
  // wet = -4 x s1 x (the pre-filtered modulator 64 frames back): +0.25 x at
  // the impulse and -0.25 x two frames later.
  const double s1 = fx->Common().level[1];
  EXPECT_NEAR(s1, 0.0625 * kUpper, 1e-4);
  const double mod = 0.5 * kUpper;  // sensitivity 100
  const double s0 = fx->WetLevel();
  for (int n = t0; n < t0 + 100; ++n) {
    double expect = 0;
    if (n == t0 + 64) expect = -4 * s1 * 0.25 * mod * s0;
    if (n == t0 + 66) expect = 4 * s1 * 0.25 * mod * s0;
    EXPECT_NEAR(out[n], expect, 2e-6) << n - t0;
  }
}

TEST(GfFxVocoder, SensitivitiesAndSelfVocoding)
{
  struct Case {
    int modBus, modSens, carBus, carSens;
    bool sounds;
  };
  // A sine at 732 Hz (band 1 of "Small vocoder 1") on bus B, nothing else.
  for (const Case c : {Case{1, 50, 1, 50, true}, Case{1, 0, 1, 50, false}, Case{1, 50, 1, 0, false},
                       Case{0, 50, 1, 50, false}}) {
    auto fx = GfFxMake<CGFFxSmallVocoder1>();
    GfFxSet(fx.get(), 20, c.modBus);
    GfFxSet(fx.get(), 21, c.modSens);
    GfFxSet(fx.get(), 22, c.carBus);
    GfFxSet(fx.get(), 23, c.carSens);
    std::vector<float> l, r;
    GfFxFeed4(fx.get(), GFFxForm::SSE, 12000, 2, [](int n, int ch) { return ch == 1 ? GfFxSine(0.5, 732, n) : 0.0f; },
              &l, &r);
    const double p = GfFxMeanPower(l, 6000);
    if (c.sounds)
      EXPECT_GT(p, 1e-4);
    else
      EXPECT_EQ(p, 0.0);
    EXPECT_EQ(l, r);  // both channels carry the same wet signal
  }
}

TEST(GfFxVocoder, SibilanceLevelTarget)
{
  auto fx = GfFxMake<CGFFxSmallVocoder3>();
  const GFFxCommonState& c = fx->Common();
  EXPECT_FLOAT_EQ(c.levelInc[1], GFFxSmoothInc(kGFFxCoef, 0.0f));
  GfFxSet(fx.get(), 8, 1);
  GfFxSet(fx.get(), 9, 15);
  GfFxSet(fx.get(), 10, 127);
  EXPECT_FLOAT_EQ(c.levelInc[1], GFFxSmoothInc(kGFFxCoef, 0.0625f * 0.9921875f));
  GfFxSet(fx.get(), 24, 10);  // 511/512 + 0.99, held at 511/512
  EXPECT_FLOAT_EQ(c.levelInc[1], GFFxSmoothInc(kGFFxCoef, 0.0625f * 0.998046875f));
  GfFxSet(fx.get(), 21, 100);
  EXPECT_EQ(fx->State()->sens[0], 0.998046875f);
}

// ---------------------------------------------------------------------------
// The stereo vocoder-delay, as its text describes it, in double precision.
class SteVocDlyModel {
  // A percentage as a gain, held below 1.
  static double Limit(int v) { return std::fmin(v * 0.01, kUpper); }

 public:
  struct Setting {
    int modBus = 0, modSens = 50, carBus = 1, carSens = 50, sibilance = 0, width = 10, time = 50, feedback = 30,
        level = 70;
  };
  SteVocDlyModel(const Setting& s, const GFFxVocoderBands& a, const GFFxVocoderBands& b)
      : s_(s), line_(2 * 32768, 0.0)
  {
    for (int k = 0; k < 4; ++k) {
      gain_[k] = a.gain[k], gain_[4 + k] = b.gain[k];
      a1_[k] = a.a1[k], a1_[4 + k] = b.a1[k];
      a2_[k] = a.a2[k], a2_[4 + k] = b.a2[k];
    }
    width_ = GFFxLinearSteps[10 - s.width];
    delay_ = 1 + static_cast<int>(31.25 * s.time);
    sib_ = 0.0625 * std::fmin(GFFxLinearSteps[s.sibilance], kUpper);
  }
  void Frame(const double bus[4], double xL, double xR, double* outL, double* outR)
  {
    const double mod = bus[s_.modBus] * Limit(s_.modSens), car = bus[s_.carBus] * Limit(s_.carSens);
    const double mF = 0.25 * mod - 0.25 * pre_[2], cF = 0.25 * car - 0.25 * pre_[3];
    pre_[2] = pre_[0], pre_[3] = pre_[1], pre_[0] = mod, pre_[1] = car;
    ringM_[pos_ & 127] = mF;
    ringC_[pos_ & 127] = cF;
    const double xm = ringM_[(pos_ + 1) & 127], xc = ringC_[(pos_ + 1) & 127];
    double env[8];
    for (int k = 0; k < 8; ++k) {
      const double y = gain_[k] * xm + a2_[k] * m2_[k] + a1_[k] * m1_[k];
      m2_[k] = m1_[k], m1_[k] = y;
      env_[k] = std::fabs(0.25 * y) + env_[k] * 0.99609375;
      env[k] = env_[k];
    }
    s0_ = 0.995 * s0_ + 0.005 * kUpper;
    s1_ = 0.995 * s1_ + 0.005 * sib_;
    const double sib = s1_ * ringM_[(pos_ + 64) & 127];
    double v[2] = {sib, sib};
    for (int k = 0; k < 8; ++k) {
      const double y = gain_[k] * xc + a2_[k] * c2_[k] + a1_[k] * c1_[k];
      c2_[k] = c1_[k], c1_[k] = y;
      v[k / 4] += y * env[k] * (k < 4 ? 0.875 : -0.875);
    }
    const double wL = 4 * (v[1] + width_ * prev_[0]), wR = 4 * (v[0] + width_ * prev_[1]);
    prev_[0] = v[0], prev_[1] = v[1];
    const uint32_t rd = (pos_ + delay_) & 32767, wr = pos_ & 32767;
    const double dL = line_[2 * rd], dR = line_[2 * rd + 1];
    scale_ = std::fmax(1.0, std::fmax(std::fabs(dL), std::fabs(dR)));
    const double fb = Limit(s_.feedback), lv = Limit(s_.level);
    line_[2 * wr] = wR + fb * dR;
    line_[2 * wr + 1] = wL + fb * dL;
    *outL = std::fmax(-1.0, std::fmin(1.0, (wL + lv * dL - xL) * s0_ + xL * kUpper));
    *outR = std::fmax(-1.0, std::fmin(1.0, (wR + lv * dR - xR) * s0_ + xR * kUpper));
    --pos_;
  }
  // Magnitude of the delay line's last read (at least 1): full feedback on
  // a short delay piles repeats up to hundreds of times the signal, and float
  // rounding grows with it.
  double Scale() const { return scale_; }

 private:
  Setting s_;
  double gain_[8], a1_[8], a2_[8];
  double m1_[8] = {}, m2_[8] = {}, c1_[8] = {}, c2_[8] = {}, env_[8] = {};
  double pre_[4] = {}, ringM_[128] = {}, ringC_[128] = {}, prev_[2] = {};
  std::vector<double> line_;
  double width_, sib_, s0_ = 0, s1_ = 0, scale_ = 1;
  int delay_;
  uint32_t pos_ = 0;
};

class GfFxVocoderForms : public ::testing::TestWithParam<GFFxForm> {};

TEST_P(GfFxVocoderForms, StereoVocoderDelayFollowsItsEquations)
{
  using Setting = SteVocDlyModel::Setting;
  const Setting settings[] = {
      {},
      {2, 100, 3, 80, 10, 0, 0, 100, 100},  // C/D, sibilance, full crosstalk, 1-frame delay, full feedback
      {1, 70, 1, 40, 4, 6, 1000, 60, 0},    // self-vocoding, longest delay, delay unheard
  };
  for (int type = 54; type <= 55; ++type)
    for (const Setting& s : settings) {
      std::unique_ptr<CGFFxSteVocDly> fx;
      if (type == 54)
        fx = GfFxMake<CGFFxSteVocDly1>();
      else
        fx = GfFxMake<CGFFxSteVocDly2>();
      const int v[9] = {s.modBus, s.modSens, s.carBus, s.carSens, s.sibilance, s.width, s.time, s.feedback, s.level};
      for (int k = 0; k < 9; ++k) GfFxSet(fx.get(), 20 + k, v[k]);
      const int g = type == 54 ? 0 : 2;
      SteVocDlyModel model(s, GFFxSmallVocoderBands[g], GFFxSmallVocoderBands[g + 1]);
      GfFxNoise noise(11);
      std::vector<std::array<float, 4>> in;
      std::vector<float> l, r;
      // Pair at 4/5: a dry signal apart from the buses.
      float buf[6][32];
      float* ch[6] = {buf[0], buf[1], buf[2], buf[3], buf[4], buf[5]};
      double worst = 0;
      for (int n = 0; n < 40000; n += 32) {
        for (int i = 0; i < 32; ++i) {
          const int t = n + i;
          buf[0][i] = GfFxSine(0.4, 700, t) + noise.Next(0.05f);
          buf[1][i] = GfFxSine(0.3, 1557, t) + GfFxSine(0.2, 2320, t) + noise.Next(0.1f);
          buf[2][i] = (t / 3000) % 2 ? GfFxSine(0.5, 493, t) : GfFxSine(0.5, 3420, t);
          buf[3][i] = noise.Next(0.4f);
          buf[4][i] = GfFxSine(0.2, 300, t);
          buf[5][i] = noise.Next(0.2f);
        }
        float copy[6][32];
        std::memcpy(copy, buf, sizeof copy);
        fx->Run(GetParam(), false, ch, ch, 32, 4);
        for (int i = 0; i < 32; ++i) {
          const double bus[4] = {copy[0][i], copy[1][i], copy[2][i], copy[3][i]};
          double ml, mr;
          model.Frame(bus, copy[4][i], copy[5][i], &ml, &mr);
          const double e = std::fmax(std::fabs(ml - buf[4][i]), std::fabs(mr - buf[5][i]));
          worst = std::fmax(worst, e / model.Scale());
        }
      }
      // A one-frame ping-pong at full feedback keeps about 500 frames of
      // repeats (0.998^2 every two frames); rounding toward zero drifts
      // systematically along that loop.
      const double tolerance = s.time == 0 && s.feedback == 100 ? 3e-3 : 2e-4;
      EXPECT_LT(worst, tolerance) << "type " << type << " width " << s.width << " feedback " << s.feedback;
    }
}

INSTANTIATE_TEST_SUITE_P(GfFx, GfFxVocoderForms, ::testing::Values(GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2),
                         GfFxFormName);

// Group A (the bands of "Small vocoder 1") feeds the right side, group B
// the left; "Stereo Width" 0 lets each side hear the other group too.
TEST(GfFxVocoder, StereoWidthSeparatesTheGroups)
{
  double powerL[2], powerR[2];
  for (int w = 0; w < 2; ++w) {
    auto fx = GfFxMake<CGFFxSteVocDly1>();
    GfFxSet(fx.get(), 25, w == 0 ? 10 : 0);
    GfFxSet(fx.get(), 28, 0);  // no delay heard
    std::vector<float> l, r;
    // Modulator and carrier at 1557 Hz, a group-A band.
    GfFxFeed4(fx.get(), GFFxForm::SSE2, 16000, 2, [](int n, int c) {
      return c == 0 ? GfFxSine(0.6, 1557, n) : (c == 1 ? GfFxSine(0.4, 1557, n, 0.5) : 0.0f);
    }, &l, &r);
    powerL[w] = GfFxPowerAt(l, 8000, 1557);
    powerR[w] = GfFxPowerAt(r, 8000, 1557);
  }
  EXPECT_GT(powerR[0], 30 * powerL[0]);                 // width 10: apart
  EXPECT_NEAR(10 * std::log10(powerL[1] / powerR[1]), 0.0, 1.0);  // width 0: both hear group A
}

TEST(GfFxVocoder, DelayTimeAndTexts)
{
  auto fx = GfFxMake<CGFFxSteVocDly2>();
  GfFxSet(fx.get(), 26, 0);
  EXPECT_EQ(fx->State()->delay, 1);
  GfFxSet(fx.get(), 26, 1000);
  EXPECT_EQ(fx->State()->delay, 31251);
  GfFxSet(fx.get(), 27, 100);
  EXPECT_EQ(fx->State()->feedback[0], 0.998046875f);
  GfFxSet(fx.get(), 25, 0);
  EXPECT_EQ(fx->State()->width[1], 0.998046875f);

  char t[kGFFxTextSize];
  struct Name {
    int index;
    const char* text;
  };
  for (const Name n : {Name{3, "(Reserved)"}, Name{8, "Sibilance Src"}, Name{9, "Sibilance Amt"},
                       Name{10, "Sibilance Value"}, Name{20, "Modulator Bus"}, Name{23, "Sensitivity"},
                       Name{28, "Delay Level"}, Name{29, ""}}) {
    fx->GetParameterName(n.index, t);
    EXPECT_STREQ(t, n.text) << n.index;
  }
  for (int v = 0; v < 4; ++v) {
    fx->GetParameterDisplay(22, t, fx->ValueToNormal(22, v));
    EXPECT_EQ(t[0], "ABCD"[v]);
    EXPECT_EQ(t[1], '\0');
  }
  fx->GetParameterDisplay(6, t, 0.4f);
  EXPECT_STREQ(t, "N/A");
  EXPECT_EQ(fx->GetParameterDefault(3), 1.0f);
  EXPECT_EQ(fx->SetParameter(29, 0.3f, 0), 0.3f);

  auto small = GfFxMake<CGFFxSmallVocoder2>();
  small->GetParameterName(24, t);
  EXPECT_STREQ(t, "Sibilance");
  small->GetParameterName(25, t);
  EXPECT_STREQ(t, "");
  EXPECT_EQ(small->NormalToValue(22, small->GetParameterDefault(22)), 1);
}

// ---------------------------------------------------------------------------
// FX2 holds "No Effect" while FX1 holds a stereo vocoder-delay.
TEST(GfFxVocoder, VocoderDelayInFx1LocksFx2)
{
  GfFxRig r;
  ASSERT_TRUE(r.created);
  r.fx.SetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcFx2Select, 49, 0);
  r.Settle(200);
  ASSERT_EQ(r.fx.ActiveEffect(1), r.fx.Instance(1, 49));
  for (int type : {54, 55}) {
    r.fx.SetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcFx1Select, type, 0);
    EXPECT_EQ(r.fx.SelectedType(1), 0) << type;
    EXPECT_EQ(r.fx.GetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcFx2Select), 0);
    r.Settle(300);
    EXPECT_EQ(r.fx.ActiveEffect(0), r.fx.Instance(0, type));
    EXPECT_NE(dynamic_cast<CGFFxNoEffect*>(r.fx.ActiveEffect(1)), nullptr);
    // Asking for another FX2 type keeps it at "No Effect".
    r.fx.SetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcFx2Select, 36, 0);
    EXPECT_EQ(r.fx.SelectedType(1), 0);
    r.fx.SetParameter(kGFFxProcFx2Select, GFNormalize(49, 0, 55));
    EXPECT_EQ(r.fx.SelectedType(1), 0);
  }
  // Another FX1 type frees FX2 again.
  r.fx.SetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcFx1Select, 47, 0);
  r.fx.SetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcFx2Select, 36, 0);
  EXPECT_EQ(r.fx.SelectedType(1), 36);
  r.Settle(300);
  EXPECT_EQ(r.fx.ActiveEffect(1), r.fx.Instance(1, 36));
}

}  // namespace
