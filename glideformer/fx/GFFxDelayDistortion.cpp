#include "glideformer/fx/GFFxDelayDistortion.h"

namespace {

static_assert(sizeof(GFFxDelayDistortionState) <= kGFFxDelayMemoryOffset);
static_assert(kGFFxDelayMemoryOffset + kGFFxDelayDistortionLine * sizeof(float) <= kGFFxEffectAreaBytes);

const GFFxRange kDelayDistortion[CGFFxDelayDistortion::kOwnCount] = {
    {1, 11, 5}, {0, 500, 250}, {-100, 100, 40}, {1, 111, 111}, {1, 100, 50}, {0, 100, 75}, {0, 100, 5}};
const GFFxRange kDelayOverdrive[CGFFxDelayDistortion::kOwnCount] = {
    {1, 11, 5}, {0, 500, 250}, {-100, 100, 40}, {1, 111, 50}, {1, 100, 90}, {0, 100, 0}, {0, 100, 15}};

const char* const kNames[CGFFxDelayDistortion::kOwnCount] = {
    "Dry/Wet Mix", "Delay Time", "Feedback", "Edge", "Hot Spot", "Resonance", "Level"};
const char* const kLabels[CGFFxDelayDistortion::kOwnCount] = {"", "mS", "", "", "", "", ""};
const GFFxPageTexts kTexts = {kNames, kLabels, {nullptr, nullptr, nullptr}, kGFFxCommonMixBits, kGFFxCommonMixBits};

}  // namespace

CGFFxDelayDistortion::CGFFxDelayDistortion(GFFxWorkBlock* block, int queueCapacity, const GFFxRange* params)
    : CGFFxTableEffect(block, queueCapacity, params, kOwnCount, kTexts)
{
  if (block_) PlaceState();
}

CGFFxDelayDistortion1::CGFFxDelayDistortion1(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxDelayDistortion(block, queueCapacity, kDelayDistortion)
{
}

CGFFxDelayDistortion2::CGFFxDelayDistortion2(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxDelayDistortion(block, queueCapacity, kDelayOverdrive)
{
}

// The common input gains scale the left input into the delay by 1 and the
// right one into the resonator by 2.
void CGFFxDelayDistortion::PlaceState()
{
  state_ = EffectArea<GFFxDelayDistortionState>(0);
  state_->memory = EffectArea<float>(kGFFxDelayMemoryOffset);
  Common().inputGain[0] = 1.0f;
  Common().inputGain[1] = 2.0f;
}

void CGFFxDelayDistortion::Reset()
{
  CGFFxAlgorithm::Reset();
  GFFxDelayDistortionState& s = *state_;
  std::memset(s.memory, 0, kGFFxDelayDistortionLine * sizeof(float));
  s.resIn = s.ap1 = s.ap2 = s.spare2 = 0.0f;
  s.lowpass = s.post = 0.0f;
}

void CGFFxDelayDistortion::Activate()
{
  CGFFxAlgorithm::Activate();
  std::memset(static_cast<void*>(state_), 0, sizeof(GFFxDelayDistortionState));
  state_->ceiling = kGFFxShapeCeiling;
  PlaceState();
  Reset();
}

void CGFFxDelayDistortion::ApplyOwn(int index, int v, int time)
{
  const float fv = static_cast<float>(v);
  GFFxDelayDistortionState& s = *state_;
  switch (index) {
    case kMix: QueuePushFloat(time, &s.delayWet, GFFxWetCurve[v - 1]); break;
    case kDelayTime: QueuePushInt(time, &s.delay, GFFxDelayFrames(v)); break;
    case kFeedback: QueuePushFloat(time, &s.feedback, -kGFFxPoleScale * GFFxLimitGain(fv * 0.01f)); break;
    case kEdge: QueuePushFloat(time, &s.drive, GFFxEdgeDrive(v)); break;
    case kHotSpot: {
      const float cf = GFFxClip(fv * 0.01f, 0.001953125f, kGFFxUpper) * 0.5f - 1.0f;
      QueuePushFloat(time, &s.coef, cf);
      QueuePushFloat(time, &s.coefFb, cf);
      break;
    }
    case kResonance: QueuePushFloat(time, &s.resonance, -GFFxLimitGain(fv * 0.01f)); break;
    case kLevel: QueuePushFloat(time, &s.level, GFFxLimitGain(fv * 0.01f)); break;
    default: break;
  }
}

void CGFFxDelayDistortion::DisplayOwn(int index, int v, char* out)
{
  if (index == kMix)
    GFFxFormatMix(v, 1, 11, out);
  else
    GFFxFormatInt(v, out);
}
