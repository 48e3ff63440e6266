// The upper display against the real core: the mode buttons, write mode from
// the select page and from a patch page, file mode, the preview-song menu,
// and the master volume's round trip through the host's automation.
#include <cstring>

#include "GfEdFixture.h"
#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/editor/GFLayerSelectPerf.h"

namespace {

// Window points of the mode buttons (59 x 11 at y 59).
int ButtonX(int index)
{
  const int xs[] = {4, 64, 124, 302, 363, 424, 241, 302, 363, 363, 424};
  return 277 + xs[index] + 25;
}
constexpr int kButtonY = 20 + 39 + 5;

class GfEdUpper : public GfEdFixture {
 protected:
  void Button(int index) { Click(ButtonX(index), kButtonY); }
  bool Shown(int index) { return upper()->GetModeButton(index)->IsShown(); }
  int Value(int index) { return upper()->GetModeButton(index)->GetValue(); }
  std::string Field(int index) { return upper()->GetField(index)->GetDisplayText(); }
  // Types into a field of the upper display after a double click on it.
  void TypeInto(int field, const std::string& text)
  {
    const int xs[] = {12, 84, 132, 472, 312}, ys[] = {17, 17, 17, 5, 17};
    DoubleClick(277 + xs[field] + 4, 20 + ys[field] + 4);
    ASSERT_TRUE(upper()->GetField(field)->IsTyping());
    Type(text);
  }
  // A MIDI program change on channel 1, carried out by the next rendered block.
  void MidiProgramChange(int program)
  {
    core_->MidiIn(0xC0, program, 0, 0);
    float buffers[4][32] = {};
    float* outs[4] = {buffers[0], buffers[1], buffers[2], buffers[3]};
    core_->ProcessReplacing(nullptr, outs, 32);
  }
  // The part's patch (bank, number) of the current performance.
  void SetPartPatch(int part, int bank, int number)
  {
    CGFCore::Guard guard(*core_);
    const int b = core_->GetBank(), p = core_->GetProgram();
    ASSERT_TRUE(synth()->setPartParameter(b, p, part, 0, bank) || synth()->getPartParameter(b, p, part, 0, 0) == bank);
    ASSERT_TRUE(synth()->setPartParameter(b, p, part, 1, number) ||
                synth()->getPartParameter(b, p, part, 1, 0) == number);
  }
  int PartParameter(int part, int param)
  {
    CGFCore::Guard guard(*core_);
    return synth()->getPartParameter(core_->GetBank(), core_->GetProgram(), part, param, 0);
  }
  std::string PerfName(int bank, int number)
  {
    char name[16] = {};
    synth()->getPerfName(bank, number, name);
    return name;
  }
};

}  // namespace

TEST_F(GfEdUpper, TheModeButtonsChooseThePagesAndLightTheirMode)
{
  struct Case {
    int button;
    int mode;
    int lit;
  };
  const Case cases[] = {
      {kGFButtonEdit, kGFModeEditPerf, kGFButtonEdit},     {kGFButtonGlobal, kGFModeGlobal, kGFButtonGlobal},
      {kGFButtonSelect, kGFModeSelectPerf, kGFButtonSelect}, {kGFButtonGlobal, kGFModeGlobal, kGFButtonGlobal},
      {kGFButtonEdit, kGFModeEditPerf, kGFButtonEdit},     {kGFButtonEdit, kGFModeEditPerf, kGFButtonEdit},
  };
  for (const Case& c : cases) {
    Button(c.button);
    Tick();
    EXPECT_EQ(editor_->mode_, c.mode);
    for (int b = kGFButtonSelect; b <= kGFButtonGlobal; ++b) EXPECT_EQ(Value(b), b == c.lit ? 1 : 0);
    EXPECT_EQ(Shown(kGFButtonWrite), c.mode != kGFModeGlobal);
  }
  // EDIT goes to the edit page chosen last: the effect page hides WRITE.
  editor_->editMenuMode_ = kGFModeEditFx;
  Button(kGFButtonSelect);
  Tick();
  Button(kGFButtonEdit);
  Tick();
  EXPECT_EQ(editor_->mode_, kGFModeEditFx);
  EXPECT_FALSE(Shown(kGFButtonWrite));
}

TEST_F(GfEdUpper, TheMasterVolumeTravelsThroughTheHostAndBack)
{
  effect_->setParameter(effect_, 0, 0.5f);
  Tick();
  EXPECT_EQ(Field(kGFFieldVolume), "49");
  TypeInto(kGFFieldVolume, "50");
  EXPECT_FLOAT_EQ(synth()->GetMasterVolume(), 50.0f / 99.0f);
  const std::vector<float> automated = Automated();
  ASSERT_FALSE(automated.empty());
  EXPECT_FLOAT_EQ(automated.back(), 50.0f / 99.0f);
  Tick();
  EXPECT_EQ(Field(kGFFieldVolume), "50");
  struct Case {
    const char* typed;
    float volume;
    const char* shown;
  };
  const Case cases[] = {{"120", 1.0f, "99"}, {"abc", 0.0f, " 0"}, {"-5", 0.0f, " 0"}, {" 99", 1.0f, "99"}};
  for (const Case& c : cases) {
    TypeInto(kGFFieldVolume, c.typed);
    Tick();
    EXPECT_FLOAT_EQ(synth()->GetMasterVolume(), c.volume) << c.typed;
    EXPECT_EQ(Field(kGFFieldVolume), c.shown) << c.typed;
  }
  // Dragging the field: 10 units a pixel, downward lowers it.
  Drag(277 + 476, 20 + 9, 277 + 476, 20 + 9 + 5);
  Tick();
  EXPECT_EQ(Field(kGFFieldVolume), "94");
  EXPECT_FLOAT_EQ(synth()->GetMasterVolume(), 94.0f / 99.0f);
}

TEST_F(GfEdUpper, TypedNumbersAndNamesSelectAndRename)
{
  TypeInto(kGFFieldNumber, "60");
  EXPECT_EQ(core_->GetProgram(), 49);
  Tick();
  EXPECT_EQ(Field(kGFFieldNumber), "49");
  TypeInto(kGFFieldName, "My Sound");
  char name[16] = {};
  synth()->getPerfNameWithEdits(core_->GetBank(), core_->GetProgram(), name, 0);
  EXPECT_STREQ(name, "My Sound       ");
  Tick();
  EXPECT_EQ(Field(kGFFieldName), "My Sound");
  // The write page keeps its name: no typing there.
  SwitchTo(kGFModeSelectPerfWrite);
  DoubleClick(277 + 140, 20 + 21);
  EXPECT_FALSE(upper()->GetField(kGFFieldName)->IsTyping());
}

TEST_F(GfEdUpper, WritingAPerformanceFromARomBankTargetsRam1)
{
  core_->SetBank(4, 0);
  core_->SetProgram(12, 0);
  Tick();
  const std::string romName = PerfName(4, 12);
  Button(kGFButtonWrite);
  EXPECT_TRUE(upper()->IsWriteMode());
  EXPECT_EQ(Value(kGFButtonWrite), 1);
  EXPECT_TRUE(Shown(kGFButtonOk));
  EXPECT_TRUE(Shown(kGFButtonCancel));
  EXPECT_FALSE(Shown(kGFButtonFile));
  EXPECT_FALSE(Shown(kGFButtonPreview));
  Ticks(2);
  EXPECT_EQ(editor_->mode_, kGFModeSelectPerfWrite);
  EXPECT_EQ(Field(kGFFieldBank), "RAM1 ");
  EXPECT_EQ(Field(kGFFieldNumber), "12");
  auto* page = dynamic_cast<CGFLayerSelectPerfWrite*>(lower());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(page->GetTargetBank(), 0);
  EXPECT_EQ(page->GetTargetNumber(), 12);
  const PlatMenu* bankMenu = upper()->GetBankMenu()->GetMenuHandle();
  for (int i = 0; i < 11; ++i) EXPECT_EQ(bankMenu->items[i].enabled, i < 3) << i;
  // MIDI program changes are held off meanwhile.
  MidiProgramChange(3);
  EXPECT_EQ(core_->GetProgram(), 12);
  // OK writes there and makes the written performance current.
  Button(kGFButtonOk);
  EXPECT_EQ(PerfName(0, 12), romName);
  EXPECT_EQ(core_->GetBank(), 0);
  EXPECT_EQ(core_->GetProgram(), 12);
  EXPECT_FALSE(upper()->IsWriteMode());
  Tick();
  EXPECT_EQ(editor_->mode_, kGFModeSelectPerf);
  for (int i = 0; i < 11; ++i) EXPECT_TRUE(bankMenu->items[i].enabled);
  EXPECT_TRUE(Messages().empty());
  MidiProgramChange(3);
  EXPECT_EQ(core_->GetProgram(), 3);
}

TEST_F(GfEdUpper, ARefusedWriteSaysSoAndCancelReturnsToTheEditPage)
{
  SwitchTo(kGFModeEditPerf);
  Button(kGFButtonWrite);
  Tick();
  ASSERT_EQ(editor_->mode_, kGFModeSelectPerfWrite);
  upper()->GetField(kGFFieldBank)->SetValue(5, false);  // as if a ROM bank were the target
  Messages();
  Button(kGFButtonOk);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Failed to write the performance. | GLIDEFORMER"}));
  Tick();
  EXPECT_EQ(editor_->mode_, kGFModeEditPerf);  // back where write mode began
  // CANCEL leaves write mode the same way.
  Button(kGFButtonWrite);
  Tick();
  Button(kGFButtonCancel);
  EXPECT_FALSE(upper()->IsWriteMode());
  Tick();
  EXPECT_EQ(editor_->mode_, kGFModeEditPerf);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(GfEdUpper, WritingAPatchGoesThroughTheWriteList)
{
  SetPartPatch(0, 5, 9);  // part 1 plays patch 9 of ROM6
  SwitchTo(kGFModeMixEnvAmp);
  Button(kGFButtonWrite);
  ASSERT_TRUE(upper()->IsWriteMode());
  // OK and CANCEL before the list exists are ignored.
  Button(kGFButtonOk);
  Button(kGFButtonCancel);
  EXPECT_TRUE(upper()->IsWriteMode());
  Tick();
  CGFLayerList* l = list();
  ASSERT_NE(l, nullptr);
  EXPECT_EQ(l->GetKind(), kGFListPatchWrite);
  EXPECT_EQ(l->GetBankShown(), 0);  // a ROM patch opens RAM1
  EXPECT_EQ(l->GetSelected(), 9);
  EXPECT_EQ(l->GetItemCount(), 35);
  char name[16] = {};
  synth()->getStoredPatchName(0, 3, name);
  EXPECT_EQ(std::string(l->GetItemText(3)), "003:" + std::string(name));
  // A press beyond the 35 items leaves the selection.
  Click(516 + 200, 125 + 17 * 12 + 5);
  EXPECT_EQ(l->GetSelected(), 9);
  // RAM2, item 4, OK: the part plays the patch from there on.
  Click(512 + 46 + 10, 73 + 22 + 5);
  Click(516 + 10, 125 + 4 * 12 + 5);
  EXPECT_EQ(l->GetBankShown(), 1);
  EXPECT_EQ(l->GetSelected(), 4);
  Button(kGFButtonOk);
  EXPECT_EQ(PartParameter(0, 0), 1);
  EXPECT_EQ(PartParameter(0, 1), 4);
  Tick();
  EXPECT_EQ(list(), nullptr);
  EXPECT_FALSE(upper()->IsWriteMode());
  EXPECT_TRUE(Shown(kGFButtonFile));
  EXPECT_TRUE(Messages().empty());
  // A mode change with the list open ends write mode through the closing list.
  Button(kGFButtonWrite);
  Tick();
  ASSERT_NE(list(), nullptr);
  Button(kGFButtonEdit);  // in a patch page: stays; so leave for the global page
  Button(kGFButtonGlobal);
  Tick();
  EXPECT_EQ(list(), nullptr);
  EXPECT_FALSE(upper()->IsWriteMode());
}

TEST_F(GfEdUpper, WriteIsGreyedOnTheWaveSequencePageForARomWave)
{
  const int bank = PartParameter(0, 0), patch = PartParameter(0, 1);
  ASSERT_GT(synth()->getOscParameter(bank, patch, 0, 3, 0), 31);  // the first part plays a ROM wave
  SwitchTo(kGFModeEditWaveSeq);
  core_->SetProgram(core_->GetProgram(), 0);  // a program notification
  Tick();
  EXPECT_EQ(Value(kGFButtonWrite), 2);
  Button(kGFButtonWrite);
  Tick();
  EXPECT_FALSE(upper()->IsWriteMode());
  EXPECT_EQ(list(), nullptr);
  // Choosing the part again with the upper display told makes it usable.
  editor_->SetCurrentPart(0, true);
  EXPECT_EQ(Value(kGFButtonWrite), 0);
}

TEST_F(GfEdUpper, ThePreviewMenuOpensFromTheArrowAndTheRightButton)
{
  PlatHeadlessMenuAnswer pick;
  pick.kind = PlatHeadlessMenuAnswer::kText;
  pick.text = "Bass and Chord";
  PlatHeadlessPushMenuAnswer(pick);
  RightClick(ButtonX(kGFButtonPreview), kButtonY);
  std::vector<PlatHeadlessMenuRecord> shown = PlatHeadlessMenuLog();
  ASSERT_EQ(shown.size(), 1u);
  ASSERT_EQ(shown[0].menu.items.size(), 5u);
  EXPECT_EQ(shown[0].menu.items[0].text, "Intro Loop");
  EXPECT_EQ(shown[0].menu.items[4].text, "Slow Chord");
  EXPECT_TRUE(shown[0].menu.items[0].checked);
  EXPECT_EQ(editor_->previewSong_, 2);
  EXPECT_EQ(Value(kGFButtonPreview), 0);  // not toggled
  // PREVIEW plays; the arrow opens the menu without stopping it.
  Button(kGFButtonPreview);
  EXPECT_EQ(Value(kGFButtonPreview), 1);
  EXPECT_EQ(editor_->previewSwitch_, 1);
  pick.text = "Octave";
  PlatHeadlessPushMenuAnswer(pick);
  Click(277 + 424 + 53, kButtonY);
  EXPECT_EQ(editor_->previewSong_, 3);
  EXPECT_EQ(Value(kGFButtonPreview), 1);
  EXPECT_EQ(PlatHeadlessMenuLog().size(), 2u);
  // Not in write mode.
  Button(kGFButtonWrite);
  Tick();
  RightClick(ButtonX(kGFButtonPreview), kButtonY);
  EXPECT_EQ(PlatHeadlessMenuLog().size(), 2u);
  Button(kGFButtonCancel);
  Tick();
  Button(kGFButtonPreview);
  EXPECT_EQ(Value(kGFButtonPreview), 0);
  EXPECT_EQ(editor_->previewSwitch_, 0);
}

TEST_F(GfEdUpper, FileModeButtonsReturnToNormalWhateverTheDialogSays)
{
  Button(kGFButtonFile);
  EXPECT_TRUE(editor_->upperLcdFlag_);
  EXPECT_TRUE(Shown(kGFButtonLoadAll));
  EXPECT_TRUE(Shown(kGFButtonSaveAll));
  EXPECT_TRUE(Shown(kGFButtonImport));
  EXPECT_TRUE(Shown(kGFButtonCancel));
  EXPECT_FALSE(Shown(kGFButtonWrite));
  // The mode buttons keep file mode across a page change.
  Button(kGFButtonGlobal);
  Tick();
  EXPECT_TRUE(Shown(kGFButtonLoadAll));
  PlatHeadlessPushFileAnswer(PlatHeadlessFileAnswer{});  // Cancel
  Button(kGFButtonLoadAll);
  ASSERT_EQ(PlatHeadlessFileLog().size(), 1u);
  EXPECT_EQ(PlatHeadlessFileLog()[0].request.title, "Load a GLIDEFORMER bank file.");
  EXPECT_FALSE(editor_->upperLcdFlag_);
  EXPECT_FALSE(Shown(kGFButtonLoadAll));
  EXPECT_TRUE(Shown(kGFButtonFile));
  EXPECT_FALSE(Shown(kGFButtonWrite));  // the global page has none
  // CANCEL outside write mode leaves file mode.
  Button(kGFButtonFile);
  Button(kGFButtonCancel);
  EXPECT_FALSE(editor_->upperLcdFlag_);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(GfEdUpper, ClosingTheWindowInWriteModeLetsProgramChangesThroughAgain)
{
  Button(kGFButtonWrite);
  Tick();
  ASSERT_TRUE(upper()->IsWriteMode());
  Close();
  MidiProgramChange(9);
  EXPECT_EQ(core_->GetProgram(), 9);
  // Opened again, the editor is back on the select page.
  Open();
  EXPECT_FALSE(upper()->IsWriteMode());
  Tick();
  EXPECT_EQ(editor_->mode_, kGFModeSelectPerf);
  EXPECT_TRUE(Shown(kGFButtonFile));
  EXPECT_EQ(Value(kGFButtonWrite), 0);
}
