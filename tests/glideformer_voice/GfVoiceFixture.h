#pragma once
// Shared fixture of the voice-engine tests: a host that serves records built
// in the test, and a small wave block whose waves hold constant values, so a
// bus sample tells which wave (or sequence step) is sounding and how loud.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "glideformer/voice/GFVoiceEngine.h"

struct GfFxCall {
  int source;
  float value;
};

class GfTestHost : public IGFVoiceHost {
 public:
  GFPerformance perf{};
  const GFPerformance* perfPtr = &perf;
  GFPatch patches[8]{};
  bool hasPatch[8] = {};
  GFWaveSeqHeader headers[32]{};
  GFWaveSeqStep pools[32][256]{};
  bool validBank = true;
  std::vector<GfFxCall> fx;
  std::vector<int> programs, banks, bendRanges, footswitch;

  const GFPatch* PartPatch(int part) override { return hasPatch[part] ? &patches[part] : nullptr; }
  bool WaveSequence(int bank, int number, const GFWaveSeqHeader** h, const GFWaveSeqStep** pool) override
  {
    if (!validBank) return false;
    (void)bank;
    *h = &headers[number];
    *pool = pools[number];
    return true;
  }
  void SetFxModSource(int source, float value, uint32_t) override { fx.push_back({source, value}); }
  void SetFxFootswitch(int value, uint32_t) override { footswitch.push_back(value); }
  void SelectProgramFromMidi(int p) override { programs.push_back(p); }
  void SelectBankFromMidi(int b) override { banks.push_back(b); }
  void OnBendRangeFromMidi(int r) override { bendRanges.push_back(r); }
  float LastFx(int source) const
  {
    for (auto it = fx.rbegin(); it != fx.rend(); ++it)
      if (it->source == source) return it->value;
    return -1.0f;
  }
};

// A part that plays every key and velocity, polyphonic, centred on bus A/B.
inline void GfMakePart(GFPart& p, int patchNum = 0)
{
  std::memset(&p, 0, sizeof p);
  p.patchNum = static_cast<int8_t>(patchNum);
  p.level = 99;
  p.fxBus = 50;
  p.mode = 1 << 2;  // POLYPHONIC, priority LOW
  p.keyLow = 0;
  p.keyHi = 127;
  p.velLow = 1;
  p.velHi = 127;
}

// One oscillator on `wave`, normal key tracking, open filter, full sustain.
inline void GfMakePatch(GFPatch& p, int wave, int structure = 0)
{
  std::memset(&p, 0, sizeof p);
  p.structure = static_cast<int8_t>(structure);
  for (int k = 0; k < 4; ++k) {
    GFOscillator& o = p.osc[k];
    GFSetOscWaveNumber(o, wave);
    o.slope = 50;
    o.bendRange = -1;
    for (int i = 0; i < 4; ++i) o.ampLevels[i] = 99;
    for (int i = 0; i < 5; ++i) o.env1Levels[i] = 0;
    o.ampTimes[3] = 10;
    o.cutoff = 99;
    o.level = 99;
    o.rampTime = 0;
    o.pitchMod[0] = o.filterMod[0] = o.ampMod[0] = 13;  // no source
    o.pitchMod[2] = o.filterMod[2] = o.ampMod[2] = 13;
    o.lfo1.rateModSrc = o.lfo1.depthModSrc = o.lfo2.rateModSrc = o.lfo2.depthModSrc = 13;
  }
  for (int t = 0; t < 4; ++t) p.times[t] = 9;
  p.xSource1 = p.xSource2 = p.ySource1 = p.ySource2 = 13;
  GFUpdateMixEnv(p);
}

// Wave block for the tests: wave 32 + k (k = 0..15) holds the constant
// 1000 (k + 1); wave 48 plays 64 samples of 20000 once; wave 396 holds 7000;
// wave 397 (first of area 2) holds -5000.
inline void GfBuildDcBlock(std::vector<uint8_t>& block)
{
  GFWaveBlockWriter w(block);
  auto dc = [&](int wave, int value, uint32_t length, bool looping) {
    int area = 0, index = 0;
    GFWaveArea(wave, &area, &index);
    const uint32_t at = w.AllocSamples(area, length + 16);
    int16_t* s = w.AreaSamples(area);
    for (uint32_t i = 0; i < length + (looping ? 16 : 0); ++i) s[at + i] = static_cast<int16_t>(value);
    const int h = w.AddSampleHeader(area, 0, at, at, at + length, looping);
    const int z = w.AddZone(area, h, 127, 0, 60, 0);
    w.SetWave(area, index, kGFWaveMulti, z, 1);
  };
  for (int k = 0; k < 16; ++k) dc(32 + k, 1000 * (k + 1), 256, true);
  dc(48, 20000, 64, false);
  dc(396, 7000, 256, true);
  dc(397, -5000, 256, true);
}

class GfVoiceTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    GfBuildDcBlock(block);
    ASSERT_TRUE(view.Parse(block.data(), block.size()));
    engine.SetHost(&host);
    engine.UseWaveBlock(&view);
    engine.SetPerformanceSource(&host.perfPtr);
    for (int p = 0; p < 8; ++p) {
      GfMakePart(host.perf.parts[p], -1);
      GfMakePatch(host.patches[p], 32);
    }
    UsePart(0, 32);
  }
  // Part p plays a one-oscillator patch on `wave`.
  void UsePart(int p, int wave, int structure = 0)
  {
    GfMakePart(host.perf.parts[p], p);
    GfMakePatch(host.patches[p], wave, structure);
    host.hasPatch[p] = true;
  }
  void Run(int samples)
  {
    for (int done = 0; done < samples;) {
      const int n = samples - done < 32 ? samples - done : 32;
      engine.Render(nullptr, bus[0], bus[1], bus[2], bus[3], n);
      for (int k = 0; k < 4; ++k) last[k] = bus[k][n - 1];
      done += n;
    }
  }
  void Note(int key, int velocity) { engine.PostMidi(0x90, static_cast<uint8_t>(key), static_cast<uint8_t>(velocity), 0); }
  void Cc(int cc, int value) { engine.PostMidi(0xB0, static_cast<uint8_t>(cc), static_cast<uint8_t>(value), 0); }
  // Bus value of a constant sample S through a full-level voice at centre pan.
  static float CentreLevel(float s) { return s * (32767.0f / 32768.0f) * 0.5f * (181.0f / 255.0f) * 7.6293945e-6f; }

  std::vector<uint8_t> block;
  GFWaveBlockView view;
  GfTestHost host;
  CGFVoiceEngine engine;
  float bus[4][32] = {};
  float last[4] = {};
};
