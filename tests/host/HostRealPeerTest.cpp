// The host against a VST 2.x plug-in built by others (Debian's amsynth):
// our effect record, dispatcher calls and callback meet a real peer. Without
// the package the test is skipped.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>

#include "tests/host/HostTestUtil.h"
#include "tools/host/wav.h"

namespace {

const char* const kAmsynth = "/usr/lib/vst/amsynth_vst.so";

bool Present()
{
  struct stat st{};
  return ::stat(kAmsynth, &st) == 0;
}

}  // namespace

TEST(HostRealPeer, AmsynthShowsItsIdentityAndPlays)
{
  if (!Present()) GTEST_SKIP() << kAmsynth << " is not installed (Debian package amsynth)";
  // It writes its settings under HOME; keep that out of the real one.
  const std::string home = hosttest::TempPath("home");
  for (const char* sub : {"", "/.local", "/.local/share"}) ::mkdir((home + sub).c_str(), 0700);

  hosttest::RunResult info = hosttest::Run("/usr/bin/env", "HOME=" + home + " " NIMBRA_HOST_EXE " info " +
                                                                std::string(kAmsynth));
  ASSERT_EQ(info.exitCode, 0) << info.err;
  for (const char* line : {"effect name: amsynth\n", "unique id: 'amsy'", "outputs: 2\n", "IsSynth",
                           "plug category: Synth (2)\n"})
    EXPECT_NE(info.out.find(line), std::string::npos) << line << "\n" << info.out;

  hosttest::Track t;
  t.Tempo(0, 500000);
  for (uint8_t key : {60, 64, 67}) t.Event(0, {0x90, key, 110});
  t.Event(960, {0x80, 60, 0}).Event(0, {0x80, 64, 0}).Event(0, {0x80, 67, 0}).End();
  const std::string mid = hosttest::TempPath("chord.mid"), wav = hosttest::TempPath("amsynth.wav");
  hosttest::WriteBytes(mid, hosttest::File(0, 480, {t}));
  const hosttest::RunResult render =
      hosttest::Run("/usr/bin/env", "HOME=" + home + " " NIMBRA_HOST_EXE " render " + std::string(kAmsynth) +
                                        " --midi " + mid + " --out " + wav + " --rate 48000 --block 256 --seconds 2");
  ASSERT_EQ(render.exitCode, 0) << render.err;
  std::vector<std::vector<float>> ch;
  int rate = 0;
  std::string error;
  ASSERT_TRUE(HostReadWav(wav, &ch, &rate, &error)) << error;
  ASSERT_EQ(ch.size(), 2u);
  EXPECT_EQ(rate, 48000);
  EXPECT_EQ(ch[0].size(), 96000u);
  float peak = 0;
  bool finite = true;
  for (auto& c : ch)
    for (float v : c) {
      finite = finite && std::isfinite(v);
      peak = std::max(peak, std::fabs(v));
    }
  EXPECT_TRUE(finite);
  EXPECT_GT(peak, 1e-3f) << "amsynth rendered silence";

  // Its state leaves through effGetChunk and comes back through effSetChunk.
  const std::string chunk = hosttest::TempPath("amsynth.chunk"), again = hosttest::TempPath("amsynth2.chunk");
  const std::string render2 = "HOME=" + home + " " NIMBRA_HOST_EXE " render " + std::string(kAmsynth) + " --midi " +
                              mid + " --out " + wav + " --seconds 0.1 ";
  hosttest::RunResult r = hosttest::Run("/usr/bin/env", render2 + "--program 3 --save-chunk " + chunk);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  r = hosttest::Run("/usr/bin/env", render2 + "--load-chunk " + chunk + " --save-chunk " + again);
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(hosttest::ReadBytes(chunk).empty());
  EXPECT_EQ(hosttest::ReadBytes(chunk), hosttest::ReadBytes(again));
}
