// Per-sample voice stages: the scalar (lane by lane) builds of the
// oscillators and the filter, the phase advance and the four amplifiers.
#include "corvane/engine/CzEngineControl.h"

namespace {

inline float ReadWave(const float* tables, int note, float phase)
{
  const int i = static_cast<int>(phase);
  const float f = phase - static_cast<float>(i);
  const float* t = tables + note * kCzWaveStride + (i & (kCzWaveLength - 1));
  return t[0] + (t[1] - t[0]) * f;
}

// Wave: 0 saw, 1 pulse, 2 modulated pulse. Sub: 0 none, 1 and 2 octaves down.
template <int Wave, int Sub>
void RenderScalar(CzEngineState& s)
{
  const float* saw = s.sawTables;
  const float* square = s.squareTables;
  const float widthBase = Wave > 0 ? CzPulseWidthBase(s) : 0.0f;
  const float lfo = Wave == 2 ? CzPwmTriangle(s.pwmPhase) * 512.0f : 0.0f;
  for (int bi = 0; bi < s.blockCount; ++bi) {
    VoiceBlock& b = s.voiceBlocks[bi];
    if (b.activeMask == 0) continue;
    for (int l = 0; l < kCzLanes; ++l) {
      if (b.state[l] == kCzVoiceIdle) continue;
      const float pitch = b.pitch[l];
      const float phase = b.phase[l];
      const int note = static_cast<int>(pitch);
      float out;
      if (Wave == 0) {
        out = ReadWave(saw, note, phase);
      } else {
        float w = CzClamp(widthBase + b.extMod1[kCzModPw][l] + b.extMod2[kCzModPw][l], 0.001f, 1024.0f);
        if (Wave == 2) w = CzClamp(w + lfo, 0.001f, 1024.0f);
        out = (ReadWave(saw, note, phase) - ReadWave(saw, note, phase + w)) * 0.5f;
      }
      if (Sub == 1) {
        const int n = static_cast<int>(pitch - 12.0f);
        out += ReadWave(square, n < 0 ? 0 : n, phase * 0.5f);
      } else if (Sub == 2) {
        const int n = static_cast<int>(pitch - 24.0f);
        out += ReadWave(square, n < 0 ? 0 : n, phase * 0.25f);
      }
      b.vcoOut[l] = out;
    }
  }
}

void RunVcfScalar(CzEngineState& s)
{
  const float* sat = s.vcfSaturation;
  for (int bi = 0; bi < s.blockCount; ++bi) {
    VoiceBlock& b = s.voiceBlocks[bi];
    if (b.activeMask == 0) continue;
    for (int l = 0; l < kCzLanes; ++l) {
      if (b.state[l] == kCzVoiceIdle) continue;
      const float g = b.filterPole[l], a = b.allpassCoef[l], k = b.resonanceGain[l];
      const float v = b.allpassState[l] * a + b.stage4[l];
      float r = (b.allpassState[l] - a * v) * k;
      b.allpassState[l] = v;
      const float sc = std::fmin(2000.0f * std::fabs(r), 2000.0f);
      if (sc >= 2000.0f) {
        r *= sat[2000];
      } else if (sc > 1e-5f) {
        const int i = static_cast<int>(sc);
        r *= sat[i] + (sat[i + 1] - sat[i]) * (sc - static_cast<float>(i));
      }
      const float u = b.vcoOut[l] - r;
      const float s1 = u + (b.stage1[l] - u) * g;
      const float s2 = s1 + (b.stage2[l] - s1) * g;
      const float s3 = s2 + (b.stage3[l] - s2) * g;
      const float s4 = s3 + (b.stage4[l] - s3) * g;
      b.stage1[l] = s1;
      b.stage2[l] = s2;
      b.stage3[l] = s3;
      b.stage4[l] = s4;
    }
  }
}

template <bool Eg, bool Tremolo>
void RunVca(CzEngineState& s)
{
  const float* sm = s.smoothed;
  const float* curve = s.vcaCurve;
  const float X1 = sm[kCzSmExtValue1] - 1.5f;
  const float X2 = sm[kCzSmExtValue2] - 1.5f;
  const float makeup = CzClamp(1.0f + (sm[kCzSmResonance] - 6.0f), 1.0f, 2.02f);
  const float V = (sm[kCzSmExt1Pw + kCzModVca] - 2.0f) * X1 + (sm[kCzSmExt2Pw + kCzModVca] - 2.0f) * X2;
  const float Mt = Tremolo ? s.mgFadeSmoothed * s.mgTriangleSmoothed : 0.0f;
  const float D = Tremolo ? (sm[kCzSmMgLevel] - 1.0f) + 2.0f * ((sm[kCzSmExt1Pw + kCzModMg] - 2.0f) * X1 +
                                                             (sm[kCzSmExt2Pw + kCzModMg] - 2.0f) * X2)
                          : 0.0f;
  float S1 = 0.0f, S2 = 0.0f;
  for (int bi = 0; bi < s.blockCount; ++bi) {
    const VoiceBlock& b = s.voiceBlocks[bi];
    if (b.activeMask == 0) continue;
    for (int l = 0; l < kCzLanes; ++l) {
      if (b.state[l] == kCzVoiceIdle) continue;
      float gain = CzClamp(0.5f + V + b.extMod1[kCzModVca][l] + b.extMod2[kCzModVca][l], 1e-5f, 1.0f);
      float e = 500.0f * (Eg ? b.egLevel[l] : b.gateLevel[l]);
      if (Tremolo) {
        const float d = CzClamp(D + b.extMod1[kCzModMg][l] + b.extMod2[kCzModMg][l], 0.0f, 1.0f);
        e *= 1.0f + d * Mt;
      }
      if (e <= 1e-5f) continue;
      if (e < 500.0f) {
        const int i = static_cast<int>(e);
        gain *= curve[i] + (curve[i + 1] - curve[i]) * (e - static_cast<float>(i));
      }
      gain *= makeup;
      const float y = gain * b.stage4[l];
      switch (b.spreadSide[l]) {
        case 0:
          S1 += y;
          S2 += y;
          break;
        case 1: S1 += y; break;
        case 2: S2 += y; break;
        default: break;  // not a side: silent
      }
    }
  }
  const float spread = sm[kCzSmUnisonSpread] - 1.0f;
  const float p = (1.0f - spread) * 0.5f;
  const float q = 1.0f - p;
  const float att = sm[kCzSmAttenuator];
  s.mixLeft = CzFlush((p * S1 + q * S2) * att * 3.0f);
  s.mixRight = CzFlush((q * S1 + p * S2) * att * 3.0f);
}

}  // namespace

void CzRunVco(CzEngineState& s)
{
  s.vcoRenderer(s);
  for (int bi = 0; bi < s.blockCount; ++bi) {
    VoiceBlock& b = s.voiceBlocks[bi];
    if (b.activeMask == 0) continue;
    for (int l = 0; l < kCzLanes; ++l) {
      if (b.state[l] == kCzVoiceIdle) continue;
      const float pitch = b.pitch[l];
      const int n = static_cast<int>(pitch);
      int k = static_cast<int>(128.0f * (pitch - static_cast<float>(n)));
      if (k > 127) k = 127;
      float phase = b.phase[l] + s.fineTune[k] * s.noteIncrement[n];
      if (phase >= 8192.0f) phase -= 8192.0f;
      b.phase[l] = phase;
    }
  }
}

void CzRunVcaGate(CzEngineState& s) { RunVca<false, false>(s); }
void CzRunVcaGateMg(CzEngineState& s) { RunVca<false, true>(s); }
void CzRunVcaEg(CzEngineState& s) { RunVca<true, false>(s); }
void CzRunVcaEgMg(CzEngineState& s) { RunVca<true, true>(s); }

void CzFxEnsembleScalar(CzEngineState& s);

const CzStageSet& CzScalarStages()
{
  static const CzStageSet set = {
      CzUpdateVoiceControlScalar,
      RunVcfScalar,
      CzFxEnsembleScalar,
      {RenderScalar<0, 0>, RenderScalar<0, 1>, RenderScalar<0, 2>, RenderScalar<1, 0>, RenderScalar<1, 1>,
       RenderScalar<1, 2>, RenderScalar<2, 0>, RenderScalar<2, 1>, RenderScalar<2, 2>},
      CzRunVco,
      {CzRunVcaGate, CzRunVcaGateMg, CzRunVcaEg, CzRunVcaEgMg},
  };
  return set;
}
