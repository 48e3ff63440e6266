#include "platform/winsys/WsMenu.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <deque>
#include <memory>
#include <set>
#include <vector>

#include "platform/gui/font.h"
#include "platform/resources.h"
#include "platform/winsys/WsInternal.h"

struct WsMenu {
  struct Item {
    uint32_t type = 0;   // string, separator, owner-drawn, radio check, break
    uint32_t state = 0;  // grayed, disabled, checked, hilite
    uint32_t id = 0;
    WsMenu* sub = nullptr;
    uintptr_t data = 0;
    std::string text;
  };
  std::vector<Item> items;
};

namespace {

constexpr uint32_t kTypeBits = kMfSeparator | kMfOwnerDraw | kMfRadioCheck | kMfMenuBreak | kMfMenuBarBreak;
constexpr uint32_t kStateBits = kMfGrayed | kMfDisabled | kMfChecked | kMfHilite;
constexpr int kMaxDepth = 16;

std::set<WsMenu*>& Live()
{
  static std::set<WsMenu*> live;
  return live;
}

WsMenu* Alive(WsHmenu m) { return m && Live().count(m) ? m : nullptr; }

// Taken out of the live set first, so a menu that is its own descendant
// ends the walk.
void Destroy(WsMenu* m)
{
  if (!Alive(m)) return;
  Live().erase(m);
  for (auto& it : m->items) Destroy(it.sub);
  delete m;
}

// The item by command (searched through submenus, as the system does) or
// by position; the menu that holds it and its index there.
bool Find(WsMenu* m, uint32_t item, uint32_t flags, WsMenu** holder, size_t* index, int depth = 0)
{
  if (!m || depth > kMaxDepth) return false;
  if (flags & kMfByPosition) {
    if (item >= m->items.size()) return false;
    *holder = m;
    *index = item;
    return true;
  }
  for (size_t i = 0; i < m->items.size(); ++i) {
    const WsMenu::Item& it = m->items[i];
    if (!it.sub && it.id == item) {
      *holder = m;
      *index = i;
      return true;
    }
  }
  for (const auto& it : m->items)
    if (it.sub && Find(Alive(it.sub), item, flags, holder, index, depth + 1)) return true;
  return false;
}

WsMenu::Item* FindItem(WsHmenu menu, uint32_t item, uint32_t flags)
{
  WsMenu* holder = nullptr;
  size_t index = 0;
  if (!Find(Alive(menu), item, flags, &holder, &index)) return nullptr;
  return &holder->items[index];
}

WsMenu::Item MakeItem(uint32_t flags, uintptr_t newItem, const char* text)
{
  WsMenu::Item it;
  it.type = flags & kTypeBits;
  it.state = flags & kStateBits;
  if (flags & kMfPopup) it.sub = Alive(reinterpret_cast<WsHmenu>(newItem));
  else it.id = static_cast<uint32_t>(newItem);
  if (!(flags & kMfSeparator) && text) it.text = text;
  return it;
}

constexpr uint16_t kResGrayed = 0x0001;
constexpr uint16_t kResChecked = 0x0008;
constexpr uint16_t kResPopup = 0x0010;
constexpr uint16_t kResBreak = 0x0040;
constexpr uint16_t kResEnd = 0x0080;
constexpr uint16_t kResOwnerDraw = 0x0100;
constexpr uint16_t kResSeparator = 0x0800;

bool ReadLevel(WsResourceReader& r, WsMenu* into, int depth)
{
  if (depth > kMaxDepth) return false;
  for (int guard = 0; guard < 4096; ++guard) {
    uint16_t flags = 0, id = 0;
    WsMenu::Item it;
    if (!r.U16(&flags) || !r.U16(&id) || !r.Text(&it.text)) return false;
    if (flags & kResGrayed) it.state |= kMfGrayed;
    if (flags & kResChecked) it.state |= kMfChecked;
    if (flags & kResBreak) it.type |= kMfMenuBreak;
    if (flags & kResOwnerDraw) it.type |= kMfOwnerDraw;
    if (flags & kResSeparator) {
      it.type |= kMfSeparator;
      it.text.clear();
    }
    if (flags & kResPopup) {
      if (depth + 1 > kMaxDepth) return false;
      auto* sub = new WsMenu;
      Live().insert(sub);
      it.sub = sub;
      into->items.push_back(std::move(it));
      if (!ReadLevel(r, sub, depth + 1)) return false;
    } else {
      it.id = id;
      into->items.push_back(std::move(it));
    }
    if (flags & kResEnd) return true;
  }
  return false;
}

// What the platform's menu shows of a text: no mnemonic marks, the
// shortcut after a gap.
std::string Shown(const std::string& text)
{
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out.push_back('&');
        ++i;
      }
      continue;
    }
    if (c == '\t') {
      out += "   ";
      continue;
    }
    out.push_back(c);
  }
  return out;
}

struct Built {
  std::deque<PlatMenu> menus;
};

WsMenuLook& Look()
{
  static WsMenuLook look;
  return look;
}

const PlatMenu* Build(WsMenu* m, Built& b, WsHwnd owner, int depth)
{
  b.menus.emplace_back();
  PlatMenu* out = &b.menus.back();
  out->gradient = Look().gradient;
  out->alpha = Look().alpha;
  if (depth > kMaxDepth) return out;
  for (const WsMenu::Item& it : m->items) {
    PlatMenuItem p;
    p.id = static_cast<int>(it.id);
    p.text = Shown(it.text);
    p.enabled = !(it.state & (kMfGrayed | kMfDisabled));
    p.checked = (it.state & kMfChecked) != 0;
    p.radio = (it.type & kMfRadioCheck) != 0;
    p.columnBreak = (it.type & (kMfMenuBreak | kMfMenuBarBreak)) != 0;
    p.separator = (it.type & kMfSeparator) != 0;
    if (p.separator) p.enabled = false;
    if (it.type & kMfOwnerDraw) {
      WsMeasureItem mi;
      mi.itemId = it.id;
      mi.itemData = it.data;
      if (WsIsWindow(owner)) WsSendMessage(owner, kWmMeasureItem, 0, reinterpret_cast<WsLParam>(&mi));
      p.title = true;
      p.enabled = false;
    }
    if (WsMenu* sub = Alive(it.sub)) {
      p.id = 0;
      p.submenu = Build(sub, b, owner, depth + 1);
    }
    out->items.push_back(std::move(p));
  }
  return out;
}

void InitPopups(WsMenu* m, WsHwnd owner, int position, int depth)
{
  if (depth > kMaxDepth || !WsIsWindow(owner)) return;
  WsSendMessage(owner, kWmInitMenuPopup, reinterpret_cast<WsWParam>(m), position);
  // The owner may change the menu while it is asked; walk what is there now.
  for (size_t i = 0; i < m->items.size(); ++i)
    if (WsMenu* sub = Alive(m->items[i].sub)) InitPopups(sub, owner, static_cast<int>(i), depth + 1);
}

}  // namespace

WsHmenu WsCreatePopupMenu()
{
  auto* m = new (std::nothrow) WsMenu;
  if (m) Live().insert(m);
  return m;
}

bool WsDestroyMenu(WsHmenu menu)
{
  if (!Alive(menu)) return false;
  Destroy(menu);
  return true;
}

bool WsIsMenu(WsHmenu menu) { return Alive(menu) != nullptr; }

WsHmenu WsLoadMenuIndirect(const void* data, size_t size)
{
  if (!data) return nullptr;
  WsResourceReader r{static_cast<const uint8_t*>(data), size};
  uint16_t version = 0;
  if (!r.U16(&version) || version != 0) return nullptr;
  WsHmenu m = WsCreatePopupMenu();
  if (!m) return nullptr;
  if (!ReadLevel(r, m, 0)) {
    Destroy(m);
    return nullptr;
  }
  return m;
}

WsHmenu WsLoadMenu(uint32_t id)
{
  const PlatResource* r = PlatFindResource(PlatResName::Id(4), PlatResName::Id(id));
  if (!r) return nullptr;
  return WsLoadMenuIndirect(r->data, r->size);
}

WsHmenu WsGetSubMenu(WsHmenu menu, int position)
{
  WsMenu* m = Alive(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return nullptr;
  return Alive(m->items[static_cast<size_t>(position)].sub);
}

int WsGetMenuItemCount(WsHmenu menu)
{
  WsMenu* m = Alive(menu);
  return m ? static_cast<int>(m->items.size()) : -1;
}

int WsGetMenuItemID(WsHmenu menu, int position)
{
  WsMenu* m = Alive(menu);
  if (!m || position < 0 || static_cast<size_t>(position) >= m->items.size()) return -1;
  const WsMenu::Item& it = m->items[static_cast<size_t>(position)];
  return it.sub ? -1 : static_cast<int>(it.id);
}

bool WsAppendMenu(WsHmenu menu, uint32_t flags, uintptr_t newItem, const char* text)
{
  WsMenu* m = Alive(menu);
  if (!m) return false;
  m->items.push_back(MakeItem(flags, newItem, text));
  return true;
}

bool WsInsertMenu(WsHmenu menu, uint32_t item, uint32_t flags, uintptr_t newItem, const char* text)
{
  WsMenu* m = Alive(menu);
  if (!m) return false;
  WsMenu* holder = m;
  size_t index = m->items.size();
  if (!((flags & kMfByPosition) && item >= m->items.size()) && !Find(m, item, flags, &holder, &index)) return false;
  holder->items.insert(holder->items.begin() + static_cast<std::ptrdiff_t>(index), MakeItem(flags & ~kMfByPosition, newItem, text));
  return true;
}

bool WsInsertMenuItem(WsHmenu menu, uint32_t item, bool byPosition, const WsMenuItemInfo& info)
{
  WsMenu* m = Alive(menu);
  if (!m) return false;
  WsMenu* holder = m;
  size_t index = m->items.size();
  if (!(byPosition && item >= m->items.size()) && !Find(m, item, byPosition ? kMfByPosition : 0, &holder, &index))
    return false;
  WsMenu::Item it;
  if (info.mask & kMiimFType) it.type = info.type & kTypeBits;
  if (info.mask & kMiimState) it.state = info.state & kStateBits;
  if (info.mask & kMiimId) it.id = info.id;
  if (info.mask & kMiimSubmenu) it.sub = Alive(info.subMenu);
  if (info.mask & kMiimData) it.data = info.itemData;
  if (info.mask & kMiimString) it.text = info.text;
  holder->items.insert(holder->items.begin() + static_cast<std::ptrdiff_t>(index), std::move(it));
  return true;
}

bool WsGetMenuItemInfo(WsHmenu menu, uint32_t item, bool byPosition, WsMenuItemInfo* info)
{
  WsMenu::Item* it = FindItem(menu, item, byPosition ? kMfByPosition : 0);
  if (!it || !info) return false;
  info->type = it->type;
  info->state = it->state;
  info->id = it->id;
  info->subMenu = it->sub;
  info->itemData = it->data;
  info->text = it->text;
  return true;
}

bool WsSetMenuItemInfo(WsHmenu menu, uint32_t item, bool byPosition, const WsMenuItemInfo& info)
{
  WsMenu::Item* it = FindItem(menu, item, byPosition ? kMfByPosition : 0);
  if (!it) return false;
  if (info.mask & kMiimFType) it->type = info.type & kTypeBits;
  if (info.mask & kMiimState) it->state = info.state & kStateBits;
  if (info.mask & kMiimId) it->id = info.id;
  if (info.mask & kMiimSubmenu) it->sub = Alive(info.subMenu);
  if (info.mask & kMiimData) it->data = info.itemData;
  if (info.mask & kMiimString) it->text = info.text;
  return true;
}

bool WsModifyMenu(WsHmenu menu, uint32_t item, uint32_t flags, uintptr_t newItem, const char* text)
{
  WsMenu::Item* it = FindItem(menu, item, flags);
  if (!it) return false;
  WsMenu::Item next = MakeItem(flags & ~kMfByPosition, newItem, text);
  // A submenu that is replaced is destroyed, as the system does.
  if (it->sub && it->sub != next.sub) Destroy(Alive(it->sub));
  next.data = it->data;
  *it = std::move(next);
  return true;
}

bool WsRemoveMenu(WsHmenu menu, uint32_t item, uint32_t flags)
{
  WsMenu* holder = nullptr;
  size_t index = 0;
  if (!Find(Alive(menu), item, flags, &holder, &index)) return false;
  holder->items.erase(holder->items.begin() + static_cast<std::ptrdiff_t>(index));
  return true;
}

bool WsDeleteMenu(WsHmenu menu, uint32_t item, uint32_t flags)
{
  WsMenu* holder = nullptr;
  size_t index = 0;
  if (!Find(Alive(menu), item, flags, &holder, &index)) return false;
  WsMenu* sub = Alive(holder->items[index].sub);
  holder->items.erase(holder->items.begin() + static_cast<std::ptrdiff_t>(index));
  if (sub) Destroy(sub);
  return true;
}

int WsCheckMenuItem(WsHmenu menu, uint32_t item, uint32_t flags)
{
  WsMenu::Item* it = FindItem(menu, item, flags);
  if (!it) return -1;
  const int was = static_cast<int>(it->state & kMfChecked);
  it->state = (it->state & ~kMfChecked) | (flags & kMfChecked);
  return was;
}

bool WsCheckMenuRadioItem(WsHmenu menu, uint32_t first, uint32_t last, uint32_t check, uint32_t flags)
{
  WsMenu* m = Alive(menu);
  if (!m) return false;
  if (flags & kMfByPosition) {
    if (first > last || last >= m->items.size() || check < first || check > last) return false;
    for (uint32_t i = first; i <= last; ++i) {
      WsMenu::Item& it = m->items[i];
      if (i == check) {
        it.state |= kMfChecked;
        it.type |= kMfRadioCheck;
      } else {
        it.state &= ~kMfChecked;
      }
    }
    return true;
  }
  // By command: the items of the menu that holds check, between first and last.
  WsMenu* holder = nullptr;
  size_t index = 0;
  if (check < first || check > last || !Find(m, check, 0, &holder, &index)) return false;
  for (WsMenu::Item& it : holder->items) {
    if (it.sub || it.id < first || it.id > last) continue;
    if (it.id == check) {
      it.state |= kMfChecked;
      it.type |= kMfRadioCheck;
    } else {
      it.state &= ~kMfChecked;
    }
  }
  return true;
}

int WsEnableMenuItem(WsHmenu menu, uint32_t item, uint32_t flags)
{
  WsMenu::Item* it = FindItem(menu, item, flags);
  if (!it) return -1;
  const int was = static_cast<int>(it->state & (kMfGrayed | kMfDisabled));
  it->state = (it->state & ~(kMfGrayed | kMfDisabled)) | (flags & (kMfGrayed | kMfDisabled));
  return was;
}

int WsGetMenuState(WsHmenu menu, uint32_t item, uint32_t flags)
{
  WsMenu::Item* it = FindItem(menu, item, flags);
  if (!it) return -1;
  int state = static_cast<int>(it->type | it->state);
  if (WsMenu* sub = Alive(it->sub)) state = (state & 0xFF) | kMfPopup | static_cast<int>(std::min<size_t>(sub->items.size(), 255) << 8);
  return state;
}

std::string WsGetMenuString(WsHmenu menu, uint32_t item, uint32_t flags)
{
  WsMenu::Item* it = FindItem(menu, item, flags);
  return it ? it->text : std::string();
}

int WsGetMenuStringBuf(WsHmenu menu, uint32_t item, char* buffer, int size, uint32_t flags)
{
  const std::string text = WsGetMenuString(menu, item, flags);
  if (!buffer || size <= 0) return static_cast<int>(text.size());
  const size_t n = std::min(text.size(), static_cast<size_t>(size - 1));
  std::memcpy(buffer, text.data(), n);
  buffer[n] = 0;
  return static_cast<int>(n);
}

void WsSetMenuLook(const WsMenuLook& look) { Look() = look; }

WsMenuLook WsGetMenuLook() { return Look(); }

WsSize WsMenuExtent(WsHmenu menu)
{
  WsMenu* m = Alive(menu);
  if (!m) return WsSize{};
  // The platform's layout: columns at least 60 wide, the text plus room
  // for marks; 16 pixels an item, 2 above and below.
  constexpr int kItemHeight = 16;
  int total = 0, width = 60, rows = 0, maxRows = 1;
  for (const WsMenu::Item& it : m->items) {
    if ((it.type & (kMfMenuBreak | kMfMenuBarBreak)) && rows > 0) {
      total += width;
      maxRows = std::max(maxRows, rows);
      width = 60;
      rows = 0;
    }
    width = std::max(width, PlatFontTextWidth(Shown(it.text).c_str()) + 36);
    ++rows;
  }
  total += width;
  maxRows = std::max(maxRows, rows);
  return WsSize{total, maxRows * kItemHeight + 4};
}

int WsTrackPopupMenu(WsHmenu menu, uint32_t flags, int x, int y, WsHwnd owner)
{
  WsMenu* m = Alive(menu);
  if (!m || !WsIsWindow(owner)) return 0;
  if (WsGetCapture()) WsReleaseCapture();
  InitPopups(m, owner, 0, 0);
  if (!Alive(menu) || !WsIsWindow(owner)) return 0;
  const WsSize extent = WsMenuExtent(menu);
  if (flags & kTpmRightAlign) x -= extent.cx;
  else if (flags & kTpmCenterAlign) x -= extent.cx / 2;
  if (flags & kTpmBottomAlign) y -= extent.cy;
  Built built;
  const PlatMenu* shown = Build(m, built, owner, 0);
  std::atomic<bool> cancel{false};
  const int chosen = PlatTrackMenu(WsGetRootNativeWindow(owner), *shown, x, y, &cancel);
  if (flags & kTpmReturnCmd) return chosen;
  if (chosen != 0 && WsIsWindow(owner)) WsPostMessage(owner, kWmCommand, static_cast<WsWParam>(chosen & 0xFFFF), 0);
  return chosen != 0 ? 1 : 0;
}
