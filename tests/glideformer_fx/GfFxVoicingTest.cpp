// Per-type set-up of the distortion, phaser, mod-pan and split-delay types
// (29-32, 34, 35, 43-45): the instance each slot holds, names, labels,
// defaults, the modulation slots they put to use, texts, the indices past
// their own, the per-type state, and no denormals left in any state after a
// signal stops.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "GfFxSignalUtil.h"
#include "glideformer/fx/GFFxDelayDistortion.h"
#include "glideformer/fx/GFFxDelayPhaser.h"
#include "glideformer/fx/GFFxDistortionFilterEq.h"
#include "glideformer/fx/GFFxStereoModPanEq.h"
#include "glideformer/fx/GFFxStereoPhaser.h"

namespace {

struct Voicing {
  int type;
  std::vector<const char*> names;
  std::vector<const char*> labels;
  std::vector<int> defaults;
  const char* slot1;  // the name modulation slot 1 takes ("" when the base's)
  const char* slot2;
  int source1, amount1;  // defaults of slot 1's source and amount
};

const std::vector<Voicing>& Voicings()
{
  static const std::vector<const char*> kDistNames = {"Dry/Wet Mix", "Footswitch", "Edge",   "Hot Spot",
                                                      "Resonance",   "Level",      "Low EQ", "High EQ"};
  static const std::vector<const char*> kDistLabels = {"", "", "", "", "", "", "dB", "dB"};
  static const std::vector<const char*> kPhaserNames = {"Dry/Wet Mix", "Footswitch", "Center",
                                                        "Lfo Rate",    "Lfo Depth",  "Feedback"};
  static const std::vector<const char*> kPhaserLabels = {"", "", "", "Hz", "", ""};
  static const std::vector<const char*> kPanNames = {"Dry/Wet Mix", "Lfo Rate", "Lfo Depth", "Low EQ", "High EQ"};
  static const std::vector<const char*> kPanLabels = {"", "Hz", "", "dB", "dB"};
  static const std::vector<const char*> kDelDistNames = {"Dry/Wet Mix", "Delay Time", "Feedback", "Edge",
                                                         "Hot Spot",    "Resonance",  "Level"};
  static const std::vector<const char*> kDelDistLabels = {"", "mS", "", "", "", "", ""};
  static const std::vector<const char*> kDelPhNames = {"Dry/Wet Mix", "Delay Time", "Feedback", "Center",
                                                       "Lfo Rate",    "Lfo Depth",  "Feedback"};
  static const std::vector<const char*> kDelPhLabels = {"", "mS", "", "", "Hz", "", ""};
  static const std::vector<Voicing> kAll = {
      {29, kDistNames, kDistLabels, {10, 0, 111, 5, 80, 10, 2, -12}, "Hot Spot", "Level", 5, 5},
      {30, kDistNames, kDistLabels, {10, 0, 50, 45, 0, 20, 3, -3}, "Hot Spot", "Level", 0, 0},
      {31, kPhaserNames, kPhaserLabels, {-5, 0, 40, 6, 30, 70}, "Lfo Rate", "Lfo Depth", 12, 5},
      {32, kPhaserNames, kPhaserLabels, {5, 0, 27, 20, 97, -30}, "Lfo Rate", "Lfo Depth", 12, 2},
      {34, kPanNames, kPanLabels, {11, 20, 10, 0, 0}, "Dry/Wet Mix", "Depth", 0, 0},
      {35, kPanNames, kPanLabels, {11, 20, 10, 0, 0}, "Dry/Wet Mix", "Depth", 0, 0},
      {43, kDelDistNames, kDelDistLabels, {5, 250, 40, 111, 50, 75, 5}, "", "", 0, 0},
      {44, kDelDistNames, kDelDistLabels, {5, 250, 40, 50, 90, 0, 15}, "", "", 0, 0},
      {45, kDelPhNames, kDelPhLabels, {5, 250, 40, 35, 5, 30, 70}, "", "", 0, 0},
  };
  return kAll;
}

bool IsSubnormal(float v) { return std::fpclassify(v) == FP_SUBNORMAL; }

}  // namespace

// Both slots hold the type's own algorithm, and the defaults the processor
// loads on a type selection are the type's.
TEST(GfFxVoicing, BothSlotsHoldTheTypesAndLoadTheirDefaults)
{
  GfFxRig r;
  ASSERT_TRUE(r.created);
  for (int slot = 0; slot < 2; ++slot) {
    EXPECT_NE(dynamic_cast<CGFFxDistortionFilterEq1*>(r.fx.Instance(slot, 29)), nullptr);
    EXPECT_NE(dynamic_cast<CGFFxDistortionFilterEq2*>(r.fx.Instance(slot, 30)), nullptr);
    EXPECT_NE(dynamic_cast<CGFFxStereoPhaser1*>(r.fx.Instance(slot, 31)), nullptr);
    EXPECT_NE(dynamic_cast<CGFFxStereoPhaser2*>(r.fx.Instance(slot, 32)), nullptr);
    EXPECT_NE(dynamic_cast<CGFFxStereoModPanEq1*>(r.fx.Instance(slot, 34)), nullptr);
    EXPECT_NE(dynamic_cast<CGFFxStereoModPanEq2*>(r.fx.Instance(slot, 35)), nullptr);
    EXPECT_NE(dynamic_cast<CGFFxDelayDistortion1*>(r.fx.Instance(slot, 43)), nullptr);
    EXPECT_NE(dynamic_cast<CGFFxDelayDistortion2*>(r.fx.Instance(slot, 44)), nullptr);
    EXPECT_NE(dynamic_cast<CGFFxDelayPhaser*>(r.fx.Instance(slot, 45)), nullptr);
  }
  for (const Voicing& v : Voicings())
    for (int slot = 0; slot < 2; ++slot) {
      r.fx.SetTargetParameterValue(kGFFxTargetProcessor, slot, v.type, 0);
      ASSERT_GT(r.BlocksUntil([&] { return r.fx.ActiveEffect(slot) == r.fx.Instance(slot, v.type); }), 0);
      for (size_t k = 0; k < v.defaults.size(); ++k)
        EXPECT_EQ(r.fx.GetTargetParameterValue(slot, 20 + static_cast<int>(k)), v.defaults[k])
            << "type " << v.type << " slot " << slot << " index " << 20 + k;
      EXPECT_EQ(r.fx.GetTargetParameterValue(slot, 3), 100) << v.type;
      EXPECT_EQ(r.fx.GetTargetParameterValue(slot, 8), v.source1) << v.type;
      EXPECT_EQ(r.fx.GetTargetParameterValue(slot, 9), v.amount1) << v.type;
      EXPECT_EQ(r.fx.GetTargetParameterValue(slot, 12), 0) << v.type;
      EXPECT_EQ(r.fx.GetTargetParameterValue(slot, 13), 0) << v.type;
    }
}

TEST(GfFxVoicing, NamesLabelsAndIndicesPastTheTable)
{
  char text[kGFFxTextSize];
  for (const Voicing& v : Voicings()) {
    auto fx = GfFxMake(v.type);
    const int count = static_cast<int>(v.names.size());
    for (int k = 0; k < count; ++k) {
      fx->GetParameterName(20 + k, text);
      EXPECT_STREQ(text, v.names[k]) << v.type;
      fx->GetParameterLabel(20 + k, text);
      EXPECT_STREQ(text, v.labels[k]) << v.type;
      EXPECT_EQ(fx->NormalToValue(20 + k, fx->GetParameterDefault(20 + k)), v.defaults[k]) << v.type;
    }
    for (int index = 3; index <= 6; ++index) {
      fx->GetParameterName(index, text);
      EXPECT_STREQ(text, "(Reserved)") << v.type;
      fx->GetParameterDisplay(index, text, 0.5f);
      EXPECT_STREQ(text, "N/A") << v.type;
    }
    EXPECT_EQ(fx->GetParameterDefault(3), 1.0f) << v.type;
    const char* suffix[3] = {"Src", "Amt", "Value"};
    for (int i = 0; i < 3; ++i) {
      fx->GetParameterName(8 + i, text);
      EXPECT_EQ(std::string(text), *v.slot1 ? std::string(v.slot1) + " " + suffix[i]
                                            : std::string("(DMod2 ") + (i == 2 ? "Val" : suffix[i]) + ")")
          << v.type;
      fx->GetParameterName(12 + i, text);
      EXPECT_EQ(std::string(text), *v.slot2 ? std::string(v.slot2) + " " + suffix[i]
                                            : std::string("(DMod3 ") + (i == 2 ? "Val" : suffix[i]) + ")")
          << v.type;
    }
    fx->GetParameterName(16, text);
    EXPECT_STREQ(text, "(DMod4 Src)");
    // Past the type's own parameters: nothing, and setting changes nothing.
    for (int index = 20 + count; index < kGFFxParamCount; ++index) {
      fx->GetParameterName(index, text);
      EXPECT_STREQ(text, "") << v.type << " " << index;
      fx->GetParameterLabel(index, text);
      EXPECT_STREQ(text, "");
      fx->GetParameterDisplay(index, text, 0.5f);
      EXPECT_STREQ(text, "");
      EXPECT_EQ(fx->GetParameter(index), 0.0f);
      EXPECT_EQ(fx->GetParameterDefault(index), 0.0f);
      EXPECT_EQ(fx->ValueToNormal(index, 3), 0.0f);
      EXPECT_EQ(fx->NormalToValue(index, 0.7f), 0);
      EXPECT_EQ(fx->SetParameter(index, 0.37f, 0), 0.37f);
      EXPECT_EQ(fx->GetParameter(index), 0.0f);
    }
    // Every own value comes back as set.
    for (int k = 0; k < count; ++k) {
      const int value = v.defaults[k] == 0 ? 1 : v.defaults[k] / 2;
      GfFxSet(fx.get(), 20 + k, value);
      EXPECT_EQ(GfFxGet(fx.get(), 20 + k), value) << v.type << " " << 20 + k;
    }
  }
}

TEST(GfFxVoicing, ValueTexts)
{
  struct Case {
    int type, index, value;
    const char* text;
  };
  const Case cases[] = {
      {29, 20, 0, "DRY"},        {29, 20, 10, "WET"},      {29, 20, 3, "7/3"},        {29, 21, 1, "ENABLE"},
      {30, 21, 0, "DISABLE"},    {29, 22, 111, "    111"}, {29, 27, -12, "    -12"}, {29, 8, 5, "ENV"},
      {29, 9, -15, "    -15"},   {31, 20, -10, "-WET"},    {31, 20, 0, "DRY"},       {31, 20, 10, "WET"},
      {31, 20, 3, "7/3"},        {32, 20, -3, "-7/3"},     {31, 23, 0, "FIXED"},     {32, 23, 31, "1.00"},
      {31, 21, 1, "ENABLE"},     {31, 25, -100, "   -100"}, {34, 20, 1, "DRY"},       {35, 20, 11, "WET"},
      {34, 20, 4, "7/3"},        {34, 21, 1, "0.03"},      {35, 21, 100, "30.00"},   {34, 22, 10, "     10"},
      {43, 20, 1, "DRY"},        {44, 20, 11, "WET"},      {43, 20, 6, "5/5"},       {43, 21, 500, "    500"},
      {44, 22, -100, "   -100"}, {45, 24, 5, "0.15"},      {45, 24, 100, "30.00"},   {45, 20, 2, "9/1"},
      {45, 26, 70, "     70"},
  };
  char text[kGFFxTextSize];
  for (const Case& c : cases) {
    auto fx = GfFxMake(c.type);
    fx->GetParameterDisplay(c.index, text, fx->ValueToNormal(c.index, c.value));
    EXPECT_STREQ(text, c.text) << "type " << c.type << " index " << c.index << " value " << c.value;
  }
}

// What differs between the two types of a family beyond their tables.
TEST(GfFxVoicing, TypeStateTemplates)
{
  auto p1 = GfFxMake(31), p2 = GfFxMake(32), m1 = GfFxMake(34), m2 = GfFxMake(35);
  const auto* s1 = static_cast<CGFFxStereoPhaser*>(p1.get())->State();
  const auto* s2 = static_cast<CGFFxStereoPhaser*>(p2.get())->State();
  EXPECT_EQ(s1->invert[1], 0u);
  EXPECT_EQ(s2->invert[1], 0x80000000u);
  EXPECT_EQ(s2->invert[3], 0x80000000u);
  EXPECT_EQ(s2->invert[0], 0u);
  EXPECT_EQ(s1->phaseScale, 1.0f / 8192.0f);
  EXPECT_EQ(static_cast<CGFFxStereoModPanEq*>(m1.get())->State()->quadrature, 0);
  EXPECT_EQ(static_cast<CGFFxStereoModPanEq*>(m2.get())->State()->quadrature, 32);
  for (const CGFFxAlgorithm* fx : {p1.get(), p2.get()}) {
    EXPECT_EQ(fx->Common().inputGain[0], 0.125f);
    EXPECT_EQ(fx->Common().inputGain[1], 0.125f);
  }
  auto dd = GfFxMake(43), dp = GfFxMake(45);
  EXPECT_EQ(dd->Common().inputGain[0], 1.0f);
  EXPECT_EQ(dd->Common().inputGain[1], 2.0f);
  EXPECT_EQ(dp->Common().inputGain[0], 1.0f);
  EXPECT_EQ(dp->Common().inputGain[1], 0.125f);
  EXPECT_EQ(static_cast<CGFFxDelayDistortion*>(dd.get())->State()->ceiling, 0.990234375f);
  // A delay time of 500 ms stays inside the ring.
  GfFxSet(dd.get(), CGFFxDelayDistortion::kDelayTime, 500);
  EXPECT_EQ(static_cast<CGFFxDelayDistortion*>(dd.get())->State()->delay, 15626);
}

// After a signal stops, no state word of any of these types turns into a
// denormal in any form, all along the decay; and the forms that flush their
// inputs keep denormal inputs out.
TEST(GfFxVoicing, NoDenormalsInStateAfterSignalStops)
{
  for (const Voicing& v : Voicings())
    for (GFFxForm form : {GFFxForm::X87, GFFxForm::SSE, GFFxForm::SSE2}) {
      auto fx = GfFxMake(v.type);
      // Feedback and resonance up, so the loops ring.
      if (v.type == 29 || v.type == 30) GfFxSet(fx.get(), CGFFxDistortionFilterEq::kResonance, 100);
      if (v.type == 31 || v.type == 32) GfFxSet(fx.get(), CGFFxStereoPhaser::kFeedback, -100);
      if (v.type >= 43) GfFxSet(fx.get(), 22, 100);
      if (v.type == 45) GfFxSet(fx.get(), CGFFxDelayPhaser::kPhaserFeedback, 100);
      if (v.type >= 43) GfFxSet(fx.get(), 21, 3);  // a short delay: many passes through the loop
      std::vector<std::pair<const float*, size_t>> spans;
      const unsigned char* area = fx->WorkBlock()->effect;
      switch (v.type) {
        case 29:
        case 30: spans.push_back({reinterpret_cast<const float*>(area), 24}); break;
        case 31:
        case 32: spans.push_back({reinterpret_cast<const float*>(area) + 8, 32}); break;
        case 34:
        case 35: spans.push_back({reinterpret_cast<const float*>(area), 28}); break;
        case 43:
        case 44:
          spans.push_back({reinterpret_cast<const float*>(area), 18});
          spans.push_back({static_cast<CGFFxDelayDistortion*>(fx.get())->State()->memory, 16384});
          break;
        default:
          spans.push_back({reinterpret_cast<const float*>(area), 24});
          spans.push_back({static_cast<CGFFxDelayPhaser*>(fx.get())->State()->line, 16384});
          break;
      }
      spans.push_back({fx->Common().level, 4});
      std::vector<float> l(32), r(32);
      GfFxNoise noise(static_cast<uint32_t>(v.type));
      for (int n = 0; n < 200; ++n) {
        for (int i = 0; i < 32; ++i) {
          l[i] = noise.Next(0.8f);
          r[i] = noise.Next(0.8f);
        }
        GfFxRun(fx.get(), form, l, r);
      }
      const int blocks = form == GFFxForm::SSE2 ? 1500 : 3000;
      for (int n = 0; n < blocks; ++n) {
        const bool tiny = n >= 1500;  // the forms that flush inputs get denormal inputs
        std::fill(l.begin(), l.end(), tiny ? 1e-39f : 0.0f);
        std::fill(r.begin(), r.end(), tiny ? -3e-40f : 0.0f);
        GfFxRun(fx.get(), form, l, r);
        // A delay line is rewritten only once per pass: every 16th block
        // sees each of its words.
        for (const auto& [p, count] : spans)
          for (size_t i = 0; i < (count <= 64 || n % 16 == 0 ? count : 0); ++i)
            ASSERT_FALSE(IsSubnormal(p[i])) << "type " << v.type << " form " << static_cast<int>(form) << " block "
                                            << n << " word " << i;
        for (int i = 0; i < 32; ++i) ASSERT_FALSE(IsSubnormal(l[i]) || IsSubnormal(r[i])) << v.type;
      }
    }
}
