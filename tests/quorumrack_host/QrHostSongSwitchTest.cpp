// Songs that change the rack's program, through the offline host as
// `nimbra-host render` plays them: the notes after a change sound with the
// new program, at that program's own level, and every render of a song gives
// the same samples, at any host block size. A program the host chooses
// before the first block, however it chooses it, is in place for that block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "tests/host/HostTestUtil.h"
#include "tests/quorumrack_host/QrHostRackFolder.h"
#include "tools/host/host.h"
#include "tools/host/smf.h"

namespace {

constexpr int kRate = 48000;
constexpr uint8_t kBassStrings = 46;  // the factory bank's "Bass / Strings"
constexpr double kHold = 0.5;         // how long a chord is held
constexpr double kAfter = 0.2;        // rendered past the song's end

struct Timed {
  double at;  // seconds
  std::vector<uint8_t> bytes;
};

std::vector<Timed> Chord(double at, std::vector<uint8_t> keys = {60, 64, 67}, double hold = kHold)
{
  std::vector<Timed> out;
  for (uint8_t k : keys) out.push_back({at, {0x90, k, 100}});
  for (uint8_t k : keys) out.push_back({at + hold, {0x80, k, 0}});
  return out;
}

Timed Change(double at, uint8_t program = kBassStrings) { return {at, {0xC0, program}}; }

// A format-0 file at 120 BPM with 500 ticks a quarter: a tick is a millisecond.
std::vector<uint8_t> SongFile(std::vector<Timed> events)
{
  std::stable_sort(events.begin(), events.end(), [](const Timed& a, const Timed& b) { return a.at < b.at; });
  hosttest::Track track;
  uint32_t last = 0;
  for (const Timed& e : events) {
    const auto tick = static_cast<uint32_t>(std::lround(e.at * 1000.0));
    track.Delta(tick - last);
    track.bytes.insert(track.bytes.end(), e.bytes.begin(), e.bytes.end());
    last = tick;
  }
  track.End();
  return hosttest::File(0, 500, {track});
}

// How the host chooses the program before the song starts.
enum class Chosen { kNot, kBeforeResume, kSetProgram, kProgramChunk, kBankChunk };

const char* NameOf(Chosen c)
{
  switch (c) {
    case Chosen::kSetProgram: return "SetProgram";
    case Chosen::kProgramChunk: return "ProgramChunk";
    case Chosen::kBankChunk: return "BankChunk";
    default: return "Not";
  }
}
void PrintTo(Chosen c, std::ostream* os) { *os << NameOf(c); }

// The rack's program or bank chunk while program 46 is chosen; none for
// the other ways.
std::vector<uint8_t> ChunkFor(const QrRackFolder& folder, Chosen chosen)
{
  std::vector<uint8_t> chunk;
  if (chosen != Chosen::kProgramChunk && chosen != Chosen::kBankChunk) return chunk;
  auto host = folder.Load();
  if (!host) return chunk;
  host->SetProgram(kBassStrings);
  std::string error;
  EXPECT_TRUE(host->GetChunk(chosen == Chosen::kProgramChunk, &chunk, &error)) << error;
  return chunk;
}

struct Rendered {
  std::vector<float> left, right;
  bool operator==(const Rendered&) const = default;
  // The loudest sample from a time on.
  float PeakFrom(double seconds) const
  {
    float peak = 0.0f;
    for (size_t i = static_cast<size_t>(seconds * kRate); i < left.size(); ++i)
      peak = std::max({peak, std::fabs(left[i]), std::fabs(right[i])});
    return peak;
  }
};

// One render in a rack of its own, loaded for it as a new process would.
Rendered RenderSong(const QrRackFolder& folder, const std::vector<uint8_t>& file, int block, Chosen chosen,
                    const std::vector<uint8_t>& chunk = {})
{
  Rendered r;
  auto host = folder.Load();
  if (!host) return r;
  host->SetSampleRate(kRate);
  host->SetBlockSize(block);
  if (chosen == Chosen::kBeforeResume) host->SetProgram(kBassStrings);
  host->Resume();
  // After resume, as hosts do (and as nimbra-host does with --program).
  std::string error;
  if (chosen == Chosen::kSetProgram) host->SetProgram(kBassStrings);
  if (!chunk.empty()) {
    EXPECT_TRUE(host->SetChunk(chosen == Chosen::kProgramChunk, chunk, &error)) << error;
  }
  SmfSong song;
  EXPECT_TRUE(SmfParse(file.data(), file.size(), &song, &error)) << error;
  int64_t songFrames = 0;
  HostRenderJob job = HostJobFromSong(song, kRate, &songFrames);
  job.frames = songFrames + static_cast<int64_t>(kAfter * kRate);
  job.output = [&r](const float* const* out, int, int count) {
    r.left.insert(r.left.end(), out[0], out[0] + count);
    r.right.insert(r.right.end(), out[1], out[1] + count);
    return true;
  };
  EXPECT_TRUE(host->Render(job, &error)) << error;
  return r;
}

double Db(double x) { return x > 0.0 ? 20.0 * std::log10(x) : -999.0; }

// The chord's level with the program chosen long before it: what every row
// plays against.
float OwnLevel(const QrRackFolder& folder, int block)
{
  constexpr double kAt = 0.2;
  return RenderSong(folder, SongFile(Chord(kAt)), block, Chosen::kBeforeResume).PeakFrom(kAt);
}

// Renders a song three times: the same samples each time, and the chord from
// `chordAt` on at the level program 46 gives it.
void ExpectSameRendersAtTheOwnLevel(const std::vector<Timed>& events, double chordAt, int block, Chosen chosen)
{
  QrRackFolder folder;
  const std::vector<uint8_t> file = SongFile(events);
  const std::vector<uint8_t> chunk = ChunkFor(folder, chosen);
  const Rendered first = RenderSong(folder, file, block, chosen, chunk);
  ASSERT_FALSE(first.left.empty());
  for (int again = 2; again <= 3; ++again)
    EXPECT_TRUE(RenderSong(folder, file, block, chosen, chunk) == first) << "render " << again << " differs";
  const double own = Db(OwnLevel(folder, block));
  const double got = Db(first.PeakFrom(chordAt));
  std::printf("  chord %.1f dBFS (peak %.3f), the program's own %.1f dBFS\n", got, first.PeakFrom(chordAt), own);
  EXPECT_GT(own, -20.0);
  EXPECT_NEAR(got, own, 1.0) << "the chord plays at " << got << " dBFS, the program's own level is " << own;
}

struct Song {
  const char* name;
  std::vector<Timed> events;
  double chordAt;  // where the chord the level is taken of begins
};

std::vector<Timed> Join(std::vector<std::vector<Timed>> parts)
{
  std::vector<Timed> out;
  for (auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

const Song kSongs[] = {
    {"ChangeAndChordOnOneTickAtTheStart", Join({{Change(0.0)}, Chord(0.0)}), 0.0},
    {"ChangeAndChordOnOneTickMidSong", Join({{Change(0.5)}, Chord(0.5)}), 0.5},
    {"Chord10msAfterTheChange", Join({{Change(0.5)}, Chord(0.51)}), 0.51},
    {"Chord30msAfterTheChange", Join({{Change(0.5)}, Chord(0.53)}), 0.53},
    {"Chord60msAfterTheChange", Join({{Change(0.5)}, Chord(0.56)}), 0.56},
    {"Chord300msAfterTheChange", Join({{Change(0.5)}, Chord(0.8)}), 0.8},
    {"TwoChanges20msApart", Join({{Change(0.5, 20), Change(0.52)}, Chord(0.52)}), 0.52},
    // The held chord is the old program's: the switch ends it; the chord
    // played after the change is the new program's.
    {"AChangeWhileAChordIsHeld", Join({Chord(0.1, {48, 52, 55}, 0.9), {Change(0.5)}, Chord(0.53)}), 0.6},
};

class QrHostSongSwitchTest : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(QrHostSongSwitchTest, EveryRenderIsTheSameAndTheChordPlaysAtTheNewProgramsLevel)
{
  const Song& song = kSongs[std::get<0>(GetParam())];
  ExpectSameRendersAtTheOwnLevel(song.events, song.chordAt, std::get<1>(GetParam()), Chosen::kNot);
}

INSTANTIATE_TEST_SUITE_P(Songs, QrHostSongSwitchTest,
                         ::testing::Combine(::testing::Range(0, static_cast<int>(std::size(kSongs))),
                                            ::testing::Values(64, 512, 4096)),
                         [](const auto& info) {
                           return std::string(kSongs[std::get<0>(info.param)].name) + "_Block" +
                                  std::to_string(std::get<1>(info.param));
                         });

// The host chooses program 46 after resume and before the first block; the
// chord comes on the song's first tick.
class QrHostChosenProgramTest : public ::testing::TestWithParam<std::tuple<Chosen, int>> {};

std::string WayName(const ::testing::TestParamInfo<std::tuple<Chosen, int>>& info)
{
  return std::string(NameOf(std::get<0>(info.param))) + "_Block" + std::to_string(std::get<1>(info.param));
}

TEST_P(QrHostChosenProgramTest, IsInPlaceForTheFirstBlock)
{
  ExpectSameRendersAtTheOwnLevel(Chord(0.0), 0.0, std::get<1>(GetParam()), std::get<0>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Ways, QrHostChosenProgramTest,
                         ::testing::Combine(::testing::Values(Chosen::kSetProgram, Chosen::kProgramChunk,
                                                              Chosen::kBankChunk),
                                            ::testing::Values(64, 512, 4096)),
                         WayName);

}  // namespace
