#pragma once
// The plug-in framework of the six-voice synthesizer, straight on the VST 2.x
// effect: the plug-in lock under which every state-changing host request
// runs, program selection and writing, the modified flag, host recognition,
// tempo following, the timed mute-switch-hold sequence for clean program and
// voice changes, batched host display updates, program and bank files,
// MIDI input with the controller map and its files, and the global rows.
// The product class supplies the sound: parameters, records and the engine.
//
// Locking: host requests take the lock at the boundary (read-only ones take
// none). The file operations below take it themselves, only around the state
// they read or change, so no disk access happens while the audio thread may
// be waiting: call them without holding it. Every other operation expects
// its caller to hold the lock. The lock is not recursive.
#include <atomic>
#include <cstdint>

#include "corvane/plugin/CorvaneRecords.h"
#include "framework/VruSemaphore.h"
#include "platform/vst2/audioeffectx.h"

class CCorvaneEngine;
class CVruFile;
class CZ4417EditorLink;

// Texts the host reads from the parameter requests end within this size.
constexpr int kCzParamTextSize = 24;

class CZ4417Vst : public AudioEffectX {
 public:
  CZ4417Vst(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
  ~CZ4417Vst() override;

  // --- Host requests -------------------------------------------------------
  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void getParameterDisplay(VstInt32 index, char* text) override;
  void process(float** inputs, float** outputs, VstInt32 frames) override;
  void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;
  VstInt32 processEvents(VstEvents* events) override;
  void setProgram(VstInt32 program) override;
  VstInt32 getProgram() override { return currentProgram_.load(std::memory_order_relaxed); }
  void setProgramName(char* name) override;
  void getProgramName(char* name) override;
  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
  bool copyProgram(VstInt32 destination) override;
  VstInt32 getChunk(void** data, bool isPreset) override;
  VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
  void setSampleRate(float rate) override;
  void setBlockSize(VstInt32 size) override;
  void setBlockSizeAndSampleRate(VstInt32 size, float rate) override;
  void suspend() override;
  void resume() override;
  bool canParameterBeAutomated(VstInt32 index) override { return IsParamAutomatable(index); }
  VstInt32 canDo(char* text) override;
  VstInt32 getVstVersion() override { return 2100; }

  // --- The editor ------------------------------------------------------------
  // The editor attaches itself (null detaches); it is told of every change.
  void SetEditorLink(CZ4417EditorLink* link) { editorLink_ = link; }
  CZ4417EditorLink* GetEditorLink() const { return editorLink_; }
  CVruSemaphore& GetLock() { return lock_; }
  // Set by the editor while its program list chooses where to write.
  std::atomic<bool> writeSelectionOpen{false};
  // The panels show the controller assignments.
  std::atomic<bool> controllerAssignShown{false};

  // --- Parameters (product) --------------------------------------------------
  virtual void SetParam(int index, float value, int deltaFrames, bool force) = 0;
  virtual float GetParam(int program, int index) = 0;
  virtual void GetParamDisplay(int index, float value, char* text) = 0;
  virtual bool IsParamAutomatable(int index) = 0;
  virtual int GetNumParams() = 0;
  void NotifyParamChanged(int index, float value, bool redraw);

  // --- Programs ----------------------------------------------------------------
  virtual int GetNumPrograms() = 0;
  virtual void ApplyEditBuffer() = 0;
  virtual void SelectProgram(int program, int ignored);
  virtual void LoadProgramToEditBuffer(int program) = 0;
  virtual void SetEditBufferName(const char* name) = 0;
  bool GetCurrentProgramName(char* text, int maxLen, bool useEditBuffer);
  virtual bool GetProgramNameAt(int program, char* text, int maxLen, bool useEditBuffer) = 0;
  virtual bool WriteEditBuffer(int program) = 0;
  bool WriteCurrentProgram() { return WriteProgram(getProgram()); }
  virtual bool WriteProgram(int program);
  void SetModified(bool modified);
  bool IsModified() const { return modified_; }
  bool IsHostedByQuorumrack() const { return hostedByQuorumrack_; }

  // --- Chunks and files --------------------------------------------------------
  virtual VstInt32 GetChunk(void** data, bool isPreset) = 0;
  virtual VstInt32 SetChunk(const void* data, VstInt32 size, bool isPreset) = 0;
  virtual VstInt32 GetChunkSize(bool isPreset) = 0;
  virtual VstInt32 GetFxId() = 0;
  virtual bool IsAcceptedFxId(VstInt32 id) { return id == GetFxId(); }
  virtual void GetPresetBankFileName(char* text, int maxLen) = 0;
  bool SaveChunk(CVruFile& file, bool isPreset);
  bool SaveChunk(const char* path, bool isPreset);
  // A well-framed file whose chunk the plug-in refuses reports false.
  bool LoadChunk(CVruFile& file, bool isPreset, bool testOnly);
  bool LoadChunk(const char* path, bool isPreset);
  // A file image of 'size' bytes (header and chunk).
  bool LoadChunkFromMemory(const void* data, size_t size, bool isPreset, bool testOnly);
  bool LoadChunkFromResource(int id, bool isPreset, bool testOnly);
  void RememberFilePath(const char* path, bool isPreset);
  void GetDefaultFileName(char* text, int maxLen, bool isPreset);
  bool LoadPresetBank();

  // --- MIDI and the controller map ----------------------------------------------
  void MidiProcMessage(int status, int data1, int data2, int deltaFrames);
  void SetChannelX(int channel);
  int GetIgnoredControlChannel() const { return ignoredControlChannel_; }
  void AllSoundOff(int deltaFrames);
  void AllNotesOff(int deltaFrames);
  void ResetHeldNotes();
  // Notes struck while the output was muted for a switch are lost to the
  // voice reset at the switch; this plays those still down again.
  void ReplayNotesOfTheMute();
  int GetControllerOfParam(int parameter);
  void AssignControllerToParam(int parameter, int controller);
  int GetParamOfController(int controller);
  void SetControllerMapEntry(int controller, int parameter);
  bool SaveCCMapToFile(CVruFile& file);
  bool LoadCCMapFromFile(CVruFile& file, bool testOnly);
  // A 160-byte map image; the caller holds the lock unless testOnly.
  bool LoadCCMapFromMemory(const void* image, bool testOnly);
  bool LoadPresetCCMap();
  virtual void GetPresetControllerMapFileName(char* text, int maxLen) = 0;
  void GetControllerMapFileName(char* text, int maxLen);
  static void GetControllerName(int controller, char* text, int maxLen);
  static void GetControllerShortName(int controller, char* text, int maxLen);
  int GetControllerValue(int controller) const { return controllerValues_[controller & 127]; }
  // Note-ons of a key not yet released (the caller holds the lock).
  int GetHeldKeyCount(int note) const { return keyCount_[note & 127]; }

  // --- Global rows and scales ------------------------------------------------------
  void SetGlobalParam(int row, float value);
  float GetGlobalParam(int row);
  void GetGlobalParamDisplay(int row, char* text, int maxLen);
  int GetNumGlobalParams() const { return 32; }
  static void GetScaleName(int scale, char* text, int maxLen);
  // Sends the stored master tune and the selected scale to the engine.
  void SendTuningToEngine();
  virtual CzGlobalRecord* GetGlobalRecord() = 0;
  virtual const CzGlobalRecord& GetGlobalTemplate() = 0;

  // --- Tempo and timing --------------------------------------------------------------
  float GetTempo();
  void SetTempo(float bpm);
  static float GetMinTempo() { return 20.0f; }
  static float GetMaxTempo() { return 400.0f; }
  float GetHostTempo() const { return hostTempo_; }
  void FollowHostTempo(bool force);
  virtual float GetProgramTempo() { return 120.0f; }
  virtual bool IsMidiSync() { return false; }
  virtual void UpdateMgTempo(float /*bpm*/) {}
  virtual void UpdateArpTempo(float /*bpm*/) {}
  virtual bool IsMgKeySync() { return false; }
  virtual bool IsArpKeySync() { return false; }
  virtual void MgKeySync(int /*deltaFrames*/) {}
  virtual void ArpKeySync(int /*deltaFrames*/) {}

  // --- Mute-switch-hold sequence ----------------------------------------------------
  // A sequence started by a MIDI message begins at the message's frame; any
  // other begins with the next block. The block bodies render up to each step
  // (FramesToFadeStep) and advance the sequence by what they rendered, so
  // every step lands at its frame whatever the host's block size.
  void StartFade(int muteMs, int holdMs, float level);
  void AdvanceFade(int frames);
  int FramesToFadeStep(int frames) const;
  int GetFadeState() const { return fadeState_; }
  // Host display updates, batched per host request.
  void RequestDisplayUpdate(bool now);
  void FlushDisplayUpdate();

  CCorvaneEngine* GetEngine() const { return engine_; }
  virtual uint32_t GetEngineVersionTag() = 0;
  virtual void SetEngineParam(int index, float value, int deltaFrames) = 0;

  // A formatted message box (the text is cut to 511 characters).
  static void DebugMessageBox(const char* format, const char* caption, ...) __attribute__((format(printf, 1, 3)));

 protected:
  // Block bodies of process and processReplacing.
  virtual void DoProcess(float** inputs, float** outputs, int frames) = 0;
  virtual void DoProcessReplacing(float** inputs, float** outputs, int frames) = 0;

  virtual void OnFadeStart() {}
  virtual void OnFadeSwitch() {}
  virtual void OnFadeEnd() {}
  virtual void OnSampleRateChanged(float rate);
  void Suspend();
  void Resume();
  // The current program number alone, without loading anything.
  void SetCurrentProgramNumber(int program);

  // MIDI steps the product fills in.
  virtual bool MidiProcIsFiltered(int /*status*/, int /*data1*/, int /*data2*/) { return false; }
  virtual void MidiProcControlChangeAssign(int /*status*/, int /*controller*/, int /*value*/, int /*deltaFrames*/) {}
  virtual void MidiProcProgramChange(int /*status*/, int /*program*/, int /*deltaFrames*/) {}
  virtual void MidiProcChannelPressure(int /*status*/, int /*pressure*/, int /*deltaFrames*/) {}
  virtual void MidiProcPitchBend(int /*status*/, int /*data1*/, int /*data2*/, int /*deltaFrames*/) {}

  // The frame, in the coming block, of the MIDI message being handled; 0 for
  // every other request.
  int GetEventFrame() const { return eventFrame_; }

  bool noteSinceReset_ = false;
  CCorvaneEngine* engine_ = nullptr;
  CZ4417EditorLink* editorLink_ = nullptr;

 private:
  void MidiProcNoteOn(int key, int velocity, int deltaFrames);
  void MidiProcNoteOff(int key, int velocity, int deltaFrames);
  void MidiProcControlChange(int status, int controller, int value, int deltaFrames);
  void MidiProcDamper(int value, int deltaFrames);
  void MidiProcDamperChanged(bool down, int deltaFrames);
  void MidiProcResetAllControllers(int deltaFrames);
  void ForgetStrikeInMute(int key, int deltaFrames);
  void SetSampleRateLocked(float rate);
  void Render(float** inputs, float** outputs, int frames, bool replacing);
  void SettleFade();
  void SettleFadeIfNothingPlayed();
  bool ReadChunkFile(CVruFile& file, bool isPreset, unsigned char** chunk, uint32_t* chunkSize);

  // MIDI state.
  int rpn_[4];  // last values of controllers 99, 98, 101, 100 (nothing reads them)
  int heldKeyCount_ = 0;
  int keyCount_[128] = {};
  int soundingCount_[128] = {};
  bool struckInMute_[128] = {};
  int struckVelocity_[128] = {};
  int controllerValues_[128] = {};
  int channelPressure_ = 0;
  int pitchBend_ = 8192;
  std::atomic<int> ignoredControlChannel_{-1};

  float hostTempo_ = 120.0f;
  int fadeCountdown_ = 0;
  int fadeState_ = 0;
  int fadeHoldLength_ = 0;
  int fadeOutCountdown_ = 0;  // frames until the engine's fade-out starts; 0: started or none
  int eventFrame_ = 0;
  // A note went to the engine since it was last reset: until then it is
  // silent, and a sequence has nothing to mute.
  bool playedSinceReset_ = false;
  char bankFilePath_[1024] = {};
  CVruSemaphore lock_{1};
  bool modified_ = false;
  bool hostedByQuorumrack_ = false;
  std::atomic<bool> displayUpdatePending_{false};
  std::atomic<int> currentProgram_{0};
};
