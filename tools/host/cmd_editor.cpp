// nimbra-host editor: opens a plug-in's editor.
//   editor LIB --screenshot FILE.png [--clicks SCRIPT] [--entry NAME]
//     in a headless host window; injects the script's input, lets the editor
//     tick, and saves what the host window shows with the editor's shown
//     pop-ups (its dialogs) drawn over it.
//   editor LIB --x11 [--entry NAME]
//     in a real top-level X window, for a person to use; ends when it is closed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/gui/headless.h"
#include "platform/gui/native_window.h"
#include "tools/host/commands.h"
#include "tools/host/files.h"
#include "tools/host/host.h"

namespace {

int Usage(const std::string& why)
{
  if (!why.empty()) std::fprintf(stderr, "nimbra-host editor: %s\n", why.c_str());
  std::fprintf(stderr,
               "usage: nimbra-host editor LIB --screenshot FILE.png [--clicks SCRIPT] [--entry NAME]\n"
               "       nimbra-host editor LIB --x11 [--entry NAME]\n");
  return 2;
}

int Fail(const std::string& why)
{
  std::fprintf(stderr, "nimbra-host editor: %s\n", why.c_str());
  return 1;
}

// Lets the editor run for ms of real time, idling it as a host does.
void RunFor(HostPlugin& plugin, PlatNativeWindow* editor, int ms)
{
  for (int t = 0; t < ms; t += 10) {
    plugin.Dispatch(effEditIdle);
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  PlatHeadlessSync(editor);
}

constexpr int kCoordLimit = 1000000;

int Button(const std::string& name)
{
  if (name.empty() || name == "left") return 0;
  if (name == "right") return 1;
  if (name == "middle") return 2;
  return -1;
}

int KeyCode(const std::string& name)
{
  static const struct { const char* name; int key; } kKeys[] = {
      {"back", kPlatKeyBack},   {"return", kPlatKeyReturn}, {"escape", kPlatKeyEscape},
      {"left", kPlatKeyLeft},   {"up", kPlatKeyUp},         {"right", kPlatKeyRight},
      {"down", kPlatKeyDown},   {"delete", kPlatKeyDelete}};
  for (const auto& k : kKeys)
    if (name == k.name) return k.key;
  return -1;
}

// One line of a click script; false with a reason for a bad line.
bool RunLine(const std::string& line, HostPlugin& plugin, PlatNativeWindow* editor, std::string* error)
{
  std::istringstream in(line);
  std::string word;
  if (!(in >> word) || word[0] == '#') return true;
  // Held to a million pixels either way: far beyond any screen, and no sum
  // or step of the injection can overflow.
  auto coords = [&](int* x, int* y) {
    if (!(in >> *x >> *y)) return false;
    *x = std::clamp(*x, -kCoordLimit, kCoordLimit);
    *y = std::clamp(*y, -kCoordLimit, kCoordLimit);
    return true;
  };
  int x = 0, y = 0;
  if (word == "click" || word == "dblclick" || word == "press" || word == "release") {
    std::string b;
    if (!coords(&x, &y)) return *error = "expected: " + word + " X Y [left|right|middle]", false;
    in >> b;
    int button = Button(b);
    if (button < 0) return *error = "unknown button '" + b + "'", false;
    // A lone click stays a click: the previous press is long past.
    if (word != "dblclick" && word != "release") PlatHeadlessAdvance(600);
    if (word == "press" || word == "click" || word == "dblclick") PlatHeadlessPress(editor, button, x, y);
    if (word == "release" || word == "click" || word == "dblclick") PlatHeadlessRelease(editor, button, x, y);
    if (word == "dblclick") {
      PlatHeadlessPress(editor, button, x, y);
      PlatHeadlessRelease(editor, button, x, y);
    }
  } else if (word == "move") {
    if (!coords(&x, &y)) return *error = "expected: move X Y", false;
    PlatHeadlessMoveMouse(editor, x, y);
  } else if (word == "drag") {
    int x2 = 0, y2 = 0;
    if (!coords(&x, &y) || !coords(&x2, &y2)) return *error = "expected: drag X1 Y1 X2 Y2", false;
    PlatHeadlessAdvance(600);
    PlatHeadlessPress(editor, 0, x, y);
    for (int i = 1; i <= 8; ++i) PlatHeadlessMoveMouse(editor, x + (x2 - x) * i / 8, y + (y2 - y) * i / 8);
    PlatHeadlessRelease(editor, 0, x2, y2);
  } else if (word == "key") {
    std::string name;
    in >> name;
    int key = KeyCode(name);
    if (key < 0) return *error = "unknown key '" + name + "'", false;
    PlatHeadlessKey(editor, key);
    if (key == kPlatKeyBack || key == kPlatKeyReturn || key == kPlatKeyEscape) PlatHeadlessChar(editor, key);
  } else if (word == "text") {
    std::string rest;
    std::getline(in, rest);
    if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
    for (unsigned char c : rest) PlatHeadlessChar(editor, c);
  } else if (word == "program") {
    // As a user picks a program in the host's own list.
    int n = -1;
    if (!(in >> n) || !plugin.SetProgram(n)) return *error = "expected: program N (one of the plug-in's programs)", false;
  } else if (word == "wait") {
    int ms = 0;
    if (!(in >> ms) || ms < 0 || ms > 60000) return *error = "expected: wait MS (0..60000)", false;
    RunFor(plugin, editor, ms);
  } else if (word == "menu") {
    std::string what;
    std::getline(in, what);
    if (!what.empty() && what[0] == ' ') what.erase(0, 1);
    PlatHeadlessMenuAnswer a;
    if (what == "dismiss") {
      a.kind = PlatHeadlessMenuAnswer::kDismiss;
    } else if (what.rfind("text ", 0) == 0) {
      a.kind = PlatHeadlessMenuAnswer::kText;
      a.text = what.substr(5);
    } else {
      char* end = nullptr;
      long id = std::strtol(what.c_str(), &end, 10);
      if (what.empty() || *end) return *error = "expected: menu ID | menu dismiss | menu text TEXT", false;
      a.kind = PlatHeadlessMenuAnswer::kCommand;
      a.command = static_cast<int>(id);
    }
    PlatHeadlessPushMenuAnswer(a);
  } else if (word == "file") {
    std::string kind, path;
    in >> kind;
    std::getline(in, path);
    if (!path.empty() && path[0] == ' ') path.erase(0, 1);
    PlatHeadlessFileAnswer a;
    if (kind == "cancel") a.kind = PlatHeadlessFileAnswer::kCancel;
    else if (kind == "ok" && !path.empty()) {
      a.kind = PlatHeadlessFileAnswer::kOk;
      a.name = path;
    } else return *error = "expected: file ok PATH | file cancel", false;
    PlatHeadlessPushFileAnswer(a);
  } else {
    return *error = "unknown command '" + word + "'", false;
  }
  PlatHeadlessSync(editor);
  plugin.Dispatch(effEditIdle);
  return true;
}

bool EditorSize(HostPlugin& plugin, int* width, int* height)
{
  ERect* rect = nullptr;
  plugin.Dispatch(effEditGetRect, 0, 0, &rect);
  *width = 100;
  *height = 100;
  if (rect) {
    *width = rect->right - rect->left;
    *height = rect->bottom - rect->top;
  }
  return *width > 0 && *height > 0 && *width <= 8192 && *height <= 8192;
}

int Screenshot(HostPlugin& plugin, const std::string& file, const std::string& script)
{
  std::vector<std::string> lines;
  if (!script.empty()) {
    std::string error;
    if (!HostCheckInputFile(script, "click script", &error)) return Fail(error);
    std::ifstream in(script);
    if (!in) return Fail("cannot read " + script);
    for (std::string l; std::getline(in, l);) lines.push_back(l);
  }
  int width = 0, height = 0;
  if (!EditorSize(plugin, &width, &height)) return Fail("the editor reports no usable size");
  PlatHeadlessUseTestClock(true);
  PlatWindowHandle host = PlatHeadlessCreateHostWindow(width, height);
  int status = 0;
  std::string error;
  if (!plugin.Dispatch(effEditOpen, 0, 0, host)) {
    status = Fail("the plug-in could not open its editor");
  } else {
    std::vector<PlatNativeWindow*> kids = PlatHeadlessChildren(host);
    PlatNativeWindow* editor = kids.empty() ? nullptr : kids.front();
    if (!editor) {
      status = Fail("the editor made no window in the host's window");
    } else {
      plugin.Dispatch(effEditIdle);  // starts the editor's thread
      RunFor(plugin, editor, 50);
      for (size_t i = 0; i < lines.size() && status == 0; ++i)
        if (!RunLine(lines[i], plugin, editor, &error))
          status = Usage(script + ":" + std::to_string(i + 1) + ": " + error);
      if (status == 0) {
        PlatHeadlessExpose(editor, nullptr);
        RunFor(plugin, editor, 100);
        int w = 0, h = 0;
        std::vector<uint32_t> shot = PlatHeadlessScreenshotWithPopups(host, &w, &h);
        if (!PlatWritePng(file.c_str(), shot.data(), w, h, w)) status = Fail("cannot write " + file);
        else std::printf("wrote %s (%d x %d)\n", file.c_str(), w, h);
      }
    }
    plugin.Dispatch(effEditClose);
  }
  PlatHeadlessDestroyHostWindow(host);
  PlatHeadlessUseTestClock(false);
  return status;
}

struct TopSink : PlatEventSink {
  bool closed = false;
  void OnPlatClose() override { closed = true; }
};

int X11(HostPlugin& plugin)
{
  int width = 0, height = 0;
  if (!EditorSize(plugin, &width, &height)) return Fail("the editor reports no usable size");
  TopSink sink;
  std::string title = "nimbra-host: " + plugin.EffectName();
  std::unique_ptr<PlatNativeWindow> top(
      PlatCreateTopLevelWindow(PlatBackend::kX11, title.c_str(), 40, 40, width, height, &sink));
  if (!top) return Fail("cannot open an X window (is DISPLAY set and the X server running?)");
  top->Show();
  if (!plugin.Dispatch(effEditOpen, 0, 0, top->Handle())) return Fail("the plug-in could not open its editor");
  while (!sink.closed) {
    top->PumpEvents(20);
    plugin.Dispatch(effEditIdle);
  }
  plugin.Dispatch(effEditClose);
  return 0;
}

}  // namespace

int RunEditorCommand(int argc, char** argv)
{
  std::string lib, screenshot, clicks, entry;
  bool x11 = false;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    auto value = [&](std::string* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    if (a == "--screenshot") {
      if (!value(&screenshot)) return Usage("--screenshot needs a file name");
    } else if (a == "--clicks") {
      if (!value(&clicks)) return Usage("--clicks needs a script file");
    } else if (a == "--entry") {
      if (!value(&entry)) return Usage("--entry needs a symbol name");
    } else if (a == "--x11") {
      x11 = true;
    } else if (!a.empty() && a[0] == '-') {
      return Usage("unknown option " + a);
    } else if (lib.empty()) {
      lib = a;
    } else {
      return Usage("more than one library given");
    }
  }
  if (lib.empty()) return Usage("no library given");
  if (x11 == !screenshot.empty()) return Usage("give either --screenshot FILE.png or --x11");
  if (x11 && !clicks.empty()) return Usage("--clicks goes with --screenshot");
  HostConfig config;
  config.entry = entry;
  std::string error;
  std::unique_ptr<HostPlugin> plugin = HostPlugin::Load(lib, config, &error);
  if (!plugin) return Fail(error);
  plugin->SetSampleRate(44100.0);
  plugin->SetBlockSize(512);
  if (!(plugin->effect()->flags & effFlagsHasEditor)) {
    // A plug-in may keep its editor from hosts until it is finished; one that
    // still answers for its editor's size is opened all the same.
    ERect* rect = nullptr;
    if (!plugin->Dispatch(effEditGetRect, 0, 0, &rect) || !rect) return Fail("the plug-in has no editor");
    std::fprintf(stderr, "nimbra-host editor: the plug-in does not announce its editor; opening it anyway\n");
  }
  return x11 ? X11(*plugin) : Screenshot(*plugin, screenshot, clicks);
}
