// MIDI routing. Every message the engine handles, from the outer host, the
// demo song, the editor's keyboard and a control surface, passes SendMidi:
// each part's own channel goes straight to that part, the common channel is
// tracked, mapped to host parameters and played through the MIDI filter and
// the master effects.
#include <algorithm>
#include <cstring>

#include "quorumrack/host/QuorumrackEffect.h"

MidiChannelMap QuorumrackEffect::LiveChannels() const
{
  MidiChannelMap map;
  const uint32_t v = liveChannels_.load(std::memory_order_relaxed);
  std::memcpy(map.channel, &v, 4);
  return map;
}

void QuorumrackEffect::GetMidiChannels(MidiChannelMap* out) const
{
  if (out) *out = LiveChannels();
}

void QuorumrackEffect::GetMidiState(MidiStateMap* out) const
{
  if (!out) return;
  for (int k = 0; k < 128; ++k) out->notes[k] = noteCounts_[k].load(std::memory_order_relaxed);
  for (int c = 0; c < 96; ++c) out->controllers[c] = controllers_[c].load(std::memory_order_relaxed);
  out->pressure = pressure_.load(std::memory_order_relaxed);
  out->bend = bend_.load(std::memory_order_relaxed);
}

void QuorumrackEffect::ResetMidiCounts()
{
  for (auto& n : noteCounts_) n.store(0, std::memory_order_relaxed);
  countEpoch_.fetch_add(1, std::memory_order_relaxed);
}

// A note on the common channel (status without its channel) in the counts.
void QuorumrackEffect::CountNote(uint8_t status, uint8_t d1, uint8_t d2)
{
  const uint8_t n = noteCounts_[d1].load(std::memory_order_relaxed);
  if (status == 0x90 && d2 > 0)
    noteCounts_[d1].store(n < 255 ? n + 1 : 255, std::memory_order_relaxed);
  else if ((status == 0x90 || status == 0x80) && n > 0)
    noteCounts_[d1].store(n - 1, std::memory_order_relaxed);
}

// Hosted plug-ins get MIDI only while no audio block runs: a message from
// the window thread waits for the block in progress (the audio thread holds
// the lock already).
void QuorumrackEffect::Deliver(int first, int count, int frame, uint8_t status, uint8_t data1, uint8_t data2)
{
  std::lock_guard<QrEngineLock> lock(engineLock_);
  for (int p = first; p < first + count; ++p) HostedPlugin::SendMidi(Chain(p), frame, status, data1, data2);
}

void QuorumrackEffect::TellEditorMidi(uint8_t status, uint8_t channel, uint8_t data1, uint8_t data2)
{
  if (!window_) return;
  const uint32_t packed = static_cast<uint32_t>(status) | static_cast<uint32_t>(channel) << 8 |
                          static_cast<uint32_t>(data1) << 16 | static_cast<uint32_t>(data2) << 24;
  window_->SendNotify(QM_MIDIEVENT, 0, static_cast<intptr_t>(packed));
}

void QuorumrackEffect::SendToOuterHost(int frame, uint8_t status, uint8_t data1, uint8_t data2)
{
  VstMidiEvent m = QrMidiEvent(frame, status, data1, data2);
  QrOneEvent one(&m);
  callHost(audioMasterProcessEvents, 0, 0, &one.list);
}

VstInt32 QuorumrackEffect::processEvents(VstEvents* events)
{
  VstEvent* const* list = events ? VstEventList(events) : nullptr;
  const VstInt32 count = events ? events->numEvents : 0;
  // A program change in the list may start a switch in this very call.
  bool programChange = false;
  for (VstInt32 k = 0; k < count && !programChange; ++k) {
    const VstEvent* e = list[k];
    programChange = e && e->type == kVstMidiType &&
                    (static_cast<uint8_t>(reinterpret_cast<const VstMidiEvent*>(e)->midiData[0]) & 0xF0) == 0xC0;
  }
  AudioScope scope(*this, programChange);
  RefreshTime();
  constexpr int kRoute = MidiRoute::kTrack | MidiRoute::kEditor | MidiRoute::kPlugins;
  for (VstInt32 k = 0; k < count; ++k) {
    const VstEvent* e = list[k];
    if (!e) continue;
    if (e->type == kVstMidiType) {
      const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
      const auto status = static_cast<uint8_t>(m->midiData[0]);
      const auto d1 = static_cast<uint8_t>(m->midiData[1] & 0x7F);
      const auto d2 = static_cast<uint8_t>(m->midiData[2] & 0x7F);
      if (status < 0x80) continue;  // no status byte: not a message
      if (status < 0xF0)
        SendMidi(m->deltaFrames, status & 0xF0, status & 0x0F, d1, d2, kRoute);
      else
        SendMidi(m->deltaFrames, status, kQrNoChannel, d1, d2, kRoute);
    } else if (e->type == kVstSysExType) {
      const auto* s = reinterpret_cast<const VstMidiSysexEvent*>(e);
      RouteSysEx(s->deltaFrames, reinterpret_cast<const uint8_t*>(s->sysexDump), s->dumpBytes, kRoute);
    }
  }
  return 1;
}

void QuorumrackEffect::SendMidi(int frame, uint8_t status, uint8_t channel, uint8_t d1, uint8_t d2, int route)
{
  d1 &= 0x7F;
  d2 &= 0x7F;
  if (status >= 0xF0) {
    if (route & MidiRoute::kPlugins) Deliver(kPosSynth1, 3, frame, status, d1, d2);
    if (route & MidiRoute::kEditor) TellEditorMidi(status, channel, d1, d2);
    if ((route & MidiRoute::kOuterHost) && channel < 16) SendToOuterHost(frame, status, d1, d2);
    return;
  }
  status &= 0xF0;
  const MidiChannelMap map = LiveChannels();
  // Each part's own channel: its synth and inserts always hear it on the
  // part's number (1 or 2).
  for (int part = 0; part < 2; ++part) {
    if (channel >= 16 || channel != map.channel[part]) continue;
    if (route & MidiRoute::kPlugins) DeliverToPart(part, frame, static_cast<uint8_t>(status | (part + 1)), d1, d2);
    if (route & MidiRoute::kEditor) TellEditorMidi(status, channel, d1, d2);
    if (route & MidiRoute::kOuterHost) SendToOuterHost(frame, static_cast<uint8_t>(status | channel), d1, d2);
  }
  const uint8_t common = map.channel[MidiChannelMap::kCommon];
  if (!(channel == kQrCommonChannel || (channel < 16 && channel == common))) return;

  bool handled = false;
  if (route & MidiRoute::kTrack) TrackCommon(status, d1, d2, route, &handled);
  if ((route & MidiRoute::kPlugins) && !handled && !IsLearning())
    DeliverCommon(frame, status, d1, d2, (route & MidiRoute::kTrack) != 0);
  if ((route & MidiRoute::kEditor) && !handled) {
    if (status == 0xC0)
      PostChanged(ChangeFlag::kProgram);
    else
      TellEditorMidi(status, kQrCommonChannel, d1, d2);
  }
  if (route & MidiRoute::kOuterHost) {
    if (status == 0xC0) updateDisplay();
    // The common channel stands for the channel the map gives it.
    const uint8_t out = channel < 16 ? channel : common < 16 ? common : 0;
    SendToOuterHost(frame, static_cast<uint8_t>(status | out), d1, d2);
  }
}

void QuorumrackEffect::TrackCommon(uint8_t status, uint8_t d1, uint8_t d2, int route, bool* handled)
{
  switch (status) {
    case 0xC0:
      RequestProgram(d1);
      *handled = true;
      break;
    case 0xB0: {
      if (!IsSurfaceAttached() && !IsLearning() && settings_) {
        const int i = settings_->FindController(d1);
        if (i >= 0) {
          *handled = true;
          // 0 and 1 both give 0.0, 127 gives 1.0.
          SetParameterEx(i, static_cast<float>((d2 > 1 ? d2 : 1) - 1) / 126.0f, route);
        }
      }
      if (d1 < 96) controllers_[d1].store(d2, std::memory_order_relaxed);
      if (d1 == 121) {
        for (auto& c : controllers_) c.store(255, std::memory_order_relaxed);
        pressure_.store(255, std::memory_order_relaxed);
        bend_.store(0xFFFF, std::memory_order_relaxed);
      }
      if (d1 == 120 || d1 == 123) ResetMidiCounts();
      break;
    }
    case 0x90:
    case 0x80: CountNote(status, d1, d2); break;
    case 0xD0: pressure_.store(d1, std::memory_order_relaxed); break;
    case 0xE0: bend_.store(static_cast<uint16_t>((d2 * 128 + d1) & 0x3FFF), std::memory_order_relaxed); break;
    default: break;
  }
}

// A program change from MIDI. Offline, the audio entry (which holds the
// store lock then) selects the program here and now. Otherwise the window
// selects it, and until it has, MIDI for the chain is held back as for a
// pending switch: the notes that follow a change are the new program's, and
// reaching the old one they would be ended by the switch.
void QuorumrackEffect::RequestProgram(uint8_t program)
{
  if (engineLock_.HeldByThisThread() && inlineSwitch_) {
    SelectProgram(program, true);
    return;
  }
  if (!window_) return;
  {
    std::lock_guard<QrEngineLock> lock(engineLock_);
    ++selectsInFlight_;
    UpdateSwitchHint();
  }
  if (window_->SendNotify(QM_SELECTPROGRAM, program)) return;
  // Refused (a full queue): no selection is on its way after all.
  std::lock_guard<QrEngineLock> lock(engineLock_);
  --selectsInFlight_;
  UpdateSwitchHint();
  ReleaseHeld();
}

// ---------------------------------------------------------------------------
// MIDI held back while a switch is pending.
//
// A switch puts other instances and states into the chain and ends the old
// program's notes with all notes off. MIDI arriving from the request to the
// completion (50 ms of audio at least, longer when the window thread is
// late) would reach the old chain and be cut off with it, so it is kept, in
// order, and delivered to the new chain right after the completion's all
// notes off and resent controllers. A part's own channel waits for that
// part's switch; the common channel waits for a program switch (the filter
// and the master effects change with the program), and what the filter hands
// back waits for its part.
//
// The queue has a fixed size and is never allocated on the audio thread.
// When it is full a note-off still does its work: it takes its held note-on
// out (that note never plays), or, with none held, goes to the chain as it
// is, where its note sounds; any other message is dropped and counted.
// Engine lock held, or taken, throughout.

bool QuorumrackEffect::HoldsPart(int part) const
{
  return holdBypass_ == 0 && (records_[part].level != 0 || selectsInFlight_ > 0);
}

bool QuorumrackEffect::HoldsCommon() const
{
  return holdBypass_ == 0 && (records_[0].level == 2 || records_[1].level == 2 || selectsInFlight_ > 0);
}

void QuorumrackEffect::DeliverToPart(int part, int frame, uint8_t status, uint8_t d1, uint8_t d2)
{
  std::lock_guard<QrEngineLock> lock(engineLock_);
  if (HoldsPart(part)) return Hold(HeldEvent{static_cast<uint8_t>(part), status, d1, d2, 0}, frame);
  Deliver(part == 0 ? kPosSynth1 : kPosSynth2, 3, frame, status, d1, d2);
}

void QuorumrackEffect::DeliverCommon(int frame, uint8_t status, uint8_t d1, uint8_t d2, bool counted)
{
  std::lock_guard<QrEngineLock> lock(engineLock_);
  if (HoldsCommon()) {
    const uint8_t stage = counted ? kHeldCommonCounted : kHeldCommon;
    return Hold(HeldEvent{stage, status, d1, d2, countEpoch_.load(std::memory_order_relaxed)}, frame);
  }
  // Through the MIDI filter, which hands back what it lets through (on
  // channel 1 for Synth1, 2 for Synth2); the master effects hear it too.
  if (Chain(kPosSynth1)) Deliver(kPosNotesieve, 1, frame, static_cast<uint8_t>(status | 1), d1, d2);
  if (Chain(kPosSynth2)) Deliver(kPosNotesieve, 1, frame, static_cast<uint8_t>(status | 2), d1, d2);
  Deliver(kPosMasterFx1, 2, frame, status, d1, d2);
}

void QuorumrackEffect::DeliverHeld(const HeldEvent& e, int frame)
{
  if (e.stage == kHeldPart1 || e.stage == kHeldPart2) return DeliverToPart(e.stage, frame, e.status, e.data1, e.data2);
  const bool counted = e.stage == kHeldCommonCounted;
  // Counted when it came; the completion's all notes off has cleared the
  // counts since, and the note sounds only now.
  if (counted && e.countEpoch != countEpoch_.load(std::memory_order_relaxed)) CountNote(e.status, e.data1, e.data2);
  DeliverCommon(frame, e.status, e.data1, e.data2, counted);
}

void QuorumrackEffect::Hold(const HeldEvent& e, int frame)
{
  if (heldCount_ < kHeldCapacity) {
    held_[heldCount_++] = e;
    return;
  }
  const uint8_t kind = e.status & 0xF0;
  if (!(kind == 0x80 || (kind == 0x90 && e.data2 == 0))) {
    heldDropped_.fetch_add(1, std::memory_order_relaxed);
    return;
  }
  // The latest held message of this key, if it is a note-on, is this
  // note-off's own.
  const auto target = [](uint8_t stage) { return stage < kHeldCommon ? stage : static_cast<uint8_t>(kHeldCommon); };
  const auto channel = static_cast<uint8_t>(e.status & 0x0F);
  for (int k = heldCount_ - 1; k >= 0; --k) {
    const HeldEvent& h = held_[k];
    const uint8_t hkind = h.status & 0xF0;
    if (target(h.stage) != target(e.stage) || (h.status & 0x0F) != channel || h.data1 != e.data1 ||
        (hkind != 0x80 && hkind != 0x90))
      continue;
    if (hkind == 0x90 && h.data2 != 0) {
      std::copy(held_ + k + 1, held_ + heldCount_, held_ + k);
      --heldCount_;
      heldDropped_.fetch_add(2, std::memory_order_relaxed);
      return;
    }
    break;
  }
  ++holdBypass_;
  DeliverHeld(e, frame);
  --holdBypass_;
}

// After a completion, or once a selection asked of the window is handled:
// what no longer waits goes to the chain now (at the start of the next
// block), in the order it came; the rest stays held, in order too.
void QuorumrackEffect::ReleaseHeld()
{
  std::lock_guard<QrEngineLock> lock(engineLock_);
  if (heldCount_ == 0 || inRelease_) return;
  inRelease_ = true;
  const int n = heldCount_;
  std::copy(held_, held_ + n, releasing_);
  heldCount_ = 0;
  for (int k = 0; k < n; ++k) DeliverHeld(releasing_[k], 0);
  inRelease_ = false;
}

void QuorumrackEffect::RouteSysEx(int frame, const uint8_t* data, int32_t size, int route)
{
  if (!data || size <= 0) return;
  if (route & MidiRoute::kPlugins) {
    std::lock_guard<QrEngineLock> lock(engineLock_);
    for (int p : {kPosSynth1, kPosSynth2})
      if (QrIsRv70(Chain(p))) HostedPlugin::SendSysEx(Chain(p), frame, data, size);
  }
  if (route & MidiRoute::kOuterHost) {
    VstMidiSysexEvent s = QrSysExEvent(frame, data, size);
    QrOneEvent one(&s);
    callHost(audioMasterProcessEvents, 0, 0, &one.list);
  }
}

void QuorumrackEffect::AllNotesOff(int frame, uint8_t channel, int route)
{
  SendMidi(frame, 0xB0, channel, 123, 0, route);
  SendMidi(frame, 0xB0, channel, 120, 0, route);
}

void QuorumrackEffect::SetMidiChannels(const MidiChannelMap& map)
{
  constexpr int kRoute = MidiRoute::kTrack | MidiRoute::kEditor | MidiRoute::kPlugins;
  {
    std::lock_guard<std::recursive_mutex> store(storeLock_);
    const MidiChannelMap current = LiveChannels();
    for (int s = MidiChannelMap::kSynth1; s <= MidiChannelMap::kCommon; ++s) {
      const uint8_t was = current.channel[s] > 15 ? kQrNoChannel : current.channel[s];
      const uint8_t now = map.channel[s] > 15 ? kQrNoChannel : map.channel[s];
      if (was == now) continue;
      // Silence what the old channel left sounding (still routed by the old map).
      uint8_t target = was;
      if (s == MidiChannelMap::kCommon && was == kQrNoChannel) target = kQrCommonChannel;
      if (target == kQrNoChannel) continue;
      AllNotesOff(0, target, kRoute);
      SendMidi(0, 0xB0, target, 121, 0, kRoute);
    }
    {
      std::lock_guard<QrEngineLock> lock(engineLock_);
      store_.Bank().header.channels = map;
      uint32_t v;
      std::memcpy(&v, map.channel, 4);
      liveChannels_.store(v, std::memory_order_relaxed);
    }
  }
  ConfigureHostedChannels();
  PostChanged(ChangeFlag::kParameters);
}

void QuorumrackEffect::ResendCommonState()
{
  constexpr int kRoute = MidiRoute::kPlugins;
  for (int c = 0; c < 96; ++c) {
    const uint8_t v = controllers_[c].load(std::memory_order_relaxed);
    if (v != 255) SendMidi(0, 0xB0, kQrCommonChannel, static_cast<uint8_t>(c), v, kRoute);
  }
  const uint8_t pressure = pressure_.load(std::memory_order_relaxed);
  if (pressure != 255) SendMidi(0, 0xD0, kQrCommonChannel, pressure, 0, kRoute);
  const uint16_t bend = bend_.load(std::memory_order_relaxed);
  if (bend != 0xFFFF)
    SendMidi(0, 0xE0, kQrCommonChannel, static_cast<uint8_t>(bend & 0x7F), static_cast<uint8_t>(bend >> 7), kRoute);
}
