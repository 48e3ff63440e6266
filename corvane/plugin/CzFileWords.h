#pragma once
// Big-endian words of the file headers and the controller-map file, and the
// one way files from outside are opened.
#include <cstdint>

class CVruFile;

namespace cz {

constexpr uint32_t FourCC(const char (&s)[5])
{
  return (static_cast<uint32_t>(static_cast<unsigned char>(s[0])) << 24) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[1])) << 16) |
         (static_cast<uint32_t>(static_cast<unsigned char>(s[2])) << 8) |
         static_cast<uint32_t>(static_cast<unsigned char>(s[3]));
}

inline void PutBE32(unsigned char* p, uint32_t v)
{
  p[0] = static_cast<unsigned char>(v >> 24);
  p[1] = static_cast<unsigned char>(v >> 16);
  p[2] = static_cast<unsigned char>(v >> 8);
  p[3] = static_cast<unsigned char>(v);
}

inline uint32_t GetBE32(const unsigned char* p)
{
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | p[3];
}

}  // namespace cz

// Opens a path with the file's mode; for reading only a regular file is
// opened (a device or a pipe where a file is expected is refused).
bool CzOpenRegularFile(CVruFile& file, const char* path, int mode);
// Opens the file of that name in the library's folder for reading; throws
// the failure's message (after the trace "File = %s" for a missing file).
void CzOpenBesideLibrary(CVruFile& file, const char* name);
