// Tables and integer rules, voice start, levels, bus routing, zones and the
// two wave areas.
#include <cmath>

#include "tests/glideformer_voice/GfVoiceFixture.h"

TEST(GfVoiceTables, VelocityCurveCentsAndPanLaw)
{
  const int vel[][2] = {{0, 0}, {7, 0}, {8, 1}, {64, 32}, {100, 79}, {127, 127}};
  for (const auto& c : vel) EXPECT_EQ(CGFVoiceEngine::VelocityCurve(c[0]), c[1]) << c[0];
  const int cents[][2] = {{0, 0}, {20, 26}, {-20, -26}, {50, 65}, {99, 127}, {-98, -127}, {-99, -128}};
  for (const auto& c : cents) EXPECT_EQ(CGFVoiceEngine::Cents(c[0]), c[1]) << c[0];
  EXPECT_FLOAT_EQ(CGFVoiceEngine::PanGainA(50), 181.0f / 255.0f);
  EXPECT_FLOAT_EQ(CGFVoiceEngine::PanGainB(50), 181.0f / 255.0f);
  EXPECT_FLOAT_EQ(CGFVoiceEngine::PanGainA(0), 1.0f);
  EXPECT_FLOAT_EQ(CGFVoiceEngine::PanGainB(0), 0.0f);
  EXPECT_FLOAT_EQ(CGFVoiceEngine::PanGainB(1), 25.0f / 255.0f);
  EXPECT_FLOAT_EQ(CGFVoiceEngine::PanGainA(100), 0.0f);
}

TEST(GfVoiceTables, PitchToIncrement)
{
  EXPECT_EQ(CGFVoiceEngine::PitchToIncrement(0, 1.0f), 1.0f);
  EXPECT_FLOAT_EQ(CGFVoiceEngine::PitchToIncrement(1536, 1.0f), 2.0f);
  EXPECT_FLOAT_EQ(CGFVoiceEngine::PitchToIncrement(-1536, 1.0f), 0.5f);
  EXPECT_FLOAT_EQ(CGFVoiceEngine::PitchToIncrement(64, 1.0f), static_cast<float>(std::pow(2.0, 64 / 1536.0)));
  EXPECT_FLOAT_EQ(CGFVoiceEngine::PitchToIncrement(0, 460.0f / 440.0f), 460.0f / 440.0f);
  // The top of the table holds; far below it does not wrap three octaves up.
  EXPECT_FLOAT_EQ(CGFVoiceEngine::PitchToIncrement(40 * 1536, 1.0f), 8.0f);
  EXPECT_LT(CGFVoiceEngine::PitchToIncrement(-141 * 128, 1.0f), 1e-3f);
}

TEST_F(GfVoiceTest, GfVoiceTablesNoiseAndScales)
{
  // Feedback from bits 3, 11, 14 and 15 of 0x5555.
  uint32_t ref = 0x5555;
  for (int i = 0; i < 1000; ++i) {
    const uint32_t fb = ((ref >> 3) ^ (ref >> 11) ^ (ref >> 14) ^ (ref >> 15)) & 1;
    ref = ((ref << 1) | fb) & 0xFFFF;
    ASSERT_EQ(static_cast<uint32_t>(engine.NextNoise()), ref);
  }
  GFPart part;
  GfMakePart(part);
  part.scale = 2;
  part.rootKey = 2;  // D major
  EXPECT_EQ(engine.ScaleOffset(part, 62), 0);
  EXPECT_EQ(engine.ScaleOffset(part, 66), -14);  // the major third
  part.scale = 3;
  EXPECT_EQ(engine.ScaleOffset(part, 65), 16);  // the minor third
  EXPECT_EQ(engine.ScaleOffset(part, 63), 33);
  part.rootKey = 14;  // out of range: taken mod 12
  EXPECT_EQ(engine.ScaleOffset(part, 65), 16);
  part.scale = 5;  // USER 2
  engine.SetUserScaleNote(1, 4, 99);
  engine.SetUserScaleNote(1, 5, 50);
  EXPECT_EQ(engine.ScaleOffset(part, 64), 127);
  EXPECT_EQ(engine.ScaleOffset(part, 65), 65);
  part.scale = 40;  // out of range: the last user scale, not memory past it
  EXPECT_EQ(engine.ScaleOffset(part, 60), 0);
}

TEST_F(GfVoiceTest, GfVoicePlayConstantWaveReachesTheExactBusLevel)
{
  Note(60, 127);
  Run(64);
  EXPECT_FLOAT_EQ(last[0], CentreLevel(1000.0f));
  EXPECT_FLOAT_EQ(last[1], CentreLevel(1000.0f));
  EXPECT_EQ(last[2], 0.0f);
  EXPECT_EQ(last[3], 0.0f);
}

TEST_F(GfVoiceTest, GfVoicePlayBusRouting)
{
  const struct {
    int fxBus;
    float a, b;
    bool c, d;
  } cases[] = {{0, 1.0f, 0.0f, false, false},      {100, 0.0f, 1.0f, false, false},
               {25, 221.0f / 255, 127.0f / 255, false, false},
               {101, 0, 0, true, false},           {102, 0, 0, true, true},
               {103, 0, 0, false, true},           {104, 181.0f / 255, 181.0f / 255, true, true},
               {-7, 1.0f, 0.0f, false, false}};  // out of range: clamped
  for (const auto& c : cases) {
    Cc(120, 0);
    Run(500);
    host.perf.parts[0].fxBus = static_cast<int8_t>(c.fxBus);
    Note(60, 127);
    Run(64);
    const float full = 1000.0f * (32767.0f / 32768.0f) * 0.5f;
    EXPECT_FLOAT_EQ(last[0], full * c.a * 7.6293945e-6f) << c.fxBus;
    EXPECT_FLOAT_EQ(last[1], full * c.b * 7.6293945e-6f) << c.fxBus;
    EXPECT_FLOAT_EQ(last[2], c.c ? full * 7.6293945e-6f : 0.0f) << c.fxBus;
    EXPECT_FLOAT_EQ(last[3], c.d ? full * 7.6293945e-6f : 0.0f) << c.fxBus;
    Note(60, 0);
  }
  // PATCH: the oscillator's own mask, here B and D.
  Cc(120, 0);
  Run(500);
  host.perf.parts[0].fxBus = 105;
  host.patches[0].osc[0].busMask = 2 | 8;
  Note(60, 127);
  Run(64);
  EXPECT_EQ(last[0], 0.0f);
  EXPECT_GT(last[1], 0.0f);
  EXPECT_EQ(last[2], 0.0f);
  EXPECT_EQ(last[3], last[1]);
}

TEST_F(GfVoiceTest, GfVoicePlayAreasZonesAndWaveRange)
{
  const struct {
    int wave;
    float value;
  } cases[] = {{396, 7000.0f}, {397, -5000.0f}, {40, 9000.0f}, {516, 0.0f}, {515, 0.0f}};
  for (const auto& c : cases) {
    Cc(120, 0);
    Run(500);
    GFSetOscWaveNumber(host.patches[0].osc[0], c.wave);
    Note(60, 127);
    Run(64);
    EXPECT_FLOAT_EQ(last[0], CentreLevel(c.value)) << c.wave;
  }
  // 516 silences the voice altogether; 515 is a real (here empty) wave.
  EXPECT_EQ(engine.ActiveVoiceCount(), 1);
  Cc(120, 0);
  Run(500);
  GFSetOscWaveNumber(host.patches[0].osc[0], 516);
  Note(60, 127);
  Run(64);
  EXPECT_EQ(engine.ActiveVoiceCount(), 0);
}

TEST_F(GfVoiceTest, GfVoicePlayOneShotParksAtItsEnd)
{
  GFSetOscWaveNumber(host.patches[0].osc[0], 48);
  Note(60, 127);
  Run(33 + 20);
  EXPECT_FLOAT_EQ(last[0], CentreLevel(20000.0f));
  Run(100);
  EXPECT_EQ(last[0], 0.0f);
  EXPECT_EQ(engine.Voice(0).pl[0].index, static_cast<int32_t>(kGFParkIndex));
}

TEST_F(GfVoiceTest, GfVoicePlayKeyboardPitchAndSlope)
{
  const struct {
    int slope, key;
    int kbd;
  } cases[] = {{50, 72, 1536}, {50, 48, -1536}, {0, 84, 0}, {100, 61, 255}, {-50, 72, -1536}};
  for (const auto& c : cases) {
    Cc(120, 0);
    Run(500);
    host.patches[0].osc[0].slope = static_cast<int8_t>(c.slope);
    Note(c.key, 127);
    Run(40);
    EXPECT_EQ(engine.Voice(0).kbdPitch, c.kbd) << c.slope << " " << c.key;
    Note(c.key, 0);
  }
}

TEST_F(GfVoiceTest, GfVoicePlayMutedOscillatorIsSilentExceptInAudition)
{
  engine.SetCurrentPart(0);
  engine.SetOscMuteMask(1);
  Note(60, 127);
  Run(64);
  EXPECT_EQ(last[0], 0.0f);
  Note(60, 0);
  Cc(120, 0);
  Run(500);
  EXPECT_TRUE(engine.Audition(60, 127));
  Run(64);
  EXPECT_FLOAT_EQ(last[0], CentreLevel(1000.0f));
  EXPECT_FALSE(engine.Audition(128, 1));
}

TEST_F(GfVoiceTest, GfVoicePlayWithoutWaveDataStaysSilent)
{
  engine.UseWaveBlock(nullptr);
  Note(60, 127);
  Run(200);
  EXPECT_EQ(engine.ActiveVoiceCount(), 0);
  EXPECT_EQ(last[0], 0.0f);
}

TEST_F(GfVoiceTest, GfVoicePlayHardSyncRestartsOnlyTheSlave)
{
  UsePart(0, 32, 1);
  host.patches[0].hardSync = 1;
  host.patches[0].osc[2].semi = 7;  // the slave runs at another rate
  Note(60, 127);
  Run(40);
  ASSERT_EQ(engine.Voice(1).oscIndex, 2);
  int prevA = engine.Voice(0).pl[0].index, wraps = 0;
  for (int s = 0; s < 3000; ++s) {
    Run(1);
    const int a = engine.Voice(0).pl[0].index;
    if (a < prevA) {
      ++wraps;
      const GFWavePlayer& c = engine.Voice(1).pl[0];
      EXPECT_LE(c.index - c.loopStart, 1) << s;
    }
    prevA = a;
  }
  EXPECT_GE(wraps, 10);
}
