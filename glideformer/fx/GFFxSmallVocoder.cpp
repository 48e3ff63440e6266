#include "glideformer/fx/GFFxSmallVocoder.h"

#define GF_512(n) (static_cast<float>(n) / 512.0f)
const GFFxVocoderBands GFFxSmallVocoderBands[4] = {
    // About 220, 732, 1557, 3420 Hz.
    {{0.026364f, 0.02848f, 0.061868f, 0.133088f},
     {GF_512(1016), GF_512(1006), GF_512(959), GF_512(765)},
     {GF_512(-505), GF_512(-505), GF_512(-496), GF_512(-478)}},
    // About 493, 1062, 2320, 7502 Hz.
    {{0.019288f, 0.042012f, 0.0909f, 0.737876f},
     {GF_512(1014), GF_512(990), GF_512(894), GF_512(52)},
     {GF_512(-507), GF_512(-501), GF_512(-489), GF_512(-323)}},
    // About 220, 584, 1654, 4530 Hz.
    {{0.011028f, 0.030084f, 0.081388f, 0.215444f},
     {GF_512(1020), GF_512(1009), GF_512(948), GF_512(594)},
     {GF_512(-509), GF_512(-504), GF_512(-491), GF_512(-457)}},
    // About 312, 991, 2736, 7499 Hz.
    {{0.018224f, 0.04956f, 0.132968f, 0.34452f},
     {GF_512(1017), GF_512(991), GF_512(844), GF_512(59)},
     {GF_512(-507), GF_512(-499), GF_512(-478), GF_512(-424)}},
};
#undef GF_512

namespace {

const GFFxRange kRanges[CGFFxSmallVocoder::kOwnCount] = {{0, 3, 0}, {0, 100, 50}, {0, 3, 1}, {0, 100, 50}, {0, 10, 0}};
const char* const kNames[CGFFxSmallVocoder::kOwnCount] = {"Modulator Bus", "Sensitivity", "Carrier Bus",
                                                          "Sensitivity", "Sibilance"};
const char* const kLabels[CGFFxSmallVocoder::kOwnCount] = {"", "", "", "", ""};
const GFFxPageTexts kTexts = {kNames, kLabels, {GFVocoderGroupLabels[1], nullptr, nullptr}, kGFFxCommonMixBits,
                              kGFFxCommonMixBits};
// Adjacent bands alternate in sign.
const float kWeights[4] = {kGFFxVocoderWeight, -kGFFxVocoderWeight, kGFFxVocoderWeight, -kGFFxVocoderWeight};

}  // namespace

void GFFxFormatBus(int v, char* out)
{
  static const char* const kBus[4] = {"A", "B", "C", "D"};
  GFFxCopyText(out, (v >= 0 && v < 4) ? kBus[v] : "");
}

float GFFxSibilanceTarget(int step, const GFFxCommonState& c)
{
  return 0.0625f * GFFxClip(GFFxLinearSteps[step] + GFFxModOffset(c, 1), 0.0f, kGFFxUpper);
}

CGFFxSmallVocoder::CGFFxSmallVocoder(GFFxWorkBlock* block, int queueCapacity, const GFFxVocoderBands& bands)
    : CGFFxVocoderBase(block, queueCapacity, kRanges, kOwnCount, kTexts), bands_(bands)
{
  if (!block_) return;
  PlaceState();
  LoadTypeDefaults();
}

void CGFFxSmallVocoder::PlaceState()
{
  state_ = EffectArea<GFSmallVocoderState>(0);
  state_->ring = EffectArea<GFFxVocoderRingEntry>(kGFFxDelayMemoryOffset);
  Common().inputGain[0] = Common().inputGain[1] = 1.0f;
}

GFFxVocoderBankWords CGFFxSmallVocoder::Bank() const
{
  GFSmallVocoderState& s = *state_;
  return {s.weight, s.modGain, s.carGain, s.a1, s.a2, s.envScale, s.modY1, s.modY2, s.carY1, s.carY2, s.env};
}

void CGFFxSmallVocoder::Reset()
{
  CGFFxAlgorithm::Reset();
  GFSmallVocoderState& s = *state_;
  std::memset(s.ring, 0, sizeof(GFFxVocoderRingEntry) * kGFFxVocoderRingSize);
  std::memset(s.preMem, 0, sizeof s.preMem);
  Bank().ClearMemories();
}

void CGFFxSmallVocoder::Activate()
{
  CGFFxAlgorithm::Activate();
  GFSmallVocoderState& s = *state_;
  const uint32_t pos = s.ringPos;  // only its low bits matter; it keeps running
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  Bank().Install(bands_, kWeights);
  for (float& d : s.envDecay) d = kGFFxEnvelopeDecay;
  s.pre[0] = s.pre[1] = kGFFxVocoderPre;
  s.pre[2] = s.pre[3] = -kGFFxVocoderPre;
  s.ringPos = pos;
  s.ring = EffectArea<GFFxVocoderRingEntry>(kGFFxDelayMemoryOffset);
  Reset();
}

template <class Form, bool Adding>
void CGFFxSmallVocoder::Render(float** in, float** out, int frames, int pair)
{
  GFSmallVocoderState& s = *state_;
  GFFxCommonState& c = Common();
  GFFxVocoderRingEntry* const ring = s.ring;
  float* bus[4] = {in[0], in[1], in[2], in[3]};
  float* dryL = in[pair];
  float* dryR = in[pair + 1];
  float* outL = out[pair];
  float* outR = out[pair + 1];
  const GFFxVocoderBankWords words = Bank();
  GFFxVocoderBank bank(words);
  const GFFxLanes envDecay = GFFxLoadLanes(s.envDecay);
  float pre[4] = {s.preMem[0], s.preMem[1], s.preMem[2], s.preMem[3]};
  uint32_t pos = s.ringPos;
  // The levels, too, stay in registers (timed changes write only their
  // increments).
  float s0 = c.level[0], s1 = c.level[1];
  for (int i = 0; i < frames; ++i) {
    QueueRun(i);
    // Every bus sample of this frame is read before the pair is written,
    // so in-place processing still sees the unprocessed buses.
    const GFFxVocoderRingEntry last = GFFxVocoderFront<Form>(s, bus, i, pre, ring, pos);
    const float xL = GFFxFlushInput<Form>(dryL + i);
    const float xR = GFFxFlushInput<Form>(dryR + i);

    bank.Modulator<Form>(last.mod, envDecay);

    s0 = GFFxSmooth(s0, c.levelCoef[0], c.levelInc[0]);
    s1 = GFFxSmooth(s1, c.levelCoef[1], c.levelInc[1]);
    const float sib = s1 * ring[(pos + kGFFxSibilanceDelay) & 127u].mod;

    const float wet = 4.0f * (bank.Carrier<Form>(last.car) - sib);

    const float oL = GFFxBias<Form>(GFFxClip((wet - xL) * s0 + xL * kGFFxUpper, -1.0f, 1.0f));
    const float oR = GFFxBias<Form>(GFFxClip((wet - xR) * s0 + xR * kGFFxUpper, -1.0f, 1.0f));
    GFFxStore<Adding>(outL + i, oL);
    GFFxStore<Adding>(outR + i, oR);
    --pos;
  }
  bank.Store(words);
  for (int k = 0; k < 4; ++k) s.preMem[k] = pre[k];
  s.ringPos = pos;
  c.level[0] = s0;
  c.level[1] = s1;
}

GFFX_INSTANTIATE_RENDER(CGFFxSmallVocoder);
