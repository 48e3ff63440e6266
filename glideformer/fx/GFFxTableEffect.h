#pragma once
// Base of the effect types whose own parameters (20..) come from a per-type
// {min, max, default} table: the normalized values an instance keeps, the
// conversions and defaults answered from the table, the names, labels,
// reserved indices and modulation-slot names of the type's page texts, the
// defaults of the modulation slots a type listens to from the start; and the
// small stages the types share: the first-order shelf, the stereo delay
// frame, the wet level without the smoothers' bias, the footswitch bypass.
//
// A type derives CGFFxTableEffect<Type>, hands its table and page texts to
// the constructor and says in ApplyOwn what an own parameter drives (and in
// AfterCommon what it does when a common one changed).
#include <cstddef>
#include <cstdint>
#include <cstdio>

#include "glideformer/fx/GFFxAlgorithm.h"
#include "glideformer/fx/GFFxTables.h"
#include "paramvalues/ParamValues.h"

// {min, max, default} of an integer parameter.
struct GFFxRange {
  int32_t min, max, def;
};

// Frames per millisecond at the effect rate.
constexpr float kGFFxFramesPerMs = 31.25f;
// Delay in frames for a time in milliseconds: 1 + floor(31.25 * ms), so 0 ms
// still reads the frame written one frame earlier.
inline int32_t GFFxDelayFrames(int ms) { return 1 - static_cast<int32_t>(static_cast<float>(ms) * -kGFFxFramesPerMs); }
// Feedback gains that are scaled twice by the pole scale's size.
constexpr float kGFFxFeedbackScale = kGFFxPoleScale * kGFFxPoleScale;  // 0.9346961975097656

// Delay memory of the types that keep a state record of at most 100 words
// starts at word 208 of the work block; the others place it right behind
// their record, 16-byte aligned.
constexpr size_t kGFFxDelayMemoryOffset = (208 - 108) * 4;
constexpr size_t GFFxMemoryOffset(size_t stateSize) { return (stateSize + 15u) & ~static_cast<size_t>(15u); }

// ---------------------------------------------------------------------------
// One first-order shelf stage in the loops' form
// e = (x + zero * x') * gain + pole * e'. At 0 dB a stage is a plain gain of
// about one half, so a low and a high stage pass a quarter of their input.
struct GFFxShelfStage {
  float zero, pole, gain;
};
enum GFFxShelfSide : int { kGFFxLowShelf = 0, kGFFxHighShelf = 1 };
constexpr int kGFFxShelfCorner = 17;  // corner index of 1 kHz
// The stage at gain step dB (-12..12) and corner index `corner` (0..29).
GFFxShelfStage GFFxShelf(GFFxShelfSide side, int dB, int corner = kGFFxShelfCorner);

// A low and a high stage per channel, low first.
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
  // Channel ch's stage `side` at once.
  void SetStage(GFFxShelfSide side, int ch, const GFFxShelfStage& st)
  {
    zero[side][ch] = st.zero;
    pole[side][ch] = st.pole;
    gain[side][ch] = st.gain;
  }
  template <class Form>
  float Run(int ch, float x)
  {
    return Run<Form>(ch, x, x1[ch], y1[ch], y2[ch]);
  }
  // The same with channel ch's history held elsewhere (in registers through
  // a block; timed changes write only the coefficients).
  template <class Form>
  float Run(int ch, float x, float& x1h, float& y1h, float& y2h) const
  {
    const float y1Old = y1h;
    const float s1 = GFFxBias<Form>((x + zero[0][ch] * x1h) * gain[0][ch] + pole[0][ch] * y1Old);
    const float s2 = GFFxBias<Form>((s1 + zero[1][ch] * y1Old) * gain[1][ch] + pole[1][ch] * y2h);
    x1h = x;
    y1h = s1;
    y2h = s2;
    return s2;
  }
};

// One frame of a stereo delay line.
struct GFFxStereoFrame {
  float ch[2];
};
// The line lanes the left and the right tap read: their own, or crossed.
inline void GFFxRouteTaps(int32_t lane[2], bool crossed)
{
  lane[0] = crossed ? 1 : 0;
  lane[1] = crossed ? 0 : 1;
}

// ---------------------------------------------------------------------------
// Texts of the parameter pages.
void GFFxCopyText(char* out, const char* text);
// "DRY" at `dry`, "WET" at `wet`, else "%d/%d" of (wet - v, v - dry).
void GFFxFormatMix(int v, int dry, int wet, char* out);
// "DISABLE" / "ENABLE" of an on/off setting.
void GFFxFormatEnable(int v, char* out);
// A shelf or crossover corner index 0..29 (17 = 1 kHz) as its frequency:
// "%.1f" Hz below 1 kHz, "%.2fK" kHz from there.
void GFFxFormatCorner(int corner, char* out);

constexpr uint32_t GFFxBit(int index) { return 1u << index; }
inline bool GFFxInMask(uint32_t mask, int index) { return index >= 0 && index < 32 && ((mask >> index) & 1u); }
// Common parameters 3..6: the common Dry/Wet and its modulation slot.
constexpr uint32_t kGFFxCommonMixBits = GFFxBit(3) | GFFxBit(4) | GFFxBit(5) | GFFxBit(6);

// What a parameter page of a type shows; types that share names share one.
struct GFFxPageTexts {
  const char* const* names;   // own parameters 20.., one per range entry
  const char* const* labels;  // the same, "" for none
  const char* slots[3];       // modulation slots 1..3 named "%s Src", "%s Amt", "%s Value"; null keeps the common names
  uint32_t reserved;          // indices named "(Reserved)"
  uint32_t notApplicable;     // indices whose value shows as "N/A"
};

// Where a type has modulation slot 1, 2 or 3 listen to a source from the
// start: the slot's default source (0..14) and amount (-15..15).
struct GFFxSlotDefault {
  int32_t source, amount;
};

// ---------------------------------------------------------------------------
template <class Derived>
class CGFFxTableEffect : public CGFFxAlgorithmImpl<Derived> {
  using Base = CGFFxAlgorithm;

 public:
  static constexpr int kMaxOwn = kGFFxParamCount - kGFFxParamFirstOwn;

  // `ranges` and `texts` (and `slotDefaults`, three entries for slots 1..3,
  // or null) outlive the instance; `dryWetDefault` is in percent.
  CGFFxTableEffect(GFFxWorkBlock* block, int queueCapacity, const GFFxRange* ranges, int count,
                   const GFFxPageTexts& texts, float dryWetDefault = 100.0f,
                   const GFFxSlotDefault* slotDefaults = nullptr)
      : CGFFxAlgorithmImpl<Derived>(block, queueCapacity),
        ranges_(ranges),
        count_(count < 0 ? 0 : (count > kMaxOwn ? kMaxOwn : count)),
        texts_(texts),
        slotDefaults_(slotDefaults),
        dryWetDefault_(dryWetDefault)
  {
    for (int k = 0; k < kMaxOwn; ++k) values_[k] = k < count_ ? Normal(k, ranges_[k].def) : 0.0f;
  }

  // The common state loaded, the type places its state in the block and
  // loads what it keeps of its own parameters.
  void AttachWorkBlock(GFFxWorkBlock* block) override
  {
    Base::AttachWorkBlock(block);
    if (!this->block_) return;
    PlaceState();
    LoadTypeDefaults();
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
  // Common indices go to the base and then to AfterCommon; an own index is
  // quantized, kept and handed to ApplyOwn; any other index changes nothing
  // and answers what it was given.
  float SetParameter(int index, float x, int time) override
  {
    if (index < kGFFxParamFirstOwn) {
      const float r = Base::SetParameter(index, x, time);
      AfterCommon(index, time);
      return r;
    }
    if (!IsOwn(index)) return x;
    const int v = Step(index, x);
    float& kept = values_[index - kGFFxParamFirstOwn];
    kept = Normal(index - kGFFxParamFirstOwn, v);
    ApplyOwn(index, v, time);
    return kept;
  }
  float GetParameter(int index) override
  {
    if (index < kGFFxParamFirstOwn) return Base::GetParameter(index);
    return IsOwn(index) ? values_[index - kGFFxParamFirstOwn] : 0.0f;
  }
  float GetParameterDefault(int index) override
  {
    if (index == kGFFxParamDryWet) return dryWetDefault_ / 100.0f;
    if (slotDefaults_ && index >= 8 && index <= 18) {
      const GFFxSlotDefault& d = slotDefaults_[index / 4 - 2];
      if (index % 4 == 0) return GFNormalize(static_cast<float>(d.source), 0.0f, 15.0f);
      if (index % 4 == 1) return GFNormalize(static_cast<float>(d.amount), -15.0f, 15.0f);
    }
    if (index < kGFFxParamFirstOwn) return Base::GetParameterDefault(index);
    return IsOwn(index) ? Normal(index - kGFFxParamFirstOwn, DefaultStep(index)) : 0.0f;
  }

  void GetParameterName(int index, char* out) override
  {
    out[0] = '\0';
    if (GFFxInMask(texts_.reserved, index)) {
      GFFxCopyText(out, "(Reserved)");
    } else if (index >= 8 && index <= 18 && index % 4 != 3 && texts_.slots[index / 4 - 2]) {
      static const char* const kParts[3] = {"Src", "Amt", "Value"};
      std::snprintf(out, kGFFxTextSize, "%s %s", texts_.slots[index / 4 - 2], kParts[index % 4]);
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

 protected:
  // Points the type's state record (and the memory behind it) into the
  // attached block, with what goes with it (input gains, tap routes); the
  // constructor and Activate call it too.
  virtual void PlaceState() = 0;
  // What the type keeps of its own parameters beside the values, back to
  // the table's defaults.
  virtual void LoadTypeDefaults() {}
  // Own parameter `index` took the integer value v (already kept).
  virtual void ApplyOwn(int index, int v, int time) = 0;
  // Common parameter `index` was handled by the base.
  virtual void AfterCommon(int /*index*/, int /*time*/) {}
  // The value text of own parameter `index` at integer value v; "%7d"
  // unless the type shows it otherwise.
  virtual void DisplayOwn(int /*index*/, int v, char* out) { GFFxFormatInt(v, out); }

  bool IsOwn(int index) const { return index >= kGFFxParamFirstOwn && index < kGFFxParamFirstOwn + count_; }
  // The integer value of own parameter `index` from a normalized value.
  int Step(int index, float x) const
  {
    const GFFxRange& r = ranges_[index - kGFFxParamFirstOwn];
    return GFNormalToStep(x, r.max - r.min + 1, r.min);
  }
  int DefaultStep(int index) const { return ranges_[index - kGFFxParamFirstOwn].def; }
  // From ApplyOwn: the type ignores this parameter, which reads back as 0.
  void Ignore(int index) { values_[index - kGFFxParamFirstOwn] = 0.0f; }

  // Queues one stage (low or high) of an equalizer at gain step dB for the
  // first `channels` channels.
  void QueueShelf(GFFxShelfEq& eq, GFFxShelfSide side, int dB, int time, int channels = 2)
  {
    const GFFxShelfStage st = GFFxShelf(side, dB);
    for (int ch = 0; ch < channels; ++ch) {
      this->QueuePushFloat(time, &eq.zero[side][ch], st.zero);
      this->QueuePushFloat(time, &eq.pole[side][ch], st.pole);
      this->QueuePushFloat(time, &eq.gain[side][ch], st.gain);
    }
  }

  // Advances the first `count` smoothed levels one frame.
  static void SmoothLevels(GFFxCommonState& c, int count)
  {
    for (int k = 0; k < count; ++k) c.level[k] = GFFxSmooth(c.level[k], c.levelCoef[k], c.levelInc[k]);
  }
  // The same for the types whose levels move without the smoothers' bias
  // (level * coefficient + increment), the bias step taken per form.
  template <class Form>
  static void SmoothLevelsUnbiased(GFFxCommonState& c, int count)
  {
    for (int k = 0; k < count; ++k) c.level[k] = GFFxBias<Form>(c.level[k] * c.levelCoef[k] + c.levelInc[k]);
  }
  // The wet-level target of the base, queued for such a level.
  void QueueWetLevelUnbiased(int time)
  {
    GFFxCommonState& c = this->Common();
    this->QueuePushFloat(time, &c.levelInc[0], (1.0f - c.levelCoef[0]) * this->WetTarget());
  }

  // The "Footswitch" setting of the types that have one: ENABLE with the
  // footswitch released bypasses the effect through the common Dry/Wet,
  // otherwise the effect is fully in. An instance fading out keeps its
  // Dry/Wet at 0: the footswitch reaches fading instances too, and lifting
  // the wet level there would hold the type switch off as long as it stays.
  void ApplyFootswitchBypass(int enable, int time)
  {
    const bool bypass = (enable == 1 && this->Common().footswitch == 0) || this->IsFading();
    Base::SetParameter(kGFFxParamDryWet, bypass ? 0.0f : 1.0f, time);
  }

  // The state record at `offset` into the effect area, or memory behind it.
  template <class T>
  T* EffectArea(size_t offset) const
  {
    return reinterpret_cast<T*>(this->block_->effect + offset);
  }

 private:
  float Normal(int k, int v) const
  {
    return GFNormalize(static_cast<float>(v), static_cast<float>(ranges_[k].min), static_cast<float>(ranges_[k].max));
  }

  const GFFxRange* ranges_;
  int count_;
  const GFFxPageTexts& texts_;
  const GFFxSlotDefault* slotDefaults_;
  float dryWetDefault_;
  float values_[kMaxOwn];
};

// The six loops of a type whose Render is defined in its source file.
#define GFFX_INSTANTIATE_RENDER(Class)                                        \
  template void Class::Render<GFFxFormX87, true>(float**, float**, int, int);  \
  template void Class::Render<GFFxFormSSE, true>(float**, float**, int, int);  \
  template void Class::Render<GFFxFormSSE2, true>(float**, float**, int, int); \
  template void Class::Render<GFFxFormX87, false>(float**, float**, int, int); \
  template void Class::Render<GFFxFormSSE, false>(float**, float**, int, int); \
  template void Class::Render<GFFxFormSSE2, false>(float**, float**, int, int)
