#pragma once
// "Modulatable pitch shifter": a stereo two-grain pitch shifter with
// feedback. "Max Shift" sets the interval reached at full depth, "Shift
// Scaler" and modulation slot 2 how much of it sounds; an inner "Dry/Wet
// Mix" (modulation slot 1) blends before the feedback tap, and the common
// Dry/Wet stays behind it as the outer mix.
#include "glideformer/fx/GFFxTableEffect.h"

struct alignas(16) GFModPitchShiftState {
  float last[2];        // feedback memory: the inner mix's last output L, R
  float spare0[2];
  float feedback[2];    // L, R
  float spare1[2];
  int32_t delay[4];     // base delays: left A, right A, left B, right B
  int32_t mask[4];      // 32767
  int32_t next[4];      // 1
  float offset[4];      // read-position offset, 1024
  int32_t posMask[4];   // 1023
  float sweep;          // -896 for upward shifts, +896 otherwise
  uint32_t counter;     // write counter, decremented every frame
  float fracScale;      // 1/8192
  uint32_t phase;
  uint32_t increment;
  float depth;          // smoothed shift depth s
  float depthCoef;      // 0.96875
  float* memory;        // 32768 stereo frames
};

// Phase increments for Max Shift -12..12 (index v + 12).
extern const int32_t GFMaxShiftTable[25];

constexpr int kGFModPitchFrames = 32768;
static_assert(sizeof(GFModPitchShiftState) <= kGFFxDelayMemoryOffset);

class CGFFxModPitchShiftDelay final : public CGFFxTableEffect<CGFFxModPitchShiftDelay> {
 public:
  enum { kOwnCount = 6 };
  CGFFxModPitchShiftDelay(GFFxWorkBlock* block, int queueCapacity);

  void Reset() override;
  void Activate() override;

  GFModPitchShiftState* State() const { return state_; }

  template <class Form, bool Adding>
  void Render(float** in, float** out, int frames, int pair);

 protected:
  void ApplyOwn(int index, int v, int time) override;
  void AfterCommon(int index, int time) override;
  void DisplayOwn(int index, int v, char* out) override;

 private:
  void PlaceState() override;
  void LoadTypeDefaults() override;
  void UpdateMixTarget(int time);
  void UpdateShiftTarget(int time);
  GFModPitchShiftState* state_ = nullptr;
  float shiftScaler_ = 1.0f;
  int mixStep_ = 5;
};
