#include "glideformer/fx/GFFxTypes.h"

#include "glideformer/fx/GFFxDelayDistortion.h"
#include "glideformer/fx/GFFxDelayPhaser.h"
#include "glideformer/fx/GFFxDelayRotarySpeaker.h"
#include "glideformer/fx/GFFxDistortionFilterEq.h"
#include "glideformer/fx/GFFxExciterEq.h"
#include "glideformer/fx/GFFxModPitchShiftDelay.h"
#include "glideformer/fx/GFFxNoEffect.h"
#include "glideformer/fx/GFFxRotarySpeaker.h"
#include "glideformer/fx/GFFxSmallVocoder.h"
#include "glideformer/fx/GFFxSteVocDly.h"
#include "glideformer/fx/GFFxStereoComp.h"
#include "glideformer/fx/GFFxStereoModPanEq.h"
#include "glideformer/fx/GFFxStereoParametricEq.h"
#include "glideformer/fx/GFFxStereoPhaser.h"
#include "glideformer/fx/GFFxStereoPitchShifter.h"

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
    {"Distortion", &Make<CGFFxDistortionFilterEq1>},
    {"Overdrive", &Make<CGFFxDistortionFilterEq2>},
    {"Stereo phaser 1", &Make<CGFFxStereoPhaser1>},
    {"Stereo phaser 2", &Make<CGFFxStereoPhaser2>},
    {"Stereo rotary speaker", &Make<CGFFxRotarySpeaker>},
    {"Stereo mod", &Make<CGFFxStereoModPanEq1>},
    {"Quadrature mod", &Make<CGFFxStereoModPanEq2>},
    {"Stereo parametric equalizer", &Make<CGFFxStereoParametricEq>},
    {"Chorus - stereo delay", nullptr},
    {"Flanger - stereo delay", nullptr},
    {"Delay/hall", nullptr},
    {"Delay/room", nullptr},
    {"Delay/chorus", nullptr},
    {"Delay/flanger", nullptr},
    {"Delay/distortion", &Make<CGFFxDelayDistortion1>},
    {"Delay/overdrive", &Make<CGFFxDelayDistortion2>},
    {"Delay/phaser", &Make<CGFFxDelayPhaser>},
    {"Delay/rotary", &Make<CGFFxDelayRotarySpeaker>},
    {"PitchShifter", &Make<CGFFxStereoPitchShifter>},
    {"Modulatable pitch shifter", &Make<CGFFxModPitchShiftDelay>},
    {"Stereo Compressor/Limiter", &Make<CGFFxStereoComp>},
    {"Small vocoder 1", &Make<CGFFxSmallVocoder1>},
    {"Small vocoder 2", &Make<CGFFxSmallVocoder2>},
    {"Small vocoder 3", &Make<CGFFxSmallVocoder3>},
    {"Small vocoder 4", &Make<CGFFxSmallVocoder4>},
    {"Stereo vocoder - delay 1", &Make<CGFFxSteVocDly1>},
    {"Stereo vocoder - delay 2", &Make<CGFFxSteVocDly2>},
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
