#pragma once
// The small window system the rack's form editor runs on: handles, message
// numbers, style bits and the records that travel with messages. The numbers
// are the ones desktop window code has always used, so code written against
// them (message tables, style words stored in templates) keeps its meaning.
#include <cstdint>

// ---------------------------------------------------------------------------
// Geometry.

struct WsPoint {
  int x = 0;
  int y = 0;
};

struct WsSize {
  int cx = 0;
  int cy = 0;
};

struct WsRect {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;

  int Width() const { return right - left; }
  int Height() const { return bottom - top; }
  bool IsEmpty() const { return right <= left || bottom <= top; }
  bool Contains(WsPoint p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
  WsRect Offset(int dx, int dy) const { return WsRect{left + dx, top + dy, right + dx, bottom + dy}; }
  bool operator==(const WsRect& o) const
  {
    return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
  }
  bool operator!=(const WsRect& o) const { return !(*this == o); }
};

// Empty when the two do not overlap.
WsRect WsIntersect(const WsRect& a, const WsRect& b);
// The smallest rectangle holding both; an empty one counts as nothing.
WsRect WsUnion(const WsRect& a, const WsRect& b);

// ---------------------------------------------------------------------------
// Handles and procedures.

// A window: an opaque number, valid until the window is destroyed and never
// reused within the process, so a stale handle is simply "no window".
using WsHwnd = struct WsHwndTag*;
using WsWParam = uintptr_t;
using WsLParam = intptr_t;
using WsResult = intptr_t;
using WsWndProc = WsResult (*)(WsHwnd, uint32_t, WsWParam, WsLParam);

inline constexpr WsHwnd kWsHwndTop = nullptr;
inline WsHwnd WsHwndBottom() { return reinterpret_cast<WsHwnd>(uintptr_t{1}); }

inline constexpr uint16_t WsLoWord(uintptr_t v) { return static_cast<uint16_t>(v & 0xFFFF); }
inline constexpr uint16_t WsHiWord(uintptr_t v) { return static_cast<uint16_t>((v >> 16) & 0xFFFF); }
inline constexpr WsLParam WsMakeLParam(int lo, int hi)
{
  return static_cast<WsLParam>(static_cast<int32_t>((static_cast<uint32_t>(hi) << 16) | (static_cast<uint32_t>(lo) & 0xFFFF)));
}
// Signed coordinates packed into a message parameter.
inline constexpr int WsGetX(WsLParam l) { return static_cast<int16_t>(l & 0xFFFF); }
inline constexpr int WsGetY(WsLParam l) { return static_cast<int16_t>((l >> 16) & 0xFFFF); }

// ---------------------------------------------------------------------------
// Messages.

inline constexpr uint32_t kWmNull = 0x0000;
inline constexpr uint32_t kWmCreate = 0x0001;
inline constexpr uint32_t kWmDestroy = 0x0002;
inline constexpr uint32_t kWmMove = 0x0003;
inline constexpr uint32_t kWmSize = 0x0005;
inline constexpr uint32_t kWmActivate = 0x0006;
inline constexpr uint32_t kWmSetFocus = 0x0007;
inline constexpr uint32_t kWmKillFocus = 0x0008;
inline constexpr uint32_t kWmEnable = 0x000A;
inline constexpr uint32_t kWmSetText = 0x000C;
inline constexpr uint32_t kWmGetText = 0x000D;
inline constexpr uint32_t kWmGetTextLength = 0x000E;
inline constexpr uint32_t kWmPaint = 0x000F;
inline constexpr uint32_t kWmClose = 0x0010;
inline constexpr uint32_t kWmEraseBkgnd = 0x0014;
inline constexpr uint32_t kWmShowWindow = 0x0018;
inline constexpr uint32_t kWmSetCursor = 0x0020;
inline constexpr uint32_t kWmDrawItem = 0x002B;
inline constexpr uint32_t kWmMeasureItem = 0x002C;
inline constexpr uint32_t kWmSetFont = 0x0030;
inline constexpr uint32_t kWmGetFont = 0x0031;
inline constexpr uint32_t kWmWindowPosChanging = 0x0046;
inline constexpr uint32_t kWmWindowPosChanged = 0x0047;
inline constexpr uint32_t kWmNotify = 0x004E;
inline constexpr uint32_t kWmContextMenu = 0x007B;
inline constexpr uint32_t kWmDisplayChange = 0x007E;
inline constexpr uint32_t kWmSetIcon = 0x0080;
inline constexpr uint32_t kWmNcCreate = 0x0081;
inline constexpr uint32_t kWmNcDestroy = 0x0082;
inline constexpr uint32_t kWmNcHitTest = 0x0084;
inline constexpr uint32_t kWmNcActivate = 0x0086;
inline constexpr uint32_t kWmGetDlgCode = 0x0087;
inline constexpr uint32_t kWmKeyDown = 0x0100;
inline constexpr uint32_t kWmKeyUp = 0x0101;
inline constexpr uint32_t kWmChar = 0x0102;
inline constexpr uint32_t kWmSysKeyDown = 0x0104;
inline constexpr uint32_t kWmSysKeyUp = 0x0105;
inline constexpr uint32_t kWmInitDialog = 0x0110;
inline constexpr uint32_t kWmCommand = 0x0111;
inline constexpr uint32_t kWmTimer = 0x0113;
inline constexpr uint32_t kWmHScroll = 0x0114;
inline constexpr uint32_t kWmVScroll = 0x0115;
inline constexpr uint32_t kWmInitMenuPopup = 0x0117;
inline constexpr uint32_t kWmCtlColorEdit = 0x0133;
inline constexpr uint32_t kWmCtlColorListBox = 0x0134;
inline constexpr uint32_t kWmCtlColorBtn = 0x0135;
inline constexpr uint32_t kWmCtlColorStatic = 0x0138;
inline constexpr uint32_t kWmMouseMove = 0x0200;
inline constexpr uint32_t kWmLButtonDown = 0x0201;
inline constexpr uint32_t kWmLButtonUp = 0x0202;
inline constexpr uint32_t kWmLButtonDblClk = 0x0203;
inline constexpr uint32_t kWmRButtonDown = 0x0204;
inline constexpr uint32_t kWmRButtonUp = 0x0205;
inline constexpr uint32_t kWmRButtonDblClk = 0x0206;
inline constexpr uint32_t kWmMButtonDown = 0x0207;
inline constexpr uint32_t kWmMButtonUp = 0x0208;
inline constexpr uint32_t kWmMButtonDblClk = 0x0209;
inline constexpr uint32_t kWmMouseWheel = 0x020A;
inline constexpr uint32_t kWmCaptureChanged = 0x0215;
inline constexpr uint32_t kWmPrintClient = 0x0318;
inline constexpr uint32_t kWmUser = 0x0400;
static_assert(kWmTimer == 275, "the message loop delivers timers with this number");

// WM_SIZE kinds, WM_ACTIVATE states, WM_SETICON kinds.
inline constexpr WsWParam kSizeRestored = 0;
inline constexpr WsWParam kWaInactive = 0;
inline constexpr WsWParam kWaActive = 1;

// Mouse key state in the wParam of mouse messages (and of drag and drop).
inline constexpr uint32_t kMkLButton = 0x0001;
inline constexpr uint32_t kMkRButton = 0x0002;
inline constexpr uint32_t kMkShift = 0x0004;
inline constexpr uint32_t kMkControl = 0x0008;
inline constexpr uint32_t kMkMButton = 0x0010;
inline constexpr uint32_t kMkAlt = 0x0020;

// Hit-test codes.
inline constexpr WsResult kHtTransparent = -1;
inline constexpr WsResult kHtNowhere = 0;
inline constexpr WsResult kHtClient = 1;

// Dialog codes (WM_GETDLGCODE).
inline constexpr WsResult kDlgcWantArrows = 0x0001;
inline constexpr WsResult kDlgcWantTab = 0x0002;
inline constexpr WsResult kDlgcWantAllKeys = 0x0004;
inline constexpr WsResult kDlgcWantMessage = 0x0004;
inline constexpr WsResult kDlgcHasSetSel = 0x0008;
inline constexpr WsResult kDlgcDefPushButton = 0x0010;
inline constexpr WsResult kDlgcUndefPushButton = 0x0020;
inline constexpr WsResult kDlgcRadioButton = 0x0040;
inline constexpr WsResult kDlgcWantChars = 0x0080;
inline constexpr WsResult kDlgcStatic = 0x0100;
inline constexpr WsResult kDlgcButton = 0x2000;

// Virtual keys.
inline constexpr int kVkLButton = 0x01;
inline constexpr int kVkRButton = 0x02;
inline constexpr int kVkMButton = 0x04;
inline constexpr int kVkBack = 0x08;
inline constexpr int kVkTab = 0x09;
inline constexpr int kVkReturn = 0x0D;
inline constexpr int kVkShift = 0x10;
inline constexpr int kVkControl = 0x11;
inline constexpr int kVkMenu = 0x12;  // Alt
inline constexpr int kVkEscape = 0x1B;
inline constexpr int kVkSpace = 0x20;
inline constexpr int kVkPrior = 0x21;  // Page Up
inline constexpr int kVkNext = 0x22;   // Page Down
inline constexpr int kVkEnd = 0x23;
inline constexpr int kVkHome = 0x24;
inline constexpr int kVkLeft = 0x25;
inline constexpr int kVkUp = 0x26;
inline constexpr int kVkRight = 0x27;
inline constexpr int kVkDown = 0x28;
inline constexpr int kVkInsert = 0x2D;
inline constexpr int kVkDelete = 0x2E;
inline constexpr int kVkF1 = 0x70;

// Notifications every control sends in WM_NOTIFY (and the record heading them).
inline constexpr int kNmClick = -2;
inline constexpr int kNmDblClk = -3;
inline constexpr int kNmRClick = -5;
inline constexpr int kNmRDblClk = -6;
inline constexpr int kNmCustomDraw = -12;

struct WsNmHdr {
  WsHwnd hwndFrom = nullptr;
  uintptr_t idFrom = 0;
  int32_t code = 0;
};

// Standard command ids.
inline constexpr int kIdOk = 1;
inline constexpr int kIdCancel = 2;
inline constexpr int kIdAbort = 3;
inline constexpr int kIdRetry = 4;
inline constexpr int kIdIgnore = 5;
inline constexpr int kIdYes = 6;
inline constexpr int kIdNo = 7;
inline constexpr int kIdClose = 8;

// ---------------------------------------------------------------------------
// Window styles.

inline constexpr uint32_t kWsOverlapped = 0x00000000;
inline constexpr uint32_t kWsPopup = 0x80000000;
inline constexpr uint32_t kWsChild = 0x40000000;
inline constexpr uint32_t kWsVisible = 0x10000000;
inline constexpr uint32_t kWsDisabled = 0x08000000;
inline constexpr uint32_t kWsClipSiblings = 0x04000000;
inline constexpr uint32_t kWsClipChildren = 0x02000000;
inline constexpr uint32_t kWsCaption = 0x00C00000;
inline constexpr uint32_t kWsBorder = 0x00800000;
inline constexpr uint32_t kWsVScroll = 0x00200000;
inline constexpr uint32_t kWsHScroll = 0x00100000;
inline constexpr uint32_t kWsSysMenu = 0x00080000;
inline constexpr uint32_t kWsThickFrame = 0x00040000;
inline constexpr uint32_t kWsGroup = 0x00020000;
inline constexpr uint32_t kWsTabStop = 0x00010000;

inline constexpr uint32_t kWsExTopmost = 0x00000008;
inline constexpr uint32_t kWsExTransparent = 0x00000020;
inline constexpr uint32_t kWsExToolWindow = 0x00000080;
inline constexpr uint32_t kWsExClientEdge = 0x00000200;
inline constexpr uint32_t kWsExControlParent = 0x00010000;
inline constexpr uint32_t kWsExLayered = 0x00080000;
inline constexpr uint32_t kWsExNoActivate = 0x08000000;

// Class styles.
inline constexpr uint32_t kCsVRedraw = 0x0001;
inline constexpr uint32_t kCsHRedraw = 0x0002;
inline constexpr uint32_t kCsDblClks = 0x0008;
inline constexpr uint32_t kCsSaveBits = 0x0800;
inline constexpr uint32_t kCsDropShadow = 0x00020000;

// Window long indices.
inline constexpr int kGwlWndProc = -4;
inline constexpr int kGwlInstance = -6;
inline constexpr int kGwlId = -12;
inline constexpr int kGwlStyle = -16;
inline constexpr int kGwlExStyle = -20;
inline constexpr int kGwlUserData = -21;

// GetWindow relations.
inline constexpr int kGwHwndFirst = 0;
inline constexpr int kGwHwndLast = 1;
inline constexpr int kGwHwndNext = 2;
inline constexpr int kGwHwndPrev = 3;
inline constexpr int kGwOwner = 4;
inline constexpr int kGwChild = 5;

// ShowWindow commands.
inline constexpr int kSwHide = 0;
inline constexpr int kSwShowNormal = 1;
inline constexpr int kSwShowNoActivate = 4;
inline constexpr int kSwShow = 5;
inline constexpr int kSwShowNa = 8;

// SetWindowPos flags.
inline constexpr uint32_t kSwpNoSize = 0x0001;
inline constexpr uint32_t kSwpNoMove = 0x0002;
inline constexpr uint32_t kSwpNoZOrder = 0x0004;
inline constexpr uint32_t kSwpNoRedraw = 0x0008;
inline constexpr uint32_t kSwpNoActivate = 0x0010;
inline constexpr uint32_t kSwpFrameChanged = 0x0020;
inline constexpr uint32_t kSwpShowWindow = 0x0040;
inline constexpr uint32_t kSwpHideWindow = 0x0080;
inline constexpr uint32_t kSwpNoOwnerZOrder = 0x0200;
inline constexpr uint32_t kSwpNoSendChanging = 0x0400;

// The record of WM_WINDOWPOSCHANGING and WM_WINDOWPOSCHANGED.
struct WsWindowPos {
  WsHwnd hwnd = nullptr;
  WsHwnd insertAfter = nullptr;
  int x = 0;
  int y = 0;
  int cx = 0;
  int cy = 0;
  uint32_t flags = 0;
};

// RedrawWindow flags.
inline constexpr uint32_t kRdwInvalidate = 0x0001;
inline constexpr uint32_t kRdwErase = 0x0004;
inline constexpr uint32_t kRdwValidate = 0x0008;
inline constexpr uint32_t kRdwAllChildren = 0x0080;
inline constexpr uint32_t kRdwUpdateNow = 0x0100;

// Creation with a default place or size: taken as 0 for the child windows here.
inline constexpr int kCwUseDefault = static_cast<int>(0x80000000u);

// The record of WM_NCCREATE and WM_CREATE.
struct WsCreateStruct {
  void* createParams = nullptr;
  const void* instance = nullptr;
  uintptr_t menuOrId = 0;
  WsHwnd parent = nullptr;
  int cy = 0;
  int cx = 0;
  int y = 0;
  int x = 0;
  uint32_t style = 0;
  const char* name = nullptr;
  const char* className = nullptr;
  uint32_t exStyle = 0;
};

// Colours as the window system's drawing takes them: 0x00BBGGRR.
using WsColorRef = uint32_t;
inline constexpr WsColorRef WsRgb(int r, int g, int b)
{
  return static_cast<WsColorRef>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
inline constexpr int WsRValue(WsColorRef c) { return static_cast<int>(c & 0xFF); }
inline constexpr int WsGValue(WsColorRef c) { return static_cast<int>((c >> 8) & 0xFF); }
inline constexpr int WsBValue(WsColorRef c) { return static_cast<int>((c >> 16) & 0xFF); }
