// The X11 backend's file chooser: a modal window of its own with the folder
// line, the list of entries, the file type, the name field, OK and Cancel.
#include "platform/clock.h"
#include "platform/gui/backends.h"
#include "internal/x11_shared.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

using namespace x11_backend;

// ---------------------------------------------------------------------------
// File chooser: folder line, entry list, file type, name field, OK and Cancel.

namespace {

bool Exists(const std::string& p)
{
  struct stat st {};
  return stat(p.c_str(), &st) == 0;
}
bool IsDir(const std::string& p)
{
  struct stat st {};
  return stat(p.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}
std::string Join(const std::string& folder, const std::string& name)
{
  if (!name.empty() && name[0] == '/') return name;
  return folder == "/" ? "/" + name : folder + "/" + name;
}
std::string Canonical(const std::string& p)
{
  char buf[PATH_MAX];
  return realpath(p.c_str(), buf) ? std::string(buf) : p;
}

}  // namespace

namespace x11_backend {

PlatFileResult RunChooser(Display* dpy, Window transientFor, const PlatFileRequest& request, X11Window* owner)
{
  PlatFileResult result;
  result.status = PlatFileResult::kCancel;
  constexpr int W = 520, H = 380, kRows = 18, kListY = 44, kRowH = 14;
  int screen = DefaultScreen(dpy);
  ModalWindow win(dpy, (DisplayWidth(dpy, screen) - W) / 2, (DisplayHeight(dpy, screen) - H) / 2, W, H,
                  false, transientFor, request.title.empty() ? (request.save ? "Save" : "Open") : request.title.c_str());
  std::string folder = request.initialFolder;
  if (folder.empty()) {
    char cwd[PATH_MAX];
    folder = getcwd(cwd, sizeof cwd) ? cwd : "/";
  }
  folder = Canonical(folder);
  int filter = request.filterIndex;
  if (filter < 0 || filter >= static_cast<int>(request.filters.size())) filter = 0;
  std::vector<PlatFolderEntry> entries;
  int selected = -1, top = 0;
  std::string name = request.initialName;
  std::string status;
  // The file the user was told exists; Save again with the same name replaces it.
  std::string asked;
  auto relist = [&] {
    if (!PlatListFolder(folder, request, filter, &entries)) status = "Cannot read this folder.";
    selected = -1;
    top = 0;
  };
  relist();
  const PlatRect typeBox{10, H - 72, W - 10, H - 54};
  const PlatRect nameBox{60, H - 48, W - 10, H - 30};
  const PlatRect okBox{W - 150, H - 26, W - 80, H - 6};
  const PlatRect cancelBox{W - 74, H - 26, W - 10, H - 6};
  auto in = [](const PlatRect& r, int x, int y) { return x >= r.left && x < r.right && y >= r.top && y < r.bottom; };
  auto draw = [&] {
    Canvas& c = win.canvas;
    c.Fill(0, 0, W, H, kBack);
    c.Text(10, 6, request.title, kText);
    c.Text(10, 24, folder, kText);
    c.Fill(10, kListY, W - 20, kRows * kRowH + 4, kField);
    c.Frame(10, kListY, W - 20, kRows * kRowH + 4, kFrame);
    for (int i = 0; i < kRows && top + i < static_cast<int>(entries.size()); ++i) {
      const PlatFolderEntry& e = entries[static_cast<size_t>(top + i)];
      int y = kListY + 2 + i * kRowH;
      bool sel = top + i == selected;
      if (sel) c.Fill(11, y, W - 22, kRowH, kHigh);
      c.Text(16, y + 1, e.isFolder ? "[" + e.name + "]" : e.name, sel ? kHighText : kText);
    }
    std::string type = request.filters.empty() ? "All files" : request.filters[static_cast<size_t>(filter)].description;
    c.Fill(typeBox.left, typeBox.top, typeBox.right - typeBox.left, typeBox.bottom - typeBox.top, kField);
    c.Frame(typeBox.left, typeBox.top, typeBox.right - typeBox.left, typeBox.bottom - typeBox.top, kFrame);
    c.Text(typeBox.left + 6, typeBox.top + 3, "Type: " + type + (request.filters.size() > 1 ? "  (click to change)" : ""), kText);
    c.Text(10, nameBox.top + 3, "Name:", kText);
    c.Fill(nameBox.left, nameBox.top, nameBox.right - nameBox.left, nameBox.bottom - nameBox.top, kField);
    c.Frame(nameBox.left, nameBox.top, nameBox.right - nameBox.left, nameBox.bottom - nameBox.top, kFrame);
    c.Text(nameBox.left + 4, nameBox.top + 3, name + "_", kText);
    c.Text(10, H - 22, status, kHigh);
    for (const auto& [box, label] : {std::pair<PlatRect, const char*>{okBox, request.save ? "Save" : "Open"},
                                     std::pair<PlatRect, const char*>{cancelBox, "Cancel"}}) {
      c.Fill(box.left, box.top, box.right - box.left, box.bottom - box.top, kField);
      c.Frame(box.left, box.top, box.right - box.left, box.bottom - box.top, kFrame);
      c.Text(box.left + 8, box.top + 5, label, kText);
    }
    win.Put();
  };
  auto enter = [&](const std::string& sub) {
    std::string next = Canonical(Join(folder, sub));
    if (!IsDir(next)) return;
    folder = next;
    status.clear();
    asked.clear();
    relist();
  };
  // Answers true when the dialog ends.
  auto confirm = [&]() -> bool {
    if (name.empty()) return false;
    if (IsDir(Join(folder, name))) {
      enter(name);
      name.clear();
      return false;
    }
    // Everything is judged on the name the save will write, extension added.
    if (request.save) name = PlatWithDefaultExtension(name, request.defaultExtension);
    const std::string path = Join(folder, name);
    if (request.mustExist && !Exists(path)) {
      status = "File not found.";
      return false;
    }
    if (request.pathMustExist) {
      size_t cut = path.find_last_of('/');
      std::string parent = cut == 0 ? "/" : path.substr(0, cut);
      if (!IsDir(parent)) {
        status = "Folder not found.";
        return false;
      }
    }
    if (request.save && request.overwritePrompt && Exists(path) && path != asked) {
      // The name field shows which file that is.
      status = "The file exists. Press Save again to replace it.";
      asked = path;
      return false;
    }
    result.status = PlatFileResult::kOk;
    result.path = path;
    return true;
  };
  draw();
  uint32_t lastClick = 0;
  int lastRow = -1;
  for (;;) {
    XEvent e;
    if (!NextEvent(dpy, &e, 200)) continue;
    // The owner's window on this connection still paints and hears of moves.
    if (owner && (e.type == ConfigureNotify || e.type == ReparentNotify || e.type == MapNotify || e.type == GravityNotify))
      X11WindowNoteStructure(owner, e);
    if (owner && e.xany.window == X11WindowXid(owner)) {
      X11WindowDispatchDuringModal(owner, e);
      continue;
    }
    if (e.xany.window != win.win) continue;
    bool ended = false;
    if (e.type == MapNotify) {
      // Typing goes to the chooser from its first moment, with or without a
      // window manager that would hand it the keyboard.
      XSetInputFocus(dpy, win.win, RevertToParent, CurrentTime);
      continue;
    }
    if (e.type == Expose) {
      draw();
      continue;
    }
    if (e.type == ClientMessage || e.type == DestroyNotify) break;
    if (e.type == ButtonPress) {
      int x = e.xbutton.x, y = e.xbutton.y;
      if (e.xbutton.button == Button4 || e.xbutton.button == Button5) {
        top += e.xbutton.button == Button4 ? -3 : 3;
        top = std::max(0, std::min(top, std::max(0, static_cast<int>(entries.size()) - kRows)));
      } else if (y >= kListY && y < kListY + kRows * kRowH && x >= 10 && x < W - 10) {
        int row = top + (y - kListY - 2) / kRowH;
        if (row >= 0 && row < static_cast<int>(entries.size())) {
          bool dbl = row == lastRow && PlatTimeMs() - lastClick <= 500;
          lastClick = PlatTimeMs();
          lastRow = row;
          selected = row;
          const PlatFolderEntry entry = entries[static_cast<size_t>(row)];
          if (!entry.isFolder) {
            name = entry.name;
            asked.clear();
          }
          if (dbl) {
            lastRow = -1;
            if (entry.isFolder) enter(entry.name);
            else ended = confirm();
          }
        }
      } else if (in(typeBox, x, y) && request.filters.size() > 1) {
        filter = (filter + 1) % static_cast<int>(request.filters.size());
        relist();  // a new type re-runs the filter in the same folder
      } else if (in(okBox, x, y)) {
        ended = confirm();
      } else if (in(cancelBox, x, y)) {
        break;
      }
    } else if (e.type == KeyPress) {
      char text[8] = {};
      KeySym ks = 0;
      int n = XLookupString(&e.xkey, text, sizeof text - 1, &ks, nullptr);
      if (ks == XK_Escape) break;
      if (ks == XK_Return || ks == XK_KP_Enter) {
        if (name.empty() && selected >= 0 && entries[static_cast<size_t>(selected)].isFolder)
          enter(entries[static_cast<size_t>(selected)].name);
        else ended = confirm();
      } else if (ks == XK_BackSpace) {
        if (!name.empty()) name.pop_back();
        asked.clear();
      } else if (ks == XK_Down || ks == XK_Up) {
        int count = static_cast<int>(entries.size());
        if (count) {
          selected = ks == XK_Down ? std::min(selected + 1, count - 1) : std::max(selected - 1, 0);
          if (selected < top) top = selected;
          if (selected >= top + kRows) top = selected - kRows + 1;
          if (!entries[static_cast<size_t>(selected)].isFolder) {
            name = entries[static_cast<size_t>(selected)].name;
            asked.clear();
          }
        }
      } else {
        for (int i = 0; i < n; ++i) {
          unsigned char ch = static_cast<unsigned char>(text[i]);
          // A typed path may be as long as the system takes one.
          if (ch >= 32 && ch < 127 && name.size() + 1 < PATH_MAX) name.push_back(static_cast<char>(ch));
        }
        asked.clear();
      }
    }
    if (ended) break;
    draw();
  }
  result.filterIndex = filter;
  return result;
}

}  // namespace x11_backend

PlatFileResult PlatX11RunFileChooser(PlatNativeWindow* owner, const PlatFileRequest& request)
{
  if (owner) return owner->RunFileChooser(request);
  Display* dpy = OpenDisplay();
  if (!dpy) {
    PlatFileResult r;
    r.status = PlatFileResult::kError;
    r.error = 1;
    return r;
  }
  PlatFileResult r = RunChooser(dpy, 0, request);
  CloseDisplay(dpy);
  return r;
}
