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

constexpr size_t kLineFrames = kGFFxGateRevLineMask + 1;
constexpr size_t kApFrames = kGFFxGateRevApMask + 1;
constexpr size_t kLineBytes = (kLineFrames + 4 * kApFrames) * sizeof(float);
static_assert(sizeof(GFFxGateRevState) + 64 + kLineBytes <= kGFFxEffectAreaBytes);

}  // namespace

const GFFxReverbRange GFFxGateRevRanges[2][4] = {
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

CGFFxGateRev::CGFFxGateRev(GFFxWorkBlock* block, int queueCapacity, const GFFxReverbRange* ranges, const float* weights)
    : CGFFxTableAlgorithm(block, queueCapacity, GFFxOwnTable{ranges, kNames, kLabels}, kDryWetDefault),
      weights_(weights)
{
  if (block_) PlaceState();
  InitGateState();
}

void CGFFxGateRev::PlaceState()
{
  state_ = reinterpret_cast<GFFxGateRevState*>(block_->effect);
  float* line = GFFxLineStart(block_->effect + sizeof(GFFxGateRevState));
  state_->line = GFFxTakeLine(line, kLineFrames);
  for (float*& ap : state_->ap) ap = GFFxTakeLine(line, kApFrames);
}

void CGFFxGateRev::InitGateState()
{
  if (block_) Common().inputGain[0] = Common().inputGain[1] = 1.0f;
  pre_ = static_cast<float>(table_.ranges[0].def);
  decay_ = static_cast<float>(table_.ranges[1].def);
  hold_ = static_cast<float>(table_.ranges[2].def);
  threshold_ = static_cast<float>(table_.ranges[3].def) * 0.01f;
  countdown_ = -1;
  closeAt_ = -1;
  open_ = false;
}

void CGFFxGateRev::AttachWorkBlock(GFFxWorkBlock* block)
{
  CGFFxAlgorithm::AttachWorkBlock(block);
  if (block_) PlaceState();
  InitGateState();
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

float CGFFxGateRev::GetParameterDefault(int index)
{
  if (index == 4 + 4 * kKeySlot) return static_cast<float>(kDefaultKeySource) / 14.0f;
  return CGFFxTableAlgorithm::GetParameterDefault(index);
}

void CGFFxGateRev::GetParameterName(int index, char* out)
{
  switch (index) {
    case 4:
    case 5:
    case 6: GFFxCopyText("(Reserved)", out); return;
    case 8: GFFxCopyText("Key Source", out); return;
    case 9: GFFxCopyText("(No Amt)", out); return;
    case 10: GFFxCopyText("Key Value", out); return;
    default: CGFFxTableAlgorithm::GetParameterName(index, out); return;
  }
}

void CGFFxGateRev::GetParameterDisplay(int index, char* out, float x)
{
  if (index == 4 || index == 5 || index == 6 || index == 9) {
    GFFxCopyText("N/A", out);
    return;
  }
  CGFFxTableAlgorithm::GetParameterDisplay(index, out, x);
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

float CGFFxGateRev::SetParameter(int index, float x, int time)
{
  if (index >= 4 + 4 * kKeySlot && index <= 6 + 4 * kKeySlot) {
    const float q = CGFFxAlgorithm::SetParameter(index, x, time);
    UpdateGateKey(time);
    return q;
  }
  if (index < kGFFxParamFirstOwn) return CGFFxAlgorithm::SetParameter(index, x, time);
  const int k = Own(index);
  if (k < 0) return x;
  const int v = Take(k, x);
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
  return values_[k];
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
    const GFFxGateRevState& s = *state_;
    const int cap = std::min({s.apLen[0], s.apLen[1], s.apLen[2], s.apLen[3]});
    int end = GFFxRunEnd(queue_, i, frames, cap);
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
  GFFxRunBuf l[4], w, o0, o1, y, wetL, wetR;
  for (int k = 0; k < 4; ++k) GFFxReadRun(s.ap[k], kAp, p - static_cast<uint32_t>(s.apLen[k]), n, l[k]);
  GFFxAllpassRun<Form>(acc, l[0], s.apGain[0], w, o0);
  GFFxWriteRun(s.ap[0], kAp, p, n, w);
  GFFxAllpassRun<Form>(o0, l[1], s.apGain[1], w, o1);
  GFFxWriteRun(s.ap[1], kAp, p, n, w);
  for (int j = 0; j < kGFFxRunFrames; ++j) y[j] = env[j] * o1[j];
  GFFxAllpassRun<Form>(y, l[2], s.apGain[2], w, wetL);
  GFFxWriteRun(s.ap[2], kAp, p, n, w);
  GFFxAllpassRun<Form>(y, l[3], s.apGain[3], w, wetR);
  GFFxWriteRun(s.ap[3], kAp, p, n, w);

  GFFxMixOut<Form, Adding>(outL, xl, wetL, m, n);
  GFFxMixOut<Form, Adding>(outR, xr, wetR, m, n);
  s.pos = p + static_cast<uint32_t>(n);
}

GFFX_INSTANTIATE_RENDER(CGFFxGateRev);
