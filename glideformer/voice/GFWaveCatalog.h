#pragma once
// The 484 ROM waves (numbers 32..515): their names and how each one is made.
// The wave generator builds the wave block from this list and the synthesizer
// shows the names, so both always agree on what wave n is.

enum class GFWaveRecipe : unsigned char {
  kCycle1,   // single-cycle set 1 (area 1), param = spectrum number
  kCycle2,   // single-cycle set 2 (area 2), param = spectrum number
  kMulti,    // multisample: attack and loop, param = instrument
  kAttack,   // only the attack of an instrument, played once
  kLoop,     // only the loop of an instrument
  kOneShot,  // percussive multisample without a loop, param = instrument
};

struct GFWaveCatalogEntry {
  char name[11];  // ten characters blank-padded and a NUL
  GFWaveRecipe recipe;
  int param;
};

// True when the list fills exactly waves 32..515.
bool GFWaveCatalogComplete();

// Entry of a wave number 32..515; null outside.
const GFWaveCatalogEntry* GFWaveCatalogEntryOf(int wave);

// Names of waves 32..515, 11 bytes each (484 entries), for the synthesizer.
const char (*GFRomWaveNames())[11];

// Name of a wave number 32..515 (10 characters blank-padded), null outside.
const char* GFRomWaveName(int wave);

// Instruments of the multisample waves.
struct GFInstrument {
  const char* name;  // at most 7 characters, so the variants fit in 10
  int type;          // GFInstrumentType
  float bright;      // spectral tilt: higher is brighter (0..1)
  float decay;       // decay rate of the fundamental, 1/s
  float attack;      // attack time, s
  float extra;       // type-specific
};
enum GFInstrumentType {
  kGFInsEP, kGFInsMallet, kGFInsBell, kGFInsPluck, kGFInsKeys, kGFInsOrgan, kGFInsWind, kGFInsReed,
  kGFInsBrass, kGFInsString, kGFInsPad, kGFInsVoice, kGFInsBass, kGFInsNoise, kGFInsKick, kGFInsSnare,
  kGFInsHat, kGFInsTom, kGFInsClap, kGFInsCymbal, kGFInsHit, kGFInsClick, kGFInsZap, kGFInsLead
};
// Percussion is played once; everything else has a loop.
inline bool GFInstrumentIsOneShot(int type) { return type >= kGFInsKick && type <= kGFInsZap; }
int GFInstrumentCount();
const GFInstrument& GFInstrumentAt(int i);
// Area (0 or 1) whose sample data an instrument lives in.
int GFInstrumentArea(int i);
