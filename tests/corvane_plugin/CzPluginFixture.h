#pragma once
// The plug-in built in-process around a recording engine, with a host that
// answers like a host and records what the plug-in asks, and an
// editor link that records every notification (and can learn a controller the
// way a panel does).
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "corvane/engine/CorvaneEngine.h"
#include "corvane/plugin/CZ4417EditorLink.h"
#include "corvane/plugin/CorvaneVst.h"
#include "tests/support/TestHost.h"

namespace cztest {

// What reached the engine, in order.
struct EngineCall {
  enum Kind { kParam, kTuning, kNote, kNoteOff, kAllNotesOff, kResetVoices, kExtModValue, kExtModSource,
              kFadeOut, kSyncedMgRate, kMgTempoSync, kSampleRate } kind;
  int a = 0;       // index, key, which, on
  float value = 0; // value, velocity, rate
  int frame = 0;
  int64_t at = 0;  // frames the engine had rendered when the call came
};

class RecordingEngine : public CCorvaneEngine {
 public:
  RecordingEngine() : CCorvaneEngine(44100.0f, 6) {}
  std::vector<EngineCall> calls;
  int64_t rendered = 0;  // frames rendered so far, parts of blocks included

  void Process(float** inputs, float** outputs, int frames) override
  {
    CCorvaneEngine::Process(inputs, outputs, frames);
    rendered += frames;
  }
  void ProcessReplacing(float** inputs, float** outputs, int frames) override
  {
    CCorvaneEngine::ProcessReplacing(inputs, outputs, frames);
    rendered += frames;
  }
  void ProcessPart(float** outputs, int from, int frames, int blockFrames) override
  {
    CCorvaneEngine::ProcessPart(outputs, from, frames, blockFrames);
    rendered += frames;
  }
  void ProcessReplacingPart(float** outputs, int from, int frames, int blockFrames) override
  {
    CCorvaneEngine::ProcessReplacingPart(outputs, from, frames, blockFrames);
    rendered += frames;
  }

  void SetParameter(int frame, int index, float value) override
  {
    Record({EngineCall::kParam, index, value, frame});
    CCorvaneEngine::SetParameter(frame, index, value);
  }
  void SetTuning(int index, float value) override
  {
    Record({EngineCall::kTuning, index, value, 0});
    CCorvaneEngine::SetTuning(index, value);
  }
  void SetExtModSource(int which, int source) override
  {
    Record({EngineCall::kExtModSource, which, static_cast<float>(source), 0});
    CCorvaneEngine::SetExtModSource(which, source);
  }
  void QueueExtModValue(int which, float value, int frame) override
  {
    Record({EngineCall::kExtModValue, which, value, frame});
    CCorvaneEngine::QueueExtModValue(which, value, frame);
  }
  void QueueNote(int frame, int key, int velocity) override
  {
    Record({EngineCall::kNote, key, static_cast<float>(velocity), frame});
    CCorvaneEngine::QueueNote(frame, key, velocity);
  }
  void QueueNoteOff(int frame, int key, int velocity) override
  {
    Record({EngineCall::kNoteOff, key, static_cast<float>(velocity), frame});
    CCorvaneEngine::QueueNoteOff(frame, key, velocity);
  }
  void QueueAllNotesOff(int frame) override
  {
    Record({EngineCall::kAllNotesOff, 0, 0, frame});
    CCorvaneEngine::QueueAllNotesOff(frame);
  }
  void QueueResetVoices(int frame) override
  {
    Record({EngineCall::kResetVoices, 0, 0, frame});
    CCorvaneEngine::QueueResetVoices(frame);
  }
  void SetFadeOut(bool on) override
  {
    Record({EngineCall::kFadeOut, on ? 1 : 0, 0, 0});
    CCorvaneEngine::SetFadeOut(on);
  }
  void SetSyncedMgRate(float increment) override
  {
    Record({EngineCall::kSyncedMgRate, 0, increment, 0});
    CCorvaneEngine::SetSyncedMgRate(increment);
  }
  void SetMgTempoSync(bool on) override
  {
    Record({EngineCall::kMgTempoSync, on ? 1 : 0, 0, 0});
    CCorvaneEngine::SetMgTempoSync(on);
  }
  void SetSampleRate(float rate) override
  {
    Record({EngineCall::kSampleRate, 0, rate, 0});
    CCorvaneEngine::SetSampleRate(rate);
  }

  // Kept with the render position it came at.
  void Record(EngineCall c)
  {
    c.at = rendered;
    calls.push_back(c);
  }

  std::vector<EngineCall> Of(EngineCall::Kind kind) const
  {
    std::vector<EngineCall> out;
    for (const EngineCall& c : calls)
      if (c.kind == kind) out.push_back(c);
    return out;
  }
  // The last value an engine parameter received, or -1 when none.
  float LastParam(int index) const
  {
    for (auto it = calls.rbegin(); it != calls.rend(); ++it)
      if (it->kind == EngineCall::kParam && it->a == index) return it->value;
    return -1.0f;
  }
};

// Records every notification; arms "Learn" like a panel: the next control
// change assigns its controller to the armed parameter.
class RecordingEditor : public CZ4417EditorLink {
 public:
  explicit RecordingEditor(CZ4417Vst* plugin) : plugin_(plugin) {}
  struct Assign { int parameter, controller; };
  std::vector<Assign> assigns;
  std::vector<std::pair<int, float>> params;
  std::vector<std::pair<int, float>> globals;
  std::vector<bool> modified;
  std::vector<int> controlChanges;
  int suspends = 0, resumes = 0, chunksLoaded = 0, frozen = 0, programs = 0;
  bool windowOpen = true;
  int learnParameter = -1;

  bool IsWindowOpen() override { return windowOpen; }
  void SuspendUpdateThread() override { ++suspends; }
  void ResumeUpdateThread() override { ++resumes; }
  void SetProgram(int, bool) override { ++programs; }
  void OnParameterChanged(int index, float value, bool) override { params.push_back({index, value}); }
  void OnGlobalParameterChanged(int row, float value, bool) override { globals.push_back({row, value}); }
  void OnControllerAssignChanged(int parameter, int controller) override { assigns.push_back({parameter, controller}); }
  void OnModifiedChanged(bool m) override { modified.push_back(m); }
  void OnChunkLoaded(bool) override { ++chunksLoaded; }
  void SetLayersFrozen(bool f) override { frozen += f ? 1 : -1; }
  void OnControlChange(int controller, int) override
  {
    controlChanges.push_back(controller);
    if (learnParameter < 0) return;
    const int p = learnParameter;
    learnParameter = -1;
    plugin_->AssignControllerToParam(p, controller);
  }

 private:
  CZ4417Vst* plugin_;
};

// The host every instance is built on: it gives its product string
// ("Nimbra Test Host" unless a test names another) and a transport at
// time->tempo (120 BPM, vouched for, unless a test says otherwise), says yes
// to display updates and MIDI, and records the calls the plug-in makes.
TestHost& Host();

// A plug-in with a recording engine (owned by the plug-in).
struct Instance {
  RecordingEngine* engine = nullptr;
  std::unique_ptr<CCorvaneVst> vst;
  std::unique_ptr<RecordingEditor> editor;

  explicit Instance(bool withEditor = true);
  ~Instance();
  AEffect* effect() { return vst->getAeffect(); }
  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.f)
  {
    return effect()->dispatcher(effect(), opcode, index, value, ptr, opt);
  }
  void Set(int index, float value) { effect()->setParameter(effect(), index, value); }
  float Get(int index) { return effect()->getParameter(effect(), index); }
  std::string Display(int index);
  std::string Name(int index);  // a hidden name is returned from its second byte on
  void Midi(uint8_t status, uint8_t data1, uint8_t data2, int delta = 0);
  // Renders frames in blocks of at most block frames.
  void Render(int frames, int block = 256);
  // Under the lock, as the editor calls it.
  template <typename F>
  void Locked(F&& f)
  {
    CVruSemaphoreLock hold(vst->GetLock());
    f();
  }
};

std::vector<uint8_t> GetChunk(Instance& in, bool program);
VstIntPtr SetChunk(Instance& in, const std::vector<uint8_t>& chunk, bool program);

// A scratch folder removed with everything in it.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  const std::string& path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

std::vector<uint8_t> ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::vector<uint8_t>& bytes);

}  // namespace cztest
