#pragma once
// Converts the synthesizer's fixed 31,250 Hz, 32-frame, four-channel output to
// whatever rate and block length the host runs at: every new core sample goes
// through a soft saturation, then a 24-tap polyphase windowed-sinc filter
// (16 phases, linear interpolation between neighbouring phases) resamples it.
#include <cstdint>

#include "platform/vst2/vst2.h"

// How the converter drives the core; the VST object forwards each to the core.
class CGFResamplerTarget {
 public:
  virtual ~CGFResamplerTarget() = default;
  virtual void process(float** inputs, float** outputs, VstInt32 frames) = 0;
  virtual void processReplacing(float** inputs, float** outputs, VstInt32 frames) = 0;
  virtual VstInt32 processEvents(VstEvents* events) = 0;
  virtual void setSampleRate(float rate) = 0;
  virtual void setBlockSize(VstInt32 frames) = 0;
};

class CGFResampler {
 public:
  static constexpr float kCoreRate = 31250.0f;
  static constexpr int kCoreBlock = 32;
  static constexpr int kChannels = 4;
  static constexpr int kTaps = 24;
  static constexpr int kPhases = 16;
  static constexpr int kBufferFrames = 146496;
  static constexpr int kHistory = 56;
  static constexpr int kMaxEvents = 1024;  // per forwarded batch
  // The converter works ahead of the host: when a host block starts, up to
  // this many core frames past the start of its input buffers are rendered
  // already (the filter's span and one core block). Each event goes to the
  // core at the core frame its host frame is read at (the read position plus
  // its frame scaled by the ratio), this many frames later, counted from the
  // core's next block: so it can always take effect at its own core frame,
  // and every event is delayed alike (about 1.5 ms at any host rate,
  // whatever the block lengths).
  static constexpr int kEventLead = kTaps + kCoreBlock + 1;
  // Where the filter's centre lies behind the read position, in core frames
  // (its two halves are centred 1/16 frame apart): the output at read
  // position p sounds the input at p + kFilterCentre.
  static constexpr double kFilterCentre = 11.0 + 1.0 / 32.0;

  // Which arithmetic the hot loops use; all give the same results up to rounding.
  enum class Kernel { Scalar, Sse, SseShuffle };

  explicit CGFResampler(CGFResamplerTarget* target);
  virtual ~CGFResampler();
  CGFResampler(const CGFResampler&) = delete;
  CGFResampler& operator=(const CGFResampler&) = delete;

  bool IsValid() const { return state_ != nullptr; }

  virtual void process(float** inputs, float** outputs, VstInt32 frames);
  virtual void processReplacing(float** inputs, float** outputs, VstInt32 frames);
  virtual VstInt32 processEvents(VstEvents* events);
  virtual void setSampleRate(float rate);
  virtual void setBlockSize(VstInt32 frames);
  float GetSampleRate() const;
  VstInt32 GetBlockSize() const;
  void SetChannelCount(int n);
  int GetChannelCount() const;

  // Test and benchmark hooks.
  void SetKernel(Kernel k) { kernel_ = k; }
  Kernel GetKernel() const { return kernel_; }
  float GetRatio() const;
  int GetNeeded() const;
  int GetFilled() const;
  double GetPhase() const;
  static float Saturate(float x);
  static void SaturateBlock(float* block);  // Saturate() over kCoreBlock samples in place
  const float* CoefficientRow(int j) const;

 private:
  struct State;
  void Convert(float** outputs, int frames, bool add);
  void Restart();
  int NeededFor(int frames) const;
  int MaxChunk() const;

  State* state_ = nullptr;
  Kernel kernel_ = Kernel::Scalar;
  CGFResamplerTarget* target_;
};
