#pragma once
// "Delay/rotary": the left channel goes through a plain feedback delay (up
// to 500 ms) to the left output, the right channel through a mono rotary
// speaker to the right output. The rotary half is the stereo rotary
// speaker's rotor, crossover and horn ring with its own constants, a fixed
// Doppler depth and one mono result.
#include "glideformer/fx/GFFxRotarySpeaker.h"

constexpr int kGFFxRotaryDelayFrames = 16384;

struct alignas(16) GFFxDelayRotaryState {
  GFFxHornVoice voice;
  float delayMix;
  float delayFeedback;
  int32_t delayOffset;  // frames
  GFFxRotor rotor;
  uint32_t writePos;    // decremented every frame; modulo 128 for the ring, 16384 for the line
  float* ring;          // 128 floats behind this record
  float* line;          // 16384 floats behind the ring
};

class CGFFxDelayRotarySpeaker final : public CGFFxTableEffect<CGFFxDelayRotarySpeaker> {
 public:
  enum { kOwnCount = 6 };
  CGFFxDelayRotarySpeaker(GFFxWorkBlock* block, int queueCapacity);

  void Reset() override;
  void Activate() override;

  GFFxDelayRotaryState* State() const { return state_; }

  template <class Form, bool Adding>
  void Render(float** in, float** out, int frames, int pair);

 protected:
  void ApplyOwn(int index, int v, int time) override;
  void AfterCommon(int index, int time) override;
  void DisplayOwn(int index, int v, char* out) override;

 private:
  void PlaceState() override;
  void LoadTypeDefaults() override;
  void UpdateSpeedTarget(int time);
  GFFxDelayRotaryState* state_ = nullptr;
  GFFxRotorDrive drive_;
};
