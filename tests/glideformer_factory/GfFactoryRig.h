#pragma once
// The synthesizer as a host hears it, without loading the library: the core
// with its engines and the built-in factory banks, behind the sample-rate
// converter that the VST object puts between it and the host. A take plays
// MIDI at exact host frames and keeps all four outputs.
#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "glideformer/shell/GFCore.h"
#include "glideformer/shell/GFResampler.h"

struct GfRigEvent {
  int64_t frame = 0;  // host frame
  uint8_t status = 0, data1 = 0, data2 = 0;
};

struct GfTake {
  std::array<std::vector<float>, 4> out;
  double rate = 48000.0;
  int64_t frames() const { return static_cast<int64_t>(out[0].size()); }
};

class GfFactoryRig : public CGFResamplerTarget {
 public:
  static constexpr int kBlock = 512;

  explicit GfFactoryRig(double rate = 48000.0);
  bool IsValid() const { return core_ && core_->IsValid() && resampler_ && resampler_->IsValid(); }
  CGFCore& Core() { return *core_; }

  // Makes performance `perf` of `bank` current; fxType[s] >= 0 replaces the
  // effect type of slot s (0 "No Effect") in its edit buffer.
  void Select(int bank, int perf, int fx1Type = -1, int fx2Type = -1);

  // Renders `frames` host frames with the events at their frames. With
  // untilQuiet set, carries on after `frames` in blocks until the main pair
  // has stayed below `quietPeak` for 100 ms or `maxFrames` are done.
  GfTake Play(const std::vector<GfRigEvent>& events, int64_t frames, bool untilQuiet = false,
              float quietPeak = 3.16e-5f, int64_t maxFrames = 0);

  // CGFResamplerTarget: the plain forwarding of the VST adapter.
  void process(float** in, float** out, VstInt32 n) override { core_->Process(in, out, n); }
  void processReplacing(float** in, float** out, VstInt32 n) override { core_->ProcessReplacing(in, out, n); }
  VstInt32 processEvents(VstEvents* events) override;
  void setSampleRate(float rate) override { core_->SetSampleRate(rate); }
  void setBlockSize(VstInt32 n) override { core_->SetBlockSize(n); }

 private:
  std::unique_ptr<CGFCore> core_;
  std::unique_ptr<CGFResampler> resampler_;
  double rate_;
};

// A chord held from frame 0 for `held` frames.
std::vector<GfRigEvent> GfChord(std::initializer_list<int> keys, int velocity, int64_t held);

// Peak of the main pair, in dBFS (-inf for silence).
double GfPeakDb(const GfTake& t, int64_t from = 0, int64_t to = -1);
// Energy of the main pair over [from, to).
double GfEnergy(const GfTake& t, int64_t from = 0, int64_t to = -1);
// Normalised correlation of left and right over [from, to); 1 for identical
// channels (and for silence).
double GfCorrelation(const GfTake& t, int64_t from = 0, int64_t to = -1);
// Samples of all four outputs that are subnormal.
int64_t GfSubnormals(const GfTake& t);
