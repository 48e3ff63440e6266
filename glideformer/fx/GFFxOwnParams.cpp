#include "glideformer/fx/GFFxOwnParams.h"

void GFFxFormatMix(int v, int lo, int hi, char* out)
{
  if (v == lo)
    std::snprintf(out, kGFFxTextSize, "DRY");
  else if (v == hi)
    std::snprintf(out, kGFFxTextSize, "WET");
  else
    std::snprintf(out, kGFFxTextSize, "%d/%d", hi - v, v - lo);
}

void GFFxFormatSlotName(const char* target, int index, char* out)
{
  static const char* const kSuffix[3] = {"Src", "Amt", "Value"};
  out[0] = '\0';
  if (index < 4 || index % 4 == 3) return;
  std::snprintf(out, kGFFxTextSize, "%s %s", target, kSuffix[index % 4]);
}

CGFFxOwnParams::CGFFxOwnParams(const GFFxParamSpec* specs, int count)
    : specs_(specs), count_(count < 0 ? 0 : (count > kMax ? kMax : count))
{
  LoadDefaults();
}

float CGFFxOwnParams::Normal(int k, int v) const
{
  const GFFxParamSpec& s = specs_[k];
  return GFNormalize(static_cast<float>(v), static_cast<float>(s.min), static_cast<float>(s.max));
}

int CGFFxOwnParams::Step(int k, float x) const
{
  const GFFxParamSpec& s = specs_[k];
  return GFNormalToStep(x, s.max - s.min + 1, s.min);
}

int CGFFxOwnParams::Store(int k, float x)
{
  const int v = Step(k, x);
  values_[k] = Normal(k, v);
  return v;
}

void CGFFxOwnParams::LoadDefaults()
{
  for (int k = 0; k < kMax; ++k) values_[k] = k < count_ ? Default(k) : 0.0f;
}
