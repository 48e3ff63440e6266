// The editor object and page manager: mode requests and the page factory,
// list and About pages on the tick, the shared lock and bitmap cache, the
// page base's refresh and timing, notifications and what they reset.
#include <thread>
#include <typeinfo>

#include "GfEdFixture.h"
#include "framework/gui/VruWindow.h"
#include "glideformer/editor/GFLayerAbout.h"
#include "glideformer/editor/GFLayerSelectPerf.h"

namespace {

// A lower page that records what the editor does with it.
class ProbePage : public CGFLayerLowerLcd {
 public:
  static inline ProbePage* last = nullptr;
  static inline int constructed = 0;
  static inline bool failCreate = false;
  ProbePage()
  {
    last = this;
    ++constructed;
  }
  ~ProbePage() override
  {
    if (last == this) last = nullptr;
  }
  bool OnCreate() override
  {
    if (!CGFLayerLowerLcd::OnCreate()) return false;
    return !failCreate;
  }
  void DoRefresh() override
  {
    ++refreshes;
    CGFLayerLowerLcd::DoRefresh();
  }
  void OnIdle(int elapsedMs) override { elapsed.push_back(elapsedMs); }
  void OnPerfParamModified(int bank, int number, bool modified) override
  {
    perf.push_back({bank, number, modified ? 1 : 0});
  }
  void OnPatchParamModified(int part, int bank, int number, bool modified) override
  {
    patch.push_back({part * 1000 + bank, number, modified ? 1 : 0});
  }
  void OnWaveListModeChanged(int mode) override { waveListModes.push_back(mode); }
  void OnPitchBendRangeChanged(int semitones) override { bendRanges.push_back(semitones); }
  int refreshes = 0;
  std::vector<int> elapsed;
  std::vector<std::tuple<int, int, int>> perf, patch;
  std::vector<int> waveListModes, bendRanges;
};

CGFLayerLowerLcd* NewProbe() { return new ProbePage(); }

class GfEdShell : public GfEdFixture {
 protected:
  void SetUp() override
  {
    ProbePage::failCreate = false;
    ProbePage::constructed = 0;
    GfEdFixture::SetUp();
  }
  std::string Title() { return upper()->GetTitle()->GetDisplayText(); }
};

bool IsPlainLower(CGFLayerLowerLcd* page) { return page && typeid(*page) == typeid(CGFLayerLowerLcd); }

}  // namespace

TEST_F(GfEdShell, ModeRequestsBuildThePageOfTheModeAndTheTitle)
{
  enum Page { kSelect, kWrite, kPlain };
  struct Case {
    std::vector<int> requests;  // one tick after each
    int mode;
    Page page;
    const char* title;
  };
  const Case cases[] = {
      {{1}, 1, kSelect, "Performance Select"},
      {{2}, 2, kWrite, "Performance Select (Write Mode)"},
      {{3}, 3, kPlain, "Performance Edit"},
      {{4}, 5, kPlain, "Patch Edit MixEnv Pitch"},  // no patch page shown yet
      {{9, 3, 4}, 9, kPlain, "Patch Edit MixEnv Env1"},
      {{12}, 12, kPlain, "Patch Edit MixEnvMod Pitch"},
      {{18}, 18, kPlain, "Patch Edit MixEnvMod Lfo2"},
      {{19}, 19, kPlain, "Effect Edit"},
      {{20}, 20, kPlain, "WaveSeq Edit"},
      {{21}, 21, kPlain, "Global"},
      {{0}, 0, kPlain, ""},
      {{22}, 22, kPlain, ""},
  };
  for (const Case& c : cases) {
    editor_->lastPatchMode_ = kGFModeMixEnvPitch;
    SwitchTo(kGFModeSelectPerf);
    for (int r : c.requests) SwitchTo(r);
    SCOPED_TRACE(c.title);
    EXPECT_EQ(editor_->mode_, c.mode);
    EXPECT_EQ(Title(), c.title);
    switch (c.page) {
      case kSelect: EXPECT_NE(dynamic_cast<CGFLayerSelectPerf*>(lower()), nullptr); break;
      case kWrite: EXPECT_NE(dynamic_cast<CGFLayerSelectPerfWrite*>(lower()), nullptr); break;
      case kPlain: EXPECT_TRUE(IsPlainLower(lower())); break;
    }
    // The page of the mode is the only lower page in the window.
    EXPECT_TRUE(editor_->HasLayer(lower()));
  }
  SwitchTo(kGFModeEditWaveSeq);
  SwitchTo(kGFModeSelectPerf);
  EXPECT_TRUE(lower()->IsEditMode(false));  // the mode before
  EXPECT_FALSE(lower()->IsEditMode(true));
}

TEST_F(GfEdShell, RequestsBetweenTicksOverwriteEachOtherAndTheSameModeRebuilds)
{
  editor_->SetLowerPageCreator(kGFModeGlobal, &NewProbe);
  editor_->SetLowerPageCreator(kGFModeEditFx, &NewProbe);
  editor_->RequestMode(nullptr, kGFModeEditFx);
  editor_->RequestMode(nullptr, kGFModeGlobal);
  Tick();
  EXPECT_EQ(editor_->mode_, kGFModeGlobal);
  EXPECT_EQ(ProbePage::constructed, 1);
  ProbePage* first = ProbePage::last;
  SwitchTo(kGFModeGlobal);
  EXPECT_EQ(ProbePage::constructed, 2);
  EXPECT_NE(editor_->GetLowerPage(), first);
}

TEST_F(GfEdShell, ListPagesOpenAndCloseOnTheTick)
{
  GFListRequest patchList;
  patchList.kind = kGFListPatch;
  patchList.bankCount = 11;
  patchList.itemCount = 36;
  // A list request followed by a mode request before the tick opens nothing.
  editor_->RequestListLayer(patchList);
  editor_->RequestMode(nullptr, kGFModeGlobal);
  Tick();
  EXPECT_EQ(list(), nullptr);
  // A request opens the list at the next tick, above every page.
  editor_->RequestListLayer(patchList);
  EXPECT_EQ(list(), nullptr);
  Tick();
  ASSERT_NE(list(), nullptr);
  EXPECT_EQ(list()->GetKind(), kGFListPatch);
  EXPECT_EQ(editor_->GetLayer(editor_->GetLayerCount() - 1), list());
  // Another kind replaces it within one tick.
  GFListRequest waveSeqList = patchList;
  waveSeqList.kind = kGFListWaveSeq;
  waveSeqList.itemCount = 516;
  editor_->RequestListLayer(waveSeqList);
  Tick();
  ASSERT_NE(list(), nullptr);
  EXPECT_EQ(list()->GetKind(), kGFListWaveSeq);
  editor_->RequestCloseListLayer();
  Tick();
  EXPECT_EQ(list(), nullptr);
}

TEST_F(GfEdShell, TheWaveListClosedInInsertModeLeavesReplaceAndTellsTheLowerPage)
{
  editor_->SetLowerPageCreator(kGFModeEditWaveSeq, &NewProbe);
  SwitchTo(kGFModeEditWaveSeq);
  ProbePage* page = ProbePage::last;
  ASSERT_NE(page, nullptr);
  GFListRequest waveList;
  waveList.kind = kGFListWave;
  waveList.bankCount = 1;
  waveList.itemCount = 484;
  editor_->RequestListLayer(waveList);
  Tick();
  ASSERT_NE(list(), nullptr);
  list()->SetWaveListMode(kGFWaveListInsert);
  EXPECT_EQ(editor_->GetWaveListMode(), kGFWaveListInsert);
  editor_->RequestCloseListLayer();
  Tick();
  EXPECT_EQ(editor_->GetWaveListMode(), kGFWaveListReplace);
  // Told when the list was opened (REPLACE), set to INSERT, then restored.
  EXPECT_EQ(page->waveListModes, (std::vector<int>{kGFWaveListReplace, kGFWaveListInsert, kGFWaveListReplace}));
}

TEST_F(GfEdShell, EditorsOfTheProcessShareOneBitmapCacheAndOneLock)
{
  CVruBmp** bitmaps = CGFEditorBase::GetBitmaps();
  CVruSemaphore* lock = CGFEditorBase::EditorLock();
  ASSERT_NE(lock, nullptr);
  auto* second = new GfEdTestEditor(vst_);
  EXPECT_EQ(CGFEditorBase::InstanceCount(), 2);
  EXPECT_EQ(CGFEditorBase::GetBitmaps(), bitmaps);
  EXPECT_EQ(CGFEditorBase::EditorLock(), lock);
  CVruBmp* panel = bitmaps[kGFBmpPanel];
  delete second;
  // The first editor's cache is still there and whole.
  EXPECT_EQ(CGFEditorBase::InstanceCount(), 1);
  EXPECT_EQ(bitmaps[kGFBmpPanel], panel);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->GetWidth(), 792);
  Tick();
  EXPECT_NE(back(), nullptr);
}

TEST_F(GfEdShell, RefreshesAreCoalescedAndTheFirstTickSeesOneMillisecond)
{
  editor_->SetLowerPageCreator(kGFModeGlobal, &NewProbe);
  SwitchTo(kGFModeGlobal);
  ProbePage* page = ProbePage::last;
  ASSERT_NE(page, nullptr);
  // Built and drawn on the same tick: the time since construction plus 1 ms.
  EXPECT_EQ(page->refreshes, 1);
  ASSERT_EQ(page->elapsed.size(), 1u);
  EXPECT_EQ(page->elapsed[0], 1);
  Tick();
  EXPECT_EQ(page->elapsed.back(), 16);
  page->RequestRefresh(false);
  page->RequestRefresh(false);
  EXPECT_EQ(page->refreshes, 1);
  Tick();
  EXPECT_EQ(page->refreshes, 2);
  page->RequestRefresh(true);
  EXPECT_EQ(page->refreshes, 3);
  EXPECT_FALSE(page->IsRefreshPending());
  Tick();
  EXPECT_EQ(page->refreshes, 3);
}

TEST_F(GfEdShell, ABankChunkLoadReturnsToTheSelectPageWithFreshSelections)
{
  SwitchTo(kGFModeGlobal);
  editor_->SetCurrentPart(3, false);
  editor_->SetCurrentOsc(2);
  editor_->editMenuMode_ = kGFModeEditFx;
  {
    CGFCore::Guard guard(*core_);
    synth()->setPartMuteMask(0x0F);
  }
  void* chunk = nullptr;
  const int size = core_->GetBankChunk(&chunk);
  std::vector<uint8_t> copy(static_cast<uint8_t*>(chunk), static_cast<uint8_t*>(chunk) + size);
  ASSERT_TRUE(core_->SetBankChunk(copy.data(), size));
  Ticks(2);
  EXPECT_EQ(editor_->mode_, kGFModeSelectPerf);
  EXPECT_EQ(editor_->currentPart_, 0);
  EXPECT_EQ(editor_->partHighlighted_, 7);
  EXPECT_EQ(editor_->currentOsc_, 0);
  EXPECT_EQ(editor_->oscHighlighted_, 3);
  EXPECT_EQ(editor_->editMenuMode_, kGFModeEditPerf);
  EXPECT_EQ(synth()->getPartMuteMask(), 0);
  EXPECT_EQ(synth()->getCurrentPart(), 0);
}

TEST_F(GfEdShell, APageThatFailsToBeBuiltLeavesNoLayerBehind)
{
  editor_->SetLowerPageCreator(kGFModeGlobal, &NewProbe);
  ProbePage::failCreate = true;
  CGFLayerLowerLcd* before = lower();
  const int layers = editor_->GetLayerCount();
  SwitchTo(kGFModeGlobal);
  EXPECT_EQ(ProbePage::constructed, 1);
  EXPECT_EQ(ProbePage::last, nullptr);  // deleted again
  EXPECT_EQ(lower(), before);           // the old page stays
  EXPECT_EQ(editor_->GetLayerCount(), layers);
  // Opening the window on that mode fails whole, with a message.
  Close();
  Messages();
  ASSERT_EQ(effect_->dispatcher(effect_, effEditOpen, 0, 0, host_, 0.0f), 0);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"Failed to create lower layer. | Error"}));
  EXPECT_EQ(back(), nullptr);
  EXPECT_EQ(upper(), nullptr);
  ProbePage::failCreate = false;
  Open();
  EXPECT_NE(dynamic_cast<ProbePage*>(lower()), nullptr);
}

TEST_F(GfEdShell, PagesStayWhileAModalLoopOfAPageRuns)
{
  CGFLayerLowerLcd* page = lower();
  editor_->BeginModal();
  editor_->RequestMode(nullptr, kGFModeGlobal);
  editor_->showAbout_ = true;
  Ticks(3);
  EXPECT_EQ(lower(), page);
  EXPECT_EQ(editor_->GetAboutPage(), nullptr);
  editor_->EndModal();
  Tick();
  EXPECT_EQ(editor_->mode_, kGFModeGlobal);
  EXPECT_NE(editor_->GetAboutPage(), nullptr);
}

TEST_F(GfEdShell, EditBufferNotificationsFromAnyThreadReachThePagesAtTheTick)
{
  editor_->SetLowerPageCreator(kGFModeGlobal, &NewProbe);
  SwitchTo(kGFModeGlobal);
  ProbePage* page = ProbePage::last;
  std::thread other([&] {
    editor_->OnPerfParamModified(1, 2, true);
    editor_->OnPatchParamModified(3, 4, 34, true);
    editor_->OnPatchParamModified(9, 4, 34, true);  // no such part
    editor_->OnPitchBendRangeChanged(7);
  });
  other.join();
  EXPECT_TRUE(page->perf.empty());
  Tick();
  EXPECT_EQ(page->perf, (std::vector<std::tuple<int, int, int>>{{1, 2, 1}}));
  EXPECT_EQ(page->patch, (std::vector<std::tuple<int, int, int>>{{3004, 34, 1}}));
  EXPECT_EQ(page->bendRanges, (std::vector<int>{7}));
  // A real edit marks the performance as modified in the upper display.
  {
    CGFCore::Guard guard(*core_);
    const int level = synth()->getPartParameter(core_->GetBank(), core_->GetProgram(), 0, 2, 0);
    ASSERT_TRUE(synth()->setPartParameter(core_->GetBank(), core_->GetProgram(), 0, 2, level == 50 ? 60 : 50));
  }
  Tick();
  EXPECT_STREQ(upper()->GetField(kGFFieldModified)->GetDisplayText(), "*");
}

TEST_F(GfEdShell, TheStateOfTheEditorSurvivesClosingAndOpeningTheWindow)
{
  SwitchTo(kGFModeGlobal);
  editor_->showAbout_ = true;
  Tick();
  ASSERT_NE(editor_->GetAboutPage(), nullptr);
  Close();
  EXPECT_EQ(editor_->GetAboutPage(), nullptr);
  Open();
  EXPECT_EQ(editor_->mode_, kGFModeGlobal);
  EXPECT_EQ(Title(), "Global");
  EXPECT_NE(editor_->GetAboutPage(), nullptr);  // opened again at the first tick
}

TEST_F(GfEdShell, ThePageBaseWithoutAnEditorAnswersItsDefaults)
{
  CGFLayerLowerLcd page;
  EXPECT_EQ(page.GetMixEnvPoint(), -1);
  EXPECT_EQ(page.GetSavedJoystick(), kGFNoSavedJoystick);
  EXPECT_EQ(page.GetWaveSeqView1(), -1.0f);
  EXPECT_FALSE(page.IsPatchEditable());
  EXPECT_EQ(page.GetBankIndex2ShowOnly(), -1);
  char name[16] = "Name   ";
  page.TrimName(name, 7);
  EXPECT_STREQ(name, "err");
  // With an editor, indices outside the arrays are ignored.
  CGFLayerBase* live = lower();
  live->SetWaveSeqStepMark(256, true);
  live->SetWaveSeqStepMark(-1, true);
  live->SetWaveSeqRowMark(4, true);
  live->SetWaveSeqValue(5, 2);
  live->SetShownFxType(7, 2);
  EXPECT_FALSE(live->GetWaveSeqStepMark(256));
  EXPECT_FALSE(live->GetWaveSeqRowMark(4));
  EXPECT_EQ(live->GetWaveSeqValue(2), -1);
  EXPECT_EQ(live->GetShownFxType(-1), -1);
  live->SetWaveSeqStepMark(255, true);
  EXPECT_TRUE(live->GetWaveSeqStepMark(255));
}
