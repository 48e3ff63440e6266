#pragma once
// The dress of the editor's popup menus: with the setting "gradient" every
// menu level is painted with a diagonal white-to-silver background, with
// "transparent" it is drawn at 224 of 255 opacity. The skin is on while at
// least one editor window is open and either setting is on; it changes only
// the look, never the menus' items or commands. Module-wide, used on the
// editor windows' thread only.
#include <cstdint>
#include <vector>

#include "platform/winsys/WsWindow.h"

struct MenuLook {
  bool gradient = false;
  uint8_t alpha = 255;
};

class MenuSkinHook {
 public:
  static constexpr uint8_t kTransparentAlpha = 224;

  static void Configure(bool gradient, bool transparent);
  static void AddWindow(WsHwnd window);
  static void RemoveWindow(WsHwnd window);
  // Installs the skin when a setting is on and an editor window is open,
  // removes it otherwise.
  static void Update();
  static bool Installed();
  // The look a menu opened now gets (plain while the skin is off).
  static MenuLook Look();

  static bool Gradient();
  static bool Transparent();
  static const std::vector<WsHwnd>& Windows();
};
