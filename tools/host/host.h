#pragma once
// The offline VST 2.x host: loads a plug-in library, answers its audio-master
// calls the way a host does (and records every one of them), and renders
// audio block by block with MIDI events placed at their exact frames.
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "platform/vst2/vst2.h"
#include "tools/host/smf.h"

// One audio-master call as the plug-in made it.
struct HostCall {
  VstInt32 opcode = 0;
  VstInt32 index = 0;
  VstIntPtr value = 0;
  float opt = 0.0f;
  bool hasText = false;
  char text[64] = {};  // the string argument (canDo) or the string answered
};

// The calls made so far. Room is reserved up front so that a call made from
// the plug-in's process path never allocates; calls beyond it are counted.
class HostRecording {
 public:
  explicit HostRecording(size_t capacity);
  void Add(const HostCall& call);
  std::vector<HostCall> Calls() const;
  size_t Count(VstInt32 opcode) const;
  size_t Dropped() const;
  void Clear();

 private:
  mutable std::mutex mutex_;
  std::vector<HostCall> calls_;
  size_t dropped_ = 0;
};

// What the host answers and how it loads.
struct HostConfig {
  std::string entry;           // empty: "VSTPluginMain", then "main"
  VstIntPtr hostVersion = 2400;
  double tempo = 120.0;
  int timeSigNumerator = 4;
  int timeSigDenominator = 4;
  size_t recordCapacity = 16384;
};

// A MIDI short message at an absolute frame of the render.
struct HostMidiEvent {
  int64_t frame = 0;
  uint8_t data[3] = {0, 0, 0};
};

struct HostTempoPoint {
  int64_t frame = 0;
  double bpm = 120.0;
};

struct HostTimeSigPoint {
  int64_t frame = 0;
  int numerator = 4;
  int denominator = 4;
};

struct HostRenderJob {
  std::vector<HostMidiEvent> events;     // by frame; ties keep their order
  std::vector<HostTempoPoint> tempo;     // optional tempo map for the time info
  std::vector<HostTimeSigPoint> timeSig; // optional
  int64_t frames = 0;
  // Optional: the lengths of successive blocks, used in turn (each held to
  // 1..blockSize()), as hosts that vary their blocks call; empty: every block
  // is blockSize() long.
  std::vector<int> blockLengths;
  // Optional: fills the plug-in's input buffers for frames [pos, pos + count).
  std::function<void(float* const* inputs, int numInputs, int64_t pos, int count)> input;
  // Receives each rendered block; returning false stops the render as failed.
  std::function<bool(const float* const* outputs, int numOutputs, int count)> output;
  // Called now and then with the frames done: every progressFrames frames
  // (0: every ten seconds of audio) and at the end.
  std::function<void(int64_t done, int64_t total)> progress;
  int64_t progressFrames = 0;
  // Optional: asked after each block with the frames done; true ends the
  // render there, complete (a render that lasts until its sound has died
  // away). The progress is then told done of done.
  std::function<bool(int64_t done)> finished;
};

class HostPlugin {
 public:
  // Loads the library, calls its entry with the host callback, checks the
  // magic and opens the effect. Null with a reason on failure.
  static std::unique_ptr<HostPlugin> Load(const std::string& path, const HostConfig& config,
                                          std::string* error);
  ~HostPlugin();  // suspends when resumed, closes the effect, then unloads the library
  HostPlugin(const HostPlugin&) = delete;
  HostPlugin& operator=(const HostPlugin&) = delete;

  AEffect* effect() const { return effect_; }
  audioMasterCallback callback() const;
  HostRecording& recording() { return recording_; }
  const std::string& entryName() const { return entryName_; }
  // A symbol of the loaded library (for test plug-ins that export probes).
  void* Symbol(const char* name) const;

  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);
  // Opcodes that fill a text buffer: the host gives a generous zeroed buffer
  // and keeps it terminated whatever the plug-in writes.
  std::string GetString(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0);

  std::string EffectName();
  std::string VendorString();
  std::string ProductString();
  std::string ProgramName(int program);  // without changing the current program when possible
  std::string ParamName(int index);
  std::string ParamDisplay(int index);
  std::string ParamLabel(int index);

  void SetSampleRate(double rate);
  void SetBlockSize(int frames);
  void Resume();
  void Suspend();
  bool resumed() const { return resumed_; }
  bool SetProgram(int program);

  // The effect's state as a chunk (bank, or the current program).
  bool GetChunk(bool program, std::vector<uint8_t>* chunk, std::string* error);
  bool SetChunk(bool program, const std::vector<uint8_t>& chunk, std::string* error);

  // Settings the callback answers with.
  void SetTempo(double bpm);
  void SetTimeSignature(int numerator, int denominator);
  void SetHostVersion(VstIntPtr version);
  double sampleRate() const { return sampleRate_; }
  int blockSize() const { return blockSize_; }
  const VstTimeInfo& timeInfo() const { return time_; }

  // Renders job.frames frames with processReplacing in blocks of at most
  // blockSize() (or job.blockLengths); events go out through
  // effProcessEvents in the block that holds their frame, with the offset
  // inside it.
  bool Render(const HostRenderJob& job, std::string* error);

  // The audio-master answer for this plug-in (the C callback forwards here).
  VstIntPtr AudioMaster(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

 private:
  HostPlugin(const HostConfig& config);

  HostConfig config_;
  HostRecording recording_;
  void* library_ = nullptr;
  AEffect* effect_ = nullptr;
  std::string entryName_;
  bool resumed_ = false;
  double sampleRate_ = 44100.0;
  int blockSize_ = 512;
  VstIntPtr hostVersion_;
  VstTimeInfo time_{};
  bool transportChanged_ = true;
};

// Renders into memory: one vector per output. Inputs, when given, feed the
// plug-in's inputs channel by channel (missing channels are silent).
bool HostRenderToBuffers(HostPlugin& plugin, const std::vector<HostMidiEvent>& events, int64_t frames,
                         const std::vector<std::vector<float>>& inputs, std::vector<std::vector<float>>* outputs,
                         std::string* error);

// The song's channel messages, tempo map and time signatures in frames at
// 'sampleRate'; *songFrames receives the frame of the song's last tick.
HostRenderJob HostJobFromSong(const SmfSong& song, uint32_t sampleRate, int64_t* songFrames);

// Names of the effect flags set in 'flags' ("HasEditor CanReplacing ...").
std::string HostFlagNames(VstInt32 flags);
// A four-character code as text when printable ('QZGF'), else as hex.
std::string HostFourCC(VstInt32 code);
std::string HostPlugCategoryName(VstIntPtr category);
