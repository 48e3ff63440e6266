#include "GfFxProbeUtil.h"

#include <cmath>

GfFxPtr GfFxMake(int type, int slot)
{
  CGFFxAlgorithm* fx = nullptr;
  if (GFFxCreateEffect(type, slot, nullptr, kGFFxQueueCapacity, &fx) != GFFxCreateResult::Created) return nullptr;
  GfFxActivateWithDefaults(fx);
  return GfFxPtr(fx);
}

void GfFxSet(CGFFxAlgorithm* fx, int index, int value, int time)
{
  fx->SetParameter(index, fx->ValueToNormal(index, value), time);
}

int GfFxGet(CGFFxAlgorithm* fx, int index) { return fx->NormalToValue(index, fx->GetParameter(index)); }

void GfFxRun(CGFFxAlgorithm* fx, GFFxForm form, std::vector<float>& l, std::vector<float>& r, int block)
{
  const int frames = static_cast<int>(l.size());
  for (int off = 0; off < frames; off += block) {
    const int n = block < frames - off ? block : frames - off;
    float* ch[2] = {l.data() + off, r.data() + off};
    fx->Run(form, false, ch, ch, n, 0);
    fx->FinishBlock();
  }
}

void GfFxRunSilence(CGFFxAlgorithm* fx, GFFxForm form, int frames)
{
  std::vector<float> l(static_cast<size_t>(frames), 0.0f), r(static_cast<size_t>(frames), 0.0f);
  GfFxRun(fx, form, l, r);
}

double GfFxToneAmplitude(const float* x, int n, double w)
{
  std::complex<double> sum = 0.0;
  for (int i = 0; i < n; ++i) sum += static_cast<double>(x[i]) * std::polar(1.0, -w * i);
  return 2.0 * std::abs(sum) / n;
}

std::vector<double> GfFxToneEnvelope(const std::vector<float>& x, int window, double w)
{
  std::vector<double> env;
  for (size_t off = 0; off + static_cast<size_t>(window) <= x.size(); off += static_cast<size_t>(window))
    env.push_back(GfFxToneAmplitude(x.data() + off, window, w));
  return env;
}

std::complex<double> GfFxResponseAt(const std::vector<float>& h, double w, double scale)
{
  std::complex<double> sum = 0.0;
  for (size_t i = 0; i < h.size(); ++i) sum += static_cast<double>(h[i]) * std::polar(1.0, -w * static_cast<double>(i));
  return sum / scale;
}

double GfFxCrossingPeriod(const std::vector<double>& x)
{
  if (x.size() < 3) return 0.0;
  double mean = 0.0;
  for (double v : x) mean += v;
  mean /= static_cast<double>(x.size());
  double first = -1.0, last = -1.0;
  int count = 0;
  for (size_t i = 1; i < x.size(); ++i) {
    if (x[i - 1] < mean && x[i] >= mean) {
      const double t = static_cast<double>(i - 1) + (mean - x[i - 1]) / (x[i] - x[i - 1]);
      if (count == 0) first = t;
      last = t;
      ++count;
    }
  }
  return count < 2 ? 0.0 : (last - first) / (count - 1);
}

std::complex<double> GfFxAllPass(double a, double w)
{
  const std::complex<double> zi = std::polar(1.0, -w);
  return (a + zi) / (1.0 + a * zi);
}
