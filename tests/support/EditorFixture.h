#pragma once
// What the editor tests of the synthesizers share: the headless world each
// test starts from and leaves, a plug-in's editor opened through its
// dispatcher in a headless host window of the editor's size, input at window
// coordinates, screenshots, the message boxes shown, scripted file dialogs,
// and the checks of an editor's bitmaps against its art table.
//
// Nobody pumps the editor's window: input is delivered on the test's thread
// at once, and the test runs the editor's ticks itself with the test clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "framework/gui/VruBmp.h"
#include "framework/gui/VruVstEditor.h"
#include "platform/gui/headless.h"
#include "platform/vst2/vst2.h"
#include "tools/artgen/ArtTable.h"

namespace edtest {

// A fresh headless backend, no message boxes, the test clock; and, at the
// end, the real clock and a fresh backend again.
void BeginHeadless();
void EndHeadless();

// The texts of the message boxes shown since the last call, as
// "text | caption", forgotten.
std::vector<std::string> Messages();
// The same as one text, a line a message ("" when none was shown).
std::string MessageText();

// A control's four-character id from its text ("Bank").
int32_t FourCC(const char* id);

// Scripted answers for the next file dialog: OK on a path, or Cancel after
// listing a folder (filterIndex -1: the dialog's own filter).
void ChooseFile(const std::string& path, int filterIndex = -1);
void ListThenCancel(const std::string& folder, int filterIndex = -1);
// The names the last file dialog listed in its last folder.
std::vector<std::string> Listed();

// A plug-in's editor in a headless host window. The derived fixture makes
// the plug-in (after BeginHeadless), hands it over with Attach, and says
// what one tick of its editor runs.
class HeadlessEditor {
 public:
  HeadlessEditor(int width, int height) : width_(width), height_(height) {}
  virtual ~HeadlessEditor();
  HeadlessEditor(const HeadlessEditor&) = delete;
  HeadlessEditor& operator=(const HeadlessEditor&) = delete;

  // The plug-in whose editor opens here and its editor object; makes the
  // host window.
  void Attach(AEffect* effect, CVruVstEditor* editor);
  // Closes the editor and takes the host window away (before the plug-in
  // goes or the backend is reset).
  void Detach();

  // Opens the editor in the host window (then one tick), or closes it; the
  // editor object stays.
  void Open();
  void Close();
  // One editor tick after 16 ms; Ticks(n) runs n of them.
  void Tick();
  void Ticks(int n);
  // Mouse input in window coordinates (flags: 1 Shift, 2 Ctrl, 4 Alt).
  void Click(int x, int y, unsigned mods = 0);
  void RightClick(int x, int y, unsigned mods = 0);
  void DoubleClick(int x, int y, unsigned mods = 0);
  void Press(int x, int y, unsigned mods = 0);
  void Release(int x, int y, unsigned mods = 0);
  void Move(int x, int y, unsigned mods = 0);
  void Drag(int x0, int y0, int x1, int y1, unsigned mods = 0);
  void Type(const std::string& text);  // characters, then Enter
  // What the host window shows, every layer drawn now.
  std::vector<uint32_t> Screenshot();
  uint32_t PixelAt(int x, int y);

  PlatWindowHandle HostWindow() const { return host_; }
  PlatNativeWindow* Window() const { return window_; }

 protected:
  // One tick of the editor, as its update thread would run it.
  virtual void TickEditor() = 0;

  const int width_, height_;
  PlatWindowHandle host_ = nullptr;
  PlatNativeWindow* window_ = nullptr;  // the editor's, while open

 private:
  AEffect* plugin_ = nullptr;
  CVruVstEditor* vstEditor_ = nullptr;
};

// An editor's art table, read from its description file (a failure if it
// cannot be).
std::vector<ArtEntry> ReadArtTable(const char* path);
// Whether frames a and b of a strip differ in any pixel.
bool FramesDiffer(const CVruBmp& bmp, int frameHeight, int a, int b);
// Every entry stands at the place the editor's bitmap list gives its id
// (idAt(position) for positions 0..count-1), and its bitmap loads at the
// table's size, in whole frames.
void ExpectEntriesInPlaceAtTheirSizes(const std::vector<ArtEntry>& table, int count,
                                      const std::function<int(int)>& idAt);
// Every frame of a strip is its own picture: no two alike in a strip of up
// to pairwiseUpTo frames, no neighbours alike in a longer one. Entries of
// the kinds given are no strips; mayMatch names pairs of frames allowed to
// be alike.
struct StripRule {
  int pairwiseUpTo;
  std::vector<std::string> notStrips;
  std::function<bool(const ArtEntry&, int a, int b)> mayMatch = nullptr;
};
void ExpectStripFramesDiffer(const std::vector<ArtEntry>& table, const StripRule& rule);


// A keyboard picture: one row of rowHeight pixels for every state (bit 1 of
// the state row lights some keys, bit 2 others ...), cut into strips across
// the keys; extent gives a strip's columns, keyStrips a key's one or two
// strips (second -1: none) and the state bit that lights it.
struct KeyPicture {
  const CVruBmp& bmp;
  int rowHeight;
  std::function<void(int strip, int* left, int* right)> extent;
};
bool StripDiffers(const KeyPicture& keys, int strip, int rowA, int rowB);
// Every key lit changes each of its strips from the unlit row.
void ExpectEveryKeyLightsItsStrips(const KeyPicture& keys, int keyCount,
                                   const std::function<void(int key, int* first, int* second, int* bit)>& keyStrips);

}  // namespace edtest
