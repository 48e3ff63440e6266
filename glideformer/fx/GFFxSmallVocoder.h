#pragma once
// "Small vocoder 1".."4": a four-band channel vocoder. The modulator and the
// carrier come from two of the voice buses A..D (positions 0..3 of the
// channel array); the modulator's band envelopes set the levels of the same
// bands of the carrier, and the summed result goes to both outputs, with a
// sibilance path that brings in the delayed, pre-filtered modulator. The
// effect's own pair is only the dry signal. The four types differ in their
// band frequencies.
//
// The band banks run four bands in the four lanes of one vector; the lane
// helpers and the band data are shared with the stereo vocoder-delay.
#include <cstring>

#include "glideformer/fx/GFFxTableEffect.h"

// Four lanes of float arithmetic, one operation each.
typedef float GFFxLanes __attribute__((vector_size(16)));
typedef int32_t GFFxLaneBits __attribute__((vector_size(16)));

inline GFFxLanes GFFxLoadLanes(const float* p)
{
  GFFxLanes v;
  std::memcpy(&v, p, sizeof v);
  return v;
}
inline void GFFxStoreLanes(float* p, GFFxLanes v) { std::memcpy(p, &v, sizeof v); }
inline GFFxLanes GFFxSplat(float x) { return GFFxLanes{x, x, x, x}; }
inline float GFFxLaneSum(GFFxLanes v) { return (v[0] + v[1]) + (v[2] + v[3]); }
inline GFFxLanes GFFxLaneAbs(GFFxLanes v)
{
  return reinterpret_cast<GFFxLanes>(reinterpret_cast<GFFxLaneBits>(v) & 0x7FFFFFFF);
}
// The bias step on four lanes: b = 0.01 with the sign of each lane.
template <class Form>
inline GFFxLanes GFFxBiasLanes(GFFxLanes x)
{
  if constexpr (Form::kBias) {
    const GFFxLaneBits sign = reinterpret_cast<GFFxLaneBits>(x) & static_cast<int32_t>(0x80000000u);
    const GFFxLanes b = reinterpret_cast<GFFxLanes>(sign | 0x3C23D70A);  // 0.01f
    return (x + b) - b;
  } else {
    return x;
  }
}
// Sum of the four buses whose lanes pass the masks (all bits or none).
inline float GFFxSelectBus(GFFxLanes buses, const int32_t* mask)
{
  GFFxLaneBits m;
  std::memcpy(&m, mask, sizeof m);
  return GFFxLaneSum(reinterpret_cast<GFFxLanes>(reinterpret_cast<GFFxLaneBits>(buses) & m));
}

// Four resonant bands: input gain, y[n-1] and y[n-2] coefficients.
struct GFFxVocoderBands {
  float gain[4];
  float a1[4];  // multiplies y[n-1]
  float a2[4];  // multiplies y[n-2]
};
// The bands of "Small vocoder 1".."4" (index type - 50).
extern const GFFxVocoderBands GFFxSmallVocoderBands[4];

constexpr float kGFFxVocoderWeight = 0.875f;    // adjacent bands alternate in sign
constexpr float kGFFxVocoderPre = 0.25f;        // pre-filter: 0.25 x[n] - 0.25 x[n-2]
constexpr float kGFFxEnvelopeScale = 0.25f;
constexpr float kGFFxEnvelopeDecay = 0.99609375f;  // 255/256
constexpr int kGFFxVocoderRingSize = 128;
// The sibilance path reads the ring this many frames back.
constexpr uint32_t kGFFxSibilanceDelay = 64;

// One ring entry: the pre-filtered modulator and carrier.
struct GFFxVocoderRingEntry {
  float mod;
  float car;
};

// Front end of one frame, shared by both vocoders: the four bus samples
// (flushed per form) pass the masks into modulator and carrier, the
// pre-filter 0.25 x[n] - 0.25 x[n-2] runs on both (pre: n-1 and n-2 of
// each), the pair goes into the ring at pos, and the pair written one frame
// earlier comes back.
template <class Form, class State>
inline GFFxVocoderRingEntry GFFxVocoderFront(const State& s, float* const* bus, int i, float pre[4],
                                             GFFxVocoderRingEntry* ring, uint32_t pos)
{
  const GFFxLanes buses = {GFFxFlushInput<Form>(bus[0] + i), GFFxFlushInput<Form>(bus[1] + i),
                           GFFxFlushInput<Form>(bus[2] + i), GFFxFlushInput<Form>(bus[3] + i)};
  const float mod = GFFxSelectBus(buses, s.modMask) * s.sens[0];
  const float car = GFFxSelectBus(buses, s.carMask) * s.sens[1];
  const float mF = s.pre[0] * mod + s.pre[2] * pre[2];
  const float cF = s.pre[1] * car + s.pre[3] * pre[3];
  pre[2] = pre[0];
  pre[3] = pre[1];
  pre[0] = mod;
  pre[1] = car;
  ring[pos & 127u] = GFFxVocoderRingEntry{mF, cF};
  return ring[(pos + 1u) & 127u];
}

struct alignas(16) GFSmallVocoderState {
  float weight[4];
  int32_t modMask[4];   // A..D
  int32_t carMask[4];
  float sens[4];        // modulator, carrier, unused, unused
  float pre[4];         // modulator now, carrier now, modulator n-2, carrier n-2
  float carGain[4];
  float a2[4];
  float a1[4];
  float modGain[4];
  float envScale[4];
  float envDecay[4];
  float preMem[4];      // modulator n-1, carrier n-1, modulator n-2, carrier n-2
  float modY1[4], modY2[4];
  float carY1[4], carY2[4];
  float env[4];
  uint32_t ringPos;     // counts down one per frame
  GFFxVocoderRingEntry* ring;
};

// The ring lies where the delay memory of other types does.
static_assert(sizeof(GFSmallVocoderState) <= kGFFxDelayMemoryOffset);

// What the two vocoder families share about parameters 20..24 (modulator
// bus and sensitivity, carrier bus and sensitivity, sibilance): the bus
// display and the sibilance level, which modulation slot 1 moves. The slot
// is named after the plug-in's vocoder group label.
void GFFxFormatBus(int v, char* out);  // "A".."D"
// Target of the sibilance level for a step 0..10 and modulation slot 1.
float GFFxSibilanceTarget(int step, const GFFxCommonState& c);

class CGFFxSmallVocoder : public CGFFxTableEffect<CGFFxSmallVocoder> {
 public:
  enum { kOwnCount = 5 };

  void Reset() override;
  void Activate() override;

  GFSmallVocoderState* State() const { return state_; }

  template <class Form, bool Adding>
  void Render(float** in, float** out, int frames, int pair);

 protected:
  // A type's constructor: its four bands.
  CGFFxSmallVocoder(GFFxWorkBlock* block, int queueCapacity, const GFFxVocoderBands& bands);
  void ApplyOwn(int index, int v, int time) override;
  void AfterCommon(int index, int time) override;
  void DisplayOwn(int index, int v, char* out) override;

 private:
  void PlaceState() override;
  void LoadTypeDefaults() override;
  void UpdateSibilance(int time);
  const GFFxVocoderBands& bands_;
  GFSmallVocoderState* state_ = nullptr;
  int sibilance_ = 0;
};

class CGFFxSmallVocoder1 final : public CGFFxSmallVocoder {
 public:
  CGFFxSmallVocoder1(GFFxWorkBlock* block, int queueCapacity)
      : CGFFxSmallVocoder(block, queueCapacity, GFFxSmallVocoderBands[0])
  {
  }
};
class CGFFxSmallVocoder2 final : public CGFFxSmallVocoder {
 public:
  CGFFxSmallVocoder2(GFFxWorkBlock* block, int queueCapacity)
      : CGFFxSmallVocoder(block, queueCapacity, GFFxSmallVocoderBands[1])
  {
  }
};
class CGFFxSmallVocoder3 final : public CGFFxSmallVocoder {
 public:
  CGFFxSmallVocoder3(GFFxWorkBlock* block, int queueCapacity)
      : CGFFxSmallVocoder(block, queueCapacity, GFFxSmallVocoderBands[2])
  {
  }
};
class CGFFxSmallVocoder4 final : public CGFFxSmallVocoder {
 public:
  CGFFxSmallVocoder4(GFFxWorkBlock* block, int queueCapacity)
      : CGFFxSmallVocoder(block, queueCapacity, GFFxSmallVocoderBands[3])
  {
  }
};
