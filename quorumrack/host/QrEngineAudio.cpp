// The audio chain: the outer host's processing entries, the fixed wiring of
// the hosted plug-ins through ten stage buffers, the demo song played inside
// the block, the check that wakes the window when a switch is due, the tempo
// the engine follows and hands on, and the mixer meters.
#include <cmath>
#include <cstring>

#include "faderbank/FaderbankMeters.h"
#include "quorumrack/host/QrTaperProxy.h"
#include "quorumrack/host/QuorumrackEffect.h"

namespace {

// The time-information flags handed on as the outer host set them: transport
// changed and playing, automation writing and reading, nanoseconds valid.
constexpr VstInt32 kHandedOutFlags = 0x1C3;

void Run(AEffect* e, float** in, float** out, int n)
{
  if (e && e->processReplacing) e->processReplacing(e, in, out, n);
}

void Clear(float* a, float* b, int n)
{
  std::memset(a, 0, sizeof(float) * static_cast<size_t>(n));
  std::memset(b, 0, sizeof(float) * static_cast<size_t>(n));
}

}  // namespace

// ---------------------------------------------------------------------------
// Tempo.

float QuorumrackEffect::EffectiveTempo(float host) const
{
  const float own = ownTempo_.load(std::memory_order_relaxed);
  if (!tempoFollow_.load(std::memory_order_relaxed)) return own;
  // A host that never reported a tempo (or reported none usable) leaves the
  // engine on its own.
  return host > 0.0f ? host : own;
}

float QuorumrackEffect::GetTempo() const { return EffectiveTempo(); }

// Engine lock held.
void QuorumrackEffect::UpdateSongTempo()
{
  const float bpm = EffectiveTempo();
  songs_.SetFixedTempo(bpm > 0.0f ? static_cast<int64_t>(60000000.0f / bpm) : 0);
}

void QuorumrackEffect::SetTempoSync(bool on)
{
  if (tempoFollow_.exchange(on, std::memory_order_relaxed) != on) {
    std::lock_guard<QrEngineLock> lock(engineLock_);
    UpdateSongTempo();
  }
  PostChanged(ChangeFlag::kTempo);
}

void QuorumrackEffect::SetTempo(float bpm)
{
  if (tempoFollow_.load(std::memory_order_relaxed)) return;
  const float t = QrTempoForUse(bpm);
  if (t != ownTempo_.load(std::memory_order_relaxed)) {
    ownTempo_.store(t, std::memory_order_relaxed);
    std::lock_guard<QrEngineLock> lock(engineLock_);
    UpdateSongTempo();
  }
  PostChanged(ChangeFlag::kTempo);
}

int QuorumrackEffect::RateForDivision() const
{
  const int rate = static_cast<int>(sampleRate);
  return rate >= 1 ? rate : 44100;
}

bool QuorumrackEffect::HostRendersOffline()
{
  constexpr VstIntPtr kProcessLevelOffline = 4;
  return callHost(audioMasterGetCurrentProcessLevel) == kProcessLevelOffline;
}

int64_t QuorumrackEffect::NowMs() const { return resumed_.load() ? frames_ * 1000 / RateForDivision() : 0; }

// Engine lock held.
void QuorumrackEffect::RefreshTime()
{
  const VstTimeInfo* t = getTimeInfo(kVstTempoValid | kVstNanosValid);
  if (!t) return;
  time_ = *t;
  if (!(time_.sampleRate > 0.0)) time_.sampleRate = 44100.0;
  if (t->flags & kVstTempoValid) {
    const auto tempo = static_cast<float>(t->tempo);
    if (std::isfinite(tempo) && tempo > 0.0f && tempo != hostTempo_.load(std::memory_order_relaxed)) {
      hostTempo_.store(tempo, std::memory_order_relaxed);
      UpdateSongTempo();
      PostChanged(ChangeFlag::kTempo);
    }
  }
  PublishTime();
}

// Engine lock held. The copy other threads read is refreshed only when its
// lock is free at once: the audio thread never waits for a reader, and a
// reader holds the lock for nothing but a copy of the record, so it never
// waits long either (and never for the engine lock). A refresh that finds the
// copy busy is made again at the end of the render, else by the next one: the
// copy may lag a block, but it is always one whole record of one moment.
// (A sequence counter would spare the readers the lock, but a reader copying
// a record that is being rewritten races it, and must try again in a loop.)
void QuorumrackEffect::PublishTime()
{
  std::unique_lock<std::mutex> copy(timeCopyLock_, std::try_to_lock);
  timeCopyStale_ = !copy.owns_lock();
  if (timeCopyStale_) return;
  timeCopy_ = time_;
  timeCopyHostTempo_ = hostTempo_.load(std::memory_order_relaxed);
}

// What audioMasterGetTime hands a hosted plug-in: the record with the tempo
// the engine plays at, tempo valid, the flags handed on as the host set them
// and no other.
VstTimeInfo* QuorumrackEffect::TimeForCaller()
{
  // On the thread that holds the engine lock (the audio thread inside a
  // block, or a thread that has shut it out) the engine's own record is
  // safe to use and costs nothing more.
  if (!engineLock_.HeldByThisThread()) return TimeCopyForThisThread();
  time_.tempo = EffectiveTempo();
  time_.flags = (time_.flags & kHandedOutFlags) | kVstTempoValid;
  return &time_;
}

// Any other thread gets a copy of its own, per engine, so the record it was
// handed is not rewritten under it while it reads (by a block, or by this
// thread asking another rack). The tempo is worked out from the host tempo
// of the copy's moment and the engine's current own tempo and follow flag.
VstTimeInfo* QuorumrackEffect::TimeCopyForThisThread()
{
  // Trivial records: nothing to destroy when a thread ends, also after this
  // library has been unloaded.
  thread_local VstTimeInfo copies[AudioMasterThunkTable::kEntries];
  if (thunkIndex_ < 0 || thunkIndex_ >= AudioMasterThunkTable::kEntries) return nullptr;
  VstTimeInfo& mine = copies[thunkIndex_];
  float host = 0.0f;
  {
    std::lock_guard<std::mutex> copy(timeCopyLock_);
    mine = timeCopy_;
    host = timeCopyHostTempo_;
  }
  mine.tempo = EffectiveTempo(host);
  mine.flags = (mine.flags & kHandedOutFlags) | kVstTempoValid;
  return &mine;
}

// ---------------------------------------------------------------------------
// Processing.

void QuorumrackEffect::process(float**, float** outputs, VstInt32 frames) { Render(outputs, frames, false); }

void QuorumrackEffect::processReplacing(float**, float** outputs, VstInt32 frames) { Render(outputs, frames, true); }

void QuorumrackEffect::Render(float** outputs, VstInt32 frames, bool replacing)
{
  if (!outputs || !outputs[0] || !outputs[1] || frames <= 0) return;
  AudioScope scope(*this, false);
  RefreshTime();
  if (buffers_.empty() || runLength_ <= 0) {
    // Processing before resume: no stage buffers exist, so nothing plays.
    if (replacing) Clear(outputs[0], outputs[1], frames);
    return;
  }
  // Runs of at most the length the buffers were made for.
  for (VstInt32 pos = 0; pos < frames; pos += runLength_) {
    const int n = frames - pos < runLength_ ? frames - pos : runLength_;
    float* out[2] = {outputs[0] + pos, outputs[1] + pos};
    ProcessChain(out, n, replacing);
  }
  if (timeCopyStale_) PublishTime();
}

void QuorumrackEffect::ProcessChain(float** out, int n, bool replacing)
{
  if (songs_.IsPlaying()) songs_.Advance(n, sampleRate, *this);

  float* b[10];
  for (int k = 0; k < 10; ++k) b[k] = buffers_.data() + static_cast<size_t>(k) * static_cast<size_t>(runLength_);
  float* host[2] = {out[0], out[1]};
  float* b01[2] = {b[0], b[1]};
  float* b23[2] = {b[2], b[3]};
  float* b45[2] = {b[4], b[5]};
  float* b67[2] = {b[6], b[7]};

  // Each part: its synth (which reads no input) and two inserts, ending in
  // B0/B1 for Synth1 and B4/B5 for Synth2; an empty part leaves silence there.
  struct Part {
    int synth;
    float** pair;
    float** scratch;
  };
  for (const Part& part : {Part{kPosSynth1, b01, b23}, Part{kPosSynth2, b45, b67}}) {
    Run(Chain(part.synth), host, part.pair, n);
    Run(Chain(part.synth + 1), part.pair, part.scratch, n);
    if (AEffect* fx2 = Chain(part.synth + 2))
      Run(fx2, part.scratch, part.pair, n);
    else
      Clear(part.pair[0], part.pair[1], n);
  }
  // Faderbank1: both parts in; the two master-effect sends and the dry mix out.
  {
    float* in[4] = {b[0], b[1], b[4], b[5]};
    float* o[6] = {b[2], b[3], b[6], b[7], b[8], b[9]};
    Run(Chain(kPosFaderbank1), in, o, n);
  }
  Run(Chain(kPosMasterFx1), b23, b01, n);
  // Faderbank2: master effect 1's return; passes the second send on.
  {
    float* in[4] = {b[0], b[1], b[6], b[7]};
    float* o[4] = {b[2], b[3], b[4], b[5]};
    Run(Chain(kPosFaderbank2), in, o, n);
  }
  Run(Chain(kPosMasterFx2), b45, b67, n);
  // Faderbank3 into the outer host's buffers, replacing or adding.
  {
    float* in[6] = {b[2], b[3], b[6], b[7], b[8], b[9]};
    AEffect* fb3 = Chain(kPosFaderbank3);
    if (replacing) {
      if (fb3 && fb3->processReplacing)
        fb3->processReplacing(fb3, in, host, n);
      else
        Clear(host[0], host[1], n);
    } else if (fb3 && fb3->process) {
      fb3->process(fb3, in, host, n);
    }
  }

  frames_ += n;

  // A switch whose 50 ms have passed. Rendering offline it completes here,
  // with this block, so every render of a song is the same; in real time the
  // window thread is woken to complete it and the audio thread goes on. (The
  // records are read under the engine lock alone: the switch lock, which the
  // window thread also holds while it captures every plug-in's state, is not
  // waited for.)
  if (SwitchDue()) {
    if (inlineSwitch_)
      CompleteSwitch();
    else if (window_)
      window_->SendNotify(QM_UPDATE);
  }
  if (lostChanged_.load(std::memory_order_relaxed)) PostChanged(0);
}

// ---------------------------------------------------------------------------
// The demo song's events, inside ProcessChain (engine lock held).

void QuorumrackEffect::OnSongMidi(int frame, uint8_t status, uint8_t data1, uint8_t data2)
{
  SendMidi(frame, status, kQrCommonChannel, data1, data2, MidiRoute::kTrack | MidiRoute::kEditor | MidiRoute::kPlugins);
}

void QuorumrackEffect::OnSongSysEx(int frame, const uint8_t* data, uint32_t size)
{
  RouteSysEx(frame, data, static_cast<int32_t>(size), MidiRoute::kTrack | MidiRoute::kEditor | MidiRoute::kPlugins);
}

void QuorumrackEffect::OnSongEnd()
{
  constexpr int kRoute = MidiRoute::kTrack | MidiRoute::kEditor | MidiRoute::kPlugins;
  AllNotesOff(0, kQrCommonChannel, kRoute);
  SendMidi(0, 0xB0, kQrCommonChannel, 121, 0, kRoute);
}

bool QuorumrackEffect::IsSongPlaying()
{
  std::lock_guard<QrEngineLock> lock(engineLock_);
  return songs_.IsPlaying();
}

int QuorumrackEffect::GetSong()
{
  std::lock_guard<QrEngineLock> lock(engineLock_);
  return songs_.Current();
}

std::vector<std::string> QuorumrackEffect::GetSongList()
{
  std::lock_guard<QrEngineLock> lock(engineLock_);
  return songs_.Names();
}

void QuorumrackEffect::SetSongPlaying(bool on)
{
  std::lock_guard<QrEngineLock> lock(engineLock_);
  if (songs_.SetPlaying(on)) OnSongEnd();
}

void QuorumrackEffect::SetSong(int index)
{
  std::lock_guard<QrEngineLock> lock(engineLock_);
  if (songs_.SetSong(index)) OnSongEnd();
}

// ---------------------------------------------------------------------------
// Meters (window thread).

void QuorumrackEffect::PollMixerLevels()
{
  struct Source {
    int position;
    int peak;
  };
  static constexpr Source kSources[kMeterCount] = {{kPosFaderbank1, 0}, {kPosFaderbank1, 1}, {kPosFaderbank1, 2},
                                                   {kPosFaderbank1, 3}, {kPosFaderbank2, 0}, {kPosFaderbank2, 1},
                                                   {kPosFaderbank3, 0}, {kPosFaderbank3, 1}, {kPosFaderbank3, 2},
                                                   {kPosFaderbank3, 3}};
  bool changed = false;
  for (int i = 0; i < kMeterCount; ++i) {
    // Only a mixer module behind its proxy has meters; anything else reads 0.
    FaderbankMeter* meter = FaderbankMeterOf(TaperProxy::ModuleOf(Chain(kSources[i].position)));
    const float peak = meter ? meter->GetPeak(kSources[i].peak) : 0.0f;
    if (peak != meterLevels_[i].load(std::memory_order_relaxed)) {
      meterLevels_[i].store(peak, std::memory_order_relaxed);
      if (peak >= 1.0f) meterClips_[i].store(1, std::memory_order_relaxed);
      changed = true;
    }
  }
  if (changed) PostChanged(ChangeFlag::kParameters);
}

MixerMeter QuorumrackEffect::GetMeter(int index) const
{
  if (index < 0 || index >= kMeterCount) return MixerMeter{};
  return MixerMeter{meterLevels_[index].load(std::memory_order_relaxed), meterClips_[index].load(std::memory_order_relaxed)};
}

void QuorumrackEffect::ResetClip(int index)
{
  if (index < 0 || index >= kMeterCount) return;
  if (meterLevels_[index].load(std::memory_order_relaxed) != 0.0f || meterClips_[index].load(std::memory_order_relaxed)) {
    meterLevels_[index].store(0.0f, std::memory_order_relaxed);
    meterClips_[index].store(0, std::memory_order_relaxed);
    PostChanged(ChangeFlag::kParameters);
  }
}
