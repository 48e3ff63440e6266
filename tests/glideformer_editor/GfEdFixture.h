#pragma once
// The plug-in built as the product builds it (core, VST object, editor with
// every page), its editor open in a headless host window. Nobody pumps the
// window: input is delivered on the test's thread at once, and the test runs
// the editor's ticks itself with the test clock.
#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <tuple>
#include <vector>

#include "framework/VruFile.h"
#include "framework/gui/VruCtrl.h"
#include "framework/gui/VruCtrlButton.h"
#include "framework/gui/VruCtrlCharEditText.h"
#include "framework/gui/VruCtrlCharStaticText.h"
#include "glideformer/GFCreate.h"
#include "glideformer/core/GFSynth.h"
#include "glideformer/editor/GFEditorBase.h"
#include "glideformer/editor/GFLayerBack.h"
#include "glideformer/editor/GFLayerList.h"
#include "glideformer/editor/GFLayerLowerLcd.h"
#include "glideformer/editor/GFLayerUpperLcd.h"
#include "glideformer/editor/GFVstEditor.h"
#include "paramvalues/ParamValues.h"
#include "glideformer/shell/GFCore.h"
#include "glideformer/shell/GFVst.h"
#include "platform/gui/headless.h"
#include "platform/message_box.h"
#include "tests/support/EditorFixture.h"
#include "tests/support/TestHost.h"

// A core that records the file operations the editor asks of it.
class GfEdTestCore : public CGFCore {
 public:
  struct Import {
    int kind, bank, number;
    bool checkOnly;
  };
  bool ImportSyx(CVruFile* file, int kind, int bank, int number, bool checkOnly) override
  {
    {
      std::lock_guard<std::mutex> lock(mutex);
      imports.push_back({kind, bank, number, checkOnly});
    }
    // Imports themselves only answer as told; checks read the file.
    if (!checkOnly) return importResult;
    return CGFCore::ImportSyx(file, kind, bank, number, checkOnly);
  }
  std::mutex mutex;
  std::vector<Import> imports;
  bool importResult = true;
};

// The editor, recording the joystick's controllers as it sends them.
class GfEdTestEditor : public CGFVstEditor {
 public:
  using CGFVstEditor::CGFVstEditor;
  std::vector<std::pair<int, int>> sent;  // (controller, value)

 protected:
  void SendJoystickController(int controller, int value) override
  {
    sent.push_back({controller, value});
    CGFVstEditor::SendJoystickController(controller, value);
  }
};

// Every MIDI message the core takes in, as its listeners hear it.
class GfEdMidiRecorder : public CVruVstCoreListener {
 public:
  void OnMidiIn(CVruVstCore*, int status, int data1, int data2, int) override
  {
    std::lock_guard<std::mutex> lock(mutex);
    messages.emplace_back(status, data1, data2);
  }
  std::vector<std::tuple<int, int, int>> Take()
  {
    std::lock_guard<std::mutex> lock(mutex);
    auto m = messages;
    messages.clear();
    return m;
  }
  std::mutex mutex;
  std::vector<std::tuple<int, int, int>> messages;
};

class GfEdFixture : public ::testing::Test, protected edtest::HeadlessEditor {
 protected:
  static constexpr int kWidth = 792;
  static constexpr int kHeight = 452;

  GfEdFixture() : HeadlessEditor(kWidth, kHeight) {}
  void SetUp() override;
  void TearDown() override;
  void TickEditor() override { editor_->OnIdle(); }

  // Switches the lower page now (the request and the tick).
  void SwitchTo(int mode);

  CGFCore* core() { return core_; }
  CGFSynth* synth() { return core_->GetSynth(); }
  CGFLayerBack* back() { return editor_->GetBackPage(); }
  CGFLayerUpperLcd* upper() { return editor_->GetUpperPage(); }
  CGFLayerLowerLcd* lower() { return editor_->GetLowerPage(); }
  CGFLayerList* list() { return editor_->GetListPage(); }
  // A control of a page by its identifiers (a four-character id as text).
  static CVruCtrl* Ctrl(CGFLayerBase* page, const char* id1, int id2);
  static int32_t FourCC(const char* id) { return edtest::FourCC(id); }
  // The texts of the message boxes shown since the last call.
  static std::vector<std::string> Messages() { return edtest::Messages(); }
  // The values of the parameter changes the host was told of.
  std::vector<float> Automated() const;

  TestHost master_;
  GfEdTestCore* core_ = nullptr;
  CGFVst* vst_ = nullptr;
  GfEdTestEditor* editor_ = nullptr;
  AEffect* effect_ = nullptr;
  GfEdMidiRecorder midi_;
};
