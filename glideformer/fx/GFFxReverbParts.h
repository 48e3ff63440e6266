#pragma once
// Building blocks of the reverb family (reverb with EQ, early reflections,
// gated reverb, delay plus reverb).
//
// The reverbs run a block as a few runs of at most 32 frames. Within a run
// every coefficient is constant (a run ends where the next timed change falls
// due) and no recirculating delay is shorter than the run, so each stage of
// the network can be computed for the whole run before the next one: the
// recursive stages (shelves, envelope, comb damping) are short scalar loops,
// everything else is a fixed 32-lane loop over run buffers that the compiler
// vectorizes. The lanes past the run's end are computed on zeros and never
// stored. Delay lines are planar, one line per delay, written at a position
// that rises by one per frame; a read with delay d reads the value written d
// frames earlier, so the reads of one run are one contiguous stretch of the
// line (two at the wrap). The arithmetic per frame is the same as a frame by
// frame loop would do.
#include <cstdint>
#include <cstring>

#include "glideformer/fx/GFFxAlgorithm.h"

constexpr int kGFFxRunFrames = 32;
constexpr float kGFFxCombHigh = 0.9999980926513672f;  // upper limit of a comb's input
constexpr float kGFFxReverbPoleScale = -0.966796875f;       // shelf feedback scale

// A buffer of one run.
struct alignas(32) GFFxRunBuf {
  float v[kGFFxRunFrames];
  float& operator[](int j) { return v[j]; }
  float operator[](int j) const { return v[j]; }
};

// Clip written as two selects so that it vectorizes; a NaN passes as in
// GFFxClip.
inline float GFFxClipSel(float x, float lo, float hi)
{
  x = x < lo ? lo : x;
  x = x > hi ? hi : x;
  return x;
}

// dst[j] = line[(start + j) & mask] for j < n, zeros after.
inline void GFFxReadRun(const float* line, uint32_t mask, uint32_t start, int n, GFFxRunBuf& dst)
{
  start &= mask;
  const uint32_t room = mask + 1u - start;
  if (n == kGFFxRunFrames && room >= static_cast<uint32_t>(kGFFxRunFrames)) {
    // The usual case, one whole run without the wrap: a fixed copy the
    // compiler keeps inline.
    std::memcpy(dst.v, line + start, sizeof dst.v);
    return;
  }
  const uint32_t first = static_cast<uint32_t>(n) < room ? static_cast<uint32_t>(n) : room;
  std::memcpy(dst.v, line + start, first * sizeof(float));
  if (first < static_cast<uint32_t>(n))
    std::memcpy(dst.v + first, line, (static_cast<uint32_t>(n) - first) * sizeof(float));
  if (n < kGFFxRunFrames) std::memset(dst.v + n, 0, static_cast<size_t>(kGFFxRunFrames - n) * sizeof(float));
}

// line[(start + j) & mask] = src[j] for j < n.
inline void GFFxWriteRun(float* line, uint32_t mask, uint32_t start, int n, const GFFxRunBuf& src)
{
  start &= mask;
  const uint32_t room = mask + 1u - start;
  if (n == kGFFxRunFrames && room >= static_cast<uint32_t>(kGFFxRunFrames)) {
    std::memcpy(line + start, src.v, sizeof src.v);
    return;
  }
  const uint32_t first = static_cast<uint32_t>(n) < room ? static_cast<uint32_t>(n) : room;
  std::memcpy(line + start, src.v, first * sizeof(float));
  if (first < static_cast<uint32_t>(n))
    std::memcpy(line, src.v + first, (static_cast<uint32_t>(n) - first) * sizeof(float));
}

// x, or 0 when it lies below the form's input threshold.
template <class Form>
inline float GFFxFlushValue(float x)
{
  uint32_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return ((bits >> 23) & 0xFFu) < Form::kFlushExponent ? 0.0f : x;
}

// Reads n input frames of a pair, flushing tiny values in the input buffers
// themselves as the form asks.
template <class Form>
inline void GFFxTakeInputs(float* inL, float* inR, int n, GFFxRunBuf& xl, GFFxRunBuf& xr)
{
  const size_t bytes = static_cast<size_t>(n) * sizeof(float);
  if (n == kGFFxRunFrames) {
    std::memcpy(xl.v, inL, sizeof xl.v);
    std::memcpy(xr.v, inR, sizeof xr.v);
  } else {
    std::memcpy(xl.v, inL, bytes);
    std::memcpy(xr.v, inR, bytes);
    std::memset(xl.v + n, 0, sizeof xl.v - bytes);
    std::memset(xr.v + n, 0, sizeof xr.v - bytes);
  }
  if constexpr (Form::kFlush) {
    for (int j = 0; j < kGFFxRunFrames; ++j) {
      xl[j] = GFFxFlushValue<Form>(xl[j]);
      xr[j] = GFFxFlushValue<Form>(xr[j]);
    }
    if (n == kGFFxRunFrames) {
      std::memcpy(inL, xl.v, sizeof xl.v);
      std::memcpy(inR, xr.v, sizeof xr.v);
    } else {
      std::memcpy(inL, xl.v, bytes);
      std::memcpy(inR, xr.v, bytes);
    }
  }
}

// Smooths the wet level (level 0) over n frames; m[j] is frame j's level.
inline void GFFxWetRun(GFFxCommonState& c, int n, GFFxRunBuf& m)
{
  float level = c.level[0];
  const float coef = c.levelCoef[0];
  const float inc = c.levelInc[0];
  for (int j = 0; j < n; ++j) {
    level = GFFxSmooth(level, coef, inc);
    m[j] = level;
  }
  for (int j = n; j < kGFFxRunFrames; ++j) m[j] = 0.0f;
  c.level[0] = level;
}

// Two first-order shelves in series (a low then a high shelf, or any pair of
// sections of the same form): y = h1 (x + b1 x1) + a1 y1, z = h2 (y + b2 y1)
// + a2 z1, where z1 is the previous z.
struct GFFxShelfPair {
  float b1, a1, b2, a2, h1, h2;
  float x1, y1;  // previous input and previous first-section output
};

// z[j] for j < n from x (zeros after); zPrev is the previous run's last z.
template <class Form>
inline void GFFxShelfRun(GFFxShelfPair& s, const GFFxRunBuf& x, int n, float zPrev, GFFxRunBuf& z)
{
  float x1 = s.x1, y1 = s.y1, z1 = zPrev;
  for (int j = 0; j < n; ++j) {
    const float y = GFFxBias<Form>(s.h1 * (x[j] + s.b1 * x1) + s.a1 * y1);
    z1 = GFFxBias<Form>(s.h2 * (y + s.b2 * y1) + s.a2 * z1);
    z[j] = z1;
    x1 = x[j];
    y1 = y;
  }
  for (int j = n; j < kGFFxRunFrames; ++j) z[j] = 0.0f;
  s.x1 = x1;
  s.y1 = y1;
}

// Shelf coefficients of a gain step at the 1 kHz corner.
void GFFxLowShelf(int gain, float* b, float* a, float* h);
void GFFxHighShelf(int gain, float* b, float* a, float* h);

// One all-pass section on a run: w = in - g l (stored into the delay), out =
// l + g w, with l the delay's output.
template <class Form>
inline void GFFxAllpassRun(const GFFxRunBuf& in, const GFFxRunBuf& l, float g, GFFxRunBuf& w, GFFxRunBuf& out)
{
  for (int j = 0; j < kGFFxRunFrames; ++j) {
    const float v = GFFxBias<Form>(in[j] - g * l[j]);
    w[j] = v;
    out[j] = l[j] + g * v;
  }
}

// acc[j] = acc[j] + g * t[j].
inline void GFFxAddScaled(GFFxRunBuf& acc, const GFFxRunBuf& t, float g)
{
  for (int j = 0; j < kGFFxRunFrames; ++j) acc[j] = acc[j] + g * t[j];
}

// Writes or adds v[0..n) into out.
template <bool Adding>
inline void GFFxStoreRun(float* out, const GFFxRunBuf& v, int n)
{
  if (n == kGFFxRunFrames) {
    for (int j = 0; j < kGFFxRunFrames; ++j) GFFxStore<Adding>(out + j, v[j]);
  } else {
    for (int j = 0; j < n; ++j) GFFxStore<Adding>(out + j, v[j]);
  }
}

// The wet/dry mix of one channel: clip(x * 0.998046875 + (wet - x) * m), the
// bias step, then written or added into out[0..n).
template <class Form, bool Adding>
inline void GFFxMixOut(float* out, const GFFxRunBuf& x, const GFFxRunBuf& wet, const GFFxRunBuf& m, int n)
{
  GFFxRunBuf v;
  for (int j = 0; j < kGFFxRunFrames; ++j)
    v[j] = GFFxBias<Form>(GFFxClipSel(x[j] * kGFFxUpper + (wet[j] - x[j]) * m[j], -1.0f, 1.0f));
  GFFxStoreRun<Adding>(out, v, n);
}

// Four damped combs: for each comb k, v = clip(d + f_k r_k, -1, 0.9999981)
// with r_k the comb's output at its length, then the damping low-pass
// s = a_k s' + b_k v (s' the previous s), which is what the comb stores. The
// four recursions run side by side in one loop, each in a register.
template <class Form>
inline void GFFxCombRun(const GFFxRunBuf& d, const GFFxRunBuf* r, const float* f, const float* a, const float* b,
                        float* last, int n, GFFxRunBuf* s)
{
  GFFxRunBuf v[4];
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < kGFFxRunFrames; ++j) v[k][j] = GFFxClipSel(d[j] + f[k] * r[k][j], -1.0f, kGFFxCombHigh);
  float s0 = last[0], s1 = last[1], s2 = last[2], s3 = last[3];
  const float a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
  const float b0 = b[0], b1 = b[1], b2 = b[2], b3 = b[3];
  for (int j = 0; j < n; ++j) {
    s0 = GFFxBias<Form>(a0 * s0 + b0 * v[0][j]);
    s1 = GFFxBias<Form>(a1 * s1 + b1 * v[1][j]);
    s2 = GFFxBias<Form>(a2 * s2 + b2 * v[2][j]);
    s3 = GFFxBias<Form>(a3 * s3 + b3 * v[3][j]);
    s[0][j] = s0;
    s[1][j] = s1;
    s[2][j] = s2;
    s[3][j] = s3;
  }
  last[0] = s0, last[1] = s1, last[2] = s2, last[3] = s3;
}

// The four combs of a run: each read at its length, damped, and the run
// written back; s receives what was written.
template <class Form>
inline void GFFxCombStage(float* const* comb, uint32_t mask, uint32_t p, int n, const int32_t* len,
                          const GFFxRunBuf& d, const float* decay, const float* dampA, const float* dampB,
                          GFFxRunBuf* s)
{
  GFFxRunBuf r[4];
  float last[4];
  for (int k = 0; k < 4; ++k) {
    GFFxReadRun(comb[k], mask, p - static_cast<uint32_t>(len[k]), n, r[k]);
    last[k] = comb[k][(p - 1u) & mask];
  }
  GFFxCombRun<Form>(d, r, decay, dampA, dampB, last, n, s);
  for (int k = 0; k < 4; ++k) GFFxWriteRun(comb[k], mask, p, n, s[k]);
}

// sum[j] = sum over k < count of gain[k * stride] * line_k at delay[k], in
// order of k; line_k is lines[k], or lines[0] for every k when `oneLine`.
inline void GFFxTapSum(float* const* lines, bool oneLine, uint32_t mask, uint32_t p, int n, const int32_t* delay,
                       const float* gain, int stride, int count, GFFxRunBuf& sum)
{
  GFFxRunBuf t;
  GFFxReadRun(lines[0], mask, p - static_cast<uint32_t>(delay[0]), n, t);
  for (int j = 0; j < kGFFxRunFrames; ++j) sum[j] = gain[0] * t[j];
  for (int k = 1; k < count; ++k) {
    GFFxReadRun(lines[oneLine ? 0 : k], mask, p - static_cast<uint32_t>(delay[k]), n, t);
    GFFxAddScaled(sum, t, gain[k * stride]);
  }
}

// Hands out consecutive lines from a cursor into the effect area.
inline float* GFFxTakeLine(float*& cursor, size_t frames)
{
  float* line = cursor;
  cursor += frames;
  return line;
}

// End of the run that starts at frame i: at most `cap` frames (held to
// 1..32, whatever the state says), not past the block, and ending where the
// next pending timed change falls due.
inline int GFFxRunEnd(const CGFFxChangeQueue& queue, int i, int frames, int cap)
{
  cap = cap < 1 ? 1 : (cap > kGFFxRunFrames ? kGFFxRunFrames : cap);
  int end = frames - i > cap ? i + cap : frames;
  const int next = queue.NextTime(end);
  if (next > i && next < end) end = next;
  return end;
}

// Comb feedback and damping of the four combs per step 0..15 of "Decay Time"
// and "HF Damping", in 512ths.
struct GFFxDecayTable {
  int16_t decay[4][16];
  int16_t damping[4][16];
};
// Step of a 0..99 setting: (v * 164) >> 10.
inline int GFFxDecayStep(int v) { return (v * 164) >> 10; }

// Pre-delay tap in frames: p + trunc((31.25 c + 100) * 0.01f), with the
// single-precision 0.01 and the product in double precision.
int GFFxPreDelayTap(int preFrames, float tapTime);

// A pointer into the effect area rounded up to a cache line.
inline float* GFFxLineStart(unsigned char* p)
{
  const uintptr_t a = (reinterpret_cast<uintptr_t>(p) + 63u) & ~static_cast<uintptr_t>(63u);
  return reinterpret_cast<float*>(a);
}

// ---------------------------------------------------------------------------
// Own parameters from a {min, max, default} table: the conversions, values,
// defaults, names, labels and integer displays every reverb shares.
struct GFFxReverbRange {
  int32_t min, max, def;
};

// Helpers of the table base (GFFxReverbParts.cpp).
float GFFxRangeNormal(const GFFxReverbRange& r, int v);  // GFNormalize over the range
int GFFxRangeStep(const GFFxReverbRange& r, float x);    // GFNormalToStep over the range
void GFFxFormatStep(const GFFxReverbRange& r, float x, char* out);
void GFFxCopyText(const char* text, char* out);    // at most kGFFxTextSize - 1 characters

struct GFFxOwnTable {
  const GFFxReverbRange* ranges;  // per type
  const char* const* names;
  const char* const* labels;
};

template <class Derived, int kOwn>
class CGFFxTableAlgorithm : public CGFFxAlgorithmImpl<Derived> {
  using Base = CGFFxAlgorithmImpl<Derived>;

 public:
  CGFFxTableAlgorithm(GFFxWorkBlock* block, int queueCapacity, const GFFxOwnTable& table, float dryWetDefault)
      : Base(block, queueCapacity), table_(table), dryWetDefault_(dryWetDefault)
  {
    for (int k = 0; k < kOwn; ++k) values_[k] = Normal(k, table_.ranges[k].def);
  }

  float ValueToNormal(int index, int value) override
  {
    if (index < kGFFxParamFirstOwn) return CGFFxAlgorithm::ValueToNormal(index, value);
    const int k = Own(index);
    return k < 0 ? 0.0f : Normal(k, value);
  }
  int NormalToValue(int index, float x) override
  {
    if (index < kGFFxParamFirstOwn) return CGFFxAlgorithm::NormalToValue(index, x);
    const int k = Own(index);
    return k < 0 ? 0 : Step(k, x);
  }
  float GetParameter(int index) override
  {
    if (index < kGFFxParamFirstOwn) return CGFFxAlgorithm::GetParameter(index);
    const int k = Own(index);
    return k < 0 ? 0.0f : values_[k];
  }
  float GetParameterDefault(int index) override
  {
    if (index == kGFFxParamDryWet) return dryWetDefault_ / 100.0f;
    if (index < kGFFxParamFirstOwn) return CGFFxAlgorithm::GetParameterDefault(index);
    const int k = Own(index);
    return k < 0 ? 0.0f : Normal(k, table_.ranges[k].def);
  }
  void GetParameterLabel(int index, char* out) override
  {
    out[0] = '\0';
    const int k = Own(index);
    if (k >= 0) GFFxCopyText(table_.labels[k], out);
  }
  void GetParameterName(int index, char* out) override
  {
    if (index < kGFFxParamFirstOwn) {
      CGFFxAlgorithm::GetParameterName(index, out);
      return;
    }
    out[0] = '\0';
    const int k = Own(index);
    if (k >= 0) GFFxCopyText(table_.names[k], out);
  }
  void GetParameterDisplay(int index, char* out, float x) override
  {
    if (index < kGFFxParamFirstOwn) {
      CGFFxAlgorithm::GetParameterDisplay(index, out, x);
      return;
    }
    out[0] = '\0';
    const int k = Own(index);
    if (k >= 0) GFFxFormatStep(table_.ranges[k], x, out);
  }

 protected:
  // Own slot of an index, -1 outside.
  static int Own(int index)
  {
    const int k = index - kGFFxParamFirstOwn;
    return (k >= 0 && k < kOwn) ? k : -1;
  }
  float Normal(int k, int v) const { return GFFxRangeNormal(table_.ranges[k], v); }
  int Step(int k, float x) const { return GFFxRangeStep(table_.ranges[k], x); }
  // The integer step of x, whose quantized normal value becomes the
  // parameter's value.
  int Take(int k, float x)
  {
    const int v = Step(k, x);
    values_[k] = Normal(k, v);
    return v;
  }

  // The words of the low shelf (the pair's first section) or the high shelf
  // (its second) at gain step v, timed.
  void QueueShelf(int time, GFFxShelfPair& pair, bool high, int v)
  {
    float b, a, h;
    if (high) {
      GFFxHighShelf(v, &b, &a, &h);
      this->QueuePushFloat(time, &pair.b2, b);
      this->QueuePushFloat(time, &pair.a2, a);
      this->QueuePushFloat(time, &pair.h2, h);
    } else {
      GFFxLowShelf(v, &b, &a, &h);
      this->QueuePushFloat(time, &pair.b1, b);
      this->QueuePushFloat(time, &pair.a1, a);
      this->QueuePushFloat(time, &pair.h1, h);
    }
  }
  // The four combs' feedback at a "Decay Time" step, timed.
  void QueueDecay(int time, const GFFxDecayTable& t, int step, float* decay)
  {
    for (int c = 0; c < 4; ++c) this->QueuePushFloat(time, &decay[c], t.decay[c][step] / 512.0f);
  }
  // The four combs' damping at an "HF Damping" step: feedback a and input
  // gain 0.998046875 - a, timed.
  void QueueDamping(int time, const GFFxDecayTable& t, int step, float* dampA, float* dampB)
  {
    for (int c = 0; c < 4; ++c) {
      const float a = t.damping[c][step] / 512.0f;
      this->QueuePushFloat(time, &dampA[c], a);
      this->QueuePushFloat(time, &dampB[c], kGFFxUpper - a);
    }
  }

  // Calls run(i, n) for the runs of a block: each at most cap() frames
  // (asked after the changes due at its start are applied) and ending where
  // the next pending timed change falls due.
  template <class Cap, class Run>
  void ForEachRun(int frames, Cap cap, Run run)
  {
    int i = 0;
    while (i < frames) {
      this->QueueRun(i);
      const int end = GFFxRunEnd(this->queue_, i, frames, cap());
      run(i, end - i);
      i = end;
    }
  }

  GFFxOwnTable table_;
  float dryWetDefault_;  // percent
  float values_[kOwn];
};

// The six process forms of an algorithm whose Render is defined in its .cpp.
#define GFFX_INSTANTIATE_RENDER(Class)                                               \
  template void Class::Render<GFFxFormX87, true>(float**, float**, int, int);      \
  template void Class::Render<GFFxFormSSE, true>(float**, float**, int, int);      \
  template void Class::Render<GFFxFormSSE2, true>(float**, float**, int, int);     \
  template void Class::Render<GFFxFormX87, false>(float**, float**, int, int);     \
  template void Class::Render<GFFxFormSSE, false>(float**, float**, int, int);     \
  template void Class::Render<GFFxFormSSE2, false>(float**, float**, int, int)
