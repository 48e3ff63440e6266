#include "GfEdFixture.h"

CVruCtrl* GfEdFixture::Ctrl(CGFLayerBase* page, const char* id1, int id2)
{
  return page ? page->FindCtrl(FourCC(id1), id2) : nullptr;
}

void GfEdFixture::SetUp()
{
  edtest::BeginHeadless();
  core_ = new GfEdTestCore();
  ASSERT_TRUE(core_->IsValid());
  vst_ = new CGFVst(master_.Callback(), core_);
  core_->SetVst(vst_);
  editor_ = new GfEdTestEditor(vst_);
  GFInstallEditorPages(*editor_);
  vst_->AttachEditor(editor_, editor_);
  effect_ = vst_->getAeffect();
  Attach(effect_, editor_);
  core_->AddListener(&midi_);
  Open();
}

void GfEdFixture::TearDown()
{
  Close();
  if (core_) core_->RemoveListener(&midi_);
  delete vst_;  // the editor and the core with it
  vst_ = nullptr;
  core_ = nullptr;
  editor_ = nullptr;
  Detach();
  edtest::EndHeadless();
}

std::vector<float> GfEdFixture::Automated() const
{
  std::vector<float> values;
  for (const auto& a : master_.Automations()) values.push_back(a.second);
  return values;
}

void GfEdFixture::SwitchTo(int mode)
{
  editor_->RequestMode(nullptr, mode);
  Tick();
}
