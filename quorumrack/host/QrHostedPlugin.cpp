#include "quorumrack/host/QrHostedPlugin.h"

#include <dlfcn.h>

#include <cstring>

#include "quorumrack/engine/QrHostError.h"
#include "quorumrack/host/QrHostedBoundary.h"
#include "quorumrack/host/QrTaperProxy.h"

namespace {

constexpr VstInt32 kKnownIds[] = {kQrUidNotesieve, kQrUidFaderbank3, kQrUidFaderbank2, kQrUidFaderbank1,
                                  kQrUidNrbq,      kQrUidNrbqOld,    kQrUidCorvane,    kQrUidCorvaneOld,
                                  kQrUidRv70,      kQrUidRv70Old};

// The libraries keep the names they have always had, with this platform's
// suffix for shared libraries. The channels are those of the chain's wiring:
// a synth is handed the host's two outputs as inputs and writes a pair, an
// insert or master effect takes and gives a pair, the mixers take and give
// their buses; the MIDI filter is never processed.
constexpr QrChannels kSynth{2, 2}, kEffect{2, 2};
constexpr PluginSlotInfo kSlots[kPluginSlotCount] = {
    {"RV-70.so", "main", kSynth},        {"Corvane.so", "main", kSynth},      {"RV-70.so", "main", kSynth},
    {"Corvane.so", "main", kSynth},      {"NRB-Q.so", "main", kEffect},       {"NRB-Q.so", "main", kEffect},
    {"NRB-Q.so", "main", kEffect},       {"NRB-Q.so", "main", kEffect},       {"NRB-Q.so", "main", kEffect},
    {"NRB-Q.so", "main", kEffect},       {"faderbank1.so", "main_qz", {4, 6}}, {"faderbank2.so", "main_qz", {4, 4}},
    {"faderbank3.so", "main_qz", {6, 2}}, {"Notesieve.so", "main_qz", {}},
};

constexpr size_t kTextBuffer = 256;

using Entry = AEffect* (*)(audioMasterCallback);

std::string Text(AEffect* e, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0)
{
  if (!e || !e->dispatcher) return {};
  char buffer[kTextBuffer];
  std::memset(buffer, 0, sizeof buffer);
  e->dispatcher(e, opcode, index, value, buffer, 0.0f);
  // A peer that fills the whole buffer still leaves a terminated text.
  buffer[kTextBuffer - 1] = '\0';
  return buffer;
}

}  // namespace

bool QrIsKnownUniqueId(VstInt32 uid)
{
  for (VstInt32 id : kKnownIds)
    if (id == uid) return true;
  return false;
}

int SynthKindOfId(VstInt32 uid)
{
  if (uid == kQrUidRv70 || uid == kQrUidRv70Old) return kSynthRv70;
  if (uid == kQrUidCorvane || uid == kQrUidCorvaneOld) return kSynthCorvane;
  return kSynthNone;
}

int SynthKindOf(const AEffect* effect) { return effect ? SynthKindOfId(effect->uniqueID) : kSynthNone; }

bool QrIsRv70(const AEffect* effect) { return SynthKindOf(effect) == kSynthRv70; }

AEffect* QrPluginRecordOf(AEffect* held)
{
  if (AEffect* module = TaperProxy::ModuleOf(held)) held = module;
  AEffect* plugin = HostedBoundary::PluginOf(held);
  return plugin ? plugin : held;
}

const PluginSlotInfo& QrPluginSlot(int slot)
{
  return kSlots[slot >= 0 && slot < kPluginSlotCount ? slot : 0];
}

bool HostedPlugin::Load(audioMasterCallback master, const std::string& path, const char* entry, QrChannels channels)
{
  Unload();
  loadError_.clear();
  if (path.empty()) return false;
  try {
    module_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module_) throw HostError("LoadLibrary");
    void* symbol = entry ? dlsym(module_, entry) : nullptr;
    if (!symbol) throw HostError("effectmain missing");
    Entry main;
    static_assert(sizeof main == sizeof symbol, "entry pointers are data-pointer sized");
    std::memcpy(&main, &symbol, sizeof main);
    try {
      AEffect* e = main(master);
      effect_.store(e, std::memory_order_release);
      own_.store(e, std::memory_order_release);
    } catch (...) {
      throw HostError("effectmain throws");
    }
    Accept(channels);
  } catch (const HostError& e) {
    loadError_ = e.what();
    Unload();
    return false;
  }
  return Effect() != nullptr;
}

bool HostedPlugin::Adopt(AEffect* effect, QrChannels channels)
{
  Unload();
  loadError_.clear();
  effect_.store(effect, std::memory_order_release);
  own_.store(effect, std::memory_order_release);
  try {
    Accept(channels);
  } catch (const HostError& e) {
    loadError_ = e.what();
    Unload();
    return false;
  }
  return true;
}

void HostedPlugin::Accept(QrChannels channels)
{
  AEffect* effect = Effect();
  if (!effect) throw HostError("effectmain returns null");
  if (!effect->dispatcher) throw HostError("dispatcher missing");
  if (effect->magic != kEffectMagic) throw HostError("invalid magic code");
  VstIntPtr identify = 0;
  try {
    identify = effect->dispatcher(effect, effIdentify, 0, 0, nullptr, 0.0f);
  } catch (...) {
    throw HostError("dispatcher throws");
  }
  if (identify != kEffectIdentify) throw HostError("invalid idetify code");
  // The chain hands every plug-in a fixed set of buffers: one that would
  // read or write more than it is given runs off their end.
  const auto fits = [](VstInt32 declared, int given) { return given < 0 || (declared >= 0 && declared <= given); };
  if (!fits(effect->numInputs, channels.inputs) || !fits(effect->numOutputs, channels.outputs))
    throw HostError("invalid channel count");
  AEffect* boundary = HostedBoundary::Create(effect);
  if (!boundary) throw HostError("out of memory");
  effect_.store(boundary, std::memory_order_release);
}

void HostedPlugin::Close()
{
  AEffect* e = effect_.exchange(nullptr, std::memory_order_acq_rel);
  own_.store(nullptr, std::memory_order_release);
  // A refused record is not behind its boundary yet: its close may throw too.
  try {
    if (e && e->dispatcher) e->dispatcher(e, effClose, 0, 0, nullptr, 0.0f);
  } catch (...) {
  }
}

void HostedPlugin::Unload()
{
  Close();
  if (module_) {
    dlclose(module_);
    module_ = nullptr;
  }
}

std::string HostedPlugin::GetProgramName(AEffect* e) { return Text(e, effGetProgramName); }
std::string HostedPlugin::GetParameterLabel(AEffect* e, int index) { return Text(e, effGetParamLabel, index); }
std::string HostedPlugin::GetParameterDisplay(AEffect* e, int index) { return Text(e, effGetParamDisplay, index); }
std::string HostedPlugin::GetParameterName(AEffect* e, int index) { return Text(e, effGetParamName, index); }
std::string HostedPlugin::GetProgramNameIndexed(AEffect* e, int category, int index)
{
  return Text(e, effGetProgramNameIndexed, index, category);
}
std::string HostedPlugin::GetEffectName(AEffect* e) { return Text(e, effGetEffectName); }

std::string HostedPlugin::GetKeyAssignText(AEffect* e)
{
  switch (SynthKindOf(e)) {
    case kSynthCorvane: return GetParameterDisplay(e, 33);
    case kSynthRv70: return GetParameterDisplay(e, 44);
    default: return {};
  }
}

std::string HostedPlugin::GetVoicesText(AEffect* e)
{
  switch (SynthKindOf(e)) {
    case kSynthCorvane: return GetParameterDisplay(e, 72);
    case kSynthRv70: return GetParameterDisplay(e, 48);
    default: return {};
  }
}

std::string HostedPlugin::GetUnisonVoicesText(AEffect* e)
{
  switch (SynthKindOf(e)) {
    case kSynthCorvane: return GetParameterDisplay(e, 73);
    case kSynthRv70: return GetParameterDisplay(e, 49);
    default: return {};
  }
}

std::string HostedPlugin::GetInfoFieldText(AEffect* e) { return GetParameterDisplay(e, 15); }
std::string HostedPlugin::GetInfoSubFieldText(AEffect* e) { return GetParameterDisplay(e, 10); }

VstIntPtr HostedPlugin::Dispatch(AEffect* e, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
  return e && e->dispatcher ? e->dispatcher(e, opcode, index, value, ptr, opt) : 0;
}

void HostedPlugin::Process(AEffect* e, float** in, float** out, VstInt32 frames)
{
  if (e && e->process) e->process(e, in, out, frames);
}

void HostedPlugin::ProcessReplacing(AEffect* e, float** in, float** out, VstInt32 frames)
{
  if (e && e->processReplacing) e->processReplacing(e, in, out, frames);
}

void HostedPlugin::SetParameter(AEffect* e, int index, float value)
{
  if (e && e->setParameter) e->setParameter(e, index, value);
}

float HostedPlugin::GetParameter(AEffect* e, int index)
{
  return e && e->getParameter ? e->getParameter(e, index) : 0.0f;
}

VstMidiEvent QrMidiEvent(int frame, uint8_t status, uint8_t data1, uint8_t data2)
{
  VstMidiEvent m{};
  m.type = kVstMidiType;
  m.byteSize = 24;
  m.deltaFrames = frame;
  m.midiData[0] = static_cast<char>(status);
  m.midiData[1] = static_cast<char>(data1 & 0x7F);
  m.midiData[2] = static_cast<char>(data2 & 0x7F);
  return m;
}

VstMidiSysexEvent QrSysExEvent(int frame, const uint8_t* data, int32_t size)
{
  VstMidiSysexEvent s{};
  s.type = kVstSysExType;
  s.byteSize = 24;
  s.deltaFrames = frame;
  s.dumpBytes = size;
  s.sysexDump = const_cast<char*>(reinterpret_cast<const char*>(data));
  return s;
}

void HostedPlugin::SendMidi(AEffect* e, int frame, uint8_t status, uint8_t data1, uint8_t data2)
{
  if (!e || !e->dispatcher) return;
  VstMidiEvent m = QrMidiEvent(frame, status, data1, data2);
  QrOneEvent one(&m);
  e->dispatcher(e, effProcessEvents, 0, 0, &one.list, 0.0f);
}

void HostedPlugin::SendSysEx(AEffect* e, int frame, const uint8_t* data, int32_t size)
{
  if (!e || !e->dispatcher || !data || size <= 0) return;
  VstMidiSysexEvent s = QrSysExEvent(frame, data, size);
  QrOneEvent one(&s);
  e->dispatcher(e, effProcessEvents, 0, 0, &one.list, 0.0f);
}
