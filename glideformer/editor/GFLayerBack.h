#pragma once
// The lowest page: the panel picture over the whole window with the vector
// joystick, the pitch-bend and modulation wheels and an 88-key keyboard. It
// plays them into the synthesizer as MIDI and mirrors incoming MIDI (keys
// held, wheel positions, joystick controllers); double clicks on eight pads
// put the joystick on its rim; the logo opens the About page.
#include <atomic>
#include <cstdint>

#include "glideformer/editor/GFLayerBase.h"

class CGFCtrlJoystick;
class CVruCtrlWheel;
class CVruCtrlKeyboard;

class CGFLayerBack : public CGFLayerBase {
 public:
  CGFLayerBack();
  ~CGFLayerBack() override;

  // The page over the whole window at 0,0.
  bool Create(CVruWindow* window, CGFCore* core, CVruBmp** bitmaps);

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnCreate() override;
  bool OnDestroy() override;
  int GetLayerWidth() override;
  int GetLayerHeight() override;
  void OnIdle(int elapsedMs) override;
  void DoRefresh() override;
  void OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value) override;
  // Incoming MIDI (the core's thread, inside the core lock): recorded, shown at the tick.
  void OnMidiIn(CVruVstCore* core, int status, int data1, int data2, int deltaFrames) override;

  CGFCtrlJoystick* GetJoystick() const { return joystick_; }
  CVruCtrlWheel* GetWheel(int index) const { return index == 0 || index == 1 ? wheels_[index] : nullptr; }
  CVruCtrlKeyboard* GetKeyboard() const { return keyboard_; }

 protected:
  void HandleProgramChanged(int program) override;

 private:
  using CGFLayerBase::Create;
  bool CreateJoystick();
  bool CreateWheels();
  bool CreateKeyboard();
  void ShowIncomingMidi();
  void OnMidiController(int controller, int value);
  void SendMidi(int status, int data1, int data2);

  CGFCtrlJoystick* joystick_ = nullptr;
  CVruCtrlWheel* wheels_[2] = {};
  CVruCtrlKeyboard* keyboard_ = nullptr;
  bool listening_ = false;

  // What incoming MIDI asks to show: keys to relight, the last bend and the
  // last value of each controller below 120 (-1: none).
  std::atomic<uint32_t> keysToShow_[4] = {};
  std::atomic<bool> allKeysToShow_{false};
  std::atomic<int> bendToShow_{-1};
  std::atomic<int> controllerToShow_[120];
};
