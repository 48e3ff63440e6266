#include "TestHost.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// Hosts alive at once in one test process: a rack test holds a few, an
// editor test one per plug-in instance.
constexpr int kSlots = 64;

std::atomic<TestHost*> gSlots[kSlots] = {};
std::mutex gSlotsMutex;
int gNextSlot = 0;  // slots are handed out in turn, so a freed one is not reused at once

template <int N>
VstIntPtr Thunk(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr value, void* ptr, float opt)
{
  TestHost* host = gSlots[N].load(std::memory_order_acquire);
  if (!host) {
    ADD_FAILURE() << "a plug-in called its host after the host was gone (opcode " << opcode << ")";
    return 0;
  }
  return host->Receive(TestHost::Call{effect, opcode, index, value, ptr, opt});
}

template <int... N>
constexpr std::array<audioMasterCallback, kSlots> MakeThunks(std::integer_sequence<int, N...>)
{
  return {&Thunk<N>...};
}

constexpr std::array<audioMasterCallback, kSlots> kThunks = MakeThunks(std::make_integer_sequence<int, kSlots>{});

// Copies a text into a host buffer of the protocol's size, terminated.
VstIntPtr AnswerText(const std::optional<std::string>& text, void* ptr, size_t size)
{
  if (!text || !ptr) return 0;
  std::snprintf(static_cast<char*>(ptr), size, "%s", text->c_str());
  return 1;
}

}  // namespace

TestHost::TestHost()
{
  calls_.reserve(kCallRoom);
  automations_.reserve(kListRoom);
  sizes_.reserve(kListRoom);
  canDoAsked_.reserve(kListRoom);
  midi_.reserve(kListRoom);
  std::lock_guard<std::mutex> lock(gSlotsMutex);
  for (int tried = 0; tried < kSlots; ++tried) {
    const int slot = (gNextSlot + tried) % kSlots;
    if (gSlots[slot].load(std::memory_order_relaxed)) continue;
    slot_ = slot;
    gNextSlot = (slot + 1) % kSlots;
    gSlots[slot].store(this, std::memory_order_release);
    callback_ = kThunks[static_cast<size_t>(slot)];
    return;
  }
  std::fprintf(stderr, "TestHost: more than %d hosts alive at once\n", kSlots);
  std::abort();
}

TestHost::~TestHost()
{
  std::lock_guard<std::mutex> lock(gSlotsMutex);
  gSlots[slot_].store(nullptr, std::memory_order_release);
}

void TestHost::Record(const Call& call)
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (call.opcode >= 0 && call.opcode < static_cast<VstInt32>(counts_.size()))
    ++counts_[static_cast<size_t>(call.opcode)];
  auto keep = [this](auto& list, const auto& entry) {
    if (list.size() < list.capacity())
      list.push_back(entry);
    else
      ++dropped_;
  };
  keep(calls_, call);
  switch (call.opcode) {
    case audioMasterAutomate: keep(automations_, std::make_pair(static_cast<int>(call.index), call.opt)); break;
    case audioMasterSizeWindow:
      keep(sizes_, std::make_pair(static_cast<int>(call.index), static_cast<int>(call.value)));
      break;
    case audioMasterCanDo:
      if (call.ptr) {
        std::array<char, 64> text{};
        std::strncpy(text.data(), static_cast<const char*>(call.ptr), text.size() - 1);
        keep(canDoAsked_, text);
      }
      break;
    case audioMasterProcessEvents: {
      const auto* list = static_cast<const VstEvents*>(call.ptr);
      for (VstInt32 k = 0; list && k < list->numEvents; ++k) {
        const VstEvent* e = list->events[k];
        if (e->type == kVstSysExType) {
          ++sysex_;
        } else {
          const auto* m = reinterpret_cast<const VstMidiEvent*>(e);
          keep(midi_, Midi{m->deltaFrames, static_cast<uint8_t>(m->midiData[0]), static_cast<uint8_t>(m->midiData[1]),
                           static_cast<uint8_t>(m->midiData[2])});
        }
      }
      break;
    }
    default: break;
  }
}

VstIntPtr TestHost::Receive(const Call& call)
{
  Record(call);
  if (hook) {
    if (const std::optional<VstIntPtr> answer = hook(call)) return *answer;
  }
  switch (call.opcode) {
    case audioMasterGetTime: return time ? reinterpret_cast<VstIntPtr>(&*time) : 0;
    case audioMasterGetVendorString: return AnswerText(vendor, call.ptr, kVstMaxVendorStrLen);
    case audioMasterGetProductString: return AnswerText(product, call.ptr, kVstMaxProductStrLen);
    case audioMasterCanDo:
      if (call.ptr) {
        const auto listed = canDo.find(static_cast<const char*>(call.ptr));
        if (listed != canDo.end()) return listed->second;
      }
      break;
    default: break;
  }
  const auto plain = answers.find(call.opcode);
  return plain == answers.end() ? 0 : plain->second;
}

std::vector<TestHost::Call> TestHost::Calls() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return calls_;
}

std::vector<VstInt32> TestHost::Opcodes() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<VstInt32> opcodes;
  for (const Call& c : calls_) opcodes.push_back(c.opcode);
  return opcodes;
}

int TestHost::Count(VstInt32 opcode) const
{
  std::lock_guard<std::mutex> lock(mutex_);
  if (opcode >= 0 && opcode < static_cast<VstInt32>(counts_.size())) return counts_[static_cast<size_t>(opcode)];
  int n = 0;
  for (const Call& c : calls_) n += c.opcode == opcode;
  return n;
}

std::vector<std::pair<int, float>> TestHost::Automations() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return automations_;
}

std::vector<std::pair<int, int>> TestHost::SizesAsked() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return sizes_;
}

std::vector<std::string> TestHost::CanDoAsked() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::string> texts;
  for (const auto& t : canDoAsked_) texts.emplace_back(t.data());
  return texts;
}

std::vector<TestHost::Midi> TestHost::MidiReceived() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return midi_;
}

int TestHost::SysExReceived() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return sysex_;
}

size_t TestHost::Dropped() const
{
  std::lock_guard<std::mutex> lock(mutex_);
  return dropped_;
}

void TestHost::Clear()
{
  std::lock_guard<std::mutex> lock(mutex_);
  calls_.clear();
  counts_.fill(0);
  automations_.clear();
  sizes_.clear();
  canDoAsked_.clear();
  midi_.clear();
  sysex_ = 0;
  dropped_ = 0;
}

std::vector<std::pair<int, float>> TestHost::TakeAutomations()
{
  std::lock_guard<std::mutex> lock(mutex_);
  std::vector<std::pair<int, float>> taken = automations_;
  automations_.clear();
  return taken;
}
