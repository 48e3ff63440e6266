// The built-in songs: parsing Standard MIDI Files, handing out their events
// in time order, and playing them block by block.
#include <map>

#include "quorumrack/engine/QrSongs.h"
#include "tests/quorumrack_engine/QrDataTestUtil.h"

namespace {

// A file from tracks given as raw event bytes (delta times included).
Bytes Smf(const std::vector<Bytes>& tracks, int division = 480, int format = 1)
{
  Bytes f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, static_cast<uint8_t>(format), 0, static_cast<uint8_t>(tracks.size()),
             static_cast<uint8_t>(division >> 8), static_cast<uint8_t>(division)};
  for (const Bytes& t : tracks) {
    const Bytes head = {'M', 'T', 'r', 'k', 0, 0, static_cast<uint8_t>(t.size() >> 8), static_cast<uint8_t>(t.size())};
    f.insert(f.end(), head.begin(), head.end());
    f.insert(f.end(), t.begin(), t.end());
  }
  return f;
}

std::vector<SongEvent> All(MidiSong& s, int64_t limit = INT64_MAX)
{
  std::vector<SongEvent> out;
  SongEvent buf[3];
  for (int n; (n = s.GetEvents(limit, buf, 3)) > 0;) out.insert(out.end(), buf, buf + n);
  return out;
}

class Recorder final : public SongEventSink {
 public:
  void OnSongMidi(int frame, uint8_t status, uint8_t d1, uint8_t d2) override
  {
    midi.push_back({frame, status, d1, d2});
  }
  void OnSongSysEx(int frame, const uint8_t* data, uint32_t size) override
  {
    sysex.push_back({frame, Bytes(data, data + size)});
  }
  void OnSongEnd() override { ++ends; }
  struct Midi {
    int frame;
    uint8_t status, d1, d2;
  };
  std::vector<Midi> midi;
  std::vector<std::pair<int, Bytes>> sysex;
  int ends = 0;
};

TEST(QrDataSong, EqualTimesGoLowerTrackFirstAndTheEndComesAfter)
{
  const Bytes f = Smf({{0x00, 0x91, 60, 100, 0x60, 0x81, 60, 0, 0x00, 0xFF, 0x2F, 0x00},
                       {0x00, 0x92, 64, 90, 0x30, 0x92, 67, 90, 0x00, 0xFF, 0x2F, 0x00}});
  MidiSong s;
  ASSERT_TRUE(s.ParseSmf(f.data(), f.size()));
  s.SetFixedTempo(500000);
  SongEvent e[8];
  ASSERT_EQ(s.GetEvents(INT64_MAX, e, 8), 4);
  EXPECT_EQ(e[0].Status(), 0x91);
  EXPECT_EQ(e[1].Status(), 0x92);
  EXPECT_EQ(e[1].Data1(), 64);
  EXPECT_EQ(e[2].Data1(), 67);  // 48 ticks
  EXPECT_EQ(e[3].Status(), 0x81);  // 96 ticks
  EXPECT_EQ(e[2].time, 48 * 500000ll * 10 / 480);
  EXPECT_EQ(s.GetEvents(INT64_MAX, e, 8), -1);
  s.Rewind();
  EXPECT_EQ(s.GetEvents(0, e, 8), 0);   // nothing is due before time 0
  EXPECT_EQ(s.GetEvents(1, e, 8), 2);
  EXPECT_EQ(s.GetEvents(1, e, 0), 0);
}

TEST(QrDataSong, TimingFromTheFixedOrTheSongTempo)
{
  // A tempo change to 250,000 at tick 0, a note at 480 ticks.
  const Bytes f = Smf({{0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90, 0x83, 0x60, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00}});
  MidiSong s;
  ASSERT_TRUE(s.ParseSmf(f.data(), f.size()));
  s.SetFixedTempo(500000);
  std::vector<SongEvent> e = All(s);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].time, 5000000);  // half a second, whatever the file's tempo
  s.Rewind();
  s.SetFixedTempo(0);
  e = All(s);
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0].time, 2500000);
  EXPECT_EQ(s.SongTempo(), 250000u);
  s.Rewind();
  EXPECT_EQ(s.SongTempo(), 500000u);
}

TEST(QrDataSong, RunningStatusSurvivesSystemExclusiveAndMetaEvents)
{
  const Bytes f = Smf({{0x00, 0x93, 60, 100,                    // note on, channel 4
                        0x00, 0xF0, 0x03, 0x43, 0x10, 0xF7,       // sysex
                        0x00, 62, 101,                            // running status: note on
                        0x00, 0xFF, 0x01, 0x02, 'h', 'i',         // text
                        0x00, 64, 0,                              // still running
                        0x00, 0xC5, 7,                            // program change, one byte
                        0x00, 8,                                  // running program change
                        0x00, 0xFF, 0x2F, 0x00}});
  MidiSong s;
  ASSERT_TRUE(s.ParseSmf(f.data(), f.size()));
  const std::vector<SongEvent> e = All(s);
  ASSERT_EQ(e.size(), 6u);
  EXPECT_TRUE(e[1].IsSysEx());
  EXPECT_EQ(Bytes(e[1].sysex, e[1].sysex + e[1].sysexLength), (Bytes{0x43, 0x10, 0xF7}));
  EXPECT_EQ(e[2].message, 0x93u | 62 << 8 | 101 << 16);
  EXPECT_EQ(e[3].message, 0x93u | 64 << 8);
  EXPECT_EQ(e[4].message, 0xC5u | 7 << 8);
  EXPECT_EQ(e[5].message, 0xC5u | 8 << 8);
}

TEST(QrDataSong, NamesAndRefusedFiles)
{
  const Bytes named = Smf({{0x00, 0xFF, 0x58, 0x04, 4, 2, 24, 8, 0x00, 0xFF, 0x03, 0x04, 'S', 'o', 'n', 'g', 0x00,
                            0xFF, 0x03, 0x01, 'x', 0x00, 0xFF, 0x2F, 0x00},
                           {0x00, 0xFF, 0x03, 0x01, 'y', 0x00, 0xFF, 0x2F, 0x00}});
  MidiSong s;
  ASSERT_TRUE(s.ParseSmf(named.data(), named.size()));
  EXPECT_EQ(s.FindName(), "Song");
  EXPECT_EQ(s.TrackCount(), 2);
  const Bytes nameless = Smf({{0x00, 0x90, 60, 1, 0x00, 0xFF, 0x2F, 0x00, 0x00, 0xFF, 0x03, 0x01, 'z'}});
  ASSERT_TRUE(s.ParseSmf(nameless.data(), nameless.size()));
  EXPECT_EQ(s.FindName(), "");

  // Not a song: no events, -1 at once.
  Bytes bad = named;
  bad[3] = 'x';
  EXPECT_FALSE(s.ParseSmf(bad.data(), bad.size()));
  SongEvent e[4];
  EXPECT_EQ(s.GetEvents(INT64_MAX, e, 4), -1);
  bad = named;
  bad[7] = 7;  // header length
  EXPECT_FALSE(s.ParseSmf(bad.data(), bad.size()));
  bad = named;
  bad[14 + 3] = 'x';  // "MTrx"
  EXPECT_FALSE(s.ParseSmf(bad.data(), bad.size()));
  bad = Smf({{0x00, 0x90, 60, 1}}, 0);  // division 0 would divide by zero
  EXPECT_FALSE(s.ParseSmf(bad.data(), bad.size()));
  bad = named;
  bad[11] = 3;  // a third track that is not there
  EXPECT_FALSE(s.ParseSmf(bad.data(), bad.size()));
  // Empty input: no song, but no failure.
  EXPECT_TRUE(s.ParseSmf(nullptr, 0));
  EXPECT_FALSE(s.IsLoaded());
}

TEST(QrDataSong, LengthsPastTheDataEndTheTrackWithoutReadingBeyondIt)
{
  struct Case {
    Bytes track;
    size_t events;
  };
  const Case cases[] = {
      {{0x00, 0x90, 60, 100, 0x00, 0xF0, 0x7F, 0x01}, 1},         // sysex longer than the track
      {{0x00, 0x90, 60, 100, 0x00, 0xFF, 0x01, 0x40, 'a'}, 1},    // meta longer than the track
      {{0x00, 0x90, 60, 100, 0x00, 0x90, 60}, 1},                 // a note without its velocity
      {{0x00, 0x90, 60, 100, 0x81, 0x80}, 1},                     // a delta time that does not end
      {{0x00, 0x90, 60, 100, 0x00, 0xFF}, 1},                     // a meta event without its type
      {{0x00, 0x40, 0x00}, 0},                                    // data without a running status
      {{0x00, 0x90, 60, 100, 0x00, 0xF4, 0x00, 0x90, 61, 1}, 1},  // a status this reader does not know
  };
  for (const Case& c : cases) {
    // The file is cut exactly at the end of the data (no end-of-track event).
    const Bytes f = Smf({c.track});
    MidiSong s;
    ASSERT_TRUE(s.ParseSmf(f.data(), f.size()));
    EXPECT_EQ(All(s).size(), c.events);
    SongEvent e[2];
    EXPECT_EQ(s.GetEvents(INT64_MAX, e, 2), -1);
  }
  // A track that claims more bytes than the file holds ends with the file.
  Bytes f = Smf({{0x00, 0x90, 60, 100, 0x10, 0x80, 60, 0}});
  f[14 + 6] = 0x7F;
  MidiSong s;
  ASSERT_TRUE(s.ParseSmf(f.data(), f.size()));
  EXPECT_EQ(All(s).size(), 2u);
}

TEST(QrDataSong, PlayingBlockByBlock)
{
  // Division 480 at 500,000 us per quarter: 480 ticks = 0.5 s = 22,050 frames.
  const Bytes f = Smf({{0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0, 0x00, 0xF0, 0x02, 0x01, 0xF7, 0x00, 0xFF, 0x2F,
                        0x00}});
  SongLibrary lib({{f.data(), f.size()}});
  lib.SetFixedTempo(500000);
  Recorder r;
  EXPECT_FALSE(lib.Advance(512, 44100.0, r));  // not playing
  EXPECT_TRUE(r.midi.empty());
  ASSERT_TRUE(lib.SetPlaying(true));
  EXPECT_FALSE(lib.SetPlaying(true));
  int frames = 0;
  while (r.midi.size() < 2 && frames < 44100) {
    lib.Advance(512, 44100.0, r);
    frames += 512;
  }
  ASSERT_EQ(r.midi.size(), 2u);
  EXPECT_EQ(r.midi[0].frame, 0);
  EXPECT_EQ(r.midi[0].status, 0x90);
  EXPECT_EQ(r.midi[1].status, 0x80);
  // 22,050 frames into the song lies 34 frames into the block 22,016..22,527.
  EXPECT_EQ(frames, 22528);
  EXPECT_EQ(r.midi[1].frame, 34);
  ASSERT_EQ(r.sysex.size(), 1u);
  EXPECT_EQ(r.sysex[0].second, (Bytes{0x01, 0xF7}));
  // The end rewinds, and the song plays again.
  while (r.ends == 0) lib.Advance(512, 44100.0, r);
  EXPECT_TRUE(lib.IsPlaying());
  EXPECT_EQ(lib.Position(), 0);
  lib.Advance(512, 44100.0, r);
  EXPECT_EQ(r.midi.size(), 3u);
  EXPECT_EQ(r.midi[2].status, 0x90);
}

TEST(QrDataSong, ASongThatGivesNothingStopsInsteadOfRestartingEveryBlock)
{
  const Bytes onlyMeta = Smf({{0x00, 0xFF, 0x03, 0x01, 'm', 0x00, 0xFF, 0x2F, 0x00}});
  const Bytes broken = {'M', 'T', 'h', 'd'};
  for (const Bytes* f : {&onlyMeta, &broken}) {
    SongLibrary lib({{f->data(), f->size()}});
    ASSERT_TRUE(lib.SetPlaying(true));
    Recorder r;
    for (int i = 0; i < 10; ++i) lib.Advance(256, 48000.0, r);
    EXPECT_EQ(r.ends, 1);
    EXPECT_FALSE(lib.IsPlaying());
  }
  // No songs at all.
  SongLibrary none(std::vector<std::pair<const uint8_t*, size_t>>{});
  EXPECT_FALSE(none.SetSong(3));
  none.SetPlaying(true);
  Recorder r;
  EXPECT_TRUE(none.Advance(64, 44100.0, r));
  EXPECT_FALSE(none.IsPlaying());
}

TEST(QrDataSong, EventsBeforeTheBlockPlayAtItsFirstFrameAndZeroRatesAreSafe)
{
  const Bytes f = Smf({{0x00, 0x90, 60, 100, 0x00, 0xFF, 0x2F, 0x00}});
  SongLibrary lib({{f.data(), f.size()}});
  lib.SetPlaying(true);
  Recorder r;
  lib.Advance(100, 0.0, r);
  ASSERT_EQ(r.midi.size(), 1u);
  EXPECT_EQ(r.midi[0].frame, 0);
}

TEST(QrDataSong, TheBuiltInSongs)
{
  SongLibrary lib;
  ASSERT_EQ(lib.Count(), 5);
  EXPECT_EQ(lib.Names(), (std::vector<std::string>{"Rack Intro", "Pulse Lines", "Night Drive", "Slow Motion",
                                                    "Step Dance"}));
  EXPECT_EQ(lib.Current(), 0);
  EXPECT_TRUE(lib.SetSong(99));
  EXPECT_EQ(lib.Current(), 4);
  EXPECT_FALSE(lib.SetSong(4));
  EXPECT_TRUE(lib.SetSong(-3));
  EXPECT_EQ(lib.Current(), 0);

  // Each plays to its end with every note released, on channel messages
  // handed out without their channel.
  for (int song = 0; song < lib.Count(); ++song) {
    lib.SetSong(song);
    lib.SetFixedTempo(0);
    lib.SetPlaying(false);
    lib.SetPlaying(true);
    Recorder r;
    int blocks = 0;
    while (r.ends == 0 && blocks < 100000) {
      lib.Advance(441, 44100.0, r);
      ++blocks;
    }
    ASSERT_EQ(r.ends, 1) << song;
    std::map<int, int> held;
    int notes = 0;
    for (const Recorder::Midi& m : r.midi) {
      EXPECT_EQ(m.status & 0x0F, 0);
      EXPECT_GE(m.frame, 0);
      EXPECT_LT(m.frame, 441);
      if (m.status == 0x90 && m.d2 > 0) ++held[m.d1], ++notes;
      if (m.status == 0x80 || (m.status == 0x90 && m.d2 == 0)) --held[m.d1];
    }
    EXPECT_GT(notes, 16) << song;
    for (const auto& [key, count] : held) EXPECT_EQ(count, 0) << song << " key " << key;
    // Between 8 and 40 seconds long.
    EXPECT_GT(blocks, 800) << song;
    EXPECT_LT(blocks, 4000) << song;
  }
}

}  // namespace
