#include "glideformer/fx/GFFxEarlyRef.h"

#include <algorithm>

namespace {

const char* const kNames[4] = {"Pre Delay", "Decay Time", "Low EQ", "High EQ"};
const char* const kLabels[4] = {"mS", "mS x 10", "dB", "dB"};
const GFFxRange kRanges[4] = {{0, 200, 20}, {1, 80, 40}, {-12, 12, 0}, {-12, 12, 0}};
const GFFxPageTexts kTexts = {kNames, kLabels, {nullptr, nullptr, nullptr}, 0, 0};
constexpr float kDryWetDefault = 50.0f;
constexpr float kAllpassGains[4] = {-0.7f, -0.7f, -0.7124f, -0.7f};

constexpr size_t kLineFrames = kGFFxEarlyRefLineMask + 1;
constexpr size_t kApFrames = kGFFxEarlyRefApMask + 1;
constexpr size_t kLineBytes = (kLineFrames + 4 * kApFrames) * sizeof(float);
static_assert(sizeof(GFFxEarlyRefState) + 64 + kLineBytes <= kGFFxEffectAreaBytes);

}  // namespace

const float GFFxEchoTimes[kGFFxEchoCount] = {0.0f,   0.298f, 0.619f, 1.091f, 1.539f, 1.947f, 2.31f,
                                             2.715f, 3.354f, 3.798f, 3.912f, 4.4f,   4.878f, 5.381f,
                                             5.6f,   5.901f, 6.617f, 6.731f, 7.266f, 7.711f, 8.057f,
                                             8.512f, 8.721f, 9.2f,   9.865f};

const float GFFxEchoAllpassTimes[4] = {0.265f, 0.138f, 0.053f, 0.0575f};

// Each gain is the single-precision product of 0.65 and a factor.
#define E(f) (0.65f * (f))
const float GFFxEarlyRefGains[3][kGFFxEchoCount] = {
    // Type 10: nearly level with mixed signs.
    {E(0.999f), E(-0.999f), E(-0.99f), E(-0.99f), E(0.99f), E(-0.98f), E(-0.96f), E(0.94f), E(0.92f),
     E(-0.9f), E(0.88f), E(0.86f), E(-0.84f), E(0.86f), E(0.88f), E(-0.9f), E(0.92f), E(0.94f), E(-0.96f),
     E(0.98f), E(-0.999f), E(-0.99f), E(0.999f), E(-0.999f), E(0.999f)},
    // Type 11: falling to about a quarter, rising again at the end.
    {E(0.999f), E(-0.999f), E(-0.99f), E(0.99f), E(0.99f), E(-0.89f), E(0.8f), E(0.71f), E(0.63f), E(-0.54f),
     E(0.46f), E(0.38f), E(-0.32f), E(0.28f), E(0.26f), E(-0.26f), E(0.26f), E(0.3f), E(-0.34f), E(0.4f),
     E(-0.5f), E(-0.65f), E(0.999f), E(-0.999f), E(0.999f)},
    // Type 12: swelling from almost nothing.
    {E(0.01f), E(0.02f), E(0.02f), E(-0.02f), E(-0.03f), E(0.03f), E(-0.03f), E(0.06f), E(-0.09f), E(0.12f),
     E(0.15f), E(0.18f), E(-0.21f), E(-0.25f), E(0.28f), E(-0.31f), E(0.59f), E(0.64f), E(-0.71f), E(0.8f),
     E(0.88f), E(-0.96f), E(-0.99f), E(0.999f), E(0.999f)},
};
#undef E

int GFFxEchoDelay(float time, float decay, float pre)
{
  const double frames = 31.25 * (static_cast<double>(time) * decay + pre);
  return std::min(1 + static_cast<int>(frames), kGFFxEarlyRefLongestEcho);
}

int GFFxEchoAllpassLength(float time, float decay)
{
  return 1 + static_cast<int>(31.25 * static_cast<double>(time) * decay);
}

CGFFxEarlyRef::CGFFxEarlyRef(GFFxWorkBlock* block, int queueCapacity, const float* echoGains)
    : CGFFxReverbEffect(block, queueCapacity, kRanges, 4, kTexts, kDryWetDefault), echoGains_(echoGains)
{
  if (block_) {
    PlaceState();
    LoadTypeDefaults();
  }
}

void CGFFxEarlyRef::LoadTypeDefaults()
{
  pre_ = static_cast<float>(DefaultStep(20));
  decay_ = static_cast<float>(DefaultStep(21));
}

void CGFFxEarlyRef::PlaceState()
{
  state_ = EffectArea<GFFxEarlyRefState>(0);
  float* line = GFFxLineStart(EffectArea<unsigned char>(sizeof(GFFxEarlyRefState)));
  state_->line = GFFxTakeLine(line, kLineFrames);
  for (float*& ap : state_->ap) ap = GFFxTakeLine(line, kApFrames);
  Common().inputGain[0] = Common().inputGain[1] = 1.0f;
}

void CGFFxEarlyRef::Reset()
{
  CGFFxAlgorithm::Reset();
  GFFxEarlyRefState& s = *state_;
  // The echo line and the four all-pass lines, back to back: the memory the
  // type uses and no more.
  std::memset(s.line, 0, kLineBytes);
  s.shelf.ClearHistory();
}

void CGFFxEarlyRef::Activate()
{
  CGFFxAlgorithm::Activate();
  GFFxEarlyRefState& s = *state_;
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  std::memcpy(s.apGain, kAllpassGains, sizeof s.apGain);
  std::memcpy(s.echoGain, echoGains_, sizeof s.echoGain);
  PlaceState();
  Reset();
}

void CGFFxEarlyRef::UpdateTapDelays(int time)
{
  for (int i = 0; i < kGFFxEchoCount; ++i)
    QueuePushInt(time, &state_->echoDelay[i], GFFxEchoDelay(GFFxEchoTimes[i], decay_, pre_));
}

void CGFFxEarlyRef::ApplyOwn(int index, int v, int time)
{
  GFFxEarlyRefState& s = *state_;
  switch (index) {
    case 20:
      pre_ = static_cast<float>(v);
      UpdateTapDelays(time);
      break;
    case 21:
      decay_ = static_cast<float>(v);
      UpdateTapDelays(time);
      for (int a = 0; a < 4; ++a)
        QueuePushInt(time, &s.apLen[a], GFFxEchoAllpassLength(GFFxEchoAllpassTimes[a], decay_));
      break;
    case 22:
      QueueShelf(s.shelf, kGFFxLowShelf, v, time, 1);
      break;
    case 23:
      QueueShelf(s.shelf, kGFFxHighShelf, v, time, 1);
      break;
    default: break;
  }
}

int CGFFxEarlyRef::RunCap() const
{
  const GFFxEarlyRefState& s = *state_;
  return std::min({s.apLen[0], s.apLen[1], s.apLen[2], s.apLen[3]});
}

template <class Form, bool Adding>
void CGFFxEarlyRef::RenderRun(float* inL, float* inR, float* outL, float* outR, int n)
{
  GFFxEarlyRefState& s = *state_;
  const uint32_t p = s.pos;
  constexpr uint32_t kLine = kGFFxEarlyRefLineMask, kAp = kGFFxEarlyRefApMask;

  GFFxRunBuf xl, xr, x, h, m;
  GFFxTakeInputs<Form>(inL, inR, n, xl, xr);
  for (int j = 0; j < kGFFxRunFrames; ++j) x[j] = xl[j] + xr[j];
  GFFxShelfRun<Form>(s.shelf, x, n, h);
  GFFxWriteRun(s.line, kLine, p, n, h);
  GFFxWetRun(Common(), n, m);

  // The echoes, in order.
  GFFxRunBuf acc;
  GFFxTapSum(&s.line, true, kLine, p, n, s.echoDelay, s.echoGain, 1, kGFFxEchoCount, acc);

  // Two all-passes in series, then one per side from the same signal.
  GFFxRunBuf y0, y1, wetL, wetR;
  GFFxAllpassStage<Form>(s.ap[0], kAp, p, n, s.apLen[0], s.apGain[0], acc, y0);
  GFFxAllpassStage<Form>(s.ap[1], kAp, p, n, s.apLen[1], s.apGain[1], y0, y1);
  GFFxAllpassStage<Form>(s.ap[2], kAp, p, n, s.apLen[2], s.apGain[2], y1, wetL);
  GFFxAllpassStage<Form>(s.ap[3], kAp, p, n, s.apLen[3], s.apGain[3], y1, wetR);

  GFFxMixOut<Form, Adding>(outL, xl, wetL, m, n);
  GFFxMixOut<Form, Adding>(outR, xr, wetR, m, n);
  s.pos = p + static_cast<uint32_t>(n);
}

GFFX_INSTANTIATE_RUN(CGFFxEarlyRef);
