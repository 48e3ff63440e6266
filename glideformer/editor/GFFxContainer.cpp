#include "glideformer/editor/GFFxContainer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "framework/VruSystem.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/editor/GFEditFields.h"
#include "glideformer/editor/GFLayerEditFx.h"
#include "glideformer/shell/GFCore.h"

const char* const CGFFxContainer::GFFxRateTable[101] = {
    "FIXED", " 0.03", " 0.06", " 0.09", " 0.12", " 0.15", " 0.18", " 0.21", " 0.24", " 0.27",
    " 0.30", " 0.33", " 0.36", " 0.39", " 0.42", " 0.45", " 0.48", " 0.51", " 0.54", " 0.57",
    " 0.60", " 0.63", " 0.66", " 0.69", " 0.73", " 0.76", " 0.80", " 0.84", " 0.88", " 0.93",
    " 0.97", " 1.00", " 1.07", " 1.13", " 1.18", " 1.24", " 1.31", " 1.37", " 1.44", " 1.51",
    " 1.59", " 1.67", " 1.75", " 1.84", " 1.93", " 2.00", " 2.13", " 2.24", " 2.35", " 2.47",
    " 2.59", " 2.72", " 2.86", " 3.00", " 3.15", " 3.31", " 3.48", " 3.65", " 3.83", " 4.00",
    " 4.23", " 4.44", " 4.66", " 4.90", " 5.14", " 5.40", " 5.67", " 6.00", " 6.26", " 6.57",
    " 6.90", " 7.25", " 7.61", " 8.00", " 8.39", " 8.82", " 9.26", " 9.72", "10.21", "10.72",
    "11.26", "11.83", "12.42", "13.00", "13.70", "14.39", "15.11", "15.87", "16.67", "17.00",
    "18.38", "19.30", "20.27", "21.29", "22.36", "23.48", "24.66", "26.00", "27.00", "28.57",
    "30.00",
};

const GFFxFreq CGFFxContainer::GFFxFreqTable[30] = {
    {20, "  20.0"},     {25, "  25.0"},     {32, "  32.0"},     {40, "  40.0"},     {50, "  50.0"},
    {64, "  64.0"},     {80, "  80.0"},     {100, " 100.0"},    {125, " 125.0"},    {160, " 160.0"},
    {200, " 200.0"},    {250, " 250.0"},    {320, " 320.0"},    {400, " 400.0"},    {500, " 500.0"},
    {640, " 640.0"},    {800, " 800.0"},    {1000, " 1.00k"},   {1250, " 1.25k"},   {1600, " 1.60k"},
    {2000, " 2.00k"},   {2500, " 2.50k"},   {3200, " 3.20k"},   {4000, " 4.00k"},   {5000, " 5.00k"},
    {6400, " 6.40k"},   {8000, " 8.00k"},   {10000, "10.00k"},  {12500, "12.50k"},  {15000, "15.00k"},
};

const char* const CGFFxContainer::GFFxDryWet10Table[11] = {"DRY", "9/1", "8/2", "7/3", "6/4", "5/5",
                                           "4/6", "3/7", "2/8", "1/9", "WET"};

namespace {

const char* const kSrcLeft[15] = {"NONE  ", "WHEEL ", "AT    ", "VEL   ", "KEY   ", "ENV   ", "KEYDN ", "FSW   ",
                                  "FSWTOG", "PEDAL ", "MIDI 1", "MIDI 2", "WH+AT ", "JOY-X ", "JOY-Y "};
const char* const kSrcRight[15] = {"  NONE", " WHEEL", "    AT", "   VEL", "   KEY", "   ENV", " KEYDN", "   FSW",
                                   "FSWTOG", " PEDAL", "MIDI 1", "MIDI 2", " WH+AT", " JOY-X", " JOY-Y"};
const char* const kSrcItems[15] = {"NONE", "WHEEL", "AT",     "VEL",   "KEY",    "ENV",   "KEYDN", "FSW",
                                   "FSWTOG", "PEDAL", "MIDI 1", "MIDI 2", "WH+AT", "JOY-X", "JOY-Y"};
const char* const kBusItems[4] = {"A", "B", "C", "D"};

// A new menu of the items; null, with the failure traced behind where,
// when it cannot be made.
CVruPopupMenu* MakeMenu(const char* const* items, int count, const char* allocFailure, const char* createFailure,
                        const char* where)
{
  try {
    return GFMakeMenu(items, count, allocFailure, createFailure);
  } catch (const char* e) {
    VruTrace("%s - %s", where, e);
    return nullptr;
  }
}

void DestroyMenu(CVruPopupMenu*& menu)
{
  if (!menu) return;
  menu->Destroy();
  delete menu;
  menu = nullptr;
}

}  // namespace

CGFFxContainer::CGFFxContainer() = default;

CGFFxContainer::~CGFFxContainer()
{
  DestroyMenu(menuABCD_);
  DestroyMenu(menuSrc_);
}

bool CGFFxContainer::Create(CGFLayerEditFx* owner, int effect)
{
  owner_ = owner;
  effect_ = effect == 1 ? 1 : 0;
  yOrigin_ = effect_ * kSlotPixels;
  // A menu that cannot be made is left out; the panel still gets its fields.
  if (!CreateMenuCmnSrc())
    VruTrace("%s", "Failed to create Menu CmnSrc.");
  else if (!CreateMenuCmnABCD())
    VruTrace("%s", "Failed to create Menu CmnABCD.");
  return OnCreate();
}

void CGFFxContainer::Destroy()
{
  DestroyMenu(menuABCD_);
  DestroyMenu(menuSrc_);
  OnDestroy();
}

bool CGFFxContainer::CreateMenuCmnSrc()
{
  menuSrc_ = MakeMenu(kSrcItems, 15, "Failed to allocate Menu CmnSrc instance.", "Failed to create Menu CmnSrc.",
                      "CGFFxContainer::CreateMenuCmnSrc()");
  return menuSrc_ != nullptr;
}

bool CGFFxContainer::CreateMenuCmnABCD()
{
  menuABCD_ = MakeMenu(kBusItems, 4, "Failed to allocate Menu CmnABCD instance.", "Failed to create Menu CmnABCD.",
                       "CGFFxContainer::CreateMenuCmnABCD()");
  return menuABCD_ != nullptr;
}

bool CGFFxContainer::OnCreate() { return true; }
bool CGFFxContainer::OnDestroy() { return true; }
void CGFFxContainer::OnIdle(int) {}
void CGFFxContainer::DoRefresh() {}
void CGFFxContainer::EndEdit() {}

// ---------------------------------------------------------------------------

int CGFFxContainer::FxGet(int param)
{
  CGFCore* core = owner_ ? owner_->GetCore() : nullptr;
  CGFSynth* synth = owner_ ? owner_->GetSynth() : nullptr;
  if (!core || !synth) return kGFBadValue;
  CGFCore::Guard guard(*core);
  return synth->getFxParameter(core->GetBank(), core->GetProgram(), effect_, param, 0);
}

bool CGFFxContainer::FxSet(int param, int value)
{
  CGFCore* core = owner_ ? owner_->GetCore() : nullptr;
  CGFSynth* synth = owner_ ? owner_->GetSynth() : nullptr;
  if (!core || !synth) return false;
  CGFCore::Guard guard(*core);
  return synth->setFxParameter(core->GetBank(), core->GetProgram(), effect_, param, value);
}

int CGFFxContainer::TrackMenu(CVruPopupMenu* menu, int x, int y)
{
  return owner_ ? owner_->TrackPanelMenu(menu, x, y) : -1;
}

// ---------------------------------------------------------------------------
// Text helpers and tables.

void CGFFxContainer::GetSrcText(int source, char* buffer, bool rightAligned)
{
  if (!buffer) return;
  if (source < 0 || source >= 15)
    std::strcpy(buffer, "err");
  else
    std::strcpy(buffer, rightAligned ? kSrcRight[source] : kSrcLeft[source]);
}

void CGFFxContainer::GetDryWet10Text(int step, char* buffer)
{
  if (!buffer) return;
  std::strcpy(buffer, step >= 0 && step <= 10 ? GFFxDryWet10Table[step] : "err");
}

void CGFFxContainer::GetFootswitchText(int value, char* buffer)
{
  if (!buffer) return;
  std::strcpy(buffer, value == 0 ? "DISABLE" : value == 1 ? " ENABLE" : "err");
}

void CGFFxContainer::GetABCDText(int value, char* buffer)
{
  if (!buffer) return;
  std::strcpy(buffer, value >= 0 && value <= 3 ? kBusItems[value] : "err");
}

int CGFFxContainer::RateToIndex(double rate)
{
  const double r = rate + 0.0005;
  for (int i = 0; i <= 100; ++i) {
    const double threshold = i == 0 ? 0.0005 : std::strtod(GFFxRateTable[i], nullptr);
    if (r < threshold) return i - 1;
  }
  return 101;
}

int CGFFxContainer::FreqToIndex(double value, bool inHz, bool restricted)
{
  const int lo = restricted ? 9 : 0;
  const int hi = restricted ? 27 : 29;
  int index = hi + 1;
  for (int i = lo; i <= hi; ++i) {
    const double threshold = inHz ? GFFxFreqTable[i].hz : GFFxFreqTable[i].hz * 0.001 - 0.0001;
    if (threshold > value) {
      index = i - 1;
      break;
    }
  }
  return index < lo ? lo : index > hi ? hi : index;
}

int CGFFxContainer::TypedFreqToIndex(double value, int param, bool restricted)
{
  int shown = FxGet(param);
  if (restricted) shown += 9;
  if (shown >= 0 && shown <= 16) return FreqToIndex(value, true, restricted);
  if (shown >= 17 && shown <= 29) return FreqToIndex(value, false, restricted);
  return 0;
}
