#pragma once
// The headless backend's controls for tests and offline hosts: host windows in
// memory, injected input, a clock the test advances, scripted answers for
// menus, file choosers and message boxes, and screenshots of what was presented.
//
// Input injected into a window that a thread pumps (an open editor after its
// first idle) is delivered by that thread; PlatHeadlessSync waits for it. Into
// a window nobody pumps, it is delivered at once on the caller's thread.
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/gui/native_window.h"

// A host window that plays the host's editor frame; pass it to effEditOpen.
PlatWindowHandle PlatHeadlessCreateHostWindow(int width, int height);
void PlatHeadlessDestroyHostWindow(PlatWindowHandle host);
bool PlatHeadlessIsHeadlessHandle(PlatWindowHandle handle);
// The native window behind a headless handle (host windows and children).
PlatNativeWindow* PlatHeadlessWindowOf(PlatWindowHandle handle);
// Children of a headless window, in creation order.
std::vector<PlatNativeWindow*> PlatHeadlessChildren(PlatWindowHandle parent);
int PlatHeadlessLiveWindowCount();

// Input, in the window's client coordinates. button 0 left, 1 right, 2 middle.
void PlatHeadlessPress(PlatNativeWindow* window, int button, int x, int y, unsigned mods = 0);
void PlatHeadlessRelease(PlatNativeWindow* window, int button, int x, int y, unsigned mods = 0);
void PlatHeadlessMoveMouse(PlatNativeWindow* window, int x, int y, unsigned mods = 0);
// Press and release at one point.
void PlatHeadlessClick(PlatNativeWindow* window, int button, int x, int y, unsigned mods = 0);
// Key down and up only. X11 also delivers the characters 8, 13 and 27 for
// Backspace, Enter and Escape; inject those with PlatHeadlessChar.
void PlatHeadlessKey(PlatNativeWindow* window, int key, unsigned mods = 0);
void PlatHeadlessChar(PlatNativeWindow* window, int code, unsigned mods = 0);
void PlatHeadlessExpose(PlatNativeWindow* window, const PlatRect* area);     // null: whole
void PlatHeadlessDropFiles(PlatNativeWindow* window);

// The test clock: once enabled, PlatTimeMs answers it (PlatSetTimeSource).
void PlatHeadlessUseTestClock(bool use, uint32_t startMs = 1000);
uint32_t PlatHeadlessNow();
// Advances the test clock by ms in steps of at most 16 ms, and after each step
// waits until every pumped window has run the ticks that became due and
// delivered what was injected.
void PlatHeadlessAdvance(uint32_t ms);
// Waits until window's pump has delivered everything injected so far.
void PlatHeadlessSync(PlatNativeWindow* window);

// What the window shows: its presented pixels with every visible child
// presented on top (BGRA words, width x height, no stride padding).
std::vector<uint32_t> PlatHeadlessScreenshot(PlatNativeWindow* window, int* width, int* height);
std::vector<uint32_t> PlatHeadlessScreenshot(PlatWindowHandle handle, int* width, int* height);
// The same with every shown window of its own on the screen (a dialog of
// what the window hosts, say) drawn over it where it lies, clipped to it,
// later windows over earlier ones.
std::vector<uint32_t> PlatHeadlessScreenshotWithPopups(PlatWindowHandle handle, int* width, int* height);
int PlatHeadlessPresentCount(PlatNativeWindow* window);
// Writes pixels (BGRA words, stride in pixels) as an 8-bit RGB PNG; false on failure.
bool PlatWritePng(const char* path, const uint32_t* pixels, int width, int height, int stride);
// The screenshot of a window or handle as PNG.
bool PlatHeadlessSavePng(PlatWindowHandle handle, const char* path);
PlatCursor PlatHeadlessCursor(PlatNativeWindow* window);
// How often the pointer position has been asked for since the start (a
// resting editor should not ask on its ticks).
int PlatHeadlessCursorQueries();
// The opacity the window was last given (255 until then).
uint8_t PlatHeadlessOpacity(PlatNativeWindow* window);

// The drag images made since the last reset, each with its state now.
struct PlatHeadlessDragImageRecord {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> pixels;
  bool alive = true;
  bool shown = false;
  int x = 0;  // top-left corner, screen coordinates
  int y = 0;
  int moves = 0;
};
std::vector<PlatHeadlessDragImageRecord> PlatHeadlessDragImages();

// Scripted menu answers, taken in order by every TrackMenu. An empty script
// dismisses the menu.
struct PlatHeadlessMenuAnswer {
  enum Kind { kDismiss, kCommand, kText } kind = kDismiss;
  int command = 0;   // kCommand: the command id to choose
  std::string text;  // kText: choose the (enabled) item with this text, submenus included
  bool cancelWhileOpen = false;  // sets the caller's cancel flag as if it came meanwhile
};
void PlatHeadlessPushMenuAnswer(const PlatHeadlessMenuAnswer& answer);
struct PlatHeadlessMenuRecord {
  PlatMenu menu;  // copied with its submenus, so the record outlives the caller's menus
  int screenX = 0;
  int screenY = 0;
  int result = 0;
  std::shared_ptr<const std::deque<PlatMenu>> submenus;  // where menu's submenu pointers point
};
std::vector<PlatHeadlessMenuRecord> PlatHeadlessMenuLog();

// Scripted file-chooser answers. The chooser lists its start folder, then every
// folder of visit (absolute, or relative to the folder shown), switching the
// file type first when filterIndex >= 0; each listing is recorded. kOk then
// picks name in the last folder shown (an absolute name stands for itself).
struct PlatHeadlessFileAnswer {
  enum Kind { kCancel, kOk, kError } kind = kCancel;
  std::vector<std::string> visit;
  int filterIndex = -1;
  std::string name;
  bool confirmOverwrite = true;  // the answer to an overwrite prompt
  int error = 1;                 // kError: the error code reported
};
void PlatHeadlessPushFileAnswer(const PlatHeadlessFileAnswer& answer);
struct PlatHeadlessFileListing {
  std::string folder;
  int filterIndex = 0;
  std::vector<PlatFolderEntry> entries;
};
struct PlatHeadlessFileRecord {
  PlatFileRequest request;  // without its browse filter, whose code is the asking library's
  std::vector<PlatHeadlessFileListing> listings;
  bool overwriteAsked = false;  // the chosen file exists and the user was asked to replace it
  PlatFileResult result;
};
std::vector<PlatHeadlessFileRecord> PlatHeadlessFileLog();

// Forgets scripts, logs and the click tracker state.
void PlatHeadlessReset();
