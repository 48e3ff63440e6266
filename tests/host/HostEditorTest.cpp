// nimbra-host editor on the products, as a user scripts it: sessions whose
// windows come and go while the host waits for them, and file dialogs, end
// cleanly. Under the address sanitizer these catch a freed window read by
// the host's window layer and any of a library's code run after the library
// was closed; in release, the hang, abort or crash either used to end in.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "tests/host/HostTestUtil.h"

using hosttest::TempPath;

namespace {

const std::string kExe = NIMBRA_HOST_EXE;
const std::string kPlugins = NIMBRA_PLUGIN_DIR;

hosttest::RunResult Session(const std::string& library, const std::string& name, const std::string& script)
{
  const std::string clicks = TempPath(name + ".clicks");
  std::ofstream(clicks) << script;
  return hosttest::Run(kExe, "editor " + kPlugins + "/" + library + " --screenshot " + TempPath(name + ".png") +
                                 " --clicks " + clicks);
}

}  // namespace

TEST(HostEditor, ACancelledFileDialogEndsTheSessionCleanly)
{
  struct Case {
    const char* library;
    const char* script;
  };
  const Case cases[] = {
      // The program list's LOAD BANK button.
      {"Corvane.so", "click 676 429\nwait 80\nfile cancel\nclick 470 188\nwait 80\n"},
      // FILE, then LOAD ALL on the upper display.
      {"Glideformer.so", "click 668 64\nwait 60\nfile cancel\nclick 546 64\nwait 60\n"},
      // The controller section's map menu: Load Controller Map.
      {"Quorumrack.so", "menu 41024\nfile cancel\nclick 107 256\nwait 100\n"},
  };
  for (const Case& c : cases) {
    const hosttest::RunResult r = Session(c.library, std::string("dialog-") + c.library, c.script);
    EXPECT_EQ(r.exitCode, 0) << c.library << "\n" << r.err;
    EXPECT_NE(r.out.find("wrote "), std::string::npos) << c.library;
  }
}

// Header buttons clicked back to back: each click switches the rack's page,
// and its window thread destroys the old page's windows while the host is
// still advancing the clock over them.
TEST(HostEditor, RackPagesSwitchedBackToBackEndCleanly)
{
  const std::string script =
      "click 157 10\nclick 262 10\nclick 365 10\nclick 50 10\n"
      "click 157 10\nclick 262 10\nclick 365 10\nclick 50 10\n";
  const hosttest::RunResult r = Session("Quorumrack.so", "rack-pages", script);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("wrote "), std::string::npos);
}

// A program chosen as in the host's list, then the page of the synthesizer
// it plays in Synth2; a program the plug-in does not have is a bad script.
TEST(HostEditor, AScriptChoosesAProgramAsTheHostsListDoes)
{
  hosttest::RunResult r = Session("Quorumrack.so", "rack-program", "program 8\nwait 100\nclick 262 10\nwait 300\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_NE(r.out.find("wrote "), std::string::npos);
  r = Session("Quorumrack.so", "rack-no-program", "program 128\n");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("expected: program N"), std::string::npos) << r.err;
}
