#pragma once
// What the two vocoder families share: four-lane arithmetic for their band
// banks, the band data, the front end that selects and pre-filters
// modulator and carrier, a bank of four bands as a block runs it, and the
// handling of parameters 20..24 (modulator bus and sensitivity, carrier bus
// and sensitivity, sibilance).
#include <cstring>
#include <initializer_list>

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

// Where a state keeps one bank of four bands: its coefficients and its
// memories, four floats each.
struct GFFxVocoderBankWords {
  float *weight, *modGain, *carGain, *a1, *a2, *envScale;
  float *modY1, *modY2, *carY1, *carY2, *env;

  // The coefficients of `bands` with the band weights `weight`; modulator
  // and carrier take the same input gains.
  void Install(const GFFxVocoderBands& bands, const float weights[4]) const
  {
    for (int k = 0; k < 4; ++k) {
      weight[k] = weights[k];
      carGain[k] = modGain[k] = bands.gain[k];
      a1[k] = bands.a1[k];
      a2[k] = bands.a2[k];
      envScale[k] = kGFFxEnvelopeScale;
    }
  }
  void ClearMemories() const
  {
    for (float* m : {modY1, modY2, carY1, carY2, env}) std::memset(m, 0, 4 * sizeof(float));
  }
};

// One bank as a block runs it: the coefficients stay put during a block
// (timed changes touch only masks, sensitivities and levels), so they and
// the band memories live in registers and the memories go back at the end.
struct GFFxVocoderBank {
  GFFxLanes weight, modGain, carGain, a1, a2, envScale;
  GFFxLanes m1, m2, c1, c2, env;

  explicit GFFxVocoderBank(const GFFxVocoderBankWords& w)
      : weight(GFFxLoadLanes(w.weight)),
        modGain(GFFxLoadLanes(w.modGain)),
        carGain(GFFxLoadLanes(w.carGain)),
        a1(GFFxLoadLanes(w.a1)),
        a2(GFFxLoadLanes(w.a2)),
        envScale(GFFxLoadLanes(w.envScale)),
        m1(GFFxLoadLanes(w.modY1)),
        m2(GFFxLoadLanes(w.modY2)),
        c1(GFFxLoadLanes(w.carY1)),
        c2(GFFxLoadLanes(w.carY2)),
        env(GFFxLoadLanes(w.env))
  {
  }
  void Store(const GFFxVocoderBankWords& w) const
  {
    GFFxStoreLanes(w.modY1, m1);
    GFFxStoreLanes(w.modY2, m2);
    GFFxStoreLanes(w.carY1, c1);
    GFFxStoreLanes(w.carY2, c2);
    GFFxStoreLanes(w.env, env);
  }
  // The modulator's four bands and their envelopes, one frame.
  template <class Form>
  void Modulator(float mod, GFFxLanes envDecay)
  {
    const GFFxLanes y = GFFxBiasLanes<Form>(modGain * mod + a2 * m2 + a1 * m1);
    m2 = m1;
    m1 = y;
    env = GFFxBiasLanes<Form>(GFFxLaneAbs(envScale * y) + env * envDecay);
  }
  // The carrier's four bands, one frame, weighted by the envelopes and summed.
  template <class Form>
  float Carrier(float car)
  {
    const GFFxLanes y = GFFxBiasLanes<Form>(carGain * car + a2 * c2 + a1 * c1);
    c2 = c1;
    c1 = y;
    return GFFxLaneSum(y * (env * weight));
  }
};

// The bus display, and the sibilance level, which modulation slot 1 moves
// (the slot is named after the plug-in's vocoder group label).
void GFFxFormatBus(int v, char* out);  // "A".."D"
// Target of the sibilance level for a step 0..10 and modulation slot 1.
float GFFxSibilanceTarget(int step, const GFFxCommonState& c);

// Parameters 20..24 of both vocoder families on a state with modMask,
// carMask and sens words: the bus masks, the sensitivities and the
// sibilance level, which modulation slot 1 moves.
template <class Derived, class State>
class CGFFxVocoderBase : public CGFFxTableEffect<Derived> {
 protected:
  using CGFFxTableEffect<Derived>::CGFFxTableEffect;
  enum { kModBus = kGFFxParamFirstOwn, kModSens, kCarBus, kCarSens, kSibilance, kFirstOfFamily };

  // Parameter `index` at step v if it is one of 20..24; false otherwise.
  bool ApplyInput(State& s, int index, int v, int time)
  {
    switch (index) {
      case kModBus:
      case kCarBus: {
        int32_t* mask = index == kModBus ? s.modMask : s.carMask;
        for (int b = 0; b < 4; ++b) this->QueuePushInt(time, &mask[b], b == v ? -1 : 0);
        return true;
      }
      case kModSens:
      case kCarSens:
        this->QueuePushFloat(time, &s.sens[index == kModSens ? 0 : 1], GFFxLimitGain(static_cast<float>(v) * 0.01f));
        return true;
      case kSibilance:
        sibilance_ = v;
        UpdateSibilance(time);
        return true;
      default: return false;
    }
  }
  void ApplyOwn(int index, int v, int time) override { ApplyInput(*static_cast<Derived*>(this)->State(), index, v, time); }
  void AfterCommon(int index, int time) override
  {
    if (GFFxIsSlotIndex(index, 1)) UpdateSibilance(time);
  }
  void DisplayOwn(int index, int v, char* out) override
  {
    if (index == kModBus || index == kCarBus)
      GFFxFormatBus(v, out);
    else
      GFFxFormatInt(v, out);
  }
  void LoadTypeDefaults() override { sibilance_ = this->DefaultStep(kSibilance); }

 private:
  void UpdateSibilance(int time) { this->SetLevelTarget(1, GFFxSibilanceTarget(sibilance_, this->Common()), time); }
  int sibilance_ = 0;
};
