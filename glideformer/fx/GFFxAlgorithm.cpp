#include "glideformer/fx/GFFxAlgorithm.h"

#include <cstdio>

#include "paramvalues/ParamValues.h"
#include "glideformer/fx/GFFxMemory.h"
#include "glideformer/fx/GFFxTables.h"

namespace {

float BitsToFloat(uint32_t bits)
{
  float f;
  std::memcpy(&f, &bits, sizeof f);
  return f;
}

void LoadConstants(GFFxWorkBlock* block)
{
  const float values[18] = {0.0f,
                            1.0f,
                            -1.0f,
                            0.5f,
                            -0.5f,
                            2.0f,
                            -2.0f,
                            BitsToFloat(0x7FFFFFFFu),
                            BitsToFloat(0x80000000u),
                            0.01f,
                            2147483648.0f,
                            4.656612873077393e-10f,  // 2^-31
                            0.998046875f,
                            -0.998046875f,
                            kGFFxPoleScale,
                            kGFFxLineLimit,
                            -1.0f,
                            0.001953125f};
  for (int v = 0; v < 18; ++v)
    for (int lane = 0; lane < 4; ++lane) block->constants[v][lane] = values[v];
}

// Common-parameter ranges {min, max} by index 0..19; max < min marks an empty index.
struct Range {
  int min, max;
};
Range CommonRange(int index)
{
  if (index == kGFFxParamFootswitch) return {0, 1};
  if (index == kGFFxParamDryWet) return {0, 100};
  if (index >= 4 && index <= 18) {
    switch (index % 4) {
      case 0: return {0, 14};
      case 1: return {-15, 15};
      case 2: return {0, 127};
      default: break;
    }
  }
  return {1, 0};
}

const char* const kCommonNames[20] = {
    "",           "",           "(footswitch)", "Dry/Wet",     "Dry/Wet Src",
    "Dry/Wet Amt", "Dry/Wet Val", "",           "(DMod2 Src)", "(DMod2 Amt)",
    "(DMod2 Val)", "",           "(DMod3 Src)", "(DMod3 Amt)", "(DMod3 Val)",
    "",           "(DMod4 Src)", "(DMod4 Amt)", "(DMod4 Val)", ""};

}  // namespace

// ---------------------------------------------------------------------------
GFFxWorkBlock* GFFxAllocWorkBlock()
{
  void* p = GFFxAlloc(sizeof(GFFxWorkBlock), 16);
  if (!p) return nullptr;
  std::memset(p, 0, sizeof(GFFxWorkBlock));
  GFFxWorkBlock* block = static_cast<GFFxWorkBlock*>(p);
  LoadConstants(block);
  GFFxLoadCommonDefaults(block);
  return block;
}

void GFFxFreeWorkBlock(GFFxWorkBlock* block) { GFFxFree(block); }

void GFFxLoadCommonDefaults(GFFxWorkBlock* block)
{
  GFFxCommonState& c = block->common;
  c.rate = kGFFxRate;
  c.aux = 256;
  c.dryWet = 1.0f;
  c.footswitch = 0;
  c.inputGain[0] = c.inputGain[1] = 1.0f;
  c.spare[0] = c.spare[1] = 0;
  for (int k = 0; k < 4; ++k) {
    c.modSource[k] = 0;
    c.modAmount[k] = 0.5f;
    c.modValue[k] = 0.0f;
    c.modCurrent[k] = 0.0f;
    c.level[k] = 0.0f;
    c.levelCoef[k] = kGFFxCoef;
    c.levelInc[k] = 0.0f;
  }
}

// ---------------------------------------------------------------------------
CGFFxChangeQueue::~CGFFxChangeQueue() { Release(); }

void CGFFxChangeQueue::Release()
{
  GFFxFree(entries_);
  entries_ = nullptr;
  read_ = count_ = capacity_ = 0;
}

bool CGFFxChangeQueue::Init(int capacity)
{
  Release();
  if (capacity < 1) capacity = 1;
  entries_ = static_cast<GFFxTimedChange*>(GFFxAlloc(sizeof(GFFxTimedChange) * static_cast<size_t>(capacity), 16));
  if (!entries_) return false;
  capacity_ = capacity;
  return true;
}

void CGFFxChangeQueue::Apply(const GFFxTimedChange& c)
{
  std::memcpy(c.target, c.values, c.kind == 1 ? 16 : 4);
}

void CGFFxChangeQueue::Push(int time, void* target, int kind, const uint32_t* values)
{
  GFFxTimedChange c;
  c.time = time;
  c.kind = kind == 1 ? 1 : 0;
  c.target = target;
  std::memset(c.values, 0, sizeof c.values);
  std::memcpy(c.values, values, c.kind == 1 ? 16 : 4);
  if (time < 1 || !entries_) {
    Apply(c);
    return;
  }
  if (read_ > 0 && count_ == capacity_) {
    // Consumed entries at the front: reclaim their room.
    std::memmove(entries_, entries_ + read_, sizeof(GFFxTimedChange) * static_cast<size_t>(count_ - read_));
    count_ -= read_;
    read_ = 0;
  }
  if (count_ == capacity_) {
    // Full: the earliest change goes first, early rather than never.
    if (time <= entries_[read_].time) {
      Apply(c);
      return;
    }
    Apply(entries_[read_]);
    ++read_;
    std::memmove(entries_, entries_ + read_, sizeof(GFFxTimedChange) * static_cast<size_t>(count_ - read_));
    count_ -= read_;
    read_ = 0;
  }
  // Insert behind every pending entry of the same or an earlier time.
  int pos = count_;
  while (pos > read_ && entries_[pos - 1].time > time) --pos;
  if (pos < count_)
    std::memmove(entries_ + pos + 1, entries_ + pos, sizeof(GFFxTimedChange) * static_cast<size_t>(count_ - pos));
  entries_[pos] = c;
  ++count_;
}

void CGFFxChangeQueue::PushFloat(int time, float* target, float value)
{
  uint32_t v;
  std::memcpy(&v, &value, sizeof v);
  Push(time, target, 0, &v);
}

void CGFFxChangeQueue::PushInt(int time, int32_t* target, int32_t value)
{
  uint32_t v;
  std::memcpy(&v, &value, sizeof v);
  Push(time, target, 0, &v);
}

void CGFFxChangeQueue::ApplyAll()
{
  while (read_ < count_) Apply(entries_[read_++]);
}

void CGFFxChangeQueue::Rebase(int frames)
{
  const int pending = count_ - read_;
  if (read_ > 0 && pending > 0)
    std::memmove(entries_, entries_ + read_, sizeof(GFFxTimedChange) * static_cast<size_t>(pending));
  read_ = 0;
  count_ = pending;
  for (int i = 0; i < count_; ++i) entries_[i].time -= frames;
}

// ---------------------------------------------------------------------------
void* CGFFxAlgorithm::operator new(size_t size, const std::nothrow_t&) noexcept
{
  return GFFxAlloc(size, 16);
}
void CGFFxAlgorithm::operator delete(void* p) noexcept { GFFxFree(p); }
void CGFFxAlgorithm::operator delete(void* p, const std::nothrow_t&) noexcept { GFFxFree(p); }

CGFFxAlgorithm::CGFFxAlgorithm(GFFxWorkBlock* block, int queueCapacity)
{
  if (block) {
    block_ = block;
  } else {
    block_ = GFFxAllocWorkBlock();
    ownsBlock_ = block_ != nullptr;
  }
  queue_.Init(queueCapacity);
}

CGFFxAlgorithm::~CGFFxAlgorithm()
{
  if (ownsBlock_) GFFxFreeWorkBlock(block_);
}

void CGFFxAlgorithm::Run(GFFxForm form, bool adding, float** in, float** out, int frames, int pair)
{
  switch (form) {
    case GFFxForm::X87:
      adding ? Process(in, out, frames, pair) : ProcessReplacing(in, out, frames, pair);
      break;
    case GFFxForm::SSE:
      adding ? ProcessSSE(in, out, frames, pair) : ProcessReplacingSSE(in, out, frames, pair);
      break;
    case GFFxForm::SSE2:
      adding ? ProcessSSE2(in, out, frames, pair) : ProcessReplacingSSE2(in, out, frames, pair);
      break;
  }
}

int CGFFxAlgorithm::GetModSource(int k)
{
  if (k < 0 || k > 3) return 0;
  return Common().modSource[k];
}

float CGFFxAlgorithm::ValueToNormal(int index, int value)
{
  if (index < 0 || index >= kGFFxParamFirstOwn) return 0.0f;
  const Range r = CommonRange(index);
  if (r.max < r.min) return 0.0f;
  return GFNormalize(static_cast<float>(value), static_cast<float>(r.min), static_cast<float>(r.max));
}

int CGFFxAlgorithm::NormalToValue(int index, float x)
{
  if (index < 0 || index >= kGFFxParamFirstOwn) return 0;
  const Range r = CommonRange(index);
  if (r.max < r.min) return 0;
  return GFNormalToStep(x, r.max - r.min + 1, r.min);
}

void CGFFxAlgorithm::BeginFadeOut()
{
  SetParameter(kGFFxParamDryWet, 0.0f, 0);
  SetParameter(kGFFxParamDryWetVal, 0.0f, 0);
  fading_ = true;
}

bool CGFFxAlgorithm::IsFadedOut()
{
  // A NaN level counts as faded out, so a broken state never blocks a switch.
  return fading_ && !(WetLevel() > 0.01f);
}

bool CGFFxAlgorithm::IsFading() { return fading_; }

bool CGFFxAlgorithm::IsSilent() { return !(WetLevel() > 0.01f); }

float CGFFxAlgorithm::SetParameter(int index, float x, int time)
{
  GFFxCommonState& c = Common();
  if (index == kGFFxParamFootswitch) {
    c.footswitch = GFNormalToStep(x, 2, 0);
    return static_cast<float>(c.footswitch);
  }
  if (index == kGFFxParamDryWet) {
    const int v = GFNormalToStep(x, 101, 0);
    c.dryWet = static_cast<float>(v) / 100.0f;
    UpdateWetLevel(time);
    return c.dryWet;
  }
  if (index < 4 || index > 18 || index % 4 == 3) return 0.0f;
  const int k = (index - 4) / 4;
  switch (index % 4) {
    case 0: {  // source
      c.modSource[k] = GFNormalToStep(x, 15, 0);
      UpdateModValue(k);
      if (k == 0) UpdateWetLevel(time);
      return GFNormalize(static_cast<float>(c.modSource[k]), 0.0f, 14.0f);
    }
    case 1: {  // amount
      const int a = GFNormalToStep(x, 31, -15);
      c.modAmount[k] = static_cast<float>(a + 15) / 30.0f;
      if (k == 0) {
        amountScale0_ = GFFxAmountScale(a);
        UpdateWetLevel(time);
      }
      return c.modAmount[k];
    }
    default: {  // value
      c.modValue[k] = static_cast<float>(GFNormalToStep(x, 128, 0)) / 127.0f;
      UpdateModValue(k);
      if (k == 0) UpdateWetLevel(time);
      return c.modValue[k];
    }
  }
}

float CGFFxAlgorithm::GetParameter(int index)
{
  const GFFxCommonState& c = Common();
  if (index == kGFFxParamFootswitch) return static_cast<float>(c.footswitch);
  if (index == kGFFxParamDryWet) return c.dryWet;
  if (index < 4 || index > 18 || index % 4 == 3) return 0.0f;
  const int k = (index - 4) / 4;
  switch (index % 4) {
    case 0: return static_cast<float>(c.modSource[k]) / 14.0f;
    case 1: return c.modAmount[k];
    default: return c.modValue[k];
  }
}

float CGFFxAlgorithm::GetParameterDefault(int index)
{
  if (index == kGFFxParamDryWet) return 1.0f;
  if (index >= 4 && index <= 18 && index % 4 == 1) return 0.5f;
  return 0.0f;
}

void CGFFxAlgorithm::GetParameterLabel(int /*index*/, char* out) { out[0] = '\0'; }

void CGFFxAlgorithm::GetParameterDisplay(int index, char* out, float x)
{
  out[0] = '\0';
  if (index == kGFFxParamFootswitch) {
    std::snprintf(out, kGFFxTextSize, "%s", GFNormalToStep(x, 2, 0) == 1 ? "ON" : "OFF");
    return;
  }
  if (index == kGFFxParamDryWet) {
    const int v = GFNormalToStep(x, 101, 0);
    if (v == 0)
      std::snprintf(out, kGFFxTextSize, "DRY");
    else if (v == 100)
      std::snprintf(out, kGFFxTextSize, "WET");
    else
      std::snprintf(out, kGFFxTextSize, "%ld/%ld", static_cast<long>(100 - v), static_cast<long>(v));
    return;
  }
  if (index < 4 || index > 18 || index % 4 == 3) return;
  switch (index % 4) {
    case 0: std::snprintf(out, kGFFxTextSize, "%s", GFFxSourceName(GFNormalToStep(x, 15, 0))); break;
    case 1: GFFxFormatInt(GFNormalToStep(x, 31, -15), out); break;
    default: GFFxFormatInt(GFNormalToStep(x, 128, 0), out); break;
  }
}

void CGFFxAlgorithm::GetParameterName(int index, char* out)
{
  out[0] = '\0';
  if (index >= 0 && index < 20) std::snprintf(out, kGFFxTextSize, "%s", kCommonNames[index]);
}

float CGFFxAlgorithm::WetTarget() const
{
  const GFFxCommonState& c = Common();
  const float target = GFFxWetCurveAt(c.dryWet * 10.0f) + c.modCurrent[0] * kGFFxModScale * amountScale0_;
  return GFFxClip(target, 0.0f, kGFFxUpper);
}

void CGFFxAlgorithm::UpdateWetLevel(int time) { SetLevelTarget(0, WetTarget(), time); }

void CGFFxAlgorithm::UpdateModValue(int k)
{
  if (k < 0 || k > 3) return;
  GFFxCommonState& c = Common();
  c.modCurrent[k] = c.modSource[k] == 0 ? 0.0f : c.modValue[k];
}

void CGFFxAlgorithm::SetAuxValue(int value) { Common().aux = value; }

void CGFFxAlgorithm::Reset()
{
  queue_.ApplyAll();
  ClearQueue();
  for (int k = 0; k < 4; ++k) Common().level[k] = 0.0f;
}

void CGFFxAlgorithm::Activate() { fading_ = false; }

void CGFFxAlgorithm::ClearQueue() { queue_.Clear(); }

void CGFFxAlgorithm::AttachWorkBlock(GFFxWorkBlock* block)
{
  if (!block) return;
  if (block != block_) {
    // Pending changes point into the old block.
    ClearQueue();
    if (ownsBlock_) GFFxFreeWorkBlock(block_);
    ownsBlock_ = false;
  }
  block_ = block;
  GFFxLoadCommonDefaults(block_);
}

void CGFFxAlgorithm::FinishBlock()
{
  queue_.ApplyAll();
  ClearQueue();
}

void CGFFxAlgorithm::QueuePushVector(int time, float* target, const float values[4])
{
  uint32_t v[4];
  std::memcpy(v, values, sizeof v);
  queue_.Push(time, target, 1, v);
}

void CGFFxAlgorithm::SetLevelTarget(int k, float target, int time)
{
  GFFxCommonState& c = Common();
  QueuePushFloat(time, &c.levelInc[k], GFFxSmoothInc(c.levelCoef[k], target));
}

void CGFFxAlgorithm::UpdateInputLevel(int time)
{
  const GFFxCommonState& c = Common();
  float level = kGFFxUpper;
  if (c.modSource[2] != 0) {
    const int a = GFFxAmountStep(c, 2);
    const float scale = GFFxAmountScale(a);
    const float v = c.modCurrent[2];
    level = a > 0 ? kGFFxUpper + scale * kGFFxModScale * (v - 1.0f) : kGFFxUpper + scale * kGFFxModScale * v;
  }
  SetLevelTarget(2, level, time);
}
