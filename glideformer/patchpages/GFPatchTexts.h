#pragma once
// The texts the patch pages show for their values: structures, macros, pitch
// slope and ramp time, bend ranges, LFO shapes and sync, mix-envelope loops.
// Every function writes a terminated text of at most size - 1 characters;
// a value outside its list gives "err".
#include <cstddef>

// Room for any text of this file.
constexpr size_t kGFPatchTextSize = 32;

// 0 "1osc", 1 "2osc", 2 "4osc".
void GetStructureName(int structure, char* buffer, size_t size);
// The amplifier and envelope-1 macros, 0 "DEFAULT" .. 10 "OFF", -1 "USER".
void GetMacroText(int macro, char* buffer, size_t size);
// The pitch macros, 0 "DEFAULT" .. 6 "AFT + MIDI-BEND", -1 "USER".
void GetPitchMacroName(int macro, char* buffer, size_t size);
// The pan macros as the field shows them (15 characters at most), -1 "USER".
void GetPanMacroName(int macro, char* buffer, size_t size);
// The filter macros, 0 "BYPASS" .. 3 "AFTERTOUCH SWEEP", -1 "USER".
void GetFilterMacroName(int macro, char* buffer, size_t size);
// The keyboard slope v as a signed factor with two decimals: 2 |v| / 100.
void GetSlopeText(int v, char* buffer, size_t size);
// A ramp time: 100 "  ON", else right-aligned in four characters.
void GetRampTimeText(int t, char* buffer, size_t size);
// -1 "GLOBAL", 0 "   OFF", 1..12 right-aligned in six characters.
void GetBendRangeText(int range, char* buffer, size_t size);
// LFO shapes 0..4, right-aligned in eight characters.
void GetLfoShapeText(int shape, char* buffer, size_t size);
// Key sync 0 "     OFF", 1 "      ON".
void GetLfoSyncText(int sync, char* buffer, size_t size);
// Mix-envelope loop modes 0..6: "OFF", "0->3" .. "2<->3".
void GetLoopText(int loop, char* buffer, size_t size);
