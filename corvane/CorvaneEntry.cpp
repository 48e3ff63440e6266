// The plug-in's exported entries: one CCorvaneVst per host instance.
#include <new>

#include "corvane/editor/CCorvaneVstEditor.h"
#include "corvane/plugin/CorvaneVst.h"
#include "framework/VruSystem.h"
#include "platform/module.h"

namespace {

AEffect* CreateCorvane(audioMasterCallback audioMaster)
{
  CCorvaneVst* vst = nullptr;
  try {
    if (!audioMaster || audioMaster(nullptr, audioMasterVersion, 0, 0, nullptr, 0.0f) == 0)
      throw "Host does not support VST version 2.x.";
    vst = new (std::nothrow) CCorvaneVst(audioMaster);
    if (!vst) throw "Out of memory...";
    // The panel editor attaches itself; the plug-in owns it from then on.
    CzAttachCorvaneEditor(vst);
    return vst->getAeffect();
  } catch (const char* e) {
    VruTrace("main() - %s", e);
  } catch (...) {
    VruTrace("main() - %s", "Out of memory...");
  }
  delete vst;
  return nullptr;
}

// The library's attach step: later resource and folder look-ups find this module.
__attribute__((constructor)) void AttachLibrary() { VruSetInstanceHandle(PlatModuleHandle()); }

}  // namespace

NIMBRA_VST2_ENTRY_MAIN(CreateCorvane)
