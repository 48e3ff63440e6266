#pragma once
// The plug-in's editor object: the framework's editor window with its update
// thread, joined to the product's editor state and pages.
#include "framework/gui/VruVstEditor.h"
#include "glideformer/editor/GFEditorBase.h"

class CGFVstEditor : public CVruVstEditor, public CGFEditorBase {
 public:
  explicit CGFVstEditor(AudioEffect* effect);
  ~CGFVstEditor() override;

  bool OnCreate() override;
  void OnDestroy() override;
  void OnUpdateTick() override;
  CVruWindow* GetWindow() override { return this; }
};
