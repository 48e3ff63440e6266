#pragma once
// Gain curves and value texts shared by the three mixer modules.
#include <cstddef>

inline constexpr int kFaderbankCurvePoints = 128;  // fader and send curves, points 0..127
inline constexpr int kFaderbankPanPoints = 127;     // pan tables, points 0..126
inline constexpr int kFaderbankPanCentre = 63;

struct FaderbankCurves {
  float fader[kFaderbankCurvePoints];  // point 0 silence, 101 0 dB, 127 +6 dB
  float send[kFaderbankCurvePoints];   // the fader curve 6 dB lower (a few points differ)
  float panLeft[kFaderbankPanPoints];
  float panRight[kFaderbankPanPoints];
};

// The tables as gains, built once on first use (never from the audio thread:
// every module asks for them in its constructor).
const FaderbankCurves& FaderbankGetCurves();

// dB values the curves are built from (point 0 of both curves is silence and
// reads as 0 here).
double FaderbankFaderPointDb(int point);
double FaderbankSendPointDb(int point);

// Text of a level in dB, five characters: sign (blank or '-'), the integer part
// right-aligned in two places, '.', one decimal. At or below -99.95 it is "-oo".
// The text needs at least 8 bytes.
void FormatDb(double db, char* text, std::size_t size);

// Text of a pan index 0..127: "L63".."L01", "Center" at 63, "R01".."R63".
void FormatPan(int index, char* text, std::size_t size);
