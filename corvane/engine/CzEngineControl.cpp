// Control stages: the parameter smoother, the modulation generator, the
// envelopes, and the scalar build of the per-voice pitch and filter control.
#include "corvane/engine/CzEngineControl.h"


void CzSmoothParameters(CzEngineState& s)
{
  for (int k = 0; k < kCzSmoothSlots; ++k) s.smoothed[k] = 0.99f * s.smoothed[k] + s.smoothInput[k];
}

void CzTickMg(CzEngineState& s)
{
  float phase = s.mgPhase - (s.mgTempoSync ? s.syncedMgIncrement : s.mgRate);
  if (phase < 0.0f) phase += 1.0f;
  if (phase > 1.0f) phase -= 1.0f;  // only a negative synced step gets here
  s.mgPhase = CzFlush(phase);

  s.mgDelayCounter += 1;
  const int32_t delay = static_cast<int32_t>(s.mgDelayLength);
  if (s.mgDelayCounter >= delay) {
    s.mgDelayCounter = delay;
    s.mgFade = CzFlush(s.mgFade * s.mgFadeCoef + (1.0f - s.mgFadeCoef));
  }
  s.mgFadeSmoothed = CzFlush(s.mgFade * s.mgSmoothComplement + s.mgSmoothCoef * s.mgFadeSmoothed);
  const float p = s.mgPhase;
  s.mgTriangle = p < 0.5f ? 1.0f - 4.0f * p : 4.0f * p - 3.0f;
  s.mgUnipolar = (1.0f + s.mgTriangle) * 0.5f;
  s.mgTriangleSmoothed = CzFlush(s.mgTriangle * s.mgSmoothComplement + s.mgSmoothCoef * s.mgTriangleSmoothed);
}

namespace {

void FreeVoice(CzEngineState& s, VoiceBlock& b, int l)
{
  b.key[l] = 0;
  b.state[l] = kCzVoiceIdle;
  b.activeMask &= ~(1u << l);
  if (s.activeVoices > 0) --s.activeVoices;
}

void StartPending(CzEngineState& s, VoiceBlock& b, int l)
{
  const int key = b.pendingKey[l];
  b.key[l] = key;
  b.state[l] = kCzVoiceAttack;
  float a1[4], a2[4];
  CzNoteAmounts(s, key, b.pendingVelocity[l], a1, a2);
  for (int d = 0; d < 4; ++d) {
    b.extMod1[d][l] = a1[d];
    b.extMod2[d][l] = a2[d];
  }
  b.scaleOffset[l] = s.scaleTune[(key < 0 ? 0 : key) % 12];
  b.analogOffset[l] = s.analogOffsets[s.analogCursor] * s.analogAmount;
  s.analogCursor = (s.analogCursor + 1) % kCzMaxVoices;
}

}  // namespace

void CzTickEnvelopes(CzEngineState& s)
{
  const float sustain = s.smoothed[kCzSmSustain] - 1.0f;
  const float atk = s.attackRate, dec = s.decayRate, rel = s.releaseRate;
  const float gateAtk = s.gateAttack, fast = s.fastRelease;
  for (int bi = 0; bi < s.blockCount; ++bi) {
    VoiceBlock& b = s.voiceBlocks[bi];
    for (int l = 0; l < kCzLanes; ++l) {
      // An idle voice with its gate closed has nothing left to move.
      if (b.state[l] == kCzVoiceIdle && b.gateLevel[l] == 0.0f) continue;
      float eg = b.egLevel[l];
      bool gateUp = false;
      switch (b.state[l]) {
        case kCzVoiceAttack:
          eg = (1.0f - atk) * eg + 1.3f * atk;
          if (eg >= 1.0f) {
            eg = 1.0f;
            b.state[l] = kCzVoiceSustain;
          }
          gateUp = true;
          break;
        case kCzVoiceSustain:
          if (sustain > eg) {
            eg = sustain;
          } else {
            eg = (1.0f - dec) * eg + dec * sustain;
            if (eg <= 1.5848933e-5f) eg = 0.0f;
          }
          gateUp = true;
          break;
        case kCzVoiceRelease:
          if (eg >= 0.04f) {
            eg *= 1.0f - rel;
          } else {
            eg = 0.0f;
            if (b.gateLevel[l] == 0.0f) FreeVoice(s, b, l);
          }
          break;
        case kCzVoiceDampRestart:
        case kCzVoiceDampStop:
          if (eg >= 0.04f) {
            eg *= 1.0f - fast;
          } else {
            eg = 0.0f;
            if (b.gateLevel[l] == 0.0f) {
              if (b.state[l] == kCzVoiceDampRestart)
                StartPending(s, b, l);
              else
                FreeVoice(s, b, l);
            }
          }
          break;
        default: break;
      }
      b.egLevel[l] = eg;
      if (gateUp) {
        b.gateLevel[l] = (1.0f - gateAtk) * b.gateLevel[l] + gateAtk;
      } else {
        const float g = b.gateLevel[l];
        b.gateLevel[l] = g < 0.04f ? 0.0f : g * (1.0f - fast);
      }
    }
  }
}

CzVoiceControl CzPrepareVoiceControl(CzEngineState& s)
{
  const float* sm = s.smoothed;
  s.pwmPhase -= s.pwmRate;
  if (s.pwmPhase < 0.0f) s.pwmPhase += 1.0f;

  CzVoiceControl c;
  const float X1 = sm[kCzSmExtValue1] - 1.5f;
  const float X2 = sm[kCzSmExtValue2] - 1.5f;
  c.pitch = (sm[kCzSmVibrato] - 1.0f) * (sm[kCzSmModulation] - 2.0f) * s.mgTriangle +
            (sm[kCzSmBendRange] - 12.0f) * (sm[kCzSmPitchBend] - 3.0f) + (sm[kCzSmTune] - 3.0f) +
            s.transpose + s.octave;
  const float D = (sm[kCzSmMgLevel] - 1.0f) +
                  2.0f * ((sm[kCzSmExt1Pw + kCzModMg] - 2.0f) * X1 + (sm[kCzSmExt2Pw + kCzModMg] - 2.0f) * X2);
  const bool toVco = s.mgDestination == kCzMgToVco;
  const bool toVcf = s.mgDestination == kCzMgToVcf;
  c.mgPitch = toVco ? s.mgFadeSmoothed * s.mgTriangle * 24.0f : 0.0f;
  c.depthPitch = toVco ? D : 0.0f;
  c.cutoffBase = (sm[kCzSmCutoff] - 128.0f) + 2.0f * ((sm[kCzSmExt1Pw + kCzModCutoff] - 256.0f) * X1 +
                                                     (sm[kCzSmExt2Pw + kCzModCutoff] - 256.0f) * X2);
  c.egIntensity = sm[kCzSmEgIntensity] - 315.0f;
  c.tracking = sm[kCzSmKbdTrack] - 1.5f;
  c.resonance = std::fmax(sm[kCzSmResonance] - 6.0f, 1e-5f);
  c.mgCutoff = toVcf ? s.mgFadeSmoothed * s.mgTriangle * 38.4f : 0.0f;
  c.depthCutoff = toVcf ? D : 0.0f;
  return c;
}

namespace {

inline float Interpolate(const float* t, int i, float f) { return t[i] + (t[i + 1] - t[i]) * f; }

}  // namespace

void CzUpdateVoiceControlScalar(CzEngineState& s)
{
  const CzVoiceControl c = CzPrepareVoiceControl(s);
  for (int bi = 0; bi < s.blockCount; ++bi) {
    VoiceBlock& b = s.voiceBlocks[bi];
    if (b.activeMask == 0) continue;
    for (int l = 0; l < kCzLanes; ++l) {
      if (b.state[l] == kCzVoiceIdle) continue;
      const float key = static_cast<float>(b.key[l]);
      const float mgAmount = b.extMod1[kCzModMg][l] + b.extMod2[kCzModMg][l];
      const float dp = CzClamp(c.depthPitch + mgAmount, 0.0f, 1.0f);
      float pitch = key + b.detune[l] + b.analogOffset[l] + b.scaleOffset[l] + dp * c.mgPitch + c.pitch;
      b.pitch[l] = CzClamp(pitch, 0.0f, 127.0f);

      const float dc = CzClamp(c.depthCutoff + mgAmount, 0.0f, 1.0f);
      const float cut = (key - 48.0f + b.scaleOffset[l]) * c.tracking + c.egIntensity * b.egLevel[l] +
                        b.extMod1[kCzModCutoff][l] + b.extMod2[kCzModCutoff][l] + b.analogOffset[l] +
                        dc * c.mgCutoff + c.cutoffBase;
      float pole, allpass, limit;
      if (cut <= 1e-5f) {
        pole = s.cutoffTableA[0];
        allpass = s.cutoffTableB[0];
        limit = s.resonanceLimit[0];
      } else if (cut >= 128.0f) {
        pole = s.cutoffTableA[128];
        allpass = s.cutoffTableB[128];
        limit = s.resonanceLimit[128];
      } else {
        const int i = static_cast<int>(cut);
        const float f = cut - static_cast<float>(i);
        pole = Interpolate(s.cutoffTableA, i, f);
        allpass = Interpolate(s.cutoffTableB, i, f);
        limit = Interpolate(s.resonanceLimit, i, f);
      }
      b.filterPole[l] = pole;
      b.allpassCoef[l] = allpass;
      b.resonanceGain[l] = std::fmin(c.resonance, limit);
    }
  }
}
