#pragma once
// Pop-up menus of the window system: built in code or read from a menu
// resource of the library, changed item by item, and shown through the
// native menus of platform/gui (an X11 menu in a host, the scripted answers
// of the headless backend in tests). Only the windows' thread uses them.
//
// Items are found by command (the default) or by position (kMfByPosition).
// An owner-drawn item is shown as a title: a band with its text that can't
// be chosen (the platform's menus draw it; the owner is asked to measure
// it, as it would be before drawing).
#include <cstdint>
#include <string>

#include "platform/winsys/WsWindow.h"

struct WsMenu;
using WsHmenu = WsMenu*;

// Item flags (the type and state words of an item share these numbers).
inline constexpr uint32_t kMfString = 0x0000;
inline constexpr uint32_t kMfEnabled = 0x0000;
inline constexpr uint32_t kMfUnchecked = 0x0000;
inline constexpr uint32_t kMfByCommand = 0x0000;
inline constexpr uint32_t kMfGrayed = 0x0001;
inline constexpr uint32_t kMfDisabled = 0x0002;
inline constexpr uint32_t kMfChecked = 0x0008;
inline constexpr uint32_t kMfPopup = 0x0010;
inline constexpr uint32_t kMfMenuBarBreak = 0x0020;
inline constexpr uint32_t kMfMenuBreak = 0x0040;
inline constexpr uint32_t kMfHilite = 0x0080;
inline constexpr uint32_t kMfOwnerDraw = 0x0100;
inline constexpr uint32_t kMfRadioCheck = 0x0200;
inline constexpr uint32_t kMfByPosition = 0x0400;
inline constexpr uint32_t kMfSeparator = 0x0800;

// What WsInsertMenuItem / WsGetMenuItemInfo / WsSetMenuItemInfo carry.
inline constexpr uint32_t kMiimState = 0x0001;
inline constexpr uint32_t kMiimId = 0x0002;
inline constexpr uint32_t kMiimSubmenu = 0x0004;
inline constexpr uint32_t kMiimData = 0x0020;
inline constexpr uint32_t kMiimString = 0x0040;
inline constexpr uint32_t kMiimFType = 0x0100;
struct WsMenuItemInfo {
  uint32_t mask = 0;
  uint32_t type = 0;   // kMfString, kMfSeparator, kMfOwnerDraw, kMfRadioCheck, kMfMenuBreak
  uint32_t state = 0;  // kMfGrayed, kMfDisabled, kMfChecked, kMfHilite
  uint32_t id = 0;
  WsHmenu subMenu = nullptr;
  uintptr_t itemData = 0;
  std::string text;
};

// The records of WM_MEASUREITEM (sent to the owner for owner-drawn items).
inline constexpr uint32_t kOdtMenu = 1;
struct WsMeasureItem {
  uint32_t ctlType = kOdtMenu;
  uint32_t ctlId = 0;
  uint32_t itemId = 0;
  int itemWidth = 0;
  int itemHeight = 0;
  uintptr_t itemData = 0;
};

WsHmenu WsCreatePopupMenu();
// Destroys the menu and its submenus.
bool WsDestroyMenu(WsHmenu menu);
bool WsIsMenu(WsHmenu menu);
// A menu resource of the library (type 4); null when missing or malformed.
WsHmenu WsLoadMenu(uint32_t id);
// A menu from the bytes of a menu resource: a 16-bit version, then items
// {16-bit flags, 16-bit id, 16-bit length, text}, a submenu's items after
// its popup item, the last item of each level flagged 0x80.
WsHmenu WsLoadMenuIndirect(const void* data, size_t size);

WsHmenu WsGetSubMenu(WsHmenu menu, int position);
int WsGetMenuItemCount(WsHmenu menu);  // -1 for no menu
int WsGetMenuItemID(WsHmenu menu, int position);  // -1 for a submenu or no item

// newItem is the command id, or the submenu (cast) with kMfPopup.
bool WsAppendMenu(WsHmenu menu, uint32_t flags, uintptr_t newItem, const char* text);
bool WsInsertMenu(WsHmenu menu, uint32_t item, uint32_t flags, uintptr_t newItem, const char* text);
bool WsInsertMenuItem(WsHmenu menu, uint32_t item, bool byPosition, const WsMenuItemInfo& info);
bool WsGetMenuItemInfo(WsHmenu menu, uint32_t item, bool byPosition, WsMenuItemInfo* info);
bool WsSetMenuItemInfo(WsHmenu menu, uint32_t item, bool byPosition, const WsMenuItemInfo& info);
bool WsModifyMenu(WsHmenu menu, uint32_t item, uint32_t flags, uintptr_t newItem, const char* text);
// Takes the item out; a submenu stays alive (WsDeleteMenu destroys it).
bool WsRemoveMenu(WsHmenu menu, uint32_t item, uint32_t flags);
bool WsDeleteMenu(WsHmenu menu, uint32_t item, uint32_t flags);

// The previous check state (kMfChecked or 0), -1 when there is no such item.
int WsCheckMenuItem(WsHmenu menu, uint32_t item, uint32_t flags);
// Gives check a radio mark and clears the marks of the other items first..last.
bool WsCheckMenuRadioItem(WsHmenu menu, uint32_t first, uint32_t last, uint32_t check, uint32_t flags);
// The previous state (kMfGrayed / kMfDisabled bits), -1 when there is no such item.
int WsEnableMenuItem(WsHmenu menu, uint32_t item, uint32_t flags);
// Type and state bits; for a submenu its item count in bits 8-15. -1 when missing.
int WsGetMenuState(WsHmenu menu, uint32_t item, uint32_t flags);
// The item's text ("" when missing); into a buffer: at most size - 1
// characters, terminated, the length returned.
std::string WsGetMenuString(WsHmenu menu, uint32_t item, uint32_t flags);
int WsGetMenuStringBuf(WsHmenu menu, uint32_t item, char* buffer, int size, uint32_t flags);

// TrackPopupMenu flags.
inline constexpr uint32_t kTpmLeftAlign = 0x0000;
inline constexpr uint32_t kTpmCenterAlign = 0x0004;
inline constexpr uint32_t kTpmRightAlign = 0x0008;
inline constexpr uint32_t kTpmTopAlign = 0x0000;
inline constexpr uint32_t kTpmBottomAlign = 0x0020;
inline constexpr uint32_t kTpmNoNotify = 0x0080;
inline constexpr uint32_t kTpmReturnCmd = 0x0100;

// Shows the menu at a screen point for owner (WM_INITMENUPOPUP is sent to
// the owner for the menu and each submenu first). With kTpmReturnCmd the
// chosen command is returned (0: nothing chosen); without it the command is
// posted to the owner as WM_COMMAND and the answer is whether one was chosen.
int WsTrackPopupMenu(WsHmenu menu, uint32_t flags, int x, int y, WsHwnd owner);

// The look every menu opened from now on gets (a skin a library puts on
// its menus): a diagonal white-to-silver background, and the opacity of the
// menus' windows (255 opaque). Plain until set.
struct WsMenuLook {
  bool gradient = false;
  uint8_t alpha = 255;
};
void WsSetMenuLook(const WsMenuLook& look);
WsMenuLook WsGetMenuLook();

// The menu's width and height as the platform shows it (for alignment).
WsSize WsMenuExtent(WsHmenu menu);
