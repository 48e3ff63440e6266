#include "framework/gui/VruPng.h"

#include <png.h>

#include <cstring>

#include "framework/gui/VruBmp.h"

namespace {

// Limits that keep a hostile header from asking for gigabytes.
constexpr png_uint_32 kMaxSide = 16384;

bool PackRows(std::vector<uint32_t>* packed, const uint32_t* pixels, int width, int height,
              int stride)
{
  if (!pixels || width <= 0 || height <= 0 || stride < width) return false;
  packed->resize(static_cast<size_t>(width) * static_cast<size_t>(height));
  for (int y = 0; y < height; ++y)
    std::memcpy(packed->data() + static_cast<size_t>(y) * width,
                pixels + static_cast<size_t>(y) * stride, static_cast<size_t>(width) * 4);
  return true;
}

void InitImage(png_image* image, int width, int height)
{
  std::memset(image, 0, sizeof(*image));
  image->version = PNG_IMAGE_VERSION;
  image->width = static_cast<png_uint_32>(width);
  image->height = static_cast<png_uint_32>(height);
  image->format = PNG_FORMAT_BGRA;  // matches the little-endian 0xAARRGGBB words
}

}  // namespace

bool VruDecodePng(const void* data, size_t size, std::vector<uint32_t>* pixels, int* width,
                  int* height)
{
  if (!data || size == 0 || !pixels || !width || !height) return false;
  png_image image;
  std::memset(&image, 0, sizeof(image));
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, data, size)) return false;
  if (image.width == 0 || image.height == 0 || image.width > kMaxSide || image.height > kMaxSide) {
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_BGRA;
  std::vector<uint32_t> buffer(static_cast<size_t>(image.width) * image.height);
  if (!png_image_finish_read(&image, nullptr, buffer.data(), 0, nullptr)) {
    png_image_free(&image);
    return false;
  }
  *width = static_cast<int>(image.width);
  *height = static_cast<int>(image.height);
  pixels->swap(buffer);
  return true;
}

bool VruWritePng(const char* path, const uint32_t* pixels, int width, int height, int stride)
{
  std::vector<uint32_t> packed;
  if (!path || !PackRows(&packed, pixels, width, height, stride)) return false;
  png_image image;
  InitImage(&image, width, height);
  return png_image_write_to_file(&image, path, 0, packed.data(), 0, nullptr) != 0;
}

bool VruEncodePng(std::vector<unsigned char>* out, const uint32_t* pixels, int width, int height,
                  int stride)
{
  std::vector<uint32_t> packed;
  if (!out || !PackRows(&packed, pixels, width, height, stride)) return false;
  png_image image;
  InitImage(&image, width, height);
  png_alloc_size_t bytes = 0;
  if (!png_image_write_to_memory(&image, nullptr, &bytes, 0, packed.data(), 0, nullptr)) return false;
  out->resize(bytes);
  InitImage(&image, width, height);
  return png_image_write_to_memory(&image, out->data(), &bytes, 0, packed.data(), 0, nullptr) != 0;
}

bool VruWritePng(const char* path, const CVruBmp& bmp)
{
  return VruWritePng(path, bmp.GetPixels(), bmp.GetWidth(), bmp.GetHeight(), bmp.GetWidth());
}
