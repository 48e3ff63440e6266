#include "glideformer/fx/GFShelf.h"

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kCoreRate = 31250.0;
constexpr double kShelfScale = 1.0343434810638428;
constexpr float kCoefLimit = 0.998046875f;

struct ShelfTables {
  float corner[kGFShelfFreqCount];
  float gain[kGFShelfGainCount];
  ShelfTables()
  {
    static const int kCorners[kGFShelfFreqCount - 1] = {
        20,   25,   32,   40,   50,   64,   80,   100,  125,  160,
        200,  250,  320,  400,  500,  640,  800,  1000, 1250, 1600,
        2000, 2500, 3200, 4000, 5000, 6400, 8000, 10000, 12500};
    for (int i = 0; i < kGFShelfFreqCount - 1; ++i) {
      const double t = std::tan(kPi * kCorners[i] / kCoreRate);
      corner[i] = static_cast<float>(std::nearbyint(16384.0 * (t - 1.0) / (t + 1.0)) / 16384.0);
    }
    corner[kGFShelfFreqCount - 1] = static_cast<float>(16383.0 / 16384.0);
    gain[0] = static_cast<float>(32767.0 / 32768.0);
    for (int k = 1; k < kGFShelfGainCount; ++k)
      gain[k] = static_cast<float>(std::nearbyint(32768.0 * std::pow(10.0, -k / 20.0)) / 32768.0);
  }
};

// Built during static initialisation, so the audio thread never runs a
// first-use guard.
const ShelfTables gShelf;

float Limit(double v)
{
  float f = static_cast<float>(v);
  if (f < -kCoefLimit) f = -kCoefLimit;
  if (f > kCoefLimit) f = kCoefLimit;
  return f;
}

}  // namespace

float GFShelfCorner(int freqIndex)
{
  if (freqIndex < 0) freqIndex = 0;
  if (freqIndex >= kGFShelfFreqCount) freqIndex = kGFShelfFreqCount - 1;
  return gShelf.corner[freqIndex];
}

float GFShelfGain(int gainIndex)
{
  if (gainIndex < 0) gainIndex = -gainIndex;
  if (gainIndex >= kGFShelfGainCount) gainIndex = kGFShelfGainCount - 1;
  return gShelf.gain[gainIndex];
}

void GFLowShelfCoefs(float* b, float* c, float* d, int gain, int freq)
{
  const double F = GFShelfCorner(freq);
  const double G = GFShelfGain(gain);
  const double P = G * (1.0 + F);
  const double Q = 1.0 - F;
  const double D = Q + P;
  if (gain >= 0) {
    *b = Limit(kShelfScale * (P - Q) / D);
    *c = Limit(F);
    *d = Limit(1.0 / D - 1.0);
  } else {
    *b = Limit(kShelfScale * F);
    *c = Limit((P - Q) / D);
    *d = Limit(D / 4.0 - 1.0);
  }
}

void GFHighShelfCoefs(float* b, float* c, float* d, int gain, int freq)
{
  const double F = GFShelfCorner(freq);
  const double G = GFShelfGain(gain);
  const double P = G * (1.0 - F);
  const double R = 1.0 + F;
  const double D = R + P;
  if (gain >= 0) {
    *b = Limit(kShelfScale * (R - P) / D);
    *c = Limit(F);
    *d = Limit(1.0 / D - 1.0);
  } else {
    *b = Limit(kShelfScale * F);
    *c = Limit((R - P) / D);
    *d = Limit(D / 4.0 - 1.0);
  }
}
