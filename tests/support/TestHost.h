#pragma once
// The host side of a test: a callback that answers a plug-in as the test has
// set it up, and a record of everything the plug-in asked.
//
// The protocol's callback carries nothing that leads back to a host object,
// so each TestHost hands out a callback of its own (one of a fixed set of
// functions, each bound to one live host): several hosts and plug-ins can
// live side by side, and calls made while a plug-in is still being built,
// before anyone knows its effect record, reach the right host too.
//
// Answering never allocates: the records have their room reserved when the
// host is made (what does not fit is counted, not kept), so a plug-in's audio
// thread may call it in a test that counts allocations.
#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/vst2/vst2.h"

class TestHost {
 public:
  // One call of the plug-in's, as it came (the pointer only as an address).
  struct Call {
    AEffect* effect;
    VstInt32 opcode;
    VstInt32 index;
    VstIntPtr value;
    void* ptr;
    float opt;
  };
  // A MIDI event the plug-in handed to the host.
  struct Midi {
    int frame;
    uint8_t status, data1, data2;
  };
  // Answers a call before the host's own answers do; nullopt leaves it to them.
  using Hook = std::function<std::optional<VstIntPtr>(const Call&)>;

  // Room the records keep for calls, MIDI events and the other lists.
  static constexpr size_t kCallRoom = 1 << 14;
  static constexpr size_t kListRoom = 1 << 12;

  TestHost();
  ~TestHost();
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  // The callback to give the plug-in: it reaches this host and no other.
  // The plug-in is closed before its host goes.
  audioMasterCallback Callback() const { return callback_; }

  // What the host answers. The test sets these before or between the
  // plug-in's calls, not while another thread may be calling.
  //
  // An opcode's plain answer; an opcode not listed answers 0.
  std::map<VstInt32, VstIntPtr> answers{{audioMasterVersion, 2400}};
  // The transport, handed out by address for audioMasterGetTime; none
  // (a null answer) until it is set.
  std::optional<VstTimeInfo> time;
  // The texts of audioMasterGetVendorString and audioMasterGetProductString,
  // answered 1; unset, the request answers 0 and leaves the buffer alone.
  std::optional<std::string> vendor;
  std::optional<std::string> product;
  // A can-do text listed here answers its value; any other text answers
  // answers[audioMasterCanDo].
  std::map<std::string, VstIntPtr, std::less<>> canDo;
  // Anything else a test wants to answer (or to check as it happens).
  Hook hook;

  // What the plug-in asked, oldest first.
  std::vector<Call> Calls() const;
  std::vector<VstInt32> Opcodes() const;
  int Count(VstInt32 opcode) const;
  // audioMasterAutomate: (parameter index, value).
  std::vector<std::pair<int, float>> Automations() const;
  // audioMasterSizeWindow: (width, height).
  std::vector<std::pair<int, int>> SizesAsked() const;
  // audioMasterCanDo: the texts asked about (a null text is not recorded).
  std::vector<std::string> CanDoAsked() const;
  // audioMasterProcessEvents: the MIDI events and how many SysEx dumps.
  std::vector<Midi> MidiReceived() const;
  int SysExReceived() const;
  // Entries the records had no room for (Count still counts every call of
  // an opcode below 128).
  size_t Dropped() const;

  // Forgets what was asked; the answers stay.
  void Clear();
  // The automations since the last time they were taken, forgotten.
  std::vector<std::pair<int, float>> TakeAutomations();

  // The answer to one call, as the callback gives it.
  VstIntPtr Receive(const Call& call);

 private:
  void Record(const Call& call);

  audioMasterCallback callback_ = nullptr;
  int slot_ = -1;

  mutable std::mutex mutex_;
  std::vector<Call> calls_;
  std::array<int, 128> counts_{};  // opcodes 0..127; others are counted from calls_
  std::vector<std::pair<int, float>> automations_;
  std::vector<std::pair<int, int>> sizes_;
  std::vector<std::array<char, 64>> canDoAsked_;  // cut to 63 characters
  std::vector<Midi> midi_;
  int sysex_ = 0;
  size_t dropped_ = 0;
};
