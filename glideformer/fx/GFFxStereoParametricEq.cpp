#include "glideformer/fx/GFFxStereoParametricEq.h"

#include <cstring>

namespace {

const GFFxRange kRanges[CGFFxStereoParametricEq::kOwnCount] = {{0, 29, 20},   {-12, 12, 12}, {0, 100, 8},
                                                               {-12, 12, 12}, {0, 100, 50},  {0, 29, 12},
                                                               {-12, 12, 12}};
const char* const kNames[CGFFxStereoParametricEq::kOwnCount] = {"High Freq", "High Level", "Mid Freq", "Mid Level",
                                                                "Mid Width", "Low Freq",   "Low Level"};
const char* const kLabels[CGFFxStereoParametricEq::kOwnCount] = {"Hz", "dB", "", "dB", "", "Hz", "dB"};
const GFFxPageTexts kTexts = {kNames, kLabels, {"Mid Freq", nullptr, nullptr}, kGFFxCommonMixBits, kGFFxCommonMixBits};
enum { kHighFreq = kGFFxParamFirstOwn, kHighLevel, kMidFreq, kMidLevel, kMidWidth, kLowFreq, kLowLevel };
// Modulation slot 1 moves the mid frequency from the start: WH+AT, amount 6.
const GFFxSlotDefault kSlotDefaults[3] = {{12, 6}, {0, 0}, {0, 0}};

}  // namespace

#define GF_512(n) (static_cast<float>(n) / 512.0f)
const float GFFxMidLevelTable[25] = {
    -GF_512(511), -GF_512(468), -GF_512(426), -GF_512(383), -GF_512(341), -GF_512(298), -GF_512(256),
    -GF_512(213), -GF_512(170), -GF_512(128), -GF_512(85),  -GF_512(43),  GF_512(0),    GF_512(43),
    GF_512(85),   GF_512(128),  GF_512(170),  GF_512(213),  GF_512(256),  GF_512(298),  GF_512(341),
    GF_512(383),  GF_512(426),  GF_512(468),  GF_512(511)};
#undef GF_512

CGFFxStereoParametricEq::CGFFxStereoParametricEq(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxTableEffect(block, queueCapacity, kRanges, kOwnCount, kTexts, 100.0f, kSlotDefaults)
{
  if (!block_) return;
  PlaceState();
  LoadTypeDefaults();
}

void CGFFxStereoParametricEq::PlaceState()
{
  state_ = EffectArea<GFParamEqState>(0);
  Common().inputGain[0] = Common().inputGain[1] = 1.0f;
}

void CGFFxStereoParametricEq::LoadTypeDefaults()
{
  highFreq_ = DefaultStep(kHighFreq);
  highLevel_ = DefaultStep(kHighLevel);
  lowFreq_ = DefaultStep(kLowFreq);
  lowLevel_ = DefaultStep(kLowLevel);
  midFreq_ = DefaultStep(kMidFreq);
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

void CGFFxStereoParametricEq::AfterCommon(int index, int time)
{
  if (GFFxIsSlotIndex(index, 1)) UpdateMidFrequency(time);
}

void CGFFxStereoParametricEq::ApplyOwn(int index, int v, int time)
{
  GFParamEqState& s = *state_;
  switch (index) {
    case kHighFreq: highFreq_ = v; UpdateHighShelf(time); break;
    case kHighLevel: highLevel_ = v; UpdateHighShelf(time); break;
    case kMidFreq: midFreq_ = v; UpdateMidFrequency(time); break;
    case kMidLevel:
      for (int ch = 0; ch < 2; ++ch) QueuePushFloat(time, &s.midGain[ch], -GFFxMidLevelTable[v + 12]);
      break;
    case kMidWidth: {
      const float w = GFFxLimitGain(static_cast<float>(v) * 0.01f);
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
  const GFFxShelfStage st = GFFxShelf(kGFFxLowShelf, lowLevel_, lowFreq_);
  GFParamEqState& s = *state_;
  for (int ch = 0; ch < 2; ++ch) {
    QueuePushFloat(time, &s.lowC[ch], st.zero);
    QueuePushFloat(time, &s.lowB[ch], st.pole);
    QueuePushFloat(time, &s.lowD[ch], st.gain);
  }
}

void CGFFxStereoParametricEq::UpdateHighShelf(int time)
{
  const GFFxShelfStage st = GFFxShelf(kGFFxHighShelf, highLevel_, highFreq_);
  GFParamEqState& s = *state_;
  for (int ch = 0; ch < 2; ++ch) {
    QueuePushFloat(time, &s.highC[ch], st.zero);
    QueuePushFloat(time, &s.highB[ch], st.pole);
    QueuePushFloat(time, &s.highD[ch], st.gain);
  }
}

void CGFFxStereoParametricEq::UpdateMidFrequency(int time)
{
  const GFFxCommonState& c = Common();
  float f = GFFxSlotScale(c, 1) * kGFFxModScale * c.modCurrent[1] + static_cast<float>(midFreq_) * 0.01f;
  f = GFFxClip(f, 0.001953125f, 1.0f);
  // The coefficient m glides toward f - 1, from -0.998046875 up to 0.
  QueuePushFloat(time, &Common().levelInc[1], (1.0f - c.levelCoef[1]) * (f - 1.0f));
}

void CGFFxStereoParametricEq::DisplayOwn(int index, int v, char* out)
{
  if (index == kHighFreq || index == kLowFreq)
    GFFxFormatCorner(v, out);
  else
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
      const float u = GFFxClip(x + s.midWidth[ch] * pz[ch], -1.0f, kGFFxLineLimit);
      const float v = GFFxBias<Form>(kGFFxPoleScale * (m * u + pu[ch] + m * pv[ch]));
      const float z = GFFxBias<Form>(kGFFxPoleScale * (m * v + pv[ch] + m * pz[ch]));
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
