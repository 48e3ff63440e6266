// Stand-in for the Notesieve MIDI filter that sits beside the rack's chain.
// The rack hands it the common channel's stream on channel 1 (for Synth1) and
// channel 2 (for Synth2); it lets every channel message through, moved to
// the part's output channel (parameter 0 for part 1, 14 for part 2, as
// (c + 1) / 16), and hands the result back at once through the host's
// process-events call. Each part has a key zone (parameters 1 and 2 for part
// 1, 15 and 16 for part 2, key / 127, the whole keyboard by default): notes
// and key pressure outside it are held back, so a program can split the
// keyboard between its two synths. A key it let through keeps its release:
// the note-off goes out on the channel its note-on took, wherever the zone
// or the output channel has moved since. It keeps the synth kinds the rack
// sets (27, 28) and a 4,096-byte program chunk, and is never asked for audio.
#include <cstdio>
#include <cstring>
#include <new>

#include "quorumrack/siblings/QrSiblings.h"
#include "quorumrack/siblings/SiblingParams.h"

namespace {

constexpr int kParams = 29;
constexpr int kChunk = 4096;
constexpr int kParamOut1 = 0;
constexpr int kParamOut2 = 14;
constexpr int kParamLowKey1 = 1, kParamHighKey1 = 2;
constexpr int kParamLowKey2 = 15, kParamHighKey2 = 16;
constexpr int kBatch = 64;  // events handed back per call

constexpr float kDefaults[kParams] = {0.125f, 0, 1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.1875f,
                                      0,      1.0f, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0.5f, 1.0f};

int KeyOf(float v) { return static_cast<int>(v * 127.0f + 0.5f); }

struct Zone {
  int low, high;
  bool Holds(int key) const { return key >= low && key <= high; }
};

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
    const Zone zone1{KeyOf(params_.Get(kParamLowKey1)), KeyOf(params_.Get(kParamHighKey1))};
    const Zone zone2{KeyOf(params_.Get(kParamLowKey2)), KeyOf(params_.Get(kParamHighKey2))};
    VstMidiEvent passed[kBatch];
    EventBatch batch;
    VstEvent* const* events = VstEventList(list);
    for (VstInt32 k = 0; k < list->numEvents; ++k) {
      const VstEvent* e = events[k];
      if (!e || e->type != kVstMidiType) continue;
      const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
      const auto status = static_cast<unsigned char>(m->midiData[0]);
      if (status < 0x80 || status >= 0xF0) continue;
      const int in = status & 0x0F;
      const int out = in == 1 ? out1 : in == 2 ? out2 : -1;
      if (out < 0) continue;
      const int kind = status & 0xF0;
      const int number = m->midiData[1] & 0x7F;  // a key, or a controller
      const bool keyed = kind == 0x80 || kind == 0x90 || kind == 0xA0;
      const bool release = kind == 0x80 || (kind == 0x90 && (m->midiData[2] & 0x7F) == 0);
      Keys& keys = keys_[in - 1];
      int to = out;
      if (release && keys.down[number] > 0) {
        --keys.down[number];
        to = keys.channel[number];
      } else if (keyed && !(in == 1 ? zone1 : zone2).Holds(number)) {
        continue;
      } else if (kind == 0x90 && !release) {
        if (keys.down[number] < 255) ++keys.down[number];
        keys.channel[number] = static_cast<uint8_t>(out);
      } else if (kind == 0xB0 && (number == 120 || number == 123)) {
        keys = Keys{};  // every note of the part ends
      }
      VstMidiEvent& p = passed[batch.numEvents];
      p = *m;
      p.midiData[0] = static_cast<char>(kind | to);
      batch.events[batch.numEvents] = reinterpret_cast<VstEvent*>(&p);
      if (++batch.numEvents == kBatch) Flush(batch);
    }
    Flush(batch);
    return 1;
  }

  void getParameterName(VstInt32 i, char* text) override
  {
    switch (i) {
      case kParamLowKey1: return SiblingText(text, "LoKey 1");
      case kParamHighKey1: return SiblingText(text, "HiKey 1");
      case kParamLowKey2: return SiblingText(text, "LoKey 2");
      case kParamHighKey2: return SiblingText(text, "HiKey 2");
      default: SiblingEffect::getParameterName(i, text);
    }
  }
  void getParameterDisplay(VstInt32 i, char* text) override
  {
    if (i == kParamLowKey1 || i == kParamHighKey1 || i == kParamLowKey2 || i == kParamHighKey2) {
      char key[16];
      std::snprintf(key, sizeof key, "%d", KeyOf(params_.Get(i)));
      return SiblingText(text, key);
    }
    SiblingEffect::getParameterDisplay(i, text);
  }

  void processReplacing(float**, float**, VstInt32) override {}

 private:
  // The keys let through per part (input channel 1, 2): how many note-ons
  // are down, and the channel the latest went out on.
  struct Keys {
    uint8_t down[128] = {};
    uint8_t channel[128] = {};
  };

  void Flush(EventBatch& batch)
  {
    if (batch.numEvents > 0) callHost(audioMasterProcessEvents, 0, 0, &batch);
    batch.numEvents = 0;
  }

  Keys keys_[2];
};

}  // namespace

AEffect* QrSiblingNotesieve(audioMasterCallback master) { return SiblingCreate<NotesieveStandIn>(master); }
