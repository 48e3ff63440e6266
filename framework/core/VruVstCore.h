#pragma once
// The synthesizer core behind the VST adapter, and the notifications it sends
// to whoever listens (the adapter, editor pages).
//
// The listener list is walked from the audio thread (MIDI, program changes
// arriving as MIDI) and the host thread while editor pages add and remove
// themselves on the editor thread. A walk therefore takes no lock and
// allocates nothing: the list is an immutable array published through an
// atomic pointer, and a walk only counts itself in (one of two counters, by
// generation). AddListener and RemoveListener (rare, never on the audio
// path) build a new array, publish it and then wait until every walk that
// began before has ended; only then is the old array freed. So once
// RemoveListener returns, the removed listener is not being called and will
// not be called again, and its owner may delete it. Hence neither may be
// called while holding a lock that a listener takes while it is notified.
//
// A listener may add or remove listeners while it is being notified; the
// running walk goes on over the list as it was when it began. Such a call
// cannot wait for walks (its own is one of them): it frees nothing, and a
// walk on another thread may still reach a listener removed that way.
#include <atomic>
#include <cstdint>
#include <mutex>

class CVruVstCore;

// Every notification has an empty default; a listener overrides what it needs.
class CVruVstCoreListener {
 public:
  virtual ~CVruVstCoreListener() = default;

  // "Set": a value now holds (the host set it); listeners only show it.
  virtual void OnVruVstCoreParameterSet(CVruVstCore* core, int part, int index, float value, int flag);
  virtual void OnVruVstCoreParameterBSet(CVruVstCore* core, int part, int index, int value, int flag);
  virtual void OnVruVstCoreParameterCSet(CVruVstCore* core, int part, int index, int value, int flag);
  // "Changed": a value was edited inside the plug-in and goes to the host as automation.
  virtual void OnVruVstCoreParameterChanged(CVruVstCore* core, int part, int index, float value, int flag);
  virtual void OnVruVstCoreParameterBChanged(CVruVstCore* core, int part, int index, int value, int flag);
  virtual void OnVruVstCoreParameterCChanged(CVruVstCore* core, int part, int index, int value, int flag);
  virtual void OnVruVstCoreProgramChanged(CVruVstCore* core, int program);
  virtual void OnVruVstCoreRefresh(CVruVstCore* core, const void* data, int size);
  virtual void OnVruVstCoreProgramNameChanged(CVruVstCore* core, const char* name);
  virtual void OnVruVstCoreBankChanged(CVruVstCore* core, int bank);
  virtual void OnVruVstCoreChunkLoaded(CVruVstCore* core, const void* data, int size);
  virtual void OnMidiIn(CVruVstCore* core, int status, int data1, int data2, int deltaFrames);
  virtual void OnVruVstCoreNotify(CVruVstCore* core);
  // Spare notification; nothing sends it yet.
  virtual void OnVruVstCoreReserved(CVruVstCore* core);
};

class CVruVstCore {
 public:
  CVruVstCore();
  virtual ~CVruVstCore();
  CVruVstCore(const CVruVstCore&) = delete;
  CVruVstCore& operator=(const CVruVstCore&) = delete;

  // Listener management. The same listener may be added twice and is then
  // notified twice; RemoveListener removes its first entry only. Both return
  // false and leave the list unchanged when the heap refuses the new array,
  // RemoveListener also when the listener is not listed.
  bool AddListener(CVruVstCoreListener* listener);
  bool RemoveListener(CVruVstCoreListener* listener);
  int GetListenerCount() const;
  // False while no listener is listed (no array exists).
  bool HasListenerArray() const;

  virtual void Open() {}
  virtual void Close() {}

  // Parameters. "part" is the plug-in part; the VST adapter always passes 0.
  virtual void SetParameter(int part, int index, float value, int flag);
  virtual void NotifyParameterChanged(int part, int index, float value, int flag);
  virtual void NotifyParameterSet(int part, int index, float value, int flag);
  virtual float GetParameter(int part, int index);
  virtual void SetParameterB(int part, int index, int value, int flag);
  virtual void NotifyParameterBChanged(int part, int index, int value, int flag);
  virtual void NotifyParameterBSet(int part, int index, int value, int flag);
  virtual int GetParameterB(int part, int index);
  virtual void SetParameterC(int part, int index, int value, int flag);
  virtual void NotifyParameterCChanged(int part, int index, int value, int flag);
  virtual void NotifyParameterCSet(int part, int index, int value, int flag);
  virtual int GetParameterC(int part, int index);
  virtual bool StringToParameter(int part, int index, const char* text, int reserved);
  // Text operations receive a buffer and its size in bytes; the defaults leave it untouched.
  virtual void GetParameterDisplay(int part, int index, char* text, int size);
  virtual void GetParameterName(int part, int index, char* text, int size);
  virtual void GetParameterLabel(int part, int index, char* text, int size);
  virtual bool CanParameterBeAutomated(int part, int index);
  virtual int GetNumParams(int part);

  // Programs.
  virtual int GetNumPrograms();
  virtual void SetProgram(int program, int flag);
  virtual void NotifyProgramChanged(int program);
  virtual int GetProgram();
  // Chunk setters answer whether the core took the chunk; the default takes none.
  virtual bool SetProgramChunk(const void* data, int size);
  virtual void NotifyProgramChunkLoaded(const void* data, int size);
  // The core owns the memory it hands out; the default hands out nothing (0, pointer untouched).
  virtual int GetProgramChunk(void** data);
  virtual int GetProgramChunkSize();
  virtual bool CopyProgram(int destination);
  virtual void SetProgramName(const char* name);
  virtual void NotifyProgramNameChanged(const char* name);
  virtual void GetProgramNameInBank(int bank, int index, char* text, int size);
  virtual void GetProgramNameIndexed(int index, char* text, int size);
  virtual void GetProgramName(char* text, int size);

  // Banks.
  virtual int GetNumBanks();
  virtual void SetBank(int bank, int flag);
  virtual void NotifyBankChanged(int bank);
  virtual int GetBank();
  virtual bool SetBankChunk(const void* data, int size);
  virtual void NotifyBankChunkLoaded(const void* data, int size);
  virtual int GetBankChunk(void** data);
  virtual int GetBankChunkSize();

  // Audio and MIDI.
  virtual void Process(float** inputs, float** outputs, int frames);           // adds into outputs
  virtual void ProcessReplacing(float** inputs, float** outputs, int frames);  // overwrites outputs
  virtual void MidiIn(int status, int data1, int data2, int deltaFrames);
  virtual void NotifyListeners();
  virtual int GetNumInputs();
  virtual int GetNumOutputs();
  virtual void SetSampleRate(float rate);
  virtual float GetSampleRate();
  virtual void SetBlockSize(int frames);
  virtual void Resume() {}
  virtual void Suspend() {}

  // Identity.
  virtual bool GetEffectName(char* text, int size);
  virtual bool GetVendorString(char* text, int size);
  virtual bool GetProductString(char* text, int size);
  virtual int GetVendorVersion();
  virtual int32_t GetUniqueID() = 0;  // four-character code; every product supplies it

 protected:
  // Calls f(listener) for every listener, the last added first. Lock-free and
  // allocation-free; safe against concurrent and nested AddListener/RemoveListener.
  template <class F>
  void ForEachListener(F&& f);
  // OnMidiIn to every listener; product cores call it for each incoming message.
  void NotifyMidiIn(int status, int data1, int data2, int deltaFrames);

 private:
  struct ListenerBlock;
  struct WalkGuard {
    explicit WalkGuard(CVruVstCore& core) : core_(core), slot_(core.BeginWalk()) {}
    ~WalkGuard() { core_.EndWalk(slot_); }
    CVruVstCore& core_;
    int slot_;
  };
  static CVruVstCoreListener* const* Entries(const ListenerBlock* block);
  static int Count(const ListenerBlock* block);
  int BeginWalk();
  void EndWalk(int slot);
  // Publishes next and retires the previous array. Returns the retired
  // arrays the caller frees after WaitForWalks, or null when it must not wait.
  ListenerBlock* PublishLocked(ListenerBlock* next);
  void WaitForWalks();
  static void FreeBlocks(ListenerBlock* list);

  std::atomic<ListenerBlock*> listeners_{nullptr};
  std::atomic<unsigned> generation_{0};
  std::atomic<int> walks_[2] = {0, 0};  // walks in progress, by generation parity
  std::mutex writerLock_;               // serialises building and publishing arrays
  ListenerBlock* retired_ = nullptr;    // left by calls made inside a walk; under writerLock_
};

template <class F>
void CVruVstCore::ForEachListener(F&& f)
{
  WalkGuard guard(*this);
  const ListenerBlock* block = listeners_.load(std::memory_order_seq_cst);
  if (!block) return;
  CVruVstCoreListener* const* entries = Entries(block);
  for (int i = Count(block) - 1; i >= 0; --i) f(entries[i]);
}
