#pragma once
// A raster font face: per character a width and rows of pixels.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct WsGlyph {
  int width = 0;
  std::vector<uint32_t> rows;  // bit 31 is the leftmost pixel
};

struct WsFontFace {
  std::string name;
  int height = 0;
  int ascent = 0;
  int internalLeading = 0;
  int weight = 400;
  int avgWidth = 0;
  int maxWidth = 0;
  bool italic = false;
  uint8_t charSet = 0;
  uint8_t firstChar = 0;
  uint8_t lastChar = 0;
  uint8_t defaultChar = 0;
  uint8_t breakChar = ' ';
  std::vector<WsGlyph> glyphs;  // 256 entries, indexed by character

  // The glyph of c, the default character's for one the face lacks, or null.
  const WsGlyph* Glyph(unsigned char c) const;
};

// Reads a version 3.0 raster font file; null for anything else or anything
// cut short.
std::shared_ptr<WsFontFace> WsParseFnt(const void* data, size_t size);
