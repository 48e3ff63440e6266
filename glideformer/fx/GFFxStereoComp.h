#pragma once
// "Stereo Compressor/Limiter": a gain that follows a mono control signal,
// taken from the pair itself or from the voice buses A..D (a side chain),
// with a gate behind it. The channel array holds the four buses A..D at
// positions 0..3 (the processor's bus pointers); the effect's own pair is
// in[pair], in[pair + 1].
#include "glideformer/fx/GFFxTableEffect.h"

struct alignas(16) GFFxCompState {
  // Selection masks (all bits or none): own left, own right, then buses
  // A..D of the first and of the second set.
  uint32_t mask[10];
  float y1, y2;        // detector history
  float a1, a2;        // detector coefficients
  float ratio;         // r
  float thresh;        // t
  float gateOffset;    // q
  float output;        // o
  float sens;          // s
  float inScale;       // 1/512
  float smoothCoef;    // 1/512
  float g;             // smoothed level
  float comp;          // F
  float gate;          // G
};

class CGFFxStereoComp final : public CGFFxTableEffect<CGFFxStereoComp> {
 public:
  enum { kOwnCount = 6 };
  CGFFxStereoComp(GFFxWorkBlock* block, int queueCapacity);

  void Reset() override;
  void Activate() override;

  GFFxCompState* State() const { return state_; }

  template <class Form, bool Adding>
  void Render(float** in, float** out, int frames, int pair);

 protected:
  void ApplyOwn(int index, int v, int time) override;
  void DisplayOwn(int index, int v, char* out) override;

 private:
  void PlaceState() override;
  GFFxCompState* state_ = nullptr;
};
