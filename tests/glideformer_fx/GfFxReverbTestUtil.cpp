#include "GfFxReverbTestUtil.h"

#include <algorithm>
#include <cmath>

#include "glideformer/fx/GFFxTables.h"

GfFxStereo GfFxNoiseSignal(size_t n, float amplitude, uint32_t seed)
{
  GfFxStereo s(n);
  GfFxNoise noise(seed);
  for (size_t i = 0; i < n; ++i) {
    s.l[i] = noise.Next(amplitude);
    s.r[i] = noise.Next(amplitude);
  }
  return s;
}

double GfFxMaxDiff(const GfFxStereo& a, const GfFxStereo& b, size_t from)
{
  double m = 0.0;
  for (size_t i = from; i < a.size() && i < b.size(); ++i) {
    m = std::max(m, std::fabs(static_cast<double>(a.l[i]) - b.l[i]));
    m = std::max(m, std::fabs(static_cast<double>(a.r[i]) - b.r[i]));
  }
  return m;
}

double GfFxPeak(const GfFxStereo& a, size_t from)
{
  double m = 0.0;
  for (size_t i = from; i < a.size(); ++i) m = std::max({m, std::fabs(double(a.l[i])), std::fabs(double(a.r[i]))});
  return m;
}

int GfFxFirstAbove(const std::vector<float>& x, size_t from, double eps)
{
  for (size_t i = from; i < x.size(); ++i)
    if (std::fabs(x[i]) > eps) return static_cast<int>(i);
  return -1;
}

double GfFxDecayDbPerSecond(const std::vector<float>& x, size_t from, double startDb, double endDb)
{
  constexpr size_t kWin = 256;
  std::vector<double> db;
  for (size_t i = from; i + kWin <= x.size(); i += kWin) {
    double e = 0.0;
    for (size_t j = 0; j < kWin; ++j) e += double(x[i + j]) * x[i + j];
    db.push_back(10.0 * std::log10(e + 1e-300));
  }
  if (db.empty()) return 0.0;
  const size_t loud = static_cast<size_t>(std::max_element(db.begin(), db.end()) - db.begin());
  size_t a = loud, b = loud;
  while (a < db.size() && db[a] > db[loud] - startDb) ++a;
  b = a;
  while (b + 1 < db.size() && db[b] > db[loud] - endDb) ++b;
  if (b < a + 8) return 0.0;
  // Least squares over windows a..b.
  double sx = 0, sy = 0, sxx = 0, sxy = 0;
  const double n = static_cast<double>(b - a + 1);
  for (size_t k = a; k <= b; ++k) {
    const double t = static_cast<double>(k) * kWin / 31250.0;
    sx += t;
    sy += db[k];
    sxx += t * t;
    sxy += t * db[k];
  }
  return (n * sxy - sx * sy) / (n * sxx - sx * sx);
}

void GfFxRefLevel::SetTarget(int percent)
{
  const float x = static_cast<float>(percent) / 100.0f * 10.0f;
  const int i = std::min(10, static_cast<int>(x));
  float t = GFFxWetCurve[i] + (GFFxWetCurve[i + 1] - GFFxWetCurve[i]) * (x - static_cast<float>(i));
  t = std::min(t, kGFFxUpper);
  inc_ = GFFxSmoothInc(kGFFxCoef, t);
}

double GfFxRefLevel::Next()
{
  PlatFpModeGuard mode(GfFxModeOf(form_));
  level_ = GFFxSmooth(level_, kGFFxCoef, inc_);
  return level_;
}

double GfFxRefMix(double in, double wet, double m) { return std::clamp(in * 0.998046875 + (wet - in) * m, -1.0, 1.0); }

const int kGfFxReverbFamily[16] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 39, 40};
