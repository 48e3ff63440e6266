// Screenshots as PNG files (8-bit RGB; alpha is not part of what a screen shows).
#include <png.h>

#include <vector>

#include "platform/file_replace.h"
#include "platform/gui/headless.h"

namespace {

// libpng writes through the replacement, so a screenshot cut short by a full
// disk never takes the place of the one that was there.
void WriteToReplacement(png_structp png, png_bytep data, png_size_t size)
{
  auto* file = static_cast<PlatFileReplacement*>(png_get_io_ptr(png));
  if (file->Write(data, size) != size) png_error(png, "write failed");
}

void FlushNothing(png_structp) {}

}  // namespace

bool PlatWritePng(const char* path, const uint32_t* pixels, int width, int height, int stride)
{
  if (!path || !pixels || width <= 0 || height <= 0 || stride < width) return false;
  PlatFileReplacement file;
  if (!file.Begin(path)) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;  // the replacement is abandoned with it
  }
  png_set_write_fn(png, &file, &WriteToReplacement, &FlushNothing);
  png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (int y = 0; y < height; ++y) {
    const uint32_t* src = pixels + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int x = 0; x < width; ++x) {
      row[static_cast<size_t>(x) * 3 + 0] = static_cast<png_byte>(src[x] >> 16);
      row[static_cast<size_t>(x) * 3 + 1] = static_cast<png_byte>(src[x] >> 8);
      row[static_cast<size_t>(x) * 3 + 2] = static_cast<png_byte>(src[x]);
    }
    png_write_row(png, row.data());
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return file.Commit();
}

bool PlatHeadlessSavePng(PlatWindowHandle handle, const char* path)
{
  int w = 0, h = 0;
  std::vector<uint32_t> shot = PlatHeadlessScreenshot(handle, &w, &h);
  return !shot.empty() && PlatWritePng(path, shot.data(), w, h, w);
}
