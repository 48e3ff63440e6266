#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "glideformer/shell/GFResampler.h"
#include "platform/cpu.h"
#include "platform/fp_mode.h"

namespace {

// A core stand-in: each channel plays its own sine; counts the blocks asked for.
class SineCore : public CGFResamplerTarget {
 public:
  double freq[4] = {1000.0, 440.0, 3000.0, 50.0};
  double amp = 0.25;
  long long frame = 0;
  int blocks = 0;
  float lastRate = 0;
  VstInt32 lastBlock = 0;
  std::vector<VstInt32> deltas;

  void process(float**, float**, VstInt32) override {}
  void processReplacing(float**, float** out, VstInt32 n) override
  {
    ++blocks;
    for (int k = 0; k < n; ++k, ++frame)
      for (int c = 0; c < 4; ++c)
        out[c][k] = static_cast<float>(amp * std::sin(2 * M_PI * freq[c] * static_cast<double>(frame) / 31250.0));
  }
  VstInt32 processEvents(VstEvents* e) override
  {
    for (int i = 0; i < e->numEvents; ++i) deltas.push_back(e->events[i]->deltaFrames);
    return 1;
  }
  void setSampleRate(float r) override { lastRate = r; }
  void setBlockSize(VstInt32 b) override { lastBlock = b; }
};

struct Render {
  std::vector<float> ch[4];
};

Render RenderWithBlocks(CGFResampler& r, const std::vector<int>& blocks)
{
  Render out;
  for (int b : blocks) {
    std::vector<float> buf[4];
    float* ptrs[4];
    for (int c = 0; c < 4; ++c) {
      buf[c].assign(static_cast<size_t>(b), 7.0f);  // garbage the converter must overwrite
      ptrs[c] = buf[c].data();
    }
    r.processReplacing(nullptr, ptrs, b);
    for (int c = 0; c < 4; ++c) out.ch[c].insert(out.ch[c].end(), buf[c].begin(), buf[c].end());
  }
  return out;
}

double ToneAmplitude(const std::vector<float>& x, size_t from, double freq, double rate)
{
  double re = 0, im = 0;
  size_t n = x.size() - from;
  for (size_t i = from; i < x.size(); ++i) {
    double w = 2 * M_PI * freq * static_cast<double>(i) / rate;
    re += x[i] * std::cos(w);
    im += x[i] * std::sin(w);
  }
  return 2.0 * std::sqrt(re * re + im * im) / static_cast<double>(n);
}

}  // namespace

TEST(GfResampler, SaturationCurve)
{
  struct Case { float in, out; };
  const Case cases[] = {
      {0.0f, 0.0f}, {0.3f, 0.3714938f}, {-0.3f, -0.3714938f}, {1.0f, 1.0f}, {-1.0f, -1.0f},
      // Past full scale the curve is held instead of turning back.
      {2.0f, 1.0f}, {-5.0f, -1.0f},
  };
  for (const Case& c : cases) EXPECT_NEAR(CGFResampler::Saturate(c.in), c.out, 2e-6f) << c.in;
  // Monotonic up to full scale.
  float last = -2;
  for (float x = -1.0f; x <= 1.0f; x += 0.001f) {
    float y = CGFResampler::Saturate(x);
    EXPECT_GE(y, last);
    last = y;
  }
}

// The converter saturates whole core blocks at once; each sample comes out
// as Saturate gives it, to the bit, across the curve and its edges.
TEST(GfResampler, BlockSaturationIsTheCurve)
{
  std::vector<float> in;
  for (float x = -3.0f; x <= 3.0f; x += 0.00037f) in.push_back(x);
  for (float x : {0.0f, -0.0f, 1.0f, -1.0f, 0.42264974f, -0.42264974f, 0.99999994f, -0.99999994f, 1e-30f, -1e-30f,
                  1e30f, -1e30f, std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity()})
    in.push_back(x);
  while (in.size() % CGFResampler::kCoreBlock) in.push_back(0.5f);
  std::vector<float> out = in;
  for (size_t i = 0; i < out.size(); i += CGFResampler::kCoreBlock) CGFResampler::SaturateBlock(&out[i]);
  for (size_t i = 0; i < in.size(); ++i) {
    const float want = CGFResampler::Saturate(in[i]);
    ASSERT_EQ(std::memcmp(&out[i], &want, sizeof want), 0) << in[i] << ": " << out[i] << " against " << want;
  }
}

TEST(GfResampler, CoefficientsFormAUnityGainInterpolator)
{
  SineCore core;
  CGFResampler r(&core);
  for (int j = 0; j <= 16; ++j) {
    double sum = 0;
    for (int m = 0; m < 24; ++m) sum += r.CoefficientRow(j)[m];
    // The two halves of each row sit 17/16 of a sample apart, so the DC gain
    // runs from about 0.925 (middle phases) to 0.96 (row 16).
    EXPECT_GT(sum, 0.92) << "row " << j;
    EXPECT_LT(sum, 1.02) << "row " << j;
  }
  EXPECT_EQ(r.CoefficientRow(16)[0], 0.0f);  // the tap left of the table
}

// Every tap against the windowed sinc computed here on its own: the half
// table T[i] = sin(x)/x at x = (192 - i) pi / 16 under the four-term window
// over i / 386, read forwards for the left twelve taps and backwards for the
// right twelve.
TEST(GfResampler, CoefficientsAreTheWindowedSincTable)
{
  SineCore core;
  CGFResampler r(&core);
  auto half = [](int i) -> double {
    if (i < 0) return 0.0;
    const double x = (192 - i) * M_PI / 16.0;
    const double sinc = i == 192 ? 1.0 : std::sin(x) / x;
    const double a = 2.0 * M_PI * i / 386.0;
    return sinc * (0.3635819 - 0.4891775 * std::cos(a) + 0.1365995 * std::cos(2 * a) - 0.0106411 * std::cos(3 * a));
  };
  for (int j = 0; j <= 16; ++j)
    for (int m = 0; m < 24; ++m) {
      const double want = m < 12 ? half(15 + 16 * m - j) : half(j + 368 - 16 * m);
      ASSERT_NEAR(r.CoefficientRow(j)[m], want, 1e-7) << "row " << j << " tap " << m;
    }
  // Phase 0 has its peak on tap 11 (T[191], a sixteenth of a sample from the
  // centre) and a zero of the sinc on tap 12 (T[176], a whole sample away).
  EXPECT_NEAR(r.CoefficientRow(0)[11], 0.99299, 1e-5);
  EXPECT_NEAR(r.CoefficientRow(0)[12], 0.0, 1e-7);
}

TEST(GfResampler, RateAndBlockBookkeeping)
{
  SineCore core;
  CGFResampler r(&core);
  r.setSampleRate(44100.0f);
  r.setBlockSize(512);
  EXPECT_EQ(core.lastRate, 31250.0f);
  EXPECT_EQ(core.lastBlock, 32);
  EXPECT_EQ(r.GetNeeded(), 363);
  RenderWithBlocks(r, {512});
  EXPECT_EQ(core.blocks, 11);

  // A rate of zero is ignored rather than dividing by it.
  r.setSampleRate(0.0f);
  EXPECT_FLOAT_EQ(r.GetSampleRate(), 44100.0f);
  EXPECT_FLOAT_EQ(r.GetRatio(), 31250.0f / 44100.0f);
}

TEST(GfResampler, AtTheCoreRateItIsAFixedFilter)
{
  SineCore core;
  CGFResampler r(&core);
  r.setSampleRate(31250.0f);
  r.setBlockSize(64);
  Render out = RenderWithBlocks(r, {64, 64, 64});
  // Reference: the core signal with 56 frames of silent history, saturated, through row 0.
  std::vector<float> x(56, 0.0f);
  for (int i = 0; i < 400; ++i)
    x.push_back(CGFResampler::Saturate(static_cast<float>(0.25 * std::sin(2 * M_PI * 1000.0 * i / 31250.0))));
  for (int k = 0; k < 192; ++k) {
    double ref = 0;
    for (int m = 0; m < 24; ++m) ref += r.CoefficientRow(0)[m] * x[static_cast<size_t>(1 + k + m)];
    ASSERT_NEAR(out.ch[0][static_cast<size_t>(k)], ref, 1e-5) << k;
  }
}

TEST(GfResampler, ChannelCountClampsAndClearsTheRest)
{
  SineCore core;
  CGFResampler r(&core);
  r.SetChannelCount(0);
  EXPECT_EQ(r.GetChannelCount(), 1);
  r.SetChannelCount(7);
  EXPECT_EQ(r.GetChannelCount(), 4);
  r.SetChannelCount(2);
  r.setSampleRate(48000.0f);
  r.setBlockSize(256);
  Render out = RenderWithBlocks(r, {256, 256});
  for (float v : out.ch[2]) ASSERT_EQ(v, 0.0f);
  for (float v : out.ch[3]) ASSERT_EQ(v, 0.0f);
  EXPECT_GT(ToneAmplitude(out.ch[1], 128, 440.0, 48000.0), 0.2);
}

// Each event's frame is scaled by the ratio (truncated) and counted from the
// core's next block, behind what the converter has rendered ahead.
TEST(GfResampler, EventsAreScaledOnACopy)
{
  SineCore core;
  CGFResampler r(&core);
  r.setSampleRate(44100.0f);
  r.setBlockSize(512);
  for (int block = 0; block < 3; ++block) {
    SCOPED_TRACE("block " + std::to_string(block));
    VstMidiEvent ev[3]{};
    struct {
      VstInt32 numEvents;
      VstIntPtr reserved;
      VstEvent* events[3];
    } three{};
    const VstInt32 frames[3] = {0, 100, -5};
    for (int i = 0; i < 3; ++i) {
      ev[i].type = kVstMidiType;
      ev[i].byteSize = sizeof ev[i];
      ev[i].deltaFrames = frames[i];
      three.events[i] = reinterpret_cast<VstEvent*>(&ev[i]);
    }
    three.numEvents = 3;
    core.deltas.clear();
    // The core frame the block starts to read at, that many frames later,
    // counted from the core's next block.
    const int lead = CGFResampler::kEventLead - r.GetFilled();
    const double phase = r.GetPhase();
    EXPECT_GT(phase, 0.0);
    EXPECT_LE(phase, 1.0);
    EXPECT_GE(lead + static_cast<int>(std::floor(phase)), 0);
    EXPECT_EQ(r.processEvents(reinterpret_cast<VstEvents*>(&three)), 1);
    ASSERT_EQ(core.deltas.size(), 3u);
    const double scaled = static_cast<double>(100.0f * r.GetRatio());  // 70.86
    EXPECT_EQ(core.deltas[0], lead + static_cast<int>(std::floor(phase)));
    EXPECT_EQ(core.deltas[1], lead + static_cast<int>(std::floor(phase + scaled)));
    EXPECT_GE(core.deltas[1] - core.deltas[0], 70);
    EXPECT_LE(core.deltas[1] - core.deltas[0], 71);
    EXPECT_EQ(core.deltas[2], core.deltas[0]);  // before the block: at its start
    EXPECT_EQ(ev[1].deltaFrames, 100);          // the host's event is left as it was
    RenderWithBlocks(r, {512});
  }
}

TEST(GfResampler, KernelsAgree)
{
  std::vector<Render> renders;
  for (auto k : {CGFResampler::Kernel::Scalar, CGFResampler::Kernel::Sse, CGFResampler::Kernel::SseShuffle}) {
    SineCore core;
    CGFResampler r(&core);
    r.SetKernel(k);
    r.SetChannelCount(4);
    r.setSampleRate(44100.0f);
    r.setBlockSize(300);
    renders.push_back(RenderWithBlocks(r, {300, 300, 300}));
  }
  for (size_t i = 1; i < renders.size(); ++i)
    for (int c = 0; c < 4; ++c)
      for (size_t k = 0; k < renders[0].ch[c].size(); ++k)
        ASSERT_NEAR(renders[i].ch[c][k], renders[0].ch[c][k], 1e-6) << i << " " << c << " " << k;
}

// Any host block length, varying from block to block, gives the same stream:
// no clicks at block edges, no frames lost or repeated.
TEST(GfResampler, BlockLengthsDoNotChangeTheStream)
{
  for (float rate : {22050.0f, 44100.0f, 48000.0f, 96000.0f, 192000.0f}) {
    SineCore refCore;
    CGFResampler ref(&refCore);
    ref.SetChannelCount(4);
    ref.setSampleRate(rate);
    ref.setBlockSize(512);
    Render a = RenderWithBlocks(ref, std::vector<int>(24, 512));

    SineCore core;
    CGFResampler r(&core);
    r.SetChannelCount(4);
    r.setSampleRate(rate);
    r.setBlockSize(4096);
    std::mt19937 rng(7);
    std::vector<int> blocks;
    int total = 0;
    const int sizes[] = {1, 31, 512, 4096, 7, 100};
    while (total < 24 * 512) {
      int b = std::min(sizes[rng() % 6], 24 * 512 - total);
      blocks.push_back(b);
      total += b;
    }
    Render b = RenderWithBlocks(r, blocks);
    ASSERT_EQ(a.ch[0].size(), b.ch[0].size());
    for (int c = 0; c < 4; ++c)
      for (size_t k = 0; k < a.ch[c].size(); ++k)
        // The same stream up to rounding.
        ASSERT_NEAR(a.ch[c][k], b.ch[c][k], 1e-5) << "rate " << rate << " ch " << c << " frame " << k;
  }
}

TEST(GfResampler, PassbandAndStopband)
{
  double gain44 = 0;
  for (float rate : {44100.0f, 48000.0f, 96000.0f}) {
    SineCore core;
    core.freq[0] = 1000.0;
    core.freq[1] = 12000.0;  // still inside the core's band
    core.amp = 0.2;          // below the saturation knee: a plain gain of 1.2383
    CGFResampler r(&core);
    r.SetChannelCount(2);
    r.setSampleRate(rate);
    r.setBlockSize(1024);
    Render out = RenderWithBlocks(r, std::vector<int>(40, 1024));
    double gain = ToneAmplitude(out.ch[0], 4096, 1000.0, rate) / (0.2 * 1.23831275);
    EXPECT_GT(gain, 0.92) << rate;
    EXPECT_LT(gain, 1.0) << rate;
    if (rate == 44100.0f) {
      gain44 = gain;
    } else {
      EXPECT_NEAR(gain, gain44, 0.01) << rate;
    }
    double a12 = ToneAmplitude(out.ch[1], 4096, 12000.0, rate);
    EXPECT_GT(a12, 0.2 * 1.2383 * 0.7) << rate;
  }
  // Above the core's Nyquist frequency nothing new appears: a 20 kHz probe
  // in a 48 kHz render of a 1 kHz tone stays far down.
  SineCore core;
  core.amp = 0.2;
  CGFResampler r(&core);
  r.setSampleRate(48000.0f);
  r.setBlockSize(1024);
  Render out = RenderWithBlocks(r, std::vector<int>(40, 1024));
  EXPECT_LT(ToneAmplitude(out.ch[0], 4096, 20000.0, 48000.0), 0.002);
}

TEST(GfResampler, HugeBlocksAndLowRatesStayInsideTheBuffers)
{
  SineCore core;
  CGFResampler r(&core);
  r.setSampleRate(8000.0f);  // four core frames per host frame
  r.setBlockSize(100000);
  Render out = RenderWithBlocks(r, {100000});
  EXPECT_EQ(out.ch[0].size(), 100000u);
  EXPECT_GT(ToneAmplitude(out.ch[1], 2000, 440.0, 8000.0), 0.2);
}

TEST(GfResampler, AddingVariantAdds)
{
  SineCore a, b;
  CGFResampler ra(&a), rb(&b);
  for (CGFResampler* r : {&ra, &rb}) {
    r->setSampleRate(48000.0f);
    r->setBlockSize(128);
  }
  std::vector<float> rep[4], add[4];
  float* pr[4];
  float* pa[4];
  for (int c = 0; c < 4; ++c) {
    rep[c].assign(128, 0.0f);
    add[c].assign(128, 0.5f);
    pr[c] = rep[c].data();
    pa[c] = add[c].data();
  }
  ra.processReplacing(nullptr, pr, 128);
  rb.process(nullptr, pa, 128);
  for (int k = 0; k < 128; ++k) EXPECT_NEAR(add[0][static_cast<size_t>(k)], rep[0][static_cast<size_t>(k)] + 0.5f, 1e-6);
}

namespace {

// A core that plays back a tail written before the converter ran, so the
// converter's own floating-point mode cannot have flushed any of it: normal
// samples whose products with the filter's taps fall below the normal range
// (flush-to-zero must catch those) and subnormal samples themselves
// (denormals-are-zero must read those as 0). It also notes the mode it is run
// under, which is the mode the converter filters in: on x86 flush-to-zero
// alone already zeroes every tiny product, so a missing denormals-are-zero
// shows only there.
class TailCore : public CGFResamplerTarget {
 public:
  explicit TailCore(const std::vector<float>* tail) : tail_(tail) {}
  uint32_t seenModes = ~0u;  // the control bits every call had in common
  void process(float**, float**, VstInt32) override {}
  void processReplacing(float**, float** out, VstInt32 n) override
  {
    seenModes &= PlatFpControlWord();
    for (int k = 0; k < n; ++k, ++at_)
      for (int c = 0; c < 4; ++c) {
        const size_t i = (at_ + static_cast<size_t>(c) * 997) % tail_->size();
        const float x = (*tail_)[i];
        std::memcpy(&out[c][k], &x, sizeof x);  // a copy, not arithmetic: nothing flushes it
      }
  }
  VstInt32 processEvents(VstEvents*) override { return 1; }
  void setSampleRate(float) override {}
  void setBlockSize(VstInt32) override {}

 private:
  const std::vector<float>* tail_;
  size_t at_ = 0;
};

// The test tail, computed with flushing off: a fade from 0.5 through the
// smallest normal floats and the subnormals to 0, both signs, then silence.
std::vector<float> SubnormalTail()
{
  PlatFpModeGuard exact(PlatFpMode{PlatRounding::Nearest, false, false});
  std::vector<float> tail;
  for (float level = 0.5f; level != 0.0f;) {
    tail.push_back(level);
    tail.push_back(-level);
    const float next = level * 0.97f;
    level = next == level ? 0.0f : next;  // the smallest subnormal rounds back to itself
  }
  tail.resize(tail.size() + 3000, 0.0f);
  return tail;
}

bool IsSubnormal(float x) { return std::fpclassify(x) == FP_SUBNORMAL; }

}  // namespace

// Hosts never get a subnormal sample (they cost some hosts' own processing
// dearly), in either variant, at any rate, whatever the host's own
// floating-point mode; and that mode is left as the host set it.
TEST(GfResampler, NeverHandsTheHostASubnormal)
{
  const std::vector<float> tail = SubnormalTail();
  ASSERT_GT(std::count_if(tail.begin(), tail.end(), IsSubnormal), 100);  // the fade really goes through them
  // The control bits only: the low six bits are the exception flags, which
  // any arithmetic may raise.
  const auto control = [] { return PlatFpControlWord() & ~0x3Fu; };
#if defined(__x86_64__) || defined(__i386__)
  constexpr uint32_t kFtz = 0x8000, kDaz = 0x0040;
  const uint32_t wanted = kFtz | ((PlatCpuFeatures() & kPlatCpuDaz) ? kDaz : 0u);
#endif
  for (bool hostFlushes : {false, true}) {
    // The host's own mode for the whole case; the guard gives the test
    // program its mode back after it.
    PlatFpModeGuard host(PlatFpMode{PlatRounding::Nearest, hostFlushes, hostFlushes});
    const uint32_t hostMode = control();
    for (float rate : {31250.0f, 44100.0f, 48000.0f, 96000.0f}) {
      for (bool adding : {false, true}) {
        SCOPED_TRACE(testing::Message() << rate << " Hz, " << (adding ? "adding" : "replacing") << ", host "
                                        << (hostFlushes ? "flushes" : "keeps subnormals"));
        TailCore core(&tail);
        CGFResampler r(&core);
        r.SetChannelCount(4);
        r.setSampleRate(rate);
        r.setBlockSize(256);
        long long subnormal = 0, nonZero = 0;
        std::vector<float> buf[4];
        float* ptrs[4];
        for (int c = 0; c < 4; ++c) {
          buf[c].resize(256);
          ptrs[c] = buf[c].data();
        }
        const int blocks = static_cast<int>(2.5 * static_cast<double>(tail.size()) * rate / 31250.0 / 256.0);
        for (int block = 0; block < blocks; ++block) {
          for (auto& b : buf) std::fill(b.begin(), b.end(), 0.0f);
          if (adding)
            r.process(nullptr, ptrs, 256);
          else
            r.processReplacing(nullptr, ptrs, 256);
          EXPECT_EQ(control(), hostMode);
          for (auto& b : buf)
            for (float x : b) {
              subnormal += IsSubnormal(x);
              nonZero += x != 0.0f;
            }
        }
        EXPECT_EQ(subnormal, 0);
        EXPECT_GT(nonZero, 1000);  // the fade itself is there
#if defined(__x86_64__) || defined(__i386__)
        EXPECT_EQ(core.seenModes & wanted, wanted) << std::hex << core.seenModes;
#endif
      }
    }
  }
}
