#pragma once
// A 32-bit image: straight-alpha BGRA words (alpha in the top byte), rows top to
// bottom, stride = width x 4 bytes. Loads bitmap (DIB) and PNG resources of the
// plug-in library.
#include <cstddef>
#include <cstdint>

#include "platform/resources.h"

// A copy of part of a bitmap's pixels, handed out by Win32GetHandle for a plain
// (non-blending) copy to a device context. Owned by the bitmap that made it.
struct VruDibSection {
  uint32_t* pixels = nullptr;  // width x height words, top-down
  int width = 0;
  int height = 0;
};

class CVruBmp {
 public:
  CVruBmp();
  virtual ~CVruBmp();
  CVruBmp(const CVruBmp&) = delete;
  CVruBmp& operator=(const CVruBmp&) = delete;

  // Empty, fully transparent image; false (after a "VRU Error" message) on failure.
  virtual bool Create(int width, int height);
  // Bitmap resource (integer type 2): a DIB without file header, 8, 24 or 32 bit.
  virtual bool LoadBitmapResource(PlatResName name);
  virtual bool LoadBitmapResource(uint16_t id);
  // Resource of type "PNG"; transparency is flattened onto opaque black.
  virtual bool LoadPng(PlatResName name);
  virtual bool LoadPng(uint16_t id);
  virtual void Release();
  virtual bool Recreate(int width, int height);
  virtual uint32_t* GetPixels();

  const uint32_t* GetPixels() const { return m_pPixels; }
  int GetWidth() const { return m_iWidth; }
  int GetHeight() const { return m_iHeight; }
  int GetStride() const { return m_iWidth * 4; }

  // Decodes a DIB (info header, optional palette, bottom-up rows) from memory;
  // the data is checked against its size. Used by LoadBitmapResource.
  bool LoadDib(const void* data, size_t size);

  VruDibSection* Win32GetHandle(int x, int y, int width, int height);
  void Win32ReleaseHandle();

 private:
  bool Adopt(uint32_t* pixels, int width, int height);

  VruDibSection* m_hWin32Bitmap = nullptr;
  uint32_t* m_pPixels = nullptr;
  int m_iWidth = 0;
  int m_iHeight = 0;
};
