#include "platform/winsys/WsGdi.h"

#include <strings.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <cstring>
#include <mutex>
#include <new>

#include "platform/gui/font.h"
#include "platform/resources.h"
#include "platform/winsys/WsFontFace.h"

// ---------------------------------------------------------------------------
// Geometry.

WsRect WsIntersect(const WsRect& a, const WsRect& b)
{
  WsRect r{std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom)};
  if (r.IsEmpty()) return WsRect{};
  return r;
}

WsRect WsUnion(const WsRect& a, const WsRect& b)
{
  if (a.IsEmpty()) return b.IsEmpty() ? WsRect{} : b;
  if (b.IsEmpty()) return a;
  return WsRect{std::min(a.left, b.left), std::min(a.top, b.top), std::max(a.right, b.right), std::max(a.bottom, b.bottom)};
}

WsRect WsRegion::Bounds() const
{
  WsRect b;
  for (const WsRect& r : rects) b = WsUnion(b, r);
  return b;
}

void WsRegion::Intersect(const WsRect& clip)
{
  std::vector<WsRect> out;
  out.reserve(rects.size());
  for (const WsRect& r : rects) {
    WsRect i = WsIntersect(r, clip);
    if (!i.IsEmpty()) out.push_back(i);
  }
  rects.swap(out);
}

void WsRegion::Subtract(const WsRect& cut)
{
  if (cut.IsEmpty()) return;
  std::vector<WsRect> out;
  out.reserve(rects.size() + 4);
  for (const WsRect& r : rects) {
    WsRect i = WsIntersect(r, cut);
    if (i.IsEmpty()) {
      out.push_back(r);
      continue;
    }
    // Up to four pieces: the bands above and below, then left and right of the cut.
    if (i.top > r.top) out.push_back(WsRect{r.left, r.top, r.right, i.top});
    if (i.bottom < r.bottom) out.push_back(WsRect{r.left, i.bottom, r.right, r.bottom});
    if (i.left > r.left) out.push_back(WsRect{r.left, i.top, i.left, i.bottom});
    if (i.right < r.right) out.push_back(WsRect{i.right, i.top, r.right, i.bottom});
  }
  rects.swap(out);
}

// ---------------------------------------------------------------------------
// Bitmaps.

WsBitmap::WsBitmap(int width, int height, int bitsPerPixel)
    : width_(std::max(width, 0)), height_(std::max(height, 0)), bits_(bitsPerPixel == 32 ? 32 : 24)
{
  pixels_.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), bits_ == 32 ? 0u : 0xFF000000u);
}

uint32_t WsBitmap::Pixel(int x, int y) const
{
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  return pixels_[static_cast<size_t>(y) * width_ + x];
}

namespace {

uint32_t Le32(const uint8_t* p) { return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24); }
uint16_t Le16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

int MaskShift(uint32_t mask)
{
  if (!mask) return 0;
  int s = 0;
  while (!(mask & 1)) {
    mask >>= 1;
    ++s;
  }
  return s;
}

}  // namespace

std::unique_ptr<WsBitmap> WsLoadDib(const void* data, size_t size)
{
  const auto* p = static_cast<const uint8_t*>(data);
  if (!p) return nullptr;
  size_t base = 0;
  if (size >= 14 && p[0] == 'B' && p[1] == 'M') base = 14;
  if (size < base + 40) return nullptr;
  const uint8_t* h = p + base;
  const uint32_t headerSize = Le32(h);
  if (headerSize < 40 || headerSize > size - base) return nullptr;
  const int32_t width = static_cast<int32_t>(Le32(h + 4));
  const int32_t rawHeight = static_cast<int32_t>(Le32(h + 8));
  const uint16_t planes = Le16(h + 12);
  const uint16_t bits = Le16(h + 14);
  const uint32_t compression = Le32(h + 16);
  const uint32_t colorsUsed = Le32(h + 32);
  if (planes != 1 || (bits != 24 && bits != 32)) return nullptr;
  if (width <= 0 || width > 16384 || rawHeight == 0 || rawHeight < -16384 || rawHeight > 16384) return nullptr;
  const bool topDown = rawHeight < 0;
  const int height = topDown ? -rawHeight : rawHeight;
  uint32_t masks[3] = {0x00FF0000u, 0x0000FF00u, 0x000000FFu};
  size_t offset = base + headerSize;
  if (compression == 3) {  // bit fields
    if (bits != 32) return nullptr;
    if (headerSize >= 52) {
      masks[0] = Le32(h + 40);
      masks[1] = Le32(h + 44);
      masks[2] = Le32(h + 48);
    } else {
      if (size < offset + 12) return nullptr;
      masks[0] = Le32(p + offset);
      masks[1] = Le32(p + offset + 4);
      masks[2] = Le32(p + offset + 8);
      offset += 12;
    }
  } else if (compression != 0) {
    return nullptr;
  }
  if (colorsUsed > 256) return nullptr;
  offset += static_cast<size_t>(colorsUsed) * 4;
  if (base == 14) {
    const uint32_t fileOffset = Le32(p + 10);
    if (fileOffset >= offset) offset = fileOffset;
  }
  const size_t stride = ((static_cast<size_t>(width) * bits + 31) / 32) * 4;
  if (offset > size || stride * static_cast<size_t>(height) > size - offset) return nullptr;
  auto bmp = std::make_unique<WsBitmap>(width, height, bits);
  const int rs = MaskShift(masks[0]), gs = MaskShift(masks[1]), bs = MaskShift(masks[2]);
  for (int y = 0; y < height; ++y) {
    const uint8_t* row = p + offset + stride * static_cast<size_t>(topDown ? y : height - 1 - y);
    uint32_t* out = bmp->Pixels() + static_cast<size_t>(y) * width;
    for (int x = 0; x < width; ++x) {
      if (bits == 24) {
        const uint8_t* px = row + 3 * x;
        out[x] = 0xFF000000u | (static_cast<uint32_t>(px[2]) << 16) | (px[1] << 8) | px[0];
      } else {
        const uint32_t v = Le32(row + 4 * x);
        if (compression == 3) {
          const uint32_t r = (v & masks[0]) >> rs, g = (v & masks[1]) >> gs, b = (v & masks[2]) >> bs;
          out[x] = (v & 0xFF000000u) | ((r & 0xFF) << 16) | ((g & 0xFF) << 8) | (b & 0xFF);
        } else {
          out[x] = v;
        }
      }
    }
  }
  return bmp;
}

std::unique_ptr<WsBitmap> WsLoadBitmapResource(uint32_t id)
{
  const PlatResource* r = PlatFindResource(PlatResName::Id(kPlatResBitmap), PlatResName::Id(id));
  if (!r) return nullptr;
  return WsLoadDib(r->data, r->size);
}

// ---------------------------------------------------------------------------
// Raster fonts.

namespace {

std::mutex gFaceMutex;
struct Registered {
  std::shared_ptr<WsFontFace> face;
  const void* data;
  size_t size;
  int count;
};
std::vector<Registered>& Faces()
{
  static std::vector<Registered> faces;
  return faces;
}

// The built-in face: the platform's small user-interface font.
std::shared_ptr<WsFontFace> BuiltInFace()
{
  static const std::shared_ptr<WsFontFace> face = [] {
    auto f = std::make_shared<WsFontFace>();
    f->name = kWsSystemFaceName;
    f->height = kPlatFontCellHeight;
    f->ascent = 10;
    f->internalLeading = 2;
    f->weight = 400;
    f->firstChar = 0;
    f->lastChar = 255;
    f->defaultChar = '?';
    f->breakChar = ' ';
    f->avgWidth = kPlatFontCellWidth;
    f->maxWidth = kPlatFontCellWidth;
    f->glyphs.resize(256);
    uint32_t cell[kPlatFontCellWidth * kPlatFontCellHeight];
    for (int c = 0; c < 256; ++c) {
      WsGlyph& g = f->glyphs[static_cast<size_t>(c)];
      g.width = kPlatFontCellWidth;
      g.rows.assign(kPlatFontCellHeight, 0);
      if (c < 32) continue;
      std::fill(std::begin(cell), std::end(cell), 0u);
      const char text[2] = {static_cast<char>(c), 0};
      PlatFontDrawText(cell, kPlatFontCellWidth, kPlatFontCellWidth, kPlatFontCellHeight, 0, 0, text, 1u);
      for (int y = 0; y < kPlatFontCellHeight; ++y)
        for (int x = 0; x < kPlatFontCellWidth; ++x)
          if (cell[y * kPlatFontCellWidth + x]) g.rows[static_cast<size_t>(y)] |= 0x80000000u >> x;
    }
    return f;
  }();
  return face;
}

std::shared_ptr<WsFontFace> FindFace(const char* name)
{
  std::lock_guard<std::mutex> lock(gFaceMutex);
  for (const Registered& r : Faces())
    if (strcasecmp(r.face->name.c_str(), name) == 0) return r.face;
  return nullptr;
}

}  // namespace

std::shared_ptr<WsFontFace> WsParseFnt(const void* data, size_t size)
{
  // The version 3.0 font file layout (raster fonts only).
  const auto* p = static_cast<const uint8_t*>(data);
  constexpr size_t kHeader = 148;
  if (!p || size < kHeader) return nullptr;
  const uint16_t version = Le16(p);
  if (version != 0x0300) return nullptr;
  const uint16_t type = Le16(p + 66);
  if (type & 1) return nullptr;  // vector font
  auto f = std::make_shared<WsFontFace>();
  f->ascent = Le16(p + 74);
  f->internalLeading = Le16(p + 76);
  f->italic = p[80] != 0;
  f->weight = Le16(p + 83);
  f->charSet = p[85];
  const uint16_t pixWidth = Le16(p + 86);
  f->height = Le16(p + 88);
  f->avgWidth = Le16(p + 91);
  f->maxWidth = Le16(p + 93);
  f->firstChar = p[95];
  f->lastChar = p[96];
  f->defaultChar = static_cast<uint8_t>(p[97] + f->firstChar);
  f->breakChar = static_cast<uint8_t>(p[98] + f->firstChar);
  const uint32_t faceOffset = Le32(p + 105);
  (void)pixWidth;
  if (f->height <= 0 || f->height > 64 || f->lastChar < f->firstChar || f->ascent > f->height) return nullptr;
  const int count = f->lastChar - f->firstChar + 1;
  // The character table: width and offset of every character and one more.
  const size_t table = kHeader;
  if (size < table + static_cast<size_t>(count + 1) * 6) return nullptr;
  f->glyphs.resize(256);
  for (int i = 0; i < count; ++i) {
    const uint8_t* e = p + table + static_cast<size_t>(i) * 6;
    const int width = Le16(e);
    const uint32_t offset = Le32(e + 2);
    if (width > 32) return nullptr;
    const size_t columns = (static_cast<size_t>(width) + 7) / 8;
    if (offset > size || columns * static_cast<size_t>(f->height) > size - offset) return nullptr;
    WsGlyph& g = f->glyphs[static_cast<size_t>(f->firstChar + i)];
    g.width = width;
    g.rows.assign(static_cast<size_t>(f->height), 0);
    // Bytes run down one eight-pixel column after the other.
    for (size_t col = 0; col < columns; ++col)
      for (int y = 0; y < f->height; ++y) {
        const uint8_t bits = p[offset + col * f->height + y];
        g.rows[static_cast<size_t>(y)] |= static_cast<uint32_t>(bits) << (24 - 8 * col);
      }
  }
  if (faceOffset && faceOffset < size) {
    const char* name = reinterpret_cast<const char*>(p + faceOffset);
    f->name.assign(name, strnlen(name, std::min<size_t>(size - faceOffset, 31)));
  }
  if (f->name.empty()) return nullptr;
  return f;
}

int WsAddFontMemory(const void* data, size_t size)
{
  {
    std::lock_guard<std::mutex> lock(gFaceMutex);
    for (Registered& r : Faces())
      if (r.data == data && r.size == size) {
        ++r.count;
        return 1;
      }
  }
  std::shared_ptr<WsFontFace> face = WsParseFnt(data, size);
  if (!face) return 0;
  std::lock_guard<std::mutex> lock(gFaceMutex);
  Faces().push_back(Registered{face, data, size, 1});
  return 1;
}

int WsRemoveFontMemory(const void* data, size_t size)
{
  std::lock_guard<std::mutex> lock(gFaceMutex);
  auto& v = Faces();
  for (auto it = v.begin(); it != v.end(); ++it)
    if (it->data == data && it->size == size) {
      if (--it->count == 0) v.erase(it);
      return 1;
    }
  return 0;
}

namespace {
constexpr uint32_t kResFont = 8;
}

int WsAddFontResources()
{
  size_t n = 0;
  const PlatResource* table = PlatResourceTable(&n);
  int added = 0;
  for (size_t i = 0; table && i < n; ++i)
    if (table[i].type.Matches(PlatResName::Id(kResFont))) added += WsAddFontMemory(table[i].data, table[i].size);
  return added;
}

int WsRemoveFontResources()
{
  size_t n = 0;
  const PlatResource* table = PlatResourceTable(&n);
  int removed = 0;
  for (size_t i = 0; table && i < n; ++i)
    if (table[i].type.Matches(PlatResName::Id(kResFont)))
      removed += WsRemoveFontMemory(table[i].data, table[i].size);
  return removed;
}

bool WsFontFaceExists(const char* faceName) { return faceName && FindFace(faceName) != nullptr; }

// ---------------------------------------------------------------------------
// Fonts.

namespace {
// Keeps the faces of the fonts alive (fonts point at them).
std::mutex gFontMutex;
std::vector<std::pair<const WsFont*, std::shared_ptr<WsFontFace>>>& FontFaces()
{
  static std::vector<std::pair<const WsFont*, std::shared_ptr<WsFontFace>>> v;
  return v;
}
}  // namespace

WsFont::WsFont(const WsFontFace* face, int scale, const WsLogFont& logFont)
    : face_(face), scale_(std::max(scale, 1)), log_(logFont)
{
}

WsTextMetrics WsFont::Metrics() const
{
  WsTextMetrics m;
  m.height = face_->height * scale_;
  m.ascent = face_->ascent * scale_;
  m.descent = m.height - m.ascent;
  m.internalLeading = face_->internalLeading * scale_;
  m.aveCharWidth = face_->avgWidth * scale_ + (Bold() ? 1 : 0);
  m.maxCharWidth = face_->maxWidth * scale_ + (Bold() ? 1 : 0);
  m.weight = log_.weight ? log_.weight : face_->weight;
  return m;
}

int WsFont::CharWidth(unsigned char c) const
{
  const WsGlyph* g = face_->Glyph(c);
  return (g ? g->width : 0) * scale_ + (Bold() ? 1 : 0);
}

int WsFont::TextWidth(const char* text, size_t length) const
{
  int w = 0;
  for (size_t i = 0; i < length; ++i) w += CharWidth(static_cast<unsigned char>(text[i]));
  return w;
}

const WsGlyph* WsFontFace::Glyph(unsigned char c) const
{
  if (c >= firstChar && c <= lastChar && c < glyphs.size() && glyphs[c].width > 0) return &glyphs[c];
  if (defaultChar >= firstChar && defaultChar <= lastChar && defaultChar < glyphs.size()) return &glyphs[defaultChar];
  return nullptr;
}

WsFont* WsCreateFontIndirect(const WsLogFont& logFont)
{
  char name[32];
  std::memcpy(name, logFont.faceName, sizeof name);
  name[31] = 0;
  std::shared_ptr<WsFontFace> face = name[0] ? FindFace(name) : nullptr;
  if (!face) face = BuiltInFace();
  int height = logFont.height < 0 ? -logFont.height + face->internalLeading : logFont.height;
  int scale = 1;
  if (height > 0) scale = std::max(1, (height + face->height / 2) / face->height);
  auto* font = new (std::nothrow) WsFont(face.get(), scale, logFont);
  if (!font) return nullptr;
  std::lock_guard<std::mutex> lock(gFontMutex);
  FontFaces().emplace_back(font, face);
  return font;
}

void WsDeleteFont(WsFont* font)
{
  if (!font || font == WsDefaultGuiFont()) return;
  {
    std::lock_guard<std::mutex> lock(gFontMutex);
    auto& v = FontFaces();
    v.erase(std::remove_if(v.begin(), v.end(), [font](const auto& e) { return e.first == font; }), v.end());
  }
  delete font;
}

WsFont* WsDefaultGuiFont()
{
  // An object of the library's own, so unloading the library frees it.
  static const WsLogFont kLogFont;
  static WsFont font(BuiltInFace().get(), 1, kLogFont);
  return &font;
}

// ---------------------------------------------------------------------------
// Brushes and system colours.

WsBrush* WsCreateSolidBrush(WsColorRef color) { return new (std::nothrow) WsBrush{color, false}; }

void WsDeleteBrush(WsBrush* brush)
{
  if (!brush || brush == WsNullBrush()) return;
  for (int i = 0; i <= kColorInfoBk; ++i)
    if (brush == WsGetSysColorBrush(i)) return;
  delete brush;
}

WsBrush* WsNullBrush()
{
  static WsBrush brush{0, true};
  return &brush;
}

WsColorRef WsGetSysColor(int index)
{
  switch (index) {
    case kColorScrollBar: return WsRgb(200, 200, 200);
    case kColorBackground: return WsRgb(58, 110, 165);
    case kColorWindow: return WsRgb(255, 255, 255);
    case kColorWindowFrame: return WsRgb(100, 100, 100);
    case kColorWindowText: return WsRgb(0, 0, 0);
    case kColorHighlight: return WsRgb(51, 153, 255);
    case kColorHighlightText: return WsRgb(255, 255, 255);
    case kColorBtnFace: return WsRgb(240, 240, 240);
    case kColorBtnShadow: return WsRgb(160, 160, 160);
    case kColorGrayText: return WsRgb(109, 109, 109);
    case kColorBtnText: return WsRgb(0, 0, 0);
    case kColorBtnHighlight: return WsRgb(255, 255, 255);
    case kColor3dDkShadow: return WsRgb(105, 105, 105);
    case kColor3dLight: return WsRgb(227, 227, 227);
    case kColorInfoText: return WsRgb(0, 0, 0);
    case kColorInfoBk: return WsRgb(255, 255, 225);
    default: return WsRgb(0, 0, 0);
  }
}

WsBrush* WsGetSysColorBrush(int index)
{
  static WsBrush brushes[kColorInfoBk + 1] = {};
  static std::once_flag once;
  std::call_once(once, [] {
    for (int i = 0; i <= kColorInfoBk; ++i) brushes[i] = WsBrush{WsGetSysColor(i), false};
  });
  if (index < 0 || index > kColorInfoBk) return WsNullBrush();
  return &brushes[index];
}

// ---------------------------------------------------------------------------
// Device contexts.

class WsDC {
 public:
  WsBitmap* target = nullptr;  // where the pixels go (a window surface or the selected bitmap)
  bool memory = false;         // a memory DC: target is the selected bitmap
  WsBitmap* selected = nullptr;
  WsPoint origin;              // DC (0, 0) in target coordinates
  WsRegion baseClip;           // target coordinates
  WsRegion clip;               // baseClip with the caller's clipping applied
  WsFont* font = nullptr;
  WsColorRef textColor = 0;
  WsColorRef bkColor = WsRgb(255, 255, 255);
  int bkMode = kOpaque;
  uint32_t textAlign = 0;
  WsPoint pen;

  WsFont* Font() const { return font ? font : WsDefaultGuiFont(); }
  WsRect ToTarget(const WsRect& r) const { return r.Offset(origin.x, origin.y); }
};

namespace {

uint32_t PixelOf(WsColorRef c)
{
  return 0xFF000000u | (static_cast<uint32_t>(WsRValue(c)) << 16) | (static_cast<uint32_t>(WsGValue(c)) << 8) |
         static_cast<uint32_t>(WsBValue(c));
}

WsColorRef ColorOf(uint32_t px) { return WsRgb((px >> 16) & 0xFF, (px >> 8) & 0xFF, px & 0xFF); }

// Calls f(x0, x1, y) for each clipped horizontal span of the target rectangle r.
template <class F>
void ForSpans(WsDC* dc, const WsRect& r, F&& f)
{
  if (!dc || !dc->target || r.IsEmpty()) return;
  for (const WsRect& c : dc->clip.rects) {
    const WsRect i = WsIntersect(r, c);
    if (i.IsEmpty()) continue;
    for (int y = i.top; y < i.bottom; ++y) f(i.left, i.right, y);
  }
}

// Calls f(out, in) for each pixel of the target rectangle d that the source
// bitmap s covers: out in dst's target, in the source pixel (dx, dy) from it.
template <class F>
void ForSourcePixels(WsDC* dst, const WsRect& d, const WsBitmap* s, int dx, int dy, F&& f)
{
  ForSpans(dst, d, [&](int x0, int x1, int yy) {
    const int syy = yy + dy;
    if (syy < 0 || syy >= s->Height()) return;
    uint32_t* out = dst->target->Pixels() + static_cast<size_t>(yy) * dst->target->Width();
    const uint32_t* in = s->Pixels() + static_cast<size_t>(syy) * s->Width();
    for (int xx = x0; xx < x1; ++xx) {
      const int sxx = xx + dx;
      if (sxx < 0 || sxx >= s->Width()) continue;
      f(out[xx], in[sxx]);
    }
  });
}

void FillTarget(WsDC* dc, const WsRect& r, uint32_t px)
{
  ForSpans(dc, r, [&](int x0, int x1, int y) {
    uint32_t* row = dc->target->Pixels() + static_cast<size_t>(y) * dc->target->Width();
    std::fill(row + x0, row + x1, px);
  });
}

void ResetClip(WsDC* dc)
{
  dc->baseClip.rects.clear();
  if (dc->target) dc->baseClip.rects.push_back(WsRect{0, 0, dc->target->Width(), dc->target->Height()});
  dc->clip = dc->baseClip;
}

}  // namespace

WsDC* WsCreateCompatibleDC(WsDC*)
{
  auto* dc = new (std::nothrow) WsDC();
  if (dc) dc->memory = true;
  return dc;
}

void WsDeleteDC(WsDC* dc) { delete dc; }

WsDC* WsCreateTargetDC(WsBitmap* target, WsPoint origin, const WsRegion& clip)
{
  auto* dc = new (std::nothrow) WsDC();
  if (!dc) return nullptr;
  dc->target = target;
  dc->origin = origin;
  dc->baseClip = clip;
  if (target) dc->baseClip.Intersect(WsRect{0, 0, target->Width(), target->Height()});
  dc->clip = dc->baseClip;
  return dc;
}

WsBitmap* WsCreateCompatibleBitmap(WsDC*, int width, int height)
{
  auto* b = new (std::nothrow) WsBitmap(width, height, 32);
  if (b) std::fill(b->Pixels(), b->Pixels() + static_cast<size_t>(b->Width()) * b->Height(), 0xFF000000u);
  return b;
}

WsBitmap* WsCreateDibSection(int width, int height, int bitsPerPixel)
{
  return new (std::nothrow) WsBitmap(width, height, bitsPerPixel);
}

void WsDeleteBitmap(WsBitmap* bitmap) { delete bitmap; }

WsBitmap* WsSelectBitmap(WsDC* dc, WsBitmap* bitmap)
{
  if (!dc || !dc->memory) return nullptr;
  WsBitmap* old = dc->selected;
  dc->selected = bitmap;
  dc->target = bitmap;
  dc->origin = WsPoint{};
  ResetClip(dc);
  return old;
}

WsFont* WsSelectFont(WsDC* dc, WsFont* font)
{
  if (!dc) return nullptr;
  WsFont* old = dc->Font();
  dc->font = font;
  return old;
}

WsBitmap* WsGetCurrentBitmap(WsDC* dc) { return dc ? dc->target : nullptr; }
WsFont* WsGetCurrentFont(WsDC* dc) { return dc ? dc->Font() : nullptr; }

WsColorRef WsSetTextColor(WsDC* dc, WsColorRef color)
{
  if (!dc) return 0;
  return std::exchange(dc->textColor, color & 0xFFFFFF);
}
WsColorRef WsSetBkColor(WsDC* dc, WsColorRef color)
{
  if (!dc) return 0;
  return std::exchange(dc->bkColor, color & 0xFFFFFF);
}
WsColorRef WsGetTextColor(WsDC* dc) { return dc ? dc->textColor : 0; }
WsColorRef WsGetBkColor(WsDC* dc) { return dc ? dc->bkColor : 0; }
int WsSetBkMode(WsDC* dc, int mode)
{
  if (!dc) return 0;
  return std::exchange(dc->bkMode, mode == kTransparent ? kTransparent : kOpaque);
}
uint32_t WsSetTextAlign(WsDC* dc, uint32_t align)
{
  if (!dc) return 0;
  return std::exchange(dc->textAlign, align);
}

WsRect WsGetClipBox(WsDC* dc)
{
  if (!dc) return WsRect{};
  return dc->clip.Bounds().Offset(-dc->origin.x, -dc->origin.y);
}

void WsIntersectClipRect(WsDC* dc, const WsRect& r)
{
  if (dc) dc->clip.Intersect(dc->ToTarget(r));
}

void WsExcludeClipRect(WsDC* dc, const WsRect& r)
{
  if (dc) dc->clip.Subtract(dc->ToTarget(r));
}

WsPoint WsGetDCOrigin(WsDC* dc) { return dc ? dc->origin : WsPoint{}; }

void WsFillRect(WsDC* dc, const WsRect& r, const WsBrush* brush)
{
  if (!dc || !brush || brush->null) return;
  FillTarget(dc, dc->ToTarget(r), PixelOf(brush->color));
}

void WsFillSolid(WsDC* dc, const WsRect& r, WsColorRef color)
{
  if (dc) FillTarget(dc, dc->ToTarget(r), PixelOf(color));
}

void WsFrameRect(WsDC* dc, const WsRect& r, WsColorRef color)
{
  if (!dc || r.IsEmpty()) return;
  WsFillSolid(dc, WsRect{r.left, r.top, r.right, r.top + 1}, color);
  WsFillSolid(dc, WsRect{r.left, r.bottom - 1, r.right, r.bottom}, color);
  WsFillSolid(dc, WsRect{r.left, r.top, r.left + 1, r.bottom}, color);
  WsFillSolid(dc, WsRect{r.right - 1, r.top, r.right, r.bottom}, color);
}

void WsInvertRect(WsDC* dc, const WsRect& r)
{
  ForSpans(dc, dc ? dc->ToTarget(r) : r, [&](int x0, int x1, int y) {
    uint32_t* row = dc->target->Pixels() + static_cast<size_t>(y) * dc->target->Width();
    for (int x = x0; x < x1; ++x) row[x] ^= 0x00FFFFFFu;
  });
}

void WsDrawFocusRect(WsDC* dc, const WsRect& r)
{
  if (!dc || r.IsEmpty()) return;
  auto dot = [&](int x, int y) {
    const WsRect p = dc->ToTarget(WsRect{x, y, x + 1, y + 1});
    ForSpans(dc, p, [&](int x0, int, int yy) {
      dc->target->Pixels()[static_cast<size_t>(yy) * dc->target->Width() + x0] ^= 0x00FFFFFFu;
    });
  };
  for (int x = r.left; x < r.right; x += 2) {
    dot(x, r.top);
    if (r.bottom - 1 > r.top) dot(x, r.bottom - 1);
  }
  for (int y = r.top + 2; y < r.bottom - 1; y += 2) {
    dot(r.left, y);
    if (r.right - 1 > r.left) dot(r.right - 1, y);
  }
}

void WsMoveTo(WsDC* dc, int x, int y)
{
  if (dc) dc->pen = WsPoint{x, y};
}

void WsLineTo(WsDC* dc, int x, int y, WsColorRef color)
{
  if (!dc) return;
  // Bresenham from the pen to (x, y), the end point left out.
  int x0 = dc->pen.x, y0 = dc->pen.y;
  const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
  const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
  int err = dx + dy;
  while (x0 != x || y0 != y) {
    WsSetPixel(dc, x0, y0, color);
    const int e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x0 += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y0 += sy;
    }
  }
  dc->pen = WsPoint{x, y};
}

void WsSetPixel(WsDC* dc, int x, int y, WsColorRef color)
{
  if (dc) FillTarget(dc, dc->ToTarget(WsRect{x, y, x + 1, y + 1}), PixelOf(color));
}

WsColorRef WsGetPixel(WsDC* dc, int x, int y)
{
  if (!dc || !dc->target) return 0xFFFFFFFFu;
  return ColorOf(dc->target->Pixel(x + dc->origin.x, y + dc->origin.y));
}

bool WsDrawEdge(WsDC* dc, WsRect* rect, uint32_t edge, uint32_t flags)
{
  if (!dc || !rect) return false;
  WsRect r = *rect;
  auto ring = [&](WsColorRef topLeft, WsColorRef bottomRight) {
    if (r.IsEmpty()) return;
    if (flags & kBfTop) WsFillSolid(dc, WsRect{r.left, r.top, r.right, r.top + 1}, topLeft);
    if (flags & kBfLeft) WsFillSolid(dc, WsRect{r.left, r.top, r.left + 1, r.bottom}, topLeft);
    if (flags & kBfBottom) WsFillSolid(dc, WsRect{r.left, r.bottom - 1, r.right, r.bottom}, bottomRight);
    if (flags & kBfRight) WsFillSolid(dc, WsRect{r.right - 1, r.top, r.right, r.bottom}, bottomRight);
    if (flags & kBfLeft) ++r.left;
    if (flags & kBfTop) ++r.top;
    if (flags & kBfRight) --r.right;
    if (flags & kBfBottom) --r.bottom;
  };
  const uint32_t outer = edge & 3, inner = edge & 12;
  if (outer == kBdrRaisedOuter) ring(WsGetSysColor(kColor3dLight), WsGetSysColor(kColor3dDkShadow));
  else if (outer == kBdrSunkenOuter) ring(WsGetSysColor(kColorBtnShadow), WsGetSysColor(kColorBtnHighlight));
  if (inner == kBdrRaisedInner) ring(WsGetSysColor(kColorBtnHighlight), WsGetSysColor(kColorBtnShadow));
  else if (inner == kBdrSunkenInner) ring(WsGetSysColor(kColor3dDkShadow), WsGetSysColor(kColor3dLight));
  if (flags & kBfAdjust) *rect = r;
  return true;
}

void WsBitBlt(WsDC* dst, int x, int y, int width, int height, WsDC* src, int sx, int sy)
{
  if (!dst || !src || !src->target || !dst->target || width <= 0 || height <= 0) return;
  const WsBitmap* s = src->target;
  const int tsx = sx + src->origin.x, tsy = sy + src->origin.y;
  const WsRect d = dst->ToTarget(WsRect{x, y, x + width, y + height});
  const int dx = tsx - d.left, dy = tsy - d.top;  // target-to-source offset
  const bool opaque = s->BitsPerPixel() != 32;
  ForSourcePixels(dst, d, s, dx, dy, [&](uint32_t& out, uint32_t in) { out = opaque ? (in | 0xFF000000u) : in; });
}

void WsAlphaBlend(WsDC* dst, int x, int y, int width, int height, WsDC* src, int sx, int sy, int constantAlpha,
                  bool perPixelAlpha)
{
  if (!dst || !src || !src->target || !dst->target || width <= 0 || height <= 0) return;
  const WsBitmap* s = src->target;
  const uint32_t ca = static_cast<uint32_t>(std::clamp(constantAlpha, 0, 255));
  const WsRect d = dst->ToTarget(WsRect{x, y, x + width, y + height});
  const int dx = sx + src->origin.x - d.left, dy = sy + src->origin.y - d.top;
  ForSourcePixels(dst, d, s, dx, dy, [&](uint32_t& out, uint32_t sp) {
    uint32_t sa = perPixelAlpha ? (sp >> 24) : 255u;
    uint32_t sc[3] = {(sp >> 16) & 0xFF, (sp >> 8) & 0xFF, sp & 0xFF};
    if (!perPixelAlpha) {
      // Without source alpha the constant alpha premultiplies the colour.
      for (uint32_t& c : sc) c = c * ca / 255;
      sa = ca;
    } else if (ca != 255) {
      for (uint32_t& c : sc) c = c * ca / 255;
      sa = sa * ca / 255;
    }
    const uint32_t dp = out;
    const uint32_t dc[3] = {(dp >> 16) & 0xFF, (dp >> 8) & 0xFF, dp & 0xFF};
    uint32_t r[3];
    for (int k = 0; k < 3; ++k) r[k] = std::min<uint32_t>(255, sc[k] + (dc[k] * (255 - sa) + 127) / 255);
    const uint32_t da = dp >> 24;
    const uint32_t ra = std::min<uint32_t>(255, sa + (da * (255 - sa) + 127) / 255);
    out = (ra << 24) | (r[0] << 16) | (r[1] << 8) | r[2];
  });
}

bool WsGradientFill(WsDC* dc, const WsTriVertex* v, uint32_t vertexCount, const void* meshes, uint32_t meshCount,
                    uint32_t mode)
{
  if (!dc || !v || !meshes) return false;
  auto px = [](double r, double g, double b) {
    auto c = [](double x) { return static_cast<uint32_t>(std::clamp(x / 256.0, 0.0, 255.0)); };
    return 0xFF000000u | (c(r) << 16) | (c(g) << 8) | c(b);
  };
  if (mode == kGradientFillRectH || mode == kGradientFillRectV) {
    const auto* rects = static_cast<const WsGradientRect*>(meshes);
    for (uint32_t m = 0; m < meshCount; ++m) {
      if (rects[m].upperLeft >= vertexCount || rects[m].lowerRight >= vertexCount) return false;
      const WsTriVertex& a = v[rects[m].upperLeft];
      const WsTriVertex& b = v[rects[m].lowerRight];
      const WsRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
      const WsRect t = dc->ToTarget(r);
      const bool horz = mode == kGradientFillRectH;
      const int span = std::max(1, horz ? r.Width() - 1 : r.Height() - 1);
      ForSpans(dc, t, [&](int x0, int x1, int yy) {
        uint32_t* row = dc->target->Pixels() + static_cast<size_t>(yy) * dc->target->Width();
        for (int xx = x0; xx < x1; ++xx) {
          const int pos = horz ? xx - t.left : yy - t.top;
          double f = static_cast<double>(pos) / span;
          if (horz ? a.x > b.x : a.y > b.y) f = 1.0 - f;
          row[xx] = px(a.red + (b.red - a.red) * f, a.green + (b.green - a.green) * f, a.blue + (b.blue - a.blue) * f);
        }
      });
    }
    return true;
  }
  if (mode == kGradientFillTriangle) {
    const auto* tris = static_cast<const WsGradientTriangle*>(meshes);
    for (uint32_t m = 0; m < meshCount; ++m) {
      if (tris[m].vertex1 >= vertexCount || tris[m].vertex2 >= vertexCount || tris[m].vertex3 >= vertexCount)
        return false;
      const WsTriVertex& a = v[tris[m].vertex1];
      const WsTriVertex& b = v[tris[m].vertex2];
      const WsTriVertex& c = v[tris[m].vertex3];
      const double det = static_cast<double>(b.y - c.y) * (a.x - c.x) + static_cast<double>(c.x - b.x) * (a.y - c.y);
      if (det == 0) continue;
      const WsRect box{std::min({a.x, b.x, c.x}), std::min({a.y, b.y, c.y}), std::max({a.x, b.x, c.x}) + 1,
                       std::max({a.y, b.y, c.y}) + 1};
      const WsRect t = dc->ToTarget(box);
      ForSpans(dc, t, [&](int x0, int x1, int yy) {
        uint32_t* row = dc->target->Pixels() + static_cast<size_t>(yy) * dc->target->Width();
        const int py = yy - dc->origin.y;
        for (int xx = x0; xx < x1; ++xx) {
          const int pxx = xx - dc->origin.x;
          const double l1 = ((b.y - c.y) * static_cast<double>(pxx - c.x) + (c.x - b.x) * static_cast<double>(py - c.y)) / det;
          const double l2 = ((c.y - a.y) * static_cast<double>(pxx - c.x) + (a.x - c.x) * static_cast<double>(py - c.y)) / det;
          const double l3 = 1.0 - l1 - l2;
          constexpr double kEps = -1e-9;
          if (l1 < kEps || l2 < kEps || l3 < kEps) continue;
          row[xx] = px(l1 * a.red + l2 * b.red + l3 * c.red, l1 * a.green + l2 * b.green + l3 * c.green,
                       l1 * a.blue + l2 * b.blue + l3 * c.blue);
        }
      });
    }
    return true;
  }
  return false;
}

// ---------------------------------------------------------------------------
// Text.

namespace {

size_t Length(const char* text, int length)
{
  if (!text) return 0;
  return length < 0 ? std::strlen(text) : static_cast<size_t>(length);
}

// Draws the glyphs with the cell's top-left at (x, y) in DC coordinates,
// clipped to clip (target coordinates) as well as to the DC.
void DrawGlyphs(WsDC* dc, int x, int y, const char* text, size_t length, const WsRect* clip, int underlineIndex = -1)
{
  const WsFont* font = dc->Font();
  const WsFontFace* face = font->Face();
  const int s = font->Scale();
  const int h = face->height * s;
  const uint32_t fg = PixelOf(dc->textColor);
  const bool bold = font->Bold();
  const WsLogFont& lf = font->LogFont();
  for (size_t i = 0; i < length; ++i) {
    const unsigned char c = static_cast<unsigned char>(text[i]);
    const WsGlyph* g = face->Glyph(c);
    const int adv = font->CharWidth(c);
    if (dc->bkMode == kOpaque) {
      WsRect cell = dc->ToTarget(WsRect{x, y, x + adv, y + h});
      if (clip) cell = WsIntersect(cell, *clip);
      FillTarget(dc, cell, PixelOf(dc->bkColor));
    }
    auto plot = [&](int px, int py) {
      WsRect p = dc->ToTarget(WsRect{px, py, px + s, py + s});
      if (clip) p = WsIntersect(p, *clip);
      FillTarget(dc, p, fg);
    };
    if (g) {
      for (int row = 0; row < face->height; ++row) {
        const uint32_t bits = g->rows[static_cast<size_t>(row)];
        if (!bits) continue;
        const int slant = lf.italic ? (face->height - 1 - row) * s / 3 : 0;
        for (int col = 0; col < g->width; ++col) {
          if (!(bits & (0x80000000u >> col))) continue;
          plot(x + col * s + slant, y + row * s);
          if (bold) plot(x + col * s + slant + 1, y + row * s);
        }
      }
    }
    if (lf.underline || static_cast<int>(i) == underlineIndex) {
      const int uy = y + std::min(h - 1, face->ascent * s + (s > 1 ? s - 1 : 0) + (face->height > face->ascent ? 1 : 0));
      WsRect line = dc->ToTarget(WsRect{x, std::min(uy, y + h - 1), x + adv, std::min(uy, y + h - 1) + s});
      if (clip) line = WsIntersect(line, *clip);
      FillTarget(dc, line, fg);
    }
    if (lf.strikeOut) {
      const int sy = y + face->ascent * s * 2 / 3;
      WsRect line = dc->ToTarget(WsRect{x, sy, x + adv, sy + s});
      if (clip) line = WsIntersect(line, *clip);
      FillTarget(dc, line, fg);
    }
    x += adv;
  }
}

// The text's top-left point for TextOut's alignment at (x, y).
WsPoint Aligned(WsDC* dc, int x, int y, int width)
{
  const WsTextMetrics m = dc->Font()->Metrics();
  const uint32_t horz = dc->textAlign & 6, vert = dc->textAlign & 24;
  if (horz == kTaRight) x -= width;
  else if (horz == kTaCenter) x -= width / 2;
  if (vert == kTaBottom) y -= m.height;
  else if (vert == kTaBaseline) y -= m.ascent;
  return WsPoint{x, y};
}

}  // namespace

bool WsTextOut(WsDC* dc, int x, int y, const char* text, int length)
{
  if (!dc) return false;
  const size_t n = Length(text, length);
  const WsPoint p = Aligned(dc, x, y, dc->Font()->TextWidth(text, n));
  DrawGlyphs(dc, p.x, p.y, text, n, nullptr);
  return true;
}

bool WsExtTextOut(WsDC* dc, int x, int y, uint32_t options, const WsRect* rect, const char* text, int length)
{
  if (!dc) return false;
  if ((options & kEtoOpaque) && rect) WsFillSolid(dc, *rect, dc->bkColor);
  const size_t n = Length(text, length);
  if (!n) return true;
  const WsPoint p = Aligned(dc, x, y, dc->Font()->TextWidth(text, n));
  const int mode = dc->bkMode;
  if (options & kEtoOpaque) dc->bkMode = kTransparent;  // the rectangle is filled already
  WsRect clip;
  const bool clipped = (options & kEtoClipped) && rect;
  if (clipped) clip = dc->ToTarget(*rect);
  DrawGlyphs(dc, p.x, p.y, text, n, clipped ? &clip : nullptr);
  dc->bkMode = mode;
  return true;
}

bool WsGetTextExtentPoint(WsDC* dc, const char* text, int length, WsSize* size)
{
  if (!dc || !size) return false;
  const WsFont* f = dc->Font();
  size->cx = f->TextWidth(text, Length(text, length));
  size->cy = f->Metrics().height;
  return true;
}

bool WsGetTextMetrics(WsDC* dc, WsTextMetrics* metrics)
{
  if (!dc || !metrics) return false;
  *metrics = dc->Font()->Metrics();
  return true;
}

int WsDrawText(WsDC* dc, const char* text, int length, WsRect* rect, uint32_t format)
{
  if (!dc || !rect) return 0;
  const WsFont* font = dc->Font();
  const int lineHeight = font->Metrics().height;
  std::string src(text ? text : "", Length(text, length));
  // Lines: prefix marks taken out, tabs expanded, broken at line feeds and,
  // with word breaks, at blanks before the right edge.
  struct Line {
    std::string text;
    int underline = -1;
  };
  std::vector<Line> lines(1);
  for (size_t i = 0; i < src.size(); ++i) {
    char c = src[i];
    if (!(format & kDtNoPrefix) && c == '&') {
      if (i + 1 < src.size() && src[i + 1] == '&') {
        lines.back().text.push_back('&');
        ++i;
      } else if (i + 1 < src.size()) {
        lines.back().underline = static_cast<int>(lines.back().text.size());
      }
      continue;
    }
    if (c == '\t' && (format & kDtExpandTabs)) {
      const size_t n = 8 - lines.back().text.size() % 8;
      lines.back().text.append(n, ' ');
      continue;
    }
    if (!(format & kDtSingleLine) && (c == '\n' || c == '\r')) {
      if (c == '\r' && i + 1 < src.size() && src[i + 1] == '\n') ++i;
      lines.emplace_back();
      continue;
    }
    lines.back().text.push_back(c);
  }
  if (format & kDtSingleLine) {
    for (char& ch : lines[0].text)
      if (ch == '\n' || ch == '\r') ch = ' ';
  } else if (format & kDtWordBreak) {
    const int width = rect->Width();
    std::vector<Line> wrapped;
    for (Line& l : lines) {
      std::string rest = l.text;
      int underline = l.underline;
      for (;;) {
        if (font->TextWidth(rest.data(), rest.size()) <= width || rest.empty()) {
          wrapped.push_back(Line{rest, underline});
          break;
        }
        // The longest head that fits, ending before a blank.
        size_t cut = std::string::npos;
        for (size_t k = 1; k <= rest.size(); ++k) {
          if (font->TextWidth(rest.data(), k) > width) break;
          if (k < rest.size() && rest[k] == ' ') cut = k;
        }
        if (cut == std::string::npos) {
          // No blank before the edge: the word is cut at its next blank.
          cut = rest.find(' ');
          if (cut == std::string::npos) {
            wrapped.push_back(Line{rest, underline});
            break;
          }
        }
        wrapped.push_back(Line{rest.substr(0, cut), underline < static_cast<int>(cut) ? underline : -1});
        size_t next = cut;
        while (next < rest.size() && rest[next] == ' ') ++next;
        underline = underline >= static_cast<int>(next) ? underline - static_cast<int>(next) : -1;
        rest.erase(0, next);
      }
    }
    lines.swap(wrapped);
  }
  if ((format & kDtEndEllipsis) && (format & kDtSingleLine)) {
    std::string& t = lines[0].text;
    const int width = rect->Width();
    if (font->TextWidth(t.data(), t.size()) > width) {
      const int dots = font->TextWidth("...", 3);
      while (!t.empty() && font->TextWidth(t.data(), t.size()) + dots > width) t.pop_back();
      t += "...";
    }
  }
  int maxWidth = 0;
  for (const Line& l : lines) maxWidth = std::max(maxWidth, font->TextWidth(l.text.data(), l.text.size()));
  const int total = lineHeight * static_cast<int>(lines.size());
  if (format & kDtCalcRect) {
    if (format & kDtSingleLine) rect->right = rect->left + maxWidth;
    else rect->right = rect->left + std::max(maxWidth, (format & kDtWordBreak) ? 0 : maxWidth);
    rect->bottom = rect->top + total;
    return total;
  }
  int y = rect->top;
  if (format & kDtSingleLine) {
    if (format & kDtVCenter) y = rect->top + (rect->Height() - lineHeight) / 2;
    else if (format & kDtBottom) y = rect->bottom - lineHeight;
  }
  WsRect clip = dc->ToTarget(*rect);
  const bool noClip = format & kDtNoClip;
  for (const Line& l : lines) {
    const int w = font->TextWidth(l.text.data(), l.text.size());
    int x = rect->left;
    if (format & kDtCenter) x = rect->left + (rect->Width() - w) / 2;
    else if (format & kDtRight) x = rect->right - w;
    DrawGlyphs(dc, x, y, l.text.data(), l.text.size(), noClip ? nullptr : &clip, l.underline);
    y += lineHeight;
  }
  return total;
}
