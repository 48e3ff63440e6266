#pragma once
// Helpers shared by the effect-section tests: deterministic noise, a
// processor rig, stand-alone instances of the effect types, parameters by
// integer value, runs of whole signals through an instance, and the checks
// of a type's page texts and defaults. Measurements of what comes out are in
// GfFxSignalUtil.h.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "glideformer/fx/GFFxAlgorithm.h"
#include "glideformer/fx/GFFxProcessor.h"
#include "glideformer/fx/GFFxTypes.h"

// Deterministic noise in [-amplitude, amplitude].
class GfFxNoise {
 public:
  explicit GfFxNoise(uint32_t seed = 12345u) : state_(seed) {}
  float Next(float amplitude)
  {
    state_ = state_ * 1664525u + 1013904223u;
    return amplitude * (static_cast<float>(state_ >> 8) / 8388608.0f - 1.0f);
  }

 private:
  uint32_t state_;
};

// Brings a stand-alone instance to the state the processor gives it at
// activation: its block attached, reset, activated, every parameter at its
// default.
void GfFxActivateWithDefaults(CGFFxAlgorithm* fx);

// A created processor with four input and four output channels.
struct GfFxRig {
  static constexpr int kMax = 4096;
  CGFFxProcessor fx;
  std::vector<float> in[4];
  std::vector<float> out[4];
  float* inP[4];
  float* outP[4];
  bool created = false;

  GfFxRig();
  void Fill(float a, float b, float c, float d, int frames = kMax);
  void Block(int frames = 32, bool adding = false);
  // Runs 32-frame blocks of the current inputs until the smoothers settle.
  void Settle(int blocks = 160);
  // Runs blocks until pred() holds or `limit` blocks passed; the count.
  template <class Pred>
  int BlocksUntil(Pred pred, int limit = 1000)
  {
    for (int n = 1; n <= limit; ++n) {
      Block();
      if (pred()) return n;
    }
    return -1;
  }
};

// Frames a smoother starting at `level` takes to reach 0.01 or less when its
// target is 0, computed the way the loops do under `form`.
int GfFxFramesToQuiet(float level, GFFxForm form);
PlatFpMode GfFxModeOf(GFFxForm form);

// Names the forms in parameterised test names.
std::string GfFxFormName(const ::testing::TestParamInfo<GFFxForm>& info);

// ---------------------------------------------------------------------------
// Stand-alone instances, for measuring one algorithm.

// The effects' own operator delete serves the default deleter.
template <class T = CGFFxAlgorithm>
using GfFxPtr = std::unique_ptr<T>;

// The instance of `type` for effect slot `slot` on a work block of its own
// (with a change queue of `capacity`), activated with every parameter at its
// default; null if the type cannot be created.
GfFxPtr<> GfFxMake(int type, int slot = 0, int capacity = kGFFxQueueCapacity);
// The same seen as its algorithm class T (the class that makes `type`).
template <class T>
GfFxPtr<T> GfFxMakeAs(int type, int slot = 0, int capacity = kGFFxQueueCapacity)
{
  return GfFxPtr<T>(static_cast<T*>(GfFxMake(type, slot, capacity).release()));
}
// The same for an algorithm class, typed.
template <class T>
GfFxPtr<T> GfFxMake()
{
  GfFxPtr<T> fx(new (std::nothrow) T(nullptr, kGFFxQueueCapacity));
  if (fx) GfFxActivateWithDefaults(fx.get());
  return fx;
}

// Sets parameter `index` to the integer `value` (at frame `time` of the next
// block), and reads it back as an integer.
void GfFxSet(CGFFxAlgorithm* fx, int index, int value, int time = 0);
int GfFxGet(CGFFxAlgorithm* fx, int index);
// Sets each {index, value} in turn, at once.
using GfFxSettings = std::vector<std::pair<int, int>>;
void GfFxApply(CGFFxAlgorithm* fx, const GfFxSettings& settings);

// Runs the pair (l, r) through the instance in place, in blocks of `block`
// frames, as the processor does (replacing form, pending changes applied at
// the end of every block).
void GfFxRun(CGFFxAlgorithm* fx, GFFxForm form, std::vector<float>& l, std::vector<float>& r, int block = 32);
// Runs `frames` frames of silence (levels settle, lines empty).
void GfFxRunSilence(CGFFxAlgorithm* fx, GFFxForm form, int frames);

// Runs `frames` frames through fx in blocks of 32 on four channels (buses
// A..D, the pair at `pair`, in place as the processor does): gen(n, ch)
// gives channel ch at frame n, called in frame order and for channels 0..3
// within a frame; the pair's outputs are appended.
template <class Gen>
void GfFxFeed4(CGFFxAlgorithm* fx, GFFxForm form, int frames, int pair, Gen gen, std::vector<float>* outL,
               std::vector<float>* outR)
{
  float buf[4][32];
  for (int done = 0; done < frames; done += 32) {
    const int n = std::min(32, frames - done);
    for (int i = 0; i < n; ++i)
      for (int c = 0; c < 4; ++c) buf[c][i] = gen(done + i, c);
    float* ch[4] = {buf[0], buf[1], buf[2], buf[3]};
    fx->Run(form, false, ch, ch, n, pair);
    for (int i = 0; i < n; ++i) {
      if (outL) outL->push_back(buf[pair][i]);
      if (outR) outR->push_back(buf[pair + 1][i]);
    }
  }
}

// The same for a stereo signal on pair 0: gen(n, &l, &r).
template <class Gen>
void GfFxFeed(CGFFxAlgorithm* fx, GFFxForm form, int frames, Gen gen, std::vector<float>* outL,
              std::vector<float>* outR)
{
  float l = 0, r = 0;
  int last = -1;
  GfFxFeed4(
      fx, form, frames, 0,
      [&](int n, int c) {
        if (n != last) {
          gen(n, &l, &r);
          last = n;
        }
        return c == 0 ? l : (c == 1 ? r : 0.0f);
      },
      outL, outR);
}

// ---------------------------------------------------------------------------
// What a type's page shows: the name and label of a parameter and the
// display of one of its values (label null: not checked).
struct GfFxText {
  int type, index, value;
  const char* name;
  const char* display;
  const char* label;
};
void GfFxExpectTexts(const std::vector<GfFxText>& texts);
// A type's default of a parameter, as an integer value; also checks that the
// common Dry/Wet defaults to 100 (these types mix by their own parameters).
struct GfFxDefault {
  int type, index, value;
};
void GfFxExpectDefaults(const std::vector<GfFxDefault>& defaults);
