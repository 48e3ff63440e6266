// Program and synth switching, the hidden window's messages and timers, the
// editor's notifications and the view state the engine keeps for it.
//
// A switch silences the affected Faderbank1 channels, lets 50 ms of audio
// pass, and is then completed on the window thread (inline at the block
// where it falls due while the host renders offline): the chosen synths and
// inserts go into the chain, every hosted state is restored, notes and
// controllers are reset, the MIDI held back meanwhile is delivered, and the
// host and editor are told.
#include <cstring>

#include "quorumrack/engine/QrPresetFile.h"
#include "quorumrack/engine/QrStateCapture.h"
#include "quorumrack/host/QuorumrackEffect.h"

namespace {

constexpr int64_t kSwitchDelayMs = 50;
constexpr int kParamFb1Part1 = 0;   // Faderbank1's synth channel switches
constexpr int kParamFb1Part2 = 7;
constexpr int kParamPositionCode = 13;  // of an NRB-Q
constexpr int kParamFilterKind1 = 27;   // of the Notesieve
constexpr int kParamFilterKind2 = 28;
constexpr int kParamFilterOut1 = 0;
constexpr int kParamFilterOut2 = 14;

float BitsToFloat(intptr_t bits)
{
  const auto u = static_cast<uint32_t>(bits);
  float v;
  std::memcpy(&v, &u, 4);
  return v;
}

}  // namespace

// ---------------------------------------------------------------------------
// Chain queries.

AEffect* QuorumrackEffect::GetChainEffect(int position) const
{
  return position >= 0 && position < kChainPositionCount ? Chain(position) : nullptr;
}

AEffect* QuorumrackEffect::GetSlotEffect(int slot) const
{
  return slot >= 0 && slot < kPluginSlotCount ? holders_[slot].Effect() : nullptr;
}

SynthPair QuorumrackEffect::GetSynthKinds() const
{
  return SynthPair{SynthKindOf(Chain(kPosSynth1)), SynthKindOf(Chain(kPosSynth2))};
}

AEffect* QuorumrackEffect::SynthInstance(int part, int kind) const
{
  if (kind == kSynthRv70) return holders_[part == 0 ? kSlotRv70Synth1 : kSlotRv70Synth2].Effect();
  if (kind == kSynthCorvane) return holders_[part == 0 ? kSlotCorvaneSynth1 : kSlotCorvaneSynth2].Effect();
  return nullptr;
}

void QuorumrackEffect::SetEditKnobMode(VstInt32 mode)
{
  for (int slot = kSlotRv70Synth1; slot <= kSlotMasterFx2; ++slot)
    HostedPlugin::SetEditKnobMode(holders_[slot].Effect(), mode);
}

void QuorumrackEffect::ConfigureHostedChannels()
{
  for (int slot = kSlotRv70Synth1; slot <= kSlotCorvaneSynth2; ++slot) {
    AEffect* e = holders_[slot].Effect();
    if (SynthKindOf(e) != kSynthNone) HostedPlugin::SetParameter(e, 95, 0.0625f);
  }
  for (int slot = kSlotSynth1Fx1; slot <= kSlotSynth2Fx2; ++slot)
    HostedPlugin::SetParameter(holders_[slot].Effect(), 11, 0.0625f);
}

// The inserts of a part learn where they sit: k x 0.2 with k = 2 x kind + fx.
void QuorumrackEffect::SetPositionCodes(int part)
{
  const int kind = SynthKindOf(Chain(part == 0 ? kPosSynth1 : kPosSynth2));
  for (int fx = 0; fx < 2; ++fx) {
    int k = 2 * kind + fx;
    k = k < 0 ? 0 : k > 5 ? 5 : k;
    HostedPlugin::SetParameter(Chain((part == 0 ? kPosSynth1Fx1 : kPosSynth2Fx1) + fx), kParamPositionCode,
                               static_cast<float>(k) * 0.2f);
  }
}

void QuorumrackEffect::SetSynthKindsOnFilter()
{
  AEffect* sieve = Chain(kPosNotesieve);
  HostedPlugin::SetParameter(sieve, kParamFilterKind1, static_cast<float>(SynthKindOf(Chain(kPosSynth1))) * 0.5f);
  HostedPlugin::SetParameter(sieve, kParamFilterKind2, static_cast<float>(SynthKindOf(Chain(kPosSynth2))) * 0.5f);
}

// Store lock held. Null targets: the chain positions themselves.
void QuorumrackEffect::RefillStoredValues(AEffect* const* targets)
{
  for (int k = 0; k < kChainPositionCount - 1; ++k) {
    AEffect* t = targets ? targets[k] : Chain(k);
    std::vector<float>& v = storedValues_[k];
    v.clear();
    if (!t) continue;
    const int n = t->numParams > 0 && t->numParams <= 65536 ? t->numParams : 0;
    v.resize(static_cast<size_t>(n), 0.0f);
    if (t->getParameter)
      for (int i = 0; i < n; ++i) v[static_cast<size_t>(i)] = t->getParameter(t, i);
  }
}

float QuorumrackEffect::GetStoredPluginValue(int id)
{
  const int position = id & 0xFF;
  const int parameter = (id >> 8) & 0xFF;
  if (position >= kChainPositionCount - 1) return 0.0f;
  std::lock_guard<std::recursive_mutex> store(storeLock_);
  const std::vector<float>& v = storedValues_[position];
  return parameter < static_cast<int>(v.size()) ? v[static_cast<size_t>(parameter)] : 0.0f;
}

void QuorumrackEffect::CapturePluginStates()
{
  std::lock_guard<std::recursive_mutex> store(storeLock_);
  std::lock_guard<std::recursive_mutex> sw(switchLock_);
  PerformanceProgram& edit = store_.EditBuffer();
  edit.header.tempo = ownTempo_.load(std::memory_order_relaxed);
  PushLiveValues();
  // While a part is switching, the chain is not what the program says.
  if (records_[0].level != 0 || records_[1].level != 0) return;
  for (int p = 0; p < kChainPositionCount; ++p) CaptureState(edit.states[p], Chain(p));
}

// ---------------------------------------------------------------------------
// Requests.

// Switch lock held (and the engine lock, for the frame count).
void QuorumrackEffect::Schedule(int part, int level, int changed, int kind, int silent, int notify)
{
  SwitchRecord& r = records_[part];
  if (r.level == 0) {
    r.time = NowMs();
    r.silent = silent;
  }
  r.level = level > r.level ? level : r.level;
  r.changed |= changed;
  r.kind = kind;
  r.notify |= notify;
  UpdateSwitchHint();
}

// Engine lock held. Before the first block since resume nothing sounds that
// a switch could cut, so a program the host chooses then is in place for
// that block, as one chosen while not resumed is.
bool QuorumrackEffect::SwitchAtOnce() const { return !IsResumed() || frames_ == 0; }

bool QuorumrackEffect::RecordDue(const SwitchRecord& r) const
{
  return r.level != 0 && (SwitchAtOnce() || r.time + kSwitchDelayMs <= NowMs());
}

bool QuorumrackEffect::SwitchDue() const { return RecordDue(records_[0]) || RecordDue(records_[1]); }

// Engine lock held (and the switch lock, when records change).
void QuorumrackEffect::UpdateSwitchHint()
{
  switchHint_.store(records_[0].level != 0 || records_[1].level != 0 || selectsInFlight_ > 0,
                    std::memory_order_release);
}

void QuorumrackEffect::ApplyProgram(bool notify)
{
  bool atOnce = false;
  {
    std::lock_guard<std::recursive_mutex> store(storeLock_);
    std::lock_guard<QrEngineLock> lock(engineLock_);
    std::lock_guard<std::recursive_mutex> sw(switchLock_);
    const PerformanceProgram& edit = store_.EditBuffer();
    ownTempo_.store(QrTempoForUse(edit.header.tempo), std::memory_order_relaxed);
    UpdateSongTempo();
    int kinds[2], changed[2];
    for (int part = 0; part < 2; ++part) {
      const int position = part == 0 ? kPosSynth1 : kPosSynth2;
      kinds[part] = SynthKindOfId(static_cast<VstInt32>(edit.states[position].header.uniqueId));
      changed[part] = Chain(position) != SynthInstance(part, kinds[part]) ? 1 : 0;
    }
    if (AEffect* fb1 = Chain(kPosFaderbank1)) {
      HostedPlugin::SetParameter(fb1, kParamFb1Part1, 0.0f);
      HostedPlugin::SetParameter(fb1, kParamFb1Part2, 0.0f);
    }
    for (int part = 0; part < 2; ++part) Schedule(part, 2, changed[part], kinds[part], 0, notify ? 1 : 0);
    atOnce = SwitchAtOnce();
  }
  if (atOnce) CompleteSwitch();
}

void QuorumrackEffect::SelectSynths(SynthPair pair)
{
  bool scheduled = false, atOnce = false;
  {
    std::lock_guard<QrEngineLock> lock(engineLock_);
    std::lock_guard<std::recursive_mutex> sw(switchLock_);
    const int kinds[2] = {pair.synth1, pair.synth2};
    for (int part = 0; part < 2; ++part) {
      const int kind = kinds[part] == kSynthRv70 || kinds[part] == kSynthCorvane ? kinds[part] : kSynthNone;
      const int position = part == 0 ? kPosSynth1 : kPosSynth2;
      if (Chain(position) == SynthInstance(part, kind)) continue;
      AEffect* fb1 = Chain(kPosFaderbank1);
      const int param = part == 0 ? kParamFb1Part1 : kParamFb1Part2;
      const int silent = !fb1 || HostedPlugin::GetParameter(fb1, param) < 0.5f ? 1 : 0;
      HostedPlugin::SetParameter(fb1, param, 0.0f);
      Schedule(part, 1, 1, kind, silent, 1);
      scheduled = true;
    }
    atOnce = SwitchAtOnce();
  }
  if (scheduled && atOnce) CompleteSwitch();
}

// ---------------------------------------------------------------------------
// Completion.

// The completion's own messages (all notes off, the new channel map's, the
// resent controllers) go to the chain as it now is, past the hold-back.
class QuorumrackEffect::HoldBypass {
 public:
  explicit HoldBypass(QuorumrackEffect& e) : engine_(e) { ++engine_.holdBypass_; }
  ~HoldBypass() { End(); }
  HoldBypass(const HoldBypass&) = delete;
  HoldBypass& operator=(const HoldBypass&) = delete;
  void End()
  {
    if (on_) --engine_.holdBypass_;
    on_ = false;
  }

 private:
  QuorumrackEffect& engine_;
  bool on_ = true;
};

void QuorumrackEffect::CompleteSwitch()
{
  if (window_ && window_->IsOwnerThread()) window_->RemoveQueued(QM_UPDATE);
  bool notify = false;
  {
    std::lock_guard<std::recursive_mutex> store(storeLock_);
    std::lock_guard<QrEngineLock> lock(engineLock_);
    std::unique_lock<std::recursive_mutex> sw(switchLock_);
    // A part whose own 50 ms have not passed yet stays pending; it completes
    // with a later block.
    bool due[2];
    bool programPhase = false;
    for (int p = 0; p < 2; ++p) {
      due[p] = RecordDue(records_[p]);
      if (due[p] && records_[p].level == 2) programPhase = true;
      if (due[p] && records_[p].notify) notify = true;
    }
    if (!due[0] && !due[1]) return;
    const bool resumed = IsResumed();
    HoldBypass bypass(*this);

    if (programPhase) {
      // Every instance the stored program names gets its stored state, so
      // the values it was stored with can be shown.
      const PerformanceProgram& slot = store_.Bank().programs[CurrentSlot()];
      AEffect* targets[kChainPositionCount - 1] = {
          SynthInstance(0, SynthKindOfId(static_cast<VstInt32>(slot.states[kPosSynth1].header.uniqueId))),
          holders_[kSlotSynth1Fx1].Effect(),
          holders_[kSlotSynth1Fx2].Effect(),
          SynthInstance(1, SynthKindOfId(static_cast<VstInt32>(slot.states[kPosSynth2].header.uniqueId))),
          holders_[kSlotSynth2Fx1].Effect(),
          holders_[kSlotSynth2Fx2].Effect(),
          holders_[kSlotMasterFx1].Effect(),
          holders_[kSlotMasterFx2].Effect(),
          holders_[kSlotFaderbank1].Effect(),
          holders_[kSlotFaderbank2].Effect(),
          holders_[kSlotFaderbank3].Effect(),
      };
      for (int k = 0; k < kChainPositionCount - 1; ++k) RestoreState(slot.states[k], targets[k]);
      RefillStoredValues(targets);
    }

    for (int part = 0; part < 2; ++part) {
      SwitchRecord& r = records_[part];
      if (!due[part] || !r.changed) continue;
      const int position = part == 0 ? kPosSynth1 : kPosSynth2;
      const int inserts = part == 0 ? kPosSynth1Fx1 : kPosSynth2Fx1;
      const int insertSlots = part == 0 ? kSlotSynth1Fx1 : kSlotSynth2Fx1;
      AEffect* next = SynthInstance(part, r.kind);
      AEffect* old = Chain(position);
      if (resumed) HostedPlugin::MainsChanged(old, false);
      SetChainEffect(position, next);
      if (resumed) HostedPlugin::MainsChanged(next, true);
      if (old && !next) {
        for (int k = 0; k < 2; ++k) {
          if (resumed) HostedPlugin::MainsChanged(Chain(inserts + k), false);
          SetChainEffect(inserts + k, nullptr);
        }
      } else if (!old && next) {
        for (int k = 0; k < 2; ++k) {
          SetChainEffect(inserts + k, holders_[insertSlots + k].Effect());
          if (resumed) HostedPlugin::MainsChanged(Chain(inserts + k), true);
        }
      }
      if (r.level == 1) {
        // A synth change alone: the new synth takes the program's state when
        // it is that synth's, else the default state of its kind.
        const PluginStateBlob& state = store_.EditBuffer().states[position];
        if (next)
          RestoreState(state.header.uniqueId == static_cast<uint32_t>(next->uniqueID) ? state : defaultStates_[r.kind],
                       next);
        SetPositionCodes(part);
        SetSynthKindsOnFilter();
      }
      HostedPlugin::SetParameter(Chain(kPosFaderbank1), part == 0 ? kParamFb1Part1 : kParamFb1Part2,
                                 r.silent ? 0.0f : 1.0f);
    }

    if (programPhase) {
      const PerformanceProgram& edit = store_.EditBuffer();
      for (int p = 0; p < kChainPositionCount; ++p) RestoreState(edit.states[p], Chain(p));
      SetPositionCodes(0);
      SetPositionCodes(1);
      SetSynthKindsOnFilter();
      AEffect* sieve = Chain(kPosNotesieve);
      HostedPlugin::SetParameter(sieve, kParamFilterOut1, 0.125f);
      HostedPlugin::SetParameter(sieve, kParamFilterOut2, 0.1875f);
      SetMidiChannels(store_.Bank().header.channels);
      for (int i = 0; i < kMeterCount; ++i) {
        meterLevels_[i].store(0.0f, std::memory_order_relaxed);
        meterClips_[i].store(0, std::memory_order_relaxed);
      }
      AllNotesOff(0, kQrCommonChannel, MidiRoute::kTrack | MidiRoute::kEditor | MidiRoute::kPlugins);
    }
    for (int p = 0; p < 2; ++p)
      if (due[p]) records_[p] = SwitchRecord{};
    UpdateSwitchHint();
    sw.unlock();
    // The new chain hears the common channel's controllers again, and then
    // the MIDI held back while it was switching, before its next block.
    if (resumed) ResendCommonState();
    bypass.End();
    ReleaseHeld();
  }
  SetMode(GetMode());
  if (notify) updateDisplay();
  PostChanged(ChangeFlag::kProgram);
}

// ---------------------------------------------------------------------------
// View state.

void QuorumrackEffect::SetMode(int mode)
{
  if (mode < kModePerformance || mode > kModeCombination) mode = kModePerformance;
  if (mode == kModeInstrument1 && !Chain(kPosSynth1)) mode = kModePerformance;
  if (mode == kModeInstrument2 && !Chain(kPosSynth2)) mode = kModePerformance;
  if (mode_.exchange(mode, std::memory_order_relaxed) != mode) PostChanged(ChangeFlag::kLayout);
}

bool QuorumrackEffect::GetPanelOpen(int mode) const { return mode >= 0 && mode < 3 && panelOpen_[mode]; }

void QuorumrackEffect::SetPanelOpen(int mode, bool open)
{
  if (mode < 0 || mode >= 3 || panelOpen_[mode] == open) return;
  panelOpen_[mode] = open;
  PostChanged(ChangeFlag::kLayout);
}

bool QuorumrackEffect::GetControlPanelOpen(int mode) const { return mode == 0 && controlPanelOpen_; }

void QuorumrackEffect::SetControlPanelOpen(int mode, bool open)
{
  if (mode != 0 || controlPanelOpen_ == open) return;
  controlPanelOpen_ = open;
  PostChanged(ChangeFlag::kLayout);
}

// ---------------------------------------------------------------------------
// The window.

void QuorumrackEffect::PostChanged(uint32_t flags)
{
  // Flags a full queue refused earlier go out with the next notification.
  flags |= lostChanged_.exchange(0, std::memory_order_relaxed);
  if (!flags) return;
  if (!window_ || !window_->Post(QM_CHANGED, flags)) lostChanged_.fetch_or(flags, std::memory_order_relaxed);
}

intptr_t QuorumrackEffect::OnMessage(uint32_t message, uintptr_t wParam, intptr_t lParam)
{
  switch (message) {
    case QM_CHANGED: OnChangedMessage(static_cast<uint32_t>(wParam)); break;
    case QM_PARAMTOUCHED: OnParamTouchedMessage(static_cast<int>(wParam), BitsToFloat(lParam)); break;
    case QM_MIDIEVENT: OnMidiEventMessage(lParam); break;
    case QM_SELECTPROGRAM: OnSelectProgramMessage(static_cast<int>(wParam)); break;
    case QM_UPDATE: CompleteSwitch(); break;
    case kPlatWmTimer:
      if (wParam >= kQrTouchTimerBase && wParam < kQrTouchTimerBase + kNumParams)
        OnTimerMessage(static_cast<int>(wParam - kQrTouchTimerBase));
      break;
    default: break;
  }
  return 0;
}

void QuorumrackEffect::OnChangedMessage(uint32_t flags)
{
  window_->RemoveQueuedWith(QM_CHANGED, [&flags](const PlatMsg& m) { flags |= static_cast<uint32_t>(m.wParam); });
  flags |= lostChanged_.exchange(0, std::memory_order_relaxed);
  MirrorSurface(flags);
  BroadcastChanged(flags);
}

void QuorumrackEffect::OnParamTouchedMessage(int index, float value)
{
  if (index < 0 || index >= kNumParams) return;
  touched_[index] = 1;
  UpdateControlText(index);
  window_->SetTimer(kQrTouchTimerBase + index, kQrTouchMs);
  ForEachListener([&](EngineListener* l) { l->OnParameterTouched(index, value); });
  rowFlags_[index % 8] = index >= 8 ? 1 : 0;
  SendSurfaceText(index % 8);
}

void QuorumrackEffect::OnTimerMessage(int index)
{
  window_->KillTimer(kQrTouchTimerBase + index);
  touched_[index] = 0;
  UpdateControlText(index);
  const float value = getParameter(index);
  ForEachListener([&](EngineListener* l) { l->OnParameterTouched(index, value); });
  SendSurfaceText(index % 8);
}

void QuorumrackEffect::OnMidiEventMessage(intptr_t lParam)
{
  const auto v = static_cast<uint32_t>(lParam);
  const auto status = static_cast<uint8_t>(v), channel = static_cast<uint8_t>(v >> 8);
  const auto d1 = static_cast<uint8_t>(v >> 16), d2 = static_cast<uint8_t>(v >> 24);
  ForEachListener([&](EngineListener* l) { l->OnMidiEvent(status, channel, d1, d2); });
}

void QuorumrackEffect::OnSelectProgramMessage(int program)
{
  const int taken = 1 + window_->RemoveQueued(QM_SELECTPROGRAM);
  SelectProgram(program, true);
  // The selections MIDI asked for are handled: what was held back for them
  // waits for the switch they started, or, with none, goes out now.
  std::lock_guard<QrEngineLock> lock(engineLock_);
  selectsInFlight_ = selectsInFlight_ > taken ? selectsInFlight_ - taken : 0;
  UpdateSwitchHint();
  ReleaseHeld();
}
