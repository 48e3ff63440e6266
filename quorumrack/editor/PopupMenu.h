#pragma once
// The pages' popup menus: menus read from the library's menu resources (or
// built in code), changed the way menu code always changed them (check and
// radio marks, enabling, removing, inserting, new texts, column breaks), and
// opened at a screen point, answering the chosen command. They open as the
// platform's menus, dressed in the menu skin's look while it is on.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/winsys/WsWindow.h"

class PopupMenu {
 public:
  // Item flags, as the menu resources store them.
  static constexpr uint32_t kGrayed = 0x0001;
  static constexpr uint32_t kChecked = 0x0008;
  static constexpr uint32_t kPopup = 0x0010;
  static constexpr uint32_t kMenuBreak = 0x0040;
  static constexpr uint32_t kOwnerDraw = 0x0100;
  static constexpr uint32_t kRadioCheck = 0x0200;
  static constexpr uint32_t kSeparator = 0x0800;
  // TrackPopupMenu flags the pages use.
  static constexpr uint32_t kLeftAlign = 0x0000;
  static constexpr uint32_t kRightAlign = 0x0008;
  static constexpr uint32_t kReturnCmd = 0x0100;

  struct Item {
    uint32_t flags = 0;
    int id = 0;
    std::string text;
    std::unique_ptr<PopupMenu> sub;
  };

  // The menu resource: a bar whose items are the popups (GetSubMenu).
  // Null when the library has no such menu or it is cut short.
  static std::unique_ptr<PopupMenu> Load(uint32_t id);
  // The same from bytes in hand (tests).
  static std::unique_ptr<PopupMenu> Parse(const void* data, size_t size);

  int Count() const { return static_cast<int>(items_.size()); }
  Item* At(int position);
  const Item* At(int position) const;
  PopupMenu* SubMenu(int position);
  // The item of a command here or in a submenu, null when none.
  Item* Find(int id);
  const Item* Find(int id) const;
  int PositionOf(int id) const;  // here only; -1 when none

  void Append(int id, const std::string& text, uint32_t flags = 0);
  void AppendSeparator();
  void AppendPopup(const std::string& text, std::unique_ptr<PopupMenu> sub, uint32_t flags = 0);
  void Insert(int position, Item item);
  // Removes the item of a command (submenus searched), or the item at a
  // position; false when there is none.
  bool RemoveCommand(int id);
  bool RemoveAt(int position);

  bool Check(int id, bool on);
  bool Enable(int id, bool on);
  bool SetText(int id, const std::string& text);
  // first..last get no mark, id the radio mark.
  void CheckRadio(int first, int last, int id);
  // The item text at a position (what GetMenuString gives).
  std::string TextAt(int position) const;

  std::vector<Item>& Items() { return items_; }
  const std::vector<Item>& Items() const { return items_; }

 private:
  std::vector<Item> items_;
};

// Opens the menu at a screen point (TPM_RIGHTALIGN: the point is its right
// edge) over owner's surface and answers the chosen command, 0 for none.
int TrackPopupMenu(const PopupMenu& menu, uint32_t flags, WsPoint screen, WsHwnd owner);

// The text shown for an item text: the mnemonic marks taken out ("&&" is one
// ampersand) and the accelerator after a tab set off by blanks.
std::string MenuDisplayText(const std::string& text);

// Every menu the pages open is shown to the observer first (tests look at
// what was offered); null removes it.
void SetMenuObserver(void (*observer)(const PopupMenu& menu, void* context), void* context);
