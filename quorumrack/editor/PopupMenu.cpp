#include "quorumrack/editor/PopupMenu.h"

namespace {

void (*gObserver)(WsHmenu, void*) = nullptr;
void* gObserverContext = nullptr;

}  // namespace

OwnedMenu NewPopupMenu() { return OwnedMenu(WsCreatePopupMenu()); }

OwnedMenu LoadPopupMenu(uint32_t id)
{
  OwnedMenu bar(WsLoadMenu(id));
  WsHmenu popup = bar ? WsGetSubMenu(bar.get(), 0) : nullptr;
  if (!popup) return nullptr;
  // Taken out of the bar first, so destroying the bar leaves it alive.
  WsRemoveMenu(bar.get(), 0, kMfByPosition);
  return OwnedMenu(popup);
}

void InsertMenuTitle(WsHmenu menu, int position, const std::string& text)
{
  WsInsertMenu(menu, static_cast<uint32_t>(position), kMfByPosition | kMfOwnerDraw | kMfGrayed, 0, text.c_str());
}

void InsertSubMenu(WsHmenu menu, int position, const std::string& text, OwnedMenu sub)
{
  if (!sub) sub = NewPopupMenu();
  const uint32_t at = position < 0 ? static_cast<uint32_t>(WsGetMenuItemCount(menu)) : static_cast<uint32_t>(position);
  if (WsInsertMenu(menu, at, kMfByPosition | kMfPopup, reinterpret_cast<uintptr_t>(sub.get()), text.c_str()))
    sub.release();  // the menu holds it now
}

bool MenuHasCommand(WsHmenu menu, int id) { return id != 0 && WsGetMenuState(menu, static_cast<uint32_t>(id), kMfByCommand) >= 0; }

void SetMenuObserver(void (*observer)(WsHmenu, void*), void* context)
{
  gObserver = observer;
  gObserverContext = context;
}

int TrackPopupMenu(WsHmenu menu, uint32_t flags, WsPoint screen, WsHwnd owner)
{
  if (!WsIsMenu(menu)) return 0;
  if (gObserver) gObserver(menu, gObserverContext);
  if (WsGetMenuItemCount(menu) == 0) return 0;
  return WsTrackPopupMenu(menu, flags | kTpmReturnCmd, screen.x, screen.y, owner);
}
