// The effect edit page and its 26 panels on the real core: every effect type
// in both slots, field by field (what a refresh shows, what a drag and typed
// text write, how input out of range is held, toggles and menus); the page's
// own fields, the two-level effect menu, the vocoder-delay lock, the routing
// diagram and the edit-menu buttons; the panels' tables.
#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "GfEdFixture.h"
#include "framework/gui/VruBmp.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/editor/GFFxContainer.h"
#include "glideformer/editor/GFFxPanels.h"
#include "glideformer/editor/GFLayerEditFx.h"

namespace {

// Where the headless host window sits on its pretend screen.
constexpr int kScreenX = 100;
constexpr int kScreenY = 60;

class GfEdFxPage : public GfEdFixture {
 protected:
  void SetUp() override
  {
    GfEdFixture::SetUp();
    SwitchTo(kGFModeEditFx);
    ASSERT_NE(page(), nullptr);
  }
  CGFLayerEditFx* page() { return dynamic_cast<CGFLayerEditFx*>(lower()); }
  int Bank() { return core()->GetBank(); }
  int Program() { return core()->GetProgram(); }
  int PerfFx(int param)
  {
    CGFCore::Guard guard(*core());
    return synth()->getPerfFxParameter(Bank(), Program(), param, 0);
  }
  void SetPerfFx(int param, int value)
  {
    CGFCore::Guard guard(*core());
    synth()->setPerfFxParameter(Bank(), Program(), param, value);
  }
  int Fx(int slot, int param)
  {
    CGFCore::Guard guard(*core());
    return synth()->getFxParameter(Bank(), Program(), slot, param, 0);
  }
  void SetFx(int slot, int param, int value)
  {
    CGFCore::Guard guard(*core());
    synth()->setFxParameter(Bank(), Program(), slot, param, value);
  }
  // Puts type into slot (effect 1 at No Effect for slot 2) and refreshes.
  void ShowType(int slot, int type)
  {
    SetPerfFx(1, slot == 0 ? type : 0);
    if (slot == 1) SetPerfFx(2, type);
    Refresh();
  }
  void Refresh()
  {
    page()->RequestRefresh(false);
    Tick();
  }
  CGFFxPanel* Panel(int slot) { return dynamic_cast<CGFFxPanel*>(page()->GetPanel(slot)); }
  // The window point inside a control of the page.
  static int CX(CVruCtrl* c) { return kGFLowerX + c->GetRect().left + 3; }
  static int CY(CVruCtrl* c) { return kGFLowerY + c->GetRect().top + 4; }
  CVruCtrlCharEditText* Menu(int i) { return static_cast<CVruCtrlCharEditText*>(Ctrl(page(), "tefM", i)); }
  CVruCtrlCharEditText* Amount(int i) { return static_cast<CVruCtrlCharEditText*>(Ctrl(page(), "tefN", i)); }
  void TypeInto(CVruCtrl* field, const std::string& text)
  {
    DoubleClick(CX(field), CY(field));
    Type(text);
  }
  void Answer(int command)
  {
    PlatHeadlessMenuAnswer a;
    a.kind = command ? PlatHeadlessMenuAnswer::kCommand : PlatHeadlessMenuAnswer::kDismiss;
    a.command = command;
    PlatHeadlessPushMenuAnswer(a);
  }
  PlatHeadlessMenuRecord LastMenu()
  {
    std::vector<PlatHeadlessMenuRecord> log = PlatHeadlessMenuLog();
    return log.empty() ? PlatHeadlessMenuRecord{} : log.back();
  }
};

bool IsNumberKind(GFFxFieldKind k)
{
  return k != kFxFootswitch && k != kFxSource && k != kFxBus && k != kFxCompSource && k != kFxTitle;
}
int MenuItems(GFFxFieldKind k) { return k == kFxSource ? 15 : k == kFxBus ? 4 : 7; }
std::string Text(const GFFxField& f, int v)
{
  char buffer[32];
  GFFxFieldText(f, v, buffer);
  return buffer;
}
std::string Shown(CVruCtrlCharEditText* field) { return field ? field->GetDisplayText() : "(none)"; }

// ---------------------------------------------------------------------------

TEST_F(GfEdFxPage, EveryTypeInBothSlotsShowsDragsTypesTogglesAndChoosesItsFields)
{
  for (int slot = 0; slot < 2; ++slot) {
    for (int type = 0; type <= 55; ++type) {
      if (slot == 1 && type >= 54) continue;  // effect 2 never takes a vocoder-delay
      SCOPED_TRACE("slot " + std::to_string(slot) + " type " + std::to_string(type));
      ShowType(slot, type);
      ASSERT_EQ(PerfFx(1 + slot), type);
      const int group = GFFxGroupOf(type);
      CGFFxContainer* plain = page()->GetPanel(slot);
      ASSERT_NE(plain, nullptr);
      EXPECT_EQ(plain->GetYOrigin(), slot * 108);
      if (group == 0) {
        EXPECT_EQ(Panel(slot), nullptr);
        continue;
      }
      const GFFxPanelSpec* spec = GFFxPanelSpecOf(group);
      ASSERT_NE(spec, nullptr);
      ASSERT_NE(Panel(slot), nullptr);
      EXPECT_EQ(&Panel(slot)->GetSpec(), spec);
      EXPECT_NE(std::string(typeid(*plain).name()).find(spec->name), std::string::npos) << typeid(*plain).name();
      for (int i = 0; i < spec->count; ++i) {
        const GFFxField& f = spec->fields[i];
        SCOPED_TRACE("field " + std::to_string(i));
        CVruCtrlCharEditText* field = Panel(slot)->GetField(i);
        ASSERT_NE(field, nullptr);
        EXPECT_EQ(field->GetId1(), spec->id);
        EXPECT_EQ(field->GetRect().left, 4 + 6 * f.column);
        EXPECT_EQ(field->GetRect().top, 29 + 12 * (f.row + 9 * slot));
        if (f.kind == kFxTitle) continue;
        const int hi = Panel(slot)->GetTypedMax(i);
        // A value set in the synthesizer shows after a refresh.
        const int v = f.min + (hi - f.min) / 3;
        SetFx(slot, f.param, v);
        Refresh();
        field = Panel(slot)->GetField(i);
        EXPECT_EQ(field->GetValue(), IsNumberKind(f.kind) ? v * 10 : v);
        EXPECT_EQ(Shown(field), Text(f, v));
        if (IsNumberKind(f.kind)) {
          // Three pixels up: three steps of the field.
          const int step = field->GetParam().step;
          const int tenths = std::max(field->GetMin(), std::min(field->GetMax(), v * 10 + 3 * step));
          Drag(CX(field), CY(field), CX(field), CY(field) - 3);
          EXPECT_EQ(Fx(slot, f.param), tenths / 10);
          EXPECT_EQ(Shown(field), Text(f, tenths / 10));
          if (f.kind == kFxShape) continue;  // typed offsets: a test of their own
          // Typed input beyond the range is held at its ends.
          const char* high = f.kind == kFxRate ? "100" : f.kind == kFxFreq ? "99999" : nullptr;
          const std::string above = high ? high : f.kind == kFxDryWet11 ? "50" : std::to_string(hi + 50);
          TypeInto(field, above);
          EXPECT_EQ(Fx(slot, f.param), hi) << above;
          EXPECT_EQ(field->GetValue(), hi * 10);
          EXPECT_EQ(Shown(field), Text(f, hi));
          const bool special = f.kind == kFxRate || f.kind == kFxFreq || f.kind == kFxDryWet11;
          const std::string below = special ? "-5" : std::to_string(f.min - 50);
          TypeInto(field, below);
          EXPECT_EQ(Fx(slot, f.param), f.min) << below;
          EXPECT_EQ(Shown(field), Text(f, f.min));
        } else if (f.kind == kFxFootswitch) {
          const int before = Fx(slot, f.param);
          Click(CX(field), CY(field));
          EXPECT_EQ(Fx(slot, f.param), before == 0 ? 1 : 0);
          EXPECT_EQ(Shown(field), Text(f, before == 0 ? 1 : 0));
          DoubleClick(CX(field), CY(field));  // toggles twice
          EXPECT_EQ(Fx(slot, f.param), before == 0 ? 1 : 0);
        } else {
          const int choice = (v + 1) % MenuItems(f.kind);
          Answer(choice + 1);
          Click(CX(field), CY(field));
          const PlatHeadlessMenuRecord shown = LastMenu();
          ASSERT_EQ(shown.menu.items.size(), static_cast<size_t>(MenuItems(f.kind)));
          for (int item = 0; item < MenuItems(f.kind); ++item)
            EXPECT_EQ(shown.menu.items[item].checked, item == v) << item;
          EXPECT_EQ(shown.screenX - kScreenX - kGFLowerX, field->GetRect().left);
          EXPECT_EQ(shown.screenY - kScreenY - kGFLowerY, field->GetRect().top);
          EXPECT_EQ(Fx(slot, f.param), choice);
          EXPECT_EQ(field->GetValue(), choice);
          EXPECT_EQ(Shown(field), Text(f, choice));
          // Dismissed, or the same item: nothing is written.
          SetFx(slot, f.param, v);
          field->SetValue(v, false);
          Answer(0);
          Click(CX(field), CY(field));
          Answer(v + 1);
          Click(CX(field), CY(field));
          EXPECT_EQ(Fx(slot, f.param), v);
          EXPECT_EQ(field->GetValue(), v);
          // A double click opens nothing.
          const size_t menus = PlatHeadlessMenuLog().size();
          page()->OnVruCtrlMouseLButtonDblClk(field, 0, 0, 0);
          Panel(slot)->OnVruCtrlMouseLButtonDblClk(field, 0, 0, 0);
          EXPECT_EQ(PlatHeadlessMenuLog().size(), menus);
        }
      }
    }
  }
}

TEST_F(GfEdFxPage, FieldKindTextsAsTables)
{
  struct Case {
    GFFxField field;
    int value;
    const char* text;
  };
  const Case cases[] = {
      {{0, 0, 5, 0, kFxNumber, 5, 0, 500}, 42, "   42"},
      {{0, 0, 3, 0, kFxSigned, 3, -15, 15}, 7, " +7"},
      {{0, 0, 8, 0, kFxSigned, 8, -12, 12}, -12, "     -12"},
      {{0, 0, 3, 0, kFxSigned, 3, -15, 15}, 0, "  0"},
      {{0, 0, 5, 0, kFxRate, 0, 1, 100}, 0, "FIXED"},
      {{0, 0, 5, 0, kFxRate, 0, 1, 100}, 1, " 0.03"},
      {{0, 0, 5, 0, kFxRate, 0, 1, 100}, 23, " 0.69"},
      {{0, 0, 5, 0, kFxRate, 0, 1, 100}, 100, "30.00"},
      {{0, 0, 6, 0, kFxRate, 1, 1, 100}, 31, "  1.00"},
      {{0, 0, 5, 0, kFxRate, 0, 1, 100}, 101, "err"},
      {{0, 0, 5, 0, kFxDryWet100, 0, 0, 100}, 0, "  DRY"},
      {{0, 0, 5, 0, kFxDryWet100, 0, 0, 100}, 1, "99/ 1"},
      {{0, 0, 5, 0, kFxDryWet100, 0, 0, 100}, 91, " 9/91"},
      {{0, 0, 5, 0, kFxDryWet100, 0, 0, 100}, 100, "  WET"},
      {{0, 0, 6, 0, kFxDryWet100, 1, 0, 100}, 50, " 50/50"},
      {{0, 0, 4, 0, kFxDryWet11, 1, 1, 11}, 1, " DRY"},
      {{0, 0, 4, 0, kFxDryWet11, 1, 1, 11}, 11, " WET"},
      {{0, 0, 4, 0, kFxDryWet11, 1, 1, 11}, 0, "err"},
      {{0, 0, 4, 0, kFxDryWet11, 1, 0, 10}, 0, " DRY"},
      {{0, 0, 5, 0, kFxDryWet11, 2, 1, 11}, 3, "  8/2"},
      {{0, 0, 3, 0, kFxDryWet11, 0, 1, 11}, 6, "5/5"},
      {{0, 0, 5, 0, kFxPhaserDryWet, 0, -10, 10}, 0, "  DRY"},
      {{0, 0, 5, 0, kFxPhaserDryWet, 0, -10, 10}, 1, "  9/1"},
      {{0, 0, 5, 0, kFxPhaserDryWet, 0, -10, 10}, -1, " -9/1"},
      {{0, 0, 5, 0, kFxPhaserDryWet, 0, -10, 10}, -10, " -WET"},
      {{0, 0, 5, 0, kFxPhaserDryWet, 0, -10, 10}, 10, "  WET"},
      {{0, 0, 11, 0, kFxShape, 0, -21, 20}, 0, "SINE-10    "},
      {{0, 0, 11, 0, kFxShape, 0, -21, 20}, 1, "SINE -9    "},
      {{0, 0, 11, 0, kFxShape, 0, -21, 20}, 10, "SINE  0    "},
      {{0, 0, 11, 0, kFxShape, 0, -21, 20}, 11, "SINE +1    "},
      {{0, 0, 11, 0, kFxShape, 0, -21, 20}, 20, "SINE+10    "},
      {{0, 0, 11, 0, kFxShape, 0, -21, 20}, -1, "TRIANGLE-10"},
      {{0, 0, 11, 0, kFxShape, 0, -21, 20}, -11, "TRIANGLE  0"},
      {{0, 0, 11, 0, kFxShape, 0, -21, 20}, -12, "TRIANGLE +1"},
      {{0, 0, 11, 0, kFxShape, 0, -21, 20}, -21, "TRIANGLE+10"},
      {{0, 0, 6, 0, kFxFreq, 0, 0, 29}, 0, "  20.0"},
      {{0, 0, 6, 0, kFxFreq, 0, 0, 29}, 17, " 1.00k"},
      {{0, 0, 6, 0, kFxFreq, 0, 0, 29}, 29, "15.00k"},
      {{0, 0, 6, 0, kFxFreq, 9, 0, 18}, 0, " 160.0"},
      {{0, 0, 6, 0, kFxFreq, 9, 0, 18}, 8, " 1.00k"},
      {{0, 0, 6, 0, kFxFreq, 9, 0, 18}, 18, "10.00k"},
      {{0, 0, 3, 0, kFxRatio, 0, 0, 42}, 0, "1:1"},
      {{0, 0, 3, 0, kFxRatio, 0, 0, 42}, 21, "7:8"},
      {{0, 0, 3, 0, kFxRatio, 0, 0, 42}, 22, "2:1"},
      {{0, 0, 3, 0, kFxRatio, 0, 0, 42}, 42, "8:7"},
      {{0, 0, 6, 0, kFxManual, 6, 0, 100}, 0, "MANUAL"},
      {{0, 0, 6, 0, kFxManual, 6, 0, 100}, 5, "     5"},
      {{0, 0, 7, 0, kFxFootswitch, 0, 0, 1}, 0, "DISABLE"},
      {{0, 0, 7, 0, kFxFootswitch, 0, 0, 1}, 1, " ENABLE"},
      {{0, 0, 6, 0, kFxSource, 0, 0, 14}, 9, "PEDAL "},
      {{0, 0, 6, 0, kFxSource, 1, 0, 14}, 9, " PEDAL"},
      {{0, 0, 6, 0, kFxSource, 1, 0, 14}, 15, "err"},
      {{0, 0, 6, 0, kFxSource, 0, 0, 14}, -1, "err"},
      {{0, 0, 3, 0, kFxBus, 2, 0, 3}, 2, "  C"},
      {{0, 0, 4, 0, kFxBus, 3, 0, 3}, 3, "   D"},
      {{0, 0, 7, 0, kFxCompSource, 0, 0, 6}, 3, "  BUS A"},
      {{0, 0, 7, 0, kFxCompSource, 0, 0, 6}, 0, " NORMAL"},
      {{0, 0, 7, 0, kFxCompSource, 0, 0, 6}, 7, "err"},
      {{0, 0, 5, 0, kFxNumber, 5, 0, 500}, 65535, "65535"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.field, c.value), c.text) << c.field.kind << " " << c.value;
}

TEST(GfEdFxTables, RateAndFrequencyLookups)
{
  const std::pair<double, int> rates[] = {{0.0, 0}, {0.03, 1}, {0.05, 1}, {0.06, 2}, {29.0, 99},
                                          {30.0, 101}, {31.0, 101}, {100.0, 101}, {-1.0, -1}, {1.0, 31}};
  for (const auto& [rate, index] : rates) EXPECT_EQ(CGFFxContainer::RateToIndex(rate), index) << rate;
  struct F {
    double value;
    bool inHz, restricted;
    int index;
  };
  const F freqs[] = {{10, true, false, 0},     {15000, true, false, 29}, {20000, true, false, 29},
                     {10001, true, true, 27},  {100, true, true, 9},     {100, true, false, 7},
                     {1.25, false, false, 18}, {1.249, false, false, 17}, {15, false, false, 29},
                     {2, false, true, 20},     {0, false, false, 0}};
  for (const F& f : freqs)
    EXPECT_EQ(CGFFxContainer::FreqToIndex(f.value, f.inHz, f.restricted), f.index)
        << f.value << " " << f.inHz << f.restricted;
  char text[16];
  const std::pair<int, const char*> sources[] = {{15, "err"}, {-1, "err"}, {0, "NONE  "}, {14, "JOY-Y "}};
  for (const auto& [s, t] : sources) {
    CGFFxContainer::GetSrcText(s, text, false);
    EXPECT_STREQ(text, t) << s;
  }
  CGFFxContainer::GetDryWet10Text(11, text);
  EXPECT_STREQ(text, "err");
  CGFFxContainer::GetABCDText(4, text);
  EXPECT_STREQ(text, "err");
  CGFFxContainer::GetFootswitchText(2, text);
  EXPECT_STREQ(text, "err");
}

TEST_F(GfEdFxPage, TypedFrequenciesTakeTheUnitOfTheTextShown)
{
  ShowType(0, 24);  // harmonic chorus: split point, restricted
  CVruCtrlCharEditText* split = Panel(0)->GetField(9);
  SetFx(0, 10, 8);
  Refresh();
  split = Panel(0)->GetField(9);
  EXPECT_EQ(Shown(split), " 1.00k");
  TypeInto(split, "2");
  EXPECT_EQ(Fx(0, 10), 11);
  EXPECT_EQ(Shown(split), " 2.00k");
  SetFx(0, 10, 7);  // " 800.0"
  TypeInto(split, "100");
  EXPECT_EQ(Fx(0, 10), 0);
  EXPECT_EQ(Shown(split), " 160.0");

  ShowType(0, 36);  // parametric equalizer: high frequency, unrestricted
  SetFx(0, 7, 18);
  Refresh();
  CVruCtrlCharEditText* high = Panel(0)->GetField(0);
  EXPECT_EQ(Shown(high), " 1.25k");
  TypeInto(high, "15");
  EXPECT_EQ(Fx(0, 7), 29);
  TypeInto(high, "20000");
  EXPECT_EQ(Fx(0, 7), 29);
}

TEST_F(GfEdFxPage, TypedShapeOffsetsKeepTheFamilyShown)
{
  ShowType(0, 21);
  const struct {
    int current;
    const char* typed;
    int written;
  } cases[] = {{8, "3", 13}, {-15, "3", -14}, {8, "-40", 0}, {-1, "40", -21}, {0, "0", 10}};
  for (const auto& c : cases) {
    SetFx(0, 9, c.current);
    Refresh();
    TypeInto(Panel(0)->GetField(7), c.typed);
    EXPECT_EQ(Fx(0, 9), c.written) << c.current << " " << c.typed;
  }
  SetFx(0, 9, 8);
  Refresh();
  EXPECT_EQ(Shown(Panel(0)->GetField(7)), "SINE -2    ");
  TypeInto(Panel(0)->GetField(7), "3");
  EXPECT_EQ(Shown(Panel(0)->GetField(7)), "SINE +3    ");
}

TEST_F(GfEdFxPage, TypedRatesAndStepsFollowTheirRules)
{
  ShowType(0, 21);  // chorus rate 1..100
  TypeInto(Panel(0)->GetField(3), "0.05");
  EXPECT_EQ(Fx(0, 5), 1);
  EXPECT_EQ(Shown(Panel(0)->GetField(3)), " 0.03");
  TypeInto(Panel(0)->GetField(3), "0");
  EXPECT_EQ(Fx(0, 5), 1);
  ShowType(0, 31);  // the phaser's rate may be FIXED
  TypeInto(Panel(0)->GetField(3), "0");
  EXPECT_EQ(Fx(0, 3), 0);
  EXPECT_EQ(Shown(Panel(0)->GetField(3)), "FIXED");
  ShowType(0, 17);  // dual mono delay: steps stored from 1
  TypeInto(Panel(0)->GetField(0), "0");
  EXPECT_EQ(Fx(0, 0), 1);
  EXPECT_EQ(Shown(Panel(0)->GetField(0)), " DRY");
  TypeInto(Panel(0)->GetField(0), "10");
  EXPECT_EQ(Fx(0, 0), 11);
  ShowType(0, 16);  // ping-pong ratio
  TypeInto(Panel(0)->GetField(8), "43");
  EXPECT_EQ(Fx(0, 7), 42);
  ShowType(0, 47);  // pitch shift 1..100
  TypeInto(Panel(0)->GetField(5), "0");
  EXPECT_EQ(Fx(0, 3), 1);
  ShowType(0, 54);  // vocoder-delay: delay time and sibilance
  TypeInto(Panel(0)->GetField(8), "1500");
  EXPECT_EQ(Fx(0, 8), 1000);
  TypeInto(Panel(0)->GetField(4), "-5");
  EXPECT_EQ(Fx(0, 4), 0);
  ShowType(0, 25);
  TypeInto(Panel(0)->GetField(3), "0");
  EXPECT_EQ(Shown(Panel(0)->GetField(3)), "MANUAL");
  ShowType(0, 21);
  TypeInto(Panel(0)->GetField(5), "-40");
  EXPECT_EQ(Fx(0, 7), -15);
  EXPECT_EQ(Shown(Panel(0)->GetField(5)), "-15");
}

TEST_F(GfEdFxPage, PreDelayRangesFollowTheType)
{
  const struct {
    int type, field, max;
  } cases[] = {{1, 0, 400}, {2, 0, 375}, {3, 0, 190}, {9, 0, 400}, {39, 4, 150}, {40, 4, 250}};
  for (int slot = 0; slot < 2; ++slot) {
    for (const auto& c : cases) {
      ShowType(slot, c.type);
      CGFFxPanel* panel = Panel(slot);
      ASSERT_NE(panel, nullptr);
      EXPECT_EQ(panel->GetTypedMax(c.field), c.max) << c.type;
      EXPECT_EQ(panel->GetField(c.field)->GetMax(), c.max * 10 + 9) << c.type;
      TypeInto(panel->GetField(c.field), "999");
      EXPECT_EQ(Fx(slot, c.type >= 39 ? 4 : 3), c.max) << c.type;
    }
  }
  // After a delay/room, a delay/hall limits a typed 200 to 150.
  ShowType(0, 40);
  ShowType(0, 39);
  TypeInto(Panel(0)->GetField(4), "200");
  EXPECT_EQ(Fx(0, 4), 150);
}

TEST_F(GfEdFxPage, TitlesNameTheVariant)
{
  const struct {
    int type, field;
    const char* title;
  } cases[] = {{37, 10, "Chorus "},
               {38, 10, "Flanger"},
               {41, 7, " Chorus (CH B) "},
               {42, 7, " Flanger (CH B)"},
               {43, 7, " Distortion (CH B)"},
               {44, 7, " Overdrive (CH B) "}};
  for (const auto& c : cases) {
    ShowType(1, c.type);
    EXPECT_EQ(Shown(Panel(1)->GetField(c.field)), c.title);
    EXPECT_EQ(Panel(1)->GetField(c.field)->GetParam().charBitmap, page()->Bitmap(kGFBmpFontLabel));
  }
  // A shown type of another group gives the error title.
  ShowType(0, 44);
  editor_->shownFxType_[0] = 12;
  Panel(0)->DoRefresh();
  EXPECT_EQ(Shown(Panel(0)->GetField(7)), " error            ");
}

// ---------------------------------------------------------------------------
// The page's own fields.

TEST_F(GfEdFxPage, MixTextsFollowTheRoutingAndTheRoutingToggles)
{
  SetPerfFx(0, 0);
  SetPerfFx(3, 1);
  SetPerfFx(4, 11);
  Refresh();
  EXPECT_EQ(Shown(Menu(0)), "PARALLEL");
  EXPECT_EQ(Shown(Menu(1)), "LEFT");
  EXPECT_EQ(Shown(Menu(2)), "RIGHT");
  EXPECT_EQ(Menu(1)->GetValue(), 50);
  Click(CX(Menu(0)), CY(Menu(0)));
  Tick();
  EXPECT_EQ(PerfFx(0), 1);
  EXPECT_EQ(Shown(Menu(0)), "SERIES");
  // The synthesizer sets the mix levels of the new routing; the same levels
  // read differently in series.
  SetPerfFx(3, 1);
  SetPerfFx(4, 11);
  Refresh();
  EXPECT_EQ(Shown(Menu(1)), "DRY");
  EXPECT_EQ(Shown(Menu(2)), "WET");
  DoubleClick(CX(Menu(0)), CY(Menu(0)));  // toggles twice
  Tick();
  EXPECT_EQ(PerfFx(0), 1);
}

TEST_F(GfEdFxPage, AmountsAndMixLevelsDragAndTypeWithTheirScales)
{
  SetPerfFx(7, 1);
  SetPerfFx(3, 6);
  Refresh();
  CVruCtrlCharEditText* amt = Amount(0);
  EXPECT_EQ(amt->GetValue(), 40);
  EXPECT_EQ(Shown(amt), "    +1");
  Drag(CX(amt), CY(amt), CX(amt), CY(amt) + 1);  // 30: amount 0
  EXPECT_EQ(PerfFx(7), 0);
  Drag(CX(amt), CY(amt), CX(amt), CY(amt) + 7);  // -40
  EXPECT_EQ(PerfFx(7), -1);
  Drag(CX(amt), CY(amt), CX(amt), CY(amt) - 200);
  EXPECT_EQ(amt->GetValue(), 639);
  EXPECT_EQ(PerfFx(7), 15);
  TypeInto(Amount(1), "20");
  EXPECT_EQ(PerfFx(8), 15);
  TypeInto(Amount(1), "-20");
  EXPECT_EQ(PerfFx(8), -15);
  EXPECT_EQ(Amount(1)->GetValue(), -600);
  EXPECT_EQ(Shown(Amount(1)), "   -15");

  CVruCtrlCharEditText* mix = Menu(1);
  EXPECT_EQ(mix->GetValue(), 300);
  Drag(CX(mix), CY(mix), CX(mix), CY(mix) - 5);  // 350: level 7
  EXPECT_EQ(PerfFx(3), 7);
  EXPECT_EQ(mix->GetValue(), 350);
  const struct {
    const char* typed;
    int level;
  } typed[] = {{"0", 1}, {"11", 11}, {"-3", 0}, {"4", 5}, {"99999999999", 11}};
  for (const auto& t : typed) {
    TypeInto(mix, t.typed);
    EXPECT_EQ(PerfFx(3), t.level) << t.typed;
    EXPECT_EQ(mix->GetValue(), t.level * 50);
  }
}

TEST_F(GfEdFxPage, MixModulationMenuMarksTheSourceAndWritesAChange)
{
  SetPerfFx(5, 3);
  Refresh();
  Answer(14);  // JOY-X, position 13
  Click(CX(Menu(3)), CY(Menu(3)));
  const PlatHeadlessMenuRecord shown = LastMenu();
  ASSERT_EQ(shown.menu.items.size(), 15u);
  EXPECT_TRUE(shown.menu.items[3].checked);
  EXPECT_EQ(shown.menu.items[13].text, "JOY-X");
  EXPECT_EQ(shown.screenX, kScreenX + kGFLowerX + 70);
  EXPECT_EQ(shown.screenY, kScreenY + kGFLowerY + 77);
  EXPECT_EQ(PerfFx(5), 13);
  EXPECT_EQ(Shown(Menu(3)), "JOY-X");
}

TEST(GfEdFxMenu, CommandIdsGiveTypes)
{
  const std::pair<int, int> cases[] = {{1, 0},       {6, 17},      {9, 24},    {11, 28},   {14, 33},
                                       {16, 36},     {21, 45},     {25, 49},   {257, 1},   {258, 2},
                                       {265, 9},     {6403, 52},   {6401, 50}, {6657, 54}, {6658, 55},
                                       {0, -1},      {-1, -1},     {2, -1},    {27, -1},   {256, -1},
                                       {266, -1},    {6659, -1},   {6913, -1}, {1537, 18}, {1539, 20}};
  for (const auto& [command, type] : cases)
    EXPECT_EQ(CGFLayerEditFx::GetFxTypeFromCommand(command), type) << command;
  char name[32];
  CGFLayerEditFx::GetFxName(17, name);
  EXPECT_STREQ(name, "17 DUAL MONO DELAY");
  CGFLayerEditFx::GetFxName(56, name);
  EXPECT_STREQ(name, "err");
  for (int type = 0; type <= 55; ++type) {
    const int g = CGFLayerEditFx::GetFxGroup(type);
    ASSERT_GE(g, 0);
    EXPECT_GE(type, GFFxFirstTypeOf(g));
    if (g < 26) {
      EXPECT_LT(type, GFFxFirstTypeOf(g + 1));
    }
  }
  EXPECT_EQ(CGFLayerEditFx::GetFxGroup(56), -1);
  EXPECT_EQ(CGFLayerEditFx::GetFxGroup(-1), -1);
}

TEST_F(GfEdFxPage, TheEffectMenuHasTwoLevelsAndChoosesTypes)
{
  CVruPopupMenu* top = page()->GetFxMenu(0);
  const PlatMenu* menu = top->GetMenuHandle();
  ASSERT_EQ(menu->items.size(), 27u);
  EXPECT_EQ(menu->items[0].text, std::string("No Effect (0)") + std::string(24, ' '));
  EXPECT_EQ(menu->items[16].text.size(), 41u);
  for (int g = 0; g < 27; ++g) {
    EXPECT_EQ(menu->items[g].id, g + 1);
    const bool many = GFFxFirstTypeOf(g + 1 < 27 ? g + 1 : 26) - GFFxFirstTypeOf(g) > 1 || g == 26;
    EXPECT_EQ(menu->items[g].submenu != nullptr, g != 0 && many) << g;
  }
  const PlatMenu* reverbs = page()->GetFxMenu(1)->GetMenuHandle();
  ASSERT_EQ(reverbs->items.size(), 9u);
  EXPECT_EQ(reverbs->items[1].text, "Medium Hall - EQ (02)  ");
  EXPECT_EQ(reverbs->items[1].id, 258);

  ShowType(0, 1);
  const struct {
    int command, type;
  } picks[] = {{6, 17}, {258, 2}, {6403, 52}};
  for (const auto& p : picks) {
    Answer(p.command);
    Click(CX(Menu(5)), CY(Menu(5)));
    EXPECT_EQ(PerfFx(1), p.type);
    EXPECT_EQ(Menu(5)->GetValue(), p.type);
    Tick();
    EXPECT_EQ(&Panel(0)->GetSpec(), GFFxPanelSpecOf(GFFxGroupOf(p.type)));
  }
  // Dismissed or the same type: nothing written, nothing rebuilt.
  CGFFxContainer* before = page()->GetPanel(0);
  Answer(0);
  Click(CX(Menu(5)), CY(Menu(5)));
  // The current type is marked in its group's menu.
  EXPECT_TRUE(page()->GetFxMenu(25)->GetMenuHandle()->items[2].checked);
  EXPECT_FALSE(page()->GetFxMenu(0)->GetMenuHandle()->items[25].checked);
  Answer(6403);
  Click(CX(Menu(5)), CY(Menu(5)));
  Tick();
  EXPECT_EQ(PerfFx(1), 52);
  EXPECT_EQ(page()->GetPanel(0), before);
  EXPECT_EQ(Shown(Menu(5)), "52 SMALL VOCODER 3");
}

TEST_F(GfEdFxPage, AVocoderDelayHoldsEffectTwoAtNoEffect)
{
  ShowType(0, 1);
  SetPerfFx(2, 21);
  Refresh();
  EXPECT_FALSE(page()->IsEffect2Locked());
  // Effect 2's menu never offers the vocoder-delay group.
  Answer(0);
  Click(CX(Menu(6)), CY(Menu(6)));
  PlatHeadlessMenuRecord shown = LastMenu();
  for (int g = 0; g < 27; ++g) EXPECT_EQ(shown.menu.items[g].enabled, g != 26) << g;
  EXPECT_TRUE(page()->GetFxMenu(0)->GetMenuHandle()->items[26].enabled);  // enabled again after

  Answer(6657);  // 54 for effect 1
  Click(CX(Menu(5)), CY(Menu(5)));
  EXPECT_EQ(PerfFx(1), 54);
  EXPECT_EQ(PerfFx(2), 0);
  EXPECT_EQ(Shown(Menu(6)), "00 NO EFFECT");
  EXPECT_TRUE(page()->IsEffect2Locked());
  Tick();
  EXPECT_TRUE(page()->IsEffect2Locked());
  Answer(0);
  Click(CX(Menu(6)), CY(Menu(6)));
  shown = LastMenu();
  for (int g = 0; g < 27; ++g) EXPECT_FALSE(shown.menu.items[g].enabled) << g;

  Answer(257);  // effect 1 leaves the group
  Click(CX(Menu(5)), CY(Menu(5)));
  Tick();
  EXPECT_EQ(PerfFx(1), 1);
  EXPECT_EQ(PerfFx(2), 0);
  EXPECT_FALSE(page()->IsEffect2Locked());
  Answer(0);
  Click(CX(Menu(6)), CY(Menu(6)));
  shown = LastMenu();
  for (int g = 0; g < 27; ++g) EXPECT_EQ(shown.menu.items[g].enabled, g != 26) << g;
}

TEST_F(GfEdFxPage, AnUnknownTypeShowsErrAndThePlainPanel)
{
  SetPerfFx(1, 99);
  Refresh();
  if (PerfFx(1) != 99) GTEST_SKIP() << "the synthesizer keeps types in range";
  EXPECT_EQ(Shown(Menu(5)), "err");
  EXPECT_EQ(Panel(0), nullptr);
  ASSERT_NE(page()->GetPanel(0), nullptr);
  EXPECT_FALSE(page()->IsEffect2Locked());
}

TEST_F(GfEdFxPage, TheRoutingDiagramIsDrawnByRouting)
{
  for (int routing : {0, 1}) {
    SetPerfFx(0, routing);
    Refresh();
    Tick();
    CVruBmp* picture = page()->Bitmap(routing == 0 ? 10 : 9);
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->GetWidth(), 215);
    ASSERT_EQ(picture->GetHeight(), 127);
    const std::vector<uint32_t> shot = Screenshot();
    const uint32_t* pixels = picture->GetPixels();
    int opaque = 0, same = 0;
    for (int y = 0; y < 127; ++y)
      for (int x = 0; x < 215; ++x) {
        const uint32_t p = pixels[y * 215 + x];
        if ((p >> 24) != 0xFF) continue;
        ++opaque;
        const uint32_t s = shot[static_cast<size_t>(kGFLowerY + 113 + y) * kWidth + kGFLowerX + 4 + x];
        if ((s & 0xFFFFFFu) == (p & 0xFFFFFFu)) ++same;
      }
    EXPECT_GT(opaque, 500) << routing;
    EXPECT_EQ(same, opaque) << routing;
  }
}

TEST_F(GfEdFxPage, EditMenuButtonsFollowThePartAndThePreviousPage)
{
  auto value = [&](int b) { return page()->GetEditMenuButton(b)->GetValue(); };
  EXPECT_EQ(value(kGFEditMenuEffects), kGFEditMenuCurrent);
  // The previous page was the select page: Back is unavailable.
  EXPECT_EQ(value(kGFEditMenuBack), kGFEditMenuUnavailable);
  {
    CGFCore::Guard guard(*core());
    synth()->setPartParameter(Bank(), Program(), 0, 1, -1);
  }
  Refresh();
  EXPECT_EQ(value(kGFEditMenuPatch), kGFEditMenuUnavailable);
  EXPECT_FALSE(editor_->patchEditable_);
  // Without a patch Back is there only after Performance Edit.
  SwitchTo(kGFModeEditWaveSeq);
  SwitchTo(kGFModeEditFx);
  EXPECT_EQ(value(kGFEditMenuBack), kGFEditMenuUnavailable);
  SwitchTo(kGFModeEditPerf);
  SwitchTo(kGFModeEditFx);
  EXPECT_EQ(value(kGFEditMenuBack), kGFEditMenuAvailable);
  // PERFORM leaves for Performance Edit.
  Click(kGFLowerX + 4 + 10, kGFLowerY + 3 + 5);
  Tick();
  EXPECT_EQ(editor_->mode_, kGFModeEditPerf);
}

TEST_F(GfEdFxPage, PanelsAreNotRebuiltWhileAMenuIsOpen)
{
  ShowType(0, 21);
  CGFFxContainer* before = page()->GetPanel(0);
  // A handler inside a menu still runs in this panel: the rebuild waits.
  editor_->BeginModal();
  Refresh();
  Tick();
  EXPECT_EQ(page()->GetPanel(0), before);
  editor_->EndModal();
  Tick();
  EXPECT_NE(page()->GetPanel(0), before);
}

TEST_F(GfEdFxPage, APanelFieldBeingTypedIntoEndsWithTheRefresh)
{
  ShowType(0, 21);
  CVruCtrlCharEditText* field = Panel(0)->GetField(0);
  DoubleClick(CX(field), CY(field));
  EXPECT_TRUE(field->IsTyping());
  page()->EndAllEdits();
  EXPECT_FALSE(field->IsTyping());
  DoubleClick(CX(field), CY(field));
  Refresh();  // the panel and its field are gone; typing goes nowhere
  Type("123");
  EXPECT_NE(Fx(0, 3), 123);
}

}  // namespace

namespace {

// With GF_SCREENS_DIR set, pictures of the effect page for a reverb, a delay
// and a vocoder type and of the global page go there (scripts/demo).
TEST_F(GfEdFxPage, ScreenshotsOfTheEffectAndGlobalPages)
{
  const char* dir = std::getenv("GF_SCREENS_DIR");
  const struct {
    const char* name;
    int effect1, effect2;
  } shots[] = {{"fx-reverb", 2, 21}, {"fx-delay", 16, 31}, {"fx-vocoder", 54, 0}};
  for (const auto& s : shots) {
    SetPerfFx(1, s.effect1);
    SetPerfFx(2, s.effect2);
    Refresh();
    EXPECT_EQ(PerfFx(1), s.effect1);
    if (dir) {
      EXPECT_TRUE(PlatHeadlessSavePng(host_, (std::string(dir) + "/glideformer-" + s.name + ".png").c_str()));
    }
  }
  SwitchTo(kGFModeGlobal);
  Tick();
  if (dir) {
    EXPECT_TRUE(PlatHeadlessSavePng(host_, (std::string(dir) + "/glideformer-global.png").c_str()));
  }
}

}  // namespace
