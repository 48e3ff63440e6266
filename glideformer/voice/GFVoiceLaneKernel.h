#pragma once
// The vector form of the per-sample voice path, written once over a set of
// vector operations `V` (kWidth voices side by side) and included only by
// the translation units that build it for one instruction set. Everything
// here has internal linkage, so each of those units keeps its own copy
// compiled for its own instructions.
//
// Each value is computed with the operations of the scalar path
// (CGFVoiceEngine::RenderSample) in the same order, lane for lane, and the
// voices are added into the buses one after another in voice order, so the
// result is the scalar path's to the bit. Work a vector does badly (a player
// stepping over a whole loop at once, hard sync restarting a voice already
// played in the same vector) goes lane by lane through the scalar pieces
// below.
#include <cstdint>

#include "glideformer/voice/GFVoiceLanes.h"

namespace {

// Player p of voice i: interpolation, advance and loop test, as the scalar
// path's Play.
float LanePlay(GFLanePlayer& p, int i, const int16_t* s, int32_t* wrapped)
{
  const int32_t at = p.index[i];
  const float s0 = s[at], s1 = s[at + 1], s2 = s[at + 2];
  const float f = p.frac[i];
  float y = s0 + f * ((s1 - s0) + (f - 1.0f) * ((s0 + s2) * 0.5f - s1));
  const float nf = f + p.inc[i];
  const int32_t ip = static_cast<int32_t>(nf);
  p.index[i] += ip;
  p.frac[i] = nf - static_cast<float>(ip);
  if (p.index[i] >= p.end[i]) {
    const int32_t len = p.end[i] - p.loopStart[i];
    if (p.looping[i] && len > 0) {
      do p.index[i] -= len;
      while (p.index[i] >= p.end[i]);
      *wrapped = 1;
    } else {
      p.index[i] = kGFLaneParkIndex;
      p.end[i] = kGFLaneParkIndex;
      p.looping[i] = 0;
      y = 0.0f;
    }
  }
  return y;
}

template <class V>
struct GFLaneKernel {
  using F = typename V::F;
  using I = typename V::I;
  static constexpr int W = V::kWidth;

  // A ramp of the lanes in m: add the step, stop at the target.
  static F Advance(GFLaneRamp& r, int g, F m)
  {
    const F c = V::Load(r.current + g), step = V::Load(r.step + g), t = V::Load(r.target + g);
    const F n = V::Add(c, step);
    const F rising = V::Ge(step, V::Zero());
    const F passed = V::Select(rising, V::Gt(n, t), V::Lt(n, t));
    const F result = V::Select(m, V::Select(passed, t, n), c);
    V::Store(r.current + g, result);
    return result;
  }

  // Player output of the lanes in m (bits: the same lanes as a bit mask);
  // the other lanes keep their position. Lanes that wrapped their loop are
  // added to *wrapped.
  static F Play(GFLanePlayer& p, const int16_t* s, int g, F m, int bits, F* wrapped)
  {
    F s0, s1, s2;
    V::Fetch(s, p.index + g, bits, &s0, &s1, &s2);
    const F one = V::Set(1.0f);
    const F f = V::Load(p.frac + g);
    F y = V::Add(
        s0, V::Mul(f, V::Add(V::Sub(s1, s0), V::Mul(V::Sub(f, one), V::Sub(V::Mul(V::Add(s0, s2), V::Set(0.5f)), s1)))));
    const F nf = V::Add(f, V::Load(p.inc + g));
    const I ip = V::Truncate(nf);
    const I index = V::LoadI(p.index + g);
    I next = V::AddI(index, ip);
    const F frac = V::Sub(nf, V::ToFloat(ip));
    const I end = V::LoadI(p.end + g);
    const F over = V::AndNot(V::GtI(end, next), m);  // next >= end
    if (V::Bits(over)) {
      const I length = V::SubI(end, V::LoadI(p.loopStart + g));
      const I looping = V::LoadI(p.looping + g);
      const F canWrap = V::AndNot(V::EqI(looping, V::ZeroI()), V::GtI(length, V::ZeroI()));
      const F wrap = V::And(over, canWrap);
      const F park = V::AndNot(canWrap, over);
      next = V::SelectI(wrap, V::SubI(next, length), next);
      *wrapped = V::Or(*wrapped, wrap);
      if (V::Bits(park)) {
        const I parkIndex = V::SetI(kGFLaneParkIndex);
        next = V::SelectI(park, parkIndex, next);
        V::StoreI(p.end + g, V::SelectI(park, parkIndex, end));
        V::StoreI(p.looping + g, V::SelectI(park, V::ZeroI(), looping));
        y = V::Select(park, V::Zero(), y);
      }
      V::StoreI(p.index + g, V::SelectI(m, next, index));
      V::Store(p.frac + g, V::Select(m, frac, f));
      // A pitch that steps over the whole loop more than once in one sample.
      int again = V::Bits(V::AndNot(V::GtI(end, next), wrap));
      for (; again; again &= again - 1) {
        const int i = g + __builtin_ctz(static_cast<unsigned>(again));
        const int32_t len = p.end[i] - p.loopStart[i];
        while (p.index[i] >= p.end[i]) p.index[i] -= len;
      }
      return y;
    }
    V::StoreI(p.index + g, V::SelectI(m, next, index));
    V::Store(p.frac + g, V::Select(m, frac, f));
    return y;
  }

  // Voice i of this vector plays again from its loop start, restarted by
  // hard sync after the vector had played it: player 0 once more, and the
  // voice's sample from it (seqB: the voice's player-1 share, for sequences).
  static float Replay(GFVoiceLanes& L, const int16_t* s, int i, float seqB)
  {
    int32_t wrapped = 0;
    GFLanePlayer& p = L.pl[0];
    const float y0 = LanePlay(p, i, s, &wrapped);
    if (!L.seq[i]) return y0 * p.gain.current[i];
    const float s0 = y0 * p.stepLevel[i] * p.gain.current[i] * p.fade.current[i];
    return seqB + (s0 - seqB) * L.xfade.current[i];
  }

  // Oscillator-A voices of this vector that wrapped their loop restart the
  // looping players of their note's other voices. A voice later in voice
  // order than its master plays this sample from the restart, as in the
  // scalar path; one in this vector has been played already and plays again.
  static void HardSync(GFVoiceLanes& L, const int16_t* s, int g, int masters, int active, float* x, const float* seqB)
  {
    int replay = 0;
    for (int l = __builtin_ctz(static_cast<unsigned>(masters)); l < W; ++l) {
      if ((replay >> l) & 1) x[l] = Replay(L, s, g + l, seqB[l]);
      if (!((masters >> l) & 1)) continue;
      for (int k = 1; k < 4; ++k) {
        const int sib = L.siblings[g + l][k];
        if (sib < 0 || sib >= kGFLaneCount || !L.pl[0].looping[sib]) continue;
        L.pl[0].index[sib] = L.pl[0].loopStart[sib];
        L.pl[0].frac[sib] = 0.0f;
        if (sib > g + l && sib < g + W && ((active >> (sib - g)) & 1)) replay |= 1 << (sib - g);
      }
    }
  }

  static F Flush(F v)
  {
    const F one = V::Set(1.0f);
    return V::Sub(V::Add(v, one), one);
  }

  // What the oscillators of one sample hand to the filters, voice by voice.
  struct alignas(32) Voiced {
    float x[kGFLaneCount], coef[kGFLaneCount], amount[kGFLaneCount], level[kGFLaneCount];
  };

  // Ramps and players of voices g .. g + W - 1. Silent lanes feed silence
  // through a frozen filter.
  static void Oscillators(GFVoiceLanes& L, const int16_t* s, int g, Voiced& out)
  {
    const F act = V::LoadM(L.active + g);
    const int actBits = V::Bits(act);
    if (!actBits) {
      V::Store(out.x + g, V::Zero());
      V::Store(out.coef + g, V::Set(1.0f));
      V::Store(out.amount + g, V::Zero());
      V::Store(out.level + g, V::Zero());
      return;
    }
    const F c = Advance(L.filter, g, act);
    const F a = Advance(L.amp, g, act);
    Advance(L.env1, g, act);
    const F g0 = Advance(L.pl[0].gain, g, act);
    const F g1 = Advance(L.pl[1].gain, g, act);
    const F seq = V::And(V::LoadM(L.seq + g), act);
    const int seqBits = V::Bits(seq);
    F wrapped = V::Zero();
    const F y0 = Play(L.pl[0], s, g, act, actBits, &wrapped);
    F x = V::Mul(y0, g0);
    alignas(32) float seqB[W] = {};
    if (seqBits) {
      const F f0 = Advance(L.pl[0].fade, g, seq);
      const F f1 = Advance(L.pl[1].fade, g, seq);
      const F xf = Advance(L.xfade, g, seq);
      F ignored = V::Zero();
      const F y1 = Play(L.pl[1], s, g, seq, seqBits, &ignored);
      const F sa = V::Mul(V::Mul(V::Mul(y0, V::Load(L.pl[0].stepLevel + g)), g0), f0);
      const F sb = V::Mul(V::Mul(V::Mul(y1, V::Load(L.pl[1].stepLevel + g)), g1), f1);
      x = V::Select(seq, V::Add(sb, V::Mul(V::Sub(sa, sb), xf)), x);
      V::Store(seqB, sb);
    }
    const int masters = V::Bits(V::And(V::And(wrapped, V::LoadM(L.syncMaster + g)), V::AndNot(seq, act)));
    if (masters) {
      alignas(32) float xs[W];
      V::Store(xs, x);
      HardSync(L, s, g, masters, actBits, xs, seqB);
      x = V::Load(xs);
    }
    V::Store(out.x + g, V::And(x, act));
    V::Store(out.coef + g, V::Select(act, c, V::Set(1.0f)));
    V::Store(out.amount + g, V::And(V::Load(L.exAmount + g), act));
    V::Store(out.level + g, V::And(a, act));
  }

  // Four one-pole stages and the exciter of every voice, the groups side by
  // side so their chains run together; each voice's output replaces its x.
  // Lanes of a silent block keep their state.
  static void Filters(GFVoiceLanes& L, Voiced& in)
  {
    constexpr int kGroups = kGFLaneCount / W;
    F x[kGroups], coef[kGroups], live[kGroups];
#pragma GCC unroll 8
    for (int j = 0; j < kGroups; ++j) {
      x[j] = V::Load(in.x + j * W);
      coef[j] = V::Load(in.coef + j * W);
      live[j] = V::LoadM(L.blockLive + j * W);
    }
#pragma GCC unroll 4
    for (int k = 0; k < 4; ++k) {
#pragma GCC unroll 8
      for (int j = 0; j < kGroups; ++j) {
        const F st = V::Load(L.filt[k] + j * W);
        const F n = Flush(V::Add(x[j], V::Mul(V::Sub(st, x[j]), coef[j])));
        V::Store(L.filt[k] + j * W, V::Select(live[j], n, st));
        x[j] = n;
      }
    }
#pragma GCC unroll 8
    for (int j = 0; j < kGroups; ++j) {
      const int g = j * W;
      const F h = V::Mul(x[j], V::Set(0.5f));
      const F h1 = V::Load(L.exH1 + g), h2 = V::Load(L.exH2 + g);
      const F d = Flush(V::Sub(V::Sub(h, h1), h2));
      V::Store(L.exH2 + g, V::Select(live[j], V::Sub(h, h1), h2));
      V::Store(L.exH1 + g, V::Select(live[j], h, h1));
      V::Store(in.x + g, V::Mul(V::Add(V::Mul(d, V::Load(in.amount + g)), h1), V::Load(in.level + g)));
    }
  }

  static void Render(GFVoiceLanes& L, const int16_t* s, float* raw)
  {
    Voiced v;
    uint32_t groups = 0;
    for (int g = 0; g < kGFLaneCount; g += W) {
      if (!V::Bits(V::LoadM(L.blockLive + g))) {
        V::Store(v.x + g, V::Zero());
        V::Store(v.coef + g, V::Set(1.0f));
        V::Store(v.amount + g, V::Zero());
        V::Store(v.level + g, V::Zero());
        continue;
      }
      groups |= 1u << (g / W);
      Oscillators(L, s, g, v);
    }
    Filters(L, v);
    // The voices into the buses one after another; silent lanes add +0,
    // which leaves a bus as it is.
    typename V::Acc acc = V::AccZero();
    for (int g = 0; g < kGFLaneCount; g += W) {
      if (!((groups >> (g / W)) & 1)) continue;
      const F act = V::LoadM(L.active + g);
      const F vo = V::And(V::Load(v.x + g), act);
      V::Accumulate(acc, V::And(V::Mul(vo, V::Load(L.gainA + g)), act), V::And(V::Mul(vo, V::Load(L.gainB + g)), act),
                    V::And(vo, V::LoadM(L.sendC + g)), V::And(vo, V::LoadM(L.sendD + g)));
    }
    V::AccStore(raw, acc);
  }
};

}  // namespace
