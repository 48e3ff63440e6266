// The MIDI-file reader: tempo map to exact frames, running status, merging
// of format-1 tracks, and files that are cut short or lie about lengths.
#include <gtest/gtest.h>

#include <memory>

#include "tests/host/HostTestUtil.h"
#include "tools/host/smf.h"

using hosttest::File;
using hosttest::Track;

namespace {

bool Parse(const std::vector<uint8_t>& bytes, SmfSong* song, std::string* error)
{
  // An exact-size heap copy: a read one byte too far is caught by the
  // address sanitizer.
  std::unique_ptr<uint8_t[]> copy(new uint8_t[bytes.size() + (bytes.empty() ? 1 : 0)]);
  std::copy(bytes.begin(), bytes.end(), copy.get());
  return SmfParse(copy.get(), bytes.size(), song, error);
}

std::vector<uint8_t> TempoSong()
{
  // 480 ticks per quarter. Tempo 120 BPM, at tick 960 60 BPM, at tick 1440
  // an awkward 500,001 us per quarter.
  Track conductor;
  conductor.Tempo(0, 500000).Tempo(960, 1000000).Tempo(480, 500001).End(0);
  Track notes;
  notes.Event(0, {0x90, 60, 100})
      .Event(480, {0x80, 60, 0})
      .Event(480, {0x90, 62, 100})
      .Event(480, {0x80, 62, 0})
      .Event(480, {0x90, 64, 100})
      .End(480);
  return File(1, 480, {conductor, notes});
}

}  // namespace

TEST(HostSmf, TempoMapGivesExactFrames)
{
  SmfSong song;
  std::string error;
  ASSERT_TRUE(Parse(TempoSong(), &song, &error)) << error;
  EXPECT_EQ(song.format, 1);
  EXPECT_EQ(song.ticksPerQuarter, 480);
  ASSERT_EQ(song.tempos.size(), 3u);
  ASSERT_EQ(song.events.size(), 5u);
  EXPECT_EQ(song.endTick, 2400u);

  const SmfTimeMap map(song, 48000);
  // 0.5 s per quarter up to tick 960, then 1 s per quarter, then 0.500001 s.
  const int64_t expect[] = {0, 24000, 48000, 96000, 96000 + 24000};
  for (size_t i = 0; i < song.events.size(); ++i)
    EXPECT_EQ(map.FrameOf(song.events[i].tick), expect[i]) << "event " << i;
  // 1 tick of 500,001 us/480 at 48 kHz is 50.0001 frames: rounded down, and
  // a million quarters later the error has not accumulated.
  EXPECT_EQ(map.FrameOf(1441), 96000 + 50);
  EXPECT_EQ(map.FrameOf(1440 + 480ull * 1000000), 96000 + 24000048000ll);
  EXPECT_DOUBLE_EQ(map.SecondsOf(1440), 2.0);
  EXPECT_DOUBLE_EQ(map.BpmAt(1000), 60.0);
  EXPECT_DOUBLE_EQ(map.BpmAt(959), 120.0);
  // Frames at 44.1 kHz are rounded down, never up: tick 1 = 45.9375 frames.
  EXPECT_EQ(SmfTimeMap(song, 44100).FrameOf(1), 45);
}

TEST(HostSmf, DefaultTempoAndSmpteDivision)
{
  Track t;
  t.Event(0, {0x90, 60, 1}).Event(1000, {0x80, 60, 0}).End();
  SmfSong song;
  std::string error;
  // No tempo event: 120 BPM. 96 ticks per quarter: tick 1000 = 1000/192 s.
  ASSERT_TRUE(Parse(File(0, 96, {t}), &song, &error)) << error;
  EXPECT_EQ(SmfTimeMap(song, 48000).FrameOf(1000), 250000);
  // SMPTE: 25 frames of 40 ticks per second, tempo events do not matter.
  ASSERT_TRUE(Parse(File(0, uint16_t((0x100 - 25) << 8 | 40), {t}), &song, &error)) << error;
  EXPECT_EQ(song.smpteFps, 25);
  EXPECT_EQ(SmfTimeMap(song, 48000).FrameOf(1000), 48000);
  // 29.97 drop-frame: 1200 ticks at 30000/1001 fps * 40 = 1.001 s.
  ASSERT_TRUE(Parse(File(0, uint16_t((0x100 - 29) << 8 | 40), {t}), &song, &error)) << error;
  EXPECT_EQ(SmfTimeMap(song, 48000).FrameOf(1200), 48048);
}

TEST(HostSmf, RunningStatusAndSkippedEvents)
{
  Track t;
  t.Event(0, {0x90, 60, 100})
      .Event(10, {62, 101})             // running status
      .Event(0, {0xC3, 5})              // one data byte
      .Event(5, {6})                    // running program change
      .Event(0, {0xF0, 0x03, 1, 2, 0xF7})  // system exclusive, skipped
      .Event(0, {0xB0, 7, 99})
      .Event(1, {0xFF, 0x01, 0x02, 'h', 'i'})  // text meta, skipped
      .Event(1, {0x80, 60, 0})
      .Event(0, {62, 0})
      .End();
  SmfSong song;
  std::string error;
  ASSERT_TRUE(Parse(File(0, 480, {t}), &song, &error)) << error;
  struct E {
    uint64_t tick;
    uint8_t size, a, b, c;
  } expect[] = {{0, 3, 0x90, 60, 100}, {10, 3, 0x90, 62, 101}, {10, 2, 0xC3, 5, 0},  {15, 2, 0xC3, 6, 0},
                {15, 3, 0xB0, 7, 99},  {17, 3, 0x80, 60, 0},   {17, 3, 0x80, 62, 0}};
  ASSERT_EQ(song.events.size(), std::size(expect));
  for (size_t i = 0; i < song.events.size(); ++i) {
    const SmfEvent& e = song.events[i];
    EXPECT_EQ(e.tick, expect[i].tick) << i;
    EXPECT_EQ(e.size, expect[i].size) << i;
    EXPECT_EQ(e.data[0], expect[i].a) << i;
    EXPECT_EQ(e.data[1], expect[i].b) << i;
    if (e.size == 3) {
      EXPECT_EQ(e.data[2], expect[i].c) << i;
    }
  }
}

TEST(HostSmf, FormatOneTracksMergeByTickThenTrack)
{
  Track a, b, c;
  a.Event(0, {0x90, 1, 1}).Event(100, {0x90, 2, 1}).Event(100, {0x90, 3, 1}).End();
  b.Event(50, {0x91, 10, 1}).Event(50, {0x91, 11, 1}).Event(300, {0x91, 12, 1}).End();
  c.Event(100, {0x92, 20, 1}).End(500);
  SmfSong song;
  std::string error;
  ASSERT_TRUE(Parse(File(1, 480, {a, b, c}), &song, &error)) << error;
  const int keys[] = {1, 10, 2, 11, 20, 3, 12};
  ASSERT_EQ(song.events.size(), std::size(keys));
  for (size_t i = 0; i < song.events.size(); ++i) EXPECT_EQ(song.events[i].data[1], keys[i]) << i;
  EXPECT_EQ(song.events[3].track, 1);
  EXPECT_EQ(song.events[4].track, 2);
  EXPECT_EQ(song.endTick, 600u);
}

TEST(HostSmf, BrokenFilesAreRefusedWithAReason)
{
  auto withTrack = [](std::initializer_list<uint8_t> body) {
    Track t;
    t.Raw(body);
    return File(0, 480, {t});
  };
  std::vector<uint8_t> lyingTrack = TempoSong();
  lyingTrack[14 + 4 + 3] += 200;  // first track's length grows past the file
  std::vector<uint8_t> lyingHeader = TempoSong();
  lyingHeader[7] = 200;
  std::vector<uint8_t> missingTrack = TempoSong();
  missingTrack[11] = 3;  // three tracks promised, two present
  std::vector<uint8_t> divisionZero = TempoSong();
  divisionZero[12] = divisionZero[13] = 0;
  std::vector<uint8_t> format2 = TempoSong();
  format2[9] = 2;

  const struct {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  } cases[] = {
      {"empty", {}, "not a Standard MIDI File"},
      {"wrong magic", {'R', 'I', 'F', 'F', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0}, "not a Standard MIDI File"},
      {"header length past the end", lyingHeader, "header runs past"},
      {"track length past the end", lyingTrack, "claims"},
      {"fewer tracks than promised", missingTrack, "truncated"},
      {"time division 0", divisionZero, "division"},
      {"format 2", format2, "format 2"},
      {"data byte without status", withTrack({0x00, 60, 100}), "running status"},
      {"running status after a meta event", withTrack({0x00, 0x90, 60, 1, 0x00, 0xFF, 0x01, 0x00, 0x00, 61, 1}),
       "running status"},
      {"delta time longer than four bytes", withTrack({0x81, 0x81, 0x81, 0x81, 0x01, 0x90, 60, 1}), "delta"},
      {"delta time cut off", withTrack({0x00, 0x90, 60, 1, 0x81}), "delta"},
      {"channel message cut off", withTrack({0x00, 0x90, 60}), "cut off"},
      {"meta length past the track", withTrack({0x00, 0xFF, 0x01, 0x10, 'a'}), "meta event claims"},
      {"sysex length past the track", withTrack({0x00, 0xF0, 0x7F, 0x01}), "system-exclusive"},
      {"data byte with top bit", withTrack({0x00, 0x90, 60, 0xF0}), "top bit"},
      {"system real-time status", withTrack({0x00, 0xF8}), "not allowed"},
  };
  for (const auto& c : cases) {
    SmfSong song;
    std::string error;
    EXPECT_FALSE(Parse(c.bytes, &song, &error)) << c.name;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.name << ": " << error;
  }
}

TEST(HostSmf, EveryTruncationFailsCleanlyOrParsesLess)
{
  const std::vector<uint8_t> full = TempoSong();
  size_t accepted = 0;
  for (size_t n = 0; n < full.size(); ++n) {
    std::vector<uint8_t> cut(full.begin(), full.begin() + long(n));
    SmfSong song;
    std::string error;
    if (Parse(cut, &song, &error))
      ++accepted;
    else
      EXPECT_FALSE(error.empty()) << n;
  }
  // Only the whole file holds both tracks.
  EXPECT_EQ(accepted, 0u);
}

TEST(HostSmf, TrackWithoutEndOfTrackAndTrailingChunksAreAccepted)
{
  Track t;
  t.Event(0, {0x90, 60, 1}).Event(10, {0x80, 60, 0});  // no end-of-track
  std::vector<uint8_t> bytes = File(0, 480, {t});
  // An unknown chunk before the track and garbage after it.
  std::vector<uint8_t> withJunk(bytes.begin(), bytes.begin() + 14);
  withJunk.insert(withJunk.end(), {'X', 'Y', 'Z', 'W', 0, 0, 0, 2, 1, 2});
  withJunk.insert(withJunk.end(), bytes.begin() + 14, bytes.end());
  withJunk.insert(withJunk.end(), {1, 2, 3});
  SmfSong song;
  std::string error;
  ASSERT_TRUE(Parse(withJunk, &song, &error)) << error;
  EXPECT_EQ(song.events.size(), 2u);
  EXPECT_EQ(song.endTick, 10u);
}
