// The X11 backend's popup menus: a level per open submenu, grabbing the
// pointer and the keyboard; a level taller than the screen scrolls (arrow
// bands, the wheel, the keys).
#include "platform/clock.h"
#include "platform/gui/menu_layout.h"
#include "internal/x11_shared.h"

#include <X11/keysym.h>

#include <algorithm>
#include <atomic>
#include <vector>

using namespace x11_backend;

namespace {

// One open level of a menu: its window and where its items are.
struct MenuLevel {
  const PlatMenu* menu = nullptr;
  ModalWindow* window = nullptr;
  PlatMenuLayout layout;
  int hot = -1;
  MenuLevel(const PlatMenu* m, const PlatMenuLayout& l) : menu(m), layout(l) {}
};

constexpr int kItemH = PlatMenuLayout::kItemHeight;
// While the pointer rests on an arrow band the level scrolls a row this often.
constexpr uint32_t kScrollStepMs = 60;
// Rows one wheel notch scrolls.
constexpr int kWheelRows = 3;

MenuLevel OpenLevel(Display* dpy, const PlatMenu* menu, int sx, int sy)
{
  const int screen = DefaultScreen(dpy);
  MenuLevel lv(menu, PlatMenuLayout(*menu, sx, sy, DisplayWidth(dpy, screen), DisplayHeight(dpy, screen),
                                    [](const char* text) { return PlatFontTextWidth(text); }));
  lv.window = new ModalWindow(dpy, lv.layout.X(), lv.layout.Y(), lv.layout.Width(), lv.layout.Height(), true, 0, nullptr,
                              menu->alpha);
  return lv;
}

// The skinned background: white in the top-left corner to silver in the
// bottom-right one, along the diagonal.
void FillDiagonal(Canvas& c)
{
  constexpr uint32_t kFrom = 0xFF, kTo = 0xC0;
  const int span = std::max(c.w + c.h - 2, 1);
  for (int y = 0; y < c.h; ++y) {
    uint32_t* row = c.px.data() + static_cast<size_t>(y) * static_cast<size_t>(c.w);
    for (int x = 0; x < c.w; ++x) {
      const uint32_t v = kFrom - (kFrom - kTo) * static_cast<uint32_t>(x + y) / static_cast<uint32_t>(span);
      row[x] = 0xFF000000u | (v << 16) | (v << 8) | v;
    }
  }
}

// A check mark: a short stroke down and a long one up, two pixels thick.
void DrawTick(Canvas& c, int x, int y, uint32_t colour)
{
  for (int i = 0; i < 3; ++i) c.Fill(x + i, y + 2 + i, 1, 2, colour);
  for (int i = 0; i < 4; ++i) c.Fill(x + 3 + i, y + 3 - i, 1, 2, colour);
}

// A radio mark: a round dot, 6 pixels across.
void DrawDot(Canvas& c, int x, int y, uint32_t colour)
{
  c.Fill(x + 1, y, 4, 6, colour);
  c.Fill(x, y + 1, 6, 4, colour);
}

// A scroll arrow: a small filled triangle in the middle of its band,
// pointing up or down, grey when there is nothing more that way.
void DrawArrow(Canvas& c, const PlatRect& band, bool up, bool enabled)
{
  const uint32_t colour = enabled ? kText : kGrey;
  const int cx = (band.left + band.right) / 2, cy = (band.top + band.bottom) / 2;
  for (int i = 0; i < 4; ++i) {
    const int y = up ? cy - 2 + i : cy + 1 - i;
    c.Fill(cx - i, y, 2 * i + 1, 1, colour);
  }
}

void DrawLevel(MenuLevel& lv)
{
  Canvas& c = lv.window->canvas;
  if (lv.menu->gradient) FillDiagonal(c);
  else c.Fill(0, 0, c.w, c.h, kBack);
  for (size_t i = 0; i < lv.menu->items.size(); ++i) {
    const PlatMenuItem& item = lv.menu->items[i];
    const PlatRect r = lv.layout.ItemRect(static_cast<int>(i));
    if (r.right <= r.left) continue;  // scrolled out of view
    if (item.separator) {
      // An etched line: dark over light.
      c.Fill(r.left + 4, r.top + kItemH / 2 - 1, r.right - r.left - 8, 1, kGrey);
      c.Fill(r.left + 4, r.top + kItemH / 2, r.right - r.left - 8, 1, kHighText);
      continue;
    }
    if (item.title) {
      // A heading: a band from dark blue to grey, the text in white.
      const int width = std::max(r.right - r.left - 2, 1);
      for (int x = 0; x < width; ++x) {
        const uint32_t red = static_cast<uint32_t>(0xC0 * x / width);
        const uint32_t green = red;
        const uint32_t blue = static_cast<uint32_t>(0x80 + (0xC0 - 0x80) * x / width);
        c.Fill(r.left + 1 + x, r.top, 1, kItemH, 0xFF000000u | (red << 16) | (green << 8) | blue);
      }
      c.Text(r.left + 4, r.top + 2, item.text, kHighText);
      continue;
    }
    bool hot = static_cast<int>(i) == lv.hot && item.enabled;
    if (hot) c.Fill(r.left + 1, r.top, r.right - r.left - 2, kItemH, kHigh);
    uint32_t colour = !item.enabled ? kGrey : hot ? kHighText : kText;
    if (item.checked && item.radio) DrawDot(c, r.left + 6, r.top + 5, colour);
    else if (item.checked) DrawTick(c, r.left + 5, r.top + 5, colour);
    c.Text(r.left + 18, r.top + 2, item.text, colour);
    if (item.submenu) c.Text(r.right - 12, r.top + 2, ">", colour);
  }
  if (lv.layout.Scrolls()) {
    // Only rows in view are drawn, so the bands keep the background.
    DrawArrow(c, lv.layout.UpArrow(), true, lv.layout.CanScrollUp());
    DrawArrow(c, lv.layout.DownArrow(), false, lv.layout.CanScrollDown());
  }
  c.Frame(0, 0, c.w, c.h, kFrame);
  lv.window->Put();
}

int HitLevel(const MenuLevel& lv, int rootX, int rootY)
{
  return lv.layout.ItemAt(rootX - lv.layout.X(), rootY - lv.layout.Y());
}

int ArrowOfLevel(const MenuLevel& lv, int rootX, int rootY)
{
  return lv.layout.ArrowAt(rootX - lv.layout.X(), rootY - lv.layout.Y());
}

bool InsideLevel(const MenuLevel& lv, int rootX, int rootY)
{
  const int x = rootX - lv.layout.X(), y = rootY - lv.layout.Y();
  return x >= 0 && y >= 0 && x < lv.layout.Width() && y < lv.layout.Height();
}

bool Choosable(const PlatMenuItem& item) { return item.enabled && !item.separator && !item.title; }

}  // namespace

namespace x11_backend {

int RunMenu(Display* dpy, const PlatMenu& menu, int sx, int sy, std::atomic<bool>* cancel, X11Window* owner)
{
  if (menu.items.empty()) return 0;
  std::vector<MenuLevel> levels;
  levels.push_back(OpenLevel(dpy, &menu, sx, sy));
  DrawLevel(levels.back());
  XGrabPointer(dpy, levels[0].window->win, False, ButtonPressMask | ButtonReleaseMask | PointerMotionMask,
               GrabModeAsync, GrabModeAsync, None, None, CurrentTime);
  XGrabKeyboard(dpy, levels[0].window->win, False, GrabModeAsync, GrabModeAsync, CurrentTime);
  int result = 0;
  bool done = false;
  uint32_t opened = PlatTimeMs();
  // The arrow band the pointer rests on: level and direction (0 none).
  size_t scrollLevel = 0;
  int scrollDir = 0;
  uint32_t lastStep = 0;
  auto closeFrom = [&](size_t depth) {
    while (levels.size() > depth) {
      delete levels.back().window;
      levels.pop_back();
    }
  };
  auto openSub = [&](size_t depth) {
    MenuLevel& lv = levels[depth];
    closeFrom(depth + 1);
    if (lv.hot < 0) return;
    const PlatMenuItem& item = lv.menu->items[static_cast<size_t>(lv.hot)];
    if (!item.submenu || !item.enabled || item.submenu->items.empty()) return;
    const PlatRect r = lv.layout.ItemRect(lv.hot);
    levels.push_back(OpenLevel(dpy, item.submenu, lv.layout.X() + r.right, lv.layout.Y() + r.top));
    DrawLevel(levels.back());
  };
  // Scrolling a level closes what opened from it: the item it came from
  // may have moved away.
  auto scrollLevelBy = [&](size_t depth, int rows) {
    if (!levels[depth].layout.ScrollBy(rows)) return false;
    closeFrom(depth + 1);
    DrawLevel(levels[depth]);
    return true;
  };
  while (!done) {
    if (cancel && cancel->load()) break;
    // Resting on an arrow band scrolls a row at a time.
    if (scrollDir != 0 && scrollLevel < levels.size() && PlatTimeMs() - lastStep >= kScrollStepMs) {
      lastStep = PlatTimeMs();
      if (!scrollLevelBy(scrollLevel, scrollDir)) scrollDir = 0;
    }
    XEvent e;
    if (!NextEvent(dpy, &e, scrollDir != 0 ? static_cast<int>(kScrollStepMs) : 50)) continue;
    if (owner && (e.type == ConfigureNotify || e.type == ReparentNotify || e.type == MapNotify || e.type == GravityNotify))
      X11WindowNoteStructure(owner, e);
    if (owner && e.xany.window == X11WindowXid(owner)) {
      X11WindowDispatchDuringModal(owner, e);
      continue;
    }
    switch (e.type) {
      case Expose:
        for (auto& lv : levels)
          if (lv.window->win == e.xany.window) DrawLevel(lv);
        break;
      case MotionNotify: {
        scrollDir = 0;
        for (size_t d = levels.size(); d-- > 0;) {
          if (!InsideLevel(levels[d], e.xmotion.x_root, e.xmotion.y_root)) continue;
          if (const int arrow = ArrowOfLevel(levels[d], e.xmotion.x_root, e.xmotion.y_root)) {
            if (scrollDir != arrow || scrollLevel != d) lastStep = PlatTimeMs();
            scrollLevel = d;
            scrollDir = arrow;
            break;
          }
          const int hit = HitLevel(levels[d], e.xmotion.x_root, e.xmotion.y_root);
          if (hit >= 0 && levels[d].hot != hit) {
            levels[d].hot = hit;
            DrawLevel(levels[d]);
            openSub(d);
          }
          break;
        }
        break;
      }
      case ButtonRelease:
      case ButtonPress: {
        const int xr = e.xbutton.x_root, yr = e.xbutton.y_root;
        size_t d = levels.size();
        while (d-- > 0 && !InsideLevel(levels[d], xr, yr)) {
        }
        const bool inside = d < levels.size();
        if (e.xbutton.button == Button4 || e.xbutton.button == Button5) {
          // The wheel scrolls the level under the pointer, or the last one.
          if (e.type == ButtonPress) scrollLevelBy(inside ? d : levels.size() - 1, e.xbutton.button == Button4 ? -kWheelRows : kWheelRows);
          break;
        }
        if (!inside) {
          if (e.type == ButtonPress) done = true;  // a click outside dismisses
          break;
        }
        const int hit = HitLevel(levels[d], xr, yr);
        if (hit < 0) break;  // an arrow band or the frame
        const PlatMenuItem& item = levels[d].menu->items[static_cast<size_t>(hit)];
        if (e.type == ButtonRelease && Choosable(item) && !item.submenu &&
            PlatTimeMs() - opened > 150) {  // not the release of the opening click
          result = item.id;
          done = true;
        }
        break;
      }
      case KeyPress: {
        KeySym ks = XLookupKeysym(&e.xkey, 0);
        MenuLevel& lv = levels.back();
        int n = static_cast<int>(lv.menu->items.size());
        auto moveHot = [&](int start, int step) {
          // From start, the next choosable item that way, wrapping around.
          int at = start;
          for (int tries = 0; tries < n; ++tries) {
            at = ((at % n) + n) % n;
            if (Choosable(lv.menu->items[static_cast<size_t>(at)])) break;
            at += step;
          }
          lv.hot = at;
          lv.layout.Reveal(lv.hot);
          DrawLevel(lv);
        };
        if (ks == XK_Escape) {
          if (levels.size() > 1) closeFrom(levels.size() - 1);
          else done = true;
        } else if (ks == XK_Down) {
          moveHot(lv.hot + 1, 1);
        } else if (ks == XK_Up) {
          moveHot(lv.hot <= 0 ? n - 1 : lv.hot - 1, -1);
        } else if (ks == XK_Home) {
          moveHot(0, 1);
        } else if (ks == XK_End) {
          moveHot(n - 1, -1);
        } else if (ks == XK_Right) {
          openSub(levels.size() - 1);
        } else if (ks == XK_Left && levels.size() > 1) {
          closeFrom(levels.size() - 1);
        } else if ((ks == XK_Return || ks == XK_KP_Enter) && lv.hot >= 0) {
          const PlatMenuItem& item = lv.menu->items[static_cast<size_t>(lv.hot)];
          if (item.submenu) openSub(levels.size() - 1);
          else if (Choosable(item)) {
            result = item.id;
            done = true;
          }
        }
        break;
      }
      default: break;
    }
  }
  XUngrabKeyboard(dpy, CurrentTime);
  XUngrabPointer(dpy, CurrentTime);
  closeFrom(0);
  XFlush(dpy);
  return result;
}

}  // namespace x11_backend
