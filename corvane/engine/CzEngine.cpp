// The engine object: construction, the processor form, the event ring, the
// render loop with its output stage, and the operations its owner calls.
#include "corvane/engine/CorvaneEngine.h"

#include <cmath>
#include <cstring>
#include <new>

#include "corvane/engine/CzEngineState.h"
#include "platform/fp_mode.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#endif

namespace {

uint32_t FloatBits(float f)
{
  uint32_t u;
  std::memcpy(&u, &f, sizeof u);
  return u;
}

float BitsFloat(uint32_t u)
{
  float f;
  std::memcpy(&f, &u, sizeof f);
  return f;
}

// Engines created without a seed still start from different phases.
std::atomic<uint32_t> gSeedCounter{0x2545F491u};

// Processor probes. The trial instructions need no guard here: on x86-64
// every processor and operating system runs SSE and SSE2, and on 32-bit x86
// the CPUID bits answer for them.
int ProbeCpuid()
{
#if defined(__x86_64__) || defined(__i386__)
  return __get_cpuid_max(0, nullptr) != 0 ? 1 : 0;
#else
  return 0;
#endif
}

int ProbeSse()
{
#if defined(__x86_64__)
  return 1;
#elif defined(__i386__)
  unsigned a, b, c, d;
  return __get_cpuid(1, &a, &b, &c, &d) && (d & (1u << 25)) ? 1 : 0;
#else
  return 0;
#endif
}

int ProbeSse2()
{
#if defined(__x86_64__)
  return 1;
#elif defined(__i386__)
  unsigned a, b, c, d;
  return __get_cpuid(1, &a, &b, &c, &d) && (d & (1u << 26)) ? 1 : 0;
#else
  return 0;
#endif
}

// Whether the MXCSR takes the denormals-are-zero bit: bit 6 of the MXCSR
// mask that FXSAVE stores at byte 28.
int ProbeDenormalsAreZero()
{
#if defined(__x86_64__) || defined(__i386__)
  alignas(16) unsigned char area[512];
  std::memset(area, 0, sizeof area);
  __builtin_ia32_fxsave(area);
  uint32_t mask = 0;
  std::memcpy(&mask, area + 28, sizeof mask);
  return (mask & (1u << 6)) != 0 ? 1 : 0;
#else
  return 0;
#endif
}

void DetectCpu(CzEngineState& s)
{
  s.hasSse = s.hasSse2 = s.useMxcsr = false;
#if defined(__x86_64__) || defined(__i386__)
  if (!ProbeCpuid()) return;
  unsigned a = 0, b = 0, c = 0, d = 0;
  __cpuid(0, a, b, c, d);
  if (a < 1) return;
  __cpuid(1, a, b, c, d);
  if (d & (1u << 25)) s.hasSse = ProbeSse() != 0;
  if (d & (1u << 26)) {
    s.hasSse2 = ProbeSse2() != 0;
    s.useMxcsr = ProbeDenormalsAreZero() != 0;
  }
#endif
}

void FillStageSlots(CzEngineState& s, CzEngineBuild requested)
{
  CzEngineBuild build = CzChooseBuild(s, requested);
  const CzStageSet* set = &CzScalarStages();
  if (build != CzEngineBuild::Scalar) {
    if (const CzStageSet* v = CzVectorStages())
      set = v;
    else
      build = CzEngineBuild::Scalar;
  }
  s.build = build;
  s.smoothStage = CzSmoothParameters;
  s.voiceControlStage = set->updateVoiceControl;
  s.mgStage = CzTickMg;
  s.envelopeStage = CzTickEnvelopes;
  s.vcoStage = set->runVco;
  s.vcfStage = set->runVcf;
  for (int i = 0; i < 9; ++i) s.vcoRenderers[i] = set->renderers[i];
  for (int i = 0; i < 4; ++i) s.vcaRoutines[i] = set->vca[i];
  s.fxRoutines[0] = CzFxOff;
  s.fxRoutines[1] = CzFxChorus;
  s.fxRoutines[2] = CzFxPhase;
  s.fxRoutines[3] = set->fxEnsemble;
  s.vcaStage = s.vcaRoutines[2];
  s.vcoRenderer = s.vcoRenderers[0];
  s.fxStage = s.fxSelected = CzFxOff;
}

void ClearRing(CzEngineState& s) { s.ringRead = s.ringWrite = s.ringCount = 0; }

void PublishLamps(CzEngineState& s)
{
  s.lampMg.store(s.mgUnipolar, std::memory_order_relaxed);
  s.lampArp.store(s.arpGateLamp, std::memory_order_relaxed);
  s.lampsOn.store(s.lampsEnabled, std::memory_order_relaxed);
}

// The state of a new engine (construction only).
void ResetState(CzEngineState& s)
{
  for (int k = 0; k < 128; ++k) s.heldKeys[k] = s.latchedKeys[k] = 0;
  s.heldCount = s.latchedCount = 0;
  s.allReleased = false;
  CzArpResetCounters(s);
  for (auto& c : s.chordOffsets) c[0] = c[1] = 0;
  for (auto& c : s.chordMemory) c[0] = c[1] = 0;
  for (float& d : s.unisonDetune) d = 0.0f;
  CzDeriveVoiceCounts(s);
  CzRebuildVoiceLists(s);
  CzResetAllLanes(s);
  s.activeVoices = 0;

  static const float kRest[kCzSmoothSlots] = {1, 3, 2, 1, 3, 12, 1024, 128, 6, 315, 1.5f, 1, 1, 0,
                                              1, 1, 2048, 256, 2, 2, 2048, 256, 2, 2, 1, 1, 1.5f, 1.5f};
  for (int k = 0; k < kCzSmoothSlots; ++k) {
    s.smoothed[k] = kRest[k];
    s.smoothInput[k] = kRest[k] * 0.01f;
  }
  s.smoothed[kCzSmFxDepth] = 0.0016f * s.sampleRate;
  s.smoothInput[kCzSmFxDepth] = s.smoothed[kCzSmFxDepth] * 0.01f;

  for (float& x : s.fxLineLeft) x = 0.0f;
  for (float& x : s.fxLineRight) x = 0.0f;
  s.fxWriteLeft = s.fxWriteRight = 0;
  for (int i = 0; i < 2; ++i) s.dryPrev[i] = s.dryOut[i] = s.wetPrev[i] = s.wetOut[i] = 0.0f;
  s.fxPhaseLeft = s.fxPhaseRight = 0.0f;
  s.fxLfoSmoothLeft = s.fxLfoSmoothRight = 0.0f;
  static const float kTapPhases[4] = {2.0f / 3.0f, -2.0f / 3.0f, -2.0f, 0.0f};
  for (int k = 0; k < 8; ++k) s.ensembleLeft[k] = s.ensembleRight[k] = kTapPhases[k & 3];

  s.mgPhase = 1.0f;
  s.mgDelayCounter = 0;
  s.mgFade = 0.0f;
  s.mgUnipolar = 0.0f;
  s.mgTriangle = 0.0f;
  s.mgTriangleSmoothed = 0.0f;
  s.mgFadeSmoothed = 1.0f;
  s.crossfadeGain = 0.0f;
  s.crossfadePending = false;
  s.arpTickPending = false;
  s.arpGateTimer = 0.0f;
  s.arpPhase = 0.0f;
  s.arpGateLamp = 0.0f;
  ClearRing(s);
}

// The parameter values of a new engine, in the order they are applied.
void ApplyConstructionDefaults(CzEngineState& s)
{
  static const struct {
    int index;
    float value;
  } kDefaults[] = {
      {ENG_VCO_WAVE, 0.0f},      {ENG_VCO_OCTAVE, 0.0f},   {ENG_TUNE, 0.0f},        {ENG_BEND_RANGE, 0.0f},
      {ENG_PWM_ADJUST, 0.0f},    {ENG_PWM_SPEED, 0.0f},    {ENG_SUB_OSC, 0.0f},     {ENG_CUTOFF, 1.0f},
      {ENG_RESONANCE, 0.0f},     {ENG_EG_INTENSITY, 0.0f}, {ENG_KBD_TRACK, 0.0f},   {ENG_EG_ATTACK, 0.0f},
      {ENG_EG_DECAY, 0.0f},      {ENG_EG_SUSTAIN, 0.0f},   {ENG_EG_RELEASE, 0.0f},  {ENG_VCA_MODE, 1.0f},
      {ENG_ATTENUATOR, 0.5f},    {ENG_MG_FREQ, 0.0f},      {ENG_MG_DELAY, 0.0f},    {ENG_MG_LEVEL, 0.0f},
      {ENG_MG_DEST, 0.0f},       {ENG_PITCH_BEND, 0.0f},   {ENG_MODULATION, 0.0f},  {ENG_VIBRATO, 0.0f},
      {ENG_FX_MODE, 0.0f},       {ENG_FX_SPEED, 0.0f},     {ENG_FX_SPREAD, 0.0f},   {ENG_ARP_SPEED, 0.0f},
      {ENG_ARP_RANGE, 0.0f},     {ENG_ARP_MODE, 0.0f},     {ENG_ARP_LATCH, 0.0f},   {ENG_ARPEGGIO, 0.0f},
  };
  for (const auto& d : kDefaults) CzApplyParameter(s, d.index, d.value);
  s.arpExternalClock = false;
  static const struct {
    int index;
    float value;
  } kMore[] = {
      {ENG_ASSIGN_POLY, 1.0f}, {ENG_HOLD, 0.0f},      {ENG_VOLUME, 1.0f},       {ENG_OUTPUT_SWITCH, 1.0f},
      {ENG_PAN, 0.5f},         {ENG_TRANSPOSE, 0.5f}, {ENG_ANALOG, 0.0f},       {ENG_UNISON_DETUNE, 0.0f},
  };
  for (const auto& d : kMore) CzApplyParameter(s, d.index, d.value);
  for (int which = 0; which < 2; ++which) {
    s.extModSource[which] = 0;
    s.smoothInput[kCzSmExtValue1 + which] = 0.015f;
  }
  for (int index = ENG_EXT1_PW; index <= ENG_EXT2_VCA; ++index) CzApplyParameter(s, index, 0.5f);
  s.lampsEnabled = 1.0f;
  CzApplyParameter(s, ENG_VOICES_TOTAL, 0.0f);
  CzApplyParameter(s, ENG_VOICES_UNISON, 0.0f);
}

}  // namespace

CzEngineBuild CzChooseBuild(const CzEngineState& s, CzEngineBuild requested)
{
  if (requested != CzEngineBuild::Auto) return requested;
  return s.hasSse2 ? CzEngineBuild::Sse2 : (s.hasSse ? CzEngineBuild::Sse : CzEngineBuild::Scalar);
}

PlatFpMode CzRenderMode(const CzEngineState& s)
{
  if (s.build == CzEngineBuild::Sse2 && s.useMxcsr) return PlatFpMode{PlatRounding::Nearest, true, true};
  return PlatFpMode{PlatRounding::TowardZero, false, false};
}

// ---------------------------------------------------------------------------
// Events.

namespace {

const EngineEvent& Waiting(const CzEngineState& s, int k) { return s.ring[(s.ringRead + k) % kCzRingSize]; }

// Puts an event at place k of the waiting ones (0: the next to be applied),
// moving those from k on back by one. A ring about to be full is applied at
// once first, early, so nothing is lost.
void InsertEvent(CzEngineState& s, int k, const EngineEvent& e)
{
  int at = s.ringWrite;
  for (int n = s.ringCount; n > k; --n) {
    const int before = (at + kCzRingSize - 1) % kCzRingSize;
    s.ring[at] = s.ring[before];
    at = before;
  }
  s.ring[at] = e;
  s.ringWrite = (s.ringWrite + 1) % kCzRingSize;
  ++s.ringCount;
}

bool MakeRoom(CzEngineState& s)
{
  if (s.ringCount >= kCzRingSize - 1) CzDispatchDueEvents(s, 0xFFFFFFFFu);
  return s.ringCount < kCzRingSize;
}

}  // namespace

void CzQueueEvent(CzEngineState& s, uint32_t frame, uint32_t kind, uint32_t data1, uint32_t data2)
{
  if (!MakeRoom(s)) return;
  // Events go in queue order. Inside a block rendered in parts, one timed
  // before the frames already rendered is due at once: it goes ahead of the
  // events still to come later in the block (after others due at once).
  int k = s.ringCount;
  if (frame < s.blockPos) {
    k = 0;
    while (k < s.ringCount && Waiting(s, k).frame < s.blockPos) ++k;
  }
  InsertEvent(s, k, EngineEvent{frame, kind, data1, data2});
}

void CzQueueEventInFrameOrder(CzEngineState& s, uint32_t frame, uint32_t kind, uint32_t data1, uint32_t data2)
{
  if (!MakeRoom(s)) return;
  int k = s.ringCount;
  while (k > 0 && Waiting(s, k - 1).frame > frame) --k;
  InsertEvent(s, k, EngineEvent{frame, kind, data1, data2});
}

// Notes, all-notes-off and voice resets are the events that act on the notes
// being played; the rest (clock mode, clock ticks, external-modulation
// values, MG phase) are settings that hold whatever the voices do.
bool CzIsNoteEvent(uint32_t kind) { return kind == EV_NOTE || kind == EV_ALL_NOTES_OFF || kind == EV_RESET_VOICES; }

void CzDropQueuedNotes(CzEngineState& s)
{
  int kept = 0;
  for (int k = 0; k < s.ringCount; ++k) {
    const EngineEvent e = Waiting(s, k);
    // In a block rendered in parts, what is timed later than the frames
    // already rendered comes after the reset and stays.
    if (CzIsNoteEvent(e.kind) && (s.blockPos == 0 || e.frame < s.blockPos)) continue;
    s.ring[(s.ringRead + kept++) % kCzRingSize] = e;
  }
  s.ringCount = kept;
  s.ringWrite = (s.ringRead + kept) % kCzRingSize;
  if (kept == 0) s.ringRead = s.ringWrite = 0;
}

void CzDispatchDueEvents(CzEngineState& s, uint32_t frame)
{
  while (s.ringCount > 0 && s.ring[s.ringRead].frame <= frame) {
    const EngineEvent e = s.ring[s.ringRead];
    s.ringRead = (s.ringRead + 1) % kCzRingSize;
    --s.ringCount;
    switch (e.kind) {
      case EV_NOTE: {
        const int key = static_cast<int>(e.data1);
        const int velocity = static_cast<int>(e.data2);
        if (key < 0 || key > 127) break;  // not a MIDI key
        if (velocity != 0)
          CzNoteOn(s, key, velocity < 0 ? 0 : (velocity > 127 ? 127 : velocity));
        else
          CzNoteOff(s, key);
        break;
      }
      case EV_ALL_NOTES_OFF: CzAllNotesOff(s); break;
      case EV_RESET_VOICES: CzResetVoices(s); break;
      case EV_ARP_CLOCK_MODE: s.arpExternalClock = e.data1 != 0; break;
      case EV_ARP_TICK: s.arpTickPending = true; break;
      case EV_EXT_MOD_VALUE: {
        if (e.data1 > 1) break;
        const int which = static_cast<int>(e.data1);
        s.smoothInput[kCzSmExtValue1 + which] =
            s.extModSource[which] >= 3 ? (BitsFloat(e.data2) + 1.0f) * 0.01f : 0.015f;
        break;
      }
      case EV_MG_PHASE: s.mgPhase = BitsFloat(e.data1); break;
      default: break;
    }
  }
}

// ---------------------------------------------------------------------------
// Construction.

CCorvaneEngine::CCorvaneEngine(float sampleRate, int voices)
    : CCorvaneEngine(sampleRate, voices, CzEngineOptions{})
{
}

CCorvaneEngine::CCorvaneEngine(float sampleRate, int voices, const CzEngineOptions& options)
{
  s_ = new CzEngineState();  // zeroed, then every table and state set below
  CzEngineState& s = *s_;
  s.randomState = options.seeded ? options.seed
                                 : gSeedCounter.fetch_add(0x9E3779B9u, std::memory_order_relaxed);
  DetectCpu(s);
  FillStageSlots(s, options.build);
  ClearRing(s);
  s.versionTag = kCzVersionTag;

  CzFillShapeCurve(s);
  CzBuildWavetables();
  s.sawTables = CzSawTables();
  s.squareTables = CzSquareTables();
  s.vcaCurve = CzVcaCurve();
  s.vcfSaturation = CzVcfSaturation();
  SetSampleRate(sampleRate);

  s.requestedTotal = voices;
  s.requestedUnison = 1;
  ResetState(s);
  SetTuning(0, 0.5f);
  for (int i = 2; i <= 13; ++i) SetTuning(i, 0.5f);
  ApplyConstructionDefaults(s);

  s.mgTempoSync = false;
  s.syncedMgIncrement = 0.0f;
  s.mgPhase = 0.0f;
  s.pwmPhase = 0.0f;
  s.mgDelayCounter = 0;
  s.fxWriteLeft = s.fxWriteRight = 0;
  s.arpOn = s.arpLatch = s.arpExternalClock = s.arpTickPending = false;
  s.arpPhase = s.arpGateTimer = s.arpGateLamp = 0.0f;
  CzArpResetCounters(s);
  CzApplyParameter(s, ENG_UNISON_SPREAD, 0.0f);
  s.fadeOut = false;
  s.fadeGain = 0.0f;
  PublishLamps(s);
}

CCorvaneEngine::~CCorvaneEngine() { delete s_; }

// ---------------------------------------------------------------------------
// Rendering.

template <bool Adding>
void CCorvaneEngine::Render(float** outputs, int from, int frames, int blockFrames)
{
  if (frames <= 0 || from < 0 || blockFrames - from < frames) return;
  CzEngineState& s = *s_;
  s.blockPos = static_cast<uint32_t>(from);
  PlatFpModeGuard guard(CzRenderMode(s));
  float* outL = outputs[0];
  float* outR = outputs[1];
  const uint32_t last = static_cast<uint32_t>(blockFrames - 1);
  const uint32_t end = static_cast<uint32_t>(from + frames);
  for (uint32_t i = static_cast<uint32_t>(from); i < end; ++i) {
    // Whatever is still queued at the block's last frame is applied there:
    // an event timed past the block must not hold back the ones behind it.
    CzDispatchDueEvents(s, i == last ? 0xFFFFFFFFu : i);
    if (s.controlPhase == 0) {
      s.smoothStage(s);
      s.voiceControlStage(s);
    }
    s.controlPhase = (s.controlPhase + 1) & 3;
    CzStepArpeggiator(s);
    s.mgStage(s);
    s.envelopeStage(s);
    if (s.activeVoices > 0) {
      s.vcoStage(s);
      s.vcfStage(s);
      s.vcaStage(s);
    } else {
      s.mixLeft = s.mixRight = 0.0f;
    }
    s.fxStage(s);

    const float v = (s.smoothed[kCzSmVolume] - 1.0f) * s.outputLevel;
    const float p = s.smoothed[kCzSmPan];
    const float gL = CzMin((2.0f - p) * (2.0f - p), 1.0f);
    const float gR = CzMin(p * p, 1.0f);
    const float L = CzClamp(v * s.fxOutLeft * gL, -1.0f, 1.0f);
    const float R = CzClamp(v * s.fxOutRight * gR, -1.0f, 1.0f);
    if (s.fadeOut) {
      s.fadeGain -= s.fadeStep;
      if (s.fadeGain < 0.00001f) s.fadeGain = 0.0f;
    } else {
      s.fadeGain += s.fadeStep;
      if (s.fadeGain > 1.0f) s.fadeGain = 1.0f;
    }
    const float g2 = s.fadeGain * s.fadeGain;
    if (Adding) {
      outL[i] += L * g2;
      outR[i] += R * g2;
    } else {
      outL[i] = L * g2;
      outR[i] = R * g2;
    }
  }
  s.blockPos = end == last + 1 ? 0u : end;
  PublishLamps(s);
}

void CCorvaneEngine::Process(float** /*inputs*/, float** outputs, int frames)
{
  Render<true>(outputs, 0, frames, frames);
}

void CCorvaneEngine::ProcessReplacing(float** /*inputs*/, float** outputs, int frames)
{
  Render<false>(outputs, 0, frames, frames);
}

void CCorvaneEngine::ProcessPart(float** outputs, int from, int frames, int blockFrames)
{
  Render<true>(outputs, from, frames, blockFrames);
}

void CCorvaneEngine::ProcessReplacingPart(float** outputs, int from, int frames, int blockFrames)
{
  Render<false>(outputs, from, frames, blockFrames);
}

// ---------------------------------------------------------------------------
// Parameters and settings.

// Values from outside: a non-finite one counts as 0, and every one is held
// within 0..1, the range the tables and the effect lines are built for.
namespace {
float ClampValue(float value) { return std::isfinite(value) ? CzClamp(CzFlushValue(value), 0.0f, 1.0f) : 0.0f; }
}  // namespace

void CCorvaneEngine::SetParameter(int /*frame*/, int index, float value)
{
  if (index < 0 || index >= ENG_PARAM_COUNT) return;
  CzApplyParameter(*s_, index, ClampValue(value));
}

void CCorvaneEngine::SetTuning(int index, float value)
{
  value = ClampValue(value);
  CzEngineState& s = *s_;
  if (index == 0) {
    s.masterTune = (value - 0.5f) / 11.0f + 1.0f;
    CzBuildFineTune(s);
  } else if (index >= 2 && index <= 13) {
    s.scaleTune[index - 2] = value * 1.98f - 0.99f;
  }
}

void CCorvaneEngine::SetExtModSource(int which, int source)
{
  if (which < 0 || which > 1) return;
  CzEngineState& s = *s_;
  s.extModSource[which] = source < 0 ? 0 : source;
  if (source <= 2) s.smoothInput[kCzSmExtValue1 + which] = 0.015f;
}

void CCorvaneEngine::SetSampleRate(float rate)
{
  if (!std::isfinite(rate)) return;
  rate = CzClamp(rate, kCzMinSampleRate, kCzMaxSampleRate);
  CzSetSampleRateTables(*s_, rate);
}

void CCorvaneEngine::SetMgTempoSync(bool on) { s_->mgTempoSync = on; }

void CCorvaneEngine::SetSyncedMgRate(float increment)
{
  increment = CzFlushValue(increment);
  if (increment >= -0.5f && increment <= 0.5f) s_->syncedMgIncrement = increment;
}

uint32_t CCorvaneEngine::GetVersionTag() const { return s_->versionTag; }

void CCorvaneEngine::SetFadeOut(bool on) { s_->fadeOut = on; }

float CCorvaneEngine::GetSampleRate() const { return s_->sampleRate; }
CzEngineBuild CCorvaneEngine::GetBuild() const { return s_->build; }
void CCorvaneEngine::SetRandomSeed(uint32_t seed) { s_->randomState = seed; }

float CCorvaneEngine::GetLampLevel(int which) const
{
  const CzEngineState& s = *s_;
  if (s.lampsOn.load(std::memory_order_relaxed) == 0.0f) return 0.0f;
  if (which == 0) return s.lampMg.load(std::memory_order_relaxed);
  if (which == 1) return s.lampArp.load(std::memory_order_relaxed);
  return 0.0f;
}

// ---------------------------------------------------------------------------
// Queueing.

void CCorvaneEngine::QueueEvent(int frame, uint32_t kind, uint32_t data1, uint32_t data2)
{
  // A negative offset is the start of the block.
  CzQueueEvent(*s_, frame < 0 ? 0u : static_cast<uint32_t>(frame), kind, data1, data2);
}

void CCorvaneEngine::QueueNote(int frame, int key, int velocity)
{
  QueueEvent(frame, EV_NOTE, static_cast<uint32_t>(key), static_cast<uint32_t>(velocity));
}

void CCorvaneEngine::QueueNoteOff(int frame, int key, int /*velocity*/)
{
  QueueEvent(frame, EV_NOTE, static_cast<uint32_t>(key), 0);
}

void CCorvaneEngine::QueueAllNotesOff(int frame) { QueueEvent(frame, EV_ALL_NOTES_OFF, 0, 0); }
void CCorvaneEngine::QueueResetVoices(int frame) { QueueEvent(frame, EV_RESET_VOICES, 0, 0); }

void CCorvaneEngine::QueueExtModValue(int which, float value, int frame)
{
  if (which < 0 || which > 1) return;
  QueueEvent(frame, EV_EXT_MOD_VALUE, static_cast<uint32_t>(which), FloatBits(ClampValue(value)));
}

void CCorvaneEngine::QueueArpClockMode(int frame, bool external)
{
  QueueEvent(frame, EV_ARP_CLOCK_MODE, external ? 1u : 0u, 0);
}

void CCorvaneEngine::QueueArpTick(int frame)
{
  CzQueueEventInFrameOrder(*s_, frame < 0 ? 0u : static_cast<uint32_t>(frame), EV_ARP_TICK, 0, 0);
}

void CCorvaneEngine::QueueMgPhase(float phase, int frame)
{
  phase = CzFlushValue(phase);
  if (phase >= 0.0f && phase <= 1.0f) QueueEvent(frame, EV_MG_PHASE, FloatBits(phase), 0);
}

// ---------------------------------------------------------------------------
// Resets.

void CCorvaneEngine::ResetNotes()
{
  CzEngineState& s = *s_;
  CzAllNotesOff(s);
  CzResetVoices(s);
  CzReallocateVoices(s);
  // The notes still queued were meant for the voices just cut; the settings
  // queued with them (clock mode, ticks, modulation values) still apply.
  CzDropQueuedNotes(s);
}

void CCorvaneEngine::ResetWithLamps()
{
  ResetNotes();
  s_->lampsEnabled = 1.0f;
  s_->fadeGain = 0.0f;
  s_->controlPhase = 0;
  PublishLamps(*s_);
}

void CCorvaneEngine::ResetWithoutLamps()
{
  ResetNotes();
  s_->lampsEnabled = 0.0f;
  s_->fadeGain = 0.0f;
  s_->controlPhase = 0;
  PublishLamps(*s_);
}

// ---------------------------------------------------------------------------
// Chord memory.

void CCorvaneEngine::SetChordMemory(const void* entries, int count)
{
  if (!entries || count <= 0) return;
  if (count > 128) count = 128;
  const unsigned char* p = static_cast<const unsigned char*>(entries);
  for (int i = 0; i < count; ++i) {
    s_->chordMemory[i][0] = static_cast<int8_t>(p[8 * i]);
    s_->chordMemory[i][1] = static_cast<int8_t>(p[8 * i + 1]);
  }
}

int CCorvaneEngine::GetChordMemory(void* entries) const
{
  if (!entries) return 0;
  unsigned char* p = static_cast<unsigned char*>(entries);
  for (int i = 0; i < 128; ++i) {
    p[8 * i] = static_cast<unsigned char>(s_->chordMemory[i][0]);
    p[8 * i + 1] = static_cast<unsigned char>(s_->chordMemory[i][1]);
  }
  return 128;
}
