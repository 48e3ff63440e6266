// Stand-in for the Notesieve MIDI filter that sits beside the rack's chain.
// The rack hands it the common channel's stream on channel 1 (for Synth1) and
// channel 2 (for Synth2); it lets every channel message through, moved to
// the part's output channel (parameter 0 for part 1, 14 for part 2, as
// (c + 1) / 16), and hands the result back at once through the host's
// process-events call. It keeps the synth kinds the rack sets (27, 28) and a
// 4,096-byte program chunk, and is never asked for audio.
#include <cstring>
#include <new>

#include "quorumrack/siblings/QrSiblings.h"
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

class NotesieveStandIn final : public SiblingEffect<kParams, kChunk> {
 public:
  explicit NotesieveStandIn(audioMasterCallback master)
      : SiblingEffect(master, VstFourCC("Nsvf"), "NSVF", kDefaults, "Notesieve", "Thru")
  {
    setNumInputs(0);
    setNumOutputs(0);
  }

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
};

}  // namespace

AEffect* QrSiblingNotesieve(audioMasterCallback master) { return SiblingCreate<NotesieveStandIn>(master); }
