#pragma once
// A module with its own buffers, driven as the rack drives it.
#include <cmath>
#include <vector>

#include "faderbank/FaderbankEffect.h"
#include "tests/support/TestHost.h"

struct FaderbankRig {
  explicit FaderbankRig(FaderbankModel model, int frames = 512)
      : fx(host.Callback(), model),
        in(kFaderbankMaxInputs, std::vector<float>(frames, 0.0f)),
        out(kFaderbankMaxOutputs, std::vector<float>(frames, 0.0f)),
        frames(frames)
  {
    for (int c = 0; c < kFaderbankMaxInputs; ++c) inPtr[c] = in[c].data();
    for (int c = 0; c < kFaderbankMaxOutputs; ++c) outPtr[c] = out[c].data();
  }

  void SetInput(int channel, float value) { in[channel].assign(frames, value); }
  void FillOutputs(float value)
  {
    for (auto& o : out) o.assign(frames, value);
  }

  // One block, replacing (the rack's way) or adding.
  void Block(bool adding = false)
  {
    if (adding)
      fx.process(inPtr, outPtr, frames);
    else
      fx.processReplacing(inPtr, outPtr, frames);
  }

  // Enough blocks for every smoothed gain to reach its target.
  void Settle(double seconds = 1.0)
  {
    const int blocks = static_cast<int>(std::ceil(seconds * fx.getSampleRate() / frames));
    for (int b = 0; b < blocks; ++b) Block();
  }

  // Marks every meter as read and runs one block, so the meters hold that
  // block's peaks only.
  void FreshMeterBlock()
  {
    for (int m = 0; m < kFaderbankMaxMeters; ++m) fx.GetPeak(m);
    Block();
  }

  float Last(int output) const { return out[output][frames - 1]; }

  TestHost host;
  FaderbankEffect fx;
  std::vector<std::vector<float>> in, out;
  float* inPtr[kFaderbankMaxInputs];
  float* outPtr[kFaderbankMaxOutputs];
  int frames;
};

inline float GainOfDb(double db) { return static_cast<float>(std::pow(10.0, db / 20.0)); }
