#include "corvane/plugin/CZ4417Vst.h"

#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "corvane/engine/CorvaneEngine.h"
#include "corvane/plugin/CZ4417EditorLink.h"
#include "framework/VruSystem.h"
#include "paramvalues/ParamValues.h"
#include "platform/fp_mode.h"

namespace {

// The floating-point state the engine renders in; the host's own state is
// back in place when the block returns.
constexpr PlatFpMode kRenderFpMode{PlatRounding::Nearest, true, true};

// The editor's update thread stays out of the engine while a block renders.
class UpdateThreadPause {
 public:
  explicit UpdateThreadPause(CZ4417EditorLink* link) : link_(link)
  {
    if (link_) link_->SuspendUpdateThread();
  }
  ~UpdateThreadPause()
  {
    if (link_) link_->ResumeUpdateThread();
  }
  UpdateThreadPause(const UpdateThreadPause&) = delete;
  UpdateThreadPause& operator=(const UpdateThreadPause&) = delete;

 private:
  CZ4417EditorLink* link_;
};

}  // namespace

CZ4417Vst::CZ4417Vst(audioMasterCallback audioMaster, VstInt32 numPrograms, VstInt32 numParams)
    : AudioEffectX(audioMaster, numPrograms, numParams)
{
  char product[64];
  std::memset(product, 0, sizeof product);
  getHostProductString(product);
  product[sizeof product - 1] = '\0';
  hostedByQuorumrack_ = std::memcmp(product, "Quorumrack", 11) == 0;
  VruTrace("Host = %s", product);
  for (int& n : rpn_) n = 255;
}

CZ4417Vst::~CZ4417Vst()
{
  delete engine_;
  engine_ = nullptr;
}

// ---------------------------------------------------------------------------
// Host requests.

void CZ4417Vst::setParameter(VstInt32 index, float value)
{
  if (!IsParamAutomatable(index)) return;
  CVruSemaphoreLock hold(lock_);
  SetParam(index, value, 0, false);
}

float CZ4417Vst::getParameter(VstInt32 index) { return GetParam(-1, index); }

void CZ4417Vst::getParameterDisplay(VstInt32 index, char* text)
{
  if (!text) return;
  text[0] = '\0';
  GetParamDisplay(index, getParameter(index), text);
}

void CZ4417Vst::process(float** inputs, float** outputs, VstInt32 frames) { Render(inputs, outputs, frames, false); }

void CZ4417Vst::processReplacing(float** inputs, float** outputs, VstInt32 frames)
{
  Render(inputs, outputs, frames, true);
}

void CZ4417Vst::Render(float** inputs, float** outputs, int frames, bool replacing)
{
  if (frames <= 0 || !outputs) return;
  CVruSemaphoreLock hold(lock_);
  UpdateThreadPause pause(editorLink_);
  PlatFpModeGuard fp(kRenderFpMode);
  SettleFadeIfNothingPlayed();
  if (replacing)
    DoProcessReplacing(inputs, outputs, frames);
  else
    DoProcess(inputs, outputs, frames);
}

VstInt32 CZ4417Vst::processEvents(VstEvents* events)
{
  if (events && events->numEvents > 0) {
    CVruSemaphoreLock hold(lock_);
    SettleFadeIfNothingPlayed();
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
      const VstEvent* e = events->events[i];
      if (!e || e->type != kVstMidiType) continue;
      const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
      // A frame before the block is taken as its first frame.
      const int delta = m->deltaFrames < 0 ? 0 : m->deltaFrames;
      MidiProcMessage(static_cast<unsigned char>(m->midiData[0]), static_cast<unsigned char>(m->midiData[1]),
                      static_cast<unsigned char>(m->midiData[2]), delta);
      // A program change before the first note switches before the next one.
      SettleFadeIfNothingPlayed();
    }
  }
  FlushDisplayUpdate();
  return 1;
}

void CZ4417Vst::setProgram(VstInt32 program)
{
  VruTrace("CZ4417Vst::setProgram(%d)", program);
  {
    CVruSemaphoreLock hold(lock_);
    SelectProgram(program, 0);
  }
  FlushDisplayUpdate();
}

void CZ4417Vst::setProgramName(char* name)
{
  if (name) {
    CVruSemaphoreLock hold(lock_);
    SetEditBufferName(name);
  }
  FlushDisplayUpdate();
}

void CZ4417Vst::getProgramName(char* name)
{
  if (!name) return;
  name[0] = '\0';
  GetCurrentProgramName(name, kVstMaxProgNameLen, true);
}

bool CZ4417Vst::getProgramNameIndexed(VstInt32, VstInt32 index, char* text)
{
  if (!text) return false;
  return GetProgramNameAt(index, text, kVstMaxProgNameLen, true);
}

bool CZ4417Vst::copyProgram(VstInt32 destination)
{
  bool done;
  {
    CVruSemaphoreLock hold(lock_);
    done = WriteEditBuffer(destination);
  }
  FlushDisplayUpdate();
  return done;
}

VstInt32 CZ4417Vst::getChunk(void** data, bool isPreset)
{
  CVruSemaphoreLock hold(lock_);
  VruTrace("CZ4417Vst::getChunk(%d)", isPreset ? 1 : 0);
  return GetChunk(data, isPreset);
}

VstInt32 CZ4417Vst::setChunk(void* data, VstInt32 byteSize, bool isPreset)
{
  CVruSemaphoreLock hold(lock_);
  VruTrace("CZ4417Vst::setChunk(%d)", isPreset ? 1 : 0);
  const VstInt32 result = SetChunk(data, byteSize, isPreset);
  if (hostedByQuorumrack_) SetModified(false);
  return result;
}

void CZ4417Vst::setSampleRate(float rate)
{
  CVruSemaphoreLock hold(lock_);
  SetSampleRateLocked(rate);
}

void CZ4417Vst::SetSampleRateLocked(float rate)
{
  if (!std::isfinite(rate)) return;  // keeps the rate it has
  // The rates the engine runs at: every time counted here (the mute, the
  // synced step lengths) is counted at the rate the engine renders.
  if (rate < kCzMinSampleRate) rate = kCzMinSampleRate;
  if (rate > kCzMaxSampleRate) rate = kCzMaxSampleRate;
  sampleRate = rate;
  OnSampleRateChanged(rate);
}

void CZ4417Vst::OnSampleRateChanged(float rate)
{
  if (engine_) engine_->SetSampleRate(rate);
  ApplyEditBuffer();
}

void CZ4417Vst::setBlockSize(VstInt32 size)
{
  CVruSemaphoreLock hold(lock_);
  blockSize = size;
}

// Hosts that announce both at once get the same treatment as two requests:
// the engine follows the new rate.
void CZ4417Vst::setBlockSizeAndSampleRate(VstInt32 size, float rate)
{
  CVruSemaphoreLock hold(lock_);
  blockSize = size;
  SetSampleRateLocked(rate);
}

void CZ4417Vst::suspend()
{
  CVruSemaphoreLock hold(lock_);
  Suspend();
}

void CZ4417Vst::resume()
{
  CVruSemaphoreLock hold(lock_);
  Resume();
}

VstInt32 CZ4417Vst::canDo(char* text) { return GFCanDo(text); }

void CZ4417Vst::NotifyParamChanged(int index, float value, bool redraw)
{
  if (editorLink_ && editorLink_->IsWindowOpen()) editorLink_->OnParameterChanged(index, value, redraw);
}

// ---------------------------------------------------------------------------
// Programs.

void CZ4417Vst::SetCurrentProgramNumber(int program)
{
  currentProgram_.store(program, std::memory_order_relaxed);
  curProgram = program;
}

void CZ4417Vst::SelectProgram(int program, int)
{
  if (writeSelectionOpen.load(std::memory_order_relaxed) || program < 0 || program >= GetNumPrograms()) return;
  SetCurrentProgramNumber(program);
  LoadProgramToEditBuffer(program);
  ApplyEditBuffer();
  if (modified_) {
    modified_ = false;
    if (editorLink_) editorLink_->OnModifiedChanged(false);
  }
  if (editorLink_) editorLink_->SetProgram(program, true);
  displayUpdatePending_.store(true, std::memory_order_relaxed);
}

bool CZ4417Vst::GetCurrentProgramName(char* text, int maxLen, bool useEditBuffer)
{
  return GetProgramNameAt(getProgram(), text, maxLen, useEditBuffer);
}

bool CZ4417Vst::WriteProgram(int program)
{
  if (program < 0 || program >= GetNumPrograms()) return false;
  const bool written = WriteEditBuffer(program);
  SetCurrentProgramNumber(program);
  LoadProgramToEditBuffer(program);
  if (editorLink_) editorLink_->SetProgram(program, true);
  if (modified_) {
    modified_ = false;
    if (editorLink_) editorLink_->OnModifiedChanged(false);
  }
  displayUpdatePending_.store(true, std::memory_order_relaxed);
  if (editorLink_) editorLink_->OnProgramWritten(program);
  return written;
}

void CZ4417Vst::SetModified(bool modified)
{
  const bool changed = modified != modified_;
  modified_ = modified;
  if (changed && editorLink_) editorLink_->OnModifiedChanged(modified);
}

// ---------------------------------------------------------------------------
// Host display updates.

void CZ4417Vst::RequestDisplayUpdate(bool now)
{
  if (now) {
    displayUpdatePending_.store(false, std::memory_order_relaxed);
    updateDisplay();
  } else {
    displayUpdatePending_.store(true, std::memory_order_relaxed);
  }
}

// Called after a host request has released the lock, so several changes
// inside one request reach the host as one update.
void CZ4417Vst::FlushDisplayUpdate()
{
  if (displayUpdatePending_.exchange(false, std::memory_order_relaxed)) updateDisplay();
}

// ---------------------------------------------------------------------------
// Tempo.

float CZ4417Vst::GetTempo() { return IsMidiSync() ? hostTempo_ : GetProgramTempo(); }

void CZ4417Vst::SetTempo(float bpm)
{
  if (!(bpm >= GetMinTempo())) bpm = GetMinTempo();  // also a tempo that is not a number
  if (bpm > GetMaxTempo()) bpm = GetMaxTempo();
  UpdateMgTempo(bpm);
  UpdateArpTempo(bpm);
}

void CZ4417Vst::FollowHostTempo(bool force)
{
  const VstTimeInfo* info = getTimeInfo(kVstTempoValid | kVstTransportChanged);
  if (!info || !(info->flags & kVstTempoValid)) return;
  float tempo = static_cast<float>(info->tempo);
  if (!std::isfinite(tempo)) return;
  if (tempo < GetMinTempo()) tempo = GetMinTempo();
  if (tempo > GetMaxTempo()) tempo = GetMaxTempo();
  if (tempo != hostTempo_ || force) {
    hostTempo_ = tempo;
    if (IsMidiSync()) SetTempo(tempo);
    if (editorLink_) editorLink_->OnTempoChanged(tempo);
  }
}

// ---------------------------------------------------------------------------
// Mute-switch-hold sequence.

void CZ4417Vst::StartFade(int muteMs, int holdMs, float)
{
  const long long rate = static_cast<long long>(sampleRate);
  // Steps are counted from the start of the coming block; one started by a
  // MIDI message counts from the message's frame, and the output sounds on
  // up to it.
  const int origin = eventFrame_;
  const bool fadingOut = fadeState_ != 0 && fadeOutCountdown_ == 0;
  fadeCountdown_ = origin + static_cast<int>(rate * muteMs / 1000);
  fadeHoldLength_ = static_cast<int>(rate * holdMs / 1000);
  fadeState_ = 1;
  if (fadingOut || origin <= 0) {
    fadeOutCountdown_ = 0;
    OnFadeStart();
  } else if (fadeOutCountdown_ == 0 || origin < fadeOutCountdown_) {
    fadeOutCountdown_ = origin;
  }
}

int CZ4417Vst::FramesToFadeStep(int frames) const
{
  int step = frames;
  const auto upTo = [&step](int countdown) {
    if (countdown > 0 && countdown < step) step = countdown;
  };
  upTo(fadeOutCountdown_);
  if (fadeState_ == 1) upTo(fadeCountdown_);
  if (fadeState_ == 2) upTo(fadeCountdown_ + fadeHoldLength_);
  return step;
}

void CZ4417Vst::AdvanceFade(int frames)
{
  if (fadeOutCountdown_ > 0) {
    fadeOutCountdown_ -= frames;
    if (fadeOutCountdown_ <= 0) {
      fadeOutCountdown_ = 0;
      OnFadeStart();
    }
  }
  if (fadeState_ == 1) {
    fadeCountdown_ -= frames;
    if (fadeCountdown_ <= 0) {
      fadeState_ = 2;
      OnFadeSwitch();
    }
  } else if (fadeState_ == 2) {
    fadeCountdown_ -= frames;
    if (fadeCountdown_ <= -fadeHoldLength_) {
      fadeState_ = 0;
      OnFadeEnd();
    }
  }
}

// Finishes a running sequence at once: used where the engine has just been
// reset and is silent anyway, so nothing needs to be muted.
void CZ4417Vst::SettleFade()
{
  fadeOutCountdown_ = 0;
  if (fadeState_ == 1) {
    fadeState_ = 2;
    OnFadeSwitch();
  }
  if (fadeState_ == 2) {
    fadeState_ = 0;
    OnFadeEnd();
  }
}

// Until a note has gone to the engine since its reset there is nothing to
// mute: the sequence finishes at once, and a program chosen before playing
// sounds from the first note.
void CZ4417Vst::SettleFadeIfNothingPlayed()
{
  if (fadeState_ != 0 && !playedSinceReset_) SettleFade();
}

// ---------------------------------------------------------------------------
// Suspend and resume.

void CZ4417Vst::Suspend()
{
  VruTrace("CZ4417Vst::Suspend()");
  AllSoundOff(0);
  if (engine_) engine_->ResetWithoutLamps();
  playedSinceReset_ = false;
}

void CZ4417Vst::Resume()
{
  VruTrace("CZ4417Vst::Resume()");
  if (engine_) engine_->ResetWithLamps();
  playedSinceReset_ = false;
  ApplyEditBuffer();
  // The engine was just reset and fades in from silence: the program is in
  // place before the first block, so notes at the very start of playback
  // sound instead of being cut by the switch.
  SettleFade();
  wantEvents(1);
}

// ---------------------------------------------------------------------------

void CZ4417Vst::DebugMessageBox(const char* format, const char* caption, ...)
{
  char text[512];
  va_list args;
  va_start(args, caption);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  VruMessageBox(text, caption);
}
