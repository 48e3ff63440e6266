#pragma once
// The plug-in core of the wave-sequencing synthesizer: owns the synthesizer
// object, maps programs, banks, the one parameter and the bank chunk onto it,
// feeds MIDI to it, plays the demo songs and reads and writes the plug-in's
// program, bank and SysEx files.
//
// Lock model. One core lock (a count-1 semaphore) serialises every writer of
// sound state with the render: the render itself, each MIDI message, program
// and bank selection, chunk and file loads, SysEx import, renames and resets.
// Program changes and bank selects that arrive as MIDI are carried out by the
// voice engine inside the locked render; the lock guard notices that the
// rendering thread already holds the lock and does not take it again. The
// render holds the lock for one 32-frame core block (about a millisecond), so
// the editor and host threads never wait long. The other way round, the
// audio thread never waits for a parse: bank chunks, bank files and SysEx
// files are checked and decoded into a side copy outside the lock, which is
// held only to copy the result into the banks. The demo-song player has a
// small lock of its own, which the audio thread only ever tries: while the
// editor loads or stops a song, the song simply does not advance that block.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <thread>

#include "framework/VruFile.h"
#include "framework/VruSemaphore.h"
#include "framework/core/VruSeqPlayer.h"
#include "framework/core/VruVstCore.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/core/GFSynthLinks.h"

class CGFEngines;
class CGFSynth;
class CGFVst;
class CGFEditorLink;

class CGFCore : public CVruVstCore, public CVruSeqPlayerListener, public IGFSynthHost {
 public:
  static constexpr int kNumPrograms = 50;
  static constexpr int kNumBanks = 11;
  static constexpr int kNumSongs = 5;
  static constexpr int kLastFileSize = 1024;

  // Builds the synthesizer with its voice engine and effect processor.
  CGFCore();
  ~CGFCore() override;

  bool IsValid() const;  // the synthesizer, its engines and the lock exist

  // Host-facing operations of the core base.
  void SetParameter(int part, int index, float value, int flag) override;
  float GetParameter(int part, int index) override;
  void GetParameterName(int part, int index, char* text, int size) override;
  void GetParameterLabel(int part, int index, char* text, int size) override;
  int GetNumParams(int part) override;
  int GetNumPrograms() override { return kNumPrograms; }
  void SetProgram(int program, int ignored) override;
  int GetProgram() override;
  bool CopyProgram(int destination) override;
  void SetProgramName(const char* name) override;
  void GetProgramNameInBank(int bank, int index, char* text, int size) override;
  void GetProgramNameIndexed(int index, char* text, int size) override;
  void GetProgramName(char* text, int size) override;
  int GetNumBanks() override { return kNumBanks; }
  void SetBank(int bank, int ignored) override;
  int GetBank() override;
  bool SetBankChunk(const void* data, int size) override;
  int GetBankChunk(void** data) override;
  int GetBankChunkSize() override;
  void Process(float** inputs, float** outputs, int frames) override;
  void ProcessReplacing(float** inputs, float** outputs, int frames) override;
  void MidiIn(int status, int data1, int data2, int delta) override;
  int GetNumInputs() override { return 0; }
  int GetNumOutputs() override { return 4; }
  void SetSampleRate(float rate) override;
  void SetBlockSize(int frames) override;
  void Resume() override;
  void Suspend() override;
  bool GetEffectName(char* text, int size) override;
  bool GetVendorString(char* text, int size) override;
  bool GetProductString(char* text, int size) override;
  int GetVendorVersion() override { return 16777218; }
  int GetUniqueID() override;

  // Files.
  virtual bool SaveChunk(CVruFile* file, bool isProgram);
  virtual bool SaveChunk(const char* name, bool isProgram);
  virtual bool LoadChunk(CVruFile* file, bool isProgram, bool checkOnly);
  virtual bool LoadChunk(const char* name, bool isProgram);
  virtual void RememberFileName(const char* name, bool isProgram);
  virtual void GetDefaultFileName(char* buffer, int size, bool isProgram);
  virtual bool LoadPreset();
  virtual void GetPresetFileName(char* buffer, int size);
  virtual bool ImportSyx(CVruFile* file, int kind, int bank, int number, bool checkOnly);
  virtual bool ImportSyx(const char* name, int kind);
  // What the last SysEx import took (an all-data dump passes over the
  // chained messages it cannot take and imports the rest).
  GFSysExReport GetLastSysExReport();
  virtual void AllSoundOffAndReset();
  virtual void ResetLocked();

  // A message with its time: `delta` core frames after the start of the
  // next core block (0 for the editor's and the demo song's messages; the
  // converter's for the host's). It reaches the voice engine in the block
  // that holds that time, at its frame within the block.
  void MidiInUnlocked(int status, int data1, int data2, int delta);
  void TrackHeldNotes(int status, int data1, int data2);
  void OnVruSeqPlayerMidiEvent(const unsigned char* bytes, int length, int delta) override;

  // Demo songs.
  void SelectPreviewSong(int song);
  void GetPreviewSongName(int song, char* buffer, int size);
  void StartPreviewSong();
  void StopPreviewSong();
  bool IsPreviewSongPlaying();
  void SetSongTempo(float bpm);
  float GetSongTempo();  // the player's fixed tempo

  void SetOutput34(bool on);
  bool GetOutput34() const { return output34_; }
  void NotifyEditBuffer(int kind, int a, int b, int c) override;
  void NotifyPitchBendRange(int semitones) override;

  void SetVst(CGFVst* vst);
  void SetEditor(CGFEditorLink* editor) { editor_ = editor; }
  CGFSynth* GetSynth() { return synth_; }
  CVruSemaphore* GetLock() { return lock_; }

  // Holds the core lock for a scope; a thread that already holds it (the
  // render reaching SetProgram through a MIDI program change) passes through.
  class Guard {
   public:
    explicit Guard(CGFCore& core);
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
   private:
    CGFCore& core_;
    bool acquired_ = false;
  };

  // Held-note table, read by the editor's keyboard.
  int m_aiNoteCount[128] = {};
  int m_iNotesHeld = 0;

 private:
  void SetProgramLocked(int program);
  void RenderLocked(float** outputs, int frames, bool replacing);
  void AdoptOutput34FromSynth();
  void PostDueMidi(int frames);
  void DropPendingMidi();

  // MIDI waiting for its core block, by time (core frames since the core was
  // built); ties keep their order of arrival. Guarded by the core lock.
  struct TimedMidi {
    uint64_t time;
    uint8_t status, data1, data2;
  };
  static constexpr int kPendingMidi = 1024;
  TimedMidi pendingMidi_[kPendingMidi] = {};
  int pendingFirst_ = 0, pendingCount_ = 0;
  uint64_t coreFrames_ = 0;  // rendered so far

  CGFEngines* engines_ = nullptr;
  bool enginesOk_ = false;
  CGFSynth* synth_ = nullptr;
  int selectedBank_ = 0;
  char lastBankFile_[kLastFileSize] = {};
  CVruSemaphore* lock_ = nullptr;
  std::atomic<std::thread::id> lockOwner_{};
  CVruSeqPlayer* songPlayer_ = nullptr;
  std::mutex songMutex_;
  CGFEditorLink* editor_ = nullptr;
  GFSysExReport lastSysEx_;
  bool output34_ = false;
  CGFVst* vst_ = nullptr;
};
