#include "quorumrack/engine/QrClipData.h"

#include <atomic>
#include <cstdio>
#include <cstring>

#include <unistd.h>

#include "platform/com/PlatFileStream.h"
#include "quorumrack/engine/QrMemoryStream.h"

namespace {

void SetLE32(uint8_t* p, uint32_t v)
{
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
  p[2] = static_cast<uint8_t>(v >> 16);
  p[3] = static_cast<uint8_t>(v >> 24);
}

// A dropped path as long as the file systems here allow.
constexpr size_t kMaxDropPath = 4095;

}  // namespace

uint32_t QrNewInstanceToken()
{
  static std::atomic<uint32_t> next{1};
  uint32_t t = next.fetch_add(1, std::memory_order_relaxed);
  return t ? t : next.fetch_add(1, std::memory_order_relaxed);
}

uint32_t QrProcessId() { return static_cast<uint32_t>(::getpid()); }

std::vector<uint8_t> QrBuildFileGroupDescriptor(const std::string& fileName, uint32_t size)
{
  std::vector<uint8_t> d(kQrFileGroupDescriptorSize, 0);
  SetLE32(d.data() + 0, 1);      // one item
  SetLE32(d.data() + 4, 0x44);   // attributes and file size valid
  SetLE32(d.data() + 40, 0x20);  // archive
  SetLE32(d.data() + 68, 0);     // size, high word
  SetLE32(d.data() + 72, size);  // size, low word
  const size_t n = fileName.size() < kQrMaxDescriptorName ? fileName.size() : kQrMaxDescriptorName;
  std::memcpy(d.data() + 76, fileName.data(), n);
  return d;
}

std::vector<uint8_t> QrBuildClipText(int program, const std::string& fileName)
{
  char text[256];
  if (program < 0)
    std::snprintf(text, sizeof(text), "Daxo Quorumrack Bank\n%s\n", fileName.c_str());
  else
    std::snprintf(text, sizeof(text), "Daxo Quorumrack Program\n%03d: %s\n", program, fileName.c_str());
  const size_t n = std::strlen(text);
  return std::vector<uint8_t>(text, text + n + 1);
}

PlatResult QrFillDataObject(PlatDataObject* object, const ClipInfo& info, PlatStream* image, uint32_t imageSize,
                            const std::string& fileName)
{
  if (!object || !image) return kPlatPointer;
  PlatResult r = image->Seek(0, kPlatSeekSet, nullptr);
  if (PlatFailed(r)) return r;

  PlatMedium m;
  m.tymed = kPlatTymedGlobal;
  m.global.resize(sizeof(ClipInfo));
  std::memcpy(m.global.data(), &info, sizeof(info));
  r = object->SetData(PlatFormatEtc{kQrFormatInfo, kPlatAspectContent, -1, kPlatTymedGlobal}, std::move(m));
  if (PlatFailed(r)) return r;

  m = PlatMedium{};
  m.tymed = kPlatTymedStream;
  m.stream = PlatRef<PlatStream>(image);
  r = object->SetData(PlatFormatEtc{kQrFormatBlob, kPlatAspectContent, -1, kPlatTymedStream}, std::move(m));
  if (PlatFailed(r)) return r;

  m = PlatMedium{};
  m.tymed = kPlatTymedGlobal;
  m.global = QrBuildFileGroupDescriptor(fileName, imageSize);
  r = object->SetData(PlatFormatEtc{kQrFormatFileGroup, kPlatAspectContent, -1, kPlatTymedGlobal}, std::move(m));
  if (PlatFailed(r)) return r;

  m = PlatMedium{};
  m.tymed = kPlatTymedStream;
  m.stream = PlatRef<PlatStream>(image);
  r = object->SetData(PlatFormatEtc{kQrFormatFileContents, kPlatAspectContent, 0, kPlatTymedStream}, std::move(m));
  if (PlatFailed(r)) return r;

  m = PlatMedium{};
  m.tymed = kPlatTymedGlobal;
  m.global = QrBuildClipText(info.program, fileName);
  return object->SetData(PlatFormatEtc{kPlatFormatText, kPlatAspectContent, -1, kPlatTymedGlobal}, std::move(m));
}

PlatResult ReadClipInfo(PlatDataObject* object, ClipInfo* info)
{
  if (!info) return kPlatPointer;
  *info = ClipInfo{};
  if (!object) return kPlatPointer;
  PlatMedium m;
  PlatResult r = object->GetData(PlatFormatEtc{kQrFormatInfo, kPlatAspectContent, -1, kPlatTymedGlobal}, &m);
  if (PlatFailed(r)) return r;
  // A shorter block is not this rack's info; nothing is read past its end.
  if (m.tymed == kPlatTymedGlobal && m.global.size() >= sizeof(ClipInfo))
    std::memcpy(info, m.global.data(), sizeof(ClipInfo));
  return kPlatOk;
}

PlatResult GetPresetStream(PlatDataObject* object, PlatStream** out)
{
  if (!out) return kPlatPointer;
  *out = nullptr;
  if (!object) return kPlatPointer;
  PlatMedium m;
  PlatResult r = object->GetData(PlatFormatEtc{kQrFormatBlob, kPlatAspectContent, -1, kPlatTymedStream}, &m);
  if (PlatSucceeded(r) && m.stream) {
    *out = m.stream.Detach();
    return kPlatOk;
  }
  m = PlatMedium{};
  r = object->GetData(
      PlatFormatEtc{kQrFormatFileContents, kPlatAspectContent, 0, kPlatTymedStream | kPlatTymedGlobal}, &m);
  if (PlatSucceeded(r)) {
    if (m.tymed == kPlatTymedStream && m.stream) {
      *out = m.stream.Detach();
      return kPlatOk;
    }
    if (m.tymed == kPlatTymedGlobal)
      return CreateMemoryStream(m.global.data(), m.global.size(), MemoryStream::kReadWrite, out);
    return kPlatOk;
  }
  m = PlatMedium{};
  r = object->GetData(PlatFormatEtc{kPlatFormatFileDrop, kPlatAspectContent, -1, kPlatTymedGlobal}, &m);
  if (PlatFailed(r)) return r;
  // The first path of the list, bounded by the block and a path length.
  const auto* p = reinterpret_cast<const char*>(m.global.data());
  const size_t n = strnlen(p, m.global.size());
  if (n == 0 || n == m.global.size() || n > kMaxDropPath) return kPlatInvalidData;
  return PlatOpenFileStream(std::string(p, n).c_str(), kPlatFileReadShared, out);
}
