#pragma once
// "PitchShifter": a two-grain delay-line pitch shifter per channel, the
// left channel shifted up and the right one down by "Shift", each behind its
// own delay. The common Dry/Wet comes in 11 steps here, "5/5" by default.
#include "glideformer/fx/GFFxTableEffect.h"

struct alignas(16) GFPitchShiftState {
  float scale[4];       // read-position scale of the taps (512)
  int32_t delay[4];     // base delays: left A, right A, left B, right B
  int32_t mask[4];      // 16383
  int32_t next[4];      // step to the interpolation partner (1)
  float fracScale;      // 1/8192
  uint32_t phase;
  uint32_t increment;   // phase increment per frame
  uint32_t counter;     // write counter, decremented every frame
  float* memory;        // 16384 stereo frames
};

// Grain ramp: entry i = i / 128 for i = 0..127, entry 128 = 0. Shared with
// the modulatable pitch shifter.
extern const float* const GFPitchRampTable;

// One frame of the grains, shared with the modulatable pitch shifter: the
// phase advances, then grain 1 at the phase and grain 2 half a cycle on
// give their ramps (read positions) and triangle weights.
struct GFPitchGrains {
  float d1, d2;  // GFPitchRampTable
  float w1, w2;  // GFFxTriangleTable
};
inline GFPitchGrains GFPitchGrainStep(uint32_t* phase, uint32_t increment, float fracScale)
{
  *phase += increment;
  const uint32_t i = GFFxLfoStep(*phase);
  const uint32_t j = (i + 64u) & 127u;
  const float f = static_cast<float>(*phase & 8191u) * fracScale;
  return GFPitchGrains{GFFxLfoAt(GFPitchRampTable, i, f), GFFxLfoAt(GFPitchRampTable, j, f),
                       GFFxLfoAt(GFFxTriangleTable, i, f), GFFxLfoAt(GFFxTriangleTable, j, f)};
}

constexpr int kGFPitchShiftFrames = 16384;
static_assert(sizeof(GFPitchShiftState) <= kGFFxDelayMemoryOffset);

class CGFFxStereoPitchShifter final : public CGFFxTableEffect<CGFFxStereoPitchShifter> {
 public:
  enum { kOwnCount = 3 };
  CGFFxStereoPitchShifter(GFFxWorkBlock* block, int queueCapacity);

  float ValueToNormal(int index, int value) override;
  int NormalToValue(int index, float x) override;
  float SetParameter(int index, float x, int time) override;
  void GetParameterDisplay(int index, char* out, float x) override;
  void Reset() override;
  void Activate() override;

  GFPitchShiftState* State() const { return state_; }

  template <class Form, bool Adding>
  void Render(float** in, float** out, int frames, int pair);

 protected:
  void ApplyOwn(int index, int v, int time) override;

 private:
  void PlaceState() override;
  GFPitchShiftState* state_ = nullptr;
};
