#pragma once
// Drawing contexts. CVruContext draws on a borrowed pixel surface (a native
// window's image, VruDeviceContext); CVruOffscreenContext draws on a private
// CVruBmp and replaces bitmap drawing and clearing by its own integer pixel
// loops (alpha blending, per-channel maximum, clearing to transparent).
// Lines, rectangles and arcs come from a small aliased rasteriser: a pixel is
// covered when its centre (integer coordinates) lies inside the shape, with
// half-open left/top edges; colours are straight-alpha source-over.
#include <cstdint>

class CVruBmp;

// Rectangle and point of the framework (window, layer and control coordinates).
struct VruRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
};
struct VruPoint {
  int32_t x = 0;
  int32_t y = 0;
};

inline VruRect* VruSetRect(VruRect* r, int32_t left, int32_t top, int32_t right, int32_t bottom)
{
  r->left = left;
  r->top = top;
  r->right = right;
  r->bottom = bottom;
  return r;
}
inline VruPoint* VruSetPoint(VruPoint* p, int32_t x, int32_t y)
{
  p->x = x;
  p->y = y;
  return p;
}
// The smallest rectangle holding a and b.
inline VruRect* VruUnionRect(VruRect* out, const VruRect& a, const VruRect& b)
{
  return VruSetRect(out, a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
                    a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom);
}

// A pixel surface owned by someone else (for example the image a native window
// presents). Same pixel format as CVruBmp; stride counts pixels.
struct VruDeviceContext {
  uint32_t* pixels = nullptr;
  int width = 0;
  int height = 0;
  int stride = 0;
};

class CVruContext {
 public:
  // Without a device context nothing is created (the offscreen context's base).
  explicit CVruContext(VruDeviceContext* dc = nullptr);
  virtual ~CVruContext();
  CVruContext(const CVruContext&) = delete;
  CVruContext& operator=(const CVruContext&) = delete;

  virtual void MoveTo(int x, int y);
  virtual void MoveTo(float x, float y);
  virtual void LineTo(int x, int y);
  virtual void LineTo(float x, float y);
  virtual void ClearRect(int x, int y, int width, int height);
  virtual void ClearRect(float x, float y, float width, float height);
  virtual void FillRect(int x, int y, int width, int height);
  virtual void FillRect(float x, float y, float width, float height);
  virtual void DrawRect(int x, int y, int width, int height);
  virtual void DrawRect(float x, float y, float width, float height);
  // Angles in radians (see the source for how they map onto the ellipse).
  virtual void DrawCircleArc(float cx, float cy, float radius, float start, float sweep);
  virtual void DrawArc(float cx, float cy, float radius, float start, float end, bool clockwise);
  virtual void DrawBitmap(int x, int y, int width, int height, CVruBmp* bmp, int sx, int sy);
  virtual void DrawBitmapMax(int x, int y, int width, int height, CVruBmp* bmp, int sx, int sy);
  virtual void DoClearRect(float x, float y, float width, float height);
  virtual void DoFillRect(float x, float y, float width, float height);
  virtual void DoDrawBitmap(int x, int y, int width, int height, CVruBmp* bmp, int sx, int sy);

  // The name the product pages use for ClearRect.
  void EraseRect(int x, int y, int width, int height) { ClearRect(x, y, width, height); }

  void SetPenColor(uint32_t argb) { m_uPenColor = argb; }
  void SetPenWidth(float width) { m_fPenWidth = width; }
  void SetFillColor(uint32_t argb) { m_uFillColor = argb; }
  uint32_t GetPenColor() const { return m_uPenColor; }
  float GetPenWidth() const { return m_fPenWidth; }
  uint32_t GetFillColor() const { return m_uFillColor; }
  float GetCurrentX() const { return m_fCurX; }
  float GetCurrentY() const { return m_fCurY; }

  // Text from a font of 128 glyphs stacked vertically; glyph width 0 means the
  // bitmap's width, glyph height 0 its height / 128. Stops at maximum or a zero.
  void DrawCharString(int x, int y, const char* text, int maximum, CVruBmp* bmp, int glyphWidth,
                      int glyphHeight);

  VruDeviceContext* GetDeviceContext() const { return m_pDC; }

 protected:
  // The surface the rasteriser draws on; false when there is none.
  virtual bool GetSurface(uint32_t** pixels, int* width, int* height, int* stride);

  // Rasteriser entry points (surface coordinates, pixel centres at integers).
  void RasterFillRect(float left, float top, float right, float bottom, uint32_t argb);
  void RasterLine(float x0, float y0, float x1, float y1, float width, uint32_t argb);
  void RasterEllipseArc(float left, float top, float width, float height, float startDeg,
                        float sweepDeg);

  VruDeviceContext* m_pDC = nullptr;  // borrowed
  bool m_bHasGraphics = false;        // a surface to draw on was attached
  uint32_t m_uPenColor = 0xFF000000u;
  float m_fPenWidth = 1.0f;
  uint32_t m_uFillColor = 0xFF000000u;
  float m_fCurX = 0.0f;
  float m_fCurY = 0.0f;
};

class CVruOffscreenContext : public CVruContext {
 public:
  CVruOffscreenContext(int width, int height);
  ~CVruOffscreenContext() override;

  using CVruContext::ClearRect;
  using CVruContext::DrawRect;
  using CVruContext::FillRect;
  using CVruContext::LineTo;
  using CVruContext::MoveTo;

  void DrawBitmapMax(int x, int y, int width, int height, CVruBmp* bmp, int sx, int sy) override;
  void DoClearRect(float x, float y, float width, float height) override;
  // The blending copy (Win32CopyBmp).
  void DoDrawBitmap(int x, int y, int width, int height, CVruBmp* bmp, int sx, int sy) override;

  virtual void ScrollRect(const VruRect* source, int dx, int dy);
  virtual void CopyTo(CVruContext* destination, int x, int y, int width, int height, int sx, int sy);
  virtual void DrawInto(CVruContext* destination);

  bool Resize(int width, int height);
  CVruBmp* GetBitmap() const { return m_pBmp; }
  int GetWidth() const;
  int GetHeight() const;
  // True when the bitmap exists and has pixels of the asked size.
  bool IsValid() const;

 protected:
  bool GetSurface(uint32_t** pixels, int* width, int* height, int* stride) override;

 private:
  void Win32CopyBmp(int x, int y, int width, int height, CVruBmp* bmp, int sx, int sy);

  CVruBmp* m_pBmp = nullptr;
  bool m_bCreatedHere = false;
};

// Per-pixel operations of the offscreen context, exposed for tests and benchmarks.
// Source S blended over destination D, integer arithmetic as the offscreen copy does.
uint32_t VruBlendPixel(uint32_t destination, uint32_t source);
// Straight-alpha source-over of one colour, used by the rasteriser.
uint32_t VruSourceOver(uint32_t destination, uint32_t source);
