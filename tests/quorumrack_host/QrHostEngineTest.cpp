// The engine object: its record, the plain entry points, loading and
// configuring its plug-ins, and what it answers them.
#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <stdexcept>

#include "quorumrack/host/QrTaperProxy.h"
#include "tests/quorumrack_host/QrHostFixture.h"

namespace {

// What reached the outer host in the engine's name, but for the requests the
// outer host has answers of its own for.
std::vector<VstInt32> PassedOn(const TestHost& host)
{
  static const VstInt32 kOwn[] = {audioMasterVersion,     audioMasterAutomate,      audioMasterGetTime,
                                  audioMasterWantMidi,    audioMasterUpdateDisplay, audioMasterIdle,
                                  audioMasterSizeWindow,  audioMasterCanDo,         audioMasterProcessEvents};
  std::vector<VstInt32> passed;
  for (VstInt32 op : host.Opcodes())
    if (std::find(std::begin(kOwn), std::end(kOwn), op) == std::end(kOwn)) passed.push_back(op);
  return passed;
}

TEST(QrHostEngineTest, RecordAndConstantAnswers)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  AEffect* e = engine.Effect();
  EXPECT_EQ(e->uniqueID, VstFourCC("QZCV"));
  EXPECT_EQ(e->numInputs, 0);
  EXPECT_EQ(e->numOutputs, 2);
  EXPECT_EQ(e->numPrograms, 128);
  EXPECT_EQ(e->numParams, 16);
  EXPECT_EQ(e->flags & (effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth),
            effFlagsCanReplacing | effFlagsProgramChunks | effFlagsIsSynth);
  // No editor window exists yet, so none is offered.
  EXPECT_EQ(e->flags & effFlagsHasEditor, 0);

  char text[256];
  auto Str = [&](VstInt32 opcode, VstInt32 index = 0) {
    std::memset(text, 0x55, sizeof text);
    engine.Dispatch(opcode, index, 0, text);
    return std::string(text);
  };
  EXPECT_EQ(Str(effGetEffectName), "Quorumrack");
  EXPECT_EQ(Str(effGetVendorString), "Daxo");
  EXPECT_EQ(Str(effGetProductString), "Quorumrack");
  EXPECT_EQ(engine.Dispatch(effGetVendorVersion), 1);
  EXPECT_EQ(Str(effGetProgramName), "Init Program");

  struct CanDo {
    const char* text;
    VstIntPtr answer;
  };
  for (const CanDo& c : {CanDo{"receiveVstEvents", 1}, CanDo{"receiveVstMidiEvent", 1}, CanDo{"receiveVstTimeInfo", 1},
                         CanDo{"conformsToWindowRules", 1}, CanDo{"receivevstevents", 0}, CanDo{"sendVstEvents", 0}})
    EXPECT_EQ(engine.Dispatch(effCanDo, 0, 0, const_cast<char*>(c.text)), c.answer) << c.text;

  VstPinProperties pin;
  for (int i : {0, 1}) {
    std::memset(&pin, 0x55, sizeof pin);
    ASSERT_EQ(engine.Dispatch(effGetOutputProperties, i, 0, &pin), 1);
    EXPECT_STREQ(pin.label, "Quorumrack");
    EXPECT_STREQ(pin.shortLabel, "");
    EXPECT_EQ(pin.flags, kVstPinIsActive | kVstPinIsStereo);
  }
  EXPECT_EQ(engine.Dispatch(effGetOutputProperties, 2, 0, &pin), 0);

  const struct {
    int index;
    const char* name;
  } names[] = {{0, "Encoder1"}, {7, "Encoder8"}, {8, "Slider1"}, {15, "Slider8"}, {16, "Param17"}};
  for (const auto& n : names) EXPECT_EQ(Str(effGetParamName, n.index), n.name);
}

TEST(QrHostEngineTest, LoadsEveryLibraryInSlotOrderAndConfiguresThem)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrSpies rv(folder, "RV-70.so"), cz(folder, "Corvane.so"), fx(folder, "NRB-Q.so");
  ASSERT_EQ(rv.Count(), 2);
  ASSERT_EQ(cz.Count(), 2);
  ASSERT_EQ(fx.Count(), 6);
  EXPECT_EQ(QrPluginRecordOf(engine->GetSlotEffect(kSlotRv70Synth1)), rv.At(0)->effect);
  EXPECT_EQ(QrPluginRecordOf(engine->GetSlotEffect(kSlotCorvaneSynth1)), cz.At(0)->effect);
  EXPECT_EQ(QrPluginRecordOf(engine->GetSlotEffect(kSlotRv70Synth2)), rv.At(1)->effect);
  EXPECT_EQ(QrPluginRecordOf(engine->GetSlotEffect(kSlotCorvaneSynth2)), cz.At(1)->effect);
  for (int k = 0; k < 6; ++k) EXPECT_EQ(QrPluginRecordOf(engine->GetSlotEffect(kSlotSynth1Fx1 + k)), fx.At(k)->effect);

  // The initial program: RV-70 plays Synth1, Corvane Synth2, each with its inserts.
  EXPECT_EQ(QrPluginRecordOf(engine->GetChainEffect(kPosSynth1)), rv.At(0)->effect);
  EXPECT_EQ(QrPluginRecordOf(engine->GetChainEffect(kPosSynth2)), cz.At(1)->effect);
  EXPECT_EQ(engine->GetSynthKinds(), (SynthPair{kSynthRv70, kSynthCorvane}));
  for (int p : {kPosSynth1Fx1, kPosSynth1Fx2, kPosSynth2Fx1, kPosSynth2Fx2, kPosMasterFx1, kPosMasterFx2})
    EXPECT_NE(engine->GetChainEffect(p), nullptr) << p;
  // The mixers sit behind their fader-curve proxies.
  for (int p = kPosFaderbank1; p <= kPosFaderbank3; ++p) {
    AEffect* proxy = engine->GetChainEffect(p);
    ASSERT_NE(TaperProxy::ModuleOf(proxy), nullptr) << p;
    EXPECT_EQ(proxy->user, reinterpret_cast<void*>(static_cast<intptr_t>(VstFourCC("MXPR"))));
  }
  EXPECT_EQ(engine->GetChainEffect(kPosNotesieve)->uniqueID, VstFourCC("Nsvf"));
  EXPECT_EQ(QrPluginRecordOf(engine->GetChainEffect(12)), nullptr);

  // What each got first, before any state was restored into it.
  auto FirstSet = [](const QrSpyInstance* s, int index) {
    for (int k = 0; k < s->params; ++k)
      if (s->param[k].index == index) return s->param[k].value;
    return -1.0f;
  };
  for (int i = 0; i < 2; ++i) {
    EXPECT_FLOAT_EQ(FirstSet(rv.At(i), 95), 0.0625f);
    EXPECT_FLOAT_EQ(FirstSet(cz.At(i), 95), 0.0625f);
  }
  // Position codes: RV-70 FX1/FX2, Corvane FX1/FX2, master FX1/FX2.
  const float codes[6] = {0.4f, 0.6f, 0.8f, 1.0f, 0.0f, 0.2f};
  for (int k = 0; k < 6; ++k) {
    EXPECT_FLOAT_EQ(FirstSet(fx.At(k), 11), 0.0625f) << k;
    EXPECT_NEAR(FirstSet(fx.At(k), 13), codes[k], 1e-6) << k;
  }
  // The initial program puts Synth1 on RV-70 and Synth2 on Corvane, so the
  // inserts keep those codes once its states are in.
  EXPECT_NEAR(fx.At(0)->values[13], 0.4f, 1e-6);
  EXPECT_NEAR(fx.At(3)->values[13], 1.0f, 1e-6);
  AEffect* sieve = engine->GetChainEffect(kPosNotesieve);
  EXPECT_FLOAT_EQ(sieve->getParameter(sieve, 27), 0.5f);
  EXPECT_FLOAT_EQ(sieve->getParameter(sieve, 28), 1.0f);
  EXPECT_FLOAT_EQ(sieve->getParameter(sieve, 0), 0.125f);
  EXPECT_FLOAT_EQ(sieve->getParameter(sieve, 14), 0.1875f);
}

TEST(QrHostEngineTest, SetProgramOutsideOrOnTheCurrentOneChangesNothing)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrSpies cz(folder, "Corvane.so");
  for (VstIntPtr p : {VstIntPtr{0}, VstIntPtr{-1}, VstIntPtr{128}}) {
    cz.Reset();
    engine.Dispatch(effSetProgram, 0, p);
    engine->setProgram(static_cast<VstInt32>(p));
    engine.RenderPastSwitch();
    engine.Pump();
    EXPECT_EQ(engine.Dispatch(effGetProgram), 0);
    EXPECT_EQ(cz.At(1)->chunksSet, 0) << p;
    EXPECT_EQ(engine.listener.AllChanged() & ChangeFlag::kProgram, 0u) << p;
  }
  engine.Dispatch(effSetProgram, 0, 5);
  engine.RenderPastSwitch();
  EXPECT_EQ(engine.Dispatch(effGetProgram), 5);
  EXPECT_GT(cz.At(1)->chunksSet, 0);
}

TEST(QrHostEngineTest, AnswersItsPluginsAsAHostOfItsOwn)
{
  QrTestFolder folder;
  QrEngine engine(folder, /*resume=*/false);
  AEffect* synth = engine->GetChainEffect(kPosSynth2);
  char text[128];
  EXPECT_EQ(engine.Callback(nullptr, audioMasterVersion), 2300);
  EXPECT_EQ(engine.Callback(synth, audioMasterGetLanguage), 6);
  EXPECT_EQ(engine.Callback(synth, audioMasterGetVendorVersion), 1);
  EXPECT_EQ(engine.Callback(synth, 12), 1);
  EXPECT_EQ(engine.Callback(synth, audioMasterCurrentId), VstFourCC("QZCR"));
  ASSERT_EQ(engine.Callback(nullptr, audioMasterGetVendorString, 0, 0, text), 1);
  EXPECT_STREQ(text, "Daxo");
  ASSERT_EQ(engine.Callback(nullptr, audioMasterGetProductString, 0, 0, text), 1);
  EXPECT_STREQ(text, "Quorumrack");
  for (VstInt32 op : {5, 10, 13, 15, 25, 35, 39, 41, 43, 48, 49, 100})
    EXPECT_EQ(engine.Callback(synth, op), 0) << op;

  // The family's word is this host's own answer; any other is the outer host's.
  EXPECT_EQ(engine.Callback(synth, audioMasterCanDo, 0, 0, const_cast<char*>("daxonimbra")), 1);
  EXPECT_TRUE(engine.host.CanDoAsked().empty());
  engine.host.answers[audioMasterCanDo] = -1;
  EXPECT_EQ(engine.Callback(synth, audioMasterCanDo, 0, 0, const_cast<char*>("sizeWindow")), 0);
  engine.host.answers[audioMasterCanDo] = 1;
  EXPECT_EQ(engine.Callback(synth, audioMasterCanDo, 0, 0, const_cast<char*>("sizeWindow")), 1);
  EXPECT_EQ(engine.host.CanDoAsked().size(), 2u);
  EXPECT_EQ(engine.Callback(synth, audioMasterCanDo, 0, 0, const_cast<char*>("")), 0);
  EXPECT_EQ(engine.Callback(synth, audioMasterCanDo), 0);

  // Requests passed on in the engine's name, with the outer host's answer.
  EXPECT_EQ(engine.Callback(synth, audioMasterGetSampleRate), 48000);
  EXPECT_EQ(engine.Callback(synth, audioMasterGetBlockSize), 256);
  EXPECT_EQ(engine.Callback(synth, audioMasterIdle), 0);
  EXPECT_EQ(engine.Callback(synth, 30, 0, 0, nullptr, 48000.0f), 0);
  EXPECT_EQ(PassedOn(engine.host), (std::vector<VstInt32>{16, 17, 30}));
  EXPECT_EQ(engine.host.Count(audioMasterIdle), 1);

  // Before the first block: the engine's own tempo and rate, tempo valid only.
  const auto* t = reinterpret_cast<const VstTimeInfo*>(engine.Callback(synth, audioMasterGetTime, 0, 0xFFFF));
  ASSERT_NE(t, nullptr);
  EXPECT_DOUBLE_EQ(t->tempo, 120.0);
  EXPECT_DOUBLE_EQ(t->sampleRate, 44100.0);
  EXPECT_EQ(t->flags, kVstTempoValid);
}

TEST(QrHostEngineTest, TimeHandedOnKeepsTransportBitsAndTheEffectiveTempo)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  engine.host.time->tempo = 97.0;
  engine.host.time->sampleRate = 0.0;  // a host that gives none
  engine.host.time->flags = kVstTempoValid | kVstTransportPlaying | kVstPpqPosValid | kVstBarsValid | 64;
  engine.Render(64);
  AEffect* synth = engine->GetChainEffect(kPosSynth1);
  auto* t = reinterpret_cast<const VstTimeInfo*>(engine.Callback(synth, audioMasterGetTime));
  EXPECT_DOUBLE_EQ(t->tempo, 120.0);  // not following the host
  EXPECT_DOUBLE_EQ(t->sampleRate, 44100.0);
  EXPECT_EQ(t->flags, kVstTempoValid | kVstTransportPlaying | 64);
  engine->SetTempoSync(true);
  t = reinterpret_cast<const VstTimeInfo*>(engine.Callback(synth, audioMasterGetTime));
  EXPECT_DOUBLE_EQ(t->tempo, 97.0);
}

TEST(QrHostEngineTest, FollowingAHostThatGaveNoTempoKeepsTheOwnTempo)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  engine.host.time->flags = 0;
  engine.host.time->tempo = 0.0;
  engine->SetTempoSync(true);
  engine.Render(256);
  EXPECT_FLOAT_EQ(engine->GetTempo(), 120.0f);
  engine.host.time->flags = kVstTempoValid;  // valid, but zero
  engine.Render(256);
  EXPECT_FLOAT_EQ(engine->GetTempo(), 120.0f);
  engine.host.time->tempo = 140.0;
  engine.Render(256);
  EXPECT_FLOAT_EQ(engine->GetTempo(), 140.0f);
}

TEST(QrHostEngineTest, TempoIsClampedAndIgnoredWhileFollowing)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  engine->SetTempo(500.0f);
  EXPECT_FLOAT_EQ(engine->GetTempo(), 300.0f);
  engine->SetTempo(5.0f);
  EXPECT_FLOAT_EQ(engine->GetTempo(), 20.0f);
  engine.Pump();
  EXPECT_TRUE(engine.listener.AllChanged() & ChangeFlag::kTempo);
  engine->SetTempoSync(true);
  engine.Pump();
  engine.listener.changed.clear();
  engine->SetTempo(90.0f);
  engine.Pump();
  EXPECT_TRUE(engine.listener.changed.empty());
}

TEST(QrHostEngineTest, ResumeAndSuspendTellListenersDirectly)
{
  QrTestFolder folder;
  QrEngine engine(folder, /*resume=*/false);
  engine.Dispatch(effMainsChanged, 0, 0);  // suspend without resume
  ASSERT_EQ(engine.listener.changed.size(), 1u);
  EXPECT_EQ(engine.listener.changed[0], ChangeFlag::kAudioState);
  EXPECT_FALSE(engine->IsResumed());
  engine.Dispatch(effMainsChanged, 0, 1);
  EXPECT_EQ(engine.listener.changed.back(), ChangeFlag::kAudioState);
  EXPECT_TRUE(engine->IsResumed());
  EXPECT_EQ(engine.host.Count(audioMasterWantMidi), 1);
}

TEST(QrHostEngineTest, ProcessBeforeResumeGivesSilence)
{
  QrTestFolder folder;
  QrEngine engine(folder, /*resume=*/false);
  const std::vector<float> out = engine.Render(4096, true, 0.5f);
  for (float v : out) ASSERT_EQ(v, 0.0f);
  const std::vector<float> added = engine.Render(64, false, 0.5f);
  for (float v : added) ASSERT_EQ(v, 0.5f);
}

TEST(QrHostEngineTest, TheHostListsEachSlotsOwnNameAndTheEditBuffersAsTheCurrentOnes)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  char text[64];
  auto name = [&](VstInt32 opcode, int index = 0) {
    std::memset(text, 0x55, sizeof text);
    engine.Dispatch(opcode, index, 0, text);
    return std::string(text);
  };
  char edited[] = "Edited";
  engine.Dispatch(effSetProgramName, 0, 0, edited);
  // The edit buffer is not yet written into slot 0: the list still shows
  // what the slot holds.
  EXPECT_EQ(name(effGetProgramName), "Edited");
  EXPECT_EQ(name(effGetProgramNameIndexed, 0), "Init Program");
  EXPECT_EQ(engine.Dispatch(effCopyProgram, 0), 1);
  EXPECT_EQ(name(effGetProgramNameIndexed, 0), "Edited");
  EXPECT_EQ(name(effGetProgramNameIndexed, 1), "Init Program");
  EXPECT_EQ(engine.Dispatch(effGetProgramNameIndexed, 128, 0, text), 0);
}

// An editor whose every operation throws: the seam through which a host
// call fails deep inside the rack.
class ThrowingEditor final : public AEffEditor {
 public:
  explicit ThrowingEditor(AudioEffect* effect) : AEffEditor(effect) {}
  bool getRect(ERect**) override { throw std::runtime_error("no rectangle"); }
  bool open(void*) override { throw std::bad_alloc(); }
  void idle() override { throw "idle failed"; }
  bool setKnobMode(VstInt32) override { throw 7; }
  bool isOpen() const override { return false; }
};

AEffEditor* MakeThrowingEditor(QuorumrackEffect* engine, bool* ok)
{
  *ok = true;
  return new ThrowingEditor(engine);
}

TEST(QrHostEngineTest, AHostCallThatThrowsInsideTheRackAnswersZeroAndTheRackWorksOn)
{
  QrTestFolder folder;
  QrEngine engine(folder, true, QrEngine::kBlock, false, &MakeThrowingEditor);
  ERect* rect = nullptr;
  int window = 0;
  EXPECT_EQ(engine.Dispatch(effEditGetRect, 0, 0, &rect), 0);
  EXPECT_EQ(engine.Dispatch(effEditOpen, 0, 0, &window), 0);
  EXPECT_EQ(engine.Dispatch(effEditIdle), 0);
  EXPECT_EQ(engine.Dispatch(effSetEditKnobMode, 0, 1), 0);
  // Everything else as before: names, chunks, parameters and sound.
  char name[64] = {};
  engine.Dispatch(effGetProgramName, 0, 0, name);
  EXPECT_STREQ(name, "Init Program");
  void* data = nullptr;
  const VstIntPtr size = engine.Dispatch(effGetChunk, 0, 0, &data);
  ASSERT_GT(size, 0);
  const std::vector<uint8_t> chunk(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  EXPECT_EQ(engine.Dispatch(effSetChunk, 0, size, const_cast<uint8_t*>(chunk.data())), 1);
  engine.Effect()->setParameter(engine.Effect(), 3, 0.25f);
  EXPECT_FLOAT_EQ(engine.Effect()->getParameter(engine.Effect(), 3), 0.25f);
  QrSpies rv(folder, "RV-70.so");
  rv.Reset();
  engine.Render(128);
  EXPECT_GT(rv.Of(engine->GetChainEffect(kPosSynth1))->blocks, 0);
}

TEST(QrHostEngineTest, AHostBlockLongerThanTheBuffersRunsInSeveralPasses)
{
  QrTestFolder folder;
  QrEngine engine(folder);
  QrSpies fx(folder, "NRB-Q.so");
  fx.Reset();
  engine.Render(160);  // 2.5 blocks of 64
  const QrSpyInstance* insert = fx.Of(engine->GetChainEffect(kPosSynth1Fx1));
  ASSERT_NE(insert, nullptr);
  ASSERT_EQ(insert->blocks, 3);
  EXPECT_EQ(insert->blockFrames[0], 64);
  EXPECT_EQ(insert->blockFrames[1], 64);
  EXPECT_EQ(insert->blockFrames[2], 32);
  // A larger block size set while resumed does not outgrow the buffers.
  fx.Reset();
  engine.Dispatch(effSetBlockSize, 0, 4096);
  engine.Render(4096);
  EXPECT_EQ(insert->blocks, 64);
  EXPECT_EQ(insert->blockFrames[63], 64);
}

}  // namespace
