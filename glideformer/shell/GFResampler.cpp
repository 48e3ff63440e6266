#include "glideformer/shell/GFResampler.h"

#include <cmath>
#include <cstring>
#include <new>

#include "framework/VruSystem.h"
#include "platform/aligned.h"
#include "platform/fp_mode.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {
constexpr float kSatOffset = -0.42264974f;  // 1/sqrt(3) - 1
constexpr float kSatGainTerm = -0.23831275f;
constexpr double kMaxEventDelta = 60.0 * 31250.0;
}  // namespace

struct CGFResampler::State {
  alignas(16) float coefficients[kPhases + 1][kTaps];
  // Kept in double: with long host blocks a float phase drifts by a fraction
  // of a frame from block to block.
  double phase = 1.0;
  float hostRate = 44100.0f;
  int blockSize = 512;
  int needed = 0;
  float ratio = kCoreRate / 44100.0f;
  int filled = kHistory;
  int channels = 2;
  alignas(16) float buffers[kChannels][kBufferFrames];
  float* writePointers[kChannels];
  VstMidiEvent scaled[kMaxEvents];
  VstEvent* scaledList[kMaxEvents];
  struct EventList {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[kMaxEvents];
  } list;
};

namespace {

void BuildCoefficients(float (*c)[CGFResampler::kTaps])
{
  constexpr double kPi = 3.14159265358979323846;
  double t[193];
  for (int i = 0; i <= 192; ++i) {
    double v = 1.0;
    if (i < 192) {
      double x = (192 - i) * kPi / 16.0;
      v = std::sin(x) / x;
    }
    double w = 0.3635819 - 0.4891775 * std::cos(2 * kPi * i / 386.0) + 0.1365995 * std::cos(4 * kPi * i / 386.0) -
               0.0106411 * std::cos(6 * kPi * i / 386.0);
    t[i] = v * w;
  }
  auto at = [&](int i) { return i < 0 ? 0.0 : t[i]; };
  for (int j = 0; j <= 16; ++j)
    for (int m = 0; m < 24; ++m)
      c[j][m] = static_cast<float>(m < 12 ? at(15 + 16 * m - j) : at(j + 368 - 16 * m));
}

inline float DotScalar(const float* row, const float* x)
{
  float s = 0.0f;
  for (int m = 0; m < CGFResampler::kTaps; ++m) s += row[m] * x[m];
  return s;
}

#if defined(__SSE2__)
// Two rows against the same 24 input samples, four taps at a time.
template <bool kShuffle>
inline void DotSse(const float* rowA, const float* rowB, const float* x, float& a, float& b)
{
  __m128 accA = _mm_setzero_ps(), accB = _mm_setzero_ps();
  for (int m = 0; m < CGFResampler::kTaps; m += 4) {
    __m128 v = _mm_loadu_ps(x + m);
    accA = _mm_add_ps(accA, _mm_mul_ps(_mm_load_ps(rowA + m), v));
    accB = _mm_add_ps(accB, _mm_mul_ps(_mm_load_ps(rowB + m), v));
  }
  if constexpr (kShuffle) {
    __m128 lo = _mm_unpacklo_ps(accA, accB);  // a0 b0 a1 b1
    __m128 hi = _mm_unpackhi_ps(accA, accB);  // a2 b2 a3 b3
    __m128 s = _mm_add_ps(lo, hi);            // a0+a2 b0+b2 a1+a3 b1+b3
    __m128 t = _mm_castpd_ps(_mm_unpackhi_pd(_mm_castps_pd(s), _mm_castps_pd(s)));
    s = _mm_add_ps(s, t);
    a = _mm_cvtss_f32(s);
    b = _mm_cvtss_f32(_mm_shuffle_ps(s, s, 1));
  } else {
    __m128 sa = _mm_add_ps(accA, _mm_movehl_ps(accA, accA));
    sa = _mm_add_ss(sa, _mm_shuffle_ps(sa, sa, 1));
    __m128 sb = _mm_add_ps(accB, _mm_movehl_ps(accB, accB));
    sb = _mm_add_ss(sb, _mm_shuffle_ps(sb, sb, 1));
    a = _mm_cvtss_f32(sa);
    b = _mm_cvtss_f32(sb);
  }
}
#endif

}  // namespace

CGFResampler::CGFResampler(CGFResamplerTarget* target) : target_(target)
{
  void* block = PlatAlignedAlloc(sizeof(State), 16);
  if (!block) {
    VruTrace("CGFResampler::CGFResampler() - %s", "Out of memory.");
    return;
  }
  state_ = new (block) State();
  std::memset(state_->buffers, 0, sizeof state_->buffers);
  BuildCoefficients(state_->coefficients);
  uint32_t features = VruGetCpuFeatures();
#if defined(__SSE2__)
  kernel_ = (features & kVruCpuDaz) ? Kernel::SseShuffle : (features & kVruCpuSse) ? Kernel::Sse : Kernel::Scalar;
#else
  (void)features;
  kernel_ = Kernel::Scalar;
#endif
  Restart();
}

CGFResampler::~CGFResampler()
{
  if (state_) {
    state_->~State();
    PlatAlignedFree(state_);
  }
}

float CGFResampler::Saturate(float x)
{
  // Beyond full scale the cubic turns back; hold it at +-1 there instead.
  if (x >= 1.0f) return 1.0f;
  if (x <= -1.0f) return -1.0f;
  float y = std::fabs(x) + kSatOffset;
  if (y < 0.0f) y = 0.0f;
  float s = x < 0.0f ? -1.0f : 1.0f;
  return (x - s * y * y * y) * (1.0f - kSatGainTerm);
}

// Saturate() over one core block of a channel, four samples at a time where
// SSE2 is there, with Saturate's operations in Saturate's order.
void CGFResampler::SaturateBlock(float* x)
{
#if defined(__SSE2__)
  const __m128 zero = _mm_setzero_ps(), one = _mm_set1_ps(1.0f), minusOne = _mm_set1_ps(-1.0f);
  const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
  const __m128 offset = _mm_set1_ps(kSatOffset), gain = _mm_set1_ps(1.0f - kSatGainTerm);
  for (int k = 0; k < CGFResampler::kCoreBlock; k += 4) {
    const __m128 v = _mm_loadu_ps(x + k);
    __m128 y = _mm_add_ps(_mm_and_ps(v, magnitude), offset);
    y = _mm_andnot_ps(_mm_cmplt_ps(y, zero), y);
    const __m128 negative = _mm_cmplt_ps(v, zero);
    const __m128 sign = _mm_or_ps(_mm_and_ps(negative, minusOne), _mm_andnot_ps(negative, one));
    __m128 r = _mm_mul_ps(_mm_sub_ps(v, _mm_mul_ps(_mm_mul_ps(_mm_mul_ps(sign, y), y), y)), gain);
    const __m128 high = _mm_cmpge_ps(v, one), low = _mm_cmple_ps(v, minusOne);
    r = _mm_or_ps(_mm_and_ps(high, one), _mm_andnot_ps(high, r));
    r = _mm_or_ps(_mm_and_ps(low, minusOne), _mm_andnot_ps(low, r));
    _mm_storeu_ps(x + k, r);
  }
#else
  for (int k = 0; k < CGFResampler::kCoreBlock; ++k) x[k] = CGFResampler::Saturate(x[k]);
#endif
}

int CGFResampler::NeededFor(int frames) const
{
  double product = static_cast<double>(frames) * state_->ratio + state_->phase;
  int needed = static_cast<int>(product);
  if (static_cast<double>(needed) == product) --needed;
  return needed < 0 ? 0 : needed;
}

int CGFResampler::MaxChunk() const
{
  // One pass must fit the input buffers: what it consumes, the filter's span,
  // the history kept and one core block of overshoot.
  double room = kBufferFrames - kHistory - kTaps - 2 * kCoreBlock - 2;
  int chunk = static_cast<int>(room / state_->ratio);
  return chunk < 1 ? 1 : chunk;
}

void CGFResampler::Restart()
{
  if (!state_) return;
  state_->phase = 1.0;
  state_->filled = kHistory;
  state_->needed = NeededFor(state_->blockSize);
}

void CGFResampler::setSampleRate(float rate)
{
  if (!state_) return;
  // A rate of zero or below (or not a number) would make the ratio unbounded.
  if (rate > 0.0f && std::isfinite(rate)) {
    state_->ratio = kCoreRate / rate;
    state_->hostRate = rate;
  }
  Restart();
  if (target_) target_->setSampleRate(kCoreRate);
}

void CGFResampler::setBlockSize(VstInt32 frames)
{
  if (!state_) return;
  if (frames > 0) state_->blockSize = frames;
  Restart();
  if (target_) target_->setBlockSize(kCoreBlock);
}

float CGFResampler::GetSampleRate() const { return state_ ? state_->hostRate : 0.0f; }
VstInt32 CGFResampler::GetBlockSize() const { return state_ ? state_->blockSize : 0; }
float CGFResampler::GetRatio() const { return state_ ? state_->ratio : 0.0f; }
int CGFResampler::GetNeeded() const { return state_ ? state_->needed : 0; }
int CGFResampler::GetFilled() const { return state_ ? state_->filled : 0; }
double CGFResampler::GetPhase() const { return state_ ? state_->phase : 0.0; }
const float* CGFResampler::CoefficientRow(int j) const { return state_ ? state_->coefficients[j] : nullptr; }

void CGFResampler::SetChannelCount(int n)
{
  if (!state_) return;
  state_->channels = n < 1 ? 1 : (n > 4 ? 4 : n);
}

int CGFResampler::GetChannelCount() const { return state_ ? state_->channels : 0; }

VstInt32 CGFResampler::processEvents(VstEvents* events)
{
  if (!state_ || !events || !target_) return 1;
  // The host's list is the host's: scaled copies go to the core, in batches.
  State& s = *state_;
  int total = events->numEvents;
  int i = 0;
  while (i < total) {
    int n = 0;
    for (; i < total && n < kMaxEvents; ++i) {
      VstEvent* e = events->events[i];
      if (!e) continue;
      if (e->type == kVstMidiType) {
        std::memcpy(&s.scaled[n], e, sizeof(VstMidiEvent));
        // The core frame of the event's host frame: the read position plus
        // its frame scaled by the ratio, whole frames, a frame before the
        // block held to its start and one absurdly far past it to a minute
        // ahead. Counted from the core frame the input buffers start at, it
        // does not depend on how the host cuts its blocks.
        double scaled = static_cast<double>(static_cast<float>(e->deltaFrames) * s.ratio);
        scaled = scaled < 0.0 ? 0.0 : (scaled > kMaxEventDelta ? kMaxEventDelta : scaled);
        const int at = static_cast<int>(std::floor(s.phase + scaled)) + kEventLead - s.filled;
        s.scaled[n].deltaFrames = at > 0 ? at : 0;
        s.list.events[n] = reinterpret_cast<VstEvent*>(&s.scaled[n]);
        ++n;
      }
    }
    s.list.numEvents = n;
    s.list.reserved = 0;
    if (n > 0) target_->processEvents(reinterpret_cast<VstEvents*>(&s.list));
  }
  return 1;
}

void CGFResampler::process(float** inputs, float** outputs, VstInt32 frames)
{
  (void)inputs;
  Convert(outputs, frames, true);
}

void CGFResampler::processReplacing(float** inputs, float** outputs, VstInt32 frames)
{
  (void)inputs;
  Convert(outputs, frames, false);
}

void CGFResampler::Convert(float** outputs, int frames, bool add)
{
  if (!outputs || frames <= 0) return;
  if (!state_ || !target_) {
    if (!add)
      for (int c = 0; c < kChannels; ++c)
        if (outputs[c]) std::memset(outputs[c], 0, sizeof(float) * static_cast<size_t>(frames));
    return;
  }
  // The host gets no subnormal sample: an effect's tail fading below the
  // smallest normal float would otherwise reach it through the filter's
  // products. Flushing in the hardware costs two control-word writes a block;
  // the core sets its own modes inside and the host's come back on return.
  PlatFpModeGuard flush(PlatFpMode{PlatRounding::Nearest, true, true});
  State& s = *state_;
  const int maxChunk = MaxChunk();
  int done = 0;
  while (done < frames) {
    const int n = frames - done < maxChunk ? frames - done : maxChunk;
    s.needed = NeededFor(n);

    while (s.filled <= s.needed + kTaps) {
      for (int c = 0; c < kChannels; ++c) s.writePointers[c] = s.buffers[c] + s.filled;
      target_->processReplacing(s.writePointers, s.writePointers, kCoreBlock);
      for (int c = 0; c < kChannels; ++c) SaturateBlock(s.writePointers[c]);
      s.filled += kCoreBlock;
    }

    const int channels = s.channels;
    const double ratio = s.ratio;
    for (int k = 0; k < n; ++k) {
      const double phase = s.phase + k * ratio;
      const int ip = static_cast<int>(phase);
      const float p = static_cast<float>(16.0 * (phase - ip));
      int j = static_cast<int>(p);
      if (j > kPhases - 1) j = kPhases - 1;
      const float t = p - static_cast<float>(j);
      const float* rowA = s.coefficients[j];
      const float* rowB = s.coefficients[j + 1];
      for (int c = 0; c < channels; ++c) {
        const float* x = s.buffers[c] + ip;
        float a, b;
#if defined(__SSE2__)
        if (kernel_ == Kernel::SseShuffle)
          DotSse<true>(rowA, rowB, x, a, b);
        else if (kernel_ == Kernel::Sse)
          DotSse<false>(rowA, rowB, x, a, b);
        else
#endif
        {
          a = DotScalar(rowA, x);
          b = DotScalar(rowB, x);
        }
        const float y = a + t * (b - a);
        float* out = outputs[c] + done + k;
        if (add)
          *out += y;
        else
          *out = y;
      }
    }
    for (int c = channels; c < kChannels; ++c)
      if (outputs[c]) std::memset(outputs[c] + done, 0, sizeof(float) * static_cast<size_t>(n));

    int consumed = s.needed;
    s.phase = s.phase + n * ratio - s.needed;
    s.filled -= s.needed;
    while (s.phase <= 0.0) {
      s.phase += 1.0;
      s.filled += 1;
      consumed -= 1;
    }
    while (s.phase > 1.0) {
      s.phase -= 1.0;
      s.filled -= 1;
      consumed += 1;
    }
    for (int c = 0; c < kChannels; ++c)
      std::memmove(s.buffers[c], s.buffers[c] + consumed, sizeof(float) * static_cast<size_t>(s.filled));
    done += n;
  }
  s.needed = NeededFor(s.blockSize);
}
