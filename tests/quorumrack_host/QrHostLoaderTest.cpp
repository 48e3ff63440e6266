// Loading hosted libraries: the acceptance checks and what a refused library
// leaves behind, the holder's texts, the process-wide audio-master entry
// points, and an engine that cannot load all fourteen libraries.
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <filesystem>

#include "tests/quorumrack_host/QrHostFixture.h"

namespace {

struct Refusal {
  const char* library;
  const char* entry;
  const char* error;
  int closes;  // how often the refused record was closed
};

TEST(QrHostLoaderTest, RefusedLibrariesAreClosedAndReleased)
{
  const Refusal cases[] = {
      {"testplugins/qrrefuse-null.so", "main", "effectmain returns null", 0},
      {"testplugins/qrrefuse-dispatcher.so", "main", "dispatcher missing", 0},
      {"testplugins/qrrefuse-magic.so", "main", "invalid magic code", 1},
      {"testplugins/qrrefuse-identify.so", "main_qz", "invalid idetify code", 1},
      {"testplugins/qrrefuse-noentry.so", "main", "effectmain missing", 0},
      {"testplugins/no-such-library.so", "main", "LoadLibrary", 0},
      {"testplugins/qrrefuse-channels.so", "main", "invalid channel count", 1},
      {"testplugins/qrrefuse-throwmain.so", "main", "effectmain throws", 0},
      {"testplugins/qrrefuse-throws.so", "main", "dispatcher throws", 1},  // its close throws too
  };
  TestHost host;
  for (const Refusal& c : cases) {
    SCOPED_TRACE(c.library);
    const std::string path = QrBuiltLibrary(c.library);
    // Our own reference keeps the library's counters readable afterwards.
    void* keep = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    HostedPlugin holder;
    // The channels of the place with the most buffers (Faderbank1's).
    EXPECT_FALSE(holder.Load(host.Callback(), path, c.entry, QrChannels{4, 6}));
    EXPECT_EQ(holder.LoadError(), c.error);
    EXPECT_EQ(holder.Effect(), nullptr);
    EXPECT_FALSE(holder.HasLibrary());
    if (!keep) continue;
    auto closes = reinterpret_cast<int (*)()>(dlsym(keep, "qrrefuse_closes"));
    ASSERT_NE(closes, nullptr);
    EXPECT_EQ(closes(), c.closes);
    dlclose(keep);
  }
}

TEST(QrHostLoaderTest, RecordsMadeInProcessPassTheSameChecks)
{
  HostedPlugin holder;
  EXPECT_FALSE(holder.Adopt(nullptr));
  EXPECT_EQ(holder.LoadError(), "effectmain returns null");
  AEffect bare{};
  bare.magic = kEffectMagic;
  EXPECT_FALSE(holder.Adopt(&bare));
  EXPECT_EQ(holder.LoadError(), "dispatcher missing");
  EXPECT_EQ(holder.Effect(), nullptr);
}

TEST(QrHostLoaderTest, LoadingAgainReleasesWhatWasHeld)
{
  QrTestFolder a({.realEffects = true}), b({.realEffects = true});
  TestHost host;
  HostedPlugin holder;
  ASSERT_TRUE(holder.Load(host.Callback(), a.File("NRB-Q.so"), "main"));
  EXPECT_TRUE(a.IsLoaded("NRB-Q.so"));
  ASSERT_TRUE(holder.Load(host.Callback(), b.File("NRB-Q.so"), "main"));
  EXPECT_FALSE(a.IsLoaded("NRB-Q.so"));
  EXPECT_TRUE(b.IsLoaded("NRB-Q.so"));
  holder.Unload();
  EXPECT_FALSE(b.IsLoaded("NRB-Q.so"));
  holder.Unload();  // nothing held: nothing happens
  EXPECT_FALSE(holder.Load(host.Callback(), "", "main"));
}

TEST(QrHostLoaderTest, TextsOfAnyRecordAreTerminatedAndEmptyWithoutOne)
{
  QrTestFolder folder({.realSynths = true, .realEffects = true});
  TestHost host;
  HostedPlugin rv, fx, spy;
  ASSERT_TRUE(rv.Load(host.Callback(), folder.File("RV-70.so"), "main"));
  ASSERT_TRUE(fx.Load(host.Callback(), folder.File("NRB-Q.so"), "main"));
  ASSERT_TRUE(spy.Load(host.Callback(), QrBuiltLibrary("testplugins/qrspy-nrbq.so"), "main"));
  EXPECT_EQ(HostedPlugin::GetKeyAssignText(rv.Effect()), "POLY");
  EXPECT_EQ(HostedPlugin::GetVoicesText(rv.Effect()), "8");
  EXPECT_EQ(HostedPlugin::GetUnisonVoicesText(rv.Effect()), "1");
  EXPECT_EQ(HostedPlugin::GetKeyAssignText(fx.Effect()), "");
  EXPECT_EQ(HostedPlugin::GetVoicesText(fx.Effect()), "");
  EXPECT_EQ(HostedPlugin::GetInfoFieldText(fx.Effect()), "Thru");
  EXPECT_EQ(HostedPlugin::GetEffectName(fx.Effect()), "NRB-Q");
  // A peer that fills the whole text buffer still gives a terminated text.
  EXPECT_EQ(HostedPlugin::GetParameterDisplay(spy.Effect(), 77), std::string(255, 'A'));
  for (AEffect* none : {static_cast<AEffect*>(nullptr)}) {
    EXPECT_EQ(HostedPlugin::GetProgramName(none), "");
    EXPECT_EQ(HostedPlugin::GetParameterName(none, 0), "");
    EXPECT_EQ(HostedPlugin::GetParameter(none, 0), 0.0f);
    HostedPlugin::SetParameter(none, 0, 1.0f);
    HostedPlugin::SendMidi(none, 0, 0x90, 60, 100);
  }
  AEffect bare{};  // a record without any function
  bare.magic = kEffectMagic;
  EXPECT_EQ(HostedPlugin::GetEffectName(&bare), "");
  EXPECT_EQ(HostedPlugin::Dispatch(&bare, effIdentify), 0);
  float* io[2] = {nullptr, nullptr};
  HostedPlugin::ProcessReplacing(&bare, io, io, 16);
}

struct CountingCallback : HostCallback {
  int calls = 0;
  VstIntPtr Dispatch(AEffect*, VstInt32, VstInt32, VstIntPtr value, void*, float) override
  {
    ++calls;
    return value;
  }
};

TEST(QrHostLoaderTest, ThirtyTwoEntryPointsEachReachTheirOwnEngine)
{
  CountingCallback callbacks[AudioMasterThunkTable::kEntries + 1];
  int claimed[AudioMasterThunkTable::kEntries + 1];
  for (int k = 0; k <= AudioMasterThunkTable::kEntries; ++k) claimed[k] = AudioMasterThunkTable::Claim(&callbacks[k]);
  for (int k = 0; k < AudioMasterThunkTable::kEntries; ++k) ASSERT_EQ(claimed[k], k) << "entries are free at start";
  EXPECT_EQ(claimed[AudioMasterThunkTable::kEntries], -1);
  // Distinct functions, each passing its arguments to its own object.
  for (int k = 0; k < AudioMasterThunkTable::kEntries; ++k) {
    audioMasterCallback f = AudioMasterThunkTable::Thunk(k);
    for (int j = 0; j < k; ++j) ASSERT_NE(f, AudioMasterThunkTable::Thunk(j));
    EXPECT_EQ(f(nullptr, 7, 0, 1000 + k, nullptr, 0.0f), 1000 + k);
    EXPECT_EQ(callbacks[k].calls, 1);
  }
  EXPECT_EQ(AudioMasterThunkTable::Thunk(-1), nullptr);
  EXPECT_EQ(AudioMasterThunkTable::Thunk(32), nullptr);
  // Releasing an entry another object holds leaves it alone.
  AudioMasterThunkTable::Release(3, &callbacks[4]);
  EXPECT_EQ(AudioMasterThunkTable::Object(3), &callbacks[3]);
  for (int k = 0; k < AudioMasterThunkTable::kEntries; ++k) AudioMasterThunkTable::Release(k, &callbacks[k]);
  EXPECT_EQ(AudioMasterThunkTable::Object(3), nullptr);
  EXPECT_EQ(AudioMasterThunkTable::Thunk(3)(nullptr, 7, 0, 5, nullptr, 0.0f), 0);
}

// Every library must be there and accepted; a construction that fails
// leaves nothing loaded and its entry point free.
TEST(QrHostLoaderTest, AMissingOrRefusedLibraryFailsTheWholeEngine)
{
  struct Case {
    QrFolderSpec spec;
    const char* missing;
    int32_t result;
  };
  const Case cases[] = {
      {{.omit = {"faderbank2.so"}}, "faderbank2.so", kQrLibraryMissing},
      {{.omit = {"NRB-Q.so"}}, "NRB-Q.so", kQrLibraryMissing},
      {{.replace = {{"Notesieve.so", "testplugins/qrrefuse-identify.so"}}}, "Notesieve.so", kQrLibraryRefused},
      {{.replace = {{"Corvane.so", "testplugins/qrrefuse-magic.so"}}}, "Corvane.so", kQrLibraryRefused},
      // More channels than the chain hands the place, in each kind of place.
      {{.replace = {{"RV-70.so", "testplugins/qrrefuse-channels.so"}}}, "RV-70.so", kQrLibraryRefused},
      {{.replace = {{"Corvane.so", "testplugins/qrrefuse-channels.so"}}}, "Corvane.so", kQrLibraryRefused},
      {{.replace = {{"NRB-Q.so", "testplugins/qrrefuse-channels.so"}}}, "NRB-Q.so", kQrLibraryRefused},
      {{.replace = {{"faderbank3.so", "testplugins/qrrefuse-channels.so"}}}, "faderbank3.so", kQrLibraryRefused},
      // Libraries that throw while they are checked.
      {{.replace = {{"faderbank1.so", "testplugins/qrrefuse-throws.so"}}}, "faderbank1.so", kQrLibraryRefused},
      {{.replace = {{"Notesieve.so", "testplugins/qrrefuse-throwmain.so"}}}, "Notesieve.so", kQrLibraryRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.missing);
    QrTestFolder folder(c.spec);
    PlatMsgLoop loop;
    QrOuterHost host;
    QrEngineOptions options;
    options.pluginFolder = folder.Path();
    options.libraryPath = folder.File("Quorumrack.so");
    options.loop = &loop;
    QuorumrackEffect* engine = nullptr;
    EXPECT_EQ(QuorumrackEffect::Create(host.Callback(), options, &engine), c.result);
    EXPECT_EQ(engine, nullptr);
    for (const char* lib : {"RV-70.so", "Corvane.so", "NRB-Q.so", "faderbank1.so", "faderbank2.so", "faderbank3.so",
                            "Notesieve.so"})
      EXPECT_FALSE(folder.IsLoaded(lib)) << lib;
    CountingCallback probe;
    const int k = AudioMasterThunkTable::Claim(&probe);
    EXPECT_EQ(k, 0);
    AudioMasterThunkTable::Release(k, &probe);
  }
}

// A library that passes every check and then throws from every call but its
// close: the rack keeps each throw to itself and answers as if the call had
// done nothing, and a plug-in whose processing threw is asked for no more
// audio. Beside the chain (in the MIDI filter's place) the rack plays on; in
// every effect's place its parts fall silent, but nothing else fails.
TEST(QrHostLoaderTest, ThrowsFromAnAcceptedPluginEndInTheRack)
{
  struct Case {
    const char* file;
    bool sounds;
    int audioCalls;  // processing calls each instance gets before it is left out
  };
  const Case cases[] = {{"Notesieve.so", true, 0}, {"NRB-Q.so", false, 6}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    QrTestFolder folder({.realSynths = true, .replace = {{c.file, "testplugins/qrrefuse-throwlater.so"}}});
    QrEngine engine(folder);
    ASSERT_NE(engine.Get(), nullptr);
    void* lib = dlopen(folder.File(c.file).c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(lib, nullptr);
    auto throws = reinterpret_cast<int (*)()>(dlsym(lib, "qrrefuse_throws"));
    auto audioCalls = reinterpret_cast<int (*)()>(dlsym(lib, "qrrefuse_audio_calls"));
    ASSERT_TRUE(throws && audioCalls);
    EXPECT_GT(throws(), 0);  // the configuration at construction already threw

    // Notes on every channel (the common one reaches the filter and the
    // master effects), a host parameter assigned to the throwing plug-in,
    // and audio.
    for (uint8_t ch = 0; ch < 3; ++ch) engine.SendMidi(0, static_cast<uint8_t>(0x90 | ch), 60, 100);
    engine->SetParameterAssign(0, ParamAssign{static_cast<uint8_t>(c.sounds ? kPosNotesieve : kPosMasterFx1), 3});
    engine.Effect()->setParameter(engine.Effect(), 0, 0.5f);
    const std::vector<float> out = engine.Render(8192);
    for (float x : out) ASSERT_TRUE(std::isfinite(x));
    float peak = 0.0f;
    for (float x : out) peak = std::max(peak, std::fabs(x));
    if (c.sounds)
      EXPECT_GT(peak, 0.01f);
    else
      EXPECT_EQ(peak, 0.0f);
    EXPECT_EQ(audioCalls(), c.audioCalls);

    // Its state is taken as none; programs switch and load around it.
    void* data = nullptr;
    const VstIntPtr size = engine.Dispatch(effGetChunk, 0, 0, &data);
    ASSERT_GT(size, 0);
    const std::vector<uint8_t> bank(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
    EXPECT_EQ(engine.Dispatch(effSetChunk, 0, static_cast<VstIntPtr>(bank.size()), const_cast<uint8_t*>(bank.data())), 1);
    engine.Dispatch(effSetProgram, 0, 3);
    engine.RenderPastSwitch();
    engine.Pump();
    EXPECT_EQ(engine->getProgram(), 3);
    EXPECT_EQ(audioCalls(), c.audioCalls);
    dlclose(lib);
  }
}

TEST(QrHostLoaderTest, TheThirtyThirdEngineFailsAndTheOthersKeepWorking)
{
  // Thirty-one entries taken by other objects, then two engines.
  CountingCallback others[31];
  for (auto& o : others) ASSERT_GE(AudioMasterThunkTable::Claim(&o), 0);
  QrTestFolder folder;
  {
    QrEngine thirtySecond(folder);
    ASSERT_NE(thirtySecond.Get(), nullptr);
    PlatMsgLoop loop;
    QrEngineOptions options;
    options.pluginFolder = folder.Path();
    options.libraryPath = folder.File("Quorumrack.so");
    options.loop = &loop;
    QrOuterHost outer;
    QuorumrackEffect* thirtyThird = nullptr;
    EXPECT_EQ(QuorumrackEffect::Create(outer.Callback(), options, &thirtyThird), kQrFail);
    EXPECT_EQ(thirtyThird, nullptr);
    const std::vector<float> out = thirtySecond.Render(4096);
    EXPECT_GT(std::abs(out.back()), 0.01f);
  }
  for (int k = 0; k < 31; ++k) AudioMasterThunkTable::Release(k, &others[k]);
}

}  // namespace
