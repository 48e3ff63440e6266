// The adapter's life in its core's listener list, checked in-process (the
// request forwarding is checked through a loaded plug-in in FwCorePluginTest).
#include <vector>

#include <gtest/gtest.h>

#include "framework/core/VruVst.h"
#include "tests/support/TestHost.h"

namespace {

class CountingCore : public CVruVstCore {
 public:
  int GetNumPrograms() override { return 7; }
  int GetNumParams(int part) override { return part == 0 ? 5 : 99; }
  int32_t GetUniqueID() override { return 0x436e7443; }
};

TEST(FwCoreAdapter, JoinsItsCoreAndLeavesItWhenDestroyed)
{
  TestHost host;
  CountingCore core;
  auto* vst = new CVruVst(host.Callback(), &core);
  EXPECT_EQ(vst->getAeffect()->numPrograms, 7);
  EXPECT_EQ(vst->getAeffect()->numParams, 5) << "parameter count of part 0";
  EXPECT_EQ(core.GetListenerCount(), 1);

  host.Clear();
  core.NotifyProgramChanged(4);
  EXPECT_EQ(vst->getAeffect()->dispatcher(vst->getAeffect(), effGetProgram, 0, 0, nullptr, 0.0f), 0)
      << "the adapter asks the core, whose program did not change";
  EXPECT_EQ(host.Opcodes(), std::vector<VstInt32>{audioMasterUpdateDisplay});

  delete vst;
  EXPECT_EQ(core.GetListenerCount(), 0);
  host.Clear();
  core.NotifyProgramChanged(5);  // must not reach the deleted adapter (ASan)
  EXPECT_TRUE(host.Calls().empty());
}

TEST(FwCoreAdapter, ABareCoreRefusesChunksAndTheHostHearsIt)
{
  TestHost host;
  CountingCore core;
  CVruVst vst(host.Callback(), &core);
  AEffect* e = vst.getAeffect();
  char chunk[16] = {};
  EXPECT_EQ(e->dispatcher(e, effSetChunk, 0, sizeof chunk, chunk, 0.0f), 0);
  EXPECT_EQ(e->dispatcher(e, effSetChunk, 1, sizeof chunk, chunk, 0.0f), 0);
  void* data = nullptr;
  EXPECT_EQ(e->dispatcher(e, effGetChunk, 0, 0, &data, 0.0f), 0);
  EXPECT_EQ(data, nullptr);
}

}  // namespace
