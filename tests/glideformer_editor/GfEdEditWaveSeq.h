#pragma once
// The wave-sequence edit page open on the real core: part 1 plays RAM1 patch
// 0, whose first oscillator plays a wave sequence of RAM1 chosen by the test.
#include <string>
#include <utility>

#include "GfEdFixture.h"
#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruCtrlLed.h"
#include "framework/gui/VruCtrlScrollBar.h"
#include "framework/gui/VruCtrlSwitch.h"
#include "framework/gui/VruPopupMenu.h"
#include "glideformer/editor/GFLayerEditWaveSeq.h"

class GfEdEditWaveSeq : public GfEdFixture {
 protected:
  using Point = std::pair<int, int>;
  static constexpr int kBank = 0;

  void SetUp() override
  {
    GfEdFixture::SetUp();
    Play(22);  // three steps
    SwitchTo(kGFModeEditWaveSeq);
    Tick();
    ASSERT_NE(page(), nullptr);
  }

  CGFLayerEditWaveSeq* page() { return dynamic_cast<CGFLayerEditWaveSeq*>(lower()); }
  void Refresh()
  {
    editor_->RequestRefreshAll(false);
    Tick();
  }
  // The first oscillator of part 1's patch (RAM1 0) plays (bank, wave).
  void Play(int wave, int bank = kBank)
  {
    CGFCore::Guard guard(*core_);
    const int b = core_->GetBank(), p = core_->GetProgram();
    synth()->setPartParameter(b, p, 0, 0, 0);
    synth()->setPartParameter(b, p, 0, 1, 0);
    synth()->setOscParameter(0, 0, 0, 2, bank);
    synth()->setOscParameter(0, 0, 0, 3, wave);
    seq_ = wave;
    seqBank_ = bank;
  }
  int Seq() const { return seq_; }
  int Count() { return synth()->getWaveSeqStepCount(seqBank_, seq_, 0); }
  int Step(int step, int param) { return synth()->getWaveSeqStepParameter(seqBank_, seq_, step, param, 0); }
  int Param(int param) { return synth()->getWaveSeqParameter(seqBank_, seq_, param, 0); }
  void SetStep(int step, int param, int value) { synth()->setWaveSeqStepParameter(seqBank_, seq_, step, param, value); }
  // Removes every step, or grows the sequence to `count` steps of duration 1.
  void Empty()
  {
    while (Count() > 0) synth()->deleteWaveSeqStep(seqBank_, seq_, 0);
  }
  void Grow(int count)
  {
    while (Count() < count)
      ASSERT_TRUE(synth()->insertWaveSeqStep(seqBank_, seq_, Count(), 2, 40, 1, 0, 50, 0, 0));
  }

  // Window points.
  static Point Window(int x, int y) { return {kGFLowerX + x, kGFLowerY + y}; }
  static Point Centre(const CVruCtrl* ctrl)
  {
    const VruRect& r = ctrl->GetRect();
    return Window((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  CVruCtrlCharEditText* Field(int column, int row) { return page()->GetRowField(column, row); }
  std::string Text(int column, int row) { return Field(column, row)->GetDisplayText(); }
  std::string LoopText(int i) { return page()->GetLoopField(i)->GetDisplayText(); }
  // A press on a row between the wave name and the duration, where no field is.
  static Point RowGap(int row) { return Window(190, 67 + 12 * row); }
  void Click(Point p, unsigned mods = 0) { GfEdFixture::Click(p.first, p.second, mods); }
  void Press(Point p, unsigned mods = 0) { GfEdFixture::Press(p.first, p.second, mods); }
  void Release(Point p, unsigned mods = 0) { GfEdFixture::Release(p.first, p.second, mods); }
  void RightClick(Point p, unsigned mods = 0) { GfEdFixture::RightClick(p.first, p.second, mods); }
  void DoubleClick(Point p) { GfEdFixture::DoubleClick(p.first, p.second); }
  using GfEdFixture::Click;
  using GfEdFixture::DoubleClick;
  using GfEdFixture::Press;
  using GfEdFixture::Release;
  using GfEdFixture::RightClick;
  void TypeInto(CVruCtrlCharEditText* field, const std::string& text)
  {
    DoubleClick(Centre(field));
    ASSERT_TRUE(field->IsTyping());
    Type(text);
  }
  void DragField(CVruCtrl* field, int down, unsigned mods = 0)
  {
    const Point p = Centre(field);
    Press(p, mods);
    const int step = down < 0 ? -1 : 1;
    for (int d = step; d != down + step; d += step) Move(p.first, p.second + d, mods);
    Release(p.first, p.second + down, mods);
  }
  void ClickButton(int button) { Click(Centre(page()->GetEditButton(button))); }
  // Answers the next menu with the item of this text (empty: dismiss).
  static void Answer(const std::string& text)
  {
    PlatHeadlessMenuAnswer a;
    if (!text.empty()) {
      a.kind = PlatHeadlessMenuAnswer::kText;
      a.text = text;
    }
    PlatHeadlessPushMenuAnswer(a);
  }
  // The wave list (over the window at 0,0).
  Point ItemPoint(int index)
  {
    int x = 0, y = 0;
    EXPECT_TRUE(list()->PlaceOf(index, &x, &y));
    return {x + 20, y + 5};
  }
  void ClickListButton(int button)
  {
    const VruRect& r = list()->GetButton(button)->GetRect();
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  void ClickModeLed(int mode)
  {
    const VruRect& r = static_cast<CGFLayerListWave*>(list())->GetModeLed(mode)->GetRect();
    Click((r.left + r.right) / 2, (r.top + r.bottom) / 2);
  }
  int Marked()
  {
    int n = 0;
    for (int s = 0; s < 256; ++s) n += page()->GetStepMark(s) ? 1 : 0;
    return n;
  }

  int seq_ = 0;
  int seqBank_ = kBank;
};
