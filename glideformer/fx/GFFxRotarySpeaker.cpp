#include "glideformer/fx/GFFxRotarySpeaker.h"

#include <cstring>

const GFFxSlotDefault kGFFxRotorSlotDefaults[3] = {{12, 0}, {0, 0}, {0, 0}};

void GFFxHornClear(GFFxHornVoice& v, float* ring)
{
  std::memset(ring, 0, sizeof(float) * kGFFxHornRingSize);
  v.horn = GFFxHornFilter{};
  v.q[0] = v.q[1] = v.r[0] = v.r[1] = 0.0f;
}

void GFFxRotorDrive::Start(GFFxRotor& r)
{
  r.period = 94;
  r.phaseScale = kGFFxPhaseScale;
}

void GFFxRotorDrive::LoadDefaults(int slowStep, int fastStep)
{
  slowRate_ = GFFxRateIncrements[slowStep];
  fastRate_ = GFFxRateIncrements[fastStep];
}

void GFFxRotorDrive::Apply(Setting which, int v, GFFxRotor& r, float m1, int time, CGFFxChangeQueue& queue)
{
  switch (which) {
    case kAcceleration: queue.PushInt(time, &r.step, v * 4096); return;
    case kSlow:
      slowRate_ = GFFxRateIncrements[v];
      queue.PushInt(time, &r.baseRate, slowRate_);
      break;
    case kFast: fastRate_ = GFFxRateIncrements[v]; break;
  }
  UpdateTarget(r, m1, time, queue);
}

void GFFxRotorDrive::UpdateTarget(GFFxRotor& r, float m1, int time, CGFFxChangeQueue& queue) const
{
  queue.PushInt(time, &r.target, GFFxRotorTarget(slowRate_, fastRate_, m1));
}

namespace {

const GFFxRange kRanges[CGFFxRotarySpeaker::kOwnCount] = {{0, 10, 10}, {0, 1, 0},    {0, 15, 9},
                                                          {1, 15, 4},  {1, 100, 25}, {1, 100, 70}};
const char* const kNames[CGFFxRotarySpeaker::kOwnCount] = {"Dry/Wet Mix",  "Footswitch", "Depth",
                                                           "Acceleration", "Slow Speed", "Fast Speed"};
const char* const kLabels[CGFFxRotarySpeaker::kOwnCount] = {"", "", "", "", "", ""};
const GFFxPageTexts kTexts = {kNames, kLabels, {kGFFxRotorSlotName, nullptr, nullptr}, kGFFxRotaryReserved,
                              kGFFxRotaryReserved};
enum { kMix = kGFFxParamFirstOwn, kFootswitch, kDepth, kAcceleration, kSlow, kFast };

constexpr float kSumGain = 0.707f;
constexpr float kAmplitude = 0.38885f;
constexpr float kTone = -0.908203125f;
constexpr int32_t kTapBase = 8;
constexpr uint32_t kReflectL = 62;
constexpr uint32_t kReflectR = 71;

}  // namespace

CGFFxRotarySpeaker::CGFFxRotarySpeaker(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxTableEffect(block, queueCapacity, kRanges, kOwnCount, kTexts, 100.0f, kGFFxRotorSlotDefaults)
{
  if (!block_) return;
  PlaceState();
  LoadTypeDefaults();
}

void CGFFxRotarySpeaker::PlaceState()
{
  state_ = EffectArea<GFFxRotaryState>(0);
  state_->ring = EffectArea<float>(sizeof(GFFxRotaryState));
  // Word 76 is the gain of the mono sum.
  Common().inputGain[0] = Common().inputGain[1] = kSumGain;
}

void CGFFxRotarySpeaker::LoadTypeDefaults()
{
  drive_.LoadDefaults(DefaultStep(kSlow), DefaultStep(kFast));
  footswitchEnable_ = DefaultStep(kFootswitch);
}

void CGFFxRotarySpeaker::Reset()
{
  CGFFxAlgorithm::Reset();
  GFFxHornClear(state_->voice, state_->ring);
}

void CGFFxRotarySpeaker::Activate()
{
  CGFFxAlgorithm::Activate();
  GFFxRotaryState& s = *state_;
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  GFFxRotorDrive::Start(s.rotor);
  s.ring = EffectArea<float>(sizeof(GFFxRotaryState));
  Reset();
}

void CGFFxRotarySpeaker::AfterCommon(int index, int time)
{
  if (index == kGFFxParamFootswitch) ApplyFootswitchBypass(footswitchEnable_, time);
  if (index == 8 || index == 10) UpdateSpeedTarget(time);
}

void CGFFxRotarySpeaker::ApplyOwn(int index, int v, int time)
{
  GFFxRotaryState& s = *state_;
  switch (index) {
    case kMix:
      QueuePushFloat(time, &s.mix[0], GFFxWetCurve[v]);
      QueuePushFloat(time, &s.mix[1], GFFxWetCurve[v]);
      break;
    case kFootswitch:
      footswitchEnable_ = v;
      ApplyFootswitchBypass(footswitchEnable_, time);
      break;
    case kDepth: {
      const float d = static_cast<float>(v + 1) * 4.0f;
      QueuePushFloat(time, &s.depth[0], d);
      QueuePushFloat(time, &s.depth[1], d);
      break;
    }
    case kAcceleration:
    case kSlow:
    case kFast:
      drive_.Apply(GFFxRotorDrive::Setting(index - kAcceleration), v, s.rotor, Common().modCurrent[1], time,
                   ChangeQueue());
      break;
    default: break;
  }
}

void CGFFxRotarySpeaker::UpdateSpeedTarget(int time)
{
  drive_.UpdateTarget(state_->rotor, Common().modCurrent[1], time, ChangeQueue());
}

void CGFFxRotarySpeaker::DisplayOwn(int index, int v, char* out)
{
  switch (index) {
    case kMix: GFFxFormatMix(v, 0, 10, out); break;
    case kFootswitch: GFFxFormatEnable(v, out); break;
    case kSlow:
    case kFast: GFFxFormatRate(v, out); break;
    default: GFFxFormatInt(v, out); break;
  }
}

template <class Form, bool Adding>
void CGFFxRotarySpeaker::Render(float** in, float** out, int frames, int pair)
{
  GFFxRotaryState& s = *state_;
  GFFxCommonState& c = Common();
  float* const ring = s.ring;
  float* inCh[2] = {in[pair], in[pair + 1]};
  float* outCh[2] = {out[pair], out[pair + 1]};
  float s0 = c.level[0];  // timed changes write only its increment
  for (int i = 0; i < frames; ++i) {
    QueueRun(i);
    const float xIn[2] = {GFFxFlushInput<Form>(inCh[0] + i), GFFxFlushInput<Form>(inCh[1] + i)};
    const float x = (xIn[0] + xIn[1]) * c.inputGain[0];
    float S, C;
    GFFxRotorAdvance(s.rotor, &S, &C);
    const uint32_t wp = s.writePos;
    const float drum = GFFxHornFrame<Form>(x, s.voice.horn, ring, wp);

    // The left side follows C, the right side S: a quarter turn apart.
    const float angle[2] = {C, S};
    const float reflect[2] = {ring[(wp + kReflectL) & 127u], ring[(wp + kReflectR) & 127u]};
    const float A[2] = {kAmplitude * C * 0.5f * (reflect[0] - s.voice.q[0]),
                        kAmplitude * S * 0.5f * (reflect[1] + s.voice.q[1])};
    s0 = GFFxSmooth(s0, c.levelCoef[0], c.levelInc[0]);
    for (int ch = 0; ch < 2; ++ch) {
      const float tone = GFFxHornToneTap<Form>(s.voice, ch, ring, wp, kTapBase, s.depth[ch], angle[ch], kTone);
      const float wet = kSumGain * drum + A[ch] + tone;
      const float y = kGFFxUpper * xIn[ch] + s0 * s.mix[ch] * (wet - xIn[ch]);
      GFFxStore<Adding>(outCh[ch] + i, GFFxBias<Form>(GFFxClip(y, -1.0f, 1.0f)));
    }
    s.writePos = wp - 1u;
  }
  c.level[0] = s0;
}

GFFX_INSTANTIATE_RENDER(CGFFxRotarySpeaker);
