#pragma once
// The instrument's stored sound data: the 2,048-byte program and global
// records, the bank image that joins them, the built-in templates and the
// checks that bring every record arriving from outside up to the current
// version. Records are plain data copied as whole blocks; their multi-byte
// fields are little-endian, which is the host order of every target.
#include <bit>
#include <cstddef>
#include <cstdint>

static_assert(std::endian::native == std::endian::little, "records are stored in host order");

constexpr uint32_t kCzRecordVersion = 16777218;    // 1.0.0.2
constexpr uint32_t kCzTemplateVersion = 19;
constexpr int kCzNumPrograms = 32;
constexpr int kCzProgramSlots = 128;
constexpr int kCzNumFields = 74;
constexpr int kCzChordEntries = 128;
constexpr int kCzNumScales = 16;
constexpr int kCzNumFixedScales = 3;
constexpr int kCzNumControllerSources = 4;
constexpr int kCzAssignableControllers = 96;  // controllers 0..95 can drive a parameter
constexpr uint8_t kCzNoParam = 255;
constexpr uint8_t kCzNoController = 127;

struct CzProgramRecord {
  char tag[4];        // "prog"
  int32_t size;       // 2040
  uint32_t version;
  int32_t reserved0;
  char name[32];      // zero-terminated; at most 23 characters are written
  float fields[kCzNumFields];
  uint32_t reserved1[6];
  int32_t chordCount;
  uint32_t reserved2[163];
  uint8_t chordMemory[kCzChordEntries][8];  // bytes 0 and 1: note and velocity offsets
};

struct CzControllerSource {
  uint8_t controller;  // 0..95, 127 none
  uint8_t polarity;    // 0 unipolar, 1 bipolar
  uint8_t reserved[2];
};

struct CzGlobalRecord {
  char tag[4];        // "bolg"
  int32_t size;       // 2040
  uint32_t version;
  int32_t reserved0;
  float masterTune;   // row 0
  float scaleSelect;  // row 1
  float scaleKey;     // row 30
  float reserved1[17];
  float switches[8];  // rows 14..21
  CzControllerSource sources[kCzNumControllerSources];
  uint8_t reserved2[112];
  uint8_t controllerMap[128];  // controller -> parameter, 255 none
  uint32_t reserved3[32];
  int8_t scales[kCzNumScales][12];  // cents -99..+99 per pitch class
  uint8_t reserved4[1344];
};

struct CzBankTrailer {
  int32_t editOrigin;
  int32_t modified;
  int32_t reserved[2];
};

struct CzBankImage {
  CzGlobalRecord global;
  CzProgramRecord programs[kCzProgramSlots];
  CzBankTrailer trailer;
  CzProgramRecord storedEditBuffer;
  CzProgramRecord storedSavedEditBuffer;
};

static_assert(sizeof(CzProgramRecord) == 2048 && offsetof(CzProgramRecord, fields) == 48 &&
                  offsetof(CzProgramRecord, chordCount) == 368 && offsetof(CzProgramRecord, chordMemory) == 1024,
              "program record layout");
static_assert(sizeof(CzGlobalRecord) == 2048 && offsetof(CzGlobalRecord, switches) == 96 &&
                  offsetof(CzGlobalRecord, sources) == 128 && offsetof(CzGlobalRecord, controllerMap) == 256 &&
                  offsetof(CzGlobalRecord, scales) == 512,
              "global record layout");
static_assert(sizeof(CzBankImage) == 268304 && offsetof(CzBankImage, trailer) == 264192 &&
                  offsetof(CzBankImage, storedEditBuffer) == 264208 &&
                  offsetof(CzBankImage, storedSavedEditBuffer) == 266256,
              "bank image layout");

constexpr size_t kCzProgramChunkSize = sizeof(CzProgramRecord);
constexpr size_t kCzBankChunkSize = sizeof(CzBankImage);

// The built-in "Init Program" and global settings, both at the template version.
const CzProgramRecord& CzProgramTemplate();
const CzGlobalRecord& CzGlobalTemplate();

// Bring one record to the current version in place. Fields that are not
// finite numbers take the template's value. Neither refuses a record.
bool CzCheckProgramRecord(CzProgramRecord& record);
bool CzCheckGlobalRecord(CzGlobalRecord& record);
// The scale-table step of the global check.
void CzUpgradeGlobalRecord(CzGlobalRecord& record);

// Size a bank chunk must have for the version its global record carries:
// images from before the trailer end after the program slots, images from
// before the saved edit buffer end after the stored edit buffer.
size_t CzMinimumBankChunkSize(uint32_t globalVersion);

// Byte-order swaps of every 32-bit field (texts, byte tables and the chord
// memory stay); only for images that come from a big-endian writer.
void CzSwapProgramRecord(CzProgramRecord& record);
void CzSwapGlobalRecord(CzGlobalRecord& record);
void CzSwapBankImage(CzBankImage& image);
