// A short phrase rendered through Glideformer.so, compared with a recorded
// summary: per 50 ms window and output, the RMS level and the zero-crossing
// count. Levels, timing, routing and pitch all show in it; rounding does not.
// After an intended change of the sound (engine, wave data, factory banks),
// rerun with NIMBRA_UPDATE_GOLDEN=1 to record the new summary, and say why in
// the commit.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tools/host/host.h"

namespace {

constexpr double kRate = 44100.0;
constexpr int kWindow = 2205;  // 50 ms
constexpr int kWindows = 50;   // 2.5 s
constexpr int kProgram = 10;   // "Soft EP Keys" of the first bank

struct Summary {
  std::vector<double> rms;     // [window * 4 + channel]
  std::vector<int> crossings;  // same layout
};

Summary Render()
{
  std::string error;
  auto p = HostPlugin::Load(GF_PLUGIN_PATH, HostConfig{}, &error);
  EXPECT_TRUE(p) << error;
  Summary s;
  if (!p) return s;
  p->SetSampleRate(kRate);
  p->SetBlockSize(256);
  p->SetProgram(kProgram);
  p->Resume();
  std::vector<HostMidiEvent> ev;
  auto note = [&](double on, double off, uint8_t key, uint8_t vel) {
    ev.push_back({static_cast<int64_t>(on * kRate), {0x90, key, vel}});
    ev.push_back({static_cast<int64_t>(off * kRate), {0x80, key, 0}});
  };
  note(0.0, 1.5, 48, 100);
  note(0.0, 1.5, 55, 90);
  note(0.0, 1.5, 64, 90);
  note(0.5, 0.9, 72, 110);
  note(1.0, 1.4, 76, 80);
  note(1.5, 2.2, 79, 120);
  std::stable_sort(ev.begin(), ev.end(), [](const HostMidiEvent& a, const HostMidiEvent& b) { return a.frame < b.frame; });
  std::vector<std::vector<float>> out;
  EXPECT_TRUE(HostRenderToBuffers(*p, ev, int64_t{kWindow} * kWindows, {}, &out, &error)) << error;
  if (out.size() != 4) return s;
  for (int w = 0; w < kWindows; ++w)
    for (int c = 0; c < 4; ++c) {
      double sum = 0;
      int cross = 0;
      for (int k = w * kWindow; k < (w + 1) * kWindow; ++k) {
        const float x = out[static_cast<size_t>(c)][static_cast<size_t>(k)];
        sum += double(x) * x;
        if (k > w * kWindow && (x >= 0) != (out[static_cast<size_t>(c)][static_cast<size_t>(k - 1)] >= 0)) ++cross;
      }
      s.rms.push_back(std::sqrt(sum / kWindow));
      s.crossings.push_back(cross);
    }
  return s;
}

std::string GoldenPath() { return std::string(GF_GOLDEN_DIR) + "/phrase-summary.txt"; }

}  // namespace

TEST(GfGolden, PhraseMatchesTheRecordedSummary)
{
  const Summary now = Render();
  ASSERT_EQ(now.rms.size(), size_t{kWindows} * 4);

  if (std::getenv("NIMBRA_UPDATE_GOLDEN")) {
    std::ofstream f(GoldenPath());
    f << "# window channel rms crossings\n";
    for (int w = 0; w < kWindows; ++w)
      for (int c = 0; c < 4; ++c)
        f << w << ' ' << c << ' ' << now.rms[size_t(w * 4 + c)] << ' ' << now.crossings[size_t(w * 4 + c)] << '\n';
    GTEST_SKIP() << "recorded " << GoldenPath();
  }

  std::ifstream f(GoldenPath());
  ASSERT_TRUE(f) << "no recorded summary at " << GoldenPath();
  std::string line;
  int rows = 0;
  double loudest = 0;
  for (double r : now.rms) loudest = std::max(loudest, r);
  EXPECT_GT(loudest, 0.01);  // the phrase sounds at all
  while (std::getline(f, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream in(line);
    int w, c, crossings;
    double rms;
    ASSERT_TRUE(in >> w >> c >> rms >> crossings) << line;
    ASSERT_LT(w * 4 + c, static_cast<int>(now.rms.size()));
    const size_t i = size_t(w * 4 + c);
    // 3 % of the level (and a floor far below audibility), 3 % of the crossings.
    EXPECT_NEAR(now.rms[i], rms, 0.03 * rms + 1e-5) << "window " << w << " channel " << c;
    EXPECT_NEAR(now.crossings[i], crossings, 0.03 * crossings + 2) << "window " << w << " channel " << c;
    ++rows;
  }
  EXPECT_EQ(rows, kWindows * 4);
}
