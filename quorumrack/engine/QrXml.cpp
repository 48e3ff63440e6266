#include "quorumrack/engine/QrXml.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/com/PlatFileStream.h"
#include "platform/trace.h"

namespace {

constexpr unsigned kParseOptions = pugi::parse_default | pugi::parse_declaration;

PlatResult FromParse(const pugi::xml_parse_result& r)
{
  if (r) return kPlatOk;
  switch (r.status) {
    case pugi::status_file_not_found: return kPlatFileNotFound;
    case pugi::status_io_error: return kPlatAccessDenied;
    case pugi::status_out_of_memory: return kPlatOutOfMemory;
    default: return kPlatInvalidData;
  }
}

struct StringWriter : pugi::xml_writer {
  std::string text;
  void write(const void* data, size_t size) override { text.append(static_cast<const char*>(data), size); }
};

}  // namespace

PlatResult QrXmlLoadFile(const std::string& path, pugi::xml_document& doc)
{
  if (!PlatFileExists(path.c_str())) return kPlatFileNotFound;
  PlatRef<PlatStream> file;
  const PlatResult opened = PlatOpenFileStream(path.c_str(), kPlatFileReadShared, file.Out());
  if (PlatFailed(opened)) return opened;
  // The size is looked at before anything is read, and no more than the cap
  // is ever read: a file that grows meanwhile is refused all the same.
  PlatStreamStat st;
  if (PlatFailed(file->Stat(&st, 0))) return kPlatAccessDenied;
  std::string text;
  if (st.size <= kQrMaxXmlFileSize) {
    text.resize(static_cast<size_t>(st.size) + 1);
    size_t done = 0;
    for (;;) {
      if (done == text.size()) text.resize(text.size() + 4096);
      uint32_t got = 0;
      const auto room = static_cast<uint32_t>(text.size() - done);
      if (PlatFailed(file->Read(text.data() + done, room, &got))) return kPlatAccessDenied;
      if (got == 0) break;
      done += got;
      if (done > kQrMaxXmlFileSize) break;
    }
    if (done <= kQrMaxXmlFileSize) {
      text.resize(done);
      return QrXmlLoadBuffer(text.data(), text.size(), doc);
    }
  }
  PlatTrace("Quorumrack: %s is larger than %u bytes and is not read", path.c_str(),
            static_cast<unsigned>(kQrMaxXmlFileSize));
  return kPlatInvalidData;
}

PlatResult QrXmlLoadBuffer(const void* data, size_t size, pugi::xml_document& doc)
{
  return FromParse(doc.load_buffer(data, size, kParseOptions));
}

std::string QrXmlToText(const pugi::xml_document& doc)
{
  StringWriter w;
  for (pugi::xml_node n = doc.first_child(); n; n = n.next_sibling()) {
    n.print(w, "", pugi::format_raw, pugi::encoding_utf8);
    w.text += '\n';
  }
  return w.text;
}

int32_t QrXmlInt(const pugi::xml_attribute& attribute, int32_t fallback)
{
  if (!attribute) return fallback;
  const char* s = attribute.value();
  while (*s == ' ' || *s == '\t' || *s == '\r' || *s == '\n') ++s;
  if (!*s) return fallback;
  errno = 0;
  char* end = nullptr;
  const long long v = std::strtoll(s, &end, 10);
  if (end == s || errno == ERANGE || v < INT32_MIN || v > INT32_MAX) return fallback;
  while (*end == ' ' || *end == '\t' || *end == '\r' || *end == '\n') ++end;
  return *end ? fallback : static_cast<int32_t>(v);
}
