// A control surface handed in by an outer application: registration and its
// checks, the engine's mirror of its state, and the answers to its controls.
#include <cstring>
#include <map>

#include "tests/quorumrack_host/QrHostFixture.h"

namespace {

class FakeSurface final : public ControlSurface {
 public:
  std::map<int, std::pair<int, int>> lamps;  // item -> state, extra
  std::map<std::pair<int, int>, std::string> texts;  // column, row -> text
  int lampCalls = 0;
  void SetLamp(int32_t, int32_t item, int32_t state, int32_t extra) override
  {
    ++lampCalls;
    lamps[item] = {state, extra};
  }
  void SetText(int32_t, int32_t column, int32_t row, const char* text) override { texts[{column, row}] = text; }
  void Reserved() override {}
  void Status(uint8_t* f1, double* v1, uint8_t*, double*, uint8_t* f3) override
  {
    if (f1) *f1 = 1;
    if (v1) *v1 = 0.5;
    if (f3) *f3 = 1;
  }
};

struct Modal : EditorModalState {
  bool open = false;
  int raised = 0;
  bool IsModalOpen() override { return open; }
  void BringModalToFront() override { ++raised; }
};

constexpr int32_t kPort = 42;

struct Rig {
  Rig() : engine(folder), spies(folder)
  {
    engine.RenderPastSwitch();
    listener = reinterpret_cast<ControlSurfaceListener*>(engine.Dispatch(effVendorSpecific, 1, 3, &surface));
    if (listener) listener->Attach(0, kPort);
    engine.Pump();
  }
  QrTestFolder folder;
  QrEngine engine;
  QrChainSpies spies;
  FakeSurface surface;
  ControlSurfaceListener* listener = nullptr;
};

TEST(QrHostSurfaceTest, RegistrationChecksWhatItIsGiven)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  FakeSurface surface;
  EXPECT_EQ(engine.Dispatch(effVendorSpecific, 1, 2, &surface), 0);  // too old an interface
  EXPECT_EQ(engine.Dispatch(effVendorSpecific, 1, 3, nullptr), 0);
  uint64_t notASurface[4] = {0x1234, 0x5678, 0, 0};  // another host's own data
  EXPECT_EQ(engine.Dispatch(effVendorSpecific, 1, 3, notASurface), 0);
  EXPECT_FALSE(engine->HasControlSurface());
  // The signature sits where the check looks for it in every surface.
  EXPECT_TRUE(ControlSurface::IsSurface(static_cast<ControlSurface*>(&surface)));
  EXPECT_EQ(static_cast<ControlSurface&>(surface).Signature(), ControlSurface::kSignature);
  const VstIntPtr answer = engine.Dispatch(effVendorSpecific, 1, 3, &surface);
  EXPECT_EQ(answer, reinterpret_cast<VstIntPtr>(static_cast<ControlSurfaceListener*>(engine.Get())));
  EXPECT_TRUE(engine->HasControlSurface());
  EXPECT_FALSE(engine->IsSurfaceAttached());
  engine.Pump();
  EXPECT_TRUE(engine.listener.AllChanged() & ChangeFlag::kSurface);
  uint8_t f1 = 9, f2 = 9, f3 = 9;
  double v1 = 9, v2 = 9;
  engine->GetSurfaceStatus(&f1, &v1, &f2, &v2, &f3);
  EXPECT_EQ(f1, 1);
  EXPECT_EQ(v1, 0.5);
  EXPECT_EQ(f2, 0);
  EXPECT_EQ(v2, 0.0);
  EXPECT_EQ(engine.Dispatch(effVendorSpecific, 2, 3, nullptr), 1);
  EXPECT_FALSE(engine->HasControlSurface());
  EXPECT_EQ(engine.Dispatch(effVendorSpecific, 7, 3, &surface), 0);
}

TEST(QrHostSurfaceTest, AttachingMirrorsModeProgramTextsAndSwitches)
{
  Rig rig;
  ASSERT_NE(rig.listener, nullptr);
  EXPECT_TRUE(rig.engine->IsSurfaceAttached());
  EXPECT_FALSE(rig.engine->IsSurfaceAuxAttached());
  FakeSurface& s = rig.surface;
  EXPECT_EQ(s.lamps[0], (std::pair<int, int>{0, 0}));  // mode 0 is lit
  EXPECT_EQ(s.lamps[1], (std::pair<int, int>{1, 0}));
  EXPECT_EQ(s.lamps[26], (std::pair<int, int>{1, 0}));
  EXPECT_EQ(s.lamps[4].first, 0);  // Faderbank1 channel 1 is open
  EXPECT_EQ((s.texts[{0, 3}]), "Prog:000");
  EXPECT_EQ((s.texts[{1, 1}]), "P12     ");  // encoder 1 shows Synth1's parameter 12
  rig.engine.listener.changed.clear();
  rig.listener->Detach(kPort);
  EXPECT_FALSE(rig.engine->IsSurfaceAttached());
  rig.engine.Pump();
  EXPECT_EQ(rig.engine.listener.AllChanged(), ChangeFlag::kSurfacePort);
}

TEST(QrHostSurfaceTest, EncodersSlidersAndStaleIds)
{
  Rig rig;
  QuorumrackEffect* e = rig.engine.Get();
  e->SetParameterEx(2, 0.5f, ParamSource::kStore);
  rig.engine->Window()->Post(QM_CHANGED, ChangeFlag::kProgram);  // snapshots are retaken
  rig.engine.Pump();
  rig.listener->Encoder(kPort, 3, 1);
  EXPECT_NEAR(e->getParameter(2), 0.5f + (65.0f / 127.0f - 0.5f), 1e-6);
  EXPECT_NEAR(e->getParameter(2), 0.5118f, 1e-4);
  EXPECT_FLOAT_EQ(rig.engine.host.Automations().back().second, e->getParameter(2));
  rig.listener->Encoder(kPort, 3, 200);
  EXPECT_FLOAT_EQ(e->getParameter(2), 1.0f);
  rig.listener->Slider(kPort, 2, 127);
  EXPECT_FLOAT_EQ(e->getParameter(10), 1.0f);
  rig.listener->Slider(kPort, 2, -5);
  EXPECT_FLOAT_EQ(e->getParameter(10), 0.0f);
  rig.listener->Slider(kPort + 1, 2, 64);  // not this surface's port
  EXPECT_FLOAT_EQ(e->getParameter(10), 0.0f);
  // Encoder 0 steps through programs.
  rig.listener->Encoder(kPort, 0, 3);
  EXPECT_EQ(rig.engine.Dispatch(effGetProgram), 3);
  rig.listener->Encoder(kPort, 0, -10);
  EXPECT_EQ(rig.engine.Dispatch(effGetProgram), 0);
}

TEST(QrHostSurfaceTest, ButtonsStepProgramsAndLightTheirLamps)
{
  Rig rig;
  rig.surface.lamps.clear();
  rig.listener->Button(kPort, 7, 1);  // previous, at program 0: nothing new
  EXPECT_EQ(rig.engine.Dispatch(effGetProgram), 0);
  EXPECT_EQ(rig.surface.lamps[16], (std::pair<int, int>{2, 3}));
  rig.listener->Button(kPort, 6, 1);
  EXPECT_EQ(rig.engine.Dispatch(effGetProgram), 1);
  EXPECT_EQ(rig.surface.lamps[17], (std::pair<int, int>{2, 3}));
  rig.listener->Button(kPort, 6, 0);  // release: nothing
  EXPECT_EQ(rig.engine.Dispatch(effGetProgram), 1);
  rig.engine.RenderPastSwitch();  // MIDI waits while the program switches
  rig.spies.Reset();
  rig.listener->Button(kPort, 8, 1);  // pressure on the common channel
  const auto events = rig.spies.Events(rig.engine, kPosMasterFx1);
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].status, 0xD0);
  EXPECT_EQ(events[0].data1, 127);
}

TEST(QrHostSurfaceTest, JoystickSendsBendAndTheModulationControllers)
{
  Rig rig;
  struct Case {
    int x, y;
    int bend, cc1, cc2;
  };
  const Case cases[] = {{0, -64, 8256, 0, 127}, {0, 0, 8256, 0, 0}, {-64, 63, 0, 127, 0}, {63, 10, 16383, 20, 0}};
  for (const Case& c : cases) {
    rig.spies.Reset();
    rig.listener->Joystick(kPort, c.x, c.y);
    const auto ev = rig.spies.Events(rig.engine, kPosMasterFx1);
    ASSERT_EQ(ev.size(), 3u);
    EXPECT_EQ(ev[0].status, 0xE0);
    EXPECT_EQ(ev[0].data1 | ev[0].data2 << 7, c.bend) << c.x;
    EXPECT_EQ(ev[1].data1, 1);
    EXPECT_EQ(ev[1].data2, c.cc1) << c.y;
    EXPECT_EQ(ev[2].data1, 2);
    EXPECT_EQ(ev[2].data2, c.cc2) << c.y;
  }
}

TEST(QrHostSurfaceTest, SwitchesToggleMixerChannelsAndChooseModesUnlessAModalDialogIsOpen)
{
  Rig rig;
  AEffect* fb1 = rig.engine->GetChainEffect(kPosFaderbank1);
  rig.engine.listener.changed.clear();
  rig.listener->Switch(kPort, 5, 1);
  EXPECT_FLOAT_EQ(fb1->getParameter(fb1, 7), 0.0f);
  rig.engine.Pump();
  EXPECT_TRUE(rig.engine.listener.AllChanged() & ChangeFlag::kParameters);
  EXPECT_EQ(rig.surface.lamps[5].first, 1);  // its lamp shows it closed
  rig.listener->Switch(kPort, 5, 1);
  EXPECT_FLOAT_EQ(fb1->getParameter(fb1, 7), 1.0f);
  Modal modal;
  rig.engine->SetEditorModalState(&modal);
  modal.open = true;
  rig.listener->Switch(kPort, 1, 1);
  EXPECT_EQ(rig.engine->GetMode(), kModePerformance);
  EXPECT_EQ(modal.raised, 1);
  modal.open = false;
  rig.listener->Switch(kPort, 1, 1);
  EXPECT_EQ(rig.engine->GetMode(), kModeInstrument1);
  rig.engine->SetEditorModalState(nullptr);
}

TEST(QrHostSurfaceTest, AnAttachedSurfaceKeepsControllersFromTheControllerMap)
{
  Rig rig;
  rig.engine->SetControllerCC(1, 30);
  rig.spies.Reset();
  rig.engine.SendMidi(0, 0xB0, 30, 127);
  EXPECT_FLOAT_EQ(rig.engine->getParameter(1), 0.0f);
  EXPECT_EQ(rig.spies.Statuses(rig.engine, kPosMasterFx1), std::vector<uint8_t>{0xB0});
}

TEST(QrHostSurfaceTest, AnRv70sSysExReachesTheOuterHostOnlyThroughTheAuxiliaryPort)
{
  Rig rig;
  AEffect* rv = rig.engine->GetChainEffect(kPosSynth1);
  uint8_t dump[] = {0xF0, 0x41, 0xF7};
  VstMidiSysexEvent s{};
  s.type = kVstSysExType;
  s.byteSize = 24;
  s.dumpBytes = 3;
  s.sysexDump = reinterpret_cast<char*>(dump);
  VstEvents list{};
  list.numEvents = 1;
  list.events[0] = reinterpret_cast<VstEvent*>(&s);
  rig.engine.Callback(rv, audioMasterProcessEvents, 0, 0, &list);
  EXPECT_EQ(rig.engine.host.SysExReceived(), 0);
  rig.listener->Attach(1, 7);
  EXPECT_TRUE(rig.engine->IsSurfaceAuxAttached());
  rig.engine.Callback(rv, audioMasterProcessEvents, 0, 0, &list);
  EXPECT_EQ(rig.engine.host.SysExReceived(), 0);  // Synth1's channel is 1, not 0
  rig.engine->SetMidiChannels(MidiChannelMap{{0, 2, 255, 0}});
  rig.engine.Callback(rv, audioMasterProcessEvents, 0, 0, &list);
  EXPECT_EQ(rig.engine.host.SysExReceived(), 1);
  // Dropping the surface keeps the port ids; registering again finds them.
  rig.engine.Dispatch(effVendorSpecific, 2, 3, nullptr);
  rig.engine.Callback(rv, audioMasterProcessEvents, 0, 0, &list);
  EXPECT_EQ(rig.engine.host.SysExReceived(), 1);
  rig.engine.Dispatch(effVendorSpecific, 1, 3, &rig.surface);
  EXPECT_TRUE(rig.engine->IsSurfaceAttached());
}

}  // namespace
