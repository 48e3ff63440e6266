#pragma once
// The strip along the top of the editor: the four mode buttons, the
// settings button with its menu (four switches and the About box) and, on
// the other pages, the current program's number and name.
#include "quorumrack/editor/PageBase.h"

class QuorumrackEditor;

class HeaderPage final : public EnginePage {
 public:
  static constexpr const char* kClassName = "quor_editorheader";
  enum : int {
    kPerformanceButton = 10258,
    kInstrument1Button = 10259,
    kInstrument2Button = 10260,
    kCombinationButton = 10261,
    kSettingsButton = 10262,
    kStatusText = 10263,
  };
  enum : int {
    kCmdGradient = 40976,
    kCmdTransparent = 40977,
    kCmdMixerTip = 40978,
    kCmdKeyEvents = 40979,
    kCmdAbout = 40960,
  };

  HeaderPage(QuorumrackEffect* engine, QuorumrackEditor* editor) : EnginePage(engine), editor_(editor) {}
  WsHwnd Create(WsHwnd parent);
  void Refresh();
  void SettingsMenu();

 protected:
  bool HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result) override;
  void EngineChanged(uint32_t) override { Refresh(); }

 private:
  [[maybe_unused]] QuorumrackEditor* editor_;
};
