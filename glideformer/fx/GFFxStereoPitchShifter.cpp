#include "glideformer/fx/GFFxStereoPitchShifter.h"

#include <cstring>

namespace {

const GFFxRange kRanges[CGFFxStereoPitchShifter::kOwnCount] = {{0, 500, 30}, {0, 500, 50}, {1, 100, 12}};
const char* const kNames[CGFFxStereoPitchShifter::kOwnCount] = {"Delay Left", "Delay Right", "Shift"};
const char* const kLabels[CGFFxStereoPitchShifter::kOwnCount] = {"mS", "mS", ""};
const GFFxPageTexts kTexts = {kNames, kLabels, {nullptr, nullptr, nullptr}, 0, 0};
enum { kDelayLeft = kGFFxParamFirstOwn, kDelayRight, kShift };

struct Ramp {
  float v[129];
  constexpr Ramp() : v()
  {
    for (int i = 0; i < 128; ++i) v[i] = static_cast<float>(i) / 128.0f;
    v[128] = 0.0f;
  }
};
constexpr Ramp kRamp;

}  // namespace

const float* const GFPitchRampTable = kRamp.v;

CGFFxStereoPitchShifter::CGFFxStereoPitchShifter(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxTableEffect(block, queueCapacity, kRanges, kOwnCount, kTexts, 50.0f)
{
  if (block_) PlaceState();
}

void CGFFxStereoPitchShifter::PlaceState()
{
  state_ = EffectArea<GFPitchShiftState>(0);
  state_->memory = EffectArea<float>(kGFFxDelayMemoryOffset);
}

void CGFFxStereoPitchShifter::Reset()
{
  CGFFxAlgorithm::Reset();
  std::memset(state_->memory, 0, sizeof(float) * 2 * kGFPitchShiftFrames);
}

void CGFFxStereoPitchShifter::Activate()
{
  CGFFxAlgorithm::Activate();
  GFPitchShiftState& s = *state_;
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  for (int k = 0; k < 4; ++k) {
    s.scale[k] = 512.0f;
    s.mask[k] = kGFPitchShiftFrames - 1;
    s.next[k] = 1;
  }
  s.fracScale = kGFFxPhaseScale;
  PlaceState();
  Reset();
}

// The common Dry/Wet is offered as 1..11 ("DRY", "9/1" .. "1/9", "WET").
float CGFFxStereoPitchShifter::ValueToNormal(int index, int value)
{
  if (index == kGFFxParamDryWet) return GFNormalize(static_cast<float>(value), 1.0f, 11.0f);
  return CGFFxTableEffect::ValueToNormal(index, value);
}

int CGFFxStereoPitchShifter::NormalToValue(int index, float x)
{
  if (index == kGFFxParamDryWet) return GFNormalToStep(x, 11, 1);
  return CGFFxTableEffect::NormalToValue(index, x);
}

float CGFFxStereoPitchShifter::SetParameter(int index, float x, int time)
{
  if (index == kGFFxParamDryWet) {
    const int n = GFNormalToStep(x, 11, 0);
    return CGFFxAlgorithm::SetParameter(index, static_cast<float>(n) / 10.0f, time);
  }
  return CGFFxTableEffect::SetParameter(index, x, time);
}

void CGFFxStereoPitchShifter::GetParameterDisplay(int index, char* out, float x)
{
  if (index == kGFFxParamDryWet) {
    GFFxFormatMix(NormalToValue(index, x), 1, 11, out);
    return;
  }
  CGFFxTableEffect::GetParameterDisplay(index, out, x);
}

void CGFFxStereoPitchShifter::ApplyOwn(int index, int v, int time)
{
  GFPitchShiftState& s = *state_;
  switch (index) {
    case kDelayLeft:
      QueuePushInt(time, &s.delay[0], GFFxDelayFrames(v));
      QueuePushInt(time, &s.delay[2], GFFxDelayFrames(v));
      break;
    case kDelayRight:
      QueuePushInt(time, &s.delay[1], GFFxDelayFrames(v));
      QueuePushInt(time, &s.delay[3], GFFxDelayFrames(v));
      break;
    case kShift: QueuePushInt(time, reinterpret_cast<int32_t*>(&s.increment), GFFxRateIncrements[v]); break;
    default: break;
  }
}

template <class Form, bool Adding>
void CGFFxStereoPitchShifter::Render(float** in, float** out, int frames, int pair)
{
  GFPitchShiftState& s = *state_;
  GFFxCommonState& c = Common();
  float* const mem = s.memory;
  float* inL = in[pair];
  float* inR = in[pair + 1];
  float* outL = out[pair];
  float* outR = out[pair + 1];
  float g = c.level[0];  // timed changes write only its increment
  for (int i = 0; i < frames; ++i) {
    QueueRun(i);
    const float xL = GFFxFlushInput<Form>(inL + i);
    const float xR = GFFxFlushInput<Form>(inR + i);
    const GFPitchGrains gr = GFPitchGrainStep(&s.phase, s.increment, s.fracScale);
    const float d1 = gr.d1, d2 = gr.d2, w1 = gr.w1, w2 = gr.w2;

    const uint32_t cw = s.counter & (kGFPitchShiftFrames - 1);
    mem[2 * cw] = xL;
    mem[2 * cw + 1] = xR;

    // Taps in order left A, right A, left B, right B.
    const float pos[4] = {(kGFFxUpper - d1) * s.scale[0], d1 * s.scale[1], (kGFFxUpper - d2) * s.scale[2],
                          d2 * s.scale[3]};
    float tap[4];
    for (int k = 0; k < 4; ++k) {
      const int32_t n = static_cast<int32_t>(pos[k]);
      const float f = pos[k] - static_cast<float>(n);
      const uint32_t j = (static_cast<uint32_t>(s.delay[k] + n) + cw) & static_cast<uint32_t>(s.mask[k]);
      const uint32_t j1 = (j + static_cast<uint32_t>(s.next[k])) & static_cast<uint32_t>(s.mask[k]);
      const int ch = k & 1;
      const float a = mem[2 * j + ch];
      tap[k] = a + (mem[2 * j1 + ch] - a) * f;
    }
    const float wetL = (1.0f - w2) * tap[0] + (1.0f - w1) * tap[2];
    const float wetR = (1.0f - w2) * tap[1] + (1.0f - w1) * tap[3];

    g = GFFxSmooth(g, c.levelCoef[0], c.levelInc[0]);
    const float yL = GFFxBias<Form>(GFFxClip((wetL - xL) * g + xL * kGFFxUpper, -1.0f, 1.0f));
    const float yR = GFFxBias<Form>(GFFxClip((wetR - xR) * g + xR * kGFFxUpper, -1.0f, 1.0f));
    GFFxStore<Adding>(outL + i, yL);
    GFFxStore<Adding>(outR + i, yR);
    s.counter -= 1u;
  }
  c.level[0] = g;
}

GFFX_INSTANTIATE_RENDER(CGFFxStereoPitchShifter);
