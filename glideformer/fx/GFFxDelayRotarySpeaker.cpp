#include "glideformer/fx/GFFxDelayRotarySpeaker.h"

#include <cstring>

namespace {

const GFFxRange kRanges[CGFFxDelayRotarySpeaker::kOwnCount] = {{1, 11, 5}, {0, 500, 250}, {-100, 100, 40},
                                                               {1, 15, 4}, {1, 100, 25},  {1, 100, 70}};
const char* const kNames[CGFFxDelayRotarySpeaker::kOwnCount] = {"Dry/Wet Mix",  "Delay Time", "Feedback",
                                                                "Acceleration", "Slow",       "Fast"};
const char* const kLabels[CGFFxDelayRotarySpeaker::kOwnCount] = {"", "mS", "", "", "", ""};
const GFFxPageTexts kTexts = {kNames, kLabels, {kGFFxRotorSlotName, nullptr, nullptr}, kGFFxRotaryReserved,
                              kGFFxRotaryReserved};
enum { kMix = kGFFxParamFirstOwn, kDelayTime, kFeedback, kAcceleration, kSlow, kFast };

constexpr float kAmplitude = 0.7056191564f;
constexpr float kTone = -0.898f;
constexpr float kDepth = 32.0f;
constexpr float kToneGain = 0.707f;
constexpr float kDrumGain = 0.707f;
constexpr int32_t kTapBase = 9;
constexpr uint32_t kReflect = 64;

size_t RingOffset() { return sizeof(GFFxDelayRotaryState); }
size_t LineOffset() { return RingOffset() + sizeof(float) * kGFFxHornRingSize; }

}  // namespace

CGFFxDelayRotarySpeaker::CGFFxDelayRotarySpeaker(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxTableEffect(block, queueCapacity, kRanges, kOwnCount, kTexts, 100.0f, kGFFxRotorSlotDefaults)
{
  if (!block_) return;
  PlaceState();
  LoadTypeDefaults();
}

void CGFFxDelayRotarySpeaker::PlaceState()
{
  state_ = EffectArea<GFFxDelayRotaryState>(0);
  state_->ring = EffectArea<float>(RingOffset());
  state_->line = EffectArea<float>(LineOffset());
  Common().inputGain[0] = Common().inputGain[1] = 1.0f;
}

void CGFFxDelayRotarySpeaker::LoadTypeDefaults()
{
  drive_.LoadDefaults(DefaultStep(kSlow), DefaultStep(kFast));
}

void CGFFxDelayRotarySpeaker::Reset()
{
  CGFFxAlgorithm::Reset();
  GFFxDelayRotaryState& s = *state_;
  GFFxHornClear(s.voice, s.ring);
  std::memset(s.line, 0, sizeof(float) * kGFFxRotaryDelayFrames);
}

void CGFFxDelayRotarySpeaker::Activate()
{
  CGFFxAlgorithm::Activate();
  GFFxDelayRotaryState& s = *state_;
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  GFFxRotorDrive::Start(s.rotor);
  s.ring = EffectArea<float>(RingOffset());
  s.line = EffectArea<float>(LineOffset());
  Reset();
}

void CGFFxDelayRotarySpeaker::AfterCommon(int index, int time)
{
  if (index == 8 || index == 10) UpdateSpeedTarget(time);
}

void CGFFxDelayRotarySpeaker::ApplyOwn(int index, int v, int time)
{
  GFFxDelayRotaryState& s = *state_;
  switch (index) {
    case kMix: QueuePushFloat(time, &s.delayMix, GFFxWetCurve[v - 1]); break;
    case kDelayTime: QueuePushInt(time, &s.delayOffset, GFFxDelayFrames(v)); break;
    case kFeedback:
      QueuePushFloat(time, &s.delayFeedback, -kGFFxPoleScale * GFFxLimitGain(static_cast<float>(v) * 0.01f));
      break;
    case kAcceleration:
    case kSlow:
    case kFast:
      drive_.Apply(GFFxRotorDrive::Setting(index - kAcceleration), v, s.rotor, Common().modCurrent[1], time,
                   ChangeQueue());
      break;
    default: break;
  }
}

void CGFFxDelayRotarySpeaker::UpdateSpeedTarget(int time)
{
  drive_.UpdateTarget(state_->rotor, Common().modCurrent[1], time, ChangeQueue());
}

void CGFFxDelayRotarySpeaker::DisplayOwn(int index, int v, char* out)
{
  switch (index) {
    case kMix: GFFxFormatMix(v, 1, 11, out); break;
    case kSlow:
    case kFast: GFFxFormatRate(v, out); break;
    default: GFFxFormatInt(v, out); break;
  }
}

template <class Form, bool Adding>
void CGFFxDelayRotarySpeaker::Render(float** in, float** out, int frames, int pair)
{
  GFFxDelayRotaryState& s = *state_;
  GFFxCommonState& c = Common();
  float* const ring = s.ring;
  float* const line = s.line;
  float* inL = in[pair];
  float* inR = in[pair + 1];
  float* outL = out[pair];
  float* outR = out[pair + 1];
  float s0 = c.level[0];  // timed changes write only its increment
  for (int i = 0; i < frames; ++i) {
    QueueRun(i);
    const float xL = GFFxFlushInput<Form>(inL + i);
    const float xR = GFFxFlushInput<Form>(inR + i);
    float S, C;
    GFFxRotorAdvance(s.rotor, &S, &C);
    const uint32_t wp = s.writePos;

    // Rotary side, on the right input alone.
    const float drum = GFFxHornFrame<Form>(xR, s.voice.horn, ring, wp);
    const float A = kAmplitude * C * 0.5f * (ring[(wp + kReflect) & 127u] + s.voice.q[0] + s.voice.q[1]);
    const float angle[2] = {C, S};
    float rot = kDrumGain * drum + A;
    const float toneL = GFFxHornToneTap<Form>(s.voice, 0, ring, wp, kTapBase, kDepth, angle[0], kTone);
    const float toneR = GFFxHornToneTap<Form>(s.voice, 1, ring, wp, kTapBase, kDepth, angle[1], kTone);
    rot += kToneGain * toneL + kToneGain * toneR;

    // Delay side, on the left input alone.
    const uint32_t mask = kGFFxRotaryDelayFrames - 1;
    const float tap = line[(wp + static_cast<uint32_t>(s.delayOffset)) & mask];
    line[wp & mask] = GFFxBias<Form>(GFFxClip(xL + s.delayFeedback * tap, -1.0f, kGFFxLineLimit));

    s0 = GFFxSmooth(s0, c.levelCoef[0], c.levelInc[0]);
    const float yL = kGFFxUpper * xL + s0 * s.delayMix * (tap - xL);
    const float yR = kGFFxUpper * xR + s0 * (rot - xR);
    GFFxStore<Adding>(outL + i, GFFxBias<Form>(GFFxClip(yL, -1.0f, 1.0f)));
    GFFxStore<Adding>(outR + i, GFFxBias<Form>(GFFxClip(yR, -1.0f, 1.0f)));
    s.writePos = wp - 1u;
  }
  c.level[0] = s0;
}

GFFX_INSTANTIATE_RENDER(CGFFxDelayRotarySpeaker);
