// Builds the wave block of the wave-sequencing synthesizer: 484 waves in two
// areas, single-cycle sets band-limited per cycle and multisampled
// instruments synthesised additively with their attacks and clean loops.
// Deterministic: fixed seeds, no input. Usage: gf_wavegen <output file>.
// Exits non-zero (and the build fails) when the layout does not check out.
#include <algorithm>
#include <cmath>
#include <complex>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "glideformer/voice/GFWaveCatalog.h"
#include "glideformer/voice/GFWaveLayout.h"

namespace {

constexpr double kRate = 31250.0;
constexpr double kPi = 3.14159265358979323846;
constexpr int kMaxHarm = 256;

double NoteHz(double note) { return 440.0 * std::pow(2.0, (note - 69.0) / 12.0); }

struct Rng {
  uint32_t s;
  explicit Rng(uint32_t seed) : s(seed ? seed : 1) {}
  uint32_t Next()
  {
    s ^= s << 13;
    s ^= s >> 17;
    s ^= s << 5;
    return s;
  }
  double Uniform() { return (Next() >> 8) * (1.0 / 16777216.0); }
  double Bipolar() { return Uniform() * 2.0 - 1.0; }
};

// ---------------------------------------------------------------------------
// Single-cycle spectra: sine coefficient a[h] and cosine coefficient b[h].

struct Spectrum {
  double a[kMaxHarm + 1] = {};
  double b[kMaxHarm + 1] = {};
};

double Saw(int h) { return 1.0 / h; }
double Sq(int h) { return (h & 1) ? 1.0 / h : 0.0; }
double Tri(int h) { return (h & 1) ? (((h >> 1) & 1) ? -1.0 : 1.0) / (double(h) * h) : 0.0; }

const double kFormants[5][3] = {{730, 1090, 2440}, {530, 1840, 2480}, {270, 2290, 3010},
                                {570, 840, 2410},  {300, 870, 2240}};
double FormantGain(double hz, const double* f, double width)
{
  const double g[3] = {1.0, 0.55, 0.3};
  double v = 0.015;
  for (int i = 0; i < 3; ++i) {
    const double d = (hz - f[i]) / (width * (1.0 + 0.4 * i));
    v += g[i] * std::exp(-d * d);
  }
  return v;
}
void Vowel(Spectrum& s, const double* f, double f0)
{
  for (int h = 1; h <= kMaxHarm; ++h) s.a[h] = FormantGain(h * f0, f, 110.0) / std::sqrt(double(h));
}
void VowelPath(double t, double* f)
{
  const double x = std::clamp(t, 0.0, 1.0) * 4.0;
  const int i = std::min(3, int(x));
  const double u = x - i;
  for (int k = 0; k < 3; ++k) f[k] = kFormants[i][k] * (1 - u) + kFormants[i + 1][k] * u;
}

const int kDrawbarHarm[6] = {1, 2, 3, 4, 6, 8};
const int kDrawbars[8][6] = {{8, 8, 8, 0, 0, 0}, {8, 0, 6, 0, 0, 0}, {8, 8, 8, 8, 8, 8}, {6, 8, 4, 6, 0, 4},
                             {8, 4, 0, 2, 0, 0}, {4, 8, 8, 0, 6, 6}, {8, 0, 8, 0, 8, 0}, {8, 6, 4, 3, 2, 1}};
void Drawbar(Spectrum& s, int k)
{
  for (int i = 0; i < 6; ++i)
    if (kDrawbars[k][i] > 0) s.a[kDrawbarHarm[i]] = std::pow(10.0, (kDrawbars[k][i] - 8) * 3.0 / 20.0);
}
void Pulse(Spectrum& s, double duty)
{
  for (int h = 1; h <= kMaxHarm; ++h) s.b[h] = std::sin(kPi * h * duty) / h;
}

void Set1Spectrum(int n, Spectrum& s)
{
  if (n < 4) {
    for (int h = 1; h <= kMaxHarm; ++h)
      s.a[h] = n == 0 ? (h == 1) : n == 1 ? Tri(h) : n == 2 ? Saw(h) : Sq(h);
    return;
  }
  n -= 4;
  if (n < 9) return Pulse(s, 0.05 * (n + 1));
  n -= 9;
  if (n < 8) return Drawbar(s, n);
  n -= 8;
  if (n < 10) return Vowel(s, kFormants[n % 5], n < 5 ? 110.0 : 220.0);
  n -= 10;
  if (n < 80) {
    const int series = n / 16;
    const double t = (n % 16) / 15.0;
    for (int h = 1; h <= kMaxHarm; ++h) {
      switch (series) {
        case 0: s.a[h] = Saw(h) * (1 - t) + Sq(h) * t; break;
        case 1: s.a[h] = h == 1 ? 1.0 : Saw(h) * t; break;
        case 2: s.b[h] = std::sin(kPi * h * (0.5 - 0.47 * t)) / h; break;
        case 3: {
          const double c = 2.0 + 30.0 * t, d = (h - c) / (1.0 + 0.1 * c);
          s.a[h] = Saw(h) * (1.0 + 8.0 * std::exp(-d * d));
          break;
        }
        default: {
          double f[3];
          VowelPath(t, f);
          s.a[h] = FormantGain(h * 130.0, f, 110.0) / std::sqrt(double(h));
        }
      }
    }
    return;
  }
  n -= 80;
  if (n < 40) {
    const double p = 1.0 + (n % 8) * 0.25, e = (n / 8) * 0.1;
    for (int h = 1; h <= kMaxHarm; ++h) s.a[h] = ((h & 1) ? 1.0 : e) / std::pow(h, p);
    return;
  }
  n -= 40;
  if (n < 40) {
    const double tau = 0.05 + n * 0.02;
    for (int h = 1; h <= kMaxHarm; ++h) s.a[h] = Saw(h) * std::fabs(std::cos(kPi * h * tau));
    s.a[1] = std::max(s.a[1], 0.3);
    return;
  }
  n -= 40;
  Rng r(1000u + n * 7919u);
  s.a[1] = 1.0;
  const int count = 4 + int(r.Next() % 9);
  for (int i = 0; i < count; ++i) {
    const int h = 2 + int(r.Next() % 47);
    s.a[h] = 0.2 + 0.8 * r.Uniform();
    if (r.Next() & 1) s.a[h] = -s.a[h];
  }
}

void Set2Spectrum(int n, Spectrum& s)
{
  if (n < 4) return Set1Spectrum(n, s);
  n -= 4;
  if (n < 4) return Pulse(s, 0.1 * (n + 1));
  n -= 4;
  if (n < 8) return Drawbar(s, n);
  n -= 8;
  if (n < 12) {
    for (int h = 1; h <= kMaxHarm; ++h) {
      const double d = (h - (3.0 + 3.0 * n)) / 2.0;
      s.a[h] = Saw(h) * (1.0 + 6.0 * std::exp(-d * d));
    }
    return;
  }
  n -= 12;
  s.a[1] = 0.5;
  const int base = 2 + n;
  for (int k = 1; k * base <= kMaxHarm; ++k) s.a[k * base] = 1.0 / k;
}

// Writes the cycles of one single-cycle wave at `at` (area sample index).
void WriteCycles(int16_t* area, uint32_t at, const Spectrum& s, bool set2)
{
  const GFCycleZone* zones = set2 ? kGFSet2Zones : kGFSet1Zones;
  const int count = set2 ? kGFSet2ZoneCount : kGFSet1ZoneCount;
  std::vector<std::vector<double>> cyc(count);
  double peak = 1e-9;
  for (int z = 0; z < count; ++z) {
    const int len = zones[z].length;
    int limit = int(15625.0 / NoteHz(zones[z].top + 2));
    limit = std::min({limit, len / 2 - (len > 4 ? 1 : 0), kMaxHarm});
    if (len == 4) limit = 1;
    cyc[z].assign(len, 0.0);
    for (int h = 1; h <= limit; ++h) {
      if (s.a[h] == 0.0 && s.b[h] == 0.0) continue;
      for (int i = 0; i < len; ++i) {
        const double ph = 2.0 * kPi * h * i / len;
        cyc[z][i] += s.a[h] * std::sin(ph) + s.b[h] * std::cos(ph);
      }
    }
    for (double v : cyc[z]) peak = std::max(peak, std::fabs(v));
  }
  const double scale = 28000.0 / peak;
  for (int z = 0; z < count; ++z) {
    const int len = zones[z].length;
    int16_t* p = area + at + zones[z].start;
    for (int i = 0; i < len; ++i) p[i] = int16_t(std::lround(cyc[z][i] * scale));
    if (!set2) {
      p[len] = p[0];
      p[len + 1] = p[1];
    }
  }
}

// ---------------------------------------------------------------------------
// Multisamples.

void Fft(std::vector<std::complex<double>>& x, bool inverse)
{
  const size_t n = x.size();
  for (size_t i = 1, j = 0; i < n; ++i) {
    size_t bit = n >> 1;
    for (; j & bit; bit >>= 1) j ^= bit;
    j ^= bit;
    if (i < j) std::swap(x[i], x[j]);
  }
  for (size_t len = 2; len <= n; len <<= 1) {
    const double ang = 2 * kPi / double(len) * (inverse ? 1 : -1);
    const std::complex<double> wl(std::cos(ang), std::sin(ang));
    for (size_t i = 0; i < n; i += len) {
      std::complex<double> w(1);
      for (size_t j = 0; j < len / 2; ++j) {
        const auto u = x[i + j], v = x[i + j + len / 2] * w;
        x[i + j] = u + v;
        x[i + j + len / 2] = u - v;
        w *= wl;
      }
    }
  }
}

// Noise that repeats exactly every len samples, shaped by a spectral weight.
std::vector<double> PeriodicNoise(int len, Rng& r, double lowHz, double highHz, double tilt)
{
  std::vector<std::complex<double>> x(len);
  for (int k = 1; k < len / 2; ++k) {
    const double hz = k * kRate / len;
    if (hz < lowHz || hz > highHz) continue;
    const double mag = std::pow(hz / 1000.0, -tilt);
    const double ph = 2 * kPi * r.Uniform();
    x[k] = std::polar(mag, ph);
    x[len - k] = std::conj(x[k]);
  }
  Fft(x, true);
  std::vector<double> out(len);
  double peak = 1e-12;
  for (int i = 0; i < len; ++i) peak = std::max(peak, std::fabs(out[i] = x[i].real()));
  for (double& v : out) v /= peak;
  return out;
}

struct Partial {
  double ratio;   // frequency relative to the fundamental
  double amp;
  double decay;   // 1/s
  double attack;  // s
};

struct Voice {
  std::vector<Partial> partials;
  int detuneVoices = 1;      // copies of every partial, spread around it
  double detune = 0.0;       // spread in loop-resolution steps per harmonic
  double loopNoise = 0.0;    // level of the periodic noise in the sustain
  double noiseLow = 200, noiseHigh = 12000, noiseTilt = 0.0;
  double transient = 0.0;    // level of the attack noise burst
  double transientDecay = 60.0;
};

// The partials and noises that make up one instrument at a given fundamental.
Voice Design(const GFInstrument& ins, double f0)
{
  Voice v;
  const double b = ins.bright;
  auto harmonics = [&](int count, auto amp, double decayPerHarm) {
    for (int h = 1; h <= count; ++h) {
      const double a = amp(h);
      if (a != 0.0) v.partials.push_back({double(h), a, ins.decay * (1.0 + decayPerHarm * (h - 1)), ins.attack});
    }
  };
  switch (ins.type) {
    case kGFInsEP:
      harmonics(12, [&](int h) { return 1.0 / std::pow(h, 3.0 - 2.0 * b); }, 0.6);
      v.partials.push_back({7.0, 0.25 + 0.4 * ins.extra, 9.0, 0.0005});
      v.partials.push_back({1.0 + 13.0 * b, 0.08 * ins.extra, 18.0, 0.0005});
      v.transient = 0.05 + 0.1 * b;
      break;
    case kGFInsKeys:
      harmonics(40, [&](int h) { return 1.0 / std::pow(h, 2.2 - 1.4 * b); }, 0.35);
      v.transient = 0.12;
      v.transientDecay = 90.0;
      break;
    case kGFInsPluck:
      harmonics(60, [&](int h) { return std::fabs(std::sin(kPi * h * ins.extra)) / std::pow(h, 1.8 - b); }, 0.5);
      v.transient = 0.06;
      break;
    case kGFInsMallet:
      v.partials = {{1.0, 1.0, ins.decay, 0.0005},
                    {ins.extra, 0.5 * b + 0.1, ins.decay * 3.0, 0.0005},
                    {ins.extra * 2.6, 0.25 * b, ins.decay * 6.0, 0.0005}};
      v.transient = 0.1;
      v.transientDecay = 150.0;
      break;
    case kGFInsBell: {
      const double r[] = {0.5, 1.0, 1.19, 1.5, 2.0, 2.5, 2.66, 3.0, 4.2, 5.4};
      for (int i = 0; i < 10; ++i)
        v.partials.push_back({r[i] * (1.0 + 0.01 * ins.extra * i), (i == 1 ? 1.0 : 0.6 * b / (1 + 0.3 * i)),
                              ins.decay * (1.0 + 0.5 * i), std::max(0.0005, double(ins.attack))});
      break;
    }
    case kGFInsOrgan:
      for (int i = 0; i < 6; ++i)
        v.partials.push_back({double(kDrawbarHarm[i]), std::pow(b, i * 0.5), 0.0, ins.attack});
      if (ins.extra > 0) v.partials.push_back({3.0, 0.7, 6.0, 0.001});
      v.transient = 0.03;
      v.transientDecay = 300.0;
      break;
    case kGFInsWind:
      harmonics(8, [&](int h) { return h == 1 ? 1.0 : 0.35 * std::pow(b + 0.2, h - 1); }, 0.0);
      v.loopNoise = 0.04 + 0.06 * ins.extra;
      v.noiseLow = 800;
      v.noiseHigh = 6000;
      v.transient = 0.15;
      v.transientDecay = 25.0;
      break;
    case kGFInsReed:
      harmonics(40, [&](int h) {
        const double odd = (h & 1) ? 1.0 : (1.0 - 0.9 * std::min(1.0, double(ins.extra)));
        return odd / std::pow(h, 1.6 - b);
      }, 0.0);
      if (ins.type == kGFInsReed && ins.extra < 0.9) {
        v.detuneVoices = 2;
        v.detune = 0.08 * ins.extra;
      }
      v.loopNoise = 0.01;
      break;
    case kGFInsBrass:
      for (int h = 1; h <= 40; ++h)
        v.partials.push_back({double(h), 1.0 / std::pow(h, 1.7 - b), 0.0, ins.attack * (1.0 + 0.08 * h)});
      if (ins.extra > 0) {
        v.detuneVoices = 3;
        v.detune = 0.06 * ins.extra;
      }
      break;
    case kGFInsString:
      harmonics(60, [&](int h) {
        const double d = (h * f0 - 2500.0) / 1500.0;
        return (1.0 / std::pow(h, 1.3 - 0.5 * b)) * (0.6 + 0.6 * std::exp(-d * d));
      }, 0.0);
      v.detuneVoices = 3;
      v.detune = 0.05 * ins.extra;
      v.loopNoise = 0.01;
      break;
    case kGFInsPad:
      harmonics(60, [&](int h) { return (1.0 / h) * std::exp(-h * f0 / (800.0 + 6000.0 * b)); }, 0.0);
      v.detuneVoices = 3;
      v.detune = 0.04 * ins.extra;
      v.loopNoise = 0.01 * ins.extra;
      break;
    case kGFInsVoice: {
      const double* f = kFormants[int(ins.extra) % 5];
      harmonics(60, [&](int h) { return FormantGain(h * f0, f, 90.0 + 60 * b) / std::sqrt(double(h)); }, 0.0);
      v.detuneVoices = 3;
      v.detune = 0.04;
      v.loopNoise = 0.02;
      v.noiseLow = 1500;
      v.noiseHigh = 7000;
      break;
    }
    case kGFInsBass:
      harmonics(30, [&](int h) {
        const double base = 1.0 / std::pow(h, 2.0 - b);
        return ins.extra > 0 && (h % 2 == 0) ? base * 0.4 : base;
      }, 0.6);
      v.transient = 0.05 * b;
      break;
    case kGFInsLead:
      harmonics(60, [&](int h) {
        double a = ins.extra == 1.0f ? Sq(h) : Saw(h);
        if (ins.extra == 2.0f) {
          const double d = (h * f0 - 1200.0) / 300.0;
          a *= 1.0 + 5.0 * std::exp(-d * d);
        }
        return a;
      }, 0.0);
      break;
    case kGFInsNoise:
    default:
      v.loopNoise = 1.0;
      v.noiseLow = ins.extra >= 1.0f ? 300.0 : 20.0;
      v.noiseHigh = ins.extra >= 2.0f ? 3000.0 : 15000.0;
      v.noiseTilt = 0.5 * (1.0 - b);
      break;
  }
  return v;
}

double AttackShape(double t, double ta)
{
  if (ta <= 0.0 || t >= ta) return 1.0;
  const double x = std::sin(0.5 * kPi * t / ta);
  return x * x;
}

struct ZoneData {
  std::vector<double> data;  // attack then loop
  int attack = 0;            // loop start
  int loop = 0;              // loop length
  int pitch = 0;             // sample pitch offset
};

// One zone of a looping instrument: an attack of `attack` samples and an
// exactly periodic loop of `loop` samples (every partial a whole number of
// cycles per loop, amplitudes frozen from the loop start on).
ZoneData MakeZone(const GFInstrument& ins, int root, int top, int attack, int loop, uint32_t seed)
{
  ZoneData z;
  z.attack = attack;
  z.loop = loop;
  const double res = kRate / loop;
  const double fr = NoteHz(root);
  const int m0 = std::max(1, int(std::lround(fr / res)));
  const double f0 = m0 * res;
  z.pitch = int(std::lround(1536.0 * std::log2(fr / f0)));
  const Voice v = Design(ins, fr);
  const double spanUp = std::pow(2.0, (std::min(top, root + 24) - root) / 12.0);
  const int n = attack + loop;
  z.data.assign(n, 0.0);
  Rng r(seed);
  for (const Partial& p : v.partials) {
    for (int c = 0; c < v.detuneVoices; ++c) {
      const double spread = v.detuneVoices == 1 ? 0.0 : (c - (v.detuneVoices - 1) * 0.5);
      const int m = int(std::lround(p.ratio * m0 + spread * v.detune * p.ratio * m0 / std::max(1.0, m0 * 0.05)));
      if (m < 1 || m >= loop / 2) continue;
      if (m * res * spanUp > 14500.0) continue;
      const double amp = p.amp / v.detuneVoices;
      const double ph0 = 2 * kPi * r.Uniform();
      const double w = 2 * kPi * m / loop;
      for (int i = 0; i < n; ++i) {
        const double t = std::min(i, attack) / kRate;
        const double env = AttackShape(t, p.attack) * std::exp(-p.decay * t);
        z.data[i] += amp * env * std::sin(w * i + ph0);
      }
    }
  }
  if (v.loopNoise > 0.0) {
    const double hi = std::min(v.noiseHigh, 14500.0 / spanUp);
    const std::vector<double> nz = PeriodicNoise(loop, r, v.noiseLow, hi, v.noiseTilt);
    double partialPeak = 0.0;
    for (double x : z.data) partialPeak = std::max(partialPeak, std::fabs(x));
    const double level = v.loopNoise * (partialPeak > 0.0 ? partialPeak : 1.0);
    for (int i = 0; i < n; ++i) {
      const double t = std::min(i, attack) / kRate;
      z.data[i] += level * AttackShape(t, ins.attack) * nz[i % loop];
    }
  }
  if (v.transient > 0.0) {
    double lp = 0.0;
    for (int i = 0; i < attack; ++i) {
      const double t = i / kRate;
      lp += (r.Bipolar() - lp) * (0.3 + 0.6 * ins.bright);
      const double fade = 1.0 - double(i) / attack;
      z.data[i] += v.transient * lp * std::exp(-v.transientDecay * t) * fade * fade;
    }
  }
  double peak = 1e-9;
  for (double x : z.data) peak = std::max(peak, std::fabs(x));
  for (double& x : z.data) x *= 27000.0 / peak;
  return z;
}

// Percussion played once at its stored rate.
std::vector<double> MakeOneShot(const GFInstrument& ins, int len, uint32_t seed)
{
  std::vector<double> d(len, 0.0);
  Rng r(seed);
  double ph = 0.0, lp = 0.0, hp = 0.0, bp1 = 0.0, bp2 = 0.0;
  for (int i = 0; i < len; ++i) {
    const double t = i / kRate;
    const double env = std::exp(-ins.decay * t);
    const double noise = r.Bipolar();
    double x = 0.0;
    switch (ins.type) {
      case kGFInsKick: {
        const double f = 45.0 + (110.0 + 80.0 * ins.extra) * std::exp(-t * 35.0);
        ph += 2 * kPi * f / kRate;
        x = std::sin(ph) * env + (i < 60 ? noise * 0.4 * ins.bright * (1 - i / 60.0) : 0.0);
        break;
      }
      case kGFInsSnare: {
        ph += 2 * kPi * (180.0 + 40 * ins.extra) / kRate;
        hp = 0.7 * (hp + noise - lp);
        lp = noise;
        x = 0.5 * std::sin(ph) * std::exp(-t * 25.0) + ins.bright * hp * env;
        break;
      }
      case kGFInsHat:
      case kGFInsCymbal: {
        hp = 0.9 * (hp + noise - lp);
        lp = noise;
        double metal = 0.0;
        if (ins.type == kGFInsCymbal)
          for (int k = 0; k < 6; ++k) metal += std::sin(2 * kPi * t * (3120.0 + 1270.0 * k * 1.37));
        x = (hp + 0.05 * metal) * env;
        if (ins.extra == 2.0f) x *= 0.6 + 0.4 * std::sin(2 * kPi * 9.0 * t);
        break;
      }
      case kGFInsTom: {
        const double f = (110.0 + 70.0 * ins.extra) * (1.0 + 0.5 * std::exp(-t * 20.0));
        ph += 2 * kPi * f / kRate;
        x = std::sin(ph) * env + 0.1 * noise * std::exp(-t * 60.0);
        break;
      }
      case kGFInsClap: {
        bp1 += 0.35 * (noise - bp1 - 0.5 * bp2);
        bp2 += 0.35 * bp1;
        double e = 0.0;
        for (int k = 0; k < 3; ++k) {
          const double tk = t - 0.011 * k;
          if (tk >= 0) e += std::exp(-tk * 180.0);
        }
        e += 0.6 * std::exp(-t * ins.decay) * (t > 0.03);
        x = bp1 * e;
        break;
      }
      case kGFInsHit: {
        const double fs[] = {261.6, 329.6, 392.0, 523.2};
        for (int k = 0; k < 4; ++k)
          for (int h = 1; h <= 12; ++h)
            if (fs[k] * h < 12000) x += std::sin(2 * kPi * fs[k] * h * t) / std::pow(h, 1.2);
        x = x * 0.15 * env + 0.3 * noise * std::exp(-t * 40.0);
        break;
      }
      case kGFInsClick:
        ph += 2 * kPi * 1800.0 / kRate;
        x = (ins.extra > 0 ? std::sin(ph) : noise) * env;
        break;
      case kGFInsZap:
      default: {
        const double f = 60.0 + 3000.0 * std::exp(-t * 30.0);
        ph += 2 * kPi * f / kRate;
        x = (std::sin(ph) > 0 ? 1.0 : -1.0) * env * 0.7;
        break;
      }
    }
    d[i] = x;
  }
  // Fade the last 5 ms so the end never clicks.
  const int fade = std::min(len, 156);
  for (int i = 0; i < fade; ++i) d[len - 1 - i] *= double(i) / fade;
  double peak = 1e-9;
  for (double x : d) peak = std::max(peak, std::fabs(x));
  for (double& x : d) x *= 27000.0 / peak;
  return d;
}

int16_t Clip16(double v) { return int16_t(std::clamp(std::lround(v), -32768L, 32767L)); }

void Store(int16_t* area, uint32_t at, const std::vector<double>& d)
{
  for (size_t i = 0; i < d.size(); ++i) area[at + i] = Clip16(d[i]);
}

struct InstrumentWaves {
  int zoneFirst = 0, zoneCount = 0;        // full wave (attack and loop)
  int loopZoneFirst = 0, loopZoneCount = 0;  // loop only
  int attackZone = 0;                      // attack only, one zone
};

}  // namespace

int main(int argc, char** argv)
{
  if (argc != 2) {
    fprintf(stderr, "usage: gf_wavegen <output file>\n");
    return 2;
  }
  if (!GFWaveCatalogComplete()) {
    fprintf(stderr, "wavegen: the wave list does not fill waves 32..515\n");
    return 1;
  }
  std::vector<uint8_t> block;
  GFWaveBlockWriter w(block);

  // Single cycles: set 1 in area 1 from index 2, set 2 in area 2 from index 0.
  const int first[2] = {2, 0};
  w.SetFirstCycleIndex(0, first[0]);
  w.SetFirstCycleIndex(1, first[1]);
  int cycleCount[2] = {0, 0};
  for (int wave = 32; wave <= 515; ++wave) {
    const GFWaveCatalogEntry* e = GFWaveCatalogEntryOf(wave);
    if (e->recipe == GFWaveRecipe::kCycle1 || e->recipe == GFWaveRecipe::kCycle2) {
      int area = 0, index = 0;
      GFWaveArea(wave, &area, &index);
      if ((e->recipe == GFWaveRecipe::kCycle1) != (area == 0)) {
        fprintf(stderr, "wavegen: wave %d: single-cycle set in the wrong area\n", wave);
        return 1;
      }
      ++cycleCount[area];
    }
  }
  w.ReserveCycles(0, uint32_t(cycleCount[0]) * kGFSet1Stride);
  w.ReserveCycles(1, uint32_t(cycleCount[1]) * kGFSet2Stride);

  // Sample budgets: area 1 keeps three zones per instrument, area 2 four.
  const int instruments = GFInstrumentCount();
  int loopers[2] = {0, 0}, shots = 0;
  for (int i = 0; i < instruments; ++i) {
    const GFInstrument& ins = GFInstrumentAt(i);
    if (GFInstrumentIsOneShot(ins.type)) ++shots;
    else ++loopers[GFInstrumentArea(i)];
  }
  const int kShotLen = 12000;
  const int zoneRoots[2][4] = {{36, 60, 84, 0}, {36, 52, 68, 84}};
  const int zoneTops[2][4] = {{47, 71, 127, 0}, {43, 59, 75, 127}};
  const int zonesPer[2] = {3, 4};
  const int loopLen[2] = {1024, 4096};
  int attackLen[2];
  for (int a = 0; a < 2; ++a) {
    uint32_t free = kGFAreaSampleLimit - uint32_t(cycleCount[a]) * (a == 0 ? kGFSet1Stride : kGFSet2Stride) - 64;
    if (a == 1) free -= uint32_t(shots) * (kShotLen + 16);
    const int per = int(free / uint32_t(loopers[a]));
    // zones x (attack + loop + guard) + attack copy (attack + fade + guard)
    attackLen[a] = (per - zonesPer[a] * (loopLen[a] + 16) - 272) / (zonesPer[a] + 1);
    if (attackLen[a] < 256) {
      fprintf(stderr, "wavegen: area %d has no room for its instruments\n", a + 1);
      return 1;
    }
  }

  std::vector<InstrumentWaves> iw(instruments);
  for (int i = 0; i < instruments; ++i) {
    const GFInstrument& ins = GFInstrumentAt(i);
    const int a = GFInstrumentArea(i);
    int16_t* area = w.AreaSamples(a);
    InstrumentWaves& out = iw[i];
    if (GFInstrumentIsOneShot(ins.type)) {
      const std::vector<double> d = MakeOneShot(ins, kShotLen, 77u + i);
      const uint32_t at = w.AllocSamples(a, kShotLen + 16);
      Store(area, at, d);
      const int h = w.AddSampleHeader(a, 0, at, at, at + kShotLen, false);
      out.zoneFirst = w.AddZone(a, h, 127, 0, 60, 0);
      out.zoneCount = 1;
      continue;
    }
    std::vector<int> loopHeaders;
    std::vector<int> fullHeaders;
    for (int z = 0; z < zonesPer[a]; ++z) {
      const ZoneData zd =
          MakeZone(ins, zoneRoots[a][z], zoneTops[a][z], attackLen[a], loopLen[a], 1234u + 97u * i + z);
      const uint32_t at = w.AllocSamples(a, uint32_t(zd.data.size()) + 16);
      Store(area, at, zd.data);
      // Guard: the loop continues past its end for the interpolator.
      for (int g = 0; g < 16; ++g) area[at + zd.data.size() + g] = area[at + zd.attack + g];
      const uint32_t ls = at + uint32_t(zd.attack), end = at + uint32_t(zd.data.size());
      fullHeaders.push_back(w.AddSampleHeader(a, zd.pitch, at, ls, end, true));
      loopHeaders.push_back(w.AddSampleHeader(a, zd.pitch, ls, ls, end, true));
      if (z == zonesPer[a] / 2) {
        // The attack alone, faded out over 8 ms, as its own one-shot wave.
        const uint32_t len = uint32_t(zd.attack) + 256;
        const uint32_t at2 = w.AllocSamples(a, len + 16);
        for (uint32_t k = 0; k < len; ++k) {
          const double v = k < uint32_t(zd.attack) ? zd.data[k] : zd.data[zd.attack + (k - zd.attack) % zd.loop];
          const double fade = k < uint32_t(zd.attack) ? 1.0 : 1.0 - double(k - zd.attack) / 256.0;
          area[at2 + k] = Clip16(v * fade);
        }
        const int h = w.AddSampleHeader(a, zd.pitch, at2, at2, at2 + len, false);
        out.attackZone = w.AddZone(a, h, 127, 0, zoneRoots[a][z], 0);
      }
    }
    out.zoneFirst = -1;
    for (int z = 0; z < zonesPer[a]; ++z) {
      const int zi = w.AddZone(a, fullHeaders[z], zoneTops[a][z], 0, zoneRoots[a][z], 0);
      if (z == 0) out.zoneFirst = zi;
    }
    out.zoneCount = zonesPer[a];
    for (int z = 0; z < zonesPer[a]; ++z) {
      const int zi = w.AddZone(a, loopHeaders[z], zoneTops[a][z], 0, zoneRoots[a][z], 0);
      if (z == 0) out.loopZoneFirst = zi;
    }
    out.loopZoneCount = zonesPer[a];
  }

  for (int wave = 32; wave <= 515; ++wave) {
    const GFWaveCatalogEntry* e = GFWaveCatalogEntryOf(wave);
    int a = 0, index = 0;
    GFWaveArea(wave, &a, &index);
    switch (e->recipe) {
      case GFWaveRecipe::kCycle1:
      case GFWaveRecipe::kCycle2: {
        Spectrum s;
        const bool set2 = e->recipe == GFWaveRecipe::kCycle2;
        if (set2) Set2Spectrum(e->param, s);
        else Set1Spectrum(e->param, s);
        const uint32_t at = uint32_t(index - first[a]) * (set2 ? kGFSet2Stride : kGFSet1Stride);
        WriteCycles(w.AreaSamples(a), at, s, set2);
        w.SetWave(a, index, set2 ? kGFWaveSet2 : kGFWaveSet1, 0, 0);
        break;
      }
      case GFWaveRecipe::kMulti:
      case GFWaveRecipe::kOneShot:
        w.SetWave(a, index, kGFWaveMulti, iw[e->param].zoneFirst, iw[e->param].zoneCount);
        break;
      case GFWaveRecipe::kAttack:
        w.SetWave(a, index, kGFWaveMulti, iw[e->param].attackZone, 1);
        break;
      case GFWaveRecipe::kLoop:
        w.SetWave(a, index, kGFWaveMulti, iw[e->param].loopZoneFirst, iw[e->param].loopZoneCount);
        break;
    }
    if (GFInstrumentArea(e->param) != a && e->recipe != GFWaveRecipe::kCycle1 &&
        e->recipe != GFWaveRecipe::kCycle2) {
      fprintf(stderr, "wavegen: wave %d names an instrument of the other area\n", wave);
      return 1;
    }
  }
  const GFWaveCatalogEntry* ep1 = GFWaveCatalogEntryOf(32);
  const GFWaveCatalogEntry* ep2 = GFWaveCatalogEntryOf(33);
  if (memcmp(ep1->name, "Soft EP   ", 10) != 0 || memcmp(ep2->name, "Hard EP   ", 10) != 0) {
    fprintf(stderr, "wavegen: waves 32 and 33 must be \"Soft EP\" and \"Hard EP\"\n");
    return 1;
  }
  const std::string err = w.Validate();
  if (!err.empty()) {
    fprintf(stderr, "wavegen: invalid wave block: %s\n", err.c_str());
    return 1;
  }
  const std::string tmp = std::string(argv[1]) + ".tmp";
  FILE* f = fopen(tmp.c_str(), "wb");
  if (!f || fwrite(block.data(), 1, block.size(), f) != block.size() || fclose(f) != 0) {
    fprintf(stderr, "wavegen: cannot write %s\n", tmp.c_str());
    return 1;
  }
  if (rename(tmp.c_str(), argv[1]) != 0) {
    fprintf(stderr, "wavegen: cannot rename %s\n", tmp.c_str());
    return 1;
  }
  return 0;
}
