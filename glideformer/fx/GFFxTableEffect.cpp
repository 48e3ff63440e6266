#include "glideformer/fx/GFFxTableEffect.h"

#include <cstdio>

float GFFxCurveAt(int step)
{
  const float x = static_cast<float>(step) * 0.1f;
  int i = static_cast<int>(x);
  if (i < 0) i = 0;
  if (i > 10) i = 10;
  return GFFxWetCurve[i] + (GFFxWetCurve[i + 1] - GFFxWetCurve[i]) * (x - static_cast<float>(i));
}

void GFFxCopyText(char* out, const char* text) { std::snprintf(out, kGFFxTextSize, "%s", text); }

void GFFxFormatMix(int v, int dry, int wet, char* out)
{
  if (v == dry)
    GFFxCopyText(out, "DRY");
  else if (v == wet)
    GFFxCopyText(out, "WET");
  else
    std::snprintf(out, kGFFxTextSize, "%d/%d", wet - v, v - dry);
}

void GFFxSlotName(const char* slot, int index, char* out)
{
  static const char* const kParts[3] = {"Src", "Amt", "Value"};
  const int part = index % 4;
  if (part > 2) {
    out[0] = '\0';
    return;
  }
  std::snprintf(out, kGFFxTextSize, "%s %s", slot, kParts[part]);
}

void GFFxFormatEnable(int v, char* out) { GFFxCopyText(out, v ? "ENABLE" : "DISABLE"); }
