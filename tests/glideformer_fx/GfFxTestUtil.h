#pragma once
// Small helpers shared by the effect-section tests.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "glideformer/fx/GFFxAlgorithm.h"
#include "glideformer/fx/GFFxProcessor.h"

// Deterministic noise in [-amplitude, amplitude].
class GfFxNoise {
 public:
  explicit GfFxNoise(uint32_t seed = 12345u) : state_(seed) {}
  float Next(float amplitude)
  {
    state_ = state_ * 1664525u + 1013904223u;
    return amplitude * (static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f);
  }

 private:
  uint32_t state_;
};

// Brings a stand-alone instance to the state the processor gives it at
// activation: its block attached, reset, activated, every parameter at its
// default.
void GfFxActivateWithDefaults(CGFFxAlgorithm* fx);

// A created processor with four input and four output channels.
struct GfFxRig {
  static constexpr int kMax = 4096;
  CGFFxProcessor fx;
  std::vector<float> in[4];
  std::vector<float> out[4];
  float* inP[4];
  float* outP[4];
  bool created = false;

  GfFxRig();
  void Fill(float a, float b, float c, float d, int frames = kMax);
  void Block(int frames = 32, bool adding = false);
  // Runs 32-frame blocks of the current inputs until the smoothers settle.
  void Settle(int blocks = 160);
  // Runs blocks until pred() holds or `limit` blocks passed; the count.
  template <class Pred>
  int BlocksUntil(Pred pred, int limit = 1000)
  {
    for (int n = 1; n <= limit; ++n) {
      Block();
      if (pred()) return n;
    }
    return -1;
  }
};

// Frames a smoother starting at `level` takes to reach 0.01 or less when its
// target is 0, computed the way the loops do under `form`.
int GfFxFramesToQuiet(float level, GFFxForm form);
PlatFpMode GfFxModeOf(GFFxForm form);

// Names the forms in parameterised test names.
std::string GfFxFormName(const ::testing::TestParamInfo<GFFxForm>& info);
