// The built-in initial program: the generated resource, read as the engine
// reads it at construction.
#include "platform/resources.h"
#include "quorumrack/engine/QrTime.h"
#include "tests/quorumrack_engine/QrDataTestUtil.h"

namespace {

Bytes Resource()
{
  const PlatResource* r = PlatFindResource(PlatResName::Text("FXP"), PlatResName::Text("InitProgram.fxp"));
  EXPECT_NE(r, nullptr);
  return r ? Bytes(r->data, r->data + r->size) : Bytes();
}

TEST(QrDataInitProgram, FileLayoutAndTheSumsOfItsParts)
{
  const Bytes f = Resource();
  ASSERT_EQ(f.size(), 60u + 10632u);
  EXPECT_EQ(std::string(f.begin(), f.begin() + 4), "CcnK");
  EXPECT_EQ(BE32(f, 4), 0u);
  EXPECT_EQ(std::string(f.begin() + 8, f.begin() + 12), "FPCh");
  EXPECT_EQ(std::string(f.begin() + 16, f.begin() + 20), "QZCV");
  EXPECT_EQ(BE32(f, 24), 16u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(f.data() + 28)), "Init Program");
  EXPECT_EQ(BE32(f, 56), 10632u);

  // Header and category: 368 + "SynthHard" + 3 bytes of padding.
  const Bytes c(f.begin() + 60, f.end());
  EXPECT_EQ(LE32(c, 0), 380u);
  // Then the twelve states in chain order, each a 16-byte header and data.
  struct State {
    const char* id;
    uint32_t kind, length;
  };
  const State states[kQrStateCount] = {
      {"QZRV", 1, 2048}, {"QZFV", 1, 296}, {"QZFV", 1, 296}, {"QZCR", 1, 2048}, {"QZFV", 1, 296}, {"QZFV", 1, 296},
      {"QZFV", 1, 296},  {"QZFV", 1, 296}, {"QZM1", 0, 56},  {"QZM2", 0, 20},   {"QZM3", 0, 16},  {"Nsvf", 1, 4096},
  };
  size_t at = 380;
  for (const State& s : states) {
    ASSERT_LE(at + 16, c.size());
    EXPECT_EQ(LE32(c, at), 16u);
    EXPECT_EQ(LE32(c, at + 4), s.kind) << s.id;
    EXPECT_EQ(LE32(c, at + 8), s.length) << s.id;
    EXPECT_EQ(LE32(c, at + 12), QrFourCC({s.id[0], s.id[1], s.id[2], s.id[3], 0})) << s.id;
    at += 16 + s.length;
  }
  EXPECT_EQ(at, c.size());
}

TEST(QrDataInitProgram, Contents)
{
  FakeEngine engine;
  ProgramStore store(&engine);
  ASSERT_TRUE(store.LoadInitialProgram());
  const PerformanceProgram& p = store.InitialProgram();
  EXPECT_EQ(p.GetName(), "Init Program");
  const float values[kQrHostParamCount] = {0, 0, 0, 0, 1.0f, 0, 0, 0, 0.3333333f, 0, 1.0f, 1.0f, 0, 0.5f, 1.0f, 1.0f};
  const ParamAssign assign[kQrHostParamCount] = {{0, 12}, {0, 17}, {0, 26}, {0, 29}, {3, 7}, {3, 8}, {3, 24}, {3, 27},
                                                 {0, 2},  {0, 6},  {1, 1},  {6, 1},  {3, 2}, {3, 9}, {4, 1},  {7, 1}};
  for (int i = 0; i < kQrHostParamCount; ++i) {
    EXPECT_EQ(p.header.values[i], values[i]) << i;
    EXPECT_EQ(p.header.assign.pair[i], assign[i]) << i;
    EXPECT_EQ(p.header.reservedControllers[i], 255);
    EXPECT_EQ(p.ControlName(i), (i < 8 ? "Encoder" : "Slider") + std::to_string(i % 8 + 1));
  }
  EXPECT_EQ(p.header.tempo, 120.0f);
  EXPECT_EQ(p.header.version, 6u);
  EXPECT_EQ(p.GetText(1), "SynthHard");
  EXPECT_EQ(p.GetText(2), "");
  EXPECT_EQ(p.GetText(3), "");
  QrCalendarTime t;
  ASSERT_TRUE(QrCalendarFromFileTime(p.GetTimeStamp(), &t));
  EXPECT_EQ(t.year, 2004);
  EXPECT_EQ(t.month, 2);
  EXPECT_EQ(t.day, 2);
  EXPECT_EQ(t.hour, 6);
  EXPECT_EQ(t.minute, 34);
  EXPECT_EQ(t.second, 57);

  // The mixers' values, as the rack sees them through its fader curve.
  const std::vector<float> fb1 = {1.0f, 0.8035714f, 0.5f, 1.0f, 1.0f, 0, 0, 1.0f, 0.8035714f, 0.5f, 1.0f, 1.0f, 0, 0};
  const std::vector<float> fb2 = {1.0f, 0.8035714f, 0.5f, 1.0f, 0};
  const std::vector<float> fb3 = {1.0f, 0.8035714f, 0.5f, 0.8035714f};
  const std::vector<float>* mixers[3] = {&fb1, &fb2, &fb3};
  for (int m = 0; m < 3; ++m) {
    const PluginStateBlob& s = p.states[8 + m];
    ASSERT_EQ(s.ParameterCount(), static_cast<int>(mixers[m]->size()));
    for (int i = 0; i < s.ParameterCount(); ++i) EXPECT_EQ(s.Parameter(i), (*mixers[m])[i]) << m << " " << i;
  }
  // Synth2's state is Corvane's own initial program record.
  const Bytes& corvane = p.states[3].data;
  EXPECT_EQ(std::string(corvane.begin(), corvane.begin() + 4), "prog");
  EXPECT_EQ(LE32(corvane, 4), 2040u);
  EXPECT_EQ(LE32(corvane, 8), 19u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(corvane.data() + 16)), "Init Program");
}

TEST(QrDataInitProgram, InitialisedBankWritesAndReadsBack)
{
  FakeEngine engine;
  ProgramStore store(&engine);
  ASSERT_TRUE(store.LoadInitialProgram());
  ASSERT_TRUE(store.InitProgram(-1, false, false));
  auto s = NewStream();
  ASSERT_EQ(store.SavePreset(-1, s.Get()), kPlatOk);
  // 160 + 32 + 129 programs of 10,632 bytes.
  EXPECT_EQ(s->Size(), 160u + 32u + 129u * 10632u);
}

}  // namespace
