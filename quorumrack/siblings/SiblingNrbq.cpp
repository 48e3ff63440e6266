// Stand-in for the NRB-Q effect library that the rack loads six times (two
// inserts per synth part, two master effects). It passes its stereo input
// through unchanged and always writes both outputs; it keeps the parameters
// the rack sets (controller channel 11, position code 13) and a 296-byte
// program chunk.
#include <cstring>
#include <new>

#include "quorumrack/siblings/QrSiblings.h"
#include "quorumrack/siblings/SiblingParams.h"

namespace {

constexpr int kParams = 16;
constexpr int kChunk = 296;
constexpr int kParamInfo = 15;      // the rack's editor shows its text as the effect's name
constexpr int kParamSubInfo = 10;   // and this one beneath it

constexpr float kDefaults[kParams] = {0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.0625f, 0, 0, 0, 0};

class NrbqStandIn final : public SiblingEffect<kParams, kChunk> {
 public:
  explicit NrbqStandIn(audioMasterCallback master)
      : SiblingEffect(master, VstFourCC("QZFV"), "NRBQ", kDefaults, "NRB-Q", "Thru")
  {
    setNumInputs(2);
    setNumOutputs(2);
  }

  void getParameterDisplay(VstInt32 i, char* text) override
  {
    if (i == kParamInfo) return SiblingText(text, "Thru");
    if (i == kParamSubInfo) return SiblingText(text, "");
    SiblingEffect::getParameterDisplay(i, text);
  }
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
};

}  // namespace

AEffect* QrSiblingNrbq(audioMasterCallback master) { return SiblingCreate<NrbqStandIn>(master); }
