#include "glideformer/editor/GFVstEditor.h"

#include "framework/VruSystem.h"
#include "glideformer/shell/GFCore.h"
#include "glideformer/shell/GFVst.h"

CGFVstEditor::CGFVstEditor(AudioEffect* effect) : CVruVstEditor(effect)
{
  SetEditorRect(0, 0, kWidth, kHeight);
}

CGFVstEditor::~CGFVstEditor() = default;

bool CGFVstEditor::OnCreate()
{
  try {
    if (!CVruVstEditor::OnCreate()) throw "Failed to call CVruVstEditor::OnCreate().";
    auto* vst = static_cast<CGFVst*>(getEffect());
    SetCore(vst ? static_cast<CGFCore*>(vst->GetCore()) : nullptr);
    if (!Initialize()) throw "Failed to call Initialize().";
    return true;
  } catch (const char* e) {
    VruTrace("CGFVstEditor::OnCreate() - %s", e);
    return false;
  }
}

void CGFVstEditor::OnDestroy()
{
  Uninitialize();
  CVruVstEditor::OnDestroy();
}

void CGFVstEditor::OnUpdateTick() { OnIdle(); }
