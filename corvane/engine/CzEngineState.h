#pragma once
// Working state of the six-voice engine and the routines that run on it.
// Everything here is private to the engine library and its tests: the
// plug-in talks to CCorvaneEngine only.
#include <atomic>
#include <cstdint>

#include "corvane/engine/CorvaneEngine.h"
#include "platform/fp_mode.h"

constexpr int kCzMaxVoices = 32;
constexpr int kCzMaxBlocks = 8;
constexpr int kCzLanes = 4;
constexpr int kCzRingSize = 1024;
constexpr int kCzSteps = 129;  // entries of the 0..128 rate and cutoff tables
constexpr int kCzSmoothSlots = 28;
constexpr int kCzFxLineLength = 4096;
constexpr int kCzWaveLength = 2048;
constexpr int kCzWaveStride = 2049;  // one cycle and a copy of its first sample
constexpr int kCzWaveTables = 128;
constexpr int kCzVcaCurveLength = 501;
constexpr int kCzSaturationLength = 2001;
constexpr uint32_t kCzVersionTag = 0x31303031u;  // '1001'

// Smoother slots; each settles at 100 x its input (the input holds the
// stage value plus a slot offset, times 0.01).
constexpr int kCzSmMgLevel = 0;
constexpr int kCzSmPitchBend = 1;
constexpr int kCzSmModulation = 2;
constexpr int kCzSmVibrato = 3;
constexpr int kCzSmTune = 4;
constexpr int kCzSmBendRange = 5;
constexpr int kCzSmPwmAdjust = 6;
constexpr int kCzSmCutoff = 7;
constexpr int kCzSmResonance = 8;
constexpr int kCzSmEgIntensity = 9;
constexpr int kCzSmKbdTrack = 10;
constexpr int kCzSmSustain = 11;
constexpr int kCzSmAttenuator = 12;
constexpr int kCzSmFxDepth = 13;
constexpr int kCzSmFxSpread = 14;
constexpr int kCzSmVolume = 15;
constexpr int kCzSmExt1Pw = 16;  // 16..19: EXT.MOD.1 amounts PW, cutoff, MG, VCA
constexpr int kCzSmExt2Pw = 20;  // 20..23: EXT.MOD.2 amounts
constexpr int kCzSmUnisonSpread = 24;
constexpr int kCzSmPan = 25;
constexpr int kCzSmExtValue1 = 26;
constexpr int kCzSmExtValue2 = 27;

enum CzMgDestination : int32_t { kCzMgToVco = 0, kCzMgToVcf = 1, kCzMgToVca = 2 };
enum CzFxMode : int32_t { kCzFxOff = 0, kCzFxChorus = 1, kCzFxPhase = 2, kCzFxEnsemble = 3 };

struct CzEngineState;
using CzStage = void (*)(CzEngineState&);

struct CzVoiceNode {
  int32_t key = -1;  // -1: none
  int32_t velocity = 0;
  bool held = false;  // released while HOLD was on
  int32_t next = -1;
};

struct CzNodeList {
  int32_t head = -1;
  int32_t tail = -1;
};

struct alignas(64) CzEngineState {
  // Processor and the form the stages run in.
  bool hasSse = false;
  bool hasSse2 = false;
  bool useMxcsr = false;
  CzEngineBuild build = CzEngineBuild::Scalar;

  // Stage slots.
  CzStage smoothStage = nullptr;
  CzStage voiceControlStage = nullptr;
  CzStage mgStage = nullptr;
  CzStage envelopeStage = nullptr;
  CzStage vcoStage = nullptr;
  CzStage vcfStage = nullptr;
  CzStage vcaStage = nullptr;
  CzStage fxStage = nullptr;
  CzStage vcoRenderer = nullptr;
  CzStage fxSelected = nullptr;
  CzStage vcoRenderers[9] = {};
  CzStage vcaRoutines[4] = {};
  CzStage fxRoutines[4] = {};

  // Tables, rebuilt with the sample rate.
  float shapeCurve[kCzSteps];
  float noteIncrement[128];
  float fineTune[128];
  float pwmRateTable[kCzSteps];
  float mgRateTable[kCzSteps];
  float mgDelayTable[kCzSteps];
  float cutoffTableA[kCzSteps];
  float cutoffTableB[kCzSteps];
  float resonanceLimit[kCzSteps];
  float attackTable[kCzSteps];
  float decayTable[kCzSteps];
  float sustainTable[kCzSteps];
  float releaseTable[kCzSteps];
  float attenuatorSteps[11];
  float fxRateTable[kCzSteps];
  float arpRateTable[kCzSteps];
  float velocityCurve[128];

  float sampleRate = 44100.0f;
  int32_t controlPhase = 0;

  // Voice counts, keys and lists.
  int32_t requestedTotal = 1;
  int32_t requestedUnison = 1;
  int32_t voiceCount = 1;
  int32_t slotCount = 1;
  int32_t unisonCount = 1;
  int32_t blockCount = 1;
  int32_t keyAssign = KEY_ASSIGN_POLY;
  bool hold = false;
  int32_t heldKeys[128];
  int32_t heldCount = 0;
  bool allReleased = false;
  int32_t latchedKeys[128];
  int32_t latchedCount = 0;
  float unisonDetune[kCzMaxVoices];
  float unisonDetuneValue = 0.0f;  // the stored UNISON DETUNE value
  float analogOffsets[kCzMaxVoices];
  int32_t analogCursor = 0;
  float scaleTune[12];
  int32_t chordOffsets[kCzMaxVoices][2];  // {note, velocity}; note -128 = silent slot
  int8_t chordMemory[128][2];
  CzVoiceNode nodes[kCzMaxVoices];
  CzNodeList activeList;
  CzNodeList freeList;

  VoiceBlock voiceBlocks[kCzMaxBlocks];
  int32_t activeVoices = 0;

  // Parameter smoother.
  float smoothed[kCzSmoothSlots];
  float smoothInput[kCzSmoothSlots];

  // Oscillator.
  int32_t waveForm = 0;
  int32_t subOsc = 0;
  float octave = 0.0f;
  float pwmPhase = 0.0f;
  float pwmRate = 0.0f;
  float transpose = 0.0f;
  float masterTune = 1.0f;
  float analogAmount = 0.0f;

  // Envelopes and amplifier.
  float attackRate = 0.0f;
  float decayRate = 0.0f;
  float releaseRate = 0.0f;
  float gateAttack = 0.0f;
  float fastRelease = 0.0f;
  bool vcaEgMode = true;
  float outputLevel = 1.0f;

  // Modulation generator.
  float mgPhase = 0.0f;
  float mgRate = 0.0f;
  int32_t mgDelayCounter = 0;
  float mgDelayLength = 0.0f;
  float mgFade = 0.0f;
  float mgFadeCoef = 0.0f;
  float mgSmoothCoef = 0.0f;
  float mgSmoothComplement = 0.0f;
  float mgTriangle = 0.0f;
  float mgUnipolar = 0.0f;
  float mgTriangleSmoothed = 0.0f;
  float mgFadeSmoothed = 0.0f;
  int32_t mgDestination = kCzMgToVca;
  bool mgTempoSync = false;
  float syncedMgIncrement = 0.0f;

  // External modulation.
  int32_t extModSource[2] = {0, 0};

  // Effect.
  int32_t fxMode = kCzFxOff;
  float fxLfoRate = 0.0f;
  float fxPhaseLeft = 0.0f;
  float fxPhaseRight = 0.0f;
  float fxLfoSmoothLeft = 0.0f;
  float fxLfoSmoothRight = 0.0f;
  float fxCornerCoef = 0.0f;
  float chorusDepth = 0.0f;
  float chorusOffset = 0.0f;
  float phaseDepth = 0.0f;
  float phaseOffset = 0.0f;
  float dryHighpassCoef = 0.0f;
  float wetHighpassCoef = 0.0f;
  float dryPrev[2] = {0, 0};
  float dryOut[2] = {0, 0};
  float wetPrev[2] = {0, 0};
  float wetOut[2] = {0, 0};
  int32_t fxWriteLeft = 0;
  int32_t fxWriteRight = 0;
  float crossfadeGain = 0.0f;
  float crossfadeStep = 0.0f;
  bool crossfadePending = false;
  alignas(16) float ensembleLeft[16];
  alignas(16) float ensembleRight[16];

  // The current sample between the stages.
  float mixLeft = 0.0f;
  float mixRight = 0.0f;
  float fxOutLeft = 0.0f;
  float fxOutRight = 0.0f;

  // Output fade.
  bool fadeOut = false;
  float fadeStep = 0.0f;
  float fadeGain = 0.0f;

  // Arpeggiator.
  bool arpOn = false;
  bool arpLatch = false;
  bool arpExternalClock = false;
  bool arpTickPending = false;
  int32_t arpMode = ARP_UP_DOWN;
  int32_t arpRange = 1;
  int32_t arpIndex = 0;
  int32_t arpLastIndex = 0;
  int32_t arpOctave = 1;
  int32_t arpDirection = 0;
  int32_t arpSlot = 0;
  float arpPhase = 0.0f;
  float arpRate = 0.0f;
  float arpGateTimer = 0.0f;
  float arpGateStep = 0.0f;
  float arpGateLamp = 0.0f;

  float lampsEnabled = 1.0f;

  // Event ring.
  EngineEvent ring[kCzRingSize];
  int32_t ringRead = 0;
  int32_t ringWrite = 0;
  int32_t ringCount = 0;
  // Frames of the current block rendered so far while it is rendered in
  // parts; 0 between blocks.
  uint32_t blockPos = 0;

  uint32_t versionTag = kCzVersionTag;

  alignas(16) float fxLineLeft[kCzFxLineLength + 1];
  alignas(16) float fxLineRight[kCzFxLineLength + 1];

  // Start phases and analog offsets.
  uint32_t randomState = 1;

  // The process-wide tables.
  const float* sawTables = nullptr;
  const float* squareTables = nullptr;
  const float* vcaCurve = nullptr;
  const float* vcfSaturation = nullptr;

  // What the panels poll from their own thread.
  std::atomic<float> lampMg{0.0f};
  std::atomic<float> lampArp{0.0f};
  std::atomic<float> lampsOn{1.0f};
};

// ---------------------------------------------------------------------------
// Process-wide tables (built once, read-only afterwards).
const float* CzSawTables();     // 128 x 2049
const float* CzSquareTables();  // 128 x 2049
const float* CzVcaCurve();      // 501 entries and a guard 0
const float* CzVcfSaturation(); // 2001 entries and a guard 0
void CzBuildWavetables();

// ---------------------------------------------------------------------------
// Helpers shared by the stages.

// (x + 1) - 1 in single precision: drops what lies below the last bit of 1,
// so recursive values never decay into denormals. Without -ffast-math the
// compiler keeps it as written.
inline float CzFlush(float x) { return (x + 1.0f) - 1.0f; }

// The same in extended precision for values arriving from outside: residues
// near zero (and denormals) become 0, every other value stays exact, so a
// value on a switch threshold lands where it says.
inline float CzFlushValue(float x) { return static_cast<float>((static_cast<double>(x) + 1.0) - 1.0); }

inline float CzClamp(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }
// Minimum and maximum as the vector instructions take them (no library call).
inline float CzMin(float a, float b) { return a < b ? a : b; }
inline float CzMax(float a, float b) { return a > b ? a : b; }

// Uniform integer 0..32767.
int CzRandom(CzEngineState& s);

// Table look-up of the rate setters: 129 entries at 128 x v, interpolated.
float CzLookup(const float* table, float v);

// Sample-rate setup: every rate-dependent table and constant.
void CzSetSampleRateTables(CzEngineState& s, float fs);
void CzBuildFineTune(CzEngineState& s);
void CzFillShapeCurve(CzEngineState& s);

// The processor form: the build a request and the processor's features give
// (SSE2, else SSE, else scalar), and the floating-point mode a render runs
// in. The SSE2 build on a processor that takes denormals-are-zero rounds to
// nearest and flushes denormals; every other build truncates without
// flushing, as the x87 control word of the original forms set it (on this
// target the SSE unit does all the float work).
CzEngineBuild CzChooseBuild(const CzEngineState& s, CzEngineBuild requested);
PlatFpMode CzRenderMode(const CzEngineState& s);

// Events.
void CzDispatchDueEvents(CzEngineState& s, uint32_t frame);
void CzQueueEvent(CzEngineState& s, uint32_t frame, uint32_t kind, uint32_t data1, uint32_t data2);
// Queues an event ahead of every waiting event timed later (after those of
// its own frame), so it is applied at its frame whatever was queued before.
void CzQueueEventInFrameOrder(CzEngineState& s, uint32_t frame, uint32_t kind, uint32_t data1, uint32_t data2);
// Whether an event acts on the notes being played (notes, all notes off,
// voice resets) rather than on a setting.
bool CzIsNoteEvent(uint32_t kind);
// Drops the waiting note events, except, in a block rendered in parts, those
// timed later in it than the frames already rendered; every other event
// keeps its place and frame.
void CzDropQueuedNotes(CzEngineState& s);

// Voices and key assign.
void CzDeriveVoiceCounts(CzEngineState& s);
void CzResetLane(CzEngineState& s, int voice);
void CzResetAllLanes(CzEngineState& s);
void CzRebuildVoiceLists(CzEngineState& s);
void CzNoteOn(CzEngineState& s, int key, int velocity);
void CzNoteOff(CzEngineState& s, int key);
void CzAllNotesOff(CzEngineState& s);
void CzResetVoices(CzEngineState& s);
void CzReallocateVoices(CzEngineState& s);
void CzTriggerVoices(CzEngineState& s, int key, int velocity, int slot);
void CzReleaseSlot(CzEngineState& s, int slot);
void CzReleaseAllVoices(CzEngineState& s);
void CzDampAllVoices(CzEngineState& s);
void CzReleaseHeldNotes(CzEngineState& s);
void CzSetHold(CzEngineState& s, float v);
void CzSetKeyAssign(CzEngineState& s, int mode, float v);
void CzSetVoicesTotal(CzEngineState& s, float v);
void CzSetVoicesUnison(CzEngineState& s, float v);
void CzSetUnisonDetune(CzEngineState& s, float v);
// The per-voice external-modulation amounts of a note start.
void CzNoteAmounts(const CzEngineState& s, int key, float curvedVelocity, float out1[4], float out2[4]);

// Arpeggiator.
void CzStepArpeggiator(CzEngineState& s);
void CzArpRestart(CzEngineState& s);
void CzArpLatchNoteOn(CzEngineState& s, int key, int velocity);
void CzArpResetCounters(CzEngineState& s);
void CzSetArpeggiator(CzEngineState& s, float v);
void CzSetArpLatch(CzEngineState& s, float v);
void CzSetArpRange(CzEngineState& s, float v);
void CzSetArpMode(CzEngineState& s, float v);

// Parameters.
void CzApplyParameter(CzEngineState& s, int index, float v);
void CzUpdateVcaStage(CzEngineState& s);
void CzUpdateVcoRenderer(CzEngineState& s);

// Stages: one build for every processor.
void CzSmoothParameters(CzEngineState& s);
void CzTickMg(CzEngineState& s);
void CzTickEnvelopes(CzEngineState& s);
void CzRunVco(CzEngineState& s);
void CzRunVcaGate(CzEngineState& s);
void CzRunVcaGateMg(CzEngineState& s);
void CzRunVcaEg(CzEngineState& s);
void CzRunVcaEgMg(CzEngineState& s);
void CzFxOff(CzEngineState& s);
void CzFxChorus(CzEngineState& s);
void CzFxPhase(CzEngineState& s);
// The steps every effect routine ends with: crossfade, switch, write positions.
void CzFxFinish(CzEngineState& s);
inline float CzSoftClip(float x)
{
  const float y = CzClamp(x, -1.0f, 1.0f);
  return 1.5f * y - 0.5f * y * y * y;
}

// Stages with a scalar (lane by lane) and a vector (four lanes) build.
// The amplifier and the phase advance have one arithmetic for every build;
// the vector set does it four lanes at a time, with the same result.
struct CzStageSet {
  CzStage updateVoiceControl;
  CzStage runVcf;
  CzStage fxEnsemble;
  CzStage renderers[9];
  CzStage runVco;   // the current renderer, then the phase advance
  CzStage vca[4];   // gate, gate + MG, EG, EG + MG
};
const CzStageSet& CzScalarStages();
// Null when the vector build is not available on this target.
const CzStageSet* CzVectorStages();
