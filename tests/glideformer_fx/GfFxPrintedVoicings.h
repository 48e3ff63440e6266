#pragma once
// The voicings of the reverbs (types 1..9) and the delay/reverbs (39, 40)
// typed in as the instrument's documentation prints them, so that the
// reference models and the voicing checks never read the numbers they are
// meant to check from the code under test.
#include "glideformer/fx/GFFxDelayReverb.h"
#include "glideformer/fx/GFFxReverbEq.h"

struct GfFxPrintedRange {
  int min, max, def;
};

struct GfFxPrintedReverb {
  int type;
  const char* name;
  GfFxPrintedRange ranges[6];  // parameters 20..25
  int dryWet;                  // percent
  int tapTime[4];              // 0.01 ms: feed, B, C, A
  int tapOffset[4];            // the frames they give behind a pre-delay of 0
  int level[3];                // kB, kC, kA
  float apGain[4];             // g0..g3
  float reflGain[4];           // tap A left, tap A right, tap B, tap C
  float outGain[8];            // GL0, GR0, ... GL3, GR3
  int apLen[4], combLen[4], tapL[4], tapR[4];
  int decay[4][16];            // 512ths, step 0 first
  double dampingSlope[4];      // damping column k, entry i: floor(i * slope + 0.5)
};

struct GfFxPrintedDelayReverb {
  int type;
  const char* name;
  GfFxPrintedRange ranges[7];  // parameters 20..26
  int tapCTime;                // 0.01 ms (the feed is at 1500, tap B at 0)
  float apGain[3];             // g0 first diffuser, g1 output all-pass, g2 second diffuser
  float reflGain[2];           // gB, gC
  float outGain[4];            // G0..G3
  int apLen[3], combLen[4], combTap[4];
  float filter[6];             // b1, a1, b2, a2, h1, h2
  int decay[4][16];
  double dampingSlope[4];
};

extern const GfFxPrintedReverb kGfFxPrintedReverbs[9];
extern const GfFxPrintedDelayReverb kGfFxPrintedDelayReverbs[2];

// Damping column entry i of a printed slope, in 512ths.
int GfFxPrintedDamping(double slope, int i);

// The printed voicing in the form the effect takes it.
GFFxReverbVoicing GfFxPrintedReverbVoicing(int type);           // 1..9
GFFxDelayReverbVoicing GfFxPrintedDelayReverbVoicing(int type);  // 39, 40
