// The pages' tables against the layout the instrument's pages are known by,
// written out here value by value (and not read from the code's own
// tables): a sample of every effect panel's fields (place, width, the
// parameter shown, its range, the texts), whole label lines, the 56 effect
// names, every field of the global page and the columns of the
// wave-sequence page, with some of the labels drawn around them.
#include <string>
#include <vector>

#include "GfEdPageSummary.h"
#include "glideformer/editor/GFFxContainer.h"
#include "glideformer/editor/GFFxPanels.h"
#include "glideformer/editor/GFLayerEditFx.h"
#include "glideformer/editor/GFLayerEditWaveSeq.h"
#include "glideformer/editor/GFLayerGlobal.h"

namespace {

class GfEdPageTables : public GfEdFixture {
 protected:
  int Bank() { return core_->GetBank(); }
  int Program() { return core_->GetProgram(); }
  void SetPerfFx(int param, int value)
  {
    CGFCore::Guard guard(*core_);
    synth()->setPerfFxParameter(Bank(), Program(), param, value);
  }
  int Fx(int slot, int param)
  {
    CGFCore::Guard guard(*core_);
    return synth()->getFxParameter(Bank(), Program(), slot, param, 0);
  }
  void SetFx(int slot, int param, int value)
  {
    CGFCore::Guard guard(*core_);
    synth()->setFxParameter(Bank(), Program(), slot, param, value);
  }
  // The effect page with type in slot (slot 1 over No Effect in slot 0).
  CGFLayerEditFx* ShowType(int slot, int type)
  {
    if (!dynamic_cast<CGFLayerEditFx*>(lower())) SwitchTo(kGFModeEditFx);
    SetPerfFx(1, slot == 0 ? type : 0);
    SetPerfFx(2, slot == 1 ? type : 0);
    Refresh();
    return dynamic_cast<CGFLayerEditFx*>(lower());
  }
  void Refresh()
  {
    lower()->RequestRefresh(false);
    Tick();
  }
  CVruCtrlCharEditText* Field(const char* id, int index)
  {
    return dynamic_cast<CVruCtrlCharEditText*>(Ctrl(lower(), id, index));
  }
  void TypeInto(CVruCtrl* field, const std::string& text)
  {
    const VruRect& r = field->GetRect();
    DoubleClick(kGFLowerX + r.left + 3, kGFLowerY + r.top + 4);
    Type(text);
  }
};

std::string Shown(CVruCtrlCharEditText* f) { return f ? f->GetDisplayText() : "(none)"; }

// One field of an effect panel, of effect slot 1: where it sits, which
// parameter it shows, the texts of two values, and where typed input beyond
// its range ends (not checked for menus, toggles and titles: typed = false).
struct FxRow {
  int type;
  const char* id;
  int index;
  int row, column, columns;
  int param;
  int v1;
  const char* t1;
  int v2;
  const char* t2;
  bool typed;
  int min, max;
};

const FxRow kFxRows[] = {
    // Reverb - EQ, every field.
    {1, "teRE", 0, 3, 51, 5, 3, 17, "   17", 230, "  230", true, 0, 400},
    {1, "teRE", 1, 4, 51, 5, 5, 8, "    8", 99, "   99", true, 0, 99},
    {1, "teRE", 2, 5, 51, 5, 4, 1, "    1", 10, "   10", true, 1, 10},
    {1, "teRE", 3, 6, 51, 5, 6, 45, "   45", 0, "    0", true, 0, 99},
    {1, "teRE", 4, 2, 76, 3, 2, -7, " -7", 15, "+15", true, -15, 15},
    {1, "teRE", 5, 7, 48, 8, 11, -12, "     -12", 5, "      +5", true, -12, 12},
    {1, "teRE", 6, 7, 69, 8, 12, 3, "      +3", -1, "      -1", true, -12, 12},
    {1, "teRE", 7, 2, 64, 6, 1, 3, "VEL   ", 14, "JOY-Y ", false, 0, 14},
    {1, "teRE", 8, 2, 51, 5, 0, 30, "70/30", 100, "  WET", true, 0, 100},
    // Medium hall: the pre delay reaches 375 ms only.
    {2, "teRE", 0, 3, 51, 5, 3, 12, "   12", 375, "  375", true, 0, 375},
    // Stereo Delay, every field.
    {15, "teSD", 0, 2, 51, 5, 0, 1, "99/ 1", 0, "  DRY", true, 0, 100},
    {15, "teSD", 1, 2, 64, 6, 1, 9, "PEDAL ", 0, "NONE  ", false, 0, 14},
    {15, "teSD", 2, 2, 76, 3, 2, 4, " +4", -15, "-15", true, -15, 15},
    {15, "teSD", 3, 3, 64, 6, 10, 5, "ENV   ", 12, "WH+AT ", false, 0, 14},
    {15, "teSD", 4, 3, 76, 3, 11, -3, " -3", 0, "  0", true, -15, 15},
    {15, "teSD", 5, 4, 51, 5, 6, 256, "  256", 500, "  500", true, 0, 500},
    {15, "teSD", 6, 4, 64, 6, 4, 13, "JOY-X ", 2, "AT    ", false, 0, 14},
    {15, "teSD", 7, 4, 76, 3, 5, 9, " +9", -9, " -9", true, -15, 15},
    {15, "teSD", 8, 5, 55, 3, 7, 0, "1:1", 22, "2:1", true, 0, 42},
    {15, "teSD", 9, 6, 54, 4, 13, -100, "-100", 40, " +40", true, -100, 100},
    // Stereo Chorus - EQ, every field.
    {21, "teCE", 0, 2, 51, 5, 3, 11, "   11", 480, "  480", true, 0, 500},
    {21, "teCE", 1, 3, 51, 5, 4, 23, "   23", 0, "    0", true, 0, 500},
    {21, "teCE", 2, 2, 72, 7, 1, 0, "DISABLE", 1, " ENABLE", false, 0, 1},
    {21, "teCE", 3, 4, 51, 5, 5, 1, " 0.03", 31, " 1.00", false, 1, 100},
    {21, "teCE", 4, 4, 64, 6, 6, 7, "FSW   ", 8, "FSWTOG", false, 0, 14},
    {21, "teCE", 5, 4, 76, 3, 7, 11, "+11", -2, " -2", true, -15, 15},
    {21, "teCE", 6, 5, 51, 5, 8, 60, "   60", 100, "  100", true, 0, 100},
    {21, "teCE", 7, 6, 49, 11, 9, 0, "SINE-10    ", -21, "TRIANGLE+10", false, -21, 20},
    {21, "teCE", 8, 7, 48, 8, 10, 0, "       0", 12, "     +12", true, -12, 12},
    {21, "teCE", 9, 7, 69, 8, 11, -5, "      -5", 1, "      +1", true, -12, 12},
    // A field or two of every other panel.
    {10, "teER", 4, 4, 51, 5, 4, 1, "    1", 80, "   80", true, 1, 80},
    {13, "teGR", 1, 3, 53, 6, 4, 20, "    20", 200, "   200", true, 0, 200},
    {13, "teGR", 4, 6, 53, 6, 2, 0, "  NONE", 9, " PEDAL", false, 0, 14},
    {17, "teMD", 0, 3, 52, 4, 0, 1, " DRY", 11, " WET", false, 1, 11},
    {17, "teMD", 4, 5, 52, 4, 2, -100, "-100", 55, " +55", true, -100, 100},
    {18, "teTD", 7, 6, 52, 4, 8, 50, " +50", -1, "  -1", true, -100, 100},
    {24, "teHC", 9, 6, 50, 6, 10, 8, " 1.00k", 0, " 160.0", false, 0, 18},
    {25, "teFE", 3, 4, 50, 6, 5, 0, "MANUAL", 5, "     5", true, 0, 100},
    {28, "teEE", 0, 2, 55, 3, 0, 1, "DRY", 6, "5/5", false, 1, 11},
    {28, "teEE", 2, 4, 55, 3, 2, 1, "  1", 20, " 20", true, 1, 20},
    {29, "teDE", 2, 3, 52, 4, 2, 1, "   1", 111, " 111", true, 1, 111},
    {31, "teSP", 0, 2, 51, 5, 0, -1, " -9/1", 0, "  DRY", true, -10, 10},
    {33, "teRS", 4, 5, 73, 6, 5, 9, " PEDAL", 12, " WH+AT", false, 0, 14},
    {33, "teRS", 5, 6, 50, 6, 6, 31, "  1.00", 1, "  0.03", false, 1, 100},
    {34, "teMP", 0, 2, 51, 5, 0, 3, "  8/2", 11, "  WET", false, 1, 11},
    {36, "tePE", 0, 2, 50, 6, 7, 17, " 1.00k", 0, "  20.0", false, 0, 29},
    {36, "tePE", 1, 2, 68, 9, 8, 12, "      +12", -3, "       -3", true, -12, 12},
    {37, "teCD", 5, 4, 72, 5, 5, 450, "  450", 7, "    7", true, 0, 450},
    {39, "teDR", 4, 4, 72, 5, 4, 150, "  150", 0, "    0", true, 0, 150},
    {40, "teDR", 4, 4, 72, 5, 4, 250, "  250", 3, "    3", true, 0, 250},
    {41, "teDC", 4, 4, 72, 5, 4, 31, " 1.00", 100, "30.00", false, 1, 100},
    {43, "teDD", 3, 3, 72, 5, 3, 1, "    1", 111, "  111", true, 1, 111},
    {45, "teDP", 3, 3, 72, 5, 3, 0, "    0", 100, "  100", true, 0, 100},
    {46, "teDS", 3, 3, 74, 3, 4, 1, "  1", 15, " 15", true, 1, 15},
    {46, "teDS", 4, 6, 71, 6, 5, 0, "  NONE", 14, " JOY-Y", false, 0, 14},
    {47, "tePS", 5, 5, 52, 4, 3, 1, "   1", 100, " 100", true, 1, 100},
    {48, "teMS", 3, 3, 52, 4, 8, 490, " 490", 2, "   2", true, 0, 490},
    {48, "teMS", 4, 4, 52, 4, 7, 17, "  17", 0, "   0", true, 0, 490},
    {48, "teMS", 5, 5, 52, 4, 9, 40, " +40", 0, "   0", true, 0, 100},
    {49, "teST", 0, 2, 49, 7, 0, 3, "  BUS A", 2, "BUS C+D", false, 0, 6},
    {49, "teST", 1, 2, 75, 4, 1, 100, " 100", 9, "   9", true, 0, 100},
    {50, "teMV", 0, 2, 53, 3, 0, 2, "  C", 0, "  A", false, 0, 3},
    {50, "teMV", 4, 4, 53, 3, 4, 10, " 10", 0, "  0", true, 0, 10},
    {54, "teSV", 0, 2, 52, 4, 0, 3, "   D", 1, "   B", false, 0, 3},
    {54, "teSV", 8, 6, 52, 4, 8, 1000, "1000", 50, "  50", true, 0, 1000},
};

// Whole label lines (slot 1 rows) of some panels.
struct LabelLine {
  int type;
  int row;
  const char* text;
};
const LabelLine kLabelLines[] = {
    {1, 2, "Dry/Wet Mix:          Src:        Amt:    "},
    {1, 3, "Pre Delay:        mS                      "},
    {1, 4, "Decay Time:                               "},
    {1, 5, "E/R Level:                                "},
    {1, 6, "HF Damping:                               "},
    {1, 7, "Low EQ:           dB  High EQ:         dB "},
    {10, 4, "Decay Time:       mSx10                   "},
    {13, 5, "Gate Hold Time:      mSx10                "},
    {15, 2, "Dry/Wet Mix:          Src:        Amt:    "},
    {15, 3, "Input Level:          Src:        Amt:    "},
    {15, 4, "Delay Time:       mS  Src:        Amt:    "},
    {15, 5, "L/R Delay Factor:                         "},
    {15, 6, "Feedback:                                 "},
    {17, 2, "  Delay (CH A)          Delay (CH B)      "},
    {21, 2, "Delay Left:       mS  Footswitch:         "},
    {21, 6, "Lfo Shape:                                "},
    {24, 6, "Split Point:      Hz                      "},
    {25, 4, "Ramp Speed:           Src:        Amt:    "},
    {28, 3, "Harmonic Density:                         "},
    {29, 4, "Hot Spot:             Src:        Amt:    "},
    {31, 2, "Dry/Wet Mix:          Footswitch:         "},
    {33, 5, "Rotor Speed           Mod:                "},
    {36, 2, "High Freq:        Hz  Level:           dB "},
    {39, 2, "  Delay (CH A)          Reverb (CH B)     "},
    {39, 6, "                      HF Damping:         "},
    {46, 2, "  Delay (CH A)         Roto Speaker (CH B)"},
    {48, 6, "Max Shift:        Steps                   "},
    {48, 7, "Shift Scaler:     %   Src:        Amt:    "},
    {49, 2, "Ctrl Src:             Sensitivity:        "},
    {50, 3, "Carrier Bus:          Sensitivity:        "},
    {54, 6, "Delay Time:           Feedback:           "},
    {54, 7, "Delay Level:                              "},
};

// A label line as drawn: every character where the line has one, and where
// it has a blank either nothing or a field over it ('?'), never a letter.
void ExpectLabelLine(CGFLayerBase* page, int row, const char* text)
{
  const std::string drawn = GfEdReadLcd(page, row, 38, 42, kGFBmpFontLabel);
  for (size_t i = 0; i < 42; ++i) {
    if (text[i] != ' ')
      EXPECT_EQ(drawn[i], text[i]) << "column " << 38 + i << " of \"" << text << "\", drawn \"" << drawn << "\"";
    else
      EXPECT_TRUE(drawn[i] == ' ' || drawn[i] == '?')
          << "column " << 38 + i << " of \"" << text << "\", drawn \"" << drawn << "\"";
  }
}

}  // namespace

TEST_F(GfEdPageTables, EffectPanelFieldsSitShowAndHoldAsTheLayoutHasThem)
{
  for (int slot = 0; slot < 2; ++slot) {
    for (const FxRow& r : kFxRows) {
      if (slot == 1 && r.type >= 54) continue;  // the vocoder-delay is effect 1's only
      SCOPED_TRACE("slot " + std::to_string(slot + 1) + " type " + std::to_string(r.type) + " " + r.id + " " +
                   std::to_string(r.index));
      ShowType(slot, r.type);
      CVruCtrlCharEditText* f = Field(r.id, r.index);
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->GetRect().left, 4 + 6 * r.column);
      EXPECT_EQ(f->GetRect().top, 29 + 12 * (r.row + 9 * slot));
      EXPECT_EQ(f->GetRect().right - f->GetRect().left, 6 * r.columns);
      // The field follows its own parameter and no other.
      SetFx(slot, r.param, r.v1);
      Refresh();
      f = Field(r.id, r.index);
      EXPECT_EQ(Shown(f), r.t1);
      SetFx(slot, r.param, r.v2);
      Refresh();
      f = Field(r.id, r.index);
      EXPECT_EQ(Shown(f), r.t2);
      if (!r.typed) continue;
      TypeInto(f, std::to_string(r.max + 50));
      EXPECT_EQ(Fx(slot, r.param), r.max);
      TypeInto(Field(r.id, r.index), std::to_string(r.min - 50));
      EXPECT_EQ(Fx(slot, r.param), r.min);
    }
  }
}

TEST_F(GfEdPageTables, EffectPanelsDrawTheirLabelLinesWordForWord)
{
  for (int slot = 0; slot < 2; ++slot)
    for (const LabelLine& l : kLabelLines) {
      if (slot == 1 && l.type >= 54) continue;
      SCOPED_TRACE("slot " + std::to_string(slot + 1) + " type " + std::to_string(l.type));
      ShowType(slot, l.type);
      ExpectLabelLine(lower(), l.row + 9 * slot, l.text);
    }
  // The stereo delay's "Input Level:" has no field of its own: a dotted
  // leader takes the row to its modulation fields. A label that has a field
  // (the reverb's "Decay Time:") gets none.
  for (int slot = 0; slot < 2; ++slot) {
    ShowType(slot, 15);
    EXPECT_EQ(GfEdReadLcd(lower(), 3 + 9 * slot, 50, 10, kGFBmpFontLabel), "??????????") << "slot " << slot + 1;
    ShowType(slot, 1);
    EXPECT_EQ(GfEdReadLcd(lower(), 4 + 9 * slot, 49, 2, kGFBmpFontLabel), "  ") << "slot " << slot + 1;
  }
  // No Effect: one line in the middle of the block.
  ShowType(0, 0);
  EXPECT_EQ(GfEdReadLcd(lower(), 4, 47, 21, kGFBmpFontLabel), "NO EFFECT IS SELECTED");
  // The page's own labels.
  const struct {
    int row, column;
    const char* text;
  } own[] = {{0, 2, "Routing:"}, {0, 37, "EFFECT1"}, {2, 2, "Mix3:"},   {3, 2, "Mix4:"},   {4, 2, "MixMod3:"},
             {4, 21, "Amt3:"},   {5, 2, "MixMod4:"}, {5, 21, "Amt4:"},  {9, 37, "EFFECT2"}};
  for (const auto& o : own)
    EXPECT_EQ(GfEdReadLcd(lower(), o.row, o.column, static_cast<int>(std::string(o.text).size()), kGFBmpFontLabel),
              o.text);
}

TEST(GfEdPageTablesNames, TheFiftySixEffectNames)
{
  const char* const names[56] = {"00 NO EFFECT",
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
                                 "55 STEREO VOCODER - DLY 2"};
  for (int type = 0; type < 56; ++type) {
    char name[40];
    CGFLayerEditFx::GetFxName(type, name);
    EXPECT_STREQ(name, names[type]) << type;
  }
}

TEST_F(GfEdPageTables, TheGlobalPagesFieldsAndLabels)
{
  SwitchTo(kGFModeGlobal);
  Tick();
  struct Row {
    int id, x, y, columns, min, max, step;
  };
  const Row rows[30] = {
      {0, 142, 41, 18, 0, 95, 1},          {1, 142, 53, 18, 0, 95, 1},        {2, 142, 77, 18, 0, 95, 1},
      {3, 142, 89, 18, 0, 95, 1},          {4, 142, 173, 3, 1, 12, 1},        {5, 328, 137, 6, -249, 249, 10},
      {6, 304, 125, 4, 42000, 46000, 4},   {7, 328, 125, 6, 42000, 46000, 6}, {8, 364, 125, 3, 42000, 46000, 2},
      {9, 328, 149, 6, 0, 15, 10},         {10, 235, 214, 3, -990, 990, 10},  {11, 249, 185, 3, -990, 990, 10},
      {12, 268, 214, 3, -990, 990, 10},    {13, 288, 185, 3, -990, 990, 10},  {14, 302, 214, 3, -990, 990, 10},
      {15, 336, 214, 3, -990, 990, 10},    {16, 344, 185, 3, -990, 990, 10},  {17, 370, 214, 3, -990, 990, 10},
      {18, 387, 185, 3, -990, 990, 10},    {19, 403, 214, 3, -990, 990, 10},  {20, 428, 185, 3, -990, 990, 10},
      {21, 436, 214, 3, -990, 990, 10},    {22, 142, 125, 7, 0, 1, 1},        {23, 142, 137, 7, 0, 1, 1},
      {24, 142, 149, 7, 0, 1, 1},          {25, 142, 197, 3, 0, 1, 1},        {26, 340, 41, 2, 0, 1, 1},
      {27, 340, 53, 2, 0, 1, 1},           {28, 328, 89, 6, 0, 1, 1},         {29, 142, 221, 3, 0, 1, 1},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE("tglo " + std::to_string(r.id));
    CVruCtrlCharEditText* f = Field("tglo", r.id);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetRect().left, r.x);
    EXPECT_EQ(f->GetRect().top, r.y);
    EXPECT_EQ(f->GetRect().right - f->GetRect().left, 6 * r.columns);
    EXPECT_EQ(f->GetParam().minimum, r.min);
    EXPECT_EQ(f->GetParam().maximum, r.max);
    EXPECT_EQ(f->GetParam().step, r.step);
  }
  const struct {
    int row, column;
    const char* text;
    int font;
  } labels[] = {{0, 3, "MIDI Controller", 19},       {1, 3, "MIDI Controller 1:", 12}, {1, 44, "Polarity 1:", 12},
                {2, 3, "MIDI Controller 2:", 12},    {2, 44, "Polarity 2:", 12},       {3, 3, "Joystick", 19},
                {4, 3, "Joystick-X:", 12},           {5, 3, "Joystick-Y:", 12},        {5, 44, "Polarity:", 12},
                {7, 3, "MIDI Filter", 19},           {8, 3, "Control Change:", 12},    {9, 3, "Program Change:", 12},
                {10, 3, "Aftertouch:", 12},          {12, 3, "Pitch Bend Range:", 19}, {14, 3, "Wave Sequence Sync:", 19},
                {16, 3, "Output 3/4:", 19},          {7, 37, "Tuning", 19},            {8, 37, "Master Tune:", 12},
                {9, 37, "Transpose:", 12},           {10, 37, "Scale:", 12}};
  for (const auto& l : labels)
    EXPECT_EQ(GfEdReadLcd(lower(), l.row, l.column, static_cast<int>(std::string(l.text).size()), l.font), l.text)
        << l.text;
}

TEST_F(GfEdPageTables, TheWaveSequencePagesColumnsAndFields)
{
  SwitchTo(kGFModeEditWaveSeq);
  Tick();
  struct Column {
    const char* id;
    int x, columns, min, max, step;
  };
  const Column columns[] = {{"tews", 28, 3, 10, 2569, 10}, {"tewb", 52, 5, 0, 1, 1},      {"tewn", 88, 3, 320, 5159, 10},
                            {"tewp", 112, 10, 0, 1, 1},    {"tewd", 208, 4, 10, 5009, 10}, {"tewx", 244, 3, 0, 9989, 10},
                            {"tewl", 274, 2, 0, 999, 10},  {"tewS", 298, 3, -249, 249, 10}, {"tewf", 328, 3, -999, 999, 10}};
  for (int r = 0; r < 4; ++r)
    for (const Column& c : columns) {
      SCOPED_TRACE(std::string(c.id) + " row " + std::to_string(r));
      CVruCtrlCharEditText* f = Field(c.id, r);
      ASSERT_NE(f, nullptr);
      EXPECT_EQ(f->GetRect().left, c.x);
      EXPECT_EQ(f->GetRect().top, 64 + 12 * r);
      EXPECT_EQ(f->GetRect().right - f->GetRect().left, 6 * c.columns);
      EXPECT_EQ(f->GetParam().minimum, c.min);
      EXPECT_EQ(f->GetParam().maximum, c.max);
      EXPECT_EQ(f->GetParam().step, c.step);
    }
  struct Placed {
    const char* id;
    int index, x, y, columns, min, max, step;
  };
  const Placed fields[] = {{"teww", 0, 10, 35, 5, 0, 1, 1},        {"teww", 1, 46, 35, 3, 0, 319, 10},
                           {"teww", 2, 76, 35, 7, 0, 1, 1},        {"teww", 3, 70, 35, 1, 0, 1, 1},
                           {"teww", 4, 118, 35, 1, 0, 1, 1},       {"tewi", 0, 388, 92, 15, 0, 1, 10},
                           {"tewi", 1, 448, 32, 5, 0, 1, 10},      {"tewi", 2, 448, 104, 5, -1279, 1279, 10},
                           {"tewi", 4, 448, 20, 5, 10, 2559, 10},  {"tewi", 5, 448, 44, 5, 10, 2559, 10},
                           {"tewi", 6, 448, 56, 5, 10, 2559, 10},  {"tewi", 7, 448, 68, 5, 0, 1279, 10}};
  for (const Placed& p : fields) {
    SCOPED_TRACE(std::string(p.id) + " " + std::to_string(p.index));
    CVruCtrlCharEditText* f = Field(p.id, p.index);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->GetRect().left, p.x);
    EXPECT_EQ(f->GetRect().top, p.y);
    EXPECT_EQ(f->GetRect().right - f->GetRect().left, 6 * p.columns);
    EXPECT_EQ(f->GetParam().minimum, p.min);
    EXPECT_EQ(f->GetParam().maximum, p.max);
    EXPECT_EQ(f->GetParam().step, p.step);
  }
  // Speaker switches, scroll bars and buttons.
  const struct {
    const char* id;
    int index, x, y;
  } controls[] = {{"swsW", 0, 15, 62}, {"swsW", 3, 15, 98},  {"sbws", 0, 354, 61}, {"sbws", 1, 6, 227},
                  {"ewbt", 0, 469, 227}, {"ewbt", 1, 458, 227}, {"ewbt", 2, 168, 49}, {"ewbt", 3, 4, 49}};
  for (const auto& c : controls) {
    CVruCtrl* ctrl = Ctrl(lower(), c.id, c.index);
    ASSERT_NE(ctrl, nullptr) << c.id << " " << c.index;
    EXPECT_EQ(ctrl->GetRect().left, c.x) << c.id << " " << c.index;
    EXPECT_EQ(ctrl->GetRect().top, c.y) << c.id << " " << c.index;
  }
  EXPECT_EQ(Ctrl(lower(), "sbws", 0)->GetRect().bottom - Ctrl(lower(), "sbws", 0)->GetRect().top, 50);
  EXPECT_EQ(Ctrl(lower(), "sbws", 1)->GetRect().right - Ctrl(lower(), "sbws", 1)->GetRect().left, 451);
  // The labels: the table's header and the loop fields' names.
  const std::string header = "   Step Bank  No  WaveName        Dur XFade Lev Semi Fine";
  const std::string drawn = GfEdReadLcd(lower(), 2, 0, static_cast<int>(header.size()), kGFBmpFontWhite, -1);
  for (size_t i = 0; i < header.size(); ++i) {
    if (header[i] != ' ') {
      EXPECT_EQ(drawn[i], header[i]) << "column " << i << ", drawn \"" << drawn << "\"";
    }
  }
  EXPECT_EQ(GfEdReadLcd(lower(), 0, 1, 19, kGFBmpFontWhite, -6), "Bank  No  Wave Name");
  const struct {
    int row;
    const char* text;
  } loop[] = {{0, "Start Step:"}, {1, "Loop Dir:"}, {2, "Start:"}, {3, "End:"},
              {4, "Repeats:"},    {5, "Mod Source:"}, {7, "Mod Amount:"}};
  for (const auto& l : loop)
    EXPECT_EQ(GfEdReadLcd(lower(), l.row, 62, static_cast<int>(std::string(l.text).size()), 13, -9), l.text);
}
