// The About box, the program file dialog's content filter over a folder of
// fixtures, and the control surface's meter window.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include "platform/com/PlatFileStream.h"
#include "quorumrack/editor/AboutBox.h"
#include "quorumrack/editor/EditorUtil.h"
#include "quorumrack/editor/PreviewFileDialog.h"
#include "tests/quorumrack_editor/QrEdFixture.h"

namespace {

namespace fs = std::filesystem;

TEST(QrEdAbout, ShowsTheVersionAndEndsOnAClickOrAKey)
{
  QRED_NEED_RESOURCES();
  QrEdWorld w;
  ASSERT_TRUE(w.Ok());
  const std::string line = AboutBox::VersionLine();
  EXPECT_EQ(line, GetVersionString("FileDescription") + " Ver. " + GetVersionString("FileVersion"));
  EXPECT_FALSE(GetVersionString("FileVersion").empty());
  const WsHwnd owner = w.Editor()->Header().Hwnd();
  struct Case {
    std::function<void(EditorDialog&)> act;
    int result;
  } cases[] = {
      {[](EditorDialog& d) { QrEdClickCentre(d.Hwnd()); }, kIdClose},
      {[&](EditorDialog&) { QrEdClick(w.Find(ControllerPage::kLogo), 2, 2); }, kIdClose},  // outside it
      {[](EditorDialog& d) { QrEdKey(d.Hwnd(), kVkEscape); }, kIdCancel},
      {[](EditorDialog&) { WsSetActiveWindow(nullptr); }, kIdClose},  // another window took the activation
  };
  const WsHwnd editor = w.Editor()->Hwnd();
  for (const Case& c : cases) {
    auto body = [&](EditorDialog& d) {
      auto* about = dynamic_cast<AboutBox*>(&d);
      ASSERT_TRUE(about);
      ASSERT_TRUE(about->Form());
      EXPECT_EQ(gui::GetText(WsGetDlgItem(about->Form(), AboutBox::kTextId)), line);
      EXPECT_TRUE(w.Editor()->IsModalOpen());
      // A window of its own, owned by the disabled editor, over its owner.
      EXPECT_EQ(WsGetWindow(d.Hwnd(), kGwOwner), editor);
      EXPECT_NE(WsGetRootNativeWindow(d.Hwnd()), WsGetRootNativeWindow(editor));
      EXPECT_TRUE(WsIsWindowVisible(d.Hwnd()));
      EXPECT_EQ(WsGetActiveWindow(), d.Hwnd());
      EXPECT_FALSE(WsIsWindowEnabled(editor));
      WsRect box, form, over;
      WsGetWindowRect(d.Hwnd(), &box);
      WsGetWindowRect(about->Form(), &form);
      WsGetWindowRect(editor, &over);
      EXPECT_EQ(box, form);
      EXPECT_EQ(box.Width(), 400);
      EXPECT_NEAR(box.left + box.Width() / 2, over.left + over.Width() / 2, 1);
      EXPECT_NEAR(box.top + box.Height() / 2, over.top + over.Height() / 2, 1);
      c.act(d);
    };
    // A dialog the body left open ends as aborted, a result no case expects.
    QrEdInDialog<> in(body, kIdAbort);
    AboutBox about;
    EXPECT_EQ(about.DoModal(owner), c.result);
    EXPECT_TRUE(in.ran);
    EXPECT_FALSE(w.Editor()->IsModalOpen());
    EXPECT_TRUE(WsIsWindowEnabled(editor));
  }
  // From the settings menu.
  {
    QrEdInDialog<> in([](EditorDialog& d) { QrEdClickCentre(d.Hwnd()); }, kIdAbort);
    QrEdAnswerMenu(HeaderPage::kCmdAbout);
    QrEdClickCentre(w.Find(HeaderPage::kSettingsButton));
    EXPECT_TRUE(in.ran);
  }
  // The editor closing under an open dialog ends it.
  {
    QrEdInDialog<> in([&](EditorDialog&) { w.Dispatch(effEditClose); }, kIdAbort);
    AboutBox about;
    EXPECT_EQ(about.DoModal(owner), kIdCancel);
  }
  EXPECT_FALSE(w.Editor()->Hwnd());
}

TEST(QrEdFileDialog, ListsFoldersAndTheFilesWhoseContentIsAskedFor)
{
  QRED_NEED_RESOURCES();
  QrEdWorld w;
  ASSERT_TRUE(w.Ok());
  const fs::path dir = fs::path(w.Folder().Path()) / "presets";
  fs::create_directories(dir / "sub");
  auto save = [&](const std::string& name, int index) {
    PlatRef<PlatStream> s;
    ASSERT_TRUE(PlatSucceeded(PlatOpenFileStream((dir / name).c_str(), kPlatFileCreate, s.Out())));
    ASSERT_TRUE(PlatSucceeded(w.Engine()->SavePreset(index, s.Get())));
  };
  save("bank-as-text.txt", -1);
  save("real.fxb", -1);
  save("program.fxb", 0);  // a program whatever its name says
  save("program.fxp", 0);
  std::ofstream(dir / "notes.fxp") << "not a preset";
  std::ofstream(dir / "empty.fxb");
  std::ofstream(dir / "archive.zip") << "PK";
  fs::create_directories(dir / "folder.zip");

  auto listed = [&](bool bank) {
    PreviewFileDialog dialog(bank, !bank, true, "Load", bank ? "fxb" : "fxp", (dir / "x").string(), 0, "Files|*.*||",
                             nullptr);
    PlatHeadlessFileAnswer a;
    a.kind = PlatHeadlessFileAnswer::kCancel;
    PlatHeadlessPushFileAnswer(a);
    EXPECT_FALSE(dialog.DoModal());
    std::vector<std::string> names;
    const std::vector<PlatHeadlessFileRecord> log = PlatHeadlessFileLog();
    if (log.empty() || log.back().listings.empty()) return names;
    for (const PlatFolderEntry& e : log.back().listings.front().entries) names.push_back(e.name);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(log.back().request.filters.size(), 1u);
    EXPECT_EQ(log.back().request.filters[0].patterns, "*.*");
    return names;
  };
  std::vector<std::string> banks = listed(true);
  EXPECT_NE(std::find(banks.begin(), banks.end(), "bank-as-text.txt"), banks.end());
  EXPECT_NE(std::find(banks.begin(), banks.end(), "real.fxb"), banks.end());
  EXPECT_NE(std::find(banks.begin(), banks.end(), "sub"), banks.end());
  EXPECT_EQ(std::find(banks.begin(), banks.end(), "program.fxb"), banks.end());
  EXPECT_EQ(std::find(banks.begin(), banks.end(), "empty.fxb"), banks.end());
  EXPECT_EQ(std::find(banks.begin(), banks.end(), "archive.zip"), banks.end());
  std::vector<std::string> programs = listed(false);
  EXPECT_NE(std::find(programs.begin(), programs.end(), "program.fxb"), programs.end());
  EXPECT_NE(std::find(programs.begin(), programs.end(), "program.fxp"), programs.end());
  EXPECT_EQ(std::find(programs.begin(), programs.end(), "real.fxb"), programs.end());
  EXPECT_EQ(std::find(programs.begin(), programs.end(), "notes.fxp"), programs.end());
  EXPECT_NE(std::find(programs.begin(), programs.end(), "sub"), programs.end());

  // A typed name of a file not listed still comes back; the save dialog adds
  // the extension to a bare name.
  PreviewFileDialog open(false, true, true, "Load", "fxp", "", 0, "Files", nullptr);
  QrEdAnswerFile((dir / "notes.fxp").string());
  ASSERT_TRUE(open.DoModal());
  EXPECT_EQ(open.Path(), (dir / "notes.fxp").string());
  PreviewFileDialog saveAs(false, true, false, "Save", "fxp", "", 0, "Files", nullptr);
  QrEdAnswerFile((dir / "fresh").string());
  ASSERT_TRUE(saveAs.DoModal());
  EXPECT_EQ(saveAs.Path(), (dir / "fresh.fxp").string());
  EXPECT_EQ(FileFiltersFrom("Maps (*.cmap)|*.cmap|All Files (*.*)|*.*||").size(), 2u);
}

// A control surface whose status the test sets.
class StatusSurface final : public ControlSurface {
 public:
  uint8_t flag = 0, overload = 0;
  double level = 0.0;
  void SetLamp(int32_t, int32_t, int32_t, int32_t) override {}
  void SetText(int32_t, int32_t, int32_t, const char*) override {}
  void Reserved() override {}
  void Status(uint8_t* f1, double* v1, uint8_t*, double*, uint8_t* f3) override
  {
    if (f1) *f1 = flag;
    if (v1) *v1 = level;
    if (f3) *f3 = overload;
  }
};

TEST(QrEdMeter, ShowsTheSurfacesLevelAndLightsItsLamp)
{
  QRED_NEED_RESOURCES();
  {
    QrEdWorld plain;
    ASSERT_TRUE(plain.Ok());
    EXPECT_FALSE(plain.Find(ProgramPage::kMeterHost));
  }
  QrEdWorld w(QrEdRealFolder(), false);
  ASSERT_TRUE(w.Ok());
  StatusSurface surface;
  ASSERT_TRUE(w.Dispatch(effVendorSpecific, 1, 3, &surface));
  w.Pump();
  ASSERT_TRUE(w.Open());
  const WsHwnd bar = w.Find(MeterWindow::kBar), peak = w.Find(MeterWindow::kPeakText), lamp = w.Find(MeterWindow::kLamp);
  ASSERT_TRUE(bar && peak && lamp);
  auto pass = [&] { w.Editor()->idle(); };
  surface.level = 99.9;
  pass();
  EXPECT_EQ(gui::GetValue(bar), 99);
  EXPECT_EQ(gui::GetValue(lamp), 0);
  surface.level = 150.0;
  pass();
  EXPECT_EQ(gui::GetValue(bar), 100);
  EXPECT_EQ(gui::GetValue(peak), 99);
  EXPECT_EQ(gui::GetValue(lamp), 1);
  surface.level = 10.0;
  pass();
  w.Advance(1900);
  EXPECT_EQ(gui::GetValue(lamp), 1);
  w.Advance(200);
  EXPECT_EQ(gui::GetValue(lamp), 0);
  // Overload keeps it lit with no timer; the first flag rising clears it.
  surface.overload = 1;
  pass();
  w.Advance(3000);
  EXPECT_EQ(gui::GetValue(lamp), 1);
  surface.overload = 0;
  surface.flag = 0;
  pass();
  surface.flag = 1;
  pass();
  EXPECT_EQ(gui::GetValue(lamp), 0);
  // A level that is no number reads as none.
  surface.level = std::nan("");
  pass();
  EXPECT_EQ(gui::GetValue(bar), 0);
  w.Dispatch(effVendorSpecific, 2, 3, nullptr);
  w.Pump();
}

}  // namespace
