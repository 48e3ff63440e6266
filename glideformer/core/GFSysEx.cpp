#include "glideformer/core/GFSysEx.h"

namespace {

const GFSysExKindInfo kKinds[kGFSysExKindCount] = {
    {0x40, 861, 7, 426, "Single Patch"},
    {0x49, 371, 7, 181, "Single Performance"},
    {0x4C, 29828, 6, 14910, "All Patches"},
    {0x4D, 18108, 6, 9050, "All Performances"},
    {0x51, 75, 5, 34, nullptr},
    {0x5C, 47, 5, 20, nullptr},
    {0x61, 25, 5, 9, nullptr},
    {0x54, 17576, 6, 8784, "Wave Sequences"},
    {0x55, 2761, 5, 1377, nullptr},
    {0x5E, 2761, 5, 1377, nullptr},
    {0x62, 7563, 5, 3778, nullptr},
    {0x5D, 521, 5, 257, nullptr},
    {0x5F, 521, 5, 257, nullptr},
    {0x60, 521, 5, 257, nullptr},
    {0x5A, 297, 5, 145, "Micro Tune Scale"},
    {0x50, 134609, 5, 0, "All Data"},
};

}  // namespace

const GFSysExKindInfo* GFSysExKindTable(int kind)
{
  return (kind >= 0 && kind < kGFSysExKindCount) ? &kKinds[kind] : nullptr;
}

int GFSysExKindOf(const uint8_t* m, size_t available)
{
  if (!m || available < kGFSysExMinSize) return -1;
  if (m[0] != 0xF0 || m[1] != kGFSysExManufacturer || (m[2] & 0xF0) != 0x30 || m[3] != kGFSysExModel) return -1;
  for (int k = 0; k < kGFSysExKindCount; ++k)
    if (kKinds[k].function == m[4]) return k;
  return -1;
}

bool GFSysExChecksumOk(const uint8_t* bytes, size_t count, uint8_t checksum)
{
  unsigned sum = 0;
  for (size_t i = 0; i < count; ++i) sum += bytes[i];
  return (sum & 127u) == checksum;
}

bool GFSysExValidate(const uint8_t* m, size_t available, size_t* size)
{
  const int kind = GFSysExKindOf(m, available);
  const GFSysExKindInfo* info = GFSysExKindTable(kind);
  *size = info ? info->size : 0;
  if (!info || available < info->size) return false;
  const size_t n = info->size;
  if (m[n - 1] != 0xF7) return false;
  return GFSysExChecksumOk(m + info->header, n - 2 - info->header, m[n - 2]);
}

bool GFSysExUnpackNibbles(const uint8_t* nibbles, uint8_t* out, size_t count)
{
  if (nibbles[2 * count + 1] != 0xF7) return false;
  if (!GFSysExChecksumOk(nibbles, 2 * count, nibbles[2 * count])) return false;
  GFSysExJoinNibbles(nibbles, out, count);
  return true;
}

void GFSysExJoinNibbles(const uint8_t* nibbles, uint8_t* out, size_t count)
{
  for (size_t i = 0; i < count; ++i)
    out[i] = static_cast<uint8_t>((nibbles[2 * i] & 0x0F) | ((nibbles[2 * i + 1] & 0x0F) << 4));
}
