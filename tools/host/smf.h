#pragma once
// Standard MIDI File reader for the offline host: formats 0 and 1, every
// track merged into one time-ordered list, the tempo map kept so that ticks
// can be turned into exact sample frames. The reader checks every length
// against the bytes it was given and never reads past them.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// One channel message of the file (meta and system-exclusive events are
// consumed by the reader and not listed here).
struct SmfEvent {
  uint64_t tick = 0;
  uint16_t track = 0;
  uint8_t size = 0;  // 2 or 3 bytes
  uint8_t data[3] = {0, 0, 0};
};

struct SmfTempo {
  uint64_t tick = 0;
  uint32_t usPerQuarter = 500000;
};

struct SmfTimeSig {
  uint64_t tick = 0;
  int numerator = 4;
  int denominator = 4;
};

struct SmfSong {
  int format = 0;
  int numTracks = 0;
  // Metrical time: ticks per quarter note (> 0). SMPTE time: 0, and the two
  // SMPTE fields below are set instead.
  int ticksPerQuarter = 0;
  int smpteFps = 0;  // 24, 25, 29 (29.97 drop-frame) or 30
  int ticksPerSmpteFrame = 0;
  std::vector<SmfEvent> events;    // merged over tracks, by tick then track
  std::vector<SmfTempo> tempos;    // by tick; a change at tick 0 replaces the default
  std::vector<SmfTimeSig> timeSigs;
  uint64_t endTick = 0;  // the latest tick of any event, end-of-track included
};

// Parses a whole file image. On failure returns false with a readable reason.
bool SmfParse(const uint8_t* data, size_t size, SmfSong* song, std::string* error);
bool SmfLoadFile(const std::string& path, SmfSong* song, std::string* error);

// Ticks to sample frames through the tempo map, in exact integer arithmetic:
// the frame of a tick is the frame its moment falls into (rounded down), so
// an event never drifts by accumulated rounding however long the song is.
class SmfTimeMap {
 public:
  SmfTimeMap(const SmfSong& song, uint32_t sampleRate);

  int64_t FrameOf(uint64_t tick) const;
  double SecondsOf(uint64_t tick) const;
  // Tempo in beats per minute at a tick (120 for SMPTE-timed files).
  double BpmAt(uint64_t tick) const;

 private:
  struct Segment {
    uint64_t tick;
    uint32_t usPerQuarter;
    unsigned __int128 scaledStart;  // time at 'tick', in microseconds * ticksPerQuarter
  };
  uint32_t rate_;
  bool smpte_ = false;
  // SMPTE: seconds per tick = secNum / secDen.
  uint64_t secNum_ = 0, secDen_ = 1;
  uint32_t ticksPerQuarter_ = 480;
  std::vector<Segment> segments_;

  unsigned __int128 Scaled(uint64_t tick, const Segment** seg) const;
};
