#pragma once
// What the rack puts on the clipboard and into drag and drop for a program or
// the bank, and how it finds a program or bank image in what it is given.
#include <cstdint>
#include <string>
#include <vector>

#include "platform/com/PlatDataObject.h"

inline constexpr const char* kQrFormatInfo = "ZVT Info";
inline constexpr const char* kQrFormatBlob = "ZVT Blob";
inline constexpr const char* kQrFormatFileGroup = "FileGroupDescriptor";
inline constexpr const char* kQrFormatFileContents = "FileContents";

// The 12 bytes of "ZVT Info": who wrote the data and what it is.
struct ClipInfo {
  uint32_t processId;  // of the writer
  uint32_t engine;     // the writing engine's instance token within its process
  int32_t program;     // program index, or -1 for the bank
};
static_assert(sizeof(ClipInfo) == 12, "stored as 12 bytes");

// A token per engine instance, unique within the process (never 0).
uint32_t QrNewInstanceToken();
uint32_t QrProcessId();

inline constexpr size_t kQrFileGroupDescriptorSize = 336;
inline constexpr size_t kQrMaxDescriptorName = 259;
// One file descriptor: attributes and size valid, archive attribute, the size
// and the name (cut to 259 characters).
std::vector<uint8_t> QrBuildFileGroupDescriptor(const std::string& fileName, uint32_t size);

// "Daxo Quorumrack Bank\n<file>\n" or "Daxo Quorumrack Program\n<nnn>: <file>\n",
// at most 255 characters, with a terminating zero.
std::vector<uint8_t> QrBuildClipText(int program, const std::string& fileName);

// Fills the data object with the five formats, in this order: "ZVT Info",
// "ZVT Blob" (the stream, rewound), "FileGroupDescriptor", "FileContents"
// (item 0, the same stream) and the text.
PlatResult QrFillDataObject(PlatDataObject* object, const ClipInfo& info, PlatStream* image, uint32_t imageSize,
                            const std::string& fileName);

// Builds the data object of a copy or a drag: a new object offering, in
// the order above, the program (0..127) or bank (-1) image that save writes
// into the stream it is given. The editor supplies it (its data object, with
// the format enumeration and the answers the system's readers expect); on
// failure nothing is handed out.
using QrDataObjectBuilder = PlatResult (*)(const ClipInfo& info, const std::string& fileName,
                                           PlatResult (*save)(void* context, PlatStream* stream), void* context,
                                           PlatDataObject** out);

// The info the object carries as "ZVT Info"; *info is zero when it has none
// (the object's failure is returned) or when the block is shorter.
PlatResult ReadClipInfo(PlatDataObject* object, ClipInfo* info);

// A stream over the program or bank image the object offers: "ZVT Blob",
// else "FileContents" item 0 (a stream, or a copy of a memory block), else the
// first dropped file opened for reading. The failure of the last attempt when
// none answers.
PlatResult GetPresetStream(PlatDataObject* object, PlatStream** out);
