#pragma once
// CGFSynth: the sound-data half of the plug-in core. Owns the eleven banks,
// the edit buffers with their owners, the references the voice engine plays
// from, the audition state and the global settings, and offers the numbered
// parameter operations, names and writes, wave-sequence editing, the bank
// chunk and SysEx import.
//
// Threading: the object has no lock of its own. Every operation that changes
// records, references or engine state is meant to run under the core lock
// of the plug-in, which is also held around rendering; no set operation
// allocates memory (only SetBlockSize does).
//
// The object is large (all banks are members): create it on the heap.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "glideformer/core/GFFactoryData.h"
#include "glideformer/core/GFFxBlockCodec.h"
#include "glideformer/core/GFRecords.h"
#include "glideformer/core/GFSynthLinks.h"

// Kinds of IGFSynthHost::NotifyEditBuffer.
enum GFEditNotify : int {
  kGFPerfLoaded = 0,
  kGFPatchLoaded = 1,
  kGFWaveSeqLoaded = 2,
  kGFPerfDropped = 3,
  kGFPatchDropped = 4,
  kGFWaveSeqDropped = 5,
  kGFPerfEqual = 6,
  kGFPatchEqual = 7,
  kGFWaveSeqEqual = 8,
  kGFPerfDiffers = 9,
  kGFPatchDiffers = 10,
  kGFWaveSeqDiffers = 11,
};

constexpr int kGFPartParamCount = 17;
constexpr int kGFPatchParamCount = 26;
constexpr int kGFOscParamCount = 74;
constexpr int kGFWaveSeqParamCount = 8;  // 7 settable, 7 reads 0
constexpr int kGFStepParamCount = 8;
constexpr int kGFPerfFxParamCount = 9;
constexpr int kGFBadValue = 65535;
constexpr int kGFNoOwner = -2;
constexpr int kPartPatchNum = 1;
constexpr int kPatchStructure = 24;

// Applies the part getter of `param` to a part record (65535 for a bad param).
int GFGetPartField(const GFPart& part, int param);

struct VstEvents;

// A bank chunk checked, and its wave sequences validated (or expanded from
// the compact form), apart from the synthesizer: the costly part of a load
// runs outside the core lock, and commitBankChunk only copies the result in.
// `data` stays the caller's and must outlive the commit.
struct GFBankChunkLoad {
  const uint8_t* data = nullptr;
  size_t size = 0;
  std::unique_ptr<GFWaveSeqBank[]> seqs;           // user banks 0..2 as they will be stored
  std::unique_ptr<GFPackedWaveSeqBank[]> packed;   // the compact form's banks, derived fields recomputed
  std::unique_ptr<GFWaveSeqHeader> seqEditHeader;  // the full form's sequence edit buffer,
  std::unique_ptr<GFStepPool> seqEditPool;         // repaired when it has an owner
};

// What a SysEx import took: the messages of the file (an all-data dump and
// those chained behind it), the ones imported and the ones passed over.
struct GFSysExReport {
  int kind = -1;  // the answer of importSysEx
  int messages = 0;
  int taken = 0;
  int skipped = 0;
};

// A SysEx file decoded and checked apart from the synthesizer (the parse and
// the checksums run outside the core lock); commitSysEx takes it in. Each
// write is a record, a bank or a group of settings, in the file's order.
struct GFSysExImport {
  enum What { kPatch, kPerformance, kPatchBank, kPerformanceBank, kWaveSeqBank, kGlobals, kGlobals2, kScales };
  struct Write {
    What what;
    int bank, number;
    size_t at, size;  // the decoded bytes in `bytes`
  };
  GFSysExReport report;
  bool imported = false;  // something is taken (the global-settings kinds answer -1 even then)
  std::vector<Write> writes;
  std::vector<uint8_t> bytes;
};

class CGFSynth {
public:
  explicit CGFSynth(IGFSynthHost* host, const GFFactoryImage& factory = GFFactoryImage{},
                    IGFVoiceLink* voice = nullptr, IGFFxLink* fx = nullptr);
  virtual ~CGFSynth();
  CGFSynth(const CGFSynth&) = delete;
  CGFSynth& operator=(const CGFSynth&) = delete;

  // Connects the engines after construction (the plug-in builds them with
  // the synthesizer). The settings and the current performance are pushed
  // to them at once. Null detaches.
  void AttachEngines(IGFVoiceLink* voice, IGFFxLink* fx);

  // Audio and MIDI.
  virtual void SetSampleRate(float rate);
  virtual void SetBlockSize(int frames);
  virtual float GetSampleRate() const;
  virtual int ProcessEvents(const VstEvents* events);
  virtual void Process(float** inputs, float** outputs, int frames);
  virtual void ProcessReplacing(float** inputs, float** outputs, int frames);
  void MidiIn(int status, int data1, int data2, int deltaFrames);
  void Reset();
  void SetTempo(float bpm);
  float GetTempo() const { return m_tempo; }  // the host tempo last passed on, 0 before any
  void SetFxFootswitch(int value, int time);
  void SetFxModSource(int source, float value, int time);
  bool SetMasterVolume(float v);
  float GetMasterVolume() const { return m_settings.masterVolume; }
  void SelectBankFromMidi(int bank);
  void SelectProgramFromMidi(int program);
  void OnBendRangeFromMidi(int range);
  bool EnableProgramChange(int flag);

  // Selection and auditions.
  bool selectPerformance(int bank, int number);
  bool auditionPatch(int bank, int patch, int key, int velocity);
  bool auditionWave(int bank, int wave, int key, int velocity);
  bool isAuditionActive() const { return m_auditionActive; }

  // Global settings (setters refuse with false and change nothing).
  bool setControllerNumber(int index, int cc);
  int getControllerNumber(int index) const;
  bool setControllerPolarity(int index, int on);
  int getControllerPolarity(int index) const;
  bool setMidiReceiveFilter(int index, int on);
  int getMidiReceiveFilter(int index) const;
  bool setMasterTune(float hz);
  float getMasterTune() const { return m_engine.masterTune; }
  bool setTranspose(int semitones);
  int getTranspose() const { return m_engine.transpose; }
  bool setWaveSeqSync(int on);
  int getWaveSeqSync() const { return m_engine.waveSeqSync; }
  bool setPitchBendRange(int semitones);
  int getPitchBendRange() const { return m_engine.pitchBendRange; }
  bool setUserScaleNote(int scale, int note, int value);
  int getUserScaleNote(int scale, int note) const;
  bool setJoystickPolarity(int value);
  int getJoystickPolarity() const { return m_engine.joystickPolarity; }
  bool setCurrentPart(int part);
  bool setCurrentOsc(int osc);
  bool setPartMuteMask(int mask);
  bool setOscMuteMask(int mask);
  bool setCurrentWaveSeqStep(int step);
  // Read back by the editor pages.
  int getCurrentPart() const { return m_settings.currentPart; }
  int getCurrentOsc() const { return m_settings.currentOsc; }
  int getPartMuteMask() const { return m_settings.partMuteMask; }
  int getOscMuteMask() const { return m_settings.oscMuteMask; }
  int getCurrentWaveSeqStep() const { return m_settings.selectedStep; }
  int getCurrentBank() const { return m_settings.currentPerfBank; }
  int getCurrentPerformance() const { return m_settings.currentPerfNumber; }
  const GFSystemSettings& settings() const { return m_settings; }
  int getOutput34() const { return m_output34; }
  void setOutput34(int on) { m_output34 = on; }

  // Parameter reads (65535 for a bad argument).
  int getPartParameter(int bank, int perf, int part, int param, int fromStored) const;
  int getPatchParameter(int bank, int patch, int param, int fromStored) const;
  int getOscParameter(int bank, int patch, int osc, int param, int fromStored) const;
  int getPerfFxParameter(int bank, int perf, int param, int fromStored) const;
  int getFxParameter(int bank, int perf, int effect, int slot, int fromStored) const;
  int getWaveSeqParameter(int bank, int seq, int param, int fromStored) const;
  int getWaveSeqStepParameter(int bank, int seq, int step, int param, int fromStored) const;

  // Parameter writes into the edit buffers.
  bool setPartParameter(int bank, int perf, int part, int param, int value);
  bool setPatchParameter(int bank, int patch, int param, int value);
  bool setOscParameter(int bank, int patch, int osc, int param, int value);
  bool setPerfFxParameter(int bank, int perf, int param, int value);
  bool setFxParameter(int bank, int perf, int effect, int slot, int value);
  bool setWaveSeqParameter(int bank, int seq, int param, int value);
  bool setWaveSeqStepParameter(int bank, int seq, int step, int param, int value);

  // Comparisons (true = unchanged).
  bool isPerfEditUnchanged() const;
  bool isPartPatchEditUnchanged(int part) const;
  bool isWaveSeqEditUnchanged(int bank, int seq) const;

  // Edit-buffer loads.
  bool loadPerfEditBuffer(int bank, int perf);
  bool loadPatchEditBuffer(int part, int bank, int patch);
  bool copyPatchEditBuffer(int fromPart, int toPart);
  bool loadWaveSeqEditBuffer(int bank, int seq);

  // Wave sequences.
  const GFWaveSeqHeader* getWaveSeqHeader(int bank, int seq, int fromStored) const;
  const GFStepPool* getWaveSeqStepPool(int bank, int seq, int fromStored) const;
  const char* getWaveSeqNameRef(int bank, int seq, int fromStored) const;
  int getWaveSeqStepCount(int bank, int seq, int fromStored) const;
  bool insertWaveSeqStep(int bank, int seq, int position, int wave, int duration, int crossfade, int level,
                         int semi, int fine);
  // The editor's form: the wave bank argument is not stored (a new step's
  // bank code is always 2).
  bool insertWaveSeqStep(int bank, int seq, int position, int waveBank, int wave, int duration, int crossfade,
                         int level, int semi, int fine);
  bool deleteWaveSeqStep(int bank, int seq, int position);
  void expandWaveSeqBank(int bank);

  // Names and writes.
  bool getPerfName(int bank, int perf, char* buffer) const;
  bool getPerfNameWithEdits(int bank, int perf, char* buffer, int fromStored) const;
  bool getPatchName(int bank, int patch, char* buffer, int fromStored) const;
  bool getStoredPatchName(int bank, int patch, char* buffer) const;
  bool getWaveName(int bank, int wave, char* buffer, int fromStored) const;
  bool getStoredWaveName(int bank, int wave, char* buffer) const;
  bool setPerfName(int bank, int perf, const char* name);
  bool setPatchName(int bank, int patch, const char* name);
  bool setWaveSeqName(int bank, int seq, const char* name);
  bool writePerformance(int bank, int number);
  bool writePatch(int bank, int patch);
  bool writeWaveSeq(int bank, int number);
  // The ROM wave names (484 entries of 11 bytes, waves 32..515); the
  // factory image supplies them, whoever owns the wave data may replace them.
  void SetRomWaveNames(const char (*names)[kGFRomWaveNameSize]);

  // Bank chunk ("GFAL"). setBankChunk is prepareBankChunk, which reads
  // nothing of the synthesizer and may run outside the core lock, then
  // commitBankChunk. A chunk prepare refuses changes nothing.
  uint32_t getBankChunk(const uint8_t** data);
  bool setBankChunk(const uint8_t* data, size_t size);
  static bool prepareBankChunk(const uint8_t* data, size_t size, GFBankChunkLoad* load);
  void commitBankChunk(const GFBankChunkLoad& load);

  // SysEx import: the kind imported or -1. `imported` tells whether anything
  // was taken (the global-settings kinds answer -1 even when they were);
  // `report` what the file held and what of it was taken. importSysEx is
  // prepareSysEx (outside the core lock if need be) then commitSysEx.
  int importSysEx(const uint8_t* data, size_t size, int expectedKind, int bank, int number,
                  bool* imported = nullptr, GFSysExReport* report = nullptr);
  static bool prepareSysEx(const uint8_t* data, size_t size, int expectedKind, int bank, int number,
                           GFSysExImport* out);
  void commitSysEx(const GFSysExImport& in);

  // What the voice engine plays from.
  GFPerformance* const* PerformanceSource() const { return &m_curPerf; }
  const GFPerformance* GetCurrentPerformanceRecord() const { return m_curPerf; }
  const GFPatch* GetPartPatch(int part) const;
  // Header and 256-step pool of sequence (bank, number) as the voice engine
  // plays it (the edit buffer when it holds the sequence); false for bad
  // arguments, among them a bank code that names no bank.
  bool GetWaveSequence(int bank, int number, const GFWaveSeqHeader** header, const GFWaveSeqStep** steps) const;
  const GFPerformance* GetStoredPerformance(int bank, int perf) const;
  const GFPatch* GetStoredPatch(int bank, int patch) const;
  const GFPackedWaveSeqBank* GetPackedWaveSeqBank(int bank) const;
  const GFPerformance& InitPerformanceTemplate() const { return m_initPerf; }
  const GFPatch& InitPatchTemplate() const { return m_initPatch; }
  // Edit-buffer owners, (-2, -2) when empty.
  void GetPerfEditOwner(int* bank, int* perf) const { *bank = m_perfOwner.bank; *perf = m_perfOwner.number; }
  void GetPatchEditOwner(int part, int* bank, int* patch) const;
  void GetWaveSeqEditOwner(int* bank, int* seq) const { *bank = m_seqOwner.bank; *seq = m_seqOwner.number; }

private:
  struct Owner {
    int bank = kGFNoOwner;
    int number = kGFNoOwner;
    bool is(int b, int n) const { return bank == b && number == n; }
    bool empty() const { return bank == kGFNoOwner && number == kGFNoOwner; }
    bool valid() const { return bank >= 0 && number >= 0; }
    void clear() { bank = number = kGFNoOwner; }
  };

  void Notify(int kind, int a, int b, int c = 0) const;
  void NotifyPerfState() const;
  void NotifyPartPatchState(int part) const;
  void NotifyWaveSeqState(int bank, int seq) const;
  void SendFxSettings(const GFFxSettings& fx) const;
  const GFFxSettings& CurrentFxSettings(GFFxSettings& scratch) const;
  GFPatch* PatchOfPart(const GFPart& part);
  bool IsCurrent(int bank, int perf) const;
  bool PartUses(int part, int bank, int patch) const;
  bool AnyPartOwnsPatch(int bank, int patch) const;
  void TakePatchEditBuffer(int part, int bank, int patch);
  bool RepointPart(int part);
  bool EnsurePerfEditBuffer();
  bool EnsureWaveSeqEditBuffer(int bank, int seq);
  bool LoadFactory(const GFFactoryImage& factory);
  void ApplyDefaultSettings();
  void PushSettingsToEngine();
  void ClearEditBuffers();
  void EndAudition();
  bool StartAudition();
  const GFPatch* PatchForRead(int bank, int patch, int fromStored, bool* noRef) const;
  void WaveSeqCopy(int bank, int seq, int fromStored, const GFWaveSeqHeader** h, const GFWaveSeqStep** steps,
                   const char** name) const;
  static int PrepareOne(const uint8_t* data, size_t size, int bank, int number, GFSysExImport* out);
  void ApplyGlobalBlock(const uint8_t* g);
  void WriteGlobalBlock(uint8_t* g) const;
  void ApplySysExGlobals(const uint8_t* g34);
  void ApplySysExScales(const uint8_t* values, int count);

  IGFSynthHost* m_host;
  IGFVoiceLink* m_voice;
  IGFFxLink* m_fx;
  float m_sampleRate = 44100.0f;
  float m_tempo = 0.0f;
  float* m_bus[4] = {};
  int m_blockSize = 0;

  GFPerformanceBank m_perfBanks[kGFBankCount];
  GFPatchBank m_patchBanks[kGFBankCount];
  GFWaveSeqBank m_seqBanks[kGFBankCount];
  GFPackedWaveSeqBank m_packedBanks[kGFBankCount];
  GFPerformance m_initPerf;
  GFPatch m_initPatch;
  char m_romWaveNames[kGFRomWaveCount][kGFRomWaveNameSize];

  GFSystemSettings m_settings;
  // The global settings as the voice engine holds them. The getters answer
  // these: a bank chunk may leave a value out of range in m_settings (and
  // save it again) while the engine keeps the one in force.
  GFSystemSettings m_engine;

  GFPerformance m_perfEdit;
  GFFxSettings m_perfEditFx;
  Owner m_perfOwner;
  GFPatch m_patchEdit[kGFPartCount];
  Owner m_patchOwner[kGFPartCount];
  GFWaveSeqHeader m_seqEditHeader;
  GFStepPool m_seqEditPool;
  char m_seqEditName[kGFWaveSeqNameSize];
  Owner m_seqOwner;

  GFPerformance* m_curPerf = nullptr;
  GFPatch* m_partPatch[kGFPartCount] = {};

  GFPerformance m_audPerf;
  GFFxSettings m_audFx;
  GFPatch m_audPatch[kGFPartCount];
  bool m_auditionActive = false;
  GFPerformance* m_savedPerf = nullptr;
  GFPatch* m_savedPartPatch[kGFPartCount] = {};

  int m_output34 = 1;
  int m_reservedInt = 0;
  uint8_t m_chunk[kGFChunkFullSize];
};
