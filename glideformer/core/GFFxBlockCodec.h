#pragma once
// The 21-byte effect block of a performance (GFFxBlock) and its unpacked
// working form (GFFxSettings): routing, the two effect types, the Mix3/Mix4
// settings and 14 stored values ("slots") per effect in a layout that
// depends on the effect type. Stateless; touches only its arguments.
#include <cstdint>

constexpr int kGFFxSlotCount = 14;
constexpr int kGFFxWordCount = 38;
constexpr int kGFFxTypeCount = 56;    // effect types 0..55, 0 = "No Effect"
constexpr int kGFFxCodeOffset = 2;    // a type code is the type plus 2

// Word indices of GFFxSettings. Words 0..8 are the performance effect
// parameters 0..8 in this order.
enum GFFxWord : int {
  kGFFxRouting = 0,     // 0 parallel, 1 series
  kGFFxFx1Code = 1,     // effect 1 type + 2
  kGFFxFx2Code = 2,     // effect 2 type + 2
  kGFFxMix3Level = 3,
  kGFFxMix4Level = 4,
  kGFFxMix3Source = 5,
  kGFFxMix4Source = 6,
  kGFFxMix3Amount = 7,
  kGFFxMix4Amount = 8,
  kGFFxEscape = 9,      // 1 when a type code above 49 is held escaped
  kGFFxFx1Slots = 10,   // 10..23
  kGFFxFx2Slots = 24,   // 24..37
};

struct GFFxSettings {
  int32_t w[kGFFxWordCount];
  int32_t& slot(int effect, int i) { return w[(effect == 0 ? kGFFxFx1Slots : kGFFxFx2Slots) + i]; }
  int32_t slot(int effect, int i) const { return w[(effect == 0 ? kGFFxFx1Slots : kGFFxFx2Slots) + i]; }
  int32_t code(int effect) const { return w[effect == 0 ? kGFFxFx1Code : kGFFxFx2Code]; }
};
static_assert(sizeof(GFFxSettings) == 152);

constexpr int kGFFxBlockBytes = 21;
struct GFFxBlock {
  uint8_t b[kGFFxBlockBytes];
};
static_assert(sizeof(GFFxBlock) == 21);

void GFUnpackFxBlock(const uint8_t* block, GFFxSettings* out);
void GFPackFxBlock(const GFFxSettings* in, uint8_t* block);
inline void GFUnpackFxBlock(const GFFxBlock& block, GFFxSettings* out) { GFUnpackFxBlock(block.b, out); }
inline void GFPackFxBlock(const GFFxSettings* in, GFFxBlock& block) { GFPackFxBlock(in, block.b); }

// Effect parameter index that slot `slot` of effect type `type` feeds, or -1
// (type outside 1..55, slot outside 0..13, or a slot that is stored only).
int GFSlotParam(int type, int slot);
