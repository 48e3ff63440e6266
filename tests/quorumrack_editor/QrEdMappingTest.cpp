// The controller-map dialog: a working copy edited in place, learned, loaded
// and cleared; OK installs it, Cancel changes nothing.
#include <gtest/gtest.h>

#include <functional>

#include "quorumrack/editor/MappingDialog.h"
#include "quorumrack/engine/QrControllerMapFile.h"
#include "tests/quorumrack_editor/QrEdFixture.h"

namespace {

class QrEdMappingTest : public ::testing::Test {
 protected:
  void SetUp() override
  {
    QRED_NEED_RESOURCES();
    ASSERT_TRUE(w_.Ok());
  }
  void TearDown() override { WsSetModalStepHook(nullptr, nullptr); }
  QuorumrackEffect* E() { return w_.Engine(); }

  // Opens the dialog from the controller section's menu and runs body inside
  // its modal loop; body ends it (or it is cancelled). Answers how it ended.
  int Run(std::function<void(MappingDialog&)> body)
  {
    bool ran = false;
    {
      QrEdInDialog<MappingDialog> in(std::move(body));
      QrEdAnswerMenu(ControllerPage::kCmdEditMapping);
      QrEdClickCentre(w_.Find(ControllerPage::kLogo));
      ran = in.ran;
    }
    w_.Pump();
    EXPECT_TRUE(ran) << "the dialog did not open";
    if (w_.Editor()->Hwnd()) {
      EXPECT_TRUE(WsIsWindowEnabled(w_.Editor()->Hwnd()));
    }
    return ran ? 1 : 0;
  }
  // A cell of the table clicked.
  void ClickCell(MappingDialog& d, int row, int column)
  {
    WsRect r;
    r.top = column;
    WsSendMessage(d.ListView(), kLvmGetSubItemRect, static_cast<WsWParam>(row), reinterpret_cast<WsLParam>(&r));
    QrEdClick(d.ListView(), r.left + 4, r.top + r.Height() / 2);
  }
  void Button(MappingDialog& d, int id) { QrEdClickCentre(WsGetDlgItem(d.Hwnd(), id)); }
  void SendController(int cc)
  {
    MidiChannelMap map{};
    E()->GetMidiChannels(&map);
    w_.SendMidi(static_cast<uint8_t>(0xB0 | map.channel[MidiChannelMap::kCommon]), static_cast<uint8_t>(cc), 64);
    w_.Render(64);
    w_.Pump();
  }

  QrEdWorld w_;
};

TEST_F(QrEdMappingTest, ShowsTheMapsAndOkInstallsTheEditedCopy)
{
  E()->SetControllerCC(0, 7);
  E()->SetControllerCC(9, 100);  // stored, but no choice carries it
  E()->SetParameterAssign(2, ParamAssign{kPosFaderbank1, 1});
  E()->SetParameterAssign(3, kQrUnassigned);
  w_.Pump();
  Run([&](MappingDialog& d) {
    // A window of its own over the disabled editor; a press on the editor
    // only sounds.
    const WsHwnd editor = w_.Editor()->Hwnd();
    EXPECT_EQ(WsGetWindow(d.Hwnd(), kGwOwner), editor);
    EXPECT_NE(WsGetRootNativeWindow(d.Hwnd()), WsGetRootNativeWindow(editor));
    EXPECT_TRUE(WsIsWindowVisible(d.Hwnd()));
    EXPECT_FALSE(WsIsWindowEnabled(editor));
    EXPECT_TRUE(w_.Editor()->IsModalOpen());
    const int beeps = WsBeepCount();
    QrEdClickCentre(w_.Find(ControllerPage::kLogo));
    EXPECT_EQ(WsBeepCount(), beeps + 1);
    EXPECT_TRUE(d.IsModal());
    EXPECT_EQ(d.CellText(0, 0), "Encoder1");
    EXPECT_EQ(d.CellText(8, 0), "Slider1");
    EXPECT_EQ(d.CellText(15, 0), "Slider8");
    EXPECT_EQ(d.CellText(0, 1), "CC 7:Volume");
    EXPECT_EQ(d.CellText(9, 1), "----");
    EXPECT_NE(d.CellText(2, 2).find("Mixer:Synth1:"), std::string::npos);
    EXPECT_EQ(d.CellText(3, 2), "----");
    // Row 1's controller picked in the in-place list: Enter takes it.
    ClickCell(d, 1, 1);
    ASSERT_EQ(d.EditKindNow(), MappingDialog::kCcEditor);
    ASSERT_TRUE(d.Editor());
    WsSendMessage(d.Editor(), kLbSetCurSel, 8, 0);  // "CC 7:Volume"
    QrEdKey(d.Editor(), kVkReturn);
    EXPECT_EQ(d.EditKindNow(), MappingDialog::kNoEditor);
    // Taken from row 0, which now has none.
    EXPECT_EQ(d.CellText(1, 1), "CC 7:Volume");
    EXPECT_EQ(d.CellText(0, 1), "----");
    // The engine is not touched until OK.
    EXPECT_EQ(E()->GetControllerCC(0), 7);
    // A parameter in the tree: a group node changes nothing, a leaf is taken
    // and moved from the row that had it.
    ClickCell(d, 3, 2);
    ASSERT_EQ(d.EditKindNow(), MappingDialog::kParamEditor);
    const WsHwnd tree = d.Editor();
    WsTreeItem item = reinterpret_cast<WsTreeItem>(WsSendMessage(tree, kTvmGetNextItem, kTvgnRoot, 0));
    WsTreeItem mixer = nullptr;
    for (; item; item = reinterpret_cast<WsTreeItem>(WsSendMessage(tree, kTvmGetNextItem, kTvgnNext, reinterpret_cast<WsLParam>(item)))) {
      std::string text;
      WsSendMessage(tree, kTvmGetItemText, reinterpret_cast<WsWParam>(item), reinterpret_cast<WsLParam>(&text));
      if (text == "Mixer:Synth1") mixer = item;
    }
    ASSERT_TRUE(mixer);
    WsSendMessage(tree, kTvmSelectItem, kTvgnCaret, reinterpret_cast<WsLParam>(mixer));
    QrEdKey(tree, kVkReturn);
    EXPECT_EQ(d.CellText(3, 2), "----");
    ClickCell(d, 3, 2);
    const WsHwnd tree2 = d.Editor();
    auto next = [&](WsWParam how, WsTreeItem from) {
      return reinterpret_cast<WsTreeItem>(WsSendMessage(tree2, kTvmGetNextItem, how, reinterpret_cast<WsLParam>(from)));
    };
    WsTreeItem leaf = nullptr;
    for (WsTreeItem g = next(kTvgnRoot, nullptr); g; g = next(kTvgnNext, g))
      for (WsTreeItem c = next(kTvgnChild, g); c; c = next(kTvgnNext, c)) {
        const intptr_t param = WsSendMessage(tree2, kTvmGetItemParam, reinterpret_cast<WsWParam>(c), 0);
        if (param > 0 && d.ParamChoices()[static_cast<size_t>(param - 1)].pair == (ParamAssign{kPosFaderbank1, 1})) leaf = c;
      }
    ASSERT_TRUE(leaf);
    WsSendMessage(tree2, kTvmSelectItem, kTvgnCaret, reinterpret_cast<WsLParam>(leaf));
    QrEdKey(tree2, kVkReturn);
    EXPECT_EQ(d.CellText(2, 2), "----");
    EXPECT_NE(d.CellText(3, 2).find("Mixer:Synth1:"), std::string::npos);
    Button(d, kIdOk);
  });
  EXPECT_EQ(E()->GetControllerCC(1), 7);
  EXPECT_EQ(E()->GetControllerCC(0), 255);
  EXPECT_EQ(E()->GetControllerCC(9), 100);
  EXPECT_EQ(E()->GetParameterAssign(3), (ParamAssign{kPosFaderbank1, 1}));
  EXPECT_FALSE(E()->GetParameterAssign(2).IsValid());
}

TEST_F(QrEdMappingTest, CancelAndEscapeLeaveTheEngineAsItWas)
{
  E()->SetControllerCC(4, 12);
  w_.Pump();
  Run([&](MappingDialog& d) {
    Button(d, MappingDialog::kClear);
    for (int row = 0; row < 16; ++row) {
      EXPECT_EQ(d.CellText(row, 1), "----");
      EXPECT_EQ(d.CellText(row, 2), "----");
    }
    Button(d, kIdCancel);
  });
  EXPECT_EQ(E()->GetControllerCC(4), 12);
  Run([&](MappingDialog& d) {
    Button(d, MappingDialog::kClear);
    QrEdKey(d.ListView(), kVkEscape);
    w_.Pump();
  });
  EXPECT_EQ(E()->GetControllerCC(4), 12);
}

// The host closing the editor while the dialog runs (from the logo button's
// click, whose control goes with the editor) cancels it: the copy is thrown
// away and learning ends.
TEST_F(QrEdMappingTest, TheEditorClosingUnderItCancelsIt)
{
  E()->SetControllerCC(4, 12);
  w_.Pump();
  Run([&](MappingDialog& d) {
    Button(d, MappingDialog::kClear);
    Button(d, MappingDialog::kLearn);
    ASSERT_TRUE(E()->IsLearning());
    w_.Dispatch(effEditClose);
    EXPECT_FALSE(d.IsWindow());
  });
  EXPECT_FALSE(w_.Editor()->Hwnd());
  EXPECT_EQ(E()->GetControllerCC(4), 12);
  EXPECT_FALSE(E()->IsLearning());
  EXPECT_EQ(EditorDialog::ModalDepth(), 0);
}

TEST_F(QrEdMappingTest, LearnTakesTheNextControllerForTheSelectedRow)
{
  E()->SetControllerCC(5, 40);
  w_.Pump();
  Run([&](MappingDialog& d) {
    d.SelectRow(5);
    Button(d, MappingDialog::kLearn);
    ASSERT_TRUE(d.Learning());
    EXPECT_TRUE(E()->IsLearning());
    // Toggled off without a controller: the row keeps the one it had.
    Button(d, MappingDialog::kLearn);
    EXPECT_FALSE(d.Learning());
    EXPECT_FALSE(E()->IsLearning());
    EXPECT_EQ(d.CellText(5, 1), "CC40");
    // A note is no controller; the next controller is taken.
    Button(d, MappingDialog::kLearn);
    MidiChannelMap map{};
    E()->GetMidiChannels(&map);
    w_.SendMidi(static_cast<uint8_t>(0x90 | map.channel[MidiChannelMap::kCommon]), 60, 100);
    w_.Render(64);
    w_.Pump();
    EXPECT_TRUE(d.Learning());
    SendController(91);
    EXPECT_FALSE(d.Learning());
    EXPECT_EQ(d.CellText(5, 1), "CC91:FX 1 Depth");
    Button(d, kIdOk);
  });
  EXPECT_EQ(E()->GetControllerCC(5), 91);
  EXPECT_FALSE(E()->IsLearning());
}

TEST_F(QrEdMappingTest, LoadedMapsReplaceTheCopyOnlyAndSavedOnesHoldIt)
{
  const std::string path = w_.Folder().File("dialog.cmap");
  ControllerCCMap cc;
  ParamAssignMap pa;
  cc.Clear();
  pa.Clear();
  cc.cc[10] = 64;
  pa.pair[10] = ParamAssign{kPosFaderbank3, 3};
  ASSERT_TRUE(PlatSucceeded(WriteControllerMap(path, cc, pa)));
  Run([&](MappingDialog& d) {
    QrEdAnswerFile(path);
    Button(d, MappingDialog::kLoad);
    EXPECT_EQ(d.CellText(10, 1), "CC64:Damper Pedal");
    EXPECT_NE(E()->GetControllerCC(10), 64);  // not yet in the engine
    d.ccMap.Assign(11, 2);
    QrEdAnswerFile(w_.Folder().File("saved"));
    Button(d, MappingDialog::kSave);
    Button(d, kIdCancel);
  });
  EXPECT_NE(E()->GetControllerCC(10), 64);
  ControllerCCMap saved;
  ParamAssignMap savedPairs;
  saved.Clear();
  savedPairs.Clear();
  ASSERT_TRUE(PlatSucceeded(ReadControllerMap(w_.Folder().File("saved.cmap"), &saved, &savedPairs)));
  EXPECT_EQ(saved.cc[10], 64);
  EXPECT_EQ(saved.cc[11], 2);
  EXPECT_EQ(savedPairs.pair[10], (ParamAssign{kPosFaderbank3, 3}));
}

TEST_F(QrEdMappingTest, ArrowKeysWalkTheColumnsInTheirShownOrder)
{
  Run([&](MappingDialog& d) {
    ClickCell(d, 0, 0);
    EXPECT_EQ(d.CurrentColumn(), 0);
    EXPECT_EQ(d.EditKindNow(), MappingDialog::kNoEditor);  // the names are not edited
    QrEdKey(d.ListView(), kVkRight);
    EXPECT_EQ(d.CurrentColumn(), 1);
    QrEdKey(d.ListView(), kVkRight);
    QrEdKey(d.ListView(), kVkRight);
    EXPECT_EQ(d.CurrentColumn(), 2);
    QrEdKey(d.ListView(), kVkLeft);
    EXPECT_EQ(d.CurrentColumn(), 1);
    // Enter opens the editor of the current cell instead of ending the dialog.
    QrEdKey(d.ListView(), kVkReturn);
    EXPECT_EQ(d.EditKindNow(), MappingDialog::kCcEditor);
    QrEdKey(d.Editor(), kVkEscape);
    EXPECT_EQ(d.EditKindNow(), MappingDialog::kNoEditor);
    EXPECT_TRUE(d.IsModal());
    Button(d, kIdCancel);
  });
}

}  // namespace
