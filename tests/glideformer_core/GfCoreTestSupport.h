#pragma once
// Test doubles that record what the synthesizer object tells the core, the
// voice engine and the effect processor. They play nothing.
#include <map>
#include <memory>
#include <tuple>
#include <utility>
#include <vector>

#include "glideformer/core/GFSynth.h"

struct RecordingHost : IGFSynthHost {
  struct Event {
    int kind, a, b, c;
    bool operator==(const Event&) const = default;
  };
  std::vector<Event> events;
  std::vector<std::pair<int, int>> selects;  // (0 bank / 1 program, value)
  std::vector<int> bendRanges;
  void NotifyEditBuffer(int kind, int a, int b, int c) override { events.push_back({kind, a, b, c}); }
  void SetBank(int bank, int) override { selects.push_back({0, bank}); }
  void SetProgram(int program, int) override { selects.push_back({1, program}); }
  void NotifyPitchBendRange(int range) override { bendRanges.push_back(range); }
  std::vector<int> kinds() const
  {
    std::vector<int> k;
    for (const Event& e : events) k.push_back(e.kind);
    return k;
  }
  void clear() { events.clear(); }
};

struct RecordingVoice : IGFVoiceLink {
  GFPerformance* const* source = nullptr;
  std::vector<std::pair<int, int>> auditions;
  int allSoundOff = 0;
  int transpose = 0;
  float tuneHz = 440.0f;
  int bendRange = 2;
  int controllers[4] = {1, 2, 16, 17};
  void SetPerformanceSource(GFPerformance* const* s) override { source = s; }
  std::vector<std::tuple<int, int, int, uint32_t>> midi;
  void PostMidi(uint8_t st, uint8_t d1, uint8_t d2, uint32_t t) override { midi.emplace_back(st, d1, d2, t); }
  void Render(const float*, float* const*, int) override {}
  void ResetFromSynth() override {}
  void AllSoundOff() override { ++allSoundOff; }
  void SetTempo(float) override {}
  bool Audition(int key, int velocity) override
  {
    if (key < 0 || key > 127 || velocity < 0 || velocity > 127) return false;
    auditions.push_back({key, velocity});
    return true;
  }
  void SetProgramChangeLock(bool) override {}
  void CentreJoystick() override {}
  void SetMasterTune(float hz, float) override { tuneHz = hz; }
  void SetTranspose(int t) override { transpose = t; }
  void SetWaveSeqSync(int) override {}
  void SetPitchBendRange(int r) override { bendRange = r; }
  void SetUserScaleNote(int, int, int) override {}
  void SetControllerNumber(int i, int cc) override { controllers[i] = cc; }
  void SetControllerPolarity(int, int) override {}
  void SetMidiReceiveFilter(int, int) override {}
  void SetJoystickPolarity(int) override {}
  void SetCurrentPart(int) override {}
  void SetCurrentOsc(int) override {}
  void SetPartMuteMask(int) override {}
  void SetOscMuteMask(int) override {}
  void SetSelectedStep(int) override {}
};

struct RecordingFx : IGFFxLink {
  std::vector<std::tuple<int, int, int>> sets;  // (target, index, value)
  std::map<std::pair<int, int>, int> values;
  float masterLevel = -1.0f;
  void SetTargetParameterValue(int target, int index, int value, int) override
  {
    sets.emplace_back(target, index, value);
    values[{target, index}] = value;
  }
  int GetTargetParameterValue(int target, int index) override
  {
    auto it = values.find({target, index});
    return it == values.end() ? 0 : it->second;
  }
  void SetModSourceValue(int, float, int) override {}
  void SetMasterLevel(float level, int) override { masterLevel = level; }
  void Reset() override {}
  void ProcessReplacing(float* const*, float**, int) override {}
};

// A synthesizer on the built-in banks with all three doubles attached.
struct SynthRig {
  RecordingHost host;
  RecordingVoice voice;
  RecordingFx fx;
  std::unique_ptr<CGFSynth> synth;
  SynthRig() { synth = std::make_unique<CGFSynth>(&host, GFBuiltInFactoryImage(), &voice, &fx); }
  CGFSynth& s() { return *synth; }
};
