#include "quorumrack/host/QrThunks.h"

#include <array>
#include <atomic>
#include <mutex>
#include <utility>

#include "platform/guard.h"

namespace {

std::mutex gClaimMutex;
std::atomic<HostCallback*> gObjects[AudioMasterThunkTable::kEntries];

// AudioMasterThunk k: passes all six arguments unchanged to the callback in
// entry k. The caller is another library (on any thread, the audio thread
// too): nothing the engine throws goes back into it; the request answers 0.
template <int K>
VstIntPtr AudioMasterThunk(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
  HostCallback* callback = gObjects[K].load(std::memory_order_acquire);
  if (!callback) return 0;
  return PlatGuardQuiet<VstIntPtr>(0, [&] { return callback->Dispatch(effect, opcode, index, value, ptr, opt); });
}

template <int... K>
constexpr std::array<audioMasterCallback, sizeof...(K)> MakeThunks(std::integer_sequence<int, K...>)
{
  return {&AudioMasterThunk<K>...};
}

constexpr auto kThunks = MakeThunks(std::make_integer_sequence<int, AudioMasterThunkTable::kEntries>{});

}  // namespace

namespace AudioMasterThunkTable {

int Claim(HostCallback* callback)
{
  if (!callback) return -1;
  std::lock_guard<std::mutex> lock(gClaimMutex);
  for (int k = 0; k < kEntries; ++k)
    if (!gObjects[k].load(std::memory_order_relaxed)) {
      gObjects[k].store(callback, std::memory_order_release);
      return k;
    }
  return -1;
}

void Release(int index, HostCallback* callback)
{
  if (index < 0 || index >= kEntries) return;
  std::lock_guard<std::mutex> lock(gClaimMutex);
  if (gObjects[index].load(std::memory_order_relaxed) == callback)
    gObjects[index].store(nullptr, std::memory_order_release);
}

audioMasterCallback Thunk(int index) { return index >= 0 && index < kEntries ? kThunks[index] : nullptr; }

HostCallback* Object(int index)
{
  return index >= 0 && index < kEntries ? gObjects[index].load(std::memory_order_acquire) : nullptr;
}

}  // namespace AudioMasterThunkTable
