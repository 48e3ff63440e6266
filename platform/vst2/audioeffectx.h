#pragma once
// Plug-in side of the VST 2.x protocol: the effect object behind an AEffect
// record, its editor base and the entry-point macros. The dispatcher turns
// each opcode into a virtual call with the conventional default answer; no
// C++ exception ever crosses the dispatcher or a process call.
#include "platform/vst2/vst2.h"

class AudioEffect;

class AEffEditor {
 public:
  explicit AEffEditor(AudioEffect* effect = nullptr) : effect_(effect) {}
  virtual ~AEffEditor() = default;

  virtual bool getRect(ERect** rect) { *rect = nullptr; return false; }
  virtual bool open(void* parent) { systemWindow_ = parent; return true; }
  virtual void close() { systemWindow_ = nullptr; }
  virtual bool isOpen() const { return systemWindow_ != nullptr; }
  virtual void idle() {}
  virtual bool onKeyDown(VstKeyCode&) { return false; }  // false: the host keeps the key
  virtual bool onKeyUp(VstKeyCode&) { return false; }
  virtual bool setKnobMode(VstInt32) { return false; }

  AudioEffect* getEffect() const { return effect_; }
  void* getSystemWindow() const { return systemWindow_; }

 protected:
  AudioEffect* effect_;
  void* systemWindow_ = nullptr;
};

class AudioEffect {
 public:
  AudioEffect(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams);
  virtual ~AudioEffect();
  AudioEffect(const AudioEffect&) = delete;
  AudioEffect& operator=(const AudioEffect&) = delete;

  AEffect* getAeffect() { return &cEffect; }
  static AudioEffect* FromAeffect(AEffect* e) { return e ? static_cast<AudioEffect*>(e->object) : nullptr; }

  // Life cycle.
  virtual void open() {}
  virtual void close() {}
  virtual void suspend() {}
  virtual void resume() {}

  // Programs and parameters.
  virtual void setProgram(VstInt32 program) { curProgram = program; }
  virtual VstInt32 getProgram() { return curProgram; }
  virtual void setProgramName(char*) {}
  virtual void getProgramName(char* name) { *name = 0; }
  virtual void getParameterLabel(VstInt32, char* label) { *label = 0; }
  virtual void getParameterDisplay(VstInt32, char* text) { *text = 0; }
  virtual void getParameterName(VstInt32, char* text) { *text = 0; }
  virtual void setParameter(VstInt32, float) {}
  virtual float getParameter(VstInt32) { return 0.0f; }
  virtual VstInt32 getChunk(void** data, bool isPreset);
  virtual VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset);

  // Audio.
  virtual void setSampleRate(float rate) { sampleRate = rate; }
  virtual void setBlockSize(VstInt32 size) { blockSize = size; }
  virtual void process(float** inputs, float** outputs, VstInt32 frames);
  virtual void processReplacing(float** inputs, float** outputs, VstInt32 frames);

  // Answers an opcode; overridable for opcodes this base does not know.
  virtual VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt);

  // Record setup.
  void setUniqueID(VstInt32 id) { cEffect.uniqueID = id; }
  void setNumInputs(VstInt32 n) { cEffect.numInputs = n; }
  void setNumOutputs(VstInt32 n) { cEffect.numOutputs = n; }
  void setInitialDelay(VstInt32 d) { cEffect.initialDelay = d; }
  void canProcessReplacing(bool yes = true) { SetFlag(effFlagsCanReplacing, yes); }
  void programsAreChunks(bool yes = true) { SetFlag(effFlagsProgramChunks, yes); }
  void canMono(bool yes = true) { SetFlag(effFlagsCanMono, yes); }
  void setEditor(AEffEditor* editor);
  AEffEditor* getEditor() const { return editor; }

  // Host queries.
  VstIntPtr callHost(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);
  VstInt32 getMasterVersion();
  void setParameterAutomated(VstInt32 index, float value);
  audioMasterCallback getAudioMaster() const { return audioMaster; }
  float getSampleRate() const { return sampleRate; }
  VstInt32 getBlockSize() const { return blockSize; }

 protected:
  void SetFlag(VstInt32 flag, bool on) { cEffect.flags = on ? (cEffect.flags | flag) : (cEffect.flags & ~flag); }

  audioMasterCallback audioMaster;
  AEffEditor* editor = nullptr;
  float sampleRate = 44100.0f;
  VstInt32 blockSize = 1024;
  VstInt32 numPrograms;
  VstInt32 numParams;
  VstInt32 curProgram = 0;
  AEffect cEffect;
};

class AudioEffectX : public AudioEffect {
 public:
  AudioEffectX(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
      : AudioEffect(audioMaster, numPrograms, numParams) {}

  virtual VstInt32 processEvents(VstEvents*) { return 0; }
  virtual bool canParameterBeAutomated(VstInt32) { return true; }
  virtual bool string2parameter(VstInt32, char*) { return false; }
  virtual float getChannelParameter(VstInt32, VstInt32) { return 0.0f; }
  virtual VstInt32 getNumCategories() { return 1; }
  virtual bool getProgramNameIndexed(VstInt32, VstInt32, char*) { return false; }
  virtual bool copyProgram(VstInt32) { return false; }
  virtual bool getInputProperties(VstInt32, VstPinProperties*) { return false; }
  virtual bool getOutputProperties(VstInt32, VstPinProperties*) { return false; }
  virtual VstInt32 getPlugCategory();
  virtual void setBlockSizeAndSampleRate(VstInt32 size, float rate) { blockSize = size; sampleRate = rate; }
  virtual bool setBypass(bool) { return false; }
  virtual bool getEffectName(char*) { return false; }
  virtual bool getVendorString(char*) { return false; }
  virtual bool getProductString(char*) { return false; }
  virtual VstInt32 getVendorVersion() { return 0; }
  virtual VstIntPtr vendorSpecific(VstInt32, VstIntPtr, void*, float) { return 0; }
  virtual VstInt32 canDo(char*) { return 0; }
  virtual VstInt32 getTailSize() { return 0; }
  virtual VstInt32 getVstVersion() { return 2400; }
  virtual VstInt32 getNumMidiInputChannels() { return 0; }
  virtual VstInt32 getNumMidiOutputChannels() { return 0; }
  virtual VstInt32 startProcess() { return 0; }
  virtual VstInt32 stopProcess() { return 0; }
  virtual bool beginSetProgram() { return false; }
  virtual bool endSetProgram() { return false; }

  VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;

  // Record setup and host helpers of the 2.x extensions.
  void isSynth(bool yes = true) { SetFlag(effFlagsIsSynth, yes); }
  void noTail(bool yes = true) { SetFlag(effFlagsNoSoundInStop, yes); }
  void wantEvents(VstInt32 filter = 1);
  bool updateDisplay();
  bool ioChanged();
  bool sizeWindow(VstInt32 width, VstInt32 height);
  // The host is told that a gesture on a parameter begins and ends, so it
  // records the automation in between as one.
  bool beginEdit(VstInt32 index) { return callHost(audioMasterBeginEdit, index) != 0; }
  bool endEdit(VstInt32 index) { return callHost(audioMasterEndEdit, index) != 0; }
  VstTimeInfo* getTimeInfo(VstInt32 filter);
  bool getHostVendorString(char* text);   // 64 bytes
  bool getHostProductString(char* text);  // 64 bytes
  VstInt32 getHostVendorVersion();
  VstInt32 canHostDo(const char* text);
};

// Entry points. Hosts on Linux look up "VSTPluginMain" first and "main" as the
// traditional name; the rack's mixer modules are found under "main_qz". C++
// does not allow a function called main that returns a pointer, so the
// exported symbol gets its name from an assembler label.
#define NIMBRA_VST2_EXPORT extern "C" __attribute__((visibility("default"), used))

#define NIMBRA_VST2_ENTRY_MAIN(factory)                                                     \
  NIMBRA_VST2_EXPORT AEffect* NimbraVst2EntryMain(audioMasterCallback m) __asm__("main"); \
  AEffect* NimbraVst2EntryMain(audioMasterCallback m) { return NimbraVst2SafeEntry(factory, m); } \
  NIMBRA_VST2_EXPORT AEffect* VSTPluginMain(audioMasterCallback m) { return NimbraVst2SafeEntry(factory, m); }

#define NIMBRA_VST2_ENTRY_NAMED(symbol, factory) \
  NIMBRA_VST2_EXPORT AEffect* symbol(audioMasterCallback m) { return NimbraVst2SafeEntry(factory, m); }

// Calls the product's factory and keeps every exception inside the library.
AEffect* NimbraVst2SafeEntry(AEffect* (*factory)(audioMasterCallback), audioMasterCallback master);
