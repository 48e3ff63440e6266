#pragma once
// Sound records of the synthesizer. They are at the same time the storage
// format (bank chunk and SysEx dumps carry them byte for byte), the edit
// buffers and what the voice engine plays from, so every struct here is a
// plain byte image: only byte-sized members, no padding, multi-byte fields
// big-endian and read through the accessors below.
//
// The records store any byte; a reader that indexes a table with a record
// byte clamps the index where it uses it (GFClampIndex, GFTimeTableValue).
#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------
// Byte order helpers.

inline uint16_t GFGetBE16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }
inline int16_t GFGetBE16s(const uint8_t* p) { return static_cast<int16_t>(GFGetBE16(p)); }
inline uint32_t GFGetBE32(const uint8_t* p)
{
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}
inline int32_t GFGetBE32s(const uint8_t* p) { return static_cast<int32_t>(GFGetBE32(p)); }
inline void GFSetBE16(uint8_t* p, uint32_t v)
{
  p[0] = static_cast<uint8_t>(v >> 8);
  p[1] = static_cast<uint8_t>(v);
}
inline void GFSetBE32(uint8_t* p, uint32_t v)
{
  p[0] = static_cast<uint8_t>(v >> 24);
  p[1] = static_cast<uint8_t>(v >> 16);
  p[2] = static_cast<uint8_t>(v >> 8);
  p[3] = static_cast<uint8_t>(v);
}
inline uint32_t GFGetLE32(const uint8_t* p)
{
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
inline void GFSetLE32(uint8_t* p, uint32_t v)
{
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// ---------------------------------------------------------------------------
// Bank layout.

constexpr int kGFBankCount = 11;       // 0..2 RAM1..RAM3, 3..10 ROM4..ROM11
constexpr int kGFUserBankCount = 3;    // the only targets of writes, imports, chunks
constexpr int kGFPerfsPerBank = 50;
constexpr int kGFPatchesPerBank = 35;
constexpr int kGFWaveSeqsPerBank = 32;
constexpr int kGFPartCount = 8;
constexpr int kGFOscCount = 4;
constexpr int kGFStepPoolSize = 256;     // stored form: steps 1..255 per sequence
constexpr int kGFMaxStepsPerSeq = 255;
constexpr int kGFPackedPoolSize = 501;   // packed form: steps 1..500 shared by a bank
constexpr int kGFPackedMaxStep = 500;
constexpr int kGFWaveNumberCount = 516;  // 0..31 sequences, 32..515 ROM waves
constexpr int kGFFirstRomWave = 32;
constexpr int kGFRomWaveCount = 484;
constexpr int kGFRomWaveNameSize = 11;   // ten characters blank-padded and a NUL
constexpr int kGFNameSize = 16;          // performance and patch names (15 + NUL)
constexpr int kGFWaveSeqNameSize = 8;    // no terminator
constexpr int kGFFxBlockSize = 21;

// ---------------------------------------------------------------------------
// GFBankCode: a 2-bit code plus a 2-bit group name a bank.
//
//   group 0: RAM1  RAM2  ROM11 ROM11
//   group 1: ROM4  ROM5  RAM3  ROM6
//   group 2: ROM7  ROM8  ROM9  ROM10
// Group 3 or a code above 3 is invalid (-1).

inline int GFDecodeBankCode(int code, int group)
{
  static constexpr int8_t kTable[3][4] = {{0, 1, 10, 10}, {3, 4, 2, 5}, {6, 7, 8, 9}};
  if (code < 0 || code > 3 || group < 0 || group > 2) return -1;
  return kTable[group][code];
}

// Any bank outside 0..10 encodes as (3, 0).
inline void GFEncodeBankCode(int bank, int* code, int* group)
{
  static constexpr int8_t kCode[kGFBankCount] = {0, 1, 2, 0, 1, 3, 0, 1, 2, 3, 2};
  static constexpr int8_t kGroup[kGFBankCount] = {0, 0, 1, 1, 1, 1, 2, 2, 2, 2, 0};
  if (bank < 0 || bank >= kGFBankCount) {
    *code = 3;
    *group = 0;
    return;
  }
  *code = kCode[bank];
  *group = kGroup[bank];
}

// ---------------------------------------------------------------------------
// GFPart, 18 bytes.

struct GFPart {
  uint8_t bankCode;    // 0 bits 0-1: bank code of the patch (group in mode bits 6-7)
  int8_t patchNum;     // 1 0..34; anything else (templates use -1) = silent part
  uint8_t level;       // 2 "Part Level:"
  int8_t fxBus;        // 3 "FX Bus:" 0 BUS-A, 1..99 A/B pan, 100 BUS-B, 101 C, 102 C+D, 103 D, 104 ALL, 105 PATCH
  uint8_t mode;        // 4 bits 0-1 key priority, 2-3 voice mode, 6-7 bank group
  uint8_t keyLow;      // 5
  uint8_t keyHi;       // 6
  uint8_t velLow;      // 7
  uint8_t velHi;       // 8
  int8_t transpose;    // 9 semitones
  int8_t detune;       // 10
  uint8_t scale;       // 11 0/1 equal, 2/3 pure, 4..15 USER 1..12
  uint8_t rootKey;     // 12 0..11
  uint8_t reserved13;  // 13 carried unchanged
  int8_t reserved14;   // 14 carried unchanged
  int8_t sustain;      // 15 0 ENABLED, other DISABLED
  uint8_t delay[2];    // 16 BE16, units of 31 core samples
};
static_assert(sizeof(GFPart) == 18);

inline int GFPartBank(const GFPart& p) { return GFDecodeBankCode(p.bankCode & 3, (p.mode >> 6) & 3); }
inline void GFSetPartBank(GFPart& p, int bank)
{
  int code, group;
  GFEncodeBankCode(bank, &code, &group);
  p.bankCode = static_cast<uint8_t>((p.bankCode & ~3u) | static_cast<unsigned>(code));
  p.mode = static_cast<uint8_t>((p.mode & 0x3Fu) | (static_cast<unsigned>(group) << 6));
}
inline int GFPartKeyPriority(const GFPart& p) { return p.mode & 3; }
inline int GFPartVoiceMode(const GFPart& p) { return (p.mode >> 2) & 3; }
inline int GFPartDelay(const GFPart& p) { return GFGetBE16(p.delay); }
inline void GFSetPartDelay(GFPart& p, int v) { GFSetBE16(p.delay, static_cast<uint32_t>(v)); }

// ---------------------------------------------------------------------------
// GFPerformance, 181 bytes.

struct GFPerformance {
  char name[kGFNameSize];          // 0 up to 15 characters and a NUL
  uint8_t fxBlock[kGFFxBlockSize];  // 16 packed effect settings (GFFxBlock)
  GFPart parts[kGFPartCount];       // 37 part p at 37 + 18 p
};
static_assert(sizeof(GFPerformance) == 181);
static_assert(offsetof(GFPerformance, parts) == 37);

// ---------------------------------------------------------------------------
// GFOscillator, 84 bytes. For bytes 24..73 the parameter number is the byte
// offset minus 1.

struct GFLfo {
  uint8_t rate;         // "Rate:" 0..99
  uint8_t initAmt;      // "Init Amt:" 0..127
  uint8_t delay;        // "Delay:" 0..99
  uint8_t fadeIn;       // "Fade-in:" time-table index 0..99
  uint8_t shape;        // bits 0-6 shape (0 TRI, 1 SQU, 2 SAW, 3 RAMP, 4 RANDOM), bit 7 sync
  int8_t rateModSrc;
  int8_t rateModAmt;    // -127..127
  int8_t depthModSrc;
  int8_t depthModAmt;   // -127..127
};
static_assert(sizeof(GFLfo) == 9);

struct GFOscillator {
  int8_t semi;               // 0  -24..24
  int8_t fine;               // 1  -99..99
  uint8_t bankCode;          // 2  wave bank code (group bits in patch byte 88)
  uint8_t waveLow[2];        // 3  BE16, min(wave, 396)
  int8_t slope;              // 5  -100..100 (50 = 1.00)
  GFLfo lfo1;                // 6
  GFLfo lfo2;                // 15
  uint8_t env1Times[4];      // 24 params 23-26
  uint8_t env1Levels[5];     // 28 params 27-31
  int8_t env1VelAmt;         // 33 param 32
  uint8_t ampTimes[4];       // 34 params 33-36
  uint8_t ampLevels[4];      // 38 params 37-40
  int8_t macros[5];          // 42 params 41-45: pitch, filter, amp, pan, env1 (-1 USER)
  int8_t bendRange;          // 47 param 46 (-1 global)
  int8_t pitchMod[4];        // 48 params 47-50: source1, amount1, source2, amount2
  int8_t filterKbdTrack;     // 52 param 51
  int8_t filterMod[4];       // 53 params 52-55
  int8_t ampVelEnvAmt;       // 57 param 56
  int8_t ampAttackVelMod;    // 58 param 57
  int8_t ampEnvKbdMod;       // 59 param 58
  int8_t ampMod[4];          // 60 params 59-62
  int8_t panKbdAmt;          // 64 param 63
  int8_t panVelAmt;          // 65 param 64
  uint8_t cutoff;            // 66 param 65
  uint8_t exciter;           // 67 param 66
  int8_t env1AttackVelMod;   // 68 param 67
  int8_t env1EnvKbdMod;      // 69 param 68
  int8_t rampAmount;         // 70 param 69
  uint8_t rampTime;          // 71 param 70, 0..100 (100 = hold)
  int8_t pitchVelAmt;        // 72 param 71
  int8_t level;              // 73 param 72
  uint8_t lfo1FadeInc[4];    // 74 derived BE32
  uint8_t lfo2FadeInc[4];    // 78 derived BE32
  uint8_t busMask;           // 82 param 73: bits 0-1 none/A/B/A+B, bit 2 C, bit 3 D
  uint8_t waveHigh;          // 83 wave - 396 when wave > 396, else 0
};
static_assert(sizeof(GFOscillator) == 84);
static_assert(offsetof(GFOscillator, env1Times) == 24);
static_assert(offsetof(GFOscillator, level) == 73);
static_assert(offsetof(GFOscillator, busMask) == 82);

// Wave number 0..515: 0..31 a sequence of the oscillator's bank, 32..515 ROM.
// A damaged record can give up to 651 (byte 83 is any byte): callers that
// index with it check the range.
inline int GFOscWaveNumber(const GFOscillator& o)
{
  int low = GFGetBE16(o.waveLow);
  if (low > 396) low = 396;
  return low + o.waveHigh;
}
inline void GFSetOscWaveNumber(GFOscillator& o, int w)
{
  GFSetBE16(o.waveLow, static_cast<uint32_t>(w < 396 ? w : 396));
  o.waveHigh = static_cast<uint8_t>(w > 396 ? w - 396 : 0);
}

// ---------------------------------------------------------------------------
// GFPatch, 426 bytes.

struct GFPatch {
  char name[kGFNameSize];   // 0
  uint8_t times[4];         // 16 params 0-3: mix-envelope segment time indices 0..99
  uint8_t timeWords[7][2];  // 20 derived BE16: table values of segments 1,2,3,3,2,1,4
  uint8_t xSlope[4][4];     // 34 derived BE32
  uint8_t ySlope[4][4];     // 50 derived BE32
  uint8_t pointX[5];        // 66 params 4-8
  uint8_t pointY[5];        // 71 params 9-13
  uint8_t repeats;          // 76 param 14: 0 OFF, 1..126, 127 INF
  uint8_t loop;             // 77 param 15: 0 OFF, 1..3 forward, 4..6 bounce
  uint8_t xSource1;         // 78 param 16
  int8_t xAmount1;          // 79 param 17
  uint8_t xSource2;         // 80 param 18
  int8_t xAmount2;          // 81 param 19
  uint8_t ySource1;         // 82 param 20
  int8_t yAmount1;          // 83 param 21
  uint8_t ySource2;         // 84 param 22
  int8_t yAmount2;          // 85 param 23
  int8_t structure;         // 86 param 24: 0 1osc, 1 2osc, 2 4osc
  uint8_t hardSync;         // 87 param 25
  uint8_t waveFlags;        // 88 bit k: osc k group 1; bit 4+k: group 2
  uint8_t reserved89;       // 89 carried unchanged
  GFOscillator osc[kGFOscCount];  // 90 oscillator k at 90 + 84 k
};
static_assert(sizeof(GFPatch) == 426);
static_assert(offsetof(GFPatch, timeWords) == 20);
static_assert(offsetof(GFPatch, pointX) == 66);
static_assert(offsetof(GFPatch, structure) == 86);
static_assert(offsetof(GFPatch, osc) == 90);

inline int GFOscBankGroup(const GFPatch& p, int k)
{
  return ((p.waveFlags >> k) & 1) | (((p.waveFlags >> (4 + k)) & 1) << 1);
}
// Bank 0..10 of oscillator k's wave, -1 when the code names no bank.
inline int GFOscBank(const GFPatch& p, int k)
{
  return GFDecodeBankCode(p.osc[k].bankCode, GFOscBankGroup(p, k));
}
inline void GFSetOscBank(GFPatch& p, int k, int bank)
{
  int code, group;
  GFEncodeBankCode(bank, &code, &group);
  p.osc[k].bankCode = static_cast<uint8_t>(code);
  unsigned flags = p.waveFlags & ~((1u << k) | (1u << (4 + k)));
  if (group == 1) flags |= 1u << k;
  if (group == 2) flags |= 1u << (4 + k);
  p.waveFlags = static_cast<uint8_t>(flags);
}
// Oscillators a patch plays per note; a structure byte outside 0..2 plays one.
inline int GFPatchOscCount(const GFPatch& p)
{
  return p.structure == 2 ? 4 : p.structure == 1 ? 2 : 1;
}

// ---------------------------------------------------------------------------
// Wave sequences.

struct GFWaveSeqHeader {
  uint8_t firstStep[2];    // 0 BE16 pool index of the first step, 0 = empty
  uint8_t startLink[2];    // 2 derived BE16: pool index of the step at Start Step
  uint8_t loopStart;       // 4 param 0, step position
  uint8_t loopEnd;         // 5 param 1, step position
  uint8_t loopDirRepeats;  // 6 bit 7 Loop Dir (param 2), bits 0-6 Repeats (param 3)
  uint8_t startStep;       // 7 param 4, step position
  uint8_t modSource;       // 8 bits 0-6 param 5; bit 7 derived: some step crossfades
  int8_t modAmount;        // 9 param 6
  uint8_t posScale[2];     // 10 derived BE16
  uint8_t startPos[2];     // 12 derived BE16
  uint8_t totalLength[2];  // 14 derived BE16
};
static_assert(sizeof(GFWaveSeqHeader) == 16);

struct GFWaveSeqStep {
  uint8_t next[2];      // 0 BE16; not positive as int16 ends the list; 0xFFFF = free entry
  uint8_t prev[2];      // 2 BE16; 0 for the first step
  uint8_t loopLink[2];  // 4 BE16: 0xFFFE loop start, loop-start index on loop end, else 0xFFFF
  uint8_t wave[2];      // 6 BE16 bits 14-15 bank code, bits 0-13 wave number low part
  int8_t semi;          // 8 above 24: wave + 365 and semitone = value - 72
  int8_t fine;          // 9
  uint8_t xfade[2];     // 10 BE16 crossfade, clock ticks
  uint8_t duration[2];  // 12 BE16 duration, clock ticks (500 = GATE)
  uint8_t level;        // 14
  uint8_t threshold;    // 15 derived start-position threshold
};
static_assert(sizeof(GFWaveSeqStep) == 16);

constexpr uint16_t kGFStepFree = 0xFFFF;
constexpr uint16_t kGFLoopStartMark = 0xFFFE;
constexpr uint16_t kGFLoopNone = 0xFFFF;

inline int GFStepNext(const GFWaveSeqStep& s) { return GFGetBE16s(s.next); }
inline int GFStepPrev(const GFWaveSeqStep& s) { return GFGetBE16s(s.prev); }
inline int GFStepDuration(const GFWaveSeqStep& s) { return GFGetBE16(s.duration); }
inline int GFStepXfade(const GFWaveSeqStep& s) { return GFGetBE16(s.xfade); }
inline int GFStepWaveBank(const GFWaveSeqStep& s) { return s.wave[0] >> 6; }
// Up to 16,747 from a damaged record; only 32..515 name a wave.
inline int GFStepWaveNumber(const GFWaveSeqStep& s)
{
  return (GFGetBE16(s.wave) & 0x3FFF) + (s.semi > 24 ? 365 : 0);
}
inline int GFStepSemitone(const GFWaveSeqStep& s) { return s.semi > 24 ? s.semi - 72 : s.semi; }
inline void GFSetStepWaveNumber(GFWaveSeqStep& s, int w)
{
  if (w >= 365 && s.semi <= 24) s.semi = static_cast<int8_t>(s.semi + 72);
  if (w < 365 && s.semi > 24) s.semi = static_cast<int8_t>(s.semi - 72);
  const unsigned low = static_cast<unsigned>(w >= 365 ? w - 365 : w) & 0x3FFFu;
  GFSetBE16(s.wave, (GFGetBE16(s.wave) & 0xC000u) | low);
}
inline void GFSetStepSemitone(GFWaveSeqStep& s, int semi)
{
  s.semi = static_cast<int8_t>(s.semi > 24 ? semi + 72 : semi);
}
inline void GFSetStepWaveBank(GFWaveSeqStep& s, int code)
{
  GFSetBE16(s.wave, (GFGetBE16(s.wave) & 0x3FFFu) | ((static_cast<unsigned>(code) & 3u) << 14));
}

// One sequence's pool: step i at index i, entry 0 never used.
struct GFStepPool {
  GFWaveSeqStep steps[kGFStepPoolSize];
};
static_assert(sizeof(GFStepPool) == 4096);

// Stored form of a bank's wave sequences: what every operation and the voice
// engine use. Indices in a header and its steps refer to its own pool.
struct GFWaveSeqBank {
  GFWaveSeqHeader headers[kGFWaveSeqsPerBank];        // 0
  GFStepPool pools[kGFWaveSeqsPerBank];               // 512 + 4,096 n
  char names[kGFWaveSeqsPerBank][kGFWaveSeqNameSize]; // 131,584 + 8 n
};
static_assert(sizeof(GFWaveSeqBank) == 131840);
static_assert(offsetof(GFWaveSeqBank, pools) == 512);
static_assert(offsetof(GFWaveSeqBank, names) == 131584);

// Packed form: one pool of 500 steps shared by the 32 sequences (entry 0 holds
// no step); header bytes 2-3 are ignored and recomputed on expansion.
struct GFPackedWaveSeqBank {
  GFWaveSeqHeader headers[kGFWaveSeqsPerBank];        // 0
  GFWaveSeqStep steps[kGFPackedPoolSize];             // 512 + 16 s
  char names[kGFWaveSeqsPerBank][kGFWaveSeqNameSize]; // 8,528
};
static_assert(sizeof(GFPackedWaveSeqBank) == 8784);
static_assert(offsetof(GFPackedWaveSeqBank, names) == 8528);

// Per-bank record arrays.
struct GFPerformanceBank {
  GFPerformance perf[kGFPerfsPerBank];
};
static_assert(sizeof(GFPerformanceBank) == 9050);
struct GFPatchBank {
  GFPatch patch[kGFPatchesPerBank];
};
static_assert(sizeof(GFPatchBank) == 14910);

// ---------------------------------------------------------------------------
// GFSystemSettings: global settings and the editor's selection state. An
// in-memory record; its byte order in the bank chunk is little-endian.

struct GFSystemSettings {
  int32_t currentPerfBank = 0;
  int32_t currentPerfNumber = 0;
  int32_t currentPart = 0;
  int32_t currentOsc = 0;
  int32_t partMuteMask = 0;
  int32_t oscMuteMask = 0;
  int32_t selectedStep = -1;
  int32_t reservedSelection = 0;
  float masterVolume = 1.0f;
  float masterTune = 440.0f;
  int32_t controllerNumbers[4] = {1, 2, 16, 17};  // MIDI Ctrl 1, MIDI Ctrl 2, Joystick-X, Joystick-Y
  int32_t controllerPolarities[2] = {0, 0};       // 1 = bipolar
  int32_t receiveFilters[3] = {0, 0, 0};          // Control Change, Program Change, Aftertouch; 1 = ignored
  int32_t transpose = 0;
  int32_t pitchBendRange = 2;
  int32_t waveSeqSync = 1;
  int32_t userScales[12][12] = {};
  int32_t joystickPolarity = 0;  // 0 = joystick Y inverted
};

// ---------------------------------------------------------------------------
// Bank chunk layout ("GFAL").

constexpr uint32_t kGFChunkFullSize = 475984;
constexpr uint32_t kGFChunkMiddleSize = 468056;
constexpr uint32_t kGFChunkCompactSize = 98888;
constexpr uint32_t kGFChunkPerfOffset = 16;
constexpr uint32_t kGFChunkPatchOffset = 27166;
constexpr uint32_t kGFChunkWaveSeqOffset = 71896;
constexpr uint32_t kGFChunkGlobalOffset = 467416;
constexpr uint32_t kGFChunkGlobalSize = 640;
constexpr uint32_t kGFChunkSelectionOffset = 468056;
constexpr uint32_t kGFChunkSelectionSize = 30;
constexpr uint32_t kGFChunkPerfEditOffset = 468086;
constexpr uint32_t kGFChunkPatchEditOffset = 468267;
constexpr uint32_t kGFChunkFxSettingsOffset = 471675;
constexpr uint32_t kGFChunkSeqEditHeaderOffset = 471827;
constexpr uint32_t kGFChunkSeqEditPoolOffset = 471843;
constexpr uint32_t kGFChunkSeqEditNameOffset = 475939;
constexpr uint32_t kGFChunkCompactGlobalOffset = 98248;
static_assert(kGFChunkPatchOffset == kGFChunkPerfOffset + 3 * sizeof(GFPerformanceBank));
static_assert(kGFChunkWaveSeqOffset == kGFChunkPatchOffset + 3 * sizeof(GFPatchBank));
static_assert(kGFChunkGlobalOffset == kGFChunkWaveSeqOffset + 3 * sizeof(GFWaveSeqBank));
static_assert(kGFChunkCompactGlobalOffset == kGFChunkWaveSeqOffset + 3 * sizeof(GFPackedWaveSeqBank));
static_assert(kGFChunkCompactGlobalOffset + kGFChunkGlobalSize == kGFChunkCompactSize);
static_assert(kGFChunkSeqEditNameOffset + 8 + 1 + 36 == kGFChunkFullSize);

// ---------------------------------------------------------------------------
// Shared encodings.

// Time table of the mix-envelope times and the LFO fade; the index is
// clamped to 0..99 because records store any byte.
int GFTimeTableValue(int index);

// Clamp helpers for table indices taken from record bytes.
inline int GFClampIndex(int v, int lo, int hi) { return v < lo ? lo : (v > hi ? hi : v); }

// Recomputes the derived time words and slopes of mix-envelope segment k (1..4).
void GFUpdateMixEnvSegment(GFPatch& p, int segment);
inline void GFUpdateMixEnv(GFPatch& p)
{
  for (int k = 1; k <= 4; ++k) GFUpdateMixEnvSegment(p, k);
}
// Recomputes the derived fade increment of LFO 1 or 2 (lfo 0 or 1) of an oscillator.
void GFUpdateLfoFade(GFOscillator& o, int lfo);

// The three name rules. Display: bytes 0..31, 127 and 128..255 show as blanks.
// Performance display: 1..31 and 127 as blanks, 0 and 128..255 kept.
// Comparison: 1..31, 127 and 128..255 count as blanks, 0 as itself.
inline char GFDisplayChar(char c)
{
  const unsigned char u = static_cast<unsigned char>(c);
  return (u < 32 || u >= 127) ? ' ' : c;
}
inline char GFPerfDisplayChar(char c)
{
  const unsigned char u = static_cast<unsigned char>(c);
  return ((u >= 1 && u < 32) || u == 127) ? ' ' : c;
}
inline char GFCompareChar(char c)
{
  const unsigned char u = static_cast<unsigned char>(c);
  return u == 0 ? '\0' : ((u < 32 || u >= 127) ? ' ' : c);
}
