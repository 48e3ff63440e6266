#pragma once
// Base of every effect algorithm: the interface through which the processor
// drives an effect, the common parameters (footswitch, Dry/Wet, four dynamic
// modulation slots), the smoothed wet level, the shared work block and the
// queue of changes timed into the next block.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>

#include "paramvalues/ParamValues.h"
#include "platform/fp_mode.h"

// ---------------------------------------------------------------------------
// Arithmetic forms. Each effect loop exists in three forms that compute the
// same arithmetic and differ only in how tiny values are kept out:
//  - X87: truncating rounding; inputs below 2^-31 are flushed in the input
//    buffer and kept values pass the +-0.01 bias step. On this target the
//    float arithmetic runs on the SSE unit, so truncation is set in MXCSR and
//    flush-to-zero stays off, as on the FPU it stands for.
//  - SSE: truncating rounding with flush-to-zero; inputs below 2^-23 are
//    flushed, the bias step is kept.
//  - SSE2: truncating rounding, flush-to-zero and denormals-are-zero; no
//    input flush and no bias step.
enum class GFFxForm : int { X87 = 0, SSE = 1, SSE2 = 2 };

struct GFFxFormX87 {
  static constexpr GFFxForm kForm = GFFxForm::X87;
  static constexpr bool kFlush = true;
  static constexpr uint32_t kFlushExponent = 96;  // |x| < 2^-31
  static constexpr bool kBias = true;
  static PlatFpMode Mode() { return PlatFpMode{PlatRounding::TowardZero, false, false}; }
};
struct GFFxFormSSE {
  static constexpr GFFxForm kForm = GFFxForm::SSE;
  static constexpr bool kFlush = true;
  static constexpr uint32_t kFlushExponent = 104;  // |x| < 2^-23
  static constexpr bool kBias = true;
  static PlatFpMode Mode() { return PlatFpMode{PlatRounding::TowardZero, true, false}; }
};
struct GFFxFormSSE2 {
  static constexpr GFFxForm kForm = GFFxForm::SSE2;
  static constexpr bool kFlush = false;
  static constexpr uint32_t kFlushExponent = 0;
  static constexpr bool kBias = false;
  static PlatFpMode Mode() { return PlatFpMode{PlatRounding::TowardZero, true, true}; }
};

// Whether x lies below the form's input threshold (its exponent below the
// form's flush exponent).
template <class Form>
inline bool GFFxBelowFlush(float x)
{
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return ((bits >> 23) & 0xFFu) < Form::kFlushExponent;
}
// Sets an input sample below the form's threshold to 0.0 in place and
// returns the (possibly flushed) value.
template <class Form>
inline float GFFxFlushInput(float* p)
{
  if constexpr (Form::kFlush) {
    if (GFFxBelowFlush<Form>(*p)) *p = 0.0f;
  }
  return *p;
}
// x, or 0 when it lies below the form's input threshold.
template <class Form>
inline float GFFxFlushValue(float x)
{
  return GFFxBelowFlush<Form>(x) ? 0.0f : x;
}

// x + b - b with b = 0.01 carrying the sign of x: drops whatever lies below
// the bias's last bit, so feedback paths never decay into denormals.
template <class Form>
inline float GFFxBias(float x)
{
  if constexpr (Form::kBias) {
    const float b = std::copysign(0.01f, x);
    return (x + b) - b;
  } else {
    return x;
  }
}

inline float GFFxClip(float x, float lo, float hi) { return x < lo ? lo : (x > hi ? hi : x); }

// ---------------------------------------------------------------------------
constexpr float kGFFxRate = 31250.0f;         // frames per second
constexpr float kGFFxCoef = 0.995f;           // smoothing coefficient of every level
constexpr float kGFFxBiasValue = 0.01f;       // anti-denormal bias of the smoothers
constexpr float kGFFxUpper = 0.998046875f;    // upper limit of levels and gains
constexpr float kGFFxModScale = 0.9921875f;   // scale of a modulation value
constexpr int kGFFxQueueCapacity = 8192;      // timed changes per instance and block
// Scale of the filters' poles and of many feedback gains. It is negative, as
// in the work block's constant vectors: a shelf's pole is b * kGFFxPoleScale,
// and the loops that scale by its size write -kGFFxPoleScale.
constexpr float kGFFxPoleScale = -0.966796875f;
// Largest value a delay line or a feedback loop stores: 1 - 2^-19, so a
// full-scale loop stays below 1.0 however much it is fed back.
constexpr float kGFFxLineLimit = 0.9999980926513672f;

// A gain held to +-0.998046875.
inline float GFFxLimitGain(float v) { return GFFxClip(v, -kGFFxUpper, kGFFxUpper); }

// A modulation amount step a (-15..15) as the scale it acts with: 9..15
// act as 10..16 and -9..-15 as -10..-16, over 16, so the ends reach +-1.0
// and +-8 gives +-0.5.
inline int GFFxWidenAmount(int a) { return a > 8 ? a + 1 : (a < -8 ? a - 1 : a); }
inline float GFFxAmountScale(int a) { return static_cast<float>(GFFxWidenAmount(a)) * 0.0625f; }

// Smoother step: level = coefficient * level + increment - bias.
inline float GFFxSmooth(float level, float coef, float inc)
{
  return level * coef + inc - kGFFxBiasValue;
}
// The increment that makes a smoother settle on target t.
inline float GFFxSmoothInc(float coef, float t) { return (1.0f - coef) * t + kGFFxBiasValue; }

// Common state of an effect, words 72..107 of its work block.
struct GFFxCommonState {
  float rate;             // 72
  int32_t aux;            // 73, written by SetAuxValue
  float dryWet;           // 74, normalized (value / 100)
  int32_t footswitch;     // 75, 0/1
  float inputGain[2];     // 76, 77; set to 1.0 by most effects
  int32_t spare[2];       // 78, 79
  int32_t modSource[4];   // 80..83, 0..14
  float modAmount[4];     // 84..87, (a + 15) / 30
  float modValue[4];      // 88..91, v / 127
  float modCurrent[4];    // 92..95, 0 while the slot's source is "NONE"
  float level[4];         // 96..99, smoothed levels; level 0 is the wet level
  float levelCoef[4];     // 100..103
  float levelInc[4];      // 104..107
};
static_assert(sizeof(GFFxCommonState) == 36 * 4);

// The amount step -15..15 of modulation slot k, its scale, and what the
// slot adds to the target it drives: scale * (0.9921875 * current value).
inline int GFFxAmountStep(const GFFxCommonState& c, int k) { return GFNormalToStep(c.modAmount[k], 31, -15); }
inline float GFFxSlotScale(const GFFxCommonState& c, int k) { return GFFxAmountScale(GFFxAmountStep(c, k)); }
inline float GFFxModOffset(const GFFxCommonState& c, int k)
{
  return GFFxSlotScale(c, k) * (kGFFxModScale * c.modCurrent[k]);
}

// Bytes left for an effect's own state and delay memory (from word 108).
constexpr size_t kGFFxEffectAreaBytes = 2u * 1024u * 1024u;

// One block per effect slot, shared by every instance of that slot; only the
// active instance touches it and activation re-initializes it.
struct alignas(16) GFFxWorkBlock {
  float constants[18][4];  // words 0..71: SIMD constants, four equal lanes each
  GFFxCommonState common;  // words 72..107
  alignas(16) unsigned char effect[kGFFxEffectAreaBytes];  // word 108 on
};
static_assert(offsetof(GFFxWorkBlock, common) == 72 * 4);
static_assert(offsetof(GFFxWorkBlock, effect) == 108 * 4);

// A work block with the constant vectors and the default common state loaded
// (effect area zeroed), or null when memory is short.
GFFxWorkBlock* GFFxAllocWorkBlock();
void GFFxFreeWorkBlock(GFFxWorkBlock* block);
void GFFxLoadCommonDefaults(GFFxWorkBlock* block);

// ---------------------------------------------------------------------------
// Timed change: write one word (kind 0) or four (kind 1) when the block
// reaches `time`.
struct GFFxTimedChange {
  int32_t time;
  int32_t kind;
  void* target;
  uint32_t values[4];
};
static_assert(sizeof(GFFxTimedChange) == 32 || sizeof(void*) != 8);

// Fixed-capacity queue of timed changes, kept in time order (a change pushed
// out of order is inserted behind the pending ones of the same or an earlier
// time). Nothing is ever dropped: a change into a full queue makes room by
// applying the earliest pending change early (or is applied at once when it
// is itself the earliest), and the owner applies what is left at the end of
// a block before emptying it.
class CGFFxChangeQueue {
 public:
  CGFFxChangeQueue() = default;
  ~CGFFxChangeQueue();
  CGFFxChangeQueue(const CGFFxChangeQueue&) = delete;
  CGFFxChangeQueue& operator=(const CGFFxChangeQueue&) = delete;

  bool Init(int capacity);  // false when memory is short
  bool IsReady() const { return entries_ != nullptr; }
  void Release();

  // Time below 1 writes at once.
  void Push(int time, void* target, int kind, const uint32_t* values);
  void PushFloat(int time, float* target, float value);
  void PushInt(int time, int32_t* target, int32_t value);
  // Applies the entries due at `frame` (time <= frame), in order.
  void Run(int frame)
  {
    while (read_ < count_ && entries_[read_].time <= frame) Apply(entries_[read_++]);
  }
  void ApplyAll();
  void Clear() { read_ = count_ = 0; }
  // After the first `frames` frames of a longer block: the pending entries
  // move to the front with their times made relative to the next chunk.
  void Rebase(int frames);

  int Pending() const { return count_ - read_; }
  // Time of the earliest pending change; `none` when nothing is pending.
  int NextTime(int none) const { return read_ < count_ ? entries_[read_].time : none; }
  int Capacity() const { return capacity_; }

 private:
  static void Apply(const GFFxTimedChange& c);
  GFFxTimedChange* entries_ = nullptr;
  int read_ = 0;
  int count_ = 0;
  int capacity_ = 0;
};

// ---------------------------------------------------------------------------
// Common parameter indices; an effect's own parameters start at 20 (at most
// 12 of them, the processor keeps 32 values per slot).
enum GFFxCommonParam : int {
  kGFFxParamFootswitch = 2,
  kGFFxParamDryWet = 3,
  kGFFxParamDryWetSrc = 4,
  kGFFxParamDryWetAmt = 5,
  kGFFxParamDryWetVal = 6,
  kGFFxParamFirstOwn = 20,
  kGFFxParamCount = 32,
};
// Whether `index` is one of modulation slot k's: Src 4 + 4k, Amt 5 + 4k or
// Val 6 + 4k.
constexpr bool GFFxIsSlotIndex(int index, int k) { return index >= 4 + 4 * k && index <= 6 + 4 * k; }

class CGFFxAlgorithm {
 public:
  // With a null block the instance allocates one of its own. Check IsValid():
  // when memory is short the instance is unusable and must be deleted.
  CGFFxAlgorithm(GFFxWorkBlock* block, int queueCapacity);
  virtual ~CGFFxAlgorithm();
  CGFFxAlgorithm(const CGFFxAlgorithm&) = delete;
  CGFFxAlgorithm& operator=(const CGFFxAlgorithm&) = delete;

  // Instances live in the section's counted heap; the nothrow form answers
  // null when memory is short.
  static void* operator new(size_t size, const std::nothrow_t&) noexcept;
  static void operator delete(void* p) noexcept;
  static void operator delete(void* p, const std::nothrow_t&) noexcept;
  static void* operator new(size_t size) = delete;

  bool IsValid() const { return block_ != nullptr && queue_.IsReady(); }

  // The channel arrays hold at least pair + 2 pointers; in[pair], in[pair+1]
  // are read and out[pair], out[pair+1] written (adding forms add into them,
  // replacing forms overwrite them). In and out may be the same arrays.
  virtual void Process(float** in, float** out, int frames, int pair) = 0;
  virtual void ProcessSSE(float** in, float** out, int frames, int pair) = 0;
  virtual void ProcessSSE2(float** in, float** out, int frames, int pair) = 0;
  virtual void ProcessReplacing(float** in, float** out, int frames, int pair) = 0;
  virtual void ProcessReplacingSSE(float** in, float** out, int frames, int pair) = 0;
  virtual void ProcessReplacingSSE2(float** in, float** out, int frames, int pair) = 0;
  // Dispatch by form (adding = false: replacing).
  void Run(GFFxForm form, bool adding, float** in, float** out, int frames, int pair);

  virtual int GetModSource(int k);
  virtual float ValueToNormal(int index, int value);
  virtual int NormalToValue(int index, float x);
  virtual void BeginFadeOut();
  virtual bool IsFadedOut();
  virtual bool IsFading();
  virtual bool IsSilent();
  virtual float SetParameter(int index, float x, int time);
  virtual float GetParameter(int index);
  virtual float GetParameterDefault(int index);
  virtual void GetParameterLabel(int index, char* out);
  virtual void GetParameterDisplay(int index, char* out, float x);
  virtual void GetParameterName(int index, char* out);
  virtual void UpdateWetLevel(int time);
  virtual void UpdateModValue(int k);
  virtual void SetAuxValue(int value);
  virtual void Reset();
  virtual void Activate();
  virtual void ClearQueue();
  virtual void AttachWorkBlock(GFFxWorkBlock* block);

  // End of a processed block: every change still pending (timed past the
  // block's last frame) is applied, then the queue is emptied.
  void FinishBlock();
  // Between two chunks of one long block.
  void RebaseQueue(int frames) { queue_.Rebase(frames); }

  GFFxWorkBlock* WorkBlock() const { return block_; }
  GFFxCommonState& Common() const { return block_->common; }
  float WetLevel() const { return block_->common.level[0]; }
  int PendingChanges() const { return queue_.Pending(); }

 protected:
  void QueuePushInt(int time, int32_t* target, int32_t value) { queue_.PushInt(time, target, value); }
  void QueuePushFloat(int time, float* target, float value) { queue_.PushFloat(time, target, value); }
  void QueuePushVector(int time, float* target, const float values[4]);
  void QueueRun(int frame) { queue_.Run(frame); }
  // For parts an effect is composed of that time their own words.
  CGFFxChangeQueue& ChangeQueue() { return queue_; }
  // Sets level k's target (as a timed change).
  void SetLevelTarget(int k, float target, int time);
  // Target of the wet level: the level curve at Dry/Wet, moved by slot 0,
  // held to 0..0.998046875.
  float WetTarget() const;
  // Input level of the delay effects, level 2, driven by modulation slot 2:
  // a positive amount opens the input as the source rises, a negative one
  // closes it; without a source the level is 0.998046875.
  void UpdateInputLevel(int time);

  float amountScale0_ = 0.0f;
  GFFxWorkBlock* block_ = nullptr;
  bool ownsBlock_ = false;
  bool fading_ = false;
  CGFFxChangeQueue queue_;
};

// Helper base that turns one templated loop into the six process operations:
// Derived provides
//   template <class Form, bool Adding>
//   void Render(float** in, float** out, int frames, int pair);
// which runs with the form's control state already set.
template <class Derived>
class CGFFxAlgorithmImpl : public CGFFxAlgorithm {
 public:
  using CGFFxAlgorithm::CGFFxAlgorithm;
  void Process(float** in, float** out, int frames, int pair) override
  {
    RunForm<GFFxFormX87, true>(in, out, frames, pair);
  }
  void ProcessSSE(float** in, float** out, int frames, int pair) override
  {
    RunForm<GFFxFormSSE, true>(in, out, frames, pair);
  }
  void ProcessSSE2(float** in, float** out, int frames, int pair) override
  {
    RunForm<GFFxFormSSE2, true>(in, out, frames, pair);
  }
  void ProcessReplacing(float** in, float** out, int frames, int pair) override
  {
    RunForm<GFFxFormX87, false>(in, out, frames, pair);
  }
  void ProcessReplacingSSE(float** in, float** out, int frames, int pair) override
  {
    RunForm<GFFxFormSSE, false>(in, out, frames, pair);
  }
  void ProcessReplacingSSE2(float** in, float** out, int frames, int pair) override
  {
    RunForm<GFFxFormSSE2, false>(in, out, frames, pair);
  }

 private:
  template <class Form, bool Adding>
  void RunForm(float** in, float** out, int frames, int pair)
  {
    if (frames <= 0) return;
    PlatFpModeGuard guard(Form::Mode());
    static_cast<Derived*>(this)->template Render<Form, Adding>(in, out, frames, pair);
  }
};

// Writes or adds one output sample.
template <bool Adding>
inline void GFFxStore(float* out, float v)
{
  if constexpr (Adding)
    *out += v;
  else
    *out = v;
}
