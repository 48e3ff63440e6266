// Libraries the rack must refuse, one way each (chosen when built): an entry
// that returns no effect, a record without a dispatcher, a wrong magic, a
// wrong identify answer, no entry at all, more channels than any place in the
// chain has (16 in, 16 out), an entry that throws, or a dispatcher that
// throws. Each counts how often it was closed, so a test can see a refused
// record is closed before release.
//
// One more (QRREFUSE_THROWLATER) passes every check and then throws from
// every call but its close: the rack must keep what it throws to itself.
#include <atomic>
#include <new>
#include <stdexcept>

#include "platform/vst2/audioeffectx.h"

namespace {

std::atomic<int> gCloses{0};
std::atomic<int> gCreated{0};
std::atomic<int> gThrows{0};
std::atomic<int> gAudioCalls{0};

#if defined(QRREFUSE_THROWS) || defined(QRREFUSE_THROWLATER)
// A record of its own: the binding's functions would catch what a plug-in
// throws, this one's calls throw straight out to whoever calls them.
[[noreturn]] void Throw()
{
  gThrows.fetch_add(1);
  throw std::runtime_error("a sibling that throws");
}

VstIntPtr ThrowingDispatcher(AEffect* e, VstInt32 opcode, VstInt32, VstIntPtr, void*, float)
{
  if (opcode == effClose) {
    gCloses.fetch_add(1);
    delete e;
#if defined(QRREFUSE_THROWS)
    Throw();  // even its close
#endif
    return 1;
  }
#if defined(QRREFUSE_THROWLATER)
  if (opcode == effIdentify) return kEffectIdentify;
#endif
  Throw();
}

void ThrowingAudio(AEffect*, float**, float**, VstInt32)
{
  gAudioCalls.fetch_add(1);
  Throw();
}
void ThrowingSetParameter(AEffect*, VstInt32, float) { Throw(); }
float ThrowingGetParameter(AEffect*, VstInt32) { Throw(); }

AEffect* ThrowingRecord()
{
  auto* e = new (std::nothrow) AEffect{};
  if (!e) return nullptr;
  e->magic = kEffectMagic;
  e->dispatcher = &ThrowingDispatcher;
  e->process = &ThrowingAudio;
  e->processReplacing = &ThrowingAudio;
  e->setParameter = &ThrowingSetParameter;
  e->getParameter = &ThrowingGetParameter;
  e->numPrograms = 1;
  e->numParams = 32;
  e->numInputs = 2;
  e->numOutputs = 2;
  e->flags = effFlagsCanReplacing | effFlagsProgramChunks;
  e->uniqueID = VstFourCC("QZFV");
  return e;
}
#endif

class Refusing final : public AudioEffectX {
 public:
  explicit Refusing(audioMasterCallback m) : AudioEffectX(m, 1, 4)
  {
    setUniqueID(VstFourCC("Nsvf"));
#if defined(QRREFUSE_MAGIC)
    cEffect.magic = VstFourCC("VstQ");
#elif defined(QRREFUSE_CHANNELS)
    setNumInputs(16);
    setNumOutputs(16);
#endif
  }
  void close() override { gCloses.fetch_add(1); }
  VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override
  {
#if defined(QRREFUSE_IDENTIFY)
    if (opcode == effIdentify) return VstFourCC("NoEf");
#endif
    return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
  }
};

[[maybe_unused]] AEffect* Create(audioMasterCallback master)
{
  if (!master || master(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  gCreated.fetch_add(1);
#if defined(QRREFUSE_NULL)
  return nullptr;
#elif defined(QRREFUSE_THROWS) || defined(QRREFUSE_THROWLATER)
  return ThrowingRecord();
#elif defined(QRREFUSE_DISPATCHER)
  // A bare record: nothing can close it, so nothing is allocated for it.
  static AEffect record{};
  record.magic = kEffectMagic;
  return &record;
#else
  auto* e = new (std::nothrow) Refusing(master);
  return e ? e->getAeffect() : nullptr;
#endif
}

}  // namespace

NIMBRA_VST2_EXPORT int qrrefuse_closes() { return gCloses.load(); }
NIMBRA_VST2_EXPORT int qrrefuse_created() { return gCreated.load(); }
NIMBRA_VST2_EXPORT int qrrefuse_throws() { return gThrows.load(); }
NIMBRA_VST2_EXPORT int qrrefuse_audio_calls() { return gAudioCalls.load(); }

#if defined(QRREFUSE_THROWMAIN)
// Entries of its own: the binding's entries would catch what they throw.
NIMBRA_VST2_EXPORT AEffect* QrRefuseThrowingMain(audioMasterCallback) __asm__("main");
AEffect* QrRefuseThrowingMain(audioMasterCallback)
{
  gCreated.fetch_add(1);
  throw std::runtime_error("an entry that throws");
}
NIMBRA_VST2_EXPORT AEffect* main_qz(audioMasterCallback m) { return QrRefuseThrowingMain(m); }
#elif !defined(QRREFUSE_NOENTRY)
NIMBRA_VST2_ENTRY_MAIN(Create)
NIMBRA_VST2_ENTRY_NAMED(main_qz, Create)
#endif
