// The MIDI file player against small hand-made files: its sample clock,
// the event kinds of a track, looping and ending, and damaged files.
#include <cstdint>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/VruSeqPlayer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// A format-0 file around one track. claimedLength < 0: the real track length.
Bytes Smf(const Bytes& track, int timebase = 480, int64_t claimedLength = -1)
{
  const uint32_t length = claimedLength < 0 ? static_cast<uint32_t>(track.size()) : static_cast<uint32_t>(claimedLength);
  Bytes f = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, static_cast<uint8_t>(timebase >> 8), static_cast<uint8_t>(timebase),
             'M', 'T', 'r', 'k', static_cast<uint8_t>(length >> 24), static_cast<uint8_t>(length >> 16),
             static_cast<uint8_t>(length >> 8), static_cast<uint8_t>(length)};
  f.insert(f.end(), track.begin(), track.end());
  return f;
}

const Bytes kEnd = {0x00, 0xFF, 0x2F, 0x00};  // with its delta time

Bytes Concat(std::initializer_list<Bytes> parts)
{
  Bytes out;
  for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

struct Heard {
  Bytes bytes;
  int call;  // the Process call (1-based) that delivered it; 0 outside Process
  bool operator==(const Heard&) const = default;
};

class Ear : public CVruSeqPlayerListener {
 public:
  void OnVruSeqPlayerMidiEvent(const unsigned char* bytes, int length, int delta) override
  {
    EXPECT_TRUE(length == 2 || length == 3) << length;
    EXPECT_EQ(delta, 0);
    heard.push_back({Bytes(bytes, bytes + length), call});
  }
  // Only what is not All Sound Off.
  std::vector<Heard> Notes() const
  {
    std::vector<Heard> out;
    for (const Heard& h : heard)
      if (!IsAllSoundOff(h.bytes)) out.push_back(h);
    return out;
  }
  static bool IsAllSoundOff(const Bytes& b) { return b.size() == 3 && (b[0] & 0xF0) == 0xB0 && b[1] == 120 && b[2] == 0; }
  std::vector<Heard> heard;
  int call = 0;
};

class FwCoreSeqPlayer : public ::testing::Test {
 protected:
  void SetUp() override
  {
    player.SetListener(&ear);
    player.SetSampleRate(31250.0f);
  }
  void Start(const Bytes& file, bool loop = false)
  {
    ASSERT_TRUE(player.LoadSmfFromMemory(file.data(), file.size()));
    ear.heard.clear();
    player.loop = loop;
    player.Play();
  }
  // Calls of 32 samples, as the demo-song owner makes them.
  void Run(int calls, int samples = 32)
  {
    for (int i = 0; i < calls; ++i) {
      ++ear.call;
      player.Process(samples);
    }
  }

  Ear ear;  // outlives the player, whose destructor still talks to it
  CVruSeqPlayer player;
};

// At 31,250 Hz, 32 samples per call, timebase 480 and 500,000 us per quarter
// a call is 1,024 us = 0.98304 ticks: tick n arrives in the first call c with
// floor(c x 0.98304) >= n. An event falls due when the countdown drops below
// 0, one tick after its time, so the first event goes out in call 2.
TEST_F(FwCoreSeqPlayer, SampleClockDeliversEventsOnTheRightCalls)
{
  struct Case {
    const char* what;
    Bytes track;
    std::vector<int> calls;  // call of each note, in order
  } cases[] = {
      {"first event at the first tick; delta 0 in the same call",
       Concat({{0x00, 0x90, 60, 1}, {0x00, 0x90, 61, 1}, kEnd}), {2, 2}},
      {"a first delta that is not 0 still starts at once", Concat({{0x83, 0x60, 0x90, 60, 1}, kEnd}), {2}},
      {"one tick later; a countdown of exactly 0 sends nothing",
       Concat({{0x00, 0x90, 60, 1}, {0x01, 0x90, 61, 1}, {0x01, 0x90, 62, 1}, kEnd}), {2, 3, 4}},
      {"a quarter note later (480 ticks, 488.28 calls on average)",
       Concat({{0x00, 0x90, 60, 1}, {0x83, 0x60, 0x90, 61, 1}, {0x83, 0x60, 0x90, 62, 1}, kEnd}), {2, 490, 978}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    ear.call = 0;
    Start(Smf(k.track));
    Run(1000);
    std::vector<int> calls;
    for (const Heard& h : ear.Notes()) calls.push_back(h.call);
    EXPECT_EQ(calls, k.calls);
  }
}

TEST_F(FwCoreSeqPlayer, LongBlocksDoNotOverflowTheClock)
{
  // 4,096 samples at 44,100 Hz: 92,879 us, 89 ticks in one call (32 bits would overflow).
  player.SetSampleRate(44100.0f);
  Start(Smf(Concat({{0x00, 0x90, 60, 1}, {0x58, 0x90, 61, 1}, {0x01, 0x90, 62, 1}, kEnd})));
  Run(1, 4096);
  ASSERT_EQ(ear.Notes().size(), 2u);
  Run(1, 4096);
  EXPECT_EQ(ear.Notes().size(), 3u);
}

TEST_F(FwCoreSeqPlayer, RunningStatusTwoByteMessagesMetaAndSysEx)
{
  Start(Smf(Concat({
      {0x00, 0x90, 60, 100},              // note on
      {0x00, 62, 101},                    // running status
      {0x00, 0xF0, 0x04, 0x43, 0x10, 0x4C, 0xF7},  // SysEx: skipped
      {0x00, 0xC2, 5},                    // program change: two bytes
      {0x00, 7},                          // running status of a program change
      {0x00, 0xFF, 0x03, 0x04, 'S', 'o', 'n', 'g'},  // track name: skipped
      {0x00, 0xF7, 0x02, 0x01, 0x02},     // escaped SysEx: skipped
      {0x00, 0xD1, 0x40},                 // channel pressure: two bytes
      {0x00, 0xE0, 0x00, 0x40},           // pitch bend
      {0x00, 0x80, 60, 0},
      kEnd,
  })));
  Run(3);
  const std::vector<Bytes> want = {{0x90, 60, 100}, {0x90, 62, 101}, {0xC2, 5}, {0xC2, 7},
                                   {0xD1, 0x40},    {0xE0, 0x00, 0x40}, {0x80, 60, 0}};
  std::vector<Bytes> got;
  for (const Heard& h : ear.Notes()) got.push_back(h.bytes);
  EXPECT_EQ(got, want);
}

TEST_F(FwCoreSeqPlayer, TempoEventsRuleInSongModeOnly)
{
  // 250,000 us per quarter after the first note: the second note (480 ticks on) comes twice as soon.
  const Bytes file = Smf(Concat({{0x00, 0xFF, 0x51, 0x03, 0x03, 0xD0, 0x90}, {0x00, 0x90, 60, 1},
                                 {0x83, 0x60, 0x90, 61, 1}, kEnd}));
  ear.call = 0;
  Start(file);
  Run(600);
  EXPECT_EQ(player.GetMicrosecondsPerQuarter(), 250000);
  EXPECT_FLOAT_EQ(player.GetSongTempo(), 240.0f);
  ASSERT_EQ(ear.Notes().size(), 2u);
  EXPECT_EQ(ear.Notes()[1].call, 246);  // 490 at the old tempo

  // Fixed mode: the tempo event only updates the song tempo.
  CVruSeqPlayer fixed;
  fixed.SetSampleRate(31250.0f);
  fixed.SetFixedTempo(60.0f);
  EXPECT_EQ(fixed.GetMicrosecondsPerQuarter(), 500000) << "song mode: the fixed tempo only waits";
  fixed.SetTempoMode(1);
  EXPECT_EQ(fixed.GetMicrosecondsPerQuarter(), 1000000);
  ASSERT_TRUE(fixed.LoadSmfFromMemory(file.data(), file.size()));
  fixed.Play();
  EXPECT_EQ(fixed.GetMicrosecondsPerQuarter(), 500000) << "Play starts at 120 BPM in either mode";
  fixed.SetFixedTempo(60.0f);
  for (int i = 0; i < 10; ++i) fixed.Process(32);
  EXPECT_EQ(fixed.GetMicrosecondsPerQuarter(), 1000000);
  EXPECT_FLOAT_EQ(fixed.GetSongTempo(), 240.0f);
  fixed.SetTempoMode(0);
  EXPECT_EQ(fixed.GetMicrosecondsPerQuarter(), 250000);

  // Unknown modes and unusable tempos and rates change nothing.
  fixed.SetTempoMode(2);
  EXPECT_EQ(fixed.GetTempoMode(), 0);
  EXPECT_EQ(fixed.GetMicrosecondsPerQuarter(), 250000);
  fixed.SetTempoMode(1);
  for (float bpm : {0.0f, -120.0f, 1e12f}) {
    fixed.SetFixedTempo(bpm);
    EXPECT_EQ(fixed.GetMicrosecondsPerQuarter(), 1000000) << bpm;
    EXPECT_FLOAT_EQ(fixed.GetFixedTempo(), 60.0f) << bpm;
  }
  for (float rate : {0.0f, -44100.0f}) {
    fixed.SetSampleRate(rate);
    EXPECT_FLOAT_EQ(fixed.GetSampleRate(), 31250.0f) << rate;
  }
}

TEST_F(FwCoreSeqPlayer, ATempoOfZeroIsIgnored)
{
  Start(Smf(Concat({{0x00, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00}, {0x00, 0x90, 60, 1}, {0x60, 0x90, 61, 1}, kEnd})));
  Run(200);
  EXPECT_EQ(player.GetMicrosecondsPerQuarter(), 500000);
  EXPECT_FLOAT_EQ(player.GetSongTempo(), 120.0f);
  EXPECT_EQ(ear.Notes().size(), 2u);
}

TEST_F(FwCoreSeqPlayer, StopSendsAllSoundOffOnAllSixteenChannels)
{
  player.Stop();  // nothing loaded, nothing playing: still sent
  ASSERT_EQ(ear.heard.size(), 16u);
  for (int ch = 0; ch < 16; ++ch) EXPECT_EQ(ear.heard[static_cast<size_t>(ch)].bytes, (Bytes{static_cast<uint8_t>(0xB0 + ch), 120, 0}));
  EXPECT_FALSE(player.playing);
}

TEST_F(FwCoreSeqPlayer, EndOfTrackStopsOrLoops)
{
  const Bytes file = Smf(Concat({{0x00, 0x90, 60, 1}, {0x60, 0x80, 60, 0}, kEnd}), 96);
  Start(file);
  Run(600);  // the note off goes out in call 494
  EXPECT_FALSE(player.playing);
  ASSERT_EQ(ear.heard.size(), 2u + 16u) << "two notes, then Stop's sixteen";
  EXPECT_TRUE(Ear::IsAllSoundOff(ear.heard.back().bytes));
  player.Play();  // the song stays loaded
  EXPECT_TRUE(player.playing);

  Start(file, true);
  Run(2000);
  EXPECT_TRUE(player.playing);
  const std::vector<Heard> notes = ear.Notes();
  EXPECT_GT(notes.size(), 6u) << "several passes";
  EXPECT_EQ(notes.size(), ear.heard.size()) << "a loop restart sends no All Sound Off";
  for (size_t i = 0; i < notes.size(); ++i) EXPECT_EQ(notes[i].bytes[0], i % 2 ? 0x80 : 0x90) << i;
}

TEST_F(FwCoreSeqPlayer, LoadingReplacesTheSongAndFailsCleanly)
{
  Start(Smf(Concat({{0x00, 0x90, 60, 1}, kEnd})));
  Run(3);
  ear.heard.clear();
  const Bytes tooShort = {'M', 'T', 'h', 'd', 0, 0, 0, 6, 0, 0, 0, 1, 1, 0xE0, 'M', 'T', 'r', 'k', 0, 0};
  EXPECT_FALSE(player.LoadSmfFromMemory(tooShort.data(), tooShort.size()));
  EXPECT_EQ(ear.heard.size(), 16u) << "the old song was stopped first";
  EXPECT_FALSE(player.IsLoaded());
  player.Play();
  EXPECT_FALSE(player.playing) << "no song, no playing";
  EXPECT_FALSE(player.LoadSmfFromMemory(nullptr, 100));

  EXPECT_FALSE(player.LoadSmfFromResource(PlatResName::Text("MIDI"), PlatResName::Id(999)));
  ASSERT_TRUE(player.LoadSmfFromResource(PlatResName::Text("midi"), PlatResName::Id(128)));
  EXPECT_EQ(player.GetTimebase(), 96);
  EXPECT_EQ(player.GetTrackSize(), 12);
  ear.heard.clear();
  ear.call = 0;
  player.Play();
  Run(600);
  ASSERT_GE(ear.heard.size(), 2u);
  EXPECT_EQ(ear.heard[0].bytes, (Bytes{0x90, 0x3C, 0x64}));
  EXPECT_EQ(ear.heard[1].bytes, (Bytes{0x80, 0x3C, 0x00}));
}

// Damaged files: every read stays inside the data (ASan watches the track
// copy, which is exactly as long as the track), and playing ends.
TEST_F(FwCoreSeqPlayer, DamagedFilesNeverReadOutsideTheirData)
{
  struct Case {
    const char* what;
    Bytes file;
    int trackSize;
    size_t notes;
  } cases[] = {
      {"track length beyond the data", Smf(Concat({{0x00, 0x90, 60, 1}, {0x00, 0x90, 61}}), 480, 100000), 7, 1},
      {"track length of 4 GiB", Smf({0x00, 0x90, 60, 1}, 480, 0xFFFFFFFFLL), 4, 1},
      {"track length 0", Smf({0x00, 0x90, 60, 1}, 480, 0), 0, 0},
      {"SysEx length past the end", Smf({0x00, 0x90, 60, 1, 0x00, 0xF0, 0xFF, 0xFF, 0xFF, 0x7F, 1, 2}), 12, 1},
      {"meta length past the end", Smf({0x00, 0x90, 60, 1, 0x00, 0xFF, 0x01, 0x8F, 0x7F, 'a'}), 10, 1},
      {"tempo meta cut short", Smf({0x00, 0x90, 60, 1, 0x00, 0xFF, 0x51, 0x03, 0x07}), 9, 1},
      {"tempo meta with length 2", Smf(Concat({{0x00, 0xFF, 0x51, 0x02, 0x07, 0xA1}, {0x00, 0x90, 60, 1}, kEnd})), 14, 1},
      {"status byte without its data", Smf({0x00, 0x90, 60, 1, 0x00, 0x90, 61}), 7, 1},
      {"program change without its data", Smf({0x00, 0x90, 60, 1, 0x00, 0xC0}), 6, 1},
      {"delta that never ends", Smf({0x00, 0x90, 60, 1, 0x81, 0x81, 0x81}), 7, 1},
      {"meta type at the very end", Smf({0x00, 0x90, 60, 1, 0x00, 0xFF}), 6, 1},
      {"data byte before any status", Smf(Concat({{0x00, 0x3C, 0x40}, {0x00, 0x90, 60, 1}, kEnd})), 11, 1},
      {"only a header", Smf({}), 0, 0},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    for (const bool loop : {false, true}) {
      Start(k.file, loop);
      EXPECT_EQ(player.GetTrackSize(), k.trackSize);
      Run(300);
      if (!loop) {
        EXPECT_FALSE(player.playing);
        EXPECT_EQ(ear.Notes().size(), k.notes);
      }
    }
  }
}

}  // namespace

namespace {

// A listener that replaces the song from inside a message: the player must not
// go on reading the track it just freed (ASan).
class Replacer : public CVruSeqPlayerListener {
 public:
  void OnVruSeqPlayerMidiEvent(const unsigned char* bytes, int, int) override
  {
    heard.push_back(bytes[0]);
    if (bytes[0] == 0x90 && !replaced) {
      replaced = true;
      player->LoadSmfFromMemory(next.data(), next.size());
    }
  }
  CVruSeqPlayer* player = nullptr;
  Bytes next;
  bool replaced = false;
  Bytes heard;
};

TEST(FwCoreSeqPlayerReentry, ListenerMayReplaceTheSongWhileItPlays)
{
  Replacer ear;
  CVruSeqPlayer player;
  ear.player = &player;
  ear.next = Smf(Concat({{0x00, 0x91, 60, 1}, kEnd}));
  player.SetListener(&ear);
  player.SetSampleRate(31250.0f);
  const Bytes first = Smf(Concat({{0x00, 0x90, 60, 1}, {0x00, 0x80, 60, 0}, kEnd}));
  ASSERT_TRUE(player.LoadSmfFromMemory(first.data(), first.size()));
  player.Play();
  for (int i = 0; i < 10; ++i) player.Process(32);
  ASSERT_EQ(ear.heard.size(), 17u) << "the note, then the All Sound Off of loading";
  EXPECT_FALSE(player.playing) << "loading does not start the new song";
  EXPECT_TRUE(player.IsLoaded());
  player.SetListener(nullptr);
}

}  // namespace
