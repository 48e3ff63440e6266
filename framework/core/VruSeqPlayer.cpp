#include "framework/core/VruSeqPlayer.h"

#include <cmath>
#include <cstring>

#include "framework/VruSystem.h"

namespace {

constexpr int kHeaderSize = 14;
constexpr int kTrackDataOffset = 22;
constexpr int kDefaultUsPerQuarter = 500000;
// Bound for one call's microseconds, so that microseconds x timebase stays
// far inside 64 bits whatever rate and sample count arrive.
constexpr float kMaxMicrosecondsPerCall = 1099511627776.0f;  // 2^40

uint32_t BigEndian16(const unsigned char* p) { return (uint32_t{p[0]} << 8) | p[1]; }
uint32_t BigEndian32(const unsigned char* p)
{
  return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

CVruSeqPlayer::~CVruSeqPlayer()
{
  if (track_) {
    Stop();
    Unload();
  }
}

void CVruSeqPlayer::SetSampleRate(float rate)
{
  if (rate > 0.0f) sampleRate_ = rate;  // also refuses NaN
}

int CVruSeqPlayer::TempoToMicroseconds(float bpm)
{
  if (!(bpm > 0.0f)) return 0;
  const double us = std::trunc(60000000.0 / static_cast<double>(bpm));
  if (!(us >= 1.0)) return 0;
  return us > 2147483647.0 ? 2147483647 : static_cast<int>(us);
}

void CVruSeqPlayer::Unload()
{
  VruFree(track_);
  track_ = nullptr;
  trackSize_ = 0;
  position_ = 0;
}

bool CVruSeqPlayer::LoadSmfFromResource(PlatResName type, PlatResName name)
{
  if (track_) {
    Stop();
    Unload();
  }
  const char* who = "CVruSeqPlayer::LoadSmfFromResource() - %s";
  VruResource res = VruLoadResource(type, name);
  if (!res) {
    VruTrace(who, "Failed to get resource.");
    return false;
  }
  const void* bytes = VruLockResource(res);
  if (!bytes) {
    VruTrace(who, "Failed to lock resource.");
    return false;
  }
  return Load(static_cast<const unsigned char*>(bytes), VruSizeofResource(res), who);
}

bool CVruSeqPlayer::LoadSmfFromMemory(const void* data, size_t size)
{
  if (track_) {
    Stop();
    Unload();
  }
  const char* who = "CVruSeqPlayer::LoadSmfFromMemory() - %s";
  if (!data) {
    VruTrace(who, "Bad arguments.");
    return false;
  }
  return Load(static_cast<const unsigned char*>(data), size, who);
}

bool CVruSeqPlayer::Load(const unsigned char* data, size_t size, const char* who)
{
  // The header and the first track's header must be there; identifiers,
  // format and track count are not checked (format-0 files are expected).
  if (size < static_cast<size_t>(kTrackDataOffset)) {
    VruTrace(who, "Data too short.");
    return false;
  }
  timebase_ = static_cast<int>(BigEndian16(data + 12));
  VruTrace("TimeBase = %d", timebase_);
  static_assert(kHeaderSize + 4 == 18, "track length follows the track identifier");
  uint32_t length = BigEndian32(data + kHeaderSize + 4);
  // A track cannot be longer than the data behind its header.
  const size_t available = size - kTrackDataOffset;
  if (length > available) length = static_cast<uint32_t>(available > 0x7fffffffu ? 0x7fffffffu : available);
  if (length > 0x7fffffffu) length = 0x7fffffffu;
  VruTrace("Track Size = %d\n", static_cast<int>(length));
  unsigned char* copy = static_cast<unsigned char*>(VruAlloc(length));
  if (!copy) {
    VruTrace(who, "Out of memory.");
    return false;
  }
  if (length) std::memcpy(copy, data + kTrackDataOffset, length);
  track_ = copy;
  trackSize_ = static_cast<int>(length);
  position_ = 0;
  runningStatus_ = 0;
  return true;
}

bool CVruSeqPlayer::ReadByte(unsigned char& b)
{
  if (!track_ || position_ >= trackSize_) return false;
  b = track_[position_++];
  return true;
}

bool CVruSeqPlayer::ReadVarLen(uint32_t& value)
{
  // Seven bits per byte, most significant first; at most four bytes are
  // meaningful, a longer run is read on but keeps only the low 28 bits.
  value = 0;
  unsigned char b = 0;
  do {
    if (!ReadByte(b)) return false;
    value = ((value << 7) | (b & 0x7fu)) & 0x0fffffffu;
  } while (b & 0x80u);
  return true;
}

void CVruSeqPlayer::Skip(uint32_t length)
{
  const uint32_t left = static_cast<uint32_t>(trackSize_ - position_);
  position_ += static_cast<int>(length < left ? length : left);
}

void CVruSeqPlayer::Send(const unsigned char* bytes, int length)
{
  if (listener_) listener_->OnVruSeqPlayerMidiEvent(bytes, length, 0);
}

void CVruSeqPlayer::Rewind()
{
  position_ = 0;
  runningStatus_ = 0;
  uint32_t firstDelta = 0;
  ReadVarLen(firstDelta);  // the first event is due at once, whatever its delta
  countdown_ = 0;
  remainder_ = 0;
  usPerQuarter_ = kDefaultUsPerQuarter;
}

void CVruSeqPlayer::Play()
{
  if (!track_) return;
  Rewind();
  playing = true;
}

void CVruSeqPlayer::Stop()
{
  playing = false;
  for (int channel = 0; channel < 16; ++channel) {
    const unsigned char allSoundOff[3] = {static_cast<unsigned char>(0xB0 + channel), 120, 0};
    Send(allSoundOff, 3);
  }
}

void CVruSeqPlayer::SetFixedTempo(float bpm)
{
  const int us = TempoToMicroseconds(bpm);
  if (!us) return;
  fixedTempo_ = bpm;
  if (tempoMode_ == 1) usPerQuarter_ = us;
}

void CVruSeqPlayer::SetTempoMode(int mode)
{
  if (mode != 0 && mode != 1) return;
  tempoMode_ = mode;
  const int us = TempoToMicroseconds(mode == 0 ? songTempo_ : fixedTempo_);
  if (us) usPerQuarter_ = us;
}

void CVruSeqPlayer::Process(int samples)
{
  if (!playing || samples <= 0) return;
  // Integer clock apart from the one division by the rate; 64-bit so that
  // any block length is safe (below 2,148 samples it matches 32-bit exactly).
  float us = static_cast<float>(static_cast<int64_t>(samples) * 1000000) / sampleRate_;
  if (!(us < kMaxMicrosecondsPerCall)) us = kMaxMicrosecondsPerCall;
  const int64_t microseconds = static_cast<int64_t>(us);
  const int64_t total = microseconds * timebase_ + remainder_;
  const int64_t ticks = total / usPerQuarter_;
  remainder_ = total % usPerQuarter_;
  if (ticks > 0) Advance(ticks);
}

void CVruSeqPlayer::EndOfTrack()
{
  if (loop)
    Rewind();
  else
    Stop();
}

void CVruSeqPlayer::Advance(int64_t ticks)
{
  if (!playing) return;
  countdown_ -= ticks;
  while (countdown_ < 0) {
    unsigned char b = 0;
    // A position at or past the end, or an event cut short by it, is the end of the track.
    if (!ReadByte(b)) return EndOfTrack();
    if (b == 0xF0 || b == 0xF7) {
      uint32_t length = 0;
      if (!ReadVarLen(length)) return EndOfTrack();
      Skip(length);  // system-exclusive data is never sent
    } else if (b == 0xFF) {
      unsigned char type = 0;
      uint32_t length = 0;
      if (!ReadByte(type) || !ReadVarLen(length)) return EndOfTrack();
      const uint32_t left = static_cast<uint32_t>(trackSize_ - position_);
      if (type == 0x51 && length >= 3 && left >= 3) {
        const unsigned char* p = track_ + position_;
        const int value = static_cast<int>((uint32_t{p[0]} << 16) | (uint32_t{p[1]} << 8) | p[2]);
        if (value > 0) {  // a tempo of 0 means nothing playable
          songTempo_ = 60000000.0f / static_cast<float>(value);
          if (tempoMode_ == 0) usPerQuarter_ = value;
        }
      }
      Skip(length);
    } else {
      unsigned char msg[3] = {b, 0, 0};
      int have = 1;
      if (b < 0x80) {
        msg[0] = runningStatus_;
        msg[1] = b;
        have = 2;
      } else {
        runningStatus_ = b;
      }
      const int length = (msg[0] >= 0xC0 && msg[0] <= 0xDF) ? 2 : 3;
      while (have < length)
        if (!ReadByte(msg[have++])) return EndOfTrack();
      // A data byte before any status byte has nothing to belong to.
      if (msg[0] >= 0x80) {
        Send(msg, length);
        if (!playing || !track_) return;  // the listener stopped or replaced the song
      }
    }
    if (position_ >= trackSize_) return EndOfTrack();
    uint32_t delta = 0;
    if (!ReadVarLen(delta)) return EndOfTrack();
    countdown_ += delta;
  }
}
