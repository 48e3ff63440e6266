#pragma once
// First-order shelving coefficients of the effect section's equalizers, from
// a gain step and a corner index at the engine rate. No state after static
// initialisation, no allocation: safe on the audio thread.

// Shelf tables: corner (first-order all-pass) coefficients for 30 frequency
// indices (29 corners 20 Hz .. 12.5 kHz at 31,250 Hz, then 16383/16384) and
// 13 gain steps 10^(-k/20) quantized to 1/32768 (entry 0 = 32767/32768).
constexpr int kGFShelfFreqCount = 30;
constexpr int kGFShelfGainCount = 13;
float GFShelfCorner(int freqIndex);  // index clamped to 0..29
float GFShelfGain(int gainIndex);    // |index| clamped to 0..12

// First-order shelving coefficients from a gain step (-12..12 dB) and a
// frequency index (0..29). b, c and d end up within +-0.998046875.
void GFLowShelfCoefs(float* b, float* c, float* d, int gain, int freq);
void GFHighShelfCoefs(float* b, float* c, float* d, int gain, int freq);
