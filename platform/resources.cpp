#include "platform/resources.h"

#include <strings.h>

bool PlatResName::Matches(const PlatResName& other) const
{
  if ((text == nullptr) != (other.text == nullptr)) return false;
  if (text == nullptr) return id == other.id;
  return strcasecmp(text, other.text) == 0;
}

__attribute__((weak)) const PlatResource* PlatResourceTable(size_t* count)
{
  *count = 0;
  return nullptr;
}

const PlatResource* PlatFindResource(PlatResName type, PlatResName name)
{
  size_t count = 0;
  const PlatResource* table = PlatResourceTable(&count);
  for (size_t i = 0; i < count; ++i)
    if (table[i].type.Matches(type) && table[i].name.Matches(name)) return &table[i];
  return nullptr;
}
