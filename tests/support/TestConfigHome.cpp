// Every test program gets a configuration folder of its own, so nothing a
// test does reaches the configuration of whoever runs the tests, and no two
// test programs running side by side share one: what a product saves in the
// user's configuration folder lands in a scratch folder, removed at the end.
// Child processes the tests start (the command-line host) inherit it.
#include <ftw.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*) { return std::remove(path); }

class TestConfigHome {
 public:
  TestConfigHome() : owner_(getpid())
  {
    char folder[] = "/tmp/nimbra-test-config-XXXXXX";
    if (!mkdtemp(folder)) return;
    folder_ = folder;
    setenv("XDG_CONFIG_HOME", folder, 1);
  }
  ~TestConfigHome()
  {
    // A forked child that exits leaves the folder to the program it came from.
    if (!folder_.empty() && getpid() == owner_) nftw(folder_.c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
  }

 private:
  pid_t owner_;
  std::string folder_;
};

const TestConfigHome gConfigHome;

}  // namespace
