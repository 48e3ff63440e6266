#include "tools/artgen/ArtDraw.h"

#include <cairo-ft.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

FT_Library Library()
{
  static FT_Library library = [] {
    FT_Library l = nullptr;
    if (FT_Init_FreeType(&l) != 0) l = nullptr;
    return l;
  }();
  return library;
}

const char* FacePath(ArtFace face)
{
  switch (face) {
    case kArtSans: return "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    case kArtSansBold: return "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
    case kArtSansCondensedBold: return "/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf";
    case kArtSansMono: return "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
  }
  return "";
}

cairo_font_face_t* CairoFace(ArtFace face)
{
  static cairo_font_face_t* faces[4] = {};
  if (!faces[face]) {
    FT_Face ft = nullptr;
    if (!Library() || FT_New_Face(Library(), FacePath(face), 0, &ft) != 0) {
      std::fprintf(stderr, "artgen: cannot read %s (package fonts-dejavu-core)\n", FacePath(face));
      return nullptr;
    }
    faces[face] = cairo_ft_font_face_create_for_ft_face(ft, 0);
  }
  return faces[face];
}

void SelectFace(cairo_t* cr, ArtFace face, double size)
{
  cairo_font_face_t* f = CairoFace(face);
  if (f) cairo_set_font_face(cr, f);
  cairo_set_font_size(cr, size);
  cairo_font_options_t* o = cairo_font_options_create();
  cairo_font_options_set_antialias(o, CAIRO_ANTIALIAS_GRAY);
  cairo_font_options_set_hint_style(o, CAIRO_HINT_STYLE_SLIGHT);
  cairo_font_options_set_hint_metrics(o, CAIRO_HINT_METRICS_ON);
  cairo_set_font_options(cr, o);
  cairo_font_options_destroy(o);
}

uint32_t Unpremultiply(uint32_t p)
{
  const uint32_t a = p >> 24;
  if (a == 0) return 0;
  if (a == 255) return p;
  auto ch = [&](int shift) {
    uint32_t c = (p >> shift) & 0xFF;
    uint32_t v = (c * 255 + a / 2) / a;
    return (v > 255 ? 255u : v) << shift;
  };
  return (a << 24) | ch(16) | ch(8) | ch(0);
}

uint32_t Premultiply(uint32_t p)
{
  const uint32_t a = p >> 24;
  if (a == 255) return p;
  auto ch = [&](int shift) { return ((((p >> shift) & 0xFF) * a + 127) / 255) << shift; };
  return (a << 24) | ch(16) | ch(8) | ch(0);
}

void PutLe32(unsigned char* p, uint32_t v)
{
  p[0] = static_cast<unsigned char>(v);
  p[1] = static_cast<unsigned char>(v >> 8);
  p[2] = static_cast<unsigned char>(v >> 16);
  p[3] = static_cast<unsigned char>(v >> 24);
}

}  // namespace

ArtColour ArtColour::Scaled(double f) const
{
  auto c = [&](double v) { return std::fmin(1.0, std::fmax(0.0, v * f)); };
  return ArtColour(c(r), c(g), c(b), a);
}

ArtColour ArtColour::Mixed(const ArtColour& o, double t) const
{
  return ArtColour(r + (o.r - r) * t, g + (o.g - g) * t, b + (o.b - b) * t, a + (o.a - a) * t);
}

ArtColour ArtColour::Grey(double amount) const
{
  const double l = 0.3 * r + 0.59 * g + 0.11 * b;
  return Mixed(ArtColour(l, l, l, a), amount);
}

ArtCanvas::ArtCanvas(int width, int height) : width_(width), height_(height)
{
  surface_ = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  cr_ = cairo_create(surface_);
}

ArtCanvas::~ArtCanvas()
{
  cairo_destroy(cr_);
  cairo_surface_destroy(surface_);
}

std::vector<uint32_t> ArtCanvas::Pixels() const
{
  cairo_surface_flush(surface_);
  std::vector<uint32_t> out(static_cast<size_t>(width_) * height_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  for (int y = 0; y < height_; ++y) {
    const uint32_t* row = reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride);
    for (int x = 0; x < width_; ++x) out[static_cast<size_t>(y) * width_ + x] = Unpremultiply(row[x]);
  }
  return out;
}

bool ArtCanvas::WriteDib(const std::string& path, int bitsPerPixel) const
{
  const std::vector<uint32_t> px = Pixels();
  const bool rgb = bitsPerPixel == 24;
  const size_t stride = rgb ? (static_cast<size_t>(width_) * 3 + 3) / 4 * 4 : static_cast<size_t>(width_) * 4;
  std::vector<unsigned char> file(40 + stride * static_cast<size_t>(height_));
  unsigned char* h = file.data();
  PutLe32(h + 0, 40);
  PutLe32(h + 4, static_cast<uint32_t>(width_));
  PutLe32(h + 8, static_cast<uint32_t>(height_));  // positive: bottom-up rows
  h[12] = 1;                                       // planes
  h[14] = rgb ? 24 : 32;                           // bits per pixel
  PutLe32(h + 20, static_cast<uint32_t>(stride * static_cast<size_t>(height_)));
  PutLe32(h + 24, 2835);
  PutLe32(h + 28, 2835);
  unsigned char* bits = h + 40;
  for (int y = 0; y < height_; ++y) {
    const uint32_t* row = px.data() + static_cast<size_t>(height_ - 1 - y) * width_;
    unsigned char* out = bits + static_cast<size_t>(y) * stride;
    for (int x = 0; x < width_; ++x) {
      if (rgb) {
        out[3 * x] = static_cast<unsigned char>(row[x]);
        out[3 * x + 1] = static_cast<unsigned char>(row[x] >> 8);
        out[3 * x + 2] = static_cast<unsigned char>(row[x] >> 16);
      } else {
        PutLe32(out + static_cast<size_t>(x) * 4, row[x]);
      }
    }
  }
  FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return false;
  const bool ok = std::fwrite(file.data(), 1, file.size(), f) == file.size();
  return std::fclose(f) == 0 && ok;
}

bool ArtCanvas::WritePng(const std::string& path) const
{
  cairo_surface_flush(surface_);
  return cairo_surface_write_to_png(surface_, path.c_str()) == CAIRO_STATUS_SUCCESS;
}

void ArtCanvas::SetPixel(int x, int y, uint32_t argb)
{
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return;
  cairo_surface_flush(surface_);
  unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride)[x] = Premultiply(argb);
  cairo_surface_mark_dirty_rectangle(surface_, x, y, 1, 1);
}

uint32_t ArtCanvas::GetPixel(int x, int y) const
{
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  cairo_surface_flush(surface_);
  const unsigned char* data = cairo_image_surface_get_data(surface_);
  const int stride = cairo_image_surface_get_stride(surface_);
  return Unpremultiply(reinterpret_cast<const uint32_t*>(data + static_cast<size_t>(y) * stride)[x]);
}

void ArtCanvas::Paint(const ArtCanvas& from, double x, double y, double alpha)
{
  cairo_surface_flush(from.surface_);
  cairo_save(cr_);
  cairo_set_source_surface(cr_, from.surface_, x, y);
  cairo_paint_with_alpha(cr_, alpha);
  cairo_restore(cr_);
}

void ArtSetSource(cairo_t* cr, const ArtColour& c) { cairo_set_source_rgba(cr, c.r, c.g, c.b, c.a); }

void ArtRoundRect(cairo_t* cr, double x, double y, double w, double h, double r)
{
  if (r <= 0) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  if (r > w / 2) r = w / 2;
  if (r > h / 2) r = h / 2;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}

void ArtFillRect(cairo_t* cr, double x, double y, double w, double h, const ArtColour& c)
{
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  ArtSetSource(cr, c);
  cairo_fill(cr);
  cairo_restore(cr);
}

void ArtFillVertical(cairo_t* cr, double y0, double y1, const ArtColour& top, const ArtColour& bottom)
{
  cairo_pattern_t* p = cairo_pattern_create_linear(0, y0, 0, y1);
  cairo_pattern_add_color_stop_rgba(p, 0, top.r, top.g, top.b, top.a);
  cairo_pattern_add_color_stop_rgba(p, 1, bottom.r, bottom.g, bottom.b, bottom.a);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void ArtFillRadial(cairo_t* cr, double cx, double cy, double r0, double r1, const ArtColour& inner,
                   const ArtColour& outer)
{
  cairo_pattern_t* p = cairo_pattern_create_radial(cx, cy, r0, cx, cy, r1);
  cairo_pattern_add_color_stop_rgba(p, 0, inner.r, inner.g, inner.b, inner.a);
  cairo_pattern_add_color_stop_rgba(p, 1, outer.r, outer.g, outer.b, outer.a);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
}

void ArtBevel(cairo_t* cr, double x, double y, double w, double h, const ArtColour& light, const ArtColour& dark)
{
  cairo_save(cr);
  cairo_set_line_width(cr, 1.0);
  ArtSetSource(cr, light);
  cairo_move_to(cr, x + 0.5, y + h - 0.5);
  cairo_line_to(cr, x + 0.5, y + 0.5);
  cairo_line_to(cr, x + w - 0.5, y + 0.5);
  cairo_stroke(cr);
  ArtSetSource(cr, dark);
  cairo_move_to(cr, x + w - 0.5, y + 0.5);
  cairo_line_to(cr, x + w - 0.5, y + h - 0.5);
  cairo_line_to(cr, x + 0.5, y + h - 0.5);
  cairo_stroke(cr);
  cairo_restore(cr);
}

double ArtNoise(unsigned seed, int i)
{
  uint32_t v = seed * 747796405u + static_cast<uint32_t>(i) * 2891336453u + 12345u;
  v ^= v >> 16;
  v *= 0x7feb352du;
  v ^= v >> 15;
  v *= 0x846ca68bu;
  v ^= v >> 16;
  return (v & 0xFFFFFF) / static_cast<double>(0xFFFFFF);
}

void ArtBrushedTexture(cairo_t* cr, int x, int y, int w, int h, unsigned seed, double strength)
{
  cairo_save(cr);
  cairo_set_line_width(cr, 1.0);
  for (int i = 0; i < w; ++i) {
    const double n = ArtNoise(seed, i) * 0.7 + ArtNoise(seed + 1, i / 3) * 0.3;
    const double v = (n - 0.5) * 2.0 * strength;
    if (v >= 0)
      cairo_set_source_rgba(cr, 1, 1, 1, v);
    else
      cairo_set_source_rgba(cr, 0, 0, 0, -v);
    cairo_move_to(cr, x + i + 0.5, y);
    cairo_line_to(cr, x + i + 0.5, y + h);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

double ArtTextWidth(cairo_t* cr, const std::string& text, ArtFace face, double size, double letterSpacing)
{
  cairo_save(cr);
  SelectFace(cr, face, size);
  cairo_text_extents_t ext;
  cairo_text_extents(cr, text.c_str(), &ext);
  cairo_restore(cr);
  const double extra = text.empty() ? 0.0 : letterSpacing * static_cast<double>(text.size() - 1);
  return ext.x_advance + extra;
}

void ArtText(cairo_t* cr, double x, double baseline, const std::string& text, ArtFace face, double size,
             const ArtColour& colour, int align, double letterSpacing)
{
  if (text.empty()) return;
  const double width = ArtTextWidth(cr, text, face, size, letterSpacing);
  if (align == 1) x -= width / 2;
  if (align == 2) x -= width;
  cairo_save(cr);
  SelectFace(cr, face, size);
  ArtSetSource(cr, colour);
  if (letterSpacing == 0.0) {
    cairo_move_to(cr, x, baseline);
    cairo_show_text(cr, text.c_str());
  } else {
    double pen = x;
    for (char c : text) {
      const char s[2] = {c, 0};
      cairo_move_to(cr, pen, baseline);
      cairo_show_text(cr, s);
      cairo_text_extents_t ext;
      cairo_text_extents(cr, s, &ext);
      pen += ext.x_advance + letterSpacing;
    }
  }
  cairo_restore(cr);
}

bool ArtLoadFixedFont(const std::string& face, std::vector<ArtGlyph>* glyphs, std::string* error)
{
  const std::string path = "/usr/share/fonts/X11/misc/" + face + ".pcf.gz";
  FT_Face ft = nullptr;
  if (!Library() || FT_New_Face(Library(), path.c_str(), 0, &ft) != 0) {
    *error = "cannot read " + path + " (package xfonts-base)";
    return false;
  }
  if (ft->num_fixed_sizes > 0) FT_Select_Size(ft, 0);
  const int cellW = ft->num_fixed_sizes > 0 ? ft->available_sizes[0].width : 6;
  const int cellH = ft->num_fixed_sizes > 0 ? ft->available_sizes[0].height : 9;
  const int ascent = static_cast<int>(ft->size->metrics.ascender >> 6);
  glyphs->assign(128, ArtGlyph{});
  for (int code = 0; code < 128; ++code) {
    ArtGlyph& g = (*glyphs)[static_cast<size_t>(code)];
    g.width = cellW;
    g.height = cellH;
    g.rows.assign(static_cast<size_t>(cellH), 0u);
    if (code < 32 || code == 127) continue;
    if (FT_Load_Char(ft, static_cast<FT_ULong>(code), FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) != 0) continue;
    const FT_GlyphSlot slot = ft->glyph;
    const FT_Bitmap& bm = slot->bitmap;
    for (unsigned by = 0; by < bm.rows; ++by) {
      const int y = ascent - slot->bitmap_top + static_cast<int>(by);
      if (y < 0 || y >= cellH) continue;
      const unsigned char* row = bm.buffer + static_cast<long>(by) * bm.pitch;
      for (unsigned bx = 0; bx < bm.width; ++bx) {
        const int x = slot->bitmap_left + static_cast<int>(bx);
        if (x < 0 || x >= cellW) continue;
        if (row[bx / 8] & (0x80 >> (bx % 8))) g.rows[static_cast<size_t>(y)] |= 1u << (cellW - 1 - x);
      }
    }
  }
  FT_Done_Face(ft);
  // The typing caret: a bar at the left edge of the cell.
  ArtGlyph& caret = (*glyphs)[1];
  for (int y = 0; y < cellH; ++y) caret.rows[static_cast<size_t>(y)] = 1u << (cellW - 1);
  // Octave -1 of the note names: "-1" in one cell (a short dash, a narrow one).
  if (cellW == 6 && cellH == 9) {
    static const char* const kMinusOne[9] = {"......", "....#.", "...##.", "....#.", "##..#.",
                                             "....#.", "...###", "......", "......"};
    ArtGlyph& g = (*glyphs)[23];
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < 6; ++x)
        if (kMinusOne[y][x] == '#') g.rows[static_cast<size_t>(y)] |= 1u << (5 - x);
  }
  return true;
}
