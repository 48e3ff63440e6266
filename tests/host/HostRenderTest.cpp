// The host library against the in-tree test plug-ins: the audio-master
// answers and their recording, events at exact frames whatever the block
// size, the time information seen while rendering, chunks, audio inputs.
#include <gtest/gtest.h>

#include <algorithm>

#include <cmath>
#include <cstring>

#include "tests/host/HostTestUtil.h"
#include "tests/host/HostTestProbe.h"
#include "tools/host/host.h"

namespace {

std::unique_ptr<HostPlugin> LoadSynth(HostConfig config = {})
{
  std::string error;
  std::unique_ptr<HostPlugin> h = HostPlugin::Load(NIMBRA_HOSTTEST_SYNTH, config, &error);
  EXPECT_TRUE(h) << error;
  return h;
}

std::unique_ptr<HostPlugin> LoadFx()
{
  HostConfig config;
  config.entry = "main_qz";
  std::string error;
  std::unique_ptr<HostPlugin> h = HostPlugin::Load(NIMBRA_HOSTTEST_FX, config, &error);
  EXPECT_TRUE(h) << error;
  return h;
}

std::vector<HostTestEventLog> EventsOf(HostPlugin& h)
{
  auto fn = reinterpret_cast<HostTestEventsFn>(h.Symbol("nimbra_hosttest_events"));
  std::vector<HostTestEventLog> log(8192);
  if (!fn) return {};
  log.resize(size_t(std::max(0, fn(h.effect(), log.data(), int(log.size())))));
  return log;
}

std::vector<HostTestTimeLog> TimesOf(HostPlugin& h)
{
  auto fn = reinterpret_cast<HostTestTimesFn>(h.Symbol("nimbra_hosttest_times"));
  std::vector<HostTestTimeLog> log(8192);
  if (!fn) return {};
  log.resize(size_t(std::max(0, fn(h.effect(), log.data(), int(log.size())))));
  return log;
}

HostMidiEvent Midi(int64_t frame, uint8_t a, uint8_t b, uint8_t c)
{
  HostMidiEvent e;
  e.frame = frame;
  e.data[0] = a;
  e.data[1] = b;
  e.data[2] = c;
  return e;
}

}  // namespace

TEST(HostAudioMaster, AnswersWhatAHostAnswers)
{
  auto h = LoadSynth();
  ASSERT_TRUE(h);
  h->SetSampleRate(48000.0);
  h->SetBlockSize(256);
  h->SetTempo(133.0);
  h->SetTimeSignature(3, 4);
  AEffect* e = h->effect();
  audioMasterCallback cb = h->callback();
  auto call = [&](VstInt32 op, VstInt32 index = 0, VstIntPtr value = 0, void* ptr = nullptr, float opt = 0.0f) {
    return cb(e, op, index, value, ptr, opt);
  };

  EXPECT_EQ(call(audioMasterVersion), 2400);
  EXPECT_EQ(call(audioMasterGetSampleRate), 48000);
  EXPECT_EQ(call(audioMasterGetBlockSize), 256);
  EXPECT_EQ(call(audioMasterGetCurrentProcessLevel), 1);  // not rendering
  EXPECT_EQ(call(audioMasterWantMidi, 0, 1), 1);
  EXPECT_EQ(call(audioMasterAutomate, 0, 0, nullptr, 0.75f), 1);
  EXPECT_EQ(call(audioMasterUpdateDisplay), 1);
  EXPECT_EQ(call(audioMasterSizeWindow, 640, 480), 1);
  EXPECT_GT(call(audioMasterGetVendorVersion), 0);
  char text[64];
  std::memset(text, 'x', sizeof text);
  EXPECT_EQ(call(audioMasterGetVendorString, 0, 0, text), 1);
  EXPECT_STREQ(text, "Nimbra");
  EXPECT_EQ(call(audioMasterGetProductString, 0, 0, text), 1);
  EXPECT_STREQ(text, "nimbra-host");
  for (const char* yes : {"sendVstEvents", "sendVstMidiEvent", "receiveVstEvents", "receiveVstMidiEvent",
                          "sizeWindow", "sendVstTimeInfo", "supplyIdle"})
    EXPECT_EQ(call(audioMasterCanDo, 0, 0, const_cast<char*>(yes)), 1) << yes;
  for (const char* no : {"offline", "", "sendVstEventsX", "SENDVSTEVENTS", "openFileSelector"})
    EXPECT_EQ(call(audioMasterCanDo, 0, 0, const_cast<char*>(no)), 0) << no;
  EXPECT_EQ(call(audioMasterCanDo), 0);  // no text at all
  const VstInt32 others[] = {audioMasterCurrentId,    audioMasterIdle,           audioMasterProcessEvents,
                             audioMasterIOChanged,    audioMasterGetDirectory,   audioMasterVendorSpecific,
                             audioMasterBeginEdit,    9999};
  for (VstInt32 other : others)
    EXPECT_EQ(call(other), 0) << other;

  const auto* t = reinterpret_cast<const VstTimeInfo*>(call(audioMasterGetTime, 0, kVstTempoValid));
  ASSERT_NE(t, nullptr);
  EXPECT_DOUBLE_EQ(t->tempo, 133.0);
  EXPECT_DOUBLE_EQ(t->sampleRate, 48000.0);
  EXPECT_EQ(t->timeSigNumerator, 3);
  EXPECT_EQ(t->timeSigDenominator, 4);
  const VstInt32 valid = kVstTempoValid | kVstPpqPosValid | kVstTimeSigValid | kVstBarsValid;
  EXPECT_EQ(t->flags & valid, valid);
  EXPECT_EQ(t->flags & kVstTransportPlaying, 0);  // stopped outside a render

  h->SetHostVersion(2300);
  EXPECT_EQ(call(audioMasterVersion), 2300);
}

TEST(HostAudioMaster, RecordsEveryCallWithItsArguments)
{
  auto h = LoadSynth();
  ASSERT_TRUE(h);
  // The entry asked for the version before the effect record existed.
  {
    const std::vector<HostCall> calls = h->recording().Calls();
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls[0].opcode, audioMasterVersion);
  }
  h->recording().Clear();
  h->Resume();  // the synth asks for MIDI and whether we send MIDI
  audioMasterCallback cb = h->callback();
  cb(h->effect(), audioMasterAutomate, 7, 3, nullptr, 0.25f);
  char text[64];
  cb(h->effect(), audioMasterGetProductString, 0, 0, text, 0.0f);

  const std::vector<HostCall> calls = h->recording().Calls();
  ASSERT_EQ(calls.size(), 4u);
  EXPECT_EQ(calls[0].opcode, audioMasterWantMidi);
  EXPECT_EQ(calls[0].value, 1);
  EXPECT_EQ(calls[1].opcode, audioMasterCanDo);
  EXPECT_TRUE(calls[1].hasText);
  EXPECT_STREQ(calls[1].text, "receiveVstMidiEvent");
  EXPECT_EQ(calls[2].opcode, audioMasterAutomate);
  EXPECT_EQ(calls[2].index, 7);
  EXPECT_EQ(calls[2].value, 3);
  EXPECT_FLOAT_EQ(calls[2].opt, 0.25f);
  EXPECT_FALSE(calls[2].hasText);
  EXPECT_STREQ(calls[3].text, "nimbra-host");
  EXPECT_EQ(h->recording().Count(audioMasterCanDo), 1u);

  // A long canDo text is cut to the record's size and answered no.
  std::string longText(200, 'a');
  EXPECT_EQ(cb(h->effect(), audioMasterCanDo, 0, 0, longText.data(), 0.0f), 0);
  EXPECT_EQ(std::strlen(h->recording().Calls().back().text), 63u);
}

TEST(HostAudioMaster, FullRecordingCountsInsteadOfGrowing)
{
  HostConfig config;
  config.recordCapacity = 3;
  auto h = LoadSynth(config);
  ASSERT_TRUE(h);
  for (int i = 0; i < 10; ++i) h->callback()(h->effect(), audioMasterIdle, 0, 0, nullptr, 0.0f);
  EXPECT_EQ(h->recording().Calls().size(), 3u);
  EXPECT_EQ(h->recording().Dropped(), 8u);  // the entry's version query came first
}

TEST(HostAudioMaster, HostVersionZeroGetsNoEffect)
{
  HostConfig config;
  config.hostVersion = 0;
  std::string error;
  EXPECT_FALSE(HostPlugin::Load(NIMBRA_HOSTTEST_SYNTH, config, &error));
  EXPECT_NE(error.find("returned no effect"), std::string::npos) << error;
}

class HostBlockEdges : public ::testing::TestWithParam<int> {};

TEST_P(HostBlockEdges, EventsArriveAtTheirExactFrame)
{
  const int block = GetParam();
  auto h = LoadSynth();
  ASSERT_TRUE(h);
  h->SetSampleRate(48000.0);
  h->SetBlockSize(block);
  h->Resume();
  h->SetProgram(3);
  // Frames on and around the edges of blocks of 1, 31 and 512, two events
  // on one frame, and one past the end that must never arrive.
  const int64_t frames[] = {0, 1, 30, 31, 32, 61, 62, 63, 511, 512, 512, 513, 1023, 1024, 1025, 4999};
  std::vector<HostMidiEvent> events;
  for (size_t i = 0; i < std::size(frames); ++i)
    events.push_back(Midi(frames[i], (i % 2) ? 0x80 : 0x90, uint8_t(40 + i), 100));
  events.push_back(Midi(5000, 0x90, 1, 1));
  std::vector<std::vector<float>> out;
  std::string error;
  ASSERT_TRUE(HostRenderToBuffers(*h, events, 5000, {}, &out, &error)) << error;
  ASSERT_EQ(out.size(), 2u);
  ASSERT_EQ(out[0].size(), 5000u);

  const std::vector<HostTestEventLog> log = EventsOf(*h);
  ASSERT_EQ(log.size(), std::size(frames));
  for (size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].frame, frames[i]) << "event " << i;
    EXPECT_EQ(log[i].delta, frames[i] % block) << "event " << i;
    EXPECT_GE(log[i].delta, 0);
    EXPECT_LT(log[i].delta, log[i].blockFrames) << "event " << i;
    EXPECT_EQ(log[i].data[1], 40 + i) << "order kept";
  }
  EXPECT_NE(out[0][0], 0.0f);  // the first note sounds from frame 0
}

INSTANTIATE_TEST_SUITE_P(BlockSizes, HostBlockEdges, ::testing::Values(1, 31, 512));

// Blocks of changing lengths, as some hosts call: each block has the next
// length in turn (held to the block size), and every event still arrives at
// its frame, in the block that holds it.
TEST(HostRender, BlocksOfChangingLengths)
{
  auto h = LoadSynth();
  ASSERT_TRUE(h);
  h->SetSampleRate(48000.0);
  h->SetBlockSize(512);
  h->Resume();
  HostRenderJob job;
  job.frames = 6000;
  job.blockLengths = {1, 64, 7, 512, 3, 2000};  // 2000 is held to 512
  const int64_t frames[] = {0, 1, 2, 64, 65, 71, 72, 583, 584, 587, 1099, 3000, 3001, 5999};
  for (size_t i = 0; i < std::size(frames); ++i) job.events.push_back(Midi(frames[i], 0x90, uint8_t(40 + i), 100));
  std::string error;
  ASSERT_TRUE(h->Render(job, &error)) << error;
  // The block starts the lengths give: 0, 1, 65, 72, 584, 587, 1099, 1100, ...
  std::vector<int64_t> starts;
  for (int64_t at = 0, i = 0; at < job.frames; ++i) {
    starts.push_back(at);
    at += std::min<int64_t>(std::min(job.blockLengths[size_t(i) % job.blockLengths.size()], 512), job.frames - at);
  }
  const std::vector<HostTestEventLog> log = EventsOf(*h);
  ASSERT_EQ(log.size(), std::size(frames));
  for (size_t i = 0; i < log.size(); ++i) {
    EXPECT_EQ(log[i].frame, frames[i]) << "event " << i;
    const int64_t start = *(std::upper_bound(starts.begin(), starts.end(), frames[i]) - 1);
    EXPECT_EQ(log[i].delta, frames[i] - start) << "event " << i;
    EXPECT_LT(log[i].delta, log[i].blockFrames) << "event " << i;
    EXPECT_LE(log[i].blockFrames, 512);
  }
}

TEST(HostRender, NoteOnsetInTheAudioMatchesItsFrame)
{
  for (int block : {1, 31, 512}) {
    auto h = LoadSynth();
    ASSERT_TRUE(h);
    h->SetSampleRate(44100.0);
    h->SetBlockSize(block);
    h->Resume();
    std::vector<std::vector<float>> out;
    std::string error;
    ASSERT_TRUE(HostRenderToBuffers(*h, {Midi(1000, 0x90, 69, 127)}, 2000, {}, &out, &error)) << error;
    size_t first = 0;
    while (first < out[0].size() && out[0][first] == 0.0f) ++first;
    EXPECT_EQ(first, 1000u) << "block " << block;
  }
}

TEST(HostRender, TimeInfoFollowsTheTempoMapWhilePlaying)
{
  auto h = LoadSynth();
  ASSERT_TRUE(h);
  h->SetSampleRate(48000.0);
  h->SetBlockSize(1000);
  h->Resume();
  HostRenderJob job;
  job.frames = 96000;
  job.tempo = {{0, 120.0}, {48000, 60.0}};
  std::string error;
  ASSERT_TRUE(h->Render(job, &error)) << error;
  const std::vector<HostTestTimeLog> t = TimesOf(*h);
  ASSERT_EQ(t.size(), 96u);
  EXPECT_DOUBLE_EQ(t[0].samplePos, 0.0);
  EXPECT_DOUBLE_EQ(t[24].samplePos, 24000.0);
  EXPECT_DOUBLE_EQ(t[24].ppqPos, 1.0);     // half a second at 120 BPM
  EXPECT_DOUBLE_EQ(t[48].ppqPos, 2.0);
  EXPECT_DOUBLE_EQ(t[72].ppqPos, 2.5);     // then half a second at 60 BPM
  EXPECT_DOUBLE_EQ(t[47].tempo, 120.0);
  EXPECT_DOUBLE_EQ(t[48].tempo, 60.0);
  for (const HostTestTimeLog& l : t) {
    EXPECT_NE(l.flags & kVstTransportPlaying, 0);
    EXPECT_EQ(l.processLevel, 4);  // offline
  }
  EXPECT_NE(t[0].flags & kVstTransportChanged, 0);
  EXPECT_EQ(t[1].flags & kVstTransportChanged, 0);
}

TEST(HostRender, SongEventsReachThePluginAtTheirFrames)
{
  // A format-1 song through the whole path: 480 ticks per quarter, tempo
  // 100 BPM (600,000 us), notes on every eighth.
  hosttest::Track conductor, notes;
  conductor.Tempo(0, 600000).End();
  for (int i = 0; i < 8; ++i) notes.Event(i ? 240 : 0, {0x90, uint8_t(60 + i), 90});
  notes.End(240);
  const std::vector<uint8_t> bytes = hosttest::File(1, 480, {conductor, notes});
  SmfSong song;
  std::string error;
  ASSERT_TRUE(SmfParse(bytes.data(), bytes.size(), &song, &error)) << error;
  int64_t songFrames = 0;
  HostRenderJob job = HostJobFromSong(song, 48000, &songFrames);
  EXPECT_EQ(songFrames, 8 * 14400);  // an eighth is 0.3 s
  ASSERT_EQ(job.tempo.size(), 1u);
  EXPECT_DOUBLE_EQ(job.tempo[0].bpm, 100.0);

  auto h = LoadSynth();
  ASSERT_TRUE(h);
  h->SetSampleRate(48000.0);
  h->SetBlockSize(31);
  h->Resume();
  job.frames = songFrames;
  ASSERT_TRUE(h->Render(job, &error)) << error;
  const std::vector<HostTestEventLog> log = EventsOf(*h);
  ASSERT_EQ(log.size(), 8u);
  for (int i = 0; i < 8; ++i) EXPECT_EQ(log[i].frame, i * 14400) << i;
}

TEST(HostChunk, BankAndProgramChunksRoundTrip)
{
  std::vector<uint8_t> bank, program;
  std::string error;
  {
    auto a = LoadSynth();
    ASSERT_TRUE(a);
    a->SetProgram(2);
    a->effect()->setParameter(a->effect(), 0, 0.375f);
    char name[] = "Renamed";
    a->Dispatch(effSetProgramName, 0, 0, name);
    ASSERT_TRUE(a->GetChunk(false, &bank, &error)) << error;
    ASSERT_TRUE(a->GetChunk(true, &program, &error)) << error;
  }
  EXPECT_NE(bank.size(), program.size());
  {
    auto b = LoadSynth();
    ASSERT_TRUE(b);
    ASSERT_TRUE(b->SetChunk(false, bank, &error)) << error;
    EXPECT_EQ(b->Dispatch(effGetProgram), 2);
    EXPECT_FLOAT_EQ(b->effect()->getParameter(b->effect(), 0), 0.375f);
    EXPECT_EQ(b->ProgramName(2), "Renamed");
    EXPECT_EQ(b->ParamDisplay(0), "38");
    std::vector<uint8_t> again;
    ASSERT_TRUE(b->GetChunk(false, &again, &error));
    EXPECT_EQ(again, bank);
  }
  {
    auto c = LoadSynth();
    ASSERT_TRUE(c);
    c->SetProgram(0);
    ASSERT_TRUE(c->SetChunk(true, program, &error)) << error;
    EXPECT_EQ(c->ProgramName(0), "Renamed");
    EXPECT_EQ(c->ProgramName(2), "Loud");  // only the current program changed
    EXPECT_FLOAT_EQ(c->effect()->getParameter(c->effect(), 0), 0.375f);
  }
  // A plug-in without chunks is told so instead of being fed one.
  auto fx = LoadFx();
  ASSERT_TRUE(fx);
  EXPECT_FALSE(fx->SetChunk(false, bank, &error));
  EXPECT_FALSE(fx->GetChunk(false, &bank, &error));
}

TEST(HostRender, EffectPassesItsInputs)
{
  auto h = LoadFx();
  ASSERT_TRUE(h);
  ASSERT_EQ(h->effect()->numInputs, 2);
  h->SetSampleRate(44100.0);
  h->SetBlockSize(64);
  h->Resume();
  std::vector<std::vector<float>> in(2, std::vector<float>(1000));
  for (size_t i = 0; i < 1000; ++i) {
    in[0][i] = std::sin(float(i) * 0.01f);
    in[1][i] = float(i) / 1000.0f;
  }
  std::vector<std::vector<float>> out;
  std::string error;
  ASSERT_TRUE(HostRenderToBuffers(*h, {}, 1100, in, &out, &error)) << error;
  ASSERT_EQ(out.size(), 2u);
  for (int c = 0; c < 2; ++c) {
    for (size_t i = 0; i < 1000; ++i) ASSERT_EQ(out[c][i], in[c][i]) << c << "/" << i;
    for (size_t i = 1000; i < 1100; ++i) ASSERT_EQ(out[c][i], 0.0f);  // inputs ran out: silence
  }
}

TEST(HostLoad, RefusalsGiveAReason)
{
  const std::string notALibrary = hosttest::TempPath("not-a-library.so");
  hosttest::WriteBytes(notALibrary, {'h', 'e', 'l', 'l', 'o'});
  const struct {
    const char* path;
    const char* entry;
    const char* reason;
  } cases[] = {
      {"/nonexistent/plugin.so", "", "does not exist"},
      {NIMBRA_HOSTTEST_FX, "", "has no entry 'VSTPluginMain' or 'main'"},
      {NIMBRA_HOSTTEST_FX, "nosuch", "has no entry 'nosuch'"},
      {NIMBRA_HOSTTEST_FX, "nimbra_hosttest_null", "returned no effect"},
      {NIMBRA_HOSTTEST_FX, "nimbra_hosttest_badmagic", "bad magic 'Junk'"},
      {NIMBRA_HOSTTEST_FX, "nimbra_hosttest_refuse", "refused to open"},
      {notALibrary.c_str(), "", "cannot load"},
  };
  for (const auto& c : cases) {
    HostConfig config;
    config.entry = c.entry;
    std::string error;
    EXPECT_FALSE(HostPlugin::Load(c.path, config, &error)) << c.entry;
    EXPECT_NE(error.find(c.reason), std::string::npos) << c.entry << ": " << error;
  }
}
