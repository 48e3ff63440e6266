#include "glideformer/core/GFFxBlockCodec.h"

#include <cstring>

namespace {

struct Piece {
  uint8_t byte, hi, lo;  // area byte 0..7, bit range hi..lo
};
struct SlotDef {
  int8_t slot;
  int8_t param;
  bool isSigned;
  uint8_t width;
  uint8_t pieceCount;
  Piece pieces[3];
};
struct LayoutRow {
  int8_t firstType, lastType;
  uint8_t count;
  SlotDef slots[12];
};

#include "glideformer/core/GFFxLayouts.inc"

const LayoutRow* LayoutOfType(int type)
{
  for (const LayoutRow& r : kLayouts)
    if (type >= r.firstType && type <= r.lastType) return &r;
  return nullptr;
}

const LayoutRow* LayoutOfCode(int code) { return LayoutOfType(code - kGFFxCodeOffset); }

int32_t ReadSlot(const uint8_t* area, const SlotDef& d)
{
  uint32_t v = 0;
  int shift = 0;
  for (int i = 0; i < d.pieceCount; ++i) {
    const Piece& p = d.pieces[i];
    const int w = p.hi - p.lo + 1;
    const uint32_t bits = (area[p.byte] >> p.lo) & ((1u << w) - 1u);
    v |= bits << shift;
    shift += w;
  }
  if (d.isSigned && (v & (1u << (d.width - 1)))) return static_cast<int32_t>(v) - (1 << d.width);
  return static_cast<int32_t>(v);
}

void WriteSlot(uint8_t* area, const SlotDef& d, int32_t value)
{
  uint32_t v = static_cast<uint32_t>(value) & ((1u << d.width) - 1u);
  for (int i = 0; i < d.pieceCount; ++i) {
    const Piece& p = d.pieces[i];
    const int w = p.hi - p.lo + 1;
    const uint32_t mask = (1u << w) - 1u;
    area[p.byte] = static_cast<uint8_t>((area[p.byte] & ~(mask << p.lo)) | ((v & mask) << p.lo));
    v >>= w;
  }
}

void UnpackArea(const uint8_t* area, int code, int32_t* slots)
{
  for (int i = 0; i < kGFFxSlotCount; ++i) slots[i] = 0;
  const LayoutRow* row = LayoutOfCode(code);
  if (!row) return;
  for (int i = 0; i < row->count; ++i) slots[row->slots[i].slot] = ReadSlot(area, row->slots[i]);
}

void PackArea(uint8_t* area, int code, const int32_t* slots)
{
  const LayoutRow* row = LayoutOfCode(code);
  if (!row) return;
  for (int i = 0; i < row->count; ++i) WriteSlot(area, row->slots[i], slots[row->slots[i].slot]);
}

int32_t Amount5(unsigned low4, unsigned sign)
{
  const int32_t v = static_cast<int32_t>((low4 & 15u) | ((sign & 1u) << 4));
  return v >= 16 ? v - 32 : v;
}

}  // namespace

void GFUnpackFxBlock(const uint8_t* b, GFFxSettings* out)
{
  int32_t* w = out->w;
  w[kGFFxRouting] = b[0] >> 7;
  w[kGFFxFx1Code] = b[0] & 0x3F;
  w[kGFFxFx2Code] = b[1] & 0x3F;
  w[kGFFxEscape] = b[1] >> 7;
  w[kGFFxMix3Level] = b[2] & 15;
  w[kGFFxMix4Level] = b[2] >> 4;
  w[kGFFxMix3Source] = b[3] & 15;
  w[kGFFxMix4Source] = b[3] >> 4;
  w[kGFFxMix3Amount] = Amount5(b[4] & 15u, (b[0] >> 6) & 1u);
  w[kGFFxMix4Amount] = Amount5(b[4] >> 4, (b[1] >> 6) & 1u);
  if (w[kGFFxEscape]) {
    for (int e = 0; e < 2; ++e) {
      int32_t& code = w[e == 0 ? kGFFxFx1Code : kGFFxFx2Code];
      const int n = b[5 + 8 * e] & 15;
      if (code == 2 && n != 0) code = n + 49;
    }
  }
  // The two stereo vocoder-delay types exist only as effect 1 and take both
  // effects.
  if (w[kGFFxFx1Code] >= 56 || w[kGFFxFx2Code] >= 56) w[kGFFxFx2Code] = 2;
  UnpackArea(b + 5, w[kGFFxFx1Code], w + kGFFxFx1Slots);
  UnpackArea(b + 13, w[kGFFxFx2Code], w + kGFFxFx2Slots);
}

void GFPackFxBlock(const GFFxSettings* in, uint8_t* b)
{
  GFFxSettings c = *in;
  std::memset(b, 0, kGFFxBlockBytes);
  int32_t* w = c.w;
  w[kGFFxEscape] = 0;
  for (int e = 0; e < 2; ++e) {
    int32_t& code = w[e == 0 ? kGFFxFx1Code : kGFFxFx2Code];
    if (code > 49) {
      b[5 + 8 * e] = static_cast<uint8_t>((b[5 + 8 * e] & 0xF0) | ((code - 1) & 15));
      code = 2;
      w[kGFFxEscape] = 1;
    }
  }
  const auto sign = [](int32_t v) { return v < 0 ? 1u : 0u; };
  b[0] = static_cast<uint8_t>(((w[kGFFxRouting] & 1) << 7) | (sign(w[kGFFxMix3Amount]) << 6) | (w[kGFFxFx1Code] & 0x3F));
  b[1] = static_cast<uint8_t>(((w[kGFFxEscape] & 1) << 7) | (sign(w[kGFFxMix4Amount]) << 6) | (w[kGFFxFx2Code] & 0x3F));
  b[2] = static_cast<uint8_t>((w[kGFFxMix3Level] & 15) | ((w[kGFFxMix4Level] & 15) << 4));
  b[3] = static_cast<uint8_t>((w[kGFFxMix3Source] & 15) | ((w[kGFFxMix4Source] & 15) << 4));
  b[4] = static_cast<uint8_t>((w[kGFFxMix3Amount] & 15) | ((w[kGFFxMix4Amount] & 15) << 4));
  // Areas follow the codes the record holds, not the escaped copies.
  PackArea(b + 5, in->w[kGFFxFx1Code], in->w + kGFFxFx1Slots);
  PackArea(b + 13, in->w[kGFFxFx2Code], in->w + kGFFxFx2Slots);
}

int GFSlotParam(int type, int slot)
{
  if (type < 1 || type > 55 || slot < 0 || slot >= kGFFxSlotCount) return -1;
  const LayoutRow* row = LayoutOfType(type);
  if (!row) return -1;
  for (int i = 0; i < row->count; ++i)
    if (row->slots[i].slot == slot) return row->slots[i].param;
  return -1;
}
