#pragma once
// The Performance page: the program library, the master effects' own
// editors in a foldable strip, the controller and mixer sections (foldable
// together) and the keyboard.
#include "quorumrack/editor/ControllerPage.h"
#include "quorumrack/editor/MixerPage.h"
#include "quorumrack/editor/PageBase.h"
#include "quorumrack/editor/PlayPage.h"
#include "quorumrack/editor/ProgramPage.h"

class QuorumrackEditor;

class PerformancePage final : public EnginePage, public WsIdleHandler {
 public:
  static constexpr const char* kClassName = "quor_editorperf";
  enum : int {
    kLibrary = 10241,
    kStripFold = 10242,
    kMasterFx1 = 10243,
    kMasterFx2 = 10244,
    kStripFolded = 10245,
    kControlsFold = 10246,
    kController = 10247,
    kMixer = 10248,
    kControlsFolded = 10249,
    kPlay = 10250,
  };

  PerformancePage(QuorumrackEffect* engine, QuorumrackEditor* editor)
      : EnginePage(engine), editor_(editor), program_(engine), controller_(engine), mixer_(engine), play_(engine)
  {
  }
  WsHwnd Create(WsHwnd parent);
  WsSize Size() const;
  void Layout();
  bool OnIdle() override;

  ProgramPage& Program() { return program_; }
  ControllerPage& Controller() { return controller_; }
  MixerPage& Mixer() { return mixer_; }
  PlayPage& Play() { return play_; }

 protected:
  bool HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result) override;
  void EngineChanged(uint32_t flags) override;

 private:
  [[maybe_unused]] QuorumrackEditor* editor_;
  ProgramPage program_;
  ControllerPage controller_;
  MixerPage mixer_;
  PlayPage play_;
  bool idling_ = false;
};
