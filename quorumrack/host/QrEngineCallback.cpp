// What the engine answers its hosted plug-ins: it is a VST 2.3 host under its
// own name, hands out its own time information, turns their automation into
// host-parameter changes, takes the MIDI filter's output back into the chain,
// and passes a few requests on to the outer host in its own name.
#include <strings.h>

#include <cstring>

#include "quorumrack/host/QuorumrackEffect.h"

namespace {

constexpr VstIntPtr kHostVersion = 2300;
constexpr VstIntPtr kHostLanguage = 6;

void CopyHostText(void* ptr, const char* text)
{
  if (!ptr) return;
  auto* out = static_cast<char*>(ptr);
  const size_t n = strnlen(text, 63);
  std::memcpy(out, text, n);
  out[n] = '\0';
}

}  // namespace

VstIntPtr QuorumrackEffect::PassOn(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
  return callHost(opcode, index, value, ptr, opt);
}

// A plug-in calls back with its own record; the engine holds it behind its
// boundary (and a mixer module behind its fader curve too), so the caller is
// known by the record the engine holds.
AEffect* QuorumrackEffect::HeldRecordOf(AEffect* caller) const
{
  if (!caller) return nullptr;
  for (const HostedPlugin& h : holders_)
    if (h.Own() == caller && h.Effect()) return h.Effect();
  return caller;
}

VstIntPtr QuorumrackEffect::Dispatch(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr,
                                     float opt)
{
  effect = HeldRecordOf(effect);
  switch (opcode) {
    case audioMasterAutomate:
      OnHostedAutomation(effect, index, opt);
      return 0;
    case audioMasterVersion: return kHostVersion;
    case audioMasterCurrentId: return effect ? effect->uniqueID : 0;
    case audioMasterIdle:
      PassOn(opcode, 0, 0, nullptr, 0.0f);
      return 0;
    case audioMasterGetTime:
      // The filter in value is not looked at: the record always carries
      // everything the engine has.
      return reinterpret_cast<VstIntPtr>(TimeForCaller());
    case audioMasterProcessEvents:
      OnHostedEvents(effect, static_cast<VstEvents*>(ptr));
      return 1;
    case 9:  // set time
      return PassOn(opcode, 0, value, ptr, 0.0f) != 0 ? 1 : 0;
    case 12:  // parameter quantization
      return 1;
    case audioMasterGetSampleRate:
    case audioMasterGetBlockSize:
    case 22:  // will replace or accumulate
    case audioMasterGetCurrentProcessLevel:
    case audioMasterGetAutomationState:
      return PassOn(opcode, 0, 0, nullptr, 0.0f);
    case 30:  // set output sample rate
      PassOn(opcode, 0, 0, nullptr, opt);
      return 0;
    case audioMasterGetVendorString:
      CopyHostText(ptr, "Daxo");
      return 1;
    case audioMasterGetProductString:
      CopyHostText(ptr, "Quorumrack");
      return 1;
    case audioMasterGetVendorVersion: return 1;
    case audioMasterCanDo: {
      const char* text = static_cast<const char*>(ptr);
      if (!text || !*text) return 0;
      // The family's plug-ins learn that they run inside this host.
      if (strcasecmp(text, "DaxoNimbra") == 0) return 1;
      return PassOn(opcode, 0, 0, ptr, 0.0f) > 0 ? 1 : 0;
    }
    case audioMasterGetLanguage: return kHostLanguage;
    case audioMasterUpdateDisplay:
      PostChanged(ChangeFlag::kParameters);
      return 1;
    default:
      // Everything else (opcode 5, the offline, window and file requests,
      // and anything above 48) is answered 0.
      return 0;
  }
}

void QuorumrackEffect::OnHostedAutomation(AEffect* effect, int index, float value)
{
  if (!effect || index < 0 || index >= 255) return;
  int position = -1;
  for (int p = 0; p < kChainPositionCount && position < 0; ++p) {
    AEffect* e = Chain(p);
    if (e && e == effect) position = p;
  }
  if (position < 0) return;
  const int i = FindParameterByAssign(ParamAssign{static_cast<uint8_t>(position), static_cast<uint8_t>(index)});
  if (i >= 0) {
    SetParameterEx(i, value, ParamSource::kTakeOver);
  } else if (position >= kPosFaderbank1 && position <= kPosFaderbank3) {
    PostChanged(ChangeFlag::kParameters);  // the mixer pages redraw
  }
}

void QuorumrackEffect::OnHostedEvents(AEffect* effect, VstEvents* events)
{
  if (!effect || !events || events->numEvents <= 0) return;
  VstEvent* const* list = VstEventList(events);
  if (effect == Chain(kPosNotesieve)) {
    // The filtered common channel comes back on channels 1 and 2, from
    // inside the engine's own delivery to the filter (engine lock held).
    for (VstInt32 k = 0; k < events->numEvents; ++k) {
      const VstEvent* e = list[k];
      if (!e || e->type != kVstMidiType) continue;
      const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
      const auto status = static_cast<uint8_t>(m->midiData[0]);
      const auto d1 = static_cast<uint8_t>(m->midiData[1] & 0x7F);
      const auto d2 = static_cast<uint8_t>(m->midiData[2] & 0x7F);
      if (status < 0x80 || status >= 0xF0) continue;
      const int channel = status & 0x0F;
      if (channel == 1 || channel == 2) DeliverToPart(channel - 1, m->deltaFrames, status & 0xF0, d1, d2);
    }
    return;
  }
  if (!QrIsRv70(effect)) return;
  // An RV-70's SysEx goes out only to a surface's auxiliary port, and only
  // from a part whose channel is the first.
  if (!IsSurfaceAuxAttached()) return;
  const MidiChannelMap map = LiveChannels();
  const bool fromPart1 = effect == Chain(kPosSynth1) && map.channel[MidiChannelMap::kSynth1] == 0;
  const bool fromPart2 = effect == Chain(kPosSynth2) && map.channel[MidiChannelMap::kSynth2] == 0;
  if (!fromPart1 && !fromPart2) return;
  for (VstInt32 k = 0; k < events->numEvents; ++k) {
    const VstEvent* e = list[k];
    if (!e || e->type != kVstSysExType) continue;
    const auto* s = reinterpret_cast<const VstMidiSysexEvent*>(e);
    RouteSysEx(s->deltaFrames, reinterpret_cast<const uint8_t*>(s->sysexDump), s->dumpBytes, MidiRoute::kOuterHost);
  }
}
