#include "framework/gui/VruPopupMenu.h"

#include "framework/VruSystem.h"
#include "framework/gui/VruMouse.h"
#include "framework/gui/VruWindow.h"

CVruPopupMenu::CVruPopupMenu() = default;

CVruPopupMenu::~CVruPopupMenu()
{
  if (m_pMenu) Destroy();
}

bool CVruPopupMenu::Create(int)
{
  const char* error = nullptr;
  if (m_pMenu) {
    error = "Already created.";
  } else {
    m_pMenu.reset(new (std::nothrow) PlatMenu());
    if (!m_pMenu) error = "Failed to call ::CreatePopupMenu().";
  }
  if (error) {
    VruTrace("CVruPopupMenu::Create() - %s", error);
    m_pMenu.reset();
    return false;
  }
  return true;
}

bool CVruPopupMenu::Destroy()
{
  if (!m_pMenu) return false;
  m_pMenu.reset();
  return true;
}

int CVruPopupMenu::GetItemCount() const
{
  return m_pMenu ? static_cast<int>(m_pMenu->items.size()) : 0;
}

bool CVruPopupMenu::InsertItem(int position, int commandId, const char* text)
{
  if (!m_pMenu) return false;
  PlatMenuItem item;
  item.id = commandId;
  item.text = text ? text : "";
  auto& items = m_pMenu->items;
  // A position past the end (or negative) appends, as insertion by position does.
  if (position < 0 || position > static_cast<int>(items.size())) position = static_cast<int>(items.size());
  items.insert(items.begin() + position, std::move(item));
  return true;
}

namespace {
PlatMenuItem* ItemAt(PlatMenu* menu, int position, const char** error)
{
  if (!menu) {
    *error = "HMENU = 0.";
    return nullptr;
  }
  if (position < 0 || position >= static_cast<int>(menu->items.size())) {
    *error = "Failed to call GetMenuItemInfo().";
    return nullptr;
  }
  return &menu->items[static_cast<size_t>(position)];
}
}  // namespace

bool CVruPopupMenu::EnableItem(int position, bool enable)
{
  const char* error = nullptr;
  PlatMenuItem* item = ItemAt(m_pMenu.get(), position, &error);
  if (!item) return false;
  item->enabled = enable;
  return true;
}

bool CVruPopupMenu::CheckItem(int position, bool check)
{
  const char* error = nullptr;
  PlatMenuItem* item = ItemAt(m_pMenu.get(), position, &error);
  if (!item) return false;
  item->checked = check;
  return true;
}

bool CVruPopupMenu::SetSubMenu(int position, CVruPopupMenu* submenu)
{
  const char* error = nullptr;
  PlatMenuItem* item = ItemAt(m_pMenu.get(), position, &error);
  if (!item) return false;
  if (submenu == this) return false;  // a menu cannot open itself
  item->submenu = submenu ? submenu->m_pMenu.get() : nullptr;
  return true;
}

bool CVruPopupMenu::SetItemText(int position, const char* text)
{
  const char* error = nullptr;
  PlatMenuItem* item = ItemAt(m_pMenu.get(), position, &error);
  if (!item) return false;
  item->text = text ? text : "";
  return true;
}

bool CVruPopupMenu::SetColumnBreak(int position, bool columnBreak)
{
  const char* error = nullptr;
  PlatMenuItem* item = ItemAt(m_pMenu.get(), position, &error);
  if (!item) return false;
  item->columnBreak = columnBreak;
  return true;
}

void CVruPopupMenu::EnableAllItems(bool enable)
{
  for (int i = 0; i < GetItemCount(); ++i) EnableItem(i, enable);
}

void CVruPopupMenu::CheckAllItems(bool check)
{
  for (int i = 0; i < GetItemCount(); ++i) CheckItem(i, check);
}

int CVruPopupMenu::RunTrack(int x, int y, CVruWindow* window)
{
  m_bCancel.store(false);
  if (!m_pMenu || !window) return -1;
  VruPoint p{x, y};
  window->ClientToScreen(&p);
  // The control that opened the menu hears that its capture is gone.
  CVruMouse::ReleaseCapture();
  int id = PlatTrackMenu(window->GetNativeWindow(), *m_pMenu, p.x, p.y, &m_bCancel);
  if (m_bCancel.load()) return -1;
  return id;
}

int CVruPopupMenu::Track(int x, int y, CVruWindow* window, int)
{
  int id = RunTrack(x, y, window);
  return id < 0 ? -1 : id - 1;
}

int CVruPopupMenu::TrackCommand(int x, int y, CVruWindow* window, int)
{
  return RunTrack(x, y, window);
}
