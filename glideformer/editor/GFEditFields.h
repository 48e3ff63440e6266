#pragma once
// Making the controls and popup menus of the pages: a one-line text field
// from a short description, a switch, a button, the control created with its
// ids, added to the page, shown (or hidden) without a redraw and given the
// page as its listener; a popup menu filled from its item texts.
//
// The Add and menu functions throw their failure texts, as the pages'
// creation steps do; the Make functions answer null instead.
#include <cstdint>

#include "glideformer/editor/GFLayerBase.h"

class CVruCtrlButton;
class CVruCtrlCharEditText;
class CVruCtrlSwitch;
class CVruPopupMenu;
struct CVruCtrlButtonParam;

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

// A control of the page made from its record: created with its ids, added
// without a redraw, shown or hidden without a redraw, the page its listener.
// Throws allocText for a null control and createText when it cannot be
// created or added (it is deleted then: nothing is left on the page).
template <class Ctrl, class Param>
Ctrl* GFAddCtrl(CGFLayerBase* page, Ctrl* ctrl, const Param& param, int32_t id1, int32_t id2, bool shown,
                const char* allocText, const char* createText)
{
  if (!ctrl) throw allocText;
  if (!page || !ctrl->Create(&param, id1, id2) || !page->AddCtrl(ctrl, false)) {
    delete ctrl;
    throw createText;
  }
  if (shown)
    ctrl->Show(false);
  else
    ctrl->Hide(false);
  ctrl->SetListener(page);
  return ctrl;
}

CVruCtrlCharEditText* GFAddField(CGFLayerBase* page, const GFFieldSpec& spec, int32_t id1, int32_t id2,
                                 const char* allocText, const char* createText, bool shown = true);
CVruCtrlSwitch* GFAddSwitch(CGFLayerBase* page, int x, int y, int strip, int positions, int32_t id1, int32_t id2,
                            const char* allocText, const char* createText, bool shown = true);
CVruCtrlButton* GFAddButton(CGFLayerBase* page, const CVruCtrlButtonParam& param, int32_t id1, int32_t id2,
                            const char* allocText, const char* createText, bool shown = true);

// Null when the field cannot be made (nothing is left on the page).
CVruCtrlCharEditText* GFMakeField(CGFLayerBase* page, const GFFieldSpec& spec, int32_t id1, int32_t id2, bool shown = true);
// A switch of `positions` positions from the strip at bitmap-cache position `strip`.
CVruCtrlSwitch* GFMakeSwitch(CGFLayerBase* page, int x, int y, int strip, int positions, int32_t id1, int32_t id2,
                             bool shown = true);

// A popup menu with the count item texts, command ids 1 to count, all
// enabled (items added later must be enabled by their caller). Throws
// allocText when it cannot be allocated and createText when it cannot be
// created (nothing is kept then).
CVruPopupMenu* GFMakeMenu(const char* const* items, int count, const char* allocText, const char* createText);

// A four-character control id.
constexpr int32_t GFFourCC(const char (&id)[5])
{
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(id[0])) << 24) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(id[1])) << 16) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(id[2])) << 8) |
                              static_cast<uint32_t>(static_cast<unsigned char>(id[3])));
}
