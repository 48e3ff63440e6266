#pragma once
// "Small vocoder 1".."4": a four-band channel vocoder. The modulator and the
// carrier come from two of the voice buses A..D (positions 0..3 of the
// channel array); the modulator's band envelopes set the levels of the same
// bands of the carrier, and the summed result goes to both outputs, with a
// sibilance path that brings in the delayed, pre-filtered modulator. The
// effect's own pair is only the dry signal. The four types differ in their
// band frequencies.
//
// The band bank runs four bands in the four lanes of one vector.
#include "glideformer/fx/GFFxVocoderParts.h"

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

class CGFFxSmallVocoder : public CGFFxVocoderBase<CGFFxSmallVocoder, GFSmallVocoderState> {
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

 private:
  void PlaceState() override;
  GFFxVocoderBankWords Bank() const;
  const GFFxVocoderBands& bands_;
  GFSmallVocoderState* state_ = nullptr;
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
