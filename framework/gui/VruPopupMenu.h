#pragma once
// Popup menus of the editor pages: items by position with a command id and a
// text, greyed and checked states, submenus, column breaks, shown modally at a
// point of a framework window.
#include <atomic>
#include <memory>

#include "platform/gui/native_window.h"

class CVruWindow;

class CVruPopupMenu {
 public:
  CVruPopupMenu();
  virtual ~CVruPopupMenu();  // destroys the menu if there is one
  CVruPopupMenu(const CVruPopupMenu&) = delete;
  CVruPopupMenu& operator=(const CVruPopupMenu&) = delete;

  // "Already created." leaves the object without a menu (the old one is destroyed).
  bool Create(int reserved = 0);
  bool Destroy();
  // Inserts before the item at position (position == count appends).
  bool InsertItem(int position, int commandId, const char* text);
  bool EnableItem(int position, bool enable);
  bool CheckItem(int position, bool check);
  bool SetSubMenu(int position, CVruPopupMenu* submenu);
  bool SetItemText(int position, const char* text);
  // The item at position starts a new column.
  bool SetColumnBreak(int position, bool columnBreak);
  void EnableAllItems(bool enable);
  void CheckAllItems(bool check);
  int GetItemCount() const;

  // Window client point; the mouse capture is released first. Command id - 1,
  // -1 for nothing chosen or when the cancel flag was set meanwhile.
  int Track(int x, int y, CVruWindow* window, int reserved = 0);
  // The command id itself (0 nothing chosen), -1 when cancelled.
  int TrackCommand(int x, int y, CVruWindow* window, int reserved = 0);
  void Cancel() { m_bCancel.store(true); }
  bool IsCancelled() const { return m_bCancel.load(); }

  // The menu's items (null without a menu).
  const PlatMenu* GetMenuHandle() const { return m_pMenu.get(); }

 private:
  int RunTrack(int x, int y, CVruWindow* window);

  std::unique_ptr<PlatMenu> m_pMenu;
  std::atomic<bool> m_bCancel{false};
};
