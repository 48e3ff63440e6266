// The per-sample voice path four voices at a time with SSE2, which every
// x86-64 processor has. Built with the library's ordinary flags.
#include <emmintrin.h>

#include "glideformer/voice/GFVoiceLaneKernel.h"

namespace {

struct GFLanesSse2 {
  static constexpr int kWidth = 4;
  using F = __m128;
  using I = __m128i;
  using Acc = __m128;

  static F Load(const float* p) { return _mm_load_ps(p); }
  static void Store(float* p, F v) { _mm_store_ps(p, v); }
  static F LoadM(const int32_t* p) { return _mm_castsi128_ps(_mm_load_si128(reinterpret_cast<const __m128i*>(p))); }
  static I LoadI(const int32_t* p) { return _mm_load_si128(reinterpret_cast<const __m128i*>(p)); }
  static void StoreI(int32_t* p, I v) { _mm_store_si128(reinterpret_cast<__m128i*>(p), v); }
  static F Zero() { return _mm_setzero_ps(); }
  static F Set(float v) { return _mm_set1_ps(v); }
  static I ZeroI() { return _mm_setzero_si128(); }
  static I SetI(int32_t v) { return _mm_set1_epi32(v); }
  static F Add(F a, F b) { return _mm_add_ps(a, b); }
  static F Sub(F a, F b) { return _mm_sub_ps(a, b); }
  static F Mul(F a, F b) { return _mm_mul_ps(a, b); }
  static F Ge(F a, F b) { return _mm_cmpge_ps(a, b); }
  static F Gt(F a, F b) { return _mm_cmpgt_ps(a, b); }
  static F Lt(F a, F b) { return _mm_cmplt_ps(a, b); }
  static F And(F a, F b) { return _mm_and_ps(a, b); }
  static F Or(F a, F b) { return _mm_or_ps(a, b); }
  static F AndNot(F a, F b) { return _mm_andnot_ps(a, b); }  // ~a & b
  static F Select(F m, F a, F b) { return _mm_or_ps(_mm_and_ps(m, a), _mm_andnot_ps(m, b)); }
  static I SelectI(F m, I a, I b)
  {
    const __m128i k = _mm_castps_si128(m);
    return _mm_or_si128(_mm_and_si128(k, a), _mm_andnot_si128(k, b));
  }
  static I Truncate(F v) { return _mm_cvttps_epi32(v); }
  static F ToFloat(I v) { return _mm_cvtepi32_ps(v); }
  static I AddI(I a, I b) { return _mm_add_epi32(a, b); }
  static I SubI(I a, I b) { return _mm_sub_epi32(a, b); }
  static F GtI(I a, I b) { return _mm_castsi128_ps(_mm_cmpgt_epi32(a, b)); }
  static F EqI(I a, I b) { return _mm_castsi128_ps(_mm_cmpeq_epi32(a, b)); }
  static int Bits(F m) { return _mm_movemask_ps(m); }

  // Samples index, index + 1 and index + 2 of each lane in `bits` (the
  // others read the start of the block): one 64-bit read per lane.
  static void Fetch(const int16_t* s, const int32_t* index, int bits, F* s0, F* s1, F* s2)
  {
    auto at = [&](int l) { return reinterpret_cast<const __m128i*>(s + (((bits >> l) & 1) ? index[l] : 0)); };
    const __m128i q0 = _mm_loadl_epi64(at(0)), q1 = _mm_loadl_epi64(at(1));
    const __m128i q2 = _mm_loadl_epi64(at(2)), q3 = _mm_loadl_epi64(at(3));
    const __m128i t0 = _mm_unpacklo_epi32(q0, q1), t1 = _mm_unpacklo_epi32(q2, q3);
    const __m128i lo = _mm_unpacklo_epi64(t0, t1);  // s[i] | s[i + 1] << 16, lane by lane
    const __m128i hi = _mm_unpackhi_epi64(t0, t1);  // s[i + 2] | s[i + 3] << 16
    *s0 = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(lo, 16), 16));
    *s1 = _mm_cvtepi32_ps(_mm_srai_epi32(lo, 16));
    *s2 = _mm_cvtepi32_ps(_mm_srai_epi32(_mm_slli_epi32(hi, 16), 16));
  }

  // The buses as (A, B, C, D); each lane's four shares are added in turn.
  static Acc AccZero() { return _mm_setzero_ps(); }
  static void AccStore(float* raw, Acc acc) { _mm_storeu_ps(raw, acc); }
  static void Accumulate(Acc& acc, F a, F b, F c, F d)
  {
    _MM_TRANSPOSE4_PS(a, b, c, d);  // now lane 0, 1, 2, 3
    acc = _mm_add_ps(acc, a);
    acc = _mm_add_ps(acc, b);
    acc = _mm_add_ps(acc, c);
    acc = _mm_add_ps(acc, d);
  }
};

}  // namespace

void GFRenderLanesSse2(GFVoiceLanes& lanes, const int16_t* samples, float* raw)
{
  GFLaneKernel<GFLanesSse2>::Render(lanes, samples, raw);
}
