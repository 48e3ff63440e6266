// Popup menus of the pages: the first popup of a library menu taken out of
// its bar, titles and submenus added, what opens on the platform, and the
// skin's look.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/gui/headless.h"
#include "platform/msgloop/PlatMsgLoop.h"
#include "quorumrack/editor/MenuSkin.h"
#include "quorumrack/editor/PopupMenu.h"

namespace {

// Menu records as the resource compiler writes them.
struct Blob {
  std::vector<uint8_t> bytes{0, 0};
  void U16(uint32_t v)
  {
    bytes.push_back(static_cast<uint8_t>(v));
    bytes.push_back(static_cast<uint8_t>(v >> 8));
  }
  void Item(uint32_t flags, int id, const std::string& text, bool last = false)
  {
    U16(flags | (last ? 0x80 : 0));
    U16(static_cast<uint32_t>(id));
    U16(static_cast<uint32_t>(text.size()));
    bytes.insert(bytes.end(), text.begin(), text.end());
  }
};

OwnedMenu SampleMenu()
{
  Blob b;
  b.Item(kMfPopup, 0, "Controller", true);
  b.Item(kMfPopup, 0, "&Controllers");
  b.Item(0, 1, "CC 0:Bank Select");
  b.Item(kMfMenuBreak, 2, "CC 1:Modulation", true);
  b.Item(0, 41056, "&Learn\tCtrl+L");
  b.Item(0, 41058, "Salt && Pepper");
  b.Item(kMfSeparator, 0, "");
  b.Item(0, 41057, "&Not Assigned", true);
  OwnedMenu bar(WsLoadMenuIndirect(b.bytes.data(), b.bytes.size()));
  WsHmenu popup = WsGetSubMenu(bar.get(), 0);
  WsRemoveMenu(bar.get(), 0, kMfByPosition);
  return OwnedMenu(popup);
}

class QrEdMenuTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    PlatHeadlessReset();
    ASSERT_TRUE(WsSetLoop(&loop_));
    host_ = PlatHeadlessCreateHostWindow(400, 300);
    owner_ = WsWrapNativeWindow(host_);
    ASSERT_TRUE(owner_);
  }
  void TearDown() override
  {
    WsDestroyWindow(owner_);
    WsPumpPending();
    WsSetLoop(nullptr);
    PlatHeadlessDestroyHostWindow(host_);
    PlatHeadlessReset();
  }
  PlatMsgLoop loop_;
  PlatWindowHandle host_ = nullptr;
  WsHwnd owner_ = nullptr;
};

TEST_F(QrEdMenuTest, LibraryPopupsOutliveTheirBarAndTakeTitlesAndSubmenus)
{
  EXPECT_FALSE(LoadPopupMenu(0xFFF0));  // no such menu in the library
  OwnedMenu menu = SampleMenu();
  ASSERT_TRUE(WsIsMenu(menu.get()));
  ASSERT_EQ(WsGetMenuItemCount(menu.get()), 5);
  EXPECT_TRUE(MenuHasCommand(menu.get(), 2));  // in the submenu
  EXPECT_FALSE(MenuHasCommand(menu.get(), 0));  // a separator is no command

  InsertMenuTitle(menu.get(), 0, "Control Assignment");
  const int title = WsGetMenuState(menu.get(), 0, kMfByPosition);
  EXPECT_EQ(title & (kMfOwnerDraw | kMfGrayed), static_cast<int>(kMfOwnerDraw | kMfGrayed));
  OwnedMenu sub = NewPopupMenu();
  WsAppendMenu(sub.get(), kMfString, 77, "Seventy-seven");
  WsHmenu held = sub.get();
  InsertSubMenu(menu.get(), -1, "More", std::move(sub));
  ASSERT_EQ(WsGetMenuItemCount(menu.get()), 7);
  EXPECT_EQ(WsGetSubMenu(menu.get(), 6), held);
  EXPECT_TRUE(MenuHasCommand(menu.get(), 77));
  // Destroying the menu takes every level with it.
  menu.reset();
  EXPECT_FALSE(WsIsMenu(held));
}

TEST_F(QrEdMenuTest, TrackAnswersTheChosenCommandShowsTheTextsAndTheObserverSeesIt)
{
  OwnedMenu menu = SampleMenu();
  int observed = 0;
  SetMenuObserver([](WsHmenu, void* context) { ++*static_cast<int*>(context); }, &observed);
  PlatHeadlessMenuAnswer a;
  a.kind = PlatHeadlessMenuAnswer::kCommand;
  a.command = 2;  // in the submenu
  PlatHeadlessPushMenuAnswer(a);
  EXPECT_EQ(TrackPopupMenu(menu.get(), kTpmReturnCmd, WsPoint{300, 200}, owner_), 2);
  // Separators and disabled items are never chosen.
  a.command = 0;
  PlatHeadlessPushMenuAnswer(a);
  EXPECT_EQ(TrackPopupMenu(menu.get(), kTpmReturnCmd, WsPoint{300, 200}, owner_), 0);
  WsEnableMenuItem(menu.get(), 41057, kMfGrayed);
  a.command = 41057;
  PlatHeadlessPushMenuAnswer(a);
  EXPECT_EQ(TrackPopupMenu(menu.get(), kTpmReturnCmd, WsPoint{300, 200}, owner_), 0);
  PlatHeadlessPushMenuAnswer(PlatHeadlessMenuAnswer{});
  EXPECT_EQ(TrackPopupMenu(menu.get(), kTpmReturnCmd | kTpmRightAlign, WsPoint{300, 200}, owner_), 0);
  // An empty menu is offered to the observer but never opens.
  OwnedMenu empty = NewPopupMenu();
  EXPECT_EQ(TrackPopupMenu(empty.get(), kTpmReturnCmd, WsPoint{0, 0}, owner_), 0);
  SetMenuObserver(nullptr, nullptr);
  EXPECT_EQ(observed, 5);

  const std::vector<PlatHeadlessMenuRecord> log = PlatHeadlessMenuLog();
  ASSERT_EQ(log.size(), 4u);
  const PlatMenu& shown = log[0].menu;
  EXPECT_EQ(shown.items[0].text, "Controllers");
  ASSERT_TRUE(shown.items[0].submenu);
  EXPECT_TRUE(shown.items[0].submenu->items[1].columnBreak);
  // Mnemonic marks go, "&&" is one ampersand, the accelerator is set off.
  EXPECT_EQ(shown.items[1].text, "Learn   Ctrl+L");
  EXPECT_EQ(shown.items[2].text, "Salt & Pepper");
  EXPECT_TRUE(shown.items[3].separator);
  EXPECT_FALSE(shown.items[3].enabled);
  EXPECT_EQ(log[0].screenX, 300);
  EXPECT_LT(log[3].screenX, 300);  // the right edge at the point
  EXPECT_EQ(log[3].screenY, 200);
  EXPECT_FALSE(shown.gradient);
  EXPECT_EQ(shown.alpha, 255);
}

TEST_F(QrEdMenuTest, TheSkinDressesEveryLevelWhileAnEditorWindowIsOpen)
{
  OwnedMenu menu = SampleMenu();
  const auto fake = reinterpret_cast<WsHwnd>(uintptr_t{0x51});
  MenuSkinHook::Configure(true, true);
  EXPECT_FALSE(MenuSkinHook::Installed());
  EXPECT_FALSE(MenuSkinHook::Look().gradient);
  MenuSkinHook::AddWindow(fake);
  MenuSkinHook::AddWindow(fake);
  EXPECT_EQ(MenuSkinHook::Windows().size(), 1u);
  EXPECT_TRUE(MenuSkinHook::Installed());
  PlatHeadlessPushMenuAnswer(PlatHeadlessMenuAnswer{});
  TrackPopupMenu(menu.get(), kTpmReturnCmd, WsPoint{0, 0}, owner_);
  std::vector<PlatHeadlessMenuRecord> log = PlatHeadlessMenuLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].menu.gradient);
  EXPECT_EQ(log[0].menu.alpha, MenuSkinHook::kTransparentAlpha);
  ASSERT_TRUE(log[0].menu.items[0].submenu);
  EXPECT_TRUE(log[0].menu.items[0].submenu->gradient);
  EXPECT_EQ(log[0].menu.items[0].submenu->alpha, MenuSkinHook::kTransparentAlpha);
  MenuSkinHook::Configure(false, true);
  EXPECT_EQ(MenuSkinHook::Look().alpha, MenuSkinHook::kTransparentAlpha);
  EXPECT_FALSE(MenuSkinHook::Look().gradient);
  MenuSkinHook::Configure(false, false);
  EXPECT_FALSE(MenuSkinHook::Installed());
  MenuSkinHook::Configure(true, false);
  EXPECT_TRUE(MenuSkinHook::Installed());
  // Closing the last editor window takes the skin away, settings or not.
  MenuSkinHook::RemoveWindow(fake);
  EXPECT_FALSE(MenuSkinHook::Installed());
  PlatHeadlessReset();
  PlatHeadlessPushMenuAnswer(PlatHeadlessMenuAnswer{});
  TrackPopupMenu(menu.get(), kTpmReturnCmd, WsPoint{0, 0}, owner_);
  log = PlatHeadlessMenuLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_FALSE(log[0].menu.gradient);
  EXPECT_EQ(log[0].menu.alpha, 255);
}

}  // namespace
