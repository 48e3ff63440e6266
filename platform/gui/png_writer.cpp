// Screenshots as PNG files (8-bit RGB; alpha is not part of what a screen shows).
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "platform/file_replace.h"
#include "platform/gui/headless.h"

namespace {

// Where the PNG goes: through a replacement, so a screenshot cut short by a
// full disk never takes the place of the one that was there, or straight
// into what is no file (a device, a pipe: /dev/null), as a shell's
// redirection would write.
struct Target {
  PlatFileReplacement file;
  int fd = -1;
  ~Target()
  {
    if (fd >= 0) close(fd);
  }
  bool Open(const char* path)
  {
    struct stat st {};
    if (stat(path, &st) != 0 || S_ISREG(st.st_mode) || S_ISDIR(st.st_mode)) return file.Begin(path);
    fd = open(path, O_WRONLY | O_CLOEXEC);
    return fd >= 0;
  }
  bool Write(const void* data, size_t size)
  {
    if (fd < 0) return file.Write(data, size) == size;
    for (const auto* p = static_cast<const unsigned char*>(data); size > 0;) {
      const ssize_t n = write(fd, p, size);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return false;
      p += n;
      size -= static_cast<size_t>(n);
    }
    return true;
  }
  bool Finish() { return fd >= 0 ? close(std::exchange(fd, -1)) == 0 : file.Commit(); }
};

void WriteToTarget(png_structp png, png_bytep data, png_size_t size)
{
  if (!static_cast<Target*>(png_get_io_ptr(png))->Write(data, size)) png_error(png, "write failed");
}

void FlushNothing(png_structp) {}

}  // namespace

bool PlatWritePng(const char* path, const uint32_t* pixels, int width, int height, int stride)
{
  if (!path || !pixels || width <= 0 || height <= 0 || stride < width) return false;
  Target file;
  if (!file.Open(path)) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<png_byte> row(static_cast<size_t>(width) * 3);
  if (!png || !info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return false;  // a replacement is abandoned with it
  }
  png_set_write_fn(png, &file, &WriteToTarget, &FlushNothing);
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
  return file.Finish();
}

bool PlatHeadlessSavePng(PlatWindowHandle handle, const char* path)
{
  int w = 0, h = 0;
  std::vector<uint32_t> shot = PlatHeadlessScreenshot(handle, &w, &h);
  return !shot.empty() && PlatWritePng(path, shot.data(), w, h, w);
}
