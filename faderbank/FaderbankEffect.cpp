#include "faderbank/FaderbankEffect.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "faderbank/FaderbankCurves.h"
#include "platform/fp_mode.h"

namespace {

using Kind = FaderbankParamKind;

struct ParamInfo {
  Kind kind;
  const char* name;
  const char* label;
  float defaultValue;
};

constexpr float kUnity = 101.0f / 127.0f;  // the fader value of 0 dB
constexpr char kTenBlanks[] = "          ";

constexpr ParamInfo kParams1[] = {
    {Kind::kMute, "Mute", "", 1.0f},
    {Kind::kFader, "Fader", "dB", kUnity},
    {Kind::kPan, "Pan", "", 0.5f},
    {Kind::kPrePost, "Pre/Post", "", 1.0f},
    {Kind::kPrePost, "Pre/Post", "", 1.0f},
    {Kind::kSend, "Send To MFX1", "dB", 0.0f},
    {Kind::kSend, "Send To MFX2", "dB", 0.0f},
    {Kind::kMute, "Mute", "", 1.0f},
    {Kind::kFader, "Fader", "dB", kUnity},
    {Kind::kPan, "Pan", "", 0.5f},
    {Kind::kPrePost, "Pre/Post", "", 1.0f},
    {Kind::kPrePost, "Pre/Post", "", 1.0f},
    {Kind::kSend, "Send To MFX1", "dB", 0.0f},
    {Kind::kSend, "Send To MFX2", "dB", 0.0f},
};

constexpr ParamInfo kParams2[] = {
    {Kind::kMute, "Mute", "", 1.0f},
    {Kind::kFader, "Fader", "dB", kUnity},
    {Kind::kPan, "Pan", "", 0.5f},
    {Kind::kPrePost, "Pre/Post", "", 1.0f},
    {Kind::kSend, "Send To MFX2", "dB", 0.0f},
};

constexpr ParamInfo kParams3[] = {
    {Kind::kMute, "Mute", kTenBlanks, 1.0f},
    {Kind::kFader, "Fader", "dB", kUnity},
    {Kind::kPan, "Pan", kTenBlanks, 0.5f},
    {Kind::kFader, "Fader", "dB", kUnity},
};

struct ModelInfo {
  VstInt32 uniqueId;
  int inputs;
  int outputs;
  int meters;
  float floor;
  const char* floorText;
  const ParamInfo* params;
  int paramCount;
};

constexpr ModelInfo kModels[] = {
    {kFaderbank1Id, 4, 6, kFaderbank1Meters, 3.1622777e-10f, "- oo", kParams1, 14},
    {kFaderbank2Id, 4, 4, kFaderbank2Meters, 3.1622777e-10f, "-oo", kParams2, 5},
    {kFaderbank3Id, 6, 2, kFaderbank3Meters, 2.1544347e-13f, "-oo  ", kParams3, 4},
};

const ModelInfo& InfoOf(FaderbankModel model) { return kModels[static_cast<int>(model) - 1]; }

// Smoothing: a gain covers all but 2^-n of its distance to the target in T seconds.
constexpr double kFastSteps = 10.0, kFastSeconds = 0.040;  // mutes, pans, pre/post
constexpr double kSlowSteps = 23.0, kSlowSeconds = 0.050;  // faders, sends

// Smoothed mute and pan gains below this are taken as 0, so a decay towards
// silence ends in 0 instead of a long run of denormal numbers.
constexpr float kFlushBelow = 1e-19f;

// The meters hold nothing below the same level, so they never hold a denormal.
float MeterValue(float peak) { return peak < kFlushBelow ? 0.0f : peak; }

float Coefficient(double steps, double seconds, float rate)
{
  return static_cast<float>(std::exp2(-steps / (static_cast<double>(rate) * seconds)));
}

// A gain rounded to the nearest 0.1 dB step.
float RoundToTenthDb(double gain)
{
  const double db = std::round(20.0 * std::log10(gain) * 10.0) / 10.0;
  return static_cast<float>(std::pow(10.0, db / 20.0));
}

float Flush(float g) { return g < kFlushBelow ? 0.0f : g; }

float Clip(float v) { return std::min(1.0f, std::max(-1.0f, v)); }

// An input sample that is not a number or infinite is silence: Clip would
// make full scale of it on every output, sends that are off included.
float Finite(float x) { return std::isfinite(x) ? x : 0.0f; }

// The gentle saturation of the master: unity gain at +-1, a lift of 1.2383127
// below the knee.
float Saturate(float y)
{
  const float over = std::max(std::fabs(y) - 0.42264974f, 0.0f);
  const float cubed = over * over * over;
  return 1.2383127f * (y - (y < 0.0f ? -cubed : (y > 0.0f ? cubed : 0.0f)));
}

void CopyText(char* dest, const char* text)
{
  if (dest) std::strcpy(dest, text);
}

}  // namespace

FaderbankEffect::FaderbankEffect(audioMasterCallback master, FaderbankModel model)
    : AudioEffectX(master, 1, InfoOf(model).paramCount),
      model_(model),
      paramCount_(InfoOf(model).paramCount),
      meterCount_(InfoOf(model).meters),
      floor_(InfoOf(model).floor)
{
  const ModelInfo& info = InfoOf(model);
  setUniqueID(info.uniqueId);
  setNumInputs(info.inputs);
  setNumOutputs(info.outputs);
  canProcessReplacing();
  std::strcpy(programName_, "defalut");

  FaderbankGetCurves();  // build the tables here, never on the audio thread
  StoreSmoothing(44100.0f);
  for (int i = 0; i < kFaderbankMaxMeters; ++i) {
    peak_[i].store(0.0f, std::memory_order_relaxed);
    read_[i].store(false, std::memory_order_relaxed);
  }
  for (int i = 0; i < kFaderbankMaxParams; ++i) {
    target_[i].store(0.0f, std::memory_order_relaxed);
    targetRight_[i].store(0.0f, std::memory_order_relaxed);
    value_[i].store(0.0f, std::memory_order_relaxed);
  }
  for (int i = 0; i < paramCount_; ++i) setParameter(i, info.params[i].defaultValue);
  // Start at the defaults instead of fading in from silence.
  for (int i = 0; i < paramCount_; ++i) {
    current_[i] = target_[i].load(std::memory_order_relaxed);
    currentRight_[i] = targetRight_[i].load(std::memory_order_relaxed);
  }
}

AEffect* FaderbankEffect::Create(audioMasterCallback master, FaderbankModel model)
{
  if (!master) return nullptr;
  if (master(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  FaderbankEffect* effect = new (std::nothrow) FaderbankEffect(master, model);
  return effect ? effect->getAeffect() : nullptr;
}

void FaderbankEffect::StoreSmoothing(float rate)
{
  kFast_.store(Coefficient(kFastSteps, kFastSeconds, rate), std::memory_order_relaxed);
  kSlow_.store(Coefficient(kSlowSteps, kSlowSeconds, rate), std::memory_order_relaxed);
}

void FaderbankEffect::setSampleRate(float rate)
{
  // A rate of zero, below zero or not a number would make the smoothing
  // diverge; such a request keeps the current rate.
  if (!(rate > 0.0f) || !std::isfinite(rate)) return;
  AudioEffectX::setSampleRate(rate);
  StoreSmoothing(rate);
}

void FaderbankEffect::setBlockSizeAndSampleRate(VstInt32 size, float rate)
{
  setBlockSize(size);
  setSampleRate(rate);
}

void FaderbankEffect::setParameter(VstInt32 index, float value)
{
  if (!ValidParam(index)) return;
  if (std::isnan(value)) value = 0.0f;
  value = std::min(1.0f, std::max(-1.0f, value));
  switch (InfoOf(model_).params[index].kind) {
    case Kind::kMute:
      target_[index].store(value >= 0.5f ? 1.0f : 0.0f, std::memory_order_relaxed);
      break;
    case Kind::kPrePost:
      target_[index].store(value >= 0.5f ? 1.0f : floor_, std::memory_order_relaxed);
      break;
    case Kind::kFader:
      SetLevel(index, value, false);
      break;
    case Kind::kSend:
      SetLevel(index, value, true);
      break;
    case Kind::kPan:
      SetPan(index, value);
      break;
  }
}

void FaderbankEffect::SetLevel(VstInt32 index, float value, bool send)
{
  // A fader is off at half the value a send is off at.
  const float test = send ? value : value * 2.0f;
  if (test <= floor_) {
    target_[index].store(floor_, std::memory_order_relaxed);
    value_[index].store(0.0f, std::memory_order_relaxed);
    return;
  }
  const float* curve = send ? FaderbankGetCurves().send : FaderbankGetCurves().fader;
  float gain;
  if (value >= 1.0f) {
    gain = curve[kFaderbankCurvePoints - 1];
  } else {
    const float x = value * 127.0f;
    const int i = std::min(static_cast<int>(x), kFaderbankCurvePoints - 2);
    const double f = static_cast<double>(x) - i;
    gain = RoundToTenthDb(curve[i] + (static_cast<double>(curve[i + 1]) - curve[i]) * f);
  }
  target_[index].store(gain, std::memory_order_relaxed);
  value_[index].store(value, std::memory_order_relaxed);
}

int FaderbankEffect::PanIndex(float value) const
{
  int index;
  if (model_ == FaderbankModel::kFaderbank3)
    index = static_cast<int>(126.0f * value + 0.5f);
  else
    index = static_cast<int>(std::max(0.0f, 127.0f * value - 1.0f / 126.0f));
  return std::clamp(index, 0, kFaderbankPanPoints - 1);
}

void FaderbankEffect::SetPan(VstInt32 index, float value)
{
  float left, right, stored;
  if (value <= floor_) {
    left = 1.0f;
    right = floor_;
    stored = 0.0f;
  } else if (value >= 1.0f) {
    left = floor_;
    right = 1.0f;
    stored = 1.0f;
  } else {
    const int p = PanIndex(value);
    left = FaderbankGetCurves().panLeft[p];
    right = FaderbankGetCurves().panRight[p];
    stored = value;
  }
  target_[index].store(left, std::memory_order_relaxed);
  targetRight_[index].store(right, std::memory_order_relaxed);
  value_[index].store(stored, std::memory_order_relaxed);
}

float FaderbankEffect::getParameter(VstInt32 index)
{
  if (!ValidParam(index)) return 0.0f;
  switch (InfoOf(model_).params[index].kind) {
    case Kind::kMute:
    case Kind::kPrePost:
      return target_[index].load(std::memory_order_relaxed);
    default:
      return value_[index].load(std::memory_order_relaxed);
  }
}

void FaderbankEffect::getParameterName(VstInt32 index, char* text)
{
  CopyText(text, ValidParam(index) ? InfoOf(model_).params[index].name : "");
}

void FaderbankEffect::getParameterLabel(VstInt32 index, char* text)
{
  CopyText(text, ValidParam(index) ? InfoOf(model_).params[index].label : "");
}

void FaderbankEffect::getParameterDisplay(VstInt32 index, char* text)
{
  if (!text) return;
  if (!ValidParam(index)) {
    *text = 0;
    return;
  }
  const float target = target_[index].load(std::memory_order_relaxed);
  switch (InfoOf(model_).params[index].kind) {
    case Kind::kMute:
      CopyText(text, target == 0.0f ? "ON" : "OFF");
      break;
    case Kind::kPrePost:
      CopyText(text, target == floor_ ? "PRE" : "POST");
      break;
    case Kind::kFader:
    case Kind::kSend:
      if (target == floor_)
        CopyText(text, InfoOf(model_).floorText);
      else
        FormatDb(20.0 * std::log10(static_cast<double>(target)), text, 8);
      break;
    case Kind::kPan:
      FormatPan(PanIndex(value_[index].load(std::memory_order_relaxed)), text, 8);
      break;
  }
}

void FaderbankEffect::setProgramName(char* name)
{
  if (!name) return;
  const std::size_t n = strnlen(name, kFaderbankProgramNameMax);
  std::memcpy(programName_, name, n);
  programName_[n] = 0;
}

void FaderbankEffect::getProgramName(char* name)
{
  if (name) std::strcpy(name, programName_);
}

float FaderbankEffect::GetPeak(int index)
{
  if (index < 0 || index >= meterCount_) return 0.0f;
  read_[index].store(true, std::memory_order_relaxed);
  return peak_[index].load(std::memory_order_relaxed);
}

void FaderbankEffect::process(float** inputs, float** outputs, VstInt32 frames)
{
  Run<true>(inputs, outputs, frames);
}

void FaderbankEffect::processReplacing(float** inputs, float** outputs, VstInt32 frames)
{
  Run<false>(inputs, outputs, frames);
}

void FaderbankEffect::Load(Smoother& s, int index, float k) const
{
  s.a = (1.0f - k) * target_[index].load(std::memory_order_relaxed);
  s.k = k;
  s.v = current_[index];
}

void FaderbankEffect::LoadRight(Smoother& s, int index, float k) const
{
  s.a = (1.0f - k) * targetRight_[index].load(std::memory_order_relaxed);
  s.k = k;
  s.v = currentRight_[index];
}

template <bool kAdding>
void FaderbankEffect::Run(float** inputs, float** outputs, VstInt32 frames)
{
  if (!inputs || !outputs || frames <= 0) return;
  // The host's floating-point mode is restored on return.
  PlatFpModeGuard fpMode(PlatFpMode{PlatRounding::Nearest, true, true});

  // Meters read since the last block restart from 0.
  for (int m = 0; m < meterCount_; ++m)
    if (read_[m].exchange(false, std::memory_order_relaxed)) peak_[m].store(0.0f, std::memory_order_relaxed);

  float peaks[kFaderbankMaxMeters] = {};
  switch (model_) {
    case FaderbankModel::kFaderbank1: Run1<kAdding>(inputs, outputs, frames, peaks); break;
    case FaderbankModel::kFaderbank2: Run2<kAdding>(inputs, outputs, frames, peaks); break;
    case FaderbankModel::kFaderbank3: Run3<kAdding>(inputs, outputs, frames, peaks); break;
  }

  for (int m = 0; m < meterCount_; ++m) {
    const float held = peak_[m].load(std::memory_order_relaxed);
    const float now = MeterValue(peaks[m]);
    if (now > held) peak_[m].store(now, std::memory_order_relaxed);
  }
}

// Faderbank1: two channels, each with mute, fader, pan and two sends.
template <bool kAdding>
void FaderbankEffect::Run1(float** in, float** out, int n, float* peaks)
{
  struct Channel {
    Smoother mute, panL, panR, fader, pp1, pp2, send1, send2;
  } ch[2];
  const float kFast = kFast_.load(std::memory_order_relaxed);
  const float kSlow = kSlow_.load(std::memory_order_relaxed);
  for (int c = 0; c < 2; ++c) {
    const int b = c * 7;
    Load(ch[c].mute, b + 0, kFast);
    Load(ch[c].fader, b + 1, kSlow);
    Load(ch[c].panL, b + 2, kFast);
    LoadRight(ch[c].panR, b + 2, kFast);
    Load(ch[c].pp1, b + 3, kFast);
    Load(ch[c].pp2, b + 4, kFast);
    Load(ch[c].send1, b + 5, kSlow);
    Load(ch[c].send2, b + 6, kSlow);
  }

  for (int i = 0; i < n; ++i) {
    // Every input of this frame is read before any output is written, so a
    // host may pass the same buffer for an input and an output.
    const float inputs[4] = {Finite(in[0][i]), Finite(in[1][i]), Finite(in[2][i]), Finite(in[3][i])};
    float s1L = 0.0f, s1R = 0.0f, s2L = 0.0f, s2R = 0.0f, mainL = 0.0f, mainR = 0.0f;
    for (int c = 0; c < 2; ++c) {
      Channel& g = ch[c];
      const float mute = g.mute.v = Flush(g.mute.Step());
      const float panL = g.panL.v = Flush(g.panL.Step());
      const float panR = g.panR.v = Flush(g.panR.Step());
      const float fader = g.fader.Step();
      const float pp1 = g.pp1.Step();
      const float pp2 = g.pp2.Step();
      const float send1 = g.send1.Step();
      const float send2 = g.send2.Step();

      const float xL = inputs[2 * c] * mute;
      const float xR = inputs[2 * c + 1] * mute;
      const float postL = xL * panL * fader;
      const float postR = xR * panR * fader;
      s1L += ((1.0f - pp1) * xL + pp1 * postL) * send1;
      s1R += ((1.0f - pp1) * xR + pp1 * postR) * send1;
      s2L += ((1.0f - pp2) * xL + pp2 * postL) * send2;
      s2R += ((1.0f - pp2) * xR + pp2 * postR) * send2;
      mainL += postL;
      mainR += postR;
      peaks[2 * c] = std::max(peaks[2 * c], std::fabs(postL));
      peaks[2 * c + 1] = std::max(peaks[2 * c + 1], std::fabs(postR));
    }
    const float values[6] = {s1L, s1R, s2L, s2R, mainL, mainR};
    for (int o = 0; o < 6; ++o) out[o][i] = Clip(kAdding ? out[o][i] + values[o] : values[o]);
  }

  for (int c = 0; c < 2; ++c) {
    const int b = c * 7;
    current_[b + 0] = ch[c].mute.v;
    current_[b + 1] = ch[c].fader.v;
    current_[b + 2] = ch[c].panL.v;
    currentRight_[b + 2] = ch[c].panR.v;
    current_[b + 3] = ch[c].pp1.v;
    current_[b + 4] = ch[c].pp2.v;
    current_[b + 5] = ch[c].send1.v;
    current_[b + 6] = ch[c].send2.v;
  }
}

// Faderbank2: a return strip; its send also carries the bus passed in on inputs 2/3.
template <bool kAdding>
void FaderbankEffect::Run2(float** in, float** out, int n, float* peaks)
{
  Smoother mute, fader, panL, panR, pp, send;
  const float kFast = kFast_.load(std::memory_order_relaxed);
  const float kSlow = kSlow_.load(std::memory_order_relaxed);
  Load(mute, 0, kFast);
  Load(fader, 1, kSlow);
  Load(panL, 2, kFast);
  LoadRight(panR, 2, kFast);
  Load(pp, 3, kFast);
  Load(send, 4, kSlow);

  for (int i = 0; i < n; ++i) {
    const float inL = Finite(in[0][i]), inR = Finite(in[1][i]), busL = Finite(in[2][i]), busR = Finite(in[3][i]);
    const float m = mute.v = Flush(mute.Step());
    const float pl = panL.v = Flush(panL.Step());
    const float pr = panR.v = Flush(panR.Step());
    const float f = fader.Step();
    const float p = pp.Step();
    const float s = send.Step();

    const float xL = inL * m;
    const float xR = inR * m;
    const float postL = xL * pl * f;
    const float postR = xR * pr * f;
    const float sendL = ((1.0f - p) * xL + p * postL) * s + busL;
    const float sendR = ((1.0f - p) * xR + p * postR) * s + busR;
    // The main meters show the output as written, before the clip.
    const float mainL = kAdding ? out[0][i] + postL : postL;
    const float mainR = kAdding ? out[1][i] + postR : postR;
    peaks[0] = std::max(peaks[0], std::fabs(mainL));
    peaks[1] = std::max(peaks[1], std::fabs(mainR));
    out[0][i] = Clip(mainL);
    out[1][i] = Clip(mainR);
    out[2][i] = Clip(kAdding ? out[2][i] + sendL : sendL);
    out[3][i] = Clip(kAdding ? out[3][i] + sendR : sendR);
  }

  current_[0] = mute.v;
  current_[1] = fader.v;
  current_[2] = panL.v;
  currentRight_[2] = panR.v;
  current_[3] = pp.v;
  current_[4] = send.v;
}

// Faderbank3: the master stage. Main of Faderbank2 (inputs 0/1), the return
// strip (2/3) and main of Faderbank1 (4/5) are summed, given the master level,
// clipped and saturated.
template <bool kAdding>
void FaderbankEffect::Run3(float** in, float** out, int n, float* peaks)
{
  Smoother mute, fader, panL, panR, master;
  const float kFast = kFast_.load(std::memory_order_relaxed);
  const float kSlow = kSlow_.load(std::memory_order_relaxed);
  Load(mute, 0, kFast);
  Load(fader, 1, kSlow);
  Load(panL, 2, kFast);
  LoadRight(panR, 2, kFast);
  Load(master, 3, kSlow);

  for (int i = 0; i < n; ++i) {
    const float aL = Finite(in[0][i]), aR = Finite(in[1][i]), stripInL = Finite(in[2][i]), stripInR = Finite(in[3][i]);
    const float bL = Finite(in[4][i]), bR = Finite(in[5][i]);
    const float m = mute.v = Flush(mute.Step());
    const float pl = panL.v = Flush(panL.Step());
    const float pr = panR.v = Flush(panR.Step());
    const float f = fader.Step();
    const float g = master.Step();

    const float stripL = stripInL * m * f * pl;
    const float stripR = stripInR * m * f * pr;
    const float masterL = Clip((aL + bL + stripL) * g);
    const float masterR = Clip((aR + bR + stripR) * g);
    peaks[0] = std::max(peaks[0], std::fabs(stripL));
    peaks[1] = std::max(peaks[1], std::fabs(stripR));
    peaks[2] = std::max(peaks[2], std::fabs(masterL));
    peaks[3] = std::max(peaks[3], std::fabs(masterR));
    const float yL = Saturate(masterL);
    const float yR = Saturate(masterR);
    out[0][i] = kAdding ? out[0][i] + yL : yL;
    out[1][i] = kAdding ? out[1][i] + yR : yR;
  }

  current_[0] = mute.v;
  current_[1] = fader.v;
  current_[2] = panL.v;
  currentRight_[2] = panR.v;
  current_[3] = master.v;
}
