// Cost of the effect section: one 32-frame block per type and slot, a type
// switch, silence after noise (denormal behaviour), and memory per processor.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "glideformer/fx/GFFxMemory.h"
#include "glideformer/fx/GFFxNoEffect.h"
#include "glideformer/fx/GFFxProcessor.h"

namespace {

constexpr int kBlock = 32;
const char* const kFormNames[3] = {"x87", "sse", "sse2"};

struct Buffers {
  std::vector<float> in[4], out[4];
  float *inP[4], *outP[4];
  explicit Buffers(int frames)
  {
    uint32_t seed = 1;
    for (int c = 0; c < 4; ++c) {
      in[c].resize(frames);
      out[c].assign(frames, 0.0f);
      for (float& v : in[c]) {
        seed = seed * 1664525u + 1013904223u;
        v = 0.5f * (static_cast<float>(seed >> 8) / 8388608.0f - 1.0f);
      }
      inP[c] = in[c].data();
      outP[c] = out[c].data();
    }
  }
  void Silence()
  {
    for (auto& ch : in) std::fill(ch.begin(), ch.end(), 0.0f);
  }
};

// A processor running `type` in `slot` (No Effect in the other), settled.
std::unique_ptr<CGFFxProcessor> MakeProcessor(int type, int slot, GFFxForm form, Buffers& buf)
{
  auto fx = std::make_unique<CGFFxProcessor>();
  if (!fx->Create()) return nullptr;
  fx->ForceForm(form);
  fx->SetTargetParameterValue(kGFFxTargetProcessor, slot, type, 0);
  for (int n = 0; n < 200; ++n) fx->ProcessReplacing(buf.inP, buf.outP, kBlock);
  return fx;
}

void BlockPerType(benchmark::State& state, int type, int slot, GFFxForm form, bool silenceAfterNoise)
{
  Buffers buf(kBlock);
  auto fx = MakeProcessor(type, slot, form, buf);
  if (!fx) {
    state.SkipWithError("creation failed");
    return;
  }
  if (silenceAfterNoise) {
    buf.Silence();
    for (int n = 0; n < 400; ++n) fx->ProcessReplacing(buf.inP, buf.outP, kBlock);
  }
  for (auto _ : state) {
    fx->ProcessReplacing(buf.inP, buf.outP, kBlock);
    benchmark::DoNotOptimize(buf.out[0].data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
  state.SetLabel(GFFxTypeName(type));
}

// The work of one activation as the processor does it: attach, reset,
// activate, every stored parameter.
void Activation(benchmark::State& state, int type)
{
  GFFxWorkBlock* block = GFFxAllocWorkBlock();
  CGFFxAlgorithm* fx = nullptr;
  GFFxCreateEffect(type, 0, block, kGFFxQueueCapacity, &fx);
  if (!fx) {
    GFFxFreeWorkBlock(block);
    state.SkipWithError("creation failed");
    return;
  }
  float stored[kGFFxParamCount];
  for (int i = 0; i < kGFFxParamCount; ++i) stored[i] = fx->GetParameterDefault(i);
  for (auto _ : state) {
    fx->AttachWorkBlock(block);
    fx->Reset();
    fx->Activate();
    for (int i = 2; i < kGFFxParamCount; ++i) fx->SetParameter(i, stored[i], 0);
    benchmark::DoNotOptimize(block->effect[0]);
  }
  delete fx;
  GFFxFreeWorkBlock(block);
}

// A whole switch seen from the processor: the block in which No Effect
// hands over to `type` (the way back is not timed).
void SwitchBlock(benchmark::State& state, int type)
{
  Buffers buf(kBlock);
  auto fx = MakeProcessor(0, 0, GFFxForm::SSE2, buf);
  for (auto _ : state) {
    fx->SetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcFx1Select, type, 0);
    fx->ProcessReplacing(buf.inP, buf.outP, kBlock);
    state.PauseTiming();
    fx->SetTargetParameterValue(kGFFxTargetProcessor, kGFFxProcFx1Select, 0, 0);
    for (int n = 0; n < 2000 && fx->ActiveEffect(0) != fx->Instance(0, 0); ++n)
      fx->ProcessReplacing(buf.inP, buf.outP, kBlock);
    state.ResumeTiming();
  }
}

void Memory(benchmark::State& state)
{
  size_t bytes = 0;
  for (auto _ : state) {
    const size_t before = GFFxAllocatedBytes();
    CGFFxProcessor fx;
    fx.Create();
    bytes = GFFxAllocatedBytes() - before;
  }
  // Each missing type would add one instance and its queue per slot (the
  // second slot's vocoder-delay places already hold No Effect instances).
  int missing = 0;
  for (int s = 0; s < 2; ++s)
    for (int t = 0; t < kGFFxTypeCount; ++t)
      if (!GFFxTypeImplemented(t) && !(s == 1 && (t == 54 || t == 55))) ++missing;
  const double perInstance = sizeof(GFFxTimedChange) * kGFFxQueueCapacity + 2 * 16 + 256;
  state.counters["MB_now"] = static_cast<double>(bytes) / 1e6;
  state.counters["MB_all_types_est"] = (static_cast<double>(bytes) + missing * perInstance) / 1e6;
  state.counters["MB_queues_all_types"] = 112.0 * sizeof(GFFxTimedChange) * kGFFxQueueCapacity / 1e6;
}

// ---------------------------------------------------------------------------
// The reverb family on its own, without the processor around it: one
// 32-frame block of noise; the same with four timed changes inside the block
// (each one ends a run of the reverb's loops); and a block of silence deep in
// the tail, after a minute of silence has let every stored value die away
// (no slowdown there, in any form).
constexpr int kReverbFamily[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 39, 40};

struct Alone {
  GFFxWorkBlock* block = nullptr;
  CGFFxAlgorithm* fx = nullptr;
  explicit Alone(int type)
  {
    block = GFFxAllocWorkBlock();
    if (block) GFFxCreateEffect(type, 0, block, kGFFxQueueCapacity, &fx);
    if (!fx) return;
    fx->AttachWorkBlock(block);
    fx->Reset();
    fx->Activate();
    for (int i = 2; i < kGFFxParamCount; ++i) fx->SetParameter(i, fx->GetParameterDefault(i), 0);
    if (type == 13 || type == 14) fx->SetParameter(23, 0.0f, 0);  // the gate open
  }
  ~Alone()
  {
    delete fx;
    GFFxFreeWorkBlock(block);
  }
  void Block(Buffers& buf, GFFxForm form)
  {
    fx->Run(form, false, buf.inP, buf.outP, kBlock, 0);
    fx->FinishBlock();
  }
};

void ReverbBlock(benchmark::State& state, int type, GFFxForm form, int changes, bool deepTail)
{
  Alone a(type);
  Buffers buf(kBlock);  // noise; the input flush leaves it as it is
  if (!a.fx) {
    state.SkipWithError("creation failed");
    return;
  }
  for (int n = 0; n < 200; ++n) a.Block(buf, form);
  if (deepTail) {
    buf.Silence();
    for (int n = 0; n < 60 * 31250 / kBlock; ++n) a.Block(buf, form);
  }
  int v = 0;
  for (auto _ : state) {
    for (int k = 0; k < changes; ++k)
      a.fx->SetParameter(kGFFxParamDryWet, static_cast<float>((v++ % 90) + 10) / 100.0f, 5 + 8 * k);
    a.Block(buf, form);
    benchmark::DoNotOptimize(buf.out[0].data());
  }
  state.SetItemsProcessed(state.iterations() * kBlock);
}

const int kReverbRegistered = [] {
  for (int type : kReverbFamily) {
    if (!GFFxTypeImplemented(type)) continue;
    for (int f = 0; f < 3; ++f) {
      const GFFxForm form = static_cast<GFFxForm>(f);
      const std::string tag = "type" + std::to_string(type) + "/" + kFormNames[f];
      benchmark::RegisterBenchmark(("GfFxReverbBlock/noise/" + tag).c_str(),
                                   [=](benchmark::State& s) { ReverbBlock(s, type, form, 0, false); });
      benchmark::RegisterBenchmark(("GfFxReverbBlock/fourChanges/" + tag).c_str(),
                                   [=](benchmark::State& s) { ReverbBlock(s, type, form, 4, false); });
      benchmark::RegisterBenchmark(("GfFxReverbBlock/deepTail/" + tag).c_str(),
                                   [=](benchmark::State& s) { ReverbBlock(s, type, form, 0, true); });
    }
  }
  return 0;
}();

// Every type in each slot it can sit in (the vocoder-delays only in FX1: in
// FX2 they would measure the No Effect that stands in their places);
// cost_table.py prints the noise runs as a table.
const int kRegistered = [] {
  for (int type = 0; type < kGFFxTypeCount; ++type) {
    if (!GFFxTypeImplemented(type)) continue;
    for (int slot = 0; slot < 2; ++slot) {
      if (slot == 1 && (type == kGFFxTypeVocoderDelay1 || type == kGFFxTypeVocoderDelay2)) continue;
      for (int f = 0; f < 3; ++f) {
        const GFFxForm form = static_cast<GFFxForm>(f);
        const std::string tag = "type" + std::to_string(type) + "/slot" + std::to_string(slot) + "/" + kFormNames[f];
        benchmark::RegisterBenchmark(("GfFxBlock/noise/" + tag).c_str(),
                                     [=](benchmark::State& s) { BlockPerType(s, type, slot, form, false); });
        benchmark::RegisterBenchmark(("GfFxBlock/silenceAfterNoise/" + tag).c_str(),
                                     [=](benchmark::State& s) { BlockPerType(s, type, slot, form, true); });
      }
    }
    benchmark::RegisterBenchmark(("GfFxActivation/type" + std::to_string(type)).c_str(),
                                 [=](benchmark::State& s) { Activation(s, type); });
    benchmark::RegisterBenchmark(("GfFxSwitchBlock/type" + std::to_string(type)).c_str(),
                                 [=](benchmark::State& s) { SwitchBlock(s, type); });
  }
  benchmark::RegisterBenchmark("GfFxMemory", Memory)->Iterations(1);
  return 0;
}();

}  // namespace
