#include "quorumrack/editor/MenuSkin.h"

#include <algorithm>

#include "platform/winsys/WsMenu.h"

namespace {

struct SkinState {
  bool gradient = true;  // as loaded, until an editor hands in the settings
  bool transparent = true;
  bool installed = false;
  std::vector<WsHwnd> windows;
};

SkinState& State()
{
  static SkinState state;
  return state;
}

}  // namespace

void MenuSkinHook::Configure(bool gradient, bool transparent)
{
  State().gradient = gradient;
  State().transparent = transparent;
  Update();
}

void MenuSkinHook::AddWindow(WsHwnd window)
{
  auto& v = State().windows;
  if (window && std::find(v.begin(), v.end(), window) == v.end()) v.push_back(window);
  Update();
}

void MenuSkinHook::RemoveWindow(WsHwnd window)
{
  auto& v = State().windows;
  v.erase(std::remove(v.begin(), v.end(), window), v.end());
  Update();
}

void MenuSkinHook::Update()
{
  SkinState& s = State();
  s.installed = (s.gradient || s.transparent) && !s.windows.empty();
  const MenuLook look = Look();
  WsSetMenuLook(WsMenuLook{look.gradient, look.alpha});
}

bool MenuSkinHook::Installed() { return State().installed; }
bool MenuSkinHook::Gradient() { return State().gradient; }
bool MenuSkinHook::Transparent() { return State().transparent; }
const std::vector<WsHwnd>& MenuSkinHook::Windows() { return State().windows; }

MenuLook MenuSkinHook::Look()
{
  const SkinState& s = State();
  MenuLook look;
  if (!s.installed) return look;
  look.gradient = s.gradient;
  look.alpha = s.transparent ? kTransparentAlpha : 255;
  return look;
}
