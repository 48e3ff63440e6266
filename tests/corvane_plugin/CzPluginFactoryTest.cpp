// The factory bank as a player meets it: Corvane.so loads "Corvane.fxb" from
// beside itself, and every program sounds at middle C, neither silent nor
// clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/corvane_plugin/CzPluginFixture.h"
#include "tests/corvane_plugin/CzPluginHostUtil.h"
#include "tools/corvanegen/CzFactoryBank.h"
#include "tools/host/host.h"

namespace {

const char* kPlugin = CZ_PLUGIN_PATH;
const char* kBank = CZ_FACTORY_BANK_PATH;

}  // namespace

TEST(CzPluginFactory, TheGeneratedBankKeepsTheRules)
{
  const std::vector<uint8_t> file = cztest::ReadFile(kBank);
  std::string why;
  EXPECT_TRUE(CzCheckFactoryBank(file, &why)) << why;
  // The generator is deterministic: building again gives the same file.
  std::vector<uint8_t> again;
  ASSERT_TRUE(CzBuildFactoryBank(&again, &why)) << why;
  EXPECT_EQ(again, file);
}

TEST(CzPluginFactory, EveryProgramSoundsAtMiddleC)
{
  std::string error;
  auto p = HostPlugin::Load(kPlugin, HostConfig{}, &error);
  ASSERT_TRUE(p) << error;
  std::set<std::string> names;
  for (int i = 0; i < 32; ++i) names.insert(p->ProgramName(i));
  EXPECT_EQ(names.size(), 32u);
  EXPECT_EQ(names.count("Init Program"), 0u) << "the bank beside the library was not loaded";

  const double rate = 44100.0;
  p->SetSampleRate(rate);
  p->SetBlockSize(256);
  p->Resume();
  for (int i = 0; i < 32; ++i) {
    ASSERT_TRUE(p->SetProgram(i));
    // Past the program switch, then middle C held for 1.5 s and released.
    const int64_t start = 4096;
    const int64_t held = static_cast<int64_t>(rate * 1.5);
    std::vector<std::vector<float>> out;
    ASSERT_TRUE(HostRenderToBuffers(*p, {{start, {0x90, 60, 100}}, {start + held, {0x80, 60, 0}}},
                                    start + held + static_cast<int64_t>(rate * 1.5), {}, &out, &error))
        << error;
    double peak = 0, sum = 0, early = 0;
    size_t n = 0, ne = 0;
    for (const auto& ch : out) {
      for (size_t k = 0; k < ch.size(); ++k) {
        ASSERT_TRUE(std::isfinite(ch[k])) << i;
        peak = std::max(peak, double(std::fabs(ch[k])));
        if (k >= size_t(start) && k < size_t(start + held)) {
          sum += double(ch[k]) * ch[k];
          ++n;
        }
        if (k >= size_t(start) && k < size_t(start) + size_t(rate / 2)) {
          early += double(ch[k]) * ch[k];
          ++ne;
        }
      }
    }
    const double rms = std::sqrt(sum / double(n));
    const double attack = std::sqrt(early / double(ne));  // plucks say most in their first half second
    EXPECT_GT(std::max(rms, attack), 0.02) << "program " << i << " " << p->ProgramName(i) << " is nearly silent";
    EXPECT_LT(peak, 0.9) << "program " << i << " " << p->ProgramName(i) << " comes close to clipping";
    // The release ends in silence.
    double tail = 0;
    for (const auto& ch : out)
      for (size_t k = ch.size() - 2048; k < ch.size(); ++k) tail = std::max(tail, double(std::fabs(ch[k])));
    EXPECT_LT(tail, 0.01) << "program " << i << " " << p->ProgramName(i) << " rings on";
    std::printf("  %2d %-16s rms %.4f early %.4f peak %.4f\n", i, p->ProgramName(i).c_str(), rms, attack, peak);
    // Nothing carries into the next program.
    p->Dispatch(effMainsChanged, 0, 0);
    p->Dispatch(effMainsChanged, 0, 1);
  }
}

namespace {

int FindProgram(HostPlugin& p, const std::string& name)
{
  for (int i = 0; i < p.effect()->numPrograms; ++i)
    if (p.ProgramName(i) == name) return i;
  return -1;
}

std::vector<uint8_t> ChunkOf(int program, bool programChunk)
{
  std::string error;
  auto p = HostPlugin::Load(kPlugin, HostConfig{}, &error);
  std::vector<uint8_t> chunk;
  if (!p) return chunk;
  p->SetProgram(program);
  EXPECT_TRUE(p->GetChunk(programChunk, &chunk, &error)) << error;
  return chunk;
}

}  // namespace

// Each factory arpeggio chosen before the first note, by program change,
// program or bank chunk, a resume or a sample-rate change afterwards: a held
// C-E-G chord steps once per base note of the host's tempo (a sixteenth of
// 154.6 ms at 97 BPM, ...), from the chord on, as many steps as fit; the
// free-running one keeps its own rate at any tempo.
TEST(CzPluginFactory, ArpeggiosStepOnTheHostTempoWhateverCameBeforeTheFirstNote)
{
  struct Arp {
    const char* name;
    int ticks;  // 24ths of a quarter per step; 0: its own clock
  };
  const Arp arps[] = {{"Arp Up 16ths", 6}, {"Arp Up-Down", 12}, {"Arp Down Full", 4}, {"Arp Free Run", 0}};
  constexpr double kRate = 48000.0;
  struct Before {
    const char* what;
    double startRate;  // the rate set before the first resume
    void (*apply)(HostPlugin& p, int program);
  };
  const Before befores[] = {
      {"program change", kRate, [](HostPlugin& p, int program) { p.SetProgram(program); }},
      {"program, then resume", kRate,
       [](HostPlugin& p, int program) {
         p.Suspend();
         p.SetProgram(program);
         p.Resume();
       }},
      {"program chunk", kRate,
       [](HostPlugin& p, int program) {
         std::string error;
         EXPECT_TRUE(p.SetChunk(true, ChunkOf(program, true), &error)) << error;
       }},
      {"bank chunk", kRate,
       [](HostPlugin& p, int program) {
         std::string error;
         EXPECT_TRUE(p.SetChunk(false, ChunkOf(program, false), &error)) << error;
       }},
      {"program, then rate change", 44100.0,
       [](HostPlugin& p, int program) {
         p.SetProgram(program);
         p.SetSampleRate(kRate);
       }},
  };
  constexpr double kChordAt = 0.05;
  for (const Arp& arp : arps) {
    std::vector<int64_t> freeRun;  // the own clock's steps at the first tempo
    for (double bpm : {97.0, 140.0}) {
      for (const Before& before : befores) {
        SCOPED_TRACE(std::string(arp.name) + " at " + std::to_string(static_cast<int>(bpm)) + " BPM after " +
                     before.what);
        std::string error;
        auto p = HostPlugin::Load(kPlugin, HostConfig{}, &error);
        ASSERT_TRUE(p) << error;
        const int program = FindProgram(*p, arp.name);
        ASSERT_GE(program, 0);
        p->SetSampleRate(before.startRate);
        p->SetBlockSize(512);
        p->Resume();
        before.apply(*p, program);
        // Every step a burst; the settings under test (arpeggiator, tempo
        // sync, base note, key sync) stay as the program has them.
        czhost::SetBurstSound(*p);

        const double step = arp.ticks > 0 ? arp.ticks / 24.0 * 60.0 / bpm : 0.0;
        // Held to the middle of a step, so the last one is not on the release.
        const double hold = step > 0.0 ? (std::floor(2.0 / step) + 0.5) * step : 2.0;
        const auto frame = [](double t) { return static_cast<int64_t>(std::llround(t * kRate)); };
        HostRenderJob job;
        job.frames = frame(kChordAt + hold + 0.2);
        job.tempo = {{0, bpm}};
        for (int key : {48, 52, 55}) job.events.push_back({frame(kChordAt), {0x90, static_cast<uint8_t>(key), 100}});
        for (int key : {48, 52, 55})
          job.events.push_back({frame(kChordAt + hold), {0x80, static_cast<uint8_t>(key), 0}});
        std::vector<float> left;
        job.output = [&left](const float* const* out, int, int count) {
          left.insert(left.end(), out[0], out[0] + count);
          return true;
        };
        ASSERT_TRUE(p->Render(job, &error)) << error;
        const std::vector<int64_t> onsets = czhost::Onsets(left, kRate);

        ASSERT_FALSE(onsets.empty());
        EXPECT_NEAR(static_cast<double>(onsets[0]) / kRate, kChordAt, 0.002) << "the first step is the chord's";
        if (arp.ticks > 0) {
          EXPECT_EQ(onsets.size(), static_cast<size_t>(std::floor(2.0 / step)) + 1);
          for (size_t k = 1; k < onsets.size(); ++k)
            EXPECT_NEAR(static_cast<double>(onsets[k] - onsets[k - 1]) / kRate, step, 0.001) << "step " << k;
        } else if (freeRun.empty()) {
          freeRun = onsets;
          ASSERT_GE(onsets.size(), 4u);
          const double mean = static_cast<double>(onsets.back() - onsets.front()) / double(onsets.size() - 1);
          for (size_t k = 1; k < onsets.size(); ++k)
            EXPECT_NEAR(static_cast<double>(onsets[k] - onsets[k - 1]), mean, kRate * 0.001) << "step " << k;
        } else {
          ASSERT_EQ(onsets.size(), freeRun.size());
          for (size_t k = 0; k < onsets.size(); ++k) EXPECT_NEAR(onsets[k], freeRun[k], kRate * 0.001) << "step " << k;
        }
      }
    }
  }
}
