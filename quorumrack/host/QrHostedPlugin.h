#pragma once
// One hosted plug-in instance (HostedPlugin): the library it was loaded from
// and the effect record its entry returned, the loader with its acceptance
// checks, and the thin calls through which the engine talks to an effect
// record. The calls work on any record (also a chain position's) and do
// nothing, or answer 0 or an empty text, without one or without the function.
#include <atomic>
#include <string>

#include "platform/vst2/vst2.h"
#include "quorumrack/host/QrHostTypes.h"

// The four-character ids the engine recognises, in the order it keeps them.
inline constexpr VstInt32 kQrUidNotesieve = VstFourCC("Nsvf");
inline constexpr VstInt32 kQrUidFaderbank3 = VstFourCC("QZM3");
inline constexpr VstInt32 kQrUidFaderbank2 = VstFourCC("QZM2");
inline constexpr VstInt32 kQrUidFaderbank1 = VstFourCC("QZM1");
inline constexpr VstInt32 kQrUidNrbq = VstFourCC("QZFV");
inline constexpr VstInt32 kQrUidNrbqOld = VstFourCC("QZFX");
inline constexpr VstInt32 kQrUidCorvane = VstFourCC("QZCR");
inline constexpr VstInt32 kQrUidCorvaneOld = VstFourCC("crv ");
inline constexpr VstInt32 kQrUidRv70 = VstFourCC("QZRV");
inline constexpr VstInt32 kQrUidRv70Old = VstFourCC("RV70");
inline constexpr VstInt32 kQrUidRack = VstFourCC("QZCV");

bool QrIsKnownUniqueId(VstInt32 uid);
// 1 for RV-70, 2 for Corvane, 0 for anything else and for no effect.
int SynthKindOfId(VstInt32 uid);
int SynthKindOf(const AEffect* effect);
bool QrIsRv70(const AEffect* effect);

// The plug-in's own record behind a record the engine holds (its boundary,
// and a mixer module's fader curve); any other record as it is.
AEffect* QrPluginRecordOf(AEffect* held);

// One MIDI message (data bytes masked to 7 bits) or one SysEx dump as an
// event of the protocol, and a list holding one event; built on the stack.
VstMidiEvent QrMidiEvent(int frame, uint8_t status, uint8_t data1, uint8_t data2);
VstMidiSysexEvent QrSysExEvent(int frame, const uint8_t* data, int32_t size);
struct QrOneEvent {
  explicit QrOneEvent(void* event) { list.events[0] = static_cast<VstEvent*>(event); }
  VstEvents list{1, 0, {nullptr, nullptr}};
};

// The buffers the chain gives a plug-in: a plug-in may declare at most this
// many inputs and outputs; -1 for a plug-in the chain never runs.
struct QrChannels {
  int inputs = -1;
  int outputs = -1;
};

// The slot table: the library file (in the engine's own folder), entry and
// the channels of the slot's place in the chain.
struct PluginSlotInfo {
  const char* file;
  const char* entry;
  QrChannels channels;
};
const PluginSlotInfo& QrPluginSlot(int slot);  // slot 0..13

class HostedPlugin {
 public:
  HostedPlugin() = default;
  // A holder for a record made elsewhere (tests): no library to release.
  explicit HostedPlugin(AEffect* effect) : effect_(effect), own_(effect) {}
  ~HostedPlugin() { Unload(); }
  HostedPlugin(const HostedPlugin&) = delete;
  HostedPlugin& operator=(const HostedPlugin&) = delete;

  // Unloads what is held, then loads the library, calls its entry and checks
  // the record (dispatcher, magic 'VstP', identify 'NvEf', the channels the
  // chain gives it). Any failure, also an exception from the library, closes
  // what the entry returned and releases the library: false. An accepted
  // record is held behind a boundary that catches (HostedBoundary).
  bool Load(audioMasterCallback master, const std::string& path, const char* entry, QrChannels channels = {});
  // A record created in-process (no library): the same checks as Load; a
  // refused record is closed. False for none or a refused one.
  bool Adopt(AEffect* effect, QrChannels channels = {});
  // effClose on a held effect, then the library is released.
  void Unload();
  // effClose and forget the effect; the library stays loaded.
  void Close();

  // The record the engine calls (behind the boundary, for a mixer module
  // also behind its fader curve).
  AEffect* Effect() const { return effect_.load(std::memory_order_acquire); }
  // The plug-in's own record: the one it names itself by in its callbacks.
  // Both are read by callbacks on any thread (a plug-in's own thread may call
  // while the engine loads or closes the others), so they are atomic.
  AEffect* Own() const { return own_.load(std::memory_order_acquire); }
  // The fader-curve proxy takes the module's place.
  void ReplaceEffect(AEffect* effect) { effect_.store(effect, std::memory_order_release); }
  bool HasLibrary() const { return module_ != nullptr; }
  // Why the last Load failed ("" after a success); never shown to a user.
  const std::string& LoadError() const { return loadError_; }

  // Texts, read into a zeroed 256-byte buffer that is kept terminated.
  static std::string GetProgramName(AEffect* e);
  static std::string GetParameterLabel(AEffect* e, int index);
  static std::string GetParameterDisplay(AEffect* e, int index);
  static std::string GetParameterName(AEffect* e, int index);
  static std::string GetProgramNameIndexed(AEffect* e, int category, int index);
  static std::string GetEffectName(AEffect* e);
  // The editor's information fields: a hosted synth's key assignment, voice
  // count and unison voice count (empty for any other plug-in), and an
  // effect's two information texts (parameters 15 and 10).
  static std::string GetKeyAssignText(AEffect* e);
  static std::string GetVoicesText(AEffect* e);
  static std::string GetUnisonVoicesText(AEffect* e);
  static std::string GetInfoFieldText(AEffect* e);
  static std::string GetInfoSubFieldText(AEffect* e);

  static VstIntPtr Dispatch(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0,
                            void* ptr = nullptr, float opt = 0.0f);
  static void Open(AEffect* e) { Dispatch(e, effOpen); }
  static void SetSampleRate(AEffect* e, float rate) { Dispatch(e, effSetSampleRate, 0, 0, nullptr, rate); }
  static void SetBlockSize(AEffect* e, VstInt32 size) { Dispatch(e, effSetBlockSize, 0, size); }
  static void SetBlockSizeAndSampleRate(AEffect* e, VstInt32 size, float rate)
  {
    Dispatch(e, effSetBlockSizeAndSampleRate, 0, size, nullptr, rate);
  }
  static void MainsChanged(AEffect* e, bool on) { Dispatch(e, effMainsChanged, 0, on ? 1 : 0); }
  static VstIntPtr Identify(AEffect* e) { return Dispatch(e, effIdentify); }
  static VstIntPtr GetChunk(AEffect* e, bool isProgram, void** data)
  {
    return Dispatch(e, effGetChunk, isProgram ? 1 : 0, 0, data);
  }
  static VstIntPtr SetChunk(AEffect* e, bool isProgram, void* data, VstIntPtr size)
  {
    return Dispatch(e, effSetChunk, isProgram ? 1 : 0, size, data);
  }
  static void ProcessEvents(AEffect* e, VstEvents* events) { Dispatch(e, effProcessEvents, 0, 0, events); }
  static bool CanBeAutomated(AEffect* e, int index) { return Dispatch(e, effCanBeAutomated, index) != 0; }
  static void EditIdle(AEffect* e) { Dispatch(e, effEditIdle); }
  static void SetEditKnobMode(AEffect* e, VstInt32 mode) { Dispatch(e, effSetEditKnobMode, 0, mode); }

  static void Process(AEffect* e, float** in, float** out, VstInt32 frames);
  static void ProcessReplacing(AEffect* e, float** in, float** out, VstInt32 frames);
  static void SetParameter(AEffect* e, int index, float value);
  static float GetParameter(AEffect* e, int index);
  static int NumParams(const AEffect* e) { return e ? e->numParams : 0; }
  static bool ProgramsAreChunks(const AEffect* e) { return e && (e->flags & effFlagsProgramChunks); }
  static VstInt32 UniqueId(const AEffect* e) { return e ? e->uniqueID : 0; }

  // One MIDI message (data bytes masked to 7 bits) or one SysEx dump as a
  // one-event list at the frame offset; built on the stack.
  static void SendMidi(AEffect* e, int frame, uint8_t status, uint8_t data1, uint8_t data2);
  static void SendSysEx(AEffect* e, int frame, const uint8_t* data, int32_t size);

 private:
  // Raises HostError for a record the engine does not accept; then puts it
  // behind its boundary.
  void Accept(QrChannels channels);

  std::atomic<AEffect*> effect_{nullptr};
  std::atomic<AEffect*> own_{nullptr};
  void* module_ = nullptr;
  std::string loadError_;
};
