#pragma once
// Resources embedded into each library at build time (see nimbra_add_resources).
// A resource type or name is either an integer id or a text compared without
// regard to case, as resource look-ups always were for these libraries.
#include <cstddef>
#include <cstdint>

struct PlatResName {
  const char* text = nullptr;  // null: integer id
  uint32_t id = 0;
  static constexpr PlatResName Id(uint32_t v) { return PlatResName{nullptr, v}; }
  static constexpr PlatResName Text(const char* t) { return PlatResName{t, 0}; }
  bool Matches(const PlatResName& other) const;
};

struct PlatResource {
  PlatResName type;
  PlatResName name;
  const unsigned char* data = nullptr;
  size_t size = 0;
};

// The table of the library or executable this code is linked into. Defined by
// the generated table; a weak empty default serves targets without resources.
const PlatResource* PlatResourceTable(size_t* count);

// Null when no such resource exists.
const PlatResource* PlatFindResource(PlatResName type, PlatResName name);

constexpr uint32_t kPlatResBitmap = 2;  // integer type of bitmap resources
