#include "glideformer/fx/GFFxDelayReverb.h"

#include <algorithm>

#include "glideformer/fx/GFFxTables.h"

namespace {

const char* const kNames[7] = {"Dry/Wet Mix", "Delay Time", "Feedback", "Dry/Wet Mix",
                               "Pre Delay",   "Decay Time", "HF Damping"};
const char* const kLabels[7] = {"", "mS", "", "", "mS", "", ""};
// The common Dry/Wet and its modulation are reserved: each side has its own mix.
const GFFxPageTexts kTexts = {kNames, kLabels, {nullptr, nullptr, nullptr}, kGFFxCommonMixBits, 0};
constexpr float kDryWetDefault = 100.0f;

constexpr size_t kPreFrames = kGFFxDelayReverbPreMask + 1;
constexpr size_t kApFrames = kGFFxDelayReverbApMask + 1;
constexpr size_t kCombFrames = kGFFxDelayReverbCombMask + 1;
constexpr size_t kDelayFrames = kGFFxDelayReverbDelayMask + 1;
constexpr size_t kLineBytes = (kPreFrames + 3 * kApFrames + 4 * kCombFrames + kDelayFrames) * sizeof(float);
static_assert(sizeof(GFFxDelayReverbState) + 64 + kLineBytes <= kGFFxEffectAreaBytes);

// Voicings of types 39 and 40. Decay and damping in 512ths; each damping
// column k is floor(i * slope_k + 0.5) for steps i = 0..15.
const GFFxDelayReverbVoicing kVoicings[2] = {
    // 39 "Delay/hall"
    {{{1, 11, 5}, {0, 500, 250}, {-100, 100, 40}, {0, 100, 20}, {0, 150, 150}, {0, 99, 99}, {0, 99, 30}},
     {1500.0f, 0.0f, 1132.0f},
     {-0.7f, -0.7f, -0.7f},
     {0.46f, 0.385f},
     {-0.934838f, -0.99864f, -0.9709f, -0.976725f},
     {709, 161, 386},
     {3216, 2641, 2000, 1585},
     {919, 754, 571, 453},
     {{-0.9316406f, 0.9044838f, 0.4921875f}, {-0.40234375f, 0.35310745f, 0.5410156f}},
     {{{-90, -128, -162, -205, -240, -260, -300, -330, -361, -389, -411, -432, -449, -463, -475, -485},
       {123, 165, 200, 243, 277, 295, 332, 359, 386, 411, 430, 448, 462, 474, 484, 492},
       {-175, -219, -253, -294, -324, -340, -372, -394, -417, -437, -452, -467, -478, -487, -495, -501},
       {220, 263, 295, 332, 359, 373, 400, 419, 438, 455, 467, 479, 488, 496, 502, 507}},
      {{0, 31, 62, 93, 124, 155, 186, 217, 248, 278, 309, 340, 371, 402, 433, 464},
       {0, 28, 56, 84, 112, 140, 168, 196, 224, 252, 280, 308, 336, 364, 393, 421},
       {0, 24, 49, 73, 98, 122, 146, 171, 195, 220, 244, 268, 293, 317, 342, 366},
       {0, 22, 43, 65, 87, 109, 130, 152, 174, 195, 217, 239, 261, 282, 304, 326}}}},
    // 40 "Delay/room"
    {{{1, 11, 5}, {0, 500, 250}, {-100, 100, 40}, {0, 100, 40}, {0, 250, 0}, {0, 99, 30}, {0, 99, 30}},
     {1500.0f, 0.0f, 1385.0f},
     {-0.7f, -0.7f, -0.7f},
     {0.1865f, 0.2657f},
     {-0.8f, -0.8f, -0.8f, -0.8f},
     {347, 34, 130},
     {1378, 1204, 1003, 858},
     {49, 160, 424, 642},
     {{-0.9316406f, 0.9044838f, 0.4921875f}, {-0.5527344f, 0.6608963f, 0.37890625f}},
     {{{247, 288, 319, 353, 377, 390, 415, 432, 449, 464, 475, 485, 493, 500, 505, 510},
       {-272, -311, -340, -371, -394, -406, -428, -443, -459, -472, -482, -491, -498, -504, -508, -511},
       {-304, -340, -366, -394, -414, -424, -443, -457, -470, -481, -489, -497, -503, -508, -511, -511},
       {330, 362, 386, 411, 429, 438, 455, 467, 478, 488, 495, 502, 507, 511, 511, 511}},
      {{0, 31, 62, 93, 124, 155, 186, 217, 248, 278, 309, 340, 371, 402, 433, 464},
       {0, 29, 58, 87, 116, 145, 173, 202, 231, 260, 289, 318, 347, 376, 405, 434},
       {0, 26, 53, 79, 106, 132, 158, 185, 211, 238, 264, 290, 317, 343, 370, 396},
       {0, 24, 49, 73, 98, 122, 146, 171, 195, 220, 244, 268, 293, 317, 342, 366}}}},
};

}  // namespace

const GFFxDelayReverbVoicing& GFFxDelayReverbVoicingOf(int type) { return kVoicings[type == 40 ? 1 : 0]; }

CGFFxDelayReverb::CGFFxDelayReverb(GFFxWorkBlock* block, int queueCapacity, const GFFxDelayReverbVoicing& voicing)
    : CGFFxReverbEffect(block, queueCapacity, voicing.ranges, 7, kTexts, kDryWetDefault), voicing_(voicing)
{
  if (block_) PlaceState();
}

void CGFFxDelayReverb::PlaceState()
{
  state_ = EffectArea<GFFxDelayReverbState>(0);
  float* line = GFFxLineStart(EffectArea<unsigned char>(sizeof(GFFxDelayReverbState)));
  state_->pre = GFFxTakeLine(line, kPreFrames);
  for (float*& ap : state_->ap) ap = GFFxTakeLine(line, kApFrames);
  for (float*& comb : state_->comb) comb = GFFxTakeLine(line, kCombFrames);
  state_->delay = GFFxTakeLine(line, kDelayFrames);
  Common().inputGain[0] = Common().inputGain[1] = 1.0f;
}

void CGFFxDelayReverb::Reset()
{
  CGFFxAlgorithm::Reset();
  GFFxDelayReverbState& s = *state_;
  std::memset(s.pre, 0, kLineBytes);  // the four memories lie back to back
  s.filter.ClearHistory();
}

void CGFFxDelayReverb::Activate()
{
  CGFFxAlgorithm::Activate();
  GFFxDelayReverbState& s = *state_;
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  const GFFxDelayReverbVoicing& v = voicing_;
  std::memcpy(s.apGain, v.apGain, sizeof s.apGain);
  std::memcpy(s.reflGain, v.reflGain, sizeof s.reflGain);
  std::memcpy(s.outGain, v.outGain, sizeof s.outGain);
  std::memcpy(s.apLen, v.apLen, sizeof s.apLen);
  std::memcpy(s.combLen, v.combLen, sizeof s.combLen);
  std::memcpy(s.combTap, v.combTap, sizeof s.combTap);
  s.filter.SetStage(kGFFxLowShelf, 0, v.filter[0]);
  s.filter.SetStage(kGFFxHighShelf, 0, v.filter[1]);
  int cap = kGFFxRunFrames;
  for (int k = 0; k < 3; ++k) cap = std::min(cap, v.apLen[k]);
  for (int k = 0; k < 4; ++k) cap = std::min(cap, v.combLen[k]);
  s.runCap = cap;
  PlaceState();
  Reset();
}

// The two mixes show DRY and WET at their ends.
void CGFFxDelayReverb::DisplayOwn(int index, int v, char* out)
{
  if (index == 20 || index == 23) {
    const GFFxRange& r = voicing_.ranges[index - kGFFxParamFirstOwn];
    GFFxFormatMix(v, r.min, r.max, out);
    return;
  }
  CGFFxReverbEffect::DisplayOwn(index, v, out);
}

void CGFFxDelayReverb::ApplyOwn(int index, int v, int time)
{
  GFFxDelayReverbState& s = *state_;
  const GFFxDelayReverbVoicing& vc = voicing_;
  const int step = GFFxDecayStep(v);
  switch (index) {
    case 20:  // the delay's mix
      QueuePushFloat(time, &s.wetDelay, GFFxWetCurve[v - 1]);
      break;
    case 21:
      QueuePushInt(time, &s.delayTime, GFFxDelayFrames(v));
      break;
    case 22:  // the pole scale's size on the feedback, as the other delays
      QueuePushFloat(time, &s.feedback, GFFxLimitGain(static_cast<float>(v) * 0.01f) * -kGFFxPoleScale);
      break;
    case 23:  // the reverb's mix, interpolated in the level curve
      QueuePushFloat(time, &s.wetReverb, GFFxWetCurveAt(static_cast<float>(v) * 0.1f));
      break;
    case 24: {
      const int p = static_cast<int>(static_cast<float>(v) * kGFFxFramesPerMs);
      for (int t = 0; t < 3; ++t) QueuePushInt(time, &s.tap[t], GFFxPreDelayTap(p, vc.tapTime[t]));
      break;
    }
    case 25:
      QueueDecay(time, vc.table, step, s.decay);
      break;
    case 26:
      QueueDamping(time, vc.table, step, s.dampA, s.dampB);
      break;
    default: break;
  }
}

template <class Form, bool Adding>
void CGFFxDelayReverb::RenderRun(float* inL, float* inR, float* outL, float* outR, int n)
{
  GFFxDelayReverbState& s = *state_;
  const uint32_t p = s.pos;
  constexpr uint32_t kPre = kGFFxDelayReverbPreMask, kAp = kGFFxDelayReverbApMask;
  constexpr uint32_t kComb = kGFFxDelayReverbCombMask, kDelay = kGFFxDelayReverbDelayMask;

  // The right input through the input filter into the pre-delay line.
  GFFxRunBuf xl, xr, z, m;
  GFFxTakeInputs<Form>(inL, inR, n, xl, xr);
  GFFxShelfRun<Form>(s.filter, xr, n, z);
  GFFxWriteRun(s.pre, kPre, p, n, z);
  GFFxWetRun(Common(), n, m);

  GFFxRunBuf feed, tb, tc;
  GFFxReadRun(s.pre, kPre, p - static_cast<uint32_t>(s.tap[0]), n, feed);
  GFFxReadRun(s.pre, kPre, p - static_cast<uint32_t>(s.tap[1]), n, tb);
  GFFxReadRun(s.pre, kPre, p - static_cast<uint32_t>(s.tap[2]), n, tc);

  // The two diffusers in series.
  GFFxRunBuf o0, d;
  GFFxAllpassStage<Form>(s.ap[0], kAp, p, n, s.apLen[0], s.apGain[0], feed, o0);
  GFFxAllpassStage<Form>(s.ap[2], kAp, p, n, s.apLen[2], s.apGain[2], o0, d);

  // Damped combs.
  GFFxRunBuf sk[4];
  GFFxCombStage<Form>(s.comb, kComb, p, n, s.combLen, d, s.decay, s.dampA, s.dampB, sk);

  // The output all-pass over one tap of every comb, and the reflections.
  GFFxRunBuf sum, o1, wetR;
  GFFxTapSum(s.comb, false, kComb, p, n, s.combTap, s.outGain, 1, 4, sum);
  GFFxAllpassStage<Form>(s.ap[1], kAp, p, n, s.apLen[1], s.apGain[1], sum, o1);
  for (int j = 0; j < kGFFxRunFrames; ++j) wetR[j] = o1[j] + (s.reflGain[0] * tb[j] + s.reflGain[1] * tc[j]);

  // The left input's feedback delay.
  GFFxRunBuf del;
  const int dt = s.delayTime;
  if (dt >= n) {
    GFFxRunBuf fed;
    GFFxReadRun(s.delay, kDelay, p - static_cast<uint32_t>(dt), n, del);
    for (int j = 0; j < kGFFxRunFrames; ++j) fed[j] = GFFxBias<Form>(xl[j] + s.feedback * del[j]);
    GFFxWriteRun(s.delay, kDelay, p, n, fed);
  } else {
    // A delay shorter than the run feeds back inside it.
    for (int j = 0; j < n; ++j) {
      const uint32_t q = p + static_cast<uint32_t>(j);
      del[j] = s.delay[(q - static_cast<uint32_t>(dt)) & kDelay];
      s.delay[q & kDelay] = GFFxBias<Form>(xl[j] + s.feedback * del[j]);
    }
    for (int j = n; j < kGFFxRunFrames; ++j) del[j] = 0.0f;
  }

  GFFxMixOut<Form, Adding>(outL, xl, del, m, n, s.wetDelay);
  GFFxMixOut<Form, Adding>(outR, xr, wetR, m, n, s.wetReverb);
  s.pos = p + static_cast<uint32_t>(n);
}

GFFX_INSTANTIATE_RUN(CGFFxDelayReverb);
