#pragma once
// Types shared by the editor object and its pages: page modes, list
// requests, the joystick word, the positions of the shared bitmap cache and
// the editor's geometry.
#include <cstdint>

#include "glideformer/core/GFRecords.h"  // bank counts

// The lower display's pages. The switch happens at the editor's next tick.
enum GFEditorMode : int {
  kGFModeNone = 0,
  kGFModeSelectPerf = 1,
  kGFModeSelectPerfWrite = 2,
  kGFModeEditPerf = 3,
  kGFModeLastPatch = 4,  // replaced by the last patch page shown
  kGFModeMixEnvPitch = 5,
  kGFModeMixEnvFilter = 6,
  kGFModeMixEnvAmp = 7,
  kGFModeMixEnvPan = 8,
  kGFModeMixEnvEnv1 = 9,
  kGFModeMixEnvLfo1 = 10,
  kGFModeMixEnvLfo2 = 11,
  kGFModeMixEnvModPitch = 12,
  kGFModeMixEnvModLfo2 = 18,
  kGFModeEditFx = 19,
  kGFModeEditWaveSeq = 20,
  kGFModeGlobal = 21,
  kGFModeCount = 22,
};

inline bool GFIsPatchPageMode(int mode) { return mode >= kGFModeMixEnvPitch && mode <= kGFModeMixEnvModLfo2; }

// The five full-window lists.
enum GFListKind : int {
  kGFListNone = -1,
  kGFListPatch = 0,
  kGFListPatchWrite = 1,
  kGFListWave = 2,
  kGFListWaveSeq = 3,
  kGFListWaveSeqWrite = 4,
};

// The wave list's mode: a chosen wave becomes a new step, or replaces the
// marked steps.
enum GFWaveListMode : int { kGFWaveListInsert = 0, kGFWaveListReplace = 1 };

class CGFLayerListListener;

// How a page asks the editor for a list page: who gets the reports, the kind,
// the usable bank buttons, the bank shown, the number of items, the selected
// item and the values of the APPLY, OK and CANCEL buttons.
struct GFListRequest {
  CGFLayerListListener* owner = nullptr;
  int kind = kGFListNone;
  int bankCount = 0;
  int bank = 0;
  int itemCount = 0;
  int selected = 0;
  int buttons[3] = {0, 0, 0};
};

// The on-screen joystick: X in the low and Y in the high 16 bits, each
// sign-magnitude (bit 15 the sign); X is positive to the left, Y upward.
using GFJoystickValue = uint32_t;
constexpr int kGFJoystickMax = 509;
constexpr GFJoystickValue kGFNoSavedJoystick = 0xCDCDCDCDu;

inline uint32_t GFSignMagnitude(int v)
{
  const uint32_t magnitude = static_cast<uint32_t>(v < 0 ? -v : v) & 0x7FFFu;
  return v < 0 ? (magnitude | 0x8000u) : magnitude;
}
inline int GFFromSignMagnitude(uint32_t half)
{
  const int magnitude = static_cast<int>(half & 0x7FFFu);
  return (half & 0x8000u) ? -magnitude : magnitude;
}
inline GFJoystickValue GFPackJoystick(int x, int y) { return GFSignMagnitude(x) | (GFSignMagnitude(y) << 16); }
inline int GFJoystickX(GFJoystickValue v) { return GFFromSignMagnitude(v & 0xFFFFu); }
inline int GFJoystickY(GFJoystickValue v) { return GFFromSignMagnitude(v >> 16); }

// Controller values (0..127) the joystick sends for its two axes; polarity 0
// inverts Y as the global setting says.
void GFJoystickToControllers(GFJoystickValue v, int polarity, int* xValue, int* yValue);
// An axis position (-509..509) for a received controller value.
int GFControllerToJoystickX(int value);
int GFControllerToJoystickY(int value, int polarity);

// Positions in the editor's bitmap cache.
enum GFBitmapPos : int {
  kGFBmpPanel = 0,
  kGFBmpFontLarge = 1,   // 12 x 18 glyphs
  kGFBmpKeys = 2,
  kGFBmpWheel = 3,
  kGFBmpZoneGraph = 4,
  kGFBmpBall = 5,
  kGFBmpShadow = 6,
  kGFBmpFontLabel = 12,  // 6 x 9 plain glyphs, near black
  kGFBmpFontBlue = 13,
  kGFBmpFontListNormal = 16,
  kGFBmpFontListTitle = 17,
  kGFBmpFontListSelected = 18,
  kGFBmpFontWhite = 19,
  kGFBmpFontField = 20,  // 6 x 9 glyphs on the display's dot grid
  kGFBmpFontSelected = 28,  // 6 x 9 inverse glyphs
  kGFBmpFontLargeSelected = 36,
  kGFBmpScrollVertical = 37,
  kGFBmpScrollHorizontal = 38,
  kGFBmpSelect = 39,
  kGFBmpEdit = 41,
  kGFBmpGlobal = 43,
  kGFBmpWrite = 44,
  kGFBmpApply = 50,
  kGFBmpLoadAll = 62,
  kGFBmpSaveAll = 63,
  kGFBmpImport = 64,
  kGFBmpFile = 66,
  kGFBmpUpperOk = 69,
  kGFBmpUpperCancel = 70,
  kGFBmpBankRam1 = 71,  // to 81, ROM11
  kGFBmpPreview = 85,
  kGFBmpLedInsert = 103,
  kGFBmpLedReplace = 104,
  kGFBmpListOk = 106,
  kGFBmpListCancel = 107,
  kGFBmpAbout = 108,
  kGFBitmapCount = 109,
};

// The resource id of each cache position.
int GFBitmapId(int position);

// The editor's geometry.
constexpr int kGFEditorWidth = 792;
constexpr int kGFEditorHeight = 452;
constexpr int kGFUpperX = 277, kGFUpperY = 20, kGFUpperWidth = 487, kGFUpperHeight = 53;
constexpr int kGFLowerX = 277, kGFLowerY = 92, kGFLowerWidth = 487, kGFLowerHeight = 245;
