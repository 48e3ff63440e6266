// nimbra-host editor on the products, as a user scripts it: sessions whose
// windows come and go while the host waits for them end cleanly. Under the
// address sanitizer this catches a freed window read by the host's window
// layer; in release, the hang, abort or crash that used to end it.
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
