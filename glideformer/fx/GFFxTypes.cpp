#include "glideformer/fx/GFFxTypes.h"

#include "glideformer/fx/GFFxChorusDelayEq.h"
#include "glideformer/fx/GFFxChorusEq.h"
#include "glideformer/fx/GFFxExciterEq.h"
#include "glideformer/fx/GFFxFlangerEq.h"
#include "glideformer/fx/GFFxHarmonicChorus.h"
#include "glideformer/fx/GFFxMultiTapDelay.h"
#include "glideformer/fx/GFFxNoEffect.h"
#include "glideformer/fx/GFFxStDelay.h"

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
    {"Small hall reverb", nullptr},
    {"Medium hall reverb", nullptr},
    {"Large hall reverb", nullptr},
    {"Small room reverb", nullptr},
    {"Large room reverb", nullptr},
    {"Live Stage", nullptr},
    {"Wet plate reverb", nullptr},
    {"Dry plate reverb", nullptr},
    {"Spring reverb", nullptr},
    {"Early reflections 1", nullptr},
    {"Early reflections 2", nullptr},
    {"Early reflections 3", nullptr},
    {"Forward gated reverb", nullptr},
    {"Reverse gated reverb", nullptr},
    {"Stereo Delay", &Make<CGFFxStereoDelay>},
    {"Ping-pong delay", &Make<CGFFxPingPongDelay>},
    {"Dual mono delay", &Make<CGFFxDualMonoDelay>},
    {"Multi-tap delay 1", &Make<CGFFxMultiTapDelay1>},
    {"Multi-tap delay 2", &Make<CGFFxMultiTapDelay2>},
    {"Multi-tap delay 3", &Make<CGFFxMultiTapDelay3>},
    {"Stereo chorus", &Make<CGFFxChorusEq1>},
    {"Quadrature chorus", &Make<CGFFxChorusEq2>},
    {"Crossover chorus", &Make<CGFFxChorusEq3>},
    {"Stereo harmonic chorus", &Make<CGFFxHarmonicChorus>},
    {"Stereo flanger 1", &Make<CGFFxFlangerEq1>},
    {"Stereo flanger 2", &Make<CGFFxFlangerEq2>},
    {"Crossover flanger", &Make<CGFFxFlangerEq3>},
    {"Stereo enhancer", &Make<CGFFxExciterEq>},
    {"Distortion", nullptr},
    {"Overdrive", nullptr},
    {"Stereo phaser 1", nullptr},
    {"Stereo phaser 2", nullptr},
    {"Stereo rotary speaker", nullptr},
    {"Stereo mod", nullptr},
    {"Quadrature mod", nullptr},
    {"Stereo parametric equalizer", nullptr},
    {"Chorus - stereo delay", &Make<CGFFxChorusDelayEq1>},
    {"Flanger - stereo delay", &Make<CGFFxChorusDelayEq2>},
    {"Delay/hall", nullptr},
    {"Delay/room", nullptr},
    {"Delay/chorus", &Make<CGFFxDelayChorus1>},
    {"Delay/flanger", &Make<CGFFxDelayChorus2>},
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
