// Menus, dialogs, message boxes and file choosers of the window system: the
// library's menus and its dialog read from the resources, menus changed
// item by item and shown through the platform's menus, modal loops with
// keyboard navigation, and malformed descriptions refused.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "platform/resources.h"
#include "platform/winsys/WsControls.h"
#include "platform/winsys/WsDialog.h"
#include "platform/winsys/WsMenu.h"
#include "tests/quorumrack_gui/QrGuiTestUtil.h"

namespace {

std::vector<uint8_t> ResourceBytes(int type, uint32_t id)
{
  const PlatResource* r = PlatFindResource(PlatResName::Id(static_cast<uint16_t>(type)), PlatResName::Id(static_cast<uint16_t>(id)));
  if (!r) return {};
  const auto* p = static_cast<const uint8_t*>(r->data);
  return std::vector<uint8_t>(p, p + r->size);
}

class QrGuiMenuTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_TRUE(world_.Ok());
    QrGuiRegisterRecorder("qrtest_menuowner");
    owner_ = WsCreateWindowEx(0, "qrtest_menuowner", "", kWsChild | kWsVisible, 10, 10, 300, 200, world_.Host(), 0, nullptr,
                              nullptr);
    world_.Pump();
    QrGuiLog().clear();
  }
  void TearDown() override
  {
    WsDestroyWindow(owner_);
    WsUnregisterClass("qrtest_menuowner", nullptr);
  }
  // The controller menu as a knob's page prepares it.
  WsHmenu ControllerMenu(WsHmenu* top)
  {
    *top = WsLoadMenu(161);
    WsHmenu popup = WsGetSubMenu(*top, 0);
    WsMenuItemInfo title;
    title.mask = kMiimFType | kMiimState | kMiimId | kMiimString;
    title.type = kMfOwnerDraw;
    title.state = kMfDisabled;
    title.text = "Control Assignment";
    WsInsertMenuItem(popup, 0, true, title);
    return popup;
  }

  QrGuiWorld world_;
  WsHwnd owner_ = nullptr;
};

TEST_F(QrGuiMenuTest, LibraryMenusLoadAndChangeItemByItem)
{
  WsHmenu top = WsLoadMenu(161);
  ASSERT_TRUE(top);
  WsHmenu popup = WsGetSubMenu(top, 0);
  ASSERT_TRUE(popup);
  EXPECT_EQ(WsGetMenuItemCount(popup), 5);
  EXPECT_EQ(WsGetMenuString(popup, 0, kMfByPosition), "&Controllers");
  WsHmenu ccs = WsGetSubMenu(popup, 0);
  ASSERT_EQ(WsGetMenuItemCount(ccs), 96);
  EXPECT_EQ(WsGetMenuString(ccs, 1, kMfByCommand), "CC 0:Bank Select");
  // New columns at CC32 and at CC64.
  for (uint32_t id = 1; id <= 96; ++id)
    EXPECT_EQ((WsGetMenuState(ccs, id, kMfByCommand) & kMfMenuBreak) != 0, id == 33 || id == 65) << id;
  EXPECT_EQ(WsGetMenuState(popup, 3, kMfByPosition) & kMfSeparator, static_cast<int>(kMfSeparator));
  EXPECT_EQ((WsGetMenuState(popup, 0, kMfByPosition) >> 8) & 0xFF, 96);  // a submenu: its count
  EXPECT_EQ(WsGetMenuItemID(popup, 0), -1);
  EXPECT_EQ(WsGetMenuItemID(popup, 1), 41056);

  // The page's changes: a title on top, one of Learn / Cancel to Learn
  // removed, the current controller checked.
  WsMenuItemInfo title;
  title.mask = kMiimFType | kMiimState | kMiimString;
  title.type = kMfOwnerDraw;
  title.state = kMfDisabled;
  title.text = "Control Assignment";
  ASSERT_TRUE(WsInsertMenuItem(popup, 0, true, title));
  EXPECT_EQ(WsGetMenuString(popup, 0, kMfByPosition), "Control Assignment");
  EXPECT_TRUE(WsRemoveMenu(popup, 41058, kMfByCommand));
  EXPECT_FALSE(WsRemoveMenu(popup, 41058, kMfByCommand));
  EXPECT_EQ(WsGetMenuItemCount(popup), 5);
  EXPECT_EQ(WsCheckMenuItem(popup, 8, kMfByCommand | kMfChecked), 0);  // found in the submenu
  EXPECT_EQ(WsCheckMenuItem(popup, 8, kMfByCommand | kMfChecked), static_cast<int>(kMfChecked));
  EXPECT_EQ(WsCheckMenuItem(popup, 4242, kMfByCommand | kMfChecked), -1);
  // A radio mark moves within its range.
  EXPECT_TRUE(WsCheckMenuRadioItem(ccs, 1, 96, 12, kMfByCommand));
  EXPECT_EQ(WsGetMenuState(ccs, 8, kMfByCommand) & kMfChecked, 0);
  EXPECT_EQ(WsGetMenuState(ccs, 12, kMfByCommand) & (kMfChecked | kMfRadioCheck), static_cast<int>(kMfChecked | kMfRadioCheck));
  EXPECT_FALSE(WsCheckMenuRadioItem(ccs, 1, 96, 97, kMfByCommand));
  EXPECT_EQ(WsEnableMenuItem(popup, 41057, kMfByCommand | kMfGrayed), 0);
  EXPECT_EQ(WsEnableMenuItem(popup, 41057, kMfByCommand | kMfEnabled), static_cast<int>(kMfGrayed));
  // One of two texts chosen for an item.
  EXPECT_TRUE(WsModifyMenu(popup, 41056, kMfByCommand | kMfString, 41056, "&Learn"));
  char buffer[4] = {};
  EXPECT_EQ(WsGetMenuStringBuf(popup, 41056, buffer, sizeof buffer, kMfByCommand), 3);
  EXPECT_STREQ(buffer, "&Le");
  // Deleting the submenu's item destroys the submenu; removing keeps it.
  EXPECT_TRUE(WsDeleteMenu(popup, 1, kMfByPosition));
  EXPECT_FALSE(WsIsMenu(ccs));
  WsHmenu built = WsCreatePopupMenu();
  WsHmenu sub = WsCreatePopupMenu();
  WsAppendMenu(sub, kMfString, 1, "One");
  WsAppendMenu(built, kMfPopup, reinterpret_cast<uintptr_t>(sub), "Sub");
  EXPECT_TRUE(WsRemoveMenu(built, 0, kMfByPosition));
  EXPECT_TRUE(WsIsMenu(sub));
  EXPECT_TRUE(WsDestroyMenu(built));
  EXPECT_TRUE(WsDestroyMenu(sub));
  EXPECT_TRUE(WsDestroyMenu(top));
  EXPECT_FALSE(WsIsMenu(popup));
  EXPECT_FALSE(WsDestroyMenu(top));
}

TEST_F(QrGuiMenuTest, TrackingShowsThePlatformsMenuAndReturnsOrPostsTheChoice)
{
  WsHmenu top = nullptr;
  WsHmenu popup = ControllerMenu(&top);
  WsCheckMenuRadioItem(WsGetSubMenu(popup, 1), 1, 96, 8, kMfByCommand);
  PlatHeadlessPushMenuAnswer({PlatHeadlessMenuAnswer::kText, 0, "CC 7:Volume"});
  const size_t logged = PlatHeadlessMenuLog().size();
  EXPECT_EQ(WsTrackPopupMenu(popup, kTpmReturnCmd, 100, 120, owner_), 8);
  const auto log = PlatHeadlessMenuLog();
  ASSERT_EQ(log.size(), logged + 1);
  const PlatMenu& shown = log.back().menu;
  ASSERT_EQ(shown.items.size(), 6u);
  EXPECT_TRUE(shown.items[0].title);
  EXPECT_FALSE(shown.items[0].enabled);
  EXPECT_EQ(shown.items[0].text, "Control Assignment");
  EXPECT_EQ(shown.items[1].text, "Controllers");  // no mnemonic marks
  ASSERT_TRUE(shown.items[1].submenu);
  const PlatMenu& ccs = *shown.items[1].submenu;
  ASSERT_EQ(ccs.items.size(), 96u);
  EXPECT_TRUE(ccs.items[7].checked && ccs.items[7].radio);
  EXPECT_TRUE(ccs.items[32].columnBreak && ccs.items[64].columnBreak && !ccs.items[31].columnBreak);
  EXPECT_TRUE(shown.items[4].separator && !shown.items[4].enabled);
  EXPECT_EQ(log.back().screenX, 100);
  EXPECT_EQ(log.back().screenY, 120);
  // The owner was asked to prepare the menu and its submenu, and to measure the title.
  const std::vector<uint32_t> msgs = QrGuiMessagesOf(owner_, {kWmSetCursor, kWmPaint, kWmEraseBkgnd});
  EXPECT_EQ(std::count(msgs.begin(), msgs.end(), kWmInitMenuPopup), 2);
  EXPECT_EQ(std::count(msgs.begin(), msgs.end(), kWmMeasureItem), 1);

  // Without returning the command: it is posted to the owner.
  QrGuiLog().clear();
  PlatHeadlessPushMenuAnswer({PlatHeadlessMenuAnswer::kCommand, 41057, ""});
  EXPECT_EQ(WsTrackPopupMenu(popup, 0, 100, 120, owner_), 1);
  world_.Pump();
  bool posted = false;
  for (const QrGuiRecord& r : QrGuiLog()) posted = posted || (r.hwnd == owner_ && r.msg == kWmCommand && WsLoWord(r.wParam) == 41057);
  EXPECT_TRUE(posted);
  // Dismissed; a title can't be chosen; right alignment ends at the point.
  EXPECT_EQ(WsTrackPopupMenu(popup, kTpmReturnCmd, 100, 120, owner_), 0);
  PlatHeadlessPushMenuAnswer({PlatHeadlessMenuAnswer::kText, 0, "Control Assignment"});
  EXPECT_EQ(WsTrackPopupMenu(popup, kTpmReturnCmd, 100, 120, owner_), 0);
  EXPECT_EQ(WsTrackPopupMenu(popup, kTpmReturnCmd | kTpmRightAlign, 400, 120, owner_), 0);
  EXPECT_EQ(PlatHeadlessMenuLog().back().screenX, 400 - WsMenuExtent(popup).cx);
  WsDestroyMenu(top);
}

TEST_F(QrGuiMenuTest, DestroyingAMenuDestroysEveryLevelBelowIt)
{
  // Built in code, menus nest as deep as the caller makes them; a menu that
  // is its own descendant still ends the walk.
  std::vector<WsHmenu> chain{WsCreatePopupMenu()};
  for (int i = 0; i < 40; ++i) {
    WsHmenu sub = WsCreatePopupMenu();
    ASSERT_TRUE(WsAppendMenu(chain.back(), kMfPopup, reinterpret_cast<uintptr_t>(sub), "Deeper"));
    chain.push_back(sub);
  }
  WsAppendMenu(chain.back(), kMfPopup, reinterpret_cast<uintptr_t>(chain[20]), "Around");
  EXPECT_TRUE(WsDestroyMenu(chain.front()));
  for (size_t i = 0; i < chain.size(); ++i) EXPECT_FALSE(WsIsMenu(chain[i])) << i;
}

TEST_F(QrGuiMenuTest, MalformedMenuBytesAreRefused)
{
  const std::vector<uint8_t> good = ResourceBytes(4, 161);
  ASSERT_GT(good.size(), 100u);
  WsHmenu ok = WsLoadMenuIndirect(good.data(), good.size());
  ASSERT_TRUE(ok);
  WsDestroyMenu(ok);
  for (size_t cut : {size_t{0}, size_t{1}, size_t{3}, size_t{6}, size_t{9}, good.size() / 2, good.size() - 1}) {
    std::vector<uint8_t> bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(cut));
    EXPECT_EQ(WsLoadMenuIndirect(bytes.data(), bytes.size()), nullptr) << cut;
  }
  std::vector<uint8_t> version = good;
  version[0] = 1;
  EXPECT_EQ(WsLoadMenuIndirect(version.data(), version.size()), nullptr);
  // A text length beyond the data.
  std::vector<uint8_t> longText = good;
  longText[6] = 0xFF;
  longText[7] = 0x7F;
  EXPECT_EQ(WsLoadMenuIndirect(longText.data(), longText.size()), nullptr);
  // Popups nested past any sensible depth.
  std::vector<uint8_t> deep = {0, 0};
  for (int i = 0; i < 40; ++i) deep.insert(deep.end(), {0x90, 0, 0, 0, 0, 0});
  EXPECT_EQ(WsLoadMenuIndirect(deep.data(), deep.size()), nullptr);
}

// ---------------------------------------------------------------------------
// Dialogs.

struct DialogLog {
  std::vector<int> commands;
  int inits = 0;
  WsHwnd dialog = nullptr;
  WsLParam init = 0;
};
DialogLog* gDialog = nullptr;

intptr_t RecordingDialog(WsHwnd h, uint32_t msg, WsWParam w, WsLParam l)
{
  if (!gDialog) return 0;
  if (msg == kWmInitDialog) {
    ++gDialog->inits;
    gDialog->dialog = h;
    gDialog->init = l;
    return 1;
  }
  if (msg == kWmCommand) {
    gDialog->commands.push_back(WsLoWord(w));
    if (WsLoWord(w) == kIdOk || WsLoWord(w) == kIdCancel) WsEndDialog(h, WsLoWord(w));
    return 1;
  }
  return 0;
}

class QrGuiDialogTest : public QrGuiMenuTest {
 protected:
  void SetUp() override
  {
    QrGuiMenuTest::SetUp();
    gDialog = &log_;
  }
  void TearDown() override
  {
    WsSetModalStepHook(nullptr, nullptr);
    gDialog = nullptr;
    QrGuiMenuTest::TearDown();
  }
  // Runs the steps one per turn of the modal loop, then closes what is open.
  void Script(std::vector<std::function<void()>> steps)
  {
    steps_ = std::move(steps);
    next_ = 0;
    WsSetModalStepHook(
        [](void* c) {
          auto* self = static_cast<QrGuiDialogTest*>(c);
          if (self->next_ < self->steps_.size()) {
            self->steps_[self->next_++]();
          } else if (WsHwnd a = WsGetActiveWindow()) {
            WsEndDialog(a, -2);  // a script that did not end it
          }
        },
        this);
  }
  DialogLog log_;
  std::vector<std::function<void()>> steps_;
  size_t next_ = 0;
};

TEST_F(QrGuiDialogTest, TheControllerMapDialogLaysOutInDialogUnits)
{
  WsDlgTemplate t;
  ASSERT_TRUE(WsLoadDialogTemplate(256, &t));
  EXPECT_EQ(t.cx, 256);
  EXPECT_EQ(t.cy, 160);
  ASSERT_EQ(t.items.size(), 8u);
  EXPECT_EQ(t.items[0].className, "SysListView32");
  EXPECT_EQ(t.items[0].id, 1024);
  const WsHwnd dlg = WsCreateDialogIndirectParam(t, owner_, &RecordingDialog, 77);
  ASSERT_TRUE(dlg);
  EXPECT_EQ(log_.inits, 1);
  EXPECT_EQ(log_.init, 77);
  EXPECT_EQ(WsGetClassName(dlg), "#32770");
  EXPECT_EQ(WsGetWindowText(dlg), t.title);
  WsRect want{0, 0, 256, 160};
  ASSERT_TRUE(WsMapDialogRect(dlg, &want));
  WsRect got;
  WsGetClientRect(dlg, &got);
  EXPECT_EQ(got.Width(), want.Width());
  EXPECT_EQ(got.Height(), want.Height());
  for (const WsDlgItemTemplate& it : t.items) {
    const WsHwnd c = WsGetDlgItem(dlg, it.id);
    ASSERT_TRUE(c) << it.id;
    EXPECT_EQ(WsGetClassName(c), it.className);
    WsRect r{it.x, it.y, it.x + it.cx, it.y + it.cy};
    WsMapDialogRect(dlg, &r);
    WsRect at;
    WsGetWindowRect(c, &at);
    WsPoint origin{0, 0};
    WsClientToScreen(dlg, &origin);
    EXPECT_EQ(at.Offset(-origin.x, -origin.y), r) << it.id;
    EXPECT_EQ(WsSendMessage(c, kWmGetFont, 0, 0), WsSendMessage(dlg, kWmGetFont, 0, 0));
  }
  EXPECT_EQ(WsGetDlgItemText(dlg, 1027), "&Load...");
  // The first control with a tab stop has the focus; Tab walks in order.
  EXPECT_EQ(WsGetFocus(), WsGetDlgItem(dlg, 1024));
  EXPECT_EQ(WsGetNextDlgTabItem(dlg, WsGetDlgItem(dlg, 1024), false), WsGetDlgItem(dlg, kIdOk));
  EXPECT_EQ(WsGetNextDlgTabItem(dlg, WsGetDlgItem(dlg, 1025), false), WsGetDlgItem(dlg, 1024));  // wraps
  EXPECT_EQ(WsGetNextDlgTabItem(dlg, WsGetDlgItem(dlg, 1024), true), WsGetDlgItem(dlg, 1025));
  // The push-like check box.
  EXPECT_TRUE(WsCheckDlgButton(dlg, 1025, kBstChecked));
  EXPECT_EQ(WsIsDlgButtonChecked(dlg, 1025), kBstChecked);
  bool ok = true;
  WsSetDlgItemInt(dlg, 1026, -12, true);
  EXPECT_EQ(WsGetDlgItemInt(dlg, 1026, &ok, true), -12);
  EXPECT_TRUE(ok);
  WsSetDlgItemText(dlg, 1026, "12x");
  WsGetDlgItemInt(dlg, 1026, &ok, true);
  EXPECT_FALSE(ok);
  WsDestroyWindow(dlg);
  EXPECT_FALSE(WsMapDialogRect(dlg, &want));
}

TEST_F(QrGuiDialogTest, AModalDialogDisablesItsOwnerAndTakesItsKeys)
{
  WsDlgTemplate t;
  ASSERT_TRUE(WsLoadDialogTemplate(256, &t));
  bool ownerDisabled = false;
  WsHwnd focusAfterTabs = nullptr, cancel = nullptr;
  Script({[&] { ownerDisabled = !WsIsWindowEnabled(owner_); },
          [&] { QrGuiKey(log_.dialog, kVkTab); },
          [&] { QrGuiKey(log_.dialog, kVkTab); },
          [&] {
            focusAfterTabs = WsGetFocus();
            cancel = WsGetDlgItem(log_.dialog, kIdCancel);
          },
          // Enter on the Cancel button presses it, not the default button.
          [&] { QrGuiKey(log_.dialog, kVkReturn); }});
  EXPECT_EQ(WsDialogBoxIndirectParam(t, owner_, &RecordingDialog, 0), kIdCancel);
  EXPECT_TRUE(ownerDisabled);
  EXPECT_EQ(focusAfterTabs, cancel);
  EXPECT_TRUE(cancel);
  EXPECT_EQ(log_.commands, std::vector<int>{kIdCancel});
  EXPECT_TRUE(WsIsWindowEnabled(owner_));
  EXPECT_FALSE(WsIsWindow(log_.dialog));

  // Enter on the list view goes to the default button; Escape cancels.
  log_ = DialogLog{};
  Script({[&] { QrGuiKey(log_.dialog, kVkReturn); }});
  EXPECT_EQ(WsDialogBoxParam(256, owner_, &RecordingDialog, 0), kIdOk);
  log_ = DialogLog{};
  Script({[&] { QrGuiKey(log_.dialog, kVkEscape); }});
  EXPECT_EQ(WsDialogBoxParam(256, owner_, &RecordingDialog, 0), kIdCancel);
  // Closing the window cancels too.
  log_ = DialogLog{};
  Script({[&] { WsSendMessage(log_.dialog, kWmClose, 0, 0); }});
  EXPECT_EQ(WsDialogBoxParam(256, owner_, &RecordingDialog, 0), kIdCancel);
  EXPECT_EQ(WsDialogBoxParam(4242, owner_, &RecordingDialog, 0), -1);  // no such dialog
}

TEST_F(QrGuiDialogTest, MalformedDialogBytesAreRefused)
{
  const std::vector<uint8_t> good = ResourceBytes(5, 256);
  WsDlgTemplate t;
  ASSERT_TRUE(WsParseDialogTemplate(good.data(), good.size(), &t));
  for (size_t cut : {size_t{0}, size_t{4}, size_t{17}, size_t{20}, good.size() / 2, good.size() - 1}) {
    EXPECT_FALSE(WsParseDialogTemplate(good.data(), cut, &t)) << cut;
  }
  std::vector<uint8_t> extra = good;
  extra.push_back(0);
  EXPECT_FALSE(WsParseDialogTemplate(extra.data(), extra.size(), &t));
  // A font name longer than a face name can be.
  std::vector<uint8_t> font = good;
  font[18] = 40;
  font[19] = 0;
  EXPECT_FALSE(WsParseDialogTemplate(font.data(), font.size(), &t));
}

TEST_F(QrGuiDialogTest, MessageBoxesAnswerWithTheButtonPressed)
{
  auto box = [] { return WsGetActiveWindow(); };
  struct Case {
    uint32_t type;
    std::function<void()> press;
    int answer;
  };
  const std::vector<Case> cases = {
      {kMbOk, [&] { QrGuiKey(box(), kVkReturn); }, kIdOk},
      {kMbOk, [&] { QrGuiKey(box(), kVkEscape); }, kIdOk},
      {kMbOkCancel, [&] { QrGuiKey(box(), kVkEscape); }, kIdCancel},
      {kMbOkCancel, [&] { WsSendMessage(box(), kWmClose, 0, 0); }, kIdCancel},
      {kMbYesNoCancel | kMbDefButton2, [&] { QrGuiKey(box(), kVkReturn); }, kIdNo},
      {kMbYesNo, [&] { QrGuiClick(WsGetDlgItem(box(), kIdYes), 5, 5); }, kIdYes},
      {kMbRetryCancel, [&] { QrGuiClick(WsGetDlgItem(box(), kIdRetry), 5, 5); }, kIdRetry},
  };
  for (size_t i = 0; i < cases.size(); ++i) {
    std::string text;
    Script({[&] { text = WsMessageBoxText(box()); }, cases[i].press});
    EXPECT_EQ(WsMessageBox(owner_, "Could not read the file.", "Quorumrack", cases[i].type), cases[i].answer) << i;
    EXPECT_EQ(text, "Could not read the file.");
  }
  // Yes/No has no way out but its buttons: Escape and closing do nothing.
  Script({[&] { QrGuiKey(box(), kVkEscape); }, [&] { WsSendMessage(box(), kWmClose, 0, 0); },
          [&] { QrGuiClick(WsGetDlgItem(box(), kIdNo), 5, 5); }});
  EXPECT_EQ(WsMessageBox(owner_, "Replace?", "Quorumrack", kMbYesNo), kIdNo);
  EXPECT_EQ(next_, 3u);
  // An icon sounds.
  const int beeps = WsBeepCount();
  Script({[&] { QrGuiKey(box(), kVkReturn); }});
  WsMessageBox(owner_, "Careful", "Quorumrack", kMbOk | kMbIconExclamation);
  EXPECT_EQ(WsBeepCount(), beeps + 1);
  EXPECT_TRUE(WsIsWindowEnabled(owner_));
}

TEST_F(QrGuiDialogTest, FileChoosersMapTheFilterAndAddTheExtension)
{
  char dir[] = "/tmp/qrgui-files-XXXXXX";
  ASSERT_TRUE(mkdtemp(dir));
  WsOpenFileName ofn;
  ofn.owner = owner_;
  ofn.filter = "Program files (*.fxp)|*.fxp|All files (*.*)|*.*|";
  ofn.filterIndex = 2;
  ofn.initialDir = dir;
  ofn.defExt = "fxp";
  ofn.flags = kOfnOverwritePrompt | kOfnPathMustExist | kOfnHideReadOnly | kOfnExplorer;
  PlatHeadlessFileAnswer a;
  a.kind = PlatHeadlessFileAnswer::kOk;
  a.name = "Warm pad";
  PlatHeadlessPushFileAnswer(a);
  ASSERT_TRUE(WsGetSaveFileName(&ofn));
  EXPECT_EQ(ofn.file, std::string(dir) + "/Warm pad.fxp");
  EXPECT_EQ(ofn.filterIndex, 2);
  const PlatFileRequest req = PlatHeadlessFileLog().back().request;
  ASSERT_EQ(req.filters.size(), 2u);
  EXPECT_EQ(req.filters[0].description, "Program files (*.fxp)");
  EXPECT_EQ(req.filters[0].patterns, "*.fxp");
  EXPECT_EQ(req.filterIndex, 1);
  EXPECT_TRUE(req.save && req.overwritePrompt);
  // Cancelled: false without an error; a file that must exist and does not.
  PlatHeadlessPushFileAnswer(PlatHeadlessFileAnswer{});
  EXPECT_FALSE(WsGetOpenFileName(&ofn));
  EXPECT_EQ(ofn.error, 0u);
  a.name = "missing.fxp";
  PlatHeadlessPushFileAnswer(a);
  ofn.flags = kOfnFileMustExist;
  EXPECT_FALSE(WsGetOpenFileName(&ofn));
  // A path too long for the caller's buffer.
  a.name = std::string(300, 'x');
  PlatHeadlessPushFileAnswer(a);
  ofn.flags = 0;
  EXPECT_FALSE(WsGetSaveFileName(&ofn));
  EXPECT_EQ(ofn.error, kFnErrBufferTooSmall);
  rmdir(dir);
}

}  // namespace
