#include "glideformer/editor/GFVstEditor.h"

#include "framework/VruSystem.h"
#include "framework/gui/VruBmp.h"
#include "glideformer/shell/GFCore.h"
#include "glideformer/shell/GFVst.h"

CGFVstEditor::CGFVstEditor(AudioEffect* effect) : CVruVstEditor(effect)
{
  // The editor is the size of its panel picture.
  const CVruBmp* panel = GetBitmaps()[kGFBmpPanel];
  const int width = panel && panel->GetWidth() > 0 ? panel->GetWidth() : kWidth;
  const int height = panel && panel->GetHeight() > 0 ? panel->GetHeight() : kHeight;
  SetEditorRect(0, 0, width, height);
}

CGFVstEditor::~CGFVstEditor()
{
  // Closed here, while the pages' owner still exists.
  if (isOpen()) close();
}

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
