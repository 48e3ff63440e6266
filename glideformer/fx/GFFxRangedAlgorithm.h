#pragma once
// What the effects with a table of own parameters share: the {min, max,
// default} triples of parameters 20.., the stored normalized values, the
// conversions, getters and defaults answered from the table, the "(Reserved)"
// presentation of the common mix (3..6) in the types that bring their own,
// the names of the modulation slots an effect puts to use, and the small
// modulation arithmetic those slots share.
#include <cstdio>

#include "glideformer/fx/GFFxAlgorithm.h"
#include "glideformer/fx/GFFxTables.h"
#include "glideformer/numeric/GFNumeric.h"

struct GFFxRange {
  int32_t min, max, def;
};

constexpr float kGFFxWriteLimit = 0.9999980926513672f;  // 1 - 2^-19, upper limit of a line input
constexpr float kGFFxPoleScale = 0.966796875f;
constexpr float kGFFxPhaseScale = 1.0f / 8192.0f;
// Delay memory of the effects that have one starts at word 208 of the work
// block, behind a state record of at most 100 words.
constexpr size_t kGFFxDelayMemoryOffset = (208 - 108) * 4;

inline float GFFxLimitGain(float v) { return GFFxClip(v, -kGFFxUpper, kGFFxUpper); }

// Amount step -15..15 of modulation slot k, and its widening: 9..15 act as
// 10..16 and -9..-15 as -10..-16, so the ends reach +-1.0 after * 0.0625.
inline int GFFxAmountStep(const GFFxCommonState& c, int k) { return GFNormalToStep(c.modAmount[k], 31, -15); }
inline int GFFxWidenAmount(int a) { return a > 8 ? a + 1 : (a < -8 ? a - 1 : a); }
// a' * 0.0625 * (0.9921875 * m): what slot k adds to the target it drives.
inline float GFFxModOffset(const GFFxCommonState& c, int k)
{
  return static_cast<float>(GFFxWidenAmount(GFFxAmountStep(c, k))) * 0.0625f * (kGFFxModScale * c.modCurrent[k]);
}

// One first-order 1 kHz shelf stage in the loops' form
// e = (x + zero * x1) * gain + pole * e1; each stage carries a gain of one half.
struct GFFxShelfStage {
  float zero, pole, gain;
};
inline GFFxShelfStage GFFxShelf(bool low, int dB)
{
  constexpr int kCorner = 17;  // 1 kHz
  float b, c, d;
  if (low)
    GFLowShelfCoefs(&b, &c, &d, dB, kCorner);
  else
    GFHighShelfCoefs(&b, &c, &d, dB, kCorner);
  return {c, b * -kGFFxPoleScale, d + 1.0f};
}

// Defaults of modulation slots 1 and 2 (indices 8, 9, 12, 13) from a type's
// tables, indexed by slot: sources normalized by 15, amounts on their range.
// Other indices answer `otherwise`.
inline float GFFxModSlotDefault(int index, const int32_t* sources, const GFFxRange* amounts, float otherwise)
{
  if (index == 8 || index == 12) return GFNormalize(static_cast<float>(sources[index / 4 - 1]), 0.0f, 15.0f);
  if (index == 9 || index == 13) {
    const GFFxRange& r = amounts[index / 4 - 1];
    return GFNormalize(static_cast<float>(r.def), static_cast<float>(r.min), static_cast<float>(r.max));
  }
  return otherwise;
}

// One LFO read on the 20-bit phase convention, with the fraction scale the
// effect keeps in its state.
inline float GFFxLfoAt(const float* table, uint32_t index, float fraction)
{
  return table[index] + (table[index + 1] - table[index]) * fraction;
}

// "DRY" at lo, "WET" at hi, else "%d/%d" of (hi - v, v - lo).
inline void GFFxFormatMix(int v, int lo, int hi, char* out)
{
  if (v <= lo)
    std::snprintf(out, kGFFxTextSize, "DRY");
  else if (v >= hi)
    std::snprintf(out, kGFFxTextSize, "WET");
  else
    std::snprintf(out, kGFFxTextSize, "%d/%d", hi - v, v - lo);
}

// Derived provides, for its own parameters k = index - 20:
//   static const char* OwnName(int k); static const char* OwnLabel(int k);
//   void OwnDisplay(int k, int value, char* out);
// and may hide ModTargetName(slot) (the name its modulation slot 1..3 drives,
// null for the base's name) and CommonDefault(index) (defaults below 20).
template <class Derived>
class CGFFxRangedAlgorithm : public CGFFxAlgorithmImpl<Derived> {
  using Base = CGFFxAlgorithmImpl<Derived>;

 public:
  static constexpr int kMaxOwn = kGFFxParamCount - kGFFxParamFirstOwn;

  float ValueToNormal(int index, int value) override
  {
    if (index < kGFFxParamFirstOwn) return Base::ValueToNormal(index, value);
    const int k = OwnSlot(index);
    return k < 0 ? 0.0f : Normal(k, value);
  }

  int NormalToValue(int index, float x) override
  {
    if (index < kGFFxParamFirstOwn) return Base::NormalToValue(index, x);
    const int k = OwnSlot(index);
    return k < 0 ? 0 : Step(k, x);
  }

  float GetParameter(int index) override
  {
    if (index < kGFFxParamFirstOwn) return Base::GetParameter(index);
    const int k = OwnSlot(index);
    return k < 0 ? 0.0f : values_[k];
  }

  float GetParameterDefault(int index) override
  {
    if (index < kGFFxParamFirstOwn) return static_cast<Derived*>(this)->CommonDefault(index);
    const int k = OwnSlot(index);
    return k < 0 ? 0.0f : Normal(k, ranges_[k].def);
  }

  void GetParameterLabel(int index, char* out) override
  {
    out[0] = '\0';
    const int k = OwnSlot(index);
    if (k >= 0) std::snprintf(out, kGFFxTextSize, "%s", Derived::OwnLabel(k));
  }

  void GetParameterDisplay(int index, char* out, float x) override
  {
    if (IsReserved(index)) {
      std::snprintf(out, kGFFxTextSize, "N/A");
      return;
    }
    if (index < kGFFxParamFirstOwn) {
      Base::GetParameterDisplay(index, out, x);
      return;
    }
    out[0] = '\0';
    const int k = OwnSlot(index);
    if (k >= 0) static_cast<Derived*>(this)->OwnDisplay(k, Step(k, x), out);
  }

  void GetParameterName(int index, char* out) override
  {
    out[0] = '\0';
    if (IsReserved(index)) {
      std::snprintf(out, kGFFxTextSize, "(Reserved)");
      return;
    }
    if (index < kGFFxParamFirstOwn) {
      const char* target = index >= 8 && index % 4 != 3 ? Derived::ModTargetName(index / 4 - 1) : nullptr;
      if (target) {
        static const char* const kSuffix[3] = {"Src", "Amt", "Value"};
        std::snprintf(out, kGFFxTextSize, "%s %s", target, kSuffix[index % 4]);
      } else {
        Base::GetParameterName(index, out);
      }
      return;
    }
    const int k = OwnSlot(index);
    if (k >= 0) std::snprintf(out, kGFFxTextSize, "%s", Derived::OwnName(k));
  }

  // Hidden by the effects that put modulation slots to their own use.
  static const char* ModTargetName(int /*slot*/) { return nullptr; }
  float CommonDefault(int index) { return Base::GetParameterDefault(index); }

 protected:
  CGFFxRangedAlgorithm(GFFxWorkBlock* block, int queueCapacity, const GFFxRange* ranges, int count)
      : Base(block, queueCapacity), ranges_(ranges), ownCount_(count)
  {
    for (int k = 0; k < kMaxOwn; ++k) values_[k] = k < count ? Normal(k, ranges[k].def) : 0.0f;
  }

  static bool IsReserved(int index) { return index >= kGFFxParamDryWet && index <= kGFFxParamDryWetVal; }
  int OwnSlot(int index) const
  {
    const int k = index - kGFFxParamFirstOwn;
    return (k >= 0 && k < ownCount_) ? k : -1;
  }
  int Step(int k, float x) const { return GFNormalToStep(x, ranges_[k].max - ranges_[k].min + 1, ranges_[k].min); }
  float Normal(int k, int v) const
  {
    return GFNormalize(static_cast<float>(v), static_cast<float>(ranges_[k].min), static_cast<float>(ranges_[k].max));
  }
  // Quantizes x to parameter k's grid, stores the normalized value and
  // answers the integer value.
  int StoreOwn(int k, float x)
  {
    const int v = Step(k, x);
    values_[k] = Normal(k, v);
    return v;
  }
  const GFFxRange& Range(int k) const { return ranges_[k]; }

  // The wet-level target of the base, queued without the +0.01 bias, for
  // the loops that smooth as level * coefficient + increment.
  void QueueUnbiasedWetLevel(int time)
  {
    GFFxCommonState& c = this->Common();
    const float x = c.dryWet * 10.0f;
    int i = static_cast<int>(x);
    if (i < 0) i = 0;
    if (i > 10) i = 10;
    float wet = GFFxWetCurve[i] + (GFFxWetCurve[i + 1] - GFFxWetCurve[i]) * (x - static_cast<float>(i));
    wet = GFFxClip(wet + c.modCurrent[0] * kGFFxModScale * this->amountScale0_, 0.0f, kGFFxUpper);
    this->QueuePushFloat(time, &c.levelInc[0], (1.0f - c.levelCoef[0]) * wet);
  }
  // The "Footswitch" setting of the types that have one: ENABLE with the
  // footswitch released bypasses the effect through the common Dry/Wet,
  // otherwise the effect is fully in. An instance fading out keeps its
  // Dry/Wet at 0: the footswitch reaches fading instances too, and lifting
  // the wet level there would hold the type switch off as long as it stays.
  void ApplyFootswitchSetting(int enable, int time)
  {
    const bool bypass = (enable == 1 && this->Common().footswitch == 0) || this->IsFading();
    CGFFxAlgorithm::SetParameter(kGFFxParamDryWet, bypass ? 0.0f : 1.0f, time);
  }
  // Level k of the loops without the bias term; the bias step per form.
  template <class Form>
  static void SmoothUnbiased(GFFxCommonState& c, int k)
  {
    c.level[k] = GFFxBias<Form>(c.level[k] * c.levelCoef[k] + c.levelInc[k]);
  }

  float values_[kMaxOwn];

 private:
  const GFFxRange* ranges_;
  int ownCount_;
};
