#pragma once
// The six-voice analogue-modelling synthesis engine: timed events in a ring,
// 70 normalized engine parameters, and a stereo render of up to 32 voices
// (oscillator, four-pole filter, amplifier), an arpeggiator and a
// chorus/phase/ensemble effect.
//
// The engine takes no lock and starts no thread: its owner calls every
// operation under one lock of its own (queueing, parameters, tuning, resets,
// sample rate and rendering). GetLampLevel alone may be called from another
// thread without that lock.
#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Engine parameters: indices for SetParameter, each taking a value 0..1.
// Indices 17, 30, 33..38 and 44..52 exist but have no effect.
enum CzEngineParam : int {
  ENG_VOLUME = 0,
  ENG_TUNE = 1,
  ENG_VCO_OCTAVE = 2,
  ENG_VCO_WAVE = 3,
  ENG_PWM_ADJUST = 4,
  ENG_PWM_SPEED = 5,
  ENG_SUB_OSC = 6,
  ENG_CUTOFF = 7,
  ENG_RESONANCE = 8,
  ENG_EG_INTENSITY = 9,
  ENG_KBD_TRACK = 10,
  ENG_VCA_MODE = 11,
  ENG_ATTENUATOR = 12,
  ENG_ARP_SPEED = 13,
  ENG_ARP_RANGE = 14,
  ENG_ARP_MODE = 15,
  ENG_ARP_LATCH = 16,
  ENG_OUTPUT_SWITCH = 18,
  ENG_BEND_RANGE = 19,
  ENG_MG_FREQ = 20,
  ENG_MG_DELAY = 21,
  ENG_MG_LEVEL = 22,
  ENG_MG_DEST = 23,
  ENG_EG_ATTACK = 24,
  ENG_EG_DECAY = 25,
  ENG_EG_SUSTAIN = 26,
  ENG_EG_RELEASE = 27,
  ENG_FX_MODE = 28,
  ENG_FX_SPEED = 29,
  ENG_PITCH_BEND = 31,
  ENG_MODULATION = 32,
  ENG_ARPEGGIO = 39,
  ENG_HOLD = 40,
  ENG_ASSIGN_CHORD = 41,
  ENG_ASSIGN_UNISON = 42,
  ENG_ASSIGN_POLY = 43,
  ENG_PAN = 53,
  ENG_TRANSPOSE = 54,
  ENG_ANALOG = 55,
  ENG_UNISON_DETUNE = 56,
  ENG_EXT1_PW = 57,
  ENG_EXT1_CUTOFF = 58,
  ENG_EXT1_MG = 59,
  ENG_EXT1_VCA = 60,
  ENG_EXT2_PW = 61,
  ENG_EXT2_CUTOFF = 62,
  ENG_EXT2_MG = 63,
  ENG_EXT2_VCA = 64,
  ENG_VOICES_TOTAL = 65,
  ENG_VOICES_UNISON = 66,
  ENG_VIBRATO = 67,
  ENG_FX_SPREAD = 68,
  ENG_UNISON_SPREAD = 69,
  ENG_PARAM_COUNT = 70,
};

// Event kinds of the ring. A kind above EV_MG_PHASE is skipped.
enum CzEngineEventKind : uint32_t {
  EV_NOTE = 0,            // data1 key, data2 velocity (0 = note-off)
  EV_ALL_NOTES_OFF = 1,
  EV_RESET_VOICES = 2,
  EV_ARP_CLOCK_MODE = 3,  // data1 flag: external clock
  EV_ARP_TICK = 4,
  EV_EXT_MOD_VALUE = 5,   // data1 which (0 or 1), data2 value (float bits)
  EV_MG_PHASE = 6,        // data1 phase 0..1 (float bits)
};

enum CzKeyAssign : int32_t { KEY_ASSIGN_POLY = 0, KEY_ASSIGN_UNISON = 1, KEY_ASSIGN_CHORD = 2 };
enum CzArpMode : int32_t { ARP_UP = 0, ARP_DOWN = 1, ARP_UP_DOWN = 2 };

// Voice envelope states (VoiceBlock::state).
enum CzVoiceState : int32_t {
  kCzVoiceAttack = 0,
  kCzVoiceSustain = 1,      // decay, then sustain
  kCzVoiceRelease = 2,
  kCzVoiceDampRestart = 3,  // damp, then start the pending note
  kCzVoiceDampStop = 4,     // damp, then free
  kCzVoiceIdle = 5,
};

// Index of the four per-voice external-modulation amounts.
enum CzExtModDest : int { kCzModPw = 0, kCzModCutoff = 1, kCzModMg = 2, kCzModVca = 3 };

// A timed event: frame is the sample offset inside the block it is rendered in.
struct EngineEvent {
  uint32_t frame;
  uint32_t kind;
  uint32_t data1;  // an integer or the bits of a float, by kind
  uint32_t data2;
};

// Four voices as the lanes of one block: voice v is lane v % 4 of block v / 4.
struct alignas(16) VoiceBlock {
  int32_t key[4];
  float pitch[4];         // semitones on the MIDI key scale, 0..127
  float phase[4];         // oscillator phase 0..8192 (2,048 per main cycle)
  float detune[4];        // unison detune, semitones
  float vcoOut[4];
  float filterPole[4];
  float allpassCoef[4];
  float resonanceGain[4];
  float stage1[4];
  float stage2[4];
  float stage3[4];
  float stage4[4];        // filter output
  float allpassState[4];
  int32_t state[4];       // CzVoiceState
  float egLevel[4];
  float gateLevel[4];
  uint32_t activeMask;    // bit n set while lane n sounds
  uint32_t reserved[3];
  int32_t pendingKey[4];
  float extMod1[4][4];    // [CzExtModDest][lane]
  float extMod2[4][4];
  float pendingVelocity[4];
  float scaleOffset[4];   // semitones
  float analogOffset[4];  // semitones and cutoff steps
  int32_t spreadSide[4];  // 0 both sides, 1 and 2 one side each
};

// The processor form the stages run in, chosen once at construction.
//  Scalar: lane by lane, idle lanes skipped; truncating rounding, no flush
//          (stands for the x87 build).
//  Sse:    four lanes at once; truncating rounding, no flush.
//  Sse2:   four lanes at once; round to nearest with flush-to-zero and
//          denormals-are-zero (truncating where the processor lacks
//          denormals-are-zero).
// Every render restores the caller's floating-point mode.
enum class CzEngineBuild : int { Auto = -1, Scalar = 0, Sse = 1, Sse2 = 2 };

struct CzEngineOptions {
  CzEngineBuild build = CzEngineBuild::Auto;  // Auto: from the processor's features
  bool seeded = false;  // with a seed, start phases and analog offsets repeat
  uint32_t seed = 0;
};

// Highest sample rate the effect lines hold; SetSampleRate limits to it.
constexpr float kCzMinSampleRate = 8000.0f;
constexpr float kCzMaxSampleRate = 384000.0f;

struct CzEngineState;  // the engine's working state (CzEngineState.h)

class CCorvaneEngine {
 public:
  // Builds the process-wide wavetables on first use. Throws std::bad_alloc
  // when memory is short.
  CCorvaneEngine(float sampleRate, int voices);
  CCorvaneEngine(float sampleRate, int voices, const CzEngineOptions& options);
  virtual ~CCorvaneEngine();
  CCorvaneEngine(const CCorvaneEngine&) = delete;
  CCorvaneEngine& operator=(const CCorvaneEngine&) = delete;

  // Renders frames samples into outputs[0] (left) and outputs[1] (right),
  // adding (Process) or storing (ProcessReplacing). inputs is not read.
  // Events queued for this block are applied at their frames; one timed at or
  // past the end of the block is applied at its last frame.
  virtual void Process(float** inputs, float** outputs, int frames);
  virtual void ProcessReplacing(float** inputs, float** outputs, int frames);
  // A block rendered in parts: frames [from, from + frames) of a block of
  // blockFrames frames, written at those frames of outputs, the parts in
  // order and together covering the block. Events keep their frames in the
  // whole block, and the last-frame rule above holds for the block, not for
  // a part. An event queued between parts for a frame already rendered is
  // applied at the next frame, ahead of the events still to come. A part
  // outside the block renders nothing.
  virtual void ProcessPart(float** outputs, int from, int frames, int blockFrames);
  virtual void ProcessReplacingPart(float** outputs, int from, int frames, int blockFrames);

  // Engine parameter index (CzEngineParam) to value 0..1, at once; frame is
  // not used. Other indices are ignored; a value outside 0..1 is held within
  // it and a non-finite one counts as 0 (so do SetTuning and
  // QueueExtModValue).
  virtual void SetParameter(int frame, int index, float value);
  // 0: master tune, 0..1 = 420..460 Hz for A; 2..13: scale offset of pitch
  // class C..B, 0..1 = -0.99..+0.99 semitones (0.5 = none).
  virtual void SetTuning(int index, float value);
  // Source 0..8 of external modulation which (0 or 1): 0 none, 1 velocity,
  // 2 keyboard, 3 and up continuous values queued with QueueExtModValue.
  virtual void SetExtModSource(int which, int source);
  virtual void QueueExtModValue(int which, float value, int frame);
  virtual void QueueNote(int frame, int key, int velocity);
  virtual void QueueNoteOff(int frame, int key, int velocity);
  virtual void QueueAllNotesOff(int frame);
  virtual void QueueResetVoices(int frame);
  // At once: all notes off, voices reset and re-allocated, queued notes
  // dropped; queued settings (clock mode and ticks, modulation values, MG
  // phase) stay and apply at their frames.
  virtual void ResetNotes();
  // ResetNotes, then the output fades in from silence; lamps on or off.
  virtual void ResetWithLamps();
  virtual void ResetWithoutLamps();
  // Rebuilds every rate-dependent table; keeps voices, events and smoothed
  // values. Limited to kCzMinSampleRate..kCzMaxSampleRate; a non-finite rate
  // is ignored.
  virtual void SetSampleRate(float rate);
  virtual void SetMgTempoSync(bool on);
  // MG phase step per sample while tempo sync is on; kept only within -0.5..0.5.
  virtual void SetSyncedMgRate(float increment);
  virtual uint32_t GetVersionTag() const;  // '1001'
  // The output falls to silence within 20 ms (on) or returns within 20 ms (off).
  virtual void SetFadeOut(bool on);

  void QueueArpClockMode(int frame, bool external);
  // A tick goes in at its frame, ahead of any event already queued for a
  // later one (the clock is worked out after the block's MIDI has arrived).
  void QueueArpTick(int frame);
  void QueueMgPhase(float phase, int frame);  // dropped outside 0..1

  // Chord memory as 8-byte entries: byte 0 note offset, byte 1 velocity
  // offset (signed); at most 128 entries are taken. A loaded chord takes
  // effect at the next voice re-allocation. GetChordMemory writes bytes 0 and
  // 1 of all 128 entries and returns 128 (0 for a null array).
  void SetChordMemory(const void* entries, int count);
  int GetChordMemory(void* entries) const;

  // 0: the MG lamp (0..1), 1: the arpeggiator gate lamp (0 or 1); 0 for any
  // other number or while lamps are off. Safe from any thread.
  float GetLampLevel(int which) const;

  float GetSampleRate() const;
  CzEngineBuild GetBuild() const;
  // Draws later start phases and analog offsets from this seed.
  void SetRandomSeed(uint32_t seed);

  // The working state, for diagnostics and tests.
  const CzEngineState& State() const { return *s_; }
  CzEngineState& State() { return *s_; }

 private:
  template <bool Adding>
  void Render(float** outputs, int from, int frames, int blockFrames);
  void QueueEvent(int frame, uint32_t kind, uint32_t data1, uint32_t data2);

  CzEngineState* s_ = nullptr;
};
