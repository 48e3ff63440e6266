#include "glideformer/fx/GFFxDelayPhaser.h"

namespace {

static_assert(sizeof(GFFxDelayPhaserState) <= kGFFxDelayMemoryOffset);
static_assert(kGFFxDelayMemoryOffset + kGFFxDelayPhaserLine * sizeof(float) <= kGFFxEffectAreaBytes);

const GFFxRange kRanges[CGFFxDelayPhaser::kOwnCount] = {
    {1, 11, 5}, {0, 500, 250}, {-100, 100, 40}, {0, 100, 35}, {1, 100, 5}, {0, 100, 30}, {-100, 100, 70}};

const char* const kNames[CGFFxDelayPhaser::kOwnCount] = {
    "Dry/Wet Mix", "Delay Time", "Feedback", "Center", "Lfo Rate", "Lfo Depth", "Feedback"};
const char* const kLabels[CGFFxDelayPhaser::kOwnCount] = {"", "mS", "", "", "Hz", "", ""};
const GFFxPageTexts kTexts = {kNames, kLabels, {nullptr, nullptr, nullptr}, kGFFxCommonMixBits, kGFFxCommonMixBits};

// The sweep never takes the coefficient below -0.9765625.
constexpr float kSweepLimit = 0.9765625f;

float DepthOf(int v) { return std::fmin(static_cast<float>(v) * 0.01f, kSweepLimit); }

}  // namespace

CGFFxDelayPhaser::CGFFxDelayPhaser(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxTableEffect(block, queueCapacity, kRanges, kOwnCount, kTexts)
{
  if (!block_) return;
  PlaceState();
  LoadTypeDefaults();
}

// The common input gains scale the left input into the delay by 1 and the
// right one into the phaser by 1/8, which the phaser's output gain of 8
// gives back.
void CGFFxDelayPhaser::PlaceState()
{
  state_ = EffectArea<GFFxDelayPhaserState>(0);
  state_->line = EffectArea<float>(kGFFxDelayMemoryOffset);
  Common().inputGain[0] = 1.0f;
  Common().inputGain[1] = 0.125f;
}

void CGFFxDelayPhaser::LoadTypeDefaults()
{
  center_ = DefaultStep(kCenter);
  depth_ = DepthOf(DefaultStep(kLfoDepth));
}

void CGFFxDelayPhaser::Reset()
{
  CGFFxAlgorithm::Reset();
  GFFxDelayPhaserState& s = *state_;
  std::memset(s.line, 0, kGFFxDelayPhaserLine * sizeof(float));
  for (float& v : s.stage) v = 0.0f;
  s.last = 0.0f;
}

void CGFFxDelayPhaser::Activate()
{
  CGFFxAlgorithm::Activate();
  GFFxDelayPhaserState& s = *state_;
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  s.mix[1] = 0.5f;
  s.outGain = 8.0f;
  s.phaseScale = kGFFxPhaseScale;
  s.line = EffectArea<float>(kGFFxDelayMemoryOffset);
  Reset();
}

void CGFFxDelayPhaser::ApplyOwn(int index, int v, int time)
{
  const float fv = static_cast<float>(v);
  GFFxDelayPhaserState& s = *state_;
  switch (index) {
    case kMix: QueuePushFloat(time, &s.mix[0], GFFxWetCurve[v - 1]); break;
    case kDelayTime: QueuePushInt(time, &s.delay, GFFxDelayFrames(v)); break;
    case kDelayFeedback: QueuePushFloat(time, &s.feedback[0], -kGFFxPoleScale * GFFxLimitGain(fv * 0.01f)); break;
    case kCenter:
      center_ = v;
      UpdateSweep(time);
      break;
    case kLfoRate: QueuePushInt(time, &s.rate, GFFxRateIncrements[v]); break;
    case kLfoDepth:
      depth_ = DepthOf(v);
      QueuePushFloat(time, &s.sweep, -depth_);
      UpdateSweep(time);
      break;
    case kPhaserFeedback: QueuePushFloat(time, &s.feedback[1], GFFxLimitGain(fv * 0.01f)); break;
    default: break;
  }
}

// The coefficient sweeps from the offset (LFO at 0) down by Depth, and the
// offset keeps the lower end at or above -0.9765625.
void CGFFxDelayPhaser::UpdateSweep(int time)
{
  const float v = std::fmin(static_cast<float>(100 - center_) * 0.01f, kSweepLimit - depth_);
  QueuePushFloat(time, &state_->offset, -v);
}

void CGFFxDelayPhaser::DisplayOwn(int index, int v, char* out)
{
  switch (index) {
    case kMix: GFFxFormatMix(v, 1, 11, out); break;
    case kLfoRate: GFFxFormatRate(v, out); break;
    default: GFFxFormatInt(v, out); break;
  }
}
