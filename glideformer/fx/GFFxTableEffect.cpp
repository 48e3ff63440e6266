#include "glideformer/fx/GFFxTableEffect.h"

#include <cstdio>

#include "glideformer/fx/GFShelf.h"

GFFxShelfStage GFFxShelf(GFFxShelfSide side, int dB, int corner)
{
  float b, c, d;
  if (side == kGFFxLowShelf)
    GFLowShelfCoefs(&b, &c, &d, dB, corner);
  else
    GFHighShelfCoefs(&b, &c, &d, dB, corner);
  return {c, b * kGFFxPoleScale, d + 1.0f};
}

void GFFxCopyText(char* out, const char* text) { std::snprintf(out, kGFFxTextSize, "%s", text); }

void GFFxFormatMix(int v, int dry, int wet, char* out)
{
  if (v <= dry)
    GFFxCopyText(out, "DRY");
  else if (v >= wet)
    GFFxCopyText(out, "WET");
  else
    std::snprintf(out, kGFFxTextSize, "%d/%d", wet - v, v - dry);
}

void GFFxFormatEnable(int v, char* out) { GFFxCopyText(out, v == 1 ? "ENABLE" : "DISABLE"); }

void GFFxFormatCorner(int corner, char* out)
{
  // Hz up to 800, kHz from 1 kHz (index 17) on.
  static const float kCorner[30] = {20,   25,    32,   40,   50,   64,   80,   100,  125,   160,
                                    200,  250,   320,  400,  500,  640,  800,  1.0f, 1.25f, 1.6f,
                                    2.0f, 2.5f,  3.2f, 4.0f, 5.0f, 6.4f, 8.0f, 10.0f, 12.5f, 15.0f};
  if (corner < 0 || corner > 29) {
    out[0] = '\0';
    return;
  }
  if (corner < kGFFxShelfCorner)
    std::snprintf(out, kGFFxTextSize, "%.1f", static_cast<double>(kCorner[corner]));
  else
    std::snprintf(out, kGFFxTextSize, "%.2fK", static_cast<double>(kCorner[corner]));
}
