#pragma once
// Dialogs of the window system: made from a description (a dialog resource
// of the library, or one built in code), modal or modeless, with keyboard
// navigation between their controls; message boxes; and the file choosers
// of platform/gui behind the usual open and save calls.
//
// A dialog is a window of the class "#32770" whose procedure hands each
// message to the dialog procedure first: an answer of true means handled
// (the result of a notification is then the one set at kDwlMsgResult), an
// answer of false lets the dialog's default handling run (WM_CLOSE becomes
// IDCANCEL, the background is the button face colour).
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/winsys/WsWindow.h"

// Dialog styles beside the window styles.
inline constexpr uint32_t kDsSetFont = 0x0040;
inline constexpr uint32_t kDsModalFrame = 0x0080;
inline constexpr uint32_t kDsCenter = 0x0800;

// Window longs of a dialog.
inline constexpr int kDwlMsgResult = 0;
inline constexpr int kDwlDlgProc = 4;
inline constexpr int kDwlUser = 8;

inline constexpr const char* kWsDialogClass = "#32770";

// A dialog's description; places and sizes in dialog units (a quarter of
// the font's average character width, an eighth of its height).
struct WsDlgItemTemplate {
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  int id = 0;
  std::string className;
  std::string text;
};
struct WsDlgTemplate {
  uint32_t style = 0;
  uint32_t exStyle = 0;
  int x = 0, y = 0, cx = 0, cy = 0;
  int points = 8;
  std::string font;
  std::string title;
  std::vector<WsDlgItemTemplate> items;
};

// The bytes of a dialog resource: 32-bit style and extended style, 16-bit
// x, y, cx, cy and point size, the font and the title (16-bit length and
// text each), a 16-bit item count, then per item 32-bit style and extended
// style, 16-bit x, y, cx, cy and id, the class and the text. Every length is
// checked; false on anything short or inconsistent.
bool WsParseDialogTemplate(const void* data, size_t size, WsDlgTemplate* out);
// A dialog resource of the library (type 5).
bool WsLoadDialogTemplate(uint32_t id, WsDlgTemplate* out);

using WsDlgProc = intptr_t (*)(WsHwnd, uint32_t, WsWParam, WsLParam);

// Modeless: the dialog is made, WM_INITDIALOG sent with init, and shown
// when its style says visible. Null when a control can't be made.
WsHwnd WsCreateDialogIndirectParam(const WsDlgTemplate& tmpl, WsHwnd owner, WsDlgProc proc, WsLParam init);
WsHwnd WsCreateDialogParam(uint32_t id, WsHwnd owner, WsDlgProc proc, WsLParam init);
// Modal: the owner's top-level window is disabled while the dialog runs in
// a loop of its own (WsRunModalStep), keys going through
// WsIsDialogMessage; returns what WsEndDialog was given, -1 on failure.
intptr_t WsDialogBoxIndirectParam(const WsDlgTemplate& tmpl, WsHwnd owner, WsDlgProc proc, WsLParam init);
intptr_t WsDialogBoxParam(uint32_t id, WsHwnd owner, WsDlgProc proc, WsLParam init);
// Ends a modal dialog with result (hidden at once, destroyed by its loop);
// a modeless dialog is only hidden.
bool WsEndDialog(WsHwnd dialog, intptr_t result);

// Keyboard navigation of a dialog: Tab and Shift+Tab between the controls
// with kWsTabStop, Enter to the default button, Escape to IDCANCEL, unless
// the focused control asks for the key (WM_GETDLGCODE). True when msg was
// taken.
bool WsIsDialogMessage(WsHwnd dialog, WsMsg* msg);
WsHwnd WsGetNextDlgTabItem(WsHwnd dialog, WsHwnd control, bool previous);

// Dialog units to pixels in dialog's font.
bool WsMapDialogRect(WsHwnd dialog, WsRect* rect);
// Centres a top-level window on another (null: its owner, else the screen).
bool WsCenterWindow(WsHwnd hwnd, WsHwnd center);

bool WsSetDlgItemText(WsHwnd dialog, int id, const char* text);
std::string WsGetDlgItemText(WsHwnd dialog, int id);
bool WsSetDlgItemInt(WsHwnd dialog, int id, int value, bool isSigned);
int WsGetDlgItemInt(WsHwnd dialog, int id, bool* ok, bool isSigned);
bool WsCheckDlgButton(WsHwnd dialog, int id, uint32_t check);
uint32_t WsIsDlgButtonChecked(WsHwnd dialog, int id);
WsResult WsSendDlgItemMessage(WsHwnd dialog, int id, uint32_t msg, WsWParam wParam, WsLParam lParam);

// Message boxes: the buttons, the icon (shown as a sound here) and the
// default button; the answer is the id of the button pressed (IDCANCEL for
// Escape or closing when there is a Cancel button, else the only button).
inline constexpr uint32_t kMbOk = 0x0000;
inline constexpr uint32_t kMbOkCancel = 0x0001;
inline constexpr uint32_t kMbAbortRetryIgnore = 0x0002;
inline constexpr uint32_t kMbYesNoCancel = 0x0003;
inline constexpr uint32_t kMbYesNo = 0x0004;
inline constexpr uint32_t kMbRetryCancel = 0x0005;
inline constexpr uint32_t kMbIconHand = 0x0010;
inline constexpr uint32_t kMbIconQuestion = 0x0020;
inline constexpr uint32_t kMbIconExclamation = 0x0030;
inline constexpr uint32_t kMbIconAsterisk = 0x0040;
inline constexpr uint32_t kMbDefButton2 = 0x0100;
inline constexpr uint32_t kMbDefButton3 = 0x0200;
int WsMessageBox(WsHwnd owner, const char* text, const char* caption, uint32_t type);
// The text of the message box a test is looking at (the active one), "" if none.
std::string WsMessageBoxText(WsHwnd box);

// The file choosers.
inline constexpr uint32_t kOfnOverwritePrompt = 0x00000002;
inline constexpr uint32_t kOfnHideReadOnly = 0x00000004;
inline constexpr uint32_t kOfnPathMustExist = 0x00000800;
inline constexpr uint32_t kOfnFileMustExist = 0x00001000;
inline constexpr uint32_t kOfnExplorer = 0x00080000;
inline constexpr uint32_t kOfnEnableSizing = 0x00800000;
inline constexpr int kMaxPath = 260;
inline constexpr uint32_t kFnErrBufferTooSmall = 0x3003;
struct WsOpenFileName {
  WsHwnd owner = nullptr;
  // Pairs of description and patterns: "Programs (*.fxp)|*.fxp|All files|*.*|"
  // ('|' separated; the string table's form of the filter).
  std::string filter;
  int filterIndex = 1;       // 1-based, in and out
  std::string file;          // the initial name in, the chosen path out (under kMaxPath)
  std::string initialDir;
  std::string title;
  std::string defExt;        // added to a saved name that has no extension
  uint32_t flags = 0;
  // Keeps (true) or hides an entry of the folder shown (the chooser asks
  // again when the folder or the type changes); null keeps everything.
  std::function<bool(const std::string& path, bool isFolder, int filterIndex)> browseFilter;
  uint32_t error = 0;        // set when false is returned for a reason other than cancel
};
bool WsGetOpenFileName(WsOpenFileName* ofn);
bool WsGetSaveFileName(WsOpenFileName* ofn);
