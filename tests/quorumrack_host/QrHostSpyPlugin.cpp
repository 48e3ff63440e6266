// A spy in the place of one sibling (chosen when built): RV-70 (QRSPY_RV70),
// Corvane (QRSPY_CORVANE) or NRB-Q (QRSPY_NRBQ). It records what the rack
// does to it. A synth spy writes its level to both outputs at all times (so
// a test can follow it through the mixers); an effect spy passes its input
// through.
#include <cstdio>
#include <cstring>
#include <atomic>
#include <mutex>
#include <new>
#include <thread>

#include "platform/vst2/audioeffectx.h"
#include "tests/quorumrack_host/QrHostSpyProbe.h"

namespace {

#if defined(QRSPY_RV70)
constexpr VstInt32 kUid = VstFourCC("QZRV");
constexpr int kParams = 96, kChunk = 2048, kInputs = 0;
constexpr bool kSynth = true;
constexpr float kLevel = 0.125f;
#elif defined(QRSPY_CORVANE)
constexpr VstInt32 kUid = VstFourCC("QZCR");
constexpr int kParams = 96, kChunk = 2048, kInputs = 0;
constexpr bool kSynth = true;
constexpr float kLevel = 0.25f;
#else
constexpr VstInt32 kUid = VstFourCC("QZFV");
constexpr int kParams = 16, kChunk = 296, kInputs = 2;
constexpr bool kSynth = false;
constexpr float kLevel = 0.0f;
#endif

std::recursive_mutex gMutex;
// While set, taking a chunk waits until it is cleared (a slow plug-in).
std::atomic<int> gHoldChunks{0};
std::atomic<int> gInChunk{0};
QrSpyInstance gInstances[kQrSpyMaxInstances];
int gCount = 0;

class Spy final : public AudioEffectX {
 public:
  Spy(audioMasterCallback master, QrSpyInstance* probe) : AudioEffectX(master, 1, kParams), probe_(probe)
  {
    setUniqueID(kUid);
    setNumInputs(kInputs);
    setNumOutputs(2);
    canProcessReplacing();
    programsAreChunks();
    if (kSynth) isSynth();
    probe_->effect = getAeffect();
    probe_->master = master;
    probe_->level = kLevel;
  }

  void setParameter(VstInt32 i, float v) override
  {
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    if (probe_->params < kQrSpyLog) probe_->param[probe_->params++] = QrSpyParam{i, v};
    if (i >= 0 && i < kQrSpyParams) probe_->values[i] = v;
  }
  float getParameter(VstInt32 i) override
  {
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    return i >= 0 && i < kQrSpyParams ? probe_->values[i] : 0.0f;
  }
  void getParameterName(VstInt32 i, char* t) override { std::snprintf(t, 9, "P%d  ", static_cast<int>(i)); }
  void getParameterLabel(VstInt32, char* t) override { std::strcpy(t, "u "); }
  // Parameter 77's display fills the host's whole buffer without a
  // terminator, past the binding that would hold it to the protocol's length,
  // as a careless peer does.
  VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override
  {
    if (opcode == effGetParamDisplay && index == 77 && ptr) {
      std::memset(ptr, 'A', 256);
      return 0;
    }
    return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
  }
  void getParameterDisplay(VstInt32 i, char* t) override
  {
    std::snprintf(t, 9, "%.3f", static_cast<double>(getParameter(i)));
  }
  VstInt32 getChunk(void** data, bool) override
  {
    if (gHoldChunks.load()) {
      gInChunk.store(1);
      while (gHoldChunks.load()) std::this_thread::yield();
      gInChunk.store(0);
    }
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    std::memset(chunk_, 0, sizeof chunk_);
    std::memcpy(chunk_, probe_->values, sizeof probe_->values < sizeof chunk_ ? sizeof probe_->values : sizeof chunk_);
    *data = chunk_;
    return kChunk;
  }
  VstInt32 setChunk(void* data, VstInt32 size, bool) override
  {
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    ++probe_->chunksSet;
    probe_->lastChunkSize = size;
    if (data && size >= kChunk) std::memcpy(probe_->values, data, sizeof probe_->values < kChunk ? sizeof probe_->values : kChunk);
    return 1;
  }
  void resume() override { Mains(1); }
  void suspend() override { Mains(0); }
  VstInt32 processEvents(VstEvents* list) override
  {
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    for (VstInt32 k = 0; list && k < list->numEvents; ++k) {
      const VstEvent* e = VstEventList(list)[k];
      if (!e || probe_->events >= kQrSpyLog) continue;
      QrSpyEvent& r = probe_->event[probe_->events++];
      r = QrSpyEvent{e->deltaFrames, 0, 0, 0, 0};
      if (e->type == kVstMidiType) {
        const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
        r.status = static_cast<uint8_t>(m->midiData[0]);
        r.data1 = static_cast<uint8_t>(m->midiData[1]);
        r.data2 = static_cast<uint8_t>(m->midiData[2]);
      } else if (e->type == kVstSysExType) {
        const auto* s = reinterpret_cast<const VstMidiSysexEvent*>(e);
        r.sysex = 1;
        r.data1 = static_cast<uint8_t>(s->dumpBytes);
        r.status = s->dumpBytes > 0 ? static_cast<uint8_t>(s->sysexDump[0]) : 0;
      }
    }
    return 1;
  }
  void processReplacing(float** in, float** out, VstInt32 n) override
  {
    {
      std::lock_guard<std::recursive_mutex> lock(gMutex);
      if (probe_->blocks < kQrSpyLog) probe_->blockFrames[probe_->blocks++] = n;
      if (n > getBlockSize()) ++probe_->overTold;
    }
    for (int c = 0; c < 2; ++c)
      for (VstInt32 i = 0; i < n; ++i) out[c][i] = kSynth ? probe_->level : in[c][i];
  }

 private:
  void Mains(int on)
  {
    std::lock_guard<std::recursive_mutex> lock(gMutex);
    probe_->resumed = on;
    ++probe_->mainsCalls;
  }
  QrSpyInstance* probe_;
  uint8_t chunk_[kChunk];
};

AEffect* CreateSpy(audioMasterCallback master)
{
  if (!master || master(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  std::lock_guard<std::recursive_mutex> lock(gMutex);
  if (gCount >= kQrSpyMaxInstances) return nullptr;
  QrSpyInstance* probe = &gInstances[gCount++];
  std::memset(probe, 0, sizeof *probe);
  auto* spy = new (std::nothrow) Spy(master, probe);
  return spy ? spy->getAeffect() : nullptr;
}

}  // namespace

NIMBRA_VST2_EXPORT int qrspy_count()
{
  std::lock_guard<std::recursive_mutex> lock(gMutex);
  return gCount;
}

NIMBRA_VST2_EXPORT QrSpyInstance* qrspy_instance(int index)
{
  std::lock_guard<std::recursive_mutex> lock(gMutex);
  return index >= 0 && index < gCount ? &gInstances[index] : nullptr;
}

NIMBRA_VST2_EXPORT void qrspy_reset()
{
  std::lock_guard<std::recursive_mutex> lock(gMutex);
  for (int i = 0; i < gCount; ++i) {
    gInstances[i].events = 0;
    gInstances[i].params = 0;
    gInstances[i].blocks = 0;
    gInstances[i].overTold = 0;
    gInstances[i].mainsCalls = 0;
    gInstances[i].chunksSet = 0;
  }
}

NIMBRA_VST2_EXPORT void qrspy_hold_chunks(int on) { gHoldChunks.store(on); }
NIMBRA_VST2_EXPORT int qrspy_in_chunk() { return gInChunk.load(); }

NIMBRA_VST2_ENTRY_MAIN(CreateSpy)
NIMBRA_VST2_ENTRY_NAMED(main_qz, CreateSpy)
