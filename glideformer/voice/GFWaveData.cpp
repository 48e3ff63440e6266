#include "glideformer/voice/GFWaveData.h"

#include <cstring>
#include <mutex>

#include "framework/VruSystem.h"
#include "glideformer/voice/GFVoiceEngine.h"

namespace {
std::mutex gWaveMutex;
int gUsers = 0;
uint8_t* gBlock = nullptr;
GFWaveBlockView gView;

// The block is stored as it is used (no scrambling), so loading is a copy
// and a check of the table layout.
bool LoadLocked()
{
  VruResource res = VruLoadResource(PlatResName::Text("WAV"), PlatResName::Id(300));
  const void* data = VruLockResource(res);
  if (!data || VruSizeofResource(res) < kGFWaveBlockBytes) return false;
  uint8_t* block = static_cast<uint8_t*>(VruAlloc(kGFWaveBlockBytes));
  if (!block) return false;
  memcpy(block, data, kGFWaveBlockBytes);
  GFWaveBlockView view;
  if (!view.Parse(block, kGFWaveBlockBytes)) {
    VruFree(block);
    return false;
  }
  gBlock = block;
  gView = view;
  return true;
}
}  // namespace

const GFWaveBlockView* GFWaveMemoryAcquire()
{
  std::lock_guard<std::mutex> lock(gWaveMutex);
  ++gUsers;
  if (!gBlock) LoadLocked();
  return gBlock ? &gView : nullptr;
}

void GFWaveMemoryRelease()
{
  std::lock_guard<std::mutex> lock(gWaveMutex);
  if (gUsers > 0) --gUsers;
  if (gUsers == 0 && gBlock) {
    VruFree(gBlock);
    gBlock = nullptr;
    gView = GFWaveBlockView{};
  }
}

int GFWaveMemoryUsers()
{
  std::lock_guard<std::mutex> lock(gWaveMutex);
  return gUsers;
}

const uint8_t* GFWaveMemoryBlock()
{
  std::lock_guard<std::mutex> lock(gWaveMutex);
  return gBlock;
}

bool CGFVoiceEngine::LoadWaveData()
{
  if (!waveRef_) {
    view_ = GFWaveMemoryAcquire();
    waveRef_ = true;
  } else if (!view_) {
    // Counted already; try the load again without counting twice.
    std::lock_guard<std::mutex> lock(gWaveMutex);
    if (!gBlock) LoadLocked();
    view_ = gBlock ? &gView : nullptr;
  }
  return view_ != nullptr;
}
