// The plug-in shell without a host: the core built directly, with the wave
// block and the demo songs embedded in this test as the plug-in embeds them.
// Held notes, programs and banks, the parameter, suspend, demo songs from
// another thread, program and bank files, SysEx files, and the VST object's
// second output pair following a loaded bank.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/TestHost.h"
#include "tests/support/TestSaveFailures.h"
#include "framework/VruFile.h"
#include "glideformer/shell/GFCore.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/core/GFSysEx.h"
#include "glideformer/shell/GFVst.h"

// Under the address sanitizer a request above 1 GiB is a reported error, so
// a loader that allocated a chunk size taken from a file before checking it
// fails the run instead of quietly getting lazily mapped pages.
extern "C" const char* __asan_default_options() { return "max_allocation_size_mb=1024:allocator_may_return_null=0"; }

namespace {

using Bytes = std::vector<uint8_t>;

constexpr size_t kBankHeader = 160;
constexpr size_t kProgramHeader = 60;
constexpr size_t kOutput34Offset = 468056 + 29;  // selection byte 29 of the bank chunk

// What the core told its listeners, in order. Notifications come from the
// render thread too (demo-song MIDI), hence the lock.
struct Note {
  enum Kind { Bank, Program, ParamSet, Midi, ChunkLoaded, NameChanged } kind;
  int a = 0, b = 0, c = 0;
  float value = 0.0f;
};

class Recorder : public CVruVstCoreListener {
 public:
  void OnVruVstCoreBankChanged(CVruVstCore*, int bank) override { Add({Note::Bank, bank}); }
  void OnVruVstCoreProgramChanged(CVruVstCore*, int program) override { Add({Note::Program, program}); }
  void OnVruVstCoreParameterSet(CVruVstCore*, int part, int index, float value, int flag) override
  {
    Add({Note::ParamSet, part, index, flag, value});
  }
  void OnMidiIn(CVruVstCore*, int status, int data1, int data2, int delta) override
  {
    EXPECT_EQ(delta, 0);
    Add({Note::Midi, status, data1, data2});
  }
  void OnVruVstCoreChunkLoaded(CVruVstCore*, const void*, int size) override { Add({Note::ChunkLoaded, size}); }
  void OnVruVstCoreProgramNameChanged(CVruVstCore*, const char*) override { Add({Note::NameChanged}); }

  std::vector<Note> Take()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Note> out;
    out.swap(notes_);
    return out;
  }
  bool SawNoteOn()
  {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const Note& n : notes_)
      if (n.kind == Note::Midi && (n.a & 0xF0) == 0x90 && n.c > 0) return true;
    return false;
  }

 private:
  void Add(const Note& n)
  {
    std::lock_guard<std::mutex> lock(mutex_);
    notes_.push_back(n);
  }
  std::mutex mutex_;
  std::vector<Note> notes_;
};

Bytes ChunkOf(CGFCore& core)
{
  void* data = nullptr;
  const int size = core.GetBankChunk(&data);
  const uint8_t* p = static_cast<const uint8_t*>(data);
  return size > 0 && p ? Bytes(p, p + size) : Bytes();
}

Bytes ReadFile(const std::string& path)
{
  std::ifstream f(path, std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& bytes)
{
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

uint32_t BE32(const Bytes& b, size_t at)
{
  return (uint32_t(b[at]) << 24) | (uint32_t(b[at + 1]) << 16) | (uint32_t(b[at + 2]) << 8) | b[at + 3];
}

void PutBE32(Bytes& b, size_t at, uint32_t v)
{
  for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

std::string DefaultName(CGFCore& core, bool isProgram, int size = 1024)
{
  std::vector<char> buffer(static_cast<size_t>(size) + 8, 'x');
  core.GetDefaultFileName(buffer.data(), size, isProgram);
  return std::string(buffer.data());
}

// A folder of its own per test, removed afterwards.
class TempDir {
 public:
  TempDir()
  {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") + "/gfshell-XXXXXX";
    std::vector<char> buffer(pattern.begin(), pattern.end());
    buffer.push_back('\0');
    if (mkdtemp(buffer.data())) path_ = buffer.data();
  }
  ~TempDir()
  {
    if (path_.empty()) return;
    chmod(path_.c_str(), 0700);
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
  }
  std::string File(const char* name) const { return path_ + "/" + name; }
  const std::string& path() const { return path_; }
  std::vector<std::string> Entries() const
  {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(path_)) names.push_back(e.path().filename().string());
    return names;
  }

 private:
  std::string path_;
};

class GfShellCore : public ::testing::Test {
 protected:
  void SetUp() override
  {
    core_ = std::make_unique<CGFCore>();
    ASSERT_TRUE(core_->IsValid());
    ASSERT_TRUE(core_->AddListener(&rec_));
  }
  void TearDown() override
  {
    if (core_) core_->RemoveListener(&rec_);
  }
  CGFCore& core() { return *core_; }

  Recorder rec_;
  std::unique_ptr<CGFCore> core_;
};

}  // namespace

// ---------------------------------------------------------------------------
// MIDI, programs, banks, the parameter.

TEST_F(GfShellCore, HeldNoteTableCountsKeysAndClearsOnTheRightControllers)
{
  CGFCore& c = core();
  c.MidiIn(0x90, 60, 100, 0);
  EXPECT_EQ(c.m_aiNoteCount[60], 1);
  c.MidiIn(0x90, 60, 90, 77);  // the host's delta never reaches the listeners
  EXPECT_EQ(c.m_aiNoteCount[60], 2);
  EXPECT_EQ(c.m_iNotesHeld, 2);
  c.MidiIn(0x90, 64, 80, 0);
  EXPECT_EQ(c.m_iNotesHeld, 3);
  c.MidiIn(0x80, 60, 0, 0);  // one note-off clears every note-on of its key
  EXPECT_EQ(c.m_aiNoteCount[60], 0);
  EXPECT_EQ(c.m_iNotesHeld, 1);
  c.MidiIn(0x90, 64, 0, 0);  // note-on with velocity 0 is a note-off
  EXPECT_EQ(c.m_aiNoteCount[64], 0);
  EXPECT_EQ(c.m_iNotesHeld, 0);

  const std::vector<Note> notes = rec_.Take();
  ASSERT_EQ(notes.size(), 5u);
  EXPECT_EQ(notes[1].kind, Note::Midi);
  EXPECT_EQ(notes[1].a, 0x90);
  EXPECT_EQ(notes[1].b, 60);
  EXPECT_EQ(notes[1].c, 90);

  struct Case {
    int controller;
    bool clears;
  };
  const Case cases[] = {{121, false}, {122, false}, {1, false}, {120, true}, {123, true}, {127, true}};
  for (const Case& k : cases) {
    c.MidiIn(0x90, 60, 100, 0);
    c.MidiIn(0x92, 72, 100, 0);
    c.MidiIn(0xB0, k.controller, 0, 0);
    EXPECT_EQ(c.m_iNotesHeld, k.clears ? 0 : 2) << "CC " << k.controller;
    EXPECT_EQ(c.m_aiNoteCount[72], k.clears ? 0 : 1) << "CC " << k.controller;
    c.MidiIn(0xB0, 123, 0, 0);
  }
}

TEST_F(GfShellCore, ProgramAndBankSelection)
{
  CGFCore& c = core();
  c.SetProgram(2, 0);
  const int bank = c.GetBank();
  ASSERT_NE(bank, 3);
  rec_.Take();

  for (int bad : {50, -1, 1000}) {
    c.SetProgram(bad, 0);
    EXPECT_EQ(c.GetProgram(), 2) << bad;
    EXPECT_EQ(c.GetBank(), bank) << bad;
  }
  EXPECT_TRUE(rec_.Take().empty());

  c.SetBank(3, 0);
  EXPECT_EQ(c.GetBank(), bank);  // nothing happens before the next program selection
  c.SetProgram(7, 0);
  EXPECT_EQ(c.GetBank(), 3);
  EXPECT_EQ(c.GetProgram(), 7);
  std::vector<Note> notes = rec_.Take();
  ASSERT_EQ(notes.size(), 2u);
  EXPECT_EQ(notes[0].kind, Note::Bank);
  EXPECT_EQ(notes[0].a, 3);
  EXPECT_EQ(notes[1].kind, Note::Program);
  EXPECT_EQ(notes[1].a, 7);

  c.SetProgram(8, 0);
  notes = rec_.Take();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].kind, Note::Program);
  EXPECT_EQ(notes[0].a, 8);

  // Out-of-range banks are ignored; the selection stays on bank 3.
  c.SetBank(11, 0);
  c.SetBank(-1, 0);
  c.SetProgram(9, 0);
  EXPECT_EQ(c.GetBank(), 3);
  EXPECT_EQ(c.GetProgram(), 9);
}

TEST_F(GfShellCore, MasterVolumeIsTheOnlyParameter)
{
  CGFCore& c = core();
  c.SetParameter(0, 0, 0.25f, 0);
  EXPECT_FLOAT_EQ(c.GetParameter(0, 0), 0.25f);
  rec_.Take();

  c.SetParameter(0, 0, 1.5f, 3);  // refused by the synthesizer, still reported as set
  EXPECT_FLOAT_EQ(c.GetParameter(0, 0), 0.25f);
  std::vector<Note> notes = rec_.Take();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].kind, Note::ParamSet);
  EXPECT_EQ(notes[0].a, 0);
  EXPECT_EQ(notes[0].b, 0);
  EXPECT_EQ(notes[0].c, 3);
  EXPECT_FLOAT_EQ(notes[0].value, 1.5f);

  c.SetParameter(1, 0, 0.5f, 0);
  c.SetParameter(0, 1, 0.5f, 0);
  EXPECT_TRUE(rec_.Take().empty());
  EXPECT_FLOAT_EQ(c.GetParameter(0, 0), 0.25f);
  EXPECT_EQ(c.GetParameter(1, 0), 0.0f);
  EXPECT_EQ(c.GetNumParams(0), 1);
  EXPECT_EQ(c.GetNumParams(1), 0);
}

// A message's delta (core frames after the next core block starts) decides
// the frame it takes effect at, in whichever later block that falls; the
// first sounding frame moves with it frame for frame.
TEST(GfShellCoreTiming, MessagesTakeEffectAtTheirFrame)
{
  // A performance whose first part speaks at once (no attack segment): its
  // first sound is not held back to the next envelope update.
  int program = -1;
  {
    CGFCore c;
    for (int n = 0; n < CGFCore::kNumPrograms && program < 0; ++n) {
      const GFPart& part = c.GetSynth()->GetStoredPerformance(0, n)->parts[0];
      if (part.patchNum < 0) continue;
      const GFPatch* patch = c.GetSynth()->GetStoredPatch(GFPartBank(part), part.patchNum);
      if (patch->structure == 0 && patch->osc[0].ampTimes[0] == 0 && patch->osc[0].ampLevels[0] > 0) program = n;
    }
  }
  ASSERT_GE(program, 0) << "no performance in bank 0 starts without an attack";
  auto onset = [program](int delta) {
    CGFCore c;
    c.SetSampleRate(31250.0f);
    c.SetBlockSize(32);
    c.SetProgram(program, 0);
    c.Resume();
    c.MidiIn(0x90, 60, 120, delta);
    std::vector<float> buf[4];
    float* outs[4];
    for (int ch = 0; ch < 4; ++ch) {
      buf[ch].assign(32, 0.0f);
      outs[ch] = buf[ch].data();
    }
    for (int block = 0; block < 40; ++block) {
      c.ProcessReplacing(nullptr, outs, 32);
      for (int k = 0; k < 32; ++k)
        if (buf[0][k] != 0.0f || buf[1][k] != 0.0f) return block * 32 + k;
    }
    return -1;
  };
  const int first = onset(0);
  ASSERT_GE(first, 0);
  for (int delta : {1, 5, 31, 32, 33, 77, 100, 640}) EXPECT_EQ(onset(delta), first + delta) << "delta " << delta;
}

TEST_F(GfShellCore, SuspendSendsOneAllSoundOffAndSilences)
{
  CGFCore& c = core();
  c.SetSampleRate(31250.0f);
  c.SetBlockSize(32);
  c.Resume();
  c.MidiIn(0x90, 60, 120, 0);
  c.MidiIn(0x90, 67, 120, 0);
  std::vector<float> buf[4];
  float* outs[4];
  for (int ch = 0; ch < 4; ++ch) {
    buf[ch].assign(32, 0.0f);
    outs[ch] = buf[ch].data();
  }
  double energy = 0;
  for (int block = 0; block < 200; ++block) {
    c.ProcessReplacing(nullptr, outs, 32);
    for (float v : buf[0]) energy += double(v) * v;
  }
  EXPECT_GT(energy, 0.0);
  rec_.Take();

  c.Suspend();
  const std::vector<Note> notes = rec_.Take();
  ASSERT_EQ(notes.size(), 1u);
  EXPECT_EQ(notes[0].kind, Note::Midi);
  EXPECT_EQ(notes[0].a, 0xB0);
  EXPECT_EQ(notes[0].b, 120);
  EXPECT_EQ(notes[0].c, 0);
  EXPECT_EQ(c.m_iNotesHeld, 0);

  // The reset leaves no voice sounding (the effect section may keep a short tail).
  c.Resume();
  float last = 1.0f;
  for (int block = 0; block < 2000; ++block) {
    c.ProcessReplacing(nullptr, outs, 32);
    last = 0.0f;
    for (int ch = 0; ch < 4; ++ch)
      for (float v : buf[ch]) last = std::max(last, std::fabs(v));
  }
  EXPECT_LT(last, 1e-6f);
}

TEST_F(GfShellCore, PreviewSongNames)
{
  CGFCore& c = core();
  const char* names[] = {"Intro Loop", "Arpeggio", "Bass and Chord", "Octave", "Slow Chord"};
  for (int i = 0; i < 5; ++i) {
    char buffer[32] = {};
    c.GetPreviewSongName(i, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, names[i]);
  }
  for (int bad : {5, -1}) {
    char buffer[32] = "untouched";
    c.GetPreviewSongName(bad, buffer, sizeof buffer);
    EXPECT_STREQ(buffer, "untouched") << bad;
  }
  char small[4] = "abc";
  c.GetPreviewSongName(2, small, sizeof small);
  EXPECT_STREQ(small, "Bas");
}

// The editor starts, stops and changes songs on its own thread while the
// audio thread renders and follows the host tempo; run under the thread
// sanitizer this must report nothing and never deadlock.
TEST(GfShellThreads, SongStartAndStopWhileRendering)
{
  CGFCore core;
  ASSERT_TRUE(core.IsValid());
  Recorder rec;
  core.AddListener(&rec);
  core.SetSampleRate(31250.0f);
  core.SetBlockSize(32);
  core.Resume();

  std::atomic<bool> stop{false};
  std::atomic<long> blocks{0};
  std::thread audio([&] {
    float buf[4][32];
    float* outs[4] = {buf[0], buf[1], buf[2], buf[3]};
    while (!stop.load(std::memory_order_relaxed)) {
      core.SetSongTempo(blocks.load(std::memory_order_relaxed) % 2 ? 128.0f : 96.0f);
      core.ProcessReplacing(nullptr, outs, 32);
      blocks.fetch_add(1, std::memory_order_relaxed);
    }
  });

  int songsHeard = 0;
  for (int round = 0; round < 10; ++round) {
    core.SelectPreviewSong(round % 5);
    rec.Take();
    core.StartPreviewSong();
    EXPECT_TRUE(core.IsPreviewSongPlaying());
    // Every song plays a note within its first bar; give it up to 20 s of
    // song time, counted in rendered blocks rather than waited for.
    const long until = blocks.load() + 20000;
    while (!rec.SawNoteOn() && blocks.load() < until) std::this_thread::yield();
    if (rec.SawNoteOn()) ++songsHeard;
    if (round % 3 == 1) core.SetProgram(round, 0);  // a host program change meanwhile
    core.StopPreviewSong();
    EXPECT_FALSE(core.IsPreviewSongPlaying());
  }
  stop = true;
  audio.join();
  core.RemoveListener(&rec);
  EXPECT_EQ(songsHeard, 10);
  // Stopping sends All Sound Off on every channel, which empties the table.
  EXPECT_EQ(core.m_iNotesHeld, 0);
}

// A host thread loads bank chunks (checked and decoded outside the core
// lock, copied in under it) and sends timed notes while the audio thread
// renders; under the thread sanitizer nothing may be reported, and every
// note still sounds.
TEST(GfShellThreads, ChunkLoadsAndTimedNotesWhileRendering)
{
  CGFCore core;
  ASSERT_TRUE(core.IsValid());
  core.SetSampleRate(31250.0f);
  core.SetBlockSize(32);
  core.Resume();
  const Bytes chunk = ChunkOf(core);
  std::atomic<bool> stop{false};
  std::atomic<double> loudest{0.0};
  std::thread audio([&] {
    float buf[4][32];
    float* outs[4] = {buf[0], buf[1], buf[2], buf[3]};
    while (!stop.load(std::memory_order_relaxed)) {
      core.ProcessReplacing(nullptr, outs, 32);
      double peak = 0;
      for (auto& ch : buf)
        for (float v : ch) peak = std::max(peak, double(std::fabs(v)));
      if (peak > loudest.load(std::memory_order_relaxed)) loudest.store(peak, std::memory_order_relaxed);
    }
  });
  for (int round = 0; round < 20; ++round) {
    ASSERT_TRUE(core.SetBankChunk(chunk.data(), static_cast<int>(chunk.size())));
    for (int k = 0; k < 8; ++k) core.MidiIn(0x90, 48 + k, 100, 17 * k);
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    for (int k = 0; k < 8; ++k) core.MidiIn(0x80, 48 + k, 0, 5 * k);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  stop = true;
  audio.join();
  EXPECT_GT(loudest.load(), 1e-3);
  EXPECT_EQ(ChunkOf(core), chunk);
}

// A host reads the level, the program and the names on its own thread while
// the audio thread renders MIDI program changes and the host's automation
// sets the level: under the thread sanitizer nothing may be reported.
TEST(GfShellThreads, HostReadsWhileProgramsAndLevelChange)
{
  CGFCore core;
  ASSERT_TRUE(core.IsValid());
  core.SetSampleRate(31250.0f);
  core.SetBlockSize(32);
  core.Resume();
  std::atomic<bool> stop{false};
  std::thread audio([&] {
    float buf[4][32];
    float* outs[4] = {buf[0], buf[1], buf[2], buf[3]};
    for (int i = 0; !stop.load(std::memory_order_relaxed); ++i) {
      core.MidiIn(0xC0, i % 50, 0, 3);
      core.SetParameter(0, 0, static_cast<float>(i % 11) / 10.0f, 0);
      core.ProcessReplacing(nullptr, outs, 32);
      std::this_thread::sleep_for(std::chrono::microseconds(50));  // a block's time, about
    }
  });
  for (int round = 0; round < 500; ++round) {
    const float level = core.GetParameter(0, 0);
    EXPECT_TRUE(level >= 0.0f && level <= 1.0f) << level;
    const int program = core.GetProgram();
    EXPECT_TRUE(program >= 0 && program < 50) << program;
    char name[32];
    core.GetProgramName(name, sizeof name);
    EXPECT_LT(std::strlen(name), sizeof name);
    EXPECT_GE(core.GetBank(), 0);
  }
  stop = true;
  audio.join();
}

// ---------------------------------------------------------------------------
// Program and bank files.

class GfShellFiles : public GfShellCore {
 protected:
  void SetUp() override
  {
    GfShellCore::SetUp();
    ASSERT_FALSE(dir_.path().empty());
    bankPath_ = dir_.File("saved.fxb");
    programPath_ = dir_.File("saved.fxp");
    core().SetProgram(3, 0);
    core().SetProgramName("Saved Name");
    ASSERT_TRUE(core().SaveChunk(bankPath_.c_str(), false));
    ASSERT_TRUE(core().SaveChunk(programPath_.c_str(), true));
    bank_ = ReadFile(bankPath_);
    program_ = ReadFile(programPath_);
    rec_.Take();
  }

  // A second instance on the factory banks, to load into.
  std::unique_ptr<CGFCore> Fresh()
  {
    auto c = std::make_unique<CGFCore>();
    EXPECT_TRUE(c->IsValid());
    return c;
  }

  TempDir dir_;
  std::string bankPath_, programPath_;
  Bytes bank_, program_;
};

TEST_F(GfShellFiles, SavedFilesHaveTheirLayoutAndLoadBack)
{
  CGFCore& c = core();
  const Bytes chunk = ChunkOf(c);
  ASSERT_EQ(chunk.size(), static_cast<size_t>(c.GetBankChunkSize()));
  EXPECT_EQ(c.GetBankChunk(nullptr), c.GetBankChunkSize());  // no place for the pointer: the size only

  ASSERT_EQ(bank_.size(), kBankHeader + chunk.size());
  EXPECT_EQ(std::memcmp(bank_.data(), "CcnK", 4), 0);
  EXPECT_EQ(std::memcmp(bank_.data() + 8, "FBCh", 4), 0);
  EXPECT_EQ(BE32(bank_, 12), 1u);
  EXPECT_EQ(std::memcmp(bank_.data() + 16, "QZGF", 4), 0);
  EXPECT_EQ(BE32(bank_, 24), 50u);
  EXPECT_EQ(BE32(bank_, 156), chunk.size());
  EXPECT_TRUE(std::equal(chunk.begin(), chunk.end(), bank_.begin() + kBankHeader));

  ASSERT_EQ(program_.size(), kProgramHeader);
  EXPECT_EQ(std::memcmp(program_.data() + 8, "FPCh", 4), 0);
  EXPECT_EQ(std::memcmp(program_.data() + 16, "QZGF", 4), 0);
  EXPECT_EQ(BE32(program_, 24), 1u);
  char name[16] = {};
  c.GetProgramName(name, sizeof name);
  EXPECT_EQ(std::strncmp(reinterpret_cast<const char*>(program_.data() + 28), name, 16), 0);
  for (size_t i = 28 + std::strlen(name); i < 56; ++i) EXPECT_EQ(program_[i], 0) << i;
  EXPECT_EQ(BE32(program_, 56), 0u);

  auto other = Fresh();
  const Bytes before = ChunkOf(*other);
  ASSERT_NE(before, chunk);
  ASSERT_TRUE(other->LoadChunk(bankPath_.c_str(), false));
  EXPECT_EQ(ChunkOf(*other), chunk);
  EXPECT_EQ(other->GetProgram(), 3);
  char loaded[16] = {};
  other->GetProgramName(loaded, sizeof loaded);
  EXPECT_STREQ(loaded, name);
  // The rename lives in the performance edit buffer, which the chunk carries.
  char edited[16] = {};
  other->GetSynth()->getPerfNameWithEdits(other->GetBank(), 3, edited, 0);
  EXPECT_STREQ(edited, "Saved Name     ");

  // A program file carries only the name: loading it is accepted and changes nothing.
  ASSERT_TRUE(other->LoadChunk(programPath_.c_str(), true));
  EXPECT_EQ(ChunkOf(*other), chunk);
}

TEST_F(GfShellFiles, BadFilesAreRefusedAndChangeNothing)
{
  struct Case {
    const char* what;
    Bytes bytes;
    bool asProgram = false;
  };
  std::vector<Case> cases;
  cases.push_back({"program file loaded as a bank", program_});
  Bytes b = bank_;
  std::memcpy(b.data() + 16, "QZCR", 4);
  cases.push_back({"bank of another plug-in", b});
  cases.push_back({"bank cut inside its chunk", Bytes(bank_.begin(), bank_.begin() + kBankHeader + 1000)});
  cases.push_back({"bank cut one byte short", Bytes(bank_.begin(), bank_.end() - 1)});
  cases.push_back({"header only", Bytes(bank_.begin(), bank_.begin() + 100)});
  cases.push_back({"empty file", Bytes()});
  b = bank_;
  std::memcpy(b.data(), "CcnX", 4);
  cases.push_back({"not a VST file", b});
  b = bank_;
  b[kBankHeader] = 'X';  // chunk magic
  cases.push_back({"chunk without its magic", b});
  // Huge chunk size fields, followed by a little data: refused before any
  // buffer of that size exists.
  for (uint32_t size : {0xFFFFFFFFu, 0x7FFFFFF0u, 0x50000000u, 475985u}) {
    b.assign(bank_.begin(), bank_.begin() + kBankHeader + 4096);
    PutBE32(b, 156, size);
    cases.push_back({"huge chunk size", b});
  }
  b = program_;
  PutBE32(b, 56, 0xFFFFFFF0u);
  cases.push_back({"program with a huge chunk size", b, true});
  cases.push_back({"bank loaded as a program", bank_, true});

  auto other = Fresh();
  const std::string remembered = dir_.File("remembered.fxb");
  WriteFile(remembered, bank_);
  ASSERT_TRUE(other->LoadChunk(remembered.c_str(), false));
  other->SetProgram(12, 0);
  // The refusals below must leave this state alone.
  Recorder rec;
  other->AddListener(&rec);
  const Bytes state = ChunkOf(*other);
  rec.Take();

  for (const Case& k : cases) {
    const std::string path = dir_.File("bad.bin");
    WriteFile(path, k.bytes);
    EXPECT_FALSE(other->LoadChunk(path.c_str(), k.asProgram)) << k.what;
    CVruFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CVruFile::kReadBinary));
    EXPECT_FALSE(other->LoadChunk(&file, k.asProgram, true)) << k.what << " (check only)";
    file.Close();
    EXPECT_EQ(ChunkOf(*other), state) << k.what;
    EXPECT_EQ(DefaultName(*other, false), remembered) << k.what;
  }
  EXPECT_FALSE(other->LoadChunk(dir_.File("missing.fxb").c_str(), false));
  EXPECT_FALSE(other->LoadChunk(static_cast<const char*>(nullptr), false));

  // The host's chunk: what the synthesizer refuses is answered false and
  // nobody hears of a loaded bank.
  Bytes chunk = state;
  std::memcpy(chunk.data(), "GFAX", 4);
  EXPECT_FALSE(other->SetBankChunk(chunk.data(), static_cast<int>(chunk.size())));
  EXPECT_FALSE(other->SetBankChunk(state.data(), 1000));
  EXPECT_FALSE(other->SetBankChunk(nullptr, static_cast<int>(state.size())));
  EXPECT_EQ(ChunkOf(*other), state);
  EXPECT_TRUE(rec.Take().empty());
  other->RemoveListener(&rec);
}

TEST_F(GfShellFiles, CheckOnlyAcceptsAValidBankAndChangesNothing)
{
  auto other = Fresh();
  Recorder rec;
  other->AddListener(&rec);
  const Bytes before = ChunkOf(*other);
  CVruFile file;
  ASSERT_TRUE(file.Open(bankPath_.c_str(), CVruFile::kReadBinary));
  EXPECT_TRUE(other->LoadChunk(&file, false, true));
  file.Close();
  EXPECT_EQ(ChunkOf(*other), before);
  EXPECT_EQ(DefaultName(*other, false), "");
  EXPECT_TRUE(rec.Take().empty());
  other->RemoveListener(&rec);
}

TEST_F(GfShellFiles, AFailedSaveLeavesTheOldFileAlone)
{
  CGFCore& c = core();
  const std::string target = dir_.File("keep.fxb");
  WriteFile(target, bank_);
  c.SetProgramName("Changed Later");  // what a save would write differs from the file
  ASSERT_NE(ChunkOf(c), Bytes(bank_.begin() + kBankHeader, bank_.end()));
  const std::string rememberedBefore = DefaultName(c, false);

  // A folder that does not exist.
  EXPECT_FALSE(c.SaveChunk((dir_.path() + "/no-such-folder/x.fxb").c_str(), false));
  EXPECT_FALSE(c.SaveChunk(static_cast<const char*>(nullptr), false));
  EXPECT_FALSE(c.SaveChunk("", false));

  // The disk fills up in the middle of the write: the file size limit stops
  // the write after some bytes, which even root cannot get past.
  {
    struct rlimit old {};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    struct rlimit small = old;
    small.rlim_cur = 100000;
    void (*oldHandler)(int) = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool saved = c.SaveChunk(target.c_str(), false);
    setrlimit(RLIMIT_FSIZE, &old);
    signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(saved);
  }
  EXPECT_EQ(ReadFile(target), bank_);

  // A small disk that fills up half way, and one whose flush fails.
  for (savefail::Failure f : {savefail::Failure::kDiskFull, savefail::Failure::kFlush}) {
    savefail::FailingDisk disk(f, bank_.size() / 2);
    EXPECT_FALSE(c.SaveChunk(target.c_str(), false));
  }
  EXPECT_EQ(ReadFile(target), bank_);

  // A read-only folder (only meaningful where permissions apply to us).
  if (geteuid() != 0) {
    ASSERT_EQ(chmod(dir_.path().c_str(), 0500), 0);
    EXPECT_FALSE(c.SaveChunk(target.c_str(), false));
    chmod(dir_.path().c_str(), 0700);
    EXPECT_EQ(ReadFile(target), bank_);
  }

  // Nothing was left behind and nothing was remembered.
  std::vector<std::string> names = dir_.Entries();
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"keep.fxb", "saved.fxb", "saved.fxp"}));
  EXPECT_EQ(DefaultName(c, false), rememberedBefore);

  // A save that succeeds replaces the file.
  ASSERT_TRUE(c.SaveChunk(target.c_str(), false));
  const Bytes now = ReadFile(target);
  ASSERT_EQ(now.size(), bank_.size());
  EXPECT_NE(now, bank_);
  EXPECT_EQ(DefaultName(c, false), target);
}

// Paths longer than the remembered-name field: the save goes through a
// temporary beside the target, never beside some other file whose name
// happens to be a prefix of it, and no cut-short path is remembered.
TEST_F(GfShellFiles, LongPathsNeverNameAnotherFile)
{
  CGFCore& c = core();
  std::string folder = dir_.path();
  while (folder.size() < 900) {
    folder += "/" + std::string(200, 'd');
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
  }
  const std::string target = folder + "/" + std::string(1100 - folder.size() - 5, 'b') + ".fxb";
  ASSERT_EQ(target.size(), 1100u);
  // Every prefix of the target and its temporary that a fixed-size buffer
  // could cut it to, as a file of its own in the same folder.
  std::vector<std::string> victims;
  for (size_t cut = folder.size() + 2; cut < target.size(); ++cut) victims.push_back(target.substr(0, cut));
  const Bytes precious = {'k', 'e', 'e', 'p'};
  for (const std::string& v : victims) WriteFile(v, precious);

  ASSERT_TRUE(c.SaveChunk(target.c_str(), false));
  EXPECT_EQ(ReadFile(target), ReadFile(bankPath_));
  for (const std::string& v : victims) ASSERT_EQ(ReadFile(v), precious) << v.size();
  EXPECT_EQ(DefaultName(c, false), "");

  auto other = Fresh();
  ASSERT_TRUE(other->LoadChunk(bankPath_.c_str(), false));
  ASSERT_TRUE(other->LoadChunk(target.c_str(), false));
  EXPECT_EQ(DefaultName(*other, false), "");  // not bankPath_, and not a cut-short target
}

TEST_F(GfShellFiles, DefaultFileNames)
{
  auto other = Fresh();
  EXPECT_EQ(DefaultName(*other, false), "");
  ASSERT_TRUE(other->LoadChunk(bankPath_.c_str(), false));
  EXPECT_EQ(DefaultName(*other, false), bankPath_);
  ASSERT_TRUE(other->LoadChunk(programPath_.c_str(), true));
  EXPECT_EQ(DefaultName(*other, false), bankPath_);
  EXPECT_EQ(DefaultName(*other, false, 8), bankPath_.substr(0, 7));

  char program[16] = {};
  other->GetProgramName(program, sizeof program);
  EXPECT_EQ(DefaultName(*other, true), std::string("GLIDEFORMER_") + program);
  EXPECT_EQ(DefaultName(*other, true, 15), std::string("GLIDEFORMER_") + std::string(program).substr(0, 2));
  EXPECT_EQ(DefaultName(*other, true, 5), "GLID");

  // Saving remembers the bank path too, never a program path.
  const std::string again = dir_.File("again.fxb");
  ASSERT_TRUE(other->SaveChunk(again.c_str(), false));
  ASSERT_TRUE(other->SaveChunk(dir_.File("again.fxp").c_str(), true));
  EXPECT_EQ(DefaultName(*other, false), again);
}

// ---------------------------------------------------------------------------
// SysEx files.

namespace {

// F0, ids, function, header bytes, data as nibble pairs (low first), checksum, F7.
Bytes Dump(uint8_t function, std::initializer_list<uint8_t> header, const void* data, size_t n)
{
  Bytes m = {0xF0, kGFSysExManufacturer, 0x30, kGFSysExModel, function};
  for (uint8_t h : header) m.push_back(h);
  const size_t start = m.size();
  const uint8_t* p = static_cast<const uint8_t*>(data);
  for (size_t i = 0; i < n; ++i) {
    m.push_back(p[i] & 0x0F);
    m.push_back(p[i] >> 4);
  }
  unsigned sum = 0;
  for (size_t i = start; i < m.size(); ++i) sum += m[i];
  m.push_back(static_cast<uint8_t>(sum & 127));
  m.push_back(0xF7);
  return m;
}

}  // namespace

TEST_F(GfShellCore, ImportSyxOfASinglePerformance)
{
  CGFCore& c = core();
  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  const GFPerformance* rom = c.GetSynth()->GetStoredPerformance(4, 0);
  ASSERT_NE(rom, nullptr);
  GFPerformance perf = *rom;
  std::memset(perf.name, 0, sizeof perf.name);
  std::memcpy(perf.name, "Imported Perf", 13);
  ASSERT_NE(std::memcmp(c.GetSynth()->GetStoredPerformance(1, 10), &perf, sizeof perf), 0);
  const Bytes dump = Dump(0x49, {1, 10}, &perf, sizeof perf);
  ASSERT_EQ(dump.size(), GFSysExKindTable(kGFSysExSinglePerf)->size);

  const std::string path = dir.File("perf.syx");
  WriteFile(path, dump);
  const Bytes before = ChunkOf(c);

  // Refusals first: none of them may change a byte.
  struct Refused {
    const char* what;
    Bytes bytes;
    int kind;
  };
  Bytes badSum = dump;
  badSum[100] ^= 1;
  const Refused refused[] = {
      {"all-performance kind asked of a single performance", dump, kGFSysExAllPerfs},
      {"single-patch kind asked", dump, kGFSysExSinglePatch},
      {"cut one byte short", Bytes(dump.begin(), dump.end() - 1), -1},
      {"cut in the middle", Bytes(dump.begin(), dump.begin() + 200), -1},
      {"shorter than the identifying bytes", Bytes(dump.begin(), dump.begin() + 4), -1},
      {"empty", Bytes(), -1},
      {"wrong checksum", badSum, -1},
  };
  for (const Refused& r : refused) {
    const std::string bad = dir.File("bad.syx");
    WriteFile(bad, r.bytes);
    EXPECT_FALSE(c.ImportSyx(bad.c_str(), r.kind)) << r.what;
    EXPECT_EQ(ChunkOf(c), before) << r.what;
  }
  EXPECT_FALSE(c.ImportSyx(dir.File("missing.syx").c_str(), -1));

  // checkOnly classifies without importing.
  {
    CVruFile file;
    ASSERT_TRUE(file.Open(path.c_str(), CVruFile::kReadBinary));
    EXPECT_TRUE(c.ImportSyx(&file, kGFSysExSinglePerf, -1, -1, true));
    file.Close();
    EXPECT_EQ(ChunkOf(c), before);
  }

  ASSERT_TRUE(c.ImportSyx(path.c_str(), -1));
  EXPECT_EQ(std::memcmp(c.GetSynth()->GetStoredPerformance(1, 10), &perf, sizeof perf), 0);
  const GFSysExReport report = c.GetLastSysExReport();
  EXPECT_EQ(report.kind, kGFSysExSinglePerf);
  EXPECT_EQ(report.messages, 1);
  EXPECT_EQ(report.taken, 1);
  EXPECT_EQ(report.skipped, 0);
  char name[16] = {};
  c.GetProgramNameInBank(1, 10, name, sizeof name);
  EXPECT_EQ(std::strncmp(name, "Imported Perf", 13), 0);

  // With the matching kind asked for, and a destination from the arguments.
  std::memcpy(perf.name, "Second Import", 13);
  WriteFile(path, Dump(0x49, {2, 49}, &perf, sizeof perf));
  ASSERT_TRUE(c.ImportSyx(path.c_str(), kGFSysExSinglePerf));
  EXPECT_EQ(std::memcmp(c.GetSynth()->GetStoredPerformance(2, 49), &perf, sizeof perf), 0);
  // A dump aimed at a ROM bank is refused.
  WriteFile(path, Dump(0x49, {5, 0}, &perf, sizeof perf));
  const Bytes beforeRom = ChunkOf(c);
  EXPECT_FALSE(c.ImportSyx(path.c_str(), -1));
  EXPECT_EQ(ChunkOf(c), beforeRom);
}

// ---------------------------------------------------------------------------
// The VST object: the loaded bank's Output 3/4 setting reaches the converter.

TEST(GfShellVst, OutputPairFollowsTheLoadedBank)
{
  auto* core = new CGFCore();
  ASSERT_TRUE(core->IsValid());
  TestHost host;  // with no transport to give
  auto* vst = new CGFVst(host.Callback(), core);
  ASSERT_TRUE(vst->IsValid());
  core->SetVst(vst);
  vst->setSampleRate(48000.0f);
  vst->setBlockSize(256);
  vst->resume();

  TempDir dir;
  ASSERT_FALSE(dir.path().empty());
  Bytes chunk = ChunkOf(*core);
  ASSERT_GT(chunk.size(), kOutput34Offset);

  std::vector<float> buf[4];
  float* outs[4];
  for (int ch = 0; ch < 4; ++ch) {
    buf[ch].assign(256, 0.0f);
    outs[ch] = buf[ch].data();
  }
  auto block = [&] {
    for (int ch = 0; ch < 4; ++ch) std::fill(buf[ch].begin(), buf[ch].end(), 7.0f);
    vst->processReplacing(nullptr, outs, 256);
  };

  // The setting the core read before the VST object existed holds from the first block.
  block();
  EXPECT_EQ(vst->GetResampler()->GetChannelCount(), core->GetOutput34() ? 4 : 2);

  for (int on : {1, 0, 1}) {
    chunk[kOutput34Offset] = static_cast<uint8_t>(on);
    Bytes file(kBankHeader, 0);
    std::memcpy(file.data(), "CcnK", 4);
    std::memcpy(file.data() + 8, "FBCh", 4);
    std::memcpy(file.data() + 16, "QZGF", 4);
    PutBE32(file, 156, static_cast<uint32_t>(chunk.size()));
    file.insert(file.end(), chunk.begin(), chunk.end());
    const std::string path = dir.File("out34.fxb");
    WriteFile(path, file);
    ASSERT_TRUE(core->LoadChunk(path.c_str(), false)) << on;
    EXPECT_EQ(core->GetOutput34(), on != 0);
    block();  // the change is applied at the start of the next block
    EXPECT_EQ(vst->GetResampler()->GetChannelCount(), on ? 4 : 2) << on;
    if (!on) {
      for (int ch = 2; ch < 4; ++ch)
        for (float v : buf[ch]) ASSERT_EQ(v, 0.0f) << "output " << ch;
    }
  }

  // The host's chunk takes the same road.
  chunk[kOutput34Offset] = 0;
  EXPECT_EQ(vst->setChunk(chunk.data(), static_cast<VstInt32>(chunk.size()), false), 1);
  block();
  EXPECT_EQ(vst->GetResampler()->GetChannelCount(), 2);
  EXPECT_GE(host.Count(audioMasterGetTime), 4);

  vst->suspend();
  delete vst;  // takes the core with it
}

// The host's tempo reaches the synthesizer and the demo-song player at the
// start of every block, held to 20..400 BPM; a tempo the host does not
// vouch for, or that is not a number, leaves both as they were.
TEST(GfShellVst, HostTempoIsClampedAndReachesTheSynthesizerAndTheSongPlayer)
{
  auto* core = new CGFCore();
  ASSERT_TRUE(core->IsValid());
  TestHost host;  // its transport runs at the tempo of each case
  host.time = VstTimeInfo{};
  auto* vst = new CGFVst(host.Callback(), core);
  core->SetVst(vst);
  vst->setSampleRate(44100.0f);
  vst->setBlockSize(64);
  vst->resume();
  std::vector<float> buf[4];
  float* outs[4];
  for (int ch = 0; ch < 4; ++ch) {
    buf[ch].assign(64, 0.0f);
    outs[ch] = buf[ch].data();
  }
  const struct {
    double tempo;
    VstInt32 flags;
    float expected;
  } cases[] = {
      {120.0, kVstTempoValid, 120.0f},  {10.0, kVstTempoValid, 20.0f},   {500.0, kVstTempoValid, 400.0f},
      {20.0, kVstTempoValid, 20.0f},    {400.0, kVstTempoValid, 400.0f}, {104.5, kVstTempoValid, 104.5f},
      {-3.0, kVstTempoValid, 20.0f},    {133.0, 0, 20.0f},               {NAN, kVstTempoValid, 20.0f},
      {87.25, kVstTempoValid | kVstTransportPlaying, 87.25f},
  };
  for (const auto& c : cases) {
    host.time->tempo = c.tempo;
    host.time->flags = c.flags;
    vst->processReplacing(nullptr, outs, 64);
    EXPECT_FLOAT_EQ(core->GetSynth()->GetTempo(), c.expected) << "host tempo " << c.tempo;
    EXPECT_FLOAT_EQ(core->GetSongTempo(), c.expected) << "host tempo " << c.tempo;
  }
  vst->suspend();
  delete vst;
}
