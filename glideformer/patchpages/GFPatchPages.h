#pragma once
// The fourteen patch edit pages the editor shows in modes 5 to 18: each joins
// one panel of the patch page with the mix-envelope editor (modes 5 to 11)
// or the mix-envelope modulation editor (modes 12 to 18), and the function
// that registers them with the editor's page factory. A page is its panel,
// its family and its record below.
#include "glideformer/patchpages/GFEditPatchMixEnvBase.h"
#include "glideformer/patchpages/GFEditPatchMixEnvModBase.h"
#include "glideformer/patchpages/GFLayerEditPatchAmp.h"
#include "glideformer/patchpages/GFLayerEditPatchFilter.h"
#include "glideformer/patchpages/GFLayerEditPatchLfo.h"
#include "glideformer/patchpages/GFLayerEditPatchPan.h"
#include "glideformer/patchpages/GFLayerEditPatchPitch.h"

class CGFEditorBase;

// Mode, own tab, point-button, number and menu ids, class name, and the text
// a failed panel creation is traced with.
inline constexpr GFMixEnvPageSpec kGFMixEnvPitchPage = {
    5,  kGFTabPitch, GFFourCC("bppi"), GFFourCC("tpmO"), GFFourCC("tpmM"), "CGFLayerEditPatchMixEnvPitch",
    "Failed to call CGFLayerEditPatchPitch::OnCreate()."};
inline constexpr GFMixEnvPageSpec kGFMixEnvFilterPage = {
    6,  kGFTabFilter, GFFourCC("bpfi"), GFFourCC("tfmO"), GFFourCC("tfmM"), "CGFLayerEditPatchMixEnvFilter",
    "Failed to call CGFLayerEditPatchFilter::OnCreate()."};
inline constexpr GFMixEnvPageSpec kGFMixEnvAmpPage = {
    7,  kGFTabAmp, GFFourCC("bpam"), GFFourCC("tAmo"), GFFourCC("tAmM"), "CGFLayerEditPatchMixEnvAmp",
    "Failed to call CGFLayerEditPatchAmp::OnCreate()."};
inline constexpr GFMixEnvPageSpec kGFMixEnvPanPage = {
    8,  kGFTabPan, GFFourCC("bppa"), GFFourCC("tPMo"), GFFourCC("tPMM"), "CGFLayerEditPatchMixEnvPan",
    "Failed to call CGFLayerEditPatchPan::OnCreate()."};
inline constexpr GFMixEnvPageSpec kGFMixEnvEnv1Page = {
    9,  kGFTabEnv1, GFFourCC("bpen"), GFFourCC("tEmo"), GFFourCC("tEmm"), "CGFLayerEditPatchMixEnvEnv1",
    "Failed to call CGFLayerEditPatchEnv1::OnCreate()."};
inline constexpr GFMixEnvPageSpec kGFMixEnvLfo1Page = {
    10, kGFTabLfo1, GFFourCC("bpl1"), GFFourCC("tLMo"), GFFourCC("tLMm"), "CGFLayerEditPatchMixEnvLfo1",
    "Failed to call CGFLayerEditPatchLfo1::OnCreate()."};
inline constexpr GFMixEnvPageSpec kGFMixEnvLfo2Page = {
    11, kGFTabLfo2, GFFourCC("bpl2"), GFFourCC("tLMO"), GFFourCC("tLMM"), "CGFLayerEditPatchMixEnvLfo2",
    "Failed to call CGFLayerEditPatchLfo2::OnCreate()."};

// Mode, own tab, amount and source ids, class name, the text a failed panel
// creation is traced with, and whether a press only grabs a bar.
inline constexpr GFMixEnvModPageSpec kGFMixEnvModPitchPage = {
    12, kGFTabPitch, GFFourCC("tpmo"), GFFourCC("tpmm"), "CGFLayerEditPatchMixEnvModPitch",
    "Failed to call CGFLayerEditPatchPitch::OnCreate().", false};
inline constexpr GFMixEnvModPageSpec kGFMixEnvModFilterPage = {
    13, kGFTabFilter, GFFourCC("tfmo"), GFFourCC("tfmm"), "CGFLayerEditPatchMixEnvModFilter",
    "Failed to call CGFLayerEditPatchFilter::OnCreate().", false};
inline constexpr GFMixEnvModPageSpec kGFMixEnvModAmpPage = {
    14, kGFTabAmp, GFFourCC("tamo"), GFFourCC("tamm"), "CGFLayerEditPatchMixEnvModAmp",
    "Failed to call CGFLayerEditPatchAmp::OnCreate().", false};
inline constexpr GFMixEnvModPageSpec kGFMixEnvModPanPage = {
    15, kGFTabPan, GFFourCC("tPmo"), GFFourCC("tPmm"), "CGFLayerEditPatchMixEnvModPan",
    "Failed to call CGFLayerEditPatchPan::OnCreate().", false};
inline constexpr GFMixEnvModPageSpec kGFMixEnvModEnv1Page = {
    16, kGFTabEnv1, GFFourCC("temo"), GFFourCC("temm"), "CGFLayerEditPatchMixEnvModEnv1",
    "Failed to call CGFLayerEditPatchEnv1::OnCreate().", true};
inline constexpr GFMixEnvModPageSpec kGFMixEnvModLfo1Page = {
    17, kGFTabLfo1, GFFourCC("tlmo"), GFFourCC("tlmm"), "CGFLayerEditPatchMixEnvModLfo1",
    "Failed to call CGFLayerEditPatchLfo1::OnCreate().", false};
inline constexpr GFMixEnvModPageSpec kGFMixEnvModLfo2Page = {
    18, kGFTabLfo2, GFFourCC("tLmo"), GFFourCC("tLmm"), "CGFLayerEditPatchMixEnvModLfo2",
    "Failed to call CGFLayerEditPatchLfo2::OnCreate().", false};

class CGFLayerEditPatchMixEnvPitch final
    : public CGFLayerEditPatchMixEnvPage<CGFLayerEditPatchPitch, kGFMixEnvPitchPage> {};
class CGFLayerEditPatchMixEnvFilter final
    : public CGFLayerEditPatchMixEnvPage<CGFLayerEditPatchFilter, kGFMixEnvFilterPage> {};
class CGFLayerEditPatchMixEnvAmp final
    : public CGFLayerEditPatchMixEnvPage<CGFLayerEditPatchAmp, kGFMixEnvAmpPage> {};
class CGFLayerEditPatchMixEnvPan final
    : public CGFLayerEditPatchMixEnvPage<CGFLayerEditPatchPan, kGFMixEnvPanPage> {};
class CGFLayerEditPatchMixEnvEnv1 final
    : public CGFLayerEditPatchMixEnvPage<CGFLayerEditPatchEnv1, kGFMixEnvEnv1Page> {};
class CGFLayerEditPatchMixEnvLfo1 final
    : public CGFLayerEditPatchMixEnvPage<CGFLayerEditPatchLfo1, kGFMixEnvLfo1Page> {};
class CGFLayerEditPatchMixEnvLfo2 final
    : public CGFLayerEditPatchMixEnvPage<CGFLayerEditPatchLfo2, kGFMixEnvLfo2Page> {};

class CGFLayerEditPatchMixEnvModPitch final
    : public CGFLayerEditPatchMixEnvModPage<CGFLayerEditPatchPitch, kGFMixEnvModPitchPage> {};
class CGFLayerEditPatchMixEnvModFilter final
    : public CGFLayerEditPatchMixEnvModPage<CGFLayerEditPatchFilter, kGFMixEnvModFilterPage> {};
class CGFLayerEditPatchMixEnvModAmp final
    : public CGFLayerEditPatchMixEnvModPage<CGFLayerEditPatchAmp, kGFMixEnvModAmpPage> {};
class CGFLayerEditPatchMixEnvModPan final
    : public CGFLayerEditPatchMixEnvModPage<CGFLayerEditPatchPan, kGFMixEnvModPanPage> {};
class CGFLayerEditPatchMixEnvModEnv1 final
    : public CGFLayerEditPatchMixEnvModPage<CGFLayerEditPatchEnv1, kGFMixEnvModEnv1Page> {};
class CGFLayerEditPatchMixEnvModLfo1 final
    : public CGFLayerEditPatchMixEnvModPage<CGFLayerEditPatchLfo1, kGFMixEnvModLfo1Page> {};
class CGFLayerEditPatchMixEnvModLfo2 final
    : public CGFLayerEditPatchMixEnvModPage<CGFLayerEditPatchLfo2, kGFMixEnvModLfo2Page> {};

// Registers the page of every mode 5 to 18 with the editor.
void GFInstallPatchPages(CGFEditorBase& editor);
