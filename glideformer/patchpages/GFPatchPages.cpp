#include "glideformer/patchpages/GFPatchPages.h"

#include <new>

#include "glideformer/editor/GFEditorBase.h"

namespace {

const GFMixEnvPageSpec kMixEnvPitch = {5,
                                       kGFTabPitch,
                                       CGFLayerEditPatchMixEnvPitch::kIdPointButton,
                                       CGFLayerEditPatchMixEnvPitch::kIdNumber,
                                       CGFLayerEditPatchMixEnvPitch::kIdMenu,
                                       "CGFLayerEditPatchMixEnvPitch",
                                       "Failed to call CGFLayerEditPatchPitch::OnCreate()."};
const GFMixEnvPageSpec kMixEnvFilter = {6,
                                        kGFTabFilter,
                                        CGFLayerEditPatchMixEnvFilter::kIdPointButton,
                                        CGFLayerEditPatchMixEnvFilter::kIdNumber,
                                        CGFLayerEditPatchMixEnvFilter::kIdMenu,
                                        "CGFLayerEditPatchMixEnvFilter",
                                        "Failed to call CGFLayerEditPatchFilter::OnCreate()."};
const GFMixEnvPageSpec kMixEnvAmp = {7,
                                     kGFTabAmp,
                                     CGFLayerEditPatchMixEnvAmp::kIdPointButton,
                                     CGFLayerEditPatchMixEnvAmp::kIdNumber,
                                     CGFLayerEditPatchMixEnvAmp::kIdMenu,
                                     "CGFLayerEditPatchMixEnvAmp",
                                     "Failed to call CGFLayerEditPatchAmp::OnCreate()."};
const GFMixEnvPageSpec kMixEnvPan = {8,
                                     kGFTabPan,
                                     CGFLayerEditPatchMixEnvPan::kIdPointButton,
                                     CGFLayerEditPatchMixEnvPan::kIdNumber,
                                     CGFLayerEditPatchMixEnvPan::kIdMenu,
                                     "CGFLayerEditPatchMixEnvPan",
                                     "Failed to call CGFLayerEditPatchPan::OnCreate()."};
const GFMixEnvPageSpec kMixEnvEnv1 = {9,
                                      kGFTabEnv1,
                                      CGFLayerEditPatchMixEnvEnv1::kIdPointButton,
                                      CGFLayerEditPatchMixEnvEnv1::kIdNumber,
                                      CGFLayerEditPatchMixEnvEnv1::kIdMenu,
                                      "CGFLayerEditPatchMixEnvEnv1",
                                      "Failed to call CGFLayerEditPatchEnv1::OnCreate()."};
const GFMixEnvPageSpec kMixEnvLfo1 = {10,
                                      kGFTabLfo1,
                                      CGFLayerEditPatchMixEnvLfo1::kIdPointButton,
                                      CGFLayerEditPatchMixEnvLfo1::kIdNumber,
                                      CGFLayerEditPatchMixEnvLfo1::kIdMenu,
                                      "CGFLayerEditPatchMixEnvLfo1",
                                      "Failed to call CGFLayerEditPatchLfo1::OnCreate()."};
const GFMixEnvPageSpec kMixEnvLfo2 = {11,
                                      kGFTabLfo2,
                                      CGFLayerEditPatchMixEnvLfo2::kIdPointButton,
                                      CGFLayerEditPatchMixEnvLfo2::kIdNumber,
                                      CGFLayerEditPatchMixEnvLfo2::kIdMenu,
                                      "CGFLayerEditPatchMixEnvLfo2",
                                      "Failed to call CGFLayerEditPatchLfo2::OnCreate()."};
const GFMixEnvModPageSpec kMixEnvModPitch = {12,
                                             kGFTabPitch,
                                             CGFLayerEditPatchMixEnvModPitch::kIdAmount,
                                             CGFLayerEditPatchMixEnvModPitch::kIdSource,
                                             "CGFLayerEditPatchMixEnvModPitch",
                                             "Failed to call CGFLayerEditPatchPitch::OnCreate().",
                                             false};
const GFMixEnvModPageSpec kMixEnvModFilter = {13,
                                              kGFTabFilter,
                                              CGFLayerEditPatchMixEnvModFilter::kIdAmount,
                                              CGFLayerEditPatchMixEnvModFilter::kIdSource,
                                              "CGFLayerEditPatchMixEnvModFilter",
                                              "Failed to call CGFLayerEditPatchFilter::OnCreate().",
                                              false};
const GFMixEnvModPageSpec kMixEnvModAmp = {14,
                                           kGFTabAmp,
                                           CGFLayerEditPatchMixEnvModAmp::kIdAmount,
                                           CGFLayerEditPatchMixEnvModAmp::kIdSource,
                                           "CGFLayerEditPatchMixEnvModAmp",
                                           "Failed to call CGFLayerEditPatchAmp::OnCreate().",
                                           false};
const GFMixEnvModPageSpec kMixEnvModPan = {15,
                                           kGFTabPan,
                                           CGFLayerEditPatchMixEnvModPan::kIdAmount,
                                           CGFLayerEditPatchMixEnvModPan::kIdSource,
                                           "CGFLayerEditPatchMixEnvModPan",
                                           "Failed to call CGFLayerEditPatchPan::OnCreate().",
                                           false};
const GFMixEnvModPageSpec kMixEnvModEnv1 = {16,
                                            kGFTabEnv1,
                                            CGFLayerEditPatchMixEnvModEnv1::kIdAmount,
                                            CGFLayerEditPatchMixEnvModEnv1::kIdSource,
                                            "CGFLayerEditPatchMixEnvModEnv1",
                                            "Failed to call CGFLayerEditPatchEnv1::OnCreate().",
                                            true};
const GFMixEnvModPageSpec kMixEnvModLfo1 = {17,
                                            kGFTabLfo1,
                                            CGFLayerEditPatchMixEnvModLfo1::kIdAmount,
                                            CGFLayerEditPatchMixEnvModLfo1::kIdSource,
                                            "CGFLayerEditPatchMixEnvModLfo1",
                                            "Failed to call CGFLayerEditPatchLfo1::OnCreate().",
                                            false};
const GFMixEnvModPageSpec kMixEnvModLfo2 = {18,
                                            kGFTabLfo2,
                                            CGFLayerEditPatchMixEnvModLfo2::kIdAmount,
                                            CGFLayerEditPatchMixEnvModLfo2::kIdSource,
                                            "CGFLayerEditPatchMixEnvModLfo2",
                                            "Failed to call CGFLayerEditPatchLfo2::OnCreate().",
                                            false};

template <class Page>
CGFLayerLowerLcd* New()
{
  return new (std::nothrow) Page();
}

}  // namespace

CGFLayerEditPatchMixEnvPitch::CGFLayerEditPatchMixEnvPitch() : CGFLayerEditPatchMixEnvPage(kMixEnvPitch) {}
CGFLayerEditPatchMixEnvFilter::CGFLayerEditPatchMixEnvFilter() : CGFLayerEditPatchMixEnvPage(kMixEnvFilter) {}
CGFLayerEditPatchMixEnvAmp::CGFLayerEditPatchMixEnvAmp() : CGFLayerEditPatchMixEnvPage(kMixEnvAmp) {}
CGFLayerEditPatchMixEnvPan::CGFLayerEditPatchMixEnvPan() : CGFLayerEditPatchMixEnvPage(kMixEnvPan) {}
CGFLayerEditPatchMixEnvEnv1::CGFLayerEditPatchMixEnvEnv1() : CGFLayerEditPatchMixEnvPage(kMixEnvEnv1) {}
CGFLayerEditPatchMixEnvLfo1::CGFLayerEditPatchMixEnvLfo1() : CGFLayerEditPatchMixEnvPage(kMixEnvLfo1) {}
CGFLayerEditPatchMixEnvLfo2::CGFLayerEditPatchMixEnvLfo2() : CGFLayerEditPatchMixEnvPage(kMixEnvLfo2) {}
CGFLayerEditPatchMixEnvModPitch::CGFLayerEditPatchMixEnvModPitch() : CGFLayerEditPatchMixEnvModPage(kMixEnvModPitch) {}
CGFLayerEditPatchMixEnvModFilter::CGFLayerEditPatchMixEnvModFilter() : CGFLayerEditPatchMixEnvModPage(kMixEnvModFilter)
{
}
CGFLayerEditPatchMixEnvModAmp::CGFLayerEditPatchMixEnvModAmp() : CGFLayerEditPatchMixEnvModPage(kMixEnvModAmp) {}
CGFLayerEditPatchMixEnvModPan::CGFLayerEditPatchMixEnvModPan() : CGFLayerEditPatchMixEnvModPage(kMixEnvModPan) {}
CGFLayerEditPatchMixEnvModEnv1::CGFLayerEditPatchMixEnvModEnv1() : CGFLayerEditPatchMixEnvModPage(kMixEnvModEnv1) {}
CGFLayerEditPatchMixEnvModLfo1::CGFLayerEditPatchMixEnvModLfo1() : CGFLayerEditPatchMixEnvModPage(kMixEnvModLfo1) {}
CGFLayerEditPatchMixEnvModLfo2::CGFLayerEditPatchMixEnvModLfo2() : CGFLayerEditPatchMixEnvModPage(kMixEnvModLfo2) {}

void GFInstallPatchPages(CGFEditorBase& editor)
{
  editor.SetLowerPageCreator(5, &New<CGFLayerEditPatchMixEnvPitch>);
  editor.SetLowerPageCreator(6, &New<CGFLayerEditPatchMixEnvFilter>);
  editor.SetLowerPageCreator(7, &New<CGFLayerEditPatchMixEnvAmp>);
  editor.SetLowerPageCreator(8, &New<CGFLayerEditPatchMixEnvPan>);
  editor.SetLowerPageCreator(9, &New<CGFLayerEditPatchMixEnvEnv1>);
  editor.SetLowerPageCreator(10, &New<CGFLayerEditPatchMixEnvLfo1>);
  editor.SetLowerPageCreator(11, &New<CGFLayerEditPatchMixEnvLfo2>);
  editor.SetLowerPageCreator(12, &New<CGFLayerEditPatchMixEnvModPitch>);
  editor.SetLowerPageCreator(13, &New<CGFLayerEditPatchMixEnvModFilter>);
  editor.SetLowerPageCreator(14, &New<CGFLayerEditPatchMixEnvModAmp>);
  editor.SetLowerPageCreator(15, &New<CGFLayerEditPatchMixEnvModPan>);
  editor.SetLowerPageCreator(16, &New<CGFLayerEditPatchMixEnvModEnv1>);
  editor.SetLowerPageCreator(17, &New<CGFLayerEditPatchMixEnvModLfo1>);
  editor.SetLowerPageCreator(18, &New<CGFLayerEditPatchMixEnvModLfo2>);
}
