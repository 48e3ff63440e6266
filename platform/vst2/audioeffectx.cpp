#include "platform/vst2/audioeffectx.h"

#include <cstring>

#include "platform/guard.h"

namespace {

AudioEffect* Self(AEffect* e) { return AudioEffect::FromAeffect(e); }

// Every text a host reads goes through here: the plug-in writes into a roomy
// zeroed buffer of ours (so a default that writes nothing leaves the empty
// text, and one that writes too much harms nobody), and the host's buffer
// receives at most `length` characters and the terminator. Nothing past them
// is touched, whatever the host's buffer holds.
constexpr size_t kTextRoom = 512;

struct TextRoom {
  char text[kTextRoom] = {};
  void CopyTo(void* ptr, size_t length)
  {
    text[kTextRoom - 1] = 0;
    const size_t n = strnlen(text, length);
    std::memcpy(ptr, text, n);
    static_cast<char*>(ptr)[n] = 0;
  }
  // The whole window of `length` characters and the terminator, text past an
  // early terminator included: a plug-in may hide a parameter's name from
  // hosts as the empty text followed by the name, for its own peers to read.
  void CopyWindowTo(void* ptr, size_t length)
  {
    text[length] = 0;
    std::memcpy(ptr, text, length + 1);
  }
};

template <class Write>
auto HostText(void* ptr, size_t length, Write write)
{
  TextRoom room;
  const auto answer = write(room.text);
  room.CopyTo(ptr, length);
  return answer;
}

// Pin properties: filled in a zeroed record of ours and copied to the host's
// only when the plug-in has the pin, with both labels terminated.
template <class Ask>
bool HostPin(void* ptr, Ask ask)
{
  VstPinProperties pin;
  std::memset(&pin, 0, sizeof pin);
  if (!ask(&pin)) return false;
  pin.label[kVstMaxLabelLen - 1] = 0;
  pin.shortLabel[kVstMaxShortLabelLen - 1] = 0;
  std::memcpy(ptr, &pin, sizeof pin);
  return true;
}

bool IsTextRequest(VstInt32 opcode)
{
  switch (opcode) {
    case effGetProgramName:
    case effGetParamLabel:
    case effGetParamDisplay:
    case effGetParamName:
    case effGetProgramNameIndexed:
    case effGetEffectName:
    case effGetVendorString:
    case effGetProductString: return true;
    default: return false;
  }
}

// The host's calls. Nothing thrown behind them reaches the host: the call
// answers 0 (process calls on the audio thread trace nothing), and a
// replacing block that did not finish is silence rather than what the
// buffers held.
VstIntPtr DispatcherProc(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
  AudioEffect* self = Self(e);
  if (!self) return 0;
  if (opcode == effClose) {
    // The object goes, whatever its close operation did.
    PlatGuardRun("AudioEffect::close()", [&] { self->dispatcher(opcode, index, value, ptr, opt); });
    delete self;
    return 1;
  }
  VstIntPtr answer = 0;
  auto call = [&] { answer = self->dispatcher(opcode, index, value, ptr, opt); };
  const bool ran = opcode == effProcessEvents ? PlatGuardQuietRun(call) : PlatGuardRun("AudioEffect::dispatcher()", call);
  if (ran) return answer;
  // A text the host asked for ends even when its writer did not get there.
  if (ptr && IsTextRequest(opcode)) *static_cast<char*>(ptr) = 0;
  return 0;
}

void SilenceOutputs(AEffect* e, float** out, VstInt32 frames)
{
  if (!out || frames <= 0) return;
  for (VstInt32 c = 0; c < e->numOutputs; ++c)
    if (out[c]) std::memset(out[c], 0, sizeof(float) * static_cast<size_t>(frames));
}

void ProcessProc(AEffect* e, float** in, float** out, VstInt32 frames)
{
  if (AudioEffect* self = Self(e)) PlatGuardQuietRun([&] { self->process(in, out, frames); });
}

void ProcessReplacingProc(AEffect* e, float** in, float** out, VstInt32 frames)
{
  AudioEffect* self = Self(e);
  if (self && !PlatGuardQuietRun([&] { self->processReplacing(in, out, frames); })) SilenceOutputs(e, out, frames);
}

void SetParameterProc(AEffect* e, VstInt32 index, float value)
{
  if (AudioEffect* self = Self(e)) PlatGuardQuietRun([&] { self->setParameter(index, value); });
}

float GetParameterProc(AEffect* e, VstInt32 index)
{
  AudioEffect* self = Self(e);
  return self ? PlatGuardQuiet(0.0f, [&] { return self->getParameter(index); }) : 0.0f;
}

}  // namespace

AudioEffect::AudioEffect(audioMasterCallback master, VstInt32 programs, VstInt32 params)
    : audioMaster(master), numPrograms(programs), numParams(params)
{
  std::memset(&cEffect, 0, sizeof cEffect);
  cEffect.magic = kEffectMagic;
  cEffect.dispatcher = DispatcherProc;
  cEffect.process = ProcessProc;
  cEffect.setParameter = SetParameterProc;
  cEffect.getParameter = GetParameterProc;
  cEffect.numPrograms = programs;
  cEffect.numParams = params;
  cEffect.numInputs = 1;
  cEffect.numOutputs = 2;
  cEffect.ioRatio = 1.0f;
  cEffect.object = this;
  cEffect.uniqueID = VstFourCC("NoEf");
  cEffect.version = 1;
  cEffect.processReplacing = ProcessReplacingProc;
}

AudioEffect::~AudioEffect()
{
  delete editor;
  cEffect.object = nullptr;
}

void AudioEffect::setEditor(AEffEditor* e)
{
  editor = e;
  SetFlag(effFlagsHasEditor, e != nullptr);
}

VstInt32 AudioEffect::getChunk(void**, bool) { return 0; }
VstInt32 AudioEffect::setChunk(void*, VstInt32, bool) { return 0; }
void AudioEffect::process(float**, float**, VstInt32) {}
void AudioEffect::processReplacing(float**, float**, VstInt32) {}

VstIntPtr AudioEffect::callHost(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
  return audioMaster ? audioMaster(&cEffect, opcode, index, value, ptr, opt) : 0;
}

VstInt32 AudioEffect::getMasterVersion()
{
  if (!audioMaster) return 0;
  VstIntPtr v = audioMaster(&cEffect, audioMasterVersion, 0, 0, nullptr, 0.0f);
  return v == 0 ? 1 : static_cast<VstInt32>(v);
}

void AudioEffect::setParameterAutomated(VstInt32 index, float value)
{
  setParameter(index, value);
  callHost(audioMasterAutomate, index, 0, nullptr, value);
}

VstIntPtr AudioEffect::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
  switch (opcode) {
    case effOpen: open(); return 0;
    case effClose: close(); return 0;
    case effSetProgram:
      if (value >= 0 && value < numPrograms) setProgram(static_cast<VstInt32>(value));
      return 0;
    case effGetProgram: return getProgram();
    case effSetProgramName: if (ptr) setProgramName(static_cast<char*>(ptr)); return 0;
    case effGetProgramName:
      if (ptr) HostText(ptr, kVstMaxProgNameLen, [&](char* t) { getProgramName(t); return 0; });
      return 0;
    case effGetParamLabel:
      if (ptr) HostText(ptr, kVstParamTextLen, [&](char* t) { getParameterLabel(index, t); return 0; });
      return 0;
    case effGetParamDisplay:
      if (ptr) HostText(ptr, kVstParamTextLen, [&](char* t) { getParameterDisplay(index, t); return 0; });
      return 0;
    case effGetParamName:
      if (ptr) {
        TextRoom room;
        getParameterName(index, room.text);
        room.CopyWindowTo(ptr, kVstParamTextLen);
      }
      return 0;
    case effSetSampleRate: setSampleRate(opt); return 0;
    case effSetBlockSize: setBlockSize(static_cast<VstInt32>(value)); return 0;
    case effMainsChanged:
      if (value) resume(); else suspend();
      return 0;
    case effEditGetRect:
      if (editor && ptr) return editor->getRect(static_cast<ERect**>(ptr)) ? 1 : 0;
      return 0;
    case effEditOpen: return editor ? (editor->open(ptr) ? 1 : 0) : 0;
    case effEditClose: if (editor) editor->close(); return 0;
    case effEditIdle: if (editor) editor->idle(); return 0;
    case effIdentify: return kEffectIdentify;
    case effGetChunk: return ptr ? getChunk(static_cast<void**>(ptr), index != 0) : 0;
    case effSetChunk: return ptr ? setChunk(ptr, static_cast<VstInt32>(value), index != 0) : 0;
    default: return 0;
  }
}

VstInt32 AudioEffectX::getPlugCategory()
{
  return (cEffect.flags & effFlagsIsSynth) ? kPlugCategSynth : kPlugCategUnknown;
}

VstIntPtr AudioEffectX::dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
  switch (opcode) {
    case effProcessEvents: return ptr ? processEvents(static_cast<VstEvents*>(ptr)) : 0;
    case effCanBeAutomated: return canParameterBeAutomated(index) ? 1 : 0;
    case effString2Parameter: return ptr ? (string2parameter(index, static_cast<char*>(ptr)) ? 1 : 0) : 0;
    case effGetNumProgramCategories: return getNumCategories();
    case effGetProgramNameIndexed:
      if (ptr) {
        // No such program: the host's text stays as it was.
        TextRoom room;
        if (!getProgramNameIndexed(static_cast<VstInt32>(value), index, room.text)) return 0;
        room.CopyTo(ptr, kVstMaxProgNameLen);
        return 1;
      }
      return 0;
    case effCopyProgram: return copyProgram(index) ? 1 : 0;
    case effGetInputProperties:
      return ptr ? (HostPin(ptr, [&](VstPinProperties* p) { return getInputProperties(index, p); }) ? 1 : 0) : 0;
    case effGetOutputProperties:
      return ptr ? (HostPin(ptr, [&](VstPinProperties* p) { return getOutputProperties(index, p); }) ? 1 : 0) : 0;
    case effGetPlugCategory: return getPlugCategory();
    case effSetBlockSizeAndSampleRate: setBlockSizeAndSampleRate(static_cast<VstInt32>(value), opt); return 0;
    case effSetBypass: return setBypass(value != 0) ? 1 : 0;
    case effGetEffectName:
      return ptr ? (HostText(ptr, kVstMaxEffectNameLen, [&](char* t) { return getEffectName(t); }) ? 1 : 0) : 0;
    case effGetVendorString:
      return ptr ? (HostText(ptr, kVstMaxVendorStrLen, [&](char* t) { return getVendorString(t); }) ? 1 : 0) : 0;
    case effGetProductString:
      return ptr ? (HostText(ptr, kVstMaxProductStrLen, [&](char* t) { return getProductString(t); }) ? 1 : 0) : 0;
    case effGetVendorVersion: return getVendorVersion();
    case effVendorSpecific: return vendorSpecific(index, value, ptr, opt);
    case effCanDo: return ptr ? canDo(static_cast<char*>(ptr)) : 0;
    case effGetTailSize: return getTailSize();
    case effGetVstVersion: return getVstVersion();
    case effEditKeyDown:
    case effEditKeyUp:
      if (editor) {
        VstKeyCode key{index, static_cast<unsigned char>(value), static_cast<unsigned char>(opt)};
        bool used = opcode == effEditKeyDown ? editor->onKeyDown(key) : editor->onKeyUp(key);
        return used ? 1 : -1;
      }
      return -1;
    case effSetEditKnobMode: return editor ? (editor->setKnobMode(static_cast<VstInt32>(value)) ? 1 : 0) : 0;
    case effGetNumMidiInputChannels: return getNumMidiInputChannels();
    case effGetNumMidiOutputChannels: return getNumMidiOutputChannels();
    case effStartProcess: return startProcess();
    case effStopProcess: return stopProcess();
    case effBeginSetProgram: return beginSetProgram() ? 1 : 0;
    case effEndSetProgram: return endSetProgram() ? 1 : 0;
    default: return AudioEffect::dispatcher(opcode, index, value, ptr, opt);
  }
}

void AudioEffectX::wantEvents(VstInt32 filter) { callHost(audioMasterWantMidi, 0, filter); }

bool AudioEffectX::updateDisplay() { return callHost(audioMasterUpdateDisplay) != 0; }

bool AudioEffectX::ioChanged() { return callHost(audioMasterIOChanged) != 0; }

bool AudioEffectX::sizeWindow(VstInt32 width, VstInt32 height)
{
  return callHost(audioMasterSizeWindow, width, height) != 0;
}

VstTimeInfo* AudioEffectX::getTimeInfo(VstInt32 filter)
{
  return reinterpret_cast<VstTimeInfo*>(callHost(audioMasterGetTime, 0, filter));
}

bool AudioEffectX::getHostVendorString(char* text)
{
  if (text) *text = 0;
  return callHost(audioMasterGetVendorString, 0, 0, text) != 0;
}

bool AudioEffectX::getHostProductString(char* text)
{
  if (text) *text = 0;
  return callHost(audioMasterGetProductString, 0, 0, text) != 0;
}

VstInt32 AudioEffectX::getHostVendorVersion()
{
  return static_cast<VstInt32>(callHost(audioMasterGetVendorVersion));
}

VstInt32 AudioEffectX::canHostDo(const char* text)
{
  return static_cast<VstInt32>(callHost(audioMasterCanDo, 0, 0, const_cast<char*>(text)));
}

AEffect* NimbraVst2SafeEntry(AEffect* (*factory)(audioMasterCallback), audioMasterCallback master)
{
  return factory ? PlatGuard<AEffect*>("main()", nullptr, [&] { return factory(master); }) : nullptr;
}
