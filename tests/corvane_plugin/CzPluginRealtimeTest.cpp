// The audio thread's requests allocate nothing: every allocation the plug-in
// or the engine makes (operator new and the C allocator, wrapped at link
// time) is counted while processEvents, process or processReplacing runs.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>
#include <vector>

#include "corvane/plugin/CorvaneVst.h"
#include "tests/support/TestHost.h"

namespace {

thread_local bool tCounting = false;
std::atomic<int> gAllocations{0};

void Count()
{
  if (tCounting) gAllocations.fetch_add(1, std::memory_order_relaxed);
}

// Out of line, so the compiler does not pair a replaced operator new with
// the free it ends in.
__attribute__((noinline)) void Release(void* p) { std::free(p); }

}  // namespace

extern "C" {
void* __real_malloc(size_t size);
void* __real_calloc(size_t count, size_t size);
void* __real_realloc(void* p, size_t size);
void* __wrap_malloc(size_t size)
{
  Count();
  return __real_malloc(size);
}
void* __wrap_calloc(size_t count, size_t size)
{
  Count();
  return __real_calloc(count, size);
}
void* __wrap_realloc(void* p, size_t size)
{
  Count();
  return __real_realloc(p, size);
}
}

void* operator new(size_t size)
{
  Count();
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](size_t size) { return operator new(size); }
void* operator new(size_t size, const std::nothrow_t&) noexcept
{
  Count();
  return std::malloc(size ? size : 1);
}
void* operator new[](size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, size_t) noexcept { Release(p); }
void operator delete[](void* p, size_t) noexcept { Release(p); }

namespace {

// One host block: its events, then the render, counted.
struct Block {
  int frames;
  std::vector<std::vector<uint8_t>> midi;  // status, data1, data2, frame
};

int RenderCounted(AEffect* e, const std::vector<Block>& blocks, bool replacing)
{
  std::vector<float> l(8192), r(8192);
  float* out[2] = {l.data(), r.data()};
  std::vector<VstMidiEvent> midi(64);
  std::vector<char> store(sizeof(VstEvents) + 64 * sizeof(VstEvent*));
  auto* list = reinterpret_cast<VstEvents*>(store.data());
  gAllocations = 0;
  for (const Block& b : blocks) {
    list->numEvents = static_cast<VstInt32>(b.midi.size());
    for (size_t i = 0; i < b.midi.size(); ++i) {
      midi[i] = VstMidiEvent{};
      midi[i].type = kVstMidiType;
      midi[i].byteSize = sizeof(VstMidiEvent);
      for (int k = 0; k < 3; ++k) midi[i].midiData[k] = static_cast<char>(b.midi[i][static_cast<size_t>(k)]);
      midi[i].deltaFrames = b.midi[i][3] * b.frames / 256;
      list->events[i] = reinterpret_cast<VstEvent*>(&midi[i]);
    }
    tCounting = true;
    if (!b.midi.empty()) e->dispatcher(e, effProcessEvents, 0, 0, list, 0.0f);
    if (replacing)
      e->processReplacing(e, nullptr, out, b.frames);
    else
      e->process(e, nullptr, out, b.frames);
    tCounting = false;
  }
  return gAllocations.load();
}

}  // namespace

TEST(CzPluginRealtime, TheAudioThreadAllocatesNothing)
{
  // A playing transport at 120 BPM, asked for on the audio thread.
  TestHost host;
  host.time = VstTimeInfo{};
  host.time->tempo = 120.0;
  host.time->flags = kVstTempoValid | kVstTransportPlaying;
  CCorvaneVst vst(host.Callback());
  AEffect* e = vst.getAeffect();
  e->dispatcher(e, effSetSampleRate, 0, 0, nullptr, 48000.0f);
  e->dispatcher(e, effSetBlockSize, 0, 4096, nullptr, 0.0f);
  {
    CVruSemaphoreLock hold(vst.GetLock());
    vst.AssignControllerToParam(33, 20);  // KEY ASSIGN, which mutes and switches
    vst.AssignControllerToParam(72, 21);  // VOICES TOTAL, the same
    vst.AssignControllerToParam(13, 22);  // ARPEGGIO
  }
  e->setParameter(e, 51, 1.0f);  // MIDI SYNC: the host's tempo
  e->setParameter(e, 61, 1.0f);  // ARP TEMPO SYNC
  e->setParameter(e, 57, 1.0f);  // MG TEMPO SYNC
  e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);

  // Frames are given in 256ths of the block.
  const std::vector<Block> blocks = {
      {4096, {{0x90, 48, 100, 0}, {0x90, 52, 90, 10}, {0xB0, 64, 127, 20}, {0x80, 48, 0, 30}}},
      {31, {{0xE0, 0, 90, 0}, {0xD0, 70, 0, 100}, {0xB0, 74, 30, 200}, {0xB0, 1, 64, 255}}},
      {512, {{0xC0, 3, 0, 40}, {0x90, 60, 100, 60}, {0x90, 64, 100, 200}}},
      {4096, {{0xB0, 22, 127, 0}, {0x90, 67, 100, 30}, {0xB0, 64, 0, 90}, {0xB0, 12, 80, 120}}},
      {1, {{0xB0, 20, 60, 0}}},
      {4096, {{0xB0, 21, 10, 128}, {0xB0, 123, 0, 250}}},
      {4096, {{0xB0, 121, 0, 0}, {0xB0, 120, 0, 50}, {0x90, 72, 100, 100}, {0xC0, 7, 0, 150}}},
      {777, {}},
      {4096, {{0x80, 72, 0, 0}, {0xB0, 22, 0, 10}}},
  };
  int allocations = RenderCounted(e, blocks, true);
  EXPECT_EQ(allocations, 0) << "processReplacing";
  host.time->tempo = 133.0;
  allocations = RenderCounted(e, blocks, false);
  EXPECT_EQ(allocations, 0) << "process";

  // The counting works: a request the host makes off the audio thread does
  // allocate (a bank chunk is checked in a copy).
  void* data = nullptr;
  const VstIntPtr size = e->dispatcher(e, effGetChunk, 0, 0, &data, 0.0f);
  std::vector<uint8_t> bank(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  gAllocations = 0;
  tCounting = true;
  e->dispatcher(e, effSetChunk, 0, size, bank.data(), 0.0f);
  tCounting = false;
  EXPECT_GT(gAllocations.load(), 0);
  e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
}
