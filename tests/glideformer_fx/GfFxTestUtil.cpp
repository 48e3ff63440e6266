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
GfFxPtr<> GfFxMake(int type, int slot, int capacity)
{
  CGFFxAlgorithm* fx = nullptr;
  if (GFFxCreateEffect(type, slot, nullptr, capacity, &fx) != GFFxCreateResult::Created) return nullptr;
  GfFxPtr<> owned(fx);
  GfFxActivateWithDefaults(owned.get());
  return owned;
}

void GfFxSet(CGFFxAlgorithm* fx, int index, int value, int time)
{
  fx->SetParameter(index, fx->ValueToNormal(index, value), time);
}

int GfFxGet(CGFFxAlgorithm* fx, int index) { return fx->NormalToValue(index, fx->GetParameter(index)); }

void GfFxApply(CGFFxAlgorithm* fx, const GfFxSettings& settings)
{
  for (const auto& [index, value] : settings) GfFxSet(fx, index, value);
}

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

void GfFxExpectTexts(const std::vector<GfFxText>& texts)
{
  char name[kGFFxTextSize], display[kGFFxTextSize], label[kGFFxTextSize];
  for (const GfFxText& t : texts) {
    auto fx = GfFxMake(t.type);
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
    auto fx = GfFxMake(d.type);
    ASSERT_NE(fx, nullptr) << d.type;
    EXPECT_EQ(fx->NormalToValue(d.index, fx->GetParameterDefault(d.index)), d.value)
        << "type " << d.type << " parameter " << d.index;
    EXPECT_EQ(fx->GetParameterDefault(kGFFxParamDryWet), 1.0f) << "type " << d.type;
  }
}
