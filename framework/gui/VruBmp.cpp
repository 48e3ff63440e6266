#include "framework/gui/VruBmp.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "framework/VruSystem.h"
#include "framework/gui/VruPng.h"

namespace {

constexpr const char* kErrorCaption = "VRU Error";
// Larger images than this are refused outright: no skin of the suite comes close,
// and it keeps width x height x 4 far from overflowing.
constexpr int kMaxSide = 16384;

uint32_t ReadLe32(const unsigned char* p)
{
  return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
         (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}
uint16_t ReadLe16(const unsigned char* p)
{
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t* AllocPixels(int width, int height)
{
  const size_t count = static_cast<size_t>(width) * static_cast<size_t>(height);
  return static_cast<uint32_t*>(std::calloc(count ? count : 1, 4));
}

// A failure inside a loader: the text travels to the single catch site.
struct BmpError {
  const char* text;
};

}  // namespace

CVruBmp::CVruBmp() = default;

CVruBmp::~CVruBmp()
{
  Win32ReleaseHandle();
  std::free(m_pPixels);
  m_pPixels = nullptr;
}

bool CVruBmp::Adopt(uint32_t* pixels, int width, int height)
{
  m_pPixels = pixels;
  m_iWidth = width;
  m_iHeight = height;
  return true;
}

bool CVruBmp::Create(int width, int height)
{
  Release();
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    VruMessageBox("Failed to create Bitmap object.", kErrorCaption);
    return false;
  }
  uint32_t* pixels = AllocPixels(width, height);
  if (!pixels) {
    VruMessageBox("Failed to allcate memory.", kErrorCaption);
    return false;
  }
  return Adopt(pixels, width, height);
}

bool CVruBmp::LoadBitmapResource(PlatResName name)
{
  Release();
  VruResource res = VruLoadResource(PlatResName::Id(kPlatResBitmap), name);
  const void* data = VruLockResource(res);
  if (!data) {
    if (name.text)
      VruTrace("Bitmap Name = %s", name.text);
    else
      VruTrace("Bitmap Name = #%u", static_cast<unsigned>(name.id));
    VruTrace("CVruBmp::LoadBitmapResource() - %s", "Failed to load bitmap resource.");
    return false;
  }
  return LoadDib(data, VruSizeofResource(res));
}

bool CVruBmp::LoadBitmapResource(uint16_t id)
{
  Release();
  return LoadBitmapResource(PlatResName::Id(id));
}

bool CVruBmp::LoadDib(const void* data, size_t size)
{
  Release();
  uint32_t* pixels = nullptr;
  try {
    const unsigned char* p = static_cast<const unsigned char*>(data);
    // The info header is checked against the data before anything is read
    // behind it: a truncated or inconsistent resource loads as a failure.
    if (!p || size < 40) throw BmpError{"Invalid bitmap header."};
    const uint32_t headerSize = ReadLe32(p);
    const int32_t width = static_cast<int32_t>(ReadLe32(p + 4));
    const int32_t height = static_cast<int32_t>(ReadLe32(p + 8));
    const uint16_t bitCount = ReadLe16(p + 14);
    const uint32_t colorsUsed = ReadLe32(p + 32);
    if (headerSize < 40 || headerSize > size) throw BmpError{"Invalid bitmap header."};
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
      throw BmpError{"Invalid bitmap size."};

    pixels = AllocPixels(width, height);
    if (!pixels) throw BmpError{"Failed to allocate memory for bitmap."};

    const size_t rowBytes = ((static_cast<size_t>(width) * bitCount + 31) / 32) * 4;
    const size_t offset = headerSize;
    auto checkRows = [&](size_t start) {
      if (start > size || rowBytes * static_cast<size_t>(height) > size - start)
        throw BmpError{"Bitmap data is shorter than its header says."};
    };

    if (bitCount == 8) {
      const uint32_t paletteCount = colorsUsed ? colorsUsed : 256;
      if (paletteCount > 256) throw BmpError{"Invalid bitmap palette."};
      const size_t paletteBytes = static_cast<size_t>(paletteCount) * 4;
      if (paletteBytes > size - offset) throw BmpError{"Invalid bitmap palette."};
      const unsigned char* palette = p + offset;
      checkRows(offset + paletteBytes);
      const unsigned char* bits = palette + paletteBytes;
      for (int32_t y = 0; y < height; ++y) {
        const unsigned char* row = bits + rowBytes * static_cast<size_t>(height - 1 - y);
        uint32_t* out = pixels + static_cast<size_t>(y) * width;
        for (int32_t x = 0; x < width; ++x) {
          uint32_t index = row[x];
          if (index >= paletteCount) index = paletteCount - 1;  // stay inside the palette
          const unsigned char* q = palette + index * 4;
          out[x] = 0xFF000000u | (static_cast<uint32_t>(q[2]) << 16) |
                   (static_cast<uint32_t>(q[1]) << 8) | q[0];
        }
      }
    } else if (colorsUsed == 0 && (bitCount == 24 || bitCount == 32)) {
      checkRows(offset);
      const unsigned char* bits = p + offset;
      for (int32_t y = 0; y < height; ++y) {
        const unsigned char* row = bits + rowBytes * static_cast<size_t>(height - 1 - y);
        uint32_t* out = pixels + static_cast<size_t>(y) * width;
        if (bitCount == 24) {
          for (int32_t x = 0; x < width; ++x) {
            const unsigned char* q = row + x * 3;
            out[x] = 0xFF000000u | (static_cast<uint32_t>(q[2]) << 16) |
                     (static_cast<uint32_t>(q[1]) << 8) | q[0];
          }
        } else {
          for (int32_t x = 0; x < width; ++x) out[x] = ReadLe32(row + x * 4);
        }
      }
    }
    // Other depths, and 24/32-bit images with a colour count, stay transparent.
    return Adopt(pixels, width, height);
  } catch (const BmpError& e) {
    VruTrace("CVruBmp::LoadDib() - %s", e.text);
    std::free(pixels);
    return false;
  }
}

bool CVruBmp::LoadPng(PlatResName name)
{
  Release();
  try {
    VruResource res = VruLoadResource(PlatResName::Text("PNG"), name);
    if (!res) throw BmpError{"Not found resource."};
    const size_t size = VruSizeofResource(res);
    const void* data = VruLockResource(res);
    if (!data || size == 0) throw BmpError{"Faild to load resource."};
    std::vector<uint32_t> decoded;
    int width = 0, height = 0;
    if (!VruDecodePng(data, size, &decoded, &width, &height))
      throw BmpError{"Failed to create Bitmap object."};
    uint32_t* pixels = AllocPixels(width, height);
    if (!pixels) throw BmpError{"Faild to alloc memory."};
    // Flattened onto opaque black, as the images were always read back.
    const size_t count = static_cast<size_t>(width) * height;
    for (size_t i = 0; i < count; ++i) {
      const uint32_t s = decoded[i];
      const uint32_t a = s >> 24;
      uint32_t out = 0xFF000000u;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = (s >> shift) & 0xFF;
        out |= ((c * a + 127) / 255) << shift;
      }
      pixels[i] = out;
    }
    return Adopt(pixels, width, height);
  } catch (const BmpError& e) {
    VruTrace("CVruBmp::LoadPng() - %s", e.text);
    return false;
  }
}

bool CVruBmp::LoadPng(uint16_t id) { return LoadPng(PlatResName::Id(id)); }

void CVruBmp::Release()
{
  if (m_hWin32Bitmap) Win32ReleaseHandle();
  std::free(m_pPixels);
  m_pPixels = nullptr;
  m_iWidth = 0;
  m_iHeight = 0;
}

bool CVruBmp::Recreate(int width, int height)
{
  Release();
  return Create(width, height);
}

uint32_t* CVruBmp::GetPixels() { return m_pPixels; }

VruDibSection* CVruBmp::Win32GetHandle(int x, int y, int width, int height)
{
  if (m_hWin32Bitmap) {
    VruTrace("CVruBmp::Win32GetHandle(2) - %s", "m_hWin32Bitmap is already created.");
    return nullptr;
  }
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) {
    VruTrace("CVruBmp::Win32GetHandle(2) - %s", "Failed to call CreateDIBSection().");
    return nullptr;
  }
  VruDibSection* dib = new (std::nothrow) VruDibSection;
  uint32_t* bits = AllocPixels(width, height);
  if (!dib || !bits) {
    delete dib;
    std::free(bits);
    VruTrace("CVruBmp::Win32GetHandle(2) - %s", "Failed to call CreateDIBSection().");
    return nullptr;
  }
  dib->pixels = bits;
  dib->width = width;
  dib->height = height;
  // The part of the image inside the bitmap; a negative start shortens the copy.
  int dx = 0, dy = 0, sx = x, sy = y, w = width, h = height;
  if (sx < 0) { dx = -sx; w += sx; sx = 0; }
  if (sy < 0) { dy = -sy; h += sy; sy = 0; }
  if (w > m_iWidth - sx) w = m_iWidth - sx;
  if (h > m_iHeight - sy) h = m_iHeight - sy;
  if (m_pPixels && w > 0 && h > 0)
    for (int row = 0; row < h; ++row)
      std::memcpy(bits + static_cast<size_t>(dy + row) * width + dx,
                  m_pPixels + static_cast<size_t>(sy + row) * m_iWidth + sx,
                  static_cast<size_t>(w) * 4);
  m_hWin32Bitmap = dib;
  return dib;
}

void CVruBmp::Win32ReleaseHandle()
{
  if (!m_hWin32Bitmap) return;
  std::free(m_hWin32Bitmap->pixels);
  delete m_hWin32Bitmap;
  m_hWin32Bitmap = nullptr;
}
