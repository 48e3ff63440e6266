#include "glideformer/editor/GFLayerEditFx.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruKey.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/editor/GFEditFields.h"
#include "glideformer/editor/GFEditorBase.h"
#include "glideformer/editor/GFFxContainer.h"
#include "glideformer/editor/GFFxPanels.h"
#include "glideformer/shell/GFCore.h"

namespace {

const char* const kFxNames[56] = {
    "00 NO EFFECT",
    "01 SMALL HALL - EQ",
    "02 MEDIUM HALL - EQ",
    "03 LARGE HALL - EQ",
    "04 SMALL ROOM - EQ",
    "05 LARGE ROOM - EQ",
    "06 LIVE STAGE - EQ",
    "07 WET PLATE - EQ",
    "08 DRY PLATE - EQ",
    "09 SPRING REVERB - EQ",
    "10 EARLY REFLECTIONS 1",
    "11 EARLY REFLECTIONS 2",
    "12 EARLY REFLECTIONS 3",
    "13 FORWARD GATED REVERB",
    "14 REVERSE GATED REVERB",
    "15 STEREO DELAY",
    "16 PING-PONG DELAY",
    "17 DUAL MONO DELAY",
    "18 MULTI-TAP DELAY - EQ 1",
    "19 MULTI-TAP DELAY - EQ 2",
    "20 MULTI-TAP DELAY - EQ 3",
    "21 STEREO CHORUS - EQ",
    "22 QUADRATURE CHORUS - EQ",
    "23 CROSSOVER CHORUS - EQ",
    "24 HARMONIC CHORUS",
    "25 STEREO FLANGER - EQ 1",
    "26 STEREO FLANGER - EQ 2",
    "27 CROSSOVER FLANGER - EQ",
    "28 ENHANCER/EXCITER - EQ",
    "29 DISTORTION - FILTER - EQ",
    "30 OVERDRIVE - FILTER - EQ",
    "31 STEREO PHASER 1",
    "32 STEREO PHASER 2",
    "33 ROTARY SPEAKER",
    "34 STEREO MOD-PAN - EQ",
    "35 QUAD MOD-PAN - EQ",
    "36 STEREO PARAMETRIC EQ",
    "37 CHORUS --> DELAY - EQ",
    "38 FLANGER --> DELAY - EQ",
    "39 DELAY/HALL",
    "40 DELAY/ROOM",
    "41 DELAY/CHORUS",
    "42 DELAY/FLANGER",
    "43 DELAY/DISTORTION",
    "44 DELAY/OVERDRIVE",
    "45 DELAY/PHASER",
    "46 DELAY/ROTARY SPEAKER",
    "47 STEREO PITCH SHIFTER",
    "48 MOD PITCH SHIFT - DLY",
    "49 STEREO COMP - LIM/GATE",
    "50 SMALL VOCODER 1",
    "51 SMALL VOCODER 2",
    "52 SMALL VOCODER 3",
    "53 SMALL VOCODER 4",
    "54 STEREO VOCODER - DLY 1",
    "55 STEREO VOCODER - DLY 2",
};
// Top-level titles, padded to their stored lengths.
const char* const kFxGroupTitles[27] = {
    "No Effect (0)                        ",
    "Reverb - EQ (1-9)                      ",
    "Early Reflections (10-12)                ",
    "Gated Reverb - EQ (13,14)                ",
    "Stereo Delay (15,16)                     ",
    "Dual Mono Delay (17)                  ",
    "Stereo Multi - Tap Delay - EQ (18-20)    ",
    "Stereo Chorus - EQ (21-23)               ",
    "Stereo Harmonic Chorus (24)           ",
    "Stereo Flanger (25-27)                   ",
    "Stereo Enhancer - Exciter - EQ (28)   ",
    "Distortion - Filter - EQ (29,30)         ",
    "Stereo Phaser (31,32)                    ",
    "Stereo Rotary Speaker (33)            ",
    "Mod - Pan - EQ (34,35)                   ",
    "Equalization (36)                     ",
    "Stereo Combi Mod/Fixed Delay - EQ (37,38)",
    "Dual Mono Delay - Reverb (39,40)         ",
    "Dual Mono Fixed/Mod Delay (41,42)        ",
    "Dual Mono Delay - Overdrive (43,44)      ",
    "Dual Mono Delay - Phaser (45)         ",
    "Dual Mono Delay - Rotary (46)         ",
    "Stereo Pitch Shifter/Delay (47)       ",
    "Mod Pitch Shift - Delay (48)          ",
    "Stereo Compressor - Limiter/Gate (49) ",
    "Small Vocoder 1/2/3/4 (50-53)            ",
    "Stereo Vocoder - Delay 1/2 (54,55)       ",
};
const char* const kFxGroup1Items[] = {
    "Small Hall - EQ (01)   ",
    "Medium Hall - EQ (02)  ",
    "Large Hall - EQ (03)   ",
    "Small Room - EQ (04)   ",
    "Large Room - EQ (05)   ",
    "Live Stage - EQ (06)   ",
    "Wet Plate - EQ (07)    ",
    "Dry Plate - EQ (08)    ",
    "Spring Reverb - EQ (09)",
};
const char* const kFxGroup2Items[] = {
    "Early Reflections 1 (10)",
    "Early Reflections 2 (11)",
    "Early Reflections 3 (12)",
};
const char* const kFxGroup3Items[] = {
    "Forward Gated Reverb (13)",
    "Reverse Gated Reverb (14)",
};
const char* const kFxGroup4Items[] = {
    "Stereo Delay (15)  ",
    "Ping-Pong Delay (16)",
};
const char* const kFxGroup6Items[] = {
    "Multi-Tap Delay - EQ 1 (18)",
    "Multi-Tap Delay - EQ 2 (19)",
    "Multi-Tap Delay - EQ 3 (20)",
};
const char* const kFxGroup7Items[] = {
    "Stereo Chorus - EQ (21)   ",
    "Quadrature Chorus - EQ (22)",
    "Crossover Chorus - EQ (23)",
};
const char* const kFxGroup9Items[] = {
    "Stereo Flanger - EQ 1 (25)",
    "Stereo Flanger - EQ 2 (26)",
    "Crossover Flanger - EQ (27)",
};
const char* const kFxGroup11Items[] = {
    "Distortion - Filter - EQ (29)",
    "Overdrive - Filter - EQ (30)",
};
const char* const kFxGroup12Items[] = {
    "Stereo Phaser 1 (31)",
    "Stereo Phaser 2 (32)",
};
const char* const kFxGroup14Items[] = {
    "Stereo Mod-Pan - EQ (34)",
    "Quad Mod-Pan - EQ (35) ",
};
const char* const kFxGroup16Items[] = {
    "Chorus --> Delay - EQ (37)",
    "Flanger --> Delay - EQ (38)",
};
const char* const kFxGroup17Items[] = {
    "Delay/Hall (39)",
    "Delay/Room (40)",
};
const char* const kFxGroup18Items[] = {
    "Delay/Chorus (41)",
    "Delay/Flanger (42)",
};
const char* const kFxGroup19Items[] = {
    "Delay/Distortion (43)",
    "Delay/Overdrive (44)",
};
const char* const kFxGroup25Items[] = {
    "Small Vocoder 1 (50)",
    "Small Vocoder 2 (51)",
    "Small Vocoder 3 (52)",
    "Small Vocoder 4 (53)",
};
const char* const kFxGroup26Items[] = {
    "Stereo Vocoder - DLY 1 (54)",
    "Stereo Vocoder - DLY 2 (55)",
};
struct GroupMenu {
  const char* const* items;
  int count;
};
#define GF_ITEMS(name) {name, static_cast<int>(sizeof name / sizeof name[0])}
const GroupMenu kGroupMenus[27] = {
    {nullptr, 0},           GF_ITEMS(kFxGroup1Items),  GF_ITEMS(kFxGroup2Items),  GF_ITEMS(kFxGroup3Items),
    GF_ITEMS(kFxGroup4Items), {nullptr, 0},            GF_ITEMS(kFxGroup6Items),  GF_ITEMS(kFxGroup7Items),
    {nullptr, 0},           GF_ITEMS(kFxGroup9Items),  {nullptr, 0},              GF_ITEMS(kFxGroup11Items),
    GF_ITEMS(kFxGroup12Items), {nullptr, 0},           GF_ITEMS(kFxGroup14Items), {nullptr, 0},
    GF_ITEMS(kFxGroup16Items), GF_ITEMS(kFxGroup17Items), GF_ITEMS(kFxGroup18Items), GF_ITEMS(kFxGroup19Items),
    {nullptr, 0},           {nullptr, 0},              {nullptr, 0},              {nullptr, 0},
    {nullptr, 0},           GF_ITEMS(kFxGroup25Items), GF_ITEMS(kFxGroup26Items),
};
#undef GF_ITEMS

const char* const kMixModSources[15] = {"NONE",   "WHEEL",  "AT",     "VEL",   "KEY",   "ENV",   "KEYDN", "FSW",
                                        "FSWTOG", "PEDAL",  "MIDI 1", "MIDI 2", "WH+AT", "JOY-X", "JOY-Y"};
const char* const kMixSeries[12] = {"OFF", "DRY", "9/1", "8/2", "7/3", "6/4", "5/5", "4/6", "3/7", "2/8", "1/9", "WET"};
const char* const kMixParallel[12] = {"OFF", "LEFT", "9/1", "8/2", "7/3", "6/4",
                                      "5/5", "4/6",  "3/7", "2/8", "1/9", "RIGHT"};

// The fields: position, columns, range and step of the drag, font.
struct FieldSpec {
  int x, y, columns, min, max, step, font;
};
const FieldSpec kNumberFields[2] = {
    {166, 77, 6, -639, 639, 10, kGFBmpFontField},
    {166, 89, 6, -639, 639, 10, kGFBmpFontField},
};
constexpr int kFontEffectType = 14;
const FieldSpec kMenuFields[7] = {
    {70, 29, 8, 0, 1, 1, kGFBmpFontField},    {70, 53, 8, 0, 599, 10, kGFBmpFontField},
    {70, 65, 8, 0, 599, 10, kGFBmpFontField}, {70, 77, 8, 0, 1, 1, kGFBmpFontField},
    {70, 89, 8, 0, 1, 1, kGFBmpFontField},    {286, 29, 27, 0, 1, 1, kFontEffectType},
    {286, 137, 27, 0, 1, 1, kFontEffectType},
};
// The performance effect parameter each menu field shows.
const int kMenuParams[7] = {0, 3, 4, 5, 6, 1, 2};

const GFLcdLabel kLabels[9] = {
    {0, 2, "Routing:", kGFBmpFontLabel}, {0, 37, "EFFECT1", kGFBmpFontLabel}, {2, 2, "Mix3:", kGFBmpFontLabel},
    {3, 2, "Mix4:", kGFBmpFontLabel},    {4, 2, "MixMod3:", kGFBmpFontLabel}, {4, 21, "Amt3:", kGFBmpFontLabel},
    {5, 2, "MixMod4:", kGFBmpFontLabel}, {5, 21, "Amt4:", kGFBmpFontLabel},   {9, 37, "EFFECT2", kGFBmpFontLabel},
};

constexpr int kBmpDiagramSeries = 9;
constexpr int kBmpDiagramParallel = 10;
constexpr int kVocoderDelayGroup = 26;
constexpr uint32_t kLeaderColour = 0xFF5A6A86u;  // the label font's ink, lighter

int ClampInt(int v, int lo, int hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

// ---------------------------------------------------------------------------
// Texts.

void CGFLayerEditFx::GetRoutingText(int routing, char* buffer)
{
  if (!buffer) return;
  std::strcpy(buffer, routing == 0 ? "PARALLEL" : routing == 1 ? "SERIES" : "err");
}

void CGFLayerEditFx::GetMixText(int level, bool series, char* buffer)
{
  if (!buffer) return;
  std::strcpy(buffer, level >= 0 && level <= 11 ? (series ? kMixSeries : kMixParallel)[level] : "err");
}

void CGFLayerEditFx::GetMixModSourceText(int source, char* buffer)
{
  if (!buffer) return;
  std::strcpy(buffer, source >= 0 && source <= 14 ? kMixModSources[source] : "err");
}

void CGFLayerEditFx::GetFxName(int type, char* buffer)
{
  if (!buffer) return;
  std::strcpy(buffer, type >= 0 && type <= 55 ? kFxNames[type] : "err");
}

int CGFLayerEditFx::GetFxGroup(int type) { return GFFxGroupOf(type); }

int CGFLayerEditFx::GetFxTypeFromCommand(int command)
{
  // Top-level items of the groups with a single type.
  switch (command) {
    case 1: return 0;
    case 6: return 17;
    case 9: return 24;
    case 11: return 28;
    case 14: return 33;
    case 16: return 36;
    case 21: return 45;
    case 22: return 46;
    case 23: return 47;
    case 24: return 48;
    case 25: return 49;
    default: break;
  }
  const int group = command / 256;
  const int item = command % 256 - 1;
  if (command <= 0 || group < 1 || group > 26 || item < 0 || item >= kGroupMenus[group].count) return -1;
  return GFFxFirstTypeOf(group) + item;
}

// ---------------------------------------------------------------------------
// Lifecycle.

CGFLayerEditFx::CGFLayerEditFx() = default;

CGFLayerEditFx::~CGFLayerEditFx()
{
  DestroyFxContainers();
  DestroyCtrl(mixModMenu_);
  for (CVruPopupMenu*& menu : fxMenus_) DestroyCtrl(menu);
  for (CVruCtrlCharEditText*& field : menus_) DestroyCtrl(field);
  for (CVruCtrlCharEditText*& field : numbers_) DestroyCtrl(field);
}

bool CGFLayerEditFx::OnCreate()
{
  const char* failure = nullptr;
  if (!CGFLayerEditBase::OnCreate())
    failure = "Failed to call CGFLayerEditBase::OnCreate().";
  else if (!CreateChrEdtTxtNumbers())
    failure = "Failed to create ChrEdtTxt Numbers.";
  else if (!CreateChrEdtTxtMenus())
    failure = "Failed to create ChrEdtTxt Menus.";
  else if (!CreateMenuMixMod())
    failure = "Failed to create Menu MixMod.";
  else if (!CreateMenuFxMenusId())
    failure = "Failed to create Menu FxId.";
  else if (!CreateFxContainers())
    failure = "Failed to create LayerEditFx.";
  if (!failure) return true;
  VruTrace("%s", failure);
  return false;
}

bool CGFLayerEditFx::OnDestroy()
{
  DestroyFxContainers();
  DestroyCtrl(mixModMenu_);
  for (CVruPopupMenu*& menu : fxMenus_) DestroyCtrl(menu);
  for (CVruCtrlCharEditText*& field : menus_) DestroyCtrl(field);
  for (CVruCtrlCharEditText*& field : numbers_) DestroyCtrl(field);
  return CGFLayerEditBase::OnDestroy();
}

namespace {
CVruCtrlCharEditText* MakeField(CGFLayerEditFx* page, const FieldSpec& s, int32_t id1, int32_t id2)
{
  CVruCtrlCharEditText* field =
      GFMakeField(page, {s.x, s.y, s.columns, s.font, kGFBmpFontSelected, s.min, s.max, s.step}, id1, id2);
  // Numbers may be typed longer than the field shows; they are clamped after.
  if (field) field->SetMaxLength(16);
  return field;
}

// A group of fields in index order; the first that cannot be made is traced.
bool MakeFields(CGFLayerEditFx* page, CVruCtrlCharEditText** fields, const FieldSpec* specs, int count, int32_t id,
                const char* trace, const char* failure)
{
  for (int i = 0; i < count; ++i) {
    fields[i] = MakeField(page, specs[i], id, i);
    if (!fields[i]) {
      VruTrace(trace, failure);
      return false;
    }
  }
  return true;
}
}  // namespace

bool CGFLayerEditFx::CreateChrEdtTxtNumbers()
{
  return MakeFields(this, numbers_, kNumberFields, 2, kIdNumber, "CGFLayerEditFx::CreateChrEdtTxtNumbers() - %s",
                    "Failed to create ChrEdtTxt Numbers.");
}

bool CGFLayerEditFx::CreateChrEdtTxtMenus()
{
  return MakeFields(this, menus_, kMenuFields, 7, kIdMenu, "CGFLayerEditFx::CreateChrEdtTxtMenus() - %s",
                    "Failed to create ChrEdtTxt Menus.");
}

bool CGFLayerEditFx::CreateMenuMixMod()
{
  try {
    mixModMenu_ =
        GFMakeMenu(kMixModSources, 15, "Failed to allocate Menu MixMod instance.", "Failed to create Menu MixMod.");
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerEditFx::CreateMenuMixMod() - %s", e);
    return false;
  }
}

void CGFLayerEditFx::FillFxMenu(int index)
{
  CVruPopupMenu* menu = fxMenus_[index];
  if (index == 0) {
    for (int g = 0; g < 27; ++g) menu->InsertItem(g, g + 1, kFxGroupTitles[g]);
  } else {
    for (int i = 0; i < kGroupMenus[index].count; ++i)
      menu->InsertItem(i, index * 256 + i + 1, kGroupMenus[index].items[i]);
  }
  menu->EnableAllItems(true);
}

bool CGFLayerEditFx::CreateMenuFxMenusId()
{
  try {
    for (int m = 0; m < 27; ++m) {
      fxMenus_[m] =
          GFMakeMenu(nullptr, 0, "Failed to allocate Menu FxMenus instance.", "Failed to create Menu FxMenus.");
      FillFxMenu(m);
    }
    for (int g = 1; g < 27; ++g)
      if (kGroupMenus[g].count > 0) fxMenus_[0]->SetSubMenu(g, fxMenus_[g]);
    return true;
  } catch (const char* e) {
    VruTrace("CGFLayerEditFx::CreateMenuFxMenusId() - %s", e);
    return false;
  }
}

bool CGFLayerEditFx::CreateFxContainers()
{
  try {
    for (int slot = 0; slot < 2; ++slot) {
      panels_[slot] = new (std::nothrow) CGFFxContainer();
      if (!panels_[slot]) throw "Failed to create background layer.";
      if (!panels_[slot]->Create(this, slot)) throw "Failed to create FxContainer.";
      panels_[slot]->DoRefresh();
    }
    return true;
  } catch (const char* e) {
    VruTrace("%s", e);
    return false;
  }
}

void CGFLayerEditFx::DestroyFxContainers()
{
  for (CGFFxContainer*& panel : panels_) {
    if (!panel) continue;
    panel->Destroy();
    delete panel;
    panel = nullptr;
  }
}

bool CGFLayerEditFx::CreateFxContainer(int group, int slot)
{
  if (slot != 0 && slot != 1) return false;
  CGFFxContainer* old = panels_[slot];
  CGFFxContainer* panel = GFNewFxPanel(group);
  panels_[slot] = panel;
  bool ok = panel && panel->Create(this, slot);
  if (old) {
    old->Destroy();
    delete old;
  }
  if (!ok) VruTrace("%s", "Failed to create fx container.");
  return ok;
}

// ---------------------------------------------------------------------------
// Synthesizer access: the current performance, under the core lock.

int CGFLayerEditFx::PerfFxGet(int param)
{
  if (!core_ || !synth_) return kGFBadValue;
  CGFCore::Guard guard(*core_);
  return synth_->getPerfFxParameter(core_->GetBank(), core_->GetProgram(), param, 0);
}

bool CGFLayerEditFx::PerfFxSet(int param, int value)
{
  if (!core_ || !synth_) return false;
  CGFCore::Guard guard(*core_);
  return synth_->setPerfFxParameter(core_->GetBank(), core_->GetProgram(), param, value);
}

int CGFLayerEditFx::CurrentPatchNumber()
{
  if (!core_ || !synth_) return -1;
  CGFCore::Guard guard(*core_);
  const int patch = synth_->getPartParameter(core_->GetBank(), core_->GetProgram(), GetCurrentPart(), 1, 0);
  return patch == kGFBadValue ? -1 : patch;
}

// ---------------------------------------------------------------------------
// Refresh.

void CGFLayerEditFx::GetFieldText(int field, int value, char* buffer)
{
  switch (field) {
    case kFieldRouting: GetRoutingText(value, buffer); break;
    case kFieldMix3:
    case kFieldMix4:
      GetMixText(value, menus_[kFieldRouting] && menus_[kFieldRouting]->GetValue() != 0, buffer);
      break;
    case kFieldMixMod3:
    case kFieldMixMod4: GetMixModSourceText(value, buffer); break;
    case kFieldEffect1:
    case kFieldEffect2: GetFxName(value, buffer); break;
    default: std::strcpy(buffer, "err"); break;
  }
}

void CGFLayerEditFx::SetMenuField(int field, int value, int fieldValue, bool redraw)
{
  CVruCtrlCharEditText* f = menus_[field];
  if (!f) return;
  char text[48];
  f->SetValue(fieldValue, redraw);
  GetFieldText(field, value, text);
  f->SetText(text, redraw);
  if (field == kFieldRouting) diagramDirty_ = true;
}

void CGFLayerEditFx::DoRefresh()
{
  // A handler of this page or of a panel may be inside a menu: the panels it
  // runs in must outlive it, so the rebuild waits for the next tick.
  if (editor_ && editor_->IsModal()) {
    RequestRefresh(false);
    return;
  }
  CGFLayerEditBase::DoRefresh();
  char text[48];
  for (int i = 0; i < 2; ++i) {
    const int v = PerfFxGet(7 + i);
    if (!numbers_[i]) continue;
    numbers_[i]->SetValue(v * 40, false);
    numbers_[i]->SetText(FormatNumberText(v, text, 6), false);
    numbers_[i]->Redraw(true, false);
  }
  for (int field = 0; field < 7; ++field) {
    const int v = PerfFxGet(kMenuParams[field]);
    const bool mix = field == kFieldMix3 || field == kFieldMix4;
    SetMenuField(field, v, mix ? v * 50 : v, false);
    if (menus_[field]) menus_[field]->Redraw(true, false);
  }
  shownTypes_[0] = menus_[kFieldEffect1] ? menus_[kFieldEffect1]->GetValue() : 0;
  shownTypes_[1] = menus_[kFieldEffect2] ? menus_[kFieldEffect2]->GetValue() : 0;
  SetShownFxType(shownTypes_[0], 0);
  SetShownFxType(shownTypes_[1], 1);
  effect2Locked_ = GetFxGroup(shownTypes_[0]) == kVocoderDelayGroup;
  for (int button = kGFEditMenuPatch; button <= kGFEditMenuBack; ++button) UpdateEditMenuButton(button);
  DrawLabels();
  for (int slot = 0; slot < 2; ++slot) {
    const int group = GetFxGroup(shownTypes_[slot]);
    DrawLabelBlock(group, slot);
    CreateFxContainer(group, slot);
  }
  for (CGFFxContainer* panel : panels_)
    if (panel) panel->DoRefresh();
  if (diagramDirty_) {
    diagramDirty_ = false;
    DrawDiagram();
  }
}

void CGFLayerEditFx::UpdateEditMenuButton(int button)
{
  const int patch = CurrentPatchNumber();
  switch (button) {
    case kGFEditMenuPatch:
      UpdatePatchButton(patch != -1);
      break;
    case kGFEditMenuEffects:
      SetEditMenuButtonValue(button, kGFEditMenuCurrent, true);
      break;
    case kGFEditMenuWaveSeq:
      if (IsWaveSeqOsc()) {
        SetEditMenuButtonValue(button, kGFEditMenuAvailable, true);
        SetWaveSeqEditable(true);
      } else {
        SetWaveSeqEditable(false);
        SetEditMenuButtonValue(button, kGFEditMenuUnavailable, true);
      }
      break;
    case kGFEditMenuBack: {
      if (!IsEditMode(false)) {
        SetEditMenuButtonValue(button, kGFEditMenuUnavailable, true);
        break;
      }
      const int prev = GetPrevMode();
      int value;
      if (patch != -1)
        value = prev == kGFModeEditWaveSeq && !IsWaveSeqOsc() ? kGFEditMenuUnavailable : kGFEditMenuAvailable;
      else
        value = prev == kGFModeEditPerf ? kGFEditMenuAvailable : kGFEditMenuUnavailable;
      SetEditMenuButtonValue(button, value, true);
      break;
    }
    default:
      break;
  }
}

void CGFLayerEditFx::DrawLabels()
{
  DrawLcdLabels(kLabels);
}

void CGFLayerEditFx::DrawLabelBlock(int group, int slot)
{
  const char* const* lines = GFFxPanelLabels(group);
  if (!lines) return;
  for (int k = 0; k < 6; ++k) {
    DrawLcdString(slot * 9 + 2 + k, 38, lines[k], 42, kGFBmpFontLabel, 0);
    DrawLabelLeaders(group, slot, k, lines[k]);
  }
}

// A label whose blanks hold no field of the panel (the stereo and multi-tap
// delays' "Input Level:", whose level is fixed and only its modulation has
// fields) gets a dotted leader to the next label of its line, so the row
// reads as the source and amount of that label rather than a missing value.
void CGFLayerEditFx::DrawLabelLeaders(int group, int slot, int line, const char* text)
{
  const GFFxPanelSpec* spec = GFFxPanelSpecOf(group);
  CVruOffscreenContext* ctx = GetOffscreenContext();
  if (!spec || !ctx) return;
  constexpr int kFirstColumn = 38, kColumns = 42;
  const int row = 2 + line;
  for (int c = 0; c < kColumns; ++c) {
    if (text[c] != ':' || (c + 1 < kColumns && text[c + 1] != ' ')) continue;
    int next = c + 1;
    while (next < kColumns && text[next] == ' ') ++next;
    if (next >= kColumns || next - c < 3) continue;
    bool held = false;
    for (int i = 0; i < spec->count && !held; ++i) {
      const GFFxField& f = spec->fields[i];
      const int first = f.column - kFirstColumn;
      held = f.row == row && first <= next - 1 && first + f.columns - 1 >= c + 1;
    }
    if (held) continue;
    // One dot every third pixel along the glyphs' baseline, clear of both labels.
    const int x0 = 4 + 6 * (kFirstColumn + c + 1) + 2, x1 = 4 + 6 * (kFirstColumn + next) - 3;
    const int y = 29 + 12 * (slot * 9 + row) + 6;
    ctx->SetFillColor(kLeaderColour);
    for (int x = x0; x <= x1; x += 3) ctx->FillRect(x, y, 1, 1);
  }
}

void CGFLayerEditFx::DrawDiagram()
{
  const int routing = menus_[kFieldRouting] ? menus_[kFieldRouting]->GetValue() : -1;
  if (routing != 0 && routing != 1) return;
  CVruBmp* picture = Bitmap(routing == 0 ? kBmpDiagramParallel : kBmpDiagramSeries);
  CVruOffscreenContext* ctx = GetOffscreenContext();
  if (!picture || !ctx) return;
  const int w = picture->GetWidth(), h = picture->GetHeight();
  ctx->ClearRect(kDiagramX, kDiagramY, w, h);
  ctx->DrawBitmap(kDiagramX, kDiagramY, w, h, picture, 0, 0);
  InvalidateArea(kDiagramX, kDiagramY, w, h);
}

void CGFLayerEditFx::OnIdle(int elapsedMs)
{
  CGFLayerEditBase::OnIdle(elapsedMs);
  for (CVruCtrlCharEditText* field : numbers_)
    if (field) field->OnIdle(elapsedMs);
  for (CVruCtrlCharEditText* field : menus_)
    if (field) field->OnIdle(elapsedMs);
  for (CGFFxContainer* panel : panels_)
    if (panel) panel->OnIdle(elapsedMs);
  if (diagramDirty_) RequestRefresh(false);
}

// ---------------------------------------------------------------------------
// Edit menu.

void CGFLayerEditFx::EndAllEdits()
{
  for (CGFFxContainer* panel : panels_)
    if (panel) panel->EndEdit();
  for (CVruCtrlCharEditText* field : numbers_)
    if (field) field->EndEdit();
  for (CVruCtrlCharEditText* field : menus_)
    if (field) field->EndEdit();
}

void CGFLayerEditFx::EndTypingBeforeLeaving() { EndAllEdits(); }
void CGFLayerEditFx::OnEditMenuPerform(int) { LeaveFor(kGFModeEditPerf); }
void CGFLayerEditFx::OnEditMenuPatch(int) { LeaveFor(kGFModeLastPatch); }
void CGFLayerEditFx::OnEditMenuWaveSeq(int) { LeaveFor(kGFModeEditWaveSeq); }

// ---------------------------------------------------------------------------
// Controls.

void CGFLayerEditFx::OnVruCtrlIntValueChanged(CVruCtrl* ctrl, int value)
{
  CGFLayerEditBase::OnVruCtrlIntValueChanged(ctrl, value);
  if (!ctrl) return;
  char text[48];
  const int i = ctrl->GetId2();
  if (ctrl->GetId1() == kIdNumber && (i == 0 || i == 1) && ctrl == numbers_[i]) {
    const int amount = value / 40;
    if (amount == PerfFxGet(7 + i)) return;
    PerfFxSet(7 + i, amount);
    numbers_[i]->SetValue(value, true);
    numbers_[i]->SetText(FormatNumberText(amount, text, 6), true);
  } else if (ctrl->GetId1() == kIdMenu && (i == kFieldMix3 || i == kFieldMix4) && ctrl == menus_[i]) {
    const int level = value / 50;
    if (level == PerfFxGet(kMenuParams[i])) return;
    PerfFxSet(kMenuParams[i], level);
    SetMenuField(i, level, value, true);
  }
}

void CGFLayerEditFx::OnVruCtrlPtrValueChanged(CVruCtrl* ctrl, const void* value)
{
  const char* typed = static_cast<const char*>(value);
  if (!ctrl || !typed) return;
  char text[48];
  const int i = ctrl->GetId2();
  if (ctrl->GetId1() == kIdNumber && (i == 0 || i == 1) && ctrl == numbers_[i]) {
    const int amount = ClampTyped(ParseTypedInt(typed), -15, 15);
    PerfFxSet(7 + i, amount);
    numbers_[i]->SetValue(amount * 40, true);
    numbers_[i]->SetText(FormatNumberText(amount, text, 6), true);
  } else if (ctrl->GetId1() == kIdMenu && (i == kFieldMix3 || i == kFieldMix4) && ctrl == menus_[i]) {
    // The field counts from 0 (DRY or LEFT); the level 0 is OFF.
    const int level = ClampInt(ParseTypedInt(typed), -1, 10) + 1;
    PerfFxSet(kMenuParams[i], level);
    SetMenuField(i, level, level * 50, true);
  }
}

void CGFLayerEditFx::ToggleRouting()
{
  CVruCtrlCharEditText* field = menus_[kFieldRouting];
  const int routing = ~field->GetValue() & 1;
  PerfFxSet(0, routing);
  SetMenuField(kFieldRouting, routing, routing, true);
  RequestRefresh(false);
}

void CGFLayerEditFx::ChooseMixMod(int field)
{
  CVruCtrlCharEditText* f = menus_[field];
  if (!mixModMenu_) return;
  const int current = f->GetValue();
  mixModMenu_->CheckAllItems(false);
  mixModMenu_->CheckItem(current, true);
  const VruRect& rc = f->GetRect();
  const int chosen = TrackMenu(mixModMenu_, rc.left, rc.top);
  if (chosen == -1 || chosen == current) return;
  PerfFxSet(kMenuParams[field], chosen);
  SetMenuField(field, chosen, chosen, true);
}

void CGFLayerEditFx::CheckFxMenus(int field, int type)
{
  for (CVruPopupMenu* menu : fxMenus_)
    if (menu) menu->CheckAllItems(false);
  if (!fxMenus_[0]) return;
  if (field == kFieldEffect2) {
    if (effect2Locked_)
      fxMenus_[0]->EnableAllItems(false);
    else
      fxMenus_[0]->EnableItem(kVocoderDelayGroup, false);
  }
  const int group = GetFxGroup(type);
  if (group < 0) return;
  if (kGroupMenus[group].count == 0)
    fxMenus_[0]->CheckItem(group, true);
  else if (fxMenus_[group])
    fxMenus_[group]->CheckItem(type - GFFxFirstTypeOf(group), true);
}

void CGFLayerEditFx::ChooseEffect(int field)
{
  CVruCtrlCharEditText* f = menus_[field];
  const int current = f->GetValue();
  CheckFxMenus(field, current);
  const VruRect& rc = f->GetRect();
  const int command = TrackMenuCommand(fxMenus_[0], rc.left, rc.top);
  if (field == kFieldEffect2 && fxMenus_[0]) fxMenus_[0]->EnableAllItems(true);
  const int type = GetFxTypeFromCommand(command);
  if (type == -1 || type == current) return;
  PerfFxSet(kMenuParams[field], type);
  SetMenuField(field, type, type, true);
  if (field == kFieldEffect1) {
    const int oldGroup = GetFxGroup(shownTypes_[0]);
    const int newGroup = GetFxGroup(type);
    shownTypes_[0] = type;
    if (newGroup != oldGroup) {
      if (effect2Locked_ && newGroup != kVocoderDelayGroup) {
        PerfFxSet(2, savedEffect2Type_);
        SetMenuField(kFieldEffect2, savedEffect2Type_, savedEffect2Type_, true);
        effect2Locked_ = false;
      }
      if (newGroup == kVocoderDelayGroup) {
        // A vocoder-delay takes both effect units.
        savedEffect2Type_ = 0;
        PerfFxSet(2, 0);
        SetMenuField(kFieldEffect2, 0, 0, true);
        effect2Locked_ = true;
      }
    }
  } else {
    shownTypes_[1] = type;
  }
  RequestRefresh(false);
}

bool CGFLayerEditFx::OnVruCtrlMouseLButtonDown(CVruCtrl* ctrl, int, int, unsigned)
{
  if (!ctrl || ctrl->GetId1() != kIdMenu) return false;
  const int i = ctrl->GetId2();
  if (i < 0 || i >= 7 || ctrl != menus_[i]) return false;
  switch (i) {
    case kFieldRouting:
      ToggleRouting();
      return true;
    case kFieldMixMod3:
    case kFieldMixMod4:
      ChooseMixMod(i);
      return true;
    case kFieldEffect1:
    case kFieldEffect2:
      ChooseEffect(i);
      return true;
    default:
      return false;
  }
}

bool CGFLayerEditFx::OnVruCtrlMouseLButtonDblClk(CVruCtrl* ctrl, int x, int y, unsigned flags)
{
  if (!ctrl) return false;
  const int i = ctrl->GetId2();
  if (ctrl->GetId1() == kIdNumber && (i == 0 || i == 1) && ctrl == numbers_[i]) {
    numbers_[i]->BeginEdit(nullptr);
    return true;
  }
  if (ctrl->GetId1() != kIdMenu || i < 0 || i >= 7 || ctrl != menus_[i]) return false;
  if (i == kFieldRouting) {
    OnVruCtrlMouseLButtonDown(ctrl, x, y, flags);
    return false;
  }
  if (i == kFieldMix3 || i == kFieldMix4) {
    menus_[i]->BeginEdit(nullptr);
    return true;
  }
  return false;
}
