#pragma once
// Built-in bitmap font and rectangle fill for the backend's own windows.
#include <cstddef>
#include <cstdint>

constexpr int kPlatFontCellWidth = 6;
constexpr int kPlatFontCellHeight = 12;

int PlatFontTextWidth(const char* text);
// Text with its cell's top-left corner at (x, y); clipped to the buffer.
void PlatFontDrawText(uint32_t* pixels, int stride, int width, int height, int x, int y,
                      const char* text, uint32_t colour);
void PlatFillRect(uint32_t* pixels, int stride, int width, int height, int x, int y, int w, int h,
                  uint32_t colour);
