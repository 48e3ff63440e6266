#include "quorumrack/editor/GuiTemplate.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/resources.h"

namespace {

struct Known {
  const uint8_t* begin;
  const uint8_t* end;
};

std::mutex gMutex;
std::vector<Known>& KnownTemplates()
{
  static std::vector<Known> v;
  return v;
}
std::map<uint16_t, const FormTemplateRecord*>& Loaded()
{
  static std::map<uint16_t, const FormTemplateRecord*> m;
  return m;
}

uint16_t Rd16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

// Offset just past the zero-terminated UTF-16 string at off, or 0 when it
// runs past end.
size_t SkipString(const uint8_t* base, size_t off, size_t end)
{
  while (off + 2 <= end) {
    const uint16_t c = Rd16(base + off);
    off += 2;
    if (c == 0) return off;
  }
  return 0;
}

// Size of the record at off within [0, end), 0 when malformed.
size_t RecordSize(const uint8_t* base, size_t off, size_t end)
{
  if (off + sizeof(FormTemplateRecord) > end) return 0;
  size_t p = off + sizeof(FormTemplateRecord);
  for (int i = 0; i < 4; ++i) {
    p = SkipString(base, p, end);
    if (!p) return 0;
  }
  // Zero fill up to a multiple of 4 from the start of the resource.
  const size_t padded = (p + 3) & ~size_t{3};
  if (padded > end) return 0;
  for (size_t k = p; k < padded; ++k)
    if (base[k] != 0) return 0;
  return padded - off;
}

const Known* Find(const void* record)
{
  const auto* p = static_cast<const uint8_t*>(record);
  for (const Known& k : KnownTemplates())
    if (p >= k.begin && p < k.end) return &k;
  return nullptr;
}

}  // namespace

bool ValidateFormTemplate(const void* data, size_t size, size_t* records)
{
  const auto* base = static_cast<const uint8_t*>(data);
  if (!base || size < sizeof(FormTemplateRecord)) return false;
  // Records are read in place: the image must keep their fields aligned.
  if (reinterpret_cast<uintptr_t>(base) % 4 != 0) return false;
  const uint16_t children = Rd16(base + 2);
  size_t off = 0;
  for (size_t i = 0; i < 1u + children; ++i) {
    const size_t n = RecordSize(base, off, size);
    if (!n) return false;
    if (i > 0 && Rd16(base + off + 2) != 0) return false;  // one level of children
    off += n;
  }
  if (off != size) return false;
  if (records) *records = 1u + children;
  return true;
}

const FormTemplateRecord* RegisterFormTemplate(const void* data, size_t size)
{
  if (!ValidateFormTemplate(data, size, nullptr)) return nullptr;
  std::lock_guard<std::mutex> lock(gMutex);
  const auto* b = static_cast<const uint8_t*>(data);
  if (!Find(b)) KnownTemplates().push_back(Known{b, b + size});
  return static_cast<const FormTemplateRecord*>(data);
}

void UnregisterFormTemplate(const void* data)
{
  std::lock_guard<std::mutex> lock(gMutex);
  auto& v = KnownTemplates();
  v.erase(std::remove_if(v.begin(), v.end(), [data](const Known& k) { return k.begin == data; }), v.end());
  for (auto it = Loaded().begin(); it != Loaded().end();)
    it = static_cast<const void*>(it->second) == data ? Loaded().erase(it) : std::next(it);
}

const FormTemplateRecord* LoadFormTemplate(uint16_t id)
{
  {
    std::lock_guard<std::mutex> lock(gMutex);
    auto it = Loaded().find(id);
    if (it != Loaded().end()) return it->second;
  }
  const PlatResource* r = PlatFindResource(PlatResName::Text(kGuiFormTemplateType), PlatResName::Id(id));
  if (!r) return nullptr;
  const FormTemplateRecord* first = RegisterFormTemplate(r->data, r->size);
  if (!first) return nullptr;
  std::lock_guard<std::mutex> lock(gMutex);
  Loaded()[id] = first;
  return first;
}

size_t TemplateRecordSize(const FormTemplateRecord* record)
{
  if (!record) return 0;
  std::lock_guard<std::mutex> lock(gMutex);
  const Known* k = Find(record);
  if (!k) return 0;
  const auto* p = reinterpret_cast<const uint8_t*>(record);
  return RecordSize(k->begin, static_cast<size_t>(p - k->begin), static_cast<size_t>(k->end - k->begin));
}

bool GetTemplateStrings(const FormTemplateRecord* record, const char16_t** className, const char16_t** caption,
                        const char16_t** fontSpec, const char16_t** attributes)
{
  if (!record || !TemplateRecordSize(record)) return false;
  // The record is known to hold its four terminated strings.
  const auto* p = reinterpret_cast<const char16_t*>(reinterpret_cast<const uint8_t*>(record) + sizeof(FormTemplateRecord));
  const char16_t** outs[4] = {className, caption, fontSpec, attributes};
  for (const char16_t** out : outs) {
    if (out) *out = p;
    while (*p) ++p;
    ++p;
  }
  return true;
}

const FormTemplateRecord* NextTemplateRecord(const FormTemplateRecord* record)
{
  const size_t n = TemplateRecordSize(record);
  if (!n) return nullptr;
  const auto* next = reinterpret_cast<const uint8_t*>(record) + n;
  std::lock_guard<std::mutex> lock(gMutex);
  const Known* k = Find(record);
  if (!k || next >= k->end) return nullptr;
  return reinterpret_cast<const FormTemplateRecord*>(next);
}

const FormTemplateRecord* FindTemplateRecord(const FormTemplateRecord* first, uint16_t id)
{
  if (!first) return nullptr;
  const FormTemplateRecord* r = first;
  for (uint16_t i = 0; i < first->childCount; ++i) {
    r = NextTemplateRecord(r);
    if (!r) return nullptr;
    if (r->id == id) return r;
  }
  return nullptr;
}

bool ValidatePictureInfo(const void* data, size_t size, size_t* count)
{
  const auto* p = static_cast<const uint8_t*>(data);
  if (!p || size < 2) return false;
  const size_t n = Rd16(p);
  if (2 + n * sizeof(PictureInfoRecord) > size) return false;
  if (count) *count = n;
  return true;
}

const PictureInfoRecord* FindPictureInfo(uint16_t bitmapId)
{
  const PlatResource* r = PlatFindResource(PlatResName::Text(kGuiPictureInfoType), PlatResName::Id(1));
  size_t n = 0;
  if (!r || !ValidatePictureInfo(r->data, r->size, &n)) return nullptr;
  // Records follow a u16: two-byte alignment suffices for their fields.
  const auto* recs = reinterpret_cast<const PictureInfoRecord*>(r->data + 2);
  for (size_t i = 0; i < n; ++i)
    if (recs[i].bitmapId == bitmapId) return &recs[i];
  return nullptr;
}

std::string GuiNarrow(const char16_t* text)
{
  std::string out;
  for (const char16_t* p = text; p && *p; ++p) out.push_back(*p < 256 ? static_cast<char>(*p) : '?');
  return out;
}

std::u16string GuiWiden(const char* text)
{
  std::u16string out;
  for (const char* p = text; p && *p; ++p) out.push_back(static_cast<char16_t>(static_cast<unsigned char>(*p)));
  return out;
}

namespace {
std::string Lower(std::string s)
{
  for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return s;
}
}  // namespace

WsLogFont ParseFontSpec(const char16_t* spec)
{
  WsLogFont lf;
  if (!spec || !*spec) {
    std::strncpy(lf.faceName, kWsSystemFaceName, sizeof lf.faceName - 1);
    return lf;
  }
  const std::string text = GuiNarrow(spec);
  std::string fields[3];
  size_t start = 0;
  for (int i = 0; i < 3 && start <= text.size(); ++i) {
    const size_t comma = i < 2 ? text.find(',', start) : std::string::npos;
    fields[i] = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  const std::string face = fields[0].substr(0, 127);
  int size = 0;
  for (char c : fields[1]) {
    if (c < '0' || c > '9') break;
    size = size * 10 + (c - '0');
    if (size > 10000) break;
  }
  const std::string style = Lower(fields[2].substr(0, 127));
  lf.height = size;
  lf.weight = style.find("bold") != std::string::npos ? 700 : 0;
  lf.italic = style.find("italic") != std::string::npos;
  lf.underline = style.find("underline") != std::string::npos;
  lf.strikeOut = style.find("strikeout") != std::string::npos;
  lf.charSet = 1;
  std::strncpy(lf.faceName, face.c_str(), sizeof lf.faceName - 1);
  lf.faceName[sizeof lf.faceName - 1] = 0;
  return lf;
}

void ParseAttributes(const char16_t* text, GuiAttributes* map)
{
  if (!map) return;
  map->clear();
  if (!text || !*text) return;
  const std::string s = GuiNarrow(text);
  size_t start = 0;
  while (start <= s.size()) {
    size_t end = s.find(';', start);
    if (end == std::string::npos) end = s.size();
    const std::string entry = s.substr(start, end - start);
    if (!entry.empty()) {
      const size_t colon = entry.find(':');
      const std::string key = Lower(colon == std::string::npos ? entry : entry.substr(0, colon));
      const std::string value = colon == std::string::npos ? std::string() : Lower(entry.substr(colon + 1));
      (*map)[key] = value;
    }
    start = end + 1;
  }
}

const std::string& GuiAttribute(const GuiAttributes& map, const char* key)
{
  static const std::string empty;
  auto it = map.find(key);
  return it == map.end() ? empty : it->second;
}
