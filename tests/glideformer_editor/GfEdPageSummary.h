#pragma once
// Recorded summaries of the editor's screens: for each screen a few lines of
// text that name every control a page shows (identifiers, place, size, value,
// text), the labels on the display's character grid as the page drew them
// (read back from its bitmap with the fonts of the bitmap cache) and a hash
// of the pixels of the page's area. A moved field, a wrong label or a changed
// picture shows as the lines that differ from the recorded ones.
//
// Also the test's own sound data: RAM banks made from the plain templates
// under names of the test's choosing, so that what the screens show does not
// follow the factory banks.
#include <cstdint>
#include <string>
#include <vector>

#include "GfEdFixture.h"
#include "tests/support/ScreenSummary.h"

// The editor's screens are written as PNG files to the folder GF_SCREENS_DIR
// names (scripts/demo does that); GF_UPDATE_GOLDEN=1 records the summaries
// anew after a deliberate change of the art.
inline constexpr screentest::Product kGfEdScreens = {"GF_UPDATE_GOLDEN", "GF_SCREENS_DIR", "glideformer-"};
// A screenshot of the editor window as glideformer-<name>.png there.
void GfEdWriteScreen(const std::string& name, const std::vector<uint32_t>& shot);

// A rectangle of the editor window.
using GfEdArea = screentest::Area;
constexpr GfEdArea kGfEdLowerArea = {kGFLowerX, kGFLowerY, kGFLowerWidth, kGFLowerHeight};
constexpr GfEdArea kGfEdUpperArea = {277, 20, 487, 53};
constexpr GfEdArea kGfEdWindowArea = {0, 0, 792, 452};

// The text of the characters of the font at bitmap-cache position `font`
// drawn on a page at (x, y) and the following cells of 6 pixels, as far as
// `length` cells; a cell that holds anything but one glyph of that font on
// nothing reads as '?', an empty cell as a blank.
std::string GfEdReadText(CGFLayerBase* page, int x, int y, int length, int font);
// The same on the lower display's character grid (x = 6 column + 4,
// y = 12 row + 29 + yOffset).
std::string GfEdReadLcd(CGFLayerBase* page, int row, int column, int length, int font, int yOffset = 0);

class GfEdSummaries {
 public:
  // Adds the lines of one screen: the page's controls and grid labels, and
  // the hash of `area` of the window's screenshot.
  void Add(const std::string& screen, CGFLayerBase* page, const std::vector<uint32_t>& shot, const GfEdArea& area);
  // Adds a line of its own to a screen (a state the controls do not show).
  void Note(const std::string& screen, const std::string& line);
  // Against the file: every screen recorded, every line as recorded. With
  // GF_UPDATE_GOLDEN=1 the file is written instead and the test skips.
  void Check(const std::string& file) const;

 private:
  screentest::LineSummaries lines_{kGfEdScreens};
};

// The RAM banks of the test: performance n of bank b plays patch n mod 35 of
// its bank on part 0 and is named from a word list, every patch is a plain
// patch on its own ROM wave, every wave sequence empty and named "Seq bnn".
// Loaded through the host's chunk, as a host restores a project.
void GfEdLoadSceneBanks(CGFCore* core, AEffect* effect);
