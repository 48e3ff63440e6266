// The shared wave memory and the generated wave block: layout, names,
// single-cycle tuning, and a MIDI phrase played into the four buses.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "glideformer/voice/GFWaveCatalog.h"
#include "glideformer/voice/GFWaveData.h"
#include "tests/glideformer_voice/GfVoiceFixture.h"

namespace {
uint64_t Hash(const uint8_t* p, size_t n)
{
  uint64_t h = 1469598103934665603ull;
  for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ull;
  return h;
}

// Frequency of a buffer from its rising zero crossings (linear interpolation).
double MeasureHz(const std::vector<float>& x, double rate)
{
  double first = -1, lastX = -1;
  int count = 0;
  for (size_t i = 1; i < x.size(); ++i) {
    if (x[i - 1] < 0.0f && x[i] >= 0.0f) {
      const double t = (i - 1) + x[i - 1] / (x[i - 1] - x[i]);
      if (first < 0) first = t;
      else ++count;
      lastX = t;
    }
  }
  return count > 0 ? rate * count / (lastX - first) : 0.0;
}

double Rms(const std::vector<float>& x)
{
  double s = 0;
  for (float v : x) s += double(v) * v;
  return x.empty() ? 0.0 : std::sqrt(s / x.size());
}

// Host with the real generated waves: every test engine loads them.
class RealHost : public GfTestHost {};
}  // namespace

TEST(GfVoiceWaveMemory, EnginesShareOneBlockAndReloadTheSame)
{
  ASSERT_EQ(GFWaveMemoryUsers(), 0);
  uint64_t first = 0;
  {
    CGFVoiceEngine a, b;
    ASSERT_NE(a.WaveBlock(), nullptr);
    EXPECT_EQ(a.WaveBlock(), b.WaveBlock());
    EXPECT_EQ(GFWaveMemoryUsers(), 2);
    first = Hash(GFWaveMemoryBlock(), kGFWaveBlockBytes);
    a.Destroy();
    EXPECT_EQ(GFWaveMemoryUsers(), 1);
    EXPECT_NE(GFWaveMemoryBlock(), nullptr);  // b still plays from it
  }
  EXPECT_EQ(GFWaveMemoryUsers(), 0);
  EXPECT_EQ(GFWaveMemoryBlock(), nullptr);
  CGFVoiceEngine c;
  ASSERT_NE(GFWaveMemoryBlock(), nullptr);
  EXPECT_EQ(Hash(GFWaveMemoryBlock(), kGFWaveBlockBytes), first);
}

TEST(GfVoiceWaveMemory, GeneratedBlockLayout)
{
  CGFVoiceEngine e;
  const GFWaveBlockView* v = e.WaveBlock();
  ASSERT_NE(v, nullptr);
  for (uint32_t i = kGFParkIndex; i < kGFParkIndex + 3; ++i) EXPECT_EQ(v->samples[i], 0);
  // 396 is the last wave of area 1, 397 the first of area 2.
  int area, index;
  ASSERT_TRUE(GFWaveArea(396, &area, &index));
  EXPECT_EQ(area, 0);
  EXPECT_EQ(index, 364);
  ASSERT_TRUE(GFWaveArea(397, &area, &index));
  EXPECT_EQ(area, 1);
  EXPECT_EQ(index, 0);
  EXPECT_FALSE(GFWaveArea(516, &area, &index));
  EXPECT_EQ(v->area[1].waves[2], kGFWaveSet2);  // wave 397 is a set-2 cycle
  EXPECT_EQ(v->area[0].waves[14 * 364 + 2], kGFWaveMulti);
  EXPECT_EQ(std::memcmp(GFRomWaveName(32), "Soft EP   ", 11), 0);
  EXPECT_EQ(std::memcmp(GFRomWaveName(33), "Hard EP   ", 11), 0);
  for (int w = 32; w <= 515; ++w) {
    const char* n = GFRomWaveName(w);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(n[10], '\0');
    EXPECT_NE(n[0], ' ') << w;
  }
  EXPECT_EQ(GFRomWaveNames()[1], GFRomWaveName(33));
  for (int a = 32; a <= 515; ++a)
    for (int b = a + 1; b <= 515; ++b) EXPECT_NE(std::memcmp(GFRomWaveName(a), GFRomWaveName(b), 10), 0) << a << " " << b;
}

class GfVoiceRealTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    engine.SetHost(&host);
    engine.SetPerformanceSource(&host.perfPtr);
    for (int p = 0; p < 8; ++p) GfMakePart(host.perf.parts[p], -1);
  }
  void Use(int part, int wave, int fxBus)
  {
    GfMakePart(host.perf.parts[part], part);
    host.perf.parts[part].fxBus = static_cast<int8_t>(fxBus);
    GfMakePatch(host.patches[part], wave);
    host.hasPatch[part] = true;
  }
  // Renders n samples into four bus recordings.
  void Record(int n)
  {
    for (auto& r : rec) r.clear();
    float b[4][32];
    for (int done = 0; done < n; done += 32) {
      engine.Render(nullptr, b[0], b[1], b[2], b[3], 32);
      for (int k = 0; k < 4; ++k) rec[k].insert(rec[k].end(), b[k], b[k] + 32);
    }
  }
  GfTestHost host;
  CGFVoiceEngine engine;
  std::vector<float> rec[4];
};

TEST_F(GfVoiceRealTest, GfVoiceRealSingleCyclesPlayInTune)
{
  // Sine of set 1 (wave 34) and of set 2 (wave 397) across their zones.
  const int waves[] = {34, 397};
  const int keys[] = {36, 48, 57, 69, 81, 93};
  for (int w : waves) {
    for (int key : keys) {
      Use(0, w, 0);
      engine.PostMidi(0x90, static_cast<uint8_t>(key), 127, 0);
      Record(32 * 400);
      std::vector<float> tail(rec[0].begin() + 2000, rec[0].end());
      const double want = 440.0 * std::pow(2.0, (key - 69) / 12.0);
      // The set-2 zone fines leave its lowest zones up to 6 cents flat.
      EXPECT_NEAR(MeasureHz(tail, 31250.0) / want, 1.0, w == 34 ? 0.0015 : 0.0036) << "wave " << w << " key " << key;
      EXPECT_GT(Rms(tail), 0.02) << "wave " << w << " key " << key;
      engine.PostMidi(0xB0, 120, 0, 0);
      Record(32 * 20);
    }
  }
}

TEST_F(GfVoiceRealTest, GfVoiceRealMultisamplesSound)
{
  // A sample of each kind of wave: pianos, percussion, loops and attacks.
  for (int w : {32, 33, 260, 300, 396, 440, 470, 500, 515}) {
    Use(0, w, 0);
    engine.PostMidi(0x90, 60, 100, 0);
    Record(32 * 200);
    const double rms = Rms(rec[0]);
    EXPECT_GT(rms, 0.005) << GFRomWaveName(w);
    for (float v : rec[0]) ASSERT_LT(std::fabs(v), 1.0f) << GFRomWaveName(w);
    engine.PostMidi(0xB0, 120, 0, 0);
    Record(32 * 20);
  }
}

TEST_F(GfVoiceRealTest, GfVoicePhraseReachesTheBusesInTuneAndRouted)
{
  // Part 0: a saw on bus A; part 1: a sine on C and D, an octave-up split.
  Use(0, 34, 0);
  Use(1, 34, 102);
  host.perf.parts[0].keyHi = 59;
  host.perf.parts[1].keyLow = 60;
  host.perf.parts[1].level = 50;
  const struct {
    int key;
    int bus;  // 0 = A, 2 = C/D
  } phrase[] = {{45, 0}, {57, 0}, {69, 2}, {76, 2}};
  for (const auto& n : phrase) {
    engine.PostMidi(0x90, static_cast<uint8_t>(n.key), 110, 0);
    Record(32 * 300);
    std::vector<float> a(rec[0].begin() + 1000, rec[0].end()), c(rec[2].begin() + 1000, rec[2].end());
    const double want = 440.0 * std::pow(2.0, (n.key - 69) / 12.0);
    const std::vector<float>& sounding = n.bus == 0 ? a : c;
    EXPECT_NEAR(MeasureHz(sounding, 31250.0) / want, 1.0, 0.003) << n.key;
    EXPECT_EQ(Rms(n.bus == 0 ? c : a), 0.0) << n.key;
    EXPECT_EQ(Rms(rec[1]), 0.0) << n.key;  // bus B gets nothing
    if (n.bus == 2) {
      EXPECT_EQ(rec[2], rec[3]) << n.key;
    }
    engine.PostMidi(0x80, static_cast<uint8_t>(n.key), 0, 0);
    Record(32 * 200);
  }
  // Levels: a full part on A against a part at level 50 on C.
  engine.PostMidi(0xB0, 120, 0, 0);
  Record(640);
  engine.PostMidi(0x90, 57, 110, 0);
  engine.PostMidi(0x90, 69, 110, 0);
  Record(32 * 300);
  std::vector<float> a(rec[0].begin() + 2000, rec[0].end()), c(rec[2].begin() + 2000, rec[2].end());
  EXPECT_NEAR(Rms(c) / Rms(a), (50.0 / 99.0), 0.02);
}

TEST(GfVoiceWaveMemory, MultisampleLoopsAreSeamless)
{
  CGFVoiceEngine e;
  const GFWaveBlockView* v = e.WaveBlock();
  ASSERT_NE(v, nullptr);
  int loops = 0;
  for (int a = 0; a < kGFWaveAreaCount; ++a) {
    const GFWaveAreaView& area = v->area[a];
    for (int i = 0; i < kGFAreaWaveCount[a]; ++i) {
      const uint8_t* w = area.waves + 14 * i;
      if (w[2] != kGFWaveMulti) continue;
      const int first = w[0] | (w[1] << 8);
      for (int z = first; z < first + w[3]; ++z) {
        const uint8_t* zone = area.zones + 10 * z;
        const uint8_t* h = area.headers + 14 * (zone[0] | (zone[1] << 8));
        auto le32 = [](const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (uint32_t(p[3]) << 24); };
        const uint32_t base = kGFAreaSampleBase[a];
        const uint32_t ls = (le32(h + 6) & 0xFFFFFF) + base, end = (le32(h + 10) & 0xFFFFFF) + base;
        if (!(le32(h + 6) & 0x0F000000u)) continue;
        ++loops;
        const int16_t* s = v->samples;
        int maxStep = 0;
        for (uint32_t k = ls; k + 1 < end; ++k) maxStep = std::max(maxStep, std::abs(s[k + 1] - s[k]));
        const int seam = std::abs(s[ls] - s[end - 1]);
        EXPECT_LE(seam, maxStep + 64) << GFRomWaveName(kGFAreaFirstWave[a] + i) << " zone " << z;
        // The interpolator reads past the end: the loop continues there.
        EXPECT_EQ(s[end], s[ls]);
        EXPECT_EQ(s[end + 1], s[ls + 1]);
      }
    }
  }
  EXPECT_GT(loops, 100);
}

TEST_F(GfVoiceRealTest, GfVoiceRealFilterResponseMatchesFourOnePoles)
{
  // A sine through cutoff 99 (open) and lower cutoffs: the level follows
  // |(1 - c) / (1 - c e^-jw)|^4 with c = 1 - cutoff / 99.
  const int key = 81;
  const double hz = 440.0 * std::pow(2.0, (key - 69) / 12.0);
  const double w = 2.0 * 3.14159265358979 * hz / 31250.0;
  double open = 0.0;
  for (int cutoff : {99, 60, 30, 15}) {
    Use(0, 34, 0);
    host.patches[0].osc[0].cutoff = static_cast<uint8_t>(cutoff);
    engine.PostMidi(0x90, key, 127, 0);
    Record(32 * 300);
    const double rms = Rms(std::vector<float>(rec[0].begin() + 3000, rec[0].end()));
    if (cutoff == 99) {
      open = rms;
    } else {
      const double c = 1.0 - cutoff / 99.0;
      const double mag = (1.0 - c) / std::sqrt(1.0 - 2.0 * c * std::cos(w) + c * c);
      EXPECT_NEAR(rms / open, std::pow(mag, 4.0), 0.01 * std::pow(mag, 4.0)) << cutoff;
    }
    engine.PostMidi(0xB0, 120, 0, 0);
    Record(32 * 20);
  }
}

TEST_F(GfVoiceRealTest, GfVoiceRealKillFadesOutOverThirtyTwoSamples)
{
  Use(0, 34, 0);
  engine.PostMidi(0x90, 69, 127, 0);
  Record(32 * 100);
  const float before = *std::max_element(rec[0].begin() + 2000, rec[0].end());
  engine.PostMidi(0xB0, 120, 0, 0);
  Record(64);
  float peakFirst = 0.0f;
  for (int i = 0; i < 8; ++i) peakFirst = std::max(peakFirst, std::fabs(rec[0][i]));
  EXPECT_GT(peakFirst, 0.0f);  // still fading, not cut
  for (int i = 32; i < 64; ++i) EXPECT_EQ(rec[0][i], 0.0f) << i;
  EXPECT_GT(before, 0.05f);
}

TEST_F(GfVoiceRealTest, GfVoiceRealEveryWaveSoundsWithoutClipping)
{
  int quiet = 0;
  for (int w = 32; w <= 515; ++w) {
    for (int key : {36, 60, 84}) {
      Use(0, w, 50);
      engine.PostMidi(0x90, static_cast<uint8_t>(key), 127, 0);
      Record(32 * 100);  // 0.1 s: attacks and one-shots included
      float peak = 0.0f;
      for (float v : rec[0]) peak = std::max(peak, std::fabs(v));
      const double rms = Rms(rec[0]);
      EXPECT_LT(peak, 0.99f) << GFRomWaveName(w) << " key " << key;
      if (rms < 0.004 && peak < 0.05f) {  // short percussion: judged by its peak
        ++quiet;
        ADD_FAILURE() << "nearly silent: " << GFRomWaveName(w) << " (" << w << ") key " << key << " rms " << rms;
      }
      engine.PostMidi(0xB0, 120, 0, 0);
      Record(32 * 16);
    }
  }
  EXPECT_EQ(quiet, 0);
}
