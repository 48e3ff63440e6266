// The 70 engine parameters: each value 0..1 becomes a smoother input, a
// table look-up, a small integer choice or a change of stage routine.
#include <cmath>

#include "corvane/engine/CzEngineState.h"

namespace {

// Three-way switches: below 0.25, below 0.75, or above.
inline int ThreeWay(float v, int a, int b, int c) { return v < 0.25f ? a : (v < 0.75f ? b : c); }

void SetFxMode(CzEngineState& s, float v)
{
  s.fxMode = v < 0.16667f ? kCzFxOff : (v < 0.5f ? kCzFxChorus : (v < 0.83333f ? kCzFxPhase : kCzFxEnsemble));
  s.fxSelected = s.fxRoutines[s.fxMode];
  // The running effect fades out, the new one takes over at the zero
  // crossing and fades in; choosing the running mode again does the same.
  s.crossfadeGain = -std::fabs(s.crossfadeGain);
  s.crossfadePending = true;
}

int AttenuatorStep(float v)
{
  static const float kThresholds[10] = {0.05f, 0.15f, 0.25f, 0.35f, 0.45f, 0.55f, 0.65f, 0.75f, 0.85f, 0.95f};
  int k = 0;
  while (k < 10 && v >= kThresholds[k]) ++k;
  return k;
}

int TransposeStep(float v)
{
  for (int k = 0; k < 48; ++k)
    if (v < 0.010416667f + static_cast<float>(k) * 0.020833334f) return k;
  return 48;
}

// The external-modulation amounts of one source; slot is 16 or 20.
void SetExtAmount(CzEngineState& s, int slot, int dest, float v)
{
  float in;
  switch (dest) {
    case kCzModPw: in = (2.0f * (1.0f - std::fmin(v, 0.99999f)) + 1.0f) * 10.24f; break;
    case kCzModCutoff: in = (2.0f * v + 1.0f) * 1.28f; break;
    default: in = (2.0f * v + 1.0f) * 0.01f; break;
  }
  s.smoothInput[slot + dest] = in;
}

}  // namespace

void CzUpdateVcaStage(CzEngineState& s)
{
  s.vcaStage = s.vcaRoutines[2 * (s.vcaEgMode ? 1 : 0) + (s.mgDestination == kCzMgToVca ? 1 : 0)];
}

void CzUpdateVcoRenderer(CzEngineState& s) { s.vcoRenderer = s.vcoRenderers[s.waveForm * 3 + s.subOsc]; }

void CzApplyParameter(CzEngineState& s, int index, float v)
{
  float* in = s.smoothInput;
  switch (index) {
    case ENG_VOLUME: in[kCzSmVolume] = (v + 1.0f) * 0.01f; break;
    case ENG_TUNE: in[kCzSmTune] = (v + 1.0f) * 0.02f; break;
    case ENG_VCO_OCTAVE: s.octave = static_cast<float>(ThreeWay(v, -12, 0, 12)); break;
    case ENG_VCO_WAVE:
      s.waveForm = ThreeWay(v, 0, 1, 2);
      CzUpdateVcoRenderer(s);
      break;
    case ENG_PWM_ADJUST: in[kCzSmPwmAdjust] = (1.0f - std::fmin(v, 0.99999f)) * 10.24f; break;
    case ENG_PWM_SPEED: s.pwmRate = CzLookup(s.pwmRateTable, v); break;
    case ENG_SUB_OSC:
      s.subOsc = ThreeWay(v, 2, 1, 0);
      CzUpdateVcoRenderer(s);
      break;
    case ENG_CUTOFF: in[kCzSmCutoff] = (v + 1.0f) * 1.28f; break;
    case ENG_RESONANCE: in[kCzSmResonance] = (v + 1.0f) * 0.06f; break;
    case ENG_EG_INTENSITY: in[kCzSmEgIntensity] = (v + 1.0f) * 2.1f; break;
    case ENG_KBD_TRACK: {
      // A value near 2/3 tracks the keyboard exactly: one step per semitone.
      const double d = v;
      in[kCzSmKbdTrack] = (d > 0.6651 && d < 0.667) ? 0.025f : (v + 1.0f) * 0.015f;
      break;
    }
    case ENG_VCA_MODE:
      s.vcaEgMode = v >= 0.5f;
      CzUpdateVcaStage(s);
      break;
    case ENG_ATTENUATOR: in[kCzSmAttenuator] = s.attenuatorSteps[AttenuatorStep(v)] * 0.01f; break;
    case ENG_ARP_SPEED: s.arpRate = CzLookup(s.arpRateTable, v); break;
    case ENG_ARP_RANGE: CzSetArpRange(s, v); break;
    case ENG_ARP_MODE: CzSetArpMode(s, v); break;
    case ENG_ARP_LATCH: CzSetArpLatch(s, v); break;
    case ENG_OUTPUT_SWITCH: s.outputLevel = v < 0.25f ? 0.0f : (v < 0.75f ? 0.090909f : 1.0f); break;
    case ENG_BEND_RANGE: in[kCzSmBendRange] = (v + 1.0f) * 0.12f; break;
    case ENG_MG_FREQ: s.mgRate = CzLookup(s.mgRateTable, v); break;
    case ENG_MG_DELAY: s.mgDelayLength = CzLookup(s.mgDelayTable, v); break;
    case ENG_MG_LEVEL: in[kCzSmMgLevel] = (v + 1.0f) * 0.01f; break;
    case ENG_MG_DEST:
      s.mgDestination = ThreeWay(v, kCzMgToVca, kCzMgToVcf, kCzMgToVco);
      CzUpdateVcaStage(s);
      break;
    case ENG_EG_ATTACK: s.attackRate = CzLookup(s.attackTable, v); break;
    case ENG_EG_DECAY: s.decayRate = CzLookup(s.decayTable, v); break;
    case ENG_EG_SUSTAIN: in[kCzSmSustain] = (CzLookup(s.sustainTable, v) + 1.0f) * 0.01f; break;
    case ENG_EG_RELEASE: s.releaseRate = CzLookup(s.releaseTable, v); break;
    case ENG_FX_MODE: SetFxMode(s, v); break;
    case ENG_FX_SPEED:
      s.fxLfoRate = CzLookup(s.fxRateTable, v);
      in[kCzSmFxDepth] = (0.375f * v + 0.125f) * s.sampleRate * 0.000128f;
      break;
    case ENG_PITCH_BEND: in[kCzSmPitchBend] = (v + 1.0f) * 0.02f; break;
    case ENG_MODULATION: in[kCzSmModulation] = (v + 1.0f) * 0.02f; break;
    case ENG_ARPEGGIO: CzSetArpeggiator(s, v); break;
    case ENG_HOLD: CzSetHold(s, v); break;
    case ENG_ASSIGN_CHORD: CzSetKeyAssign(s, KEY_ASSIGN_CHORD, v); break;
    case ENG_ASSIGN_UNISON: CzSetKeyAssign(s, KEY_ASSIGN_UNISON, v); break;
    case ENG_ASSIGN_POLY: CzSetKeyAssign(s, KEY_ASSIGN_POLY, v); break;
    case ENG_PAN: in[kCzSmPan] = v * 0.02f; break;
    case ENG_TRANSPOSE: s.transpose = static_cast<float>(TransposeStep(v) - 24); break;
    case ENG_ANALOG: s.analogAmount = v; break;
    case ENG_UNISON_DETUNE: CzSetUnisonDetune(s, v); break;
    case ENG_EXT1_PW:
    case ENG_EXT1_CUTOFF:
    case ENG_EXT1_MG:
    case ENG_EXT1_VCA: SetExtAmount(s, kCzSmExt1Pw, index - ENG_EXT1_PW, v); break;
    case ENG_EXT2_PW:
    case ENG_EXT2_CUTOFF:
    case ENG_EXT2_MG:
    case ENG_EXT2_VCA: SetExtAmount(s, kCzSmExt2Pw, index - ENG_EXT2_PW, v); break;
    case ENG_VOICES_TOTAL: CzSetVoicesTotal(s, v); break;
    case ENG_VOICES_UNISON: CzSetVoicesUnison(s, v); break;
    case ENG_VIBRATO: in[kCzSmVibrato] = (v + 1.0f) * 0.01f; break;
    case ENG_FX_SPREAD: in[kCzSmFxSpread] = (v * v + 1.0f) * 0.01f; break;
    case ENG_UNISON_SPREAD: in[kCzSmUnisonSpread] = (v + 1.0f) * 0.01f; break;
    default: break;  // indices without effect
  }
}
