#include "CzEdFixture.h"

#include <cstring>

#include "corvane/editor/CZ4417VstEditor.h"

namespace {

constexpr int kWidth = 792, kHeight = 452;

}  // namespace

namespace czed {

Instance::Instance() : HeadlessEditor(kWidth, kHeight)
{
  // Parameter changes and display updates the host is told of are taken.
  master.answers[audioMasterAutomate] = 1;
  master.answers[audioMasterUpdateDisplay] = 1;
  engine = new NoteEngine();
  vst = new CCorvaneVst(master.Callback(), engine);
  effect = vst->getAeffect();
  EXPECT_TRUE(CzAttachCorvaneEditor(vst));
  editor = static_cast<CCorvaneVstEditor*>(vst->getEditor());
  Attach(effect, editor);
}

Instance::~Instance()
{
  if (vst) Close();
  delete vst;  // the editor and the engine with it
}

void Instance::View(int view)
{
  editor->RequestView(view);
  Tick();
  Tick();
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
  edtest::BeginHeadless();
  VruSetKnobMode(kVruKnobLinear);
  instance_ = std::make_unique<czed::Instance>();
  instance_->Open();
  Tick();
}

void CzEdFixture::TearDown()
{
  instance_.reset();
  edtest::EndHeadless();
  VruSetKnobMode(kVruKnobLinear);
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
