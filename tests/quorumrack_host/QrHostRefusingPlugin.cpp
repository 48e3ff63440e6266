// Libraries the rack must refuse, one way each (chosen when built): an entry
// that returns no effect, a record without a dispatcher, a wrong magic, a
// wrong identify answer, or no entry at all. Each counts how often it was
// closed, so a test can see a refused record is closed before release.
#include <atomic>
#include <new>

#include "platform/vst2/audioeffectx.h"

namespace {

std::atomic<int> gCloses{0};
std::atomic<int> gCreated{0};

class Refusing final : public AudioEffectX {
 public:
  explicit Refusing(audioMasterCallback m) : AudioEffectX(m, 1, 4)
  {
    setUniqueID(VstFourCC("Nsvf"));
#if defined(QRREFUSE_MAGIC)
    cEffect.magic = VstFourCC("VstQ");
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

#if !defined(QRREFUSE_NOENTRY)
NIMBRA_VST2_ENTRY_MAIN(Create)
NIMBRA_VST2_ENTRY_NAMED(main_qz, Create)
#endif
