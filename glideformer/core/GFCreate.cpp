// Builds the plug-in: core, VST object (with its converter) and editor.
#include <memory>

#include "framework/VruSystem.h"
#include "glideformer/core/GFCore.h"
#include "glideformer/core/GFVst.h"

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
    if (!vst->getEditor()) throw "Failed to create VST editor.";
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

