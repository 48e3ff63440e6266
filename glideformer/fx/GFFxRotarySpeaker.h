#pragma once
// "Stereo rotary speaker": the mono sum is split into a drum band (passed
// unmodulated) and a horn band rendered through a 128-frame ring read by two
// Doppler taps that follow the horn's rotation, with an angle-dependent tone
// filter and a fixed reflection per side. The rotor glides between a slow
// and a fast rate under modulation slot 1.
//
// The rotor, the crossover and the horn ring are shared with "Delay/rotary".
#include "glideformer/fx/GFFxTableEffect.h"

// Rotor: a 20-bit phase advanced by the base rate plus a speed that steps
// toward its target once every 95 frames.
struct GFFxRotor {
  int32_t speed;    // current extra rate, in 1/65536 rate units
  int32_t step;     // from "Acceleration"
  int32_t target;   // in 1/65536 rate units
  int32_t counter;  // stepper
  int32_t period;   // 94: one step every 95 frames
  float phaseScale; // 1/8192
  uint32_t phase;
  int32_t baseRate; // the slow rate
};

// One frame of the rotor: S is the bump wave at the phase, C the same wave
// 96 table steps (a quarter turn) further on.
inline void GFFxRotorAdvance(GFFxRotor& r, float* S, float* C)
{
  if (r.counter == r.period) {
    r.counter = 0;
    if (r.speed > r.target)
      r.speed -= r.step;
    else if (r.speed < r.target)
      r.speed += r.step;
  } else {
    ++r.counter;
  }
  r.phase += static_cast<uint32_t>(r.baseRate + (r.speed >> 16));
  const uint32_t i = GFFxLfoStep(r.phase);
  const uint32_t j = (i + 96u) & 127u;
  const float f = static_cast<float>(r.phase & 8191u) * r.phaseScale;
  *S = GFFxLfoAt(GFFxBumpTable, i, f);
  *C = GFFxLfoAt(GFFxBumpTable, j, f);
}

constexpr int kGFFxHornRingSize = 128;
// Pole of the horn taps' tone filters: the pole scale's size.
constexpr float kGFFxHornTonePole = -kGFFxPoleScale;

// Crossover memories of the horn filters.
struct GFFxHornFilter {
  float xPrev;  // previous input
  float hPrev;  // previous horn band (sign inverted high-pass)
  float bPrev;  // previous drum band (low-pass)
};

// Crossover and second high-pass: writes the horn signal into ring[wp] and
// answers the drum band.
template <class Form>
inline float GFFxHornFrame(float x, GFFxHornFilter& f, float* ring, uint32_t wp)
{
  const float hOld = f.hPrev;
  const float h = GFFxBias<Form>(kGFFxPoleScale * (0.975f * (x - kGFFxUpper * f.xPrev) - 0.9667934775f * f.hPrev));
  const float b = GFFxBias<Form>(0.045f * (x + kGFFxUpper * f.xPrev) + 0.9079970121f * f.bPrev);
  f.xPrev = x;
  f.hPrev = h;
  f.bPrev = b;
  const float vPrev = ring[(wp + 1u) & 127u];
  ring[wp & 127u] = GFFxBias<Form>(kGFFxPoleScale * (h - kGFFxUpper * hOld - 0.9667934775f * vPrev));
  return b;
}

// Doppler tap `base` + p frames behind the write position, interpolated.
inline float GFFxHornTap(const float* ring, uint32_t wp, int32_t base, float p)
{
  const int32_t n = static_cast<int32_t>(p);
  const float f = p - static_cast<float>(n);
  const uint32_t j = wp + static_cast<uint32_t>(base + n);
  const float a = ring[j & 127u];
  return a + (ring[(j + 1u) & 127u] - a) * f;
}

// What the horn keeps from frame to frame besides its ring: the crossover,
// and per Doppler tap its previous value and its tone filter's memory.
struct GFFxHornVoice {
  float q[2];  // previous Doppler taps
  float r[2];  // tone-filter memories
  GFFxHornFilter horn;
};

// Silence in the horn: its ring of kGFFxHornRingSize floats and its memories.
void GFFxHornClear(GFFxHornVoice& v, float* ring);

// Doppler tap t, `depth * angle` frames past `base`, through its
// angle-dependent tone filter; answers the filtered tap.
template <class Form>
inline float GFFxHornToneTap(GFFxHornVoice& v, int t, const float* ring, uint32_t wp, int32_t base, float depth,
                             float angle, float tone)
{
  const float T = GFFxHornTap(ring, wp, base, depth * angle);
  v.q[t] = T;
  v.r[t] = GFFxBias<Form>(T + tone * angle * (T - kGFFxHornTonePole * v.r[t]));
  return v.r[t];
}

struct alignas(16) GFFxRotaryState {
  float mix[2];         // wet mix m, L and R
  float depth[2];       // Doppler depth in frames, L and R
  GFFxHornVoice voice;
  GFFxRotor rotor;
  uint32_t writePos;    // decremented every frame, used modulo 128
  float* ring;          // 128 floats right behind this record
};

// The rotor's modulation slot, shared by both rotary types: 3..6 and 9
// reserved, slot 1 "Rotor Speed" with the default source WH+AT.
constexpr uint32_t kGFFxRotaryReserved = kGFFxCommonMixBits | GFFxBit(9);
constexpr const char* kGFFxRotorSlotName = "Rotor Speed";
extern const GFFxSlotDefault kGFFxRotorSlotDefaults[3];
// Speed target for the current value of modulation slot 1 (0..1).
inline int32_t GFFxRotorTarget(int32_t slow, int32_t fast, float m1)
{
  return static_cast<int32_t>(static_cast<float>(fast - slow) * m1) * 65536;
}

// The rotor's three settings, shared by both rotary types: "Acceleration"
// sets the step the speed moves by, the slow speed the base rate, and
// modulation slot 1 moves the speed target between the slow and the fast
// rate. Every word changes through the owning effect's timed queue.
class GFFxRotorDrive {
 public:
  enum Setting { kAcceleration, kSlow, kFast };

  // A rotor at rest, as an effect's activation leaves it.
  static void Start(GFFxRotor& r);
  void LoadDefaults(int slowStep, int fastStep);

  // Setting `which` at step v; m1 is modulation slot 1's current value.
  void Apply(Setting which, int v, GFFxRotor& r, float m1, int time, CGFFxChangeQueue& queue);
  void UpdateTarget(GFFxRotor& r, float m1, int time, CGFFxChangeQueue& queue) const;

 private:
  int32_t slowRate_ = 0;
  int32_t fastRate_ = 0;
};

class CGFFxRotarySpeaker final : public CGFFxTableEffect<CGFFxRotarySpeaker> {
 public:
  enum { kOwnCount = 6 };
  CGFFxRotarySpeaker(GFFxWorkBlock* block, int queueCapacity);

  void Reset() override;
  void Activate() override;

  GFFxRotaryState* State() const { return state_; }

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
  GFFxRotaryState* state_ = nullptr;
  GFFxRotorDrive drive_;
  int32_t footswitchEnable_ = 0;
};
