#include "glideformer/fx/GFFxTypes.h"

#include "glideformer/fx/GFFxChorusDelayEq.h"
#include "glideformer/fx/GFFxChorusEq.h"
#include "glideformer/fx/GFFxDelayDistortion.h"
#include "glideformer/fx/GFFxDelayPhaser.h"
#include "glideformer/fx/GFFxDelayReverb.h"
#include "glideformer/fx/GFFxDelayRotarySpeaker.h"
#include "glideformer/fx/GFFxDistortionFilterEq.h"
#include "glideformer/fx/GFFxEarlyRef.h"
#include "glideformer/fx/GFFxExciterEq.h"
#include "glideformer/fx/GFFxFlangerEq.h"
#include "glideformer/fx/GFFxGateRev.h"
#include "glideformer/fx/GFFxHarmonicChorus.h"
#include "glideformer/fx/GFFxModPitchShiftDelay.h"
#include "glideformer/fx/GFFxMultiTapDelay.h"
#include "glideformer/fx/GFFxNoEffect.h"
#include "glideformer/fx/GFFxReverbEq.h"
#include "glideformer/fx/GFFxRotarySpeaker.h"
#include "glideformer/fx/GFFxSmallVocoder.h"
#include "glideformer/fx/GFFxStDelay.h"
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
    {"Distortion", &Make<CGFFxDistortionFilterEq1>},
    {"Overdrive", &Make<CGFFxDistortionFilterEq2>},
    {"Stereo phaser 1", &Make<CGFFxStereoPhaser1>},
    {"Stereo phaser 2", &Make<CGFFxStereoPhaser2>},
    {"Stereo rotary speaker", &Make<CGFFxRotarySpeaker>},
    {"Stereo mod", &Make<CGFFxStereoModPanEq1>},
    {"Quadrature mod", &Make<CGFFxStereoModPanEq2>},
    {"Stereo parametric equalizer", &Make<CGFFxStereoParametricEq>},
    {"Chorus - stereo delay", &Make<CGFFxChorusDelayEq1>},
    {"Flanger - stereo delay", &Make<CGFFxChorusDelayEq2>},
    {"Delay/hall", &Make<CGFFxDelayReverb1>},
    {"Delay/room", &Make<CGFFxDelayReverb2>},
    {"Delay/chorus", &Make<CGFFxDelayChorus1>},
    {"Delay/flanger", &Make<CGFFxDelayChorus2>},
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
