#include "glideformer/editor/GFLayerLowerLcd.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/editor/GFEditFields.h"
#include "glideformer/shell/GFCore.h"

namespace {

struct MenuSpec {
  const char* name;
  int count;
  const char* const* items;
};

const char* const kSourceItems[] = {"LINEAR KEYBOARD", "CENTERED KEYBOARD", "LINEAR VELOCITY", "EXPONENTIAL VELOCITY",
                                    "LFO 1",           "LFO 2",             "ENV 1",           "AFTERTOUCH",
                                    "AFTERTOUCH + MODWHEEL", "MOD WHEEL",   "MIDI 1",          "MIDI 2",
                                    "MOD PEDAL"};
const char* const kLoopItems[] = {"OFF", "0->3", "1->3", "2->3", "0<->3", "1<->3", "2<->3"};
const char* const kRepeatsItems[] = {"OFF", "1 - 126", "INF"};
const char* const kMacroItems[] = {"DEFAULT", "PIANO", "ORGAN", "ORGAN RELEASE", "BRASS", "STRING",
                                   "CLAV",    "DRUM",  "RAMP",  "ON",            "OFF"};
const char* const kLfoShapeItems[] = {"TRIANGLE", "SQUARE", "SAWTOOTH", "RAMP", "RANDOM"};
const char* const kOnOffItems[] = {"OFF", "ON"};

const MenuSpec kMenus[6] = {
    {"SourceCmn", 13, kSourceItems},     {"LoopCmn", 7, kLoopItems},         {"RepeatsCmn", 3, kRepeatsItems},
    {"Macro4AmpAndEnvCmn", 11, kMacroItems}, {"LfoShapeCmn", 5, kLfoShapeItems}, {"OnOffCmn", 2, kOnOffItems},
};

// Controllers with a name, long and short.
struct CCName {
  int controller;
  const char* longName;
  const char* shortName;
};
const CCName kCCNames[] = {
    {1, "Modulation Wheel", "Modulation"},   {2, "Breath Controller", "Breath Ctrl"},
    {4, "Foot Controller", "Foot Ctrl"},     {5, "Portamento time", "Porta time"},
    {7, "Main Volume", "Main Volume"},       {8, "Balance", "Balance"},
    {10, "Pan", "Pan"},                      {11, "Expression Controller", "Exp Ctrl"},
    {12, "Effects Controller", "Effects Ctrl"}, {64, "Damper Pedal", "Damper Pedal"},
    {65, "Portamento", "Portamento"},        {66, "Sostenuto", "Sostenuto"},
    {67, "Soft Pedal", "Soft Pedal"},        {69, "Hold 2", "Hold 2"},
    {91, "Ext Effects Depth", "Ext FX Depth"}, {92, "Tremolo Depth", "Tremolo Depth"},
    {93, "Chorus Depth", "Chorus Depth"},    {94, "Celeste Depth", "Celeste Depth"},
    {95, "Phaser Depth", "Phaser Depth"},
};

// The two tables of 127 rows of 32 bytes: row i names controller i + 1, row
// 126 is "No Assign".
struct CCTables {
  char rows[2][127][32];
  CCTables()
  {
    for (int form = 0; form < 2; ++form) {
      for (int i = 0; i < 126; ++i) {
        const int cc = i + 1;
        const char* name = nullptr;
        for (const CCName& n : kCCNames)
          if (n.controller == cc) name = form == 0 ? n.longName : n.shortName;
        if (name)
          std::snprintf(rows[form][i], 32, "CC%2d:%s", cc, name);
        else
          std::snprintf(rows[form][i], 32, "CC%2d", cc);
      }
      std::snprintf(rows[form][126], 32, "No Assign");
    }
  }
};
const CCTables& Tables()
{
  static const CCTables tables;
  return tables;
}

}  // namespace

void GetCCName(int index, char* buffer, int size, int shortForm)
{
  if (!buffer || size <= 0 || (shortForm != 0 && shortForm != 1)) return;
  const int row = ((index % 128) + 128) % 128;
  buffer[0] = '\0';
  if (row > 126) return;
  std::snprintf(buffer, static_cast<size_t>(size), "%s", Tables().rows[shortForm][row]);
}

char* FormatNumberText(int value, char* buffer, int width)
{
  if (!buffer) return buffer;
  char text[16];
  if (value > 0)
    std::snprintf(text, sizeof text, "+%d", value);
  else
    std::snprintf(text, sizeof text, "%d", value);
  if (width == -1) {
    std::strcpy(buffer, text);
    return buffer;
  }
  const int n = static_cast<int>(std::strlen(text));
  int at = 0;
  for (; at < width - n; ++at) buffer[at] = ' ';
  std::strcpy(buffer + at, text);
  return buffer;
}

void OnOffText(int value, char* buffer)
{
  if (!buffer) return;
  std::strcpy(buffer, value == 0 ? "OFF" : value == 1 ? "ON" : "err");
}

// ---------------------------------------------------------------------------

CGFLayerLowerLcd::CGFLayerLowerLcd() = default;

CGFLayerLowerLcd::~CGFLayerLowerLcd() { DestroyMenus(); }

bool CGFLayerLowerLcd::CreateMenus()
{
  for (int m = 0; m < 6; ++m) {
    const MenuSpec& spec = kMenus[m];
    char allocText[96], createText[96];
    std::snprintf(allocText, sizeof allocText, "Failed to allocate Menu %s instance.", spec.name);
    std::snprintf(createText, sizeof createText, "Failed to create Menu %s.", spec.name);
    try {
      menus_[m] = GFMakeMenu(spec.items, spec.count, allocText, createText);
    } catch (const char* e) {
      VruTrace("CGFLayerLowerLcd::OnCreate() - %s", e);
      return false;
    }
  }
  return true;
}

void CGFLayerLowerLcd::DestroyMenus()
{
  for (int m = 5; m >= 0; --m) {
    if (!menus_[m]) continue;
    menus_[m]->Destroy();
    delete menus_[m];
    menus_[m] = nullptr;
  }
}

bool CGFLayerLowerLcd::OnCreate()
{
  if (!CreateMenus()) return false;
  if (core_) listening_ = core_->AddListener(this);
  return true;
}

bool CGFLayerLowerLcd::OnDestroy()
{
  // Once RemoveListener returns no notification is running in this page.
  if (core_ && listening_) core_->RemoveListener(this);
  listening_ = false;
  core_ = nullptr;
  DestroyMenus();
  return true;
}

void CGFLayerLowerLcd::DoRefresh()
{
  if (CVruOffscreenContext* ctx = GetOffscreenContext()) ctx->ClearRect(0, 0, kWidth, kHeight);
}

void CGFLayerLowerLcd::OnPerfNoChanged(int) {}
void CGFLayerLowerLcd::OnPerfBankChanged(int) {}
void CGFLayerLowerLcd::OnEditMenuButton(int, int) {}
void CGFLayerLowerLcd::OnWaveListModeChanged(int) {}
void CGFLayerLowerLcd::OnPitchBendRangeChanged(int) {}
void CGFLayerLowerLcd::OnLowerHook() {}

void CGFLayerLowerLcd::DrawLcdString(int row, int column, const char* text, int length, int bitmap, int yOffset)
{
  CVruOffscreenContext* ctx = GetOffscreenContext();
  CVruBmp* font = Bitmap(bitmap);
  if (!ctx || !font) return;
  ctx->DrawCharString(column * 6 + 4, row * 12 + 29 + yOffset, text, length, font, 0, 0);
}

void CGFLayerLowerLcd::DrawLcdLabels(const GFLcdLabel* labels, int count)
{
  for (int i = 0; i < count; ++i) {
    const GFLcdLabel& l = labels[i];
    DrawLcdString(l.row, l.column, l.text, static_cast<int>(std::strlen(l.text)), l.bitmap, l.yOffset);
  }
}

bool CGFLayerLowerLcd::CreateBankButtonRow(CVruCtrlButton** buttons, int32_t id1, int x, int y)
{
  for (int b = 0; b < kGFBankCount; ++b) {
    CVruCtrlButtonParam param;
    param.x = x + 43 * b;
    param.y = y;
    param.bitmap = Bitmap(kGFBmpBankRam1 + b);
    param.count = 3;
    buttons[b] = MakeButton(param, id1, b, true);
    if (!buttons[b]) return false;
  }
  return true;
}

void CGFLayerLowerLcd::DestroyBankButtonRow(CVruCtrlButton** buttons)
{
  for (int b = 0; b < kGFBankCount; ++b) DestroyCtrl(buttons[b]);
}

void CGFLayerLowerLcd::TickBankButtonRow(CVruCtrlButton** buttons, int elapsedMs)
{
  for (int b = 0; b < kGFBankCount; ++b)
    if (buttons[b]) buttons[b]->OnIdle(elapsedMs);
}
