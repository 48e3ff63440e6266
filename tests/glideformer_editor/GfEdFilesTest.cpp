// The editor's file operations with scripted dialogs: titles, filters and
// proposed names, which files the dialogs list, where a SysEx import goes,
// and what the user is told when the core refuses a file.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "GfEdFixture.h"
#include "glideformer/core/GFSysEx.h"
#include "tests/support/TestFileKinds.h"
#include "tests/support/TestSaveFailures.h"

namespace {

using edtest::ChooseFile;
using edtest::Listed;
using edtest::ListThenCancel;

class GfEdFiles : public GfEdFixture {
 protected:
  std::string Path(const std::string& name) { return dir_.File(name); }
  void WriteBytes(const std::string& name, const std::vector<uint8_t>& bytes)
  {
    std::ofstream(Path(name), std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                      static_cast<std::streamsize>(bytes.size()));
  }
  // A dump of the kind with the identifying bytes right and empty data.
  void WriteDump(const std::string& name, int kind)
  {
    const GFSysExKindInfo* info = GFSysExKindTable(kind);
    ASSERT_NE(info, nullptr);
    std::vector<uint8_t> m(info->size, 0);
    m[0] = 0xF0;
    m[1] = kGFSysExManufacturer;
    m[2] = 0x30;
    m[3] = kGFSysExModel;
    m[4] = info->function;
    m.back() = 0xF7;
    WriteBytes(name, m);
  }
  std::vector<uint8_t> Chunk()
  {
    void* data = nullptr;
    const int size = core_->GetBankChunk(&data);
    return std::vector<uint8_t>(static_cast<uint8_t*>(data), static_cast<uint8_t*>(data) + size);
  }
  // The bank as the host would store it, and whether anything was imported.
  std::string State()
  {
    const std::vector<uint8_t> chunk = Chunk();
    return std::string(chunk.begin(), chunk.end()) + (Imports().empty() ? "" : "imported");
  }
  std::vector<GfEdTestCore::Import> Imports()
  {
    std::vector<GfEdTestCore::Import> out;
    for (const auto& i : core_->imports)
      if (!i.checkOnly) out.push_back(i);
    core_->imports.clear();
    return out;
  }
  const savefail::Folder dir_{"gfed-files"};
};

}  // namespace

TEST_F(GfEdFiles, EachDialogHasItsTitleFiltersAndProposedName)
{
  struct Case {
    void (CGFEditorBase::*open)();
    bool save;
    const char* title;
    std::vector<std::pair<std::string, std::string>> filters;
    std::string name;  // prefix
  };
  const Case cases[] = {
      {&CGFEditorBase::OpenLoadBankDialog, false, "Load a GLIDEFORMER bank file.",
       {{"GLIDEFORMER Bank (*.fxb)", "*.*"}}, ""},
      {&CGFEditorBase::OpenLoadProgramDialog, false, "Load a GLIDEFORMER program file.",
       {{"VST Program Files (*.fxp)", "*.fxp"}, {"All Files (*.*)", "*.*"}}, ""},
      {&CGFEditorBase::OpenSaveBankDialog, true, "Save a GLIDEFORMER bank file.",
       {{"GLIDEFORMER Bank (*.fxb)", "*.fxb"}}, "Untitled Bank"},
      {&CGFEditorBase::OpenSaveProgramDialog, true, "Save a GLIDEFORMER program file.",
       {{"VST Program Files (*.fxp)", "*.fxp"}}, "GLIDEFORMER_"},
      {&CGFEditorBase::OpenImportSyxDialog, false, "Import a GLIDEFORMER SysEx(*.syx) file.",
       {{"All Data", "*.*"},
        {"All Performances", "*.*"},
        {"Single Performance", "*.*"},
        {"All Patches", "*.*"},
        {"Single Patch", "*.*"},
        {"Wave Sequences", "*.*"},
        {"Micro Tune Scale", "*.*"}},
       ""},
  };
  const std::vector<uint8_t> before = Chunk();
  for (const Case& c : cases) {
    PlatHeadlessReset();
    PlatHeadlessPushFileAnswer(PlatHeadlessFileAnswer{});  // Cancel
    (editor_->*c.open)();
    std::vector<PlatHeadlessFileRecord> log = PlatHeadlessFileLog();
    ASSERT_EQ(log.size(), 1u) << c.title;
    const PlatFileRequest& r = log[0].request;
    EXPECT_EQ(r.title, c.title);
    EXPECT_EQ(r.save, c.save) << c.title;
    ASSERT_EQ(r.filters.size(), c.filters.size()) << c.title;
    for (size_t i = 0; i < c.filters.size(); ++i) {
      EXPECT_EQ(r.filters[i].description, c.filters[i].first);
      EXPECT_EQ(r.filters[i].patterns, c.filters[i].second);
    }
    EXPECT_EQ(r.initialName.substr(0, c.name.size()), c.name) << c.title;
  }
  // Cancel changes nothing and says nothing.
  EXPECT_EQ(Chunk(), before);
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(Imports().empty());
}

TEST_F(GfEdFiles, TheBankDialogListsOnlyBanksTheCoreAccepts)
{
  ASSERT_TRUE(core_->SaveChunk(Path("good.bank").c_str(), false));  // any extension
  WriteBytes("bad.fxb", std::vector<uint8_t>(200, 0x41));
  ASSERT_EQ(mkfifo(Path("pipe.fxb").c_str(), 0600), 0);  // would block a reader
  mkdir(Path("sub").c_str(), 0755);
  ListThenCancel(dir_.Path());
  editor_->OpenLoadBankDialog();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"..", "sub", "good.bank"}));
  // The save dialog proposes the bank file the core last read or wrote.
  PlatHeadlessPushFileAnswer(PlatHeadlessFileAnswer{});
  editor_->OpenSaveBankDialog();
  EXPECT_EQ(PlatHeadlessFileLog().back().request.initialName, "good.bank");
}

TEST_F(GfEdFiles, TheImportDialogListsTheDumpsOfTheChosenKind)
{
  WriteDump("perf.syx", 1);
  WriteDump("patch.syx", 0);
  WriteBytes("text.syx", {'h', 'e', 'l', 'l', 'o'});
  struct Case {
    int filter;
    std::vector<std::string> listed;
  };
  const Case cases[] = {{0, {".."}}, {2, {"..", "perf.syx"}}, {4, {"..", "patch.syx"}}};
  for (const Case& c : cases) {
    ListThenCancel(dir_.Path(), c.filter);
    editor_->OpenImportSyxDialog();
    EXPECT_EQ(Listed(), c.listed) << "filter " << c.filter;
  }
}

TEST_F(GfEdFiles, RefusedLoadsAndFailedSavesAreReported)
{
  WriteBytes("bad.fxb", std::vector<uint8_t>(300, 0x42));
  ChooseFile(Path("bad.fxb"));
  editor_->OpenLoadBankDialog();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Failed to load a bank file. | GLIDEFORMER"}));
  ChooseFile(Path("bad.fxb"));
  editor_->OpenLoadProgramDialog();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Failed to load a program file. | GLIDEFORMER"}));
  // A name the file cannot take (a folder has it): the save fails, and what
  // was there stays.
  mkdir(Path("taken").c_str(), 0755);
  ChooseFile(Path("taken"));
  editor_->OpenSaveBankDialog();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Failed to save a bank file. | GLIDEFORMER"}));
  struct stat info;
  ASSERT_EQ(stat(Path("taken").c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  ChooseFile(Path("taken"));
  editor_->OpenSaveProgramDialog();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Failed to save a program file. | GLIDEFORMER"}));
  core_->importResult = false;
  ChooseFile(Path("bad.fxb"), 0);
  editor_->OpenImportSyxDialog();
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Failed to import system exclusive file. | GLIDEFORMER"}));
}

TEST_F(GfEdFiles, SavedBanksLoadBackAndLeaveNoTemporary)
{
  ChooseFile(Path("saved.fxb"));
  editor_->OpenSaveBankDialog();
  EXPECT_TRUE(Messages().empty());
  CVruFile file;
  ASSERT_TRUE(file.Open(Path("saved.fxb").c_str(), CVruFile::kReadBinary));
  EXPECT_TRUE(core_->LoadChunk(&file, false, true));
  file.Close();
  // Loading it: the pages return to the select page at the next ticks.
  SwitchTo(kGFModeGlobal);
  ChooseFile(Path("saved.fxb"));
  editor_->OpenLoadBankDialog();
  EXPECT_TRUE(Messages().empty());
  Ticks(2);
  EXPECT_EQ(editor_->mode_, kGFModeSelectPerf);
  ListThenCancel(dir_.Path());
  editor_->OpenLoadBankDialog();
  EXPECT_EQ(Listed(), (std::vector<std::string>{"..", "saved.fxb"}));
}

TEST_F(GfEdFiles, EachImportChoiceHasItsTarget)
{
  WriteDump("any.syx", 0);
  const std::string any = Path("any.syx");
  auto setPatch = [&](int bank, int number) {
    CGFCore::Guard guard(*core_);
    const int b = core_->GetBank(), p = core_->GetProgram();
    synth()->setPartParameter(b, p, 0, 0, bank);
    synth()->setPartParameter(b, p, 0, 1, number);
  };
  struct Case {
    int choice;
    int shownBank, coreBank, coreProgram;
    int patchBank, patchNumber;
    int kind, bank, number;
    int afterBank, afterProgram;
  };
  const Case cases[] = {
      {0, 4, 2, 7, 0, 0, 15, 0, -1, 0, 0},      // All Data while ROM5 is shown: RAM1, performance 0
      {1, 2, 1, 7, 0, 0, 3, 2, -1, 2, 0},       // All Performances into the RAM bank shown
      {2, 0, 1, 17, 0, 0, 1, 1, 17, 1, 17},     // Single Performance keeps the number
      {2, 0, 5, 3, 0, 0, 1, 0, 3, 0, 3},        // ... from a ROM bank into RAM1
      {3, 0, 0, 4, 1, 6, 2, 1, -1, 0, 4},       // All Patches: the part's patch bank
      {4, 0, 0, 4, 6, 9, 0, 0, 9, 0, 4},        // Single Patch: a ROM patch's number into RAM1
      {6, 0, 0, 4, 0, 0, 14, -1, -1, 0, 4},     // Micro Tune Scale: no bank, no number
  };
  for (const Case& c : cases) {
    GFSelectPerformance(core_, c.coreBank, c.coreProgram);
    Tick();
    editor_->SetBankIndex2ShowOnly(c.shownBank);
    if (c.choice == 3 || c.choice == 4) setPatch(c.patchBank, c.patchNumber);
    Imports();
    ChooseFile(any, c.choice);
    editor_->OpenImportSyxDialog();
    const std::vector<GfEdTestCore::Import> imports = Imports();
    ASSERT_EQ(imports.size(), 1u) << "choice " << c.choice;
    EXPECT_EQ(imports[0].kind, c.kind) << "choice " << c.choice;
    EXPECT_EQ(imports[0].bank, c.bank) << "choice " << c.choice;
    EXPECT_EQ(imports[0].number, c.number) << "choice " << c.choice;
    EXPECT_EQ(core_->GetBank(), c.afterBank) << "choice " << c.choice;
    EXPECT_EQ(core_->GetProgram(), c.afterProgram) << "choice " << c.choice;
    EXPECT_TRUE(back()->IsRefreshPending() || lower()->IsRefreshPending()) << "choice " << c.choice;
  }
  // Wave sequences go to the wave bank of the current oscillator's wave.
  int waveBank;
  {
    CGFCore::Guard guard(*core_);
    const int b = core_->GetBank(), p = core_->GetProgram();
    waveBank = synth()->getOscParameter(synth()->getPartParameter(b, p, 0, 0, 0),
                                        synth()->getPartParameter(b, p, 0, 1, 0), 0, 2, 0);
  }
  ChooseFile(any, 5);
  editor_->OpenImportSyxDialog();
  const std::vector<GfEdTestCore::Import> imports = Imports();
  ASSERT_EQ(imports.size(), 1u);
  EXPECT_EQ(imports[0].kind, 7);
  EXPECT_EQ(imports[0].bank, waveBank >= 0 && waveBank < 3 ? waveBank : 0);
  EXPECT_EQ(imports[0].number, -1);
  EXPECT_TRUE(Messages().empty());
}

// A save that cannot be finished, under a file-size limit or on a disk that
// fills up, keeps the file that was there and tells the user; with room
// again the same save replaces it.
TEST_F(GfEdFiles, FailedSavesKeepTheOldFileAndSaySo)
{
  struct Kind {
    const char* name;
    bool bank;
    const char* message;
  };
  const Kind kinds[] = {
      {"old.fxb", true, "Failed to save a bank file. | GLIDEFORMER"},
      {"old.fxp", false, "Failed to save a program file. | GLIDEFORMER"},
  };
  int renames = 0;
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    savefail::ExpectFailedSavesKeepTheOldFile({
        Path(k.name),
        [&] {
          ChooseFile(Path(k.name));
          if (k.bank)
            editor_->OpenSaveBankDialog();
          else
            editor_->OpenSaveProgramDialog();
          return edtest::MessageText();
        },
        // The program file holds the name of the current performance.
        [&] {
          core_->SetProgramName(++renames % 2 ? "Renamed A" : "Renamed B");
          core_->SetProgram(renames, 0);
        },
        k.message,
    });
    EXPECT_GT(savefail::ReadAll(Path(k.name)).size(), 40u);
  }
  EXPECT_EQ(savefail::FolderNames(dir_.Path()), (std::vector<std::string>{"old.fxb", "old.fxp"}));
}

// Both saves with a name typed into the chooser's folder, where files are:
// asked before a file is replaced, judged on the name the save writes
// (GLIDEFORMER adds no extension, so a bare name is a file of its own).
TEST_F(GfEdFiles, ASaveAsksBeforeReplacingTheFileItWrites)
{
  struct Kind {
    void (CGFEditorBase::*save)();
    const char* extension;
  };
  const Kind kinds[] = {{&CGFEditorBase::OpenSaveBankDialog, ".fxb"}, {&CGFEditorBase::OpenSaveProgramDialog, ".fxp"}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.extension);
    filekinds::ExpectSavesAskBeforeReplacing({dir_.Path(), k.extension, false,
                                              [&](const PlatHeadlessFileAnswer& a) {
                                                PlatHeadlessPushFileAnswer(a);
                                                (editor_->*k.save)();
                                                return edtest::MessageText();
                                              },
                                              40});
  }
}

// What a load or import dialog may be given that is no plain file: each
// refuses it at once (a FIFO nobody writes to is never waited on), says
// nothing (as for any file it cannot open) and changes nothing.
TEST_F(GfEdFiles, LoadsOfWhatIsNoPlainFileAnswerAtOnce)
{
  auto load = [&](void (CGFEditorBase::*open)(), int filter) {
    return [this, open, filter](const std::string& path) {
      ChooseFile(path, filter);
      (editor_->*open)();
      return edtest::MessageText();
    };
  };
  filekinds::ExpectNoPlainFileIsRead(dir_.Path(),
                                     {{"LoadBank", load(&CGFEditorBase::OpenLoadBankDialog, -1), ""},
                                      {"LoadProg", load(&CGFEditorBase::OpenLoadProgramDialog, -1), ""},
                                      {"LoadSyx", load(&CGFEditorBase::OpenImportSyxDialog, 0), ""}},
                                     [&] { return State(); });
}

// Banks saved to paths as long as the system takes them and loaded back; a
// path past what the system takes fails with the product's message.
TEST_F(GfEdFiles, SavesAndLoadsTakePathsAsLongAsTheSystemDoes)
{
  int renames = 0;
  filekinds::ExpectLongPathsSaveAndLoad({dir_.Path(),
                                         [&](const std::string& path) {
                                           ChooseFile(path);
                                           editor_->OpenSaveBankDialog();
                                           return edtest::MessageText();
                                         },
                                         [&](const std::string& path) {
                                           ChooseFile(path);
                                           editor_->OpenLoadBankDialog();
                                           return edtest::MessageText();
                                         },
                                         [&] { return State(); },
                                         [&] { core_->SetProgramName(("Renamed " + std::to_string(++renames)).c_str()); },
                                         "Failed to save a bank file. | GLIDEFORMER"});
}
