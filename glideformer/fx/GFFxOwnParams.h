#pragma once
// What most effect types share about their own parameters (indices 20 on)
// and about how they present the common ones: a table of {name, label, min,
// max, default} rows, the quantized normalized values the instance keeps,
// the conversions, names, labels and displays. A type derives
// CGFFxTableEffect<Type> and supplies what its parameters drive.
#include <cstdint>
#include <cstdio>

#include "glideformer/fx/GFFxAlgorithm.h"
#include "glideformer/fx/GFFxTables.h"
#include "glideformer/numeric/GFNumeric.h"

struct GFFxParamSpec {
  const char* name;
  const char* label;
  int min, max, def;
};

// How a type shows the common parameters 0..19.
struct GFFxCommonView {
  // Bit i set: index i is named "(Reserved)" and shows "N/A" (it still acts
  // as the base makes it act).
  uint32_t reserved;
  // Non-null for modulation slot k: its Src, Amt and Val indices are named
  // "%s %s" of this text and "Src", "Amt" or "Value".
  const char* slotName[4];
};

// The common Dry/Wet (3) and its modulation slot 0 (4..6).
constexpr uint32_t kGFFxReserveDryWet = (1u << 3) | (1u << 4) | (1u << 5) | (1u << 6);

// "DRY" at lo, "WET" at hi, else "%d/%d" of (hi - v, v - lo).
void GFFxFormatMix(int v, int lo, int hi, char* out);
// "%s %s" of a modulation target's name and the slot index's suffix.
void GFFxFormatSlotName(const char* target, int index, char* out);

// The own-parameter table of one type and the values an instance keeps.
class CGFFxOwnParams {
 public:
  static constexpr int kMax = kGFFxParamCount - kGFFxParamFirstOwn;
  CGFFxOwnParams(const GFFxParamSpec* specs, int count);

  int Count() const { return count_; }
  // Own slot of a parameter index, or -1.
  int Own(int index) const
  {
    const int k = index - kGFFxParamFirstOwn;
    return (k >= 0 && k < count_) ? k : -1;
  }
  const GFFxParamSpec& Spec(int k) const { return specs_[k]; }
  float Normal(int k, int v) const;
  int Step(int k, float x) const;
  float Default(int k) const { return Normal(k, specs_[k].def); }
  // Quantizes x, keeps the normalized value and answers the integer value.
  int Store(int k, float x);
  float Value(int k) const { return values_[k]; }
  // Every value back to its default (the state a fresh instance has).
  void LoadDefaults();

 private:
  const GFFxParamSpec* specs_;
  int count_;
  float values_[kMax];
};

// The standard overrides of a table-driven type. Derived supplies
// ApplyOwn (what an own parameter drives) and may refine the others.
template <class Derived>
class CGFFxTableEffect : public CGFFxAlgorithmImpl<Derived> {
  using Base = CGFFxAlgorithm;

 public:
  CGFFxTableEffect(GFFxWorkBlock* block, int queueCapacity, const GFFxParamSpec* specs, int count,
                   const GFFxCommonView& view)
      : CGFFxAlgorithmImpl<Derived>(block, queueCapacity), own_(specs, count), view_(view)
  {
  }

  float ValueToNormal(int index, int value) override
  {
    if (index < kGFFxParamFirstOwn) return Base::ValueToNormal(index, value);
    const int k = own_.Own(index);
    return k < 0 ? 0.0f : own_.Normal(k, value);
  }
  int NormalToValue(int index, float x) override
  {
    if (index < kGFFxParamFirstOwn) return Base::NormalToValue(index, x);
    const int k = own_.Own(index);
    return k < 0 ? 0 : own_.Step(k, x);
  }
  float SetParameter(int index, float x, int time) override
  {
    if (index < kGFFxParamFirstOwn) {
      const float r = Base::SetParameter(index, x, time);
      AfterCommon(index, time);
      return r;
    }
    const int k = own_.Own(index);
    if (k < 0) return x;  // not a parameter of this type: nothing changes
    const int v = own_.Store(k, x);
    ApplyOwn(k, v, time);
    return own_.Value(k);
  }
  float GetParameter(int index) override
  {
    if (index < kGFFxParamFirstOwn) return Base::GetParameter(index);
    const int k = own_.Own(index);
    return k < 0 ? 0.0f : own_.Value(k);
  }
  float GetParameterDefault(int index) override
  {
    if (index < kGFFxParamFirstOwn) return CommonDefault(index);
    const int k = own_.Own(index);
    return k < 0 ? 0.0f : own_.Default(k);
  }
  void GetParameterLabel(int index, char* out) override
  {
    out[0] = '\0';
    const int k = own_.Own(index);
    if (k >= 0) std::snprintf(out, kGFFxTextSize, "%s", own_.Spec(k).label);
  }
  void GetParameterDisplay(int index, char* out, float x) override
  {
    out[0] = '\0';
    if (index >= 0 && index < kGFFxParamFirstOwn && (view_.reserved >> index) & 1u) {
      std::snprintf(out, kGFFxTextSize, "N/A");
      return;
    }
    if (index < kGFFxParamFirstOwn) {
      Base::GetParameterDisplay(index, out, x);
      return;
    }
    const int k = own_.Own(index);
    if (k >= 0) FormatOwn(k, own_.Step(k, x), out);
  }
  void GetParameterName(int index, char* out) override
  {
    out[0] = '\0';
    if (index < 0) return;
    if (index < kGFFxParamFirstOwn) {
      if ((view_.reserved >> index) & 1u) {
        std::snprintf(out, kGFFxTextSize, "(Reserved)");
        return;
      }
      const int slot = index >= 4 && index % 4 != 3 ? (index - 4) / 4 : -1;
      if (slot >= 0 && view_.slotName[slot]) {
        GFFxFormatSlotName(view_.slotName[slot], index, out);
        return;
      }
      Base::GetParameterName(index, out);
      return;
    }
    const int k = own_.Own(index);
    if (k >= 0) std::snprintf(out, kGFFxTextSize, "%s", own_.Spec(k).name);
  }

 protected:
  // An own parameter k (index 20 + k) took the integer value v.
  virtual void ApplyOwn(int k, int v, int time) = 0;
  // A common parameter was handled by the base.
  virtual void AfterCommon(int /*index*/, int /*time*/) {}
  virtual void FormatOwn(int /*k*/, int v, char* out) { GFFxFormatInt(v, out); }
  // Every type here keeps the common Dry/Wet fully wet by default.
  virtual float CommonDefault(int index)
  {
    return index == kGFFxParamDryWet ? 1.0f : Base::GetParameterDefault(index);
  }

  // The quantized amount of modulation slot k as a scale: steps -15..15,
  // moved one further from zero beyond 8, over 16 (so the ends give +-1).
  float SlotAmountScale(int k) const
  {
    int a = GFNormalToStep(this->Common().modAmount[k], 31, -15);
    if (a > 8) a += 1;
    if (a < -8) a -= 1;
    return static_cast<float>(a) * 0.0625f;
  }

  CGFFxOwnParams own_;
  GFFxCommonView view_;
};

// The six loops of a type whose Render is defined in its source file.
#define GFFX_INSTANTIATE_RENDER(Class)                                                   \
  template void Class::Render<GFFxFormX87, true>(float**, float**, int, int);           \
  template void Class::Render<GFFxFormSSE, true>(float**, float**, int, int);           \
  template void Class::Render<GFFxFormSSE2, true>(float**, float**, int, int);          \
  template void Class::Render<GFFxFormX87, false>(float**, float**, int, int);          \
  template void Class::Render<GFFxFormSSE, false>(float**, float**, int, int);          \
  template void Class::Render<GFFxFormSSE2, false>(float**, float**, int, int)
