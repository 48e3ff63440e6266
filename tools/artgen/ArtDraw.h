#pragma once
// Drawing helpers of the art generator: a cairo canvas that writes itself as
// a 32-bit DIB (the framework's bitmap resource), colours, shapes, panel
// textures, label text in DejaVu and bitmap glyphs read from the X11
// misc-fixed fonts through FreeType.
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

// A colour as the table writes it: 0xAARRGGBB, straight alpha.
struct ArtColour {
  double r = 0, g = 0, b = 0, a = 1;
  ArtColour() = default;
  explicit ArtColour(uint32_t argb)
      : r(((argb >> 16) & 0xFF) / 255.0), g(((argb >> 8) & 0xFF) / 255.0), b((argb & 0xFF) / 255.0),
        a((argb >> 24) / 255.0) {}
  ArtColour(double r_, double g_, double b_, double a_ = 1.0) : r(r_), g(g_), b(b_), a(a_) {}
  ArtColour Scaled(double f) const;   // brightness times f, alpha kept
  ArtColour Mixed(const ArtColour& o, double t) const;  // t 0 = this, 1 = o
  ArtColour WithAlpha(double alpha) const { return ArtColour(r, g, b, alpha); }
  ArtColour Grey(double amount) const;  // towards its own luminance
};

class ArtCanvas {
 public:
  ArtCanvas(int width, int height);
  ~ArtCanvas();
  ArtCanvas(const ArtCanvas&) = delete;
  ArtCanvas& operator=(const ArtCanvas&) = delete;

  cairo_t* cr() const { return cr_; }
  int Width() const { return width_; }
  int Height() const { return height_; }

  // The image as straight-alpha BGRA words, rows top to bottom.
  std::vector<uint32_t> Pixels() const;
  // Writes a BITMAPINFOHEADER DIB, 32 bits (or 24, alpha dropped, rows
  // padded to four bytes), rows bottom-up; false on failure.
  bool WriteDib(const std::string& path, int bitsPerPixel = 32) const;
  bool WritePng(const std::string& path) const;

  // Per-pixel access (straight alpha) for bitmap glyphs.
  void SetPixel(int x, int y, uint32_t argb);
  uint32_t GetPixel(int x, int y) const;

  // Draws another canvas at (x, y).
  void Paint(const ArtCanvas& from, double x, double y, double alpha = 1.0);

 private:
  int width_, height_;
  cairo_surface_t* surface_;
  cairo_t* cr_;
};

// Shapes and fills on a cairo context.
void ArtSetSource(cairo_t* cr, const ArtColour& c);
void ArtRoundRect(cairo_t* cr, double x, double y, double w, double h, double r);
void ArtFillRect(cairo_t* cr, double x, double y, double w, double h, const ArtColour& c);
// A vertical gradient fill of the current path.
void ArtFillVertical(cairo_t* cr, double y0, double y1, const ArtColour& top, const ArtColour& bottom);
// A radial fill of the current path.
void ArtFillRadial(cairo_t* cr, double cx, double cy, double r0, double r1, const ArtColour& inner,
                   const ArtColour& outer);
// A one-pixel bevel: light on top and left, dark on bottom and right.
void ArtBevel(cairo_t* cr, double x, double y, double w, double h, const ArtColour& light,
              const ArtColour& dark);
// A brushed-metal grain over a rectangle: faint vertical streaks.
void ArtBrushedTexture(cairo_t* cr, int x, int y, int w, int h, unsigned seed, double strength);
// A deterministic pseudo-random number in 0..1.
double ArtNoise(unsigned seed, int i);

// Label text in a DejaVu face. Align: 0 left, 1 centre, 2 right of x.
enum ArtFace { kArtSans, kArtSansBold, kArtSansCondensedBold, kArtSansMono };
void ArtText(cairo_t* cr, double x, double baseline, const std::string& text, ArtFace face, double size,
             const ArtColour& colour, int align = 0, double letterSpacing = 0.0);
double ArtTextWidth(cairo_t* cr, const std::string& text, ArtFace face, double size, double letterSpacing = 0.0);

// A bitmap glyph: rows of bits, bit (width - 1 - x) set for a lit pixel x.
struct ArtGlyph {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rows;
  bool Lit(int x, int y) const
  {
    return x >= 0 && y >= 0 && x < width && y < height && ((rows[y] >> (width - 1 - x)) & 1u);
  }
};

// The 128 glyphs of a misc-fixed face ("6x9", "9x18", ...) in cells of its
// size, baseline at the face's ascent. Codes without a glyph are blank; code
// 1 is the typing caret (a bar at the left edge) and code 23 holds "-1"
// squeezed into one cell. False when the font cannot be read.
bool ArtLoadFixedFont(const std::string& face, std::vector<ArtGlyph>* glyphs, std::string* error);
