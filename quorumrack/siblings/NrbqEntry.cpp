// Stand-in for the NRB-Q effect library that the rack loads six times (two
// inserts per synth part, two master effects). It passes its stereo input
// through unchanged and always writes both outputs; it keeps the parameters
// the rack sets (controller channel 11, position code 13) and a 296-byte
// program chunk.
#include <cstring>
#include <new>

#include "quorumrack/siblings/SiblingParams.h"

namespace {

constexpr int kParams = 16;
constexpr int kChunk = 296;
constexpr int kParamInfo = 15;      // the rack's editor shows its text as the effect's name
constexpr int kParamSubInfo = 10;   // and this one beneath it

constexpr float kDefaults[kParams] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0625f, 0, 0, 0, 0};

class NrbqStandIn final : public AudioEffectX {
 public:
  explicit NrbqStandIn(audioMasterCallback master)
      : AudioEffectX(master, 1, kParams), params_("NRBQ", kDefaults)
  {
    setUniqueID(VstFourCC("QZFV"));
    setNumInputs(2);
    setNumOutputs(2);
    canProcessReplacing();
    programsAreChunks();
  }

  void setParameter(VstInt32 i, float v) override { params_.Set(i, v); }
  float getParameter(VstInt32 i) override { return params_.Get(i); }
  void getParameterName(VstInt32 i, char* text) override
  {
    char name[16];
    std::snprintf(name, sizeof name, "Param%d", static_cast<int>(i));
    SiblingText(text, params_.Valid(i) ? name : "");
  }
  void getParameterDisplay(VstInt32 i, char* text) override
  {
    if (i == kParamInfo) return SiblingText(text, "Thru");
    if (i == kParamSubInfo) return SiblingText(text, "");
    char v[16];
    std::snprintf(v, sizeof v, "%.2f", static_cast<double>(params_.Get(i)));
    SiblingText(text, params_.Valid(i) ? v : "");
  }
  void getProgramName(char* name) override { std::snprintf(name, kVstMaxProgNameLen + 1, "%s", "Thru"); }
  bool getEffectName(char* name) override
  {
    std::snprintf(name, kVstMaxEffectNameLen, "%s", "NRB-Q");
    return true;
  }
  bool getVendorString(char* text) override
  {
    std::snprintf(text, kVstMaxVendorStrLen, "%s", "Daxo");
    return true;
  }

  VstInt32 getChunk(void** data, bool) override { return params_.Save(data); }
  VstInt32 setChunk(void* data, VstInt32 size, bool) override { return params_.Load(data, size); }
  VstInt32 processEvents(VstEvents*) override { return 1; }

  void processReplacing(float** in, float** out, VstInt32 n) override
  {
    if (n <= 0) return;
    for (int c = 0; c < 2; ++c) {
      if (!out[c]) continue;
      if (in[c])
        std::memmove(out[c], in[c], sizeof(float) * static_cast<size_t>(n));
      else
        std::memset(out[c], 0, sizeof(float) * static_cast<size_t>(n));
    }
  }
  void process(float** in, float** out, VstInt32 n) override
  {
    for (int c = 0; c < 2; ++c) {
      if (!out[c] || !in[c]) continue;
      for (VstInt32 i = 0; i < n; ++i) out[c][i] += in[c][i];
    }
  }

 private:
  SiblingParams<kParams, kChunk> params_;
};

AEffect* CreateNrbq(audioMasterCallback master)
{
  if (!master || master(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  auto* effect = new (std::nothrow) NrbqStandIn(master);
  return effect ? effect->getAeffect() : nullptr;
}

}  // namespace

NIMBRA_VST2_ENTRY_MAIN(CreateNrbq)
