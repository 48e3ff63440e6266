#pragma once
// The nine reverbs, "Small hall reverb" .. "Spring reverb": the stereo input
// summed to mono, a low and a high shelf, a pre-delay line with three early
// reflection taps and the reverb feed, two diffusing all-passes, four combs
// with a damping low-pass in each loop, and a left and a right output that
// each weight one tap of every comb and pass an all-pass of their own. One
// algorithm; each type brings its voicing (ranges, lengths, gains, tap times,
// decay and damping tables).
#include "glideformer/fx/GFFxReverbParts.h"

// The voicing of one reverb type.
struct GFFxReverbVoicing {
  GFFxRange ranges[6];  // parameters 20..25
  float dryWet;         // default of the common Dry/Wet, percent
  float tapTime[4];     // in 0.01 ms: reverb feed, tap B, tap C, tap A
  float level[3];       // reflection level constants kB, kC, kA
  float apGain[4];      // g0, g1 (diffusers in series), g2, g3 (output all-passes L, R)
  float reflGain[4];    // tap A left, tap A right, tap B, tap C, before the first "E/R Level"
  float outGain[8];     // GL0, GR0, GL1, GR1, GL2, GR2, GL3, GR3
  int32_t apLen[4];     // all-pass lengths
  int32_t combLen[4];   // comb lengths
  int32_t tapL[4];      // left output tap k on comb k
  int32_t tapR[4];      // right output tap k on comb k
  GFFxDecayTable table;
};
// Types 1..9 (anything else gives type 1's).
const GFFxReverbVoicing& GFFxReverbVoicingOf(int type);

constexpr uint32_t kGFFxReverbPreMask = 16383;
constexpr uint32_t kGFFxReverbApMask = 4095;
constexpr uint32_t kGFFxReverbCombMask = 8191;

// State record at the start of the work block's effect area; the delay lines
// follow it.
struct alignas(16) GFFxReverbState {
  float apGain[4];
  float reflGain[4];
  float outGain[8];
  int32_t apLen[4];
  int32_t combLen[4];
  int32_t tapL[4];
  int32_t tapR[4];
  GFFxShelfEq shelf;    // channel 0: the low shelf, then the high shelf
  float dampA[4];       // damping feedback
  float dampB[4];       // damping input gain, 0.998046875 - dampA
  float decay[4];       // comb feedback
  int32_t tap[4];       // pre-delay taps: reverb feed, tap A, tap B, tap C
  uint32_t pos;         // write position of every line
  int32_t runCap;       // longest run: no recirculating delay is shorter
  float* pre;           // 16384
  float* ap[4];         // 4096 each
  float* comb[4];       // 8192 each
};

class CGFFxReverbEq : public CGFFxReverbEffect<CGFFxReverbEq> {
 public:
  CGFFxReverbEq(GFFxWorkBlock* block, int queueCapacity, const GFFxReverbVoicing& voicing);

  void Reset() override;
  void Activate() override;

  GFFxReverbState* State() const { return state_; }
  const GFFxReverbVoicing& Voicing() const { return voicing_; }

 protected:
  void ApplyOwn(int index, int v, int time) override;

 private:
  friend class CGFFxReverbEffect<CGFFxReverbEq>;
  int RunCap() const { return state_->runCap; }
  template <class Form, bool Adding>
  void RenderRun(float* inL, float* inR, float* outL, float* outR, int n);
  void PlaceState() override;

  const GFFxReverbVoicing& voicing_;
  GFFxReverbState* state_ = nullptr;
};

// The per-type classes only choose the voicing.
template <int kType>
class CGFFxReverbEqOf : public CGFFxReverbEq {
 public:
  CGFFxReverbEqOf(GFFxWorkBlock* block, int queueCapacity)
      : CGFFxReverbEq(block, queueCapacity, GFFxReverbVoicingOf(kType))
  {
  }
};
using CGFFxReverbEq1 = CGFFxReverbEqOf<1>;
using CGFFxReverbEq2 = CGFFxReverbEqOf<2>;
using CGFFxReverbEq3 = CGFFxReverbEqOf<3>;
using CGFFxReverbEq4 = CGFFxReverbEqOf<4>;
using CGFFxReverbEq5 = CGFFxReverbEqOf<5>;
using CGFFxReverbEq6 = CGFFxReverbEqOf<6>;
using CGFFxReverbEq7 = CGFFxReverbEqOf<7>;
using CGFFxReverbEq8 = CGFFxReverbEqOf<8>;
using CGFFxReverbEq9 = CGFFxReverbEqOf<9>;

// The E/R level scale of "E/R Level" 0..10.
extern const float GFFxReverbErLevels[11];
