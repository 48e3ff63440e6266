#include "glideformer/editor/GFWaveSeqSteps.h"

#include "glideformer/core/GFSynth.h"

bool GFIsWaveSeqRef(int bank, int number) { return bank >= 0 && bank < kGFBankCount && number >= 0 && number <= 31; }

int GFWaveSeqStepCount(const CGFSynth& synth, int bank, int number)
{
  if (!GFIsWaveSeqRef(bank, number)) return -1;
  const int count = synth.getWaveSeqStepCount(bank, number, 0);
  // A count the synthesizer cannot hold never drives the page's loops.
  return count < 0 ? 0 : (count > kGFMaxSeqSteps ? kGFMaxSeqSteps : count);
}

int GFReadWaveSeqSteps(const CGFSynth& synth, int bank, int number, GFSeqStep* steps)
{
  const int count = GFWaveSeqStepCount(synth, bank, number);
  for (int i = 0; i < count; ++i) {
    GFSeqStep& s = steps[i];
    s.bank = synth.getWaveSeqStepParameter(bank, number, i, 0, 0);
    s.wave = synth.getWaveSeqStepParameter(bank, number, i, 1, 0);
    s.semi = synth.getWaveSeqStepParameter(bank, number, i, 2, 0);
    s.fine = synth.getWaveSeqStepParameter(bank, number, i, 3, 0);
    s.duration = synth.getWaveSeqStepParameter(bank, number, i, 4, 0);
    s.crossfade = synth.getWaveSeqStepParameter(bank, number, i, 5, 0);
    s.level = synth.getWaveSeqStepParameter(bank, number, i, 6, 0);
  }
  return count;
}

GFSeqStep GFNewStepValues(const GFSeqStep* steps, int count, int position)
{
  GFSeqStep s;
  if (!steps || count <= 0) {
    s.bank = 2;
    s.wave = 32;
    s.duration = 24;
    s.crossfade = 24;
    s.level = 99;
    return s;
  }
  if (position > count) position = count;
  if (position > 0) {
    s = steps[position - 1];
    if (s.wave < 515) ++s.wave;
    // The bank is the step's at the position (not stored: new steps play ROM waves).
    if (position < count) s.bank = steps[position].bank;
  } else {
    s = steps[0];
    if (s.wave > 32) --s.wave;
  }
  return s;
}

GFStepMenuItems GFStepMenuAvailability(int count, bool endRow, int markedCount)
{
  GFStepMenuItems items;
  if (count > 0 && !endRow) {
    items.insert = markedCount == 1 && count < kGFMaxSeqSteps;
    items.remove = true;
  } else {
    items.insert = count < kGFMaxSeqSteps;
    items.remove = false;
  }
  return items;
}
