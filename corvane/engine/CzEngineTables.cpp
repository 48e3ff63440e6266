// Tables of the engine: the process-wide wavetables and level curves, and
// everything that follows the sample rate.
#include <cmath>
#include <mutex>

#include "corvane/engine/CzEngineState.h"

namespace {

constexpr double kPi = 3.14159265358979323846;

float gSaw[kCzWaveTables * kCzWaveStride];
float gSquare[kCzWaveTables * kCzWaveStride];
float gVcaCurve[kCzVcaCurveLength + 1];
float gVcfSaturation[kCzSaturationLength + 1];
std::once_flag gBuilt;

// Band-limited ramps, one per MIDI note, each with the partials of its note
// that lie below half of 44,100 Hz; the upper partials are tapered by a
// Gaussian factor. Computed for 44,100 Hz whatever rate the engine runs at.
void BuildSawAndSquare()
{
  static double sine[kCzWaveLength];
  static double acc[kCzWaveLength];
  for (int i = 0; i < kCzWaveLength; ++i) sine[i] = std::sin(i * 2.0 * kPi / kCzWaveLength);

  static double work[kCzWaveTables][kCzWaveLength];
  double lastX = -1.0;
  for (int b = 0; b < kCzWaveTables; ++b) {
    double x = 44100.0 / (880.0 * std::pow(2.0, (b - 69) / 12.0));
    if (x < 1.0) x = 1.0;
    if (x > 1024.0) x = 1024.0;
    if (x == lastX) {  // the lowest notes share their partial count
      for (int i = 0; i < kCzWaveLength; ++i) work[b][i] = work[b - 1][i];
      continue;
    }
    lastX = x;
    const int n = static_cast<int>(x);
    const double L = std::log(x * kPi / 2000.0);
    const double sigma = L < 0.0 ? std::sqrt(L / (-0.34657359027997264 * x * x)) : 0.0;
    for (int i = 0; i < kCzWaveLength; ++i) acc[i] = sine[i];
    for (int k = 2; k <= n - 1; ++k) {
      const double ks = k * sigma;
      double g = std::exp(-0.34657359027997264 * ks * ks) / k;
      if ((k & 1) == 0) g = -g;
      int idx = 0;
      for (int i = 0; i < kCzWaveLength; ++i) {
        acc[i] += g * sine[idx];
        idx = (idx + k) & (kCzWaveLength - 1);
      }
    }
    for (int i = 0; i < kCzWaveLength; ++i) work[b][i] = acc[i];
  }

  double m = 0.0;
  for (int b = 0; b < kCzWaveTables; ++b)
    for (int i = 0; i < kCzWaveLength; ++i) m = std::fmax(m, std::fabs(work[b][i]));
  const double scale = -0.1 / m;
  for (int b = 0; b < kCzWaveTables; ++b) {
    float* saw = gSaw + b * kCzWaveStride;
    for (int i = 0; i < kCzWaveLength; ++i) saw[i] = static_cast<float>(work[b][i] * scale);
    saw[kCzWaveLength] = saw[0];
    float* sq = gSquare + b * kCzWaveStride;
    for (int i = 0; i < kCzWaveLength; ++i)
      sq[i] = (saw[i] - saw[(i + kCzWaveLength / 2) % kCzWaveLength]) * 0.5f;
    sq[kCzWaveLength] = sq[0];
  }
}

// The amplifier's level curve over 500 x envelope level: silent up to entry
// 33, a linear 0.001 step per entry to entry 42, then a smooth convex rise
// through the anchor rows below to exactly 1.0 at entry 500.
//
// Between the anchors the curve is the integral of a slope that is linear
// from an anchor to the middle of its interval and on to the next anchor.
// The slopes at the anchors are weighted means of the neighbouring secants,
// moved just enough that the middle slope stays between them; the slope
// then never falls, so the curve is convex and passes every anchor exactly.
void BuildVcaCurve()
{
  static const double kX[] = {43, 50, 60, 80, 100, 125, 150, 175, 200, 250, 300, 350, 400, 450, 499, 500};
  static const double kY[] = {0.009566, 0.017363, 0.034214, 0.073835, 0.115842, 0.169568,
                              0.223953, 0.278710, 0.333705, 0.444148, 0.554969, 0.666026,
                              0.777245, 0.888579, 0.997771, 1.000000};
  constexpr int n = sizeof(kX) / sizeof(kX[0]);
  double h[n - 1], d[n - 1], b[n], mid[n - 1];
  for (int i = 0; i < n - 1; ++i) {
    h[i] = kX[i + 1] - kX[i];
    d[i] = (kY[i + 1] - kY[i]) / h[i];
  }
  b[0] = 0.0006;  // the slope where the smooth part begins
  for (int i = 0; i < n - 1; ++i) {
    const double lo = (4.0 * d[i] - b[i]) / 3.0;
    const double hi = 4.0 * d[i] - 3.0 * b[i];
    const double want = i + 1 < n - 1 ? (h[i + 1] * d[i] + h[i] * d[i + 1]) / (h[i] + h[i + 1]) : d[i];
    b[i + 1] = std::fmin(std::fmax(want, lo), hi);
    mid[i] = 2.0 * d[i] - 0.5 * (b[i] + b[i + 1]);
  }

  for (int j = 0; j <= 33; ++j) gVcaCurve[j] = 0.0f;
  for (int j = 34; j <= 42; ++j) gVcaCurve[j] = static_cast<float>(0.001 * (j - 33));
  int seg = 0;
  for (int j = 43; j <= 500; ++j) {
    while (seg < n - 2 && j > kX[seg + 1]) ++seg;
    const double x0 = kX[seg], x1 = kX[seg + 1], xm = 0.5 * (x0 + x1);
    double y;
    if (j <= xm) {
      const double t = j - x0;
      y = kY[seg] + b[seg] * t + (mid[seg] - b[seg]) * t * t / (2.0 * (xm - x0));
    } else {
      const double hm = xm - x0;
      const double yMid = kY[seg] + b[seg] * hm + (mid[seg] - b[seg]) * hm / 2.0;
      const double t = j - xm;
      y = yMid + mid[seg] * t + (b[seg + 1] - mid[seg]) * t * t / (2.0 * (x1 - xm));
    }
    gVcaCurve[j] = static_cast<float>(y);
  }
  gVcaCurve[500] = 1.0f;
  gVcaCurve[kCzVcaCurveLength] = 0.0f;  // guard, only ever read with weight 0
}

// tanh(x) / x at x = i / 500, so that r x curve(2000 |r|) = tanh(4r) / 4.
void BuildSaturation()
{
  gVcfSaturation[0] = 1.0f;
  for (int i = 1; i < kCzSaturationLength; ++i) {
    const double x = i / 500.0;
    gVcfSaturation[i] = static_cast<float>(std::tanh(x) / x);
  }
  gVcfSaturation[kCzSaturationLength] = 0.0f;
}

// One-pole low-pass coefficient whose response is 3 dB down at f.
double OnePoleCoef(double f, double fs)
{
  const double w = 2.0 * kPi * f / fs;
  const double e = 4.0 - 2.0 * std::cos(w);
  return (e - std::sqrt(e * e - 4.0)) / 2.0;
}

double HighpassCoef(double f, double fs)
{
  const double w = 2.0 * kPi * f / fs;
  const double d = -2.0 * std::cos(w);
  return (std::sqrt(16.0 - 4.0 * d * d) - 4.0) / (2.0 * d);
}

}  // namespace

void CzBuildWavetables()
{
  std::call_once(gBuilt, [] {
    BuildSawAndSquare();
    BuildVcaCurve();
    BuildSaturation();
  });
}

const float* CzSawTables()
{
  CzBuildWavetables();
  return gSaw;
}
const float* CzSquareTables()
{
  CzBuildWavetables();
  return gSquare;
}
const float* CzVcaCurve()
{
  CzBuildWavetables();
  return gVcaCurve;
}
const float* CzVcfSaturation()
{
  CzBuildWavetables();
  return gVcfSaturation;
}

int CzRandom(CzEngineState& s)
{
  s.randomState = s.randomState * 1103515245u + 12345u;
  return static_cast<int>((s.randomState >> 16) & 0x7FFFu);
}

float CzLookup(const float* table, float v)
{
  // The caller keeps v within 0..1; anything else reads the nearest end.
  if (!(v > 0.0f)) return table[0];
  if (v >= 1.0f) return table[128];
  const float x = v * 128.0f;
  int i = static_cast<int>(x);
  if (i > 127) i = 127;
  return table[i] + (table[i + 1] - table[i]) * (x - static_cast<float>(i));
}

void CzFillShapeCurve(CzEngineState& s)
{
  s.shapeCurve[0] = 0.00001f;
  for (int i = 1; i < kCzSteps; ++i) {
    const double t = std::pow(2.0, i / 128.0) - 1.0;
    float v = static_cast<float>(0.5 * t * (t * t + 1.0));
    if (!(v > 0.00001f)) v = 0.00001f;
    s.shapeCurve[i] = v;
  }
}

void CzBuildFineTune(CzEngineState& s)
{
  for (int i = 0; i < 128; ++i)
    s.fineTune[i] = static_cast<float>(std::pow(2.0, i / 1536.0) * s.masterTune);
}

void CzSetSampleRateTables(CzEngineState& s, float rate)
{
  s.sampleRate = rate;
  const double fs = rate;
  s.mgSmoothCoef = static_cast<float>(1.0 - 1000.0 / fs);
  s.mgSmoothComplement = static_cast<float>(1000.0 / fs);
  s.mgFadeCoef = static_cast<float>(1.0 - 1.0 / (0.0484 * fs));

  for (int j = 0; j < kCzSteps; ++j) {
    const double c = s.shapeCurve[j];
    s.pwmRateTable[j] = static_cast<float>((0.66666 + 19.33334 * c) / (fs / 4.0));
    s.mgRateTable[j] = static_cast<float>((0.05 + 49.95 * c * c) / fs);
    s.mgDelayTable[j] = static_cast<float>(0.078125 * j * c * fs);
    s.attackTable[j] = static_cast<float>(1.0 / (fs * (0.001 + 13.0 * c * c)));
    s.decayTable[j] = static_cast<float>(1.0 / (fs * (0.001 + 10.0 * c * c)));
    s.sustainTable[j] = j == 0 ? 0.00001f : static_cast<float>(j / 128.0);
    s.releaseTable[j] = static_cast<float>(1.0 / (fs * (0.002 + 10.0 * c * c)));
    s.fxRateTable[j] = static_cast<float>((0.125 + 0.0537109375 * j) / fs);
    s.arpRateTable[j] = static_cast<float>((0.4 + 39.6 * c) / fs);
  }
  for (int n = 0; n < 128; ++n) {
    const double inc = 440.0 * std::pow(2.0, (n - 69) / 12.0) / fs * 2048.0;
    s.noteIncrement[n] = static_cast<float>(std::fmin(inc, 1024.0));
  }
  CzBuildFineTune(s);

  // Cutoff steps, one semitone each, 523.25 Hz at step 64. A is the pole of
  // the four equal one-pole stages; B the all-pass coefficient that turns the
  // phase of the whole feedback loop to 180 degrees at the cutoff.
  for (int n = 0; n < kCzSteps; ++n) {
    const double f = std::fmin(523.2511306011972 * std::pow(2.0, (n - 64) / 12.0) / fs, 0.5);
    const double w = 2.0 * kPi * f;
    const double c = std::cos(w), sn = std::sin(w);
    const double a = OnePoleCoef(f * fs, fs);
    const double a2 = a * a, a3 = a2 * a, a4 = a3 * a;
    const double R = 1.0 - 4.0 * a * c + 6.0 * a2 * std::cos(2 * w) - 4.0 * a3 * std::cos(3 * w) +
                     a4 * std::cos(4 * w);
    const double I = 4.0 * a * sn - 6.0 * a2 * std::sin(2 * w) + 4.0 * a3 * std::sin(3 * w) -
                     a4 * std::sin(4 * w);
    const double G = (1.0 - a) * (1.0 - a) * (1.0 - a) * (1.0 - a);
    const double phi = std::atan2(-G * sn * R - G * c * I, G * c * R - G * sn * I);
    const double t = std::tan(phi + kPi / 2.0);
    const double q = t * sn - c;
    s.cutoffTableA[n] = static_cast<float>(a);
    s.cutoffTableB[n] = static_cast<float>((2.0 - std::sqrt(4.0 - 4.0 * (-c - t * sn) * q)) / (-2.0 * q));
    double limit;
    if (n <= 89)
      limit = 6.0;
    else if (n <= 111)
      limit = 4.01 + 1.99 * (1.0 - ((n - 90) / 21.0) * ((n - 90) / 21.0));
    else
      limit = 4.01;
    s.resonanceLimit[n] = static_cast<float>(limit);
  }

  s.gateAttack = s.attackTable[0];
  s.fastRelease = s.releaseTable[0];
  for (int k = 0; k < 11; ++k) s.attenuatorSteps[k] = static_cast<float>(std::pow(10.0, (k - 5) * 0.1));

  for (int k = 0; k < 3; ++k) {
    s.ensembleLeft[8 + k] = s.ensembleRight[8 + k] = static_cast<float>(20.8 / fs);
    s.ensembleLeft[12 + k] = s.ensembleRight[12 + k] = static_cast<float>(1.08 / fs);
  }
  s.ensembleLeft[11] = s.ensembleRight[11] = 0.0f;
  s.ensembleLeft[15] = s.ensembleRight[15] = 0.0f;
  s.chorusDepth = static_cast<float>(0.0008534 * fs);
  s.phaseDepth = static_cast<float>(0.0008192 * fs);
  s.chorusOffset = static_cast<float>(0.0042666 * fs);
  s.phaseOffset = static_cast<float>(0.001024 * fs);
  s.fxCornerCoef = static_cast<float>(OnePoleCoef(3.3865754, fs));
  s.dryHighpassCoef = static_cast<float>(HighpassCoef(48.228771, fs));
  s.wetHighpassCoef = static_cast<float>(HighpassCoef(32.152514, fs));
  s.crossfadeStep = static_cast<float>(1.0 / (0.02 * fs));
  s.fadeStep = s.crossfadeStep;
  s.arpGateStep = static_cast<float>(10.0 / fs);

  for (int i = 0; i < kCzMaxVoices; ++i)
    s.analogOffsets[i] = static_cast<float>((CzRandom(s) - 16384) * 0.000030518498533638194);
  s.analogCursor = 0;
  for (int v = 0; v < 128; ++v) s.velocityCurve[v] = static_cast<float>(v / 127.0);
  s.controlPhase = 0;
}
