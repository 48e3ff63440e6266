#pragma once
// Data offered for a transfer (clipboard, drag and drop) in several formats at
// once. A format is named by text ("ZVT Blob", "FileContents"); each comes in
// one medium: a block of memory or a stream.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/PlatStream.h"

// {0000010E-0000-0000-C000-000000000046}
inline constexpr PlatIid kPlatIidDataObject = {0x0000010E, 0x0000, 0x0000, {0xC0, 0, 0, 0, 0, 0, 0, 0x46}};

enum PlatTymed : uint32_t {
  kPlatTymedNone = 0,
  kPlatTymedGlobal = 1,  // a block of memory
  kPlatTymedStream = 4,
};

inline constexpr uint32_t kPlatAspectContent = 1;

// Formats every side of a transfer knows by these names.
inline constexpr const char* kPlatFormatText = "Text";  // 8-bit text with a terminating zero
// A list of files: UTF-8 paths, each followed by a zero, the list by one more.
inline constexpr const char* kPlatFormatFileDrop = "FileDrop";

struct PlatFormatEtc {
  std::string format;
  uint32_t aspect = kPlatAspectContent;
  int32_t index = -1;                  // item of a multi-item format; -1 = all
  uint32_t tymed = kPlatTymedGlobal;   // the media the caller accepts (bits)
};

struct PlatMedium {
  uint32_t tymed = kPlatTymedNone;
  std::vector<uint8_t> global;   // kPlatTymedGlobal
  PlatRef<PlatStream> stream;    // kPlatTymedStream
};

class PlatDataObject : public PlatUnknown {
 public:
  // Fills *medium with the format in one of the media asked for. A stream is
  // handed out with a reference of its own, positioned where it was put.
  // kPlatDataFormatMissing when the format (or that medium) is not offered.
  virtual PlatResult GetData(const PlatFormatEtc& format, PlatMedium* medium) = 0;
  // The object takes the medium over and offers it as the format; a format
  // given again replaces the earlier one.
  virtual PlatResult SetData(const PlatFormatEtc& format, PlatMedium&& medium) = 0;
};

// An empty object that keeps what SetData gives it in memory.
PlatResult PlatCreateDataObject(PlatDataObject** out);
