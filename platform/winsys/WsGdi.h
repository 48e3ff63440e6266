#pragma once
// Drawing of the window system: bitmaps (memory pixels, 24 or 32 bits),
// device contexts that draw into a window's surface or a bitmap through a
// clip region, solid fills, blits, premultiplied alpha blending, gradient
// fills, 3-D edges and text in raster fonts.
//
// Pixels are 32-bit words 0xAARRGGBB (blue in the lowest byte, the order a
// screen takes them). A 24-bit bitmap keeps the same words and counts as
// opaque. Colours given to the drawing calls are WsColorRef (0x00BBGGRR).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/winsys/WsTypes.h"

class WsBitmap {
 public:
  // Black, or transparent black for 32 bits. Width and height at least 0.
  WsBitmap(int width, int height, int bitsPerPixel);
  int Width() const { return width_; }
  int Height() const { return height_; }
  int BitsPerPixel() const { return bits_; }
  // Rows top to bottom, Width() words each.
  uint32_t* Pixels() { return pixels_.data(); }
  const uint32_t* Pixels() const { return pixels_.data(); }
  uint32_t Pixel(int x, int y) const;

 private:
  int width_;
  int height_;
  int bits_;
  std::vector<uint32_t> pixels_;
};

// Reads a device-independent bitmap (a BITMAPINFOHEADER, optionally behind a
// BITMAPFILEHEADER; 24 or 32 bits, uncompressed or with bit fields; rows
// bottom-up or top-down). Null for anything else or anything cut short.
std::unique_ptr<WsBitmap> WsLoadDib(const void* data, size_t size);
// A bitmap resource of the library (type 2) by id, or null.
std::unique_ptr<WsBitmap> WsLoadBitmapResource(uint32_t id);

// ---------------------------------------------------------------------------
// Fonts.

struct WsLogFont {
  int height = 0;   // positive: cell height with internal leading; 0 the face's own
  int weight = 0;   // 700 bold
  bool italic = false;
  bool underline = false;
  bool strikeOut = false;
  uint8_t charSet = 1;  // default
  char faceName[32] = {};
};

inline constexpr int kFwBold = 700;

struct WsTextMetrics {
  int height = 0;
  int ascent = 0;
  int descent = 0;
  int internalLeading = 0;
  int externalLeading = 0;
  int aveCharWidth = 0;
  int maxCharWidth = 0;
  int weight = 0;
};

class WsFontFace;

class WsFont {
 public:
  WsFont(const WsFontFace* face, int scale, const WsLogFont& logFont);
  const WsFontFace* Face() const { return face_; }
  int Scale() const { return scale_; }
  const WsLogFont& LogFont() const { return log_; }
  bool Bold() const { return log_.weight >= 600; }
  WsTextMetrics Metrics() const;
  // Advance of one character.
  int CharWidth(unsigned char c) const;
  int TextWidth(const char* text, size_t length) const;

 private:
  const WsFontFace* face_;
  int scale_;
  WsLogFont log_;
};

// The font the system would make from logFont: the face of that name (case
// ignored) among the registered raster faces, the built-in face otherwise;
// raster faces grow by whole multiples to come nearest the asked height.
// The caller owns it (WsDeleteFont).
WsFont* WsCreateFontIndirect(const WsLogFont& logFont);
void WsDeleteFont(WsFont* font);
// The system's default user-interface font (never deleted).
WsFont* WsDefaultGuiFont();
// Face name of the built-in face.
inline constexpr const char* kWsSystemFaceName = "System";

// Raster fonts in the version 3.0 font file format (the format of .fnt
// files): registered for this process; a face registered twice is counted
// twice and stays until both registrations are removed. Returns the number
// of faces added (0 for data that is not such a font).
int WsAddFontMemory(const void* data, size_t size);
int WsRemoveFontMemory(const void* data, size_t size);
// Every font resource (type 8) of the library.
int WsAddFontResources();
int WsRemoveFontResources();
bool WsFontFaceExists(const char* faceName);

// ---------------------------------------------------------------------------
// Brushes and pens: a solid colour, or the null brush that draws nothing.

struct WsBrush {
  WsColorRef color = 0;
  bool null = false;
};
WsBrush* WsCreateSolidBrush(WsColorRef color);
void WsDeleteBrush(WsBrush* brush);
WsBrush* WsNullBrush();

// System colours.
enum WsSysColor {
  kColorScrollBar = 0,
  kColorBackground = 1,
  kColorWindow = 5,
  kColorWindowFrame = 6,
  kColorWindowText = 8,
  kColorHighlight = 13,
  kColorHighlightText = 14,
  kColorBtnFace = 15,
  kColorBtnShadow = 16,
  kColorGrayText = 17,
  kColorBtnText = 18,
  kColorBtnHighlight = 20,
  kColor3dDkShadow = 21,
  kColor3dLight = 22,
  kColorInfoText = 23,
  kColorInfoBk = 24,
};
WsColorRef WsGetSysColor(int index);
WsBrush* WsGetSysColorBrush(int index);

// ---------------------------------------------------------------------------
// Device contexts.

class WsDC;

// A device context drawing into a bitmap, with no bitmap selected until
// WsSelectBitmap. Deleted with WsDeleteDC.
WsDC* WsCreateCompatibleDC(WsDC* reference);
void WsDeleteDC(WsDC* dc);
// A bitmap of the reference's kind (32 bits) and size; black.
WsBitmap* WsCreateCompatibleBitmap(WsDC* reference, int width, int height);
WsBitmap* WsCreateDibSection(int width, int height, int bitsPerPixel);
void WsDeleteBitmap(WsBitmap* bitmap);

WsBitmap* WsSelectBitmap(WsDC* dc, WsBitmap* bitmap);  // returns the previous one
WsFont* WsSelectFont(WsDC* dc, WsFont* font);          // null selects the default font
WsBitmap* WsGetCurrentBitmap(WsDC* dc);
WsFont* WsGetCurrentFont(WsDC* dc);

inline constexpr int kTransparent = 1;
inline constexpr int kOpaque = 2;
WsColorRef WsSetTextColor(WsDC* dc, WsColorRef color);
WsColorRef WsSetBkColor(WsDC* dc, WsColorRef color);
WsColorRef WsGetTextColor(WsDC* dc);
WsColorRef WsGetBkColor(WsDC* dc);
int WsSetBkMode(WsDC* dc, int mode);

// Text alignment of TextOut and ExtTextOut.
inline constexpr uint32_t kTaLeft = 0;
inline constexpr uint32_t kTaTop = 0;
inline constexpr uint32_t kTaRight = 2;
inline constexpr uint32_t kTaCenter = 6;
inline constexpr uint32_t kTaBottom = 8;
inline constexpr uint32_t kTaBaseline = 24;
uint32_t WsSetTextAlign(WsDC* dc, uint32_t align);

// Clip rectangle and region of drawing, in the DC's coordinates.
WsRect WsGetClipBox(WsDC* dc);
void WsIntersectClipRect(WsDC* dc, const WsRect& r);
void WsExcludeClipRect(WsDC* dc, const WsRect& r);
// The point of the DC's coordinates that lands at (0, 0) of its target is
// -origin; a window DC's origin is the window's place on its surface.
WsPoint WsGetDCOrigin(WsDC* dc);

// Fills (the brush draws nothing when null).
void WsFillRect(WsDC* dc, const WsRect& r, const WsBrush* brush);
void WsFillSolid(WsDC* dc, const WsRect& r, WsColorRef color);
void WsFrameRect(WsDC* dc, const WsRect& r, WsColorRef color);
// A dotted outline drawn by inverting pixels (twice restores them).
void WsDrawFocusRect(WsDC* dc, const WsRect& r);
void WsInvertRect(WsDC* dc, const WsRect& r);
// Lines one pixel wide in a colour, the last point excluded.
void WsMoveTo(WsDC* dc, int x, int y);
void WsLineTo(WsDC* dc, int x, int y, WsColorRef color);
void WsSetPixel(WsDC* dc, int x, int y, WsColorRef color);
WsColorRef WsGetPixel(WsDC* dc, int x, int y);

// Edges.
inline constexpr uint32_t kBdrRaisedOuter = 0x0001;
inline constexpr uint32_t kBdrSunkenOuter = 0x0002;
inline constexpr uint32_t kBdrRaisedInner = 0x0004;
inline constexpr uint32_t kBdrSunkenInner = 0x0008;
inline constexpr uint32_t kEdgeRaised = kBdrRaisedOuter | kBdrRaisedInner;
inline constexpr uint32_t kEdgeSunken = kBdrSunkenOuter | kBdrSunkenInner;
inline constexpr uint32_t kEdgeEtched = kBdrSunkenOuter | kBdrRaisedInner;
inline constexpr uint32_t kEdgeBump = kBdrRaisedOuter | kBdrSunkenInner;
inline constexpr uint32_t kBfLeft = 0x0001;
inline constexpr uint32_t kBfTop = 0x0002;
inline constexpr uint32_t kBfRight = 0x0004;
inline constexpr uint32_t kBfBottom = 0x0008;
inline constexpr uint32_t kBfRect = 0x000F;
inline constexpr uint32_t kBfAdjust = 0x2000;
bool WsDrawEdge(WsDC* dc, WsRect* r, uint32_t edge, uint32_t flags);

// Blits. Source and destination may be the same DC only without overlap.
void WsBitBlt(WsDC* dst, int x, int y, int width, int height, WsDC* src, int sx, int sy);
// Source over destination; source pixels premultiplied when perPixelAlpha,
// then scaled by constantAlpha (0..255). No stretching: the source rectangle
// has the destination's size.
void WsAlphaBlend(WsDC* dst, int x, int y, int width, int height, WsDC* src, int sx, int sy,
                  int constantAlpha, bool perPixelAlpha);

// Gradient fills: vertices with 16-bit channels, rectangles or triangles.
struct WsTriVertex {
  int x = 0;
  int y = 0;
  uint16_t red = 0;
  uint16_t green = 0;
  uint16_t blue = 0;
  uint16_t alpha = 0;
};
inline constexpr uint32_t kGradientFillRectH = 0;
inline constexpr uint32_t kGradientFillRectV = 1;
inline constexpr uint32_t kGradientFillTriangle = 2;
struct WsGradientRect {
  uint32_t upperLeft = 0;
  uint32_t lowerRight = 0;
};
struct WsGradientTriangle {
  uint32_t vertex1 = 0;
  uint32_t vertex2 = 0;
  uint32_t vertex3 = 0;
};
// meshes points at meshCount WsGradientRect or WsGradientTriangle records.
bool WsGradientFill(WsDC* dc, const WsTriVertex* vertices, uint32_t vertexCount, const void* meshes,
                    uint32_t meshCount, uint32_t mode);

// Text. Lengths of -1 mean the text runs to its terminating zero.
bool WsTextOut(WsDC* dc, int x, int y, const char* text, int length);
inline constexpr uint32_t kEtoOpaque = 0x0002;
inline constexpr uint32_t kEtoClipped = 0x0004;
bool WsExtTextOut(WsDC* dc, int x, int y, uint32_t options, const WsRect* rect, const char* text,
                  int length);
bool WsGetTextExtentPoint(WsDC* dc, const char* text, int length, WsSize* size);
bool WsGetTextMetrics(WsDC* dc, WsTextMetrics* metrics);

inline constexpr uint32_t kDtTop = 0x0000;
inline constexpr uint32_t kDtLeft = 0x0000;
inline constexpr uint32_t kDtCenter = 0x0001;
inline constexpr uint32_t kDtRight = 0x0002;
inline constexpr uint32_t kDtVCenter = 0x0004;
inline constexpr uint32_t kDtBottom = 0x0008;
inline constexpr uint32_t kDtWordBreak = 0x0010;
inline constexpr uint32_t kDtSingleLine = 0x0020;
inline constexpr uint32_t kDtExpandTabs = 0x0040;
inline constexpr uint32_t kDtNoClip = 0x0100;
inline constexpr uint32_t kDtCalcRect = 0x0400;
inline constexpr uint32_t kDtNoPrefix = 0x0800;
inline constexpr uint32_t kDtEndEllipsis = 0x8000;
// Returns the height of the text drawn (or measured with kDtCalcRect, which
// also sets rect's right and bottom).
int WsDrawText(WsDC* dc, const char* text, int length, WsRect* rect, uint32_t format);

// ---------------------------------------------------------------------------
// For the window system itself.

struct WsRegion {
  std::vector<WsRect> rects;  // disjoint
  bool IsEmpty() const { return rects.empty(); }
  WsRect Bounds() const;
  void Intersect(const WsRect& r);
  void Subtract(const WsRect& r);
};

// A DC drawing into target (not owned) with the DC's (0, 0) at origin of the
// target and drawing limited to clip (target coordinates).
WsDC* WsCreateTargetDC(WsBitmap* target, WsPoint origin, const WsRegion& clip);
