#pragma once
// PNG reading (for "PNG" resources) and writing (screenshots of layers and
// windows for tests). Pixels are the framework's straight-alpha BGRA words.
#include <cstddef>
#include <cstdint>
#include <vector>

// Decodes a PNG held in memory; false on any format error.
bool VruDecodePng(const void* data, size_t size, std::vector<uint32_t>* pixels, int* width,
                  int* height);

// Writes width x height pixels (stride in pixels) as an 8-bit RGBA PNG file.
bool VruWritePng(const char* path, const uint32_t* pixels, int width, int height, int stride);
// The same into memory.
bool VruEncodePng(std::vector<unsigned char>* out, const uint32_t* pixels, int width, int height,
                  int stride);

class CVruBmp;
bool VruWritePng(const char* path, const CVruBmp& bmp);
