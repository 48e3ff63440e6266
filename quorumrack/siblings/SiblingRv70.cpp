// Stand-in for the RV-70 synthesizer, the rack's second synth kind. It makes
// a plain sound so that a part set to RV-70 is audible: eight voices of a
// sine softened towards a triangle, with attack and release. It answers
// every channel, as the rack re-channels each part's messages itself; it
// keeps the parameters the rack sets (controller channel 95, store 94) and
// shows the key assignment (44), voice count (48) and unison count (49) that
// the rack's editor reads; its program is a 2,048-byte chunk.
#include <atomic>
#include <cmath>
#include <cstring>
#include <mutex>
#include <new>
#include <numbers>

#include "quorumrack/siblings/QrSiblings.h"
#include "quorumrack/siblings/SiblingParams.h"

namespace {

constexpr int kParams = 96;
constexpr int kChunk = 2048;
constexpr int kVoices = 8;
constexpr int kMaxQueued = 512;  // events waiting for the next block

enum : int {
  kParamVolume = 0,
  kParamAttack = 1,
  kParamRelease = 2,
  kParamTone = 3,
  kParamKeyAssign = 44,
  kParamVoices = 48,
  kParamUnison = 49,
  kParamStore = 94,
  kParamChannel = 95,
};

constexpr float kDefaults[kParams] = {
    0.6f, 0.02f, 0.25f, 0.4f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0,    0,     0,     0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0,    0,     0,     0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0,    0,     0,     0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0625f};

struct QueuedEvent {
  int frame;
  unsigned char data[3];
};

// Guards the event queue for the few instructions of a push or a take, so
// events may come from any thread while a block renders. Only a pushing
// thread ever waits for it; the audio thread just tries.
class SpinLock {
 public:
  void lock()
  {
    while (flag_.test_and_set(std::memory_order_acquire)) {
    }
  }
  bool try_lock() { return !flag_.test_and_set(std::memory_order_acquire); }
  void unlock() { flag_.clear(std::memory_order_release); }

 private:
  std::atomic_flag flag_ = ATOMIC_FLAG_INIT;
};

class Rv70StandIn final : public SiblingEffect<kParams, kChunk> {
 public:
  explicit Rv70StandIn(audioMasterCallback master)
      : SiblingEffect(master, VstFourCC("QZRV"), "RV7P", kDefaults, "RV-70", "Plain")
  {
    setNumInputs(0);
    setNumOutputs(2);
    isSynth();
  }

  void getParameterName(VstInt32 i, char* text) override
  {
    switch (i) {
      case kParamVolume: return SiblingText(text, "Volume");
      case kParamAttack: return SiblingText(text, "Attack");
      case kParamRelease: return SiblingText(text, "Release");
      case kParamTone: return SiblingText(text, "Tone");
      case kParamKeyAssign: return SiblingText(text, "KeyAsgn");
      case kParamVoices: return SiblingText(text, "Voices");
      case kParamUnison: return SiblingText(text, "Unison");
      default: SiblingEffect::getParameterName(i, text);
    }
  }
  void getParameterDisplay(VstInt32 i, char* text) override
  {
    switch (i) {
      case kParamKeyAssign: return SiblingText(text, "POLY");
      case kParamVoices: return SiblingText(text, "8");
      case kParamUnison: return SiblingText(text, "1");
      default: SiblingEffect::getParameterDisplay(i, text);
    }
  }

  void setSampleRate(float rate) override { sampleRate = rate >= 1000.0f ? rate : 44100.0f; }
  void setBlockSizeAndSampleRate(VstInt32 size, float rate) override
  {
    blockSize = size;
    setSampleRate(rate);
  }
  void suspend() override { ClearVoices(); }
  void resume() override { ClearVoices(); }

  VstInt32 processEvents(VstEvents* list) override
  {
    if (!list) return 1;
    std::lock_guard<SpinLock> hold(queueLock_);
    for (VstInt32 k = 0; k < list->numEvents && queued_ < kMaxQueued; ++k) {
      const VstEvent* e = VstEventList(list)[k];
      if (!e || e->type != kVstMidiType) continue;
      const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
      QueuedEvent& q = queue_[queued_++];
      q.frame = m->deltaFrames;
      std::memcpy(q.data, m->midiData, 3);
    }
    return 1;
  }

  void processReplacing(float**, float** out, VstInt32 n) override { Render(out, n, false); }
  void process(float**, float** out, VstInt32 n) override { Render(out, n, true); }

 private:
  struct Voice {
    int key = -1;
    bool held = false;
    double phase = 0.0;
    double step = 0.0;
    float level = 0.0f;
    float velocity = 0.0f;
  };

  void ClearVoices()
  {
    for (Voice& v : voices_) v = Voice{};
  }

  void Apply(const unsigned char* d)
  {
    const int status = d[0] & 0xF0;
    const int key = d[1] & 0x7F;
    const int value = d[2] & 0x7F;
    if (status == 0x90 && value > 0) {
      Voice* slot = nullptr;
      for (Voice& v : voices_)
        if (v.key == key || v.key < 0) {
          slot = &v;
          break;
        }
      if (!slot) {  // steal the quietest
        slot = &voices_[0];
        for (Voice& v : voices_)
          if (v.level < slot->level) slot = &v;
      }
      const double hz = 440.0 * std::pow(2.0, (key - 69) / 12.0);
      if (slot->key != key) slot->phase = 0.0;
      slot->key = key;
      slot->held = true;
      slot->step = hz / sampleRate;
      slot->velocity = static_cast<float>(value) / 127.0f;
    } else if (status == 0x80 || status == 0x90) {
      for (Voice& v : voices_)
        if (v.key == key) v.held = false;
    } else if (status == 0xB0 && (key == 120 || key == 123)) {
      for (Voice& v : voices_) v.held = false;
      if (key == 120) ClearVoices();
    }
  }

  void Render(float** out, VstInt32 n, bool adding)
  {
    if (n <= 0 || !out[0] || !out[1]) return;
    QueuedEvent events[kMaxQueued];
    int count = 0;
    {
      // A thread pushing events right now keeps them for the next block
      // rather than making this one wait.
      std::unique_lock<SpinLock> hold(queueLock_, std::try_to_lock);
      if (hold.owns_lock()) {
        count = queued_;
        std::memcpy(events, queue_, sizeof(QueuedEvent) * static_cast<size_t>(count));
        queued_ = 0;
      }
    }
    const float volume = params_.Get(kParamVolume);
    const float tone = params_.Get(kParamTone);
    const float rate = sampleRate;
    const float attack = 1.0f / (rate * (0.001f + 2.0f * params_.Get(kParamAttack)));
    const float release = std::exp(-1.0f / (rate * (0.005f + 2.0f * params_.Get(kParamRelease))));
    int next = 0;
    for (VstInt32 i = 0; i < n; ++i) {
      while (next < count && events[next].frame <= i) Apply(events[next++].data);
      float sum = 0.0f;
      for (Voice& v : voices_) {
        if (v.key < 0) continue;
        if (v.held) {
          v.level = v.level + attack >= 1.0f ? 1.0f : v.level + attack;
        } else {
          v.level *= release;
          if (v.level < 1e-5f) {
            v = Voice{};
            continue;
          }
        }
        const double p = v.phase;
        const float sine = static_cast<float>(std::sin(2.0 * std::numbers::pi * p));
        const float tri = static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
        sum += v.level * v.velocity * (sine + tone * (tri - sine));
        v.phase = p + v.step >= 1.0 ? p + v.step - 1.0 : p + v.step;
      }
      const float s = 0.25f * volume * sum;
      if (adding) {
        out[0][i] += s;
        out[1][i] += s;
      } else {
        out[0][i] = s;
        out[1][i] = s;
      }
    }
    while (next < count) Apply(events[next++].data);
  }

  SpinLock queueLock_;
  QueuedEvent queue_[kMaxQueued];
  int queued_ = 0;
  Voice voices_[kVoices];
};

}  // namespace

AEffect* QrSiblingRv70(audioMasterCallback master) { return SiblingCreate<Rv70StandIn>(master); }
