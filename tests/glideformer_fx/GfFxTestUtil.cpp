#include "GfFxTestUtil.h"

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
