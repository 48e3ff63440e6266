// Popup menus and file dialogs with scripted answers; the browse filter over a
// real temporary folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "framework/gui/VruFileDialog.h"
#include "framework/gui/VruMouse.h"
#include "framework/gui/VruPopupMenu.h"
#include "framework/gui/VruWindow.h"
#include "platform/gui/headless.h"

namespace fs = std::filesystem;

namespace {

class GuiWinMenu : public ::testing::Test {
 protected:
  void SetUp() override
  {
    PlatHeadlessReset();
    CVruMouse::Initialize();
    ASSERT_TRUE(window.Create("owner", 30, 20, 200, 100, 0, nullptr, nullptr));
    ASSERT_TRUE(menu.Create());
    const char* texts[] = {"One", "Two", "Three"};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(menu.InsertItem(i, i + 1, texts[i]));
  }
  void TearDown() override
  {
    window.Destroy();
    CVruMouse::Uninitialize();
    PlatHeadlessReset();
  }
  CVruWindow window;
  CVruPopupMenu menu;
};

TEST_F(GuiWinMenu, CreateTwiceFailsAndLeavesNoMenuThenCreatesAgain)
{
  EXPECT_FALSE(menu.Create());
  EXPECT_EQ(menu.GetMenuHandle(), nullptr);
  EXPECT_FALSE(menu.InsertItem(0, 1, "x"));
  EXPECT_TRUE(menu.Create());
  EXPECT_EQ(menu.GetItemCount(), 0);
  EXPECT_TRUE(menu.Destroy());
  EXPECT_FALSE(menu.Destroy());
}

TEST_F(GuiWinMenu, TrackResultsFollowTheScriptedChoice)
{
  using A = PlatHeadlessMenuAnswer;
  struct Row { A answer; int track; int trackCommand; };
  const Row rows[] = {
      {{A::kDismiss, 0, "", false}, -1, 0},
      {{A::kCommand, 1, "", false}, 0, 1},
      {{A::kText, 0, "Three", false}, 2, 3},
      {{A::kCommand, 2, "", true}, -1, -1},  // cancel flag set while open
      {{A::kCommand, 99, "", false}, -1, 0},  // no such item
  };
  for (const Row& row : rows) {
    PlatHeadlessPushMenuAnswer(row.answer);
    EXPECT_EQ(menu.Track(5, 6, &window), row.track);
    PlatHeadlessPushMenuAnswer(row.answer);
    EXPECT_EQ(menu.TrackCommand(5, 6, &window), row.trackCommand);
  }
  // The point went to the screen: window client (5, 6) plus its place.
  auto log = PlatHeadlessMenuLog();
  ASSERT_FALSE(log.empty());
  VruPoint p{5, 6};
  window.ClientToScreen(&p);
  EXPECT_EQ(log[0].screenX, p.x);
  EXPECT_EQ(log[0].screenY, p.y);
  EXPECT_EQ(menu.Track(0, 0, nullptr), -1);  // the window is required
}

TEST_F(GuiWinMenu, GreyedItemsCannotBeChosenAndSubmenusCan)
{
  EXPECT_FALSE(menu.EnableItem(3, false));  // no such position: nothing changes
  EXPECT_TRUE(menu.EnableItem(1, false));
  PlatHeadlessPushMenuAnswer({PlatHeadlessMenuAnswer::kCommand, 2, "", false});
  EXPECT_EQ(menu.TrackCommand(0, 0, &window), 0);
  menu.EnableAllItems(true);
  menu.CheckAllItems(true);
  for (const auto& item : menu.GetMenuHandle()->items) {
    EXPECT_TRUE(item.enabled);
    EXPECT_TRUE(item.checked);
  }
  CVruPopupMenu sub;
  ASSERT_TRUE(sub.Create());
  sub.InsertItem(0, 40, "Deep");
  ASSERT_TRUE(menu.InsertItem(3, 4, "More"));
  ASSERT_TRUE(menu.SetSubMenu(3, &sub));
  ASSERT_TRUE(menu.SetItemText(0, "Uno"));
  ASSERT_TRUE(menu.SetColumnBreak(2, true));
  PlatHeadlessPushMenuAnswer({PlatHeadlessMenuAnswer::kText, 0, "Deep", false});
  EXPECT_EQ(menu.TrackCommand(0, 0, &window), 40);
  PlatHeadlessPushMenuAnswer({PlatHeadlessMenuAnswer::kText, 0, "Uno", false});
  EXPECT_EQ(menu.Track(0, 0, &window), 0);
  CVruPopupMenu empty;
  ASSERT_TRUE(empty.Create());
  empty.EnableAllItems(false);  // nothing to do
  EXPECT_EQ(empty.GetItemCount(), 0);
}

TEST_F(GuiWinMenu, TrackReleasesTheCaptureFirst)
{
  struct Holder : CVruMouseGroup {
    int lost = 0;
    bool OnVruMouseCaptureLost(CVruMouse*) override { return ++lost, true; }
  } holder;
  CVruMouse::SetCapture(&holder, &window);
  menu.Track(1, 1, &window);
  EXPECT_EQ(holder.lost, 1);
  EXPECT_EQ(CVruMouse::GetInstance()->GetCaptureTarget(), nullptr);
}

// ---------------------------------------------------------------------------

struct RecordingListener : CVruFileDialogListener {
  std::vector<std::string> calls;
  std::set<std::string> hideFiles;  // names to hide
  bool hideAllFiles = false;
  bool hideFolders = false;
  std::vector<std::string> asked;
  void OnVruFileDialogOk(CVruFileDialog* d, int count, int id) override
  {
    char path[300];
    d->GetFilePath(path, sizeof path);
    calls.push_back("ok " + std::to_string(count) + " " + std::to_string(id) + " " + path);
  }
  void OnVruFileDialogEnd(CVruFileDialog* d, int id) override
  {
    calls.push_back("end " + std::to_string(id));
    CVruFileDialogListener::OnVruFileDialogEnd(d, id);
  }
  bool OnVruFileDialogWin32BrowseFilter(CVruFileDialog*, const char* path, bool isFolder, int) override
  {
    asked.push_back(path);
    std::string name = fs::path(path).filename().string();
    if (isFolder) return !hideFolders;
    return !hideAllFiles && !hideFiles.count(name);
  }
};

class GuiWinFileDialog : public ::testing::Test {
 protected:
  void SetUp() override
  {
    PlatHeadlessReset();
    char tmpl[] = "/tmp/guiw-dialog-XXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    dir = fs::canonical(tmpl);
    fs::create_directory(dir / "sub");
    fs::create_directory(dir / "sub" / "inner");
    for (const char* f : {"a.fxb", "B.FXB", "c.fxp", "notes.txt", ".hidden.fxb"})
      std::ofstream(dir / f) << "x";
    std::ofstream(dir / "sub" / "d.fxb") << "y";
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    startCwd = cwd;
  }
  void TearDown() override
  {
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(startCwd, cwd) << "the process's working directory changed";
    fs::remove_all(dir);
    PlatHeadlessReset();
  }
  static std::vector<std::string> Names(const PlatHeadlessFileListing& l)
  {
    std::vector<std::string> out;
    for (const auto& e : l.entries) out.push_back(e.name + (e.isFolder ? "/" : ""));
    return out;
  }
  fs::path dir;
  std::string startCwd;
};

TEST_F(GuiWinFileDialog, FilterListLayoutAndBounds)
{
  CVruOpenFileDialog d;
  d.Init(nullptr, nullptr, 0);
  ASSERT_TRUE(d.AddFilter("D1", "*.a"));
  ASSERT_TRUE(d.AddFilter("D2", "*.b"));
  const char expect[] = "D1\0*.a\0D2\0*.b\0";  // plus the terminating zero of the literal
  EXPECT_EQ(std::memcmp(d.GetFilterBuffer(), expect, sizeof expect), 0);
  EXPECT_EQ(d.GetFilterBuffer()[sizeof expect], 0);

  // A pair that does not fit the 260-byte list is refused and changes nothing.
  std::string big(250, 'x');
  EXPECT_FALSE(d.AddFilter(big.c_str(), "*.*"));
  EXPECT_EQ(std::memcmp(d.GetFilterBuffer(), expect, sizeof expect), 0);
  EXPECT_TRUE(d.AddFilters(0, "D3\0*.c\0\0"));
  EXPECT_EQ(std::memcmp(d.GetFilterBuffer() + 14, "D3\0*.c\0\0", 8), 0);

  // File name: as long as a path the system takes (PATH_MAX with its
  // terminator), and whole; the path copy always terminates.
  EXPECT_TRUE(d.SetFileName(std::string(PATH_MAX - 1, 'n').c_str()));
  EXPECT_EQ(d.GetFilePath().size(), static_cast<size_t>(PATH_MAX - 1));
  EXPECT_FALSE(d.SetFileName(std::string(PATH_MAX, 'n').c_str()));
  EXPECT_TRUE(d.SetFileName("abcdef"));
  EXPECT_EQ(d.GetFilePath(), "abcdef");
  char small[4] = {'z', 'z', 'z', 'z'};
  EXPECT_FALSE(d.GetFilePath(small, 4));
  EXPECT_STREQ(small, "abc");
  char fits[7];
  EXPECT_TRUE(d.GetFilePath(fits, 7));
  EXPECT_STREQ(fits, "abcdef");
  EXPECT_FALSE(d.GetFilePath(fits, 0));
  // Titles keep at most 255 characters.
  EXPECT_TRUE(d.SetTitle(std::string(300, 't').c_str()));
}

TEST_F(GuiWinFileDialog, BrowseFilterRunsForEveryListingAndTypeChange)
{
  RecordingListener listener;
  listener.hideAllFiles = true;
  CVruOpenFileDialog d;
  d.Init(nullptr, &listener, 7);
  d.AddFilter("Banks", "*.fxb");
  d.AddFilter("Programs", "*.fxp;*.FXB");
  d.SetInitialFolder(dir.c_str());
  PlatHeadlessFileAnswer answer;
  answer.kind = PlatHeadlessFileAnswer::kCancel;
  answer.filterIndex = 1;        // change the type in the same folder
  answer.visit = {"sub", ".."};  // then down and back up
  PlatHeadlessPushFileAnswer(answer);
  EXPECT_TRUE(d.GetOneFile());
  EXPECT_TRUE(listener.calls.empty());  // cancelled: no listener call
  auto log = PlatHeadlessFileLog();
  ASSERT_EQ(log.size(), 1u);
  ASSERT_EQ(log[0].listings.size(), 4u);
  // Every file refused: only folders are left.
  using V = std::vector<std::string>;
  EXPECT_EQ(Names(log[0].listings[0]), (V{"../", "sub/"}));
  EXPECT_EQ(log[0].listings[1].filterIndex, 1);
  EXPECT_EQ(Names(log[0].listings[2]), (V{"../", "inner/"}));
  EXPECT_EQ(log[0].listings[3].folder, dir.string());
  EXPECT_EQ(d.GetFileTypeIndex(), 1);
  // The filter was asked with full paths, again after the type change.
  int askedForA = 0;
  for (const auto& p : listener.asked) askedForA += p == (dir / "a.fxb").string();
  EXPECT_EQ(askedForA, 3);  // both types in the start folder, and back there

  // Now keep files except one; patterns match case-insensitively; hidden
  // folders too when the filter says so.
  listener.hideAllFiles = false;
  listener.hideFiles = {"a.fxb"};
  listener.hideFolders = true;
  d.Init(nullptr, &listener, 7);
  d.AddFilter("Banks", "*.fxb");
  d.SetInitialFolder(dir.c_str());
  PlatHeadlessPushFileAnswer({});
  EXPECT_TRUE(d.GetOneFile());
  log = PlatHeadlessFileLog();
  EXPECT_EQ(Names(log[1].listings[0]), (V{"../", "B.FXB"}));
}

TEST_F(GuiWinFileDialog, OwnersThatOverrideTheOtherFilterNameAreAskedToo)
{
  struct FsRefListener : CVruFileDialogListener {
    bool OnVruFileDialogBrowseFilterFSRef(CVruFileDialog*, const char*, bool isFolder, int) override
    {
      return isFolder;
    }
  } listener;
  CVruOpenFileDialog d;
  ASSERT_TRUE(d.Create(nullptr, &listener, 1));
  d.AddFilter("All", "*.*");
  d.SetInitialFolder(dir.c_str());
  PlatHeadlessPushFileAnswer({});
  EXPECT_TRUE(d.GetOneFile());
  EXPECT_EQ(Names(PlatHeadlessFileLog().at(0).listings.at(0)), (std::vector<std::string>{"../", "sub/"}));
}

TEST_F(GuiWinFileDialog, ConfirmedFileReportsOkThenEndAndTheDialogStaysWithItsOwner)
{
  RecordingListener listener;
  auto* d = new CVruSaveFileDialog();
  d->Init(nullptr, &listener, 3);
  d->AddFilter("Banks", "*.fxb");
  d->SetFileName((dir / "new.fxb").c_str());
  PlatHeadlessFileAnswer answer;
  answer.kind = PlatHeadlessFileAnswer::kOk;
  answer.name = "new.fxb";
  PlatHeadlessPushFileAnswer(answer);
  EXPECT_TRUE(d->GetOneFile());
  EXPECT_EQ(listener.calls,
            (std::vector<std::string>{"ok 1 3 " + (dir / "new.fxb").string(), "end 3"}));
  EXPECT_EQ(d->GetListener(), nullptr);  // the end report only forgot the listener
  auto log = PlatHeadlessFileLog();
  EXPECT_TRUE(log[0].request.save);
  EXPECT_TRUE(log[0].request.overwritePrompt);
  EXPECT_TRUE(log[0].request.pathMustExist);
  EXPECT_EQ(log[0].request.initialFolder, dir.string());
  delete d;  // the caller owns the dialog in every outcome

  // Overwrite refused, open of a missing file, and a failing chooser.
  struct Case { bool save; std::string name; bool confirm; PlatHeadlessFileAnswer::Kind kind; bool result; size_t calls; };
  const Case cases[] = {
      {true, "a.fxb", false, PlatHeadlessFileAnswer::kOk, true, 0},
      {true, "a.fxb", true, PlatHeadlessFileAnswer::kOk, true, 2},
      {false, "missing.fxb", true, PlatHeadlessFileAnswer::kOk, true, 0},
      {false, "a.fxb", true, PlatHeadlessFileAnswer::kOk, true, 2},
      {false, "", true, PlatHeadlessFileAnswer::kError, false, 0},
  };
  for (const Case& c : cases) {
    RecordingListener l;
    CVruSaveFileDialog save;
    CVruOpenFileDialog open;
    CVruFileDialog* dialog = c.save ? static_cast<CVruFileDialog*>(&save) : &open;
    dialog->Init(nullptr, &l, 1);
    dialog->SetInitialFolder(dir.c_str());
    PlatHeadlessFileAnswer a;
    a.kind = c.kind;
    a.name = c.name;
    a.confirmOverwrite = c.confirm;
    PlatHeadlessPushFileAnswer(a);
    EXPECT_EQ(dialog->GetOneFile(), c.result) << c.name;
    EXPECT_EQ(l.calls.size(), c.calls) << c.name;
  }
}

}  // namespace
