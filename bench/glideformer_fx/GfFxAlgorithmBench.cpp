// Cost of one 32-frame block of an effect algorithm on its own (no
// processor around it): the four buses in place, as the first slot runs it,
// with noise on every bus so that the vocoders' modulator and carrier and
// the compressor's side chain all work.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "glideformer/fx/GFFxTypes.h"

namespace {

constexpr int kBlock = 32;
const char* const kFormNames[3] = {"x87", "sse", "sse2"};

void AlgorithmBlock(benchmark::State& state, int type, GFFxForm form)
{
  GFFxWorkBlock* block = GFFxAllocWorkBlock();
  CGFFxAlgorithm* fx = nullptr;
  GFFxCreateEffect(type, 0, block, kGFFxQueueCapacity, &fx);
  if (!fx) {
    GFFxFreeWorkBlock(block);
    state.SkipWithError("creation failed");
    return;
  }
  fx->AttachWorkBlock(block);
  fx->Reset();
  fx->Activate();
  for (int i = 2; i < kGFFxParamCount; ++i) fx->SetParameter(i, fx->GetParameterDefault(i), 0);
  fx->FinishBlock();
  std::vector<float> noise(4 * kBlock * 64);
  uint32_t seed = 7;
  for (float& v : noise) {
    seed = seed * 1664525u + 1013904223u;
    v = 0.5f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
  }
  float bus[4][kBlock];
  float* ch[4] = {bus[0], bus[1], bus[2], bus[3]};
  size_t at = 0;
  for (auto _ : state) {
    // Fresh input every block (the effect processes in place).
    for (int c = 0; c < 4; ++c)
      for (int i = 0; i < kBlock; ++i) bus[c][i] = noise[at + static_cast<size_t>(c * kBlock + i)];
    at = (at + 4 * kBlock) % noise.size();
    fx->Run(form, false, ch, ch, kBlock, 0);
    benchmark::DoNotOptimize(bus[0][0]);
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
  delete fx;
  GFFxFreeWorkBlock(block);
}

const int kRegistered = [] {
  for (int type : {33, 36, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55})
    for (int f = 0; f < 3; ++f) {
      const GFFxForm form = static_cast<GFFxForm>(f);
      benchmark::RegisterBenchmark(("GfFxAlgorithmBlock/type" + std::to_string(type) + "/" + kFormNames[f]).c_str(),
                                   [=](benchmark::State& s) { AlgorithmBlock(s, type, form); });
    }
  return 0;
}();

}  // namespace
