#include "glideformer/patchpages/GFPatchPages.h"

#include <new>

#include "glideformer/editor/GFEditorBase.h"

namespace {

template <class Page>
CGFLayerLowerLcd* New()
{
  return new (std::nothrow) Page();
}

template <class... Pages>
void Install(CGFEditorBase& editor)
{
  (editor.SetLowerPageCreator(Pages::kMode, &New<Pages>), ...);
}

}  // namespace

void GFInstallPatchPages(CGFEditorBase& editor)
{
  Install<CGFLayerEditPatchMixEnvPitch, CGFLayerEditPatchMixEnvFilter, CGFLayerEditPatchMixEnvAmp,
          CGFLayerEditPatchMixEnvPan, CGFLayerEditPatchMixEnvEnv1, CGFLayerEditPatchMixEnvLfo1,
          CGFLayerEditPatchMixEnvLfo2, CGFLayerEditPatchMixEnvModPitch, CGFLayerEditPatchMixEnvModFilter,
          CGFLayerEditPatchMixEnvModAmp, CGFLayerEditPatchMixEnvModPan, CGFLayerEditPatchMixEnvModEnv1,
          CGFLayerEditPatchMixEnvModLfo1, CGFLayerEditPatchMixEnvModLfo2>(editor);
}
