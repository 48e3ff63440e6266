#pragma once
// The six-voice synthesizer as a plug-in: its 96 parameters with their
// setters, names, labels and display texts, the program and global records,
// the transfer of the edit buffer to the engine (deferred while the output is
// muted), tempo-synced timing of the modulation generator and the
// arpeggiator, chunks, and the answers to the host's identity questions.
#include <cstdint>

#include "corvane/plugin/CZ4417Vst.h"
#include "corvane/plugin/CorvaneRecords.h"

// How a parameter's value is stored.
enum class CzParamKind : uint8_t {
  kNone,        // no field: setting does nothing, reading gives 0
  kContinuous,  // stored as given
  kStepped,     // stored as the normalised step of GFNormalToIndex
  kSwitch,      // stored as 0 or 1 (1 from 0.5 on)
  kTimes,       // 16 steps counted from the top
};

// How a parameter's value is shown.
enum class CzParamDisplay : uint8_t {
  kEmpty,
  kA,           // 0.00 .. 10.00
  kB,           // -5.00 .. +5.00
  kOnOff,
  kPan,
  kTranspose,
  kBaseNote,
  kTimes,
  kExtSource,
  kTexts,       // one text per step
  kKbdTrack,    // percent
  kBendRange,   // semitones
  kTempo,       // BPM
  kVoices,      // "%02d" of the step
};

class CCorvaneVst;
using CzParamSetter = void (CCorvaneVst::*)(int index, float value, int deltaFrames, bool force);

struct CzParamInfo {
  const char* name;     // "" for none
  bool hidden;          // reported as an empty text followed by the name
  int field;            // program record field, -1 for none
  CzParamKind kind;
  int steps;
  int offset;
  int engine;           // engine parameter, -1 for none
  CzParamDisplay display;
  const char* const* texts;  // kTexts: one per step
  const char* label;
  bool automatable;
  CzParamSetter setter;
};

class CCorvaneVst : public CZ4417Vst {
 public:
  static constexpr int kNumParams = 96;
  static constexpr int kNumEngineParams = 70;
  static constexpr VstInt32 kUniqueId = VstFourCC("QZCR");
  static constexpr VstInt32 kVendorVersion = 16777218;

  explicit CCorvaneVst(audioMasterCallback audioMaster);
  // With an engine of the caller's making (owned from now on), for tests.
  CCorvaneVst(audioMasterCallback audioMaster, CCorvaneEngine* engine);
  ~CCorvaneVst() override;

  static const CzParamInfo& ParamInfo(int index);  // index 0..95

  // --- Host identity -------------------------------------------------------
  bool getEffectName(char* text) override;
  bool getProductString(char* text) override;
  bool getVendorString(char* text) override;
  VstInt32 getVendorVersion() override { return kVendorVersion; }
  bool getOutputProperties(VstInt32 index, VstPinProperties* properties) override;
  void getParameterName(VstInt32 index, char* text) override;
  void getParameterLabel(VstInt32 index, char* text) override;
  VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override;
  VstInt32 getMidiProgramName(VstInt32 channel, MidiProgramName* record);

  // --- Parameters ------------------------------------------------------------
  void SetParam(int index, float value, int deltaFrames, bool force) override;
  float GetParam(int program, int index) override;
  void GetParamDisplay(int index, float value, char* text) override;
  bool IsParamAutomatable(int index) override;
  int GetNumParams() override { return kNumParams; }

  // --- Programs ----------------------------------------------------------------
  int GetNumPrograms() override { return kCzNumPrograms; }
  void ApplyEditBuffer() override;
  void SelectProgram(int program, int ignored) override;
  void ReloadProgram(int program, int ignored);
  void LoadProgramToEditBuffer(int program) override;
  void SetEditBufferName(const char* name) override;
  bool GetProgramNameAt(int program, char* text, int maxLen, bool useEditBuffer) override;
  bool WriteEditBuffer(int program) override;
  bool WriteProgram(int program) override;
  int GetEditOrigin() const { return bank_.trailer.editOrigin; }

  // --- Chunks and records ----------------------------------------------------------
  VstInt32 GetChunk(void** data, bool isPreset) override;
  VstInt32 SetChunk(const void* data, VstInt32 size, bool isPreset) override;
  VstInt32 GetChunkSize(bool isPreset) override;
  VstInt32 GetFxId() override { return kUniqueId; }
  bool IsAcceptedFxId(VstInt32 id) override { return id == kUniqueId || id == VstFourCC("crv "); }
  void GetPresetBankFileName(char* text, int maxLen) override;
  void GetPresetControllerMapFileName(char* text, int maxLen) override;
  bool CheckProgramParam(CzProgramRecord& record);
  bool CheckGlobalParam(CzGlobalRecord& record);
  bool CheckAllParam(CzBankImage& image);
  CzGlobalRecord* GetGlobalRecord() override { return &bank_.global; }
  const CzGlobalRecord& GetGlobalTemplate() override { return CzGlobalTemplate(); }
  const CzProgramRecord& GetEditBuffer() const { return editBuffer_; }
  const CzProgramRecord& GetSavedEditBuffer() const { return savedEditBuffer_; }
  const CzProgramRecord& GetStoredProgram(int program) const { return bank_.programs[program & 127]; }

  // --- Tempo ---------------------------------------------------------------------
  float GetProgramTempo() override;
  bool IsMidiSync() override;
  bool IsMgTempoSync();
  bool IsMgKeySync() override;
  bool IsArpTempoSync();
  bool IsArpKeySync() override;
  void UpdateMgTempo(float bpm) override;
  void UpdateArpTempo(float bpm) override;
  void MgKeySync(int deltaFrames) override;
  void ArpKeySync(int deltaFrames) override;
  float GetMgPeriod() const { return mgPeriod_; }
  float GetArpStepLength() const { return arpStepLength_; }

  uint32_t GetEngineVersionTag() override;
  void SetEngineParam(int index, float value, int deltaFrames) override;

 protected:
  void DoProcess(float** inputs, float** outputs, int frames) override;
  void DoProcessReplacing(float** inputs, float** outputs, int frames) override;
  void OnFadeStart() override;
  void OnFadeSwitch() override;
  void OnFadeEnd() override;
  bool MidiProcIsFiltered(int status, int data1, int data2) override;
  void MidiProcControlChangeAssign(int status, int controller, int value, int deltaFrames) override;
  void MidiProcControlChangeModulation(int value, int deltaFrames);
  void MidiProcProgramChange(int status, int program, int deltaFrames) override;
  void MidiProcChannelPressure(int status, int pressure, int deltaFrames) override;
  void MidiProcPitchBend(int status, int data1, int data2, int deltaFrames) override;

 private:
  friend struct CzParamTable;

  void Construct();
  void AdvanceArpClock(int frames);
  float Field(const CzProgramRecord& record, int index) const;
  void StoreField(int index, float value);
  float Quantize(int index, float value) const;
  int ExtSourceStep(int index);
  void QueueExtModForSource(int source, float value, int deltaFrames);

  // Setters, one per kind of behaviour.
  void SetParamNone(int index, float value, int deltaFrames, bool force);
  void SetParamPlain(int index, float value, int deltaFrames, bool force);
  void SetParamArpeggio(int index, float value, int deltaFrames, bool force);
  void SetParamHold(int index, float value, int deltaFrames, bool force);
  void SetParamKeyAssign(int index, float value, int deltaFrames, bool force);
  void SetParamTempo(int index, float value, int deltaFrames, bool force);
  void SetParamMidiSync(int index, float value, int deltaFrames, bool force);
  void SetParamMgTempoSync(int index, float value, int deltaFrames, bool force);
  void SetParamMgTiming(int index, float value, int deltaFrames, bool force);
  void SetParamMgTimes(int index, float value, int deltaFrames, bool force);
  void SetParamArpTiming(int index, float value, int deltaFrames, bool force);
  void SetParamArpTempoSync(int index, float value, int deltaFrames, bool force);
  void SetParamVoicesTotal(int index, float value, int deltaFrames, bool force);
  void SetParamVoicesUnison(int index, float value, int deltaFrames, bool force);
  void SetParamExtMod1Source(int index, float value, int deltaFrames, bool force);
  void SetParamExtMod2Source(int index, float value, int deltaFrames, bool force);
  void SetParamAcceptEdit(int index, float value, int deltaFrames, bool force);
  void SetParamChannelX(int index, float value, int deltaFrames, bool force);

  // The bank image (global record, program slots, trailer, stored edit
  // buffers) lies in one block, as the bank chunk carries it.
  CzBankImage bank_;
  CzProgramRecord editBuffer_;
  CzProgramRecord savedEditBuffer_;
  CzBankImage bankOut_;
  CzProgramRecord programOut_;
  float pendingValues_[kNumEngineParams] = {};
  bool pendingFlags_[kNumEngineParams] = {};
  float mgPeriod_ = 0.0f;
  float arpStepLength_ = 0.0f;
  float arpCountdown_ = 0.0f;
};
