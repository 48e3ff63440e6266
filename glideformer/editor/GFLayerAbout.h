#pragma once
// The About page: laid over the whole editor while the editor's show-About
// flag is set. It dims the panel, shows the About picture, the version and a
// line about the processor, and closes on a left click.
#include "glideformer/editor/GFLayerBase.h"

class CGFLayerAbout : public CGFLayerBase {
 public:
  CGFLayerAbout();
  ~CGFLayerAbout() override;

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseRButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseRButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;
  int GetLayerWidth() override { return kGFEditorWidth; }
  int GetLayerHeight() override { return kGFEditorHeight; }
  void DoRefresh() override;

  // The two lines the page shows (for the processor feature flags given).
  static void VersionLine(int version, char* buffer, int size);
  static const char* ProcessorLine(uint32_t features);
};
