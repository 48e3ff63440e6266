#pragma once
// "Forward gated reverb" and "Reverse gated reverb": a burst of 25 weighted
// taps on one line spread over "Decay Time" behind "Pre Delay", two
// diffusing all-passes and one output all-pass per side. A gate keyed by
// modulation slot 1 ("Key Source", "Key Value") scales the signal entering
// the tap line and the diffused signal: the reverb sounds while the key is
// at or above "Threshold" and for "Gate Hold Time" after it falls. The
// forward type's weights are nearly level, the reverse type's swell.
#include "glideformer/fx/GFFxEarlyRef.h"

constexpr uint32_t kGFFxGateRevLineMask = 32767;
constexpr uint32_t kGFFxGateRevApMask = 1023;
constexpr float kGFFxGateRevOpenIncrement = 0.03125f;  // the envelope rises toward 0.5

// Tap weights of types 13 and 14.
extern const float GFFxGateRevWeights[2][kGFFxEchoCount];

struct alignas(16) GFFxGateRevState {
  float apGain[4];  // g0, g1 in series; g2 left, g3 right
  float tapGain[kGFFxEchoCount];
  int32_t tapDelay[kGFFxEchoCount];
  int32_t apLen[4];
  float envInc;   // 0.03125 while the gate is open, 0 when closed
  float envCoef;  // 0.9375
  float env;      // the envelope
  uint32_t pos;   // write position of every line
  float* line;    // 32768
  float* ap[4];   // 1024 each
};

class CGFFxGateRev : public CGFFxReverbEffect<CGFFxGateRev> {
 public:
  CGFFxGateRev(GFFxWorkBlock* block, int queueCapacity, const GFFxRange* ranges, const float* weights);

  float GetParameterDefault(int index) override;
  void GetParameterName(int index, char* out) override;
  void Reset() override;
  void Activate() override;

  GFFxGateRevState* State() const { return state_; }
  bool GateOpen() const { return open_; }
  // Frames from the start of the next block to the gate's closing, -1 when
  // no closing is pending.
  int Countdown() const { return countdown_; }

  template <class Form, bool Adding>
  void Render(float** in, float** out, int frames, int pair);

 protected:
  void ApplyOwn(int index, int v, int time) override;
  void AfterCommon(int index, int time) override;

 private:
  // The all-passes recirculate: a run is never longer than the shortest.
  int RunCap() const;
  template <class Form, bool Adding>
  void RenderRun(float* inL, float* inR, float* outL, float* outR, int n);
  void PlaceState() override;
  void LoadTypeDefaults() override;
  void ComputeTapDelays(int time);
  void UpdateGateKey(int time);
  void AdvanceGateHold(int frames);

  const float* weights_;
  GFFxGateRevState* state_ = nullptr;
  float pre_ = 0.0f;        // ms
  float decay_ = 0.0f;      // units of 10 ms
  float hold_ = 0.0f;       // units of 10 ms
  float threshold_ = 0.0f;  // 0..1
  int countdown_ = -1;
  int closeAt_ = -1;  // frame of the block being processed at which the gate closes
  bool open_ = false;
};

extern const GFFxRange GFFxGateRevRanges[2][4];

template <int kType>
class CGFFxGateRevOf : public CGFFxGateRev {
 public:
  CGFFxGateRevOf(GFFxWorkBlock* block, int queueCapacity)
      : CGFFxGateRev(block, queueCapacity, GFFxGateRevRanges[kType - 13], GFFxGateRevWeights[kType - 13])
  {
  }
};
using CGFFxGateRev1 = CGFFxGateRevOf<13>;
using CGFFxGateRev2 = CGFFxGateRevOf<14>;
