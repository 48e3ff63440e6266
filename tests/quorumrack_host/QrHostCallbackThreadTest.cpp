// Hosted plug-ins that call the rack back from threads of their own while it
// plays (the asking sibling in NRB-Q's place): every answer is whole and of
// one moment, a record handed out is not rewritten under its reader, the
// audio thread's own answers are those of its block, and no answer waits for
// the audio thread. Run under the thread sanitizer.
#include <dlfcn.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include "tests/quorumrack_host/QrHostAskProbe.h"
#include "tests/quorumrack_host/QrHostFixture.h"

namespace {

using namespace std::chrono_literals;

constexpr int kFrames = 256;
constexpr VstInt32 kAutomationWriting = 1 << 6;
constexpr VstInt32 kAutomationReading = 1 << 7;
// The askers' instances: NRB-Q is loaded into slots 4..9 in order, so the
// first is Synth1's first insert and the last Master FX2 (always in the chain).
constexpr int kInsertAsker = 0;
constexpr int kMasterAsker = 5;

// The outer host's transport of block k: tempo, position and flags that
// belong together, so that a record mixed from two blocks shows.
constexpr double kTempos[] = {90.0, 120.5, 133.25, 174.0, 61.5};
constexpr VstInt32 kFlagSets[] = {
    kVstTempoValid | kVstTransportPlaying | kVstPpqPosValid,
    kVstTempoValid | kVstTransportChanged | kVstNanosValid | kVstBarsValid,
    kVstTempoValid | kAutomationWriting | kAutomationReading | kVstTransportPlaying | kVstCyclePosValid,
};

void SetBlock(VstTimeInfo* t, int64_t k)
{
  t->tempo = kTempos[k % 5];
  t->ppqPos = static_cast<double>(k);
  t->samplePos = static_cast<double>(k) * kFrames;
  t->nanoSeconds = static_cast<double>(k) * 1000.0;
  t->flags = kFlagSets[k % 3];
}

// "" when t is what the rack hands on for one block of SetBlock (following
// the host's tempo): that block's tempo, the transport, automation and
// nanoseconds flags the host set, tempo valid, nothing else.
std::string Inconsistency(const VstTimeInfo* t)
{
  if (!t) return "no time information";
  const auto k = static_cast<int64_t>(t->ppqPos);
  if (k < 0 || static_cast<double>(k) != t->ppqPos) return "position " + std::to_string(t->ppqPos);
  std::string why;
  if (t->samplePos != static_cast<double>(k) * kFrames || t->nanoSeconds != static_cast<double>(k) * 1000.0)
    why += " sample position " + std::to_string(t->samplePos) + " and nanoseconds of another block;";
  if (t->tempo != static_cast<double>(static_cast<float>(kTempos[k % 5])))
    why += " tempo " + std::to_string(t->tempo) + ";";
  if (t->flags != ((kFlagSets[k % 3] & 0x1C3) | kVstTempoValid)) why += " flags " + std::to_string(t->flags) + ";";
  if (t->sampleRate != 44100.0) why += " sample rate " + std::to_string(t->sampleRate) + ";";
  return why.empty() ? why : "block " + std::to_string(k) + ":" + why;
}

VstTimeInfo* AskTime(AEffect* self, audioMasterCallback master)
{
  const VstIntPtr t = master(self, audioMasterGetTime, 0, kVstPpqPosValid | kVstTempoValid, nullptr, 0.0f);
  return reinterpret_cast<VstTimeInfo*>(t);
}

// The asking sibling's controls in a test folder.
struct Askers {
  explicit Askers(const QrTestFolder& folder)
  {
    handle = dlopen(folder.File("NRB-Q.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle) return;
    count = reinterpret_cast<QrAskCountFn>(dlsym(handle, "qrask_count"));
    effect = reinterpret_cast<QrAskEffectFn>(dlsym(handle, "qrask_effect"));
    start = reinterpret_cast<QrAskStartFn>(dlsym(handle, "qrask_start"));
    stop = reinterpret_cast<QrAskStopFn>(dlsym(handle, "qrask_stop"));
    rounds = reinterpret_cast<QrAskRoundsFn>(dlsym(handle, "qrask_rounds"));
    onAudio = reinterpret_cast<QrAskOnAudioFn>(dlsym(handle, "qrask_on_audio"));
  }
  ~Askers()
  {
    if (handle) dlclose(handle);
  }
  bool Ready() const { return handle && count && effect && start && stop && rounds && onAudio && count() == 6; }

  void* handle = nullptr;
  QrAskCountFn count = nullptr;
  QrAskEffectFn effect = nullptr;
  QrAskStartFn start = nullptr;
  QrAskStopFn stop = nullptr;
  QrAskRoundsFn rounds = nullptr;
  QrAskOnAudioFn onAudio = nullptr;
};

QrFolderSpec AskingFolder() { return {.replace = {{"NRB-Q.so", "testplugins/qrask-nrbq.so"}}}; }

// What the askers found wrong; the first few faults are kept whole.
struct Faults {
  void Add(const std::string& what)
  {
    std::lock_guard<std::mutex> lock(mutex);
    if (++count <= 5) text += "\n  " + what;
  }
  int Count()
  {
    std::lock_guard<std::mutex> lock(mutex);
    return count;
  }
  std::mutex mutex;
  int count = 0;
  std::string text;
};

// A record handed to a thread belongs to it until it asks again, and on the
// thread that renders it is that block's own; the audio thread keeps one
// record (the engine's) and no other thread is ever handed it.
TEST(QrHostCallbackThreadTest, EachThreadIsHandedATimeOfItsOwnAndTheAudioThreadItsBlocks)
{
  QrTestFolder folder(AskingFolder());
  QrEngine engine(folder, true, kFrames);
  Askers askers(folder);
  ASSERT_TRUE(askers.Ready());
  engine->SetTempoSync(true);

  struct InBlock {
    std::atomic<int64_t> block{-1};
    std::atomic<const VstTimeInfo*> record{nullptr};
    Faults faults;
  } audio;
  askers.onAudio(
      kMasterAsker,
      [](void* c, AEffect* self, audioMasterCallback master) {
        auto* in = static_cast<InBlock*>(c);
        const VstTimeInfo* t = AskTime(self, master);
        const std::string why = Inconsistency(t);
        if (!why.empty()) in->faults.Add("in the block: " + why);
        if (t && static_cast<int64_t>(t->ppqPos) != in->block.load())
          in->faults.Add("in the block: another block's time");
        const VstTimeInfo* first = nullptr;
        if (!in->record.compare_exchange_strong(first, t) && first != t)
          in->faults.Add("in the block: a record other than the engine's own");
      },
      &audio);
  AEffect* self = askers.effect(kMasterAsker);
  auto ask = [&] {
    return reinterpret_cast<const VstTimeInfo*>(engine.Callback(self, audioMasterGetTime, 0, kVstTempoValid));
  };

  for (int64_t k = 1; k <= 2; ++k) {
    audio.block = k;
    SetBlock(&*engine.host.time, k);
    engine.Render(kFrames);
  }
  const VstTimeInfo* mine = ask();
  ASSERT_EQ(Inconsistency(mine), "");
  EXPECT_EQ(mine->ppqPos, 2.0);

  audio.block = 3;
  SetBlock(&*engine.host.time, 3);
  engine.Render(kFrames);
  EXPECT_EQ(mine->ppqPos, 2.0) << "a block rewrote the record this thread was reading";
  EXPECT_EQ(mine->tempo, kTempos[2]);
  const VstTimeInfo* again = ask();
  EXPECT_EQ(again, mine) << "one record per thread, refreshed when it asks";
  EXPECT_EQ(Inconsistency(again), "");
  EXPECT_EQ(again->ppqPos, 3.0);

  const VstTimeInfo* other = nullptr;
  std::string otherWhy;
  std::thread([&] {
    other = ask();
    otherWhy = Inconsistency(other);
  }).join();
  EXPECT_NE(other, mine);
  EXPECT_EQ(otherWhy, "");
  EXPECT_NE(audio.record.load(), nullptr);
  EXPECT_NE(audio.record.load(), mine);
  EXPECT_NE(audio.record.load(), other);

  // The own tempo counts at once, also in a copy of a moment before.
  engine->SetTempoSync(false);
  EXPECT_EQ(ask()->tempo, 120.0);
  askers.onAudio(kMasterAsker, nullptr, nullptr);
  EXPECT_EQ(audio.faults.Count(), 0) << audio.faults.text;
}

// While the audio thread is inside a block (holding the engine lock) and
// will not leave it until an answer has come, another thread's request for
// the time is answered: no answer waits for a block.
TEST(QrHostCallbackThreadTest, TimeIsAnsweredOffTheAudioThreadWhileABlockRuns)
{
  QrTestFolder folder(AskingFolder());
  QrEngine engine(folder, true, kFrames);
  Askers askers(folder);
  ASSERT_TRUE(askers.Ready());
  struct Meeting {
    std::atomic<bool> inBlock{false}, answered{false}, met{false};
  } meeting;
  askers.onAudio(
      kMasterAsker,
      [](void* c, AEffect*, audioMasterCallback) {
        auto* m = static_cast<Meeting*>(c);
        if (m->met.load()) return;
        m->inBlock = true;
        // Bounded, so that a rack that made the answer wait fails here
        // instead of hanging.
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (!m->answered.load() && std::chrono::steady_clock::now() < end) std::this_thread::yield();
        m->met = m->answered.load();
        m->inBlock = false;
      },
      &meeting);
  AEffect* self = askers.effect(kInsertAsker);
  std::thread asker([&] {
    while (!meeting.inBlock.load()) std::this_thread::yield();
    if (engine.Callback(self, audioMasterGetTime) != 0) meeting.answered = true;
  });
  engine.Render(kFrames);
  asker.join();
  askers.onAudio(kMasterAsker, nullptr, nullptr);
  EXPECT_TRUE(meeting.met.load()) << "the time was not answered while a block ran";
}

// One round of a plug-in's thread: the time (whole, of one block, and not
// rewritten while it is read) and every other request the rack answers
// itself or passes on, with the answers the rack gives.
struct Round {
  Faults faults;
  std::atomic<int64_t> times{0};
  std::atomic<int> turn{0};

  static void Run(void* c, AEffect* self, audioMasterCallback master)
  {
    auto* r = static_cast<Round*>(c);
    const VstTimeInfo* t = AskTime(self, master);
    std::string why = Inconsistency(t);
    if (why.empty()) {
      const VstTimeInfo seen = *t;
      std::this_thread::yield();
      if (std::memcmp(&seen, t, sizeof seen) != 0) why = "the record changed while it was read";
    }
    if (!why.empty()) r->faults.Add("off the audio thread: " + why);
    r->times.fetch_add(1, std::memory_order_relaxed);

    static constexpr float kValues[] = {0.25f, 0.5f, 0.75f};
    const int turn = r->turn.fetch_add(1, std::memory_order_relaxed);
    char text[64] = {};
    VstMidiEvent note = QrMidiEvent(0, 0x90, 60, 100);
    QrOneEvent list(&note);
    struct Ask {
      const char* what;
      VstInt32 opcode;
      VstInt32 index;
      void* ptr;
      float opt;
      VstIntPtr answer;
    };
    const Ask asks[] = {
        {"automation", audioMasterAutomate, 2, nullptr, kValues[turn % 3], 0},
        {"version", audioMasterVersion, 0, nullptr, 0.0f, 2300},
        {"current id", audioMasterCurrentId, 0, nullptr, 0.0f, VstFourCC("QZFV")},
        {"events", audioMasterProcessEvents, 0, &list.list, 0.0f, 1},
        {"update display", audioMasterUpdateDisplay, 0, nullptr, 0.0f, 1},
        {"sample rate", audioMasterGetSampleRate, 0, nullptr, 0.0f, 48000},
        {"block size", audioMasterGetBlockSize, 0, nullptr, 0.0f, 256},
        {"idle", audioMasterIdle, 0, nullptr, 0.0f, 0},
        {"can do", audioMasterCanDo, 0, const_cast<char*>("DaxoNimbra"), 0.0f, 1},
        {"vendor", audioMasterGetVendorString, 0, text, 0.0f, 1},
        {"product", audioMasterGetProductString, 0, text, 0.0f, 1},
    };
    const Ask& a = asks[turn % (sizeof asks / sizeof asks[0])];
    const VstIntPtr answer = master(self, a.opcode, a.index, 0, a.ptr, a.opt);
    if (answer != a.answer) r->faults.Add(std::string(a.what) + " answered " + std::to_string(answer));
    if (a.opcode == audioMasterGetVendorString && std::strcmp(text, "Daxo") != 0)
      r->faults.Add("vendor " + std::string(text));
    if (a.opcode == audioMasterGetProductString && std::strcmp(text, "Quorumrack") != 0)
      r->faults.Add("product " + std::string(text));
  }
};

// Two plug-ins ask from threads of their own while the audio thread plays
// with a tempo that changes every block and the window thread handles what
// they cause; one of them keeps asking while the rack closes its plug-ins.
TEST(QrHostCallbackThreadTest, PlugInThreadsCallBackWhileTheRackPlaysWithAChangingTempo)
{
  QrTestFolder folder(AskingFolder());
  std::optional<QrEngine> engine;
  engine.emplace(folder, true, kFrames);
  Askers askers(folder);
  ASSERT_TRUE(askers.Ready());
  (*engine)->SelectSynths(SynthPair{kSynthRv70, kSynthCorvane});
  engine->RenderPastSwitch();
  engine->Pump();
  (*engine)->SetTempoSync(true);
  (*engine)->SetParameterAssign(3, ParamAssign{kPosMasterFx2, 2});
  SetBlock(&*engine->host.time, 0);
  engine->Render(kFrames);

  Round insert, masterFx;
  ASSERT_TRUE(askers.start(kInsertAsker, &Round::Run, &insert));
  ASSERT_TRUE(askers.start(kMasterAsker, &Round::Run, &masterFx));
  std::atomic<bool> stop{false};
  std::atomic<int64_t> blocks{0};
  std::thread audio([&] {
    for (int64_t k = 1; !stop.load(); ++k) {
      SetBlock(&*engine->host.time, k);
      engine->Render(kFrames);
      blocks.store(k);
    }
  });
  const auto end = std::chrono::steady_clock::now() + 400ms;
  while (std::chrono::steady_clock::now() < end || blocks.load() < 100 || insert.times.load() < 200 ||
         masterFx.times.load() < 200) {
    engine->Pump();
    std::this_thread::sleep_for(1ms);
  }
  askers.stop(kInsertAsker);
  stop = true;
  audio.join();
  engine->Pump();
  EXPECT_EQ(insert.faults.Count(), 0) << insert.faults.text;

  // Master FX2's automation reached the host parameter it is assigned to.
  const float value = (*engine)->getParameter(3);
  EXPECT_TRUE(value == 0.25f || value == 0.5f || value == 0.75f) << value;
  bool reported = false;
  for (const auto& [index, v] : engine->host.Automations()) reported = reported || index == 3;
  EXPECT_TRUE(reported);

  // Master FX2 asks on while the rack suspends and closes the plug-ins
  // before it, and stops when it is closed itself.
  engine.reset();
  EXPECT_EQ(masterFx.faults.Count(), 0) << masterFx.faults.text;
}

}  // namespace
