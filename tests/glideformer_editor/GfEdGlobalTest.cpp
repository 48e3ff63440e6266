// The global page on the real core: menus, toggles, master tune, transpose
// and the user scales, typed and dragged; a refresh shows without writing.
#include <cmath>
#include <string>

#include "GfEdFixture.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/editor/GFLayerGlobal.h"

namespace {

class GfEdGlobal : public GfEdFixture {
 protected:
  void SetUp() override
  {
    GfEdFixture::SetUp();
    SwitchTo(kGFModeGlobal);
    ASSERT_NE(page(), nullptr);
  }
  CGFLayerGlobal* page() { return dynamic_cast<CGFLayerGlobal*>(lower()); }
  CVruCtrlCharEditText* F(int i) { return page()->GetField(i); }
  static int CX(CVruCtrl* c) { return kGFLowerX + c->GetRect().left + 3; }
  static int CY(CVruCtrl* c) { return kGFLowerY + c->GetRect().top + 4; }
  void Refresh()
  {
    page()->RequestRefresh(false);
    Tick();
  }
  void TypeInto(int i, const std::string& text)
  {
    DoubleClick(CX(F(i)), CY(F(i)));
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
  float Tune()
  {
    CGFCore::Guard guard(*core());
    return synth()->getMasterTune();
  }
  static std::string Shown(CVruCtrlCharEditText* f) { return f->GetDisplayText(); }
};

TEST_F(GfEdGlobal, FieldsSitInTheirPlacesAndShowTheSettings)
{
  const struct {
    int id, x, y;
  } places[] = {{0, 142, 41}, {4, 142, 173}, {5, 328, 137}, {7, 328, 125}, {9, 328, 149}, {10, 235, 214},
                {11, 249, 185}, {21, 436, 214}, {22, 142, 125}, {28, 328, 89}, {29, 142, 221}};
  for (const auto& p : places) {
    ASSERT_NE(F(p.id), nullptr) << p.id;
    EXPECT_EQ(F(p.id)->GetRect().left, p.x) << p.id;
    EXPECT_EQ(F(p.id)->GetRect().top, p.y) << p.id;
    EXPECT_EQ(Ctrl(page(), "tglo", p.id), F(p.id));
  }
  {
    CGFCore::Guard guard(*core());
    synth()->setControllerNumber(0, 0);
    synth()->setControllerNumber(1, 1);
    synth()->setPitchBendRange(0);
    synth()->setTranspose(-7);
    synth()->setMasterTune(441.07f);
    synth()->setMidiReceiveFilter(1, 1);
    synth()->setControllerPolarity(1, 1);
    synth()->setJoystickPolarity(1);
  }
  Refresh();
  EXPECT_EQ(Shown(F(0)), "OFF");
  EXPECT_EQ(Shown(F(1)), "CC 1:Modulation");
  EXPECT_EQ(Shown(F(4)), "OFF");
  EXPECT_EQ(Shown(F(5)), "    -7");
  EXPECT_EQ(F(5)->GetValue(), -70);
  EXPECT_EQ(Shown(F(6)), "A4=");
  EXPECT_EQ(Shown(F(7)), "441.07");
  EXPECT_EQ(Shown(F(8)), " Hz");
  EXPECT_EQ(F(7)->GetValue(), 44107);
  EXPECT_EQ(Shown(F(9)), "USER 1");
  EXPECT_EQ(Shown(F(22)), "ENABLE");
  EXPECT_EQ(Shown(F(23)), "DISABLE");
  EXPECT_EQ(Shown(F(27)), "+-");
  EXPECT_EQ(Shown(F(28)), "Invert");
  EXPECT_EQ(editor_->joystickPolarity_, 1);
  EXPECT_EQ(Shown(F(29)), core()->GetOutput34() ? "ON" : "OFF");
  char text[32];
  CGFLayerGlobal::GetControllerText(96, text);
  EXPECT_STREQ(text, "err");
  CGFLayerGlobal::GetPitchBendRangeText(12, text);
  EXPECT_STREQ(text, " 12");
  CGFLayerGlobal::GetUserScaleText(9, text);
  EXPECT_STREQ(text, "USER10");
  CGFLayerGlobal::GetMasterTuneText(440.0f, text);
  EXPECT_STREQ(text, "440.00");
  CGFLayerGlobal::GetMasterTuneText(441.5f, text);
  EXPECT_STREQ(text, "441.50");
}

TEST_F(GfEdGlobal, ARefreshNeverWritesTheMasterTune)
{
  // A value from outside the range (a loaded bank) is shown held, not stored.
  {
    CGFCore::Guard guard(*core());
    synth()->setMasterTune(440.0f);
  }
  Refresh();
  EXPECT_EQ(Shown(F(7)), "440.00");
  // Even the field's own drag with no change writes nothing.
  page()->SetMasterTuneField(440.0f, true, true, true);
  EXPECT_FLOAT_EQ(Tune(), 440.0f);
  // The refresh shows the clamped value and leaves the synthesizer alone.
  page()->SetMasterTuneField(470.0f, false, false, false);
  EXPECT_EQ(Shown(F(7)), "460.00");
  EXPECT_FLOAT_EQ(Tune(), 440.0f);
  page()->SetMasterTuneField(-1.0f, true, false, false);
  EXPECT_EQ(Shown(F(7)), "err");
}

TEST_F(GfEdGlobal, MenusMarkTheCurrentItemAndWriteAChangeOnce)
{
  {
    CGFCore::Guard guard(*core());
    synth()->setControllerNumber(2, 16);
    synth()->setPitchBendRange(2);
  }
  Refresh();
  Answer(2);  // position 1: CC 1
  Click(CX(F(2)), CY(F(2)));
  PlatHeadlessMenuRecord shown = LastMenu();
  ASSERT_EQ(shown.menu.items.size(), 96u);
  EXPECT_EQ(shown.menu.items[0].text, "OFF");
  EXPECT_EQ(shown.menu.items[1].text, "CC 1:Modulation Wheel");
  EXPECT_TRUE(shown.menu.items[16].checked);
  EXPECT_EQ(shown.screenX, 100 + kGFLowerX + 142);
  {
    CGFCore::Guard guard(*core());
    EXPECT_EQ(synth()->getControllerNumber(2), 1);
  }
  EXPECT_EQ(F(2)->GetValue(), 1);
  EXPECT_EQ(Shown(F(2)), "CC 1:Modulation");

  // The current range chosen again writes nothing; another one is written.
  {
    CGFCore::Guard guard(*core());
    synth()->setPitchBendRange(2);
  }
  Answer(3);
  Click(CX(F(4)), CY(F(4)));
  EXPECT_TRUE(LastMenu().menu.items[2].checked);
  Answer(13);
  Click(CX(F(4)), CY(F(4)));
  {
    CGFCore::Guard guard(*core());
    EXPECT_EQ(synth()->getPitchBendRange(), 12);
  }
  EXPECT_EQ(Shown(F(4)), " 12");
  Answer(0);
  Click(CX(F(4)), CY(F(4)));
  EXPECT_EQ(Shown(F(4)), " 12");
  // The editor's pitch-bend news shows at once.
  page()->OnPitchBendRangeChanged(5);
  EXPECT_EQ(Shown(F(4)), "  5");
}

TEST_F(GfEdGlobal, ChoosingAScaleShowsItsOffsetsAndNotesContinueFromThere)
{
  {
    CGFCore::Guard guard(*core());
    for (int note = 0; note < 12; ++note) synth()->setUserScaleNote(2, note, note * 3 - 10);
  }
  Answer(3);  // USER 3
  Click(CX(F(9)), CY(F(9)));
  EXPECT_EQ(LastMenu().menu.items[11].text, "USER 12");
  EXPECT_EQ(editor_->globalUserScale_, 2);
  EXPECT_EQ(Shown(F(9)), "USER 3");
  for (int note = 0; note < 12; ++note) {
    EXPECT_EQ(F(10 + note)->GetValue(), (note * 3 - 10) * 10) << note;
    char text[8];
    EXPECT_EQ(Shown(F(10 + note)), FormatNumberText(note * 3 - 10, text, 3)) << note;
  }
  // Dragging D (offset -4) up two pixels: -2.
  Drag(CX(F(12)), CY(F(12)), CX(F(12)), CY(F(12)) - 2);
  {
    CGFCore::Guard guard(*core());
    EXPECT_EQ(synth()->getUserScaleNote(2, 2), -2);
  }
  EXPECT_EQ(Shown(F(12)), " -2");
  const struct {
    const char* typed;
    int cents;
  } typed[] = {{"150", 99}, {"-150", -99}, {"x", 0}, {" -5x", -5}};
  for (const auto& t : typed) {
    TypeInto(15, t.typed);
    CGFCore::Guard guard(*core());
    EXPECT_EQ(synth()->getUserScaleNote(2, 5), t.cents) << t.typed;
  }
  EXPECT_EQ(Shown(F(15)), " -5");
}

TEST_F(GfEdGlobal, TogglesFlipOnPressAndTwiceOnDoubleClick)
{
  const int toggles[] = {22, 23, 24, 25, 26, 27, 28, 29};
  for (int i : toggles) {
    Refresh();
    const int before = F(i)->GetValue();
    const std::string shownBefore = Shown(F(i));
    Click(CX(F(i)), CY(F(i)));
    EXPECT_EQ(F(i)->GetValue(), before ^ 1) << i;
    EXPECT_NE(Shown(F(i)), shownBefore) << i;
    Refresh();
    EXPECT_EQ(F(i)->GetValue(), before ^ 1) << i;  // stored, read back
    DoubleClick(CX(F(i)), CY(F(i)));
    Refresh();
    EXPECT_EQ(F(i)->GetValue(), before ^ 1) << i;
    Click(CX(F(i)), CY(F(i)));
    EXPECT_EQ(Shown(F(i)), shownBefore) << i;
  }
  // Control Change twice returns to ENABLE; the joystick polarity reaches the editor.
  Refresh();
  EXPECT_EQ(Shown(F(22)), "ENABLE");
  Click(CX(F(28)), CY(F(28)));
  EXPECT_EQ(editor_->joystickPolarity_, F(28)->GetValue());
  const bool out34 = core()->GetOutput34();
  Click(CX(F(29)), CY(F(29)));
  EXPECT_EQ(core()->GetOutput34(), !out34);
  EXPECT_EQ(Shown(F(29)), out34 ? "OFF" : "ON");
}

TEST_F(GfEdGlobal, TransposeIsTypedAndDragged)
{
  const struct {
    const char* typed;
    int semitones;
    const char* text;
  } typed[] = {{"30", 24, "   +24"}, {"-30", -24, "   -24"}, {"0", 0, "     0"}, {"abc", 0, "     0"}};
  for (const auto& t : typed) {
    TypeInto(5, t.typed);
    {
      CGFCore::Guard guard(*core());
      EXPECT_EQ(synth()->getTranspose(), t.semitones) << t.typed;
    }
    EXPECT_EQ(Shown(F(5)), t.text);
    EXPECT_EQ(F(5)->GetValue(), t.semitones * 10);
  }
  Drag(CX(F(5)), CY(F(5)), CX(F(5)), CY(F(5)) - 3);
  {
    CGFCore::Guard guard(*core());
    EXPECT_EQ(synth()->getTranspose(), 3);
  }
  EXPECT_EQ(Shown(F(5)), "    +3");
}

TEST_F(GfEdGlobal, MasterTuneIsTypedAndDraggedFromAnyOfItsFields)
{
  const struct {
    const char* typed;
    float hz;
    const char* text;
  } typed[] = {{"500", 460.0f, "460.00"}, {"100", 420.0f, "420.00"}, {"440.5", 440.5f, "440.50"},
               {"letters", 420.0f, "420.00"}, {"4.4e2", 440.0f, "440.00"}, {"nan", 420.0f, "420.00"}};
  for (const auto& t : typed) {
    TypeInto(7, t.typed);
    EXPECT_FLOAT_EQ(Tune(), t.hz) << t.typed;
    EXPECT_EQ(Shown(F(7)), t.text) << t.typed;
  }
  // "A4=" and " Hz" start typing in the value field.
  DoubleClick(CX(F(6)), CY(F(6)));
  EXPECT_TRUE(F(7)->IsTyping());
  Type("441");
  EXPECT_FLOAT_EQ(Tune(), 441.0f);
  // One pixel: 0.06 Hz on the value, 0.04 on "A4=", 0.02 on " Hz".
  // A drag first goes onto the field's step grid (44000 is not a multiple of 6).
  const struct {
    int field, step;
  } drags[] = {{7, 6}, {6, 4}, {8, 2}};
  for (const auto& d : drags) {
    TypeInto(7, "440");
    Drag(CX(F(d.field)), CY(F(d.field)), CX(F(d.field)), CY(F(d.field)) - 5);
    EXPECT_NEAR(Tune(), (44000 / d.step * d.step + 5 * d.step) * 0.01f, 0.001f) << d.field;
    // Every tune field continues from the tune now set.
    EXPECT_EQ(F(6)->GetValue(), F(7)->GetValue());
    EXPECT_EQ(F(8)->GetValue(), F(7)->GetValue());
  }
  Drag(CX(F(7)), CY(F(7)), CX(F(7)), CY(F(7)) - 2000);
  EXPECT_FLOAT_EQ(Tune(), 460.0f);
}

}  // namespace
