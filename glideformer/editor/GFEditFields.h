#pragma once
// Making the one-line text fields and switches of the edit pages: a field
// record from a short description, the control created with its ids, added to
// the page, shown (or hidden) without a redraw and given the page as its
// listener.
#include <cstdint>

class CGFLayerBase;
class CVruCtrlCharEditText;
class CVruCtrlSwitch;

struct GFFieldSpec {
  int x = 0;
  int y = 0;
  int columns = 1;
  int normalFont = 0;    // bitmap-cache positions of 6 x 9 glyph fonts
  int selectedFont = 0;
  int minimum = 0;
  int maximum = 1;
  int step = 1;          // value change per pixel of drag (1 with Shift)
  uint32_t colour = 0;   // kept with the record
};

// Null when the field cannot be made (nothing is left on the page).
CVruCtrlCharEditText* GFMakeField(CGFLayerBase* page, const GFFieldSpec& spec, int32_t id1, int32_t id2, bool shown = true);
// A switch of `positions` positions from the strip at bitmap-cache position `strip`.
CVruCtrlSwitch* GFMakeSwitch(CGFLayerBase* page, int x, int y, int strip, int positions, int32_t id1, int32_t id2,
                             bool shown = true);

// A four-character control id.
constexpr int32_t GFFourCC(const char (&id)[5])
{
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(id[0])) << 24) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(id[1])) << 16) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(id[2])) << 8) |
                              static_cast<uint32_t>(static_cast<unsigned char>(id[3])));
}
