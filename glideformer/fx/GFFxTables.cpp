#include "glideformer/fx/GFFxTables.h"

#include <cstdio>
#include <cstring>

#define GF_512(n) (static_cast<float>(n) / 512.0f)

const float GFFxWetCurve[12] = {GF_512(0),   GF_512(27),  GF_512(57),  GF_512(94),
                                GF_512(142), GF_512(256), GF_512(370), GF_512(418),
                                GF_512(454), GF_512(485), GF_512(511), GF_512(511)};

float GFFxWetCurveAt(float x)
{
  int i = static_cast<int>(x);
  if (i < 0) i = 0;
  if (i > 10) i = 10;
  return GFFxWetCurve[i] + (GFFxWetCurve[i + 1] - GFFxWetCurve[i]) * (x - static_cast<float>(i));
}

const float GFFxLinearSteps[11] = {GF_512(0),   GF_512(52),  GF_512(102), GF_512(154),
                                   GF_512(205), GF_512(256), GF_512(307), GF_512(358),
                                   GF_512(410), GF_512(461), GF_512(511)};

const float GFFxRateTable[101] = {
    0.00f,  0.03f,  0.06f,  0.09f,  0.12f,  0.15f,  0.18f,  0.21f,  0.24f,  0.27f,  0.30f,
    0.33f,  0.36f,  0.39f,  0.42f,  0.45f,  0.48f,  0.51f,  0.54f,  0.57f,  0.60f,  0.63f,
    0.66f,  0.69f,  0.73f,  0.76f,  0.80f,  0.84f,  0.88f,  0.93f,  0.97f,  1.00f,  1.07f,
    1.13f,  1.18f,  1.24f,  1.31f,  1.37f,  1.44f,  1.51f,  1.59f,  1.67f,  1.75f,  1.84f,
    1.93f,  2.00f,  2.13f,  2.24f,  2.35f,  2.47f,  2.59f,  2.72f,  2.86f,  3.00f,  3.15f,
    3.31f,  3.48f,  3.65f,  3.83f,  4.00f,  4.23f,  4.44f,  4.66f,  4.90f,  5.14f,  5.40f,
    5.67f,  6.00f,  6.26f,  6.57f,  6.90f,  7.25f,  7.61f,  8.00f,  8.39f,  8.82f,  9.26f,
    9.72f,  10.21f, 10.72f, 11.26f, 11.83f, 12.42f, 13.00f, 13.70f, 14.39f, 15.11f, 15.87f,
    16.67f, 17.00f, 18.38f, 19.30f, 20.27f, 21.29f, 22.36f, 23.48f, 24.66f, 26.00f, 27.00f,
    28.57f, 30.00f};

const int32_t GFFxRateIncrements[101] = {
    0,   1,   2,   3,   4,   5,   6,   7,   8,   9,   10,  11,  12,  13,  14,  15,  16,
    17,  18,  19,  20,  21,  22,  23,  24,  26,  27,  28,  30,  31,  33,  34,  36,  38,
    40,  42,  44,  46,  48,  51,  53,  56,  59,  62,  65,  68,  71,  75,  79,  83,  87,
    91,  96,  101, 106, 111, 117, 123, 129, 135, 142, 149, 156, 164, 173, 181, 190, 200,
    210, 221, 232, 243, 255, 268, 282, 296, 311, 326, 343, 360, 378, 397, 417, 438, 460,
    483, 507, 533, 559, 587, 617, 648, 680, 714, 750, 788, 828, 869, 913, 959, 1007};

namespace {

constexpr int kBumpHalf[64] = {0,   1,   2,   4,   6,   9,   13,  17,  22,  27,  33,  40,  47,
                               54,  62,  70,  79,  88,  98,  108, 119, 130, 141, 152, 163, 175,
                               187, 199, 212, 224, 237, 249, 262, 274, 287, 299, 312, 324, 336,
                               348, 359, 370, 381, 392, 403, 413, 423, 432, 441, 449, 457, 464,
                               471, 478, 484, 489, 494, 498, 502, 505, 507, 509, 510, 511};

struct WaveTables {
  float bump[129];
  float triangle[129];
  constexpr WaveTables() : bump(), triangle()
  {
    for (int i = 0; i < 64; ++i) {
      bump[i] = static_cast<float>(kBumpHalf[i]) / 512.0f;
      bump[127 - i] = bump[i];
    }
    bump[128] = 0.0f;
    for (int i = 0; i < 128; ++i) {
      const int m = i < 127 - i ? i : 127 - i;
      triangle[i] = static_cast<float>(m) / 64.0f;
    }
    triangle[128] = 0.0f;
  }
};

constexpr WaveTables kWaves;

const char* const kSourceNames[kGFFxSourceCount] = {
    "NONE", "WHEEL",  "AT",     "VEL",    "KEY",   "ENV",   "KEYDN", "FSW",
    "FSWTOG", "PEDAL", "MIDI 1", "MIDI 2", "WH+AT", "JOY-X", "JOY-Y"};

}  // namespace

const float* const GFFxBumpTable = kWaves.bump;
const float* const GFFxTriangleTable = kWaves.triangle;

char GFVocoderGroupLabels[3][24] = {"Dry/Wet Mix", "Sibilance", " Voicing"};

const char* GFFxSourceName(int source)
{
  if (source < 0 || source >= kGFFxSourceCount) return "";
  return kSourceNames[source];
}

void GFFxFormatInt(int v, char* out)
{
  if (v >= 100000000) {
    std::snprintf(out, kGFFxTextSize, " Huge!  ");
    return;
  }
  char text[kGFFxTextSize];
  std::snprintf(text, sizeof text, "%7d", v);
  text[8] = '\0';
  std::snprintf(out, kGFFxTextSize, "%s", text);
}

void GFFxFormatRate(int index, char* out)
{
  if (index == 0) {
    std::snprintf(out, kGFFxTextSize, "FIXED");
  } else if (index > 100) {
    std::snprintf(out, kGFFxTextSize, " Huge!  ");
  } else if (index < 0) {
    std::snprintf(out, kGFFxTextSize, " Negative! ");
  } else {
    char text[kGFFxTextSize];
    std::snprintf(text, sizeof text, "%.2f", static_cast<double>(GFFxRateTable[index]));
    text[8] = '\0';
    std::snprintf(out, kGFFxTextSize, "%s", text);
  }
}
