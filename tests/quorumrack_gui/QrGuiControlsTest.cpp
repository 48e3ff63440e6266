// The window system's common controls as the editor pages drive them: edit
// fields, buttons and the push-like check box, the list box, the report list
// view with callback texts and custom draw, and the tree view.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/winsys/WsControls.h"
#include "tests/quorumrack_gui/QrGuiTestUtil.h"

namespace {

// The parent of the controls: records commands and notifications and lets
// the test answer them.
struct Parent {
  struct Command {
    int id;
    int code;
  };
  std::vector<Command> commands;
  std::vector<int> notes;
  std::function<WsResult(WsNmHdr*)> answer;
  WsHwnd hwnd = nullptr;

  static std::map<WsHwnd, Parent*>& All()
  {
    static std::map<WsHwnd, Parent*> all;
    return all;
  }
  static WsResult Proc(WsHwnd h, uint32_t msg, WsWParam w, WsLParam l)
  {
    auto it = All().find(h);
    if (it != All().end()) {
      Parent* p = it->second;
      if (msg == kWmCommand) {
        p->commands.push_back(Command{WsLoWord(w), WsHiWord(w)});
        return 0;
      }
      if (msg == kWmNotify) {
        auto* hdr = reinterpret_cast<WsNmHdr*>(l);
        p->notes.push_back(hdr->code);
        return p->answer ? p->answer(hdr) : 0;
      }
    }
    return WsDefWindowProc(h, msg, w, l);
  }
  explicit Parent(QrGuiWorld& world)
  {
    hwnd = QrGuiCreateTestWindow("qrtest_ctlparent", &Proc, world.Host(), 0, 0, 600, 400);
    All()[hwnd] = this;
  }
  ~Parent()
  {
    All().erase(hwnd);
    WsDestroyWindow(hwnd);
  }
  int Count(int code) const { return static_cast<int>(std::count(notes.begin(), notes.end(), code)); }
  int CommandCount(int id, int code) const
  {
    int n = 0;
    for (const Command& c : commands) n += c.id == id && c.code == code;
    return n;
  }
};

class QrGuiControlsTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    ASSERT_TRUE(world_.Ok());
    ASSERT_TRUE(WsInitCommonControls());
  }
  WsHwnd Make(const char* cls, uint32_t style, int x, int y, int w, int h, int id, const char* text = "")
  {
    const WsHwnd c = WsCreateWindowEx(0, cls, text, kWsChild | kWsVisible | style, x, y, w, h, parent_.hwnd, static_cast<uintptr_t>(id),
                                      nullptr, nullptr);
    world_.Pump();
    return c;
  }
  void Type(WsHwnd h, const std::string& s)
  {
    for (char c : s) QrGuiChar(h, static_cast<unsigned char>(c));
  }

  QrGuiWorld world_;
  Parent parent_{world_};
};

TEST_F(QrGuiControlsTest, EditFieldsTypeSelectReplaceAndReportChanges)
{
  const WsHwnd e = Make("EDIT", kEsAutoHScroll, 10, 10, 120, 18, 1);
  WsSetFocus(e);
  Type(e, "1234");
  EXPECT_EQ(WsGetWindowText(e), "1234");
  EXPECT_EQ(parent_.CommandCount(1, kEnChange), 4);
  // Select all and type over it; Backspace and Delete at the caret.
  WsSendMessage(e, kEmSetSel, 0, -1);
  Type(e, "ab");
  EXPECT_EQ(WsGetWindowText(e), "ab");
  QrGuiKey(e, kVkHome);
  QrGuiKey(e, kVkDelete);
  EXPECT_EQ(WsGetWindowText(e), "b");
  QrGuiKey(e, kVkEnd);
  QrGuiChar(e, 8);
  EXPECT_EQ(WsGetWindowText(e), "");
  // A limit, a read-only field, digits only.
  WsSendMessage(e, kEmLimitText, 3, 0);
  Type(e, "abcdef");
  EXPECT_EQ(WsGetWindowText(e), "abc");
  WsSendMessage(e, kEmSetReadOnly, 1, 0);
  Type(e, "x");
  EXPECT_EQ(WsGetWindowText(e), "abc");
  const WsHwnd digits = Make("EDIT", kEsNumber, 10, 40, 60, 18, 2);
  WsSetFocus(digits);
  const int beeps = WsBeepCount();
  Type(digits, "4x2");
  EXPECT_EQ(WsGetWindowText(digits), "42");
  EXPECT_EQ(WsBeepCount(), beeps + 1);
  // Enter makes a new line only in a multi-line field that wants it.
  const WsHwnd multi = Make("EDIT", kEsMultiLine | kEsAutoVScroll | kEsWantReturn, 10, 70, 200, 60, 3);
  WsSetFocus(multi);
  Type(multi, "one\rtwo");
  EXPECT_EQ(WsSendMessage(multi, kEmGetLineCount, 0, 0), 2);
  WsSetFocus(e);
  WsSendMessage(e, kEmSetReadOnly, 0, 0);
  Type(e, "\r");
  EXPECT_EQ(WsGetWindowText(e), "abc");
  // The field's own focus messages reach the parent.
  EXPECT_GE(parent_.CommandCount(1, kEnSetFocus), 1);
  EXPECT_GE(parent_.CommandCount(1, kEnKillFocus), 1);
}

TEST_F(QrGuiControlsTest, UpDownStepsItsBuddyWithinItsRange)
{
  const WsHwnd e = Make("EDIT", 0, 10, 10, 60, 18, 1, "5");
  const WsHwnd ud = Make("msctls_updown32", kUdsArrowKeys, 0, 0, 0, 0, 2);
  WsSendMessage(ud, kUdmSetBuddy, reinterpret_cast<WsWParam>(e), 0);
  WsSendMessage(ud, kUdmSetRange32, 0, 6);
  WsSendMessage(ud, kUdmSetPos32, 0, 5);
  int deltas = 0;
  parent_.answer = [&](WsNmHdr* h) -> WsResult {
    if (h->code == kUdnDeltaPos) ++deltas;
    return 0;
  };
  WsSetFocus(e);
  QrGuiKey(e, kVkUp);
  EXPECT_EQ(WsSendMessage(ud, kUdmGetPos32, 0, 0), 6);
  QrGuiKey(e, kVkUp);  // at the top: stays
  EXPECT_EQ(WsSendMessage(ud, kUdmGetPos32, 0, 0), 6);
  QrGuiKey(e, kVkDown);
  EXPECT_EQ(WsSendMessage(ud, kUdmGetPos32, 0, 0), 5);
  EXPECT_GE(deltas, 2);
  // The parent can refuse a step.
  parent_.answer = [](WsNmHdr* h) -> WsResult { return h->code == kUdnDeltaPos ? 1 : 0; };
  QrGuiKey(e, kVkDown);
  EXPECT_EQ(WsSendMessage(ud, kUdmGetPos32, 0, 0), 5);
}

TEST_F(QrGuiControlsTest, PushButtonsClickAndThePushLikeCheckBoxToggles)
{
  const WsHwnd ok = Make("BUTTON", kBsDefPushButton | kWsTabStop, 10, 10, 70, 20, 1, "OK");
  const WsHwnd learn = Make("BUTTON", kBsAutoCheckBox | kBsPushLike | kWsTabStop, 10, 40, 70, 20, 1025, "Learn &CC");
  EXPECT_TRUE(WsSendMessage(ok, kWmGetDlgCode, 0, 0) & kDlgcDefPushButton);
  QrGuiClick(ok, 20, 10);
  EXPECT_EQ(parent_.CommandCount(1, kBnClicked), 1);
  // Released outside: no click.
  QrGuiPress(ok, 20, 10);
  QrGuiMove(ok, 200, 10);
  QrGuiRelease(ok, 200, 10);
  EXPECT_EQ(parent_.CommandCount(1, kBnClicked), 1);
  EXPECT_EQ(WsSendMessage(learn, kBmGetCheck, 0, 0), static_cast<WsResult>(kBstUnchecked));
  QrGuiClick(learn, 20, 10);
  EXPECT_EQ(WsSendMessage(learn, kBmGetCheck, 0, 0), static_cast<WsResult>(kBstChecked));
  EXPECT_EQ(parent_.CommandCount(1025, kBnClicked), 1);
  // Space on the focused button.
  WsSetFocus(learn);
  QrGuiKey(learn, kVkSpace);
  EXPECT_EQ(WsSendMessage(learn, kBmGetCheck, 0, 0), static_cast<WsResult>(kBstUnchecked));
  // Setting the check sends nothing.
  WsSendMessage(learn, kBmSetCheck, kBstChecked, 0);
  EXPECT_EQ(parent_.CommandCount(1025, kBnClicked), 2);
}

TEST_F(QrGuiControlsTest, ListBoxSelectsByClickAndKeysAndNotifies)
{
  const WsHwnd lb = Make("LISTBOX", kLbsNotify | kWsVScroll, 10, 10, 120, 60, 7);
  for (const char* s : {"Cutoff", "Resonance", "Attack", "Decay", "Sustain", "Release", "Volume"})
    WsSendMessage(lb, kLbAddString, 0, reinterpret_cast<WsLParam>(s));
  EXPECT_EQ(WsSendMessage(lb, kLbGetCount, 0, 0), 7);
  EXPECT_EQ(WsSendMessage(lb, kLbFindStringExact, static_cast<WsWParam>(-1), reinterpret_cast<WsLParam>("attack")), 2);
  const int h = static_cast<int>(WsSendMessage(lb, kLbGetItemHeight, 0, 0));
  ASSERT_GT(h, 0);
  QrGuiClick(lb, 10, h + h / 2);
  EXPECT_EQ(WsSendMessage(lb, kLbGetCurSel, 0, 0), 1);
  EXPECT_EQ(parent_.CommandCount(7, kLbnSelChange), 1);
  QrGuiKey(lb, kVkEnd);
  EXPECT_EQ(WsSendMessage(lb, kLbGetCurSel, 0, 0), 6);
  EXPECT_GT(WsSendMessage(lb, kLbGetTopIndex, 0, 0), 0);  // scrolled to show it
  QrGuiKey(lb, kVkUp);
  EXPECT_EQ(WsSendMessage(lb, kLbGetCurSel, 0, 0), 5);
  EXPECT_EQ(parent_.CommandCount(7, kLbnSelChange), 3);
  // Setting the selection by message is silent.
  WsSendMessage(lb, kLbSetCurSel, 0, 0);
  EXPECT_EQ(parent_.CommandCount(7, kLbnSelChange), 3);
  char text[32] = {};
  EXPECT_EQ(WsSendMessage(lb, kLbGetText, 3, reinterpret_cast<WsLParam>(text)), 5);
  EXPECT_STREQ(text, "Decay");
}

TEST_F(QrGuiControlsTest, ReportListViewAsksForTextsAndLetsTheOwnerDrawSubItems)
{
  const WsHwnd lv = Make("SysListView32", kLvsReport | kLvsSingleSel | kLvsShowSelAlways, 0, 0, 300, 200, 1024);
  WsSendMessage(lv, kLvmSetExtendedStyle, 0, kLvsExFullRowSelect | kLvsExHeaderDragDrop);
  const char* heads[3] = {"Controller", "Slot", "Parameter"};
  for (int c = 0; c < 3; ++c) {
    WsLvColumn col;
    col.mask = kLvcfText | kLvcfWidth;
    col.cx = 100;
    col.text = heads[c];
    EXPECT_EQ(WsSendMessage(lv, kLvmInsertColumn, static_cast<WsWParam>(c), reinterpret_cast<WsLParam>(&col)), c);
  }
  for (int i = 0; i < 16; ++i) {
    WsLvItem it;
    it.mask = kLvifText | kLvifParam;
    it.item = i;
    it.text = WsLpStrTextCallback();
    it.lParam = 100 + i;
    WsSendMessage(lv, kLvmInsertItem, 0, reinterpret_cast<WsLParam>(&it));
  }
  WsSendMessage(lv, kLvmSetRowHeight, 14, 0);
  // Texts come from the owner; the owner draws column 2 itself.
  std::vector<std::string> stages;
  parent_.answer = [&](WsNmHdr* h) -> WsResult {
    if (h->code == kLvnGetDispInfo) {
      auto* di = reinterpret_cast<WsNmLvDispInfo*>(h);
      std::snprintf(di->item.text, static_cast<size_t>(di->item.textMax), "r%d c%d", di->item.item, di->item.subItem);
      return 0;
    }
    if (h->code == kNmCustomDraw) {
      auto* cd = reinterpret_cast<WsNmLvCustomDraw*>(h);
      if (cd->drawStage == kCddsPrePaint) return kCdrfNotifyItemDraw;
      if (cd->drawStage == kCddsItemPrePaint) return cd->itemSpec == 0 ? kCdrfNotifySubItemDraw : kCdrfDoDefault;
      if (cd->drawStage == (kCddsItemPrePaint | kCddsSubItem)) {
        stages.push_back(std::to_string(cd->itemSpec) + ":" + std::to_string(cd->subItem) + ":" + std::to_string(cd->itemlParam));
        if (cd->subItem == 2) {
          WsFillSolid(cd->hdc, cd->rc, WsRgb(255, 0, 0));
          return kCdrfSkipDefault;
        }
      }
    }
    return 0;
  };
  WsInvalidateRect(lv, nullptr, true);
  world_.Pump();
  EXPECT_EQ(stages, (std::vector<std::string>{"0:0:100", "0:1:100", "0:2:100"}));
  // Row 0, column 2 is the owner's red; the same column of row 1 is not.
  const int headH = static_cast<int>(WsSendMessage(lv, kLvmGetHeaderHeight, 0, 0));
  const WsBitmap* surface = WsGetSurface(parent_.hwnd);
  ASSERT_TRUE(surface);
  EXPECT_EQ(surface->Pixel(250, headH + 7) & 0xFFFFFF, 0xFF0000u);
  EXPECT_NE(surface->Pixel(250, headH + 14 + 7) & 0xFFFFFF, 0xFF0000u);
  // Sub-item hit testing by the shown column order.
  WsLvHitTestInfo hit;
  hit.pt = WsPoint{150, headH + 3 * 14 + 5};
  EXPECT_EQ(WsSendMessage(lv, kLvmSubItemHitTest, 0, reinterpret_cast<WsLParam>(&hit)), 3);
  EXPECT_EQ(hit.subItem, 1);
  // Dragging the "Parameter" header to the front changes the order.
  QrGuiPress(lv, 250, headH / 2);
  QrGuiMove(lv, 20, headH / 2);
  QrGuiRelease(lv, 20, headH / 2);
  int order[3] = {};
  WsSendMessage(lv, kLvmGetColumnOrderArray, 3, reinterpret_cast<WsLParam>(order));
  EXPECT_EQ(order[0], 2);
  EXPECT_EQ(order[1], 0);
  EXPECT_EQ(order[2], 1);
  EXPECT_EQ(parent_.Count(kLvnColumnClick), 1);
  hit = WsLvHitTestInfo{};
  hit.pt = WsPoint{50, headH + 5};
  WsSendMessage(lv, kLvmSubItemHitTest, 0, reinterpret_cast<WsLParam>(&hit));
  EXPECT_EQ(hit.subItem, 2);
}

TEST_F(QrGuiControlsTest, ReportListViewKeysMoveTheSelectionAndActivate)
{
  const WsHwnd lv = Make("SysListView32", kLvsReport | kLvsSingleSel, 0, 0, 300, 120, 1024);
  WsLvColumn col;
  col.mask = kLvcfWidth | kLvcfText;
  col.cx = 120;
  col.text = "Name";
  WsSendMessage(lv, kLvmInsertColumn, 0, reinterpret_cast<WsLParam>(&col));
  for (int i = 0; i < 16; ++i) {
    const std::string t = "Item " + std::to_string(i);
    WsLvItem it;
    it.mask = kLvifText;
    it.item = i;
    it.text = const_cast<char*>(t.c_str());
    WsSendMessage(lv, kLvmInsertItem, 0, reinterpret_cast<WsLParam>(&it));
  }
  const int headH = static_cast<int>(WsSendMessage(lv, kLvmGetHeaderHeight, 0, 0));
  QrGuiClick(lv, 20, headH + 2);
  EXPECT_EQ(WsSendMessage(lv, kLvmGetNextItem, static_cast<WsWParam>(-1), kLvniSelected), 0);
  QrGuiKey(lv, kVkDown);
  QrGuiKey(lv, kVkDown);
  EXPECT_EQ(WsSendMessage(lv, kLvmGetNextItem, static_cast<WsWParam>(-1), kLvniSelected), 2);
  EXPECT_EQ(WsSendMessage(lv, kLvmGetNextItem, static_cast<WsWParam>(-1), kLvniFocused), 2);
  QrGuiKey(lv, kVkEnd);
  EXPECT_EQ(WsSendMessage(lv, kLvmGetNextItem, static_cast<WsWParam>(-1), kLvniSelected), 15);
  EXPECT_GT(WsSendMessage(lv, kLvmGetTopIndex, 0, 0), 0);
  // One selected item only: the old one was cleared.
  EXPECT_EQ(WsSendMessage(lv, kLvmGetItemState, 2, kLvisSelected), 0);
  parent_.notes.clear();
  QrGuiKey(lv, kVkReturn);
  EXPECT_EQ(parent_.Count(kLvnItemActivate), 1);
  QrGuiKey(lv, 'L');
  EXPECT_EQ(parent_.Count(kLvnKeyDown), 1);
  // Label editing is the owner's: it is only asked.
  WsSendMessage(lv, kLvmEditLabel, 3, 0);
  EXPECT_EQ(parent_.Count(kLvnBeginLabelEdit), 1);
}

TEST_F(QrGuiControlsTest, TreeViewExpandsOneGroupAtATimeAndReportsHowTheSelectionChanged)
{
  const WsHwnd tv = Make("SysTreeView32", kTvsFullRowSelect | kTvsSingleExpand | kTvsTrackSelect | kTvsShowSelAlways | kTvsDisableDragDrop,
                         0, 0, 200, 200, 9);
  auto insert = [&](WsTreeItem parent, const char* text, intptr_t param) {
    WsTvInsert ins;
    ins.parent = parent;
    ins.insertAfter = WsTviLast();
    ins.text = text;
    ins.lParam = param;
    return reinterpret_cast<WsTreeItem>(WsSendMessage(tv, kTvmInsertItem, 0, reinterpret_cast<WsLParam>(&ins)));
  };
  const WsTreeItem synth = insert(WsTviRoot(), "Synth1", 0);
  insert(synth, "Cutoff", 11);
  insert(synth, "Resonance", 12);
  const WsTreeItem master = insert(WsTviRoot(), "Master", 0);
  const WsTreeItem volume = insert(master, "Volume", 21);
  EXPECT_EQ(WsSendMessage(tv, kTvmGetCount, 0, 0), 5);
  std::vector<WsNmTreeView> changes;
  parent_.answer = [&](WsNmHdr* h) -> WsResult {
    if (h->code == kTvnSelChanged) changes.push_back(*reinterpret_cast<WsNmTreeView*>(h));
    return 0;
  };
  // A click on a group opens it; a click on the other group opens that one
  // and closes the first.
  WsRect r;
  WsSendMessage(tv, kTvmGetItemRect, reinterpret_cast<WsWParam>(synth), reinterpret_cast<WsLParam>(&r));
  QrGuiClick(tv, r.left + 30, r.top + 2);
  WsSendMessage(tv, kTvmGetItemRect, reinterpret_cast<WsWParam>(master), reinterpret_cast<WsLParam>(&r));
  const int masterTopOpen = r.top;
  QrGuiClick(tv, r.left + 30, r.top + 2);
  WsSendMessage(tv, kTvmGetItemRect, reinterpret_cast<WsWParam>(master), reinterpret_cast<WsLParam>(&r));
  EXPECT_LT(r.top, masterTopOpen);  // Synth1 closed above it
  // Selecting the leaf by mouse: the action says so and carries its value.
  WsSendMessage(tv, kTvmGetItemRect, reinterpret_cast<WsWParam>(volume), reinterpret_cast<WsLParam>(&r));
  QrGuiClick(tv, r.left + 40, r.top + 2);
  ASSERT_FALSE(changes.empty());
  EXPECT_EQ(changes.back().newItem, volume);
  EXPECT_EQ(changes.back().newParam, 21);
  EXPECT_EQ(changes.back().action, kTvcByMouse);
  QrGuiKey(tv, kVkUp);
  EXPECT_EQ(changes.back().action, kTvcByKeyboard);
  EXPECT_EQ(changes.back().newItem, master);
  // By message: no action.
  WsSendMessage(tv, kTvmSelectItem, kTvgnCaret, reinterpret_cast<WsLParam>(volume));
  EXPECT_EQ(changes.back().action, kTvcUnknown);
  std::string text;
  WsSendMessage(tv, kTvmGetItemText, reinterpret_cast<WsWParam>(volume), reinterpret_cast<WsLParam>(&text));
  EXPECT_EQ(text, "Volume");
  EXPECT_EQ(reinterpret_cast<WsTreeItem>(WsSendMessage(tv, kTvmGetNextItem, kTvgnParent, reinterpret_cast<WsLParam>(volume))), master);
  WsSendMessage(tv, kTvmDeleteItem, 0, reinterpret_cast<WsLParam>(WsTviRoot()));
  EXPECT_EQ(WsSendMessage(tv, kTvmGetCount, 0, 0), 0);
}

// The scroll strip the list box, the report list view and the tree view
// share: a press on its lower arrow scrolls one row, the thumb drags the
// list along, and once released the mouse moves it no more.
TEST_F(QrGuiControlsTest, ListsScrollByTheArrowAndByDraggingTheThumb)
{
  struct Case {
    const char* name;
    std::function<WsHwnd()> make;  // a list of 30 rows, 120 x 100
    std::function<int(WsHwnd)> top;  // the first row shown
    int stripTop;                    // where the strip starts
  };
  const Case cases[] = {
      {"list box",
       [&] {
         const WsHwnd h = Make("LISTBOX", kLbsNotify | kWsVScroll, 0, 0, 120, 100, 21);
         for (int i = 0; i < 30; ++i) WsSendMessage(h, kLbAddString, 0, reinterpret_cast<WsLParam>("Row"));
         return h;
       },
       [](WsHwnd h) { return static_cast<int>(WsSendMessage(h, kLbGetTopIndex, 0, 0)); }, 1},
      {"list view",
       [&] {
         const WsHwnd h = Make("SysListView32", kLvsReport | kLvsSingleSel, 0, 0, 120, 100, 22);
         WsLvColumn col;
         col.mask = kLvcfText | kLvcfWidth;
         col.cx = 100;
         col.text = "Row";
         WsSendMessage(h, kLvmInsertColumn, 0, reinterpret_cast<WsLParam>(&col));
         for (int i = 0; i < 30; ++i) {
           WsLvItem it;
           it.mask = kLvifText;
           it.item = i;
           it.text = const_cast<char*>("Row");
           WsSendMessage(h, kLvmInsertItem, 0, reinterpret_cast<WsLParam>(&it));
         }
         return h;
       },
       [](WsHwnd h) { return static_cast<int>(WsSendMessage(h, kLvmGetTopIndex, 0, 0)); }, -1},
      {"tree view",
       [&] {
         const WsHwnd h = Make("SysTreeView32", kTvsFullRowSelect | kTvsDisableDragDrop, 0, 0, 120, 100, 23);
         for (int i = 0; i < 30; ++i) {
           WsTvInsert ins;
           ins.parent = WsTviRoot();
           ins.insertAfter = WsTviLast();
           ins.text = "Row";
           WsSendMessage(h, kTvmInsertItem, 0, reinterpret_cast<WsLParam>(&ins));
         }
         return h;
       },
       [](WsHwnd h) {
         // The first row's place says how far the tree has scrolled.
         const auto first = reinterpret_cast<WsTreeItem>(WsSendMessage(h, kTvmGetNextItem, kTvgnRoot, 0));
         WsRect r, second;
         WsSendMessage(h, kTvmGetItemRect, reinterpret_cast<WsWParam>(first), reinterpret_cast<WsLParam>(&r));
         const auto next = reinterpret_cast<WsTreeItem>(WsSendMessage(h, kTvmGetNextItem, kTvgnNext, reinterpret_cast<WsLParam>(first)));
         WsSendMessage(h, kTvmGetItemRect, reinterpret_cast<WsWParam>(next), reinterpret_cast<WsLParam>(&second));
         return (1 - r.top) / std::max(1, second.top - r.top);
       },
       1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const WsHwnd h = c.make();
    const int stripTop = c.stripTop >= 0 ? c.stripTop : static_cast<int>(WsSendMessage(h, kLvmGetHeaderHeight, 0, 0));
    ASSERT_EQ(c.top(h), 0);
    QrGuiClick(h, 112, 92);  // the lower arrow
    EXPECT_EQ(c.top(h), 1);
    // The thumb sits just below the upper arrow; dragged to the bottom, the
    // list shows its last rows.
    QrGuiPress(h, 112, stripTop + 15 + 2);
    QrGuiMove(h, 112, 99);
    const int dragged = c.top(h);
    EXPECT_GT(dragged, 10);
    QrGuiRelease(h, 112, 99);
    QrGuiMove(h, 112, stripTop + 20);
    EXPECT_EQ(c.top(h), dragged);
    WsDestroyWindow(h);
  }
}

}  // namespace
