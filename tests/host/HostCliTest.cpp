// nimbra-host as a user runs it: every refusal exits non-zero with a clear
// message, and info, render and the chunk options do their work.
#include <gtest/gtest.h>

#include <pty.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstring>

#include "tests/host/HostTestUtil.h"
#include "tools/host/wav.h"

using hosttest::TempPath;

namespace {

const std::string kExe = NIMBRA_HOST_EXE;
const std::string kSynth = NIMBRA_HOSTTEST_SYNTH;
const std::string kFx = NIMBRA_HOSTTEST_FX;
const std::string kSwatch = NIMBRA_SWATCH_PLUGIN;

// A one-second phrase: four eighth notes at 120 BPM.
std::string SongFile()
{
  static const std::string path = [] {
    hosttest::Track t;
    t.Tempo(0, 500000);
    for (int i = 0; i < 4; ++i) t.Event(0, {0x90, uint8_t(60 + i), 100}).Event(240, {0x80, uint8_t(60 + i), 0});
    t.End();
    const std::string p = TempPath("song.mid");
    hosttest::WriteBytes(p, hosttest::File(0, 480, {t}));
    return p;
  }();
  return path;
}

std::vector<std::vector<float>> ReadWav(const std::string& path, int* rate = nullptr)
{
  std::vector<std::vector<float>> ch;
  std::string error;
  int r = 0;
  EXPECT_TRUE(HostReadWav(path, &ch, &r, &error)) << error;
  if (rate) *rate = r;
  return ch;
}

float Peak(const std::vector<std::vector<float>>& ch)
{
  float p = 0;
  for (auto& c : ch)
    for (float v : c) p = std::max(p, std::fabs(v));
  return p;
}

}  // namespace

// A MIDI file of 29 bytes whose one event comes 2^28 ticks in: at the
// default tempo a song of 279,620 seconds.
std::string EndlessSongFile()
{
  hosttest::Track t;
  t.Delta(0x0FFFFFFF).Raw({0xFF, 0x2F, 0x00});
  const std::string p = TempPath("endless.mid");
  hosttest::WriteBytes(p, hosttest::File(0, 480, {t}));
  return p;
}

// A WAV file whose header claims `rate`: written at 44.1 kHz, the rate and
// byte-rate fields changed afterwards.
std::string WavClaimingRate(const std::string& name, uint32_t rate)
{
  std::vector<std::vector<float>> mono(1, std::vector<float>(64, 0.25f));
  const std::string p = TempPath(name);
  std::string error;
  EXPECT_TRUE(HostWriteWav(p, mono, 44100, HostWavFormat::kFloat32, &error)) << error;
  std::vector<uint8_t> b = hosttest::ReadBytes(p);
  auto put32 = [&](size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + size_t(i)] = uint8_t(v >> (8 * i));
  };
  put32(24, rate);
  put32(28, static_cast<uint32_t>(uint64_t(rate) * 4 > 0xFFFFFFFFu ? 0xFFFFFFFFu : rate * 4));
  hosttest::WriteBytes(p, b);
  return p;
}

TEST(HostCli, RefusalsExitNonZeroWithAMessage)
{
  const std::string song = SongFile();
  std::vector<uint8_t> truncated = hosttest::ReadBytes(song);
  truncated.resize(truncated.size() - 5);
  const std::string bad = TempPath("truncated.mid");
  hosttest::WriteBytes(bad, truncated);
  const std::string text = TempPath("text.wav");
  hosttest::WriteBytes(text, {'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'});
  const std::string empty = TempPath("empty.chunk");
  hosttest::WriteBytes(empty, {});
  std::vector<std::vector<float>> stereo(2, std::vector<float>(100, 0.5f));
  const std::string in48k = TempPath("in48k.wav");
  std::string error;
  ASSERT_TRUE(HostWriteWav(in48k, stereo, 48000, HostWavFormat::kFloat32, &error)) << error;
  const std::string out = TempPath("refused.wav");
  const std::string render = "render " + kSynth + " --midi " + song + " --out " + out;
  // Hostile files: a folder and a FIFO where files go, a chunk the plug-in
  // refuses, an input WAV named again (or through a link) as the output,
  // WAV headers outside the rates a render takes, a song of three days, a
  // click script near the ends of int.
  const std::string folder = TempPath("a-folder");
  mkdir(folder.c_str(), 0700);
  const std::string fifo = TempPath("a-fifo");
  mkfifo(fifo.c_str(), 0600);
  const std::string garbageChunk = TempPath("garbage.chunk");
  hosttest::WriteBytes(garbageChunk, {'n', 'o', 'p', 'e'});
  const std::string link = TempPath("in48k-link.wav");
  std::remove(link.c_str());
  EXPECT_EQ(symlink(in48k.c_str(), link.c_str()), 0);
  const std::string oneHz = WavClaimingRate("one-hz.wav", 1), hugeHz = WavClaimingRate("huge-hz.wav", 2147483647u);
  const std::string endless = EndlessSongFile();
  const std::string bigClicks = TempPath("big-clicks.txt");
  const std::string clicks =
      "click 2147483647 2147483647\n"
      "drag -2147483648 -2147483648 2147483647 2147483647\n"
      "dblclick -2147483648 2147483647 right\n"
      "move 2147483647 -2147483648\n";
  hosttest::WriteBytes(bigClicks, std::vector<uint8_t>(clicks.begin(), clicks.end()));
  const std::string editor = "editor " + kSwatch + " --screenshot " + TempPath("shot.png");

  const struct {
    std::string args;
    int exitCode;
    std::string message;
  } cases[] = {
      {"", 2, "usage"},
      {"frobnicate", 2, "unknown command"},
      {"info", 2, "no plug-in library"},
      {"info /nonexistent/plugin.so", 1, "does not exist"},
      {"info " + text, 1, "cannot load"},
      {"info " + kFx, 1, "has no entry"},
      {"info " + kFx + " --entry nosuch", 1, "has no entry 'nosuch'"},
      {"info " + kFx + " --entry nimbra_hosttest_null", 1, "returned no effect"},
      {"info " + kFx + " --entry nimbra_hosttest_badmagic", 1, "bad magic"},
      {"info " + kFx + " --entry nimbra_hosttest_refuse", 1, "refused to open"},
      {"info " + kSynth + " --bogus", 2, "unknown option '--bogus'"},
      {"info " + kSynth + " --entry", 2, "needs a value"},
      {"info " + kSynth + " " + kSynth, 2, "unexpected argument"},
      {"render " + kSynth + " --midi " + song, 2, "--out"},
      {"render " + kSynth + " --out " + out, 2, "nothing to render"},
      {"render " + kSynth + " --midi " + bad + " --out " + out, 1, "claims"},
      {"render " + kSynth + " --midi /nonexistent.mid --out " + out, 1, "cannot open MIDI file"},
      {"render " + kFx + " --entry main_qz --in " + text + " --out " + out, 1, "cannot read audio file"},
      {"render " + kFx + " --entry main_qz --in " + in48k + " --rate 44100 --out " + out, 1, "no resampling"},
      {render + " --block 0", 2, "--block"},
      {render + " --block 70000", 2, "--block"},
      {render + " --rate abc", 2, "--rate"},
      {render + " --rate 44100x", 2, "--rate"},
      {render + " --seconds -1", 2, "--seconds"},
      {render + " --seconds nan", 2, "--seconds"},
      {render + " --program -1", 2, "--program"},
      {render + " --program 4", 1, "program 4 does not exist"},
      {render + " --format mp3", 2, "--format"},
      {render + " --tail -1", 2, "--tail"},
      {render + " --tail nan", 2, "--tail"},
      {render + " --tail 5 --seconds 1", 2, "--tail and --seconds"},
      {render + " --program-chunk", 2, "--program-chunk"},
      {render + " --load-chunk /nonexistent.chunk", 1, "cannot open"},
      {render + " --load-chunk " + empty, 1, "is empty"},
      {"render " + kSynth + " --midi " + song + " --out /nonexistent/dir/out.wav", 1, "cannot write audio file"},
      {"render " + kFx + " --entry main_qz --in " + in48k + " --out " + out + " --save-chunk " +
           TempPath("fx.chunk"),
       1, "no bank chunk"},
      {"chunk " + kSynth, 2, "--save"},
      {"chunk " + kSynth + " --save " + TempPath("c.chunk") + " --program 9", 1, "program 9 does not exist"},
      {"chunk " + kFx + " --entry main_qz --save " + TempPath("c.chunk"), 1, "no bank chunk"},
      {"render " + kSynth + " --midi " + folder + " --out " + out, 1,
       "cannot open MIDI file '" + folder + "': Is a directory"},
      {"render " + kSynth + " --midi " + fifo + " --out " + out, 1, "not a regular file"},
      {render + " --load-chunk " + folder, 1, "cannot open chunk file '" + folder + "': Is a directory"},
      {render + " --load-chunk " + fifo, 1, "cannot open chunk file '" + fifo + "': not a regular file"},
      {"render " + kFx + " --entry main_qz --in " + folder + " --out " + out, 1, "Is a directory"},
      {"render " + kFx + " --entry main_qz --in " + fifo + " --out " + out, 1, "not a regular file"},
      {editor + " --clicks " + folder, 1, "cannot open click script '" + folder + "': Is a directory"},
      {editor + " --clicks " + fifo, 1, "not a regular file"},
      {render + " --load-chunk " + garbageChunk, 1, "refused the bank chunk"},
      {"render " + kFx + " --entry main_qz --in " + in48k + " --out " + in48k, 1, "would overwrite it"},
      {"render " + kFx + " --entry main_qz --in " + in48k + " --out " + link, 1, "would overwrite it"},
      {"render " + kSynth + " --midi " + song + " --out " + song, 1, "would overwrite it"},
      {render + " --save-chunk " + out, 1, "name the same file"},
      {"render " + kFx + " --entry main_qz --in " + oneHz + " --out " + out, 1, "runs at 1 Hz, outside"},
      {"render " + kFx + " --entry main_qz --in " + hugeHz + " --out " + out, 1, "runs at 2147483647 Hz, outside"},
      {"render " + kSynth + " --midi " + endless + " --out " + out, 1, "lasts 279620 s, longer than a day"},
      {"info " + kFx, 1, "it exports 'main_qz' (try --entry main_qz)"},
      // Not refusals, but worth a word: inputs the plug-in cannot take.
      {"render " + kSynth + " --in " + in48k + " --out " + out, 0, "has no inputs"},
      // Hostile but harmless: a long song rendered in part, clicks far off the window.
      {"render " + kSynth + " --midi " + endless + " --seconds 0.1 --out " + out, 0, ""},
      {editor + " --clicks " + bigClicks, 0, ""},
  };
  for (const auto& c : cases) {
    const hosttest::RunResult r = hosttest::Run(kExe, c.args);
    EXPECT_EQ(r.exitCode, c.exitCode) << c.args << "\n" << r.err;
    EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << "\nstderr: " << r.err;
  }
}

TEST(HostCli, InfoPrintsTheIdentity)
{
  const hosttest::RunResult r = hosttest::Run(kExe, "info " + kSynth);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  for (const char* line : {"entry: VSTPluginMain\n", "effect name: Host Test Synth\n", "vendor: Nimbra Tests\n",
                           "product: hosttest-synth\n", "vendor version: 1\n", "unique id: 'NHts' (0x4e487473)\n",
                           "inputs: 0\n", "outputs: 2\n", "flags: 0x130 CanReplacing ProgramChunks IsSynth\n",
                           "plug category: Synth (2)\n", "identify: 'NvEf'\n", "programs: 4\n",
                           "  program 2: Loud\n", "parameters: 1\n", "  parameter 0: Level = 10 %\n"})
    EXPECT_NE(r.out.find(line), std::string::npos) << line << "\n" << r.out;
  EXPECT_NE(r.out.find("initial delay: 0 frames (0.00 ms at 44100 Hz)\n"), std::string::npos) << r.out;
  const hosttest::RunResult fx = hosttest::Run(kExe, "info " + kFx + " --entry main_qz");
  ASSERT_EQ(fx.exitCode, 0) << fx.err;
  EXPECT_NE(fx.out.find("inputs: 2\n"), std::string::npos) << fx.out;
  EXPECT_NE(fx.out.find("plug category: Effect (1)\n"), std::string::npos) << fx.out;
  // The delay the plug-in reports, for a host to compensate.
  const hosttest::RunResult late = hosttest::Run(kExe, "info " + kFx + " --entry nimbra_hosttest_delayed");
  ASSERT_EQ(late.exitCode, 0) << late.err;
  EXPECT_NE(late.out.find("initial delay: 64 frames (1.45 ms at 44100 Hz)\n"), std::string::npos) << late.out;
}

// "--help" or "-h" after a command, with or without a library and before or
// after other options, prints that command's usage and options on stdout
// and runs nothing.
TEST(HostCli, EveryCommandAnswersHelpWithItsUsage)
{
  const struct {
    const char* command;
    const char* option;  // one of the command's own options, which its help describes
  } commands[] = {{"info", "--entry NAME"}, {"render", "--tail MAX"}, {"chunk", "--save FILE"},
                  {"editor", "--clicks SCRIPT"}};
  for (const auto& c : commands) {
    const std::string command = c.command;
    for (const std::string& args :
         {command + " --help", command + " -h", command + " " + kSynth + " --help", command + " --entry x --help"}) {
      const hosttest::RunResult r = hosttest::Run(kExe, args);
      EXPECT_EQ(r.exitCode, 0) << args << "\n" << r.err;
      EXPECT_EQ(r.err, "") << args;
      EXPECT_EQ(r.out.rfind("usage:\n  nimbra-host " + command + " LIB", 0), 0u) << args << "\n" << r.out;
      EXPECT_NE(r.out.find(c.option), std::string::npos) << args << "\n" << r.out;
    }
  }
  // The host's own help lists every command.
  const hosttest::RunResult all = hosttest::Run(kExe, "--help");
  EXPECT_EQ(all.exitCode, 0);
  for (const auto& c : commands)
    EXPECT_NE(all.out.find(std::string("  nimbra-host ") + c.command + " LIB"), std::string::npos) << all.out;
}

TEST(HostCli, RenderWritesTheSongPlusTail)
{
  const std::string out = TempPath("song.wav"), out24 = TempPath("song24.wav");
  hosttest::RunResult r = hosttest::Run(kExe, "render " + kSynth + " --midi " + SongFile() + " --out " + out +
                                        " --rate 48000 --block 100 --program 3");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("wrote " + out), std::string::npos) << r.out;
  int rate = 0;
  const auto wav = ReadWav(out, &rate);
  EXPECT_EQ(rate, 48000);
  ASSERT_EQ(wav.size(), 2u);
  EXPECT_EQ(wav[0].size(), 48000u * 3);  // one second of song, two of tail
  EXPECT_GT(Peak(wav), 0.1f);

  r = hosttest::Run(kExe, "render " + kSynth + " --midi " + SongFile() + " --out " + out24 +
                    " --rate 48000 --format pcm24 --seconds 0.5");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto wav24 = ReadWav(out24);
  ASSERT_EQ(wav24.size(), 2u);
  EXPECT_EQ(wav24[0].size(), 24000u);
  EXPECT_EQ(hosttest::ReadBytes(out24).size(), 44u + 24000u * 2 * 3);  // plain 24-bit PCM
  EXPECT_GT(Peak(wav24), 0.0f);
}

// An offline render is the same file every time: nothing in it depends on
// when it was written (the second render starts in a later second).
TEST(HostCli, RenderingTwiceWritesTheSameFile)
{
  const std::string first = TempPath("again-1.wav"), second = TempPath("again-2.wav");
  const std::string args = "render " + kSynth + " --midi " + SongFile() + " --rate 48000 --seconds 0.5 --out ";
  ASSERT_EQ(hosttest::Run(kExe, args + first).exitCode, 0);
  usleep(1100 * 1000);
  ASSERT_EQ(hosttest::Run(kExe, args + second).exitCode, 0);
  EXPECT_EQ(hosttest::ReadBytes(first), hosttest::ReadBytes(second));
}

// --tail renders past the song until the output has stayed below -90 dBFS
// for half a second, and no longer than the longest tail it is given.
TEST(HostCli, RenderWithATailEndsWhenTheSoundHasDiedAway)
{
  // The test synth's notes stop at their note-off: the song's last one at 1 s.
  const std::string out = TempPath("tail.wav");
  hosttest::RunResult r = hosttest::Run(kExe, "render " + kSynth + " --midi " + SongFile() + " --out " + out +
                                        " --rate 48000 --block 100 --program 3 --tail 10");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  auto wav = ReadWav(out);
  ASSERT_EQ(wav.size(), 2u);
  EXPECT_EQ(wav[0].size(), 48000u * 3 / 2);
  EXPECT_GT(Peak(wav), 0.1f);

  // A note never let go: the render stops at the longest tail, and says so.
  hosttest::Track t;
  t.Tempo(0, 500000);
  t.Event(0, {0x90, 60, 100}).End(960);
  const std::string held = TempPath("held.mid");
  hosttest::WriteBytes(held, hosttest::File(0, 480, {t}));
  r = hosttest::Run(kExe, "render " + kSynth + " --midi " + held + " --out " + out +
                    " --rate 48000 --block 100 --program 3 --tail 0.25");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  wav = ReadWav(out);
  ASSERT_EQ(wav.size(), 2u);
  EXPECT_EQ(wav[0].size(), 48000u * 5 / 4);
  EXPECT_NE(r.err.find("still above -90 dBFS"), std::string::npos) << r.err;
}

TEST(HostCli, ChunksRoundTripThroughFiles)
{
  const std::string bank = TempPath("bank.chunk"), bank2 = TempPath("bank2.chunk");
  const std::string a = TempPath("a.wav"), b = TempPath("b.wav"), c = TempPath("c.wav");
  const std::string base = "render " + kSynth + " --midi " + SongFile() + " --seconds 1 ";
  // Program 2 saved in the bank comes back selected by the bank alone.
  ASSERT_EQ(hosttest::Run(kExe, base + "--program 2 --save-chunk " + bank + " --out " + a).exitCode, 0);
  hosttest::RunResult r = hosttest::Run(kExe, base + "--load-chunk " + bank + " --save-chunk " + bank2 + " --out " + b);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(hosttest::ReadBytes(bank).empty());
  EXPECT_EQ(hosttest::ReadBytes(bank), hosttest::ReadBytes(bank2));
  EXPECT_EQ(ReadWav(a), ReadWav(b));
  ASSERT_EQ(hosttest::Run(kExe, base + "--out " + c).exitCode, 0);
  EXPECT_NE(ReadWav(a), ReadWav(c));  // program 0 is quieter

  // A program chunk lands in the program chosen with it.
  const std::string prog = TempPath("prog.chunk"), p1 = TempPath("p1.wav"), p3 = TempPath("p3.wav");
  ASSERT_EQ(hosttest::Run(kExe, base + "--program 1 --program-chunk --save-chunk " + prog + " --out " + p1).exitCode, 0);
  r = hosttest::Run(kExe, base + "--program 3 --program-chunk --load-chunk " + prog + " --out " + p3);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadWav(p1), ReadWav(p3));

  // The chunk command saves the same state without rendering.
  const std::string direct = TempPath("direct.chunk");
  r = hosttest::Run(kExe, "chunk " + kSynth + " --program 2 --save " + direct);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(hosttest::ReadBytes(direct), hosttest::ReadBytes(bank));
}

TEST(HostCli, EffectRendersItsInputWithoutMidi)
{
  std::vector<std::vector<float>> in(2, std::vector<float>(4800));
  for (size_t i = 0; i < 4800; ++i) {
    in[0][i] = 0.5f * std::sin(float(i) * 0.05f);
    in[1][i] = -0.25f;
  }
  const std::string inPath = TempPath("fx-in.wav"), outPath = TempPath("fx-out.wav");
  std::string error;
  ASSERT_TRUE(HostWriteWav(inPath, in, 48000, HostWavFormat::kFloat32, &error)) << error;
  const hosttest::RunResult r =
      hosttest::Run(kExe, "render " + kFx + " --entry main_qz --in " + inPath + " --out " + outPath + " --block 333");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  int rate = 0;
  const auto out = ReadWav(outPath, &rate);
  EXPECT_EQ(rate, 48000);  // taken from the input
  ASSERT_EQ(out.size(), 2u);
  ASSERT_EQ(out[0].size(), 4800u + 96000u);
  for (int c = 0; c < 2; ++c) {
    EXPECT_TRUE(std::equal(in[c].begin(), in[c].end(), out[c].begin())) << c;
    EXPECT_EQ(*std::max_element(out[c].begin() + 4800, out[c].end()), 0.0f);
  }
}

TEST(HostCli, MultiChannelFilesMapChannelByChannel)
{
  // Three channels into a four-channel effect: the fourth input is silent,
  // and all four outputs become channels of the result, 24-bit this time.
  std::vector<std::vector<float>> in(3, std::vector<float>(1000));
  for (size_t i = 0; i < 1000; ++i)
    for (int c = 0; c < 3; ++c) in[c][i] = float(c + 1) * 0.125f;
  const std::string inPath = TempPath("quad-in.wav"), outPath = TempPath("quad-out.wav");
  std::string error;
  ASSERT_TRUE(HostWriteWav(inPath, in, 44100, HostWavFormat::kFloat32, &error)) << error;
  const hosttest::RunResult r = hosttest::Run(kExe, "render " + kFx + " --entry nimbra_hosttest_quad --in " + inPath +
                                                        " --out " + outPath + " --format pcm24 --seconds 0.01");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("input 4 of the plug-in gets silence"), std::string::npos) << r.err;
  const auto out = ReadWav(outPath);
  ASSERT_EQ(out.size(), 4u);
  ASSERT_EQ(out[0].size(), 441u);
  for (int c = 0; c < 3; ++c) EXPECT_NEAR(out[c][100], float(c + 1) * 0.125f, 1e-6f) << c;
  EXPECT_EQ(out[3][100], 0.0f);
}

TEST(HostCli, LongRendersReportProgress)
{
  const hosttest::RunResult r =
      hosttest::Run(kExe, "render " + kSynth + " --midi " + SongFile() + " --seconds 40 --rate 8000 --out " +
                    TempPath("long.wav"));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.err.find("render:  25%"), std::string::npos) << r.err;
  EXPECT_NE(r.err.find("render: 100% (40.0 of 40.0 s)"), std::string::npos) << r.err;
}

// On a terminal a render longer than a few seconds keeps one progress line
// up to date and ends it.
TEST(HostCli, RendersShowProgressOnATerminal)
{
  const std::string out = TempPath("terminal.wav");
  const std::string args[] = {kExe, "render", kSynth, "--midi", SongFile(), "--seconds", "6",
                              "--rate", "8000", "--out", out};
  int master = -1;
  const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  std::string seen;
  char buf[4096];
  for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) seen.append(buf, static_cast<size_t>(n));
  close(master);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status)) << seen;
  EXPECT_EQ(WEXITSTATUS(status), 0) << seen;
  EXPECT_NE(seen.find("\rrender:  50% (3.0 of 6.0 s)"), std::string::npos) << seen;
  EXPECT_NE(seen.find("\rrender: 100% (6.0 of 6.0 s)\r\n"), std::string::npos) << seen;
  EXPECT_NE(seen.find("wrote " + out), std::string::npos) << seen;
}

// A WAV past 4 GiB of data cannot count its sizes; the writer takes RF64
// for it (decided from the length it is told), and libsndfile reads it back.
TEST(HostWav, DataPastFourGiBIsWrittenAsRf64)
{
  EXPECT_FALSE(HostWavWriter::NeedsRf64(268400000, 4, HostWavFormat::kFloat32));
  EXPECT_TRUE(HostWavWriter::NeedsRf64(268500000, 4, HostWavFormat::kFloat32));
  EXPECT_FALSE(HostWavWriter::NeedsRf64(715800000, 2, HostWavFormat::kPcm24));
  EXPECT_TRUE(HostWavWriter::NeedsRf64(715900000, 2, HostWavFormat::kPcm24));
  EXPECT_TRUE(HostWavWriter::NeedsRf64(int64_t{24} * 3600 * 192000, 4, HostWavFormat::kFloat32));  // a day

  for (bool huge : {false, true}) {
    const std::string path = TempPath(huge ? "rf64.wav" : "riff.wav");
    HostWavWriter w;
    std::string error;
    ASSERT_TRUE(w.Open(path, 4, 48000, HostWavFormat::kFloat32, huge ? 300000000 : 1000, &error)) << error;
    EXPECT_EQ(w.rf64(), huge);
    std::vector<float> ch[4];
    const float* ptr[4];
    for (int c = 0; c < 4; ++c) {
      ch[c].resize(1000);
      for (int i = 0; i < 1000; ++i) ch[c][size_t(i)] = 0.001f * float(i % 100) - 0.05f * float(c);
      ptr[c] = ch[c].data();
    }
    ASSERT_TRUE(w.Write(ptr, 1000));
    ASSERT_TRUE(w.Close(&error)) << error;
    const std::vector<uint8_t> bytes = hosttest::ReadBytes(path);
    ASSERT_GE(bytes.size(), 4u);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), huge ? "RF64" : "RIFF");
    const auto back = ReadWav(path);
    ASSERT_EQ(back.size(), 4u);
    for (int c = 0; c < 4; ++c) EXPECT_EQ(back[size_t(c)], ch[c]) << c;
  }
}

// A mixer module given an input with a sample that is not a number renders
// silence for that sample on every output, never full scale.
TEST(HostCli, AMixerModuleTakesANonFiniteSampleAsSilence)
{
  const std::string module = std::string(NIMBRA_PLUGIN_DIR) + "/faderbank1.so";
  std::vector<std::vector<float>> in(4, std::vector<float>(4800, 0.125f));
  for (auto& c : in) c[2400] = NAN;
  const std::string inPath = TempPath("nan-in.wav"), outPath = TempPath("nan-out.wav");
  std::string error;
  ASSERT_TRUE(HostWriteWav(inPath, in, 48000, HostWavFormat::kFloat32, &error)) << error;
  const hosttest::RunResult r =
      hosttest::Run(kExe, "render " + module + " --entry main_qz --in " + inPath + " --out " + outPath + " --seconds 0.1");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const auto out = ReadWav(outPath);
  ASSERT_EQ(out.size(), 6u);
  for (size_t c = 0; c < out.size(); ++c) {
    EXPECT_EQ(out[c][2400], 0.0f) << "output " << c;
    for (float v : out[c]) ASSERT_TRUE(std::isfinite(v) && v > -1.0f && v < 1.0f) << "output " << c << " " << v;
  }
}
