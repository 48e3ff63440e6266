#pragma once
// The About layer: the About picture over the darkened window, with the
// version and the processor line; any click closes it at the next tick and
// no click reaches the layers beneath while it is open.
#include "corvane/editor/CZ4417LayerBase.h"

class CZ4417AboutLayer : public CZ4417LayerBase {
 public:
  int GetLayerWidth() override { return 792; }
  int GetLayerHeight() override { return 452; }
  void DoRefresh() override;

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseRButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseRButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;

  // The two text lines as drawn ("Ver. 1.0.0" and the processor line).
  static void VersionText(int vendorVersion, char* text, int size);
  static const char* ProcessorLine(unsigned features);
};
