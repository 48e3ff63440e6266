#pragma once
// The rack's engine in-process for tests: a folder of the fourteen hosted
// libraries (real ones from the build, spies where a test wants to watch), an
// outer host that answers and records what the engine asks, and the engine
// built on a message loop the test thread owns and pumps.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "platform/msgloop/PlatMsgLoop.h"
#include "quorumrack/host/QuorumrackEffect.h"
#include "tests/quorumrack_host/QrHostSpyProbe.h"
#include "tests/support/TestHost.h"

// A library of the build: "plugins/<name>" or "testplugins/<name>".
std::string QrBuiltLibrary(const std::string& relative);

// A temporary folder with the fourteen libraries the rack loads. By default
// RV-70, Corvane and NRB-Q are spies; Faderbank1-3 and Notesieve are real.
struct QrFolderSpec {
  bool realSynths = false;   // the real Corvane and the RV-70 stand-in
  bool realEffects = false;  // the NRB-Q stand-in
  std::map<std::string, std::string> replace = {};  // file name -> built library (relative)
  std::set<std::string> omit = {};                  // file names left out
};

class QrTestFolder {
 public:
  explicit QrTestFolder(const QrFolderSpec& spec = {});
  ~QrTestFolder();
  QrTestFolder(const QrTestFolder&) = delete;
  QrTestFolder& operator=(const QrTestFolder&) = delete;

  const std::string& Path() const { return path_; }
  std::string File(const std::string& name) const { return path_ + "/" + name; }
  // Whether the process still has this folder's copy of a library loaded.
  bool IsLoaded(const std::string& name) const;

 private:
  std::string path_;
};

// The spies of one library in a folder, in the order they were created
// (NRB-Q: slots 4..9; RV-70: slots 0, 2; Corvane: slots 1, 3).
class QrSpies {
 public:
  QrSpies(const QrTestFolder& folder, const std::string& name);
  ~QrSpies();
  QrSpies(const QrSpies&) = delete;
  QrSpies& operator=(const QrSpies&) = delete;
  int Count() const { return count_ ? count_() : 0; }
  QrSpyInstance* At(int i) const { return instance_ ? instance_(i) : nullptr; }
  QrSpyInstance* Of(const AEffect* effect) const;
  void Reset() const
  {
    if (reset_) reset_();
  }

 private:
  void* handle_ = nullptr;
  QrSpyCountFn count_ = nullptr;
  QrSpyInstanceFn instance_ = nullptr;
  QrSpyResetFn reset_ = nullptr;
};

// The outer host, a host as a DAW is to the rack: version 2400, a transport
// at 120 BPM and 44.1 kHz (tempo vouched for), yes to MIDI, to display
// updates and to the events handed to it, no (-1) to every can-do, 48 kHz
// and 256 frames when asked, and no to a new window size.
struct QrOuterHost : TestHost {
  QrOuterHost();
};

// An EngineListener that records what it is told.
struct RecordingListener : EngineListener {
  std::vector<uint32_t> changed;
  std::vector<std::pair<int, float>> touched;
  std::vector<std::array<uint8_t, 4>> midi;
  void OnEngineChanged(uint32_t flags) override { changed.push_back(flags); }
  void OnParameterTouched(int index, float value) override { touched.emplace_back(index, value); }
  void OnMidiEvent(uint8_t s, uint8_t c, uint8_t d1, uint8_t d2) override { midi.push_back({s, c, d1, d2}); }
  uint32_t AllChanged() const
  {
    uint32_t f = 0;
    for (uint32_t x : changed) f |= x;
    return f;
  }
};

struct QrTestClock {
  uint64_t now = 1000;
  static uint64_t Read(void* c) { return static_cast<QrTestClock*>(c)->now; }
};

class QrEngine {
 public:
  static constexpr int kRate = 44100;
  static constexpr int kBlock = 64;

  // sharedLoop: the hidden window lives on the process's own UI thread
  // instead of a loop this thread pumps. editor: the editor's factory
  // (null: the engine's windowless editor).
  explicit QrEngine(const QrTestFolder& folder, bool resume = true, int blockSize = kBlock, bool sharedLoop = false,
                    QrEditorFactory editor = nullptr);
  ~QrEngine();
  QrEngine(const QrEngine&) = delete;
  QrEngine& operator=(const QrEngine&) = delete;

  QuorumrackEffect* operator->() const { return engine_; }
  QuorumrackEffect* Get() const { return engine_; }
  AEffect* Effect() const { return engine_->getAeffect(); }
  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f)
  {
    return Effect()->dispatcher(Effect(), opcode, index, value, ptr, opt);
  }
  // The engine's own audio-master callback, as its hosted plug-ins reach it.
  VstIntPtr Callback(AEffect* from, VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr,
                     float opt = 0.0f);

  // processReplacing (or process over the given outputs) of frames frames.
  std::vector<float> Render(int frames, bool replacing = true, float prefill = 0.0f, std::vector<float>* right = nullptr);
  // Renders until a switch requested now has completed (60 ms of audio).
  void RenderPastSwitch() { Render(kRate * 60 / 1000 + kBlock); }
  int Pump() { return loop_.Pump(); }
  void AdvanceClock(uint64_t ms) { clock_.now += ms; }
  void SendMidi(int frame, uint8_t status, uint8_t data1, uint8_t data2);
  void SendSysEx(int frame, std::vector<uint8_t> bytes);

  QrOuterHost host;
  RecordingListener listener;

 private:
  PlatMsgLoop loop_;
  QrTestClock clock_;
  std::string settingsPath_;
  QuorumrackEffect* engine_ = nullptr;
};

// What each chain position 0..7 received since the spies were reset: the
// status bytes of its MIDI events, in order (positions without a spy: none).
struct QrChainSpies {
  QrChainSpies(const QrTestFolder& folder) : rv(folder, "RV-70.so"), cz(folder, "Corvane.so"), fx(folder, "NRB-Q.so") {}
  QrSpyInstance* At(const QrEngine& engine, int position) const;
  std::vector<uint8_t> Statuses(const QrEngine& engine, int position) const;
  std::vector<QrSpyEvent> Events(const QrEngine& engine, int position) const;
  void Reset() const
  {
    rv.Reset();
    cz.Reset();
    fx.Reset();
  }
  QrSpies rv, cz, fx;
};
