// The core's loaders of outside data, fed the same input three ways: as the
// host's bank chunk (setChunk), and as a file, through a memory file named
// by its /proc path, to the bank-file loader and to the SysEx importer.
// One core serves the whole run: building it is heavy, and whatever one
// input leaves behind is the state the next one meets, as in a long session.
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "glideformer/shell/GFCore.h"

namespace {

struct Rig {
  CGFCore core;
  int fd = -1;
  char path[64] = {};
  Rig()
  {
    fd = memfd_create("gf-shell-fuzz", 0);
    if (fd < 0 || !core.IsValid()) {
      std::perror("GfShellLoadFuzzer: set-up");
      std::abort();
    }
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
  }
  // The file holds exactly the input.
  void Fill(const uint8_t* data, size_t size)
  {
    if (ftruncate(fd, 0) != 0) std::abort();
    size_t done = 0;
    while (done < size) {
      const ssize_t n = pwrite(fd, data + done, size - done, static_cast<off_t>(done));
      if (n <= 0) std::abort();
      done += static_cast<size_t>(n);
    }
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static Rig* rig = new Rig();
  if (size > INT_MAX) return 0;
  rig->core.SetBankChunk(data, static_cast<int>(size));
  rig->Fill(data, size);
  rig->core.LoadChunk(rig->path, false);
  rig->core.ImportSyx(rig->path, -1);
  return 0;
}
