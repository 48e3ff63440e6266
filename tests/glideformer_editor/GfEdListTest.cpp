// The list pages: the grid's geometry and what a press names, scrolling by
// columns, selection, bank buttons, APPLY/OK/CANCEL, the wave list's lamps,
// presses outside the box, and the colours the lists are drawn in.
#include <cstdio>

#include "GfEdFixture.h"
#include "framework/gui/VruContext.h"
#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCtrlLed.h"
#include "framework/gui/VruCtrlScrollBar.h"

namespace {

// An owner that records what the list tells it and fills every item.
class Owner : public CGFLayerListListener {
 public:
  void OnLayerListBankButton(CGFLayerList* list, int bank) override
  {
    Log("bank %d", bank);
    list->SetBank(bank);
  }
  void OnLayerListItemPressed(CGFLayerList*, int bank, int index) override { Log("press %d %d", bank, index); }
  void OnLayerListItemReleased(CGFLayerList*, int bank, int index) override { Log("release %d %d", bank, index); }
  void OnLayerListButton(CGFLayerList*, int button, int bank, int selected) override
  {
    Log("button %d %d %d", button, bank, selected);
  }
  void OnLayerListFill(CGFLayerList* list, int bank) override
  {
    for (int i = 0; i < list->GetItemCount(); ++i) {
      char text[32];
      std::snprintf(text, sizeof text, "%d:Item %d", bank, i);
      list->SetItemText(i, text);
    }
  }
  void OnLayerListOpened(CGFLayerList*) override { Log("opened"); }
  void OnLayerListClosed(CGFLayerList*) override { Log("closed"); }
  template <class... A>
  void Log(const char* format, A... a)
  {
    char line[64];
    std::snprintf(line, sizeof line, format, a...);
    log.push_back(line);
  }
  std::vector<std::string> Take()
  {
    auto l = log;
    log.clear();
    return l;
  }
  std::vector<std::string> log;
};

class GfEdList : public GfEdFixture {
 protected:
  CGFLayerList* OpenList(int kind, int bankCount, int bank, int items, int selected, int buttons = 0)
  {
    GFListRequest r;
    r.owner = &owner_;
    r.kind = kind;
    r.bankCount = bankCount;
    r.bank = bank;
    r.itemCount = items;
    r.selected = selected;
    r.buttons[0] = r.buttons[1] = r.buttons[2] = buttons;
    editor_->RequestListLayer(r);
    Tick();
    owner_.Take();
    return list();
  }
  // The window point at the middle of the place of item index.
  void PlacePoint(int index, int* x, int* y)
  {
    int px = 0, py = 0;
    ASSERT_TRUE(list()->PlaceOf(index, &px, &py));
    *x = px + 64;
    *y = py + 6;
  }
  Owner owner_;
};

}  // namespace

TEST_F(GfEdList, APressNamesThePlaceUnderTheMouseEvenBeyondTheItems)
{
  CGFLayerList* l = OpenList(kGFListPatchWrite, 3, 0, 35, 2);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->GetRows(), 18);
  EXPECT_STREQ(l->GetTitle(), "WRITE PATCH");
  EXPECT_STREQ(l->GetItemText(34), "0:Item 34");
  // Column by column from the top left of the item area (box 512, 73 + 4, 52).
  struct Case {
    int x, y, index;
  };
  const Case cases[] = {{516, 125, 0}, {516 + 127, 125 + 11, 0}, {516, 125 + 12, 1}, {516, 125 + 17 * 12, 17},
                        {516 + 128, 125, 18}, {516 + 255, 125 + 16 * 12, 34}, {516 + 255, 125 + 17 * 12 + 11, 35}};
  for (const Case& c : cases) {
    Click(c.x, c.y);
    EXPECT_EQ(owner_.Take(), (std::vector<std::string>{"press 0 " + std::to_string(c.index),
                                                         "release 0 " + std::to_string(c.index)}))
        << c.x << "," << c.y;
  }
  // Place 35 is empty: selecting it is refused.
  EXPECT_FALSE(l->SelectItem(35));
  EXPECT_EQ(l->GetSelected(), 2);
  EXPECT_TRUE(l->SelectItem(34));
  EXPECT_FALSE(l->SelectItem(-2));
  EXPECT_TRUE(l->SelectItem(-1));
}

TEST_F(GfEdList, WaveSequenceListsScrollByWholeColumns)
{
  CGFLayerList* l = OpenList(kGFListWaveSeq, 11, 4, 516, 0);
  ASSERT_NE(l, nullptr);
  auto* bar = static_cast<CVruCtrlScrollBar*>(Ctrl(l, "scro", 0));
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(bar->GetMax(), 29);  // 31 columns of 17, two visible
  EXPECT_TRUE(l->SelectItem(300));
  EXPECT_EQ(l->GetTop(), 289);  // the column of item 300 on the left
  EXPECT_TRUE(l->SelectItem(-1));
  EXPECT_EQ(l->GetTop(), 0);
  EXPECT_FALSE(l->SelectItem(516));
  // Scroll value 29 shows items 493 on, the last 11 places empty.
  l->OnVruCtrlIntValueChanged(bar, 29);
  EXPECT_EQ(l->GetTop(), 493);
  int x = 0, y = 0;
  EXPECT_TRUE(l->PlaceOf(526, &x, &y));
  EXPECT_FALSE(l->PlaceOf(492, &x, &y));
  Tick();
  EXPECT_EQ(bar->GetValue(), 29);
  // The wave list: 484 waves in columns of 19.
  l = OpenList(kGFListWave, 1, 0, 484, 0);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(static_cast<CVruCtrlScrollBar*>(Ctrl(l, "scro", 0))->GetMax(), 24);
}

TEST_F(GfEdList, EachKindHasTheBoxTitleAndGridOfItsConfiguration)
{
  // The five configurations as the lists are laid out: the box, the border
  // and the item area (both relative to the box), rows of two columns, the
  // title, and whether APPLY, OK and CANCEL show.
  struct Config {
    int kind, items;
    GFListBox box, border, area;
    int rows;
    const char* title;
    bool buttons;
  };
  const Config configs[] = {
      {kGFListPatch, 36, {4, 73, 264, 286}, {2, 49, 260, 222}, {4, 52, 256, 216}, 18, "PATCH LIST", true},
      {kGFListPatchWrite, 35, {512, 73, 264, 275}, {2, 49, 260, 222}, {4, 52, 256, 216}, 18, "WRITE PATCH", false},
      {kGFListWave, 484, {4, 73, 264, 286}, {2, 25, 260, 234}, {4, 28, 256, 228}, 19, "WAVE LIST", true},
      {kGFListWaveSeq, 516, {4, 73, 264, 286}, {2, 49, 260, 210}, {4, 52, 256, 204}, 17, "WAVESEQ/WAVE LIST", true},
      {kGFListWaveSeqWrite, 32, {512, 73, 264, 250}, {2, 49, 260, 198}, {4, 52, 256, 192}, 16, "WRITE WAVESEQ",
       false},
  };
  for (const Config& c : configs) {
    SCOPED_TRACE(c.title);
    CGFLayerList* l = OpenList(c.kind, 3, 0, c.items, 0);
    ASSERT_NE(l, nullptr);
    const GFListBox& box = l->GetBox();
    EXPECT_EQ(box.x, c.box.x);
    EXPECT_EQ(box.y, c.box.y);
    EXPECT_EQ(box.width, c.box.width);
    EXPECT_EQ(box.height, c.box.height);
    const GFListBox& area = l->GetItemArea();
    EXPECT_EQ(area.x, c.area.x);
    EXPECT_EQ(area.y, c.area.y);
    EXPECT_EQ(area.width, c.area.width);
    EXPECT_EQ(area.height, c.area.height);
    EXPECT_EQ(l->GetRows(), c.rows);
    EXPECT_EQ(l->GetColumns(), 2);
    EXPECT_STREQ(l->GetTitle(), c.title);
    // The border: one pixel in the border pen around the grid.
    Tick();
    const int bx = box.x + c.border.x, by = box.y + c.border.y;
    EXPECT_EQ(PixelAt(bx, by + 20), 0x3345A3u);
    EXPECT_EQ(PixelAt(bx + c.border.width - 1, by + 20), 0x3345A3u);
    EXPECT_EQ(PixelAt(bx + 40, by + c.border.height - 1), 0x3345A3u);
    for (int b = 0; b < 3; ++b) {
      EXPECT_EQ(l->GetButton(b)->IsShown(), c.buttons) << b;
      if (c.buttons) {
        EXPECT_EQ(l->GetButton(b)->GetRect().top, box.y + 273) << b;
      }
    }
    if (c.buttons) {
      EXPECT_EQ(l->GetButton(2)->GetRect().right, box.x + box.width - 2);
    }
    editor_->RequestCloseListLayer();
    Tick();
  }
}

TEST_F(GfEdList, TheWriteListsRowsHideThePageBelow)
{
  // The select page draws its names where the patch write list opens; under
  // the list's rows only the bare panel shows, dimmed by the row's fill.
  SwitchTo(kGFModeSelectPerf);
  Tick();
  const uint32_t* panel = CGFEditorBase::GetBitmaps()[kGFBmpPanel]->GetPixels();
  CGFLayerList* l = OpenList(kGFListPatchWrite, 3, 0, 35, -1);
  ASSERT_NE(l, nullptr);
  Tick();
  const std::vector<uint32_t> shot = Screenshot();
  int drawnOver = 0;
  for (int item : {18, 20, 25}) {
    int x = 0, y = 0;
    ASSERT_TRUE(l->PlaceOf(item, &x, &y));
    for (int dx = 100; dx < 126; ++dx) {
      // Past the item's text, at its right end.
      const int px = x + dx, py = y + 1;
      const uint32_t page = lower()->GetOffscreenContext()->GetBitmap()->GetPixels()[(py - kGFLowerY) * kGFLowerWidth +
                                                                                       (px - kGFLowerX)];
      if ((page >> 24) > 8) ++drawnOver;
      EXPECT_EQ(shot[py * 792 + px] & 0xFFFFFFu, VruSourceOver(panel[py * 792 + px] | 0xFF000000u, 0xC0000030u) & 0xFFFFFFu)
          << px << "," << py;
    }
  }
  EXPECT_GT(drawnOver, 20) << "the page below draws nothing there: a test without its case";
}

TEST_F(GfEdList, GreyedBankButtonsSayNothing)
{
  CGFLayerList* l = OpenList(kGFListPatch, 3, 0, 36, 0);
  ASSERT_NE(l, nullptr);
  auto* rom4 = static_cast<CVruCtrlButton*>(Ctrl(l, "bkbt", 3));
  auto* ram2 = static_cast<CVruCtrlButton*>(Ctrl(l, "bkbt", 1));
  ASSERT_NE(rom4, nullptr);
  EXPECT_EQ(rom4->GetValue(), 2);
  EXPECT_EQ(static_cast<CVruCtrlButton*>(Ctrl(l, "bkbt", 0))->GetValue(), 1);
  Click(4 + 132 + 10, 73 + 22 + 5);  // ROM4
  EXPECT_TRUE(owner_.Take().empty());
  Click(4 + 46 + 10, 73 + 22 + 5);  // RAM2
  EXPECT_EQ(owner_.Take(), (std::vector<std::string>{"bank 1"}));
  EXPECT_EQ(l->GetBankShown(), 1);
  EXPECT_EQ(ram2->GetValue(), 1);
  EXPECT_STREQ(l->GetItemText(0), "1:Item 0");
  // The wave-sequence write list takes RAM banks only, whatever their faces.
  l = OpenList(kGFListWaveSeqWrite, 11, 0, 32, 0);
  ASSERT_NE(l, nullptr);
  Click(512 + 132 + 10, 73 + 22 + 5);  // ROM4
  EXPECT_TRUE(owner_.Take().empty());
  Click(512 + 89 + 10, 73 + 22 + 5);  // RAM3
  EXPECT_EQ(owner_.Take(), (std::vector<std::string>{"bank 2"}));
}

TEST_F(GfEdList, ADoubleClickIsPressReleaseAndOkForTheItem)
{
  ASSERT_NE(OpenList(kGFListPatch, 11, 0, 36, 0), nullptr);
  int x = 0, y = 0;
  PlacePoint(3, &x, &y);
  DoubleClick(x, y);
  EXPECT_EQ(owner_.Take(), (std::vector<std::string>{"press 0 3", "release 0 3", "button 1 0 3"}));
  // On an empty place there is no item to take.
  CGFLayerList* l = OpenList(kGFListPatchWrite, 3, 0, 35, 0);
  ASSERT_NE(l, nullptr);
  DoubleClick(516 + 200, 125 + 17 * 12 + 5);
  EXPECT_EQ(owner_.Take(), (std::vector<std::string>{"press 0 35", "release 0 35"}));
}

TEST_F(GfEdList, ApplyAndOkNeedASelectionCancelDoesNot)
{
  CGFLayerList* l = OpenList(kGFListPatch, 11, 0, 36, -1);
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->GetSelected(), -1);
  Click(139 + 20, 346 + 5);  // APPLY
  Click(182 + 20, 346 + 5);  // OK
  EXPECT_TRUE(owner_.Take().empty());
  Click(225 + 20, 346 + 5);  // CANCEL
  EXPECT_EQ(owner_.Take(), (std::vector<std::string>{"button 2 0 -1"}));
  l->SelectItem(5);
  Click(182 + 20, 346 + 5);
  EXPECT_EQ(owner_.Take(), (std::vector<std::string>{"button 1 0 5"}));
  // A greyed button reports nothing.
  l->SetButtonValue(1, 2);
  Click(182 + 20, 346 + 5);
  EXPECT_TRUE(owner_.Take().empty());
}

TEST_F(GfEdList, PressesOutsideTheBoxReachThePagesBelow)
{
  ASSERT_NE(OpenList(kGFListWave, 1, 0, 484, 0), nullptr);
  // A name of the select page, right of the box.
  Click(280 + 5, 119 + 5 * 12 + 5);
  Tick();
  EXPECT_EQ(core_->GetProgram(), 5);
  // Inside the box, away from the items and controls: taken by the list, so
  // the joystick pad under it stays quiet.
  DoubleClick(135, 100);
  EXPECT_TRUE(editor_->sent.empty());
  EXPECT_TRUE(owner_.Take().empty());
}

TEST_F(GfEdList, TheWaveListLampsSetTheEditorsListMode)
{
  CGFLayerList* l = OpenList(kGFListWave, 1, 0, 484, 0);
  ASSERT_NE(l, nullptr);
  auto* insert = static_cast<CVruCtrlLed*>(Ctrl(l, "mled", 0));
  auto* replace = static_cast<CVruCtrlLed*>(Ctrl(l, "mled", 1));
  ASSERT_NE(insert, nullptr);
  EXPECT_EQ(replace->GetValue(), 1);
  EXPECT_EQ(insert->GetValue(), 0);
  Click(4 + 3 + 5, 73 + 275 + 5);
  EXPECT_EQ(editor_->GetWaveListMode(), kGFWaveListInsert);
  EXPECT_EQ(insert->GetValue(), 1);
  EXPECT_EQ(replace->GetValue(), 0);
  EXPECT_EQ(l->GetWaveListModeField(), kGFWaveListInsert);
  EXPECT_FALSE(Ctrl(l, "bkbt", 0)->IsShown());
}

TEST_F(GfEdList, ItemsAreDrawnInTheBoxColoursOverThePanel)
{
  CGFLayerList* l = OpenList(kGFListPatch, 11, 0, 36, 4);
  ASSERT_NE(l, nullptr);
  Tick();
  const uint32_t* panel = CGFEditorBase::GetBitmaps()[kGFBmpPanel]->GetPixels();
  int x = 0, y = 0;
  ASSERT_TRUE(l->PlaceOf(4, &x, &y));
  EXPECT_EQ(PixelAt(x, y), 0x3345A3u);  // the selected item's fill
  ASSERT_TRUE(l->PlaceOf(6, &x, &y));
  // An item's corner: the box fill over the bare panel picture, which the
  // list lays under its box so that no page below shows through its rows.
  const uint32_t under = panel[y * 792 + x] | 0xFF000000u;
  EXPECT_EQ(PixelAt(x, y), VruSourceOver(under, 0xC0000030u) & 0xFFFFFFu);
  EXPECT_EQ(owner_.Take(), std::vector<std::string>{});
  editor_->RequestCloseListLayer();
  Tick();
  EXPECT_EQ(owner_.Take(), (std::vector<std::string>{"closed"}));
  EXPECT_EQ(PixelAt(x, y), panel[y * 792 + x] & 0xFFFFFFu);
}
