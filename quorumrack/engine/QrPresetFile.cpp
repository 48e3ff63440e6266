#include "quorumrack/engine/QrPresetFile.h"

#include <cstdio>
#include <cstring>

#include "quorumrack/engine/QrBytes.h"

namespace {

// Reads the first 28 header bytes at the start of the stream.
bool ReadLead(PlatStream* stream, uint8_t (&lead)[28])
{
  uint64_t pos = 1;
  if (PlatFailed(stream->Seek(0, kPlatSeekSet, &pos)) || pos != 0) return false;
  uint32_t got = 0;
  return PlatSucceeded(stream->Read(lead, sizeof(lead), &got)) && got == sizeof(lead);
}

// 'FPCh' or 'FBCh' for a file the rack reads, else 0.
uint32_t KindOf(const uint8_t (&lead)[28])
{
  if (QrGetBE32(lead) != kQrChunkMagic || !QrIsAcceptedFxId(QrGetBE32(lead + 16))) return 0;
  const uint32_t fx = QrGetBE32(lead + 8);
  return fx == kQrProgramMagic || fx == kQrBankMagic ? fx : 0;
}

// The header words both files begin with; the rest zero (byte size and
// chunk size are filled in later or not at all).
void WriteLead(uint8_t* header, size_t size, uint32_t fxMagic, uint32_t count)
{
  std::memset(header, 0, size);
  QrSetBE32(header + 0, kQrChunkMagic);
  QrSetBE32(header + 8, fxMagic);
  QrSetBE32(header + 12, 1);  // format version
  QrSetBE32(header + 16, kQrFxId);
  QrSetBE32(header + 20, 1);  // fx version
  QrSetBE32(header + 24, count);
}

}  // namespace

bool QrIsAcceptedFxId(uint32_t fxId)
{
  static const uint32_t kAccepted[] = {QrFourCC("QZCV"), QrFourCC("QZCl"), QrFourCC("Quor"), QrFourCC("QWRC"),
                                       QrFourCC("QWR0"), QrFourCC("QWRR"), QrFourCC("QWC0"), QrFourCC("QWCC")};
  for (uint32_t id : kAccepted)
    if (id == fxId) return true;
  return false;
}

uint32_t DetectPresetStream(PlatStream* stream)
{
  if (!stream) return 0;
  PlatRef<PlatStream> hold(stream);
  uint8_t lead[28];
  const uint32_t kind = ReadLead(stream, lead) ? KindOf(lead) : 0;
  stream->Seek(0, kPlatSeekSet, nullptr);
  return kind;
}

PlatResult ReadPresetHeader(PlatStream* stream, bool* isProgram, uint32_t* chunkSize)
{
  if (!stream) return kPlatPointer;
  PlatRef<PlatStream> hold(stream);
  uint8_t lead[28];
  const uint32_t kind = ReadLead(stream, lead) ? KindOf(lead) : 0;
  if (kind == 0) return kPlatInvalidData;
  const bool program = kind == kQrProgramMagic;
  const uint32_t sizeField = (program ? kQrProgramFileHeaderSize : kQrBankFileHeaderSize) - 4;
  uint64_t pos = 0;
  if (PlatFailed(stream->Seek(sizeField, kPlatSeekSet, &pos)) || pos != sizeField) return kPlatInvalidData;
  uint8_t size[4];
  uint32_t got = 0;
  if (PlatFailed(stream->Read(size, 4, &got)) || got != 4) return kPlatInvalidData;
  if (isProgram) *isProgram = program;
  if (chunkSize) *chunkSize = QrGetBE32(size);
  return kPlatOk;
}

void QrBuildProgramFileHeader(uint8_t (&header)[kQrProgramFileHeaderSize], const std::string& name)
{
  WriteLead(header, sizeof(header), kQrProgramMagic, kQrFileHostParamCount);
  std::memcpy(header + 28, name.data(), name.size() < 27 ? name.size() : 27);
}

void QrBuildBankFileHeader(uint8_t (&header)[kQrBankFileHeaderSize])
{
  WriteLead(header, sizeof(header), kQrBankMagic, kQrFileProgramCount);
}

std::string QrProgramFileName(int index, const std::string& programName)
{
  char number[16];
  std::snprintf(number, sizeof(number), "%03d", index);
  // kQrProgramFileFormat around the name.
  return MakeSafeFileName("Quorumrack_" + (programName.empty() ? std::string(number) : programName) + ".fxp");
}

std::string MakeSafeFileName(const std::string& text)
{
  size_t begin = 0, end = text.size();
  while (begin < end && text[begin] == '.') ++begin;
  while (end > begin && text[end - 1] == '.') --end;
  std::string out = text.substr(begin, end - begin);
  for (char& ch : out) {
    const auto c = static_cast<unsigned char>(ch);
    if (c >= 0x80) continue;  // part of a multi-byte character
    if (c < 0x20 || c == 0x7F || std::strchr("\\/|:*?<>\"';", c)) ch = '_';
  }
  return out;
}

std::string FitText8(const std::string& text, bool rightAligned)
{
  if (text.size() >= 8) return text.substr(0, 8);
  const std::string pad(8 - text.size(), ' ');
  return rightAligned ? pad + text : text + pad;
}
