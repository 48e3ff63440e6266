#pragma once
// The voice engine of the wave-sequencing synthesizer: 32 voices at the fixed
// core rate of 31,250 samples per second, driven by MIDI through a ring of
// timed events and summed into four mono buses A-D.
//
// Everything here runs on the rendering thread under the owner's lock; the
// engine has no lock of its own and never allocates after construction.
#include <cstdint>

#include "glideformer/core/GFRecords.h"
#include "glideformer/voice/GFWaveLayout.h"

// What the engine asks of the synthesizer that owns it. The plug-in connects
// this to the synthesizer object; tests feed records directly.
class IGFVoiceHost {
 public:
  virtual ~IGFVoiceHost() = default;
  // Patch that part 0..7 of the current performance plays (edit buffer or
  // stored patch), null for none.
  virtual const GFPatch* PartPatch(int part) = 0;
  // Header and 256-step pool of sequence `number` (0..31) of `bank` as the
  // sequence edit buffer or the bank holds it; false when there is none.
  virtual bool WaveSequence(int bank, int number, const GFWaveSeqHeader** header, const GFWaveSeqStep** pool) = 0;
  virtual void SetFxModSource(int source, float value, uint32_t time) { (void)source, (void)value, (void)time; }
  virtual void SetFxFootswitch(int value, uint32_t time) { (void)value, (void)time; }
  virtual void SelectProgramFromMidi(int program) { (void)program; }
  virtual void SelectBankFromMidi(int bank) { (void)bank; }
  virtual void OnBendRangeFromMidi(int range) { (void)range; }
};

// The ways the per-sample voice work can run. Scalar is the reference; the
// vector forms take four (SSE2) or eight (AVX2) voices at a time and give the
// same output to the bit. An engine starts on GFVoiceDefaultPath().
enum class GFVoicePath : int { Scalar = 0, Sse2 = 1, Avx2 = 2 };

bool GFVoicePathAvailable(GFVoicePath path);  // this processor can run it
const char* GFVoicePathName(GFVoicePath path);  // "scalar", "sse2", "avx2"
// The fastest path this processor has, unless NIMBRA_GF_VOICE_PATH in the
// environment names another available one (tests and benchmarks of the
// plug-in use that), or GFVoiceSetDefaultPath chose one. Hosts see none of it.
GFVoicePath GFVoiceDefaultPath();
// For engines built afterwards; false (and no change) when unavailable.
bool GFVoiceSetDefaultPath(GFVoicePath path);

struct GFVoiceLanes;

// Effect-processor modulation sources the engine feeds.
enum GFFxModSource {
  kGFFxSrcWheel = 1, kGFFxSrcAftertouch = 2, kGFFxSrcVelocity = 3, kGFFxSrcKey = 4, kGFFxSrcEnv = 5,
  kGFFxSrcKeyDown = 6, kGFFxSrcFootswitch = 7, kGFFxSrcFootToggle = 8, kGFFxSrcPedal = 9,
  kGFFxSrcMidi1 = 10, kGFFxSrcMidi2 = 11, kGFFxSrcWheelAt = 12, kGFFxSrcJoyX = 13, kGFFxSrcJoyY = 14
};

enum GFEngineEventKind : uint32_t {
  kGFEvNote = 0, kGFEvPolyPressure, kGFEvWheel, kGFEvPedal, kGFEvBendRange, kGFEvVolume, kGFEvPan,
  kGFEvFootswitch, kGFEvBankSelect, kGFEvDamper, kGFEvAllSoundOff, kGFEvReset, kGFEvAllNotesOff,
  kGFEvMidi1, kGFEvMidi2, kGFEvJoyX, kGFEvJoyY, kGFEvProgram, kGFEvChannelPressure, kGFEvBend, kGFEvClock
};

struct GFEngineEvent {
  uint32_t time;  // sample offset within the next render call
  uint32_t kind;  // GFEngineEventKind
  union {
    struct {
      int8_t data1, data2;
    } bytes;
    int32_t bend;
  } data;
};

struct GFChannelState {
  int8_t wheel = 0, pedal = 0, volume = 100, pan = 64, footswitch = 0;
  int8_t joyX = 64, joyY = 64, damper = 0, midi1 = 0, midi2 = 0, bankLsb = 0, lastProgram = 0;
  int32_t bend = 0;  // -128..128
  int8_t channelPressure = 0;
  int8_t polyPressure[128] = {};
  int32_t paramState = -1;  // 1 NRPN, 0 RPN, -1 none
  uint8_t rpnLsb = 127, rpnMsb = 127;
  int8_t footToggle = 0;
};

struct GFRamp {
  float target = 0.0f, current = 0.0f, step = 0.0f;
  void Advance()
  {
    current += step;
    if (step >= 0.0f) {
      if (current > target) current = target;
    } else if (current < target) {
      current = target;
    }
  }
  void Set(float v) { target = current = v, step = 0.0f; }
};

struct GFWavePlayer {
  int32_t index = 0;
  float frac = 0.0f, inc = 0.0f;
  int32_t start = 0, loopStart = 0, end = 0, looping = 0;
  float stepLevel = 0.0f;
  GFRamp gain, fade;
  int32_t ampBase = 0;
  int32_t pitchBase = 0;                 // zone pitch plus the keyboard fraction
  int32_t smooth = 0, target = 0, prev = 0, finalPitch = 0;
  int32_t stepFine = 0;                  // cents() of the sounding step's fine
  int32_t step = 0, prevStep = 0, fadingOut = 0;  // wave sequences
};

struct GFEnvelope {
  int32_t stage = 5;  // 0..2 segments, 3 sustain, 4 release, 5 idle
  float start = 0.0f, delta = 0.0f, phase = 0.0f, rate = 0.0f;
  float rates[4] = {};
  float levels[5] = {};
  GFRamp out;
};

struct GFVoiceLfo {
  uint16_t phase = 0;
  int32_t shape = 0, rate = 0, held = 0;
  int32_t fadeLevel = 0, fadeInc = 0, delayCount = 0, fadeCount = 0;
  const int32_t* rateSrc = nullptr;
  int32_t rateAmt = 0;
  const int32_t* depthSrc = nullptr;
  int32_t depthAmt = 0;
};

// One voice: one oscillator of one note.
struct GFVoice {
  int32_t gate = 0, killed = 0;
  const GFPart* part = nullptr;
  const GFPatch* patch = nullptr;
  const GFOscillator* osc = nullptr;
  int32_t partIndex = -1, oscCount = 1, oscIndex = 0, isOscA = 0, hardSync = 0;
  int32_t siblings[4] = {-1, -1, -1, -1};
  int32_t bendRange = -1;
  int32_t src[13] = {};
  int32_t key = 0, scaleOffset = 0, slopeFactor = 0, kbdPitch = 0, legato = 0;
  GFWavePlayer pl[2];
  int32_t wrapped = 0;  // player 0 wrapped its loop in this sample (hard sync)
  GFRamp xfade;
  GFRamp filter;
  float cutoffBase = 0.0f;
  float exAmount = 0.0f;
  GFEnvelope amp, env1;
  int32_t env1Depth = 255;
  float gainA = 0.0f, gainB = 0.0f;
  int32_t sendC = 0, sendD = 0, muted = 0;
  float level = 0.0f, mixGain = 1.0f;
  int32_t headroom = 32512;
  const int32_t* pitchSrc[2] = {};
  int32_t pitchAmt[2] = {};
  const int32_t* filterSrc[2] = {};
  int32_t filterAmt[2] = {};
  const int32_t* ampSrc[2] = {};
  int32_t ampAmt[2] = {};
  GFVoiceLfo lfo[2];
  // Mix envelope (oscillator-A voice of a 2- or 4-oscillator note).
  int32_t mixStage = -2;  // -2 none, -1 finished, 0..6 running
  uint32_t mixX = 0, mixY = 0;
  int32_t mixCountdown = 0, mixRepeats = 0;
  // Pitch ramp.
  int32_t rampRate = 0, rampAmount = 0, rampPhase = 0;
  int32_t waveBank = 0, waveNumber = 32, isSeq = 0;
  // Wave-sequence state.
  const GFWaveSeqHeader* seqHeader = nullptr;
  const GFWaveSeqStep* seqSteps = nullptr;
  int32_t seqStep = 0, seqSwitched = 0, seqCurrent = 0, seqCountdown = 0;
  int32_t seqXfLen = 0, seqPrevXfLen = 0;
  float seqXfPos = 1.0f, seqXfStep = 0.0f;
  int32_t seqState = 0;  // 0 hold, 1 crossfade, 2 due, -1 ended
  int32_t seqLoopStart = 0, seqLoopEnd = 0, seqBackAndForth = 0, seqRepeats = 0, seqBackward = 0;
  const int32_t* seqModSrc = nullptr;
  int32_t seqModSource = 0, seqModAmount = 0, seqPositionMode = 0;
  int32_t seqScale = 0, seqStart = 0, seqLength = 0, seqTarget = 0, seqPrevPos = 0, seqPosBackward = 0;
  float seqPosXf = 1.0f;
};

// Four voices; the filter and exciter state of the four lanes sits side by
// side so the per-sample path runs the four voices' filters together.
struct alignas(16) GFVoiceBlock {
  GFVoice voice[4];
  alignas(16) float filt[4][4] = {};  // [stage][lane]
  alignas(16) float exH1[4] = {};
  alignas(16) float exH2[4] = {};
  uint32_t activeMask = 0;
};

class CGFVoiceEngine {
 public:
  static constexpr int kVoiceCount = 32;
  static constexpr int kBlockCount = 8;
  static constexpr int kRingSize = 1024;
  static constexpr int kListSize = 32;
  // A started voice waits this many frames (counted down from the frame its
  // note takes effect in, that frame included) before it sounds, so that the
  // voice it may have stolen has faded; its first sample is kStartDelay - 1
  // frames after the note.
  static constexpr int kStartDelay = 32;

  explicit CGFVoiceEngine(IGFVoiceHost* host = nullptr);
  ~CGFVoiceEngine();
  CGFVoiceEngine(const CGFVoiceEngine&) = delete;
  CGFVoiceEngine& operator=(const CGFVoiceEngine&) = delete;

  void SetHost(IGFVoiceHost* host) { host_ = host; }
  void Destroy();
  void SetPerformanceSource(const GFPerformance* const* source) { perf_ = source; }
  void SetTempo(float bpm);
  void PostMidi(uint8_t status, uint8_t data1, uint8_t data2, uint32_t time);
  void Render(const float* input, float* a, float* b, float* c, float* d, int count);
  void Reset();
  void AllSoundOff();
  void AllNotesOff();
  bool Audition(int key, int velocity);
  bool LoadWaveData();

  // The path the per-sample work takes; false (and no change) when this
  // processor cannot run it.
  bool SetPath(GFVoicePath path);
  GFVoicePath Path() const { return path_; }

  // Settings written by the synthesizer (it owns their values).
  void SetMasterTune(float hz);
  void SetMasterTune(float hz, float ratio)
  {
    tune_ = hz;
    tuneRatio_ = ratio;
  }
  void SetTranspose(int semitones);  // then all sound off
  void SetWaveSeqSync(bool on) { tempoSync_ = on ? 1 : 0; }
  void SetPitchBendRange(int semitones) { bendRangeGlobal_ = semitones; }
  void SetUserScaleNote(int scale, int note, int value);
  void SetControllerNumber(int index, int number);
  void SetControllerPolarity(int index, bool bipolar);
  void SetReceiveFilter(int index, bool filtered);
  void SetJoystickPolarity(int value) { joyPolarity_ = value; }
  void SetCurrentPart(int part) { currentPart_ = part; }
  void SetCurrentOsc(int osc) { currentOsc_ = osc; }
  void SetPartMuteMask(int mask) { partMute_ = mask & 0xFF; }
  void SetOscMuteMask(int mask) { oscMute_ = mask & 0xF; }
  void EnableProgramChange(bool on) { programLocked_ = on ? 0 : 1; }
  void SetSelectedStep(int step) { selectedStep_ = step; }
  void CenterJoystick() { ch_.joyX = ch_.joyY = 64; }

  // Uses a caller's block instead of the shared wave memory (not owned).
  void UseWaveBlock(const GFWaveBlockView* view) { view_ = view; }
  const GFWaveBlockView* WaveBlock() const { return view_; }

  // State for inspection.
  const GFChannelState& Channel() const { return ch_; }
  int BendRange() const { return bendRangeGlobal_; }
  int RingCount() const { return ringCount_; }
  const GFVoice& Voice(int i) const { return blocks_[i >> 2].voice[i & 3]; }
  bool VoiceActive(int i) const { return (blocks_[i >> 2].activeMask >> (i & 3)) & 1; }
  int ActiveVoiceCount() const;
  int HeldKeyCount() const { return held_.count; }
  int LowestHeldKey() const { return heldLowest_; }
  int HighestHeldKey() const { return heldHighest_; }
  int LastHeldKey() const { return heldLast_; }
  int ActiveRecordCount() const { return records_.count; }
  int RecordKey(int voice) const { return rec_[voice].key; }
  bool RecordActive(int voice) const;
  int DelayedNoteCount() const { return delayed_.count; }
  uint64_t ClockTicks() const { return clockTicks_; }
  uint32_t NoiseRegister() const { return noise_; }
  float TicksPerSample() const { return ticksPerSample_; }

  // Pure tables and rules, exposed for tests.
  static int VelocityCurve(int v);
  static int Cents(int v);
  static float PanGainA(int p);
  static float PanGainB(int p);
  static float PitchToIncrement(int pitch, float tuneRatio);
  int ScaleOffset(const GFPart& part, int key);
  int NextNoise();
  int GetModSourceValue(int voice, int source) const;

 private:
  struct ListNode {
    int32_t next = -1;
  };
  struct List {
    int32_t activeHead = -1, activeTail = -1, freeHead = -1, freeTail = -1, count = 0;
    ListNode node[kListSize];
    void Init();
    int Take();             // -1 when none is free
    void Free(int i);       // from the active list to the free tail
    void MoveHeadToTail();  // reuse the oldest active node
    bool InFree(int i) const;
  };
  struct HeldKey {
    int32_t key = 0, velocity = 0, sustained = 0;
  };
  struct VoiceRecord {
    int32_t index = 0, source = -1, part = -1, oscCount = 1, osc = 0, key = -1, velocity = 0, curved = 0;
    int32_t sustained = 0, waveBank = 0, waveNumber = 0, isSeq = 0;
    const GFPart* partRec = nullptr;
    const GFPatch* patch = nullptr;
    const GFOscillator* oscRec = nullptr;
    int32_t siblings[4] = {-1, -1, -1, -1};
    int32_t muted = 0;
  };
  struct DelayedNote {
    int32_t part = 0, key = 0, velocity = 0, sustained = 0;
    uint16_t countdown = 0;
  };
  struct PendingStart {
    int32_t record = 0, countdown = 0;
  };

  // Every change of a voice goes through V() (or marks voicesChanged_
  // itself), so the vector paths know which of their lanes are out of date.
  GFVoice& V(int i)
  {
    voicesChanged_ |= 1u << (i & 31);
    return blocks_[i >> 2].voice[i & 3];
  }
  void SetActive(int i, bool on);
  bool VoiceDead(int i) const;
  const GFPart* Part(int p) const;
  void Queue(uint32_t kind, int8_t d1, int8_t d2, int32_t bend, uint32_t time, bool isBend);
  void DispatchEvents(uint32_t position);
  bool ApplyEvent(const GFEngineEvent& e);  // false when the ring was reset
  void FxSource(int source, float value, uint32_t time);
  void ClockTick();
  void RenderSample(float* out);
  // The vector paths: the voices' per-sample state is copied into lanes_
  // when a sample needs it and copied back before anything else reads or
  // changes the voices (VoiceWorkDue) and at the end of each render.
  void RenderLanes(float* out);
  bool VoiceWorkDue(uint32_t position) const;
  static void FinishBuses(const float* raw, float* bus);  // scale and clip
  void LoadLanes();
  void StoreLanes();
  void ResetVoiceBlocks();
  void ResetChannelState();

  // Notes and allocation.
  void InitLists();
  void NoteOn(int key, int velocity, uint32_t time);
  void NoteOff(int key, uint32_t time);
  void UpdateHeldKeys(int key, int velocity);
  void RecomputeHeldSummaries();
  bool FindHeldKey(int priority, int keyLow, int keyHigh, int velLow, int velHigh, int* key, int* velocity) const;
  void DropSustainedKeys();
  void AddDelayedNote(int part, int key, int velocity);
  void ReleaseDelayedNote(int key);
  void DropSustainedDelayedNotes();
  void RunDelayedNotes();
  void StartNote(int part, int key, int velocity, int sustained);
  void StartMonoNote(int part, int key, int velocity, int sustained);
  void ReleaseKey(int part, int key);
  void ReleaseSustainedVoices();
  int KillPartNotes(int part, int key);
  int AllocateVoice();
  void KillVoiceRecord(int record);
  void ScheduleVoiceStart(int record);
  void CancelPendingStart(int voice);
  void RunPendingStarts();
  void ReleaseVoice(int voice);
  bool KillVoice(int voice);
  int LegatoOffset(const GFVoice& v, int key);
  void KeySource(uint32_t time);

  // Voice start and playback.
  void StartVoice(int record);
  void StartWave(int voice, int wave, int key, int stepSemi, int stepFine, int player);
  void SetPlayerIncrement(GFWavePlayer& p, int pitch);
  int PitchModSum(const GFVoice& v, int player) const;
  void UpdatePlayerGain(GFVoice& v, int player, bool ramp);

  // Modulation.
  void UpdateModulation(uint32_t time);
  void UpdateMixEnvelopes();
  void UpdateLfos();
  void StartEnvelopes(GFVoice& v);
  void StartLfo(GFVoice& v, int n, const GFLfo& rec);
  int LfoStep(GFVoice& v, int n);
  void StepEnvelope(int voice, GFEnvelope& e, bool isAmp);
  void StartMixEnvelope(int voice);
  void EnterMixStage(GFVoice& v, int stage);
  bool MixRepeatAllows(GFVoice& v);
  void StopMixLoop(GFVoice& v);
  void SetMixGains(int voice);
  void UpdateFilter(GFVoice& v);
  void RefreshControllerSources(GFVoice& v);
  const int32_t* GetModSourcePtr(GFVoice& v, int source);
  bool SlavesActive(int voice) const;

  // Wave sequences.
  void StartWaveSequence(int voice, int bank, int number, int key);
  void StartStep(int voice, int player);
  int NextStep(GFVoice& v);
  void LocateSequencePosition(GFVoice& v);
  void TickTimeMode(int voice);
  void TickPositionMode(int voice);
  void AimCrossfade(GFVoice& v, float pos);
  const GFWaveSeqStep* Step(const GFVoice& v, int index) const;
  static void Park(GFWavePlayer& p);

  IGFVoiceHost* host_ = nullptr;
  const GFPerformance* const* perf_ = nullptr;
  GFVoiceBlock* blocks_ = nullptr;
  void* blockMemory_ = nullptr;
  const GFWaveBlockView* view_ = nullptr;
  bool waveRef_ = false;
  uint32_t cpuFlags_ = 0;
  GFVoicePath path_ = GFVoicePath::Scalar;
  void (*lanesKernel_)(GFVoiceLanes&, const int16_t*, float*) = nullptr;
  GFVoiceLanes* lanes_ = nullptr;
  void* lanesMemory_ = nullptr;
  bool lanesLive_ = false;
  uint32_t lanesBlocks_ = 0;  // blocks copied into the lanes
  uint32_t voicesChanged_ = ~0u;  // voices changed since the lanes were copied from them

  GFChannelState ch_;
  float tune_ = 440.0f, tuneRatio_ = 1.0f;
  int transpose_ = 0, tempoSync_ = 0, bendRangeGlobal_ = 2;
  int userScales_[12][12] = {};
  int ctrlNumber_[4] = {1, 2, 16, 17};
  int ctrlBipolar_[2] = {0, 0};
  int filterCC_ = 0, filterProgram_ = 0, filterAftertouch_ = 0;
  int joyPolarity_ = 0, currentPart_ = 0, currentOsc_ = 0, partMute_ = 0, oscMute_ = 0;
  int programLocked_ = 0, selectedStep_ = -1;
  int auditionActive_ = 0, auditionLock_ = 0;

  float hostTempo_ = 0.0f, tempo_ = 105.0067f, ticksPerSample_ = 1.0f / 744.0f;
  double clock_ = -1875000.0;
  uint64_t clockTicks_ = 0;
  int count31_ = 0, count14_ = 0, count42_ = 0;
  float bus_[4] = {};
  uint32_t noise_ = 0x5555;

  GFEngineEvent ring_[kRingSize] = {};
  int ringRead_ = 0, ringWrite_ = 0, ringCount_ = 0;
  bool ringReset_ = false;

  List held_, records_, delayed_, pending_;
  HeldKey heldData_[kListSize];
  VoiceRecord rec_[kListSize];
  DelayedNote delayedData_[kListSize];
  PendingStart pendingData_[kListSize];
  int heldLast_ = -1, heldLowest_ = 128, heldHighest_ = -1;
};
