// The song reader: any file parses or is refused, and its events come out
// in time order without reading past the data.
#include <cstdlib>
#include <vector>

#include "quorumrack/engine/QrSongs.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  MidiSong song;
  if (!song.ParseSmf(data, size)) return 0;
  song.FindName();
  for (uint32_t tempo : {0u, 500000u}) {
    song.Rewind();
    song.SetFixedTempo(tempo);
    SongEvent events[16];
    int64_t last = 0;
    for (int calls = 0; calls < 100000; ++calls) {
      const int n = song.GetEvents(INT64_MAX, events, 16);
      if (n < 0) break;
      for (int i = 0; i < n; ++i) {
        if (events[i].time < last) std::abort();
        last = events[i].time;
      }
    }
  }
  // Block by block, as the audio chain plays it.
  SongLibrary lib({{data, size}});
  struct Sink final : SongEventSink {
    void OnSongMidi(int frame, uint8_t, uint8_t, uint8_t) override { if (frame < 0 || frame >= 256) std::abort(); }
    void OnSongSysEx(int frame, const uint8_t*, uint32_t) override { if (frame < 0 || frame >= 256) std::abort(); }
    void OnSongEnd() override { ++ends; }
    int ends = 0;
  } sink;
  lib.SetPlaying(true);
  for (int i = 0; i < 64 && sink.ends < 2; ++i) lib.Advance(256, 44100.0, sink);
  return 0;
}
