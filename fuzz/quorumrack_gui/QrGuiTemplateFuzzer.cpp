// Form templates and the picture list: any image is refused or walks its
// records inside the data, with every string terminated inside its record.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "quorumrack/editor/GuiTemplate.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  size_t count = 0;
  if (ValidatePictureInfo(data, size, &count) && (count * 8 + 2 > size)) std::abort();

  // Records are read in place, as from the library's resources: aligned.
  auto words = std::make_unique<uint32_t[]>(size / 4 + 1);
  std::memcpy(words.get(), data, size);
  size_t records = 0;
  if (!ValidateFormTemplate(words.get(), size, &records)) return 0;
  const FormTemplateRecord* first = RegisterFormTemplate(words.get(), size);
  if (!first) std::abort();
  const auto* begin = reinterpret_cast<const uint8_t*>(words.get());
  size_t seen = 0;
  for (const FormTemplateRecord* r = first; r; r = NextTemplateRecord(r)) {
    const auto* at = reinterpret_cast<const uint8_t*>(r);
    const size_t bytes = TemplateRecordSize(r);
    if (at < begin || at + bytes > begin + size || bytes < sizeof(FormTemplateRecord)) std::abort();
    const char16_t *cls = nullptr, *caption = nullptr, *font = nullptr, *attrs = nullptr;
    if (!GetTemplateStrings(r, &cls, &caption, &font, &attrs)) std::abort();
    GuiNarrow(cls);
    GuiNarrow(caption);
    ParseFontSpec(font);
    GuiAttributes map;
    ParseAttributes(attrs, &map);
    if (++seen > records) std::abort();
  }
  if (seen != records) std::abort();
  FindTemplateRecord(first, 1);
  UnregisterFormTemplate(words.get());
  return 0;
}
