#include "quorumrack/editor/PopupMenu.h"

#include <algorithm>
#include <cstring>

#include "platform/gui/font.h"
#include "platform/gui/native_window.h"
#include "platform/resources.h"
#include "quorumrack/editor/MenuSkin.h"

namespace {

using M = PopupMenu;
constexpr uint32_t kMenuEnd = 0x0080;  // the last item of a level (stored only)
constexpr int kMaxDepth = 16;

struct Reader {
  const uint8_t* p;
  const uint8_t* end;
  bool ok = true;
  uint16_t U16()
  {
    if (end - p < 2) {
      ok = false;
      return 0;
    }
    const uint16_t v = static_cast<uint16_t>(p[0] | (p[1] << 8));
    p += 2;
    return v;
  }
  std::string Text()
  {
    const uint16_t n = U16();
    if (!ok || end - p < n) {
      ok = false;
      return std::string();
    }
    std::string s(reinterpret_cast<const char*>(p), n);
    p += n;
    return s;
  }
};

bool ReadLevel(Reader& r, PopupMenu* menu, int depth)
{
  if (depth > kMaxDepth) return false;
  for (;;) {
    const uint16_t flags = r.U16();
    const uint16_t id = r.U16();
    std::string text = r.Text();
    if (!r.ok) return false;
    PopupMenu::Item item;
    item.flags = flags & ~kMenuEnd;
    item.id = id;
    item.text = std::move(text);
    if (flags & M::kPopup) {
      item.sub = std::make_unique<PopupMenu>();
      if (!ReadLevel(r, item.sub.get(), depth + 1)) return false;
    }
    menu->Insert(menu->Count(), std::move(item));
    if (flags & kMenuEnd) return true;
  }
}

void (*gObserver)(const PopupMenu&, void*) = nullptr;
void* gObserverContext = nullptr;

// The platform's form of a menu; submenus are kept in store.
void Convert(const PopupMenu& menu, PlatMenu* out, std::vector<std::unique_ptr<PlatMenu>>& store, int depth)
{
  for (const PopupMenu::Item& item : menu.Items()) {
    PlatMenuItem p;
    p.id = item.id;
    p.text = MenuDisplayText(item.text);
    p.enabled = !(item.flags & M::kGrayed);
    p.checked = (item.flags & M::kChecked) != 0;
    p.radio = (item.flags & M::kRadioCheck) != 0;
    p.columnBreak = (item.flags & M::kMenuBreak) != 0;
    // A disabled owner-drawn item is a title over the items below it.
    p.title = (item.flags & M::kOwnerDraw) && (item.flags & M::kGrayed);
    if (item.flags & M::kSeparator) {
      p.separator = true;
      p.enabled = false;
      p.id = 0;
      p.text.clear();
    }
    if (item.sub && depth < kMaxDepth) {
      store.push_back(std::make_unique<PlatMenu>());
      PlatMenu* sub = store.back().get();
      Convert(*item.sub, sub, store, depth + 1);
      sub->gradient = out->gradient;
      sub->alpha = out->alpha;
      p.submenu = sub;
      p.id = 0;
    }
    out->items.push_back(std::move(p));
  }
}

}  // namespace

std::unique_ptr<PopupMenu> PopupMenu::Parse(const void* data, size_t size)
{
  if (!data || size < 2) return nullptr;
  Reader r{static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size};
  r.U16();  // version
  auto menu = std::make_unique<PopupMenu>();
  if (r.end - r.p < 6) return menu;  // an empty bar
  if (!ReadLevel(r, menu.get(), 0)) return nullptr;
  return menu;
}

std::unique_ptr<PopupMenu> PopupMenu::Load(uint32_t id)
{
  const PlatResource* res = PlatFindResource(PlatResName::Id(4), PlatResName::Id(id));
  if (!res) return nullptr;
  return Parse(res->data, res->size);
}

PopupMenu::Item* PopupMenu::At(int position)
{
  return position >= 0 && position < Count() ? &items_[static_cast<size_t>(position)] : nullptr;
}

const PopupMenu::Item* PopupMenu::At(int position) const
{
  return position >= 0 && position < Count() ? &items_[static_cast<size_t>(position)] : nullptr;
}

PopupMenu* PopupMenu::SubMenu(int position)
{
  Item* item = At(position);
  return item ? item->sub.get() : nullptr;
}

PopupMenu::Item* PopupMenu::Find(int id)
{
  return const_cast<Item*>(static_cast<const PopupMenu*>(this)->Find(id));
}

const PopupMenu::Item* PopupMenu::Find(int id) const
{
  for (const Item& item : items_) {
    if (!item.sub && !(item.flags & kSeparator) && item.id == id) return &item;
    if (item.sub)
      if (const Item* inner = item.sub->Find(id)) return inner;
  }
  return nullptr;
}

int PopupMenu::PositionOf(int id) const
{
  for (int i = 0; i < Count(); ++i)
    if (!items_[static_cast<size_t>(i)].sub && items_[static_cast<size_t>(i)].id == id) return i;
  return -1;
}

void PopupMenu::Append(int id, const std::string& text, uint32_t flags)
{
  Item item;
  item.id = id;
  item.text = text;
  item.flags = flags & ~kPopup;
  items_.push_back(std::move(item));
}

void PopupMenu::AppendSeparator()
{
  Item item;
  item.flags = kSeparator;
  items_.push_back(std::move(item));
}

void PopupMenu::AppendPopup(const std::string& text, std::unique_ptr<PopupMenu> sub, uint32_t flags)
{
  Item item;
  item.text = text;
  item.flags = flags | kPopup;
  item.sub = sub ? std::move(sub) : std::make_unique<PopupMenu>();
  items_.push_back(std::move(item));
}

void PopupMenu::Insert(int position, Item item)
{
  position = std::clamp(position, 0, Count());
  items_.insert(items_.begin() + position, std::move(item));
}

bool PopupMenu::RemoveCommand(int id)
{
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (!it->sub && !(it->flags & kSeparator) && it->id == id) {
      items_.erase(it);
      return true;
    }
    if (it->sub && it->sub->RemoveCommand(id)) return true;
  }
  return false;
}

bool PopupMenu::RemoveAt(int position)
{
  if (!At(position)) return false;
  items_.erase(items_.begin() + position);
  return true;
}

bool PopupMenu::Check(int id, bool on)
{
  Item* item = Find(id);
  if (!item) return false;
  item->flags = on ? (item->flags | kChecked) : (item->flags & ~(kChecked | kRadioCheck));
  return true;
}

bool PopupMenu::Enable(int id, bool on)
{
  Item* item = Find(id);
  if (!item) return false;
  item->flags = on ? (item->flags & ~kGrayed) : (item->flags | kGrayed);
  return true;
}

bool PopupMenu::SetText(int id, const std::string& text)
{
  Item* item = Find(id);
  if (!item) return false;
  item->text = text;
  return true;
}

void PopupMenu::CheckRadio(int first, int last, int id)
{
  for (Item& item : items_) {
    if (item.sub || item.id < first || item.id > last) continue;
    if (item.id == id) item.flags |= kChecked | kRadioCheck;
    else item.flags &= ~(kChecked | kRadioCheck);
  }
}

std::string PopupMenu::TextAt(int position) const
{
  const Item* item = At(position);
  return item ? item->text : std::string();
}

std::string MenuDisplayText(const std::string& text)
{
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    if (c == '&') {
      if (i + 1 < text.size() && text[i + 1] == '&') {
        out += '&';
        ++i;
      }
      continue;
    }
    if (c == '\t') {
      out += "   ";
      continue;
    }
    out += c;
  }
  return out;
}

void SetMenuObserver(void (*observer)(const PopupMenu&, void*), void* context)
{
  gObserver = observer;
  gObserverContext = context;
}

int TrackPopupMenu(const PopupMenu& menu, uint32_t flags, WsPoint screen, WsHwnd owner)
{
  if (gObserver) gObserver(menu, gObserverContext);
  if (menu.Count() == 0) return 0;
  PlatMenu root;
  const MenuLook look = MenuSkinHook::Look();
  root.gradient = look.gradient;
  root.alpha = look.alpha;
  std::vector<std::unique_ptr<PlatMenu>> store;
  Convert(menu, &root, store, 0);
  if (flags & PopupMenu::kRightAlign) {
    // The platform opens a menu at its top-left corner; its width follows
    // the widest text as the platform lays it out.
    int width = 60;
    for (const PlatMenuItem& item : root.items) width = std::max(width, PlatFontTextWidth(item.text.c_str()) + 36);
    screen.x -= width;
  }
  PlatNativeWindow* native = owner ? WsGetRootNativeWindow(owner) : nullptr;
  // Whatever the pointer held is released first, as a menu takes the mouse.
  if (WsGetCapture()) WsReleaseCapture();
  return PlatTrackMenu(native, root, screen.x, screen.y, nullptr);
}
