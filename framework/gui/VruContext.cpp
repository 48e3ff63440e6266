#include "framework/gui/VruContext.h"

#include <cmath>
#include <cstring>
#include <new>

#include "framework/VruSystem.h"
#include "framework/gui/VruBmp.h"

namespace {

constexpr float kRadToDeg = 57.295776f;  // 180 / pi as a float

struct Surface {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
  void Put(int x, int y, uint32_t argb)
  {
    uint32_t* p = pixels + static_cast<size_t>(y) * stride + x;
    *p = VruSourceOver(*p, argb);
  }
  void Span(int y, int x0, int x1, uint32_t argb)  // x0..x1-1, already clipped
  {
    uint32_t* row = pixels + static_cast<size_t>(y) * stride;
    if ((argb >> 24) == 0xFF) {
      for (int x = x0; x < x1; ++x) row[x] = argb;
    } else {
      for (int x = x0; x < x1; ++x) row[x] = VruSourceOver(row[x], argb);
    }
  }
};

// First integer pixel centre at or right of v: pixels i with a <= i < b are covered.
int CeilToInt(double v)
{
  if (v < -1e9) return -1000000000;
  if (v > 1e9) return 1000000000;
  return static_cast<int>(std::ceil(v));
}
int RoundToInt(float v) { return static_cast<int>(std::floor(static_cast<double>(v) + 0.5)); }

// Fills the pixels whose centres lie in a convex polygon (half-open on the left
// and top edges, so that adjacent shapes never share a pixel).
void FillConvex(Surface& s, const double* xs, const double* ys, int n, uint32_t argb)
{
  double ymin = ys[0], ymax = ys[0];
  for (int i = 1; i < n; ++i) {
    if (ys[i] < ymin) ymin = ys[i];
    if (ys[i] > ymax) ymax = ys[i];
  }
  int y0 = CeilToInt(ymin), y1 = CeilToInt(ymax);
  if (y0 < 0) y0 = 0;
  if (y1 > s.height) y1 = s.height;
  for (int y = y0; y < y1; ++y) {
    double left = 0, right = 0;
    bool any = false;
    for (int i = 0; i < n; ++i) {
      const double ax = xs[i], ay = ys[i];
      const double bx = xs[(i + 1) % n], by = ys[(i + 1) % n];
      if (ay == by) continue;
      const double lo = ay < by ? ay : by, hi = ay < by ? by : ay;
      if (y < lo || y >= hi) continue;
      const double x = ax + (y - ay) * (bx - ax) / (by - ay);
      if (!any) {
        left = right = x;
        any = true;
      } else {
        if (x < left) left = x;
        if (x > right) right = x;
      }
    }
    if (!any) continue;
    int x0 = CeilToInt(left), x1 = CeilToInt(right);
    if (x0 < 0) x0 = 0;
    if (x1 > s.width) x1 = s.width;
    if (x0 < x1) s.Span(y, x0, x1, argb);
  }
}

// A one-pixel line through both (rounded) end points, one pixel per step of
// the longer axis.
void ThinLine(Surface& s, float fx0, float fy0, float fx1, float fy1, uint32_t argb)
{
  int x0 = RoundToInt(fx0), y0 = RoundToInt(fy0);
  const int x1 = RoundToInt(fx1), y1 = RoundToInt(fy1);
  const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
  const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
  int err = dx + dy;
  for (;;) {
    if (x0 >= 0 && y0 >= 0 && x0 < s.width && y0 < s.height) s.Put(x0, y0, argb);
    if (x0 == x1 && y0 == y1) break;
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
}

bool ClipCopy(int* x, int* y, int* w, int* h, int* sx, int* sy, int dstW, int dstH, int srcW,
              int srcH)
{
  if (*x < 0) { *sx -= *x; *w += *x; *x = 0; }
  if (*y < 0) { *sy -= *y; *h += *y; *y = 0; }
  if (*sx < 0) { *x -= *sx; *w += *sx; *sx = 0; }
  if (*sy < 0) { *y -= *sy; *h += *sy; *sy = 0; }
  if (*w > dstW - *x) *w = dstW - *x;
  if (*w > srcW - *sx) *w = srcW - *sx;
  if (*h > dstH - *y) *h = dstH - *y;
  if (*h > srcH - *sy) *h = srcH - *sy;
  return *w > 0 && *h > 0;
}

}  // namespace

uint32_t VruBlendPixel(uint32_t d, uint32_t s)
{
  const uint32_t sa = s >> 24;
  if (sa == 0xFF) return s;
  const uint64_t a = sa * 256 + 255;
  const uint64_t na = 65535 - a;
  // Blue and red travel together in two 32-bit lanes of one 64-bit word; no
  // lane can carry into the next, as each result stays below 65535 x 65535.
  const uint64_t dBR = ((d & 0xFFu) | (static_cast<uint64_t>((d >> 16) & 0xFFu) << 32)) * 256 +
                       (255u | (uint64_t{255} << 32));
  const uint64_t sBR = ((s & 0xFFu) | (static_cast<uint64_t>((s >> 16) & 0xFFu) << 32)) * 256 +
                       (255u | (uint64_t{255} << 32));
  const uint64_t br = dBR * na + sBR * a;
  const uint32_t g = static_cast<uint32_t>(((((d >> 8) & 0xFFu) * 256 + 255) * na +
                                            (((s >> 8) & 0xFFu) * 256 + 255) * a) >> 24);
  uint32_t alpha = static_cast<uint32_t>(((d >> 24) * 256 + 255 + a) >> 8);
  if (alpha > 255) alpha = 255;
  return (alpha << 24) | ((static_cast<uint32_t>(br >> 56) & 0xFFu) << 16) | (g << 8) |
         (static_cast<uint32_t>(br >> 24) & 0xFFu);
}

uint32_t VruSourceOver(uint32_t d, uint32_t s)
{
  const uint32_t sa = s >> 24;
  if (sa == 0xFF) return s;
  if (sa == 0) return d;
  const uint32_t da = d >> 24;
  // out alpha and colours in units of 1/255^2, rounded once at the end
  const uint32_t dw = da * (255 - sa);               // weight of the destination x 255
  const uint32_t outA255 = sa * 255 + dw;            // out alpha x 255
  uint32_t out = ((outA255 + 127) / 255) << 24;
  for (int shift = 0; shift < 24; shift += 8) {
    const uint32_t cd = (d >> shift) & 0xFF, cs = (s >> shift) & 0xFF;
    const uint32_t c = (cs * sa * 255 + cd * dw + outA255 / 2) / outA255;
    out |= (c > 255 ? 255 : c) << shift;
  }
  return out;
}

// ---------------------------------------------------------------------------
// CVruContext

CVruContext::CVruContext(VruDeviceContext* dc)
{
  if (!dc) return;
  m_pDC = dc;
  m_bHasGraphics = true;
}

CVruContext::~CVruContext() = default;

bool CVruContext::GetSurface(uint32_t** pixels, int* width, int* height, int* stride)
{
  if (!m_bHasGraphics || !m_pDC || !m_pDC->pixels || m_pDC->width <= 0 || m_pDC->height <= 0)
    return false;
  *pixels = m_pDC->pixels;
  *width = m_pDC->width;
  *height = m_pDC->height;
  *stride = m_pDC->stride > 0 ? m_pDC->stride : m_pDC->width;
  return true;
}

void CVruContext::MoveTo(int x, int y) { MoveTo(static_cast<float>(x), static_cast<float>(y)); }
void CVruContext::MoveTo(float x, float y)
{
  m_fCurX = x;
  m_fCurY = y;
}
void CVruContext::LineTo(int x, int y) { LineTo(static_cast<float>(x), static_cast<float>(y)); }
void CVruContext::LineTo(float x, float y)
{
  RasterLine(m_fCurX, m_fCurY, x, y, m_fPenWidth, m_uPenColor);
  m_fCurX = x;
  m_fCurY = y;
}

void CVruContext::ClearRect(int x, int y, int width, int height)
{
  ClearRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
            static_cast<float>(height));
}
void CVruContext::ClearRect(float x, float y, float width, float height)
{
  DoClearRect(x, y, width, height);
}
void CVruContext::FillRect(int x, int y, int width, int height)
{
  DoFillRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
             static_cast<float>(height));
}
void CVruContext::FillRect(float x, float y, float width, float height)
{
  RasterFillRect(x - 0.5f, y - 0.5f, x - 0.5f + width, y - 0.5f + height, m_uFillColor);
}
void CVruContext::DoFillRect(float x, float y, float width, float height)
{
  RasterFillRect(x - 0.5f, y - 0.5f, x - 0.5f + width, y - 0.5f + height, m_uFillColor);
}
void CVruContext::DoClearRect(float x, float y, float width, float height)
{
  RasterFillRect(x, y, x + width, y + height, 0xFFFFFFFFu);
}

void CVruContext::DrawRect(int x, int y, int width, int height)
{
  DrawRect(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
           static_cast<float>(height));
}
void CVruContext::DrawRect(float x, float y, float width, float height)
{
  // The pen runs along the outline (x, y)..(x + width - 1, y + height - 1); a
  // pixel belongs to the frame when its centre lies within half the pen width
  // of it, so every pixel is painted once even with a translucent pen.
  uint32_t* pixels;
  int sw, sh, stride;
  if (!GetSurface(&pixels, &sw, &sh, &stride)) return;
  Surface s{pixels, sw, sh, stride};
  const double hw = m_fPenWidth > 1.0f ? m_fPenWidth / 2.0 : 0.5;
  const double r = x + static_cast<double>(width) - 1.0, b = y + static_cast<double>(height) - 1.0;
  const double ol = x - hw, ot = y - hw, orr = r + hw, ob = b + hw;
  const double il = x + hw, it = y + hw, ir = r - hw, ib = b - hw;
  int y0 = CeilToInt(ot), y1 = CeilToInt(ob);
  if (y0 < 0) y0 = 0;
  if (y1 > sh) y1 = sh;
  int x0 = CeilToInt(ol), x1 = CeilToInt(orr);
  if (x0 < 0) x0 = 0;
  if (x1 > sw) x1 = sw;
  if (x0 >= x1) return;
  const int ix0 = CeilToInt(il), ix1 = CeilToInt(ir);
  for (int py = y0; py < y1; ++py) {
    if (py < it || py >= ib || ix0 >= ix1) {
      s.Span(py, x0, x1, m_uPenColor);
    } else {
      const int a = ix0 < x0 ? x0 : ix0;
      const int c = ix1 > x1 ? x1 : ix1;
      if (x0 < a) s.Span(py, x0, a, m_uPenColor);
      if (c < x1) s.Span(py, c > x0 ? c : x0, x1, m_uPenColor);
    }
  }
}

void CVruContext::DrawCircleArc(float cx, float cy, float radius, float start, float sweep)
{
  float startDeg = 360.0f - start * kRadToDeg;
  while (startDeg < 0.0f) startDeg += 360.0f;
  while (startDeg >= 360.0f) startDeg -= 360.0f;
  RasterEllipseArc(cx - radius - 0.5f, cy - radius - 0.5f, 2.0f * radius + 1.0f,
                   2.0f * radius + 1.0f, startDeg, sweep * kRadToDeg);
}

void CVruContext::DrawArc(float cx, float cy, float radius, float start, float end, bool clockwise)
{
  float sweep = (end - start) * kRadToDeg;
  if (!clockwise) sweep = -sweep;
  RasterEllipseArc(cx - radius, cy - radius, 2.0f * radius + 1.0f, 2.0f * radius + 1.0f,
                   start * kRadToDeg, sweep);
}

void CVruContext::DrawBitmap(int x, int y, int width, int height, CVruBmp* bmp, int sx, int sy)
{
  DoDrawBitmap(x, y, width, height, bmp, sx, sy);
}

void CVruContext::DrawBitmapMax(int, int, int, int, CVruBmp*, int, int) {}

void CVruContext::DoDrawBitmap(int x, int y, int width, int height, CVruBmp* bmp, int sx, int sy)
{
  // A plain copy: no blending, the alpha byte travels as it is.
  uint32_t* pixels;
  int sw, sh, stride;
  if (!bmp || !GetSurface(&pixels, &sw, &sh, &stride)) return;
  if (!ClipCopy(&x, &y, &width, &height, &sx, &sy, sw, sh, bmp->GetWidth(), bmp->GetHeight()))
    return;
  VruDibSection* dib = bmp->Win32GetHandle(sx, sy, width, height);
  if (!dib) return;
  for (int row = 0; row < height; ++row)
    std::memcpy(pixels + static_cast<size_t>(y + row) * stride + x,
                dib->pixels + static_cast<size_t>(row) * dib->width, static_cast<size_t>(width) * 4);
  bmp->Win32ReleaseHandle();
}

void CVruContext::DrawCharString(int x, int y, const char* text, int maximum, CVruBmp* bmp,
                                 int glyphWidth, int glyphHeight)
{
  if (!text || !bmp) return;
  if (glyphWidth == 0) glyphWidth = bmp->GetWidth();
  if (glyphHeight == 0) glyphHeight = bmp->GetHeight() / 128;
  for (int i = 0; i < maximum && text[i] != '\0'; ++i) {
    const int code = static_cast<signed char>(text[i]);  // 128..255 fall above the font
    DrawBitmap(x + i * glyphWidth, y, glyphWidth, glyphHeight, bmp, 0, code * glyphHeight);
  }
}

void CVruContext::RasterFillRect(float left, float top, float right, float bottom, uint32_t argb)
{
  uint32_t* pixels;
  int sw, sh, stride;
  if (!GetSurface(&pixels, &sw, &sh, &stride)) return;
  Surface s{pixels, sw, sh, stride};
  int x0 = CeilToInt(left), x1 = CeilToInt(right), y0 = CeilToInt(top), y1 = CeilToInt(bottom);
  if (x0 < 0) x0 = 0;
  if (y0 < 0) y0 = 0;
  if (x1 > sw) x1 = sw;
  if (y1 > sh) y1 = sh;
  if (x0 >= x1) return;
  for (int y = y0; y < y1; ++y) s.Span(y, x0, x1, argb);
}

void CVruContext::RasterLine(float x0, float y0, float x1, float y1, float width, uint32_t argb)
{
  uint32_t* pixels;
  int sw, sh, stride;
  if (!GetSurface(&pixels, &sw, &sh, &stride)) return;
  Surface s{pixels, sw, sh, stride};
  if (!(width > 1.0f)) {
    ThinLine(s, x0, y0, x1, y1, argb);
    return;
  }
  // A wide line is the rectangle along the segment, flat at both ends.
  const double dx = static_cast<double>(x1) - x0, dy = static_cast<double>(y1) - y0;
  const double len = std::sqrt(dx * dx + dy * dy);
  if (len <= 0.0) return;
  const double nx = -dy / len * (width / 2.0), ny = dx / len * (width / 2.0);
  const double xs[4] = {x0 + nx, x1 + nx, x1 - nx, x0 - nx};
  const double ys[4] = {y0 + ny, y1 + ny, y1 - ny, y0 - ny};
  FillConvex(s, xs, ys, 4, argb);
}

void CVruContext::RasterEllipseArc(float left, float top, float width, float height, float startDeg,
                                   float sweepDeg)
{
  if (!(width > 0.0f) || !(height > 0.0f) || sweepDeg == 0.0f) return;
  if (sweepDeg > 360.0f) sweepDeg = 360.0f;
  if (sweepDeg < -360.0f) sweepDeg = -360.0f;
  // Angles run clockwise on screen (y grows downwards); the arc is drawn as a
  // polyline with segments of about one pixel.
  const double cx = left + width / 2.0, cy = top + height / 2.0;
  const double rx = width / 2.0, ry = height / 2.0;
  const double startRad = startDeg / static_cast<double>(kRadToDeg);
  const double sweepRad = sweepDeg / static_cast<double>(kRadToDeg);
  int n = static_cast<int>(std::ceil(std::fabs(sweepRad) * (rx > ry ? rx : ry)));
  if (n < 1) n = 1;
  if (n > 4096) n = 4096;
  float px = static_cast<float>(cx + rx * std::cos(startRad));
  float py = static_cast<float>(cy + ry * std::sin(startRad));
  for (int i = 1; i <= n; ++i) {
    const double t = startRad + sweepRad * i / n;
    const float qx = static_cast<float>(cx + rx * std::cos(t));
    const float qy = static_cast<float>(cy + ry * std::sin(t));
    if (RoundToInt(qx) != RoundToInt(px) || RoundToInt(qy) != RoundToInt(py) || i == 1 ||
        m_fPenWidth > 1.0f) {
      RasterLine(px, py, qx, qy, m_fPenWidth, m_uPenColor);
      px = qx;
      py = qy;
    }
  }
}

// ---------------------------------------------------------------------------
// CVruOffscreenContext

CVruOffscreenContext::CVruOffscreenContext(int width, int height) : CVruContext(nullptr)
{
  m_pBmp = new (std::nothrow) CVruBmp;
  if (!m_pBmp || !m_pBmp->Create(width, height)) {
    VruMessageBox("Failed to create offscreen bitmap.", "VRU Error");
    if (!m_pBmp) return;
  }
  m_bHasGraphics = true;
  m_bCreatedHere = true;
}

CVruOffscreenContext::~CVruOffscreenContext()
{
  if (m_bCreatedHere && m_pBmp) {
    m_pBmp->Release();
    delete m_pBmp;
  }
  m_pBmp = nullptr;
}

bool CVruOffscreenContext::GetSurface(uint32_t** pixels, int* width, int* height, int* stride)
{
  if (!m_bHasGraphics || !m_pBmp || !m_pBmp->GetPixels()) return false;
  *pixels = m_pBmp->GetPixels();
  *width = m_pBmp->GetWidth();
  *height = m_pBmp->GetHeight();
  *stride = *width;
  return true;
}

int CVruOffscreenContext::GetWidth() const { return m_pBmp ? m_pBmp->GetWidth() : 0; }
int CVruOffscreenContext::GetHeight() const { return m_pBmp ? m_pBmp->GetHeight() : 0; }
bool CVruOffscreenContext::IsValid() const { return m_pBmp && m_pBmp->GetPixels() != nullptr; }

bool CVruOffscreenContext::Resize(int width, int height)
{
  if (!m_pBmp || !m_pBmp->Recreate(width, height)) {
    VruTrace("CVruOffscreenContext::Resize() - %s", "Failed to resize.");
    return false;
  }
  m_bHasGraphics = true;
  return true;
}

void CVruOffscreenContext::DoClearRect(float fx, float fy, float fw, float fh)
{
  uint32_t* pixels;
  int sw, sh, stride;
  if (!GetSurface(&pixels, &sw, &sh, &stride)) return;
  int x = static_cast<int>(fx), y = static_cast<int>(fy);
  int w = static_cast<int>(fw), h = static_cast<int>(fh);
  if (x < 0) { w += x; x = 0; }
  if (y < 0) { h += y; y = 0; }
  if (w > sw - x) w = sw - x;
  if (h > sh - y) h = sh - y;
  if (w <= 0 || h <= 0) return;
  for (int row = 0; row < h; ++row)
    std::memset(pixels + static_cast<size_t>(y + row) * stride + x, 0, static_cast<size_t>(w) * 4);
}

void CVruOffscreenContext::DoDrawBitmap(int x, int y, int width, int height, CVruBmp* bmp, int sx,
                                        int sy)
{
  Win32CopyBmp(x, y, width, height, bmp, sx, sy);
}

void CVruOffscreenContext::Win32CopyBmp(int x, int y, int width, int height, CVruBmp* bmp, int sx,
                                        int sy)
{
  const uint32_t* src = bmp ? static_cast<const CVruBmp*>(bmp)->GetPixels() : nullptr;
  uint32_t* dst = m_pBmp ? m_pBmp->GetPixels() : nullptr;
  if (!src || !dst) {
    VruMessageBox(!src ? "Source ptr = 0." : "Destination ptr = 0.",
                  "CVruOffscreenContext::Win32CopyBmp Erorr");
    return;
  }
  const int dw = m_pBmp->GetWidth(), srcW = bmp->GetWidth();
  if (!ClipCopy(&x, &y, &width, &height, &sx, &sy, dw, m_pBmp->GetHeight(), srcW, bmp->GetHeight()))
    return;
  for (int row = 0; row < height; ++row) {
    const uint32_t* s = src + static_cast<size_t>(sy + row) * srcW + sx;
    uint32_t* d = dst + static_cast<size_t>(y + row) * dw + x;
    for (int i = 0; i < width; ++i) d[i] = VruBlendPixel(d[i], s[i]);
  }
}

void CVruOffscreenContext::DrawBitmapMax(int x, int y, int width, int height, CVruBmp* bmp, int sx,
                                         int sy)
{
  const uint32_t* src = bmp ? static_cast<const CVruBmp*>(bmp)->GetPixels() : nullptr;
  uint32_t* dst = m_pBmp ? m_pBmp->GetPixels() : nullptr;
  if (!src || !dst) {
    VruMessageBox(!src ? "Source ptr = 0." : "Destination ptr = 0.", "VRU:CVruBmp Erorr");
    return;
  }
  const int dw = m_pBmp->GetWidth(), srcW = bmp->GetWidth();
  if (!ClipCopy(&x, &y, &width, &height, &sx, &sy, dw, m_pBmp->GetHeight(), srcW, bmp->GetHeight()))
    return;
  for (int row = 0; row < height; ++row) {
    const uint32_t* s = src + static_cast<size_t>(sy + row) * srcW + sx;
    uint32_t* d = dst + static_cast<size_t>(y + row) * dw + x;
    for (int i = 0; i < width; ++i) {
      uint32_t out = 0;
      for (int shift = 0; shift < 32; shift += 8) {
        const uint32_t a = (d[i] >> shift) & 0xFF, b = (s[i] >> shift) & 0xFF;
        out |= (a > b ? a : b) << shift;
      }
      d[i] = out;
    }
  }
}

void CVruOffscreenContext::ScrollRect(const VruRect* source, int dx, int dy)
{
  uint32_t* pixels;
  int sw, sh, stride;
  if (!source || !GetSurface(&pixels, &sw, &sh, &stride)) return;
  VruRect s = *source;
  if (s.left < 0) s.left = 0;
  if (s.top < 0) s.top = 0;
  if (s.right > sw) s.right = sw;
  if (s.bottom > sh) s.bottom = sh;
  if (s.left >= s.right || s.top >= s.bottom) return;
  VruRect d{s.left + dx, s.top + dy, s.right + dx, s.bottom + dy};
  if (d.left < 0) d.left = 0;
  if (d.top < 0) d.top = 0;
  if (d.right > sw) d.right = sw;
  if (d.bottom > sh) d.bottom = sh;
  if (d.left >= d.right || d.top >= d.bottom) return;
  const int w = d.right - d.left, h = d.bottom - d.top;
  const int srcX = d.left - dx, srcY = d.top - dy;
  // Rows from the far side first so that overlapping pixels are read before
  // they are overwritten; memmove keeps each row intact in either direction.
  for (int i = 0; i < h; ++i) {
    const int row = dy >= 0 ? h - 1 - i : i;
    std::memmove(pixels + static_cast<size_t>(d.top + row) * stride + d.left,
                 pixels + static_cast<size_t>(srcY + row) * stride + srcX,
                 static_cast<size_t>(w) * 4);
  }
}

void CVruOffscreenContext::CopyTo(CVruContext* destination, int x, int y, int width, int height,
                                  int sx, int sy)
{
  if (destination) destination->DrawBitmap(x, y, width, height, m_pBmp, sx, sy);
}

void CVruOffscreenContext::DrawInto(CVruContext* destination)
{
  CopyTo(destination, 0, 0, GetWidth(), GetHeight(), 0, 0);
}
