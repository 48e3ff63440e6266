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
// Parameters past the vocoder's 20..24.
enum { kWidth = kGFFxParamFirstOwn + 5, kDelayTime, kFeedback, kDelayLevel };
// Group A's bands all add, group B's all subtract.
const float kWeightsA[4] = {kGFFxVocoderWeight, kGFFxVocoderWeight, kGFFxVocoderWeight, kGFFxVocoderWeight};
const float kWeightsB[4] = {-kGFFxVocoderWeight, -kGFFxVocoderWeight, -kGFFxVocoderWeight, -kGFFxVocoderWeight};

float Limit(int v) { return GFFxLimitGain(static_cast<float>(v) * 0.01f); }

}  // namespace

CGFFxSteVocDly::CGFFxSteVocDly(GFFxWorkBlock* block, int queueCapacity, const GFFxVocoderBands& groupA,
                               const GFFxVocoderBands& groupB)
    : CGFFxVocoderBase(block, queueCapacity, kRanges, kOwnCount, kTexts), groupA_(groupA), groupB_(groupB)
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

GFFxVocoderBankWords CGFFxSteVocDly::BankA() const
{
  GFSteVocDlyState& s = *state_;
  return {s.weightA, s.modGainA, s.carGainA, s.a1A, s.a2A, s.envScaleA, s.modY1A, s.modY2A, s.carY1A, s.carY2A, s.envA};
}

GFFxVocoderBankWords CGFFxSteVocDly::BankB() const
{
  GFSteVocDlyState& s = *state_;
  return {s.weightB, s.modGainB, s.carGainB, s.a1B, s.a2B, s.envScaleB, s.modY1B, s.modY2B, s.carY1B, s.carY2B, s.envB};
}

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
  BankA().Install(groupA_, kWeightsA);
  BankB().Install(groupB_, kWeightsB);
  for (float& d : s.envDecay) d = kGFFxEnvelopeDecay;
  s.pre[0] = s.pre[1] = kGFFxVocoderPre;
  s.pre[2] = s.pre[3] = -kGFFxVocoderPre;
  s.pos = pos;
  s.ring = EffectArea<GFFxVocoderRingEntry>(kGFSteVocDlyRingOffset);
  s.line = EffectArea<float>(kGFSteVocDlyLineOffset);
  Reset();
}

void CGFFxSteVocDly::ApplyOwn(int index, int v, int time)
{
  GFSteVocDlyState& s = *state_;
  if (ApplyInput(s, index, v, time)) return;
  switch (index) {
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
  const GFFxVocoderBankWords wordsA = BankA(), wordsB = BankB();
  GFFxVocoderBank bankA(wordsA), bankB(wordsB);
  const GFFxLanes envDecay = GFFxLoadLanes(s.envDecay);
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

    bankA.Modulator<Form>(last.mod, envDecay);
    bankB.Modulator<Form>(last.mod, envDecay);

    s0 = GFFxSmooth(s0, c.levelCoef[0], c.levelInc[0]);
    s1 = GFFxSmooth(s1, c.levelCoef[1], c.levelInc[1]);
    const float sib = s1 * ring[(pos + kGFFxSibilanceDelay) & 127u].mod;

    const float vA = bankA.Carrier<Form>(last.car) + sib;
    const float vB = bankB.Carrier<Form>(last.car) + sib;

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
  bankA.Store(wordsA);
  bankB.Store(wordsB);
  for (int k = 0; k < 4; ++k) s.preMem[k] = pre[k];
  s.prevSum[0] = prevA;
  s.prevSum[1] = prevB;
  s.pos = pos;
  c.level[0] = s0;
  c.level[1] = s1;
}

GFFX_INSTANTIATE_RENDER(CGFFxSteVocDly);
