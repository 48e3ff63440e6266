#pragma once
// "No Effect": passes its input pair to its output pair. Both slots start
// with it, and it stands in for types a slot cannot hold.
#include "glideformer/fx/GFFxAlgorithm.h"

class CGFFxNoEffect : public CGFFxAlgorithmImpl<CGFFxNoEffect> {
 public:
  CGFFxNoEffect(GFFxWorkBlock* block, int queueCapacity) : CGFFxAlgorithmImpl(block, queueCapacity) {}

  // Dry/Wet and the modulation slots are kept like in every effect but never
  // read, and the wet level never moves: the instance is always silent, so a
  // new type selected over it becomes active after one block.
  template <class Form, bool Adding>
  void Render(float** in, float** out, int frames, int pair)
  {
    float* inL = in[pair];
    float* inR = in[pair + 1];
    float* outL = out[pair];
    float* outR = out[pair + 1];
    for (int i = 0; i < frames; ++i) {
      QueueRun(i);
      const float l = GFFxBias<Form>(GFFxFlushInput<Form>(inL + i));
      const float r = GFFxBias<Form>(GFFxFlushInput<Form>(inR + i));
      GFFxStore<Adding>(outL + i, l);
      GFFxStore<Adding>(outR + i, r);
    }
  }
};
