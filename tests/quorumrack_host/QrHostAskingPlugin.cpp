// The asking sibling in the place of NRB-Q: an effect that passes its input
// through and has a thread of its own which calls its host back while the
// rack plays (QrHostAskProbe.h). The thread lives until it is stopped or the
// plug-in is closed, so it also calls while the rack closes its other
// plug-ins.
#include <atomic>
#include <cstring>
#include <mutex>
#include <new>
#include <thread>

#include "platform/vst2/audioeffectx.h"
#include "tests/quorumrack_host/QrHostAskProbe.h"

namespace {

class Asker;

std::mutex gMutex;
Asker* gInstances[kQrAskMaxInstances] = {};
int gCount = 0;

class Asker final : public AudioEffectX {
 public:
  explicit Asker(audioMasterCallback master) : AudioEffectX(master, 1, 16), master_(master)
  {
    setUniqueID(VstFourCC("QZFV"));
    setNumInputs(2);
    setNumOutputs(2);
    canProcessReplacing();
  }
  ~Asker() override
  {
    Stop();
    std::lock_guard<std::mutex> lock(gMutex);
    for (Asker*& a : gInstances)
      if (a == this) a = nullptr;
  }

  bool Start(QrAskFn fn, void* context)
  {
    std::lock_guard<std::mutex> lock(threadMutex_);
    if (thread_.joinable()) return false;
    stop_.store(false);
    thread_ = std::thread([this, fn, context] {
      while (!stop_.load(std::memory_order_relaxed)) {
        fn(context, getAeffect(), master_);
        rounds_.fetch_add(1, std::memory_order_relaxed);
        std::this_thread::yield();
      }
    });
    return true;
  }
  int64_t Stop()
  {
    std::lock_guard<std::mutex> lock(threadMutex_);
    stop_.store(true);
    if (thread_.joinable()) thread_.join();
    return rounds_.load();
  }
  int64_t Rounds() const { return rounds_.load(); }
  void OnAudio(QrAskFn fn, void* context)
  {
    audioContext_.store(context, std::memory_order_relaxed);
    audioFn_.store(fn, std::memory_order_release);
  }

  VstInt32 processEvents(VstEvents*) override { return 1; }
  void processReplacing(float** in, float** out, VstInt32 n) override
  {
    if (QrAskFn fn = audioFn_.load(std::memory_order_acquire))
      fn(audioContext_.load(std::memory_order_relaxed), getAeffect(), master_);
    for (int c = 0; c < 2; ++c) {
      if (in[c])
        std::memmove(out[c], in[c], sizeof(float) * static_cast<size_t>(n));
      else
        std::memset(out[c], 0, sizeof(float) * static_cast<size_t>(n));
    }
  }

 private:
  audioMasterCallback master_;
  std::mutex threadMutex_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<int64_t> rounds_{0};
  std::atomic<QrAskFn> audioFn_{nullptr};
  std::atomic<void*> audioContext_{nullptr};
};

Asker* At(int instance)
{
  std::lock_guard<std::mutex> lock(gMutex);
  return instance >= 0 && instance < gCount ? gInstances[instance] : nullptr;
}

AEffect* CreateAsker(audioMasterCallback master)
{
  if (!master || master(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  std::lock_guard<std::mutex> lock(gMutex);
  if (gCount >= kQrAskMaxInstances) return nullptr;
  auto* asker = new (std::nothrow) Asker(master);
  if (!asker) return nullptr;
  gInstances[gCount++] = asker;
  return asker->getAeffect();
}

}  // namespace

NIMBRA_VST2_EXPORT int qrask_count()
{
  std::lock_guard<std::mutex> lock(gMutex);
  return gCount;
}

NIMBRA_VST2_EXPORT AEffect* qrask_effect(int instance)
{
  Asker* a = At(instance);
  return a ? a->getAeffect() : nullptr;
}

NIMBRA_VST2_EXPORT bool qrask_start(int instance, QrAskFn fn, void* context)
{
  Asker* a = At(instance);
  return a && fn && a->Start(fn, context);
}

NIMBRA_VST2_EXPORT int64_t qrask_stop(int instance)
{
  Asker* a = At(instance);
  return a ? a->Stop() : 0;
}

NIMBRA_VST2_EXPORT int64_t qrask_rounds(int instance)
{
  Asker* a = At(instance);
  return a ? a->Rounds() : 0;
}

NIMBRA_VST2_EXPORT void qrask_on_audio(int instance, QrAskFn fn, void* context)
{
  if (Asker* a = At(instance)) a->OnAudio(fn, context);
}

NIMBRA_VST2_ENTRY_MAIN(CreateAsker)
