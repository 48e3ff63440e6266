#pragma once
// The desktop's clipboard, beside the process's own: while a window of the
// X11 backend exists, what this library copies is offered to every other
// client of the display (the CLIPBOARD selection), and what another client
// copied can be read. Formats keep the suite's names ("Text", "FileDrop",
// "ZVT Blob", "CRVP", ...); the backend turns them into the display's types
// (text as UTF8_STRING and its kin, a file list as text/uri-list and the
// file managers' copied-files list, every other name as a type of the same
// name) and back. Without a desktop (headless) nothing is offered or read.
//
// Requests of other clients are answered by PlatDesktopClipboardServe, which
// the pumps of the backend's windows call, and which a loop that watches
// PlatDesktopClipboardFd calls when it is readable; it never waits for
// another client. Reading waits for the owner's answer kPlatClipPasteMs at
// most for the whole read (pieces and every type tried included) and takes
// kPlatClipMaxRead bytes at most. Past either the read fails as a whole,
// and that owner is not asked again for kPlatClipPasteMs (unless its window
// goes), so a paste that reads several formats waits out one deadline, not
// one a format.
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

inline constexpr uint32_t kPlatClipPasteMs = 3000;
inline constexpr size_t kPlatClipMaxRead = size_t{64} << 20;  // 64 MiB

// The names the process's text and file-list formats carry (the same as the
// data objects' kPlatFormatText and kPlatFormatFileDrop).
inline constexpr const char* kPlatClipText = "Text";          // 8-bit (UTF-8) text, zero-terminated
inline constexpr const char* kPlatClipFileDrop = "FileDrop";  // paths, each zero-terminated, one more zero

struct PlatClipFormat {
  std::string name;
  std::vector<uint8_t> bytes;
  // Made on the first request instead (a file written for file managers):
  // called on the serving thread; false when it cannot be made.
  std::function<bool(std::vector<uint8_t>* bytes)> produce;
};

enum class PlatClipOwner {
  kNoDesktop,  // no X11 window in this library: only the process's own clipboard
  kUs,         // this library offers the desktop's clipboard
  kOther,      // another client (or another library of the process)
  kNobody,
};

// Takes the desktop's clipboard with these formats (copied); false without
// a desktop or when the server refused.
bool PlatDesktopClipboardOffer(std::vector<PlatClipFormat> formats);
// Gives it up when this library holds it.
void PlatDesktopClipboardRelease();
PlatClipOwner PlatDesktopClipboardOwner();
// What another client's clipboard offers, by our names; false when no
// other client holds it or it does not answer.
bool PlatDesktopClipboardFormats(std::vector<std::string>* names);
// One format of another client's clipboard (text without its terminator
// added back: "Text" and "FileDrop" come in the layouts above).
bool PlatDesktopClipboardRead(const std::string& name, std::vector<uint8_t>* bytes);

// The connection the clipboard is served on (-1 until it is opened).
int PlatDesktopClipboardFd();
// Answers what other clients asked; returns at once when another thread is
// serving. Any thread.
void PlatDesktopClipboardServe();
// A loop that watches the descriptor serves the clipboard even while no
// window of the backend is left (the window system's loop); without one
// the library gives the clipboard up with its last window. Given up that
// way, or when the library goes, what it offered is handed to the
// desktop's clipboard manager where one runs (waiting a second at most);
// what is made on request (a file list) stays behind.
void PlatDesktopClipboardSetWatched(bool watched);
