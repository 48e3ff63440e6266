#pragma once
// The editor fixture on the real core with the patch pages installed, and
// helpers that reach the patch that the current part plays, press, drag,
// double-click and type into the controls of the page shown, and answer the
// menus the page opens.
#include <string>

#include "../glideformer_editor/GfEdFixture.h"
#include "glideformer/patchpages/GFPatchPages.h"
#include "platform/gui/headless.h"

// The mix-envelope page and the modulation page of a tab.
constexpr int GfPpMixMode(int tab) { return kGFModeMixEnvPitch + tab; }
constexpr int GfPpModMode(int tab) { return kGFModeMixEnvModPitch + tab; }

class GfPpFixture : public GfEdFixture {
 protected:
  void SetUp() override;

  // The patch page shown (null on other pages).
  CGFLayerEditPatch* Page();
  template <class T>
  T* PageAs()
  {
    return dynamic_cast<T*>(editor_->GetLowerPage());
  }
  // Shows mode with part 0 playing (bank, patch) at structure 4osc and the
  // current oscillator osc.
  void ShowPatch(int mode, int bank = 3, int patch = 0, int osc = 0);

  // The patch the current part plays, read from the edit buffers.
  void CurrentPatch(int* bank, int* number);
  int Osc(int osc, int param);
  int CurOsc(int param) { return Osc(editor_->currentOsc_, param); }
  int Patch(int param);
  bool SetOsc(int osc, int param, int value);
  bool SetPatch(int param, int value);
  bool SetPart(int part, int param, int value);

  // Input on a control of the page shown, at its middle (window coordinates).
  void ClickCtrl(CVruCtrl* ctrl, unsigned mods = 0);
  void DoubleClickCtrl(CVruCtrl* ctrl, unsigned mods = 0);
  // Drags a field vertically by dy pixels (upward positive).
  void DragCtrl(CVruCtrl* ctrl, int dy, unsigned mods = 0);
  // Double-clicks the field, replaces its text with text and commits it.
  void TypeInto(CVruCtrl* ctrl, const std::string& text);
  // Page coordinates of the page shown to window coordinates.
  int WX(int x) { return kGFLowerX + x; }
  int WY(int y) { return kGFLowerY + y; }
  // The next menu opened chooses the item with this command id (0: dismiss).
  void AnswerMenu(int command);
  // What a field shows.
  static std::string Text(CVruCtrl* field);
  static int Value(CVruCtrl* field);
};
