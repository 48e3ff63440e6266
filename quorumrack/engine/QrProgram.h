#pragma once
// One stored combination of the rack (PerformanceProgram), the saved state of
// one hosted plug-in (PluginStateBlob) and the bank of 128 programs plus the
// edit buffer (PerformanceBank).
//
// The header blocks are held exactly as the stream format stores them: plain
// little-endian data, written and read as one block of bytes.
#include <array>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "quorumrack/engine/QrMaps.h"

static_assert(std::endian::native == std::endian::little,
              "program and bank headers are kept in their stored little-endian form");

inline constexpr int kQrProgramCount = 128;           // program slots 0..127
inline constexpr int kQrEditBuffer = 128;             // record 128
inline constexpr int kQrBankRecords = 129;
inline constexpr int kQrStateCount = 12;              // one per chain position
inline constexpr int kQrTextCount = 3;                // category, text 2, text 3
inline constexpr uint32_t kQrFormatVersion = 6;
inline constexpr int kQrNameSize = 28;                // 27 characters and a zero
inline constexpr int kQrControlNameSize = 12;
inline constexpr float kQrDefaultTempo = 120.0f;
inline constexpr float kQrMinTempo = 20.0f;
inline constexpr float kQrMaxTempo = 300.0f;

// The tempo a stored value stands for when it is put into effect: clamped to
// 20..300 BPM; not-a-number and infinities become 120.
float QrTempoForUse(float bpm);
// A host parameter's value as the rack keeps it: 0..1; not-a-number and
// infinities become 0 (whatever a host or a stored image says).
float QrParameterForUse(float value);

// State blob header. kind 1: the data is the plug-in's program chunk; kind 0:
// one f32 per parameter in parameter order.
struct BlobHeader {
  uint32_t headerSize;   // 16 once written
  uint32_t kind;
  uint32_t dataLength;   // bytes of data, set when written
  uint32_t uniqueId;     // the plug-in's four-character id as a number; 0 = none
};
static_assert(sizeof(BlobHeader) == 16, "blob header layout");

inline constexpr uint32_t kQrBlobHeaderSize = 16;
// The most data one state holds: what the rack takes from a plug-in at most,
// so also the most a stored image may claim.
inline constexpr uint32_t kQrMaxBlobData = 16u * 1024u * 1024u;
inline constexpr uint32_t kQrBlobParameters = 0;
inline constexpr uint32_t kQrBlobChunk = 1;

struct PluginStateBlob {
  BlobHeader header{};
  std::vector<uint8_t> data;

  // All four header words 0, no data.
  void Clear();
  bool HasData() const { return !data.empty(); }
  // Kind 0 only: value i of the stored parameter values (0 beyond them).
  int ParameterCount() const { return static_cast<int>(data.size() / 4); }
  float Parameter(int i) const;
  bool operator==(const PluginStateBlob& o) const
  {
    return header.headerSize == o.header.headerSize && header.kind == o.header.kind &&
           header.dataLength == o.header.dataLength && header.uniqueId == o.header.uniqueId && data == o.data;
  }
};

// UTC time of the last write into a slot; all zero = none.
struct QrStoredTime {
  uint16_t year;
  uint8_t month;
  uint8_t day;
  uint8_t hour;
  uint8_t minute;
  uint8_t second;
  uint8_t zero;
};
static_assert(sizeof(QrStoredTime) == 8, "time stamp layout");

struct QrTextEntry {
  uint16_t offset;  // from the first byte of the program's stream image
  uint16_t length;
};

// The first 368 bytes of a program in the stream format.
struct ProgramHeader {
  uint32_t totalSize;  // 368 + the text lengths rounded up to 4; set when written
  char name[kQrNameSize];
  float values[kQrHostParamCount];
  char controlNames[kQrHostParamCount][kQrControlNameSize];
  uint8_t reservedControllers[kQrHostParamCount];  // carried, never interpreted
  ParamAssignMap assign;
  float tempo;
  uint32_t stateCount;  // 12 when written
  uint32_t version;     // 6 when written
  QrStoredTime timeStamp;
  QrTextEntry texts[kQrTextCount];
};
static_assert(sizeof(ProgramHeader) == 368, "program header layout");
static_assert(offsetof(ProgramHeader, values) == 32 && offsetof(ProgramHeader, controlNames) == 96 &&
                  offsetof(ProgramHeader, reservedControllers) == 288 && offsetof(ProgramHeader, assign) == 304 &&
                  offsetof(ProgramHeader, tempo) == 336 && offsetof(ProgramHeader, stateCount) == 340 &&
                  offsetof(ProgramHeader, version) == 344 && offsetof(ProgramHeader, timeStamp) == 348 &&
                  offsetof(ProgramHeader, texts) == 356,
              "program header layout");

inline constexpr uint32_t kQrProgramHeaderSize = sizeof(ProgramHeader);

class PerformanceProgram {
 public:
  PerformanceProgram() { Init(); }

  // A fresh record: sizes, counts and version 0; name "Init Program"; values
  // 0; control names empty; reserved controller table 255; nothing assigned;
  // tempo 120; no time stamp; texts and states empty.
  void Init();

  std::string GetName() const;
  // Stores at most 27 characters (null counts as empty) and returns the name.
  std::string SetName(const char* name);

  // n = 1 category, 2 and 3 the free texts; other n: an empty text / nothing.
  const std::string& GetText(int n) const;
  void SetText(int n, const char* text);
  void SetText(int n, const std::string& text);

  // The stored time as a file time (100 ns since 1601, UTC); 0 when the
  // year, month or day is 0 or the fields do not form a time.
  uint64_t GetTimeStamp() const;
  // 0 clears the stamp; a time that cannot be split into calendar fields too.
  void SetTimeStamp(uint64_t fileTime);

  std::string ControlName(int i) const;

  bool operator==(const PerformanceProgram& o) const;

  ProgramHeader header;
  std::string texts[kQrTextCount];  // byte strings without a terminator
  PluginStateBlob states[kQrStateCount];
};

// The 32-byte bank header of the stream format.
struct BankHeader {
  uint32_t headerSize;     // 32 when written, 0 in a fresh bank
  MidiChannelMap channels; // the engine's channel map
  uint32_t programCount;   // 129 when written
  uint32_t version;        // 6 when written
  int32_t currentProgram;  // the engine's current program 0..127
  uint32_t tempoFollow;    // non-zero: the engine follows the outer host's tempo
  uint32_t reserved[2];
};
static_assert(sizeof(BankHeader) == 32, "bank header layout");

inline constexpr uint32_t kQrBankHeaderSize = sizeof(BankHeader);

// Records 0..127 are the program slots, record 128 the edit buffer. Large
// (129 records with their states): keep banks on the heap.
class PerformanceBank {
 public:
  PerformanceBank() { Init(); }

  // A fresh bank: header words 0 but for the channel map {1, 2, 0, 0}, every
  // record a fresh program.
  void Init();

  PerformanceProgram& EditBuffer() { return programs[kQrEditBuffer]; }
  const PerformanceProgram& EditBuffer() const { return programs[kQrEditBuffer]; }

  bool operator==(const PerformanceBank& o) const;

  BankHeader header;
  std::array<PerformanceProgram, kQrBankRecords> programs;
};
