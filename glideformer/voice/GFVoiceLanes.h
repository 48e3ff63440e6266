#pragma once
// The per-sample state of all 32 voices laid out field by field, so that
// four or eight voices side by side fill one vector register. The voices
// themselves stay the reference: the engine copies what the audio path reads
// into these lanes before a stretch of samples, the vector forms of the path
// run on the lanes, and the engine copies what they changed back before any
// control-rate work looks at the voices again.
//
// This header is shared with the translation units built for particular
// instruction sets, so it holds plain data and declarations only: an inline
// function here could be compiled with instructions another processor lacks
// and then picked by the linker for everybody.
#include <cstdint>

constexpr int kGFLaneCount = 32;
constexpr int32_t kGFLaneParkIndex = 0x2FFFFC;  // kGFParkIndex, where stopped players wait

struct alignas(32) GFLaneRamp {
  float target[kGFLaneCount];
  float current[kGFLaneCount];
  float step[kGFLaneCount];
};

struct alignas(32) GFLanePlayer {
  int32_t index[kGFLaneCount];
  int32_t end[kGFLaneCount];
  int32_t loopStart[kGFLaneCount];
  int32_t looping[kGFLaneCount];  // 0 or 1
  float frac[kGFLaneCount];
  float inc[kGFLaneCount];
  float stepLevel[kGFLaneCount];
  GFLaneRamp gain, fade;
};

// Masks are 0 or -1 (all bits set), one per voice.
struct alignas(32) GFVoiceLanes {
  int32_t active[kGFLaneCount];      // the voice sounds
  int32_t blockLive[kGFLaneCount];   // some voice of the voice's block of four sounds
  int32_t seq[kGFLaneCount];         // the voice plays a wave sequence
  int32_t syncMaster[kGFLaneCount];  // oscillator A with hard sync
  int32_t sendC[kGFLaneCount];
  int32_t sendD[kGFLaneCount];
  int32_t siblings[kGFLaneCount][4];  // voices of oscillators A-D of the note, -1 none
  GFLaneRamp filter, amp, env1, xfade;
  GFLanePlayer pl[2];
  float exAmount[kGFLaneCount];
  float gainA[kGFLaneCount];
  float gainB[kGFLaneCount];
  float filt[4][kGFLaneCount];  // [stage][voice]
  float exH1[kGFLaneCount];
  float exH2[kGFLaneCount];
};

// One sample of every sounding voice: advances the lanes and adds the voices
// into raw[0..3] (buses A-D, before scaling), voice by voice in voice order,
// exactly as the scalar path does.
void GFRenderLanesSse2(GFVoiceLanes& lanes, const int16_t* samples, float* raw);
// The same eight voices at a time; only on processors with AVX2.
void GFRenderLanesAvx2(GFVoiceLanes& lanes, const int16_t* samples, float* raw);
