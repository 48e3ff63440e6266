#pragma once
// What the per-voice control stage and the voice DSP builds share.
#include <cmath>

#include "corvane/engine/CzEngineState.h"

// The global part of one control tick, the same for every voice.
struct CzVoiceControl {
  float pitch;        // vibrato, bend, tune, transpose and octave
  float mgPitch;      // MG pitch swing (0 unless the MG goes to the VCO)
  float depthPitch;   // MG depth for the pitch
  float cutoffBase;   // cutoff step plus the continuous modulation
  float egIntensity;
  float tracking;
  float resonance;
  float mgCutoff;     // MG cutoff swing (0 unless the MG goes to the VCF)
  float depthCutoff;
};

// Advances the PWM LFO and computes the global part of a control tick.
CzVoiceControl CzPrepareVoiceControl(CzEngineState& s);

// The pulse width before the per-voice amounts.
inline float CzPulseWidthBase(const CzEngineState& s)
{
  const float* sm = s.smoothed;
  const float X1 = sm[kCzSmExtValue1] - 1.5f;
  const float X2 = sm[kCzSmExtValue2] - 1.5f;
  return sm[kCzSmPwmAdjust] + 2.0f * ((sm[kCzSmExt1Pw] - 2048.0f) * X1 + (sm[kCzSmExt2Pw] - 2048.0f) * X2);
}

// The PWM LFO triangle, 0..1.
inline float CzPwmTriangle(float phase) { return phase >= 0.5f ? 2.0f * phase - 1.0f : 1.0f - 2.0f * phase; }

// The ensemble's sine-like shape: one cycle per 4 phase units, 0..2.
inline float CzEnsembleShape(float q)
{
  const float z = std::fabs(q) - 1.0f;
  const float z2 = z * z;
  return 1.5703204f * z - 0.6421143f * z2 * z + 0.07186159f * z2 * z2 * z + 1.0000676f;
}

// Interpolated read of a delay line of 4,096 samples and a guard copy.
inline float CzFxRead(const float* line, float pos)
{
  if (pos >= 4096.0f) pos -= 4096.0f;
  const int i = static_cast<int>(pos);
  return line[i] + (line[i + 1] - line[i]) * (pos - static_cast<float>(i));
}

// Writes both inputs into the lines (the first step of every effect routine).
inline void CzFxWriteInputs(CzEngineState& s, float& inL, float& inR)
{
  inL = CzFlush(s.mixLeft);
  inR = CzFlush(s.mixRight);
  s.fxLineLeft[s.fxWriteLeft] = inL;
  s.fxLineLeft[kCzFxLineLength] = s.fxLineLeft[0];
  s.fxLineRight[s.fxWriteRight] = inR;
  s.fxLineRight[kCzFxLineLength] = s.fxLineRight[0];
}

void CzUpdateVoiceControlScalar(CzEngineState& s);
