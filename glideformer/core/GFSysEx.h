#pragma once
// System-exclusive dumps of the modelled hardware: message kinds, framing,
// checksum and nibble decoding. Import only; nothing here writes SysEx.
//
// A message: F0, manufacturer id, 0x3n (n = MIDI channel), model id, function
// byte, kind-specific header bytes, the data as nibble pairs (low nibble
// first), a checksum (sum of the nibble bytes modulo 128) and F7.
#include <cstddef>
#include <cstdint>

// Identifier bytes of this synthesizer's dumps. 0x7D is the manufacturer id
// set aside for non-commercial use.
constexpr uint8_t kGFSysExManufacturer = 0x7D;
constexpr uint8_t kGFSysExModel = 0x47;

constexpr int kGFSysExKindCount = 16;
constexpr size_t kGFSysExMinSize = 5;  // bytes 0..4 identify a dump
constexpr size_t kGFSysExAllDataSize = 134609;

struct GFSysExKindInfo {
  uint8_t function;
  uint32_t size;    // whole message
  uint16_t header;  // header length, counting bytes 0..4
  uint32_t data;    // decoded bytes
  const char* name; // as offered in the import dialog, or null
};

enum GFSysExKind : int {
  kGFSysExSinglePatch = 0,
  kGFSysExSinglePerf = 1,
  kGFSysExAllPatches = 2,
  kGFSysExAllPerfs = 3,
  kGFSysExGlobals = 4,
  kGFSysExGlobals2 = 5,
  kGFSysExWaveSeqs = 7,
  kGFSysExMicroTune = 14,
  kGFSysExAllData = 15,
};

// Row of the kind table, null outside 0..15.
const GFSysExKindInfo* GFSysExKindTable(int kind);

// Kind 0..15 of the message, -1 when it is not a dump of this synthesizer or
// shorter than the five identifying bytes (nothing past `available` is read).
int GFSysExKindOf(const uint8_t* message, size_t available);

// size := the kind's message size (0 for an unknown kind); true when the
// message fits in `available`, ends in F7 at size - 1 and its checksum at
// size - 2 matches the bytes from the header's end up to size - 3.
bool GFSysExValidate(const uint8_t* message, size_t available, size_t* size);

// (sum of count bytes) & 127 == checksum; count 0 only matches checksum 0.
bool GFSysExChecksumOk(const uint8_t* bytes, size_t count, uint8_t checksum);

// False unless nibbles[2 count + 1] is F7 and the checksum at nibbles[2 count]
// matches; then out[i] := low | high << 4. The caller guarantees that
// 2 count + 2 bytes are readable.
bool GFSysExUnpackNibbles(const uint8_t* nibbles, uint8_t* out, size_t count);

// Joins nibble pairs without any test (the all-data dump carries no
// per-section checksums).
void GFSysExJoinNibbles(const uint8_t* nibbles, uint8_t* out, size_t count);
