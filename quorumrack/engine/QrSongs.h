#pragma once
// The rack's built-in demonstration songs: Standard MIDI Files embedded as
// resources "MIDI" 1, 2, 3 ..., parsed once, their events handed out in time
// order, and advanced block by block by the audio chain.
#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// One event of a song. A short message carries status, data 1 and data 2 in
// the low three bytes of message (data 2 is 0 for one-byte messages) and no
// sysex pointer; a system-exclusive message carries its bytes (those after
// its length, in the song's own copy) and their count.
struct SongEvent {
  int64_t time = 0;  // 100-ns units since the start of the song
  uint32_t message = 0;
  uint32_t sysexLength = 0;
  const uint8_t* sysex = nullptr;

  bool IsSysEx() const { return sysex != nullptr; }
  uint8_t Status() const { return static_cast<uint8_t>(message); }
  uint8_t Data1() const { return static_cast<uint8_t>(message >> 8); }
  uint8_t Data2() const { return static_cast<uint8_t>(message >> 16); }
};

class MidiSong {
 public:
  static constexpr uint32_t kDefaultTempo = 500000;  // microseconds per quarter

  // Forgets the previous song and parses a copy of the bytes. Empty input is
  // no song (true). A file that is not a Standard MIDI File, or whose
  // division is 0, leaves no song (false). Tracks are cut at the file's end.
  bool ParseSmf(const uint8_t* bytes, size_t size);
  bool IsLoaded() const { return loaded_; }

  // Every track back to its start; song tempo 500,000; not ended.
  void Rewind();
  // Events due before limit, at most maximum, merged over the tracks in time
  // order (the lower track first at equal times). -1 once the song has ended
  // (and at once without a song).
  int GetEvents(int64_t limit, SongEvent* events, int maximum);

  // Non-zero: replaces the song's own tempo (microseconds per quarter).
  void SetFixedTempo(uint32_t microsecondsPerQuarter) { fixedTempo_ = microsecondsPerQuarter; }
  uint32_t FixedTempo() const { return fixedTempo_; }
  uint32_t SongTempo() const { return songTempo_; }
  int Format() const { return format_; }
  int Division() const { return division_; }
  int TrackCount() const { return static_cast<int>(tracks_.size()); }
  bool HasEnded() const { return ended_; }

  // The text of the first sequence or track name in the first track.
  std::string FindName() const;

 private:
  struct Track {
    size_t start = 0, end = 0, pos = 0;
    uint8_t runningStatus = 0;
    int64_t time = 0;
  };
  bool ReadVlq(const Track& t, size_t& pos, uint32_t& value) const;
  int64_t EventTime(const Track& t, uint32_t delta) const;

  std::vector<uint8_t> bytes_;
  std::vector<Track> tracks_;
  int format_ = 0;
  int division_ = 0;
  uint32_t songTempo_ = kDefaultTempo;
  uint32_t fixedTempo_ = 0;
  bool loaded_ = false;
  bool ended_ = false;
};

// Where a playing song's events go, on the audio thread.
class SongEventSink {
 public:
  // A short message; channel messages come without their channel (the rack
  // plays songs on its common channel), system messages unchanged.
  virtual void OnSongMidi(int frame, uint8_t status, uint8_t data1, uint8_t data2) = 0;
  virtual void OnSongSysEx(int frame, const uint8_t* data, uint32_t size) = 0;
  // The song ended and was rewound: all notes and sound off, controllers reset.
  virtual void OnSongEnd() = 0;

 protected:
  ~SongEventSink() = default;
};

class SongLibrary {
 public:
  // The songs of the library's resources "MIDI" 1, 2, ... up to the first
  // number missing.
  SongLibrary();
  // Songs from the given files (tests, tools).
  explicit SongLibrary(const std::vector<std::pair<const uint8_t*, size_t>>& files);

  int Count() const { return static_cast<int>(songs_.size()); }
  const std::vector<std::string>& Names() const { return names_; }
  int Current() const { return current_; }
  bool IsPlaying() const { return playing_; }
  int64_t Position() const { return position_; }
  MidiSong* CurrentSong() { return songs_.empty() ? nullptr : &songs_[current_]; }

  // A changed flag is stored, the position goes to 0 and the song is
  // rewound; true then (the caller sends all notes off and resets the
  // controllers).
  bool SetPlaying(bool on);
  // An index past the last song selects the last. True when the current
  // song changed (rewound, position 0; the caller silences as above).
  bool SetSong(int index);
  // The engine's tempo as microseconds per quarter; 0 or less lets the songs
  // keep their own tempo.
  void SetFixedTempo(int64_t microsecondsPerQuarter);

  // One block of the audio chain: hands the events due within frames to the
  // sink, rewinds an ended song (it starts again with the next block). A
  // song that ends without having given a single event since it was rewound
  // stops playing instead of being restarted every block; true then.
  // Allocates nothing.
  bool Advance(int frames, double sampleRate, SongEventSink& sink);

 private:
  void Add(const uint8_t* data, size_t size);
  void Restart();

  std::vector<MidiSong> songs_;
  std::vector<std::string> names_;
  int current_ = 0;
  bool playing_ = false;
  int64_t position_ = 0;
  int64_t eventsSinceRewind_ = 0;
  uint32_t fixedTempo_ = 0;
};
