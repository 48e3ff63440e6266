#pragma once
// Working state of the six-voice engine.
#include "corvane/engine/CorvaneEngine.h"

struct CzEngineState {
  float sampleRate = 44100.0f;
  CzEngineBuild build = CzEngineBuild::Scalar;
  uint32_t randomState = 1;
};
