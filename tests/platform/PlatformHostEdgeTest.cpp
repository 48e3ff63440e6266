// The edges where the host and the message loop call a plug-in: whatever a
// plug-in's code throws behind them ends there. The host's call answers as
// for a plug-in that does nothing, the audio of a block that threw is
// silence, and the plug-in and the loop work on afterwards.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "platform/guard.h"
#include "platform/msgloop/PlatMsgLoop.h"
#include "platform/vst2/audioeffectx.h"
#include "tests/support/TestHost.h"

namespace {

// The failures a plug-in's code may raise: the standard ones, and the plain
// texts the framework throws.
enum class Throw { kNone, kRuntime, kBadAlloc, kText, kOther };

void Raise(Throw t)
{
  switch (t) {
    case Throw::kNone: return;
    case Throw::kRuntime: throw std::runtime_error("damaged data");
    case Throw::kBadAlloc: throw std::bad_alloc();
    case Throw::kText: throw "Out of memory.";
    case Throw::kOther: throw 42;
  }
}

// A plug-in whose every host-facing operation throws while told to, after
// having written into what the host gave it.
class ThrowingPlugin final : public AudioEffectX {
 public:
  ThrowingPlugin(audioMasterCallback master, bool* deleted) : AudioEffectX(master, 4, 2), deleted_(deleted)
  {
    setNumInputs(0);
    setNumOutputs(2);
    canProcessReplacing();
  }
  ~ThrowingPlugin() override { *deleted_ = true; }

  Throw mode = Throw::kNone;

  void close() override { Raise(mode); }
  void setProgram(VstInt32 p) override
  {
    Raise(mode);
    curProgram = p;
  }
  void getProgramName(char* name) override
  {
    std::strcpy(name, "half");
    Raise(mode);
    std::strcpy(name, "Program");
  }
  VstInt32 getChunk(void** data, bool) override
  {
    Raise(mode);
    *data = chunk_;
    return sizeof chunk_;
  }
  VstInt32 processEvents(VstEvents*) override
  {
    Raise(mode);
    return 1;
  }
  VstInt32 canDo(char*) override
  {
    Raise(mode);
    return 1;
  }
  void setParameter(VstInt32, float v) override
  {
    Raise(mode);
    value_ = v;
  }
  float getParameter(VstInt32) override
  {
    Raise(mode);
    return value_;
  }
  void processReplacing(float**, float** out, VstInt32 frames) override
  {
    for (int c = 0; c < 2; ++c)
      for (VstInt32 i = 0; i < frames; ++i) out[c][i] = 0.25f;  // half a block written
    Raise(mode);
  }
  void process(float**, float** out, VstInt32 frames) override
  {
    for (int c = 0; c < 2; ++c)
      for (VstInt32 i = 0; i < frames; ++i) out[c][i] += 0.25f;
    Raise(mode);
  }

 private:
  bool* deleted_;
  char chunk_[8] = {};
  float value_ = 0.0f;
};

class PlatformHostEdge : public ::testing::TestWithParam<Throw> {
 protected:
  void SetUp() override
  {
    plugin_ = new ThrowingPlugin(host_.Callback(), &deleted_);
    e_ = plugin_->getAeffect();
  }
  void TearDown() override
  {
    if (!deleted_) {
      plugin_->mode = Throw::kNone;
      e_->dispatcher(e_, effClose, 0, 0, nullptr, 0.0f);
    }
  }
  VstIntPtr Dispatch(VstInt32 opcode, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr)
  {
    return e_->dispatcher(e_, opcode, index, value, ptr, 0.0f);
  }

  TestHost host_;
  bool deleted_ = false;
  ThrowingPlugin* plugin_ = nullptr;
  AEffect* e_ = nullptr;
};

TEST_P(PlatformHostEdge, EveryHostCallAnswersAsIfNothingWasThereAndWorksAfterwards)
{
  plugin_->mode = GetParam();
  const uint64_t before = PlatGuardCaught();
  char text[64];
  std::memset(text, 'x', sizeof text);
  void* chunk = nullptr;
  VstEvents events{};
  char canDo[] = "receiveVstEvents";
  float left[8], right[8];
  float* out[2] = {left, right};

  EXPECT_EQ(Dispatch(effSetProgram, 0, 2), 0);
  EXPECT_EQ(Dispatch(effGetProgram), 0);  // the program did not change
  EXPECT_EQ(Dispatch(effGetProgramName, 0, 0, text), 0);
  EXPECT_STREQ(text, "");  // a text ends even when its writer did not get there
  EXPECT_EQ(Dispatch(effGetChunk, 0, 0, &chunk), 0);
  EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, &events), 0);
  EXPECT_EQ(Dispatch(effCanDo, 0, 0, canDo), 0);
  e_->setParameter(e_, 1, 0.75f);
  EXPECT_EQ(e_->getParameter(e_, 1), 0.0f);
  e_->processReplacing(e_, nullptr, out, 8);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(left[i] + right[i], 0.0f) << i;  // silence, not half a block
  e_->process(e_, nullptr, out, 8);
  EXPECT_EQ(PlatGuardCaught() - before, 9u);

  // The same calls once nothing throws.
  plugin_->mode = Throw::kNone;
  EXPECT_EQ(Dispatch(effSetProgram, 0, 2), 0);
  EXPECT_EQ(Dispatch(effGetProgram), 2);
  Dispatch(effGetProgramName, 0, 0, text);
  EXPECT_STREQ(text, "Program");
  EXPECT_EQ(Dispatch(effGetChunk, 0, 0, &chunk), 8);
  EXPECT_EQ(Dispatch(effProcessEvents, 0, 0, &events), 1);
  EXPECT_EQ(Dispatch(effCanDo, 0, 0, canDo), 1);
  e_->setParameter(e_, 1, 0.75f);
  EXPECT_EQ(e_->getParameter(e_, 1), 0.75f);
  e_->processReplacing(e_, nullptr, out, 8);
  EXPECT_EQ(left[7], 0.25f);
  EXPECT_EQ(PlatGuardCaught() - before, 9u);
}

TEST_P(PlatformHostEdge, ACloseThatThrowsStillEndsThePlugin)
{
  plugin_->mode = GetParam();
  EXPECT_EQ(Dispatch(effClose), 1);
  EXPECT_TRUE(deleted_);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, PlatformHostEdge,
                         ::testing::Values(Throw::kRuntime, Throw::kBadAlloc, Throw::kText, Throw::kOther));

AEffect* ThrowingFactory(audioMasterCallback) { throw std::runtime_error("cannot build"); }

TEST(PlatformHostEdgeEntry, AnEntryWhoseFactoryThrowsGivesNoEffect)
{
  TestHost host;
  EXPECT_EQ(NimbraVst2SafeEntry(&ThrowingFactory, host.Callback()), nullptr);
}

// A hidden window whose handler throws on some messages.
class ThrowingTarget final : public PlatMsgTarget {
 public:
  intptr_t OnMessage(uint32_t message, uintptr_t wParam, intptr_t) override
  {
    seen += std::to_string(wParam);
    if (message == kPlatWmUser + 1 || message == kPlatWmTimer) throw std::runtime_error("handler failed");
    return 0;
  }
  std::string seen;
};

TEST(PlatformHostEdgeLoop, AHandlerThatThrowsLeavesTheQueueTimersAndTheWindowSound)
{
  PlatMsgLoop loop;
  uint64_t now = 1000;
  loop.SetClock([](void* c) { return *static_cast<uint64_t*>(c); }, &now);
  ThrowingTarget target;
  PlatMsgWindow window(&loop, &target);
  window.Post(kPlatWmUser, 1);
  window.Post(kPlatWmUser + 1, 2);  // throws
  window.Post(kPlatWmUser, 3);
  window.SendNotify(kPlatWmUser + 1, 4);  // on the owner thread: at once, and throws
  EXPECT_EQ(target.seen, "4");
  loop.Pump();
  EXPECT_EQ(target.seen, "4123");
  // A timer whose handler throws keeps coming.
  window.SetTimer(5, 10);
  now += 10;
  loop.Pump();
  now += 10;
  loop.Pump();
  EXPECT_EQ(target.seen, "412355");
  // No call is left counted as running: the window goes at once.
  window.Destroy();
  EXPECT_FALSE(window.IsAlive());
}

}  // namespace
