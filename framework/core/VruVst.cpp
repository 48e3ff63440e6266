#include "framework/core/VruVst.h"

#include "framework/VruSystem.h"

CVruVst::CVruVst(audioMasterCallback audioMaster, CVruVstCore* core)
    : AudioEffectX(audioMaster, core->GetNumPrograms(), core->GetNumParams(0)), core_(core)
{
  if (!core_->AddListener(this)) VruTrace("CVruVst::CVruVst() - %s", "Failed to add listener.");
}

CVruVst::~CVruVst() { DetachCore(); }

CVruVstCore* CVruVst::DetachCore()
{
  CVruVstCore* core = core_;
  if (core) core->RemoveListener(this);
  core_ = nullptr;
  return core;
}

void CVruVst::setParameter(VstInt32 index, float value) { core_->SetParameter(0, index, value, 0); }
float CVruVst::getParameter(VstInt32 index) { return core_->GetParameter(0, index); }

void CVruVst::process(float** inputs, float** outputs, VstInt32 frames) { core_->Process(inputs, outputs, frames); }

void CVruVst::processReplacing(float** inputs, float** outputs, VstInt32 frames)
{
  core_->ProcessReplacing(inputs, outputs, frames);
}

void CVruVst::open() { core_->Open(); }
void CVruVst::close() { core_->Close(); }
VstInt32 CVruVst::getProgram() { return core_->GetProgram(); }
void CVruVst::setProgram(VstInt32 program) { core_->SetProgram(program, 0); }
void CVruVst::setProgramName(char* name) { core_->SetProgramName(name); }
void CVruVst::getProgramName(char* name) { core_->GetProgramName(name, kProgramNameSize); }
void CVruVst::getParameterLabel(VstInt32 index, char* text) { core_->GetParameterLabel(0, index, text, kParamTextSize); }
void CVruVst::getParameterDisplay(VstInt32 index, char* text)
{
  core_->GetParameterDisplay(0, index, text, kParamTextSize);
}
void CVruVst::getParameterName(VstInt32 index, char* text) { core_->GetParameterName(0, index, text, kParamTextSize); }

VstInt32 CVruVst::getChunk(void** data, bool isPreset)
{
  return isPreset ? core_->GetProgramChunk(data) : core_->GetBankChunk(data);
}

VstInt32 CVruVst::setChunk(void* data, VstInt32 byteSize, bool isPreset)
{
  const bool taken = isPreset ? core_->SetProgramChunk(data, byteSize) : core_->SetBankChunk(data, byteSize);
  return taken ? 1 : 0;
}

void CVruVst::setSampleRate(float rate)
{
  sampleRate = rate;
  core_->SetSampleRate(rate);
}

void CVruVst::setBlockSize(VstInt32 frames)
{
  blockSize = frames;
  core_->SetBlockSize(frames);
}

void CVruVst::setBlockSizeAndSampleRate(VstInt32 frames, float rate)
{
  blockSize = frames;
  sampleRate = rate;
  core_->SetSampleRate(rate);
  core_->SetBlockSize(frames);
}

void CVruVst::suspend() { core_->Suspend(); }

void CVruVst::resume()
{
  core_->Resume();
  wantEvents(1);
}

VstInt32 CVruVst::processEvents(VstEvents* events)
{
  if (!events) return 1;
  // Hosts allocate the list longer than its declared two entries.
  VstEvent* const* list = events->events;
  for (VstInt32 i = 0; i < events->numEvents; ++i) {
    const VstEvent* e = list[i];
    if (!e || e->type != kVstMidiType) continue;  // system-exclusive and other events are dropped
    const auto* midi = reinterpret_cast<const VstMidiEvent*>(e);
    core_->MidiIn(static_cast<unsigned char>(midi->midiData[0]), static_cast<unsigned char>(midi->midiData[1]),
                  static_cast<unsigned char>(midi->midiData[2]), midi->deltaFrames);
  }
  return 1;
}

bool CVruVst::canParameterBeAutomated(VstInt32 index) { return core_->CanParameterBeAutomated(0, index); }
bool CVruVst::string2parameter(VstInt32 index, char* text) { return core_->StringToParameter(0, index, text, 0); }

bool CVruVst::getProgramNameIndexed(VstInt32 /*category*/, VstInt32 index, char* text)
{
  if (index < 0 || index >= core_->GetNumPrograms()) return false;
  core_->GetProgramNameIndexed(index, text, kProgramNameSize);
  return true;
}

bool CVruVst::copyProgram(VstInt32 destination) { return core_->CopyProgram(destination); }
bool CVruVst::getEffectName(char* name) { return core_->GetEffectName(name, kEffectNameSize); }
bool CVruVst::getVendorString(char* text) { return core_->GetVendorString(text, kVendorTextSize); }
bool CVruVst::getProductString(char* text) { return core_->GetProductString(text, kVendorTextSize); }
VstInt32 CVruVst::getVendorVersion() { return core_->GetVendorVersion(); }

void CVruVst::OnVruVstCoreProgramChanged(CVruVstCore*, int program)
{
  curProgram = program;
  updateDisplay();
}
