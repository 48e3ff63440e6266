// Host parameters: where SetParameterEx sends a value, their texts, their
// assignment to hosted parameters and MIDI controllers, automation coming
// back from a hosted plug-in, touched states, and the mixers' fader curve.
#include <climits>
#include <cmath>
#include <cstring>
#include <limits>

#include "quorumrack/host/QrTaperProxy.h"
#include "tests/quorumrack_host/QrHostFixture.h"

namespace {

std::string Text(QrEngine& engine, VstInt32 opcode, int index)
{
  char text[64];
  std::memset(text, 0x55, sizeof text);
  engine.Dispatch(opcode, index, 0, text);
  return text;
}

int SetCount(const QrSpyInstance* s, int index)
{
  int n = 0;
  for (int k = 0; k < s->params; ++k) n += s->param[k].index == index ? 1 : 0;
  return n;
}

TEST(QrHostParamsTest, TheHostsSetParameterStoresForwardsAndTellsTheEditor)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  // Initial assignments: host parameter 4 -> Synth2 (Corvane) parameter 7.
  engine.Effect()->setParameter(engine.Effect(), 4, 0.3f);
  EXPECT_FLOAT_EQ(engine.Effect()->getParameter(engine.Effect(), 4), 0.3f);
  EXPECT_FLOAT_EQ(spies.cz.At(1)->values[7], 0.3f);
  EXPECT_TRUE(engine.host.Automations().empty());  // the host knows already
  engine.Pump();
  ASSERT_EQ(engine.listener.touched.size(), 1u);
  EXPECT_EQ(engine.listener.touched[0].first, 4);
  EXPECT_FLOAT_EQ(engine.listener.touched[0].second, 0.3f);
  EXPECT_EQ(engine.Effect()->getParameter(engine.Effect(), 16), 0.0f);
  engine.Effect()->setParameter(engine.Effect(), -1, 1.0f);  // ignored

  // The editor and a surface also report to the outer host.
  engine->SetParameterEx(4, 0.6f, ParamSource::kStore | ParamSource::kForward | ParamSource::kOuterHost);
  ASSERT_EQ(engine.host.Automations().size(), 1u);
  EXPECT_EQ(engine.host.Automations()[0], (std::pair<int, float>{4, 0.6f}));
}

// What a host sends outside a parameter's range is kept in it: what the
// host reads back, what the assigned plug-in gets and what the program
// stores. A name is given for any index.
TEST(QrHostParamsTest, HostValuesOutsideTheRangeAreKeptInIt)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    float sent, kept;
  };
  const Case cases[] = {{std::nanf(""), 0.0f}, {inf, 0.0f},   {-inf, 0.0f}, {-1.0f, 0.0f},
                        {2.0f, 1.0f},          {1e-3f, 1e-3f}, {1.0f, 1.0f}, {0.0f, 0.0f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sent);
    engine.Effect()->setParameter(engine.Effect(), 4, c.sent);  // host parameter 4 -> Corvane parameter 7
    EXPECT_EQ(engine.Effect()->getParameter(engine.Effect(), 4), c.kept);
    EXPECT_EQ(spies.cz.At(1)->values[7], c.kept);
    void* data = nullptr;
    ASSERT_GT(engine.Dispatch(effGetChunk, 1, 0, &data), 0);
    float stored;
    std::memcpy(&stored, static_cast<uint8_t*>(data) + 32 + 4 * 4, 4);
    EXPECT_EQ(stored, c.kept);
  }
  struct Name {
    int index;
    const char* text;
  };
  const Name names[] = {{INT_MAX, "Param214"}, {INT_MIN, "Param214"}, {-1, "Param0"}, {16, "Param17"}, {15, "Slider8"}};
  for (const Name& n : names) EXPECT_EQ(Text(engine, effGetParamName, n.index), n.text) << n.index;
}

TEST(QrHostParamsTest, TextsComeFromTheAssignedParameterOrTheHostsOwn)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  engine.Effect()->setParameter(engine.Effect(), 4, 0.25f);
  EXPECT_EQ(Text(engine, effGetParamDisplay, 4), "0.250");  // the spy's own display
  EXPECT_EQ(Text(engine, effGetParamLabel, 4), "u");        // trailing blanks removed
  EXPECT_EQ(engine->GetAssignedParameterName(4), "P7");
  // Unassigned: the value in the host's own form.
  engine->SetParameterAssign(4, kQrUnassigned);
  engine.Effect()->setParameter(engine.Effect(), 4, 0.5f);
  EXPECT_EQ(Text(engine, effGetParamDisplay, 4), "0.50");
  EXPECT_EQ(Text(engine, effGetParamLabel, 4), "");
  EXPECT_EQ(engine->GetAssignedParameterName(4), "Encoder5");
  // Assigned to a parameter the plug-in does not have, or to no chain
  // position at all: kept, but the host's own texts are used.
  engine->SetParameterAssign(5, ParamAssign{kPosSynth1Fx1, 40});  // NRB-Q has 16
  EXPECT_EQ(engine->GetParameterAssign(5), kQrUnassigned);
  EXPECT_EQ(engine->GetAssignedParameterName(5), "Encoder6");
  ParamAssignMap map;
  map.Clear();
  map.pair[6] = ParamAssign{200, 3};
  ControllerCCMap cc;
  cc.Clear();
  engine->SetControllerMap(cc, map);
  engine.Effect()->setParameter(engine.Effect(), 6, 0.75f);
  EXPECT_EQ(Text(engine, effGetParamDisplay, 6), "0.75");
  EXPECT_EQ(engine->GetParameterAssign(6), kQrUnassigned);
}

TEST(QrHostParamsTest, AssigningAHeldPairMovesItAndTakesOverThePluginsValue)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  // Host parameter 3 holds Synth1's parameter 29.
  ASSERT_EQ(engine->FindParameterByAssign(ParamAssign{kPosSynth1, 29}), 3);
  spies.rv.At(0)->values[29] = 0.42f;
  engine.listener.touched.clear();
  engine->SetParameterAssign(5, ParamAssign{kPosSynth1, 29});
  EXPECT_EQ(engine->FindParameterByAssign(ParamAssign{kPosSynth1, 29}), 5);
  EXPECT_EQ(engine->GetParameterAssign(3), kQrUnassigned);
  EXPECT_FLOAT_EQ(engine->getParameter(5), 0.42f);
  // Parameter 3 ended its touch at once; 5 reports its taken-over value.
  ASSERT_GE(engine.listener.touched.size(), 1u);
  EXPECT_EQ(engine.listener.touched[0].first, 3);
  engine.Pump();
  EXPECT_EQ(engine.listener.touched.back(), (std::pair<int, float>{5, 0.42f}));
  EXPECT_EQ(engine.host.Automations().back(), (std::pair<int, float>{5, 0.42f}));
  EXPECT_GE(engine.host.Count(audioMasterUpdateDisplay), 1);
  EXPECT_TRUE(engine.listener.AllChanged() & ChangeFlag::kParameters);
  EXPECT_EQ(engine->FindParameterByAssign(kQrUnassigned), -1);
}

TEST(QrHostParamsTest, ControllerMapInstalledWholeTakesOverEveryAssignedValue)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  spies.cz.At(1)->values[50] = 0.9f;
  ControllerCCMap cc;
  cc.Clear();
  cc.cc[2] = 11;
  ParamAssignMap assign;
  assign.Clear();
  assign.pair[2] = ParamAssign{kPosSynth2, 50};
  engine.listener.touched.clear();
  engine->SetControllerMap(cc, assign);
  ControllerCCMap ccOut;
  ParamAssignMap assignOut;
  engine->GetControllerMap(&ccOut, &assignOut);
  EXPECT_EQ(std::memcmp(&ccOut, &cc, sizeof cc), 0);
  EXPECT_EQ(std::memcmp(&assignOut, &assign, sizeof assign), 0);
  EXPECT_FLOAT_EQ(engine->getParameter(2), 0.9f);
  EXPECT_EQ(engine->GetControllerCC(2), 11);
  EXPECT_EQ(engine->GetControllerCC(16), -1);
  // The taken-over value is reported, then every parameter ends its touch.
  // (from the last parameter down to the first).
  ASSERT_EQ(engine.listener.touched.size(), 17u);
  EXPECT_EQ(engine.listener.touched[0].first, 15);
  EXPECT_EQ(engine.listener.touched[13], (std::pair<int, float>{2, 0.9f}));
  EXPECT_EQ(engine.listener.touched[16].first, 0);
}

TEST(QrHostParamsTest, AHostedPluginsAutomationBecomesItsHostParameter)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrChainSpies spies(folder);
  AEffect* synth1 = engine->GetChainEffect(kPosSynth1);
  const int before = SetCount(spies.rv.At(0), 29);
  EXPECT_EQ(engine.Callback(synth1, audioMasterAutomate, 29, 0, nullptr, 0.7f), 0);
  EXPECT_FLOAT_EQ(engine->getParameter(3), 0.7f);
  EXPECT_EQ(engine.host.Automations().back(), (std::pair<int, float>{3, 0.7f}));
  EXPECT_EQ(SetCount(spies.rv.At(0), 29), before);  // not sent back
  engine.Pump();
  EXPECT_EQ(engine.listener.touched.back(), (std::pair<int, float>{3, 0.7f}));

  // A parameter no host parameter carries: a synth's changes nothing, a
  // mixer's (calling with its own record) makes the mixer pages redraw.
  engine.host.Clear();
  engine.listener.changed.clear();
  engine.Callback(synth1, audioMasterAutomate, 30, 0, nullptr, 0.1f);
  engine.Pump();
  EXPECT_TRUE(engine.listener.changed.empty());
  AEffect* mixer = QrPluginRecordOf(engine->GetChainEffect(kPosFaderbank1));
  engine.Callback(mixer, audioMasterAutomate, 3, 0, nullptr, 0.1f);
  engine.Pump();
  EXPECT_EQ(engine.listener.AllChanged(), ChangeFlag::kParameters);
  EXPECT_TRUE(engine.host.Automations().empty());
  // A caller outside the chain is ignored.
  engine.Callback(engine->GetSlotEffect(kSlotCorvaneSynth1), audioMasterAutomate, 29, 0, nullptr, 0.2f);
  EXPECT_FLOAT_EQ(engine->getParameter(3), 0.7f);
}

TEST(QrHostParamsTest, ATouchLastsASecondAfterTheLastTouch)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  engine.Pump();
  engine->TouchParameter(9);
  EXPECT_TRUE(engine->IsTouched(9));
  engine.AdvanceClock(600);
  engine.Pump();
  engine->TouchParameter(9);
  engine.AdvanceClock(600);
  engine.Pump();
  EXPECT_TRUE(engine->IsTouched(9));
  engine.AdvanceClock(400);
  engine.listener.touched.clear();
  engine.Pump();
  EXPECT_FALSE(engine->IsTouched(9));
  ASSERT_EQ(engine.listener.touched.size(), 1u);
  EXPECT_EQ(engine.listener.touched[0].first, 9);
  EXPECT_FALSE(engine->Window()->HasTimer(kQrTouchTimerBase + 9));
}

TEST(QrHostParamsTest, ControlTextsShowTheNameOrTheTouchedValue)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  engine->SetParameterAssign(12, kQrUnassigned);
  engine.Pump();
  EXPECT_EQ(engine->GetControlName(12), "Slider5 ");
  EXPECT_EQ(engine->GetControlName(4), "P7      ");
  engine.Effect()->setParameter(engine.Effect(), 12, 0.5f);
  engine.Pump();
  EXPECT_EQ(engine->GetControlName(12), "    0.50");
  engine.Effect()->setParameter(engine.Effect(), 4, 0.5f);
  engine.Pump();
  EXPECT_EQ(engine->GetControlName(4), " 0.500 u");
  EXPECT_EQ(engine->GetControlName(16), "");
}

TEST(QrHostParamsTest, FaderCurveOnTheMixersFaders)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  AEffect* proxy = engine->GetChainEffect(kPosFaderbank1);
  AEffect* module = TaperProxy::ModuleOf(proxy);
  ASSERT_NE(module, nullptr);
  struct Case {
    int index;
    float value;
    float moduleValue;
  };
  const Case cases[] = {
      {1, 0.5f, 64.0f / 127.0f},         // a fader: point 28
      {1, 45.0f / 56.0f, 101.0f / 127.0f},  // unity gain is point 45
      {1, 1.0f, 1.0f},
      {1, 0.0f, 0.0f},
      {8, 0.5f, 64.0f / 127.0f},  // the second channel's fader
      {2, 0.5f, 0.5f},            // a pan passes unchanged
      {2, 0.3f, 0.3f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    proxy->setParameter(proxy, c.index, c.value);
    EXPECT_NEAR(module->getParameter(module, c.index), c.moduleValue, 1e-6);
    EXPECT_NEAR(proxy->getParameter(proxy, c.index), c.value, 1e-6);
  }
  // Between two points the curve is linear; a value read back lands there too.
  EXPECT_NEAR(TaperProxy::Curve(28.5f / 56.0f), 65.0f / 127.0f, 1e-6);
  EXPECT_NEAR(TaperProxy::Inverse(65.0f / 127.0f), 28.5f / 56.0f, 1e-6);
  EXPECT_EQ(TaperProxy::Curve(std::nanf("")), 0.0f);
  EXPECT_TRUE(TaperProxy::IsFader(VstFourCC("QZM3"), 3));
  EXPECT_FALSE(TaperProxy::IsFader(VstFourCC("QZM2"), 3));
  EXPECT_FALSE(TaperProxy::IsFader(VstFourCC("QZFV"), 1));
  EXPECT_EQ(TaperProxy::ModuleOf(engine->GetChainEffect(kPosMasterFx1)), nullptr);
}

}  // namespace
