#pragma once
// Plays the first track of a standard MIDI file. There is no timer: the owner
// advances the player by the samples it has just rendered and every due
// channel message goes to one listener.
//
// The player takes no lock. Its owner must serialise loading, Play and Stop
// with Process, which reads the track that loading frees (for instance one
// lock around all four that the listener callback does not take again).
#include <cstddef>
#include <cstdint>

#include "platform/resources.h"

class CVruSeqPlayerListener {
 public:
  virtual ~CVruSeqPlayerListener() = default;
  // bytes: status and one or two data bytes (length 2 or 3); three bytes are
  // always readable, the third is 0 for a two-byte message. delta is always 0.
  virtual void OnVruSeqPlayerMidiEvent(const unsigned char* bytes, int length, int delta) = 0;
};

class CVruSeqPlayer {
 public:
  CVruSeqPlayer() = default;
  virtual ~CVruSeqPlayer();
  CVruSeqPlayer(const CVruSeqPlayer&) = delete;
  CVruSeqPlayer& operator=(const CVruSeqPlayer&) = delete;

  // Rates of 0 or below are ignored.
  void SetSampleRate(float rate);
  void SetListener(CVruSeqPlayerListener* listener) { listener_ = listener; }

  // Load a song (stopping and dropping the current one first); they do not start it.
  bool LoadSmfFromResource(PlatResName type, PlatResName name);
  bool LoadSmfFromMemory(const void* data, size_t size);
  bool IsLoaded() const { return track_ != nullptr; }

  void Play();
  // Stops and sends All Sound Off (controller 120) on all 16 channels.
  void Stop();
  // Tempos of 0 or below are ignored.
  void SetFixedTempo(float bpm);
  // 0: the song's tempo events rule; 1: the fixed tempo. Other modes are ignored.
  void SetTempoMode(int mode);
  void Process(int samples);

  // State the owners read (and, for loop, set).
  bool playing = false;
  bool loop = false;

  float GetSampleRate() const { return sampleRate_; }
  int GetTimebase() const { return timebase_; }
  float GetSongTempo() const { return songTempo_; }
  float GetFixedTempo() const { return fixedTempo_; }
  int GetTempoMode() const { return tempoMode_; }
  int GetMicrosecondsPerQuarter() const { return usPerQuarter_; }
  int GetTrackSize() const { return trackSize_; }

 private:
  bool Load(const unsigned char* data, size_t size, const char* who);
  void Unload();
  void Rewind();  // start of the track, as Play and every loop restart do
  void Advance(int64_t ticks);
  void EndOfTrack();
  bool ReadByte(unsigned char& b);
  bool ReadVarLen(uint32_t& value);
  void Skip(uint32_t length);
  void Send(const unsigned char* bytes, int length);
  // 60,000,000 / bpm truncated, or 0 when that is no usable tempo.
  static int TempoToMicroseconds(float bpm);

  float sampleRate_ = 44100.0f;
  int timebase_ = 480;
  float fixedTempo_ = 120.0f;
  float songTempo_ = 120.0f;
  int tempoMode_ = 0;
  unsigned char* track_ = nullptr;  // own heap copy of the first track
  int position_ = 0;
  int trackSize_ = 0;
  unsigned char runningStatus_ = 0;
  int usPerQuarter_ = 500000;
  int64_t countdown_ = 0;  // ticks until the next event; negative when overdue
  int64_t remainder_ = 0;  // carried remainder of the tick division
  CVruSeqPlayerListener* listener_ = nullptr;
};
