#pragma once
// The mixer modules of the rack's fixed chain. One class serves all three
// libraries; the model chosen at construction fixes channels, parameters and
// constants:
//   Faderbank1 'QZM1': channels A and B (4 in) -> send 1, send 2, main (6 out)
//   Faderbank2 'QZM2': a return strip plus a bus passed on to its send (4 in, 4 out)
//   Faderbank3 'QZM3': main of 2, a return strip, main of 1 -> master (6 in, 2 out)
//
// Threads: parameters, texts and meters may be touched from any thread while
// the audio thread processes. Every value the two sides share is one atomic
// 32-bit field; the audio loop picks the targets up at the start of a block
// and never waits. Nothing on the audio path allocates.
#include <atomic>
#include <cstdint>

#include "faderbank/FaderbankMeters.h"
#include "platform/vst2/audioeffectx.h"

enum class FaderbankModel : uint8_t { kFaderbank1 = 1, kFaderbank2 = 2, kFaderbank3 = 3 };

enum class FaderbankParamKind : uint8_t { kMute, kFader, kPan, kPrePost, kSend };

inline constexpr int kFaderbankMaxParams = 14;
inline constexpr int kFaderbankMaxInputs = 6;
inline constexpr int kFaderbankMaxOutputs = 6;
inline constexpr int kFaderbankProgramNameMax = 24;

class FaderbankEffect : public AudioEffectX, public FaderbankMeter {
 public:
  FaderbankEffect(audioMasterCallback master, FaderbankModel model);
  ~FaderbankEffect() override = default;

  // The entry of each library: asks the host for its VST version (0 means no
  // effect) and creates the module. Null when the module cannot be created.
  static AEffect* Create(audioMasterCallback master, FaderbankModel model);

  FaderbankModel model() const { return model_; }

  // Parameters; an index the module does not have is ignored (reads 0, empty texts).
  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void getParameterName(VstInt32 index, char* text) override;
  void getParameterLabel(VstInt32 index, char* text) override;
  void getParameterDisplay(VstInt32 index, char* text) override;

  // The single program.
  void setProgramName(char* name) override;
  void getProgramName(char* name) override;

  void setSampleRate(float rate) override;
  void setBlockSizeAndSampleRate(VstInt32 size, float rate) override;
  void process(float** inputs, float** outputs, VstInt32 frames) override;
  void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;

  VstInt32 getVendorVersion() override { return 0x01000000; }
  VstInt32 getVstVersion() override { return 2100; }

  float GetPeak(int index) override;

 private:
  template <bool kAdding>
  void Run(float** inputs, float** outputs, VstInt32 frames);
  template <bool kAdding>
  void Run1(float** in, float** out, int n, float* peaks);
  template <bool kAdding>
  void Run2(float** in, float** out, int n, float* peaks);
  template <bool kAdding>
  void Run3(float** in, float** out, int n, float* peaks);

  struct Smoother;
  void Load(Smoother& s, int index, float k) const;
  void LoadRight(Smoother& s, int index, float k) const;
  bool ValidParam(VstInt32 index) const { return index >= 0 && index < paramCount_; }
  void StoreSmoothing(float rate);
  void SetLevel(VstInt32 index, float value, bool send);
  void SetPan(VstInt32 index, float value);
  int PanIndex(float value) const;

  // One gain as the audio loop moves it: a block's target and coefficient,
  // and the current value.
  struct Smoother {
    float a = 0.0f;  // (1 - k) x target
    float k = 0.0f;
    float v = 0.0f;
    float Step() { return v = a + k * v; }
  };

  FaderbankModel model_;
  int paramCount_;
  int meterCount_;
  float floor_;  // the gain that stands for "off"

  // Shared with other threads.
  std::atomic<float> target_[kFaderbankMaxParams];     // gain or switch value (a pan's left gain)
  std::atomic<float> targetRight_[kFaderbankMaxParams];  // a pan's right gain
  std::atomic<float> value_[kFaderbankMaxParams];      // continuous parameters: the value as set
  std::atomic<float> kFast_{0.0f};  // mutes, pans, pre/post switches
  std::atomic<float> kSlow_{0.0f};  // faders and sends
  std::atomic<float> peak_[kFaderbankMaxMeters];
  std::atomic<bool> read_[kFaderbankMaxMeters];
  char programName_[kFaderbankProgramNameMax + 1] = {};

  // Audio thread only.
  float current_[kFaderbankMaxParams] = {};
  float currentRight_[kFaderbankMaxParams] = {};

  static_assert(std::atomic<float>::is_always_lock_free, "the audio loop must never wait");
};
