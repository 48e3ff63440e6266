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
  GfFxRun(fx, ch[0], ch[1], form);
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

GfFxResponse GfFxStepResponse(CGFFxAlgorithm* fx, int frames, float left, float right, GFFxForm form)
{
  GfFxSettle(fx, 8000, form);
  GfFxResponse r;
  r.out[0].assign(static_cast<size_t>(frames), left);
  r.out[1].assign(static_cast<size_t>(frames), right);
  GfFxRun(fx, r.out[0], r.out[1], form);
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

void GfFxExpectTexts(const std::vector<GfFxText>& texts)
{
  char name[kGFFxTextSize], display[kGFFxTextSize], label[kGFFxTextSize];
  for (const GfFxText& t : texts) {
    auto fx = GfFxMakeType(t.type);
    ASSERT_NE(fx, nullptr) << t.type;
    fx->GetParameterName(t.index, name);
    fx->GetParameterDisplay(t.index, display, fx->ValueToNormal(t.index, t.value));
    fx->GetParameterLabel(t.index, label);
    EXPECT_STREQ(name, t.name) << "type " << t.type << " parameter " << t.index;
    EXPECT_STREQ(display, t.display) << "type " << t.type << " parameter " << t.index;
    if (t.label) {
      EXPECT_STREQ(label, t.label) << "type " << t.type << " parameter " << t.index;
    }
  }
}

void GfFxExpectDefaults(const std::vector<GfFxDefault>& defaults)
{
  for (const GfFxDefault& d : defaults) {
    auto fx = GfFxMakeType(d.type);
    ASSERT_NE(fx, nullptr) << d.type;
    EXPECT_EQ(fx->NormalToValue(d.index, fx->GetParameterDefault(d.index)), d.value)
        << "type " << d.type << " parameter " << d.index;
    EXPECT_EQ(fx->GetParameterDefault(kGFFxParamDryWet), 1.0f) << "type " << d.type;
  }
}
