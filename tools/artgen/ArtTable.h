#pragma once
// The description table of a product's bitmaps: one line per bitmap with its
// resource id, size, frame count, the kind of drawing and its options.
//
//   id  WxH  frames  kind  [key=value ...]  ["caption"]
//
// '#' starts a comment; blank lines are skipped.
#include <map>
#include <string>
#include <vector>

struct ArtEntry {
  int id = 0;
  int width = 0;
  int height = 0;
  int frames = 1;
  std::string kind;
  std::string caption;
  std::map<std::string, std::string> options;
  int line = 0;

  int FrameHeight() const { return frames > 0 ? height / frames : height; }
  // The option's text, or fallback when it is not given.
  std::string Option(const std::string& key, const std::string& fallback = "") const;
  int IntOption(const std::string& key, int fallback) const;
  // #RRGGBB (opaque) or #AARRGGBB as an ARGB word.
  unsigned ColourOption(const std::string& key, unsigned fallback) const;
};

// Reads a table; false with a message naming the line for a malformed one.
bool ArtReadTable(const std::string& path, std::vector<ArtEntry>* entries, std::string* error);
// Parses one colour text; false when it is not #RRGGBB or #AARRGGBB.
bool ArtParseColour(const std::string& text, unsigned* argb);
