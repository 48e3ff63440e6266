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
enum { kModBus = kGFFxParamFirstOwn, kModSens, kCarBus, kCarSens, kSibilance };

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
    : CGFFxTableEffect(block, queueCapacity, kRanges, kOwnCount, kTexts), bands_(bands)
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

void CGFFxSmallVocoder::LoadTypeDefaults() { sibilance_ = DefaultStep(kSibilance); }

void CGFFxSmallVocoder::Reset()
{
  CGFFxAlgorithm::Reset();
  GFSmallVocoderState& s = *state_;
  std::memset(s.ring, 0, sizeof(GFFxVocoderRingEntry) * kGFFxVocoderRingSize);
  for (int k = 0; k < 4; ++k)
    s.preMem[k] = s.modY1[k] = s.modY2[k] = s.carY1[k] = s.carY2[k] = s.env[k] = 0.0f;
}

void CGFFxSmallVocoder::Activate()
{
  CGFFxAlgorithm::Activate();
  GFSmallVocoderState& s = *state_;
  const uint32_t pos = s.ringPos;  // only its low bits matter; it keeps running
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  for (int k = 0; k < 4; ++k) {
    s.weight[k] = (k & 1) ? -kGFFxVocoderWeight : kGFFxVocoderWeight;
    s.carGain[k] = s.modGain[k] = bands_.gain[k];
    s.a1[k] = bands_.a1[k];
    s.a2[k] = bands_.a2[k];
    s.envScale[k] = kGFFxEnvelopeScale;
    s.envDecay[k] = kGFFxEnvelopeDecay;
  }
  s.pre[0] = s.pre[1] = kGFFxVocoderPre;
  s.pre[2] = s.pre[3] = -kGFFxVocoderPre;
  s.ringPos = pos;
  s.ring = EffectArea<GFFxVocoderRingEntry>(kGFFxDelayMemoryOffset);
  Reset();
}

void CGFFxSmallVocoder::AfterCommon(int index, int time)
{
  if (GFFxIsSlotIndex(index, 1)) UpdateSibilance(time);
}

void CGFFxSmallVocoder::ApplyOwn(int index, int v, int time)
{
  GFSmallVocoderState& s = *state_;
  switch (index) {
    case kModBus:
    case kCarBus: {
      int32_t* mask = index == kModBus ? s.modMask : s.carMask;
      for (int b = 0; b < 4; ++b) QueuePushInt(time, &mask[b], b == v ? -1 : 0);
      break;
    }
    case kModSens:
    case kCarSens:
      QueuePushFloat(time, &s.sens[index == kModSens ? 0 : 1], GFFxLimitGain(static_cast<float>(v) * 0.01f));
      break;
    case kSibilance:
      sibilance_ = v;
      UpdateSibilance(time);
      break;
    default: break;
  }
}

void CGFFxSmallVocoder::UpdateSibilance(int time)
{
  SetLevelTarget(1, GFFxSibilanceTarget(sibilance_, Common()), time);
}

void CGFFxSmallVocoder::DisplayOwn(int index, int v, char* out)
{
  if (index == kModBus || index == kCarBus)
    GFFxFormatBus(v, out);
  else
    GFFxFormatInt(v, out);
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
  // Coefficients stay put during a block; the band memories live in
  // registers and go back to the state at the end.
  const GFFxLanes weight = GFFxLoadLanes(s.weight);
  const GFFxLanes modGain = GFFxLoadLanes(s.modGain);
  const GFFxLanes carGain = GFFxLoadLanes(s.carGain);
  const GFFxLanes a1 = GFFxLoadLanes(s.a1);
  const GFFxLanes a2 = GFFxLoadLanes(s.a2);
  const GFFxLanes envScale = GFFxLoadLanes(s.envScale);
  const GFFxLanes envDecay = GFFxLoadLanes(s.envDecay);
  GFFxLanes m1 = GFFxLoadLanes(s.modY1), m2 = GFFxLoadLanes(s.modY2);
  GFFxLanes c1 = GFFxLoadLanes(s.carY1), c2 = GFFxLoadLanes(s.carY2);
  GFFxLanes env = GFFxLoadLanes(s.env);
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

    const GFFxLanes y = GFFxBiasLanes<Form>(modGain * last.mod + a2 * m2 + a1 * m1);
    m2 = m1;
    m1 = y;
    env = GFFxBiasLanes<Form>(GFFxLaneAbs(envScale * y) + env * envDecay);

    s0 = GFFxSmooth(s0, c.levelCoef[0], c.levelInc[0]);
    s1 = GFFxSmooth(s1, c.levelCoef[1], c.levelInc[1]);
    const float sib = s1 * ring[(pos + kGFFxSibilanceDelay) & 127u].mod;

    const GFFxLanes yc = GFFxBiasLanes<Form>(carGain * last.car + a2 * c2 + a1 * c1);
    c2 = c1;
    c1 = yc;
    const float wet = 4.0f * (GFFxLaneSum(yc * (env * weight)) - sib);

    const float oL = GFFxBias<Form>(GFFxClip((wet - xL) * s0 + xL * kGFFxUpper, -1.0f, 1.0f));
    const float oR = GFFxBias<Form>(GFFxClip((wet - xR) * s0 + xR * kGFFxUpper, -1.0f, 1.0f));
    GFFxStore<Adding>(outL + i, oL);
    GFFxStore<Adding>(outR + i, oR);
    --pos;
  }
  GFFxStoreLanes(s.modY1, m1);
  GFFxStoreLanes(s.modY2, m2);
  GFFxStoreLanes(s.carY1, c1);
  GFFxStoreLanes(s.carY2, c2);
  GFFxStoreLanes(s.env, env);
  for (int k = 0; k < 4; ++k) s.preMem[k] = pre[k];
  s.ringPos = pos;
  c.level[0] = s0;
  c.level[1] = s1;
}

GFFX_INSTANTIATE_RENDER(CGFFxSmallVocoder);
