#pragma once
// The benchmark scene of the voice engine, also rendered by the tests that
// compare the engine's paths: all 32 voices sounding, multisample and
// single-cycle waves, filters and envelopes moving, LFOs, a looping mix
// envelope and wave sequences.
#include <cstring>

#include "glideformer/voice/GFVoiceEngine.h"

namespace gfscene {

class BenchHost : public IGFVoiceHost {
 public:
  GFPerformance perf{};
  const GFPerformance* perfPtr = &perf;
  GFPatch patches[8]{};
  GFWaveSeqHeader header{};
  GFWaveSeqStep pool[256]{};
  const GFPatch* PartPatch(int part) override { return perf.parts[part].patchNum >= 0 ? &patches[part] : nullptr; }
  bool WaveSequence(int, int, const GFWaveSeqHeader** h, const GFWaveSeqStep** p) override
  {
    *h = &header;
    *p = pool;
    return true;
  }
};

inline void MakeOsc(GFOscillator& o, int wave)
{
  std::memset(&o, 0, sizeof o);
  GFSetOscWaveNumber(o, wave);
  o.slope = 50;
  o.bendRange = -1;
  o.level = 99;
  o.cutoff = 45;
  o.exciter = 30;
  o.ampTimes[0] = 20;
  o.ampTimes[1] = 40;
  o.ampTimes[2] = 40;
  o.ampTimes[3] = 50;
  o.ampLevels[0] = 0;
  o.ampLevels[1] = 99;
  o.ampLevels[2] = 80;
  o.ampLevels[3] = 70;
  o.env1Times[0] = 30;
  o.env1Times[1] = 50;
  o.env1Times[2] = 60;
  o.env1Times[3] = 40;
  o.env1Levels[1] = 99;
  o.env1Levels[2] = 60;
  o.env1Levels[3] = 40;
  o.filterMod[0] = 6;  // ENV 1 opens the filter
  o.filterMod[1] = 90;
  o.filterMod[2] = 4;  // LFO 1 wobbles it
  o.filterMod[3] = 20;
  o.pitchMod[0] = 5;  // LFO 2 vibrato
  o.pitchMod[1] = 8;
  o.pitchMod[2] = 13;
  o.ampMod[0] = o.ampMod[2] = 13;
  o.lfo1 = GFLfo{40, 100, 0, 0, 0, 13, 0, 13, 0};
  o.lfo2 = GFLfo{55, 60, 10, 20, 0, 13, 0, 13, 0};
}

inline void MakePart(GFPart& p, int patch, int fxBus, int keyLow, int keyHi)
{
  std::memset(&p, 0, sizeof p);
  p.patchNum = static_cast<int8_t>(patch);
  p.level = 90;
  p.fxBus = static_cast<int8_t>(fxBus);
  p.mode = 1 << 2;
  p.keyLow = static_cast<uint8_t>(keyLow);
  p.keyHi = static_cast<uint8_t>(keyHi);
  p.velLow = 1;
  p.velHi = 127;
}

struct Scene {
  BenchHost host;
  CGFVoiceEngine engine;
  float bus[4][32];
  explicit Scene(GFVoicePath path = GFVoiceDefaultPath())
  {
    engine.SetPath(path);
    engine.SetHost(&host);
    engine.SetPerformanceSource(&host.perfPtr);
    for (GFPart& p : host.perf.parts) MakePart(p, -1, 50, 0, 127);
    // Part 0: a four-oscillator pad (strings, pad, choir, set-1 cycle) with a
    // looping mix envelope, on A/B; 6 notes = 24 voices.
    MakePart(host.perf.parts[0], 0, 30, 0, 71);
    GFPatch& pad = host.patches[0];
    pad.structure = 2;
    const int waves[4] = {444, 449, 452, 150};
    for (int k = 0; k < 4; ++k) MakeOsc(pad.osc[k], waves[k]);
    const uint8_t xs[5] = {0, 255, 255, 0, 128}, ys[5] = {0, 0, 255, 255, 128};
    std::memcpy(pad.pointX, xs, 5);
    std::memcpy(pad.pointY, ys, 5);
    for (int t = 0; t < 4; ++t) pad.times[t] = 20;
    pad.loop = 4;
    pad.repeats = 127;
    pad.xSource1 = pad.xSource2 = pad.ySource1 = pad.ySource2 = 13;
    GFUpdateMixEnv(pad);
    // Part 1: a two-oscillator wave sequence layer on bus C/D; 4 notes = 8 voices.
    MakePart(host.perf.parts[1], 1, 102, 72, 127);
    GFPatch& seq = host.patches[1];
    seq.structure = 1;
    MakeOsc(seq.osc[0], 0);
    MakeOsc(seq.osc[2], 33);
    for (int i = 1; i <= 8; ++i) {
      GFWaveSeqStep& s = host.pool[i];
      GFSetBE16(s.next, i < 8 ? i + 1 : 0);
      GFSetBE16(s.prev, i - 1);
      GFSetBE16(s.loopLink, i == 1 ? kGFLoopStartMark : (i == 8 ? 1 : kGFLoopNone));
      GFSetStepWaveNumber(s, 40 + 17 * i);
      GFSetBE16(s.duration, 12);
      GFSetBE16(s.xfade, 10);
      s.level = 90;
    }
    GFSetBE16(host.header.firstStep, 1);
    GFSetBE16(host.header.startLink, 1);
    host.header.loopEnd = 7;
    host.header.loopDirRepeats = 127;
    const int keys[10] = {36, 43, 48, 55, 60, 67, 72, 76, 79, 84};
    for (int k : keys) engine.PostMidi(0x90, static_cast<uint8_t>(k), 100, 0);
    Run(31250 / 2);  // past the attacks
  }
  void Run(int samples)
  {
    for (int n = 0; n < samples; n += 32) engine.Render(nullptr, bus[0], bus[1], bus[2], bus[3], 32);
  }
};

}  // namespace gfscene
