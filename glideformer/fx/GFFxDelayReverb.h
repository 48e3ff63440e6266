#pragma once
// "Delay/hall" and "Delay/room": the stereo pair split in two. The left
// input feeds a feedback delay heard on the left output, the right input a
// compact reverb heard on the right (an input filter, a pre-delay line with
// two reflections and the feed, two diffusers, four damped combs and one
// output all-pass). Each side has its own "Dry/Wet Mix"; the common Dry/Wet
// and its modulation are reserved. The two types differ in their voicing.
#include "glideformer/fx/GFFxReverbParts.h"

struct GFFxDelayReverbVoicing {
  GFFxRange ranges[7];  // parameters 20..26
  float tapTime[3];     // in 0.01 ms: reverb feed, tap B, tap C
  float apGain[3];      // g0 first diffuser, g1 output all-pass, g2 second diffuser
  float reflGain[2];    // gB, gC
  float outGain[4];     // G0..G3, comb k into the output
  int32_t apLen[3];     // L0, L1, L2 as the gains
  int32_t combLen[4];
  int32_t combTap[4];   // output tap k on comb k
  GFFxShelfStage filter[2];  // the input filter's two stages
  GFFxDecayTable table;
};
// Types 39 and 40 (anything else gives type 39's).
const GFFxDelayReverbVoicing& GFFxDelayReverbVoicingOf(int type);

constexpr uint32_t kGFFxDelayReverbPreMask = 16383;
constexpr uint32_t kGFFxDelayReverbApMask = 1023;
constexpr uint32_t kGFFxDelayReverbCombMask = 4095;
constexpr uint32_t kGFFxDelayReverbDelayMask = 16383;

struct alignas(16) GFFxDelayReverbState {
  float apGain[3];
  float reflGain[2];
  float outGain[4];
  int32_t apLen[3];
  int32_t combLen[4];
  int32_t combTap[4];
  int32_t tap[3];        // pre-delay taps: reverb feed, tap B, tap C
  GFFxShelfEq filter;    // the input filter on the right input, channel 0
  float dampA[4];
  float dampB[4];
  float decay[4];
  float wetDelay;    // wD
  float wetReverb;   // wR
  float feedback;    // of the delay
  int32_t delayTime; // frames
  uint32_t pos;      // write position of every line
  int32_t runCap;    // longest run: no recirculating reverb delay is shorter
  float* pre;        // 16384
  float* ap[3];      // 1024 each
  float* comb[4];    // 4096 each
  float* delay;      // 16384
};

class CGFFxDelayReverb : public CGFFxReverbEffect<CGFFxDelayReverb> {
 public:
  CGFFxDelayReverb(GFFxWorkBlock* block, int queueCapacity, const GFFxDelayReverbVoicing& voicing);

  void Reset() override;
  void Activate() override;

  GFFxDelayReverbState* State() const { return state_; }
  const GFFxDelayReverbVoicing& Voicing() const { return voicing_; }

 protected:
  void ApplyOwn(int index, int v, int time) override;
  void DisplayOwn(int index, int v, char* out) override;

 private:
  friend class CGFFxReverbEffect<CGFFxDelayReverb>;
  int RunCap() const { return state_->runCap; }
  template <class Form, bool Adding>
  void RenderRun(float* inL, float* inR, float* outL, float* outR, int n);
  void PlaceState() override;

  const GFFxDelayReverbVoicing& voicing_;
  GFFxDelayReverbState* state_ = nullptr;
};

template <int kType>
class CGFFxDelayReverbOf : public CGFFxDelayReverb {
 public:
  CGFFxDelayReverbOf(GFFxWorkBlock* block, int queueCapacity)
      : CGFFxDelayReverb(block, queueCapacity, GFFxDelayReverbVoicingOf(kType))
  {
  }
};
using CGFFxDelayReverb1 = CGFFxDelayReverbOf<39>;
using CGFFxDelayReverb2 = CGFFxDelayReverbOf<40>;
