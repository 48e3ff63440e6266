#include "glideformer/fx/GFFxExciterEq.h"

#include <cstdio>

#include "glideformer/numeric/GFNumeric.h"
#include "glideformer/fx/GFFxTables.h"

namespace {

struct Triple {
  int min, max, def;
};
constexpr Triple kRanges[CGFFxExciterEq::kOwnCount] = {
    {1, 11, 11},   // 20 Dry/Wet Mix
    {0, 100, 80},  // 21 Harmonic Density
    {1, 20, 1},    // 22 Hot Spot
    {0, 100, 50},  // 23 Stereo Width
    {0, 100, 25},  // 24 Delay
    {-12, 12, 1},  // 25 Low EQ
    {-12, 12, 1},  // 26 High EQ
};
const char* const kNames[CGFFxExciterEq::kOwnCount] = {
    "Dry/Wet Mix", "Harmonic Density", "Hot Spot", "Stereo Width", "Delay", "Low EQ", "High EQ"};

// The shelves use the 1 kHz corner only.
constexpr int kShelfCorner = 17;
constexpr float kPoleScale = -0.966796875f;

int OwnIndex(int index)
{
  const int k = index - kGFFxParamFirstOwn;
  return (k >= 0 && k < CGFFxExciterEq::kOwnCount) ? k : -1;
}

float Limit01(float v) { return v < 0.0f ? 0.0f : (v > kGFFxUpper ? kGFFxUpper : v); }

}  // namespace

CGFFxExciterEq::CGFFxExciterEq(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxAlgorithmImpl(block, queueCapacity)
{
  for (int k = 0; k < kOwnCount; ++k)
    values_[k] = GFNormalize(static_cast<float>(kRanges[k].def), static_cast<float>(kRanges[k].min),
                             static_cast<float>(kRanges[k].max));
  if (block_) PlaceState();
}

void CGFFxExciterEq::PlaceState()
{
  state_ = reinterpret_cast<GFFxExciterState*>(block_->effect);
  state_->history = reinterpret_cast<GFFxExciterHistory*>(block_->effect + kGFFxExciterHistoryOffset);
  state_->widener = reinterpret_cast<GFFxExciterWidener*>(block_->effect + kGFFxExciterWidenerOffset);
  Common().inputGain[0] = Common().inputGain[1] = 1.0f;
}

void CGFFxExciterEq::AttachWorkBlock(GFFxWorkBlock* block)
{
  CGFFxAlgorithm::AttachWorkBlock(block);
  if (block_) PlaceState();
}

void CGFFxExciterEq::Reset()
{
  CGFFxAlgorithm::Reset();
  std::memset(state_->history, 0, sizeof(GFFxExciterHistory) * kGFFxExciterHistorySize);
  std::memset(state_->widener, 0, sizeof(GFFxExciterWidener) * kGFFxExciterWidenerSize);
  for (float& v : state_->prev) v = 0.0f;
}

void CGFFxExciterEq::Activate()
{
  CGFFxAlgorithm::Activate();
  std::memset(static_cast<void*>(state_), 0, sizeof(GFFxExciterState));
  for (float& v : state_->outGain) v = 4.0f;
  PlaceState();
  Reset();
}

float CGFFxExciterEq::ValueToNormal(int index, int value)
{
  const int k = OwnIndex(index);
  if (index >= kGFFxParamFirstOwn && k < 0) return 0.0f;
  if (k < 0) return CGFFxAlgorithm::ValueToNormal(index, value);
  return GFNormalize(static_cast<float>(value), static_cast<float>(kRanges[k].min),
                     static_cast<float>(kRanges[k].max));
}

int CGFFxExciterEq::NormalToValue(int index, float x)
{
  const int k = OwnIndex(index);
  if (index >= kGFFxParamFirstOwn && k < 0) return 0;
  if (k < 0) return CGFFxAlgorithm::NormalToValue(index, x);
  return GFNormalToStep(x, kRanges[k].max - kRanges[k].min + 1, kRanges[k].min);
}

float CGFFxExciterEq::SetParameter(int index, float x, int time)
{
  const int k = OwnIndex(index);
  if (index < kGFFxParamFirstOwn) return CGFFxAlgorithm::SetParameter(index, x, time);
  if (k < 0) return 0.0f;
  const Triple& r = kRanges[k];
  const int v = GFNormalToStep(x, r.max - r.min + 1, r.min);
  values_[k] = GFNormalize(static_cast<float>(v), static_cast<float>(r.min), static_cast<float>(r.max));
  GFFxExciterState& s = *state_;
  switch (index) {
    case 20:
      QueuePushFloat(time, &s.mix[0], GFFxWetCurve[v - 1]);
      QueuePushFloat(time, &s.mix[1], GFFxWetCurve[v - 1]);
      break;
    case 21: {
      const float rho = Limit01(static_cast<float>(v) * 0.01f);
      for (float& d : s.density) QueuePushFloat(time, &d, rho);
      break;
    }
    case 22: QueuePushInt(time, &s.hotSpot, v); break;
    case 23: {
      const float w = Limit01(static_cast<float>(v) * 0.01f);
      QueuePushFloat(time, &s.width[0], -w);
      QueuePushFloat(time, &s.width[1], -w);
      break;
    }
    case 24: QueuePushInt(time, &s.delay, v); break;
    case 25:
    case 26: {
      float b, cc, d;
      const int stage = index - 25;  // 0 low, 1 high
      if (stage == 0)
        GFLowShelfCoefs(&b, &cc, &d, v, kShelfCorner);
      else
        GFHighShelfCoefs(&b, &cc, &d, v, kShelfCorner);
      float* gain = stage == 0 ? s.g1 : s.g2;
      for (int ch = 0; ch < 2; ++ch) {
        QueuePushFloat(time, &s.k[2 * stage + ch], cc);
        QueuePushFloat(time, &s.m[2 * stage + ch], b * kPoleScale);
        QueuePushFloat(time, &gain[ch], d + 1.0f);
      }
      break;
    }
    default: break;
  }
  return values_[k];
}

float CGFFxExciterEq::GetParameter(int index)
{
  if (index < kGFFxParamFirstOwn) return CGFFxAlgorithm::GetParameter(index);
  const int k = OwnIndex(index);
  return k < 0 ? 0.0f : values_[k];
}

float CGFFxExciterEq::GetParameterDefault(int index)
{
  if (index < kGFFxParamFirstOwn) return CGFFxAlgorithm::GetParameterDefault(index);
  const int k = OwnIndex(index);
  if (k < 0) return 0.0f;
  return GFNormalize(static_cast<float>(kRanges[k].def), static_cast<float>(kRanges[k].min),
                     static_cast<float>(kRanges[k].max));
}

void CGFFxExciterEq::GetParameterLabel(int index, char* out)
{
  out[0] = '\0';
  if (index == 25 || index == 26) std::snprintf(out, kGFFxTextSize, "dB");
}

void CGFFxExciterEq::GetParameterDisplay(int index, char* out, float x)
{
  if (index < kGFFxParamFirstOwn) {
    CGFFxAlgorithm::GetParameterDisplay(index, out, x);
    return;
  }
  out[0] = '\0';
  const int k = OwnIndex(index);
  if (k < 0) return;
  const int v = NormalToValue(index, x);
  if (index == 20) {
    if (v == 1)
      std::snprintf(out, kGFFxTextSize, "DRY");
    else if (v == 11)
      std::snprintf(out, kGFFxTextSize, "WET");
    else
      std::snprintf(out, kGFFxTextSize, "%d/%d", 11 - v, v - 1);
    return;
  }
  GFFxFormatInt(v, out);
}

void CGFFxExciterEq::GetParameterName(int index, char* out)
{
  // The type's own "Dry/Wet Mix" takes the place of the common mix in the
  // editor, so the common one reads as reserved.
  if (index >= 3 && index <= 6) {
    std::snprintf(out, kGFFxTextSize, "(Reserved)");
    return;
  }
  if (index < kGFFxParamFirstOwn) {
    CGFFxAlgorithm::GetParameterName(index, out);
    return;
  }
  out[0] = '\0';
  const int k = OwnIndex(index);
  if (k >= 0) std::snprintf(out, kGFFxTextSize, "%s", kNames[k]);
}
