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
//
// Parameters, texts, the shelf stages and the pole scale come from the table
// base (GFFxTableEffect.h) that every table-driven type shares.
#include <cstdint>
#include <cstring>

#include "glideformer/fx/GFFxTableEffect.h"

constexpr int kGFFxRunFrames = 32;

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

// Channel 0 of an equalizer (a low then a high stage, or any pair of stages
// of the same form) on a run: z[j] for j < n from x, zeros after. The
// coefficients are copied out first, so they stay in registers while z is
// stored.
template <class Form>
inline void GFFxShelfRun(GFFxShelfEq& eq, const GFFxRunBuf& x, int n, GFFxRunBuf& z)
{
  const GFFxShelfEq c = eq;
  float x1 = c.x1[0], y1 = c.y1[0], y2 = c.y2[0];
  for (int j = 0; j < n; ++j) z[j] = c.Run<Form>(0, x[j], x1, y1, y2);
  for (int j = n; j < kGFFxRunFrames; ++j) z[j] = 0.0f;
  eq.x1[0] = x1;
  eq.y1[0] = y1;
  eq.y2[0] = y2;
}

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

// An all-pass section on its own line: the line read at delay `len`, the
// section run on `in` and its w written back at p; out receives the output.
template <class Form>
inline void GFFxAllpassStage(float* line, uint32_t mask, uint32_t p, int n, int32_t len, float g,
                             const GFFxRunBuf& in, GFFxRunBuf& out)
{
  GFFxRunBuf l, w;
  GFFxReadRun(line, mask, p - static_cast<uint32_t>(len), n, l);
  GFFxAllpassRun<Form>(in, l, g, w, out);
  GFFxWriteRun(line, mask, p, n, w);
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

// The wet/dry mix of one channel: clip(x * 0.998046875 + (wet - x) * m *
// side), the bias step, then written or added into out[0..n). A side of 1
// (the product by it folds away) mixes by the wet level alone.
template <class Form, bool Adding>
inline void GFFxMixOut(float* out, const GFFxRunBuf& x, const GFFxRunBuf& wet, const GFFxRunBuf& m, int n,
                       float side = 1.0f)
{
  GFFxRunBuf v;
  for (int j = 0; j < kGFFxRunFrames; ++j)
    v[j] = GFFxBias<Form>(GFFxClipSel(x[j] * kGFFxUpper + (wet[j] - x[j]) * m[j] * side, -1.0f, 1.0f));
  GFFxStoreRun<Adding>(out, v, n);
}

// Four damped combs: for each comb k, v = clip(d + f_k r_k, -1, line limit)
// with r_k the comb's output at its length, then the damping low-pass
// s = a_k s' + b_k v (s' the previous s), which is what the comb stores. The
// four recursions run side by side in one loop, each in a register.
template <class Form>
inline void GFFxCombRun(const GFFxRunBuf& d, const GFFxRunBuf* r, const float* f, const float* a, const float* b,
                        float* last, int n, GFFxRunBuf* s)
{
  GFFxRunBuf v[4];
  for (int k = 0; k < 4; ++k)
    for (int j = 0; j < kGFFxRunFrames; ++j) v[k][j] = GFFxClipSel(d[j] + f[k] * r[k][j], -1.0f, kGFFxLineLimit);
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
// The table base with what the reverbs add to it: the block run as runs, and
// the combs' feedback and damping set from a decay table.
//
// Derived gives RunCap(), the longest run its recirculating delays allow
// (asked after the changes due at the run's start are applied), and
//   template <class Form, bool Adding>
//   void RenderRun(float* inL, float* inR, float* outL, float* outR, int n);
// defined in its source file beside GFFX_INSTANTIATE_RUN(Class).
template <class Derived>
class CGFFxReverbEffect : public CGFFxTableEffect<Derived> {
 public:
  // Each run starts with the changes due at its first frame applied and
  // ends where the next pending change falls due.
  template <class Form, bool Adding>
  void Render(float** in, float** out, int frames, int pair)
  {
    Derived& d = static_cast<Derived&>(*this);
    int i = 0;
    while (i < frames) {
      this->QueueRun(i);
      const int end = GFFxRunEnd(this->queue_, i, frames, d.RunCap());
      d.template RenderRun<Form, Adding>(in[pair] + i, in[pair + 1] + i, out[pair] + i, out[pair + 1] + i, end - i);
      i = end;
    }
  }

 protected:
  using CGFFxTableEffect<Derived>::CGFFxTableEffect;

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
};

// The six run loops of a reverb whose RenderRun is defined in its source file.
#define GFFX_INSTANTIATE_RUN(Class)                                                          \
  template void Class::RenderRun<GFFxFormX87, true>(float*, float*, float*, float*, int);  \
  template void Class::RenderRun<GFFxFormSSE, true>(float*, float*, float*, float*, int);  \
  template void Class::RenderRun<GFFxFormSSE2, true>(float*, float*, float*, float*, int); \
  template void Class::RenderRun<GFFxFormX87, false>(float*, float*, float*, float*, int); \
  template void Class::RenderRun<GFFxFormSSE, false>(float*, float*, float*, float*, int); \
  template void Class::RenderRun<GFFxFormSSE2, false>(float*, float*, float*, float*, int)
