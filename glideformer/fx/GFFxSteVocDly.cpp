#include "glideformer/fx/GFFxSteVocDly.h"

namespace {

// 20..24 as in the small vocoders.
const GFFxRange kRanges[CGFFxSteVocDly::kOwnCount] = {{0, 3, 0},  {0, 100, 50},  {0, 3, 1},   {0, 100, 50}, {0, 10, 0},
                                                     {0, 10, 10}, {0, 1000, 50}, {0, 100, 30}, {0, 100, 70}};
const char* const kNames[CGFFxSteVocDly::kOwnCount] = {"Modulator Bus", "Sensitivity", "Carrier Bus",
                                                       "Sensitivity",   "Sibilance",   "Stereo Width",
                                                       "Delay Time",    "Feedback",    "Delay Level"};
const char* const kLabels[CGFFxSteVocDly::kOwnCount] = {"", "", "", "", "", "", "", "", ""};
const GFFxPageTexts kTexts = {kNames, kLabels, {GFVocoderGroupLabels[1], nullptr, nullptr}, kGFFxCommonMixBits,
                              kGFFxCommonMixBits};
enum {
  kModBus = kGFFxParamFirstOwn,
  kModSens,
  kCarBus,
  kCarSens,
  kSibilance,
  kWidth,
  kDelayTime,
  kFeedback,
  kDelayLevel
};

float Limit(int v) { return GFFxLimitGain(static_cast<float>(v) * 0.01f); }

}  // namespace

CGFFxSteVocDly::CGFFxSteVocDly(GFFxWorkBlock* block, int queueCapacity, const GFFxVocoderBands& groupA,
                               const GFFxVocoderBands& groupB)
    : CGFFxTableEffect(block, queueCapacity, kRanges, kOwnCount, kTexts), groupA_(groupA), groupB_(groupB)
{
  if (!block_) return;
  PlaceState();
  LoadTypeDefaults();
}

void CGFFxSteVocDly::PlaceState()
{
  state_ = EffectArea<GFSteVocDlyState>(0);
  state_->ring = EffectArea<GFFxVocoderRingEntry>(kGFSteVocDlyRingOffset);
  state_->line = EffectArea<float>(kGFSteVocDlyLineOffset);
  Common().inputGain[0] = Common().inputGain[1] = 1.0f;
}

void CGFFxSteVocDly::LoadTypeDefaults() { sibilance_ = DefaultStep(kSibilance); }

void CGFFxSteVocDly::Reset()
{
  CGFFxAlgorithm::Reset();
  GFSteVocDlyState& s = *state_;
  std::memset(s.ring, 0, sizeof(GFFxVocoderRingEntry) * kGFFxVocoderRingSize);
  std::memset(s.line, 0, sizeof(float) * 2 * kGFSteVocDlyFrames);
  // Pre-filter memory, every band memory, the envelopes, the previous sums.
  unsigned char* first = reinterpret_cast<unsigned char*>(s.preMem);
  unsigned char* last = reinterpret_cast<unsigned char*>(s.width);
  std::memset(first, 0, static_cast<size_t>(last - first));
}

void CGFFxSteVocDly::Activate()
{
  CGFFxAlgorithm::Activate();
  GFSteVocDlyState& s = *state_;
  const uint32_t pos = s.pos;
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  for (int k = 0; k < 4; ++k) {
    s.weightA[k] = kGFFxVocoderWeight;
    s.weightB[k] = -kGFFxVocoderWeight;
    s.carGainA[k] = s.modGainA[k] = groupA_.gain[k];
    s.carGainB[k] = s.modGainB[k] = groupB_.gain[k];
    s.a1A[k] = groupA_.a1[k];
    s.a1B[k] = groupB_.a1[k];
    s.a2A[k] = groupA_.a2[k];
    s.a2B[k] = groupB_.a2[k];
    s.envScaleA[k] = s.envScaleB[k] = kGFFxEnvelopeScale;
    s.envDecay[k] = kGFFxEnvelopeDecay;
  }
  s.pre[0] = s.pre[1] = kGFFxVocoderPre;
  s.pre[2] = s.pre[3] = -kGFFxVocoderPre;
  s.pos = pos;
  s.ring = EffectArea<GFFxVocoderRingEntry>(kGFSteVocDlyRingOffset);
  s.line = EffectArea<float>(kGFSteVocDlyLineOffset);
  Reset();
}

void CGFFxSteVocDly::AfterCommon(int index, int time)
{
  if (GFFxIsSlotIndex(index, 1)) UpdateSibilance(time);
}

void CGFFxSteVocDly::ApplyOwn(int index, int v, int time)
{
  GFSteVocDlyState& s = *state_;
  switch (index) {
    case kModBus:
    case kCarBus: {
      int32_t* mask = index == kModBus ? s.modMask : s.carMask;
      for (int b = 0; b < 4; ++b) QueuePushInt(time, &mask[b], b == v ? -1 : 0);
      break;
    }
    case kModSens:
    case kCarSens: QueuePushFloat(time, &s.sens[index == kModSens ? 0 : 1], Limit(v)); break;
    case kSibilance:
      sibilance_ = v;
      UpdateSibilance(time);
      break;
    case kWidth:
      QueuePushFloat(time, &s.width[0], GFFxLinearSteps[10 - v]);
      QueuePushFloat(time, &s.width[1], GFFxLinearSteps[10 - v]);
      break;
    case kDelayTime: QueuePushInt(time, &s.delay, GFFxDelayFrames(v)); break;
    case kFeedback:
      QueuePushFloat(time, &s.feedback[0], Limit(v));
      QueuePushFloat(time, &s.feedback[1], Limit(v));
      break;
    case kDelayLevel:
      QueuePushFloat(time, &s.delayLevel[0], Limit(v));
      QueuePushFloat(time, &s.delayLevel[1], Limit(v));
      break;
    default: break;
  }
}

void CGFFxSteVocDly::UpdateSibilance(int time)
{
  SetLevelTarget(1, GFFxSibilanceTarget(sibilance_, Common()), time);
}

void CGFFxSteVocDly::DisplayOwn(int index, int v, char* out)
{
  if (index == kModBus || index == kCarBus)
    GFFxFormatBus(v, out);
  else
    GFFxFormatInt(v, out);
}

template <class Form, bool Adding>
void CGFFxSteVocDly::Render(float** in, float** out, int frames, int pair)
{
  GFSteVocDlyState& s = *state_;
  GFFxCommonState& c = Common();
  GFFxVocoderRingEntry* const ring = s.ring;
  float* const line = s.line;
  float* bus[4] = {in[0], in[1], in[2], in[3]};
  float* dryL = in[pair];
  float* dryR = in[pair + 1];
  float* outL = out[pair];
  float* outR = out[pair + 1];
  // Coefficients stay put during a block (timed changes only touch masks,
  // sensitivities, width, delay and levels); the band memories live in
  // registers and go back to the state at the end.
  const GFFxLanes weightA = GFFxLoadLanes(s.weightA), weightB = GFFxLoadLanes(s.weightB);
  const GFFxLanes modGainA = GFFxLoadLanes(s.modGainA), modGainB = GFFxLoadLanes(s.modGainB);
  const GFFxLanes carGainA = GFFxLoadLanes(s.carGainA), carGainB = GFFxLoadLanes(s.carGainB);
  const GFFxLanes a1A = GFFxLoadLanes(s.a1A), a1B = GFFxLoadLanes(s.a1B);
  const GFFxLanes a2A = GFFxLoadLanes(s.a2A), a2B = GFFxLoadLanes(s.a2B);
  const GFFxLanes envScaleA = GFFxLoadLanes(s.envScaleA), envScaleB = GFFxLoadLanes(s.envScaleB);
  const GFFxLanes envDecay = GFFxLoadLanes(s.envDecay);
  GFFxLanes mA1 = GFFxLoadLanes(s.modY1A), mA2 = GFFxLoadLanes(s.modY2A);
  GFFxLanes mB1 = GFFxLoadLanes(s.modY1B), mB2 = GFFxLoadLanes(s.modY2B);
  GFFxLanes cA1 = GFFxLoadLanes(s.carY1A), cA2 = GFFxLoadLanes(s.carY2A);
  GFFxLanes cB1 = GFFxLoadLanes(s.carY1B), cB2 = GFFxLoadLanes(s.carY2B);
  GFFxLanes envA = GFFxLoadLanes(s.envA), envB = GFFxLoadLanes(s.envB);
  float pre[4] = {s.preMem[0], s.preMem[1], s.preMem[2], s.preMem[3]};
  float prevA = s.prevSum[0], prevB = s.prevSum[1];
  uint32_t pos = s.pos;
  // The levels, too, stay in registers (timed changes write only their
  // increments).
  float s0 = c.level[0], s1 = c.level[1];
  constexpr uint32_t kLineMask = kGFSteVocDlyFrames - 1;
  for (int i = 0; i < frames; ++i) {
    QueueRun(i);
    // Every bus sample of this frame is read before the pair is written,
    // so in-place processing still sees the unprocessed buses.
    const GFFxVocoderRingEntry last = GFFxVocoderFront<Form>(s, bus, i, pre, ring, pos);
    const float xL = GFFxFlushInput<Form>(dryL + i);
    const float xR = GFFxFlushInput<Form>(dryR + i);

    const GFFxLanes yA = GFFxBiasLanes<Form>(modGainA * last.mod + a2A * mA2 + a1A * mA1);
    const GFFxLanes yB = GFFxBiasLanes<Form>(modGainB * last.mod + a2B * mB2 + a1B * mB1);
    mA2 = mA1;
    mA1 = yA;
    mB2 = mB1;
    mB1 = yB;
    envA = GFFxBiasLanes<Form>(GFFxLaneAbs(envScaleA * yA) + envA * envDecay);
    envB = GFFxBiasLanes<Form>(GFFxLaneAbs(envScaleB * yB) + envB * envDecay);

    s0 = GFFxSmooth(s0, c.levelCoef[0], c.levelInc[0]);
    s1 = GFFxSmooth(s1, c.levelCoef[1], c.levelInc[1]);
    const float sib = s1 * ring[(pos + kGFFxSibilanceDelay) & 127u].mod;

    const GFFxLanes ycA = GFFxBiasLanes<Form>(carGainA * last.car + a2A * cA2 + a1A * cA1);
    const GFFxLanes ycB = GFFxBiasLanes<Form>(carGainB * last.car + a2B * cB2 + a1B * cB1);
    cA2 = cA1;
    cA1 = ycA;
    cB2 = cB1;
    cB1 = ycB;
    const float vA = GFFxLaneSum(ycA * (envA * weightA)) + sib;
    const float vB = GFFxLaneSum(ycB * (envB * weightB)) + sib;

    // Group B feeds the left side, group A the right; each side also hears
    // the other group's previous sum by the width coefficient.
    const float wL = 4.0f * (vB + s.width[0] * prevA);
    const float wR = 4.0f * (vA + s.width[1] * prevB);
    prevA = vA;
    prevB = vB;

    // Ping-pong: each repeat is written to the other side.
    const uint32_t rd = (pos + static_cast<uint32_t>(s.delay)) & kLineMask;
    const uint32_t wr = pos & kLineMask;
    const float dL = line[2 * rd];
    const float dR = line[2 * rd + 1];
    line[2 * wr] = GFFxBias<Form>(wR + s.feedback[1] * dR);
    line[2 * wr + 1] = GFFxBias<Form>(wL + s.feedback[0] * dL);
    const float wetL = wL + s.delayLevel[0] * dL;
    const float wetR = wR + s.delayLevel[1] * dR;

    const float oL = GFFxBias<Form>(GFFxClip((wetL - xL) * s0 + xL * kGFFxUpper, -1.0f, 1.0f));
    const float oR = GFFxBias<Form>(GFFxClip((wetR - xR) * s0 + xR * kGFFxUpper, -1.0f, 1.0f));
    GFFxStore<Adding>(outL + i, oL);
    GFFxStore<Adding>(outR + i, oR);
    --pos;
  }
  GFFxStoreLanes(s.modY1A, mA1);
  GFFxStoreLanes(s.modY2A, mA2);
  GFFxStoreLanes(s.modY1B, mB1);
  GFFxStoreLanes(s.modY2B, mB2);
  GFFxStoreLanes(s.carY1A, cA1);
  GFFxStoreLanes(s.carY2A, cA2);
  GFFxStoreLanes(s.carY1B, cB1);
  GFFxStoreLanes(s.carY2B, cB2);
  GFFxStoreLanes(s.envA, envA);
  GFFxStoreLanes(s.envB, envB);
  for (int k = 0; k < 4; ++k) s.preMem[k] = pre[k];
  s.prevSum[0] = prevA;
  s.prevSum[1] = prevB;
  s.pos = pos;
  c.level[0] = s0;
  c.level[1] = s1;
}

GFFX_INSTANTIATE_RENDER(CGFFxSteVocDly);
