// Builds the plug-in: core, VST object (with its converter) and editor.
#include "glideformer/GFCreate.h"

#include <memory>
#include <new>

#include "framework/VruSystem.h"
#include "glideformer/editor/GFVstEditor.h"
#include "glideformer/shell/GFCore.h"
#include "glideformer/shell/GFVst.h"

CGFVstEditor* GFCreateEditor(CGFVst* vst)
{
  auto* editor = new (std::nothrow) CGFVstEditor(vst);
  if (!editor) return nullptr;
  // The lower display's pages: the editor library's own. The patch pages of
  // their own library are added here when they exist.
  GFInstallEditorPages(*editor);
  return editor;
}

AEffect* GFCreatePlugin(audioMasterCallback audioMaster)
{
  CGFCore* core = nullptr;
  CGFVst* vst = nullptr;
  try {
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
      throw "Host does not support VST version 2.x.";
    core = new CGFCore();
    if (!core->IsValid()) throw "Failed to create GLIDEFORMER core.";
    vst = new CGFVst(audioMaster, core);
    if (!vst->IsValid()) throw "Failed to create VST instance.";
    core->SetVst(vst);
    auto* editor = GFCreateEditor(vst);
    if (!editor) throw "Failed to create VST editor.";
    vst->AttachEditor(editor, editor);
    return vst->getAeffect();
  } catch (const char* e) {
    VruTrace("main() - %s", e);
  } catch (...) {
    VruTrace("main() - %s", "Out of memory.");
  }
  // The VST object owns the core once it exists.
  if (vst)
    delete vst;
  else
    delete core;
  return nullptr;
}

