#pragma once
// The global page: the synthesizer's settings that belong to no performance
// (the two assignable controllers and their polarity, the joystick's
// controllers and polarity, the MIDI receive filter, the pitch-bend range,
// wave-sequence sync, Output 3/4, master tune, transpose and the twelve user
// scales). Everything shown is read again at each refresh; a refresh never
// writes a setting.
#include "glideformer/editor/GFLayerLowerLcd.h"

class CVruCtrlCharEditText;
class CVruPopupMenu;

class CGFLayerGlobal : public CGFLayerLowerLcd {
 public:
  static constexpr int32_t kIdField = 0x74676C6F;  // 'tglo'
  static constexpr int kFieldCount = 30;
  enum Field : int {
    kController1 = 0,
    kController2 = 1,
    kJoystickX = 2,
    kJoystickY = 3,
    kPitchBend = 4,
    kTranspose = 5,
    kTuneLabel = 6,
    kTune = 7,
    kTuneUnit = 8,
    kScale = 9,
    kNoteC = 10,  // to 21, B
    kFilterControl = 22,
    kFilterProgram = 23,
    kFilterAftertouch = 24,
    kWaveSeqSync = 25,
    kPolarity1 = 26,
    kPolarity2 = 27,
    kJoystickPolarity = 28,
    kOutput34 = 29,
  };

  CGFLayerGlobal();
  ~CGFLayerGlobal() override;

  bool OnCreate() override;
  bool OnDestroy() override;
  void OnIdle(int elapsedMs) override;
  void DoRefresh() override;
  void OnPitchBendRangeChanged(int semitones) override;

  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;
  void OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value) override;
  bool OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int x, int y, unsigned flags) override;
  bool OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags) override;

  // Shows a tune (Hz) in the three tune fields, clamped to 420..460; writes
  // it when write is true and, with onlyIfChanged, when it differs from the
  // synthesizer's. -1 shows "err".
  void SetMasterTuneField(float hz, bool redraw, bool onlyIfChanged, bool write);

  static void GetPitchBendRangeText(int range, char* buffer);
  static void GetUserScaleText(int scale, char* buffer);
  static void GetFilterText(int value, char* buffer);
  static void GetJoystickPolarityText(int value, char* buffer);
  static void GetPolarityText(int value, char* buffer);
  static void GetControllerText(int number, char* buffer);
  // The master tune text: "%3d" Hz, a point and two decimals.
  static void GetMasterTuneText(float hz, char* buffer);

  CVruCtrlCharEditText* GetField(int i) const { return i >= 0 && i < kFieldCount ? fields_[i] : nullptr; }
  CVruPopupMenu* GetControllerMenu() const { return controllerMenu_; }
  CVruPopupMenu* GetPitchBendMenu() const { return pitchBendMenu_; }
  CVruPopupMenu* GetUserScaleMenu() const { return userScaleMenu_; }

 protected:
  bool CreateControls();
  void DestroyControls();
  bool CreateMenus();
  void DestroyMenus();
  void DrawLabels();

 private:
  void SetField(int i, int value, const char* text, bool redraw);
  void ShowNotes(int scale, bool redraw);
  void RunMenu(int i);
  void Toggle(int i);

  CVruCtrlCharEditText* fields_[kFieldCount] = {};
  CVruPopupMenu* controllerMenu_ = nullptr;
  CVruPopupMenu* pitchBendMenu_ = nullptr;
  CVruPopupMenu* userScaleMenu_ = nullptr;
};
