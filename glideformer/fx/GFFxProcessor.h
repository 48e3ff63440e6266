#pragma once
// The synthesizer's effect section: four mono buses A..D in, two effect slots
// (FX1, FX2) in parallel or in series, four outputs out (main pair 0/1,
// second pair 2/3). Every slot holds one instance of every effect type, made
// when the processor is created; switching a type fades the old instance out
// and activates the new one on the same work block, so nothing is allocated
// while sound runs.
#include <cstdint>

#include "glideformer/fx/GFFxAlgorithm.h"
#include "glideformer/fx/GFFxTables.h"
#include "glideformer/fx/GFFxTypes.h"

// Own parameters of the processor, 0..15.
enum GFFxProcParam : int {
  kGFFxProcFx1Select = 0,
  kGFFxProcFx2Select = 1,
  kGFFxProcRouting = 2,
  kGFFxProcProcessType = 3,
  kGFFxProcMix3Level = 4,
  kGFFxProcMix3Src = 5,
  kGFFxProcMix3Amt = 6,
  kGFFxProcMix3Val = 7,
  kGFFxProcMix4Level = 8,
  kGFFxProcMix4Src = 9,
  kGFFxProcMix4Amt = 10,
  kGFFxProcMix4Val = 11,
  kGFFxProcFootswitch = 12,
  kGFFxProcOwnCount = 16,
};

// Flat parameter numbering: 0..15 own, 16..47 FX1's 0..31, 48..79 FX2's.
constexpr int kGFFxProcFlatCount = 80;
constexpr int kGFFxRoutingParallel = 0;
constexpr int kGFFxRoutingSeries = 1;
constexpr int kGFFxTargetFx1 = 0;
constexpr int kGFFxTargetFx2 = 1;
constexpr int kGFFxTargetProcessor = 2;
// Longest chunk processed at once; longer blocks are cut into such chunks.
constexpr int kGFFxBusFrames = 65536;

// Gains and buses. Each gain is a smoother (current, coefficient,
// increment), four of a kind side by side.
struct alignas(16) GFFxProcState {
  float inGain[4];   // A, B, C, D
  float inCoef[4];
  float inInc[4];
  float mixGain[4];  // Mix3 a, Mix3 b, Mix4 a, Mix4 b
  float mixCoef[4];
  float mixInc[4];
  float bias[4];
  float clipHi[4];
  float clipLo[4];
  float outGain;
  float outCoef;
  float outInc;
  float pad;
  float* busPtr[4];  // the channel array the effects receive: A, B, C, D
  alignas(16) float bus[4][kGFFxBusFrames];
  // Parallel: FX2's output pair, mixed from here into both output pairs, so
  // whatever the host left in outputs 2/3 never reaches the main pair.
  // Series: each frame's direct Mix3/Mix4 gains (a3, a4).
  alignas(16) float scratch[2][kGFFxBusFrames];
};

class CGFFxProcessor {
 public:
  CGFFxProcessor();
  ~CGFFxProcessor();
  CGFFxProcessor(const CGFFxProcessor&) = delete;
  CGFFxProcessor& operator=(const CGFFxProcessor&) = delete;

  // Builds the state, both work blocks and every instance of both slots.
  // False (traced, everything released) when memory is short or when called
  // twice; the processor then stays unusable: processing writes silence.
  bool Create();
  bool IsCreated() const { return created_; }

  bool GetEffectName(char* out);
  bool GetVendorString(char* out);
  int GetVendorVersion();
  void SetName(const char* text);
  void GetName(char* out);

  void SetParameter(int index, float x);
  float GetParameter(int index);
  void GetParameterLabel(int index, char* out);
  void GetParameterDisplay(int index, char* out);
  void GetParameterName(int index, char* out);

  void SetModSourceValue(int source, float value, int time);
  void SetTargetParameterValue(int target, int index, int value, int time);
  int GetTargetParameterValue(int target, int index);
  void Reset();
  void SetMasterLevel(float level, int time);
  float GetMasterLevel() const { return masterLevel_; }

  // inputs: buses A..D of the voice engine, only read; outputs: four
  // channels. Process adds into the outputs, ProcessReplacing writes them.
  void Process(const float* const* inputs, float** outputs, int frames);
  void ProcessReplacing(const float* const* inputs, float** outputs, int frames);

  // Inspection, for the synthesizer's pages and for tests.
  int ActiveRouting() const { return activeRouting_; }
  int RequestedRouting() const { return requestedRouting_; }
  // A routing value was sent and both slots are still fading toward it.
  bool RoutingSwitchPending() const { return routingSwitching_; }
  int SelectedType(int slot) const { return (slot == 0 || slot == 1) ? selected_[slot] : 0; }
  CGFFxAlgorithm* ActiveEffect(int slot) const { return (slot == 0 || slot == 1) ? active_[slot] : nullptr; }
  // The instance a slot runs for a type (No Effect for types not built yet).
  CGFFxAlgorithm* Instance(int slot, int type) const;
  const GFFxProcState* State() const { return state_; }
  GFFxForm Form() const { return form_; }
  // Tests run every form on any machine.
  void ForceForm(GFFxForm form) { form_ = form; }

 private:
  struct Mix {
    int level = 0;
    int source = 0;
    float amountScale = 0.0f;
    float modValue = 0.0f;
  };

  void CreateEffects();  // throws a message text
  void DestroyEffects();
  void SetEffectParameter(int slot, int index, float x, int time);
  void ActivateSlot(int slot);
  void CompleteRoutingSwitch();
  void UpdateMix(int m, int time);
  void MuteSlotInputs(int slot, float level);
  void ZeroMixGains();
  void ZeroInputGains();
  void QueuePush(int time, float* word, float value) { queue_.PushFloat(time, word, value); }
  bool InputsQuiet() const;
  int SlotPair(int slot) const;
  void EndBlock();
  int OwnValue(int index) const;

  template <bool Adding>
  void Dispatch(const float* const* inputs, float** outputs, int frames);
  template <class Form, bool Adding>
  void Run(const float* const* inputs, float** outputs, int frames);
  // Smooths the four input gains per frame and fills the buses with the
  // gain-scaled inputs.
  void FillBuses(const float* const* inputs, int offset, int frames);
  template <class Form, bool Adding>
  void RunParallel(const float* const* inputs, float** outputs, int offset, int frames);
  template <class Form, bool Adding>
  void RunSeries(const float* const* inputs, float** outputs, int offset, int frames);

  char name_[32] = {};
  float own_[kGFFxProcOwnCount] = {};
  int processType_ = 0;
  int activeRouting_ = kGFFxRoutingSeries;
  int requestedRouting_ = kGFFxRoutingSeries;
  // Set by every routing send, also one that repeats the active routing:
  // both slots fade out and come back through CompleteRoutingSwitch.
  bool routingSwitching_ = false;
  int selected_[2] = {0, 0};
  float masterLevel_ = 1.0f;
  Mix mix_[2];
  CGFFxAlgorithm* active_[2] = {nullptr, nullptr};
  CGFFxAlgorithm* instances_[2][kGFFxTypeCount] = {};
  CGFFxAlgorithm* fallback_[2] = {nullptr, nullptr};
  GFFxWorkBlock* blocks_[2] = {nullptr, nullptr};
  float stored_[2][kGFFxParamCount] = {};
  float sources_[kGFFxSourceCount] = {};
  CGFFxChangeQueue queue_;
  GFFxProcState* state_ = nullptr;
  uint32_t cpuFeatures_ = 0;
  GFFxForm form_ = GFFxForm::X87;
  bool created_ = false;
};
