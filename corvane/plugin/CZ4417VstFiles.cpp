// Program (fxp) and bank (fxb) files around the plug-in's chunks, the default
// bank beside the library, and the names proposed for saving.
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

#include "corvane/plugin/CZ4417Vst.h"
#include "corvane/plugin/CzFileWords.h"
#include "framework/VruFile.h"
#include "framework/VruSystem.h"

namespace {

constexpr size_t kBankHeaderSize = 160;
constexpr size_t kProgramHeaderSize = 60;
constexpr size_t kBankChunkSizeAt = 156;
constexpr size_t kProgramChunkSizeAt = 56;
constexpr size_t kNameAt = 28;
constexpr size_t kNameField = 28;
// No chunk of this plug-in comes near this; a size above it is damage.
constexpr uint32_t kMaxChunkSize = 16u << 20;

size_t HeaderSize(bool isPreset) { return isPreset ? kProgramHeaderSize : kBankHeaderSize; }
size_t ChunkSizeAt(bool isPreset) { return isPreset ? kProgramChunkSizeAt : kBankChunkSizeAt; }
uint32_t KindWord(bool isPreset) { return cz::FourCC(isPreset ? "FPCh" : "FBCh"); }

// Frees what a file operation allocated, on every way out.
struct Blocks {
  unsigned char* header = nullptr;
  unsigned char* chunk = nullptr;
  ~Blocks()
  {
    VruFree(header);
    VruFree(chunk);
  }
};

}  // namespace

bool CzOpenRegularFile(CVruFile& file, const char* path, int mode)
{
  // Only plain files are read from outside: a device or a pipe put where a
  // file is expected must never stall the plug-in.
  if (!path) return false;
  if ((mode & 3) == CVruFile::kRead) {
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode)) return false;
  }
  return file.Open(path, mode);
}

void CzOpenBesideLibrary(CVruFile& file, const char* name)
{
  char folder[1024];
  char path[1056];
  if (!VruWin32GetModuleDirectory(folder, sizeof folder)) throw "Failed to call VruWin32GetModuleDirectory().";
  if (!VruJoinPath(path, sizeof path, folder, name)) throw "Out of memory.";
  if (!CzOpenRegularFile(file, path, CVruFile::kReadBinary)) {
    VruTrace("File = %s", name);
    throw "Failed to open file.";
  }
}

bool CZ4417Vst::SaveChunk(CVruFile& file, bool isPreset)
{
  Blocks b;
  try {
    const size_t headerSize = HeaderSize(isPreset);
    b.header = static_cast<unsigned char*>(VruAlloc(headerSize));
    if (!b.header) throw "Not enough memory for loading a bank file.";
    std::memset(b.header, 0, headerSize);
    cz::PutBE32(b.header + 0, cz::FourCC("CcnK"));
    cz::PutBE32(b.header + 8, KindWord(isPreset));
    cz::PutBE32(b.header + 12, 1);
    cz::PutBE32(b.header + 16, static_cast<uint32_t>(GetFxId()));
    cz::PutBE32(b.header + 20, 1);
    VstInt32 size = 0;
    {
      CVruSemaphoreLock hold(lock_);
      cz::PutBE32(b.header + 24, static_cast<uint32_t>(isPreset ? GetNumParams() : GetNumPrograms()));
      if (isPreset) {
        char name[kVstMaxProgNameLen] = {};
        getProgramName(name);
        std::memcpy(b.header + kNameAt, name, strnlen(name, kNameField - 1));
      }
      void* data = nullptr;
      size = GetChunk(&data, isPreset);
      if (!data || size <= 0) throw "Out of memory for data buffer.";
      b.chunk = static_cast<unsigned char*>(VruAlloc(static_cast<size_t>(size)));
      if (!b.chunk) throw "Out of memory for data buffer.";
      std::memcpy(b.chunk, data, static_cast<size_t>(size));
    }
    cz::PutBE32(b.header + ChunkSizeAt(isPreset), static_cast<uint32_t>(size));
    if (file.Write(b.header, headerSize) != headerSize ||
        file.Write(b.chunk, static_cast<size_t>(size)) != static_cast<size_t>(size))
      throw "Failed to write data to the file.";
    return true;
  } catch (const char* e) {
    VruTrace("CZ4417Vst::SaveChunk() - %s", e);
    return false;
  }
}

bool CZ4417Vst::ReadChunkFile(CVruFile& file, bool isPreset, unsigned char** chunk, uint32_t* chunkSize)
{
  Blocks b;
  const size_t headerSize = HeaderSize(isPreset);
  const long fileSize = file.Size();
  b.header = static_cast<unsigned char*>(VruAlloc(headerSize));
  if (!b.header) throw "Not enough memory for loding a bank file.";
  if (file.Read(b.header, headerSize) != headerSize) throw "The file you specified is invalid.";
  if (cz::GetBE32(b.header) != cz::FourCC("CcnK"))
    throw "The file you specified is invalid. (not a VST program/bank file)";
  if (cz::GetBE32(b.header + 8) != KindWord(isPreset)) throw "The file you specified is invalid. (bad header ID)";
  if (!IsAcceptedFxId(static_cast<VstInt32>(cz::GetBE32(b.header + 16))))
    throw "The file you specified is invalid. (FX ID is not match)";
  const uint32_t size = cz::GetBE32(b.header + ChunkSizeAt(isPreset));
  // The size is checked against what the file holds before anything is allocated.
  if (size > kMaxChunkSize || (fileSize >= 0 && size > static_cast<unsigned long>(fileSize) - headerSize))
    throw "The file you specified is invalid.";
  b.chunk = static_cast<unsigned char*>(VruAlloc(size));
  if (!b.chunk) throw "Not enough memory for loding a bank file.";
  if (file.Read(b.chunk, size) != size) throw "The file you specified is invalid.";
  *chunk = b.chunk;
  *chunkSize = size;
  b.chunk = nullptr;
  return true;
}

bool CZ4417Vst::LoadChunk(CVruFile& file, bool isPreset, bool testOnly)
{
  unsigned char* chunk = nullptr;
  uint32_t size = 0;
  try {
    ReadChunkFile(file, isPreset, &chunk, &size);
    if (!testOnly) {
      VstInt32 taken;
      {
        CVruSemaphoreLock hold(lock_);
        taken = SetChunk(chunk, static_cast<VstInt32>(size), isPreset);
      }
      if (!taken) throw "The file you specified is invalid. (bad chunk)";
    }
    VruFree(chunk);
    return true;
  } catch (const char* e) {
    VruFree(chunk);
    VruTrace("CZ4417Vst::LoadChunk() - %s", e);
    return false;
  }
}

bool CZ4417Vst::SaveChunk(const char* path, bool isPreset)
{
  CVruFile file;
  try {
    if (!path || !file.Open(path, CVruFile::kWriteBinary)) throw "Failed to open file.";
    if (!SaveChunk(file, isPreset)) throw "Failed to call SaveChunk().";
    // Only a file that is whole on disk replaces the one that was there.
    if (!file.Commit()) throw "Failed to write data to the file.";
    RememberFilePath(path, isPreset);
    return true;
  } catch (const char* e) {
    VruTrace("CZ4417Vst::SaveChunk() - %s", e);
    if (file.IsOpen()) file.Close();
    return false;
  }
}

bool CZ4417Vst::LoadChunk(const char* path, bool isPreset)
{
  CVruFile file;
  try {
    if (!CzOpenRegularFile(file, path, CVruFile::kReadBinary)) throw "Failed to open file.";
    if (!LoadChunk(file, isPreset, false)) throw "Failed to call LoadChunk().";
    RememberFilePath(path, isPreset);
    file.Close();
    return true;
  } catch (const char* e) {
    VruTrace("CZ4417Vst::LoadChunk() - %s", e);
    if (file.IsOpen()) file.Close();
    return false;
  }
}

bool CZ4417Vst::LoadChunkFromMemory(const void* data, size_t size, bool isPreset, bool testOnly)
{
  try {
    const auto* image = static_cast<const unsigned char*>(data);
    const size_t headerSize = HeaderSize(isPreset);
    if (!image || size < headerSize) throw "The data you specified is invalid. (No VST file)";
    if (cz::GetBE32(image) != cz::FourCC("CcnK")) throw "The data you specified is invalid. (No VST file)";
    if (cz::GetBE32(image + 8) != KindWord(isPreset)) throw "The data you specified is invalid. (Bad Header ID)";
    if (!IsAcceptedFxId(static_cast<VstInt32>(cz::GetBE32(image + 16))))
      throw "The data you specified is invalid. (Bad FXID)";
    const uint32_t chunkSize = cz::GetBE32(image + ChunkSizeAt(isPreset));
    if (chunkSize > kMaxChunkSize || chunkSize > size - headerSize)
      throw "The data you specified is invalid. (No VST file)";
    if (!testOnly) {
      CVruSemaphoreLock hold(lock_);
      if (!SetChunk(image + headerSize, static_cast<VstInt32>(chunkSize), isPreset))
        throw "The data you specified is invalid. (Bad chunk)";
      if (!isPreset) SelectProgram(0, 0);
    }
    return true;
  } catch (const char* e) {
    DebugMessageBox("CZ4417Vst::LoadChunkFromMemory() - %s", "Test", e);
    return false;
  }
}

bool CZ4417Vst::LoadChunkFromResource(int id, bool isPreset, bool testOnly)
{
  try {
    VruResource resource = VruLoadResource(PlatResName::Text(isPreset ? "AFxP" : "AFxB"),
                                           PlatResName::Id(static_cast<uint32_t>(id)));
    if (!resource) throw "Failed to get resource.";
    const void* data = VruLockResource(resource);
    if (!data) throw "Failed to lock resource.";
    if (!LoadChunkFromMemory(data, VruSizeofResource(resource), isPreset, testOnly)) throw "Failed to load data.";
    return true;
  } catch (const char* e) {
    VruTrace("CZ4417Vst::LoadChunkFromResource() - %s", e);
    return false;
  }
}

void CZ4417Vst::RememberFilePath(const char* path, bool isPreset)
{
  if (isPreset || !path) return;
  // A path too long to keep is not kept cut short.
  if (std::strlen(path) >= sizeof bankFilePath_)
    bankFilePath_[0] = '\0';
  else
    std::snprintf(bankFilePath_, sizeof bankFilePath_, "%s", path);
}

void CZ4417Vst::GetDefaultFileName(char* text, int maxLen, bool isPreset)
{
  if (!text || maxLen <= 0) return;
  text[0] = '\0';
  const size_t size = static_cast<size_t>(maxLen);
  if (!isPreset) {
    std::snprintf(text, size, "%s", bankFilePath_);
    return;
  }
  char effect[kVstMaxEffectNameLen] = {};
  char program[kVstMaxProgNameLen] = {};
  getEffectName(effect);
  getProgramName(program);
  std::snprintf(text, size, "%s_%s", effect, program);
  // SanitizeFileName: no character that a file name cannot hold.
  for (char* c = text; *c; ++c)
    if (std::strchr("\"'*/:;<>?\\", *c)) *c = '_';
}

bool CZ4417Vst::LoadPresetBank()
{
  char name[32] = {};
  CVruFile file;
  try {
    GetPresetBankFileName(name, sizeof name);
    CzOpenBesideLibrary(file, name);
    if (!LoadChunk(file, false, false)) {
      VruTrace("File = %s", name);
      throw "Failed to load chunk.";
    }
    file.Close();
    return true;
  } catch (const char* e) {
    VruTrace("CZ4417Vst::LoadPresetBank() - %s", e);
    if (file.IsOpen()) file.Close();
    return false;
  }
}
