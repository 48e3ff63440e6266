#include "GfPpFixture.h"

#include "framework/gui/VruCtrlCharEditText.h"

void GfPpFixture::SetUp()
{
  GfEdFixture::SetUp();
  GFInstallPatchPages(*editor_);
}

CGFLayerEditPatch* GfPpFixture::Page() { return dynamic_cast<CGFLayerEditPatch*>(editor_->GetLowerPage()); }

void GfPpFixture::ShowPatch(int mode, int bank, int patch, int osc)
{
  SetPart(0, 0, bank);
  SetPart(0, 1, patch);
  SetPatch(kPatchStructure, 2);
  editor_->SetCurrentPart(0, false);
  editor_->SetCurrentOsc(osc);
  SwitchTo(mode);
  Tick();
}

void GfPpFixture::CurrentPatch(int* bank, int* number)
{
  CGFCore::Guard guard(*core());
  const int b = core()->GetBank(), p = core()->GetProgram();
  *bank = synth()->getPartParameter(b, p, editor_->currentPart_, 0, 0);
  *number = synth()->getPartParameter(b, p, editor_->currentPart_, 1, 0);
}

int GfPpFixture::Osc(int osc, int param)
{
  int bank = 0, number = 0;
  CurrentPatch(&bank, &number);
  CGFCore::Guard guard(*core());
  return synth()->getOscParameter(bank, number, osc, param, 0);
}

int GfPpFixture::Patch(int param)
{
  int bank = 0, number = 0;
  CurrentPatch(&bank, &number);
  CGFCore::Guard guard(*core());
  return synth()->getPatchParameter(bank, number, param, 0);
}

bool GfPpFixture::SetOsc(int osc, int param, int value)
{
  int bank = 0, number = 0;
  CurrentPatch(&bank, &number);
  CGFCore::Guard guard(*core());
  return synth()->setOscParameter(bank, number, osc, param, value);
}

bool GfPpFixture::SetPatch(int param, int value)
{
  int bank = 0, number = 0;
  CurrentPatch(&bank, &number);
  CGFCore::Guard guard(*core());
  return synth()->setPatchParameter(bank, number, param, value);
}

bool GfPpFixture::SetPart(int part, int param, int value)
{
  CGFCore::Guard guard(*core());
  return synth()->setPartParameter(core()->GetBank(), core()->GetProgram(), part, param, value);
}

void GfPpFixture::ClickCtrl(CVruCtrl* ctrl, unsigned mods)
{
  ASSERT_NE(ctrl, nullptr);
  const VruRect& r = ctrl->GetRect();
  Click(WX((r.left + r.right) / 2), WY((r.top + r.bottom) / 2), mods);
}

void GfPpFixture::DoubleClickCtrl(CVruCtrl* ctrl, unsigned mods)
{
  ASSERT_NE(ctrl, nullptr);
  const VruRect& r = ctrl->GetRect();
  DoubleClick(WX((r.left + r.right) / 2), WY((r.top + r.bottom) / 2), mods);
}

void GfPpFixture::DragCtrl(CVruCtrl* ctrl, int dy, unsigned mods)
{
  ASSERT_NE(ctrl, nullptr);
  const VruRect& r = ctrl->GetRect();
  const int x = WX((r.left + r.right) / 2), y = WY((r.top + r.bottom) / 2);
  Press(x, y, mods);
  const int step = dy > 0 ? -1 : 1;
  for (int i = 1; i <= (dy > 0 ? dy : -dy); ++i) Move(x, y + step * i, mods);
  Release(x, y - dy, mods);
}

void GfPpFixture::TypeInto(CVruCtrl* ctrl, const std::string& text)
{
  DoubleClickCtrl(ctrl);
  auto* field = dynamic_cast<CVruCtrlCharEditText*>(ctrl);
  ASSERT_NE(field, nullptr);
  ASSERT_TRUE(field->IsTyping());
  // The whole text is selected: the typed text replaces it.
  Type(text);
}

void GfPpFixture::AnswerMenu(int command)
{
  PlatHeadlessMenuAnswer answer;
  answer.kind = command > 0 ? PlatHeadlessMenuAnswer::kCommand : PlatHeadlessMenuAnswer::kDismiss;
  answer.command = command;
  PlatHeadlessPushMenuAnswer(answer);
}

std::string GfPpFixture::Text(CVruCtrl* field)
{
  auto* f = dynamic_cast<CVruCtrlCharEditText*>(field);
  return f ? f->GetDisplayText() : std::string("<none>");
}

int GfPpFixture::Value(CVruCtrl* field) { return field ? field->GetValue() : -99999; }
