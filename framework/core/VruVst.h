#pragma once
// The framework's VST 2.x effect object: every host request becomes an
// operation of a CVruVstCore (part 0 for parameters), and the core's program
// changes come back to the host as a display update. The adapter takes no
// lock; serialising audio-thread and host-thread calls is the core's business.
#include "framework/core/VruVstCore.h"
#include "platform/vst2/audioeffectx.h"

class CVruVst : public AudioEffectX, public CVruVstCoreListener {
 public:
  // Text sizes handed to the core with each buffer.
  static constexpr int kParamTextSize = 24;
  static constexpr int kProgramNameSize = 24;
  static constexpr int kEffectNameSize = 32;
  static constexpr int kVendorTextSize = 64;

  // Builds the effect record with the core's program and parameter counts
  // and joins the core's listeners. The core is not owned.
  CVruVst(audioMasterCallback audioMaster, CVruVstCore* core);
  // Leaves the core's listener list (unless DetachCore already did).
  ~CVruVst() override;

  CVruVstCore* GetCore() const { return core_; }

  void setParameter(VstInt32 index, float value) override;
  float getParameter(VstInt32 index) override;
  void process(float** inputs, float** outputs, VstInt32 frames) override;
  void processReplacing(float** inputs, float** outputs, VstInt32 frames) override;
  void open() override;
  void close() override;
  VstInt32 getProgram() override;
  void setProgram(VstInt32 program) override;
  void setProgramName(char* name) override;
  void getProgramName(char* name) override;
  void getParameterLabel(VstInt32 index, char* text) override;
  void getParameterDisplay(VstInt32 index, char* text) override;
  void getParameterName(VstInt32 index, char* text) override;
  VstInt32 getChunk(void** data, bool isPreset) override;
  // 1 when the core took the chunk, 0 when it refused it.
  VstInt32 setChunk(void* data, VstInt32 byteSize, bool isPreset) override;
  void setSampleRate(float rate) override;
  void setBlockSize(VstInt32 frames) override;
  void setBlockSizeAndSampleRate(VstInt32 frames, float rate) override;
  void suspend() override;
  void resume() override;
  VstInt32 processEvents(VstEvents* events) override;
  bool canParameterBeAutomated(VstInt32 index) override;
  bool string2parameter(VstInt32 index, char* text) override;
  bool getProgramNameIndexed(VstInt32 category, VstInt32 index, char* text) override;
  bool copyProgram(VstInt32 destination) override;
  bool getEffectName(char* name) override;
  bool getVendorString(char* text) override;
  bool getProductString(char* text) override;
  VstInt32 getVendorVersion() override;

  // The current program follows the core and the host is asked to refresh.
  void OnVruVstCoreProgramChanged(CVruVstCore* core, int program) override;

 protected:
  // Leaves the core's listener list and forgets the core; an owner that
  // deletes the core before this object's destructor runs calls it first,
  // from its own destructor: no host request may follow.
  CVruVstCore* DetachCore();

  CVruVstCore* core_;
};
