// The effect stage: off, chorus, phase and ensemble over two delay lines
// that always receive the dry voice mix, with a crossfade at every change.
#include "corvane/engine/CzEngineControl.h"

void CzFxFinish(CzEngineState& s)
{
  if (s.crossfadeGain != 1.0f) {
    const float g = std::fabs(s.crossfadeGain);
    s.fxOutLeft *= g * g;
    s.fxOutRight *= g * g;
    s.crossfadeGain = std::fmin(s.crossfadeGain + s.crossfadeStep, 1.0f);
    if (s.crossfadeGain >= 0.0f && s.crossfadePending) {
      s.fxStage = s.fxSelected;
      s.crossfadePending = false;
    }
  }
  s.fxWriteLeft = s.fxWriteLeft == 0 ? kCzFxLineLength - 1 : s.fxWriteLeft - 1;
  s.fxWriteRight = s.fxWriteRight == 0 ? kCzFxLineLength - 1 : s.fxWriteRight - 1;
}

void CzFxOff(CzEngineState& s)
{
  float inL, inR;
  CzFxWriteInputs(s, inL, inR);
  s.fxOutLeft = CzSoftClip(0.66666f * s.mixLeft);
  s.fxOutRight = CzSoftClip(0.66666f * s.mixRight);
  CzFxFinish(s);
}

namespace {

inline float Triangle(float p) { return p >= 0.5f ? 2.0f * p - 1.0f : 1.0f - 2.0f * p; }

// The shared LFO of chorus and phase: returns the two corner-smoothed
// triangles, the right one `spread` of a half cycle behind.
void StepModLfo(CzEngineState& s)
{
  float p = s.fxPhaseLeft - s.fxLfoRate;
  if (p < 0.0f) p += 1.0f;
  s.fxPhaseLeft = p;
  float r = p - 0.5f * (s.smoothed[kCzSmFxSpread] - 1.0f);
  if (r < 0.0f) r += 1.0f;
  s.fxPhaseRight = r;
  const float tl = Triangle(p), tr = Triangle(r);
  s.fxLfoSmoothLeft = tl + (s.fxLfoSmoothLeft - tl) * s.fxCornerCoef;
  s.fxLfoSmoothRight = tr + (s.fxLfoSmoothRight - tr) * s.fxCornerCoef;
}

inline float Highpass(float in, float coef, float& prev, float& out)
{
  const float x = (coef + 1.0f) * in * 0.5f;
  const float h = CzFlush(x - prev + coef * out);
  prev = x;
  out = h;
  return h;
}

}  // namespace

void CzFxChorus(CzEngineState& s)
{
  float in[2];
  CzFxWriteInputs(s, in[0], in[1]);
  StepModLfo(s);
  const float* lines[2] = {s.fxLineLeft, s.fxLineRight};
  const int32_t writes[2] = {s.fxWriteLeft, s.fxWriteRight};
  const float smooth[2] = {s.fxLfoSmoothLeft, s.fxLfoSmoothRight};
  float out[2];
  for (int side = 0; side < 2; ++side) {
    const float wet = CzFxRead(lines[side], smooth[side] * s.chorusDepth + static_cast<float>(writes[side]) +
                                                s.chorusOffset);
    const float h = Highpass(in[side], s.dryHighpassCoef, s.dryPrev[side], s.dryOut[side]);
    const float hw = Highpass(wet, s.wetHighpassCoef, s.wetPrev[side], s.wetOut[side]);
    out[side] = CzSoftClip(CzFlush((hw * 0.66666f + h) * 0.75f) * 0.66666f);
  }
  s.fxOutLeft = out[0];
  s.fxOutRight = out[1];
  CzFxFinish(s);
}

void CzFxPhase(CzEngineState& s)
{
  float in[2];
  CzFxWriteInputs(s, in[0], in[1]);
  StepModLfo(s);
  const float wetL = CzFxRead(s.fxLineLeft, s.fxLfoSmoothLeft * s.phaseDepth +
                                                static_cast<float>(s.fxWriteLeft) + s.phaseOffset);
  const float wetR = CzFxRead(s.fxLineRight, s.fxLfoSmoothRight * s.phaseDepth +
                                                 static_cast<float>(s.fxWriteRight) + s.phaseOffset);
  s.fxOutLeft = CzSoftClip(CzFlush((in[0] + wetL) * 0.75f) * 0.66666f);
  s.fxOutRight = CzSoftClip(CzFlush((in[1] + wetR) * 0.75f) * 0.66666f);
  CzFxFinish(s);
}

void CzFxEnsembleScalar(CzEngineState& s)
{
  float inL, inR;
  CzFxWriteInputs(s, inL, inR);
  float* L = s.ensembleLeft;
  float* R = s.ensembleRight;
  const float depth = s.smoothed[kCzSmFxDepth];
  const float o = (s.smoothed[kCzSmFxSpread] - 1.0f) * 0.666667f;
  const float writeL = static_cast<float>(s.fxWriteLeft);
  const float writeR = static_cast<float>(s.fxWriteRight);
  float tapL[3], tapR[3];
  for (int j = 0; j < 3; ++j) {
    float fast = L[j] + L[8 + j];
    if (fast >= 2.0f) fast -= 4.0f;
    L[j] = fast;
    float slow = L[4 + j] + L[12 + j];
    if (slow >= 2.0f) slow -= 4.0f;
    L[4 + j] = slow;
    const float lfo = 0.041663814f * CzEnsembleShape(fast) + 0.499966f * CzEnsembleShape(slow);
    tapL[j] = CzFxRead(s.fxLineLeft, lfo * depth + writeL);
  }
  for (int j = 0; j < 3; ++j) {
    float fast = L[j] + o;
    if (fast >= 2.0f) fast -= 4.0f;
    R[j] = fast;
    float slow = L[4 + j] + o;
    if (slow >= 2.0f) slow -= 4.0f;
    R[4 + j] = slow;
    const float lfo = 0.041663814f * CzEnsembleShape(fast) + 0.499966f * CzEnsembleShape(slow);
    tapR[j] = CzFxRead(s.fxLineRight, lfo * depth + writeR);
  }
  const float sumL = tapL[0] + tapL[1] + tapL[2];
  const float sumR = tapR[0] + tapR[1] + tapR[2];
  s.fxOutLeft = CzSoftClip(CzFlush(sumL * 0.66666f) * 0.66666f);
  s.fxOutRight = CzSoftClip(CzFlush(sumR * 0.66666f) * 0.66666f);
  CzFxFinish(s);
}
