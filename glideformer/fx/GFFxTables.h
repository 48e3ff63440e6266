#pragma once
// Constant tables and text formatters shared by the effect section: the
// dry/wet level curve, the modulation-rate display table, the LFO phase
// increments and wave tables, the modulation-source names.
#include <cstdint>

// Every text an effect writes (names, labels, displays) fits this size,
// terminator included; callers pass buffers at least this large.
constexpr int kGFFxTextSize = 32;

// Level curve in 512ths, 12 entries (the last repeats the tenth so that
// interpolation at the top stays inside). Settings 1..11 take entry s - 1.
extern const float GFFxWetCurve[12];
// The level curve between its entries: x (0..10) in entries, i = trunc(x)
// held to 0..10, W[i] + (W[i + 1] - W[i]) * (x - i). A Dry/Wet of d
// percent reads it at d / 100 * 10, a 0..100 setting s at s * 0.1.
float GFFxWetCurveAt(float x);
// The same scale in straight tenths, 11 entries (0 .. 511/512).
extern const float GFFxLinearSteps[11];

// Frequencies in Hz shown for rate steps 0..100 (0 shows "FIXED").
extern const float GFFxRateTable[101];
// Per-frame LFO phase increment for rate steps 1..100 (entry 0 unused, 0).
// A 20-bit phase makes one cycle.
extern const int32_t GFFxRateIncrements[101];
// Unipolar LFO waves of 129 entries, read with index (phase >> 13) & 127 and
// interpolated with the next entry; entry 128 is 0.
extern const float* const GFFxBumpTable;
extern const float* const GFFxTriangleTable;

// LFO phase convention: 2^20 per cycle, table step (phase >> 13) & 127,
// fraction (phase & 8191) / 8192 towards the next entry.
constexpr uint32_t kGFFxPhaseCycle = 1u << 20;
constexpr float kGFFxPhaseScale = 1.0f / 8192.0f;
inline uint32_t GFFxLfoStep(uint32_t phase) { return (phase >> 13) & 127u; }
inline float GFFxLfoFraction(uint32_t phase) { return static_cast<float>(phase & 8191u) * kGFFxPhaseScale; }
// A wave table read at a step (0..127) and a fraction; effects that read
// one phase at several steps (a lead, a quarter turn) take these apart.
inline float GFFxLfoAt(const float* table, uint32_t step, float fraction)
{
  return table[step] + (table[step + 1] - table[step]) * fraction;
}
inline float GFFxLfoRead(const float* table, uint32_t phase)
{
  return GFFxLfoAt(table, GFFxLfoStep(phase), GFFxLfoFraction(phase));
}

// Modulation sources 0..14 ("NONE" .. "JOY-Y").
constexpr int kGFFxSourceCount = 15;
const char* GFFxSourceName(int source);  // "" outside 0..14

// Labels of the vocoders' modulation groups, from which they build parameter
// names as "%s %s". Writable: the plug-in blanks the third entry while it is
// loaded.
extern char GFVocoderGroupLabels[3][24];

// "%7d" of v, cut to 8 characters; " Huge!  " from 100000000 up.
void GFFxFormatInt(int v, char* out);
// Rate step 0..100: "FIXED" for 0, else "%.2f" of the rate table.
void GFFxFormatRate(int index, char* out);
