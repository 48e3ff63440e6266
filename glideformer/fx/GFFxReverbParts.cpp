#include "glideformer/fx/GFFxReverbParts.h"

#include <cstdio>

#include "glideformer/fx/GFFxTables.h"
#include "glideformer/numeric/GFNumeric.h"

namespace {

// The shelves of the reverb family use the 1 kHz corner only.
constexpr int kShelfCorner = 17;

}  // namespace

void GFFxLowShelf(int gain, float* b, float* a, float* h)
{
  float bb, cc, dd;
  GFLowShelfCoefs(&bb, &cc, &dd, gain, kShelfCorner);
  *b = cc;
  *a = bb * kGFFxReverbPoleScale;
  *h = dd + 1.0f;
}

void GFFxHighShelf(int gain, float* b, float* a, float* h)
{
  float bb, cc, dd;
  GFHighShelfCoefs(&bb, &cc, &dd, gain, kShelfCorner);
  *b = cc;
  *a = bb * kGFFxReverbPoleScale;
  *h = dd + 1.0f;
}

int GFFxPreDelayTap(int preFrames, float tapTime)
{
  const float phi = 0.01f;
  const double offset = (31.25 * static_cast<double>(tapTime) + 100.0) * static_cast<double>(phi);
  return preFrames + static_cast<int>(offset);
}

float GFFxRangeNormal(const GFFxReverbRange& r, int v)
{
  return GFNormalize(static_cast<float>(v), static_cast<float>(r.min), static_cast<float>(r.max));
}

int GFFxRangeStep(const GFFxReverbRange& r, float x) { return GFNormalToStep(x, r.max - r.min + 1, r.min); }

void GFFxFormatStep(const GFFxReverbRange& r, float x, char* out) { GFFxFormatInt(GFFxRangeStep(r, x), out); }

void GFFxCopyText(const char* text, char* out) { std::snprintf(out, kGFFxTextSize, "%s", text); }
