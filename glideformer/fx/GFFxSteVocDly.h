#pragma once
// "Stereo vocoder - delay 1"/"2": an eight-band vocoder in two groups of
// four interleaved bands, group A to the right and group B to the left with
// an adjustable crosstalk ("Stereo Width"), followed by a ping-pong stereo
// delay. Modulator and carrier come from the voice buses as in the small
// vocoder; the pair is only the dry signal. These types take both effect
// slots' worth of the section and exist in the first slot only.
#include "glideformer/fx/GFFxSmallVocoder.h"

struct alignas(16) GFSteVocDlyState {
  float weightA[4], weightB[4];
  int32_t modMask[4];   // A..D
  int32_t carMask[4];
  float sens[4];        // modulator, carrier, unused, unused
  float pre[4];         // modulator now, carrier now, modulator n-2, carrier n-2
  float carGainA[4], carGainB[4];
  float a2A[4], a2B[4];
  float a1A[4], a1B[4];
  float modGainA[4], modGainB[4];
  float envScaleA[4], envScaleB[4];
  float envDecay[4];    // shared by both groups
  float preMem[4];      // modulator n-1, carrier n-1, modulator n-2, carrier n-2
  float modY1A[4], modY2A[4], modY1B[4], modY2B[4];
  float carY1A[4], carY2A[4], carY1B[4], carY2B[4];
  float envA[4], envB[4];
  float prevSum[4];     // previous band sums vA, vB
  float width[4];       // crosstalk, left and right
  float feedback[4];    // left and right
  float delayLevel[4];  // left and right
  uint32_t pos;         // counts down one per frame; ring and delay line
  int32_t delay;        // delay time in frames
  GFFxVocoderRingEntry* ring;
  float* line;          // 32768 stereo frames
};

constexpr int kGFSteVocDlyFrames = 32768;
// Ring at word 308 of the work block, the delay line right behind it.
constexpr size_t kGFSteVocDlyRingOffset = (308 - 108) * 4;
constexpr size_t kGFSteVocDlyLineOffset = kGFSteVocDlyRingOffset + sizeof(GFFxVocoderRingEntry) * kGFFxVocoderRingSize;
static_assert(sizeof(GFSteVocDlyState) <= kGFSteVocDlyRingOffset);

class CGFFxSteVocDly : public CGFFxVocoderBase<CGFFxSteVocDly, GFSteVocDlyState> {
 public:
  enum { kOwnCount = 9 };

  void Reset() override;
  void Activate() override;

  GFSteVocDlyState* State() const { return state_; }

  template <class Form, bool Adding>
  void Render(float** in, float** out, int frames, int pair);

 protected:
  // A type's constructor: the bands of its two groups.
  CGFFxSteVocDly(GFFxWorkBlock* block, int queueCapacity, const GFFxVocoderBands& groupA,
                 const GFFxVocoderBands& groupB);
  void ApplyOwn(int index, int v, int time) override;

 private:
  void PlaceState() override;
  GFFxVocoderBankWords BankA() const;
  GFFxVocoderBankWords BankB() const;
  const GFFxVocoderBands& groupA_;
  const GFFxVocoderBands& groupB_;
  GFSteVocDlyState* state_ = nullptr;
};

// Group A from "Small vocoder 1", group B from "Small vocoder 2".
class CGFFxSteVocDly1 final : public CGFFxSteVocDly {
 public:
  CGFFxSteVocDly1(GFFxWorkBlock* block, int queueCapacity)
      : CGFFxSteVocDly(block, queueCapacity, GFFxSmallVocoderBands[0], GFFxSmallVocoderBands[1])
  {
  }
};
// Group A from "Small vocoder 3", group B from "Small vocoder 4".
class CGFFxSteVocDly2 final : public CGFFxSteVocDly {
 public:
  CGFFxSteVocDly2(GFFxWorkBlock* block, int queueCapacity)
      : CGFFxSteVocDly(block, queueCapacity, GFFxSmallVocoderBands[2], GFFxSmallVocoderBands[3])
  {
  }
};
