// The rack's factory bank as a player meets it: Quorumrack.so loads
// "Quorumrack.fxb" from beside itself at start-up, shows its 128 names whole,
// and every program, each a sound of its own, plays a chord through both parts
// at an even level, in stereo, without clipping, and ends in silence.
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "quorumrack/engine/QrMemoryStream.h"
#include "quorumrack/engine/QrProgramStore.h"
#include "tests/quorumrack_host/QrHostRackFolder.h"
#include "tools/host/host.h"
#include "tests/support/TestSaveFailures.h"
#include "tools/qrbankgen/QrFactoryBank.h"

namespace fs = std::filesystem;

namespace {

const std::string kPlugins = QR_PLUGIN_DIR;

double Db(double x) { return x > 0.0 ? 20.0 * std::log10(x) : -999.0; }

std::vector<uint8_t> BankFile()
{
  std::ifstream in(kPlugins + "/Quorumrack.fxb", std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The bank beside the rack as the rack's own reader takes it.
const PerformanceBank& StoredBank()
{
  static const std::unique_ptr<ProgramStore> store = [] {
    auto s = std::make_unique<ProgramStore>(nullptr);
    const std::vector<uint8_t> file = BankFile();
    PlatRef<PlatStream> in;
    EXPECT_FALSE(PlatFailed(CreateMemoryStream(file.data(), file.size(), MemoryStream::kReadOnly, in.Out())));
    EXPECT_FALSE(PlatFailed(s->LoadPreset(-1, false, false, in.Get()))) << s->ErrorText();
    return s;
  }();
  return store->Bank();
}

constexpr double kRate = 48000.0;
// The chord comes long after the program is chosen, as a player's does: what
// a program's sounds do while they settle is not what it is heard as.
constexpr double kChordAt = 1.0, kRelease = kChordAt + 1.5;
constexpr double kLongestTail = 8.0;  // after the release
constexpr float kSilence = 3.1622777e-5f;  // -90 dBFS
constexpr double kQuietFor = 0.25;

struct Played {
  double peakDb = -999.0, rmsDb = -999.0, correlation = 1.0;
  double sideDb = -999.0;  // the largest left-right difference against the peak
  double tailSeconds = -1.0;  // from the release until -90 dBFS for good; -1: not within the longest tail
  bool finite = true;
  uint64_t hash = 0;  // of the chord's samples, bit for bit, until its release or the render's end
};

int64_t Frame(double t) { return static_cast<int64_t>(std::llround(t * kRate)); }

// A chord on the common channel, so that both parts play it (or each its own
// zone of it): C2 under C4-E4-G4 at velocity 100, from kChordAt after the
// program is chosen, held 1.5 s, then released; the render runs on until the
// sound has died away. Only its first `onlyFor` seconds when that is given.
Played PlayChord(HostPlugin& host, int program, double onlyFor = 0.0)
{
  const bool tail = onlyFor <= 0.0;
  host.Suspend();
  EXPECT_TRUE(host.SetProgram(program));  // not resumed: the switch completes at once
  host.Resume();
  HostRenderJob job;
  job.frames = Frame(tail ? kRelease + kLongestTail : kChordAt + onlyFor);
  for (uint8_t key : {36, 60, 64, 67}) job.events.push_back({Frame(kChordAt), {0x90, key, 100}});
  for (uint8_t key : {36, 60, 64, 67}) job.events.push_back({Frame(kRelease), {0x80, key, 0}});
  Played p;
  double peak = 0.0, side = 0.0, sumL = 0.0, sumR = 0.0, sumLR = 0.0;
  int64_t pos = 0, loudUntil = 0;
  const int64_t chord = Frame(kChordAt), heldFrom = Frame(kChordAt + 0.25), heldTo = Frame(kRelease);
  uint64_t hash = 14695981039346656037ull;  // FNV-1a
  job.output = [&](const float* const* out, int, int count) {
    for (int i = 0; i < count; ++i, ++pos) {
      const float l = out[0][i], r = out[1][i];
      if (!std::isfinite(l) || !std::isfinite(r)) p.finite = false;
      peak = std::max({peak, double(std::fabs(l)), double(std::fabs(r))});
      side = std::max(side, double(std::fabs(l - r)));
      if (std::fabs(l) >= kSilence || std::fabs(r) >= kSilence) loudUntil = pos + 1;
      if (pos >= chord && pos < heldTo)
        for (float v : {l, r}) hash = (hash ^ std::bit_cast<uint32_t>(v)) * 1099511628211ull;
      if (pos >= heldFrom && pos < heldTo) {
        sumL += double(l) * l;
        sumR += double(r) * r;
        sumLR += double(l) * r;
      }
    }
    return true;
  };
  const int64_t release = Frame(kRelease), quiet = Frame(kQuietFor);
  if (tail) job.finished = [&](int64_t done) { return done > release && done - std::max(loudUntil, release) >= quiet; };
  std::string error;
  EXPECT_TRUE(host.Render(job, &error)) << error;
  p.peakDb = Db(peak);
  p.sideDb = Db(side) - p.peakDb;
  p.rmsDb = Db(std::sqrt((sumL + sumR) / (2.0 * double(heldTo - heldFrom))));
  p.correlation = sumL > 0.0 && sumR > 0.0 ? sumLR / std::sqrt(sumL * sumR) : 1.0;
  if (tail && pos < job.frames) p.tailSeconds = double(std::max(loudUntil, release) - release) / kRate;
  p.hash = hash;
  return p;
}

}  // namespace

// The generator gives the same bytes again; the rack reads the file at
// start-up and the host sees 128 distinct names, none the initial one.
TEST(QrFactoryBank, TheRackStartsWithItsNamedFactoryBank)
{
  std::vector<uint8_t> built;
  std::string why;
  ASSERT_TRUE(QrBuildFactoryBank(QR_FACTORY_TABLE, &built, &why)) << why;
  EXPECT_EQ(built, BankFile()) << "the bank beside the rack is not the one the table gives";

  // Every program plays both synth parts and names and assigns its sixteen
  // controls; the bank follows the host's tempo.
  const PerformanceBank& bank = StoredBank();
  EXPECT_NE(bank.header.tempoFollow, 0u);
  const std::set<std::string> categories = {"Bass",      "Lead",      "SynthHard", "SynthSoft", "Motion", "Pad/Strings",
                                            "Brass",     "Choir",     "Key/Pluck", "Bell/Decay", "Arpeggio",
                                            "RhythmSeq", "Hit/Chord", "Split",     "SE/Other",  "Drum/Perc"};
  for (int i = 0; i < 128; ++i) {
    SCOPED_TRACE("program " + std::to_string(i));
    const PerformanceProgram& p = bank.programs[i];
    EXPECT_EQ(categories.count(p.GetText(1)), 1u) << p.GetText(1);
    for (int position : {0, 3}) {
      const uint32_t id = p.states[position].header.uniqueId;
      EXPECT_TRUE(id == static_cast<uint32_t>(VstFourCC("QZCR")) || id == static_cast<uint32_t>(VstFourCC("QZRV")))
          << "synth position " << position;
      EXPECT_TRUE(p.states[position].HasData());
    }
    for (int c = 0; c < kQrHostParamCount; ++c) {
      EXPECT_FALSE(p.ControlName(c).empty()) << "control " << c;
      EXPECT_TRUE(p.header.assign.pair[c].HasChainPosition()) << "control " << c;
    }
  }

  QrRackFolder folder;
  auto host = folder.Load();
  ASSERT_TRUE(host);
  ASSERT_EQ(host->effect()->numPrograms, 128);
  std::set<std::string> names;
  for (int i = 0; i < 128; ++i) {
    const std::string name = host->ProgramName(i);
    EXPECT_FALSE(name.empty()) << i;
    EXPECT_NE(name, "Init Program") << "program " << i << ": the bank beside the rack was not loaded";
    names.insert(name);
  }
  EXPECT_EQ(names.size(), 128u);
  EXPECT_EQ(host->Dispatch(effGetProgram), 0);
}

std::string Category(int program) { return StoredBank().programs[program].GetText(1); }

// The library shows "NNN:" and then 16 characters of each name (a column of
// 20 characters): every factory name reads whole there.
TEST(QrFactoryBank, EveryNameReadsWholeInTheLibrary)
{
  constexpr size_t kShownNameChars = 16;
  std::set<std::string> names;
  for (int i = 0; i < 128; ++i) {
    const std::string name = StoredBank().programs[i].GetName();
    EXPECT_LE(name.size(), kShownNameChars) << "program " << i << " \"" << name << "\"";
    EXPECT_TRUE(names.insert(name).second) << "program " << i << " \"" << name << "\" twice";
  }
}

// A rack fresh from loading, as a host opens it to play.
std::unique_ptr<HostPlugin> PlayingRack(const QrRackFolder& folder)
{
  auto host = folder.Load();
  if (!host) return host;
  host->SetSampleRate(kRate);
  host->SetBlockSize(512);
  host->Resume();
  return host;
}

// Every program is a sound of its own: no two play the chord bit for bit
// alike. Each is played by a fresh rack, so that what one program leaves
// behind cannot tell two equal programs apart.
TEST(QrFactoryBank, NoTwoProgramsSoundTheSame)
{
  QrRackFolder folder;
  std::map<uint64_t, int> heard;
  for (int program = 0; program < 128; ++program) {
    auto host = PlayingRack(folder);
    ASSERT_TRUE(host);
    const Played p = PlayChord(*host, program, 0.25);
    const auto [at, fresh] = heard.emplace(p.hash, program);
    EXPECT_TRUE(fresh) << "program " << program << " \"" << host->ProgramName(program) << "\" sounds as program "
                       << at->second << " \"" << host->ProgramName(at->second) << "\"";
  }
}

// Sixteen programs a case, so the bank plays in parallel. Each program is
// played by a rack of its own, fresh from loading as a player's would be, so
// that what the program before left running (a modulation's phase, a
// chorus's sweep) does not decide its figures. Each program's chord peaks
// between -10.5 and -5.5 dBFS; none is mono: every one differs between left
// and right, and all but the basses (whose low end sits in the middle, as a
// bass should) are clearly stereo.
class QrFactoryBankSound : public ::testing::TestWithParam<int> {};

TEST_P(QrFactoryBankSound, EveryProgramPlaysEvenlyInStereoAndEndsInSilence)
{
  QrRackFolder folder;
  for (int program = GetParam() * 16; program < GetParam() * 16 + 16; ++program) {
    auto host = PlayingRack(folder);
    ASSERT_TRUE(host);
    const std::string name = host->ProgramName(program);
    SCOPED_TRACE("program " + std::to_string(program) + " " + name);
    const Played p = PlayChord(*host, program);
    const bool bass = Category(program) == "Bass";
    std::printf("  %3d %-24s peak %6.1f dBFS  rms %6.1f dBFS  L/R correlation %5.3f  tail %4.1f s\n", program,
                name.c_str(), p.peakDb, p.rmsDb, p.correlation, p.tailSeconds);
    EXPECT_TRUE(p.finite);
    EXPECT_GE(p.peakDb, -10.5) << "too quiet";
    EXPECT_LE(p.peakDb, -5.5) << "too loud";
    EXPECT_GT(p.sideDb, -40.0) << "mono";
    EXPECT_LE(p.correlation, bass ? 0.98 : 0.90) << "not stereo";
    EXPECT_GE(p.tailSeconds, 0.0) << "still sounding " << kLongestTail << " s after the release";
  }
}

INSTANTIATE_TEST_SUITE_P(Programs, QrFactoryBankSound, ::testing::Range(0, 8));

// The generator writes through a temporary: a write that cannot be finished
// (here past a file-size limit, as a full disk would stop it) leaves the bank
// that was there, whole, and no part of the new one.
TEST(QrFactoryBank, AGeneratorWriteThatFailsKeepsTheBankThatWasThere)
{
  const fs::path folder = fs::temp_directory_path() / ("qrbankgen-" + std::to_string(getpid()));
  fs::create_directories(folder);
  const std::string out = (folder / "Quorumrack.fxb").string();
  const std::string old = "the bank that was there\n";
  std::ofstream(out, std::ios::binary) << old;
  const std::string command = std::string("'") + QR_BANKGEN_EXE + "' '" + QR_FACTORY_TABLE + "' '" + out + "'";
  const savefail::ChildResult child = savefail::RunWithFileSizeLimit(64 << 10, [&] {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) && WEXITSTATUS(status) == 1 ? std::string() : "exit status " + std::to_string(status);
  });
  EXPECT_TRUE(child.exited);
  EXPECT_EQ(child.text, "");
  std::ifstream in(out, std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
  std::vector<std::string> names;
  for (const fs::directory_entry& e : fs::directory_iterator(folder)) names.push_back(e.path().filename().string());
  EXPECT_EQ(names, std::vector<std::string>{"Quorumrack.fxb"});
  fs::remove_all(folder);
}
