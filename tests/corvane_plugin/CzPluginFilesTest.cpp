// Chunks, program and bank files and controller-map files.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "framework/VruFile.h"
#include "paramvalues/ParamValues.h"
#include "platform/message_box.h"
#include "tests/corvane_plugin/CzPluginFixture.h"
#include "tests/support/TestSaveFailures.h"

using cztest::Host;
using cztest::Instance;
using cztest::TempDir;

namespace {

uint32_t BE32(const std::vector<uint8_t>& b, size_t at)
{
  return (uint32_t{b[at]} << 24) | (uint32_t{b[at + 1]} << 16) | (uint32_t{b[at + 2]} << 8) | b[at + 3];
}

void PutBE32(std::vector<uint8_t>& b, size_t at, uint32_t v)
{
  for (int i = 0; i < 4; ++i) b[at + static_cast<size_t>(i)] = static_cast<uint8_t>(v >> (24 - 8 * i));
}

bool Save(Instance& in, const std::string& path, bool program)
{
  CVruFile file;
  if (!file.Open(path.c_str(), CVruFile::kWrite | CVruFile::kBinary)) return false;
  return in.vst->SaveChunk(file, program) && file.Commit();
}

bool Load(Instance& in, const std::string& path, bool program, bool testOnly = false)
{
  CVruFile file;
  if (!file.Open(path.c_str(), CVruFile::kRead | CVruFile::kBinary)) return false;
  return in.vst->LoadChunk(file, program, testOnly);
}

// An edited instance: a renamed, changed program 4 and an edit buffer.
void Edit(Instance& in)
{
  char name[32] = "Brass: Wide?";
  in.Dispatch(effSetProgram, 0, 4);
  in.Set(7, 0.3f);
  in.Set(28, 1.0f);
  in.Dispatch(effSetProgramName, 0, 0, name);
  in.Dispatch(effCopyProgram, 4);
  in.Set(8, 0.6f);
  in.Locked([&] { in.vst->SetGlobalParam(0, 0.25f); });
  in.Locked([&] { in.vst->AssignControllerToParam(8, 30); });
}

}  // namespace

TEST(CzPluginFiles, BankChunkRoundTripsByteForByte)
{
  Instance a;
  Edit(a);
  const std::vector<uint8_t> bank = cztest::GetChunk(a, false);
  ASSERT_EQ(bank.size(), 268304u);
  EXPECT_EQ(std::memcmp(bank.data(), "bolg", 4), 0);
  // Unused slots 32..127 are zero bytes.
  for (size_t i = 2048 + 32 * 2048; i < 2048 + 128 * 2048; ++i) ASSERT_EQ(bank[i], 0) << i;

  Instance b;
  b.editor->chunksLoaded = 0;
  ASSERT_EQ(cztest::SetChunk(b, bank, false), 1);
  EXPECT_EQ(b.editor->chunksLoaded, 1);
  EXPECT_EQ(cztest::GetChunk(b, false), bank);
  EXPECT_EQ(b.vst->getProgram(), 4);
  EXPECT_TRUE(b.vst->IsModified());
  EXPECT_FLOAT_EQ(b.Get(8), 0.6f);
  EXPECT_EQ(b.vst->GetControllerOfParam(8), 30);
  char name[64] = {};
  b.Dispatch(effGetProgramNameIndexed, 4, 0, name);
  EXPECT_STREQ(name, "Brass: Wide?");
}

TEST(CzPluginFiles, GarbageAndCutOffBanksAreRefusedAndChangeNothing)
{
  Instance a;
  Edit(a);
  const std::vector<uint8_t> good = cztest::GetChunk(a, false);
  Instance b;
  ASSERT_EQ(cztest::SetChunk(b, good, false), 1);
  const std::vector<uint8_t> before = cztest::GetChunk(b, false);
  const int chunks = b.editor->chunksLoaded;

  std::vector<std::vector<uint8_t>> bad;
  bad.emplace_back(good.size(), 0x5A);                     // garbage
  bad.emplace_back(1000, 0);                               // a thousand zero bytes
  bad.emplace_back(good.begin(), good.begin() + 100000);   // cut off inside the programs
  bad.emplace_back(good.begin(), good.begin() + 267000);   // cut off inside the saved edit buffer
  bad.emplace_back();                                      // nothing
  for (const auto& chunk : bad) {
    EXPECT_EQ(cztest::SetChunk(b, chunk, false), 0) << chunk.size();
    EXPECT_EQ(cztest::GetChunk(b, false), before) << chunk.size();
  }
  EXPECT_EQ(b.editor->chunksLoaded, chunks);
  // A longer chunk is taken and its excess ignored.
  std::vector<uint8_t> longer = good;
  longer.resize(good.size() + 5000, 0xEE);
  EXPECT_EQ(cztest::SetChunk(b, longer, false), 1);
}

TEST(CzPluginFiles, OldBanksAndOddEditOrigins)
{
  Instance a;
  Edit(a);
  std::vector<uint8_t> bank = cztest::GetChunk(a, false);

  // A bank from before the trailer: the global record and the 128 slots.
  std::vector<uint8_t> old(bank.begin(), bank.begin() + 264192);
  const uint32_t version = 591000;
  std::memcpy(old.data() + 8, &version, 4);
  Instance b;
  ASSERT_EQ(cztest::SetChunk(b, old, false), 1);
  EXPECT_EQ(b.vst->getProgram(), 0);
  EXPECT_FALSE(b.vst->IsModified());
  CzProgramRecord zero = b.vst->GetStoredProgram(0);
  EXPECT_EQ(std::memcmp(&zero, &b.vst->GetEditBuffer(), sizeof zero), 0);

  // An edit origin outside the programs names program 0.
  for (int32_t origin : {77, -5, 1 << 30}) {
    std::vector<uint8_t> odd = bank;
    std::memcpy(odd.data() + 264192, &origin, 4);
    Instance c;
    ASSERT_EQ(cztest::SetChunk(c, odd, false), 1) << origin;
    EXPECT_EQ(c.vst->getProgram(), 0) << origin;
  }
}

TEST(CzPluginFiles, ProgramChunks)
{
  Instance a;
  a.Set(7, 0.2f);
  a.Set(3, 1.0f);
  const std::vector<uint8_t> program = cztest::GetChunk(a, true);
  ASSERT_EQ(program.size(), 2048u);
  EXPECT_EQ(std::memcmp(program.data(), "prog", 4), 0);

  Instance b;
  const std::vector<uint8_t> bankBefore = cztest::GetChunk(b, false);
  ASSERT_EQ(cztest::SetChunk(b, program, true), 1);
  EXPECT_EQ(cztest::GetChunk(b, true), program);
  EXPECT_FLOAT_EQ(b.Get(7), 0.2f);
  EXPECT_TRUE(b.vst->IsModified());
  // Only the edit buffer changed: no stored program.
  const std::vector<uint8_t> bankAfter = cztest::GetChunk(b, false);
  EXPECT_EQ(std::memcmp(bankAfter.data(), bankBefore.data(), 264192), 0);

  // Garbage is refused and leaves the edit buffer as it was.
  const std::vector<uint8_t> garbage(2048, 0xA5);
  EXPECT_EQ(cztest::SetChunk(b, garbage, true), 0);
  EXPECT_EQ(cztest::SetChunk(b, std::vector<uint8_t>(program.begin(), program.begin() + 100), true), 0);
  EXPECT_EQ(cztest::GetChunk(b, true), program);
  // A program cut after its parameters still loads (the chord memory is empty).
  EXPECT_EQ(cztest::SetChunk(b, std::vector<uint8_t>(program.begin(), program.begin() + 400), true), 1);
}

TEST(CzPluginFiles, UnderTheRackARestoredChunkIsNotModified)
{
  Host().product = "Quorumrack";
  Instance a;
  Host().product = "Nimbra Test Host";
  const std::vector<uint8_t> program = cztest::GetChunk(a, true);
  ASSERT_EQ(cztest::SetChunk(a, program, true), 1);
  EXPECT_FALSE(a.vst->IsModified());
}

TEST(CzPluginFiles, BankAndProgramFiles)
{
  TempDir dir;
  Instance a;
  Edit(a);
  ASSERT_TRUE(Save(a, dir.File("a.fxb"), false));
  ASSERT_TRUE(Save(a, dir.File("a.fxp"), true));
  const std::vector<uint8_t> fxb = cztest::ReadFile(dir.File("a.fxb"));
  const std::vector<uint8_t> fxp = cztest::ReadFile(dir.File("a.fxp"));
  ASSERT_EQ(fxb.size(), 268464u);
  ASSERT_EQ(fxp.size(), 2108u);
  EXPECT_EQ(BE32(fxb, 0), VstFourCC("CcnK"));
  EXPECT_EQ(BE32(fxb, 4), 0u);
  EXPECT_EQ(BE32(fxb, 8), VstFourCC("FBCh"));
  EXPECT_EQ(BE32(fxb, 12), 1u);
  EXPECT_EQ(BE32(fxb, 16), VstFourCC("QZCR"));
  EXPECT_EQ(BE32(fxb, 20), 1u);
  EXPECT_EQ(BE32(fxb, 24), 32u);
  for (size_t i = 28; i < 156; ++i) EXPECT_EQ(fxb[i], 0) << i;
  EXPECT_EQ(BE32(fxb, 156), 268304u);
  EXPECT_EQ(std::vector<uint8_t>(fxb.begin() + 160, fxb.end()), cztest::GetChunk(a, false));
  EXPECT_EQ(BE32(fxp, 8), VstFourCC("FPCh"));
  EXPECT_EQ(BE32(fxp, 24), 96u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(fxp.data() + 28)), "Brass: Wide?");
  EXPECT_EQ(BE32(fxp, 56), 2048u);

  // Loading restores the state into another instance.
  Instance b;
  ASSERT_TRUE(Load(b, dir.File("a.fxb"), false));
  EXPECT_EQ(cztest::GetChunk(b, false), cztest::GetChunk(a, false));
  Instance c;
  ASSERT_TRUE(Load(c, dir.File("a.fxp"), true));
  EXPECT_FLOAT_EQ(c.Get(8), 0.6f);

  // The path forms remember the bank and propose it for saving again.
  ASSERT_TRUE(c.vst->LoadChunk(dir.File("a.fxb").c_str(), false));
  char proposed[1024] = {};
  c.vst->GetDefaultFileName(proposed, sizeof proposed, false);
  EXPECT_EQ(std::string(proposed), dir.File("a.fxb"));
  ASSERT_TRUE(c.vst->SaveChunk(dir.File("c.fxb").c_str(), false));
  c.vst->GetDefaultFileName(proposed, sizeof proposed, false);
  EXPECT_EQ(std::string(proposed), dir.File("c.fxb"));
  EXPECT_FALSE(c.vst->LoadChunk(dir.File("missing.fxb").c_str(), false));
  EXPECT_FALSE(c.vst->LoadChunk(dir.path().c_str(), false));  // a folder is no file

  // The program's proposed name holds no character a file name cannot.
  a.vst->GetDefaultFileName(proposed, sizeof proposed, true);
  EXPECT_STREQ(proposed, "Corvane_Brass_ Wide_");
}

// The path form saves whole or not at all: a file-size limit or a disk that
// fills up leaves the bank that was there, and no path is remembered.
TEST(CzPluginFiles, AFailedSaveKeepsTheOldFileAndRemembersNothing)
{
  TempDir dir;
  Instance a;
  const std::string path = dir.File("keep.fxb");
  ASSERT_TRUE(Save(a, path, false));
  const std::vector<uint8_t> old = cztest::ReadFile(path);
  Edit(a);
  char proposed[1024] = {};
  const savefail::ChildResult child = savefail::RunWithFileSizeLimit(100 * 1024, [&] {
    const bool saved = a.vst->SaveChunk(path.c_str(), false);
    a.vst->GetDefaultFileName(proposed, sizeof proposed, false);
    return std::string(saved ? "saved " : "refused ") + proposed;
  });
  ASSERT_TRUE(child.exited);
  EXPECT_EQ(child.text, "refused ");
  EXPECT_EQ(cztest::ReadFile(path), old);
  for (savefail::Failure f : {savefail::Failure::kDiskFull, savefail::Failure::kRename}) {
    savefail::FailingDisk disk(f, 4096);
    EXPECT_FALSE(a.vst->SaveChunk(path.c_str(), false));
    EXPECT_FALSE(a.vst->SaveChunk(dir.File("p.fxp").c_str(), true));
  }
  EXPECT_EQ(cztest::ReadFile(path), old);
  a.vst->GetDefaultFileName(proposed, sizeof proposed, false);
  EXPECT_STREQ(proposed, "");
  EXPECT_EQ(savefail::FolderNames(dir.path()), std::vector<std::string>{"keep.fxb"});
  ASSERT_TRUE(a.vst->SaveChunk(path.c_str(), false));
  EXPECT_NE(cztest::ReadFile(path), old);
}

TEST(CzPluginFiles, FilesThatAreRefused)
{
  TempDir dir;
  Instance a;
  ASSERT_TRUE(Save(a, dir.File("a.fxp"), true));
  ASSERT_TRUE(Save(a, dir.File("a.fxb"), false));
  const std::vector<uint8_t> fxp = cztest::ReadFile(dir.File("a.fxp"));
  const std::vector<uint8_t> fxb = cztest::ReadFile(dir.File("a.fxb"));
  Instance b;
  const std::vector<uint8_t> before = cztest::GetChunk(b, false);

  struct Case { const char* what; std::vector<uint8_t> bytes; bool program; bool loads; };
  std::vector<Case> cases;
  {
    std::vector<uint8_t> f = fxp;
    PutBE32(f, 16, VstFourCC("crv "));
    cases.push_back({"the older fx id", f, true, true});
    PutBE32(f, 16, VstFourCC("QZGF"));
    cases.push_back({"another product's id", f, true, false});
  }
  cases.push_back({"a bank read as a program", fxb, true, false});
  cases.push_back({"a program read as a bank", fxp, false, false});
  {
    std::vector<uint8_t> f = fxp;
    std::memcpy(f.data(), "RIFF", 4);
    cases.push_back({"no VST file", f, true, false});
    f = fxp;
    PutBE32(f, 56, 4096);
    cases.push_back({"a chunk larger than the file", f, true, false});
    PutBE32(f, 56, 0xFFFFFFF0u);
    cases.push_back({"a chunk of four gigabytes", f, true, false});
    cases.push_back({"a header alone", std::vector<uint8_t>(fxp.begin(), fxp.begin() + 40), true, false});
    f = fxp;
    std::memset(f.data() + 60, 0x33, 2048);
    cases.push_back({"a well-framed chunk the plug-in refuses", f, true, true});
  }
  for (const Case& c : cases) {
    cztest::WriteFile(dir.File("x"), c.bytes);
    // A test load looks at the framing only.
    EXPECT_EQ(Load(b, dir.File("x"), c.program, true), c.loads) << c.what << " (test only)";
    EXPECT_EQ(cztest::GetChunk(b, false), before) << c.what << ": a test load changes nothing";
    if (c.what == std::string("a well-framed chunk the plug-in refuses")) {
      EXPECT_FALSE(Load(b, dir.File("x"), c.program)) << c.what;
      EXPECT_EQ(cztest::GetChunk(b, false), before) << c.what;
    }
  }

  // From memory: the same checks against the image's own length.
  EXPECT_TRUE(b.vst->LoadChunkFromMemory(fxp.data(), fxp.size(), true, true));
  PlatClearMessageBoxLog();
  EXPECT_FALSE(b.vst->LoadChunkFromMemory(fxp.data(), fxp.size() - 1, true, true));
  ASSERT_EQ(PlatMessageBoxLog().size(), 1u);
  EXPECT_EQ(PlatMessageBoxLog()[0].caption, "Test");
  EXPECT_EQ(PlatMessageBoxLog()[0].text,
            "CZ4417Vst::LoadChunkFromMemory() - The data you specified is invalid. (No VST file)");
  EXPECT_FALSE(b.vst->LoadChunkFromMemory(fxp.data(), 10, true, true));
  EXPECT_FALSE(b.vst->LoadChunkFromResource(1, false, true));
}

TEST(CzPluginFiles, ControllerMapFiles)
{
  TempDir dir;
  Instance a;
  a.Locked([&] { a.vst->AssignControllerToParam(8, 30); });
  {
    CVruFile file;
    ASSERT_TRUE(file.Open(dir.File("a.cmap").c_str(), CVruFile::kWrite | CVruFile::kBinary));
    ASSERT_TRUE(a.vst->SaveCCMapToFile(file));
    ASSERT_TRUE(file.Commit());
  }
  std::vector<uint8_t> map = cztest::ReadFile(dir.File("a.cmap"));
  ASSERT_EQ(map.size(), 160u);
  EXPECT_EQ(BE32(map, 0), VstFourCC("cmap"));
  EXPECT_EQ(BE32(map, 4), 152u);
  EXPECT_EQ(BE32(map, 8), 16777218u);
  EXPECT_EQ(BE32(map, 12), 0u);
  EXPECT_EQ(BE32(map, 16), VstFourCC("QZCR"));
  EXPECT_EQ(BE32(map, 20), 16777218u);
  EXPECT_EQ(map[32 + 30], 8);
  EXPECT_EQ(map[32 + 71], 255);  // taken from VCF RESONANCE
  EXPECT_EQ(map[32 + 74], 7);
  for (size_t i = 128; i < 160; ++i) EXPECT_EQ(map[i], 0) << i;

  auto load = [&](Instance& in, const std::vector<uint8_t>& bytes, bool testOnly) {
    cztest::WriteFile(dir.File("x.cmap"), bytes);
    CVruFile file;
    if (!file.Open(dir.File("x.cmap").c_str(), CVruFile::kRead | CVruFile::kBinary)) return false;
    return in.vst->LoadCCMapFromFile(file, testOnly);
  };
  Instance b;
  EXPECT_TRUE(load(b, map, true));
  EXPECT_EQ(b.vst->GetParamOfController(30), 255);  // a test load changes nothing
  b.editor->assigns.clear();
  EXPECT_TRUE(load(b, map, false));
  EXPECT_EQ(b.vst->GetParamOfController(30), 8);
  EXPECT_EQ(b.vst->GetParamOfController(71), 255);
  EXPECT_EQ(b.editor->assigns.size(), 96u);

  std::vector<uint8_t> older = map;
  PutBE32(older, 16, VstFourCC("crv "));
  EXPECT_TRUE(load(b, older, true));
  std::vector<uint8_t> badSize = map;
  PutBE32(badSize, 4, 160);
  EXPECT_FALSE(load(b, badSize, false));
  std::vector<uint8_t> badId = map;
  PutBE32(badId, 0, VstFourCC("cmaq"));
  EXPECT_FALSE(load(b, badId, false));
  std::vector<uint8_t> badFx = map;
  PutBE32(badFx, 16, VstFourCC("QZGF"));
  EXPECT_FALSE(load(b, badFx, false));
  EXPECT_FALSE(load(b, std::vector<uint8_t>(map.begin(), map.begin() + 100), false));
  // The map read in place is not changed by the reader.
  std::vector<uint8_t> image = map;
  b.Locked([&] { EXPECT_TRUE(b.vst->LoadCCMapFromMemory(image.data(), false)); });
  EXPECT_EQ(image, map);
}
