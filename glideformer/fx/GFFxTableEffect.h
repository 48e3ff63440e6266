#pragma once
// What the delay, chorus and flanger families share: own parameters 20.. read
// from a per-type {min, max, default} table and kept as normalized values,
// the two-stage shelving equalizer at the 1 kHz corner, a stereo delay-line
// frame, and the texts their parameter pages show.
#include <cstddef>
#include <cstdint>

#include "glideformer/fx/GFFxAlgorithm.h"
#include "glideformer/fx/GFFxTables.h"
#include "glideformer/numeric/GFNumeric.h"

struct GFFxRange {
  int min, max, def;
};

// Largest value a delay line stores: 1 - 2^-19, so a full-scale line stays
// below 1.0 however much it is fed back.
constexpr float kGFFxLineLimit = 0.9999980926513672f;
// Poles of the equalizers and crossovers are scaled by this.
constexpr float kGFFxPoleScale = -0.966796875f;
// Feedback gains of several lines are scaled twice by the pole scale's size.
constexpr float kGFFxFeedbackScale = 0.9346961975097656f;  // 0.966796875^2
// Frames per millisecond at the effect rate.
constexpr float kGFFxFramesPerMs = 31.25f;

// Delay in frames for a time in milliseconds: 1 + floor(31.25 * ms), so 0 ms
// still reads the frame written one frame earlier.
inline int32_t GFFxDelayFrames(int ms) { return 1 - static_cast<int32_t>(static_cast<float>(ms) * -kGFFxFramesPerMs); }

// Modulation amount step -15..15 of a normalized amount (a + 15) / 30.
inline int GFFxAmountStep(float amount) { return GFNormalToStep(amount, 31, -15); }
// The amount widened so that the ends reach +-16: 9 acts as 10, -9 as -10.
inline int GFFxWidenAmount(int a) { return a > 8 ? a + 1 : (a < -8 ? a - 1 : a); }

// Wet-curve point interpolated at step * 0.1 (step 0..100).
float GFFxCurveAt(int step);

// One frame of a stereo delay line.
struct GFFxStereoFrame {
  float ch[2];
};

// Two first-order shelving stages per channel, low then high, each
// y = (x + zero * x') * gain + pole * y'. At 0 dB either stage is a plain gain
// of about 0.5, so the pair passes a quarter of its input.
struct GFFxShelfEq {
  float zero[2][2];  // [stage][channel], stage 0 low, 1 high
  float pole[2][2];
  float gain[2][2];
  float x1[2];  // previous input
  float y1[2];  // previous low-stage output
  float y2[2];  // previous high-stage output

  void ClearHistory()
  {
    for (int ch = 0; ch < 2; ++ch) x1[ch] = y1[ch] = y2[ch] = 0.0f;
  }
  template <class Form>
  float Run(int ch, float x)
  {
    const float y1Old = y1[ch];
    const float s1 = GFFxBias<Form>((x + zero[0][ch] * x1[ch]) * gain[0][ch] + pole[0][ch] * y1Old);
    const float s2 = GFFxBias<Form>((s1 + zero[1][ch] * y1Old) * gain[1][ch] + pole[1][ch] * y2[ch]);
    x1[ch] = x;
    y1[ch] = s1;
    y2[ch] = s2;
    return s2;
  }
};

// Texts of the parameter pages.
void GFFxCopyText(char* out, const char* text);
// "DRY" at `dry`, "WET" at `wet`, else "%d/%d" of (wet - v, v - dry).
void GFFxFormatMix(int v, int dry, int wet, char* out);
// "%s %s" of a modulation slot's name and "Src", "Amt" or "Value" for the
// slot's index 4k, 4k + 1 or 4k + 2.
void GFFxSlotName(const char* slot, int index, char* out);
// "DISABLE" / "ENABLE" of an on/off setting.
void GFFxFormatEnable(int v, char* out);
inline bool GFFxInMask(uint32_t mask, int index) { return index >= 0 && index < 32 && ((mask >> index) & 1u); }
constexpr uint32_t GFFxBit(int index) { return 1u << index; }
// Common parameters 3..6 (the common Dry/Wet and its slot).
constexpr uint32_t kGFFxCommonMixBits = GFFxBit(3) | GFFxBit(4) | GFFxBit(5) | GFFxBit(6);

// What a parameter page of one of these effects shows.
struct GFFxPageTexts {
  const char* const* names;   // own parameters 20.., one per range entry
  const char* const* labels;  // the same, "" for none
  const char* slots[3];       // modulation slots 1..3 named "%s Src" etc.; null keeps the common names
  uint32_t reserved;          // indices named "(Reserved)"
  uint32_t notApplicable;     // indices whose value shows as "N/A"
};

// Base of the table-driven effects. Derived provides Render<Form, Adding> as
// every algorithm does; the per-type class hands in its range table, its
// page texts and the default of the common Dry/Wet in percent.
template <class Derived>
class CGFFxTableEffect : public CGFFxAlgorithmImpl<Derived> {
  using Base = CGFFxAlgorithm;

 public:
  CGFFxTableEffect(GFFxWorkBlock* block, int queueCapacity, const GFFxRange* ranges, int count,
                   const GFFxPageTexts& texts, float dryWetDefault)
      : CGFFxAlgorithmImpl<Derived>(block, queueCapacity),
        ranges_(ranges),
        count_(count),
        texts_(texts),
        dryWetDefault_(dryWetDefault)
  {
    for (int k = 0; k < count_; ++k) values_[k] = Normal(k, ranges_[k].def);
  }

  float ValueToNormal(int index, int value) override
  {
    if (index < kGFFxParamFirstOwn) return Base::ValueToNormal(index, value);
    return IsOwn(index) ? Normal(index - kGFFxParamFirstOwn, value) : 0.0f;
  }
  int NormalToValue(int index, float x) override
  {
    if (index < kGFFxParamFirstOwn) return Base::NormalToValue(index, x);
    return IsOwn(index) ? Step(index, x) : 0;
  }
  float GetParameter(int index) override
  {
    if (index < kGFFxParamFirstOwn) return Base::GetParameter(index);
    return IsOwn(index) ? values_[index - kGFFxParamFirstOwn] : 0.0f;
  }
  float GetParameterDefault(int index) override
  {
    if (index == kGFFxParamDryWet) return dryWetDefault_ / 100.0f;
    if (index < kGFFxParamFirstOwn) return Base::GetParameterDefault(index);
    return IsOwn(index) ? Normal(index - kGFFxParamFirstOwn, OwnRange(index).def) : 0.0f;
  }

  void GetParameterName(int index, char* out) override
  {
    out[0] = '\0';
    if (GFFxInMask(texts_.reserved, index)) {
      GFFxCopyText(out, "(Reserved)");
    } else if (index >= 8 && index <= 18 && index % 4 != 3 && texts_.slots[(index - 8) / 4]) {
      GFFxSlotName(texts_.slots[(index - 8) / 4], index, out);
    } else if (index < kGFFxParamFirstOwn) {
      Base::GetParameterName(index, out);
    } else if (IsOwn(index)) {
      GFFxCopyText(out, texts_.names[index - kGFFxParamFirstOwn]);
    }
  }
  void GetParameterLabel(int index, char* out) override
  {
    out[0] = '\0';
    if (index < kGFFxParamFirstOwn)
      Base::GetParameterLabel(index, out);
    else if (IsOwn(index))
      GFFxCopyText(out, texts_.labels[index - kGFFxParamFirstOwn]);
  }
  void GetParameterDisplay(int index, char* out, float x) override
  {
    out[0] = '\0';
    if (GFFxInMask(texts_.notApplicable, index))
      GFFxCopyText(out, "N/A");
    else if (index < kGFFxParamFirstOwn)
      Base::GetParameterDisplay(index, out, x);
    else if (IsOwn(index))
      DisplayOwn(index, Step(index, x), out);
  }

  int OwnCount() const { return count_; }

 protected:
  // The value text of own parameter `index` at integer value v; "%7d"
  // unless the effect shows it otherwise.
  virtual void DisplayOwn(int /*index*/, int v, char* out) { GFFxFormatInt(v, out); }

  bool IsOwn(int index) const { return index >= kGFFxParamFirstOwn && index < kGFFxParamFirstOwn + count_; }
  const GFFxRange& OwnRange(int index) const { return ranges_[index - kGFFxParamFirstOwn]; }
  // The integer value of an own parameter from its normalized value.
  int Step(int index, float x) const
  {
    const GFFxRange& r = OwnRange(index);
    return GFNormalToStep(x, r.max - r.min + 1, r.min);
  }
  int DefaultStep(int index) const { return OwnRange(index).def; }
  // Stores the quantized value of an own parameter and answers it normalized.
  float Store(int index, int v)
  {
    const float x = Normal(index - kGFFxParamFirstOwn, v);
    values_[index - kGFFxParamFirstOwn] = x;
    return x;
  }
  // A parameter that is ignored: it reads back as 0.
  float StoreZero(int index)
  {
    values_[index - kGFFxParamFirstOwn] = 0.0f;
    return 0.0f;
  }
  // Queues the coefficients of one shelving stage (0 low, 1 high) for the
  // given channels from a gain step -12..12.
  void QueueShelf(GFFxShelfEq& eq, int stage, int gainStep, int time, int channels = 2)
  {
    float b, c, d;
    if (stage == 0)
      GFLowShelfCoefs(&b, &c, &d, gainStep, kShelfCorner);
    else
      GFHighShelfCoefs(&b, &c, &d, gainStep, kShelfCorner);
    for (int ch = 0; ch < channels; ++ch) {
      this->QueuePushFloat(time, &eq.zero[stage][ch], c);
      this->QueuePushFloat(time, &eq.pole[stage][ch], b * kGFFxPoleScale);
      this->QueuePushFloat(time, &eq.gain[stage][ch], d + 1.0f);
    }
  }
  // Advances the first `count` smoothed levels of the common state one frame.
  static void SmoothLevels(GFFxCommonState& c, int count)
  {
    for (int k = 0; k < count; ++k) c.level[k] = GFFxSmooth(c.level[k], c.levelCoef[k], c.levelInc[k]);
  }
  // The state record at the start of the effect area, and memory behind it.
  template <class T>
  T* EffectArea(size_t offset) const
  {
    return reinterpret_cast<T*>(this->block_->effect + offset);
  }

 private:
  static constexpr int kShelfCorner = 17;  // 1 kHz
  float Normal(int k, int v) const
  {
    return GFNormalize(static_cast<float>(v), static_cast<float>(ranges_[k].min), static_cast<float>(ranges_[k].max));
  }

  const GFFxRange* ranges_;
  int count_;
  const GFFxPageTexts& texts_;
  float dryWetDefault_;
  float values_[kGFFxParamCount - kGFFxParamFirstOwn];
};

// Offset of the delay memory behind a state record, 16-byte aligned.
constexpr size_t GFFxMemoryOffset(size_t stateSize) { return (stateSize + 15u) & ~static_cast<size_t>(15u); }
