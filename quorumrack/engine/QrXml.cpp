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
  // The size is looked at before anything is read.
  PlatStreamStat st;
  if (PlatFailed(file->Stat(&st, 0))) return kPlatAccessDenied;
  if (st.size > kQrMaxXmlFileSize) {
    PlatTrace("Quorumrack: %s is larger than %u bytes and is not read", path.c_str(),
              static_cast<unsigned>(kQrMaxXmlFileSize));
    return kPlatInvalidData;
  }
  // Room for one byte more than the file has: a file that grows while it is
  // read is not taken half-way.
  std::string text(static_cast<size_t>(st.size) + 1, '\0');
  size_t done = 0;
  for (;;) {
    uint32_t got = 0;
    if (PlatFailed(file->Read(text.data() + done, static_cast<uint32_t>(text.size() - done), &got)))
      return kPlatAccessDenied;
    if (got == 0) break;
    done += got;
    if (done == text.size()) return kPlatAccessDenied;
  }
  text.resize(done);
  return QrXmlLoadBuffer(text.data(), text.size(), doc);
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
