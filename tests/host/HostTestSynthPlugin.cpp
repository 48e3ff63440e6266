// A small synthesizer for the host's own tests, written straight on the
// plug-in base classes: up to 16 cosine voices (a note starts at full
// amplitude, so its first frame is visible in the output), four programs
// with a level each, a bank and a program chunk, and probes that hand the
// received events and time information back to the test.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/vst2/audioeffectx.h"
#include "tests/host/HostTestProbe.h"

namespace {

constexpr int kPrograms = 4;
constexpr int kVoices = 16;
constexpr int kMaxLog = 8192;
constexpr int kMaxPending = 1024;
constexpr VstInt32 kBankMagic = VstFourCC("NHtB");
constexpr VstInt32 kProgramMagic = VstFourCC("NHtP");

struct Program {
  float level;
  char name[24];
};

struct BankChunk {
  VstInt32 magic;
  VstInt32 current;
  Program programs[kPrograms];
};

struct ProgramChunk {
  VstInt32 magic;
  Program program;
};

class HostTestSynth : public AudioEffectX {
 public:
  explicit HostTestSynth(audioMasterCallback master) : AudioEffectX(master, kPrograms, 1)
  {
    setUniqueID(VstFourCC("NHts"));
    setNumInputs(0);
    setNumOutputs(2);
    isSynth();
    canProcessReplacing();
    programsAreChunks();
    const char* names[kPrograms] = {"Soft", "Medium", "Loud", "Full"};
    const float levels[kPrograms] = {0.1f, 0.25f, 0.5f, 1.0f};
    for (int i = 0; i < kPrograms; ++i) {
      programs_[i].level = levels[i];
      std::snprintf(programs_[i].name, sizeof programs_[i].name, "%s", names[i]);
    }
  }

  void resume() override
  {
    wantEvents();
    canHostDo("receiveVstMidiEvent");
  }

  void setProgram(VstInt32 p) override { curProgram = p; }
  void setProgramName(char* name) override
  {
    std::memset(programs_[curProgram].name, 0, sizeof programs_[curProgram].name);
    std::snprintf(programs_[curProgram].name, sizeof programs_[curProgram].name, "%s", name);
  }
  void getProgramName(char* name) override { std::snprintf(name, 24, "%s", programs_[curProgram].name); }
  bool getProgramNameIndexed(VstInt32, VstInt32 index, char* name) override
  {
    if (index < 0 || index >= kPrograms) return false;
    std::snprintf(name, 24, "%s", programs_[index].name);
    return true;
  }
  void setParameter(VstInt32 index, float value) override
  {
    if (index == 0) programs_[curProgram].level = value;
  }
  float getParameter(VstInt32 index) override { return index == 0 ? programs_[curProgram].level : 0.0f; }
  void getParameterName(VstInt32, char* text) override { std::snprintf(text, 8, "Level"); }
  void getParameterLabel(VstInt32, char* text) override { std::snprintf(text, 8, "%%"); }
  void getParameterDisplay(VstInt32, char* text) override
  {
    std::snprintf(text, 8, "%d", static_cast<int>(std::lround(programs_[curProgram].level * 100.0f)));
  }
  bool getEffectName(char* text) override { std::snprintf(text, 32, "Host Test Synth"); return true; }
  bool getVendorString(char* text) override { std::snprintf(text, 64, "Nimbra Tests"); return true; }
  bool getProductString(char* text) override { std::snprintf(text, 64, "hosttest-synth"); return true; }
  VstInt32 getVendorVersion() override { return 1; }

  VstInt32 getChunk(void** data, bool isPreset) override
  {
    if (isPreset) {
      programChunk_ = ProgramChunk{kProgramMagic, programs_[curProgram]};
      *data = &programChunk_;
      return sizeof programChunk_;
    }
    bankChunk_.magic = kBankMagic;
    bankChunk_.current = curProgram;
    std::memcpy(bankChunk_.programs, programs_, sizeof programs_);
    *data = &bankChunk_;
    return sizeof bankChunk_;
  }

  VstInt32 setChunk(void* data, VstInt32 size, bool isPreset) override
  {
    if (isPreset) {
      ProgramChunk c;
      if (size != static_cast<VstInt32>(sizeof c)) return 0;
      std::memcpy(&c, data, sizeof c);
      if (c.magic != kProgramMagic) return 0;
      programs_[curProgram] = c.program;
      programs_[curProgram].name[23] = 0;
      return 1;
    }
    BankChunk c;
    if (size != static_cast<VstInt32>(sizeof c)) return 0;
    std::memcpy(&c, data, sizeof c);
    if (c.magic != kBankMagic || c.current < 0 || c.current >= kPrograms) return 0;
    std::memcpy(programs_, c.programs, sizeof programs_);
    for (Program& p : programs_) p.name[23] = 0;
    curProgram = c.current;
    return 1;
  }

  VstInt32 processEvents(VstEvents* events) override
  {
    for (VstInt32 i = 0; i < events->numEvents; ++i) {
      const VstEvent* ev = events->events[i];
      if (!ev || ev->type != kVstMidiType) continue;
      const auto* m = reinterpret_cast<const VstMidiEvent*>(ev);
      if (numPending_ < kMaxPending) pending_[numPending_++] = *m;
      if (numEvents_ < kMaxLog) {
        HostTestEventLog& l = events_[numEvents_++];
        l.frame = framesDone_ + m->deltaFrames;
        l.delta = m->deltaFrames;
        l.blockFrames = -1;
        for (int b = 0; b < 3; ++b) l.data[b] = static_cast<uint8_t>(m->midiData[b]);
      }
    }
    return 1;
  }

  void processReplacing(float**, float** outputs, VstInt32 frames) override
  {
    for (int i = 0; i < numEvents_; ++i)
      if (events_[i].blockFrames < 0) events_[i].blockFrames = frames;
    if (numTimes_ < kMaxLog) {
      const VstTimeInfo* t = getTimeInfo(kVstPpqPosValid | kVstTempoValid);
      HostTestTimeLog& l = times_[numTimes_++];
      l = HostTestTimeLog{};
      if (t) {
        l.samplePos = t->samplePos;
        l.ppqPos = t->ppqPos;
        l.tempo = t->tempo;
        l.flags = t->flags;
      }
      l.processLevel = static_cast<int32_t>(callHost(audioMasterGetCurrentProcessLevel));
    }
    int next = 0;
    for (VstInt32 s = 0; s < frames; ++s) {
      while (next < numPending_ && pending_[next].deltaFrames <= s) Apply(pending_[next++]);
      float sum = 0.0f;
      for (Voice& v : voices_) {
        if (!v.on) continue;
        sum += v.amp * std::cos(v.phase);
        v.phase += v.step;
        if (v.phase > 6.283185307f) v.phase -= 6.283185307f;
      }
      outputs[0][s] = sum;
      outputs[1][s] = sum;
    }
    while (next < numPending_) Apply(pending_[next++]);
    numPending_ = 0;
    framesDone_ += frames;
  }

  int CopyEvents(HostTestEventLog* out, int max) const
  {
    const int n = numEvents_ < max ? numEvents_ : max;
    std::memcpy(out, events_, sizeof(HostTestEventLog) * size_t(n));
    return n;
  }
  int CopyTimes(HostTestTimeLog* out, int max) const
  {
    const int n = numTimes_ < max ? numTimes_ : max;
    std::memcpy(out, times_, sizeof(HostTestTimeLog) * size_t(n));
    return n;
  }

 private:
  struct Voice {
    bool on = false;
    int key = 0;
    float amp = 0, phase = 0, step = 0;
  };

  void Apply(const VstMidiEvent& m)
  {
    const int status = static_cast<unsigned char>(m.midiData[0]) & 0xF0;
    const int key = m.midiData[1] & 0x7F;
    const int vel = m.midiData[2] & 0x7F;
    if (status == 0x90 && vel > 0) {
      for (Voice& v : voices_)
        if (!v.on) {
          v.on = true;
          v.key = key;
          v.amp = programs_[curProgram].level * float(vel) / 127.0f / 4.0f;
          v.phase = 0.0f;
          v.step = 6.283185307f * 440.0f * std::pow(2.0f, float(key - 69) / 12.0f) / getSampleRate();
          return;
        }
    } else if (status == 0x80 || status == 0x90) {
      for (Voice& v : voices_)
        if (v.on && v.key == key) v.on = false;
    }
  }

  Program programs_[kPrograms]{};  // zeroed: chunks compare byte for byte
  BankChunk bankChunk_{};
  ProgramChunk programChunk_{};
  Voice voices_[kVoices];
  VstMidiEvent pending_[kMaxPending];
  int numPending_ = 0;
  int64_t framesDone_ = 0;
  HostTestEventLog events_[kMaxLog];
  int numEvents_ = 0;
  HostTestTimeLog times_[kMaxLog];
  int numTimes_ = 0;
};

AEffect* CreateSynth(audioMasterCallback master)
{
  // Like the products: a host that does not say its version gets no effect.
  if (!master || master(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0) return nullptr;
  return (new HostTestSynth(master))->getAeffect();
}

HostTestSynth* Self(void* effect)
{
  return static_cast<HostTestSynth*>(AudioEffect::FromAeffect(static_cast<AEffect*>(effect)));
}

}  // namespace

NIMBRA_VST2_ENTRY_MAIN(CreateSynth)

NIMBRA_VST2_EXPORT int nimbra_hosttest_events(void* effect, HostTestEventLog* out, int max)
{
  HostTestSynth* s = Self(effect);
  return s ? s->CopyEvents(out, max) : -1;
}

NIMBRA_VST2_EXPORT int nimbra_hosttest_times(void* effect, HostTestTimeLog* out, int max)
{
  HostTestSynth* s = Self(effect);
  return s ? s->CopyTimes(out, max) : -1;
}
