#include "GfFxSignalUtil.h"

#include "glideformer/fx/GFShelf.h"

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

double GfFxPowerAt(const std::vector<float>& x, size_t from, double f)
{
  const double a = GfFxToneAmplitude(x.data() + from, static_cast<int>(x.size() - from), GfFxOmega(f));
  return a * a / 2.0;
}

double GfFxMeanPower(const std::vector<float>& x, size_t from)
{
  double e = 0;
  for (size_t n = from; n < x.size(); ++n) e += static_cast<double>(x[n]) * x[n];
  return e / static_cast<double>(x.size() - from);
}

double GfFxMeasureFrequency(const std::vector<float>& x, size_t from, size_t to)
{
  double first = -1, last = -1;
  int count = 0;
  for (size_t n = from + 1; n < to; ++n) {
    if (x[n - 1] < 0.0f && x[n] >= 0.0f) {
      const double t = static_cast<double>(n - 1) + x[n - 1] / (x[n - 1] - x[n]);
      if (first < 0) first = t;
      last = t;
      ++count;
    }
  }
  if (count < 2) return 0.0;
  return (count - 1) * kGfFxRate / (last - first);
}

std::complex<double> GfFxResponseAt(const std::vector<float>& h, double w, double scale)
{
  std::complex<double> sum = 0.0;
  for (size_t i = 0; i < h.size(); ++i) sum += static_cast<double>(h[i]) * std::polar(1.0, -w * static_cast<double>(i));
  return sum / scale;
}

std::complex<double> GfFxAllPass(double a, double w)
{
  const std::complex<double> zi = std::polar(1.0, -w);
  return (a + zi) / (1.0 + a * zi);
}

GfFxShelfModel GfFxShelfCoefs(bool low, int dB, int corner)
{
  float b, c, d;
  if (low)
    GFLowShelfCoefs(&b, &c, &d, dB, corner);
  else
    GFHighShelfCoefs(&b, &c, &d, dB, corner);
  return {c, b * -0.966796875, d + 1.0};
}

std::complex<double> GfFxShelfResponse(bool low, int dB, int corner, std::complex<double> zInv)
{
  const GfFxShelfModel s = GfFxShelfCoefs(low, dB, corner);
  return s.gain * (1.0 + s.zero * zInv) / (1.0 - s.pole * zInv);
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

std::vector<double> GfFxRises(const std::vector<double>& curve, double step)
{
  double mean = 0.0;
  for (double v : curve) mean += v;
  mean /= static_cast<double>(curve.size());
  std::vector<double> rises;
  for (size_t i = 1; i < curve.size(); ++i)
    if (curve[i - 1] < mean && curve[i] >= mean)
      rises.push_back((static_cast<double>(i - 1) + (mean - curve[i - 1]) / (curve[i] - curve[i - 1])) * step);
  return rises;
}

double GfFxPeriod(const std::vector<double>& curve, double step)
{
  const std::vector<double> rises = GfFxRises(curve, step);
  if (rises.size() < 2) return -1.0;
  return (rises.back() - rises.front()) / static_cast<double>(rises.size() - 1);
}

GfFxEchoes GfFxImpulseEchoes(CGFFxAlgorithm* fx, int count, int spacing, int in, int out, int lo, int hi,
                             float amplitude, GFFxForm form, bool integrate)
{
  const size_t frames = static_cast<size_t>(count + 1) * static_cast<size_t>(spacing);
  std::vector<float> ch[2] = {std::vector<float>(frames, 0.0f), std::vector<float>(frames, 0.0f)};
  for (int k = 1; k <= count; ++k) ch[in][static_cast<size_t>(k) * spacing] = amplitude;
  GfFxRun(fx, form, ch[0], ch[1]);
  GfFxEchoes e;
  for (int k = 1; k <= count; ++k) {
    const int t = k * spacing;
    e.impulse.push_back(t);
    if (integrate) {
      std::vector<float> sum(static_cast<size_t>(hi - lo), 0.0f);
      float acc = 0.0f;
      for (int i = lo; i < hi; ++i) sum[static_cast<size_t>(i - lo)] = acc += ch[out][static_cast<size_t>(t + i)];
      // The running sum is a pulse on a small pedestal (the high band's
      // leak at DC): the centroid is taken around its peak only.
      int peak = 0;
      for (int i = 1; i < hi - lo; ++i)
        if (std::fabs(sum[static_cast<size_t>(i)]) > std::fabs(sum[static_cast<size_t>(peak)])) peak = i;
      e.delay.push_back(GfFxCentroid(sum, peak - 2, peak + 3) + lo);
    } else {
      e.delay.push_back(GfFxCentroid(ch[out], t + lo, t + hi) - t);
    }
  }
  return e;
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
    l[i] = r[i] = amplitude * static_cast<float>(std::sin(2.0 * kGfFxPi * hz * static_cast<double>(i) / kGfFxRate));
  const std::vector<float> dry = l;
  GfFxRun(fx, GFFxForm::SSE2, l, r);
  const std::vector<float>& out = channel == 0 ? l : r;
  double e = 0.0, d = 0.0;
  for (int i = kSettle; i < kSettle + kMeasure; ++i) {
    e += static_cast<double>(out[i]) * out[i];
    d += static_cast<double>(dry[i]) * dry[i];
  }
  return std::sqrt(e / d);
}

GfFxResponse GfFxStepResponse(CGFFxAlgorithm* fx, int frames, float left, float right, GFFxForm form)
{
  GfFxRunSilence(fx, form, 8000);
  GfFxResponse r;
  r.out[0].assign(static_cast<size_t>(frames), left);
  r.out[1].assign(static_cast<size_t>(frames), right);
  GfFxRun(fx, form, r.out[0], r.out[1]);
  return r;
}

void GfFxExpectEchoes(const GfFxResponse& r, const std::vector<GfFxEcho>& echoes, double unit, const std::string& what)
{
  for (int ch = 0; ch < 2; ++ch) {
    int previous = 50;
    for (const GfFxEcho& e : echoes) {
      if (e.channel != ch) continue;
      const std::vector<float>& v = r.out[ch];
      EXPECT_EQ(GfFxFirstChange(v, previous + 40), e.frame) << what << ", channel " << ch;
      const double step = v[e.frame + 40] - v[e.frame - 1];
      EXPECT_NEAR(step / unit, e.gain, 2e-3 * (1.0 + std::fabs(e.gain))) << what << ", echo at " << e.frame;
      previous = e.frame;
    }
  }
}

void GfFxExpectFlat(const GfFxResponse& r, const std::vector<GfFxEcho>& echoes, int until, const std::string& what)
{
  for (int ch = 0; ch < 2; ++ch) {
    bool listed = false;
    for (const GfFxEcho& e : echoes) listed = listed || e.channel == ch;
    if (listed) continue;
    const int change = GfFxFirstChange(r.out[ch], 90);
    EXPECT_TRUE(change < 0 || change > until) << what << ": channel " << ch << " changes at " << change;
  }
}

