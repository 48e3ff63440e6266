#include "glideformer/fx/GFFxStereoParametricEq.h"

#include <cstring>

namespace {

const GFFxParamSpec kSpecs[CGFFxStereoParametricEq::kOwnCount] = {
    {"High Freq", "Hz", 0, 29, 20},   {"High Level", "dB", -12, 12, 12}, {"Mid Freq", "", 0, 100, 8},
    {"Mid Level", "dB", -12, 12, 12}, {"Mid Width", "", 0, 100, 50},     {"Low Freq", "Hz", 0, 29, 12},
    {"Low Level", "dB", -12, 12, 12},
};
enum { kHighFreq, kHighLevel, kMidFreq, kMidLevel, kMidWidth, kLowFreq, kLowLevel };
const GFFxCommonView kView = {kGFFxReserveDryWet, {nullptr, "Mid Freq", nullptr, nullptr}};

// The shelf corners as shown: Hz below 1 kHz, kHz from there (the last
// corner reads 15 kHz).
const float kDisplayFreq[30] = {20,  25,  32,  40,  50,  64,  80,  100, 125, 160, 200,  250, 320, 400,  500,
                                640, 800, 1.0f, 1.25f, 1.6f, 2.0f, 2.5f, 3.2f, 4.0f, 5.0f, 6.4f, 8.0f, 10.0f,
                                12.5f, 15.0f};

constexpr float kPole = -0.966796875f;
constexpr float kLoopLimit = 0.9999980926513672f;

}  // namespace

#define GF_512(n) (static_cast<float>(n) / 512.0f)
const float GFFxMidLevelTable[25] = {
    -GF_512(511), -GF_512(468), -GF_512(426), -GF_512(383), -GF_512(341), -GF_512(298), -GF_512(256),
    -GF_512(213), -GF_512(170), -GF_512(128), -GF_512(85),  -GF_512(43),  GF_512(0),    GF_512(43),
    GF_512(85),   GF_512(128),  GF_512(170),  GF_512(213),  GF_512(256),  GF_512(298),  GF_512(341),
    GF_512(383),  GF_512(426),  GF_512(468),  GF_512(511)};
#undef GF_512

CGFFxStereoParametricEq::CGFFxStereoParametricEq(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxTableEffect(block, queueCapacity, kSpecs, kOwnCount, kView)
{
  if (block_) PlaceState();
}

void CGFFxStereoParametricEq::PlaceState()
{
  state_ = reinterpret_cast<GFParamEqState*>(block_->effect);
  Common().inputGain[0] = Common().inputGain[1] = 1.0f;
  highFreq_ = kSpecs[kHighFreq].def;
  highLevel_ = kSpecs[kHighLevel].def;
  lowFreq_ = kSpecs[kLowFreq].def;
  lowLevel_ = kSpecs[kLowLevel].def;
  midFreq_ = kSpecs[kMidFreq].def;
}

void CGFFxStereoParametricEq::AttachWorkBlock(GFFxWorkBlock* block)
{
  CGFFxAlgorithm::AttachWorkBlock(block);
  if (block_) PlaceState();
}

void CGFFxStereoParametricEq::Reset()
{
  CGFFxAlgorithm::Reset();
  GFParamEqState& s = *state_;
  for (int ch = 0; ch < 2; ++ch) s.u[ch] = s.v[ch] = s.p[ch] = s.s[ch] = 0.0f;
  for (float& w : s.z) w = 0.0f;
  for (float& w : s.t) w = 0.0f;
}

void CGFFxStereoParametricEq::Activate()
{
  CGFFxAlgorithm::Activate();
  std::memset(static_cast<void*>(state_), 0, sizeof(GFParamEqState));
  Reset();
}

float CGFFxStereoParametricEq::CommonDefault(int index)
{
  if (index == 8) return GFNormalize(12.0f, 0.0f, 15.0f);  // "WH+AT"
  if (index == 9) return GFNormalize(6.0f, -15.0f, 15.0f);
  return CGFFxTableEffect::CommonDefault(index);
}

void CGFFxStereoParametricEq::UpdateWetLevel(int time)
{
  // The base's target, but the level moves as 0.995 * level + 0.005 * t.
  const GFFxCommonState& c = Common();
  const float x = c.dryWet * 10.0f;
  int i = static_cast<int>(x);
  if (i < 0) i = 0;
  if (i > 10) i = 10;
  const float curve = GFFxWetCurve[i] + (GFFxWetCurve[i + 1] - GFFxWetCurve[i]) * (x - static_cast<float>(i));
  const float target = GFFxClip(curve + c.modCurrent[0] * kGFFxModScale * amountScale0_, 0.0f, kGFFxUpper);
  QueuePushFloat(time, &Common().levelInc[0], (1.0f - c.levelCoef[0]) * target);
}

void CGFFxStereoParametricEq::AfterCommon(int index, int time)
{
  if (index >= 8 && index <= 10) UpdateMidFrequency(time);
}

void CGFFxStereoParametricEq::ApplyOwn(int k, int v, int time)
{
  GFParamEqState& s = *state_;
  switch (k) {
    case kHighFreq: highFreq_ = v; UpdateHighShelf(time); break;
    case kHighLevel: highLevel_ = v; UpdateHighShelf(time); break;
    case kMidFreq: midFreq_ = v; UpdateMidFrequency(time); break;
    case kMidLevel:
      for (int ch = 0; ch < 2; ++ch) QueuePushFloat(time, &s.midGain[ch], -GFFxMidLevelTable[v + 12]);
      break;
    case kMidWidth: {
      const float w = GFFxClip(static_cast<float>(v) * 0.01f, -kGFFxUpper, kGFFxUpper);
      for (int ch = 0; ch < 2; ++ch) QueuePushFloat(time, &s.midWidth[ch], -w);
      break;
    }
    case kLowFreq: lowFreq_ = v; UpdateLowShelf(time); break;
    case kLowLevel: lowLevel_ = v; UpdateLowShelf(time); break;
    default: break;
  }
}

void CGFFxStereoParametricEq::UpdateLowShelf(int time)
{
  float b, c, d;
  GFLowShelfCoefs(&b, &c, &d, lowLevel_, lowFreq_);
  GFParamEqState& s = *state_;
  for (int ch = 0; ch < 2; ++ch) {
    QueuePushFloat(time, &s.lowC[ch], c);
    QueuePushFloat(time, &s.lowB[ch], kPole * b);
    QueuePushFloat(time, &s.lowD[ch], d + 1.0f);
  }
}

void CGFFxStereoParametricEq::UpdateHighShelf(int time)
{
  float b, c, d;
  GFHighShelfCoefs(&b, &c, &d, highLevel_, highFreq_);
  GFParamEqState& s = *state_;
  for (int ch = 0; ch < 2; ++ch) {
    QueuePushFloat(time, &s.highC[ch], c);
    QueuePushFloat(time, &s.highB[ch], kPole * b);
    QueuePushFloat(time, &s.highD[ch], d + 1.0f);
  }
}

void CGFFxStereoParametricEq::UpdateMidFrequency(int time)
{
  const GFFxCommonState& c = Common();
  float f = SlotAmountScale(1) * kGFFxModScale * c.modCurrent[1] + static_cast<float>(midFreq_) * 0.01f;
  f = GFFxClip(f, 0.001953125f, 1.0f);
  // The coefficient m glides toward f - 1, from -0.998046875 up to 0.
  QueuePushFloat(time, &Common().levelInc[1], (1.0f - c.levelCoef[1]) * (f - 1.0f));
}

void CGFFxStereoParametricEq::FormatOwn(int k, int v, char* out)
{
  if (k == kHighFreq || k == kLowFreq) {
    if (v < 17)
      std::snprintf(out, kGFFxTextSize, "%.1f", static_cast<double>(kDisplayFreq[v]));
    else
      std::snprintf(out, kGFFxTextSize, "%.2fK", static_cast<double>(kDisplayFreq[v]));
    return;
  }
  GFFxFormatInt(v, out);
}

template <class Form, bool Adding>
void CGFFxStereoParametricEq::Render(float** in, float** out, int frames, int pair)
{
  GFParamEqState& s = *state_;
  GFFxCommonState& c = Common();
  float* inCh[2] = {in[pair], in[pair + 1]};
  float* outCh[2] = {out[pair], out[pair + 1]};
  // Filter memories and levels stay in registers for the block; the
  // coefficients are read every frame (timed changes write them).
  float pu[2] = {s.u[0], s.u[1]}, pv[2] = {s.v[0], s.v[1]}, pz[2] = {s.z[0], s.z[1]};
  float pp[2] = {s.p[0], s.p[1]}, ps[2] = {s.s[0], s.s[1]}, pt[2] = {s.t[0], s.t[1]};
  float wet = c.level[0], m = c.level[1];
  for (int i = 0; i < frames; ++i) {
    QueueRun(i);
    // No bias in these smoothers; the bias step keeps a level that glides
    // to 0 from ending in denormals.
    wet = GFFxBias<Form>(wet * c.levelCoef[0] + c.levelInc[0]);
    m = GFFxBias<Form>(m * c.levelCoef[1] + c.levelInc[1]);
    for (int ch = 0; ch < 2; ++ch) {
      const float x = GFFxFlushInput<Form>(inCh[ch] + i);
      const float u = GFFxClip(x + s.midWidth[ch] * pz[ch], -1.0f, kLoopLimit);
      const float v = GFFxBias<Form>(kPole * (m * u + pu[ch] + m * pv[ch]));
      const float z = GFFxBias<Form>(kPole * (m * v + pv[ch] + m * pz[ch]));
      pu[ch] = u;
      pv[ch] = v;
      pz[ch] = z;
      const float p = x + s.midGain[ch] * z;
      const float lo = GFFxBias<Form>(s.lowD[ch] * (p + s.lowC[ch] * pp[ch]) + s.lowB[ch] * ps[ch]);
      const float hi = GFFxBias<Form>(s.highD[ch] * (lo + s.highC[ch] * ps[ch]) + s.highB[ch] * pt[ch]);
      pp[ch] = p;
      ps[ch] = lo;
      pt[ch] = hi;
      const float y = GFFxBias<Form>(GFFxClip(kGFFxUpper * x + wet * (4.0f * hi - x), -1.0f, 1.0f));
      GFFxStore<Adding>(outCh[ch] + i, y);
    }
  }
  for (int ch = 0; ch < 2; ++ch) {
    s.u[ch] = pu[ch];
    s.v[ch] = pv[ch];
    s.z[ch] = pz[ch];
    s.p[ch] = pp[ch];
    s.s[ch] = ps[ch];
    s.t[ch] = pt[ch];
  }
  c.level[0] = wet;
  c.level[1] = m;
}

GFFX_INSTANTIATE_RENDER(CGFFxStereoParametricEq);
