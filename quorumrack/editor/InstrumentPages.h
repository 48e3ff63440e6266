#pragma once
// The pages that show hosted plug-ins' own editors: the Instrument page of a
// synth part (its synthesizer's editor, and below it a foldable strip with
// the editors of its two insert effects) and the Combination page (the MIDI
// filter's editor above the keyboard).
#include "quorumrack/editor/PageBase.h"
#include "quorumrack/editor/PlayPage.h"

class QuorumrackEditor;

class InstrumentPage final : public EnginePage, public WsIdleHandler {
 public:
  static constexpr const char* kClassName = "quor_editorinst";
  enum : int { kFold = 10242, kSynthFrame = 10252, kFx1Frame = 10243, kFx2Frame = 10244, kFolded = 10245 };

  InstrumentPage(QuorumrackEffect* engine, QuorumrackEditor* editor, int synth)
      : EnginePage(engine), editor_(editor), synth_(synth) {}
  WsHwnd Create(WsHwnd parent);
  int Synth() const { return synth_; }
  // The page's size for the engine's fold state; (0, 0) without a template.
  WsSize Size() const;
  void Layout();
  bool OnIdle() override;

 protected:
  bool HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result) override;
  void EngineChanged(uint32_t flags) override;

 private:
  [[maybe_unused]] QuorumrackEditor* editor_;
  int synth_;
  bool idling_ = false;
};

class CombinationPage final : public QrWindowImpl, public WsIdleHandler {
 public:
  static constexpr const char* kClassName = "quor_editorcomb";
  enum : int { kFilterFrame = 10256, kPlayHost = 10250 };

  CombinationPage(QuorumrackEffect* engine, QuorumrackEditor* editor) : engine_(engine), editor_(editor), play_(engine) {}
  WsHwnd Create(WsHwnd parent);
  WsSize Size() const { return TemplateSize(QrTemplate::kCombination); }
  bool OnIdle() override;
  PlayPage& Play() { return play_; }

 protected:
  bool HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result) override;

 private:
  QuorumrackEffect* engine_;
  [[maybe_unused]] QuorumrackEditor* editor_;
  PlayPage play_;
  bool idling_ = false;
};

// effEditIdle to the plug-in a frame shows, when it has one.
void IdleFrame(WsHwnd frame);
