#pragma once
// The synthesizer built as the library builds it (plug-in object with its
// editor attached) around an engine that records the notes it is given, its
// editor open in a headless host window. Nobody pumps the window: input is
// delivered on the test's thread at once, and the test runs the editor's
// ticks itself with the test clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "corvane/editor/CCorvaneBackLayerEdit.h"
#include "corvane/editor/CCorvaneBackLayerMain.h"
#include "corvane/editor/CCorvaneVstEditor.h"
#include "corvane/editor/CZ4417AboutLayer.h"
#include "corvane/editor/CZ4417CtrlCCDisplay.h"
#include "corvane/editor/CZ4417FooterLayer.h"
#include "corvane/editor/CZ4417GlobalLayer.h"
#include "corvane/editor/CZ4417ToolTipLayer.h"
#include "corvane/editor/VruCtrlKnob.h"
#include "corvane/editor/VruCtrlSlideSwitch.h"
#include "corvane/engine/CorvaneEngine.h"
#include "corvane/plugin/CorvaneVst.h"
#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruCtrlKeyboard.h"
#include "framework/gui/VruCtrlLed.h"
#include "framework/gui/VruCtrlSwitch.h"
#include "framework/gui/VruCtrlWheel.h"
#include "framework/gui/VruPopupMenu.h"
#include "paramvalues/ParamValues.h"
#include "platform/gui/headless.h"
#include "platform/message_box.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/TestHost.h"

namespace czed {

// The engine, recording the notes it is handed (any thread).
class NoteEngine : public CCorvaneEngine {
 public:
  NoteEngine() : CCorvaneEngine(44100.0f, 6) {}
  void QueueNote(int frame, int key, int velocity) override
  {
    {
      std::lock_guard<std::mutex> lock(mutex);
      notes.emplace_back(key, velocity);
    }
    CCorvaneEngine::QueueNote(frame, key, velocity);
  }
  void QueueNoteOff(int frame, int key, int velocity) override
  {
    {
      std::lock_guard<std::mutex> lock(mutex);
      notes.emplace_back(key, -1);
    }
    CCorvaneEngine::QueueNoteOff(frame, key, velocity);
  }
  std::vector<std::pair<int, int>> Take()
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto n = notes;
    notes.clear();
    return n;
  }
  std::mutex mutex;
  std::vector<std::pair<int, int>> notes;  // (key, velocity), -1 for a note-off
};

// One plug-in instance, on a host of its own, with its editor in its own
// host window (opened by Open).
class Instance : public edtest::HeadlessEditor {
 public:
  Instance();
  ~Instance() override;
  // A switch to another view (request and ticks).
  void View(int view);
  // The parameter changes the host was told of since the last call.
  std::vector<std::pair<int, float>> TakeAutomated() { return master.TakeAutomations(); }

  float Param(int index);
  float Global(int row);
  void SetParam(int index, float value);  // as the host does, locked
  void Midi(int status, int data1, int data2);

  TestHost master;
  CCorvaneVst* vst = nullptr;
  NoteEngine* engine = nullptr;
  CCorvaneVstEditor* editor = nullptr;
  AEffect* effect = nullptr;

 protected:
  void TickEditor() override { editor->OnUpdateTick(); }
};

}  // namespace czed

class CzEdFixture : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  czed::Instance& I() { return *instance_; }
  CCorvaneVstEditor* editor() { return instance_->editor; }
  CCorvaneVst* vst() { return instance_->vst; }
  CCorvaneBackLayerMain* mainPanel() { return dynamic_cast<CCorvaneBackLayerMain*>(editor()->GetPanelLayer()); }
  CCorvaneBackLayerEdit* editPanel() { return dynamic_cast<CCorvaneBackLayerEdit*>(editor()->GetPanelLayer()); }
  CZ4417GlobalLayer* globalPage() { return dynamic_cast<CZ4417GlobalLayer*>(editor()->GetPanelLayer()); }
  CZ4417FooterLayer* footer() { return editor()->GetFooterLayer(); }
  CZ4417ProgListLayer* list() { return editor()->GetProgListLayer(); }
  void Tick() { instance_->Tick(); }
  void Ticks(int n) { instance_->Ticks(n); }
  // The text of the message boxes shown since the last call.
  static std::vector<std::string> Messages() { return edtest::Messages(); }
  // The centre of a control in window coordinates.
  static void Centre(CVruCtrl* c, int* x, int* y);
  static int32_t FourCC(const char* id) { return edtest::FourCC(id); }

  std::unique_ptr<czed::Instance> instance_;
};

// Scripted answers for the next menu.
void CzEdChooseCommand(int command);
void CzEdDismissMenu();
