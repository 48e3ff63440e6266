#pragma once
// Steps of the wave sequence the wave-sequence edit page edits: reading them
// from the synthesizer within their limits, the values a new step takes and
// which of the step menu's INSERT and DELETE a row offers.
#include "glideformer/editor/GFWaveSeqGraph.h"

class CGFSynth;

// True for a wave-sequence bank (0..10) and number (0..31) the synthesizer
// holds; codes outside, among them the 65535 of a part without a patch, name
// no sequence.
bool GFIsWaveSeqRef(int bank, int number);

// The step count of sequence (bank, number) in the edit buffer, 0..255, or -1
// when (bank, number) names no sequence. Caller holds the core lock.
int GFWaveSeqStepCount(const CGFSynth& synth, int bank, int number);
// Reads the steps (at most kGFMaxSeqSteps into steps) and answers their
// count as GFWaveSeqStepCount does. Caller holds the core lock.
int GFReadWaveSeqSteps(const CGFSynth& synth, int bank, int number, GFSeqStep* steps);

// The values of a step inserted at position: after a step, a copy of the
// step before with the next wave (515 stays); at the start, a copy of the
// first step with the previous wave (32 stays); into an empty sequence,
// wave 32, duration 24, crossfade 24, level 99, no transposition.
GFSeqStep GFNewStepValues(const GFSeqStep* steps, int count, int position);

// What the step menu offers on a row: on a step row, INSERT for exactly one
// marked step while the sequence has room, DELETE always; on the END row or
// in an empty sequence, INSERT while there is room and no DELETE.
struct GFStepMenuItems {
  bool insert = false;
  bool remove = false;
};
GFStepMenuItems GFStepMenuAvailability(int count, bool endRow, int markedCount);
