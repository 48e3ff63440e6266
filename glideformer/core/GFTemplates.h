#pragma once
// The plain records every built-in sound starts from, and the two "Init
// Program" templates made of them. The factory generator builds its sounds on
// these; the neutral test banks are nothing but the templates.
#include "glideformer/core/GFRecords.h"

// A part that plays every key and velocity of `bank`, polyphonic, level 99,
// centred between the effect buses; it plays no patch until given one.
GFPart GFPlayablePart(int bank);

// Oscillator k of p on `wave` of `bank`: normal key tracking, an open filter,
// no modulation and a sustaining amplitude envelope.
void GFSetPlainOsc(GFPatch& p, int k, int bank, int wave);

// Four plain oscillators on `wave`, the name set (cut to the field, trailing
// blanks dropped) and mix-envelope times of 20.
GFPatch GFBlankPatch(int bank, int wave, const char* name);

// Recomputes the derived fields (LFO fades, mix-envelope segments); the last
// step after every edit of a patch.
void GFFinishPatch(GFPatch& p);

// "Init Program": every part playable on bank 0 and given no patch, both
// effect slots "No Effect".
GFPerformance GFInitPerformance();
// "Init Program": one plain oscillator on the first ROM wave.
GFPatch GFInitPatch();
