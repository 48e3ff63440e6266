#pragma once
// The performance edit page open on the real core, with helpers that reach
// its fields and controls where the user would: at their window points.
#include <string>
#include <utility>

#include "GfEdFixture.h"
#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruCtrlSwitch.h"
#include "glideformer/editor/GFLayerEditPerf.h"

class GfEdEditPerf : public GfEdFixture {
 protected:
  using Point = std::pair<int, int>;

  void SetUp() override
  {
    GfEdFixture::SetUp();
    SwitchTo(kGFModeEditPerf);
    Tick();
    ASSERT_NE(page(), nullptr);
  }

  CGFLayerEditPerf* page() { return dynamic_cast<CGFLayerEditPerf*>(lower()); }
  // Shows sound data changed behind the page's back.
  void Refresh()
  {
    editor_->RequestRefreshAll(false);
    Tick();
  }

  // Sound data of the current performance.
  void SetPartPatch(int part, int bank, int number)
  {
    CGFCore::Guard guard(*core_);
    const int b = core_->GetBank(), p = core_->GetProgram();
    synth()->setPartParameter(b, p, part, 0, bank);
    synth()->setPartParameter(b, p, part, 1, number);
    ASSERT_EQ(synth()->getPartParameter(b, p, part, 1, 0), number);
  }
  void SetPartParameter(int part, int param, int value)
  {
    CGFCore::Guard guard(*core_);
    synth()->setPartParameter(core_->GetBank(), core_->GetProgram(), part, param, value);
  }
  int PartParameter(int part, int param)
  {
    CGFCore::Guard guard(*core_);
    return synth()->getPartParameter(core_->GetBank(), core_->GetProgram(), part, param, 0);
  }
  // The wave of oscillator osc of the patch part plays.
  void SetOscWave(int part, int osc, int bank, int wave)
  {
    CGFCore::Guard guard(*core_);
    const int pb = PartParameter(part, 0), pn = PartParameter(part, 1);
    synth()->setOscParameter(pb, pn, osc, 2, bank);
    synth()->setOscParameter(pb, pn, osc, 3, wave);
  }

  // Controls at their window points.
  static Point Centre(const CVruCtrl* ctrl)
  {
    const VruRect& r = ctrl->GetRect();
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  Point PagePoint(const CVruCtrl* ctrl)
  {
    const Point c = Centre(ctrl);
    return {kGFLowerX + c.first, kGFLowerY + c.second};
  }
  CVruCtrlCharEditText* RowField(int group, int part) { return page()->GetRowField(group, part); }
  Point RowPoint(int group, int part) { return PagePoint(RowField(group, part)); }
  std::string RowText(int group, int part) { return RowField(group, part)->GetDisplayText(); }
  Point Speaker(int part) { return PagePoint(page()->GetSpeaker(part)); }
  void Click(Point p, unsigned mods = 0) { GfEdFixture::Click(p.first, p.second, mods); }
  void Press(Point p, unsigned mods = 0) { GfEdFixture::Press(p.first, p.second, mods); }
  using GfEdFixture::Click;
  using GfEdFixture::Press;
  void ClickRow(int group, int part) { Click(RowPoint(group, part)); }
  // Presses a field, moves the mouse pixel by pixel `down` pixels (up when
  // negative) and releases.
  void DragField(CVruCtrl* field, int down, unsigned mods = 0)
  {
    const Point p = PagePoint(field);
    Press(p, mods);
    const int step = down < 0 ? -1 : 1;
    for (int d = step; d != down + step; d += step) Move(p.first, p.second + d, mods);
    Release(p.first, p.second + down, mods);
  }
  void DragRowTo(int group, int part, int down) { DragField(RowField(group, part), down); }
  void TypeInto(CVruCtrlCharEditText* field, const std::string& text)
  {
    const Point p = PagePoint(field);
    DoubleClick(p.first, p.second);
    ASSERT_TRUE(field->IsTyping());
    Type(text);
  }
  void TypeRow(int group, int part, const std::string& text) { TypeInto(RowField(group, part), text); }
  int EditMenuValue(int button) { return page()->GetEditMenuButton(button)->GetValue(); }
  void ClickList() { Click(PagePoint(page()->GetListButton())); }

  // The patch list (at 0,0 over the window).
  Point ItemPoint(int index)
  {
    int x = 0, y = 0;
    EXPECT_TRUE(list()->PlaceOf(index, &x, &y));
    return {x + 20, y + 5};
  }
  void PressItem(int index) { Press(ItemPoint(index)); }
  void ReleaseItem(int index) { Release(ItemPoint(index).first, ItemPoint(index).second); }
  void ClickListButton(int button) { Click(Centre(list()->GetButton(button))); }
  void ClickBankButton(int bank) { Click(Centre(list()->GetBankButton(bank))); }
};
