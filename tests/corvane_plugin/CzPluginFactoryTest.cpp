// The factory bank as a player meets it: Corvane.so loads "Corvane.fxb" from
// beside itself, and every program sounds at middle C, neither silent nor
// clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <set>
#include <string>
#include <vector>

#include "tests/corvane_plugin/CzPluginFixture.h"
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
