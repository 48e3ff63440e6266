// The rack playing in real time while its song changes programs: 128-frame
// blocks at 48 kHz, paced as an audio device asks for them, notes played all
// along on the common channel, and a MIDI program change every 150 ms that
// the process's window thread selects and completes (the real-time path).
// What counts is the longest process call (events and audio of one block),
// against the typical one and against the same playing without changes.
#include <benchmark/benchmark.h>
#include <pthread.h>
#include <sched.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include "bench/quorumrack_host/QrHostBenchRack.h"
#include "quorumrack/engine/QrMemoryStream.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = 128;
constexpr int kSwitchEveryBlocks = kRate * 150 / 1000 / kBlock;  // 56 blocks, 149.3 ms
constexpr int kNoteEveryBlocks = 14;                             // a note every 37 ms
constexpr int kSessionBlocks = 1125;                             // 3 s of audio

// The rack with the factory bank, its window on the process's UI thread.
struct Rack {
  Rack()
  {
    engine = QrBenchOpenRack(nullptr, "qrhost-switchbench-Quorumrack.so", kRate, kBlock, [](QuorumrackEffect* q) {
      std::ifstream in(std::string(QR_PLUGIN_DIR) + "/Quorumrack.fxb", std::ios::binary);
      const std::vector<char> bank((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
      PlatRef<PlatStream> stream;
      return PlatSucceeded(CreateMemoryStream(bank.data(), bank.size(), MemoryStream::kReadOnly, stream.Out())) &&
             PlatSucceeded(q->LoadPreset(-1, false, false, stream.Get()));
    });
  }
  ~Rack() { QrBenchCloseRack(engine); }
  QuorumrackEffect* engine = nullptr;
};

// One event on the common channel (the factory bank's first channel).
void Send(AEffect* e, uint8_t status, uint8_t data1, uint8_t data2)
{
  VstMidiEvent m{};
  m.type = kVstMidiType;
  m.byteSize = sizeof m;
  m.midiData[0] = static_cast<char>(status);
  m.midiData[1] = static_cast<char>(data1);
  m.midiData[2] = static_cast<char>(data2);
  VstEvents list{1, 0, {reinterpret_cast<VstEvent*>(&m), nullptr}};
  e->dispatcher(e, effProcessEvents, 0, 0, &list, 0.0f);
}

// A session of paced blocks; the microseconds of each process call. The
// benchmark's thread asks for real-time scheduling as an audio thread has
// (where the system refuses, it plays at its ordinary priority).
std::vector<double> Play(Rack& rack, bool switching, int* switches)
{
  using Clock = std::chrono::steady_clock;
  sched_param param{};
  param.sched_priority = 10;
  pthread_setschedparam(pthread_self(), SCHED_FIFO, &param);
  AEffect* e = rack.engine->getAeffect();
  std::vector<float> left(kBlock), right(kBlock);
  float* out[2] = {left.data(), right.data()};
  std::vector<double> us;
  us.reserve(kSessionBlocks);
  const auto period = std::chrono::nanoseconds(1000000000LL * kBlock / kRate);
  auto next = Clock::now();
  int program = 0, lastKey = -1;
  *switches = 0;
  for (int b = 0; b < kSessionBlocks; ++b) {
    std::this_thread::sleep_until(next);
    next += period;
    const auto t0 = Clock::now();
    if (switching && b % kSwitchEveryBlocks == kSwitchEveryBlocks - 1) {
      if (rack.engine->getProgram() == program) ++*switches;  // the last change was taken
      program = (program + 37) % 128;
      Send(e, 0xC0, static_cast<uint8_t>(program), 0);
    }
    if (b % kNoteEveryBlocks == 0) {
      if (lastKey >= 0) Send(e, 0x80, static_cast<uint8_t>(lastKey), 0);
      lastKey = 48 + (b / kNoteEveryBlocks) * 5 % 24;
      Send(e, 0x90, static_cast<uint8_t>(lastKey), 100);
    }
    e->processReplacing(e, nullptr, out, kBlock);
    us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
  }
  return us;
}

void Report(benchmark::State& state, std::vector<double> us, int switches)
{
  std::sort(us.begin(), us.end());
  state.counters["longest_us"] = us.back();
  state.counters["typical_us"] = us[us.size() / 2];
  state.counters["p99_us"] = us[us.size() * 99 / 100];
  state.counters["block_us"] = 1e6 * kBlock / kRate;
  state.counters["switches"] = switches;
}

void Session(benchmark::State& state, bool switching)
{
  Rack rack;
  if (!rack.engine) {
    state.SkipWithError("the rack did not load its plug-ins and bank");
    return;
  }
  std::vector<double> all;
  int switches = 0;
  for (auto _ : state) {
    int done = 0;
    const std::vector<double> us = Play(rack, switching, &done);
    all.insert(all.end(), us.begin(), us.end());
    switches += done;
  }
  Report(state, all, switches);
}

// Programs change every 150 ms of audio while notes play.
void BM_ProcessWhileProgramsChange(benchmark::State& state) { Session(state, true); }
BENCHMARK(BM_ProcessWhileProgramsChange)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same playing, the program never changing.
void BM_ProcessSteadyPlaying(benchmark::State& state) { Session(state, false); }
BENCHMARK(BM_ProcessSteadyPlaying)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// What the completion itself costs: a program selected after resume and
// before the first block completes at once, on the calling thread, as the
// window thread completes it while the host plays (the states of every
// plug-in restored, notes ended, controllers resent).
void BM_SwitchCompletion(benchmark::State& state)
{
  Rack rack;
  if (!rack.engine) {
    state.SkipWithError("the rack did not load its plug-ins and bank");
    return;
  }
  AEffect* e = rack.engine->getAeffect();
  int program = 0;
  for (auto _ : state) {
    e->dispatcher(e, effMainsChanged, 0, 0, nullptr, 0.0f);
    e->dispatcher(e, effMainsChanged, 0, 1, nullptr, 0.0f);
    program = (program + 37) % 128;
    const auto t0 = std::chrono::steady_clock::now();
    rack.engine->SelectProgram(program, false);
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
  }
}
BENCHMARK(BM_SwitchCompletion)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
