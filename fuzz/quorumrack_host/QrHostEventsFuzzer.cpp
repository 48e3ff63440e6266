// What the rack takes from its outer host and its hosted plug-ins while it
// plays, in any order: MIDI and SysEx events with any offsets, host
// parameters, program and synth switches, channel maps, assignments, the
// hosted plug-ins' own callbacks (automation, events, time), and blocks of
// any length. One rack serves the whole run, with its real plug-ins created
// in-process (Corvane, the three Faderbanks and the stand-ins); the window's
// loop is pumped after each input.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "platform/msgloop/PlatMsgLoop.h"
#include "fuzz/quorumrack_host/QrHostFuzzSupport.h"

namespace {

struct Rig {
  PlatMsgLoop loop;
  QuorumrackEffect* engine = nullptr;
  std::vector<float> left = std::vector<float>(4096), right = std::vector<float>(4096);
  Rig()
  {
    engine = QrFuzzCreateRack(loop, "/tmp/qrhost-fuzz-Quorumrack.so", "QrHostEventsFuzzer");
    AEffect* e = engine->getAeffect();
    e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 44100.0f);
    e->dispatcher(e, effSetBlockSize, 0, 256, nullptr, 0.0f);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
  }
};

class Reader {
 public:
  Reader(const uint8_t* d, size_t n) : d_(d), n_(n) {}
  bool More() const { return i_ < n_; }
  uint8_t Byte() { return i_ < n_ ? d_[i_++] : 0; }
  int32_t Frame() { return static_cast<int32_t>(Byte()) - 16; }  // offsets may lie outside the block

 private:
  const uint8_t* d_;
  size_t n_;
  size_t i_ = 0;
};

void Events(AEffect* e, Reader& r)
{
  VstMidiEvent midi[8] = {};
  VstMidiSysexEvent sysex{};
  uint8_t dump[64];
  struct {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[9];
  } list{};
  const int count = r.Byte() % 9;
  for (int k = 0; k < count; ++k) {
    if (r.Byte() % 6 == 0) {
      const int size = r.Byte() % sizeof dump;
      for (int i = 0; i < size; ++i) dump[i] = r.Byte();
      sysex = VstMidiSysexEvent{kVstSysExType, 24, r.Frame(), 0, size, 0, reinterpret_cast<char*>(dump), 0};
      list.events[list.numEvents++] = reinterpret_cast<VstEvent*>(&sysex);
    } else {
      VstMidiEvent& m = midi[k % 8];
      m.type = kVstMidiType;
      m.byteSize = 24;
      m.deltaFrames = r.Frame();
      for (int i = 0; i < 3; ++i) m.midiData[i] = static_cast<char>(r.Byte());
      list.events[list.numEvents++] = reinterpret_cast<VstEvent*>(&m);
    }
  }
  e->dispatcher(e, effProcessEvents, 0, 0, &list, 0.0f);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
  static Rig rig;
  QuorumrackEffect* q = rig.engine;
  AEffect* e = q->getAeffect();
  const audioMasterCallback self = AudioMasterThunkTable::Thunk(q->ThunkIndex());
  Reader r(data, size);
  while (r.More()) {
    switch (r.Byte() % 11) {
      case 0: Events(e, r); break;
      case 1: e->setParameter(e, r.Byte() % 20 - 2, r.Byte() / 255.0f); break;
      case 2: q->SelectSynths(SynthPair{r.Byte() % 4, r.Byte() % 4}); break;
      case 3: e->dispatcher(e, effSetProgram, 0, r.Byte() % 140, nullptr, 0.0f); break;
      case 4: {
        MidiChannelMap map{{r.Byte(), r.Byte(), r.Byte(), 0}};
        q->SetMidiChannels(map);
        break;
      }
      case 5: q->SetParameterAssign(r.Byte() % 17, ParamAssign{r.Byte(), r.Byte()}); break;
      case 6: q->SetControllerCC(r.Byte() % 17, r.Byte()); break;
      case 7: {
        // A hosted plug-in calls back: automation, time, display, events.
        AEffect* from = q->GetChainEffect(r.Byte() % 13);
        const VstInt32 opcode = r.Byte() % 50;
        if (opcode == audioMasterProcessEvents || opcode == audioMasterCanDo || opcode == audioMasterGetVendorString ||
            opcode == audioMasterGetProductString || opcode == 9)
          break;  // these take a pointer, given below
        self(from, opcode, r.Byte(), 0, nullptr, r.Byte() / 255.0f);
        break;
      }
      case 8: {
        const int frames = 1 + r.Byte() * 16;
        float* out[2] = {rig.left.data(), rig.right.data()};
        e->processReplacing(e, nullptr, out, frames);
        for (int i = 0; i < frames; ++i)
          if (!std::isfinite(rig.left[i]) || !std::isfinite(rig.right[i])) std::abort();
        break;
      }
      case 9: q->SetLearning(r.Byte() & 1); break;
      case 10: q->SetSongPlaying(r.Byte() & 1); break;
    }
  }
  rig.loop.Pump();
  return 0;
}
