// The install step: `cmake --install` into a scratch prefix puts each product
// once where Linux VST hosts look (lib/vst), the libraries only the rack loads
// in its private folder outside it, and each product loads and plays from
// there with what it needs beside it.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/host/HostTestUtil.h"
#include "tools/host/host.h"
#include "tools/host/wav.h"

namespace {

const std::string kExe = NIMBRA_HOST_EXE;

// Installs the build tree once for every test of this file; the install
// (some 100 MB) goes when the test program ends.
const std::string& Prefix()
{
  static const std::string prefix = [] {
    const std::string dir = hosttest::TempPath("install");
    const hosttest::RunResult r =
        hosttest::Run(NIMBRA_CMAKE_COMMAND, std::string("--install ") + NIMBRA_BUILD_DIR + " --prefix " + dir);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    std::atexit([] {
      std::error_code ignored;
      std::filesystem::remove_all(hosttest::TempPath("install"), ignored);
    });
    return dir;
  }();
  return prefix;
}

// What a product run from the install saves beside itself goes, so every
// test finds the install as it was installed.
void ForgetSettings() { std::filesystem::remove(Prefix() + "/lib/nimbra/Quorumrack/Quorumrack.so.settings"); }

std::string List(const std::string& folder)
{
  return hosttest::Run("/usr/bin/env", "LC_ALL=C ls -A " + Prefix() + "/" + folder).out;
}

bool IsElf(const std::filesystem::path& file)
{
  const std::vector<uint8_t> head = hosttest::ReadBytes(file.string());
  return head.size() >= 4 && head[0] == 0x7F && head[1] == 'E' && head[2] == 'L' && head[3] == 'F';
}

struct Installed {
  const char* path;       // below the prefix
  const char* product;    // the product name the library gives
  const char* program0;   // its first program, which shows the bank beside it was found
};

}  // namespace

TEST(HostInstall, EveryProductLoadsFromWhereItIsInstalled)
{
  const Installed cases[] = {
      {"lib/vst/Glideformer.so", "GLIDEFORMER", nullptr},
      {"lib/vst/Corvane.so", "Corvane", "Deep Saw Bass"},
      // Through the link: the rack finds its bank and libraries in its real folder.
      {"lib/vst/Quorumrack.so", "Quorumrack", "Silk Strings"},
      {"lib/nimbra/Quorumrack/Corvane.so", "Corvane", "Deep Saw Bass"},
  };
  for (const Installed& c : cases) {
    SCOPED_TRACE(c.path);
    const hosttest::RunResult r = hosttest::Run(kExe, "info " + Prefix() + "/" + c.path);
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_NE(r.out.find(std::string("product: ") + c.product + "\n"), std::string::npos) << r.out;
    if (c.program0) {
      EXPECT_NE(r.out.find(std::string("program 0: ") + c.program0 + "\n"), std::string::npos) << r.out;
    }
  }
  ForgetSettings();
}

// Nothing but the products is installed (no test plug-in, no settings a run
// of the build tree left behind); the hosts' folder holds the three products,
// the rack's folder every library it loads.
TEST(HostInstall, TheFoldersHoldExactlyTheProducts)
{
  EXPECT_EQ(List("lib/vst"), "Corvane.fxb\nCorvane.so\nGlideformer.so\nQuorumrack.so\n");
  const std::filesystem::path link = Prefix() + "/lib/vst/Quorumrack.so";
  ASSERT_TRUE(std::filesystem::is_symlink(link));
  EXPECT_EQ(std::filesystem::read_symlink(link), "../nimbra/Quorumrack/Quorumrack.so");
  EXPECT_EQ(List("lib/nimbra"), "Quorumrack\n");
  EXPECT_EQ(List("lib/nimbra/Quorumrack"),
            "Corvane.fxb\nCorvane.so\nNRB-Q.so\nNotesieve.so\nQuorumrack.fxb\nQuorumrack.so\nRV-70.so\n"
            "faderbank1.so\nfaderbank2.so\nfaderbank3.so\n");
}

// What a host does with its VST folder: every file below it, links followed,
// that is a library is loaded and asked what it is. Each of the three
// products is there once, as an instrument with a unique ID of its own, and
// no other library is.
TEST(HostInstall, AHostScanningTheVstFolderFindsEachProductOnce)
{
  namespace fs = std::filesystem;
  std::map<std::string, int> products;
  std::map<VstInt32, std::string> ids;
  int libraries = 0;
  for (const fs::directory_entry& e :
       fs::recursive_directory_iterator(Prefix() + "/lib/vst", fs::directory_options::follow_directory_symlink)) {
    if (!e.is_regular_file() || !IsElf(e.path())) continue;
    SCOPED_TRACE(e.path().string());
    ++libraries;
    EXPECT_EQ(e.path().extension(), ".so");
    {
      void* library = dlopen(e.path().c_str(), RTLD_NOW | RTLD_LOCAL);
      ASSERT_NE(library, nullptr) << dlerror();
      EXPECT_NE(dlsym(library, "VSTPluginMain"), nullptr);
      EXPECT_NE(dlsym(library, "main"), nullptr);
      dlclose(library);
    }
    std::string error;
    std::unique_ptr<HostPlugin> plugin = HostPlugin::Load(e.path().string(), HostConfig{}, &error);
    ASSERT_TRUE(plugin) << error;
    AEffect* effect = plugin->effect();
    EXPECT_NE(effect->flags & effFlagsIsSynth, 0);
    EXPECT_EQ(plugin->Dispatch(effGetPlugCategory), kPlugCategSynth);
    EXPECT_GT(effect->numOutputs, 0);
    const std::string product = plugin->ProductString();
    ++products[product];
    EXPECT_TRUE(ids.emplace(effect->uniqueID, product).second)
        << HostFourCC(effect->uniqueID) << " also belongs to " << ids[effect->uniqueID];
  }
  EXPECT_EQ(libraries, 3);
  EXPECT_EQ(products, (std::map<std::string, int>{{"Corvane", 1}, {"GLIDEFORMER", 1}, {"Quorumrack", 1}}));
  ForgetSettings();
}

// The rack as a host lists it plays a song: a chord on the common channel,
// which both parts play.
TEST(HostInstall, TheInstalledRackPlays)
{
  hosttest::Track t;
  t.Event(0, {0x90, 60, 100}).Event(0, {0x90, 64, 100}).Event(0, {0x90, 67, 100});
  t.Event(960, {0x80, 60, 0}).Event(0, {0x80, 64, 0}).Event(0, {0x80, 67, 0}).End(480);
  const std::string midi = hosttest::TempPath("installed-rack.mid");
  const std::string wav = hosttest::TempPath("installed-rack.wav");
  hosttest::WriteBytes(midi, hosttest::File(0, 480, {t}));
  const hosttest::RunResult r =
      hosttest::Run(kExe, "render " + Prefix() + "/lib/vst/Quorumrack.so --midi " + midi + " --out " + wav);
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  std::vector<std::vector<float>> channels;
  int rate = 0;
  std::string error;
  ASSERT_TRUE(HostReadWav(wav, &channels, &rate, &error)) << error;
  ASSERT_EQ(channels.size(), 2u);
  for (const std::vector<float>& c : channels) {
    double energy = 0.0;
    float peak = 0.0f;
    for (float x : c) {
      energy += double(x) * x;
      peak = std::max(peak, std::fabs(x));
    }
    EXPECT_GT(c.size(), size_t(rate));  // the song's length and more
    EXPECT_GT(peak, 0.01f);
    EXPECT_LE(peak, 1.0f);
    EXPECT_GT(std::sqrt(energy / double(c.size())), 1e-3);
  }
  ForgetSettings();
}
