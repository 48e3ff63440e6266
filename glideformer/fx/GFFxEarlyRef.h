#pragma once
// "Early reflections 1" .. "3": 25 discrete echoes of the mono sum of the
// input, shaped by a low and a high shelf and spread to stereo by four
// all-passes (two in series, then one per side). "Pre Delay" shifts the
// pattern, "Decay Time" stretches it and sets the all-pass lengths. The
// three types differ only in the gains of their echoes.
#include "glideformer/fx/GFFxReverbParts.h"

constexpr int kGFFxEchoCount = 25;
constexpr uint32_t kGFFxEarlyRefLineMask = 32767;
constexpr uint32_t kGFFxEarlyRefApMask = 1023;
constexpr int kGFFxEarlyRefLongestEcho = 31259;

// Time of each echo per unit of "Decay Time" (ms), shared with the gated
// reverb's tap line.
extern const float GFFxEchoTimes[kGFFxEchoCount];
// All-pass length per unit of "Decay Time" (ms), shared likewise.
extern const float GFFxEchoAllpassTimes[4];
// Echo gains of types 10, 11 and 12.
extern const float GFFxEarlyRefGains[3][kGFFxEchoCount];

// Echo delay: min(1 + trunc(31.25 (t D + P)), 31259) in double precision.
int GFFxEchoDelay(float time, float decay, float pre);
// All-pass length: 1 + trunc(31.25 u D).
int GFFxEchoAllpassLength(float time, float decay);

struct alignas(16) GFFxEarlyRefState {
  float apGain[4];                   // k0, k1 in series; k2 left, k3 right
  float echoGain[kGFFxEchoCount];
  int32_t echoDelay[kGFFxEchoCount];
  int32_t apLen[4];
  GFFxShelfEq shelf;    // channel 0: the low shelf, then the high shelf
  uint32_t pos;         // write position of every line
  float* line;          // 32768
  float* ap[4];         // 1024 each
};

class CGFFxEarlyRef : public CGFFxReverbEffect<CGFFxEarlyRef> {
 public:
  CGFFxEarlyRef(GFFxWorkBlock* block, int queueCapacity, const float* echoGains);

  void Reset() override;
  void Activate() override;

  GFFxEarlyRefState* State() const { return state_; }

 protected:
  void ApplyOwn(int index, int v, int time) override;

 private:
  friend class CGFFxReverbEffect<CGFFxEarlyRef>;
  // The all-passes recirculate: a run is never longer than the shortest.
  int RunCap() const;
  template <class Form, bool Adding>
  void RenderRun(float* inL, float* inR, float* outL, float* outR, int n);
  void PlaceState() override;
  void LoadTypeDefaults() override;
  void UpdateTapDelays(int time);

  const float* echoGains_;
  GFFxEarlyRefState* state_ = nullptr;
  float pre_ = 0.0f;    // ms
  float decay_ = 0.0f;  // "Decay Time" 1..80
};

template <int kType>
class CGFFxEarlyRefOf : public CGFFxEarlyRef {
 public:
  CGFFxEarlyRefOf(GFFxWorkBlock* block, int queueCapacity)
      : CGFFxEarlyRef(block, queueCapacity, GFFxEarlyRefGains[kType - 10])
  {
  }
};
using CGFFxEarlyRef1 = CGFFxEarlyRefOf<10>;
using CGFFxEarlyRef2 = CGFFxEarlyRefOf<11>;
using CGFFxEarlyRef3 = CGFFxEarlyRefOf<12>;
