#include "glideformer/fx/GFFxModPitchShiftDelay.h"

#include <cstring>

#include "glideformer/fx/GFFxStereoPitchShifter.h"

namespace {

const GFFxRange kRanges[CGFFxModPitchShiftDelay::kOwnCount] = {{0, 10, 5},    {0, 490, 50},   {0, 490, 30},
                                                               {0, 100, 20},  {-12, 12, 7},   {1, 100, 100}};
const char* const kNames[CGFFxModPitchShiftDelay::kOwnCount] = {"Dry/Wet Mix", "Delay Left", "Delay Right",
                                                                "Feedback",    "Max Shift",  "Shift Scaler"};
const char* const kLabels[CGFFxModPitchShiftDelay::kOwnCount] = {"", "mS", "mS", "", "Steps", "%"};
const GFFxPageTexts kTexts = {kNames, kLabels, {"Dry/Wet Mix", "Shift Scaler", nullptr}, kGFFxCommonMixBits,
                              kGFFxCommonMixBits};
enum { kMix = kGFFxParamFirstOwn, kDelayLeft, kDelayRight, kFeedback, kMaxShift, kScaler };

constexpr float kSweep = 896.0f;

}  // namespace

const int32_t GFMaxShiftTable[25] = {589, 554, 517, 477, 436, 392, 345, 296, 243, 181, 127, 66,  0,
                                     69,  143, 210, 303, 390, 483, 587, 693, 796, 915, 1038, 1170};

CGFFxModPitchShiftDelay::CGFFxModPitchShiftDelay(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxTableEffect(block, queueCapacity, kRanges, kOwnCount, kTexts)
{
  if (!block_) return;
  PlaceState();
  LoadTypeDefaults();
}

void CGFFxModPitchShiftDelay::PlaceState()
{
  state_ = EffectArea<GFModPitchShiftState>(0);
  state_->memory = EffectArea<float>(kGFFxDelayMemoryOffset);
}

void CGFFxModPitchShiftDelay::LoadTypeDefaults()
{
  mixStep_ = DefaultStep(kMix);
  shiftScaler_ = static_cast<float>(DefaultStep(kScaler)) * 0.01f;
}

void CGFFxModPitchShiftDelay::Reset()
{
  CGFFxAlgorithm::Reset();
  GFModPitchShiftState& s = *state_;
  std::memset(s.memory, 0, sizeof(float) * 2 * kGFModPitchFrames);
  s.last[0] = s.last[1] = s.spare0[0] = s.spare0[1] = 0.0f;
  s.depth = 0.0f;
}

void CGFFxModPitchShiftDelay::Activate()
{
  CGFFxAlgorithm::Activate();
  GFModPitchShiftState& s = *state_;
  float* memory = s.memory;
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  for (int k = 0; k < 4; ++k) {
    s.mask[k] = kGFModPitchFrames - 1;
    s.next[k] = 1;
    s.offset[k] = 1024.0f;
    s.posMask[k] = 1023;
  }
  s.sweep = kSweep;
  s.fracScale = kGFFxPhaseScale;
  s.depthCoef = 0.96875f;
  s.memory = memory;
  Reset();
}

void CGFFxModPitchShiftDelay::AfterCommon(int index, int time)
{
  if (GFFxIsSlotIndex(index, 1)) UpdateMixTarget(time);
  if (GFFxIsSlotIndex(index, 2)) UpdateShiftTarget(time);
}

void CGFFxModPitchShiftDelay::ApplyOwn(int index, int v, int time)
{
  GFModPitchShiftState& s = *state_;
  switch (index) {
    case kMix:
      mixStep_ = v;
      UpdateMixTarget(time);
      break;
    case kDelayLeft:
    case kDelayRight: {
      // No added frame here: 0 ms reads the frame just written.
      const int32_t delay = static_cast<int32_t>(31.25f * static_cast<float>(v));
      const int lane = index == kDelayLeft ? 0 : 1;
      QueuePushInt(time, &s.delay[lane], delay);
      QueuePushInt(time, &s.delay[lane + 2], delay);
      break;
    }
    case kFeedback: {
      const float f = GFFxClip(static_cast<float>(v) * 0.01f, 0.0f, kGFFxUpper);
      QueuePushFloat(time, &s.feedback[0], f);
      QueuePushFloat(time, &s.feedback[1], f);
      break;
    }
    case kMaxShift:
      QueuePushFloat(time, &s.sweep, v > 0 ? -kSweep : kSweep);
      QueuePushInt(time, reinterpret_cast<int32_t*>(&s.increment), GFMaxShiftTable[v + 12]);
      break;
    case kScaler:
      shiftScaler_ = static_cast<float>(v) * 0.01f;
      UpdateShiftTarget(time);
      break;
    default: break;
  }
}

void CGFFxModPitchShiftDelay::UpdateMixTarget(int time)
{
  const float m = GFFxWetCurve[mixStep_] + GFFxSlotScale(Common(), 1) * kGFFxModScale * Common().modCurrent[1];
  SetLevelTarget(1, GFFxClip(m, 0.0f, kGFFxUpper), time);
}

void CGFFxModPitchShiftDelay::UpdateShiftTarget(int time)
{
  const float m = shiftScaler_ + GFFxSlotScale(Common(), 2) * kGFFxModScale * Common().modCurrent[2];
  SetLevelTarget(2, GFFxClip(m, 1.0f / 256.0f, kGFFxUpper), time);
}

void CGFFxModPitchShiftDelay::DisplayOwn(int index, int v, char* out)
{
  if (index == kMix)
    GFFxFormatMix(v, 0, 10, out);
  else
    GFFxFormatInt(v, out);
}

template <class Form, bool Adding>
void CGFFxModPitchShiftDelay::Render(float** in, float** out, int frames, int pair)
{
  GFModPitchShiftState& s = *state_;
  GFFxCommonState& c = Common();
  float* const mem = s.memory;
  float* inL = in[pair];
  float* inR = in[pair + 1];
  float* outL = out[pair];
  float* outR = out[pair + 1];
  // The levels stay in registers (timed changes write only their increments).
  float g0 = c.level[0], g1 = c.level[1], g2 = c.level[2];
  for (int i = 0; i < frames; ++i) {
    QueueRun(i);
    const float x[2] = {GFFxFlushInput<Form>(inL + i), GFFxFlushInput<Form>(inR + i)};
    // Only grain 2's weight is used: the grains crossfade.
    const GFPitchGrains gr = GFPitchGrainStep(&s.phase, s.increment, s.fracScale);
    const float d1 = gr.d1, d2 = gr.d2, w2 = gr.w2;

    const uint32_t cw = s.counter & (kGFModPitchFrames - 1);
    for (int ch = 0; ch < 2; ++ch) {
      const float fb = GFFxBias<Form>(x[ch] + s.feedback[ch] * s.last[ch]);
      mem[2 * cw + ch] = GFFxClip(fb, -1.0f, kGFFxLineLimit);
    }

    g0 = GFFxSmooth(g0, c.levelCoef[0], c.levelInc[0]);
    g1 = GFFxSmooth(g1, c.levelCoef[1], c.levelInc[1]);
    g2 = GFFxSmooth(g2, c.levelCoef[2], c.levelInc[2]);
    s.depth = GFFxBias<Form>(g2 + (s.depth - g2) * s.depthCoef);
    const float S = s.depth * s.sweep;

    // Grain positions; the mask folds the 1024 offset back into 0..1023
    // (so exactly 1024.0 reads offset 0).
    const float pA = s.offset[0] + d1 * S;
    const float pB = s.offset[2] + d2 * S;
    const int32_t tA = static_cast<int32_t>(pA);
    const int32_t tB = static_cast<int32_t>(pB);
    const float fA = pA - static_cast<float>(tA);
    const float fB = pB - static_cast<float>(tB);
    const int32_t iA = tA & s.posMask[0];
    const int32_t iB = tB & s.posMask[2];
    float tap[4];
    for (int k = 0; k < 4; ++k) {
      const int32_t off = k < 2 ? iA : iB;
      const float f = k < 2 ? fA : fB;
      const uint32_t m = static_cast<uint32_t>(s.mask[k]);
      const uint32_t j = (static_cast<uint32_t>(s.delay[k] + off) + cw) & m;
      const uint32_t j1 = (j + static_cast<uint32_t>(s.next[k])) & m;
      const int ch = k & 1;
      const float a = mem[2 * j + ch];
      tap[k] = a + (mem[2 * j1 + ch] - a) * f;
    }
    float y[2];
    for (int ch = 0; ch < 2; ++ch) {
      const float wet = tap[ch] + (tap[ch + 2] - tap[ch]) * w2;
      y[ch] = (wet - x[ch]) * g1 + x[ch] * kGFFxUpper;
      s.last[ch] = y[ch];
    }
    const float oL = GFFxBias<Form>(GFFxClip((y[0] - x[0]) * g0 + x[0] * kGFFxUpper, -1.0f, 1.0f));
    const float oR = GFFxBias<Form>(GFFxClip((y[1] - x[1]) * g0 + x[1] * kGFFxUpper, -1.0f, 1.0f));
    GFFxStore<Adding>(outL + i, oL);
    GFFxStore<Adding>(outR + i, oR);
    s.counter -= 1u;
  }
  c.level[0] = g0;
  c.level[1] = g1;
  c.level[2] = g2;
}

GFFX_INSTANTIATE_RENDER(CGFFxModPitchShiftDelay);
