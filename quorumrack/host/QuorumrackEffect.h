#pragma once
// QuorumrackEffect: the rack's host engine. A VST 2.x instrument whose sound
// comes entirely from fourteen plug-ins of the family that it loads from its
// own folder and runs in one fixed chain: two synth parts (each played by
// Corvane or RV-70) with two insert effects each, two master effects, three
// mixer modules and a MIDI filter beside the chain.
//
// Threads and locks:
//   - The outer host's audio thread runs process, processReplacing,
//     processEvents, resume and suspend under the engine lock.
//   - A hosted plug-in calls back on any thread. A callback does not take
//     the engine lock (its holder may be calling into that very plug-in,
//     which may wait for a lock the calling thread holds): one on the
//     holder's thread may use the engine's own records, any other is
//     answered from atomics or from copies made for it (the time). The one
//     exception is the MIDI filter handing back its events, which it does
//     inside the engine's own call to it, where the lock is held already.
//   - The engine's hidden window lives on the process's user-interface
//     thread (PlatMsgLoop); every editor notification, program-switch
//     completion, touch timer and control-surface answer runs there. The
//     audio thread reaches it only by queueing messages.
//   - The store lock serialises everything that reads or changes the bank
//     (the outer host's calls and the window thread's). A real-time audio
//     thread never takes it (an offline one may, see below). Order: store,
//     then engine, then switch lock.
//   - What the audio thread and the other threads share without a lock (the
//     16 host-parameter values and their assignments, the chain, the MIDI
//     channel map and running MIDI state, tempo) is kept in atomics.
//   - A program switch completes on the window thread while the host plays
//     in real time (the audio thread waits for it no longer than it takes,
//     under the engine lock). While the host renders offline it completes
//     inline, at the block where it falls due, and a program change from
//     MIDI is selected in its block, so a render repeats bit for bit; the
//     audio thread then also takes the store lock (first, as everyone does).
//   - MIDI for a part whose switch is pending is held back, in order, and
//     delivered to the new chain right after the completion.
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <vector>

#include "platform/msgloop/PlatMsgLoop.h"
#include "platform/vst2/audioeffectx.h"
#include "quorumrack/engine/QrProgramStore.h"
#include "quorumrack/engine/QrSettings.h"
#include "quorumrack/engine/QrSongs.h"
#include "quorumrack/host/QrEngineListener.h"
#include "quorumrack/host/QrEngineLock.h"
#include "quorumrack/host/QrHostTypes.h"
#include "quorumrack/host/QrHostedPlugin.h"
#include "quorumrack/host/QrThunks.h"

class QuorumrackEffect;

// Creates the engine's editor object: null means out of memory, *ok false a
// failure (the engine then does not construct).
using QrEditorFactory = AEffEditor* (*)(QuorumrackEffect* engine, bool* ok);

struct QrEngineOptions {
  // Where the fourteen hosted libraries lie; empty: this library's folder.
  std::string pluginFolder;
  // The path the settings file (".settings" appended) and the default bank
  // (extension replaced by ".fxb") are named after; empty: this library's.
  std::string libraryPath;
  // The loop the hidden window lives on; null: the process's UI thread.
  PlatMsgLoop* loop = nullptr;
  // The editor; null: an editor without a window (the flag has-editor stays off).
  QrEditorFactory editor = nullptr;
  // Creates a slot's plug-in in-process instead of loading its library (for
  // programs that link the plug-ins themselves); null: load the libraries.
  AEffect* (*createPlugin)(int slot, audioMasterCallback master) = nullptr;
};

// The running picture of the common channel.
struct MidiStateMap {
  uint8_t notes[128];        // sounding note-ons per key
  uint8_t controllers[96];   // 255 = unset
  uint8_t pressure;          // 255 = unset
  uint16_t bend;             // 14-bit value, 0xFFFF = unset
};

struct MixerMeter {
  float level = 0.0f;
  uint8_t clip = 0;
};

class QuorumrackEffect final : public AudioEffectX,
                               public ListenerSource,
                               public SettingsListener,
                               public ControlSurfaceListener,
                               private PlatMsgTarget,
                               private HostCallback,
                               private ProgramStoreHost,
                               private SongEventSink {
 public:
  static constexpr int kNumPrograms = 128;
  static constexpr int kNumParams = 16;
  static constexpr int kMeterCount = 10;
  // What the engine takes of the host's rate and block size: the rates the
  // family's synths run at, and runs of at most this many frames.
  static constexpr float kMinSampleRate = 8000.0f;
  static constexpr float kMaxSampleRate = 384000.0f;
  static constexpr VstInt32 kMaxRunLength = 8192;

  // The library entry: asks the host for its VST version (0: no effect),
  // then builds the engine. Null on any failure.
  static AEffect* Main(audioMasterCallback master, const QrEngineOptions& options = {});
  // The factory: 0 and the engine, or the construction's result code.
  static int32_t Create(audioMasterCallback master, const QrEngineOptions& options, QuorumrackEffect** out);

  ~QuorumrackEffect() override;

  // --- VST 2.x entry points -------------------------------------------------
  void open() override;
  void close() override;
  void setSampleRate(float rate) override;
  void setBlockSize(VstInt32 size) override;
  void setBlockSizeAndSampleRate(VstInt32 size, float rate) override;
  void suspend() override;
  void resume() override;
  void setProgram(VstInt32 index) override;
  VstInt32 getProgram() override { return currentProgram_.load(std::memory_order_relaxed); }
  void setProgramName(char* name) override;
  void getProgramName(char* name) override;
  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* name) override;
  bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  VstInt32 getVendorVersion() override { return 1; }
  VstInt32 canDo(char* text) override;
  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void getParameterLabel(VstInt32 index, char* label) override;
  void getParameterDisplay(VstInt32 index, char* text) override;
  void getParameterName(VstInt32 index, char* text) override;
  void process(float** inputs, float** outputs, VstInt32 frames) override;
  void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;
  VstInt32 processEvents(VstEvents* events) override;
  VstInt32 getChunk(void** data, bool isProgram) override;
  VstInt32 setChunk(void* data, VstInt32 size, bool isProgram) override;
  bool copyProgram(VstInt32 slot) override;
  VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override;
  VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;
  bool getErrorText(char* text);

  // --- Listeners --------------------------------------------------------------
  void AddListener(EngineListener* listener) override;
  void RemoveListener(EngineListener* listener) override;
  void OnSettingsChanged(HostSettings* settings) override;
  void SetEditorModalState(EditorModalState* state) { modal_.store(state); }

  // --- Programs -----------------------------------------------------------------
  bool SelectProgram(int index, bool notify);
  void ApplyProgram(bool notify) override;
  bool WriteProgram(int slot, bool updateHost);
  bool InitProgram(int index, bool alsoSlot, bool notify);
  bool MoveProgram(int from, int to, int mode);
  void SetProgramNameEx(const char* name, bool updateHost);
  void GetProgramInfo(uint64_t* time, std::string* category, std::string* text2, std::string* text3);
  void SetProgramInfo(uint64_t time, const char* category, const char* text2, const char* text3);
  std::vector<std::string> GetCategories();
  int32_t LoadPreset(int index, bool alsoSlot, bool notify, PlatStream* stream);
  int32_t SavePreset(int index, PlatStream* stream);
  std::string GetFileName(int index);
  int32_t CopyToDataObject(int index, PlatDataObject** out);
  // The editor's maker of the data objects that copies and drags offer.
  void SetDataObjectBuilder(QrDataObjectBuilder builder);
  std::string GetErrorText();
  float GetStoredParameter(int index);
  float GetStoredPluginValue(int id);  // low byte position 0..10, high byte parameter
  void CapturePluginStates() override;

  // --- Synths and the chain -------------------------------------------------------
  void SelectSynths(SynthPair pair);
  SynthPair GetSynthKinds() const;
  AEffect* GetChainEffect(int position) const;
  // The holder of a slot (the editor shows hosted editors and texts).
  AEffect* GetSlotEffect(int slot) const;
  bool IsResumed() const { return resumed_.load(std::memory_order_acquire); }
  void SetEditKnobMode(VstInt32 mode);
  void ConfigureHostedChannels();

  // --- Tempo -----------------------------------------------------------------------
  bool GetTempoSync() const { return tempoFollow_.load(std::memory_order_relaxed); }
  float GetTempo() const;
  void SetTempoSync(bool on);
  void SetTempo(float bpm);
  float GetStoredTempo();
  bool GetStoredTempoSync();

  // --- Meters -------------------------------------------------------------------------
  void PollMixerLevels();
  MixerMeter GetMeter(int index) const;
  void ResetClip(int index);

  // --- MIDI --------------------------------------------------------------------------
  void SendMidi(int frame, uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2, int route);
  void RouteSysEx(int frame, const uint8_t* data, int32_t size, int route);
  void AllNotesOff(int frame, uint8_t channel, int route);
  void SetMidiChannels(const MidiChannelMap& map);
  void GetMidiChannels(MidiChannelMap* out) const;
  void GetMidiState(MidiStateMap* out) const;

  // --- Host parameters and controllers -------------------------------------------------
  void SetParameterEx(int index, float value, int source);
  void TouchParameter(int index);
  ParamAssign GetParameterAssign(int index) const;
  int FindParameterByAssign(ParamAssign pair) const;
  void SetParameterAssign(int index, ParamAssign pair);
  int GetControllerCC(int index) const;
  void SetControllerCC(int index, int cc);
  void SetControllerMap(const ControllerCCMap& ccMap, const ParamAssignMap& assignMap);
  void GetControllerMap(ControllerCCMap* ccMap, ParamAssignMap* assignMap) const;
  std::string GetAssignedParameterName(int index);
  std::string GetControlName(int index) const;
  bool IsLearning() const { return learning_.load(std::memory_order_relaxed); }
  void SetLearning(bool on) { learning_.store(on, std::memory_order_relaxed); }

  // --- Songs -------------------------------------------------------------------------
  bool IsSongPlaying();
  int GetSong();
  std::vector<std::string> GetSongList();
  void SetSongPlaying(bool on);
  void SetSong(int index);

  // --- View state --------------------------------------------------------------------------
  int GetMode() const { return mode_.load(std::memory_order_relaxed); }
  void SetMode(int mode);
  bool GetPanelOpen(int mode) const;
  void SetPanelOpen(int mode, bool open);
  bool GetControlPanelOpen(int mode) const;
  void SetControlPanelOpen(int mode, bool open);
  bool IsTouched(int index) const { return index >= 0 && index < kNumParams && touched_[index]; }
  void GetSettings(HostSettings** out);

  // --- Control surface -----------------------------------------------------------------
  bool HasControlSurface() const { return surface_.load() != nullptr; }
  bool IsSurfaceAttached() const { return HasControlSurface() && port0_.load() != -1; }
  bool IsSurfaceAuxAttached() const { return HasControlSurface() && port1_.load() != -1; }
  void GetSurfaceStatus(uint8_t* flag1, double* value1, uint8_t* flag2, double* value2, uint8_t* flag3);
  void SendSurfaceText(int column);
  void Attach(int32_t port, int32_t id) override;
  void Detach(int32_t id) override;
  void Encoder(int32_t id, int32_t n, int32_t delta) override;
  void Slider(int32_t id, int32_t n, int32_t value) override;
  void Switch(int32_t id, int32_t n, int32_t on) override;
  void Unused() override {}
  void Button(int32_t id, int32_t n, int32_t on) override;
  void Joystick(int32_t id, int32_t x, int32_t y) override;

  // This instance's token in the clipboard data it writes (fixed for its life).
  uint32_t InstanceToken() const { return store_.InstanceToken(); }

  // The window's own operations, for tests that drive it by hand.
  PlatMsgWindow* Window() const { return window_.get(); }
  int ThunkIndex() const { return thunkIndex_; }
  // MIDI events a full hold-back queue could not keep (see Hold).
  uint64_t HeldEventsDropped() const { return heldDropped_.load(std::memory_order_relaxed); }
  static constexpr int kHeldCapacity = 1024;

 private:
  struct SwitchRecord {
    int64_t time = 0;  // ms of audio since resume, 0 while not resumed
    int32_t level = 0; // 0 none, 1 synth change, 2 program change
    int32_t changed = 0;
    int32_t kind = 0;
    int32_t silent = 0;
    int32_t notify = 0;
  };
  // A MIDI message held back while a switch is pending: where it goes, as
  // it would have been delivered there.
  enum HeldStage : uint8_t {
    kHeldPart1 = 0,       // Synth1 and its inserts
    kHeldPart2 = 1,       // Synth2 and its inserts
    kHeldCommon = 2,      // the common channel's delivery (filter, master effects)
    kHeldCommonCounted,   // the same, its note already counted in the running state
  };
  struct HeldEvent {
    uint8_t stage;
    uint8_t status;
    uint8_t data1;
    uint8_t data2;
    uint8_t countEpoch;  // the note counts' reset epoch when it was counted
  };
  class AudioScope;
  class HoldBypass;

  QuorumrackEffect(audioMasterCallback master, const QrEngineOptions& options);
  int32_t Construct();
  // Store a usable rate / block size (engine lock held); false: ignored.
  bool TakeSampleRate(float rate);
  bool TakeBlockSize(VstInt32 size);
  void FitRunLength();
  void Teardown();

  // Window.
  intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;
  void PostChanged(uint32_t flags);
  void OnChangedMessage(uint32_t flags);
  void OnParamTouchedMessage(int index, float value);
  void OnTimerMessage(int index);
  void OnMidiEventMessage(intptr_t lParam);
  void OnSelectProgramMessage(int program);
  void CompleteSwitch();
  void UpdateControlText(int index);
  void BroadcastChanged(uint32_t flags);
  template <class F>
  void ForEachListener(F&& call)
  {
    ForEachListenerCall([](EngineListener* l, void* c) { (*static_cast<std::remove_reference_t<F>*>(c))(l); }, &call);
  }
  void ForEachListenerCall(void (*call)(EngineListener*, void*), void* context);
  bool EditorBlocked();

  // Callbacks of hosted plug-ins.
  AEffect* HeldRecordOf(AEffect* caller) const;
  VstIntPtr Dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                     float opt) override;
  void OnHostedAutomation(AEffect* effect, int index, float value);
  void OnHostedEvents(AEffect* effect, VstEvents* events);
  VstIntPtr PassOn(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

  // Program store hooks.
  bool FollowsHostTempo() override { return GetTempoSync(); }
  void SetFollowHostTempo(bool on) override;
  void CurrentProgramChanged(int index) override;
  void LockBank() override;
  void UnlockBank() override;
  void PullLiveState();   // edit buffer -> live values, assignments, channels
  // The current program slot, always a valid index (store lock held).
  int CurrentSlot() const
  {
    const int c = store_.CurrentProgram();
    return c >= 0 && c < kNumPrograms ? c : 0;
  }
  void PushLiveValues();  // live values -> edit buffer

  // Audio.
  bool HostRendersOffline();
  void RefreshTime();
  void PublishTime();
  VstTimeInfo* TimeForCaller();
  VstTimeInfo* TimeCopyForThisThread();
  void Render(float** outputs, VstInt32 frames, bool replacing);
  void ProcessChain(float** outputs, int frames, bool replacing);
  void UpdateSongTempo();
  float EffectiveTempo() const { return EffectiveTempo(hostTempo_.load(std::memory_order_relaxed)); }
  float EffectiveTempo(float hostTempo) const;
  int RateForDivision() const;
  int64_t NowMs() const;
  void OnSongMidi(int frame, uint8_t status, uint8_t data1, uint8_t data2) override;
  void OnSongSysEx(int frame, const uint8_t* data, uint32_t size) override;
  void OnSongEnd() override;

  // MIDI.
  void Deliver(int first, int count, int frame, uint8_t status, uint8_t data1, uint8_t data2);
  void DeliverToPart(int part, int frame, uint8_t status, uint8_t data1, uint8_t data2);
  void DeliverCommon(int frame, uint8_t status, uint8_t data1, uint8_t data2, bool counted);
  void DeliverHeld(const HeldEvent& e, int frame);
  bool HoldsPart(int part) const;
  bool HoldsCommon() const;
  void Hold(const HeldEvent& e, int frame);
  void ReleaseHeld();
  void RequestProgram(uint8_t program);
  void CountNote(uint8_t status, uint8_t data1, uint8_t data2);
  void TellEditorMidi(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2);
  void SendToOuterHost(int frame, uint8_t status, uint8_t data1, uint8_t data2);
  void TrackCommon(uint8_t status, uint8_t data1, uint8_t data2, int route, bool* handled);
  void ResetMidiCounts();
  void ResendCommonState();
  MidiChannelMap LiveChannels() const;

  // Switching.
  AEffect* SynthInstance(int part, int kind) const;
  void Schedule(int part, int level, int changed, int kind, int silent, int notify);
  bool RecordDue(const SwitchRecord& r) const;
  bool SwitchAtOnce() const;
  bool SwitchDue() const;
  void UpdateSwitchHint();
  void SetPositionCodes(int part);
  void SetSynthKindsOnFilter();
  void RefillStoredValues(AEffect* const* targets);

  // Parameters.
  AEffect* AssignedEffect(ParamAssign pair) const;
  static ParamAssign Unpack(uint16_t v) { return ParamAssign{static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }
  static uint16_t Pack(ParamAssign p) { return static_cast<uint16_t>(p.position | (p.parameter << 8)); }
  void SetChainEffect(int position, AEffect* effect) { chain_[position].store(effect, std::memory_order_release); }
  AEffect* Chain(int position) const { return chain_[position].load(std::memory_order_acquire); }

  // Surface.
  void MirrorSurface(uint32_t flags);
  void TakeEncoderSnapshots();
  float MixerSwitchValue(int item);

  QrEngineOptions options_;

  // 1. Hidden window; 2. listeners; 3. thunk entry.
  PlatMsgLoop* loop_ = nullptr;
  bool sharedLoop_ = false;
  std::unique_ptr<PlatMsgWindow> window_;
  std::recursive_mutex listenerMutex_;
  std::vector<EngineListener*> listeners_;
  int thunkIndex_ = -1;

  // 4.-6. Engine lock, resume state, stage buffers (EngineBufferBlock).
  QrEngineLock engineLock_;
  std::atomic<bool> resumed_{false};
  int64_t frames_ = 0;
  std::vector<float> buffers_;
  int runLength_ = 0;

  std::atomic<bool> learning_{false};
  PlatRef<HostSettings> settings_;

  // 10.-11. Holders and the chain.
  HostedPlugin holders_[kPluginSlotCount];
  std::atomic<AEffect*> chain_[kChainPositionCount];

  // 12.-16. Bank and its store, default states, stored values.
  std::recursive_mutex storeLock_;
  ProgramStore store_;
  PluginStateBlob defaultStates_[3];
  std::vector<float> storedValues_[kChainPositionCount - 1];
  std::atomic<float> liveValues_[kNumParams];
  std::atomic<uint16_t> liveAssign_[kNumParams];
  std::atomic<uint32_t> liveChannels_{0};
  std::atomic<int> currentProgram_{0};

  // 17. TempoState.
  std::atomic<bool> tempoFollow_{false};
  std::atomic<float> ownTempo_{120.0f};
  std::atomic<float> hostTempo_{0.0f};
  // The outer host's time information as the last block took it (engine
  // lock held); handed out itself to a callback on the lock holder's thread.
  VstTimeInfo time_{};
  // Its copy for callbacks on every other thread, with the host tempo of the
  // same moment. timeCopyLock_ guards these two and nothing else.
  std::mutex timeCopyLock_;
  VstTimeInfo timeCopy_{};
  float timeCopyHostTempo_ = 0.0f;
  bool timeCopyStale_ = false;  // a refresh found the copy busy (engine lock held)

  // 18. Songs (under the engine lock).
  SongLibrary songs_;

  // 19. EngineViewState.
  std::atomic<int> mode_{-1};
  bool panelOpen_[3] = {true, true, true};
  bool controlPanelOpen_ = true;
  uint8_t touched_[kNumParams] = {};
  char controlText_[kNumParams][9] = {};
  uint8_t rowFlags_[8] = {};
  bool shift_ = false;
  std::atomic<float> meterLevels_[kMeterCount];
  std::atomic<uint8_t> meterClips_[kMeterCount];
  std::atomic<uint32_t> lostChanged_{0};

  // 20. MidiStateMap, written by the audio and the window thread.
  std::atomic<uint8_t> noteCounts_[128];
  std::atomic<uint8_t> controllers_[96];
  std::atomic<uint8_t> pressure_{255};
  std::atomic<uint16_t> bend_{0xFFFF};

  // 21.-22. Control surface and encoder snapshots.
  std::atomic<ControlSurface*> surface_{nullptr};
  std::atomic<int32_t> port0_{-1};
  std::atomic<int32_t> port1_{-1};
  float encoders_[8] = {};
  std::atomic<EditorModalState*> modal_{nullptr};

  // 23. PartSwitchState. The records are written only under both the
  // engine and the switch lock, so either lock is enough to read them.
  std::recursive_mutex switchLock_;
  SwitchRecord records_[2];
  // Program selections asked of the window by MIDI and not yet handled
  // (engine lock): until they are, MIDI for the chain is held back too.
  int selectsInFlight_ = 0;
  // Whether a switch is pending or on its way, for the audio entries to
  // look at before they take a lock (written under the engine lock).
  std::atomic<bool> switchHint_{false};
  // The audio entry now running may complete a switch inline (it renders
  // offline and holds the store lock); read only by the engine lock's holder.
  bool inlineSwitch_ = false;

  // MIDI held back while a switch is pending (engine lock): a fixed queue,
  // never allocated on the audio thread, and the copy it is released from.
  HeldEvent held_[kHeldCapacity];
  HeldEvent releasing_[kHeldCapacity];
  int heldCount_ = 0;
  bool inRelease_ = false;
  int holdBypass_ = 0;  // > 0: deliver to the chain as it is (the completion's own messages)
  std::atomic<uint64_t> heldDropped_{0};
  std::atomic<uint8_t> countEpoch_{0};  // raised whenever the note counts are cleared
};

// The locks of an audio entry (process, processReplacing, processEvents).
// While a switch is pending, or may start in this very call, and the host
// renders offline, the entry takes the store lock too (before the engine
// lock, the order everyone keeps), so that the switch completes inline. The
// host is asked for its process level only then, not every block: it may
// change between renders, and a real-time host pays for the question only
// while a switch is on its way.
class QuorumrackEffect::AudioScope {
 public:
  AudioScope(QuorumrackEffect& engine, bool mayStartSwitch) : engine_(engine)
  {
    if ((mayStartSwitch || engine.switchHint_.load(std::memory_order_acquire)) && engine.HostRendersOffline()) {
      engine.storeLock_.lock();
      store_ = true;
    }
    engine.engineLock_.lock();
    outer_ = engine.inlineSwitch_;
    engine.inlineSwitch_ = outer_ || store_;
  }
  ~AudioScope()
  {
    engine_.inlineSwitch_ = outer_;
    engine_.engineLock_.unlock();
    if (store_) engine_.storeLock_.unlock();
  }
  AudioScope(const AudioScope&) = delete;
  AudioScope& operator=(const AudioScope&) = delete;

 private:
  QuorumrackEffect& engine_;
  bool store_ = false;
  bool outer_ = false;
};
