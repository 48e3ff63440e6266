#pragma once
// The rack's editor: the object the outer host reaches through the editor
// requests of the engine. It owns the header page and the four mode pages,
// shows the header and the page of the engine's mode in a window of its own
// inside the host's, sizes itself (and the host's window, when the host does
// not) to them, follows the engine, feeds the pages their idle time and lets
// focused controls have the keys they want.
//
// Its windows live on the thread of the engine's message loop; the host's
// requests from another thread are carried over to it.
#include <atomic>
#include <cstdint>

#include "platform/vst2/audioeffectx.h"
#include "quorumrack/editor/GuiManager.h"
#include "quorumrack/editor/HeaderPage.h"
#include "quorumrack/editor/InstrumentPages.h"
#include "quorumrack/editor/PageBase.h"
#include "quorumrack/editor/PerformancePage.h"

// The keyboard hook of all the library's editors: while on and an editor
// window is open, keystrokes for the focused control go through the message
// filters first, so a control that wants a key gets it before anything else.
class KeyboardHook {
 public:
  static void AddWindow(WsHwnd window);
  static void RemoveWindow(WsHwnd window);
  static void Enable(bool on);
  static void Update();
  static bool Installed();
  static bool Enabled();
};

class QuorumrackEditor final : public AEffEditor,
                               public QrWindowImpl,
                               public WsMessageFilter,
                               public EngineListener,
                               public EditorModalState {
 public:
  static constexpr const char* kClassName = "quor_editor";
  static constexpr uintptr_t kIdleTimer = 128;
  static constexpr uint32_t kIdleMs = 100;

  QuorumrackEditor(QuorumrackEffect* engine, bool* ok);
  ~QuorumrackEditor() override;

  // AEffEditor.
  bool getRect(ERect** rect) override;
  bool open(void* parent) override;
  void close() override;
  bool isOpen() const override;
  void idle() override;
  bool onKeyDown(VstKeyCode& key) override;
  bool onKeyUp(VstKeyCode& key) override;
  bool setKnobMode(VstInt32 mode) override;

  // The message filter: delivers keys the focused control asks for.
  bool PreTranslateMessage(WsMsg* msg) override;

  // EngineListener.
  void OnEngineChanged(uint32_t flags) override;
  void OnParameterTouched(int, float) override {}
  void OnMidiEvent(uint8_t, uint8_t, uint8_t, uint8_t) override {}

  // EditorModalState: a dialog of the editor is open.
  bool IsModalOpen() override;
  void BringModalToFront() override;

  // Whether the key message would be delivered to focus by the filter.
  static bool WantsKey(uint32_t message, int virtualKey, WsResult dialogCode);

  QuorumrackEffect* Engine() const { return engine_; }
  const ERect& Rect() const { return rect_; }
  int KnobMode() const { return knobMode_.load(); }
  HeaderPage& Header() { return header_; }
  PerformancePage& Performance() { return performance_; }
  InstrumentPage& Instrument(int i) { return instruments_[i]; }
  CombinationPage& Combination() { return combination_; }
  WsHwnd HostWindow() const { return hostWindow_; }
  bool IdleTimerRunning() const { return idleTimer_; }

  // Lays the pages out now (as EDM_LAYOUT does).
  void OnLayout();
  // Knob modes 0..2 to the knobs in window (and below).
  void ApplyKnobMode(WsHwnd window);
  // The size of the page of a mode, (0, 0) for any other value.
  WsSize PageSize(int mode) const;

 protected:
  bool HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result) override;

 private:
  // The layout's steps: the header and the mode's page made, placed and
  // given the knob mode; then the editor and, when the host does not do it,
  // the host's windows sized to the pages.
  void LayOutPages(int mode, WsSize headerSize);
  void FitHostToEditor();
  // The host's window beneath the editor: it is not erased behind it, and
  // forgets the editor when it goes.
  class HostHook final : public QrWindowImpl {
   protected:
    bool HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result) override;
  };

  bool OpenOnUi(void* parent);
  void CloseOnUi();
  void RunIdle();
  void OnCreate();
  void OnDestroy();
  void DestroyPages();
  void Configure();
  void WarnIfSettingsCannotBeSaved();

  QuorumrackEffect* engine_;
  PlatRef<GuiManager> guiManager_;
  ERect rect_{};
  std::atomic<int> knobMode_{2};  // set by the host's thread, applied on the windows'
  HeaderPage header_;
  PerformancePage performance_;
  InstrumentPage instruments_[2];
  CombinationPage combination_;
  HostHook hostHook_;
  WsHwnd hostWindow_ = nullptr;    // the wrapper of the host's native window
  bool filtering_ = false;
  bool listening_ = false;
  bool idleTimer_ = false;
  bool settingsWarned_ = false;
  // What the host's thread reads and writes.
  std::atomic<uint64_t> packedRect_{0};
  std::atomic<WsHwnd> window_{nullptr};
  std::atomic<bool> idlePosted_{false};
  ERect hostRect_{};
};

// The factory the engine is given. It also gives the engine the editor's
// data object (BuildProgramDataObject) for its copies and drags.
AEffEditor* QrCreateEditor(QuorumrackEffect* engine, bool* ok);
