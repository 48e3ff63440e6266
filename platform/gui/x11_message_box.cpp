// The X11 backend's message box: a modal window of its own on the caller's
// connection, drawn with the built-in font, until OK, Return or Escape.
#include "internal/x11_shared.h"

#include <X11/keysym.h>
#include <poll.h>

#include <algorithm>
#include <string>

using namespace x11_backend;

namespace x11_backend {

// Waits for the next event of the connection, at most ms.
bool NextEvent(Display* dpy, XEvent* e, int ms)
{
  if (!XPending(dpy)) {
    pollfd fd{ConnectionNumber(dpy), POLLIN, 0};
    poll(&fd, 1, ms);
    if (!XPending(dpy)) return false;
  }
  XNextEvent(dpy, e);
  return true;
}

void ShowBox(Display* dpy, const std::string& text, const std::string& caption)
{
  int screen = DefaultScreen(dpy);
  int w = std::max({PlatFontTextWidth(text.c_str()) + 40, PlatFontTextWidth(caption.c_str()) + 40, 200});
  int h = 100;
  int x = (DisplayWidth(dpy, screen) - w) / 2, y = (DisplayHeight(dpy, screen) - h) / 2;
  ModalWindow box(dpy, x, y, w, h, false, 0, caption.c_str());
  int bx = (w - 60) / 2, by = h - 34;
  auto draw = [&] {
    Canvas& c = box.canvas;
    c.Fill(0, 0, w, h, kBack);
    c.Fill(0, 0, w, 18, kHigh);
    c.Text(8, 3, caption, kHighText);
    c.Text(20, 32, text, kText);
    c.Fill(bx, by, 60, 22, kField);
    c.Frame(bx, by, 60, 22, kFrame);
    c.Text(bx + 24, by + 5, "OK", kText);
    box.Put();
  };
  draw();
  for (;;) {
    XEvent e;
    if (!NextEvent(dpy, &e, 200)) continue;
    if (e.xany.window != box.win) continue;
    if (e.type == Expose) draw();
    if (e.type == ButtonRelease && e.xbutton.x >= bx && e.xbutton.x < bx + 60 && e.xbutton.y >= by &&
        e.xbutton.y < by + 22)
      return;
    if (e.type == KeyPress) {
      KeySym ks = XLookupKeysym(&e.xkey, 0);
      if (ks == XK_Return || ks == XK_Escape || ks == XK_KP_Enter || ks == XK_space) return;
    }
    if (e.type == ClientMessage || e.type == DestroyNotify) return;
  }
}

}  // namespace x11_backend
