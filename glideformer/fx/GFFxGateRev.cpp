#include "glideformer/fx/GFFxGateRev.h"

#include <algorithm>

namespace {

const char* const kNames[4] = {"Pre Delay", "Decay Time", "Gate Hold Time", "Threshold"};
const char* const kLabels[4] = {"mS", "mS x 10", "mS x 10", ""};
constexpr float kDryWetDefault = 50.0f;
constexpr int kDefaultKeySource = 6;  // "KEYDN"
constexpr float kAllpassGains[4] = {-0.7f, -0.7f, -0.7124f, -0.7f};
constexpr float kEnvelopeCoef = 0.9375f;
constexpr int kKeySlot = 1;
// The key slot's names stand apart from the "%s Src" pattern; the Dry/Wet
// modulation is reserved, and neither it nor the key amount shows a value.
const char* const kKeyNames[3] = {"Key Source", "(No Amt)", "Key Value"};
const GFFxPageTexts kTexts = {kNames, kLabels, {nullptr, nullptr, nullptr}, GFFxBit(4) | GFFxBit(5) | GFFxBit(6),
                              GFFxBit(4) | GFFxBit(5) | GFFxBit(6) | GFFxBit(9)};

constexpr size_t kLineFrames = kGFFxGateRevLineMask + 1;
constexpr size_t kApFrames = kGFFxGateRevApMask + 1;
constexpr size_t kLineBytes = (kLineFrames + 4 * kApFrames) * sizeof(float);
static_assert(sizeof(GFFxGateRevState) + 64 + kLineBytes <= kGFFxEffectAreaBytes);

}  // namespace

const GFFxRange GFFxGateRevRanges[2][4] = {
    {{0, 200, 0}, {1, 80, 30}, {0, 80, 10}, {0, 100, 50}},
    {{0, 200, 20}, {1, 80, 35}, {0, 80, 30}, {0, 100, 50}},
};

const float GFFxGateRevWeights[2][kGFFxEchoCount] = {
    // Forward: nearly level, a burst that stops dead.
    {0.64935f, -0.64935f, -0.6435f, -0.6435f, 0.6435f, -0.637f, -0.624f, 0.611f, 0.598f,
     -0.585f, 0.572f, 0.559f, -0.546f, 0.559f, 0.572f, -0.585f, 0.598f, 0.611f,
     -0.624f, 0.637f, -0.64935f, -0.6435f, 0.64935f, -0.64935f, 0.64935f},
    // Reverse: rising from almost nothing to full, a swelling burst.
    {0.0065f, 0.013f, 0.013f, -0.013f, -0.0195f, 0.0195f, -0.0195f, 0.039f, -0.0585f,
     0.078f, 0.0975f, 0.117f, -0.1365f, -0.1625f, 0.182f, -0.2015f, 0.3835f, 0.416f,
     -0.4615f, 0.52f, 0.572f, -0.624f, -0.6435f, 0.64935f, 0.64935f},
};

CGFFxGateRev::CGFFxGateRev(GFFxWorkBlock* block, int queueCapacity, const GFFxRange* ranges, const float* weights)
    : CGFFxReverbEffect(block, queueCapacity, ranges, 4, kTexts, kDryWetDefault), weights_(weights)
{
  if (block_) {
    PlaceState();
    LoadTypeDefaults();
  }
}

void CGFFxGateRev::PlaceState()
{
  state_ = EffectArea<GFFxGateRevState>(0);
  float* line = GFFxLineStart(EffectArea<unsigned char>(sizeof(GFFxGateRevState)));
  state_->line = GFFxTakeLine(line, kLineFrames);
  for (float*& ap : state_->ap) ap = GFFxTakeLine(line, kApFrames);
}

void CGFFxGateRev::LoadTypeDefaults()
{
  Common().inputGain[0] = Common().inputGain[1] = 1.0f;
  pre_ = static_cast<float>(DefaultStep(20));
  decay_ = static_cast<float>(DefaultStep(21));
  hold_ = static_cast<float>(DefaultStep(22));
  threshold_ = static_cast<float>(DefaultStep(23)) * 0.01f;
  countdown_ = -1;
  closeAt_ = -1;
  open_ = false;
}

void CGFFxGateRev::Reset()
{
  CGFFxAlgorithm::Reset();
  GFFxGateRevState& s = *state_;
  std::memset(s.line, 0, kLineBytes);  // the tap line and the all-pass lines, back to back
  s.env = 0.0f;
}

void CGFFxGateRev::Activate()
{
  CGFFxAlgorithm::Activate();
  GFFxGateRevState& s = *state_;
  std::memset(static_cast<void*>(&s), 0, sizeof s);
  std::memcpy(s.apGain, kAllpassGains, sizeof s.apGain);
  std::memcpy(s.tapGain, weights_, sizeof s.tapGain);
  s.envCoef = kEnvelopeCoef;
  PlaceState();
  Reset();
}

// The key source's default on the scale its value reads back on (source / 14).
float CGFFxGateRev::GetParameterDefault(int index)
{
  if (index == 4 + 4 * kKeySlot) return static_cast<float>(kDefaultKeySource) / 14.0f;
  return CGFFxReverbEffect::GetParameterDefault(index);
}

void CGFFxGateRev::GetParameterName(int index, char* out)
{
  if (GFFxIsSlotIndex(index, kKeySlot)) {
    GFFxCopyText(out, kKeyNames[index - (4 + 4 * kKeySlot)]);
    return;
  }
  CGFFxReverbEffect::GetParameterName(index, out);
}

void CGFFxGateRev::ComputeTapDelays(int time)
{
  for (int i = 0; i < kGFFxEchoCount; ++i)
    QueuePushInt(time, &state_->tapDelay[i], GFFxEchoDelay(GFFxEchoTimes[i], decay_, pre_));
}

void CGFFxGateRev::UpdateGateKey(int time)
{
  const float key = Common().modCurrent[kKeySlot];
  if (key < threshold_) {
    if (open_) {
      open_ = false;
      countdown_ = time + static_cast<int>(312.5f * hold_);
    }
  } else if (!open_) {
    open_ = true;
    QueuePushFloat(time, &state_->envInc, kGFFxGateRevOpenIncrement);
    if (countdown_ >= time) countdown_ = -1;
  }
}

void CGFFxGateRev::AdvanceGateHold(int frames)
{
  closeAt_ = -1;
  if (countdown_ < 0) return;
  if (countdown_ >= frames) {
    countdown_ -= frames;
    return;
  }
  // The gate closes inside this block: at its exact frame, ahead of any
  // change timed there. The closing never takes a place in the change queue,
  // so a full queue loses nothing.
  if (countdown_ == 0)
    state_->envInc = 0.0f;
  else
    closeAt_ = countdown_;
  countdown_ = -1;
}

void CGFFxGateRev::AfterCommon(int index, int time)
{
  if (GFFxIsSlotIndex(index, kKeySlot)) UpdateGateKey(time);
}

void CGFFxGateRev::ApplyOwn(int index, int v, int time)
{
  switch (index) {
    case 20:
      pre_ = static_cast<float>(v);
      ComputeTapDelays(time);
      break;
    case 21:
      decay_ = static_cast<float>(v);
      ComputeTapDelays(time);
      for (int a = 0; a < 4; ++a)
        QueuePushInt(time, &state_->apLen[a], GFFxEchoAllpassLength(GFFxEchoAllpassTimes[a], decay_));
      break;
    case 22:
      hold_ = static_cast<float>(v);
      UpdateGateKey(time);
      break;
    case 23:
      threshold_ = static_cast<float>(v) * 0.01f;
      UpdateGateKey(time);
      break;
    default: break;
  }
}

int CGFFxGateRev::RunCap() const
{
  const GFFxGateRevState& s = *state_;
  return std::min({s.apLen[0], s.apLen[1], s.apLen[2], s.apLen[3]});
}

template <class Form, bool Adding>
void CGFFxGateRev::Render(float** in, float** out, int frames, int pair)
{
  AdvanceGateHold(frames);
  int i = 0;
  while (i < frames) {
    if (closeAt_ == i) {
      state_->envInc = 0.0f;
      closeAt_ = -1;
    }
    QueueRun(i);
    int end = GFFxRunEnd(queue_, i, frames, RunCap());
    if (closeAt_ > i && closeAt_ < end) end = closeAt_;
    RenderRun<Form, Adding>(in[pair] + i, in[pair + 1] + i, out[pair] + i, out[pair + 1] + i, end - i);
    i = end;
  }
}

template <class Form, bool Adding>
void CGFFxGateRev::RenderRun(float* inL, float* inR, float* outL, float* outR, int n)
{
  GFFxGateRevState& s = *state_;
  const uint32_t p = s.pos;
  constexpr uint32_t kLine = kGFFxGateRevLineMask, kAp = kGFFxGateRevApMask;

  // The gate's envelope scales what enters the tap line.
  GFFxRunBuf xl, xr, env, t, m;
  GFFxTakeInputs<Form>(inL, inR, n, xl, xr);
  float e = s.env;
  for (int j = 0; j < n; ++j) {
    e = GFFxBias<Form>(e * s.envCoef + s.envInc);
    env[j] = e;
  }
  for (int j = n; j < kGFFxRunFrames; ++j) env[j] = 0.0f;
  s.env = e;
  for (int j = 0; j < kGFFxRunFrames; ++j) t[j] = (xl[j] + xr[j]) * env[j];
  GFFxWriteRun(s.line, kLine, p, n, t);
  GFFxWetRun(Common(), n, m);

  // The burst.
  GFFxRunBuf acc;
  GFFxTapSum(&s.line, true, kLine, p, n, s.tapDelay, s.tapGain, 1, kGFFxEchoCount, acc);

  // Two diffusers, the gate again, then one all-pass per side.
  GFFxRunBuf o0, o1, y, wetL, wetR;
  GFFxAllpassStage<Form>(s.ap[0], kAp, p, n, s.apLen[0], s.apGain[0], acc, o0);
  GFFxAllpassStage<Form>(s.ap[1], kAp, p, n, s.apLen[1], s.apGain[1], o0, o1);
  for (int j = 0; j < kGFFxRunFrames; ++j) y[j] = env[j] * o1[j];
  GFFxAllpassStage<Form>(s.ap[2], kAp, p, n, s.apLen[2], s.apGain[2], y, wetL);
  GFFxAllpassStage<Form>(s.ap[3], kAp, p, n, s.apLen[3], s.apGain[3], y, wetR);

  GFFxMixOut<Form, Adding>(outL, xl, wetL, m, n);
  GFFxMixOut<Form, Adding>(outR, xr, wetR, m, n);
  s.pos = p + static_cast<uint32_t>(n);
}

GFFX_INSTANTIATE_RENDER(CGFFxGateRev);
