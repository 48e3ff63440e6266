#pragma once
// The base of every page of the lower display (487 x 245 at 277,92): six
// shared popup menus, the display's character grid, listening to the core
// from creation to destruction, the operations through which the editor and
// the edit pages reach the page shown, and text helpers. A plain instance is
// the empty display of a mode without a page of its own.
#include "glideformer/editor/GFLayerBase.h"

#include <cstddef>

class CVruPopupMenu;
class CVruCtrlButton;

// A text a page puts on the display: its row and column, the font's bitmap
// index and how many pixels it stands lower (or higher when negative).
struct GFLcdLabel {
  int row, column;
  const char* text;
  int bitmap;
  int yOffset = 0;
};

class CGFLayerLowerLcd : public CGFLayerBase {
 public:
  static constexpr int kWidth = kGFLowerWidth;
  static constexpr int kHeight = kGFLowerHeight;

  CGFLayerLowerLcd();
  ~CGFLayerLowerLcd() override;

  bool OnCreate() override;
  bool OnDestroy() override;
  int GetLayerWidth() override { return kWidth; }
  int GetLayerHeight() override { return kHeight; }
  void DoRefresh() override;

  virtual void OnPerfNoChanged(int number);
  virtual void OnPerfBankChanged(int bank);
  virtual void OnEditMenuButton(int button, int value);
  virtual void OnWaveListModeChanged(int mode);
  virtual void OnPitchBendRangeChanged(int semitones);
  virtual void OnLowerHook();
  // Text on the display's grid: column pitch 6, row pitch 12 pixels.
  virtual void DrawLcdString(int row, int column, const char* text, int length, int bitmap, int yOffset);
  // Each label's whole text, in order.
  void DrawLcdLabels(const GFLcdLabel* labels, int count);
  template <size_t kCount>
  void DrawLcdLabels(const GFLcdLabel (&labels)[kCount])
  {
    DrawLcdLabels(labels, static_cast<int>(kCount));
  }
  virtual CVruPopupMenu* GetMenuSourceCmn() { return menus_[0]; }
  virtual CVruPopupMenu* GetMenuLoopCmn() { return menus_[1]; }
  virtual CVruPopupMenu* GetMenuRepeatsCmn() { return menus_[2]; }
  virtual CVruPopupMenu* GetMenuMacro4AmpAndEnvCmn() { return menus_[3]; }
  virtual CVruPopupMenu* GetMenuLfoShapeCmn() { return menus_[4]; }
  virtual CVruPopupMenu* GetMenuOnOffCmn() { return menus_[5]; }

  bool IsListening() const { return listening_; }

 protected:
  // A row of the eleven bank buttons RAM1 .. ROM11 (second id = bank) at y,
  // 43 pixels apart from x; false when one cannot be made.
  bool CreateBankButtonRow(CVruCtrlButton** buttons, int32_t id1, int x, int y);
  static void DestroyBankButtonRow(CVruCtrlButton** buttons);
  static void TickBankButtonRow(CVruCtrlButton** buttons, int elapsedMs);

 private:
  bool CreateMenus();
  void DestroyMenus();

  CVruPopupMenu* menus_[6] = {};
  bool listening_ = false;
};

// The name of MIDI controller index + 1 (index 126: "No Assign"), long
// (shortForm 0) or short (1); any other form leaves buffer untouched. At most
// size - 1 characters, always terminated; index is taken modulo 128 and 127
// names nothing (an empty text).
void GetCCName(int index, char* buffer, int size, int shortForm);
// Signed decimal text, right-aligned in width characters ("+" before values
// above 0); width -1 never pads, and a text longer than width is not cut.
char* FormatNumberText(int value, char* buffer, int width);
// "OFF", "ON", "err".
void OnOffText(int value, char* buffer);
