#include "CzEdFixture.h"

#include <cstring>
#include <map>

#include "corvane/editor/CZ4417VstEditor.h"

namespace {

std::mutex gHostsMutex;
std::map<AEffect*, czed::HostLog*>& Hosts()
{
  static std::map<AEffect*, czed::HostLog*> hosts;
  return hosts;
}

VstIntPtr Host(AEffect* effect, VstInt32 opcode, VstInt32 index, VstIntPtr, void*, float opt)
{
  if (opcode == audioMasterVersion) return 2400;
  if (opcode != audioMasterAutomate && opcode != audioMasterUpdateDisplay) return 0;
  std::lock_guard<std::mutex> lock(gHostsMutex);
  auto it = Hosts().find(effect);
  if (it == Hosts().end()) return 0;
  std::lock_guard<std::mutex> logLock(it->second->mutex);
  if (opcode == audioMasterAutomate) it->second->automated.emplace_back(index, opt);
  else ++it->second->displayUpdates;
  return 1;
}

constexpr int kWidth = 792, kHeight = 452;

}  // namespace

namespace czed {

Instance::Instance()
{
  engine = new NoteEngine();
  vst = new CCorvaneVst(Host, engine);
  effect = vst->getAeffect();
  {
    std::lock_guard<std::mutex> lock(gHostsMutex);
    Hosts()[effect] = &log;
  }
  EXPECT_TRUE(CzAttachCorvaneEditor(vst));
  editor = static_cast<CCorvaneVstEditor*>(vst->getEditor());
  host = PlatHeadlessCreateHostWindow(kWidth, kHeight);
}

Instance::~Instance()
{
  if (vst) Close();
  {
    std::lock_guard<std::mutex> lock(gHostsMutex);
    Hosts().erase(effect);
  }
  delete vst;  // the editor and the engine with it
  if (host) PlatHeadlessDestroyHostWindow(host);
}

void Instance::Open()
{
  ASSERT_EQ(effect->dispatcher(effect, effEditOpen, 0, 0, host, 0.0f), 1);
  std::vector<PlatNativeWindow*> kids = PlatHeadlessChildren(host);
  ASSERT_FALSE(kids.empty());
  window = kids.back();
  Tick();
}

void Instance::Close()
{
  if (!window) return;
  effect->dispatcher(effect, effEditClose, 0, 0, nullptr, 0.0f);
  window = nullptr;
}

void Instance::Tick()
{
  PlatHeadlessAdvance(16);
  editor->OnUpdateTick();
}

void Instance::Ticks(int n)
{
  for (int i = 0; i < n; ++i) Tick();
}

void Instance::Click(int x, int y, unsigned mods)
{
  // Far enough from any earlier press not to make a double click.
  PlatHeadlessAdvance(600);
  PlatHeadlessPress(window, 0, x, y, mods);
  PlatHeadlessRelease(window, 0, x, y, mods);
}

void Instance::RightClick(int x, int y, unsigned mods)
{
  PlatHeadlessAdvance(600);
  PlatHeadlessPress(window, 1, x, y, mods);
  PlatHeadlessRelease(window, 1, x, y, mods);
}

void Instance::DoubleClick(int x, int y, unsigned mods)
{
  PlatHeadlessAdvance(600);
  PlatHeadlessPress(window, 0, x, y, mods);
  PlatHeadlessRelease(window, 0, x, y, mods);
  PlatHeadlessPress(window, 0, x, y, mods);
  PlatHeadlessRelease(window, 0, x, y, mods);
}

void Instance::Press(int x, int y, unsigned mods)
{
  PlatHeadlessAdvance(600);
  PlatHeadlessPress(window, 0, x, y, mods);
}

void Instance::Release(int x, int y, unsigned mods) { PlatHeadlessRelease(window, 0, x, y, mods); }

void Instance::Move(int x, int y, unsigned mods) { PlatHeadlessMoveMouse(window, x, y, mods); }

void Instance::Drag(int x0, int y0, int x1, int y1, unsigned mods)
{
  Press(x0, y0, mods);
  const int steps = 8;
  for (int i = 1; i <= steps; ++i) Move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, mods);
  Release(x1, y1, mods);
}

void Instance::Type(const std::string& text)
{
  for (unsigned char c : text) PlatHeadlessChar(window, c);
  PlatHeadlessKey(window, kPlatKeyReturn);
  PlatHeadlessChar(window, 13);
}

void Instance::View(int view)
{
  editor->RequestView(view);
  Tick();
  Tick();
}

std::vector<uint32_t> Instance::Screenshot()
{
  editor->UpdateAll(true);
  int w = 0, h = 0;
  std::vector<uint32_t> shot = PlatHeadlessScreenshot(host, &w, &h);
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  return shot;
}

std::vector<std::pair<int, float>> Instance::TakeAutomated()
{
  std::lock_guard<std::mutex> lock(log.mutex);
  auto a = log.automated;
  log.automated.clear();
  return a;
}

float Instance::Param(int index)
{
  CVruSemaphoreLock hold(vst->GetLock());
  return vst->getParameter(index);
}

float Instance::Global(int row)
{
  CVruSemaphoreLock hold(vst->GetLock());
  return vst->GetGlobalParam(row);
}

void Instance::SetParam(int index, float value)
{
  CVruSemaphoreLock hold(vst->GetLock());
  vst->SetParam(index, value, 0, false);
}

void Instance::Midi(int status, int data1, int data2)
{
  VstMidiEvent e{};
  e.type = kVstMidiType;
  e.byteSize = sizeof e;
  e.midiData[0] = static_cast<char>(status);
  e.midiData[1] = static_cast<char>(data1);
  e.midiData[2] = static_cast<char>(data2);
  struct {
    VstInt32 numEvents;
    VstIntPtr reserved;
    VstEvent* events[2];
  } list{1, 0, {reinterpret_cast<VstEvent*>(&e), nullptr}};
  vst->processEvents(reinterpret_cast<VstEvents*>(&list));
}

}  // namespace czed

void CzEdFixture::SetUp()
{
  PlatHeadlessReset();
  PlatClearMessageBoxLog();
  PlatHeadlessUseTestClock(true);
  VruSetKnobMode(kVruKnobLinear);
  instance_ = std::make_unique<czed::Instance>();
  instance_->Open();
  Tick();
}

void CzEdFixture::TearDown()
{
  instance_.reset();
  PlatHeadlessUseTestClock(false);
  PlatHeadlessReset();
  VruSetKnobMode(kVruKnobLinear);
}

std::vector<std::string> CzEdFixture::Messages()
{
  std::vector<std::string> out;
  for (const PlatMessageBoxRecord& r : PlatMessageBoxLog()) out.push_back(r.text + " | " + r.caption);
  PlatClearMessageBoxLog();
  return out;
}

void CzEdFixture::Centre(CVruCtrl* c, int* x, int* y)
{
  ASSERT_NE(c, nullptr);
  const VruRect& r = c->GetRect();
  const CVruWindowLayer* layer = c->GetLayer();
  const int lx = layer ? layer->GetLeft() : 0, ly = layer ? layer->GetTop() : 0;
  *x = lx + (r.left + r.right) / 2;
  *y = ly + (r.top + r.bottom) / 2;
}

int32_t CzEdFixture::FourCC(const char* id)
{
  return static_cast<int32_t>((static_cast<uint32_t>(static_cast<unsigned char>(id[0])) << 24) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(id[1])) << 16) |
                              (static_cast<uint32_t>(static_cast<unsigned char>(id[2])) << 8) |
                              static_cast<uint32_t>(static_cast<unsigned char>(id[3])));
}

void CzEdChooseCommand(int command)
{
  PlatHeadlessMenuAnswer a;
  a.kind = PlatHeadlessMenuAnswer::kCommand;
  a.command = command;
  PlatHeadlessPushMenuAnswer(a);
}

void CzEdDismissMenu()
{
  PlatHeadlessMenuAnswer a;
  a.kind = PlatHeadlessMenuAnswer::kDismiss;
  PlatHeadlessPushMenuAnswer(a);
}
