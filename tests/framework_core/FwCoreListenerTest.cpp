// The core base: its defaults, and its listener list (order, removal,
// duplicates, changes made by listeners while they are being notified).
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/VruVstCore.h"

namespace {

class BareCore : public CVruVstCore {
 public:
  int32_t GetUniqueID() override { return 0x54657374; }
  using CVruVstCore::NotifyMidiIn;
};

// Writes "<name>:<notification>(<arguments>)" for every notification it hears.
class Recorder : public CVruVstCoreListener {
 public:
  Recorder(std::string name, std::vector<std::string>& log) : name_(std::move(name)), log_(log) {}

  void OnVruVstCoreParameterSet(CVruVstCore*, int p, int i, float v, int f) override { Put("Set", p, i, v, f); }
  void OnVruVstCoreParameterBSet(CVruVstCore*, int p, int i, int v, int f) override { Put("BSet", p, i, v, f); }
  void OnVruVstCoreParameterCSet(CVruVstCore*, int p, int i, int v, int f) override { Put("CSet", p, i, v, f); }
  void OnVruVstCoreParameterChanged(CVruVstCore*, int p, int i, float v, int f) override { Put("Changed", p, i, v, f); }
  void OnVruVstCoreParameterBChanged(CVruVstCore*, int p, int i, int v, int f) override { Put("BChanged", p, i, v, f); }
  void OnVruVstCoreParameterCChanged(CVruVstCore*, int p, int i, int v, int f) override { Put("CChanged", p, i, v, f); }
  void OnVruVstCoreProgramChanged(CVruVstCore*, int program) override { Put("Program", program); }
  void OnVruVstCoreRefresh(CVruVstCore*, const void* d, int size) override { Put("Refresh", d != nullptr, size); }
  void OnVruVstCoreProgramNameChanged(CVruVstCore*, const char* name) override { log_.push_back(name_ + ":Name(" + name + ")"); }
  void OnVruVstCoreBankChanged(CVruVstCore*, int bank) override { Put("Bank", bank); }
  void OnVruVstCoreChunkLoaded(CVruVstCore*, const void* d, int size) override { Put("Chunk", d != nullptr, size); }
  void OnMidiIn(CVruVstCore*, int s, int d1, int d2, int delta) override { Put("Midi", s, d1, d2, delta); }
  void OnVruVstCoreNotify(CVruVstCore*) override { log_.push_back(name_ + ":Notify()"); }

  std::function<void(CVruVstCore*)> onProgram;  // runs inside the program notification

 protected:
  template <class... A>
  void Put(const char* what, A... args)
  {
    std::string s = name_ + ":" + what + "(";
    bool first = true;
    ((s += (first ? "" : ","), s += Text(args), first = false), ...);
    log_.push_back(s + ")");
  }
  static std::string Text(int v) { return std::to_string(v); }
  static std::string Text(bool v) { return v ? "data" : "null"; }
  static std::string Text(float v)
  {
    char b[32];
    std::snprintf(b, sizeof b, "%g", static_cast<double>(v));
    return b;
  }

  std::string name_;
  std::vector<std::string>& log_;
};

class ActingRecorder : public Recorder {
 public:
  using Recorder::Recorder;
  void OnVruVstCoreProgramChanged(CVruVstCore* core, int program) override
  {
    Recorder::OnVruVstCoreProgramChanged(core, program);
    if (onProgram) onProgram(core);
  }
};

TEST(FwCoreBase, BareCoreAnswersTheHarmlessDefaults)
{
  BareCore core;
  EXPECT_EQ(core.GetNumPrograms(), 1);
  EXPECT_EQ(core.GetNumBanks(), 1);
  EXPECT_EQ(core.GetNumParams(0), 0);
  EXPECT_EQ(core.GetSampleRate(), 44100.0f);
  EXPECT_EQ(core.GetNumInputs(), 1);
  EXPECT_EQ(core.GetNumOutputs(), 1);
  EXPECT_EQ(core.GetProgram(), 0);
  EXPECT_EQ(core.GetBank(), 0);
  EXPECT_EQ(core.GetParameter(0, 3), 0.0f);
  EXPECT_EQ(core.GetParameterB(0, 3), 0);
  EXPECT_EQ(core.GetParameterC(0, 3), 0);
  EXPECT_FALSE(core.CanParameterBeAutomated(0, 0));
  EXPECT_FALSE(core.StringToParameter(0, 0, "1", 0));
  EXPECT_FALSE(core.CopyProgram(0));
  EXPECT_EQ(core.GetVendorVersion(), 0);

  void* marker = &core;
  void* data = marker;
  EXPECT_EQ(core.GetProgramChunk(&data), 0);
  EXPECT_EQ(data, marker) << "the pointer must not be written";
  EXPECT_EQ(core.GetBankChunk(&data), 0);
  EXPECT_EQ(data, marker);
  EXPECT_EQ(core.GetProgramChunkSize(), 0);
  EXPECT_EQ(core.GetBankChunkSize(), 0);
  const char chunk[4] = {1, 2, 3, 4};
  EXPECT_FALSE(core.SetProgramChunk(chunk, 4)) << "a core that stores no chunk has not taken it";
  EXPECT_FALSE(core.SetBankChunk(chunk, 4));

  char text[32] = "untouched";
  core.GetParameterDisplay(0, 0, text, 32);
  core.GetParameterName(0, 0, text, 32);
  core.GetParameterLabel(0, 0, text, 32);
  core.GetProgramName(text, 32);
  core.GetProgramNameIndexed(0, text, 32);
  core.GetProgramNameInBank(0, 0, text, 32);
  EXPECT_FALSE(core.GetEffectName(text, 32));
  EXPECT_FALSE(core.GetVendorString(text, 32));
  EXPECT_FALSE(core.GetProductString(text, 32));
  EXPECT_STREQ(text, "untouched");
}

TEST(FwCoreBase, NotificationsWithoutListenersDoNothingAndMakeNoArray)
{
  BareCore core;
  core.NotifyProgramChanged(1);
  core.NotifyParameterChanged(0, 1, 0.5f, 0);
  core.NotifyListeners();
  core.NotifyMidiIn(0x90, 60, 100, 0);
  EXPECT_FALSE(core.HasListenerArray());
  EXPECT_EQ(core.GetListenerCount(), 0);
  std::vector<std::string> log;
  Recorder a("A", log);
  EXPECT_FALSE(core.RemoveListener(&a)) << "empty list";
}

// Each notification reaches its own listener operation with its arguments unchanged.
TEST(FwCoreBase, EveryNotificationReachesItsOperationLastAddedFirst)
{
  std::vector<std::string> log;
  BareCore core;
  Recorder a("A", log), b("B", log), c("C", log);
  ASSERT_TRUE(core.AddListener(&a));
  ASSERT_TRUE(core.AddListener(&b));
  ASSERT_TRUE(core.AddListener(&c));
  const char chunk[8] = {};

  struct Case {
    std::function<void()> notify;
    const char* heard;
  } cases[] = {
      {[&] { core.NotifyParameterSet(2, 5, 0.25f, 1); }, "Set(2,5,0.25,1)"},
      {[&] { core.NotifyParameterBSet(1, 6, -7, 0); }, "BSet(1,6,-7,0)"},
      {[&] { core.NotifyParameterCSet(0, 7, 300, 2); }, "CSet(0,7,300,2)"},
      {[&] { core.NotifyParameterChanged(0, 1, 0.75f, 0); }, "Changed(0,1,0.75,0)"},
      {[&] { core.NotifyParameterBChanged(0, 2, 9, 1); }, "BChanged(0,2,9,1)"},
      {[&] { core.NotifyParameterCChanged(3, 4, 5, 6); }, "CChanged(3,4,5,6)"},
      {[&] { core.NotifyProgramChanged(17); }, "Program(17)"},
      {[&] { core.NotifyProgramChunkLoaded(chunk, 8); }, "Refresh(data,8)"},
      {[&] { core.NotifyProgramNameChanged("Lead 1"); }, "Name(Lead 1)"},
      {[&] { core.NotifyBankChanged(3); }, "Bank(3)"},
      {[&] { core.NotifyBankChunkLoaded(chunk, 8); }, "Chunk(data,8)"},
      {[&] { core.NotifyMidiIn(0x91, 60, 101, 12); }, "Midi(145,60,101,12)"},
      {[&] { core.NotifyListeners(); }, "Notify()"},
  };
  for (const Case& k : cases) {
    log.clear();
    k.notify();
    const std::vector<std::string> want = {std::string("C:") + k.heard, std::string("B:") + k.heard,
                                           std::string("A:") + k.heard};
    EXPECT_EQ(log, want) << k.heard;
  }
}

TEST(FwCoreBase, RemovalKeepsOrderAndTakesTheFirstOfDuplicates)
{
  std::vector<std::string> log;
  BareCore core;
  Recorder a("A", log), b("B", log), c("C", log), d("D", log);
  core.AddListener(&a);
  core.AddListener(&b);
  core.AddListener(&c);
  core.AddListener(&b);  // B twice: heard twice
  core.NotifyProgramChanged(1);
  EXPECT_EQ(log, (std::vector<std::string>{"B:Program(1)", "C:Program(1)", "B:Program(1)", "A:Program(1)"}));

  EXPECT_TRUE(core.RemoveListener(&b));  // the first entry, the one after A
  log.clear();
  core.NotifyProgramChanged(2);
  EXPECT_EQ(log, (std::vector<std::string>{"B:Program(2)", "C:Program(2)", "A:Program(2)"}));

  EXPECT_TRUE(core.RemoveListener(&c));  // the middle of three
  log.clear();
  core.NotifyProgramChanged(3);
  EXPECT_EQ(log, (std::vector<std::string>{"B:Program(3)", "A:Program(3)"}));

  EXPECT_FALSE(core.RemoveListener(&d)) << "never added";
  EXPECT_EQ(core.GetListenerCount(), 2);
  EXPECT_TRUE(core.RemoveListener(&a));
  EXPECT_TRUE(core.RemoveListener(&b));
  EXPECT_FALSE(core.RemoveListener(&b));
  EXPECT_EQ(core.GetListenerCount(), 0);
  log.clear();
  core.NotifyProgramChanged(4);
  EXPECT_TRUE(log.empty());
}

// A listener may change the list from inside its notification; the running
// walk goes on over the list as it was when it began.
TEST(FwCoreBase, ListenersMayAddAndRemoveWhileBeingNotified)
{
  std::vector<std::string> log;
  BareCore core;
  Recorder a("A", log), late("N", log);
  ActingRecorder self("S", log), adder("P", log);
  self.onProgram = [&](CVruVstCore* c) { EXPECT_TRUE(c->RemoveListener(&self)); };
  adder.onProgram = [&](CVruVstCore* c) {
    EXPECT_TRUE(c->AddListener(&late));
    adder.onProgram = nullptr;  // adds once
  };
  core.AddListener(&a);
  core.AddListener(&adder);
  core.AddListener(&self);

  core.NotifyProgramChanged(1);
  EXPECT_EQ(log, (std::vector<std::string>{"S:Program(1)", "P:Program(1)", "A:Program(1)"}));
  EXPECT_EQ(core.GetListenerCount(), 3);  // A, P, N

  log.clear();
  core.NotifyProgramChanged(2);
  EXPECT_EQ(log, (std::vector<std::string>{"N:Program(2)", "P:Program(2)", "A:Program(2)"}));
}

// A listener that removes itself and the one after it, and adds itself back,
// all inside one walk: nothing read by the walk is freed under it (ASan).
TEST(FwCoreBase, NestedChangesDuringAWalkAreReclaimedLater)
{
  std::vector<std::string> log;
  BareCore core;
  Recorder a("A", log);
  ActingRecorder churn("X", log);
  int rounds = 0;
  churn.onProgram = [&](CVruVstCore* c) {
    for (int i = 0; i < 50; ++i) {
      EXPECT_TRUE(c->RemoveListener(&churn));
      EXPECT_TRUE(c->AddListener(&churn));
    }
    ++rounds;
  };
  core.AddListener(&a);
  core.AddListener(&churn);
  for (int n = 0; n < 3; ++n) core.NotifyProgramChanged(n);
  EXPECT_EQ(rounds, 3);
  EXPECT_EQ(log.back(), "A:Program(2)");
  EXPECT_EQ(core.GetListenerCount(), 2);
}

}  // namespace
