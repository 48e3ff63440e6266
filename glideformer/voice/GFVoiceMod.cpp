// Voice modulation: envelopes, LFOs, the mix envelope, pitch smoothing, bend
// and ramp, filter modulation and the player gains, all at control rate.
#include <cstdlib>

#include "glideformer/voice/GFVoiceEngine.h"
#include "glideformer/voice/GFVoiceTables.h"

namespace {
constexpr float kRampStep = 0.00244140625f;  // a target is reached after 409.6 samples
}  // namespace

void CGFVoiceEngine::RefreshControllerSources(GFVoice& v)
{
  const int key = GFClamp(v.key, 0, 127);
  v.src[7] = GFClamp(ch_.polyPressure[key] + ch_.channelPressure, 0, 127);
  v.src[8] = GFClamp(ch_.wheel + v.src[7], 0, 127);
  v.src[9] = ch_.wheel;
  v.src[10] = ch_.midi1;
  v.src[11] = ch_.midi2;
  v.src[12] = ch_.pedal;
}

void CGFVoiceEngine::UpdateFilter(GFVoice& v)
{
  float cutoff = v.cutoffBase + (*v.filterSrc[0] * v.filterAmt[0] + *v.filterSrc[1] * v.filterAmt[1]) / 16384.0f;
  cutoff = GFClampF(cutoff, 0.0f, 1.0f);
  if (cutoff < 1e-5f) cutoff = 0.0f;
  v.filter.target = 1.0f - cutoff;
  v.filter.step = (v.filter.target - v.filter.current) * kRampStep;
}

// ---------------------------------------------------------------------------
// Envelopes.

void CGFVoiceEngine::StartEnvelopes(GFVoice& v)
{
  const GFOscillator& o = *v.osc;
  const GFVoiceTables& t = GFTables();
  const int curved = v.src[3], centered = v.src[1], vel = v.src[2];
  struct Spec {
    GFEnvelope* env;
    const uint8_t* times;
    const uint8_t* levels;
    int levelCount, attackMod, kbdMod;
  } specs[2] = {{&v.amp, o.ampTimes, o.ampLevels, 4, o.ampAttackVelMod, o.ampEnvKbdMod},
                {&v.env1, o.env1Times, o.env1Levels, 5, o.env1AttackVelMod, o.env1EnvKbdMod}};
  for (const Spec& s : specs) {
    GFEnvelope& e = *s.env;
    int T[4];
    T[0] = GFClamp(s.times[0] + ((s.attackMod * curved * -2) >> 8), 0, 99);
    T[1] = GFClamp(s.times[1] + ((s.kbdMod * centered * -2) >> 8), 0, 99);
    T[2] = GFClamp(s.times[2], 0, 99);
    T[3] = GFClamp(s.times[3] + ((s.kbdMod * centered * -2) >> 8), 0, 99);
    for (int k = 0; k < 4; ++k) e.rates[k] = kGFEnvRate[T[k]];
    for (int k = 0; k < 5; ++k) e.levels[k] = k < s.levelCount ? t.level[GFClamp(s.levels[k], 0, 99)] : 0.0f;
    e.stage = T[0] > 0 ? 0 : 1;
    e.start = e.levels[e.stage];
    e.delta = e.levels[e.stage + 1] - e.levels[e.stage];
    e.rate = e.rates[e.stage];
    e.phase = 0.0f;
    e.out.Set(e.start);
  }
  const int a = o.env1VelAmt;
  const int amt = a < 0 ? -(a * vel) : (127 - vel) * a;
  v.env1Depth = (~(amt * 4) >> 8) & 255;
  v.src[6] = static_cast<int32_t>(v.env1Depth * v.env1.out.current * 0.5f);
}

bool CGFVoiceEngine::SlavesActive(int voice) const
{
  const GFVoice& v = Voice(voice);
  if (!v.isOscA || !v.hardSync) return false;
  for (int k = 1; k < 4; ++k)
    if (v.siblings[k] >= 0 && VoiceActive(v.siblings[k])) return true;
  return false;
}

void CGFVoiceEngine::StepEnvelope(int voice, GFEnvelope& e, bool isAmp)
{
  if (e.stage == 3) return;
  if (e.stage == 5) {
    if (isAmp) {
      if (e.out.current < 0.001f) {
        if (!SlavesActive(voice)) {
          SetActive(voice, false);
          V(voice).gate = 0;
        }
      } else {
        e.out.target = 0.0f;
        e.out.step = -0.032f;
      }
    } else {
      e.out.Set(e.levels[4]);
    }
    return;
  }
  e.phase += e.rate;
  if (e.phase < 1.0f) {
    float target;
    if (e.delta >= 0.0f) {
      target = e.start + e.delta * e.phase;
    } else {
      const int i = GFClamp(static_cast<int>(e.phase * 255.0f), 0, 255);
      target = e.start + e.delta * GFTables().envCurve[i];
    }
    e.out.target = target;
    e.out.step = (target - e.out.current) * kRampStep;
    return;
  }
  if (e.stage < 3) {
    const float end = e.start + e.delta;
    e.out.target = end;
    e.out.step = (end - e.out.current) * kRampStep;
    e.phase = 0.0f;
    ++e.stage;
    while (e.stage < 3 && e.rates[e.stage] == 0.0f) ++e.stage;
    if (e.stage < 3) {
      e.start = e.levels[e.stage];
      e.delta = e.levels[e.stage + 1] - e.levels[e.stage];
      e.rate = e.rates[e.stage];
    }
    return;
  }
  // End of the release.
  if (isAmp) {
    if (e.out.current < 0.001f) {
      if (!SlavesActive(voice)) {
        e.out.Set(0.0f);
        SetActive(voice, false);
        V(voice).gate = 0;
      }
    } else {
      e.stage = 5;
      e.out.target = 0.0f;
      e.out.step = -0.00032f;
    }
  } else {
    const float l4 = e.levels[4];
    const float diff = l4 - e.out.current;
    if (diff <= 0.001f && diff >= -0.001f) {
      e.out.Set(l4);
    } else {
      e.out.target = l4;
      e.out.step = diff * 0.00032f;
    }
    e.stage = 5;
  }
}

void CGFVoiceEngine::ReleaseVoice(int voice)
{
  CancelPendingStart(voice);
  if (VoiceDead(voice)) return;
  GFVoice& v = V(voice);
  for (GFEnvelope* e : {&v.amp, &v.env1}) {
    e->start = e->out.current;
    e->delta = (e == &v.amp ? 0.0f : e->levels[4]) - e->out.current;
    e->rate = e->rates[3];
    e->phase = 0.0f;
    e->stage = 4;
    e->out.target = e->out.current;
    e->out.step = 0.0f;
  }
  if (v.isOscA && v.mixStage == -1) EnterMixStage(v, 6);
  v.gate = 0;
}

void CGFVoiceEngine::UpdateModulation(uint32_t time)
{
  float envSum = 0.0f;
  for (int i = 0; i < kVoiceCount; ++i) {
    if (!VoiceActive(i)) continue;
    GFVoice& v = V(i);
    StepEnvelope(i, v.amp, true);
    if (!VoiceActive(i)) continue;
    StepEnvelope(i, v.env1, false);
    v.src[6] = static_cast<int32_t>(v.env1Depth * v.env1.out.current * 0.5f);
    if (!v.killed) UpdateFilter(v);
    int ramp = 0;
    if (v.rampAmount != 0) {
      v.rampPhase += v.rampRate;
      if (v.rampPhase < 65536) {
        const int amount = v.rampAmount < 0 ? -v.rampAmount : v.rampAmount;
        const int prod = static_cast<int>((static_cast<int64_t>(65535 - GFTables().rampCurve[v.rampPhase >> 8]) * amount) >> 16);
        ramp = v.rampAmount < 0 ? -prod : prod;
      } else {
        v.rampAmount = 0;
      }
    }
    const int range = v.bendRange >= 0 ? v.bendRange : bendRangeGlobal_;
    for (GFWavePlayer& p : v.pl) {
      p.smooth += (p.target - p.prev) >> 2;
      SetPlayerIncrement(p, p.smooth + v.legato + ch_.bend * range + ramp);
    }
    envSum += (v.pl[0].gain.current + v.pl[1].gain.current) * v.amp.out.current;
  }
  const float e = GFClampF(envSum * 32.0f, 0.0f, 256.0f) / 256.0f;
  FxSource(kGFFxSrcEnv, e < 1.0f ? e : 1.0f, time);
}

// ---------------------------------------------------------------------------
// LFOs.

void CGFVoiceEngine::StartLfo(GFVoice& v, int n, const GFLfo& rec)
{
  GFVoiceLfo& l = v.lfo[n];
  l.shape = rec.shape & 0x7F;
  if (rec.shape & 0x80) l.phase = 0;
  const int fade = GFClamp(rec.fadeIn, 0, 99), delay = GFClamp(rec.delay, 0, 99);
  const int64_t full = static_cast<int64_t>(rec.initAmt) * 0x7FFFFF;
  l.fadeInc = static_cast<int32_t>(rec.fadeIn ? full / (kGFLfoTime[fade] * 127) : full / 127);
  l.delayCount = rec.delay > 0 ? kGFLfoTime[delay] : 0;
  l.fadeCount = rec.fadeIn > 0 ? kGFLfoTime[fade] : (rec.delay > 0 ? 1 : 0);
  l.fadeLevel = (rec.delay == 0 && rec.fadeIn == 0) ? l.fadeInc : 0;
  l.rate = GFClamp(rec.rate, 0, 99);
  l.rateSrc = GetModSourcePtr(v, rec.rateModSrc);
  l.rateAmt = rec.rateModAmt;
  l.depthSrc = GetModSourcePtr(v, rec.depthModSrc);
  l.depthAmt = rec.depthModAmt;
  l.held = 0;
  const int depth = GFClamp(((*l.depthSrc * l.depthAmt) >> 7) + (l.fadeLevel >> 16), -128, 127);
  v.src[4 + n] = (static_cast<int8_t>(l.phase >> 8) * depth) >> 7;
}

int CGFVoiceEngine::LfoStep(GFVoice& v, int n)
{
  GFVoiceLfo& l = v.lfo[n];
  if (l.delayCount >= 1) {
    --l.delayCount;
  } else if (l.fadeCount > 0) {
    --l.fadeCount;
    l.fadeLevel += l.fadeInc;
  }
  const int rate = GFClamp(l.rate + ((*l.rateSrc * l.rateAmt) >> 7), 0, 99);
  const uint16_t inc = GFTables().lfoRate[rate];
  int value;
  switch (l.shape) {
    case 0: {
      l.phase = static_cast<uint16_t>(l.phase + inc);
      const int h = static_cast<int8_t>(l.phase >> 8);
      const int t = static_cast<int16_t>(l.phase) >= 0 ? h - 64 : -64 - h;
      value = GFClamp(2 * t, -127, 127);
      break;
    }
    case 1:
      l.phase = static_cast<uint16_t>(l.phase + inc);
      value = static_cast<int16_t>(l.phase) < 0 ? 0 : 127;
      break;
    case 2:
      l.phase = static_cast<uint16_t>(l.phase - inc);
      value = l.phase >> 9;
      break;
    case 3:
      l.phase = static_cast<uint16_t>(l.phase + inc);
      value = l.phase >> 9;
      break;
    default: {
      const uint16_t next = static_cast<uint16_t>(l.phase + inc);
      if (static_cast<int16_t>(l.phase) >= 0 && static_cast<int16_t>(next) < 0) l.held = NextNoise() >> 8;
      value = l.held;
      l.phase = next;
      break;
    }
  }
  const int depth = GFClamp(((*l.depthSrc * l.depthAmt) >> 7) + (l.fadeLevel >> 16), -128, 127);
  return (static_cast<int8_t>(value) * depth) >> 7;
}

void CGFVoiceEngine::UpdateLfos()
{
  for (int i = 0; i < kVoiceCount; ++i) {
    if (!VoiceActive(i)) continue;
    GFVoice& v = V(i);
    RefreshControllerSources(v);
    v.src[4] = LfoStep(v, 0);
    v.src[5] = LfoStep(v, 1);
    for (int k = 0; k < 2; ++k) {
      GFWavePlayer& p = v.pl[k];
      const int target = p.pitchBase + PitchModSum(v, k);
      p.smooth = p.target;
      p.prev = p.target;
      p.target = target;
      UpdatePlayerGain(v, k, true);
    }
  }
}

// ---------------------------------------------------------------------------
// Mix envelope.

void CGFVoiceEngine::EnterMixStage(GFVoice& v, int stage)
{
  const GFPatch& p = *v.patch;
  v.mixStage = stage;
  v.mixCountdown = GFGetBE16(p.timeWords[stage]);
  if (v.mixCountdown < 1) v.mixCountdown = 1;
  const int point = stage <= 3 ? stage : (stage == 6 ? 3 : 6 - stage);
  v.mixX = static_cast<uint32_t>(p.pointX[point]) << 24;
  v.mixY = v.oscCount == 4 ? static_cast<uint32_t>(p.pointY[point]) << 24 : 0u;
}

bool CGFVoiceEngine::MixRepeatAllows(GFVoice& v)
{
  if (v.mixRepeats < 127) {
    if (--v.mixRepeats < 0) {
      v.mixRepeats = 0;
      return false;
    }
  }
  return true;
}

void CGFVoiceEngine::StopMixLoop(GFVoice& v)
{
  if (v.amp.stage >= 4) EnterMixStage(v, 6);
  else v.mixStage = -1;
}

void CGFVoiceEngine::StartMixEnvelope(int voice)
{
  GFVoice& v = V(voice);
  if (v.oscCount == 1) {
    v.mixStage = -2;
    v.mixGain = 1.0f;
    return;
  }
  if (!v.isOscA) {
    v.mixStage = -2;
    return;
  }
  const GFPatch& p = *v.patch;
  v.mixRepeats = p.loop == 0 ? 0 : GFClamp(p.repeats, 0, 127);
  EnterMixStage(v, 0);
  SetMixGains(voice);
}

void CGFVoiceEngine::SetMixGains(int voice)
{
  GFVoice& v = V(voice);
  const GFPatch& p = *v.patch;
  auto axis = [&](uint32_t pos, int s1, int a1, int s2, int a2, int joy) {
    int x = static_cast<int>(pos >> 16) - 32768;
    if (!auditionActive_)
      x += 2 * (*GetModSourcePtr(v, s1) * a1 + *GetModSourcePtr(v, s2) * a2 + (joy - 64) * 256);
    return GFClamp(x + 32768, 0, 65535);
  };
  const int x = axis(v.mixX, p.xSource1, p.xAmount1, p.xSource2, p.xAmount2, ch_.joyX);
  if (v.oscCount == 2) {
    const float gc = x * 1.5258789e-5f;
    v.mixGain = 1.0f - gc;
    if (v.siblings[2] >= 0) V(v.siblings[2]).mixGain = gc;
    return;
  }
  const int y = axis(v.mixY, p.ySource1, p.yAmount1, p.ySource2, p.yAmount2, ch_.joyY);
  const int s = GFClamp(y + x - 65535, -32768, 32767);
  const int d = GFClamp(y - x, -32768, 32767);
  const int64_t a = 65535 - (s + 32768);
  const int64_t b = 65535 - (d + 32768);
  const int ga = static_cast<int>((a * (d + 32768)) >> 16);
  const int gc = static_cast<int>((b * (s + 32768)) >> 16);
  const int gb = static_cast<int>((a * b) >> 16);
  const int gd = (65535 - (ga + gb + gc)) & 0xFFFF;
  v.mixGain = ga / 65535.0f;
  if (v.siblings[1] >= 0) V(v.siblings[1]).mixGain = gb / 65535.0f;
  if (v.siblings[2] >= 0) V(v.siblings[2]).mixGain = gc / 65535.0f;
  if (v.siblings[3] >= 0) V(v.siblings[3]).mixGain = gd / 65535.0f;
}

void CGFVoiceEngine::UpdateMixEnvelopes()
{
  for (int i = 0; i < kVoiceCount; ++i) {
    if (!VoiceActive(i)) continue;
    GFVoice& v = V(i);
    if (!v.isOscA || v.mixStage == -2 || !v.patch) continue;
    if (v.mixStage >= 0 && v.mixStage <= 6) {
      const GFPatch& p = *v.patch;
      const int stage = v.mixStage;
      const int seg = stage <= 2 ? stage : (stage <= 5 ? 5 - stage : 3);
      const uint32_t dx = GFGetBE32(p.xSlope[seg]), dy = GFGetBE32(p.ySlope[seg]);
      if (stage >= 3 && stage <= 5) {
        v.mixX -= dx;
        if (v.oscCount == 4) v.mixY -= dy;
      } else {
        v.mixX += dx;
        if (v.oscCount == 4) v.mixY += dy;
      }
      if (--v.mixCountdown <= 0) {
        const int next = stage + 1;
        const int loop = p.loop <= 6 ? p.loop : 0;
        if (next > 6) {
          v.mixStage = -1;
        } else if (next == 3) {
          if (loop == 0 || !MixRepeatAllows(v)) StopMixLoop(v);
          else EnterMixStage(v, loop <= 3 ? loop - 1 : 3);
        } else if ((loop == 4 && next == 6) || (loop == 5 && next == 5) || (loop == 6 && next == 4)) {
          EnterMixStage(v, loop - 4);
        } else {
          EnterMixStage(v, next);
        }
      }
    }
    SetMixGains(i);
  }
}
