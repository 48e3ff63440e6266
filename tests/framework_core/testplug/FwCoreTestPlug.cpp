// A small plug-in on the framework's adapter, loaded by the tests the way a
// Linux host loads any plug-in. Its core journals every call that reaches it.
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "framework/core/VruVst.h"
#include "framework/core/VruVstCore.h"
#include "tests/framework_core/testplug/FwCoreTestPlugHooks.h"

namespace {

void CopyText(char* to, int size, const char* from)
{
  if (!to || size <= 0) return;
  std::snprintf(to, static_cast<size_t>(size), "%s", from);
}

class CFwTestCore : public CVruVstCore {
 public:
  CFwTestCore()
  {
    static const char* const kNames[kFwTestNumPrograms] = {"Init", "Bright", "Dark", "Wide"};
    for (int p = 0; p < kFwTestNumPrograms; ++p) {
      CopyText(programs_[p].name, sizeof programs_[p].name, kNames[p]);
      for (int i = 0; i < kFwTestNumParams; ++i) programs_[p].params[i] = 0.25f * static_cast<float>(p) + 0.1f * static_cast<float>(i);
    }
    ClearJournal();
  }

  const char* Journal() const { return journal_; }
  void ClearJournal()
  {
    used_ = 0;
    journal_[0] = 0;
  }

  void Open() override { Log("Open"); }
  void Close() override
  {
    Log("Close");
    if (closeCounter) ++*closeCounter;
  }
  int* closeCounter = nullptr;

  void SetParameter(int part, int index, float value, int flag) override
  {
    Log("SetParameter %d %d %.3f %d", part, index, static_cast<double>(value), flag);
    if (index < 0 || index >= kFwTestNumParams) return;
    programs_[current_].params[index] = value;
    NotifyParameterSet(part, index, value, flag);
  }
  float GetParameter(int, int index) override
  {
    return index >= 0 && index < kFwTestNumParams ? programs_[current_].params[index] : 0.0f;
  }
  bool StringToParameter(int part, int index, const char* text, int) override
  {
    char* end = nullptr;
    const float v = std::strtof(text, &end);
    if (end == text || index < 0 || index >= kFwTestNumParams) return false;
    SetParameter(part, index, v, 0);
    return true;
  }
  void GetParameterDisplay(int, int index, char* text, int size) override
  {
    if (index >= 0 && index < kFwTestNumParams) std::snprintf(text, static_cast<size_t>(size), "%.2f", static_cast<double>(programs_[current_].params[index]));
  }
  void GetParameterName(int, int index, char* text, int size) override
  {
    static const char* const kNames[kFwTestNumParams] = {"Gain", "Pan", "Mode"};
    if (index >= 0 && index < kFwTestNumParams) CopyText(text, size, kNames[index]);
  }
  void GetParameterLabel(int, int index, char* text, int size) override
  {
    static const char* const kLabels[kFwTestNumParams] = {"dB", "%", ""};
    if (index >= 0 && index < kFwTestNumParams) CopyText(text, size, kLabels[index]);
  }
  bool CanParameterBeAutomated(int, int index) override { return index == 0 || index == 1; }
  int GetNumParams(int) override { return kFwTestNumParams; }

  int GetNumPrograms() override { return kFwTestNumPrograms; }
  void SetProgram(int program, int flag) override
  {
    Log("SetProgram %d %d", program, flag);
    if (program < 0 || program >= kFwTestNumPrograms) return;
    current_ = program;
    NotifyProgramChanged(program);
  }
  int GetProgram() override { return current_; }
  bool CopyProgram(int destination) override
  {
    if (destination < 0 || destination >= kFwTestNumPrograms) return false;
    programs_[destination] = programs_[current_];
    return true;
  }
  void SetProgramName(const char* name) override { CopyText(programs_[current_].name, sizeof programs_[current_].name, name); }
  void GetProgramName(char* text, int size) override { CopyText(text, size, programs_[current_].name); }
  void GetProgramNameIndexed(int index, char* text, int size) override { CopyText(text, size, programs_[index].name); }

  int GetProgramChunk(void** data) override
  {
    programChunk_.magic = kFwTestProgramMagic;
    programChunk_.program = programs_[current_];
    *data = &programChunk_;
    return static_cast<int>(sizeof programChunk_);
  }
  int GetProgramChunkSize() override { return static_cast<int>(sizeof programChunk_); }
  bool SetProgramChunk(const void* data, int size) override
  {
    FwTestProgramChunk in;
    const bool ok = size == static_cast<int>(sizeof in) && (std::memcpy(&in, data, sizeof in), in.magic == kFwTestProgramMagic);
    Log("SetProgramChunk %d %s", size, ok ? "taken" : "refused");
    if (!ok) return false;
    programs_[current_] = in.program;
    NotifyProgramChunkLoaded(data, size);
    return true;
  }
  int GetBankChunk(void** data) override
  {
    bankChunk_.magic = kFwTestBankMagic;
    bankChunk_.current = current_;
    std::memcpy(bankChunk_.programs, programs_, sizeof programs_);
    *data = &bankChunk_;
    return static_cast<int>(sizeof bankChunk_);
  }
  int GetBankChunkSize() override { return static_cast<int>(sizeof bankChunk_); }
  bool SetBankChunk(const void* data, int size) override
  {
    FwTestBankChunk in;
    bool ok = size == static_cast<int>(sizeof in) && (std::memcpy(&in, data, sizeof in), in.magic == kFwTestBankMagic);
    ok = ok && in.current >= 0 && in.current < kFwTestNumPrograms;
    Log("SetBankChunk %d %s", size, ok ? "taken" : "refused");
    if (!ok) return false;
    std::memcpy(programs_, in.programs, sizeof programs_);
    current_ = in.current;
    NotifyBankChunkLoaded(data, size);
    return true;
  }

  void Process(float** inputs, float** outputs, int frames) override
  {
    Log("Process %d", frames);
    const float gain = programs_[current_].params[0];
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < frames; ++i) outputs[c][i] += inputs[c][i] * gain;
  }
  void ProcessReplacing(float** inputs, float** outputs, int frames) override
  {
    Log("ProcessReplacing %d", frames);
    const float gain = programs_[current_].params[0];
    for (int c = 0; c < 2; ++c)
      for (int i = 0; i < frames; ++i) outputs[c][i] = inputs[c][i] * gain;
  }
  void MidiIn(int status, int data1, int data2, int deltaFrames) override
  {
    Log("MidiIn %d %d %d %d", status, data1, data2, deltaFrames);
    NotifyMidiIn(status, data1, data2, deltaFrames);
    if ((status & 0xF0) == 0xC0) SetProgram(data1, 0);  // program change from MIDI
  }
  int GetNumInputs() override { return 2; }
  int GetNumOutputs() override { return 2; }
  void SetSampleRate(float rate) override
  {
    Log("SetSampleRate %.0f", static_cast<double>(rate));
    rate_ = rate;
  }
  float GetSampleRate() override { return rate_; }
  void SetBlockSize(int frames) override { Log("SetBlockSize %d", frames); }
  void Resume() override { Log("Resume"); }
  void Suspend() override { Log("Suspend"); }

  bool GetEffectName(char* text, int size) override
  {
    Log("GetEffectName %d", size);
    CopyText(text, size, "Nimbra Test Plug");
    return true;
  }
  bool GetVendorString(char* text, int size) override
  {
    Log("GetVendorString %d", size);
    CopyText(text, size, "Nimbra");
    return true;
  }
  bool GetProductString(char* text, int size) override
  {
    Log("GetProductString %d", size);
    CopyText(text, size, "Nimbra Test");
    return true;
  }
  int GetVendorVersion() override { return 1000; }
  int32_t GetUniqueID() override { return kFwTestUniqueId; }

 private:
  // Fixed buffer: journaling from the audio thread must not allocate.
  void Log(const char* format, ...) __attribute__((format(printf, 2, 3)))
  {
    if (used_ >= sizeof journal_ - 1) return;
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(journal_ + used_, sizeof journal_ - used_, format, args);
    va_end(args);
    if (n < 0) return;
    used_ += static_cast<size_t>(n);
    if (used_ >= sizeof journal_ - 1) {
      used_ = sizeof journal_ - 1;
      return;
    }
    journal_[used_++] = '\n';
    journal_[used_] = 0;
  }

  FwTestProgram programs_[kFwTestNumPrograms];
  int current_ = 0;
  float rate_ = 44100.0f;
  FwTestProgramChunk programChunk_{};
  FwTestBankChunk bankChunk_{};
  char journal_[16384];
  size_t used_ = 0;
};

class CFwTestVst : public CVruVst {
 public:
  CFwTestVst(audioMasterCallback master, CFwTestCore* core) : CVruVst(master, core), testCore_(core)
  {
    setUniqueID(core->GetUniqueID());
    setNumInputs(core->GetNumInputs());
    setNumOutputs(core->GetNumOutputs());
    canProcessReplacing();
    programsAreChunks();
  }
  ~CFwTestVst() override { delete static_cast<CFwTestCore*>(DetachCore()); }

  VstIntPtr vendorSpecific(VstInt32 index, VstIntPtr value, void* ptr, float opt) override
  {
    if (index != kFwTestJournal) return CVruVst::vendorSpecific(index, value, ptr, opt);
    if (value == 1) {
      testCore_->ClearJournal();
      return 1;
    }
    if (value == 2) {
      testCore_->closeCounter = static_cast<int*>(ptr);
      return 1;
    }
    return reinterpret_cast<VstIntPtr>(testCore_->Journal());
  }

 private:
  CFwTestCore* testCore_;
};

AEffect* CreateTestPlug(audioMasterCallback master)
{
  if (!master || master(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  auto* core = new CFwTestCore;
  auto* vst = new CFwTestVst(master, core);
  return vst->getAeffect();
}

}  // namespace

NIMBRA_VST2_ENTRY_MAIN(CreateTestPlug)
