// Where a menu level's items go: columns, the place on the screen, and the
// scrolling of a level taller than the screen, through which every item can
// be brought into view and hit where it is drawn.
#include <gtest/gtest.h>

#include <string>

#include "platform/gui/menu_layout.h"

namespace {

int EightPerChar(const char* text) { return 8 * static_cast<int>(std::string(text).size()); }

PlatMenu Items(int count, int breakEvery = 0)
{
  PlatMenu m;
  for (int i = 0; i < count; ++i) {
    PlatMenuItem it;
    it.id = i + 1;
    it.text = "Item " + std::to_string(i);
    it.columnBreak = breakEvery > 0 && i > 0 && i % breakEvery == 0;
    m.items.push_back(it);
  }
  return m;
}

bool Empty(const PlatRect& r) { return r.right <= r.left || r.bottom <= r.top; }

TEST(PlatformMenuLayout, ALevelThatFitsShowsEveryRowAndStaysOnTheScreen)
{
  struct Case {
    int x, y, expectX, expectY;
  };
  const PlatMenu menu = Items(6);
  for (const Case& c : {Case{100, 50, 100, 50}, Case{1000, 50, 1024 - (6 * 8 + 36), 50}, Case{100, 760, 100, 768 - (6 * 16 + 4)}}) {
    PlatMenuLayout l(menu, c.x, c.y, 1024, 768, &EightPerChar);
    EXPECT_FALSE(l.Scrolls());
    EXPECT_EQ(l.Height(), 6 * 16 + 4);
    EXPECT_EQ(l.Width(), 6 * 8 + 36);
    EXPECT_EQ(l.X(), c.expectX);
    EXPECT_EQ(l.Y(), c.expectY);
    EXPECT_TRUE(Empty(l.UpArrow()));
    for (int i = 0; i < 6; ++i) {
      const PlatRect r = l.ItemRect(i);
      EXPECT_EQ(r.top, 2 + 16 * i);
      EXPECT_EQ(l.ItemAt(r.left + 3, r.top + 8), i);
    }
    EXPECT_FALSE(l.ScrollBy(3));
  }
}

TEST(PlatformMenuLayout, ALevelTallerThanTheScreenScrollsAndEveryItemCanBeBroughtIntoViewAndHit)
{
  // Glideformer's controller menus: 96 rows, 1,540 pixels, on screens of 768 and 1,080.
  for (const int screen : {768, 1080}) {
    PlatMenuLayout l(Items(96), 300, 200, 1920, screen, &EightPerChar);
    ASSERT_TRUE(l.Scrolls()) << screen;
    EXPECT_LE(l.Height(), screen);
    EXPECT_GT(l.Height(), screen - 16 - 2 * PlatMenuLayout::kArrowHeight);
    EXPECT_EQ(l.Y() + l.Height() <= screen, true);
    EXPECT_FALSE(l.CanScrollUp());
    EXPECT_TRUE(l.CanScrollDown());
    for (int i = 0; i < 96; ++i) {
      l.Reveal(i);
      const PlatRect r = l.ItemRect(i);
      ASSERT_FALSE(Empty(r)) << "item " << i << " on " << screen;
      EXPECT_GE(r.top, l.UpArrow().bottom);
      EXPECT_LE(r.bottom, l.DownArrow().top);
      EXPECT_EQ(l.ItemAt(r.left + 5, (r.top + r.bottom) / 2), i);
      // Nothing out of view is hit or drawn.
      EXPECT_TRUE(Empty(l.ItemRect(l.FirstRow() + l.VisibleRows()))) << i;
    }
    EXPECT_FALSE(l.CanScrollDown());
    EXPECT_EQ(l.FirstRow(), 96 - l.VisibleRows());
    // The bands are the arrows, not items.
    EXPECT_EQ(l.ArrowAt(10, 3), -1);
    EXPECT_EQ(l.ArrowAt(10, l.Height() - 3), 1);
    EXPECT_EQ(l.ItemAt(10, 3), -1);
    EXPECT_EQ(l.ItemAt(10, l.Height() - 3), -1);
    // Scrolling stops at both ends.
    EXPECT_FALSE(l.ScrollBy(5));
    EXPECT_TRUE(l.ScrollBy(-1000));
    EXPECT_EQ(l.FirstRow(), 0);
    EXPECT_FALSE(l.ScrollBy(-1));
  }
}

TEST(PlatformMenuLayout, AColumnBreakStartsANewColumnBesideTheFirst)
{
  const PlatMenuLayout l(Items(10, 4), 0, 0, 1024, 768, &EightPerChar);
  EXPECT_FALSE(l.Scrolls());
  EXPECT_EQ(l.Rows(), 4);
  EXPECT_EQ(l.ItemRect(4).top, l.ItemRect(0).top);
  EXPECT_EQ(l.ItemRect(4).left, l.ItemRect(0).right);
  EXPECT_EQ(l.ItemRect(9).left, l.ItemRect(8).left);
  EXPECT_EQ(l.ItemAt(l.ItemRect(9).left + 1, l.ItemRect(9).top + 1), 9);
  EXPECT_EQ(l.ItemAt(l.ItemRect(9).left + 1, l.ItemRect(9).bottom + 1), -1);  // column of two
}

}  // namespace
