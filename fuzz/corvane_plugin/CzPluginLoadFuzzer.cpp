// What the plug-in reads from outside, fed the same input every way it can
// arrive: as the host's bank and program chunks, as a controller map, and as
// bank, program and controller-map files (from memory and, through a memory
// file named by its /proc path, from disk). One plug-in serves the whole run:
// whatever one input leaves behind is the state the next one meets.
#include <sys/mman.h>
#include <unistd.h>

#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "corvane/plugin/CorvaneVst.h"
#include "framework/VruFile.h"
#include "platform/message_box.h"

namespace {

VstIntPtr QuietHost(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
  return opcode == audioMasterVersion ? 2400 : 0;
}

struct Rig {
  CCorvaneVst vst{QuietHost};
  int fd = -1;
  char path[64] = {};
  std::vector<float> left = std::vector<float>(64), right = std::vector<float>(64);
  Rig()
  {
    fd = memfd_create("cz-plugin-fuzz", 0);
    if (fd < 0) {
      std::perror("CzPluginLoadFuzzer: set-up");
      std::abort();
    }
    std::snprintf(path, sizeof path, "/proc/self/fd/%d", fd);
    vst.getAeffect()->dispatcher(vst.getAeffect(), effMainsChanged, 0, 1, nullptr, 0.0f);
  }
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
  void Render()
  {
    float* out[2] = {left.data(), right.data()};
    vst.processReplacing(nullptr, out, 64);
    for (size_t i = 0; i < left.size(); ++i)
      if (left[i] != left[i] || right[i] != right[i]) std::abort();  // never a NaN out
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static Rig* rig = new Rig();
  if (size > INT_MAX) return 0;
  std::vector<uint8_t> copy(data, data + size);
  CCorvaneVst& vst = rig->vst;

  vst.setChunk(copy.data(), static_cast<VstInt32>(size), false);
  vst.setChunk(copy.data(), static_cast<VstInt32>(size), true);
  rig->Render();

  unsigned char map[160] = {};
  std::memcpy(map, data, size < sizeof map ? size : sizeof map);
  {
    CVruSemaphoreLock hold(vst.GetLock());
    vst.LoadCCMapFromMemory(map, false);
  }
  vst.LoadChunkFromMemory(data, size, false, false);
  vst.LoadChunkFromMemory(data, size, true, false);
  PlatClearMessageBoxLog();

  rig->Fill(data, size);
  vst.LoadChunk(rig->path, false);
  vst.LoadChunk(rig->path, true);
  CVruFile file;
  if (file.Open(rig->path, CVruFile::kRead | CVruFile::kBinary)) vst.LoadCCMapFromFile(file, false);
  rig->Render();
  return 0;
}
