#include "quorumrack/engine/QrXml.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "platform/com/PlatFileStream.h"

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
  return FromParse(doc.load_file(path.c_str(), kParseOptions));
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
