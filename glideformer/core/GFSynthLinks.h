#pragma once
// What the synthesizer object calls outside itself: the core that owns it,
// the voice engine and the effect processor. Kept to these small interfaces
// so the sound data can be built and tested without the engines; the plug-in
// connects the real ones. Every call here is made by the synthesizer with
// the core lock held where the engines need it (the plug-in's business).
#include <cstdint>

struct GFPerformance;

// The owning core.
class IGFSynthHost {
public:
  virtual ~IGFSynthHost() = default;
  // Edit-buffer state changes (GFEditNotify kinds 0..11).
  virtual void NotifyEditBuffer(int kind, int a, int b, int c) = 0;
  // Bank select and program change received as MIDI.
  virtual void SetBank(int bank, int flag) = 0;
  virtual void SetProgram(int program, int flag) = 0;
  // A MIDI RPN changed the pitch-bend range.
  virtual void NotifyPitchBendRange(int range) = 0;
};

// The voice engine: MIDI, rendering, auditions and its copy of the settings.
class IGFVoiceLink {
public:
  virtual ~IGFVoiceLink() = default;
  // Where the current-performance pointer lives; note-ons read through it.
  virtual void SetPerformanceSource(GFPerformance* const* source) = 0;
  virtual void PostMidi(uint8_t status, uint8_t data1, uint8_t data2, uint32_t time) = 0;
  virtual void Render(const float* input, float* const* buses, int count) = 0;
  virtual void ResetFromSynth() = 0;
  virtual void AllSoundOff() = 0;
  virtual void SetTempo(float bpm) = 0;
  virtual bool Audition(int key, int velocity) = 0;
  virtual void SetProgramChangeLock(bool locked) = 0;
  virtual void CentreJoystick() = 0;
  // The engine's copy of the global settings and selection state.
  virtual void SetMasterTune(float hz, float ratio) = 0;
  virtual void SetTranspose(int semitones) = 0;
  virtual void SetWaveSeqSync(int on) = 0;
  virtual void SetPitchBendRange(int semitones) = 0;
  virtual void SetUserScaleNote(int scale, int note, int value) = 0;
  virtual void SetControllerNumber(int index, int cc) = 0;
  virtual void SetControllerPolarity(int index, int on) = 0;
  virtual void SetMidiReceiveFilter(int index, int on) = 0;
  virtual void SetJoystickPolarity(int value) = 0;
  virtual void SetCurrentPart(int part) = 0;
  virtual void SetCurrentOsc(int osc) = 0;
  virtual void SetPartMuteMask(int mask) = 0;
  virtual void SetOscMuteMask(int mask) = 0;
  virtual void SetSelectedStep(int step) = 0;
};

// The effect processor.
class IGFFxLink {
public:
  virtual ~IGFFxLink() = default;
  // target 0 = FX1, 1 = FX2 (effect parameter index), 2 = the processor's own.
  virtual void SetTargetParameterValue(int target, int index, int value, int time) = 0;
  virtual int GetTargetParameterValue(int target, int index) = 0;
  virtual void SetModSourceValue(int source, float value, int time) = 0;
  virtual void SetMasterLevel(float level, int time) = 0;
  virtual void Reset() = 0;
  virtual void ProcessReplacing(float* const* buses, float** outputs, int frames) = 0;
};
