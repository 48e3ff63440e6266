#pragma once
// The program (fxp) and bank (fxb) file framing around the rack's stream
// format, the default file names and the small text helpers that go with
// them. File header words are big-endian.
#include <cstdint>
#include <string>

#include "platform/com/PlatStream.h"

inline constexpr uint32_t QrFourCC(const char (&s)[5])
{
  return (static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(s[3]));
}

inline constexpr uint32_t kQrChunkMagic = QrFourCC("CcnK");
inline constexpr uint32_t kQrProgramMagic = QrFourCC("FPCh");
inline constexpr uint32_t kQrBankMagic = QrFourCC("FBCh");
inline constexpr uint32_t kQrFxId = QrFourCC("QZCV");  // always written
inline constexpr uint32_t kQrProgramFileHeaderSize = 60;  // chunk size at 56
inline constexpr uint32_t kQrBankFileHeaderSize = 160;    // chunk size at 156
inline constexpr int kQrFileHostParamCount = 16;
inline constexpr int kQrFileProgramCount = 128;

// The fx IDs a program or bank file may carry: the rack's own and those of
// the earlier products whose files it reads.
bool QrIsAcceptedFxId(uint32_t fxId);

// Seeks to 0, reads the first 28 bytes and seeks back to 0: kQrProgramMagic
// or kQrBankMagic for a file the rack reads, otherwise (and for no stream) 0.
uint32_t DetectPresetStream(PlatStream* stream);

// Reads the file header from the start of the stream. kPlatInvalidData unless
// it is a program or bank file with an accepted fx ID; otherwise 0 with the
// stream at the chunk, *isProgram (optional) telling which it is and
// *chunkSize (optional) the length the header gives the chunk.
PlatResult ReadPresetHeader(PlatStream* stream, bool* isProgram, uint32_t* chunkSize = nullptr);

// The 60-byte program header (name cut to 27 characters and zero-padded) or
// the 160-byte bank header, chunk size 0. The caller fills the chunk size in
// once the chunk is written (QrPatchChunkSize).
void QrBuildProgramFileHeader(uint8_t (&header)[kQrProgramFileHeaderSize], const std::string& name);
void QrBuildBankFileHeader(uint8_t (&header)[kQrBankFileHeaderSize]);

// Default file names: the bank's, and a program's from its name (its index
// as three digits when it has none), made safe for a file system.
inline constexpr const char* kQrUntitledBankFile = "Untitled Bank.fxb";
inline constexpr const char* kQrProgramFileFormat = "Quorumrack_%s.fxp";
inline constexpr const char* kQrUntitledControllerMapFile = "Untitled Controller Map.cmap";
std::string QrProgramFileName(int index, const std::string& programName);

// A copy with leading and trailing dots removed and every character that is
// no plain file-name character, a path separator, a wildcard or one of
// / ' " : ; * ? < > replaced by '_'. Bytes of multi-byte characters are kept.
std::string MakeSafeFileName(const std::string& text);

// Exactly 8 characters: blank-padded on the left when right aligned, on the
// right otherwise; a longer text keeps its first 8.
std::string FitText8(const std::string& text, bool rightAligned);
