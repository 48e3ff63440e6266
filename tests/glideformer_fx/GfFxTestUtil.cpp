#include "GfFxTestUtil.h"

#include <cmath>

void GfFxActivateWithDefaults(CGFFxAlgorithm* fx)
{
  fx->AttachWorkBlock(fx->WorkBlock());
  fx->Reset();
  fx->Activate();
  for (int i = 2; i < kGFFxParamCount; ++i) fx->SetParameter(i, fx->GetParameterDefault(i), 0);
}

GfFxRig::GfFxRig()
{
  for (int c = 0; c < 4; ++c) {
    in[c].assign(kMax, 0.0f);
    out[c].assign(kMax, 0.0f);
    inP[c] = in[c].data();
    outP[c] = out[c].data();
  }
  created = fx.Create();
}

void GfFxRig::Fill(float a, float b, float c, float d, int frames)
{
  const float v[4] = {a, b, c, d};
  for (int ch = 0; ch < 4; ++ch)
    for (int i = 0; i < frames; ++i) in[ch][i] = v[ch];
}

void GfFxRig::Block(int frames, bool adding)
{
  if (adding)
    fx.Process(inP, outP, frames);
  else
    fx.ProcessReplacing(inP, outP, frames);
}

void GfFxRig::Settle(int blocks)
{
  for (int n = 0; n < blocks; ++n) Block();
}

PlatFpMode GfFxModeOf(GFFxForm form)
{
  switch (form) {
    case GFFxForm::SSE: return GFFxFormSSE::Mode();
    case GFFxForm::SSE2: return GFFxFormSSE2::Mode();
    default: return GFFxFormX87::Mode();
  }
}

int GfFxFramesToQuiet(float level, GFFxForm form)
{
  PlatFpModeGuard guard(GfFxModeOf(form));
  const float inc = GFFxSmoothInc(kGFFxCoef, 0.0f);
  int n = 0;
  while (level > 0.01f && n < 1000000) {
    level = GFFxSmooth(level, kGFFxCoef, inc);
    ++n;
  }
  return n;
}

std::string GfFxFormName(const ::testing::TestParamInfo<GFFxForm>& info)
{
  switch (info.param) {
    case GFFxForm::SSE: return "SSE";
    case GFFxForm::SSE2: return "SSE2";
    default: return "X87";
  }
}

// ---------------------------------------------------------------------------
std::unique_ptr<CGFFxAlgorithm> GfFxMakeType(int type)
{
  CGFFxAlgorithm* fx = nullptr;
  if (GFFxCreateEffect(type, 0, nullptr, kGFFxQueueCapacity, &fx) != GFFxCreateResult::Created) return nullptr;
  std::unique_ptr<CGFFxAlgorithm> owned(fx);
  GfFxActivateWithDefaults(owned.get());
  return owned;
}

void GfFxSet(CGFFxAlgorithm* fx, int index, int value) { fx->SetParameter(index, fx->ValueToNormal(index, value), 0); }

void GfFxRun(CGFFxAlgorithm* fx, std::vector<float>& l, std::vector<float>& r, GFFxForm form)
{
  const int frames = static_cast<int>(l.size());
  for (int off = 0; off < frames; off += 32) {
    float* ch[2] = {l.data() + off, r.data() + off};
    fx->Run(form, false, ch, ch, frames - off < 32 ? frames - off : 32, 0);
    fx->FinishBlock();
  }
}

void GfFxSettle(CGFFxAlgorithm* fx, int frames, GFFxForm form)
{
  std::vector<float> l(static_cast<size_t>(frames), 0.0f), r(static_cast<size_t>(frames), 0.0f);
  GfFxRun(fx, l, r, form);
}

double GfFxCentroid(const std::vector<float>& v, int from, int to)
{
  double sum = 0.0, moment = 0.0;
  for (int i = from; i < to && i < static_cast<int>(v.size()); ++i) {
    sum += std::fabs(v[i]);
    moment += std::fabs(v[i]) * i;
  }
  return sum > 0.0 ? moment / sum : -1.0;
}

double GfFxPeriod(const std::vector<double>& curve, double step)
{
  double mean = 0.0;
  for (double v : curve) mean += v;
  mean /= static_cast<double>(curve.size());
  std::vector<double> rises;
  for (size_t i = 1; i < curve.size(); ++i)
    if (curve[i - 1] < mean && curve[i] >= mean)
      rises.push_back((static_cast<double>(i - 1) + (mean - curve[i - 1]) / (curve[i] - curve[i - 1])) * step);
  if (rises.size() < 2) return -1.0;
  return (rises.back() - rises.front()) / static_cast<double>(rises.size() - 1);
}

int GfFxFirstChange(const std::vector<float>& v, int from, float eps)
{
  for (int n = from < 1 ? 1 : from; n < static_cast<int>(v.size()); ++n)
    if (std::fabs(v[n] - v[n - 1]) > eps) return n;
  return -1;
}

double GfFxSineGain(CGFFxAlgorithm* fx, double hz, int channel, float amplitude)
{
  constexpr int kSettle = 8192, kMeasure = 16384;
  std::vector<float> l(kSettle + kMeasure), r(kSettle + kMeasure);
  for (size_t i = 0; i < l.size(); ++i)
    l[i] = r[i] = amplitude * static_cast<float>(std::sin(2.0 * 3.14159265358979323846 * hz * static_cast<double>(i) / 31250.0));
  const std::vector<float> dry = l;
  GfFxRun(fx, l, r);
  const std::vector<float>& out = channel == 0 ? l : r;
  double e = 0.0, d = 0.0;
  for (int i = kSettle; i < kSettle + kMeasure; ++i) {
    e += static_cast<double>(out[i]) * out[i];
    d += static_cast<double>(dry[i]) * dry[i];
  }
  return std::sqrt(e / d);
}
