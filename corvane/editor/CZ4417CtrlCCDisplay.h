#pragma once
// The small display a panel control carries for the controller assignment:
// the assigned controller's number ("07", "--") on a filled box, blinking
// between the learn and the idle colour while its parameter learns.
#include <cstdint>

#include "framework/gui/VruBmp.h"
#include "framework/gui/VruCtrl.h"

struct CZ4417CtrlCCDisplayParam {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 1;   // 0: columns x glyph width
  int32_t height = 1;  // 0: glyph height
  CVruBmp* charBitmap = nullptr;  // 128 glyphs stacked vertically, required
  CVruBmp* background = nullptr;  // its region at (backgroundX, backgroundY) goes first
  int32_t backgroundX = 0;
  int32_t backgroundY = 0;
  int32_t glyphWidth = 1;   // 0: the character bitmap's width
  int32_t glyphHeight = 1;  // 0: its height / 128
  int32_t columns = 1;      // above 0
  int32_t textX = 0;
  int32_t textY = 0;
  uint32_t frameColour = 0;
  uint32_t idleColour = 0;
  uint32_t learnColour = 0;
};

class CZ4417CtrlCCDisplay : public CVruCtrl {
 public:
  static constexpr int kBlinkPeriodMs = 500;

  CZ4417CtrlCCDisplay();
  ~CZ4417CtrlCCDisplay() override;

  bool Create(const CZ4417CtrlCCDisplayParam* param, int32_t id1, int32_t id2);
  void Destroy() override;
  void Draw(CVruContext* context) override;
  void Erase(CVruContext* context) override;
  void OnIdle(int elapsedMs) override;
  // 1 while the parameter learns, else 0.
  void SetValue(int value, bool redraw) override;
  void SetText(const char* text, bool redraw) override;

  const char* GetText() const { return text_ ? text_ : ""; }
  uint32_t GetFillColour() const { return fillColour_; }
  const CZ4417CtrlCCDisplayParam& GetParam() const { return param_; }

 private:
  CZ4417CtrlCCDisplayParam param_;
  char* text_ = nullptr;
  uint32_t fillColour_ = 0;
  int blinkTime_ = 0;
};

// The text of a controller on a display: "%02d" for 0..95, else "--".
void CzControllerText(int controller, char* text, int size);
