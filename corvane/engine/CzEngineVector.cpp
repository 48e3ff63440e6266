// The vector builds: the four lanes of a voice block at once. The arithmetic
// is the scalar build's, operation for operation; results are kept only for
// the lanes that sound, so an idle voice keeps its state exactly as the
// scalar build leaves it.
#include "corvane/engine/CzEngineControl.h"

#if defined(__SSE2__)
#include <emmintrin.h>

namespace {

struct alignas(16) Lanes {
  int32_t i[4];
};

inline __m128 Load(const float* p) { return _mm_load_ps(p); }
inline __m128 Splat(float x) { return _mm_set1_ps(x); }
inline __m128 Clamp(__m128 x, __m128 lo, __m128 hi) { return _mm_min_ps(_mm_max_ps(x, lo), hi); }
inline __m128 Select(__m128 mask, __m128 a, __m128 b) { return _mm_or_ps(_mm_and_ps(mask, a), _mm_andnot_ps(mask, b)); }
inline __m128 Trunc(__m128 x) { return _mm_cvtepi32_ps(_mm_cvttps_epi32(x)); }
inline __m128 Abs(__m128 x) { return _mm_andnot_ps(_mm_set1_ps(-0.0f), x); }

// Lanes that sound: state other than idle.
inline __m128 SoundingMask(const VoiceBlock& b)
{
  const __m128i idle = _mm_cmpeq_epi32(_mm_load_si128(reinterpret_cast<const __m128i*>(b.state)),
                                       _mm_set1_epi32(kCzVoiceIdle));
  return _mm_castsi128_ps(_mm_xor_si128(idle, _mm_set1_epi32(-1)));
}

inline void StoreKept(float* dst, __m128 mask, __m128 v) { _mm_store_ps(dst, Select(mask, v, _mm_load_ps(dst))); }

// Interpolated reads t[i] + (t[i + 1] - t[i]) f at four indices.
inline __m128 Gather2(const float* t, const Lanes& idx, __m128 f)
{
  const __m128 a = _mm_setr_ps(t[idx.i[0]], t[idx.i[1]], t[idx.i[2]], t[idx.i[3]]);
  const __m128 b = _mm_setr_ps(t[idx.i[0] + 1], t[idx.i[1] + 1], t[idx.i[2] + 1], t[idx.i[3] + 1]);
  return _mm_add_ps(a, _mm_mul_ps(_mm_sub_ps(b, a), f));
}

// ---------------------------------------------------------------------------

void UpdateVoiceControlVector(CzEngineState& s)
{
  const CzVoiceControl c = CzPrepareVoiceControl(s);
  const __m128 zero = _mm_setzero_ps(), one = Splat(1.0f);
  for (int bi = 0; bi < s.blockCount; ++bi) {
    VoiceBlock& b = s.voiceBlocks[bi];
    if (b.activeMask == 0) continue;
    const __m128 keep = SoundingMask(b);
    const __m128 key = _mm_cvtepi32_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(b.key)));
    const __m128 mgAmount = _mm_add_ps(Load(b.extMod1[kCzModMg]), Load(b.extMod2[kCzModMg]));
    const __m128 analog = Load(b.analogOffset), scale = Load(b.scaleOffset);

    const __m128 dp = Clamp(_mm_add_ps(Splat(c.depthPitch), mgAmount), zero, one);
    __m128 pitch = _mm_add_ps(key, Load(b.detune));
    pitch = _mm_add_ps(pitch, analog);
    pitch = _mm_add_ps(pitch, scale);
    pitch = _mm_add_ps(pitch, _mm_mul_ps(dp, Splat(c.mgPitch)));
    pitch = _mm_add_ps(pitch, Splat(c.pitch));
    StoreKept(b.pitch, keep, Clamp(pitch, zero, Splat(127.0f)));

    const __m128 dc = Clamp(_mm_add_ps(Splat(c.depthCutoff), mgAmount), zero, one);
    __m128 cut = _mm_mul_ps(_mm_add_ps(_mm_sub_ps(key, Splat(48.0f)), scale), Splat(c.tracking));
    cut = _mm_add_ps(cut, _mm_mul_ps(Splat(c.egIntensity), Load(b.egLevel)));
    cut = _mm_add_ps(cut, Load(b.extMod1[kCzModCutoff]));
    cut = _mm_add_ps(cut, Load(b.extMod2[kCzModCutoff]));
    cut = _mm_add_ps(cut, analog);
    cut = _mm_add_ps(cut, _mm_mul_ps(dc, Splat(c.mgCutoff)));
    cut = _mm_add_ps(cut, Splat(c.cutoffBase));
    const __m128 low = _mm_cmple_ps(cut, Splat(1e-5f));
    const __m128 high = _mm_cmpge_ps(cut, Splat(128.0f));
    const __m128 cc = Clamp(cut, zero, Splat(127.0f));
    Lanes idx;
    _mm_store_si128(reinterpret_cast<__m128i*>(idx.i), _mm_cvttps_epi32(cc));
    const __m128 f = _mm_sub_ps(cut, Trunc(cc));
    auto pick = [&](const float* t) {
      const __m128 v = Gather2(t, idx, f);
      return Select(low, Splat(t[0]), Select(high, Splat(t[128]), v));
    };
    StoreKept(b.filterPole, keep, pick(s.cutoffTableA));
    StoreKept(b.allpassCoef, keep, pick(s.cutoffTableB));
    StoreKept(b.resonanceGain, keep, _mm_min_ps(Splat(c.resonance), pick(s.resonanceLimit)));
  }
}

// Reads of one wavetable set at four notes and phases.
inline __m128 ReadWave4(const float* tables, __m128i note, __m128 phase)
{
  const __m128i ip = _mm_cvttps_epi32(phase);
  const __m128 f = _mm_sub_ps(phase, _mm_cvtepi32_ps(ip));
  const __m128i base = _mm_add_epi32(_mm_slli_epi32(note, 11), note);  // note x 2049
  Lanes idx;
  _mm_store_si128(reinterpret_cast<__m128i*>(idx.i),
                  _mm_add_epi32(base, _mm_and_si128(ip, _mm_set1_epi32(kCzWaveLength - 1))));
  return Gather2(tables, idx, f);
}

template <int Wave, int Sub>
void RenderVector(CzEngineState& s)
{
  const float widthBase = Wave > 0 ? CzPulseWidthBase(s) : 0.0f;
  const float lfo = Wave == 2 ? CzPwmTriangle(s.pwmPhase) * 512.0f : 0.0f;
  for (int bi = 0; bi < s.blockCount; ++bi) {
    VoiceBlock& b = s.voiceBlocks[bi];
    if (b.activeMask == 0) continue;
    const __m128 keep = SoundingMask(b);
    const __m128 pitch = Load(b.pitch);
    const __m128 phase = Load(b.phase);
    const __m128i note = _mm_cvttps_epi32(pitch);
    __m128 out;
    if (Wave == 0) {
      out = ReadWave4(s.sawTables, note, phase);
    } else {
      __m128 w = _mm_add_ps(_mm_add_ps(Splat(widthBase), Load(b.extMod1[kCzModPw])), Load(b.extMod2[kCzModPw]));
      w = Clamp(w, Splat(0.001f), Splat(1024.0f));
      if (Wave == 2) w = Clamp(_mm_add_ps(w, Splat(lfo)), Splat(0.001f), Splat(1024.0f));
      const __m128 a = ReadWave4(s.sawTables, note, phase);
      const __m128 c = ReadWave4(s.sawTables, note, _mm_add_ps(phase, w));
      out = _mm_mul_ps(_mm_sub_ps(a, c), Splat(0.5f));
    }
    if (Sub != 0) {
      const __m128 offset = Splat(Sub == 1 ? 12.0f : 24.0f);
      const __m128 scale = Splat(Sub == 1 ? 0.5f : 0.25f);
      __m128i n = _mm_cvttps_epi32(_mm_sub_ps(pitch, offset));
      n = _mm_and_si128(n, _mm_cmpgt_epi32(n, _mm_setzero_si128()));  // below 0 reads table 0
      out = _mm_add_ps(out, ReadWave4(s.squareTables, n, _mm_mul_ps(phase, scale)));
    }
    StoreKept(b.vcoOut, keep, out);
  }
}

void RunVcfVector(CzEngineState& s)
{
  const float* sat = s.vcfSaturation;
  const __m128 full = Splat(2000.0f), tiny = Splat(1e-5f), one = Splat(1.0f);
  for (int bi = 0; bi < s.blockCount; ++bi) {
    VoiceBlock& b = s.voiceBlocks[bi];
    if (b.activeMask == 0) continue;
    const __m128 keep = SoundingMask(b);
    const __m128 g = Load(b.filterPole), a = Load(b.allpassCoef), k = Load(b.resonanceGain);
    const __m128 ap = Load(b.allpassState), st4 = Load(b.stage4);
    const __m128 v = _mm_add_ps(_mm_mul_ps(ap, a), st4);
    __m128 r = _mm_mul_ps(_mm_sub_ps(ap, _mm_mul_ps(a, v)), k);
    const __m128 sc = _mm_min_ps(_mm_mul_ps(full, Abs(r)), full);
    Lanes idx;
    _mm_store_si128(reinterpret_cast<__m128i*>(idx.i), _mm_cvttps_epi32(sc));
    const __m128 factor = Gather2(sat, idx, _mm_sub_ps(sc, Trunc(sc)));
    r = _mm_mul_ps(r, Select(_mm_cmpgt_ps(sc, tiny), factor, one));
    const __m128 u = _mm_sub_ps(Load(b.vcoOut), r);
    const __m128 s1 = _mm_add_ps(u, _mm_mul_ps(_mm_sub_ps(Load(b.stage1), u), g));
    const __m128 s2 = _mm_add_ps(s1, _mm_mul_ps(_mm_sub_ps(Load(b.stage2), s1), g));
    const __m128 s3 = _mm_add_ps(s2, _mm_mul_ps(_mm_sub_ps(Load(b.stage3), s2), g));
    const __m128 s4 = _mm_add_ps(s3, _mm_mul_ps(_mm_sub_ps(st4, s3), g));
    StoreKept(b.allpassState, keep, v);
    StoreKept(b.stage1, keep, s1);
    StoreKept(b.stage2, keep, s2);
    StoreKept(b.stage3, keep, s3);
    StoreKept(b.stage4, keep, s4);
  }
}

// The scalar build's phase advance, lane by lane arithmetic in four lanes.
void RunVcoVector(CzEngineState& s)
{
  s.vcoRenderer(s);
  for (int bi = 0; bi < s.blockCount; ++bi) {
    VoiceBlock& b = s.voiceBlocks[bi];
    if (b.activeMask == 0) continue;
    const __m128 keep = SoundingMask(b);
    const __m128 pitch = Load(b.pitch);
    Lanes n, k;
    const __m128i ni = _mm_cvttps_epi32(pitch);
    _mm_store_si128(reinterpret_cast<__m128i*>(n.i), ni);
    __m128i ki = _mm_cvttps_epi32(_mm_mul_ps(Splat(128.0f), _mm_sub_ps(pitch, _mm_cvtepi32_ps(ni))));
    const __m128i top = _mm_set1_epi32(127);
    const __m128i over = _mm_cmpgt_epi32(ki, top);
    ki = _mm_or_si128(_mm_and_si128(over, top), _mm_andnot_si128(over, ki));
    _mm_store_si128(reinterpret_cast<__m128i*>(k.i), ki);
    const __m128 fine = _mm_setr_ps(s.fineTune[k.i[0]], s.fineTune[k.i[1]], s.fineTune[k.i[2]], s.fineTune[k.i[3]]);
    const __m128 inc = _mm_setr_ps(s.noteIncrement[n.i[0]], s.noteIncrement[n.i[1]], s.noteIncrement[n.i[2]],
                                   s.noteIncrement[n.i[3]]);
    __m128 phase = _mm_add_ps(Load(b.phase), _mm_mul_ps(fine, inc));
    phase = _mm_sub_ps(phase, _mm_and_ps(_mm_cmpge_ps(phase, Splat(8192.0f)), Splat(8192.0f)));
    StoreKept(b.phase, keep, phase);
  }
}

// The scalar amplifier four lanes at a time. Lanes that are idle or silent
// add +0, and the sums run over the voices in the scalar build's order, so
// the result is the same to the bit.
template <bool Eg, bool Tremolo>
void RunVcaVector(CzEngineState& s)
{
  const float* sm = s.smoothed;
  const float* curve = s.vcaCurve;
  const float X1 = sm[kCzSmExtValue1] - 1.5f;
  const float X2 = sm[kCzSmExtValue2] - 1.5f;
  const float makeup = CzClamp(1.0f + (sm[kCzSmResonance] - 6.0f), 1.0f, 2.02f);
  const float V = (sm[kCzSmExt1Pw + kCzModVca] - 2.0f) * X1 + (sm[kCzSmExt2Pw + kCzModVca] - 2.0f) * X2;
  const float Mt = Tremolo ? s.mgFadeSmoothed * s.mgTriangleSmoothed : 0.0f;
  const float D = Tremolo ? (sm[kCzSmMgLevel] - 1.0f) + 2.0f * ((sm[kCzSmExt1Pw + kCzModMg] - 2.0f) * X1 +
                                                             (sm[kCzSmExt2Pw + kCzModMg] - 2.0f) * X2)
                          : 0.0f;
  const __m128 zero = _mm_setzero_ps(), one = Splat(1.0f), full = Splat(500.0f);
  const __m128i side1 = _mm_set1_epi32(1), side2 = _mm_set1_epi32(2), centre = _mm_setzero_si128();
  float S1 = 0.0f, S2 = 0.0f;
  for (int bi = 0; bi < s.blockCount; ++bi) {
    const VoiceBlock& b = s.voiceBlocks[bi];
    if (b.activeMask == 0) continue;
    const __m128 keep = SoundingMask(b);
    __m128 gain = _mm_add_ps(_mm_add_ps(Splat(0.5f + V), Load(b.extMod1[kCzModVca])), Load(b.extMod2[kCzModVca]));
    gain = Clamp(gain, Splat(1e-5f), one);
    __m128 e = _mm_mul_ps(full, Load(Eg ? b.egLevel : b.gateLevel));
    if (Tremolo) {
      const __m128 d =
          Clamp(_mm_add_ps(_mm_add_ps(Splat(D), Load(b.extMod1[kCzModMg])), Load(b.extMod2[kCzModMg])), zero, one);
      e = _mm_mul_ps(e, _mm_add_ps(one, _mm_mul_ps(d, Splat(Mt))));
    }
    const __m128 onCurve = _mm_cmplt_ps(e, full);
    const __m128 ec = _mm_min_ps(e, Splat(499.0f));
    Lanes idx;
    _mm_store_si128(reinterpret_cast<__m128i*>(idx.i), _mm_cvttps_epi32(ec));
    const __m128 level = Gather2(curve, idx, _mm_sub_ps(e, Trunc(ec)));
    gain = _mm_mul_ps(gain, Select(onCurve, level, one));
    gain = _mm_mul_ps(gain, Splat(makeup));
    __m128 y = _mm_mul_ps(gain, Load(b.stage4));
    y = _mm_and_ps(y, _mm_and_ps(keep, _mm_cmpgt_ps(e, Splat(1e-5f))));
    const __m128i side = _mm_load_si128(reinterpret_cast<const __m128i*>(b.spreadSide));
    const __m128 isCentre = _mm_castsi128_ps(_mm_cmpeq_epi32(side, centre));
    const __m128 to1 = _mm_or_ps(isCentre, _mm_castsi128_ps(_mm_cmpeq_epi32(side, side1)));
    const __m128 to2 = _mm_or_ps(isCentre, _mm_castsi128_ps(_mm_cmpeq_epi32(side, side2)));
    alignas(16) float y1[4], y2[4];
    _mm_store_ps(y1, _mm_and_ps(y, to1));
    _mm_store_ps(y2, _mm_and_ps(y, to2));
    S1 = (((S1 + y1[0]) + y1[1]) + y1[2]) + y1[3];
    S2 = (((S2 + y2[0]) + y2[1]) + y2[2]) + y2[3];
  }
  const float spread = sm[kCzSmUnisonSpread] - 1.0f;
  const float p = (1.0f - spread) * 0.5f;
  const float q = 1.0f - p;
  const float att = sm[kCzSmAttenuator];
  s.mixLeft = CzFlush((p * S1 + q * S2) * att * 3.0f);
  s.mixRight = CzFlush((q * S1 + p * S2) * att * 3.0f);
}

// ---------------------------------------------------------------------------

inline __m128 Shape4(__m128 q)
{
  const __m128 z = _mm_sub_ps(Abs(q), Splat(1.0f));
  const __m128 z2 = _mm_mul_ps(z, z);
  __m128 y = _mm_mul_ps(Splat(1.5703204f), z);
  y = _mm_sub_ps(y, _mm_mul_ps(_mm_mul_ps(Splat(0.6421143f), z2), z));
  y = _mm_add_ps(y, _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(Splat(0.07186159f), z2), z2), z));
  return _mm_add_ps(y, Splat(1.0000676f));
}

inline __m128 Wrap(__m128 p)
{
  return _mm_sub_ps(p, _mm_and_ps(_mm_cmpge_ps(p, Splat(2.0f)), Splat(4.0f)));
}

// The three taps of one side; returns their sum in tap order.
inline float EnsembleSide(const float* line, float write, float depth, __m128 fast, __m128 slow)
{
  const __m128 lfo = _mm_add_ps(_mm_mul_ps(Splat(0.041663814f), Shape4(fast)),
                                _mm_mul_ps(Splat(0.499966f), Shape4(slow)));
  __m128 pos = _mm_add_ps(_mm_mul_ps(lfo, Splat(depth)), Splat(write));
  pos = _mm_sub_ps(pos, _mm_and_ps(_mm_cmpge_ps(pos, Splat(4096.0f)), Splat(4096.0f)));
  Lanes idx;
  _mm_store_si128(reinterpret_cast<__m128i*>(idx.i), _mm_cvttps_epi32(pos));
  alignas(16) float tap[4];
  _mm_store_ps(tap, Gather2(line, idx, _mm_sub_ps(pos, Trunc(pos))));
  return tap[0] + tap[1] + tap[2];
}

void FxEnsembleVector(CzEngineState& s)
{
  float inL, inR;
  CzFxWriteInputs(s, inL, inR);
  float* L = s.ensembleLeft;
  float* R = s.ensembleRight;
  const float depth = s.smoothed[kCzSmFxDepth];
  const __m128 o = Splat((s.smoothed[kCzSmFxSpread] - 1.0f) * 0.666667f);
  const __m128 fast = Wrap(_mm_add_ps(Load(L), Load(L + 8)));
  const __m128 slow = Wrap(_mm_add_ps(Load(L + 4), Load(L + 12)));
  _mm_store_ps(L, fast);
  _mm_store_ps(L + 4, slow);
  const __m128 fastR = Wrap(_mm_add_ps(fast, o));
  const __m128 slowR = Wrap(_mm_add_ps(slow, o));
  _mm_store_ps(R, fastR);
  _mm_store_ps(R + 4, slowR);
  // The fourth lane has no increment and is not summed.
  const float sumL = EnsembleSide(s.fxLineLeft, static_cast<float>(s.fxWriteLeft), depth, fast, slow);
  const float sumR = EnsembleSide(s.fxLineRight, static_cast<float>(s.fxWriteRight), depth, fastR, slowR);
  s.fxOutLeft = CzSoftClip(CzFlush(sumL * 0.66666f) * 0.66666f);
  s.fxOutRight = CzSoftClip(CzFlush(sumR * 0.66666f) * 0.66666f);
  CzFxFinish(s);
}

}  // namespace

const CzStageSet* CzVectorStages()
{
  static const CzStageSet set = {
      UpdateVoiceControlVector,
      RunVcfVector,
      FxEnsembleVector,
      {RenderVector<0, 0>, RenderVector<0, 1>, RenderVector<0, 2>, RenderVector<1, 0>, RenderVector<1, 1>,
       RenderVector<1, 2>, RenderVector<2, 0>, RenderVector<2, 1>, RenderVector<2, 2>},
      RunVcoVector,
      {RunVcaVector<false, false>, RunVcaVector<false, true>, RunVcaVector<true, false>, RunVcaVector<true, true>},
  };
  return &set;
}

#else

const CzStageSet* CzVectorStages() { return nullptr; }

#endif
