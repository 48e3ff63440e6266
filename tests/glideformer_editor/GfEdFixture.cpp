#include "GfEdFixture.h"

#include <cstring>

namespace {

GfEdFixture* gCurrent = nullptr;
std::vector<float>* gAutomated = nullptr;

VstIntPtr Host(AEffect*, VstInt32 opcode, VstInt32, VstIntPtr, void*, float opt)
{
  if (opcode == audioMasterVersion) return 2400;
  if (opcode == audioMasterAutomate && gAutomated) gAutomated->push_back(opt);
  return 0;
}

}  // namespace

int32_t GfEdFixture::FourCC(const char* id)
{
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(id[0])) << 24) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(id[1])) << 16) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(id[2])) << 8) |
                              static_cast<uint32_t>(static_cast<unsigned char>(id[3])));
}

CVruCtrl* GfEdFixture::Ctrl(CGFLayerBase* page, const char* id1, int id2)
{
  return page ? page->FindCtrl(FourCC(id1), id2) : nullptr;
}

void GfEdFixture::SetUp()
{
  gCurrent = this;
  gAutomated = &automated_;
  PlatHeadlessReset();
  PlatClearMessageBoxLog();
  PlatHeadlessUseTestClock(true);
  core_ = new GfEdTestCore();
  ASSERT_TRUE(core_->IsValid());
  vst_ = new CGFVst(Host, core_);
  core_->SetVst(vst_);
  editor_ = new GfEdTestEditor(vst_);
  GFInstallEditorPages(*editor_);
  vst_->AttachEditor(editor_, editor_);
  effect_ = vst_->getAeffect();
  host_ = PlatHeadlessCreateHostWindow(kWidth, kHeight);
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
  if (host_) PlatHeadlessDestroyHostWindow(host_);
  host_ = nullptr;
  PlatHeadlessUseTestClock(false);
  PlatHeadlessReset();
  gAutomated = nullptr;
  gCurrent = nullptr;
}

void GfEdFixture::Open()
{
  ASSERT_EQ(effect_->dispatcher(effect_, effEditOpen, 0, 0, host_, 0.0f), 1);
  std::vector<PlatNativeWindow*> kids = PlatHeadlessChildren(host_);
  ASSERT_FALSE(kids.empty());
  window_ = kids.back();
  Tick();
}

void GfEdFixture::Close()
{
  if (!window_) return;
  effect_->dispatcher(effect_, effEditClose, 0, 0, nullptr, 0.0f);
  window_ = nullptr;
}

void GfEdFixture::Tick()
{
  PlatHeadlessAdvance(16);
  editor_->OnIdle();
}

void GfEdFixture::Ticks(int n)
{
  for (int i = 0; i < n; ++i) Tick();
}

void GfEdFixture::Click(int x, int y, unsigned mods)
{
  // Far enough from any earlier press not to make a double click.
  PlatHeadlessAdvance(600);
  PlatHeadlessPress(window_, 0, x, y, mods);
  PlatHeadlessRelease(window_, 0, x, y, mods);
}

void GfEdFixture::RightClick(int x, int y, unsigned mods)
{
  PlatHeadlessAdvance(600);
  PlatHeadlessPress(window_, 1, x, y, mods);
  PlatHeadlessRelease(window_, 1, x, y, mods);
}

void GfEdFixture::DoubleClick(int x, int y, unsigned mods)
{
  PlatHeadlessAdvance(600);
  PlatHeadlessPress(window_, 0, x, y, mods);
  PlatHeadlessRelease(window_, 0, x, y, mods);
  PlatHeadlessPress(window_, 0, x, y, mods);
  PlatHeadlessRelease(window_, 0, x, y, mods);
}

void GfEdFixture::Press(int x, int y, unsigned mods)
{
  PlatHeadlessAdvance(600);
  PlatHeadlessPress(window_, 0, x, y, mods);
}

void GfEdFixture::Release(int x, int y, unsigned mods) { PlatHeadlessRelease(window_, 0, x, y, mods); }

void GfEdFixture::Move(int x, int y, unsigned mods) { PlatHeadlessMoveMouse(window_, x, y, mods); }

void GfEdFixture::Drag(int x0, int y0, int x1, int y1, unsigned mods)
{
  Press(x0, y0, mods);
  for (int i = 1; i <= 8; ++i) Move(x0 + (x1 - x0) * i / 8, y0 + (y1 - y0) * i / 8, mods);
  Release(x1, y1, mods);
}

void GfEdFixture::Type(const std::string& text)
{
  for (unsigned char c : text) PlatHeadlessChar(window_, c);
  PlatHeadlessKey(window_, kPlatKeyReturn);
  PlatHeadlessChar(window_, 13);
}

std::vector<uint32_t> GfEdFixture::Screenshot()
{
  editor_->UpdateAll(true);
  int w = 0, h = 0;
  std::vector<uint32_t> shot = PlatHeadlessScreenshot(host_, &w, &h);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  return shot;
}

uint32_t GfEdFixture::PixelAt(int x, int y)
{
  const std::vector<uint32_t> shot = Screenshot();
  return shot.at(static_cast<size_t>(y) * kWidth + x) & 0xFFFFFFu;
}

void GfEdFixture::SwitchTo(int mode)
{
  editor_->RequestMode(nullptr, mode);
  Tick();
}

std::vector<std::string> GfEdFixture::Messages()
{
  std::vector<std::string> out;
  for (const PlatMessageBoxRecord& r : PlatMessageBoxLog()) out.push_back(r.text + " | " + r.caption);
  PlatClearMessageBoxLog();
  return out;
}
