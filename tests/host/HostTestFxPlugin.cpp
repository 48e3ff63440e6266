// An effect for the host's own tests: two inputs passed unchanged to two
// outputs, found under "main_qz" like the mixer modules (and a four-channel
// one under "nimbra_hosttest_quad"). The library also
// exports broken entries so that the host's refusals can be tested: one
// returns no effect, one a record with a bad magic, one an effect that
// refuses to open.
#include "platform/vst2/audioeffectx.h"

#include <cstdio>
#include <cstring>

namespace {

class HostTestFx : public AudioEffectX {
 public:
  explicit HostTestFx(audioMasterCallback master, bool refuseOpen = false, int channels = 2)
      : AudioEffectX(master, 1, 0), refuseOpen_(refuseOpen), channels_(channels)
  {
    setUniqueID(VstFourCC("NHtf"));
    setNumInputs(channels);
    setNumOutputs(channels);
    canProcessReplacing();
  }

  VstIntPtr dispatcher(VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt) override
  {
    if (opcode == effOpen && refuseOpen_) return -1;
    return AudioEffectX::dispatcher(opcode, index, value, ptr, opt);
  }
  bool getEffectName(char* text) override { std::snprintf(text, 32, "Host Test Pass"); return true; }
  VstInt32 getPlugCategory() override { return kPlugCategEffect; }

  void processReplacing(float** inputs, float** outputs, VstInt32 frames) override
  {
    for (int c = 0; c < channels_; ++c) std::memcpy(outputs[c], inputs[c], sizeof(float) * size_t(frames));
  }

 private:
  bool refuseOpen_;
  int channels_;
};

AEffect* CreateFx(audioMasterCallback master) { return (new HostTestFx(master))->getAeffect(); }
AEffect* CreateRefusing(audioMasterCallback master) { return (new HostTestFx(master, true))->getAeffect(); }
AEffect* CreateQuad(audioMasterCallback master) { return (new HostTestFx(master, false, 4))->getAeffect(); }
AEffect* CreateNothing(audioMasterCallback) { return nullptr; }

AEffect gBadMagic{};

}  // namespace

NIMBRA_VST2_ENTRY_NAMED(main_qz, CreateFx)
NIMBRA_VST2_ENTRY_NAMED(nimbra_hosttest_quad, CreateQuad)
NIMBRA_VST2_ENTRY_NAMED(nimbra_hosttest_refuse, CreateRefusing)
NIMBRA_VST2_ENTRY_NAMED(nimbra_hosttest_null, CreateNothing)

NIMBRA_VST2_EXPORT AEffect* nimbra_hosttest_badmagic(audioMasterCallback)
{
  gBadMagic.magic = VstFourCC("Junk");
  return &gBadMagic;
}
