// An effect for the host's own tests: two inputs passed unchanged to two
// outputs, found under "main_qz" like the mixer modules (and a four-channel
// one under "nimbra_hosttest_quad", and one under "nimbra_hosttest_delayed"
// that passes them 64 frames late and reports that delay). The library also
// exports broken entries so that the host's refusals can be tested: one
// returns no effect, one a record with a bad magic, one an effect that
// refuses to open.
#include "platform/vst2/audioeffectx.h"

#include <cstdio>
#include <cstring>

namespace {

class HostTestFx : public AudioEffectX {
 public:
  explicit HostTestFx(audioMasterCallback master, bool refuseOpen = false, int channels = 2, int delay = 0)
      : AudioEffectX(master, 1, 0), refuseOpen_(refuseOpen), channels_(channels), delay_(delay)
  {
    setUniqueID(VstFourCC("NHtf"));
    setNumInputs(channels);
    setNumOutputs(channels);
    setInitialDelay(delay);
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
    if (delay_ == 0) {
      for (int c = 0; c < channels_; ++c) std::memcpy(outputs[c], inputs[c], sizeof(float) * size_t(frames));
      return;
    }
    for (VstInt32 i = 0; i < frames; ++i, at_ = (at_ + 1) % delay_)
      for (int c = 0; c < 2; ++c) {
        const float in = inputs[c][i];
        outputs[c][i] = line_[c][at_];
        line_[c][at_] = in;
      }
  }

 private:
  static constexpr int kMaxDelay = 64;
  bool refuseOpen_;
  int channels_;
  int delay_;
  int at_ = 0;
  float line_[2][kMaxDelay] = {};
};

AEffect* CreateFx(audioMasterCallback master) { return (new HostTestFx(master))->getAeffect(); }
AEffect* CreateRefusing(audioMasterCallback master) { return (new HostTestFx(master, true))->getAeffect(); }
AEffect* CreateQuad(audioMasterCallback master) { return (new HostTestFx(master, false, 4))->getAeffect(); }
AEffect* CreateDelayed(audioMasterCallback master) { return (new HostTestFx(master, false, 2, 64))->getAeffect(); }
AEffect* CreateNothing(audioMasterCallback) { return nullptr; }

AEffect gBadMagic{};

}  // namespace

NIMBRA_VST2_ENTRY_NAMED(main_qz, CreateFx)
NIMBRA_VST2_ENTRY_NAMED(nimbra_hosttest_quad, CreateQuad)
NIMBRA_VST2_ENTRY_NAMED(nimbra_hosttest_delayed, CreateDelayed)
NIMBRA_VST2_ENTRY_NAMED(nimbra_hosttest_refuse, CreateRefusing)
NIMBRA_VST2_ENTRY_NAMED(nimbra_hosttest_null, CreateNothing)

NIMBRA_VST2_EXPORT AEffect* nimbra_hosttest_badmagic(audioMasterCallback)
{
  gBadMagic.magic = VstFourCC("Junk");
  return &gBadMagic;
}
