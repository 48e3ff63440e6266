// nimbra_qrfontgen: the rack's raster fonts as version 3.0 font files.
//   nimbra_qrfontgen --out DIR
// writes QUORLCD.fnt ("QUOR LCD", 6 x 9 cells from the misc-fixed 6x9 face,
// ascent 9, 7 points at 96 dpi, OEM character set, characters 0-127),
// QUORNARROW.fnt ("QUOR Narrow", 5 x 8 from the misc-fixed 5x8 face) and
// QUORSYM9.fnt / QUORSYM16.fnt ("QUOR Symbols": the drop-down mark at code
// '6', a triangle pointing down, 9 and 16 pixels high).
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "tools/artgen/ArtDraw.h"

namespace {

struct Face {
  std::string name;
  int width = 0;      // cell width (fixed pitch)
  int height = 0;
  int ascent = 0;
  int points = 0;
  uint8_t charSet = 0;
  std::vector<ArtGlyph> glyphs;  // 128, codes 0-127
};

void Put16(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
  v[at] = static_cast<uint8_t>(x);
  v[at + 1] = static_cast<uint8_t>(x >> 8);
}
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x)
{
  Put16(v, at, x & 0xFFFF);
  Put16(v, at + 2, x >> 16);
}

std::vector<uint8_t> Encode(const Face& f)
{
  constexpr size_t kHeader = 148;
  const int first = 0, last = 127, count = last - first + 1;
  const size_t table = kHeader;
  const size_t columns = (static_cast<size_t>(f.width) + 7) / 8;
  const size_t glyphBytes = columns * static_cast<size_t>(f.height);
  const size_t bits = table + static_cast<size_t>(count + 1) * 6;
  const size_t faceAt = bits + glyphBytes * static_cast<size_t>(count + 1);
  std::vector<uint8_t> v(faceAt + f.name.size() + 1, 0);
  Put16(v, 0, 0x0300);
  Put32(v, 2, static_cast<uint32_t>(v.size()));
  const char copyright[] = "Nimbra";
  std::memcpy(v.data() + 6, copyright, sizeof copyright);
  Put16(v, 66, 0);  // raster
  Put16(v, 68, static_cast<uint32_t>(f.points));
  Put16(v, 70, 96);
  Put16(v, 72, 96);
  Put16(v, 74, static_cast<uint32_t>(f.ascent));
  Put16(v, 76, 0);
  Put16(v, 78, 0);
  Put16(v, 83, 400);
  v[85] = f.charSet;
  Put16(v, 86, static_cast<uint32_t>(f.width));
  Put16(v, 88, static_cast<uint32_t>(f.height));
  v[90] = 0;  // fixed pitch
  Put16(v, 91, static_cast<uint32_t>(f.width));
  Put16(v, 93, static_cast<uint32_t>(f.width));
  v[95] = static_cast<uint8_t>(first);
  v[96] = static_cast<uint8_t>(last);
  v[97] = static_cast<uint8_t>('?' - first);
  v[98] = static_cast<uint8_t>(' ' - first);
  Put16(v, 99, static_cast<uint32_t>(columns * 2));
  Put32(v, 105, static_cast<uint32_t>(faceAt));
  Put32(v, 113, static_cast<uint32_t>(bits));
  Put32(v, 118, 0x0001);  // fixed pitch
  for (int i = 0; i <= count; ++i) {
    const size_t at = table + static_cast<size_t>(i) * 6;
    const size_t offset = bits + glyphBytes * static_cast<size_t>(i);
    Put16(v, at, static_cast<uint32_t>(f.width));
    Put32(v, at + 2, static_cast<uint32_t>(offset));
    if (i >= count) continue;
    const ArtGlyph& g = f.glyphs[static_cast<size_t>(i)];
    for (int y = 0; y < f.height; ++y)
      for (int x = 0; x < f.width; ++x)
        if (g.Lit(x, y)) v[offset + static_cast<size_t>(x / 8) * f.height + y] |= static_cast<uint8_t>(0x80 >> (x % 8));
  }
  std::memcpy(v.data() + faceAt, f.name.c_str(), f.name.size());
  return v;
}

bool Write(const std::string& path, const std::vector<uint8_t>& bytes)
{
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
  return std::fclose(f) == 0 && ok;
}

// The symbol face: only the drop-down mark.
Face Symbols(int height)
{
  Face f;
  f.name = "QUOR Symbols";
  f.height = height;
  f.ascent = height;
  f.width = height <= 9 ? 9 : 14;
  f.points = height * 3 / 4;
  f.charSet = 2;
  f.glyphs.assign(128, ArtGlyph{});
  for (ArtGlyph& g : f.glyphs) {
    g.width = f.width;
    g.height = f.height;
    g.rows.assign(static_cast<size_t>(f.height), 0u);
  }
  ArtGlyph& mark = f.glyphs['6'];
  const int w = f.width - 2, rows = (w + 1) / 2;
  const int top = (f.height - rows) / 2;
  for (int r = 0; r < rows; ++r)
    for (int x = 1 + r; x < 1 + w - r; ++x) mark.rows[static_cast<size_t>(top + r)] |= 1u << (f.width - 1 - x);
  return f;
}

}  // namespace

int main(int argc, char** argv)
{
  std::string out;
  for (int i = 1; i < argc; ++i)
    if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) out = argv[++i];
  if (out.empty()) {
    std::fprintf(stderr, "usage: nimbra_qrfontgen --out DIR\n");
    return 2;
  }
  std::string error;
  Face lcd;
  lcd.name = "QUOR LCD";
  lcd.width = 6;
  lcd.height = 9;
  lcd.ascent = 9;
  lcd.points = 7;
  lcd.charSet = 255;  // OEM
  Face narrow;
  narrow.name = "QUOR Narrow";
  narrow.width = 5;
  narrow.height = 8;
  narrow.ascent = 7;
  narrow.points = 6;
  narrow.charSet = 0;
  if (!ArtLoadFixedFont("6x9", &lcd.glyphs, &error) || !ArtLoadFixedFont("5x8", &narrow.glyphs, &error)) {
    std::fprintf(stderr, "nimbra_qrfontgen: %s\n", error.c_str());
    return 1;
  }
  const struct {
    const char* file;
    Face face;
  } outputs[] = {{"QUORLCD.fnt", lcd}, {"QUORNARROW.fnt", narrow}, {"QUORSYM9.fnt", Symbols(9)}, {"QUORSYM16.fnt", Symbols(16)}};
  for (const auto& o : outputs)
    if (!Write(out + "/" + o.file, Encode(o.face))) {
      std::fprintf(stderr, "nimbra_qrfontgen: cannot write %s/%s\n", out.c_str(), o.file);
      return 1;
    }
  return 0;
}
