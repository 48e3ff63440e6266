#include "glideformer/fx/GFFxTypes.h"

#include "glideformer/fx/GFFxDelayReverb.h"
#include "glideformer/fx/GFFxEarlyRef.h"
#include "glideformer/fx/GFFxExciterEq.h"
#include "glideformer/fx/GFFxGateRev.h"
#include "glideformer/fx/GFFxNoEffect.h"
#include "glideformer/fx/GFFxReverbEq.h"

namespace {

using CreateFn = CGFFxAlgorithm* (*)(GFFxWorkBlock*, int);

template <class T>
CGFFxAlgorithm* Make(GFFxWorkBlock* block, int queueCapacity)
{
  T* fx = new (std::nothrow) T(block, queueCapacity);
  if (fx && !fx->IsValid()) {
    delete fx;
    return nullptr;
  }
  return fx;
}

struct TypeEntry {
  const char* name;
  CreateFn create;  // null: the type's algorithm is not built yet
};

// Adding an algorithm: its class, and its creation function in its row here.
const TypeEntry kTypes[kGFFxTypeCount] = {
    {"No Effect", &Make<CGFFxNoEffect>},
    {"Small hall reverb", &Make<CGFFxReverbEq1>},
    {"Medium hall reverb", &Make<CGFFxReverbEq2>},
    {"Large hall reverb", &Make<CGFFxReverbEq3>},
    {"Small room reverb", &Make<CGFFxReverbEq4>},
    {"Large room reverb", &Make<CGFFxReverbEq5>},
    {"Live Stage", &Make<CGFFxReverbEq6>},
    {"Wet plate reverb", &Make<CGFFxReverbEq7>},
    {"Dry plate reverb", &Make<CGFFxReverbEq8>},
    {"Spring reverb", &Make<CGFFxReverbEq9>},
    {"Early reflections 1", &Make<CGFFxEarlyRef1>},
    {"Early reflections 2", &Make<CGFFxEarlyRef2>},
    {"Early reflections 3", &Make<CGFFxEarlyRef3>},
    {"Forward gated reverb", &Make<CGFFxGateRev1>},
    {"Reverse gated reverb", &Make<CGFFxGateRev2>},
    {"Stereo Delay", nullptr},
    {"Ping-pong delay", nullptr},
    {"Dual mono delay", nullptr},
    {"Multi-tap delay 1", nullptr},
    {"Multi-tap delay 2", nullptr},
    {"Multi-tap delay 3", nullptr},
    {"Stereo chorus", nullptr},
    {"Quadrature chorus", nullptr},
    {"Crossover chorus", nullptr},
    {"Stereo harmonic chorus", nullptr},
    {"Stereo flanger 1", nullptr},
    {"Stereo flanger 2", nullptr},
    {"Crossover flanger", nullptr},
    {"Stereo enhancer", &Make<CGFFxExciterEq>},
    {"Distortion", nullptr},
    {"Overdrive", nullptr},
    {"Stereo phaser 1", nullptr},
    {"Stereo phaser 2", nullptr},
    {"Stereo rotary speaker", nullptr},
    {"Stereo mod", nullptr},
    {"Quadrature mod", nullptr},
    {"Stereo parametric equalizer", nullptr},
    {"Chorus - stereo delay", nullptr},
    {"Flanger - stereo delay", nullptr},
    {"Delay/hall", &Make<CGFFxDelayReverb1>},
    {"Delay/room", &Make<CGFFxDelayReverb2>},
    {"Delay/chorus", nullptr},
    {"Delay/flanger", nullptr},
    {"Delay/distortion", nullptr},
    {"Delay/overdrive", nullptr},
    {"Delay/phaser", nullptr},
    {"Delay/rotary", nullptr},
    {"PitchShifter", nullptr},
    {"Modulatable pitch shifter", nullptr},
    {"Stereo Compressor/Limiter", nullptr},
    {"Small vocoder 1", nullptr},
    {"Small vocoder 2", nullptr},
    {"Small vocoder 3", nullptr},
    {"Small vocoder 4", nullptr},
    {"Stereo vocoder - delay 1", nullptr},
    {"Stereo vocoder - delay 2", nullptr},
};

}  // namespace

const char* GFFxTypeName(int type)
{
  if (type < 0 || type >= kGFFxTypeCount) return "";
  return kTypes[type].name;
}

bool GFFxTypeImplemented(int type)
{
  return type >= 0 && type < kGFFxTypeCount && kTypes[type].create != nullptr;
}

GFFxCreateResult GFFxCreateEffect(int type, int slot, GFFxWorkBlock* block, int queueCapacity,
                                  CGFFxAlgorithm** out)
{
  *out = nullptr;
  if (type < 0 || type >= kGFFxTypeCount) return GFFxCreateResult::NotImplemented;
  CreateFn create = kTypes[type].create;
  if (slot != 0 && (type == kGFFxTypeVocoderDelay1 || type == kGFFxTypeVocoderDelay2))
    create = &Make<CGFFxNoEffect>;
  if (!create) return GFFxCreateResult::NotImplemented;
  *out = create(block, queueCapacity);
  return *out ? GFFxCreateResult::Created : GFFxCreateResult::NoMemory;
}
