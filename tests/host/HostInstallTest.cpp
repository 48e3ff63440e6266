// The install step: `cmake --install` into a scratch prefix lays the products
// out where Linux VST hosts look (lib/vst, the rack in a folder of its own),
// and each of them loads from there with what it needs beside it.
#include <gtest/gtest.h>

#include <string>

#include "HostTestUtil.h"

namespace {

const std::string kExe = NIMBRA_HOST_EXE;

// Installs the build tree once for every test of this file.
const std::string& Prefix()
{
  static const std::string prefix = [] {
    const std::string dir = hosttest::TempPath("install");
    const hosttest::RunResult r =
        hosttest::Run(NIMBRA_CMAKE_COMMAND, std::string("--install ") + NIMBRA_BUILD_DIR + " --prefix " + dir);
    EXPECT_EQ(r.exitCode, 0) << r.out << r.err;
    return dir;
  }();
  return prefix;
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
      {"lib/vst/Quorumrack/Quorumrack.so", "Quorumrack", "Silk Strings"},
      {"lib/vst/Quorumrack/Corvane.so", "Corvane", "Deep Saw Bass"},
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
}

// Nothing but the products is installed (no test plug-in, no settings a run
// of the build tree left behind), and the rack's folder holds every library
// it loads.
TEST(HostInstall, TheFoldersHoldExactlyTheProducts)
{
  const hosttest::RunResult vst = hosttest::Run("/usr/bin/env", "LC_ALL=C ls -A " + Prefix() + "/lib/vst");
  EXPECT_EQ(vst.out, "Corvane.fxb\nCorvane.so\nGlideformer.so\nQuorumrack\n");
  const hosttest::RunResult rack = hosttest::Run("/usr/bin/env", "LC_ALL=C ls -A " + Prefix() + "/lib/vst/Quorumrack");
  EXPECT_EQ(rack.out,
            "Corvane.fxb\nCorvane.so\nNRB-Q.so\nNotesieve.so\nQuorumrack.fxb\nQuorumrack.so\nRV-70.so\n"
            "faderbank1.so\nfaderbank2.so\nfaderbank3.so\n");
}
