#pragma once
// The common controls of the window system: single- and multi-line edit
// fields, up-down, push buttons and check boxes, static text, list box,
// report list view and tree view, with the message numbers and records the
// pages use with them.
#include <cstdint>

#include "platform/winsys/WsWindow.h"

// Registers the control classes ("EDIT", "msctls_updown32", "BUTTON",
// "STATIC", "LISTBOX", "SysListView32", "SysTreeView32"); true when they are
// registered afterwards. Safe to call again.
bool WsInitCommonControls();

// Notifications in WM_COMMAND: wParam = id | (code << 16), lParam = the control.
inline constexpr WsWParam WsMakeWParam(int lo, int hi)
{
  return (static_cast<WsWParam>(static_cast<uint16_t>(hi)) << 16) | static_cast<uint16_t>(lo);
}

// Edit fields.
inline constexpr uint32_t kEsLeft = 0x0000;
inline constexpr uint32_t kEsCenter = 0x0001;
inline constexpr uint32_t kEsRight = 0x0002;
inline constexpr uint32_t kEsMultiLine = 0x0004;
inline constexpr uint32_t kEsPassword = 0x0020;
inline constexpr uint32_t kEsAutoVScroll = 0x0040;
inline constexpr uint32_t kEsAutoHScroll = 0x0080;
inline constexpr uint32_t kEsReadOnly = 0x0800;
inline constexpr uint32_t kEsWantReturn = 0x1000;
inline constexpr uint32_t kEsNumber = 0x2000;
inline constexpr uint32_t kEmGetSel = 0x00B0;
inline constexpr uint32_t kEmSetSel = 0x00B1;      // start, end (-1: the end)
inline constexpr uint32_t kEmScrollCaret = 0x00B7;
inline constexpr uint32_t kEmGetLineCount = 0x00BA;
inline constexpr uint32_t kEmReplaceSel = 0x00C2;  // -, text
inline constexpr uint32_t kEmLimitText = 0x00C5;
inline constexpr uint32_t kEmSetReadOnly = 0x00CF;
inline constexpr int kEnSetFocus = 0x0100;
inline constexpr int kEnKillFocus = 0x0200;
inline constexpr int kEnChange = 0x0300;
inline constexpr int kEnUpdate = 0x0400;

// Up-down.
inline constexpr uint32_t kUdsWrap = 0x0001;
inline constexpr uint32_t kUdsSetBuddyInt = 0x0002;
inline constexpr uint32_t kUdsArrowKeys = 0x0020;
inline constexpr uint32_t kUdmSetPos = kWmUser + 103;
inline constexpr uint32_t kUdmGetPos = kWmUser + 104;
inline constexpr uint32_t kUdmSetBuddy = kWmUser + 105;
inline constexpr uint32_t kUdmGetBuddy = kWmUser + 106;
inline constexpr uint32_t kUdmSetRange32 = kWmUser + 111;  // min, max
inline constexpr uint32_t kUdmGetRange32 = kWmUser + 112;  // int*, int*
inline constexpr uint32_t kUdmSetPos32 = kWmUser + 113;
inline constexpr uint32_t kUdmGetPos32 = kWmUser + 114;
inline constexpr int kUdnDeltaPos = -722;
struct WsNmUpDown {
  WsNmHdr hdr;
  int pos = 0;
  int delta = 0;
};
// WM_VSCROLL codes.
inline constexpr int kSbLineUp = 0;
inline constexpr int kSbLineDown = 1;
inline constexpr int kSbThumbPosition = 4;
inline constexpr int kSbEndScroll = 8;

// Buttons.
inline constexpr uint32_t kBsPushButton = 0x0000;
inline constexpr uint32_t kBsDefPushButton = 0x0001;
inline constexpr uint32_t kBsCheckBox = 0x0002;
inline constexpr uint32_t kBsAutoCheckBox = 0x0003;
inline constexpr uint32_t kBsRadioButton = 0x0004;
inline constexpr uint32_t kBsGroupBox = 0x0007;
inline constexpr uint32_t kBsAutoRadioButton = 0x0009;
inline constexpr uint32_t kBsTypeMask = 0x000F;
inline constexpr uint32_t kBsPushLike = 0x1000;
inline constexpr uint32_t kBmGetCheck = 0x00F0;
inline constexpr uint32_t kBmSetCheck = 0x00F1;
inline constexpr uint32_t kBmGetState = 0x00F2;
inline constexpr uint32_t kBmSetState = 0x00F3;
inline constexpr uint32_t kBmClick = 0x00F5;
inline constexpr WsWParam kBstUnchecked = 0;
inline constexpr WsWParam kBstChecked = 1;
inline constexpr int kBnClicked = 0;

// Static text.
inline constexpr uint32_t kSsLeft = 0x0000;
inline constexpr uint32_t kSsCenter = 0x0001;
inline constexpr uint32_t kSsRight = 0x0002;
inline constexpr uint32_t kSsNotify = 0x0100;
inline constexpr uint32_t kSsSunken = 0x1000;

// List box.
inline constexpr uint32_t kLbsNotify = 0x0001;
inline constexpr uint32_t kLbsSort = 0x0002;
inline constexpr uint32_t kLbAddString = 0x0180;
inline constexpr uint32_t kLbInsertString = 0x0181;
inline constexpr uint32_t kLbDeleteString = 0x0182;
inline constexpr uint32_t kLbResetContent = 0x0184;
inline constexpr uint32_t kLbSetCurSel = 0x0186;
inline constexpr uint32_t kLbGetCurSel = 0x0188;
inline constexpr uint32_t kLbGetText = 0x0189;
inline constexpr uint32_t kLbGetTextLen = 0x018A;
inline constexpr uint32_t kLbGetCount = 0x018B;
inline constexpr uint32_t kLbGetTopIndex = 0x018E;
inline constexpr uint32_t kLbSetTopIndex = 0x0197;
inline constexpr uint32_t kLbGetItemData = 0x0199;
inline constexpr uint32_t kLbSetItemData = 0x019A;
inline constexpr uint32_t kLbGetItemHeight = 0x01A1;
inline constexpr uint32_t kLbFindStringExact = 0x01A2;
inline constexpr WsResult kLbErr = -1;
inline constexpr int kLbnSelChange = 1;
inline constexpr int kLbnDblClk = 2;

// ---------------------------------------------------------------------------
// Report list view.

inline constexpr uint32_t kLvsReport = 0x0001;
inline constexpr uint32_t kLvsSingleSel = 0x0004;
inline constexpr uint32_t kLvsShowSelAlways = 0x0008;
inline constexpr uint32_t kLvsOwnerData = 0x1000;
inline constexpr uint32_t kLvsExFullRowSelect = 0x0020;
inline constexpr uint32_t kLvsExHeaderDragDrop = 0x0010;

inline constexpr uint32_t kLvifText = 0x0001;
inline constexpr uint32_t kLvifParam = 0x0004;
inline constexpr uint32_t kLvifState = 0x0008;
inline constexpr uint32_t kLvisFocused = 0x0001;
inline constexpr uint32_t kLvisSelected = 0x0002;
inline char* WsLpStrTextCallback() { return reinterpret_cast<char*>(static_cast<intptr_t>(-1)); }

struct WsLvItem {
  uint32_t mask = 0;
  int item = 0;
  int subItem = 0;
  uint32_t state = 0;
  uint32_t stateMask = 0;
  char* text = nullptr;
  int textMax = 0;
  intptr_t lParam = 0;
};
struct WsLvColumn {
  uint32_t mask = 0;
  int fmt = 0;
  int cx = 0;
  const char* text = nullptr;
};
inline constexpr uint32_t kLvcfWidth = 0x0002;
inline constexpr uint32_t kLvcfText = 0x0004;

inline constexpr uint32_t kLvmFirst = 0x1000;
inline constexpr uint32_t kLvmGetItemCount = kLvmFirst + 4;
inline constexpr uint32_t kLvmDeleteAllItems = kLvmFirst + 9;
inline constexpr uint32_t kLvmGetNextItem = kLvmFirst + 12;
inline constexpr uint32_t kLvmGetItemRect = kLvmFirst + 14;   // item, WsRect* (left = code)
inline constexpr uint32_t kLvmEnsureVisible = kLvmFirst + 19;
inline constexpr uint32_t kLvmRedrawItems = kLvmFirst + 21;
inline constexpr uint32_t kLvmGetColumnWidth = kLvmFirst + 29;
inline constexpr uint32_t kLvmSetColumnWidth = kLvmFirst + 30;
inline constexpr uint32_t kLvmGetTopIndex = kLvmFirst + 39;
inline constexpr uint32_t kLvmSetItemState = kLvmFirst + 43;  // item (-1 all), WsLvItem*
inline constexpr uint32_t kLvmGetItemState = kLvmFirst + 44;  // item, mask
inline constexpr uint32_t kLvmSetItemCount = kLvmFirst + 47;
inline constexpr uint32_t kLvmGetSubItemRect = kLvmFirst + 56;  // item, WsRect* (top = subitem)
inline constexpr uint32_t kLvmSubItemHitTest = kLvmFirst + 57;  // -, WsLvHitTestInfo*
inline constexpr uint32_t kLvmGetColumnOrderArray = kLvmFirst + 59;  // count, int*
inline constexpr uint32_t kLvmSetExtendedStyle = kLvmFirst + 54;
inline constexpr uint32_t kLvmGetHeaderHeight = kLvmFirst + 200;  // our own: height of the header row
inline constexpr uint32_t kLvmInsertItem = kLvmFirst + 77;
inline constexpr uint32_t kLvmInsertColumn = kLvmFirst + 97;
inline constexpr uint32_t kLvmEditLabel = kLvmFirst + 118;
inline constexpr uint32_t kLvmSetRowHeight = kLvmFirst + 201;  // our own: height of every row
inline constexpr uint32_t kLvniFocused = 0x0001;
inline constexpr uint32_t kLvniSelected = 0x0002;
inline constexpr int kLvirBounds = 0;
inline constexpr int kLvirLabel = 2;

struct WsLvHitTestInfo {
  WsPoint pt;
  uint32_t flags = 0;
  int item = -1;
  int subItem = 0;
};
inline constexpr uint32_t kLvhtOnItem = 0x000E;
inline constexpr uint32_t kLvhtNowhere = 0x0001;

inline constexpr int kLvnFirst = -100;
inline constexpr int kLvnItemChanged = kLvnFirst - 1;
inline constexpr int kLvnBeginLabelEdit = kLvnFirst - 75;
inline constexpr int kLvnGetDispInfo = kLvnFirst - 77;
inline constexpr int kLvnKeyDown = kLvnFirst - 55;
inline constexpr int kLvnItemActivate = kLvnFirst - 14;
inline constexpr int kLvnColumnClick = kLvnFirst - 8;
struct WsNmLvDispInfo {
  WsNmHdr hdr;
  WsLvItem item;
};
struct WsNmListView {
  WsNmHdr hdr;
  int item = -1;
  int subItem = 0;
  uint32_t newState = 0;
  uint32_t oldState = 0;
  uint32_t changed = 0;
  WsPoint action;
};
struct WsNmLvKeyDown {
  WsNmHdr hdr;
  uint16_t vkey = 0;
  uint32_t flags = 0;
};
struct WsNmItemActivate {
  WsNmHdr hdr;
  int item = -1;
  int subItem = 0;
};

// Custom draw (NM_CUSTOMDRAW from the list view).
inline constexpr uint32_t kCddsPrePaint = 0x00000001;
inline constexpr uint32_t kCddsItem = 0x00010000;
inline constexpr uint32_t kCddsItemPrePaint = kCddsItem | kCddsPrePaint;
inline constexpr uint32_t kCddsSubItem = 0x00020000;
inline constexpr WsResult kCdrfDoDefault = 0x0000;
inline constexpr WsResult kCdrfSkipDefault = 0x0004;
inline constexpr WsResult kCdrfNotifyItemDraw = 0x0020;
inline constexpr WsResult kCdrfNotifySubItemDraw = 0x0020;
inline constexpr uint32_t kCdisSelected = 0x0001;
inline constexpr uint32_t kCdisFocus = 0x0010;
struct WsNmLvCustomDraw {
  WsNmHdr hdr;
  uint32_t drawStage = 0;
  WsDC* hdc = nullptr;
  WsRect rc;
  uintptr_t itemSpec = 0;
  uint32_t itemState = 0;
  intptr_t itemlParam = 0;
  WsColorRef clrText = 0;
  WsColorRef clrTextBk = 0;
  int subItem = 0;
};

// ---------------------------------------------------------------------------
// Tree view.

inline constexpr uint32_t kTvsHasButtons = 0x0001;
inline constexpr uint32_t kTvsShowSelAlways = 0x0020;
inline constexpr uint32_t kTvsDisableDragDrop = 0x0010;
inline constexpr uint32_t kTvsTrackSelect = 0x0200;
inline constexpr uint32_t kTvsSingleExpand = 0x0400;
inline constexpr uint32_t kTvsFullRowSelect = 0x1000;

using WsTreeItem = struct WsTreeItemTag*;
inline WsTreeItem WsTviRoot() { return reinterpret_cast<WsTreeItem>(static_cast<intptr_t>(-0x10000)); }
inline WsTreeItem WsTviLast() { return reinterpret_cast<WsTreeItem>(static_cast<intptr_t>(-0x0FFFE)); }

struct WsTvInsert {
  WsTreeItem parent = nullptr;
  WsTreeItem insertAfter = nullptr;
  const char* text = nullptr;
  intptr_t lParam = 0;
};
inline constexpr uint32_t kTvmFirst = 0x1100;
inline constexpr uint32_t kTvmInsertItem = kTvmFirst + 0;   // -, WsTvInsert*
inline constexpr uint32_t kTvmDeleteItem = kTvmFirst + 1;   // -, item (root: all)
inline constexpr uint32_t kTvmExpand = kTvmFirst + 2;       // code, item
inline constexpr uint32_t kTvmGetCount = kTvmFirst + 5;
inline constexpr uint32_t kTvmGetNextItem = kTvmFirst + 10; // code, item
inline constexpr uint32_t kTvmSelectItem = kTvmFirst + 11;  // code, item
inline constexpr uint32_t kTvmGetItemText = kTvmFirst + 200;   // our own: item, std::string*
inline constexpr uint32_t kTvmGetItemParam = kTvmFirst + 201;  // our own: item -> lParam
inline constexpr uint32_t kTvmEnsureVisible = kTvmFirst + 20;
inline constexpr uint32_t kTvmGetItemRect = kTvmFirst + 202;   // our own: item, WsRect*
inline constexpr WsWParam kTveCollapse = 1;
inline constexpr WsWParam kTveExpand = 2;
inline constexpr WsWParam kTveToggle = 3;
inline constexpr WsWParam kTvgnRoot = 0;
inline constexpr WsWParam kTvgnNext = 1;
inline constexpr WsWParam kTvgnParent = 3;
inline constexpr WsWParam kTvgnChild = 4;
inline constexpr WsWParam kTvgnCaret = 9;
inline constexpr int kTvnFirst = -400;
inline constexpr int kTvnSelChanged = kTvnFirst - 2;
inline constexpr int kTvnItemExpanded = kTvnFirst - 6;
struct WsNmTreeView {
  WsNmHdr hdr;
  uint32_t action = 0;  // how the selection changed: 1 mouse, 2 key, 0 by a message
  WsTreeItem oldItem = nullptr;
  WsTreeItem newItem = nullptr;
  intptr_t newParam = 0;
};
inline constexpr uint32_t kTvcUnknown = 0;
inline constexpr uint32_t kTvcByMouse = 1;
inline constexpr uint32_t kTvcByKeyboard = 2;
