#include "quorumrack/engine/QrSongs.h"

#include <cstring>
#include <limits>

#include "platform/resources.h"

namespace {

uint32_t GetBE32(const uint8_t* p)
{
  return (static_cast<uint32_t>(p[0]) << 24) | (static_cast<uint32_t>(p[1]) << 16) |
         (static_cast<uint32_t>(p[2]) << 8) | static_cast<uint32_t>(p[3]);
}

uint16_t GetBE16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

constexpr int kMaxVlqBytes = 5;
constexpr int kEventsPerCall = 16;

}  // namespace

bool MidiSong::ParseSmf(const uint8_t* bytes, size_t size)
{
  bytes_.clear();
  tracks_.clear();
  loaded_ = false;
  ended_ = false;
  format_ = division_ = 0;
  if (!bytes || size == 0) return true;
  bytes_.assign(bytes, bytes + size);
  const uint8_t* b = bytes_.data();
  if (size < 14 || std::memcmp(b, "MThd", 4) != 0 || GetBE32(b + 4) != 6) {
    bytes_.clear();
    return false;
  }
  format_ = GetBE16(b + 8);
  const int count = GetBE16(b + 10);
  division_ = GetBE16(b + 12);
  // Every delta time is divided by the division.
  if (division_ == 0) {
    bytes_.clear();
    return false;
  }
  size_t pos = 14;
  tracks_.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) {
    if (size - pos < 8 || std::memcmp(b + pos, "MTrk", 4) != 0) {
      bytes_.clear();
      tracks_.clear();
      return false;
    }
    const uint64_t length = GetBE32(b + pos + 4);
    Track t;
    t.start = pos + 8;
    // A track that claims more than the file holds ends with the file.
    t.end = length < size - t.start ? t.start + static_cast<size_t>(length) : size;
    tracks_.push_back(t);
    pos = t.end;
  }
  loaded_ = true;
  Rewind();
  return true;
}

void MidiSong::Rewind()
{
  if (!loaded_) return;
  for (Track& t : tracks_) {
    t.pos = t.start;
    t.runningStatus = 0;
    t.time = 0;
  }
  songTempo_ = kDefaultTempo;
  ended_ = false;
}

bool MidiSong::ReadVlq(const Track& t, size_t& pos, uint32_t& value) const
{
  value = 0;
  for (int i = 0; i < kMaxVlqBytes; ++i) {
    if (pos >= t.end) return false;
    const uint8_t c = bytes_[pos++];
    value = (value << 7) | (c & 0x7F);
    if (!(c & 0x80)) return true;
  }
  return false;
}

int64_t MidiSong::EventTime(const Track& t, uint32_t delta) const
{
  const uint32_t tempo = fixedTempo_ ? fixedTempo_ : songTempo_;
  const unsigned __int128 d = static_cast<unsigned __int128>(delta) * tempo * 10 / static_cast<uint32_t>(division_);
  const auto max = static_cast<unsigned __int128>(std::numeric_limits<int64_t>::max());
  const auto sum = static_cast<unsigned __int128>(t.time) + d;
  return sum > max ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(sum);
}

int MidiSong::GetEvents(int64_t limit, SongEvent* events, int maximum)
{
  if (!loaded_ || ended_) return -1;
  if (maximum <= 0) return 0;
  int handed = 0;
  for (;;) {
    int chosen = -1;
    int64_t chosenTime = 0;
    size_t chosenPos = 0;
    bool anyLeft = false;
    for (size_t i = 0; i < tracks_.size(); ++i) {
      Track& t = tracks_[i];
      if (t.pos >= t.end) continue;
      size_t p = t.pos;
      uint32_t delta;
      if (!ReadVlq(t, p, delta)) {
        t.pos = t.end;  // the track's data ends inside a delta time
        continue;
      }
      anyLeft = true;
      const int64_t when = EventTime(t, delta);
      if (when < limit && (chosen < 0 || when < chosenTime)) {
        chosen = static_cast<int>(i);
        chosenTime = when;
        chosenPos = p;
      }
    }
    if (!anyLeft) ended_ = true;
    if (chosen < 0) break;

    Track& t = tracks_[static_cast<size_t>(chosen)];
    t.pos = chosenPos;
    t.time = chosenTime;
    uint8_t status = t.runningStatus;
    if (t.pos < t.end && (bytes_[t.pos] & 0x80)) status = bytes_[t.pos++];
    if (status >= 0x80 && status <= 0xEF) t.runningStatus = status;

    if ((status >= 0x80 && status <= 0xBF) || (status >= 0xE0 && status <= 0xEF)) {
      if (t.end - t.pos < 2) {
        t.pos = t.end;
        continue;
      }
      SongEvent& e = events[handed++];
      e = SongEvent{};
      e.time = t.time;
      e.message = status | (static_cast<uint32_t>(bytes_[t.pos]) << 8) | (static_cast<uint32_t>(bytes_[t.pos + 1]) << 16);
      t.pos += 2;
    } else if (status >= 0xC0 && status <= 0xDF) {
      if (t.end - t.pos < 1) {
        t.pos = t.end;
        continue;
      }
      SongEvent& e = events[handed++];
      e = SongEvent{};
      e.time = t.time;
      e.message = status | (static_cast<uint32_t>(bytes_[t.pos]) << 8);
      t.pos += 1;
    } else if (status == 0xF0 || status == 0xF7) {
      uint32_t length;
      if (!ReadVlq(t, t.pos, length) || length > t.end - t.pos) {
        t.pos = t.end;  // a message running past its track ends the track
        continue;
      }
      SongEvent& e = events[handed++];
      e = SongEvent{};
      e.time = t.time;
      e.sysexLength = length;
      e.sysex = bytes_.data() + t.pos;
      t.pos += length;
    } else if (status == 0xFF) {
      uint32_t length;
      if (t.pos >= t.end) {
        t.pos = t.end;
        continue;
      }
      const uint8_t type = bytes_[t.pos++];
      if (!ReadVlq(t, t.pos, length) || length > t.end - t.pos) {
        t.pos = t.end;
        continue;
      }
      if (type == 0x51 && length >= 3)
        songTempo_ = (static_cast<uint32_t>(bytes_[t.pos]) << 16) | (static_cast<uint32_t>(bytes_[t.pos + 1]) << 8) |
                     bytes_[t.pos + 2];
      if (type == 0x2F)
        t.pos = t.end;
      else
        t.pos += length;
    } else {
      t.pos = t.end;  // not a status this reader knows
    }
    if (handed >= maximum) break;
  }
  return handed;
}

std::string MidiSong::FindName() const
{
  if (!loaded_ || tracks_.empty()) return {};
  Track t = tracks_[0];
  t.pos = t.start;
  uint8_t running = 0;
  while (t.pos < t.end) {
    uint32_t delta;
    if (!ReadVlq(t, t.pos, delta)) break;
    uint8_t status = running;
    if (t.pos < t.end && (bytes_[t.pos] & 0x80)) status = bytes_[t.pos++];
    if (status >= 0x80 && status <= 0xEF) running = status;
    if ((status >= 0x80 && status <= 0xBF) || (status >= 0xE0 && status <= 0xEF)) {
      t.pos += 2;
    } else if (status >= 0xC0 && status <= 0xDF) {
      t.pos += 1;
    } else if (status == 0xF0 || status == 0xF7) {
      uint32_t length;
      if (!ReadVlq(t, t.pos, length) || length > t.end - t.pos) break;
      t.pos += length;
    } else if (status == 0xFF) {
      if (t.pos >= t.end) break;
      const uint8_t type = bytes_[t.pos++];
      uint32_t length;
      if (!ReadVlq(t, t.pos, length) || length > t.end - t.pos) break;
      if (type == 0x03) return std::string(reinterpret_cast<const char*>(bytes_.data() + t.pos), length);
      if (type == 0x2F) break;
      t.pos += length;
    } else {
      break;
    }
  }
  return {};
}

SongLibrary::SongLibrary()
{
  for (uint32_t id = 1;; ++id) {
    const PlatResource* r = PlatFindResource(PlatResName::Text("MIDI"), PlatResName::Id(id));
    if (!r) break;
    Add(r->data, r->size);
  }
}

SongLibrary::SongLibrary(const std::vector<std::pair<const uint8_t*, size_t>>& files)
{
  for (const auto& f : files) Add(f.first, f.second);
}

void SongLibrary::Add(const uint8_t* data, size_t size)
{
  songs_.emplace_back();
  songs_.back().ParseSmf(data, size);
  names_.push_back(songs_.back().FindName());
}

void SongLibrary::Restart()
{
  position_ = 0;
  eventsSinceRewind_ = 0;
  if (MidiSong* s = CurrentSong()) s->Rewind();
}

bool SongLibrary::SetPlaying(bool on)
{
  if (playing_ == on) return false;
  playing_ = on;
  Restart();
  return true;
}

bool SongLibrary::SetSong(int index)
{
  if (songs_.empty()) return false;
  if (index >= Count()) index = Count() - 1;
  if (index < 0) index = 0;
  if (index == current_) return false;
  current_ = index;
  songs_[current_].SetFixedTempo(fixedTempo_);
  Restart();
  return true;
}

void SongLibrary::SetFixedTempo(int64_t microsecondsPerQuarter)
{
  fixedTempo_ = microsecondsPerQuarter > 0 && microsecondsPerQuarter <= 0xFFFFFFFFll
                    ? static_cast<uint32_t>(microsecondsPerQuarter)
                    : 0;
  for (MidiSong& s : songs_) s.SetFixedTempo(fixedTempo_);
}

bool SongLibrary::Advance(int frames, double sampleRate, SongEventSink& sink)
{
  MidiSong* song = CurrentSong();
  if (!playing_ || frames <= 0) return false;
  // A rate below 1 Hz would divide by zero; such a host gets the usual rate.
  const double hz = sampleRate >= 1.0 ? sampleRate : 44100.0;
  const auto rate = static_cast<int64_t>(hz);
  const double framesPerTick = hz * 0.0000001;
  const int64_t start = position_;
  position_ += static_cast<int64_t>(frames) * 10000000 / rate;
  SongEvent events[kEventsPerCall];
  for (;;) {
    const int n = song ? song->GetEvents(position_, events, kEventsPerCall) : -1;
    if (n < 0) {
      const bool gaveNothing = eventsSinceRewind_ == 0;
      Restart();
      sink.OnSongEnd();
      if (gaveNothing) {
        playing_ = false;
        return true;
      }
      return false;
    }
    for (int i = 0; i < n; ++i) {
      const SongEvent& e = events[i];
      int frame = static_cast<int>(static_cast<double>(e.time - start) * framesPerTick);
      if (frame < 0) frame = 0;
      if (frame >= frames) frame = frames - 1;
      if (e.IsSysEx()) {
        sink.OnSongSysEx(frame, e.sysex, e.sysexLength);
      } else {
        const uint8_t status = e.Status() < 0xF0 ? e.Status() & 0xF0 : e.Status();
        sink.OnSongMidi(frame, status, e.Data1(), e.Data2());
      }
    }
    eventsSinceRewind_ += n;
    if (n == 0) return false;
  }
}
