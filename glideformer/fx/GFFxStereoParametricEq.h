#pragma once
// "Stereo parametric equalizer": per channel a modulatable mid band (two
// first-order sections in a feedback loop, their output added to the
// input), then a low and a high shelf with selectable corners. Its two
// smoothed levels (the wet level and the mid-band coefficient) move without
// the base's 0.01 bias.
#include "glideformer/fx/GFFxTableEffect.h"

// Four-lane groups, lane 0 left, lane 1 right.
struct alignas(16) GFParamEqState {
  float midGain[4];     // G
  float midWidth[4];    // W (feedback)
  float u[2], v[2];     // mid band: previous u, previous v
  float z[4];           // mid band: previous z
  float lowC[2], highC[2];
  float lowB[2], highB[2];  // kGFFxPoleScale * b
  float lowD[4];        // d + 1
  float highD[4];
  float p[2], s[2];     // previous mid-band and low-shelf outputs
  float t[4];           // previous high-shelf output
};
static_assert(sizeof(GFParamEqState) == 40 * 4);

// Mid levels -12..12 in 512ths (index v + 12).
extern const float GFFxMidLevelTable[25];

class CGFFxStereoParametricEq final : public CGFFxTableEffect<CGFFxStereoParametricEq> {
 public:
  enum { kOwnCount = 7 };
  CGFFxStereoParametricEq(GFFxWorkBlock* block, int queueCapacity);

  void UpdateWetLevel(int time) override { QueueWetLevelUnbiased(time); }
  void Reset() override;
  void Activate() override;

  GFParamEqState* State() const { return state_; }

  template <class Form, bool Adding>
  void Render(float** in, float** out, int frames, int pair);

 protected:
  void ApplyOwn(int index, int v, int time) override;
  void AfterCommon(int index, int time) override;
  void DisplayOwn(int index, int v, char* out) override;

 private:
  void PlaceState() override;
  void LoadTypeDefaults() override;
  void UpdateLowShelf(int time);
  void UpdateHighShelf(int time);
  void UpdateMidFrequency(int time);
  GFParamEqState* state_ = nullptr;
  int highFreq_ = 0, highLevel_ = 0, lowFreq_ = 0, lowLevel_ = 0, midFreq_ = 0;
};
