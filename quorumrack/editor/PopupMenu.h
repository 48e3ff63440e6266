#pragma once
// What the pages need on top of the window system's menus: menus they own,
// the first popup of a menu resource, the title band some menus open with,
// and tracking at a screen point that answers the chosen command. The
// menus open as the platform's menus, in the menu skin's look while it is on.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/winsys/WsMenu.h"
#include "platform/winsys/WsWindow.h"

struct MenuDestroyer {
  void operator()(WsHmenu menu) const { WsDestroyMenu(menu); }
};
using OwnedMenu = std::unique_ptr<WsMenu, MenuDestroyer>;

// An empty popup menu.
OwnedMenu NewPopupMenu();
// The first popup of a menu resource, taken out of its bar; null when the
// library has no such menu, it is malformed or has no popup.
OwnedMenu LoadPopupMenu(uint32_t id);
// A heading over the items below it: a band with its text, never chosen.
void InsertMenuTitle(WsHmenu menu, int position, const std::string& text);
// Takes sub into menu as a popup item at position (-1: at the end).
void InsertSubMenu(WsHmenu menu, int position, const std::string& text, OwnedMenu sub);
// Whether the menu (or a submenu) has an item of the command.
bool MenuHasCommand(WsHmenu menu, int id);

// Opens the menu at a screen point (kTpmRightAlign: the point is its right
// edge) for owner and answers the chosen command, 0 for none.
int TrackPopupMenu(WsHmenu menu, uint32_t flags, WsPoint screen, WsHwnd owner);

// Every menu the pages open is shown to the observer first (tests look at
// what was offered); null removes it.
void SetMenuObserver(void (*observer)(WsHmenu menu, void* context), void* context);
