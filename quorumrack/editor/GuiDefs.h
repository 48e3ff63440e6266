#pragma once
// The rack editor's form toolkit: the messages every control understands,
// the notifications controls send their parent, the records that travel
// with them, and the style bits.
#include <cstdint>

#include "platform/winsys/WsTypes.h"

// ---------------------------------------------------------------------------
// Messages every control understands (wParam, lParam as noted).

inline constexpr uint32_t GUIM_TEMPLATEAPPLIED = kWmUser + 127;  // sent to itself after a template
inline constexpr uint32_t GUIM_APPLYTEMPLATE = kWmUser + 128;    // -, record or null
inline constexpr uint32_t GUIM_GETSTYLE = kWmUser + 129;
inline constexpr uint32_t GUIM_SETSTYLE = kWmUser + 130;         // mask, bits
inline constexpr uint32_t GUIM_GETMARGINS = kWmUser + 131;       // WsRect*
inline constexpr uint32_t GUIM_SETMARGINS = kWmUser + 132;       // const WsRect*, redraw
inline constexpr uint32_t GUIM_GETBACKCOLOR = kWmUser + 133;
inline constexpr uint32_t GUIM_SETBACKCOLOR = kWmUser + 134;     // ARGB, redraw
inline constexpr uint32_t GUIM_GETTEXTCOLOR = kWmUser + 135;
inline constexpr uint32_t GUIM_SETTEXTCOLOR = kWmUser + 136;     // ARGB, redraw
inline constexpr uint32_t GUIM_GETBACKPICTURE = kWmUser + 137;   // IGuiPicture**
inline constexpr uint32_t GUIM_SETBACKPICTURE = kWmUser + 138;   // IGuiPicture*, redraw
inline constexpr uint32_t GUIM_GETPICTURE = kWmUser + 139;       // IGuiPicture**
inline constexpr uint32_t GUIM_SETPICTURE = kWmUser + 140;       // IGuiPicture*, redraw
inline constexpr uint32_t GUIM_GETFRAME = kWmUser + 141;
inline constexpr uint32_t GUIM_SETFRAME = kWmUser + 142;         // frame, redraw
inline constexpr uint32_t GUIM_GETFONT = kWmUser + 143;          // IGuiFont**
inline constexpr uint32_t GUIM_SETFONT = kWmUser + 144;          // IGuiFont*, redraw
inline constexpr uint32_t GUIM_GETRANGE = kWmUser + 145;         // GuiRange*
inline constexpr uint32_t GUIM_SETRANGE = kWmUser + 146;         // const GuiRange* or null, redraw
inline constexpr uint32_t GUIM_GETVALUE = kWmUser + 147;
inline constexpr uint32_t GUIM_SETVALUE = kWmUser + 148;         // value, redraw
inline constexpr uint32_t GUIM_RESETVALUE = kWmUser + 149;       // -, redraw
inline constexpr uint32_t GUIM_GETTAG = kWmUser + 150;
inline constexpr uint32_t GUIM_SETTAG = kWmUser + 151;           // tag, redraw

// Class messages.
inline constexpr uint32_t GTM_GETFORMATTER = kWmUser + 256;
inline constexpr uint32_t GTM_SETFORMATTER = kWmUser + 257;
inline constexpr uint32_t GTM_BEGINEDIT = kWmUser + 258;
inline constexpr uint32_t GTM_ENDEDIT = kWmUser + 259;
inline constexpr uint32_t GTM_COMMITEDIT = kWmUser + 260;
inline constexpr uint32_t GBM_GETREPEAT = kWmUser + 258;
inline constexpr uint32_t GBM_SETREPEAT = kWmUser + 259;
inline constexpr uint32_t GMM_GETFORMATTER = kWmUser + 256;
inline constexpr uint32_t GMM_SETFORMATTER = kWmUser + 257;
inline constexpr uint32_t GMM_GETRELEASE = kWmUser + 258;
inline constexpr uint32_t GMM_SETRELEASE = kWmUser + 259;
inline constexpr uint32_t GMM_GETHOLD = kWmUser + 260;
inline constexpr uint32_t GMM_SETHOLD = kWmUser + 261;
inline constexpr uint32_t GMM_RESETPEAK = kWmUser + 262;
inline constexpr uint32_t GKM_GETKEYRANGE = kWmUser + 256;
inline constexpr uint32_t GKM_SETKEYRANGE = kWmUser + 257;
inline constexpr uint32_t GKM_GETNOTES = kWmUser + 258;
inline constexpr uint32_t GKM_SETNOTES = kWmUser + 259;
inline constexpr uint32_t GKM_COUNTNOTE = kWmUser + 260;
inline constexpr uint32_t GKM_FITKEYRANGE = kWmUser + 261;
inline constexpr uint32_t GLM_GETGRID = kWmUser + 256;
inline constexpr uint32_t GLM_SETGRID = kWmUser + 257;
inline constexpr uint32_t GLM_GETPAGE = kWmUser + 258;
inline constexpr uint32_t GLM_SETPAGE = kWmUser + 259;
inline constexpr uint32_t GLM_PAGETOSELECTION = kWmUser + 260;
inline constexpr uint32_t GLM_GETDROPMARK = kWmUser + 261;
inline constexpr uint32_t GLM_SETDROPMARK = kWmUser + 262;
inline constexpr uint32_t GLM_GETITEM = kWmUser + 263;
inline constexpr uint32_t GLM_SETITEM = kWmUser + 264;
inline constexpr uint32_t GLM_GETITEMRECT = kWmUser + 265;
inline constexpr uint32_t GLM_HITTEST = kWmUser + 266;
inline constexpr uint32_t GLM_GETDRAGIMAGE = kWmUser + 267;
inline constexpr uint32_t GPM_GETEFFECT = kWmUser + 256;
inline constexpr uint32_t GPM_SETEFFECT = kWmUser + 257;

// ---------------------------------------------------------------------------
// Notifications (WM_NOTIFY to the parent, wParam = the control's id).

inline constexpr int32_t GUIN_VALUECHANGED = 1;
inline constexpr int32_t GUIN_BEGINTRACK = 2;
inline constexpr int32_t GUIN_ENDTRACK = 3;
inline constexpr int32_t GUIN_DROPDOWN = 4;
inline constexpr int32_t GUIN_NOTEON = 9;
inline constexpr int32_t GUIN_NOTEOFF = 10;
inline constexpr int32_t GUIN_PAGECHANGED = 17;
inline constexpr int32_t GUIN_GETITEMTEXT = 18;
inline constexpr int32_t GUIN_BEGINDRAG = 19;

struct GuiNotify {
  WsNmHdr hdr;
  int32_t value = 0;
  uint32_t tag = 0;
};

struct GuiNoteNotify {
  WsNmHdr hdr;
  int32_t note = 0;
  int32_t on = 0;
  uint32_t tag = 0;
};

struct GuiPageNotify {
  WsNmHdr hdr;
  int32_t page = 0;
};

struct GuiItemNotify {
  WsNmHdr hdr;
  int32_t index = 0;
  char* buffer = nullptr;
  int32_t bufferSize = 0;
  uint32_t data = 0;
};

// ---------------------------------------------------------------------------
// Records.

// The value range: minimum, maximum, default, page step, line step.
struct GuiRange {
  int32_t min = 0;
  int32_t max = 0;
  int32_t def = 0;
  int32_t page = 0;
  int32_t line = 0;
};
static_assert(sizeof(GuiRange) == 20, "five words");

// An item of the program list (GLM_GETITEM, GLM_SETITEM).
struct GuiListItem {
  int32_t index = 0;
  char* text = nullptr;  // a string, null, or GuiCallbackText()
  int32_t bufferSize = 0;
  uint32_t data = 0;
};
// The text value that asks the parent for an item's text on demand.
inline char* GuiCallbackText() { return reinterpret_cast<char*>(static_cast<intptr_t>(-1)); }

// The drag image of a program-list item (GLM_GETDRAGIMAGE).
class WsBitmap;
struct GuiDragImage {
  WsSize size;
  WsPoint offset;
  WsBitmap* bitmap = nullptr;  // the caller owns it
  uint32_t colorKey = 0;
};

// ---------------------------------------------------------------------------
// Style bits common to all controls.

inline constexpr uint32_t kGuiStyleClassMask = 0x0000FFFFu;
inline constexpr uint32_t kGuiStyleBorderMask = 0x00070000u;
inline constexpr uint32_t kGuiStyleBorderShift = 16;
inline constexpr uint32_t kGuiStyleHorizontal = 0x00080000u;
inline constexpr uint32_t kGuiStyleHorzAlignMask = 0x00300000u;
inline constexpr uint32_t kGuiStyleHorzAlignShift = 20;
inline constexpr uint32_t kGuiStyleVertAlignMask = 0x00C00000u;
inline constexpr uint32_t kGuiStyleVertAlignShift = 22;
inline constexpr uint32_t kGuiStyleDropdownVisible = 0x01000000u;
inline constexpr uint32_t kGuiStyleDropdownActive = 0x02000000u;
inline constexpr uint32_t kGuiStyleInvertColors = 0x04000000u;

enum GuiBorder : uint32_t { kGuiBorderNone = 0, kGuiBorderSimple, kGuiBorderBump, kGuiBorderEtched, kGuiBorderRaised, kGuiBorderSunken };
enum GuiAlign : uint32_t { kGuiAlignCenter = 0, kGuiAlignNear = 1, kGuiAlignFar = 2 };  // left/top, right/bottom
