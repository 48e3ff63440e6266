#pragma once
// Connects the voice engine to the synthesizer object: the engine as the
// synthesizer's voice link, and the synthesizer as the engine's host (part
// patches, wave sequences through the edit buffers, effect sources and the
// MIDI program, bank and bend-range callbacks).
//
//   CGFVoiceEngineLink voice;
//   CGFSynth synth(&core, factory, &voice, &fx);
//   voice.SetSynth(&synth);
#include "glideformer/core/GFSynthLinks.h"
#include "glideformer/voice/GFVoiceEngine.h"

class CGFSynth;

class CGFVoiceEngineLink final : public IGFVoiceLink, public IGFVoiceHost {
 public:
  CGFVoiceEngineLink() : engine_(this) {}
  void SetSynth(CGFSynth* synth) { synth_ = synth; }
  CGFVoiceEngine& Engine() { return engine_; }

  // IGFVoiceLink
  void SetPerformanceSource(GFPerformance* const* source) override { engine_.SetPerformanceSource(source); }
  void PostMidi(uint8_t status, uint8_t data1, uint8_t data2, uint32_t time) override
  {
    engine_.PostMidi(status, data1, data2, time);
  }
  void Render(const float* input, float* const* buses, int count) override
  {
    engine_.Render(input, buses[0], buses[1], buses[2], buses[3], count);
  }
  void ResetFromSynth() override { engine_.Reset(); }
  void AllSoundOff() override { engine_.AllSoundOff(); }
  void SetTempo(float bpm) override { engine_.SetTempo(bpm); }
  bool Audition(int key, int velocity) override { return engine_.Audition(key, velocity); }
  void SetProgramChangeLock(bool locked) override { engine_.EnableProgramChange(!locked); }
  void CentreJoystick() override { engine_.CenterJoystick(); }
  void SetMasterTune(float hz, float ratio) override { engine_.SetMasterTune(hz, ratio); }
  void SetTranspose(int semitones) override { engine_.SetTranspose(semitones); }
  void SetWaveSeqSync(int on) override { engine_.SetWaveSeqSync(on != 0); }
  void SetPitchBendRange(int semitones) override { engine_.SetPitchBendRange(semitones); }
  void SetUserScaleNote(int scale, int note, int value) override { engine_.SetUserScaleNote(scale, note, value); }
  void SetControllerNumber(int index, int cc) override { engine_.SetControllerNumber(index, cc); }
  void SetControllerPolarity(int index, int on) override { engine_.SetControllerPolarity(index, on != 0); }
  void SetMidiReceiveFilter(int index, int on) override { engine_.SetReceiveFilter(index, on != 0); }
  void SetJoystickPolarity(int value) override { engine_.SetJoystickPolarity(value); }
  void SetCurrentPart(int part) override { engine_.SetCurrentPart(part); }
  void SetCurrentOsc(int osc) override { engine_.SetCurrentOsc(osc); }
  void SetPartMuteMask(int mask) override { engine_.SetPartMuteMask(mask); }
  void SetOscMuteMask(int mask) override { engine_.SetOscMuteMask(mask); }
  void SetSelectedStep(int step) override { engine_.SetSelectedStep(step); }

  // IGFVoiceHost
  const GFPatch* PartPatch(int part) override;
  bool WaveSequence(int bank, int number, const GFWaveSeqHeader** header, const GFWaveSeqStep** pool) override;
  void SetFxModSource(int source, float value, uint32_t time) override;
  void SetFxFootswitch(int value, uint32_t time) override;
  void SelectProgramFromMidi(int program) override;
  void SelectBankFromMidi(int bank) override;
  void OnBendRangeFromMidi(int range) override;

 private:
  CGFSynth* synth_ = nullptr;
  CGFVoiceEngine engine_;
};
