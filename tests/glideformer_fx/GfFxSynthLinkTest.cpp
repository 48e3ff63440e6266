// The synthesizer object over the real effect processor: selecting an effect
// type puts that type's own defaults, in its own integer values, into the
// performance edit buffer, and the values come back unchanged through the
// type's conversions once it runs.
#include <gtest/gtest.h>

#include <memory>

#include "GfFxTestUtil.h"
#include "glideformer/core/GFFactoryData.h"
#include "glideformer/core/GFFxBlockCodec.h"
#include "glideformer/core/GFSynth.h"

namespace {

// The processor behind the synthesizer's effect link, as the plug-in joins
// them.
struct ProcessorLink : IGFFxLink {
  CGFFxProcessor fx;
  void SetTargetParameterValue(int target, int index, int value, int time) override
  {
    fx.SetTargetParameterValue(target, index, value, time);
  }
  int GetTargetParameterValue(int target, int index) override { return fx.GetTargetParameterValue(target, index); }
  void SetModSourceValue(int source, float value, int time) override { fx.SetModSourceValue(source, value, time); }
  void SetMasterLevel(float level, int time) override { fx.SetMasterLevel(level, time); }
  void Reset() override { fx.Reset(); }
  void ProcessReplacing(float* const*, float**, int) override {}
};

struct SynthOverProcessor {
  ProcessorLink link;
  std::unique_ptr<CGFSynth> synth;
  std::vector<float> buf[4];
  float* p[4];
  SynthOverProcessor()
  {
    EXPECT_TRUE(link.fx.Create());
    synth = std::make_unique<CGFSynth>(nullptr, GFBuiltInFactoryImage(), nullptr, &link);
    for (int c = 0; c < 4; ++c) {
      buf[c].assign(32, 0.0f);
      p[c] = buf[c].data();
    }
  }
  void RunUntilActive(int effect, int type)
  {
    for (int n = 0; n < 2000 && link.fx.ActiveEffect(effect) != link.fx.Instance(effect, type); ++n)
      link.fx.ProcessReplacing(p, p, 32);
    ASSERT_EQ(link.fx.ActiveEffect(effect), link.fx.Instance(effect, type));
  }
};

// The type's default of an effect parameter as its own integer value.
int TypeDefault(CGFFxAlgorithm* fx, int index) { return fx->NormalToValue(index, fx->GetParameterDefault(index)); }

}  // namespace

TEST(GfFxSynthLink, SelectingATypeTakesItsDefaultsIntoTheEditBuffer)
{
  // One type of each family, in both effect slots; each with a few of its
  // defaults spelled out and one edited value that must survive the trip.
  struct Case {
    int effect, type;
    int param, expected;         // a default as the type defines it
    int editSlot, editValue;     // an edit through the performance slots
  };
  const Case cases[] = {
      {0, 16, 23, 256, 13, -70},  // ping-pong: delay time; feedback -70
      {1, 17, 24, 400, 5, -45},   // dual mono: right time; right feedback
      {0, 19, 21, 267, 8, -100},  // multi-tap 2: delay time 1; feedback
      {1, 23, 25, 33, 9, -21},    // crossover chorus: rate; shape "TRIANGLE 10"
      {0, 24, 22, 46, 10, 17},    // harmonic chorus: right delay; split point
      {1, 27, 25, 85, 0, -10},    // crossover flanger: resonance; output mix
      {0, 38, 23, -90, 8, -100},  // flanger - stereo delay: [F]feedback; [D]feedback
      {1, 42, 28, 85, 2, -77},    // delay/flanger: [B]feedback; [A]feedback
  };
  for (const Case& c : cases) {
    SynthOverProcessor r;
    CGFSynth& s = *r.synth;
    const int bank = s.getCurrentBank(), perf = s.getCurrentPerformance();
    // The slot runs another type first, whose values must not leak into
    // the new type's.
    ASSERT_TRUE(s.setPerfFxParameter(bank, perf, 1 + c.effect, kGFFxTypeStereoEnhancer));
    r.RunUntilActive(c.effect, kGFFxTypeStereoEnhancer);
    ASSERT_TRUE(s.setPerfFxParameter(bank, perf, 1 + c.effect, c.type)) << c.type;
    CGFFxAlgorithm* fx = r.link.fx.Instance(c.effect, c.type);
    int mapped = 0;
    for (int slot = 0; slot < kGFFxSlotCount; ++slot) {
      const int k = GFSlotParam(c.type, slot);
      if (k < 0) continue;
      ++mapped;
      EXPECT_EQ(s.getFxParameter(bank, perf, c.effect, slot, 0), TypeDefault(fx, k))
          << "type " << c.type << " slot " << slot << " parameter " << k;
      if (k == c.param) {
        EXPECT_EQ(TypeDefault(fx, k), c.expected) << "type " << c.type;
      }
    }
    EXPECT_GT(mapped, 5) << c.type;

    // An edit while the switch is pending and one after it both reach the
    // instance in the type's own values.
    ASSERT_TRUE(s.setFxParameter(bank, perf, c.effect, c.editSlot, c.editValue)) << c.type;
    const int k = GFSlotParam(c.type, c.editSlot);
    ASSERT_GE(k, 0);
    r.RunUntilActive(c.effect, c.type);
    EXPECT_EQ(r.link.fx.GetTargetParameterValue(c.effect, k), c.editValue) << "type " << c.type;
    for (int slot = 0; slot < kGFFxSlotCount; ++slot) {
      const int q = GFSlotParam(c.type, slot);
      if (q >= 0) {
        EXPECT_EQ(r.link.fx.GetTargetParameterValue(c.effect, q), s.getFxParameter(bank, perf, c.effect, slot, 0))
            << "type " << c.type << " slot " << slot;
      }
    }
    ASSERT_TRUE(s.setFxParameter(bank, perf, c.effect, c.editSlot, c.editValue + 1)) << c.type;
    EXPECT_EQ(r.link.fx.GetTargetParameterValue(c.effect, k), c.editValue + 1) << "type " << c.type;
  }
}
