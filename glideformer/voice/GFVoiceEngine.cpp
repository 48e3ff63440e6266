// Engine object, event ring, MIDI translation and the render loop.
#include "glideformer/voice/GFVoiceEngine.h"

#include <cstring>
#include <new>

#include "framework/VruSystem.h"
#include "paramvalues/ParamValues.h"
#include "glideformer/voice/GFWaveData.h"
#include "glideformer/voice/GFVoiceTables.h"
#include "platform/aligned.h"
#include "platform/fp_mode.h"

namespace {
constexpr double kClockPerTick = 1875000.0;  // 60 s x 31,250 samples
}  // namespace

CGFVoiceEngine::CGFVoiceEngine(IGFVoiceHost* host) : host_(host)
{
  (void)GFTables();
  blockMemory_ = PlatAlignedAlloc(sizeof(GFVoiceBlock) * kBlockCount, 16);
  if (!blockMemory_) throw std::bad_alloc();
  blocks_ = static_cast<GFVoiceBlock*>(blockMemory_);
  for (int i = 0; i < kBlockCount; ++i) new (&blocks_[i]) GFVoiceBlock();
  cpuFlags_ = VruGetCpuFeatures();
  SetPath(GFVoiceDefaultPath());
  LoadWaveData();
  ResetChannelState();
  InitLists();
  ResetVoiceBlocks();
}

CGFVoiceEngine::~CGFVoiceEngine() { Destroy(); }

void CGFVoiceEngine::Destroy()
{
  if (waveRef_) {
    GFWaveMemoryRelease();
    waveRef_ = false;
    view_ = nullptr;
  }
  if (blockMemory_) {
    for (int i = 0; i < kBlockCount; ++i) blocks_[i].~GFVoiceBlock();
    PlatAlignedFree(blockMemory_);
    blockMemory_ = nullptr;
    blocks_ = nullptr;
  }
  if (lanesMemory_) {
    PlatAlignedFree(lanesMemory_);
    lanesMemory_ = nullptr;
    lanes_ = nullptr;
    lanesLive_ = false;
    path_ = GFVoicePath::Scalar;
  }
}

void CGFVoiceEngine::SetTempo(float bpm)
{
  if (bpm >= 0.0f && bpm <= 400.0f) hostTempo_ = bpm;
}

void CGFVoiceEngine::SetMasterTune(float hz)
{
  tune_ = hz;
  tuneRatio_ = hz * 0.0022727272f;
}

void CGFVoiceEngine::SetTranspose(int semitones)
{
  transpose_ = semitones;
  AllSoundOff();
}

void CGFVoiceEngine::SetUserScaleNote(int scale, int note, int value)
{
  if (scale >= 0 && scale < 12 && note >= 0 && note < 12) userScales_[scale][note] = value;
}

void CGFVoiceEngine::SetControllerNumber(int index, int number)
{
  if (index >= 0 && index < 4) ctrlNumber_[index] = number;
}

void CGFVoiceEngine::SetControllerPolarity(int index, bool bipolar)
{
  if (index >= 0 && index < 2) ctrlBipolar_[index] = bipolar ? 1 : 0;
}

void CGFVoiceEngine::SetReceiveFilter(int index, bool filtered)
{
  if (index == 0) filterCC_ = filtered;
  if (index == 1) filterProgram_ = filtered;
  if (index == 2) filterAftertouch_ = filtered;
}

void CGFVoiceEngine::ResetChannelState()
{
  const int8_t midi1 = ch_.midi1, midi2 = ch_.midi2, toggle = ch_.footToggle;
  ch_ = GFChannelState{};
  ch_.midi1 = midi1;
  ch_.midi2 = midi2;
  ch_.footToggle = toggle;
}

int CGFVoiceEngine::ActiveVoiceCount() const
{
  int n = 0;
  for (int i = 0; i < kVoiceCount; ++i) n += VoiceActive(i) ? 1 : 0;
  return n;
}

void CGFVoiceEngine::SetActive(int i, bool on)
{
  voicesChanged_ |= 1u << (i & 31);
  const uint32_t bit = 1u << (i & 3);
  if (on) blocks_[i >> 2].activeMask |= bit;
  else blocks_[i >> 2].activeMask &= ~bit;
}

const GFPart* CGFVoiceEngine::Part(int p) const
{
  if (!perf_ || !*perf_) return nullptr;
  return &(*perf_)->parts[p];
}

void CGFVoiceEngine::FxSource(int source, float value, uint32_t time)
{
  if (host_) host_->SetFxModSource(source, value, time);
}

// ---------------------------------------------------------------------------
// Event ring.

void CGFVoiceEngine::Queue(uint32_t kind, int8_t d1, int8_t d2, int32_t bend, uint32_t time, bool isBend)
{
  GFEngineEvent& e = ring_[ringWrite_];
  e.time = time;
  e.kind = kind;
  if (isBend) {
    e.data.bend = bend;
  } else {
    e.data.bend = 0;
    e.data.bytes.data1 = d1;
    e.data.bytes.data2 = d2;
  }
  ringWrite_ = (ringWrite_ + 1) % kRingSize;
  ++ringCount_;
}

void CGFVoiceEngine::PostMidi(uint8_t status, uint8_t data1, uint8_t data2, uint32_t time)
{
  if (status < 0x80) return;
  if (ringCount_ >= kRingSize - 1) DispatchEvents(0xFFFFFFFFu);
  const int8_t d1 = static_cast<int8_t>(data1 & 0x7F), d2 = static_cast<int8_t>(data2 & 0x7F);
  switch (status & 0xF0) {
    case 0x80: Queue(kGFEvNote, d1, 0, 0, time, false); return;
    case 0x90: Queue(kGFEvNote, d1, d2, 0, time, false); return;
    case 0xA0:
      if (!filterAftertouch_) Queue(kGFEvPolyPressure, d1, d2, 0, time, false);
      return;
    case 0xC0:
      if (!filterProgram_) Queue(kGFEvProgram, d1, 0, 0, time, false);
      return;
    case 0xD0:
      if (!filterAftertouch_) {
        Queue(kGFEvChannelPressure, d1, 0, 0, time, false);
        FxSource(kGFFxSrcAftertouch, GFStepToNormal(d1, 128, 0), time);
      }
      return;
    case 0xE0: Queue(kGFEvBend, 0, 0, ((data2 & 0x7F) << 7 | (data1 & 0x7F)) - 8192, time, true); return;
    case 0xF0:
      if (status == 0xF8) Queue(kGFEvClock, 0, 0, 0, time, false);
      return;
    default: break;
  }
  // Controller change.
  const int cc = d1;
  if (cc == 120) return Queue(kGFEvAllSoundOff, d1, d2, 0, time, false);
  if (cc == 121) return Queue(kGFEvReset, d1, d2, 0, time, false);
  if (cc >= 123) return Queue(kGFEvAllNotesOff, d1, d2, 0, time, false);
  if (filterCC_) return;
  switch (cc) {
    case 1:
      Queue(kGFEvWheel, d1, d2, 0, time, false);
      FxSource(kGFFxSrcWheel, GFStepToNormal(d2, 128, 0), time);
      break;
    case 4:
      Queue(kGFEvPedal, d1, d2, 0, time, false);
      FxSource(kGFFxSrcPedal, GFStepToNormal(d2, 128, 0), time);
      break;
    case 6:
      if (ch_.paramState == 0 && ch_.rpnMsb == 0 && ch_.rpnLsb == 0) Queue(kGFEvBendRange, d1, d2, 0, time, false);
      break;
    case 7: Queue(kGFEvVolume, d1, d2, 0, time, false); break;
    case 10: Queue(kGFEvPan, d1, d2, 0, time, false); break;
    case 12:
      Queue(kGFEvFootswitch, d1, d2, 0, time, false);
      FxSource(kGFFxSrcFootswitch, d2 >= 64 ? 1.0f : 0.0f, time);
      break;
    case 32: Queue(kGFEvBankSelect, d1, d2, 0, time, false); break;
    case 64: Queue(kGFEvDamper, d1, d2, 0, time, false); break;
    case 98:
    case 99: ch_.paramState = 1; break;
    case 100:
      ch_.rpnLsb = static_cast<uint8_t>(d2);
      ch_.paramState = 0;
      break;
    case 101:
      ch_.rpnMsb = static_cast<uint8_t>(d2);
      ch_.paramState = 0;
      break;
    default: break;
  }
  if (cc == ctrlNumber_[0]) {
    Queue(kGFEvMidi1, d1, d2, 0, time, false);
    FxSource(kGFFxSrcMidi1, GFStepToNormal(d2, 128, 0), time);
  } else if (cc == ctrlNumber_[1]) {
    Queue(kGFEvMidi2, d1, d2, 0, time, false);
    FxSource(kGFFxSrcMidi2, GFStepToNormal(d2, 128, 0), time);
  } else if (cc == ctrlNumber_[2]) {
    Queue(kGFEvJoyX, d1, d2, 0, time, false);
    FxSource(kGFFxSrcJoyX, GFStepToNormal(d2, 128, 0), time);
  } else if (cc == ctrlNumber_[3]) {
    Queue(kGFEvJoyY, d1, d2, 0, time, false);
    FxSource(kGFFxSrcJoyY, GFStepToNormal(d2, 128, 0), time);
  }
}

void CGFVoiceEngine::DispatchEvents(uint32_t position)
{
  const int queued = ringCount_;
  for (int n = 0; n < queued && ringCount_ > 0; ++n) {
    const GFEngineEvent e = ring_[ringRead_];
    if (e.time > position) return;
    ringRead_ = (ringRead_ + 1) % kRingSize;
    --ringCount_;
    // A full reset empties the ring; what was queued behind it is dropped
    // with it instead of being applied from stale ring slots.
    if (!ApplyEvent(e)) return;
  }
}

bool CGFVoiceEngine::ApplyEvent(const GFEngineEvent& e)
{
  const int8_t d1 = e.data.bytes.data1, d2 = e.data.bytes.data2;
  switch (e.kind) {
    case kGFEvNote:
      if (d2 == 0) NoteOff(d1, e.time);
      else if (!auditionActive_) NoteOn(d1, d2, e.time);
      break;
    case kGFEvPolyPressure: ch_.polyPressure[d1 & 127] = d2; break;
    case kGFEvWheel:
      ch_.wheel = d2;
      FxSource(kGFFxSrcWheelAt, GFStepToNormal(ch_.wheel + ch_.channelPressure, 128, 0), e.time);
      break;
    case kGFEvPedal: ch_.pedal = d2; break;
    case kGFEvBendRange: {
      const int range = d2 > 12 ? 12 : d2;
      bendRangeGlobal_ = range;
      if (host_) host_->OnBendRangeFromMidi(range);
      break;
    }
    case kGFEvVolume: ch_.volume = d2; break;
    case kGFEvPan: ch_.pan = d2; break;
    case kGFEvFootswitch: {
      const int prev = ch_.footswitch;
      ch_.footswitch = d2;
      if (prev < 64 && d2 >= 64) {
        ch_.footToggle = static_cast<int8_t>(ch_.footToggle ? 0 : 1);
        if (host_) host_->SetFxFootswitch(ch_.footToggle, e.time);
        FxSource(kGFFxSrcFootToggle, GFStepToNormal(ch_.footToggle, 2, 0), e.time);
      }
      break;
    }
    case kGFEvBankSelect:
      ch_.bankLsb = d2;
      if (host_) host_->SelectBankFromMidi(d2 % 11);
      break;
    case kGFEvDamper:
      ch_.damper = d2 < 64 ? 0 : 127;
      if (ch_.damper == 0) {
        DropSustainedKeys();
        ReleaseSustainedVoices();
        DropSustainedDelayedNotes();
      }
      break;
    case kGFEvAllSoundOff: AllSoundOff(); break;
    case kGFEvReset: Reset(); return false;
    case kGFEvAllNotesOff: AllNotesOff(); break;
    case kGFEvMidi1: ch_.midi1 = static_cast<int8_t>(ctrlBipolar_[0] ? static_cast<uint8_t>((d2 - 64) * 2) : d2); break;
    case kGFEvMidi2: ch_.midi2 = static_cast<int8_t>(ctrlBipolar_[1] ? static_cast<uint8_t>((d2 - 64) * 2) : d2); break;
    case kGFEvJoyX: ch_.joyX = d2; break;
    case kGFEvJoyY: ch_.joyY = static_cast<int8_t>(joyPolarity_ ? d2 : 127 - d2); break;
    case kGFEvProgram:
      if (!auditionActive_ && !programLocked_) {
        ch_.lastProgram = d1;
        if (host_) host_->SelectProgramFromMidi(d1 % 50);
      }
      break;
    case kGFEvChannelPressure:
      ch_.channelPressure = d1;
      FxSource(kGFFxSrcWheelAt, GFStepToNormal(ch_.wheel + ch_.channelPressure, 128, 0), e.time);
      break;
    case kGFEvBend: {
      int b = e.data.bend >> 6;
      if (b == 127) b = 128;
      ch_.bend = b;
      break;
    }
    default: break;  // timing clock: nothing to do
  }
  return true;
}

// ---------------------------------------------------------------------------
// Resets.

void CGFVoiceEngine::AllSoundOff()
{
  InitLists();
  ResetChannelState();
  for (int i = 0; i < kVoiceCount; ++i) KillVoice(i);
}

void CGFVoiceEngine::AllNotesOff()
{
  for (int k = 0; k < 128; ++k) NoteOff(k, 0);
}

void CGFVoiceEngine::Reset()
{
  DropSustainedKeys();
  for (int k = 0; k < 128; ++k) NoteOff(k, 0);
  ReleaseSustainedVoices();
  DropSustainedDelayedNotes();
  AllSoundOff();
  ResetVoiceBlocks();
}

bool CGFVoiceEngine::Audition(int key, int velocity)
{
  if (key < 0 || key > 127 || velocity < 0 || velocity > 127) return false;
  if (velocity == 0) {
    NoteOff(key, 0);
    auditionActive_ = auditionLock_ = 0;
    return true;
  }
  auditionActive_ = auditionLock_ = 1;
  NoteOn(key, velocity, 0);
  return true;
}

// ---------------------------------------------------------------------------
// Render loop.

void CGFVoiceEngine::Render(const float* input, float* a, float* b, float* c, float* d, int count)
{
  (void)input;
  // Flush-to-zero (and denormals-are-zero where the processor has it) while
  // rendering; the guard leaves the host's mode as it found it.
  PlatFpMode mode;
  mode.rounding = PlatRounding::Nearest;
  mode.flushToZero = true;
  mode.denormalsAreZero = (cpuFlags_ & kVruCpuDaz) != 0;
  PlatFpModeGuard guard(mode);

  if (tempoSync_) {
    tempo_ = hostTempo_;
    ticksPerSample_ = hostTempo_ * 1.28e-5f;
  } else {
    tempo_ = 105.0067f;
    ticksPerSample_ = 1.0f / 744.0f;
  }
  const double increment = static_cast<double>(tempo_ * 24.0f);
  float* out[4] = {a, b, c, d};
  const bool lanes = path_ != GFVoicePath::Scalar;
  for (int i = 0; i < count; ++i) {
    if (lanesLive_ && VoiceWorkDue(static_cast<uint32_t>(i))) StoreLanes();
    DispatchEvents(static_cast<uint32_t>(i));
    while (clock_ >= 0.0) {
      ClockTick();
      ++clockTicks_;
      clock_ -= kClockPerTick;
    }
    clock_ += increment;
    if (++count31_ == 31) {
      count31_ = 0;
      RunDelayedNotes();
      if (++count14_ == 14) {
        count14_ = 0;
        UpdateModulation(static_cast<uint32_t>(i));
      }
      if (++count42_ == 42) {
        count42_ = 0;
        UpdateMixEnvelopes();
        UpdateLfos();
      }
    }
    RunPendingStarts();
    if (lanes) RenderLanes(bus_);
    else RenderSample(bus_);
    for (int k = 0; k < 4; ++k)
      if (out[k]) out[k][i] = bus_[k];
  }
  if (lanesLive_) StoreLanes();
}
