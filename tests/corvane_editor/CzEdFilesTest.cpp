// The six file dialogs with scripted answers: titles, filters and proposed
// names, the listing that keeps only what the plug-in would load (folders
// always, unreadable entries as they are), the files written and read, and
// the one failure the user is told of.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>

#include "CzEdFixture.h"
#include "framework/VruFile.h"
#include "tests/support/TestFileKinds.h"
#include "tests/support/TestSaveFailures.h"

namespace {

using edtest::ChooseFile;
using edtest::Listed;

class Files : public CzEdFixture {
 protected:
  std::string Path(const std::string& name) { return dir_.File(name); }
  void WriteText(const std::string& name, const std::string& text) { std::ofstream(Path(name)) << text; }
  static long Size(const std::string& path)
  {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? static_cast<long>(st.st_size) : -1;
  }
  void ListThenCancel() { edtest::ListThenCancel(dir_.Path()); }
  // The bank as the host would store it, and the controller map.
  std::string State()
  {
    void* data = nullptr;
    const VstInt32 n = vst()->getChunk(&data, false);
    std::string state(static_cast<const char*>(data), static_cast<size_t>(n > 0 ? n : 0));
    CVruSemaphoreLock hold(vst()->GetLock());
    for (int p = 0; p < 8; ++p) state += static_cast<char>(vst()->GetControllerOfParam(p));
    return state;
  }
  static PlatFileRequest LastRequest()
  {
    std::vector<PlatHeadlessFileRecord> log = PlatHeadlessFileLog();
    return log.empty() ? PlatFileRequest{} : log.back().request;
  }
  const savefail::Folder dir_{"czed-files"};
};

}  // namespace

TEST_F(Files, SaveDialogsProposeNamesAndWriteTheFiles)
{
  // Bank: "Untitled Bank" until a bank file was read or written.
  ChooseFile(Path("one.fxb"));
  editor()->OpenSaveBankDialog();
  PlatFileRequest r = LastRequest();
  EXPECT_TRUE(r.save);
  EXPECT_EQ(r.title, "Save a Corvane bank file.");
  ASSERT_EQ(r.filters.size(), 1u);
  EXPECT_EQ(r.filters[0].description, "Corvane Bank (*.fxb)");
  EXPECT_EQ(r.filters[0].patterns, "*.fxb");
  EXPECT_EQ(r.initialName, "Untitled Bank");
  EXPECT_EQ(Size(Path("one.fxb")), 160 + 268304);
  ListThenCancel();
  editor()->OpenSaveBankDialog();
  r = LastRequest();
  EXPECT_EQ(r.initialFolder, dir_.Path());
  EXPECT_EQ(r.initialName, "one.fxb");
  // Program: the product and the program's name.
  ChooseFile(Path("p.fxp"));
  editor()->OpenSaveProgramDialog();
  r = LastRequest();
  EXPECT_EQ(r.title, "Save a Corvane program file.");
  EXPECT_EQ(r.filters[0].patterns, "*.fxp");
  char name[32] = {};
  vst()->getProgramName(name);
  EXPECT_EQ(r.initialName, std::string("Corvane_") + name);
  EXPECT_EQ(Size(Path("p.fxp")), 60 + 2048);
  // Controller map.
  ChooseFile(Path("m.cmap"));
  editor()->OpenSaveControllerMapDialog();
  r = LastRequest();
  EXPECT_EQ(r.title, "Save a Corvane controller map.");
  EXPECT_EQ(r.filters[0].description, "Corvane Controller Map (*.cmap)");
  EXPECT_EQ(r.initialName, "Untitled Controller Map");
  EXPECT_EQ(Size(Path("m.cmap")), 160);
  // Cancelled: nothing written.
  PlatHeadlessPushFileAnswer(PlatHeadlessFileAnswer{});
  editor()->OpenSaveBankDialog();
  EXPECT_EQ(Size(Path("Untitled Bank")), -1);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(Files, LoadDialogsListOnlyWhatThePluginWouldLoad)
{
  ChooseFile(Path("good.fxb"));
  editor()->OpenSaveBankDialog();
  ChooseFile(Path("good.fxp"));
  editor()->OpenSaveProgramDialog();
  ChooseFile(Path("good.cmap"));
  editor()->OpenSaveControllerMapDialog();
  WriteText("notes.txt", "not a bank at all");
  WriteText("short.fxb", "CcnK");
  mkdir(Path("folder").c_str(), 0755);
  // A pipe where a file is expected is never opened (that would stall the
  // editor): the filter keeps it as it is, the platform's listing drops it.
  ASSERT_EQ(mkfifo(Path("pipe.fxb").c_str(), 0644), 0);
  for (int request : {kCzLoadBank, kCzLoadProgram, kCzLoadControllerMap})
    EXPECT_TRUE(editor()->OnVruFileDialogWin32BrowseFilter(nullptr, Path("pipe.fxb").c_str(), false, request));
  EXPECT_FALSE(editor()->OnVruFileDialogWin32BrowseFilter(nullptr, Path("notes.txt").c_str(), false, kCzLoadBank));
  EXPECT_TRUE(editor()->OnVruFileDialogWin32BrowseFilter(nullptr, Path("folder").c_str(), true, kCzLoadBank));

  ListThenCancel();
  editor()->OpenLoadBankDialog();
  PlatFileRequest r = LastRequest();
  EXPECT_EQ(r.title, "Load a Corvane bank file.");
  EXPECT_EQ(r.filters[0].description, "Corvane Bank (*.fxb)");
  EXPECT_EQ(r.filters[0].patterns, "*.*");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"..", "folder", "good.fxb"}));
  ListThenCancel();
  editor()->OpenLoadProgramDialog();
  EXPECT_EQ(LastRequest().title, "Load a Corvane program file.");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"..", "folder", "good.fxp"}));
  ListThenCancel();
  editor()->OpenLoadControllerMapDialog();
  EXPECT_EQ(LastRequest().title, "Load a Corvane controller map.");
  EXPECT_EQ(Listed(), (std::vector<std::string>{"..", "folder", "good.cmap"}));
}

TEST_F(Files, LoadedFilesReplaceTheStateAndARefusedBankIsReported)
{
  // A program file saved from program 0 loaded while program 3 is current.
  ChooseFile(Path("zero.fxp"));
  editor()->OpenSaveProgramDialog();
  char zero[32] = {};
  vst()->getProgramName(zero);
  vst()->setProgram(3);
  Tick();
  ChooseFile(Path("zero.fxp"));
  editor()->OpenLoadProgramDialog();
  char now[32] = {};
  vst()->getProgramName(now);
  EXPECT_STREQ(now, zero);
  Tick();
  EXPECT_STREQ(footer()->GetNameField()->GetDisplayText(), zero);
  // A controller map loaded: the assignment shows on the panel.
  {
    CVruSemaphoreLock hold(vst()->GetLock());
    vst()->AssignControllerToParam(7, 30);
  }
  ChooseFile(Path("map.cmap"));
  editor()->OpenSaveControllerMapDialog();
  {
    CVruSemaphoreLock hold(vst()->GetLock());
    vst()->AssignControllerToParam(7, 255);
  }
  EXPECT_EQ(vst()->GetControllerOfParam(7), -1);
  ChooseFile(Path("map.cmap"));
  editor()->OpenLoadControllerMapDialog();
  EXPECT_EQ(vst()->GetControllerOfParam(7), 30);
  Ticks(2);
  EXPECT_STREQ(mainPanel()->GetDisplay(7)->GetText(), "30");
  // A bank the plug-in refuses: the user is told, nothing changes.
  WriteText("bad.fxb", std::string(200, 'x'));
  ChooseFile(Path("bad.fxb"));
  editor()->OpenLoadBankDialog();
  EXPECT_EQ(Messages(), std::vector<std::string>{"Failed to load a bank file. | Corvane"});
  // A refused program or map says nothing.
  ChooseFile(Path("bad.fxb"));
  editor()->OpenLoadProgramDialog();
  ChooseFile(Path("bad.fxb"));
  editor()->OpenLoadControllerMapDialog();
  EXPECT_TRUE(Messages().empty());
  // A bank read: its name is proposed for the next save.
  ChooseFile(Path("b.fxb"));
  editor()->OpenSaveBankDialog();
  ChooseFile(Path("b.fxb"));
  editor()->OpenLoadBankDialog();
  EXPECT_TRUE(Messages().empty());
  ListThenCancel();
  editor()->OpenSaveBankDialog();
  EXPECT_EQ(LastRequest().initialName, "b.fxb");
}

TEST_F(Files, TheProgramListButtonsRunTheDialogs)
{
  int x = 0, y = 0;
  Centre(footer()->GetButton(3), &x, &y);
  I().Click(x, y);
  Tick();
  ASSERT_NE(list(), nullptr);
  const char* titles[4] = {"Load a Corvane bank file.", "Save a Corvane bank file.", "Load a Corvane program file.",
                           "Save a Corvane program file."};
  for (int b = 0; b < 4; ++b) {
    PlatHeadlessPushFileAnswer(PlatHeadlessFileAnswer{});
    Centre(list()->GetButton(b), &x, &y);
    I().Click(x, y);
    EXPECT_EQ(LastRequest().title, titles[b]) << b;
  }
}

// A save that cannot be finished, under a file-size limit or on a disk that
// fills up, keeps the file that was there, tells the user, and leaves
// nothing beside it; with room again the same save replaces the file.
TEST_F(Files, FailedSavesKeepTheOldFileAndSaySo)
{
  struct Kind {
    const char* name;
    void (CZ4417VstEditor::*save)();
    size_t size;
    const char* message;
  };
  const Kind kinds[] = {
      {"old.fxb", &CZ4417VstEditor::OpenSaveBankDialog, 160 + 268304, "Failed to save a bank file. | Corvane"},
      {"old.fxp", &CZ4417VstEditor::OpenSaveProgramDialog, 60 + 2048, "Failed to save a program file. | Corvane"},
      {"old.cmap", &CZ4417VstEditor::OpenSaveControllerMapDialog, 160, "Failed to save a controller map. | Corvane"},
  };
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.name);
    savefail::ExpectFailedSavesKeepTheOldFile({
        Path(k.name),
        [&] {
          ChooseFile(Path(k.name));
          (editor()->*k.save)();
          return edtest::MessageText();
        },
        [&] {
          vst()->setParameter(0, 0.25f);
          CVruSemaphoreLock hold(vst()->GetLock());
          vst()->AssignControllerToParam(7, 30);
        },
        k.message,
    });
    EXPECT_EQ(savefail::ReadAll(Path(k.name)).size(), k.size);
    vst()->setParameter(0, 0.75f);
    {
      CVruSemaphoreLock hold(vst()->GetLock());
      vst()->AssignControllerToParam(7, 255);
    }
  }
  EXPECT_EQ(savefail::FolderNames(dir_.Path()), (std::vector<std::string>{"old.cmap", "old.fxb", "old.fxp"}));
}

// The three saves with a name typed into the chooser's folder, where files
// are: asked before a file is replaced, judged on the name the save writes
// (Corvane adds no extension, so a bare name is a file of its own).
TEST_F(Files, ASaveAsksBeforeReplacingTheFileItWrites)
{
  struct Kind {
    void (CZ4417VstEditor::*save)();
    const char* extension;
    size_t size;
  };
  const Kind kinds[] = {{&CZ4417VstEditor::OpenSaveBankDialog, ".fxb", 160 + 268304},
                        {&CZ4417VstEditor::OpenSaveProgramDialog, ".fxp", 60 + 2048},
                        {&CZ4417VstEditor::OpenSaveControllerMapDialog, ".cmap", 160}};
  for (const Kind& k : kinds) {
    SCOPED_TRACE(k.extension);
    filekinds::ExpectSavesAskBeforeReplacing({dir_.Path(), k.extension, false,
                                              [&](const PlatHeadlessFileAnswer& a) {
                                                PlatHeadlessPushFileAnswer(a);
                                                (editor()->*k.save)();
                                                return edtest::MessageText();
                                              },
                                              k.size});
  }
}

// What a load dialog may be given that is no plain file: each load refuses it
// at once (a FIFO nobody writes to is never waited on), says nothing (as
// for any file it cannot open) and changes nothing.
TEST_F(Files, LoadsOfWhatIsNoPlainFileAnswerAtOnce)
{
  auto load = [&](void (CZ4417VstEditor::*open)()) {
    return [this, open](const std::string& path) {
      ChooseFile(path);
      (editor()->*open)();
      return edtest::MessageText();
    };
  };
  filekinds::ExpectNoPlainFileIsRead(dir_.Path(),
                                     {{"LoadBank", load(&CZ4417VstEditor::OpenLoadBankDialog), ""},
                                      {"LoadProg", load(&CZ4417VstEditor::OpenLoadProgramDialog), ""},
                                      {"LoadControllerMap", load(&CZ4417VstEditor::OpenLoadControllerMapDialog), ""}},
                                     [&] { return State(); });
}

// Banks saved to paths as long as the system takes them and loaded back; a
// path past what the system takes fails with the product's message.
TEST_F(Files, SavesAndLoadsTakePathsAsLongAsTheSystemDoes)
{
  filekinds::ExpectLongPathsSaveAndLoad({dir_.Path(),
                                         [&](const std::string& path) {
                                           ChooseFile(path);
                                           editor()->OpenSaveBankDialog();
                                           return edtest::MessageText();
                                         },
                                         [&](const std::string& path) {
                                           ChooseFile(path);
                                           editor()->OpenLoadBankDialog();
                                           return edtest::MessageText();
                                         },
                                         [&] { return State(); },
                                         [&] { vst()->setParameter(0, vst()->getParameter(0) < 0.5f ? 0.75f : 0.25f); },
                                         "Failed to save a bank file. | Corvane"});
}
