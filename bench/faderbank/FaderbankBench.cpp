// Cost of one block of each mixer module, with the gains at rest and while
// every gain is moving, and of a mute fading into silence.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "faderbank/FaderbankEffect.h"

namespace {

VstIntPtr Master(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
  return opcode == audioMasterVersion ? 2400 : 0;
}

struct Buffers {
  std::vector<float> in[kFaderbankMaxInputs], out[kFaderbankMaxOutputs];
  float* inP[kFaderbankMaxInputs];
  float* outP[kFaderbankMaxOutputs];
  explicit Buffers(int frames)
  {
    uint32_t seed = 7;
    for (int c = 0; c < kFaderbankMaxInputs; ++c) {
      in[c].resize(frames);
      for (float& v : in[c]) {
        seed = seed * 1664525u + 1013904223u;
        v = 0.5f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
      }
      inP[c] = in[c].data();
    }
    for (int c = 0; c < kFaderbankMaxOutputs; ++c) {
      out[c].assign(frames, 0.0f);
      outP[c] = out[c].data();
    }
  }
};

// range(0): model 1..3; range(1): 0 gains at rest, 1 gains moving every block.
void BM_FaderbankBlock(benchmark::State& state)
{
  const auto model = static_cast<FaderbankModel>(state.range(0));
  const bool moving = state.range(1) != 0;
  constexpr int kFrames = 512;
  FaderbankEffect fx(Master, model);
  Buffers b(kFrames);
  for (VstInt32 p = 0; p < fx.getAeffect()->numParams; ++p) fx.setParameter(p, 0.7f);
  int flip = 0;
  for (auto _ : state) {
    if (moving) {
      flip ^= 1;
      for (VstInt32 p = 0; p < fx.getAeffect()->numParams; ++p) fx.setParameter(p, flip ? 0.3f : 0.9f);
    }
    fx.processReplacing(b.inP, b.outP, kFrames);
    benchmark::DoNotOptimize(b.out[0].data());
    benchmark::ClobberMemory();
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_FaderbankBlock)->ArgsProduct({{1, 2, 3}, {0, 1}})->ArgNames({"model", "moving"});

// A muted channel whose gain decays to nothing: must not slow down.
void BM_FaderbankMutedTail(benchmark::State& state)
{
  constexpr int kFrames = 512;
  FaderbankEffect fx(Master, FaderbankModel::kFaderbank1);
  Buffers b(kFrames);
  fx.setParameter(0, 0.0f);
  fx.setParameter(7, 0.0f);
  for (auto _ : state) {
    fx.processReplacing(b.inP, b.outP, kFrames);
    benchmark::DoNotOptimize(b.out[4].data());
  }
  state.SetItemsProcessed(state.iterations() * kFrames);
}
BENCHMARK(BM_FaderbankMutedTail);

}  // namespace
