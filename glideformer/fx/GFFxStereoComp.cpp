#include "glideformer/fx/GFFxStereoComp.h"

#include <cstring>

namespace {

const GFFxRange kRanges[CGFFxStereoComp::kOwnCount] = {{0, 6, 0},   {0, 100, 100}, {0, 100, 95},
                                                       {0, 100, 1}, {0, 100, 1},   {0, 100, 20}};
const char* const kNames[CGFFxStereoComp::kOwnCount] = {"Control Source", "Sensitivity", "Comp Ratio",
                                                        "Comp Thresh",    "Gate Thresh", "Output Level"};
const char* const kLabels[CGFFxStereoComp::kOwnCount] = {"", "", "", "", "", ""};
const GFFxPageTexts kTexts = {kNames, kLabels, {nullptr, nullptr, nullptr}, kGFFxCommonMixBits, kGFFxCommonMixBits};
enum { kSource = kGFFxParamFirstOwn, kSensitivity, kRatio, kThreshold, kGate, kOutput };

const char* const kSourceNames[7] = {"NORMAL", "BUS A+B", "BUS C+D", "BUS A", "BUS B", "BUS C", "BUS D"};
// Per control source: which of the ten masks are set (bit i: mask i).
constexpr uint32_t kSourceMasks[7] = {
    0x003,                          // own left + own right
    (1u << 2) | (1u << 7),          // A + B
    (1u << 4) | (1u << 9),          // C + D
    (1u << 2) | (1u << 6),          // A twice
    (1u << 3) | (1u << 7),          // B twice
    (1u << 4) | (1u << 8),          // C twice
    (1u << 5) | (1u << 9),          // D twice
};

constexpr float kGateDecay = -kGFFxPoleScale;

// min(v, 1 - 2^-19); a NaN gives the limit.
inline float Cap(float v) { return v < kGFFxLineLimit ? v : kGFFxLineLimit; }

inline float Select(float x, uint32_t mask)
{
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  bits &= mask;
  float r;
  std::memcpy(&r, &bits, sizeof r);
  return r;
}

}  // namespace

CGFFxStereoComp::CGFFxStereoComp(GFFxWorkBlock* block, int queueCapacity)
    : CGFFxTableEffect(block, queueCapacity, kRanges, kOwnCount, kTexts)
{
  if (block_) PlaceState();
}

void CGFFxStereoComp::PlaceState()
{
  state_ = EffectArea<GFFxCompState>(0);
  Common().inputGain[0] = Common().inputGain[1] = 1.0f;
}

void CGFFxStereoComp::Reset()
{
  CGFFxAlgorithm::Reset();
  GFFxCompState& s = *state_;
  s.y1 = s.y2 = s.g = s.comp = s.gate = 0.0f;
}

void CGFFxStereoComp::Activate()
{
  CGFFxAlgorithm::Activate();
  GFFxCompState& s = *state_;
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  s.a1 = s.a2 = 0.498046875f;
  s.inScale = s.smoothCoef = 0.001953125f;
  // The parameter defaults; the processor sends every parameter next.
  s.sens = GFFxLimitGain(1.0f);
  s.ratio = GFFxLimitGain(0.05f);
  s.thresh = GFFxLimitGain(0.01f);
  s.gateOffset = 0.0f;
  s.output = GFFxLimitGain(0.2f) * 14.0f;
  PlaceState();
  Reset();
}

void CGFFxStereoComp::ApplyOwn(int index, int v, int time)
{
  GFFxCompState& s = *state_;
  const float f = static_cast<float>(v) * 0.01f;
  switch (index) {
    case kSource:
      for (int m = 0; m < 10; ++m)
        QueuePushInt(time, reinterpret_cast<int32_t*>(&s.mask[m]), ((kSourceMasks[v] >> m) & 1u) ? -1 : 0);
      break;
    case kSensitivity: QueuePushFloat(time, &s.sens, GFFxLimitGain(f)); break;
    case kRatio: QueuePushFloat(time, &s.ratio, GFFxLimitGain(static_cast<float>(100 - v) * 0.01f)); break;
    case kThreshold: QueuePushFloat(time, &s.thresh, GFFxLimitGain(f)); break;
    case kGate: QueuePushFloat(time, &s.gateOffset, static_cast<float>(1 - v) * 0.001953125f); break;
    case kOutput: QueuePushFloat(time, &s.output, GFFxLimitGain(f) * 14.0f); break;
    default: break;
  }
}

void CGFFxStereoComp::DisplayOwn(int index, int v, char* out)
{
  if (index == kSource)
    GFFxCopyText(out, kSourceNames[v]);
  else
    GFFxFormatInt(v, out);
}

template <class Form, bool Adding>
void CGFFxStereoComp::Render(float** in, float** out, int frames, int pair)
{
  GFFxCompState& s = *state_;
  GFFxCommonState& c = Common();
  float* inL = in[pair];
  float* inR = in[pair + 1];
  float* outL = out[pair];
  float* outR = out[pair + 1];
  // The recursive states stay in registers for the block; the settings are
  // read every frame (timed changes write them).
  float y1 = s.y1, y2 = s.y2, g = s.g, comp = s.comp, gate = s.gate;
  float level = c.level[0];
  for (int i = 0; i < frames; ++i) {
    QueueRun(i);
    // Branch-free selection: every source is read, the masks pick.
    float sum = 0.0f;
    for (int b = 0; b < 4; ++b) {
      const float x = GFFxFlushInput<Form>(in[b] + i);
      sum += Select(x, s.mask[2 + b]) + Select(x, s.mask[6 + b]);
    }
    const float xL = GFFxFlushInput<Form>(inL + i);
    const float xR = GFFxFlushInput<Form>(inR + i);
    sum += Select(xL, s.mask[0]) + Select(xR, s.mask[1]);
    const float control = std::fabs(sum) * s.inScale;

    const float y = GFFxBias<Form>(s.a1 * y1 + s.a2 * y2 + s.sens * control);
    y2 = y1;
    y1 = y;
    g = GFFxBias<Form>(y + (g - y) * s.smoothCoef);
    const float open = g + s.gateOffset;
    gate = GFFxBias<Form>(Cap(4.0f * (open > 0.0f ? open : 0.0f) + kGateDecay * gate));
    comp = GFFxBias<Form>(Cap(s.ratio * g + kGFFxUpper * (kGFFxUpper - g) * comp + s.thresh));
    const float gain = gate * s.output * comp;

    level = GFFxSmooth(level, c.levelCoef[0], c.levelInc[0]);
    const float yL = GFFxBias<Form>(GFFxClip(xL * kGFFxUpper + (gain * xL - xL) * level, -1.0f, 1.0f));
    const float yR = GFFxBias<Form>(GFFxClip(xR * kGFFxUpper + (gain * xR - xR) * level, -1.0f, 1.0f));
    GFFxStore<Adding>(outL + i, yL);
    GFFxStore<Adding>(outR + i, yR);
  }
  s.y1 = y1;
  s.y2 = y2;
  s.g = g;
  s.comp = comp;
  s.gate = gate;
  c.level[0] = level;
}

GFFX_INSTANTIATE_RENDER(CGFFxStereoComp);
