// Wave-sequence playback: time mode on the tempo clock (loops, repeats,
// back-and-forth, GATE steps) and position mode driven by a source.
#include "glideformer/voice/GFVoiceEngine.h"
#include "glideformer/voice/GFVoiceTables.h"

namespace {
constexpr int kGate = 500;
// Every walk along a chain stops after this many steps, so a damaged chain
// (a cycle or a wild link) cannot hang the audio thread.
constexpr int kMaxWalk = kGFStepPoolSize;
}  // namespace

const GFWaveSeqStep* CGFVoiceEngine::Step(const GFVoice& v, int index) const
{
  if (!v.seqSteps || index < 1 || index >= kGFStepPoolSize) return nullptr;
  return &v.seqSteps[index];
}

void CGFVoiceEngine::StartWaveSequence(int voice, int bank, int number, int key)
{
  (void)key;
  GFVoice& v = V(voice);
  v.isSeq = 1;
  v.seqHeader = nullptr;
  v.seqSteps = nullptr;
  const GFWaveSeqHeader* h = nullptr;
  const GFWaveSeqStep* pool = nullptr;
  // A sequence of a bank that does not exist has nothing to play.
  if (!host_ || bank < 0 || bank >= kGFBankCount || number < 0 || number >= kGFWaveSeqsPerBank ||
      !host_->WaveSequence(bank, number, &h, &pool) || !h || !pool) {
    SetActive(voice, false);
    return;
  }
  v.seqHeader = h;
  v.seqSteps = pool;
  v.seqLoopStart = h->loopStart;
  v.seqLoopEnd = h->loopEnd;
  v.seqBackAndForth = h->loopDirRepeats >> 7;
  v.seqRepeats = h->loopDirRepeats & 0x7F;
  v.seqModSource = h->modSource & 0x7F;
  v.seqModSrc = GetModSourcePtr(v, v.seqModSource);
  v.seqModAmount = h->modAmount;
  v.seqScale = GFGetBE16s(h->posScale);
  v.seqStart = GFGetBE16(h->startPos);
  v.seqLength = GFGetBE16(h->totalLength);
  v.seqBackward = 0;
  v.seqState = 0;
  v.seqXfPos = 1.0f;
  v.seqXfStep = 0.0f;
  v.seqXfLen = v.seqPrevXfLen = 0;
  v.seqCurrent = 0;
  for (GFWavePlayer& p : v.pl) {
    p.stepLevel = 0.0f;
    p.step = p.prevStep = 0;
    p.fadingOut = 0;
    p.stepFine = 0;
  }
  const int first = GFGetBE16s(h->firstStep);
  if (v.seqModSource <= 3) {
    v.seqPositionMode = 0;
    int s = GFGetBE16s(h->startLink);
    if (!Step(v, s)) s = first;
    const int p = *v.seqModSrc * v.seqModAmount;
    const int shifted = p >> 7;
    const int m = shifted < 0 ? -shifted : shifted;
    for (int n = 0; n < kMaxWalk && p != 0 && Step(v, s); ++n) {
      const GFWaveSeqStep* st = Step(v, s);
      const int link = p > 0 ? GFStepNext(*st) : GFStepPrev(*st);
      const GFWaveSeqStep* nb = Step(v, link);
      if (!nb || nb->threshold > m) break;
      s = link;
    }
    const GFWaveSeqStep* st = Step(v, s);
    v.seqStep = st ? s : 0;
    if (st) {
      const int dur = GFStepDuration(*st);
      v.seqCountdown = dur == kGate ? 1 : dur - GFStepXfade(*st) / 2;
    } else {
      v.seqState = -1;
    }
    v.pl[0].step = v.seqStep;
    v.pl[1].step = 0;
    v.pl[0].fade.Set(1.0f);
    v.pl[1].fade.Set(1.0f);
    v.xfade.Set(1.0f);
    StartStep(voice, 0);
    StartStep(voice, 1);
    return;
  }
  v.seqPositionMode = 1;
  v.seqPrevPos = 0;
  v.seqStep = Step(v, first) ? first : 0;
  if (const GFWaveSeqStep* st = Step(v, v.seqStep))
    v.seqCountdown = GFStepDuration(*st) - GFStepXfade(*st) / 2;
  LocateSequencePosition(v);
  for (int k = 0; k < 2; ++k) {
    v.pl[k].prevStep = v.pl[k].step;
    if (v.pl[k].step >= 1) {
      StartStep(voice, k);
      v.pl[k].fade.Set(1.0f);
    } else {
      Park(v.pl[k]);
      v.pl[k].fade.Set(0.0f);
    }
  }
  const float pos = v.seqPosXf;
  v.xfade.Set(v.seqCurrent == 1 ? 1.0f - pos : pos);
}

void CGFVoiceEngine::Park(GFWavePlayer& p)
{
  p.index = p.start = p.loopStart = p.end = static_cast<int32_t>(kGFParkIndex);
  p.looping = 0;
  p.frac = 0.0f;
  p.gain.Set(0.0f);
}

void CGFVoiceEngine::StartStep(int voice, int player)
{
  GFVoice& v = V(voice);
  GFWavePlayer& p = v.pl[player];
  const GFWaveSeqStep* st = Step(v, p.step);
  if (!st) {
    p.stepLevel = 0.0f;
    p.gain.target = 0.0f;
    p.gain.step = -0.0625f * p.gain.current;
    return;
  }
  p.stepLevel = GFTables().level[GFClamp(st->level, 0, 99)];
  StartWave(voice, GFStepWaveNumber(*st), v.key, GFStepSemitone(*st), st->fine, player);
}

int CGFVoiceEngine::NextStep(GFVoice& v)
{
  const GFWaveSeqStep* st = Step(v, v.seqStep);
  if (!st) return 0;
  const int next = GFStepNext(*st), prev = GFStepPrev(*st);
  const int link = GFGetBE16(st->loopLink);
  if (link == kGFLoopStartMark || link == kGFLoopNone) {
    if (!v.seqBackward) return next > 0 ? next : 0;
    if (link == kGFLoopStartMark) {
      v.seqBackward = 0;
      return v.seqStep;
    }
    return prev > 0 ? prev : 0;
  }
  if (v.seqBackward) return prev > 0 ? prev : 0;
  if (v.seqRepeats == 0) return next > 0 ? next : 0;
  if (v.seqRepeats < 127) --v.seqRepeats;
  if (v.seqLoopStart == v.seqLoopEnd || !v.seqBackAndForth) return link;
  v.seqBackward = 1;
  return v.seqStep;
}

void CGFVoiceEngine::TickTimeMode(int voice)
{
  GFVoice& v = V(voice);
  for (int guard = 0; guard < 2 * kMaxWalk; ++guard) {
    if (v.seqState == -1) return;
    bool complete = false;
    if (v.seqState == 0 || v.seqState == 2) {
      const GFWaveSeqStep* st = Step(v, v.seqStep);
      if (v.seqState == 0 && st && GFStepDuration(*st) == kGate && v.gate) return;
      if (--v.seqCountdown > 0) return;
      const bool fromDue = v.seqState == 2;
      const int next = NextStep(v);
      const GFWaveSeqStep* entering = Step(v, next);
      const GFWaveSeqStep* basis = v.seqBackward ? entering : st;
      const int xf = (basis ? GFStepXfade(*basis) : 0) & ~1;
      v.seqXfLen = v.seqPrevXfLen = xf;
      v.seqStep = v.seqSwitched = entering ? next : 0;
      v.seqCurrent ^= 1;
      v.pl[v.seqCurrent].step = v.seqStep;
      StartStep(voice, v.seqCurrent);
      if (!VoiceActive(voice)) return;
      if (xf > 0) {
        v.seqXfStep = 1.0f / static_cast<float>(xf);
        v.seqCountdown = xf;
        v.seqState = 1;
        if (!fromDue) return;
      } else {
        v.seqXfPos = 0.0f;
        v.xfade.Set(v.seqCurrent == 1 ? 0.0f : 1.0f);
        complete = true;
      }
    }
    if (!complete) {
      // Crossfade.
      float pos = v.seqXfPos - v.seqXfStep;
      pos = pos < 1.0f ? (pos < 0.0f ? 0.0f : pos) : 1.0f;
      v.seqXfPos = pos;
      const float target = v.seqCurrent == 1 ? pos : 1.0f - pos;
      if (v.seqXfLen > 0) {
        v.xfade.target = target;
        v.xfade.step = (target - v.xfade.current) * ticksPerSample_;
      } else {
        v.xfade.Set(target);
      }
      if (--v.seqCountdown > 0) return;
    }
    // The switch is complete.
    v.seqXfPos = 1.0f;
    v.seqState = 0;
    const GFWaveSeqStep* st = Step(v, v.seqStep);
    if (!st) {
      v.seqState = -1;
      return;
    }
    const int c = GFStepXfade(*st), d = GFStepDuration(*st);
    if (d == kGate) {
      v.seqCountdown = 2;
      return;
    }
    v.seqCountdown = d - v.seqPrevXfLen / 2 - c / 2;
    if (v.seqCountdown > 0) return;
    v.seqState = 2;
    if (c != 0) return;
  }
}

void CGFVoiceEngine::AimCrossfade(GFVoice& v, float pos)
{
  const float target = v.seqCurrent == 1 ? 1.0f - pos : pos;
  v.xfade.target = target;
  v.xfade.step = (target - v.xfade.current) * ticksPerSample_;
}

void CGFVoiceEngine::LocateSequencePosition(GFVoice& v)
{
  const int value = *v.seqModSrc;
  const int length = v.seqLength > 0 ? v.seqLength : 1;
  const int target = GFClamp(((v.seqScale * value) >> 7) + (v.seqStart != 0 ? v.seqStart + 1 : 0), 0, length - 1);
  v.seqPosBackward = v.seqPrevPos > target;
  int s = GFGetBE16s(v.seqHeader->firstStep);
  int cur = 0, sum = 0, prevXf = 0;
  float pos = 1.0f;
  for (int n = 0; n < kMaxWalk; ++n) {
    const GFWaveSeqStep* st = Step(v, s);
    if (!st) break;
    v.pl[cur].step = s;
    const int xf = GFStepXfade(*st);
    sum += GFStepDuration(*st) - xf / 2 - (n == 0 ? 0 : prevXf / 2);
    if (sum >= target) break;
    const int len = xf < 2 ? 0 : xf;
    const int next = GFStepNext(*st);
    if (!Step(v, next)) break;
    cur ^= 1;
    v.pl[cur].step = next;
    sum += len;
    if (sum >= target) {
      pos = len > 0 ? 1.0f - static_cast<float>(sum - target) / static_cast<float>(len) : 0.0f;
      break;
    }
    prevXf = xf;
    s = next;
  }
  v.seqCurrent = cur;
  v.seqPosXf = pos;
  v.seqPrevPos = target;
}

void CGFVoiceEngine::TickPositionMode(int voice)
{
  GFVoice& v = V(voice);
  for (int k = 0; k < 2; ++k) {
    GFWavePlayer& p = v.pl[k];
    if (!p.fadingOut) continue;
    p.fadingOut = 0;
    p.fade.target = 1.0f;
    p.fade.step = (1.0f - p.fade.current) * ticksPerSample_;
    StartStep(voice, k);
    if (!VoiceActive(voice)) return;
  }
  if (!v.seqPosBackward) AimCrossfade(v, v.seqPosXf);
  const int old[2] = {v.pl[0].step, v.pl[1].step};
  LocateSequencePosition(v);
  for (int k = 0; k < 2; ++k) {
    GFWavePlayer& p = v.pl[k];
    if (p.step == old[k]) continue;
    p.fadingOut = 1;
    p.fade.target = 0.0f;
    p.fade.step = -p.fade.current * ticksPerSample_;
  }
  if (v.seqPosBackward) AimCrossfade(v, v.seqPosXf);
}

void CGFVoiceEngine::ClockTick()
{
  for (int i = 0; i < kVoiceCount; ++i) {
    if (!VoiceActive(i)) continue;
    const GFVoice& v = Voice(i);
    if (!v.isSeq || !v.seqHeader) continue;
    if (v.seqPositionMode) TickPositionMode(i);
    else TickTimeMode(i);
  }
}
