#pragma once
// Recorded summaries of what an editor shows, for every product's screen
// tests. A screen is summed up as hashes of its regions or tiles, or as lines
// of text; the summaries live in a golden file beside the test, and a change
// names the screen and the region, tile or lines it is in.
//
// Each product's tests honour two variables of their own: one that, set to
// 1, records the golden file anew after a deliberate change of the art (the
// test then skips), and one naming a folder the screens are also written to
// as PNG files, to look at what changed.
#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace screentest {

// A product's names: its two variables and the start of its PNG files' names.
struct Product {
  const char* updateVariable;   // "GF_UPDATE_GOLDEN"
  const char* screensVariable;  // "GF_SCREENS_DIR"
  const char* filePrefix;       // "glideformer-"
};

// A rectangle of a screenshot.
struct Area {
  int x, y, width, height;
};

// The hash of an area starts from this value: FNV-1a's offset basis short
// of its last digit, as every golden file was recorded with. It hashes as
// well; another start would change every recorded summary at once.
inline constexpr uint64_t kHashStart = 1469598103934665603ull;

// FNV-1a (from kHashStart) over the blue, green and red bytes, in that
// order, of every pixel of an area of a screenshot (0xAARRGGBB words, rows
// of `width`; alpha left out). An area outside the shot is a test failure
// and hashes to 0.
uint64_t HashArea(const std::vector<uint32_t>& shot, int width, const Area& area);

// Whether the product's update variable asks for the summaries to be recorded.
bool Recording(const Product& product);

// With the product's screens variable set, writes the screenshot there as
// <prefix><name>.png (a write that fails is a test failure).
void WriteScreen(const Product& product, const std::string& name, const std::vector<uint32_t>& shot, int width,
                 int height);

// Hashes under keys "screen.part", recorded as lines "key hex" (sorted by
// key) after a header of comment lines.
class HashSummaries {
 public:
  explicit HashSummaries(const Product& product) : product_(product) {}

  // The hash of `area` as screen.name.
  void Region(const std::string& screen, const std::string& name, const std::vector<uint32_t>& shot, int width,
              const Area& area);
  // `area` cut into columns x rows tiles, keyed screen.r<row>c<column>; the
  // last column and row take what the division leaves over. `mix` is XORed
  // into every tile's hash (a size the pixels alone would not show).
  void Tiles(const std::string& screen, const std::vector<uint32_t>& shot, int width, const Area& area, int columns,
             int rows, uint64_t mix = 0);

  // Against the file: every key drawn is recorded with the same hash, and
  // every recorded key was drawn. When recording, writes Text(header) to the
  // file instead and skips the test.
  void Check(const std::string& file, const std::string& header) const;
  // The golden file of these hashes: `header` (whole comment lines), then
  // the hashes.
  std::string Text(const std::string& header) const;

 private:
  Product product_;
  std::map<std::string, uint64_t> hashes_;
};

// Lines of text per screen, recorded as sections "[screen]" in the order the
// test showed the screens, after a header of comment lines. A difference
// shows as the lines recorded but not shown (-) and shown but not recorded (+).
class LineSummaries {
 public:
  explicit LineSummaries(const Product& product) : product_(product) {}

  void Add(const std::string& screen, const std::string& line);
  // Against the file: every screen shown is recorded with the same lines in
  // the same order, and every recorded screen was shown. When recording,
  // writes Text(header) to the file instead and skips the test.
  void Check(const std::string& file, const std::string& header) const;
  // The golden file of these screens: `header`, then the sections.
  std::string Text(const std::string& header) const;

 private:
  Product product_;
  std::map<std::string, std::vector<std::string>> screens_;
  std::vector<std::string> order_;
};

}  // namespace screentest
