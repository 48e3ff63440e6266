// The program list: the grid and its pages, keys, items stored or asked
// for, hit testing, the drop mark and highlight, drag start and drag image.
#include <gtest/gtest.h>

#include "quorumrack/editor/GuiProgramList.h"
#include "tests/quorumrack_gui/QrGuiTestUtil.h"

namespace {

class QrGuiProgramListTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_TRUE(world_.Ok());
    list_ = Make(127);
  }
  WsHwnd Make(int32_t max)
  {
    templates_.push_back(std::make_unique<QrGuiTemplate>(
        QrGuiRec(1, "gui_form", 0, 0, 800, 300),
        std::vector<QrGuiRec>{QrGuiRec(10, "gui_pgmlist", 10, 10, 530, 80).Font("QUOR LCD,9").Colors(0xFF000000u, 0xFFFFFFFFu)}));
    const WsHwnd h = page_.Create(templates_.back()->Child(0));
    const GuiGrid grid{4, 8};
    WsSendMessage(h, GLM_SETGRID, reinterpret_cast<WsWParam>(&grid), 0);
    const GuiRange r{0, max, 0, 0, 0};
    WsSendMessage(h, GUIM_SETRANGE, reinterpret_cast<WsWParam>(&r), 0);
    for (int32_t i = 0; i <= max; ++i) {
      GuiListItem it;
      it.index = i;
      it.text = GuiCallbackText();
      it.data = static_cast<uint32_t>(1000 + i);
      WsSendMessage(h, GLM_SETITEM, reinterpret_cast<WsWParam>(&it), 0);
    }
    page_.Clear();
    return h;
  }
  GuiProgramList* List(WsHwnd h) { return static_cast<GuiProgramList*>(GuiControlOf(h)); }
  int32_t Value() { return static_cast<int32_t>(WsSendMessage(list_, GUIM_GETVALUE, 0, 0)); }
  int32_t Page() { return static_cast<int32_t>(WsSendMessage(list_, GLM_GETPAGE, 0, 0)); }

  QrGuiWorld world_;
  QrGuiPage page_{world_};
  std::vector<std::unique_ptr<QrGuiTemplate>> templates_;
  WsHwnd list_ = nullptr;
};

TEST_F(QrGuiProgramListTest, ItemsRunDownTheColumnsOfAPage)
{
  GuiProgramList* l = List(list_);
  EXPECT_EQ(l->PerPage(), 32);
  EXPECT_EQ(l->LastPage(), 3);
  // Slots of 20 average characters and a gap of 2, rows one character high.
  EXPECT_EQ(l->ItemRect(9), (WsRect{132, 9, 252, 18}));  // column 1, row 1
  EXPECT_EQ(l->HitTest(WsPoint{140, 12}), 9);
  EXPECT_EQ(l->HitTest(WsPoint{125, 12}), -1);  // in the gap between columns
  page_.itemText = "Prog %d";
  EXPECT_EQ(l->ItemLabel(9), "009:Prog 9");
  // The parent was asked with the index.
  ASSERT_FALSE(page_.notes.empty());
  EXPECT_EQ(page_.notes.back().code, GUIN_GETITEMTEXT);
  EXPECT_EQ(page_.notes.back().extra, 9);
  GuiListItem it;
  it.index = 9;
  char buf[16] = "untouched";
  it.text = buf;
  it.bufferSize = sizeof buf;
  ASSERT_EQ(WsSendMessage(list_, GLM_GETITEM, reinterpret_cast<WsWParam>(&it), 0), 1);
  EXPECT_EQ(it.text, GuiCallbackText());
  EXPECT_EQ(it.data, 1009u);
  // A stored text is copied within the caller's buffer.
  GuiListItem set;
  set.index = 3;
  char name[] = "A long program name";
  set.text = name;
  WsSendMessage(list_, GLM_SETITEM, reinterpret_cast<WsWParam>(&set), 0);
  char small[6];
  GuiListItem get;
  get.index = 3;
  get.text = small;
  get.bufferSize = sizeof small;
  WsSendMessage(list_, GLM_GETITEM, reinterpret_cast<WsWParam>(&get), 0);
  EXPECT_STREQ(small, "A lon");
  get.index = 128;
  EXPECT_EQ(WsSendMessage(list_, GLM_GETITEM, reinterpret_cast<WsWParam>(&get), 0), 0);
}

TEST_F(QrGuiProgramListTest, KeysMoveTheSelectionAndTurnThePages)
{
  WsSetFocus(list_);
  struct Case {
    int32_t from;
    int key;
    int32_t to, page;
  };
  const Case cases[] = {
      {31, kVkDown, 32, 1},   // the last item of a page: the next page
      {7, kVkDown, 8, 0},     // the last row of a column: the next column
      {30, kVkRight, 38, 1},  // a whole column
      {120, kVkRight, 120, 3},  // the last column of the last page: ignored
      {5, kVkLeft, 5, 0},
      {40, kVkPrior, 8, 0},
      {40, kVkNext, 72, 2},
      {40, kVkEnd, 127, 3},
      {40, kVkHome, 0, 0},
      {0, kVkUp, 0, 0},
  };
  for (const Case& c : cases) {
    WsSendMessage(list_, GUIM_SETVALUE, static_cast<WsWParam>(c.from), 0);
    WsSendMessage(list_, GLM_PAGETOSELECTION, 0, 0);
    page_.Clear();
    QrGuiKey(list_, c.key);
    EXPECT_EQ(Value(), c.to) << c.from << " key " << c.key;
    EXPECT_EQ(Page(), c.page) << c.from << " key " << c.key;
  }
  // A page change is told with the page, the selection with the value.
  WsSendMessage(list_, GUIM_SETVALUE, 31, 0);
  WsSendMessage(list_, GLM_PAGETOSELECTION, 0, 0);
  page_.Clear();
  QrGuiKey(list_, kVkDown);
  ASSERT_GE(page_.notes.size(), 2u);
  bool sawPage = false, sawValue = false;
  for (const QrGuiNote& n : page_.notes) {
    if (n.code == GUIN_PAGECHANGED) sawPage = n.extra == 1;
    if (n.code == GUIN_VALUECHANGED) sawValue = n.value == 32;
  }
  EXPECT_TRUE(sawPage);
  EXPECT_TRUE(sawValue);
}

TEST_F(QrGuiProgramListTest, RangesMustStartAtZeroAndResizeTheItems)
{
  const GuiRange bad{1, 127, 0, 0, 0};
  EXPECT_EQ(WsSendMessage(list_, GUIM_SETRANGE, reinterpret_cast<WsWParam>(&bad), 0), 0);
  EXPECT_EQ(List(list_)->Count(), 128);
  const GuiRange small{0, 31, 0, 0, 0};
  WsSendMessage(list_, GUIM_SETRANGE, reinterpret_cast<WsWParam>(&small), 0);
  EXPECT_EQ(List(list_)->Count(), 32);
  const GuiRange big{0, 127, 0, 0, 0};
  WsSendMessage(list_, GUIM_SETRANGE, reinterpret_cast<WsWParam>(&big), 0);
  EXPECT_EQ(List(list_)->Count(), 128);
  EXPECT_EQ(List(list_)->ItemText(100), "");  // new items have no text
  // The drop mark outside the items is none.
  WsSendMessage(list_, GLM_SETDROPMARK, 200, 0);
  EXPECT_EQ(WsSendMessage(list_, GLM_GETDROPMARK, 0, 0), -1);
  WsSendMessage(list_, GLM_SETDROPMARK, 12, 0);
  EXPECT_EQ(WsSendMessage(list_, GLM_GETDROPMARK, 0, 0), 12);
}

TEST_F(QrGuiProgramListTest, AListOfOneItemDrawsNothingAndTakesNothing)
{
  WsDestroyWindow(list_);
  const WsHwnd one = Make(0);
  page_.Clear();
  QrGuiClick(one, 5, 3);
  QrGuiKey(one, kVkDown);
  EXPECT_EQ(WsSendMessage(one, GUIM_GETVALUE, 0, 0), 0);
  for (const QrGuiNote& n : page_.notes) EXPECT_NE(n.code, GUIN_VALUECHANGED);
}

TEST_F(QrGuiProgramListTest, ADragStartsOnceAfterTheDragDistance)
{
  QrGuiPress(list_, 140, 12);
  EXPECT_EQ(Value(), 9);
  QrGuiMove(list_, 141, 12);  // one pixel: nothing
  int drags = 0;
  for (const QrGuiNote& n : page_.notes) drags += n.code == GUIN_BEGINDRAG;
  EXPECT_EQ(drags, 0);
  QrGuiMove(list_, 146, 12);
  QrGuiMove(list_, 160, 20);
  QrGuiRelease(list_, 160, 20);
  for (const QrGuiNote& n : page_.notes) drags += n.code == GUIN_BEGINDRAG;
  EXPECT_EQ(drags, 1);
  for (const QrGuiNote& n : page_.notes) {
    if (n.code == GUIN_BEGINDRAG) {
      EXPECT_EQ(n.extra, 9);
    }
  }
}

TEST_F(QrGuiProgramListTest, DropMarkHighlightAndDragImage)
{
  WsSendMessage(list_, GLM_SETDROPMARK, 9, 1);
  WsSendMessage(list_, GUIM_SETSTYLE, kGuiListInsertBar, kGuiListInsertBar);
  world_.Pump();
  const WsBitmap* s = WsGetSurface(page_.Hwnd());
  const WsRect slot = List(list_)->ItemRect(9);
  // The insertion bar: two pixels at the slot's top edge.
  EXPECT_EQ(s->Pixel(10 + slot.left + 50, 10 + slot.top) & 0xFFFFFF, 0xFFFFFFu);
  EXPECT_EQ(s->Pixel(10 + slot.left + 50, 10 + slot.top - 1) & 0xFFFFFF, 0xFFFFFFu);
  WsSendMessage(list_, GUIM_SETSTYLE, kGuiListHighlight, kGuiListHighlight);
  world_.Pump();
  EXPECT_EQ(s->Pixel(10 + 2, 10 + 40) & 0xFFFFFF, 0xFFFFFFu);
  GuiDragImage img;
  ASSERT_EQ(WsSendMessage(list_, GLM_GETDRAGIMAGE, 9, reinterpret_cast<WsLParam>(&img)), 1);
  EXPECT_EQ(img.size.cx, 122);
  EXPECT_EQ(img.size.cy, 11);
  ASSERT_TRUE(img.bitmap);
  EXPECT_EQ(img.bitmap->Pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);  // shown as selected: the text colour behind
  WsDeleteBitmap(img.bitmap);
  EXPECT_EQ(WsSendMessage(list_, GLM_GETDRAGIMAGE, 9, 0), 0);
}

}  // namespace
