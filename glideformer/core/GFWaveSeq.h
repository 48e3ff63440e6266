#pragma once
// Wave-sequence step lists: a doubly linked list of 16-byte steps inside a
// pool (256 entries per sequence in the stored form, 501 shared by a bank in
// the packed form). The free functions work on a header and a pool of either
// form; every walk is bounded by the pool size and the 255-step limit, so a
// damaged list can never make them read outside the pool or loop forever.
#include "glideformer/core/GFRecords.h"

// Index of the step at `position` (0 = first), 0 when the list is shorter.
int GFStepAtPosition(const GFWaveSeqHeader& h, const GFWaveSeqStep* steps, int poolSize, int position);
// Number of steps in the list, 0 for an empty sequence.
int GFStepCount(const GFWaveSeqHeader& h, const GFWaveSeqStep* steps, int poolSize);

// The three recomputations of the derived header and step fields.
void GFUpdateLoopLinks(GFWaveSeqHeader& h, GFWaveSeqStep* steps, int poolSize);
void GFUpdateStepTiming(GFWaveSeqHeader& h, GFWaveSeqStep* steps, int poolSize);
void GFUpdateStartThresholds(GFWaveSeqHeader& h, GFWaveSeqStep* steps, int poolSize);
inline void GFUpdateWaveSeqDerived(GFWaveSeqHeader& h, GFWaveSeqStep* steps, int poolSize)
{
  GFUpdateLoopLinks(h, steps, poolSize);
  GFUpdateStepTiming(h, steps, poolSize);
  GFUpdateStartThresholds(h, steps, poolSize);
}

inline void GFUpdateLoopLinks(GFWaveSeqHeader& h, GFStepPool& p) { GFUpdateLoopLinks(h, p.steps, kGFStepPoolSize); }
inline void GFUpdateStepTiming(GFWaveSeqHeader& h, GFStepPool& p) { GFUpdateStepTiming(h, p.steps, kGFStepPoolSize); }
inline void GFUpdateStartThresholds(GFWaveSeqHeader& h, GFStepPool& p)
{
  GFUpdateStartThresholds(h, p.steps, kGFStepPoolSize);
}

// Lowest free index 1..255 of a stored pool, 0 when all are taken.
int GFFindFreeStep(const GFStepPool& pool);

// Inserts an already filled entry `index` before the step at `position`
// (position = step count appends) / unlinks the step at `position` and frees
// its entry. The caller has checked the arguments; both keep Start:, End: and
// Start Step consistent but do not run the recomputations.
void GFLinkStep(GFWaveSeqHeader& h, GFStepPool& pool, int index, int position);
void GFUnlinkStep(GFWaveSeqHeader& h, GFStepPool& pool, int position);

// Loader validation, shared by the bank chunk, SysEx and bank files. Makes a
// sequence that came from outside safe to walk: the first-step index in range,
// next links in range and acyclic (a link that leaves the pool or revisits a
// step ends the list there), previous links consistent with the next links,
// at most 255 steps, the entry 0 of a stored pool free, and the derived links
// (start-step link, loop links) pointing inside the pool. Returns true when
// something had to be repaired; the derived fields are then recomputed.
bool GFRepairWaveSeq(GFWaveSeqHeader& h, GFWaveSeqStep* steps, int poolSize);
inline bool GFRepairWaveSeq(GFWaveSeqHeader& h, GFStepPool& p) { return GFRepairWaveSeq(h, p.steps, kGFStepPoolSize); }
// Every sequence of a stored bank; returns the number of repaired sequences.
int GFRepairWaveSeqBank(GFWaveSeqBank& bank);

// Converts a packed bank into the stored form (the packed bank's derived
// fields are recomputed in place first, after the loader validation).
void GFExpandWaveSeqBank(GFPackedWaveSeqBank& packed, GFWaveSeqBank& stored);
// The reverse, used by the bank generator: packs the sequences of a stored
// bank into the shared pool. False when they need more than 500 steps.
bool GFPackWaveSeqBank(const GFWaveSeqBank& stored, GFPackedWaveSeqBank& packed);
// A stored bank whose sequences are all empty.
void GFClearWaveSeqBank(GFWaveSeqBank& bank);
void GFClearStepPool(GFStepPool& pool);
