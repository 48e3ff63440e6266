// Popup menus: the stored form, the changes pages make, what opens on the
// platform, and the skin's look.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/gui/headless.h"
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

std::unique_ptr<PopupMenu> SampleBar()
{
  Blob b;
  b.Item(PopupMenu::kPopup, 0, "Controller", true);
  b.Item(PopupMenu::kPopup, 0, "&Controllers");
  b.Item(0, 1, "CC 0:Bank Select");
  b.Item(PopupMenu::kMenuBreak, 2, "CC 1:Modulation", true);
  b.Item(0, 41056, "&Learn");
  b.Item(0, 41058, "Cancel to &Learn");
  b.Item(PopupMenu::kSeparator, 0, "");
  b.Item(0, 41057, "&Not Assigned", true);
  return PopupMenu::Parse(b.bytes.data(), b.bytes.size());
}

TEST(QrEdMenu, ParsesNestedLevelsAndRefusesCutShortData)
{
  auto bar = SampleBar();
  ASSERT_TRUE(bar);
  ASSERT_EQ(bar->Count(), 1);
  PopupMenu* menu = bar->SubMenu(0);
  ASSERT_TRUE(menu);
  ASSERT_EQ(menu->Count(), 5);
  ASSERT_TRUE(menu->SubMenu(0));
  EXPECT_EQ(menu->SubMenu(0)->Count(), 2);
  EXPECT_EQ(menu->SubMenu(0)->At(1)->flags & PopupMenu::kMenuBreak, PopupMenu::kMenuBreak);
  EXPECT_EQ(menu->TextAt(1), "&Learn");
  EXPECT_EQ(menu->PositionOf(41057), 4);
  EXPECT_EQ(menu->At(3)->flags & PopupMenu::kSeparator, PopupMenu::kSeparator);
  // Every prefix of the data but the whole is refused or empty, never read past.
  Blob b;
  b.Item(PopupMenu::kPopup, 0, "Menu", true);
  b.Item(0, 7, "Seven", true);
  for (size_t n = 0; n < b.bytes.size(); ++n) {
    auto m = PopupMenu::Parse(b.bytes.data(), n);
    EXPECT_TRUE(!m || m->Count() == 0) << n;
  }
  EXPECT_TRUE(PopupMenu::Parse(b.bytes.data(), b.bytes.size()));
}

TEST(QrEdMenu, ChangesFindCommandsInSubmenus)
{
  auto bar = SampleBar();
  PopupMenu* menu = bar->SubMenu(0);
  EXPECT_TRUE(menu->Check(2, true));
  EXPECT_EQ(menu->Find(2)->flags & PopupMenu::kChecked, PopupMenu::kChecked);
  EXPECT_TRUE(menu->Enable(41056, false));
  EXPECT_EQ(menu->Find(41056)->flags & PopupMenu::kGrayed, PopupMenu::kGrayed);
  EXPECT_TRUE(menu->RemoveCommand(41058));
  EXPECT_EQ(menu->Find(41058), nullptr);
  EXPECT_TRUE(menu->RemoveCommand(1));
  EXPECT_EQ(menu->SubMenu(0)->Count(), 1);
  EXPECT_FALSE(menu->RemoveCommand(999));
  menu->AppendSeparator();
  menu->Append(10, "Ten");
  menu->Append(11, "Eleven");
  menu->CheckRadio(10, 11, 11);
  EXPECT_EQ(menu->Find(10)->flags & PopupMenu::kChecked, 0u);
  EXPECT_EQ(menu->Find(11)->flags & (PopupMenu::kChecked | PopupMenu::kRadioCheck), PopupMenu::kChecked | PopupMenu::kRadioCheck);
  EXPECT_TRUE(menu->SetText(11, "XI"));
  EXPECT_EQ(menu->Find(11)->text, "XI");
}

TEST(QrEdMenu, DisplayTextDropsMnemonicsAndSetsOffAccelerators)
{
  EXPECT_EQ(MenuDisplayText("&Copy\tCtrl+C"), "Copy   Ctrl+C");
  EXPECT_EQ(MenuDisplayText("Salt && Pepper"), "Salt & Pepper");
  EXPECT_EQ(MenuDisplayText("Enable &Gradient"), "Enable Gradient");
  EXPECT_EQ(MenuDisplayText("&"), "");
}

TEST(QrEdMenu, TrackAnswersTheChosenCommandAndOffersTheSkinsLook)
{
  PlatHeadlessReset();
  auto bar = SampleBar();
  PopupMenu* menu = bar->SubMenu(0);
  PlatHeadlessMenuAnswer a;
  a.kind = PlatHeadlessMenuAnswer::kCommand;
  a.command = 2;  // in the submenu
  PlatHeadlessPushMenuAnswer(a);
  EXPECT_EQ(TrackPopupMenu(*menu, PopupMenu::kReturnCmd, WsPoint{300, 200}, nullptr), 2);
  // Separators and disabled items are never chosen.
  a.command = 0;
  PlatHeadlessPushMenuAnswer(a);
  EXPECT_EQ(TrackPopupMenu(*menu, PopupMenu::kReturnCmd, WsPoint{300, 200}, nullptr), 0);
  menu->Enable(41057, false);
  a.command = 41057;
  PlatHeadlessPushMenuAnswer(a);
  EXPECT_EQ(TrackPopupMenu(*menu, PopupMenu::kReturnCmd, WsPoint{300, 200}, nullptr), 0);
  PlatHeadlessPushMenuAnswer(PlatHeadlessMenuAnswer{});
  EXPECT_EQ(TrackPopupMenu(*menu, PopupMenu::kReturnCmd | PopupMenu::kRightAlign, WsPoint{300, 200}, nullptr), 0);

  std::vector<PlatHeadlessMenuRecord> log = PlatHeadlessMenuLog();
  ASSERT_EQ(log.size(), 4u);
  EXPECT_EQ(log[0].menu.items[0].text, "Controllers");
  EXPECT_TRUE(log[0].menu.items[3].separator);
  EXPECT_FALSE(log[0].menu.items[3].enabled);
  EXPECT_EQ(log[0].screenX, 300);
  EXPECT_LT(log[3].screenX, 300);  // the right edge at the point
  EXPECT_EQ(log[3].screenY, 200);

  // The skin: plain while no editor window is open, dressed while one is.
  const auto fake = reinterpret_cast<WsHwnd>(uintptr_t{0x51});
  MenuSkinHook::Configure(true, true);
  EXPECT_FALSE(MenuSkinHook::Installed());
  EXPECT_FALSE(MenuSkinHook::Look().gradient);
  MenuSkinHook::AddWindow(fake);
  MenuSkinHook::AddWindow(fake);
  EXPECT_EQ(MenuSkinHook::Windows().size(), 1u);
  EXPECT_TRUE(MenuSkinHook::Installed());
  PlatHeadlessReset();
  PlatHeadlessPushMenuAnswer(PlatHeadlessMenuAnswer{});
  TrackPopupMenu(*menu, PopupMenu::kReturnCmd, WsPoint{0, 0}, nullptr);
  log = PlatHeadlessMenuLog();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_TRUE(log[0].menu.gradient);
  EXPECT_EQ(log[0].menu.alpha, MenuSkinHook::kTransparentAlpha);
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
}

}  // namespace
