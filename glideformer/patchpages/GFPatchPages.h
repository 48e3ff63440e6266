#pragma once
// The fourteen patch edit pages the editor shows in modes 5 to 18: each joins
// one panel of the patch page with the mix-envelope editor (modes 5 to 11)
// or the mix-envelope modulation editor (modes 12 to 18), and the function
// that registers them with the editor's page factory.
#include "glideformer/patchpages/GFEditPatchMixEnvBase.h"
#include "glideformer/patchpages/GFEditPatchMixEnvModBase.h"
#include "glideformer/patchpages/GFLayerEditPatchAmp.h"
#include "glideformer/patchpages/GFLayerEditPatchFilter.h"
#include "glideformer/patchpages/GFLayerEditPatchLfo.h"
#include "glideformer/patchpages/GFLayerEditPatchPan.h"
#include "glideformer/patchpages/GFLayerEditPatchPitch.h"

class CGFEditorBase;

class CGFLayerEditPatchMixEnvPitch final : public CGFLayerEditPatchMixEnvPage<CGFLayerEditPatchPitch> {
 public:
  static constexpr int32_t kIdPointButton = GFFourCC("bppi");
  static constexpr int32_t kIdNumber = GFFourCC("tpmO");
  static constexpr int32_t kIdMenu = GFFourCC("tpmM");
  CGFLayerEditPatchMixEnvPitch();
};
class CGFLayerEditPatchMixEnvFilter final : public CGFLayerEditPatchMixEnvPage<CGFLayerEditPatchFilter> {
 public:
  static constexpr int32_t kIdPointButton = GFFourCC("bpfi");
  static constexpr int32_t kIdNumber = GFFourCC("tfmO");
  static constexpr int32_t kIdMenu = GFFourCC("tfmM");
  CGFLayerEditPatchMixEnvFilter();
};
class CGFLayerEditPatchMixEnvAmp final : public CGFLayerEditPatchMixEnvPage<CGFLayerEditPatchAmp> {
 public:
  static constexpr int32_t kIdPointButton = GFFourCC("bpam");
  static constexpr int32_t kIdNumber = GFFourCC("tAmo");
  static constexpr int32_t kIdMenu = GFFourCC("tAmM");
  CGFLayerEditPatchMixEnvAmp();
};
class CGFLayerEditPatchMixEnvPan final : public CGFLayerEditPatchMixEnvPage<CGFLayerEditPatchPan> {
 public:
  static constexpr int32_t kIdPointButton = GFFourCC("bppa");
  static constexpr int32_t kIdNumber = GFFourCC("tPMo");
  static constexpr int32_t kIdMenu = GFFourCC("tPMM");
  CGFLayerEditPatchMixEnvPan();
};
class CGFLayerEditPatchMixEnvEnv1 final : public CGFLayerEditPatchMixEnvPage<CGFLayerEditPatchEnv1> {
 public:
  static constexpr int32_t kIdPointButton = GFFourCC("bpen");
  static constexpr int32_t kIdNumber = GFFourCC("tEmo");
  static constexpr int32_t kIdMenu = GFFourCC("tEmm");
  CGFLayerEditPatchMixEnvEnv1();
};
class CGFLayerEditPatchMixEnvLfo1 final : public CGFLayerEditPatchMixEnvPage<CGFLayerEditPatchLfo1> {
 public:
  static constexpr int32_t kIdPointButton = GFFourCC("bpl1");
  static constexpr int32_t kIdNumber = GFFourCC("tLMo");
  static constexpr int32_t kIdMenu = GFFourCC("tLMm");
  CGFLayerEditPatchMixEnvLfo1();
};
class CGFLayerEditPatchMixEnvLfo2 final : public CGFLayerEditPatchMixEnvPage<CGFLayerEditPatchLfo2> {
 public:
  static constexpr int32_t kIdPointButton = GFFourCC("bpl2");
  static constexpr int32_t kIdNumber = GFFourCC("tLMO");
  static constexpr int32_t kIdMenu = GFFourCC("tLMM");
  CGFLayerEditPatchMixEnvLfo2();
};

class CGFLayerEditPatchMixEnvModPitch final : public CGFLayerEditPatchMixEnvModPage<CGFLayerEditPatchPitch> {
 public:
  static constexpr int32_t kIdAmount = GFFourCC("tpmo");
  static constexpr int32_t kIdSource = GFFourCC("tpmm");
  CGFLayerEditPatchMixEnvModPitch();
};
class CGFLayerEditPatchMixEnvModFilter final : public CGFLayerEditPatchMixEnvModPage<CGFLayerEditPatchFilter> {
 public:
  static constexpr int32_t kIdAmount = GFFourCC("tfmo");
  static constexpr int32_t kIdSource = GFFourCC("tfmm");
  CGFLayerEditPatchMixEnvModFilter();
};
class CGFLayerEditPatchMixEnvModAmp final : public CGFLayerEditPatchMixEnvModPage<CGFLayerEditPatchAmp> {
 public:
  static constexpr int32_t kIdAmount = GFFourCC("tamo");
  static constexpr int32_t kIdSource = GFFourCC("tamm");
  CGFLayerEditPatchMixEnvModAmp();
};
class CGFLayerEditPatchMixEnvModPan final : public CGFLayerEditPatchMixEnvModPage<CGFLayerEditPatchPan> {
 public:
  static constexpr int32_t kIdAmount = GFFourCC("tPmo");
  static constexpr int32_t kIdSource = GFFourCC("tPmm");
  CGFLayerEditPatchMixEnvModPan();
};
class CGFLayerEditPatchMixEnvModEnv1 final : public CGFLayerEditPatchMixEnvModPage<CGFLayerEditPatchEnv1> {
 public:
  static constexpr int32_t kIdAmount = GFFourCC("temo");
  static constexpr int32_t kIdSource = GFFourCC("temm");
  CGFLayerEditPatchMixEnvModEnv1();
};
class CGFLayerEditPatchMixEnvModLfo1 final : public CGFLayerEditPatchMixEnvModPage<CGFLayerEditPatchLfo1> {
 public:
  static constexpr int32_t kIdAmount = GFFourCC("tlmo");
  static constexpr int32_t kIdSource = GFFourCC("tlmm");
  CGFLayerEditPatchMixEnvModLfo1();
};
class CGFLayerEditPatchMixEnvModLfo2 final : public CGFLayerEditPatchMixEnvModPage<CGFLayerEditPatchLfo2> {
 public:
  static constexpr int32_t kIdAmount = GFFourCC("tLmo");
  static constexpr int32_t kIdSource = GFFourCC("tLmm");
  CGFLayerEditPatchMixEnvModLfo2();
};

// Registers the page of every mode 5 to 18 with the editor.
void GFInstallPatchPages(CGFEditorBase& editor);
