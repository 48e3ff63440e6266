#pragma once
// The synthesizer's two engines, the voice engine and the effect processor,
// joined to the synthesizer object: the engines answer the synthesizer's
// calls, and the voice engine reads patches and wave sequences through it.
// All of it runs under the core lock.
#include <memory>

#include "glideformer/core/GFSynthLinks.h"
#include "glideformer/fx/GFFxProcessor.h"
#include "glideformer/voice/GFVoiceEngine.h"

class CGFSynth;

class CGFEngines : public IGFVoiceLink, public IGFFxLink, public IGFVoiceHost {
 public:
  CGFEngines();
  // Engines on an effect processor that another object built and keeps:
  // a tool that plays many performances in turn, each from a voice engine
  // as new, builds the (much larger) effect section once.
  explicit CGFEngines(CGFFxProcessor* sharedFx);
  ~CGFEngines() override;
  CGFEngines(const CGFEngines&) = delete;
  CGFEngines& operator=(const CGFEngines&) = delete;

  // False when the effect section could not be built (a shared one is the
  // caller's to build).
  bool Create();
  void SetSynth(CGFSynth* synth);

  CGFVoiceEngine& Voice() { return *voice_; }
  CGFFxProcessor& Fx() { return *fx_; }

  // IGFVoiceLink
  void SetPerformanceSource(GFPerformance* const* source) override;
  void PostMidi(uint8_t status, uint8_t data1, uint8_t data2, uint32_t time) override;
  void Render(const float* input, float* const* buses, int count) override;
  void ResetFromSynth() override;
  void AllSoundOff() override;
  void SetTempo(float bpm) override;
  bool Audition(int key, int velocity) override;
  void SetProgramChangeLock(bool locked) override;
  void CentreJoystick() override;
  void SetMasterTune(float hz, float ratio) override;
  void SetTranspose(int semitones) override;
  void SetWaveSeqSync(int on) override;
  void SetPitchBendRange(int semitones) override;
  void SetUserScaleNote(int scale, int note, int value) override;
  void SetControllerNumber(int index, int cc) override;
  void SetControllerPolarity(int index, int on) override;
  void SetMidiReceiveFilter(int index, int on) override;
  void SetJoystickPolarity(int value) override;
  void SetCurrentPart(int part) override;
  void SetCurrentOsc(int osc) override;
  void SetPartMuteMask(int mask) override;
  void SetOscMuteMask(int mask) override;
  void SetSelectedStep(int step) override;

  // IGFFxLink
  void SetTargetParameterValue(int target, int index, int value, int time) override;
  int GetTargetParameterValue(int target, int index) override;
  void SetModSourceValue(int source, float value, int time) override;
  void SetMasterLevel(float level, int time) override;
  void Reset() override;
  void ProcessReplacing(float* const* buses, float** outputs, int frames) override;

  // IGFVoiceHost
  const GFPatch* PartPatch(int part) override;
  bool WaveSequence(int bank, int number, const GFWaveSeqHeader** header, const GFWaveSeqStep** pool) override;
  void SetFxModSource(int source, float value, uint32_t time) override;
  void SetFxFootswitch(int value, uint32_t time) override;
  void SelectProgramFromMidi(int program) override;
  void SelectBankFromMidi(int bank) override;
  void OnBendRangeFromMidi(int range) override;

 private:
  std::unique_ptr<CGFVoiceEngine> voice_;
  std::unique_ptr<CGFFxProcessor> ownedFx_;
  CGFFxProcessor* fx_ = nullptr;
  CGFSynth* synth_ = nullptr;
};
