// The per-sample voice path eight voices (two blocks of four) at a time
// with AVX2. This unit alone is built with -mavx2, and without fused
// multiply-adds, so the results stay those of the scalar path; the engine
// calls it only on processors that have AVX2.
#include <immintrin.h>

#include "glideformer/voice/GFVoiceLaneKernel.h"

namespace {

struct GFLanesAvx2 {
  static constexpr int kWidth = 8;
  using F = __m256;
  using I = __m256i;
  using Acc = __m128;

  static F Load(const float* p) { return _mm256_load_ps(p); }
  static void Store(float* p, F v) { _mm256_store_ps(p, v); }
  static F LoadM(const int32_t* p) { return _mm256_castsi256_ps(_mm256_load_si256(reinterpret_cast<const __m256i*>(p))); }
  static I LoadI(const int32_t* p) { return _mm256_load_si256(reinterpret_cast<const __m256i*>(p)); }
  static void StoreI(int32_t* p, I v) { _mm256_store_si256(reinterpret_cast<__m256i*>(p), v); }
  static F Zero() { return _mm256_setzero_ps(); }
  static F Set(float v) { return _mm256_set1_ps(v); }
  static I ZeroI() { return _mm256_setzero_si256(); }
  static I SetI(int32_t v) { return _mm256_set1_epi32(v); }
  static F Add(F a, F b) { return _mm256_add_ps(a, b); }
  static F Sub(F a, F b) { return _mm256_sub_ps(a, b); }
  static F Mul(F a, F b) { return _mm256_mul_ps(a, b); }
  static F Ge(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GE_OQ); }
  static F Gt(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_GT_OQ); }
  static F Lt(F a, F b) { return _mm256_cmp_ps(a, b, _CMP_LT_OQ); }
  static F And(F a, F b) { return _mm256_and_ps(a, b); }
  static F Or(F a, F b) { return _mm256_or_ps(a, b); }
  static F AndNot(F a, F b) { return _mm256_andnot_ps(a, b); }  // ~a & b
  static F Select(F m, F a, F b) { return _mm256_blendv_ps(b, a, m); }
  static I SelectI(F m, I a, I b)
  {
    return _mm256_castps_si256(_mm256_blendv_ps(_mm256_castsi256_ps(b), _mm256_castsi256_ps(a), m));
  }
  static I Truncate(F v) { return _mm256_cvttps_epi32(v); }
  static F ToFloat(I v) { return _mm256_cvtepi32_ps(v); }
  static I AddI(I a, I b) { return _mm256_add_epi32(a, b); }
  static I SubI(I a, I b) { return _mm256_sub_epi32(a, b); }
  static F GtI(I a, I b) { return _mm256_castsi256_ps(_mm256_cmpgt_epi32(a, b)); }
  static F EqI(I a, I b) { return _mm256_castsi256_ps(_mm256_cmpeq_epi32(a, b)); }
  static int Bits(F m) { return _mm256_movemask_ps(m); }

  // Samples index, index + 1 and index + 2 of each lane in `bits` (the
  // others read the start of the block): one 64-bit read per lane.
  static void Fetch(const int16_t* s, const int32_t* index, int bits, F* s0, F* s1, F* s2)
  {
    auto at = [&](int l) { return reinterpret_cast<const __m128i*>(s + (((bits >> l) & 1) ? index[l] : 0)); };
    const __m128i t0 = _mm_unpacklo_epi32(_mm_loadl_epi64(at(0)), _mm_loadl_epi64(at(1)));
    const __m128i t1 = _mm_unpacklo_epi32(_mm_loadl_epi64(at(2)), _mm_loadl_epi64(at(3)));
    const __m128i t2 = _mm_unpacklo_epi32(_mm_loadl_epi64(at(4)), _mm_loadl_epi64(at(5)));
    const __m128i t3 = _mm_unpacklo_epi32(_mm_loadl_epi64(at(6)), _mm_loadl_epi64(at(7)));
    // s[i] | s[i + 1] << 16 and s[i + 2] | s[i + 3] << 16, lane by lane.
    const __m256i lo = _mm256_set_m128i(_mm_unpacklo_epi64(t2, t3), _mm_unpacklo_epi64(t0, t1));
    const __m256i hi = _mm256_set_m128i(_mm_unpackhi_epi64(t2, t3), _mm_unpackhi_epi64(t0, t1));
    *s0 = _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(lo, 16), 16));
    *s1 = _mm256_cvtepi32_ps(_mm256_srai_epi32(lo, 16));
    *s2 = _mm256_cvtepi32_ps(_mm256_srai_epi32(_mm256_slli_epi32(hi, 16), 16));
  }

  // The buses as (A, B, C, D); each lane's four shares are added in turn.
  static Acc AccZero() { return _mm_setzero_ps(); }
  static void AccStore(float* raw, Acc acc) { _mm_storeu_ps(raw, acc); }
  static void Accumulate(Acc& acc, F a, F b, F c, F d)
  {
    const __m256 ab0 = _mm256_unpacklo_ps(a, b), ab1 = _mm256_unpackhi_ps(a, b);
    const __m256 cd0 = _mm256_unpacklo_ps(c, d), cd1 = _mm256_unpackhi_ps(c, d);
    // Lanes 0-3 in the low halves, 4-7 in the high halves.
    const __m256 r0 = _mm256_shuffle_ps(ab0, cd0, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 r1 = _mm256_shuffle_ps(ab0, cd0, _MM_SHUFFLE(3, 2, 3, 2));
    const __m256 r2 = _mm256_shuffle_ps(ab1, cd1, _MM_SHUFFLE(1, 0, 1, 0));
    const __m256 r3 = _mm256_shuffle_ps(ab1, cd1, _MM_SHUFFLE(3, 2, 3, 2));
    acc = _mm_add_ps(acc, _mm256_castps256_ps128(r0));
    acc = _mm_add_ps(acc, _mm256_castps256_ps128(r1));
    acc = _mm_add_ps(acc, _mm256_castps256_ps128(r2));
    acc = _mm_add_ps(acc, _mm256_castps256_ps128(r3));
    acc = _mm_add_ps(acc, _mm256_extractf128_ps(r0, 1));
    acc = _mm_add_ps(acc, _mm256_extractf128_ps(r1, 1));
    acc = _mm_add_ps(acc, _mm256_extractf128_ps(r2, 1));
    acc = _mm_add_ps(acc, _mm256_extractf128_ps(r3, 1));
  }
};

}  // namespace

void GFRenderLanesAvx2(GFVoiceLanes& lanes, const int16_t* samples, float* raw)
{
  GFLaneKernel<GFLanesAvx2>::Render(lanes, samples, raw);
}
