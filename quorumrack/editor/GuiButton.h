#pragma once
// The toolkit's push, check and repeat button: a picture of up to four
// states, one caption per state, and a value 0..1 that is its check state.
#include <string>
#include <vector>

#include "quorumrack/editor/GuiControl.h"

inline constexpr uint32_t kGuiButtonTouch = 1;       // clicks when it goes down
inline constexpr uint32_t kGuiButtonAutoCheck = 2;   // each click toggles the value
inline constexpr uint32_t kGuiButtonAutoRepeat = 4;  // repeats while held
inline constexpr uintptr_t kGuiButtonDelayTimer = 16;
inline constexpr uintptr_t kGuiButtonRepeatTimer = 17;

struct GuiRepeat {
  uint32_t delay = 0;
  uint32_t interval = 0;
};

class GuiButton final : public GuiControl {
 public:
  GuiButton();
  bool ProcessWindowMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result,
                            uint32_t mapId) override;
  void Paint(WsDC* dc, const WsRect& clip) override;

  // Which of n states shows (pressed look and value).
  static int StateIndex(int states, bool pressed, int32_t value);
  const std::vector<std::string>& Captions() const { return captions_; }
  bool PressedLook() const { return pressed_; }

 private:
  void Press(bool withCtrl);
  void Release();
  void RebuildCaptions();

  bool pressed_ = false;
  GuiRepeat repeat_;
  bool tracking_ = false;
  std::vector<std::string> captions_;
};
