// The paths of the per-sample voice work against each other. The scalar
// path is the reference; every vector path this processor has must render
// the same scenes to the bit: the benchmark scene, a busy scene (hard sync
// into voices before and after the master, one-shots that stop, a pitch that
// steps over a whole loop in one sample, wave sequences, stolen and delayed
// voices, events at odd times, odd render sizes) and the demo songs through
// the plug-in core.
//
// Run as a whole with NIMBRA_GF_VOICE_PATH=<scalar|sse2|avx2>, every voice
// test plays on that path; a path this processor lacks is skipped, saying so.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "bench/glideformer_voice/GfVoiceScene.h"
#include "glideformer/shell/GFCore.h"
#include "glideformer/voice/GFWaveCatalog.h"
#include "tests/glideformer_voice/GfVoiceFixture.h"

namespace {

const GFVoicePath kAllPaths[] = {GFVoicePath::Scalar, GFVoicePath::Sse2, GFVoicePath::Avx2};

class RequestedPath : public ::testing::Environment {
 public:
  void SetUp() override
  {
    const char* name = std::getenv("NIMBRA_GF_VOICE_PATH");
    if (!name) return;
    for (GFVoicePath p : kAllPaths) {
      if (std::strcmp(name, GFVoicePathName(p)) != 0) continue;
      if (!GFVoicePathAvailable(p))
        GTEST_SKIP() << "the " << name << " voice path is not available on this processor: not tested here";
      ASSERT_EQ(GFVoiceDefaultPath(), p);
      return;
    }
    FAIL() << "NIMBRA_GF_VOICE_PATH=" << name << " names no voice path (scalar, sse2, avx2)";
  }
};
::testing::Environment* const kRequestedPath = ::testing::AddGlobalTestEnvironment(new RequestedPath);

// The vector paths this processor has; the ones it lacks are named in *skipped.
std::vector<GFVoicePath> VectorPaths(std::string* skipped)
{
  std::vector<GFVoicePath> out;
  for (GFVoicePath p : {GFVoicePath::Sse2, GFVoicePath::Avx2}) {
    if (GFVoicePathAvailable(p)) out.push_back(p);
    else *skipped += std::string(skipped->empty() ? "" : ", ") + GFVoicePathName(p);
  }
  return out;
}

struct Take {
  std::vector<float> bus[4];
  void Add(float* const* b, int n)
  {
    for (int k = 0; k < 4; ++k) bus[k].insert(bus[k].end(), b[k], b[k] + n);
  }
};

void ExpectSameTake(const Take& ref, const Take& got, const std::string& what)
{
  double peak = 0;
  for (const auto& b : ref.bus)
    for (float v : b) peak = std::max(peak, static_cast<double>(std::fabs(v)));
  ASSERT_GT(peak, 1e-3) << what << ": the reference is silent, so it shows nothing";
  size_t differ = 0;
  double worst = 0;
  std::string first;
  for (int k = 0; k < 4; ++k) {
    ASSERT_EQ(ref.bus[k].size(), got.bus[k].size()) << what;
    for (size_t i = 0; i < ref.bus[k].size(); ++i) {
      const float a = ref.bus[k][i], b = got.bus[k][i];
      if (std::bit_cast<uint32_t>(a) == std::bit_cast<uint32_t>(b)) continue;
      if (differ++ == 0) {
        std::ostringstream s;
        s << "output " << k << " sample " << i << ": " << a << " against " << b;
        first = s.str();
      }
      worst = std::max(worst, std::fabs(static_cast<double>(a) - b) / peak);
    }
  }
  EXPECT_EQ(differ, 0u) << what << ": " << differ << " samples differ from the scalar path, the first at " << first
                        << ", the largest by " << worst << " of the peak";
}

// Each scene is a function of the path that returns its recording.
template <class Scene>
void ExpectAllPathsAgree(const char* scene, Scene render)
{
  const Take ref = render(GFVoicePath::Scalar);
  std::string skipped;
  for (GFVoicePath p : VectorPaths(&skipped)) ExpectSameTake(ref, render(p), std::string(scene) + ", " + GFVoicePathName(p));
  if (!skipped.empty()) std::printf("[   NOTE   ] %s: not on this processor, not compared: %s\n", scene, skipped.c_str());
}

TEST(GfVoicePaths, ChoosingAPath)
{
  EXPECT_TRUE(GFVoicePathAvailable(GFVoicePath::Scalar));
  EXPECT_TRUE(GFVoicePathAvailable(GFVoicePath::Sse2));  // every x86-64 processor
  EXPECT_TRUE(GFVoicePathAvailable(GFVoiceDefaultPath()));
  if (!std::getenv("NIMBRA_GF_VOICE_PATH")) {
    EXPECT_EQ(GFVoiceDefaultPath(), GFVoicePathAvailable(GFVoicePath::Avx2) ? GFVoicePath::Avx2 : GFVoicePath::Sse2);
  }
  CGFVoiceEngine engine;
  EXPECT_EQ(engine.Path(), GFVoiceDefaultPath());
  for (GFVoicePath p : kAllPaths) {
    EXPECT_EQ(engine.SetPath(p), GFVoicePathAvailable(p)) << GFVoicePathName(p);
    if (GFVoicePathAvailable(p)) {
      EXPECT_EQ(engine.Path(), p);
    }
  }
  EXPECT_FALSE(engine.SetPath(static_cast<GFVoicePath>(7)));
}

TEST(GfVoicePaths, BenchmarkSceneMatchesTheScalarPath)
{
  ExpectAllPathsAgree("benchmark scene", [](GFVoicePath path) {
    auto scene = std::make_unique<gfscene::Scene>(path);
    Take take;
    float* b[4] = {scene->bus[0], scene->bus[1], scene->bus[2], scene->bus[3]};
    for (int block = 0; block < 1500; ++block) {
      if (block == 700) {  // release half the keys, strike two again
        for (int k : {36, 48, 60, 72, 79}) scene->engine.PostMidi(0x80, static_cast<uint8_t>(k), 0, 5);
        scene->engine.PostMidi(0x90, 48, 70, 19);
        scene->engine.PostMidi(0x90, 79, 110, 31);
      }
      scene->engine.Render(nullptr, b[0], b[1], b[2], b[3], 32);
      take.Add(b, 32);
    }
    return take;
  });
}

// A wave whose every zone plays once and stops.
int OneShotWave()
{
  for (int w = 32; w <= 515; ++w) {
    const GFWaveCatalogEntry* e = GFWaveCatalogEntryOf(w);
    if (e && e->recipe == GFWaveRecipe::kOneShot) return w;
  }
  return 48;
}

void BusyPatches(GfTestHost& host)
{
  for (int p = 0; p < 8; ++p) GfMakePart(host.perf.parts[p], -1);
  auto part = [&](int p, int low, int high, int fxBus) {
    GfMakePart(host.perf.parts[p], p);
    host.perf.parts[p].keyLow = static_cast<uint8_t>(low);
    host.perf.parts[p].keyHi = static_cast<uint8_t>(high);
    host.perf.parts[p].fxBus = static_cast<int8_t>(fxBus);
    host.hasPatch[p] = true;
    return &host.patches[p];
  };
  auto voiced = [](GFOscillator& o) {
    o.cutoff = 60;
    o.exciter = 70;
    o.filterMod[0] = 4;  // LFO 1 on the filter
    o.filterMod[1] = 40;
    o.lfo1 = GFLfo{70, 127, 0, 0, 0, 13, 0, 13, 0};
    o.ampTimes[0] = 5;
    o.ampTimes[3] = 30;
  };
  // Part 0: four oscillators on hard sync, each at another rate, so A's
  // wraps restart B, C and D wherever the allocator put them.
  GFPatch* p = part(0, 0, 47, 30);
  GfMakePatch(*p, 34, 2);
  p->hardSync = 1;
  const int waves4[4] = {34, 150, 36, 440};
  const int semis[4] = {0, 5, 7, 12};
  for (int k = 0; k < 4; ++k) {
    GFSetOscWaveNumber(p->osc[k], waves4[k]);
    p->osc[k].semi = static_cast<int8_t>(semis[k]);
    voiced(p->osc[k]);
  }
  p->loop = 4;
  p->repeats = 127;
  const uint8_t xs[5] = {0, 255, 255, 0, 128}, ys[5] = {0, 0, 255, 255, 128};
  std::memcpy(p->pointX, xs, 5);
  std::memcpy(p->pointY, ys, 5);
  GFUpdateMixEnv(*p);
  // Part 1: two oscillators on hard sync, the slave a wave sequence.
  p = part(1, 48, 71, 102);
  GfMakePatch(*p, 397, 1);
  p->hardSync = 1;
  GFSetOscWaveNumber(p->osc[2], 0);
  p->osc[2].semi = -5;
  voiced(p->osc[0]);
  // Part 2: a one-shot that stops while the key is held.
  p = part(2, 72, 95, 80);
  GfMakePatch(*p, OneShotWave());
  voiced(p->osc[0]);
  // Part 3: a set-2 cycle high up, bent and pushed by the wheel far enough
  // that it steps over its four-sample loop more than once per sample.
  p = part(3, 96, 127, 105);
  GfMakePatch(*p, 398);
  p->osc[0].bendRange = 12;
  p->osc[0].pitchMod[0] = 9;  // wheel
  p->osc[0].pitchMod[1] = 127;
  p->osc[0].pitchMod[2] = 8;  // aftertouch + wheel
  p->osc[0].pitchMod[3] = 127;
  p->osc[0].busMask = 0xF;
  // Part 4: a delayed layer of part 0's keys, sequence 1 in position mode.
  p = part(4, 24, 47, 101);
  GFSetPartDelay(host.perf.parts[4], 5);
  GfMakePatch(*p, 1);
  voiced(p->osc[0]);
  // Sequences 0 (time mode, crossfades, a loop) and 1 (moved by the wheel).
  for (int seq = 0; seq < 2; ++seq) {
    GFWaveSeqHeader& hd = host.headers[seq];
    GFWaveSeqStep* pool = host.pools[seq];
    std::memset(&hd, 0, sizeof hd);
    const int n = 6;
    int total = 0;
    for (int i = 1; i <= n; ++i) {
      GFWaveSeqStep& s = pool[i];
      GFSetBE16(s.next, i < n ? i + 1 : 0);
      GFSetBE16(s.prev, i - 1);
      GFSetBE16(s.loopLink, i == 2 ? kGFLoopStartMark : (i == n ? 2 : kGFLoopNone));
      GFSetStepWaveNumber(s, 33 + 41 * i + seq);
      s.semi = static_cast<int8_t>(i % 3 - 1);
      s.fine = static_cast<int8_t>(7 * i);
      GFSetBE16(s.duration, 2 + i % 3);
      GFSetBE16(s.xfade, 1 + i % 2);
      s.level = static_cast<uint8_t>(60 + 6 * i);
      total += 2 + i % 3;
    }
    GFSetBE16(hd.firstStep, 1);
    GFSetBE16(hd.startLink, 1);
    hd.loopStart = 1;
    hd.loopEnd = n - 1;
    hd.loopDirRepeats = seq ? 127 : 0x80 | 127;
    hd.modSource = static_cast<uint8_t>(seq ? 9 : 0);
    hd.modAmount = static_cast<int8_t>(seq ? 100 : 0);
    GFSetBE16(hd.totalLength, total);
    GFSetBE16(hd.posScale, 100 * total / 127);
  }
}

Take RenderBusy(GFVoicePath path)
{
  auto host = std::make_unique<GfTestHost>();
  BusyPatches(*host);
  auto engine = std::make_unique<CGFVoiceEngine>(host.get());
  engine->SetPath(path);
  engine->SetPerformanceSource(&host->perfPtr);
  engine->SetWaveSeqSync(true);
  engine->SetTempo(150.0f);
  Take take;
  float buf[4][128];
  float* b[4] = {buf[0], buf[1], buf[2], buf[3]};
  uint32_t random = 12345;
  auto next = [&](int n) {
    random = random * 1664525u + 1013904223u;
    return static_cast<int>((random >> 8) % static_cast<uint32_t>(n));
  };
  const int sizes[] = {32, 1, 7, 100, 32, 13, 64, 3};
  int done = 0;
  for (int block = 0; done < 31250 * 12; ++block) {
    const int n = sizes[block % 8];
    // A few messages per block at any frame of it: more keys than voices
    // (stealing, so voices start late), wheel, bend, pressure, damper.
    const int messages = next(4);
    for (int m = 0; m < messages; ++m) {
      const uint32_t at = static_cast<uint32_t>(next(n));
      const int kind = next(10);
      if (kind < 5) {
        engine->PostMidi(0x90, static_cast<uint8_t>(next(128)), static_cast<uint8_t>(1 + next(127)), at);
      } else if (kind < 7) {
        engine->PostMidi(0x80, static_cast<uint8_t>(next(128)), 0, at);
      } else if (kind == 7) {
        engine->PostMidi(0xB0, 1, static_cast<uint8_t>(next(128)), at);
      } else if (kind == 8) {
        engine->PostMidi(0xE0, 0, static_cast<uint8_t>(next(128)), at);
      } else {
        engine->PostMidi(next(2) ? 0xD0 : 0xB0, static_cast<uint8_t>(next(2) ? 64 : next(128)),
                         static_cast<uint8_t>(next(128)), at);
      }
    }
    if (block % 400 == 399) engine->PostMidi(0xB0, 120, 0, static_cast<uint32_t>(next(n)));  // all sound off
    // Calls that change voices between renders, as the synthesizer makes them.
    if (block % 300 == 100) engine->Audition(40 + next(60), 100);
    if (block % 300 == 180) engine->Audition(60, 0);
    if (block % 700 == 650) engine->SetTranspose(next(5) - 2);
    if (block % 500 == 250) engine->AllNotesOff();
    engine->Render(nullptr, b[0], b[1], b[2], b[3], n);
    take.Add(b, n);
    done += n;
  }
  return take;
}

TEST(GfVoicePaths, BusySceneMatchesTheScalarPath) { ExpectAllPathsAgree("busy scene", RenderBusy); }

// The pieces the vector paths hand to scalar code happen in the busy scene.
TEST(GfVoicePaths, BusySceneReachesTheRareCases)
{
  auto host = std::make_unique<GfTestHost>();
  BusyPatches(*host);
  auto engine = std::make_unique<CGFVoiceEngine>(host.get());
  engine->SetPerformanceSource(&host->perfPtr);
  float buf[4][32];
  // Hard sync: the slaves of a held part-0 note restart at their loop start.
  engine->PostMidi(0x90, 20, 100, 0);
  for (int i = 0; i < 100; ++i) engine->Render(nullptr, buf[0], buf[1], buf[2], buf[3], 32);
  ASSERT_EQ(engine->ActiveVoiceCount(), 4);
  int restarts = 0;
  int prev[4] = {};
  for (int i = 0; i < 3000; ++i) {
    engine->Render(nullptr, buf[0], buf[1], buf[2], buf[3], 1);
    for (int v = 1; v < 4; ++v) {
      const GFWavePlayer& p = engine->Voice(v).pl[0];
      if (p.index < prev[v] && p.index - p.loopStart <= 4) ++restarts;
      prev[v] = p.index;
    }
  }
  EXPECT_GE(restarts, 10);
  // A one-shot stops and parks while its key is held.
  engine->PostMidi(0xB0, 120, 0, 0);
  engine->PostMidi(0x90, 80, 100, 0);
  for (int i = 0; i < 2000; ++i) engine->Render(nullptr, buf[0], buf[1], buf[2], buf[3], 32);
  ASSERT_EQ(engine->ActiveVoiceCount(), 1);
  EXPECT_EQ(engine->Voice(0).pl[0].index, static_cast<int32_t>(kGFParkIndex));
  // The bent, pushed cycle advances more than its loop length per sample.
  engine->PostMidi(0xB0, 120, 0, 0);
  engine->PostMidi(0xB0, 1, 127, 0);
  engine->PostMidi(0xE0, 127, 127, 0);
  engine->PostMidi(0xD0, 127, 0, 0);
  engine->PostMidi(0x90, 124, 100, 0);
  for (int i = 0; i < 100; ++i) engine->Render(nullptr, buf[0], buf[1], buf[2], buf[3], 32);
  const GFWavePlayer& p = engine->Voice(0).pl[0];
  EXPECT_GT(p.inc, static_cast<float>(p.end - p.loopStart));
}

// The demo songs through the plug-in core (effects included), on each path.
Take RenderSongs(GFVoicePath path)
{
  const GFVoicePath before = GFVoiceDefaultPath();
  EXPECT_TRUE(GFVoiceSetDefaultPath(path));
  auto core = std::make_unique<CGFCore>();
  GFVoiceSetDefaultPath(before);
  Take take;
  if (!core->IsValid()) {
    ADD_FAILURE() << "the core did not build";
    return take;
  }
  core->SetSampleRate(31250.0f);
  core->SetBlockSize(32);
  core->Resume();
  float buf[4][32];
  float* b[4] = {buf[0], buf[1], buf[2], buf[3]};
  for (int song = 0; song < CGFCore::kNumSongs; ++song) {
    core->SelectPreviewSong(song);
    core->StartPreviewSong();
    for (int block = 0; block < 31250 * 8 / 32; ++block) {
      core->ProcessReplacing(nullptr, b, 32);
      take.Add(b, 32);
    }
    core->StopPreviewSong();
  }
  return take;
}

TEST(GfVoicePaths, DemoSongsMatchTheScalarPath) { ExpectAllPathsAgree("demo songs", RenderSongs); }

}  // namespace
