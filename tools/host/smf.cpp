#include "tools/host/smf.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>

#include "tools/host/files.h"

namespace {

// A bounded reader over [pos, end): every read is checked first.
struct Cursor {
  const uint8_t* data;
  size_t pos;
  size_t end;

  size_t Left() const { return end - pos; }
  bool Byte(uint8_t* b)
  {
    if (pos >= end) return false;
    *b = data[pos++];
    return true;
  }
  bool Peek(uint8_t* b) const
  {
    if (pos >= end) return false;
    *b = data[pos];
    return true;
  }
  bool Skip(size_t n)
  {
    if (n > Left()) return false;
    pos += n;
    return true;
  }
  // Variable-length quantity: at most four bytes, 28 bits.
  bool VarLen(uint32_t* v)
  {
    uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
      uint8_t b;
      if (!Byte(&b)) return false;
      value = (value << 7) | (b & 0x7Fu);
      if (!(b & 0x80)) {
        *v = value;
        return true;
      }
    }
    return false;
  }
};

uint32_t Be32(const uint8_t* p)
{
  return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}
uint16_t Be16(const uint8_t* p) { return static_cast<uint16_t>((p[0] << 8) | p[1]); }

std::string Fmt(const char* fmt, long long a = 0, long long b = 0, long long c = 0)
{
  char buf[200];
  std::snprintf(buf, sizeof buf, fmt, a, b, c);
  return buf;
}

bool Fail(std::string* error, const std::string& text)
{
  if (error) *error = text;
  return false;
}

struct TempoAt {
  uint64_t tick;
  uint32_t us;
  uint32_t order;
};

bool ParseTrack(const uint8_t* data, size_t begin, size_t end, int track, SmfSong* song,
                std::vector<TempoAt>* tempos, uint32_t* order, std::string* error)
{
  Cursor c{data, begin, end};
  uint64_t tick = 0;
  uint8_t running = 0;
  const std::string where = Fmt("track %lld", track + 1);
  while (c.Left() > 0) {
    const size_t eventAt = c.pos;
    uint32_t delta;
    if (!c.VarLen(&delta))
      return Fail(error, where + Fmt(": bad or truncated delta time at byte %lld", static_cast<long long>(eventAt)));
    tick += delta;
    uint8_t status;
    if (!c.Peek(&status)) return Fail(error, where + ": event missing after a delta time (truncated track)");
    if (status & 0x80) {
      c.pos++;
    } else {
      if (!running)
        return Fail(error, where + Fmt(": data byte without a status (running status not set) at byte %lld",
                                       static_cast<long long>(c.pos)));
      status = running;
    }
    if (status == 0xFF) {
      running = 0;  // meta events cancel running status
      uint8_t type;
      uint32_t len;
      if (!c.Byte(&type) || !c.VarLen(&len)) return Fail(error, where + ": truncated meta event");
      if (len > c.Left())
        return Fail(error, where + Fmt(": meta event claims %lld bytes, only %lld left", len,
                                       static_cast<long long>(c.Left())));
      const uint8_t* p = data + c.pos;
      if (type == 0x51 && len >= 3) {
        const uint32_t us = (uint32_t(p[0]) << 16) | (uint32_t(p[1]) << 8) | p[2];
        if (us > 0) tempos->push_back({tick, us, (*order)++});
      } else if (type == 0x58 && len >= 2) {
        const int den = p[1] < 8 ? (1 << p[1]) : 0;
        if (p[0] > 0 && den > 0) song->timeSigs.push_back({tick, p[0], den});
      }
      c.pos += len;
      song->endTick = std::max(song->endTick, tick);
      if (type == 0x2F) return true;  // end of track: anything after it is ignored
      continue;
    }
    if (status == 0xF0 || status == 0xF7) {
      running = 0;
      uint32_t len;
      if (!c.VarLen(&len)) return Fail(error, where + ": truncated system-exclusive length");
      if (!c.Skip(len))
        return Fail(error, where + Fmt(": system-exclusive event claims %lld bytes, only %lld left", len,
                                       static_cast<long long>(c.Left())));
      song->endTick = std::max(song->endTick, tick);
      continue;
    }
    if (status >= 0xF0)
      return Fail(error, where + Fmt(": status byte 0x%02llx is not allowed in a MIDI file", status));
    running = status;
    const int need = ((status & 0xF0) == 0xC0 || (status & 0xF0) == 0xD0) ? 1 : 2;
    SmfEvent ev;
    ev.tick = tick;
    ev.track = static_cast<uint16_t>(track);
    ev.size = static_cast<uint8_t>(need + 1);
    ev.data[0] = status;
    for (int i = 0; i < need; ++i) {
      uint8_t b;
      if (!c.Byte(&b)) return Fail(error, where + ": channel message cut off by the end of the track");
      if (b & 0x80)
        return Fail(error, where + Fmt(": data byte 0x%02llx of a channel message has its top bit set", b));
      ev.data[1 + i] = b;
    }
    song->events.push_back(ev);
    song->endTick = std::max(song->endTick, tick);
  }
  return true;  // a track without end-of-track is accepted as it stands
}

}  // namespace

bool SmfParse(const uint8_t* data, size_t size, SmfSong* song, std::string* error)
{
  *song = SmfSong{};
  if (!data || size < 14 || data[0] != 'M' || data[1] != 'T' || data[2] != 'h' || data[3] != 'd')
    return Fail(error, "not a Standard MIDI File (no MThd header)");
  const uint32_t headerLen = Be32(data + 4);
  if (headerLen < 6) return Fail(error, Fmt("MIDI header is too short (%lld bytes)", headerLen));
  if (headerLen > size - 8) return Fail(error, "MIDI header runs past the end of the file");
  song->format = Be16(data + 8);
  song->numTracks = Be16(data + 10);
  const uint16_t division = Be16(data + 12);
  if (song->format > 1)
    return Fail(error, Fmt("MIDI file format %lld is not supported (only 0 and 1)", song->format));
  if (song->numTracks == 0) return Fail(error, "MIDI file has no tracks");
  if (division & 0x8000) {
    const int fps = -static_cast<int8_t>(division >> 8);
    const int tpf = division & 0xFF;
    if ((fps != 24 && fps != 25 && fps != 29 && fps != 30) || tpf == 0)
      return Fail(error, "MIDI file has a bad SMPTE time division");
    song->smpteFps = fps;
    song->ticksPerSmpteFrame = tpf;
  } else {
    if (division == 0) return Fail(error, "MIDI file has a time division of 0");
    song->ticksPerQuarter = division;
  }

  std::vector<TempoAt> tempos;
  uint32_t order = 0;
  size_t pos = 8 + size_t(headerLen);
  int found = 0;
  while (found < song->numTracks) {
    if (size - pos < 8)
      return Fail(error, Fmt("MIDI file is truncated: %lld of %lld tracks present", found, song->numTracks));
    const uint8_t* h = data + pos;
    const uint32_t len = Be32(h + 4);
    const bool isTrack = h[0] == 'M' && h[1] == 'T' && h[2] == 'r' && h[3] == 'k';
    if (len > size - pos - 8) {
      if (isTrack)
        return Fail(error, Fmt("track %lld claims %lld bytes but only %lld are left in the file", found + 1, len,
                               static_cast<long long>(size - pos - 8)));
      return Fail(error, "MIDI file is truncated inside an unknown chunk");
    }
    if (isTrack) {
      if (!ParseTrack(data, pos + 8, pos + 8 + len, found, song, &tempos, &order, error)) return false;
      ++found;
    }
    pos += 8 + size_t(len);
  }

  std::stable_sort(song->events.begin(), song->events.end(), [](const SmfEvent& a, const SmfEvent& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.track < b.track;
  });
  std::sort(tempos.begin(), tempos.end(), [](const TempoAt& a, const TempoAt& b) {
    return a.tick != b.tick ? a.tick < b.tick : a.order < b.order;
  });
  // Several changes at one tick: the last one read holds.
  for (const TempoAt& t : tempos) {
    if (!song->tempos.empty() && song->tempos.back().tick == t.tick)
      song->tempos.back().usPerQuarter = t.us;
    else
      song->tempos.push_back({t.tick, t.us});
  }
  std::stable_sort(song->timeSigs.begin(), song->timeSigs.end(),
                   [](const SmfTimeSig& a, const SmfTimeSig& b) { return a.tick < b.tick; });
  return true;
}

bool SmfLoadFile(const std::string& path, SmfSong* song, std::string* error)
{
  if (!HostCheckInputFile(path, "MIDI file", error)) return false;
  std::ifstream in(path, std::ios::binary);
  if (!in) return Fail(error, "cannot open MIDI file '" + path + "'");
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  if (in.bad()) return Fail(error, "cannot read MIDI file '" + path + "'");
  std::string why;
  if (!SmfParse(bytes.data(), bytes.size(), song, &why)) return Fail(error, path + ": " + why);
  return true;
}

SmfTimeMap::SmfTimeMap(const SmfSong& song, uint32_t sampleRate) : rate_(sampleRate)
{
  if (song.ticksPerQuarter == 0 && song.smpteFps != 0) {
    smpte_ = true;
    // 29 stands for 29.97 frames per second: 30000/1001.
    if (song.smpteFps == 29) {
      secNum_ = 1001;
      secDen_ = uint64_t(30000) * song.ticksPerSmpteFrame;
    } else {
      secNum_ = 1;
      secDen_ = uint64_t(song.smpteFps) * song.ticksPerSmpteFrame;
    }
    return;
  }
  ticksPerQuarter_ = song.ticksPerQuarter > 0 ? static_cast<uint32_t>(song.ticksPerQuarter) : 480;
  segments_.push_back({0, 500000, 0});
  for (const SmfTempo& t : song.tempos) {
    Segment& last = segments_.back();
    if (t.tick == last.tick) {
      last.usPerQuarter = t.usPerQuarter;
      continue;
    }
    const unsigned __int128 start =
        last.scaledStart + static_cast<unsigned __int128>(t.tick - last.tick) * last.usPerQuarter;
    segments_.push_back({t.tick, t.usPerQuarter, start});
  }
}

unsigned __int128 SmfTimeMap::Scaled(uint64_t tick, const Segment** seg) const
{
  auto it = std::upper_bound(segments_.begin(), segments_.end(), tick,
                             [](uint64_t t, const Segment& s) { return t < s.tick; });
  const Segment& s = *(it - 1);
  if (seg) *seg = &s;
  return s.scaledStart + static_cast<unsigned __int128>(tick - s.tick) * s.usPerQuarter;
}

int64_t SmfTimeMap::FrameOf(uint64_t tick) const
{
  if (smpte_) {
    const unsigned __int128 n = static_cast<unsigned __int128>(tick) * secNum_ * rate_;
    return static_cast<int64_t>(n / secDen_);
  }
  const unsigned __int128 scaled = Scaled(tick, nullptr);
  return static_cast<int64_t>(scaled * rate_ / (static_cast<unsigned __int128>(ticksPerQuarter_) * 1000000u));
}

double SmfTimeMap::SecondsOf(uint64_t tick) const
{
  if (smpte_) return static_cast<double>(tick) * static_cast<double>(secNum_) / static_cast<double>(secDen_);
  return static_cast<double>(Scaled(tick, nullptr)) / (static_cast<double>(ticksPerQuarter_) * 1e6);
}

double SmfTimeMap::BpmAt(uint64_t tick) const
{
  if (smpte_) return 120.0;
  const Segment* s = nullptr;
  Scaled(tick, &s);
  return 60e6 / static_cast<double>(s->usPerQuarter);
}
