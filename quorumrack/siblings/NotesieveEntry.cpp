// Stand-in for the Notesieve MIDI filter that sits beside the rack's chain.
// The rack hands it the common channel's stream on channel 1 (for Synth1) and
// channel 2 (for Synth2); it lets every channel message through, moved to
// the part's output channel (parameter 0 for part 1, 14 for part 2, as
// (c + 1) / 16), and hands the result back at once through the host's
// process-events call. It keeps the synth kinds the rack sets (27, 28) and a
// 4,096-byte program chunk, and is never asked for audio.
#include <cstring>
#include <new>

#include "quorumrack/siblings/SiblingParams.h"

namespace {

constexpr int kParams = 29;
constexpr int kChunk = 4096;
constexpr int kParamOut1 = 0;
constexpr int kParamOut2 = 14;
constexpr int kBatch = 64;  // events handed back per call

constexpr float kDefaults[kParams] = {0.125f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.1875f,
                                      0,      0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 1.0f};

// An event list with room for a batch; the protocol's list is a header
// followed by as many pointers as there are events.
struct EventBatch {
  VstInt32 numEvents = 0;
  VstIntPtr reserved = 0;
  VstEvent* events[kBatch] = {};
};
static_assert(offsetof(EventBatch, events) == offsetof(VstEvents, events), "list layout");

class NotesieveStandIn final : public AudioEffectX {
 public:
  explicit NotesieveStandIn(audioMasterCallback master)
      : AudioEffectX(master, 1, kParams), params_("NSVF", kDefaults)
  {
    setUniqueID(VstFourCC("Nsvf"));
    setNumInputs(0);
    setNumOutputs(0);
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
    char v[16];
    std::snprintf(v, sizeof v, "%.2f", static_cast<double>(params_.Get(i)));
    SiblingText(text, params_.Valid(i) ? v : "");
  }
  void getProgramName(char* name) override { std::snprintf(name, kVstMaxProgNameLen + 1, "%s", "Thru"); }
  bool getEffectName(char* name) override
  {
    std::snprintf(name, kVstMaxEffectNameLen, "%s", "Notesieve");
    return true;
  }

  VstInt32 getChunk(void** data, bool) override { return params_.Save(data); }
  VstInt32 setChunk(void* data, VstInt32 size, bool) override { return params_.Load(data, size); }

  VstInt32 processEvents(VstEvents* list) override
  {
    if (!list || list->numEvents <= 0) return 1;
    const int out1 = SiblingChannel(params_.Get(kParamOut1));
    const int out2 = SiblingChannel(params_.Get(kParamOut2));
    VstMidiEvent passed[kBatch];
    EventBatch batch;
    for (VstInt32 k = 0; k < list->numEvents; ++k) {
      const VstEvent* e = list->events[k];
      if (!e || e->type != kVstMidiType) continue;
      const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
      const auto status = static_cast<unsigned char>(m->midiData[0]);
      if (status < 0x80 || status >= 0xF0) continue;
      const int in = status & 0x0F;
      const int out = in == 1 ? out1 : in == 2 ? out2 : -1;
      if (out < 0) continue;
      VstMidiEvent& p = passed[batch.numEvents];
      p = *m;
      p.midiData[0] = static_cast<char>((status & 0xF0) | out);
      batch.events[batch.numEvents] = reinterpret_cast<VstEvent*>(&p);
      if (++batch.numEvents == kBatch) Flush(batch);
    }
    Flush(batch);
    return 1;
  }

  void processReplacing(float**, float**, VstInt32) override {}

 private:
  void Flush(EventBatch& batch)
  {
    if (batch.numEvents > 0) callHost(audioMasterProcessEvents, 0, 0, &batch);
    batch.numEvents = 0;
  }

  SiblingParams<kParams, kChunk> params_;
};

AEffect* CreateNotesieve(audioMasterCallback master)
{
  if (!master || master(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  auto* effect = new (std::nothrow) NotesieveStandIn(master);
  return effect ? effect->getAeffect() : nullptr;
}

}  // namespace

NIMBRA_VST2_ENTRY_NAMED(main_qz, CreateNotesieve)
