#pragma once
// What the editor's pages share: window implementations with a message map
// (page windows made from a superclass of gui_form, sub-pages that subclass a
// child of their page), engine notifications carried to the windows' thread,
// the control wrappers through which pages talk to the form controls, and
// the page sizes the editor lays out.
#include <atomic>
#include <cstdint>
#include <string>

#include "platform/winsys/WsWindow.h"
#include "quorumrack/editor/GuiDefs.h"
#include "quorumrack/editor/GuiTemplate.h"
#include "quorumrack/host/QuorumrackEffect.h"

class QuorumrackEditor;
class ValueFormatter;

// Private messages of the editor's windows.
inline constexpr uint32_t EDM_LAYOUT = kWmUser + 128;         // editor: lay the pages out
inline constexpr uint32_t EDM_IDLE = kWmUser + 129;           // editor: an idle pass asked from another thread
inline constexpr uint32_t EDM_KNOBMODE = kWmUser + 130;       // editor: the knob mode set from another thread
inline constexpr uint32_t PGM_ENGINECHANGED = kWmUser + 140;  // page: engine flags to handle
inline constexpr uint32_t PGM_PARAMTOUCHED = kWmUser + 141;   // page: a host parameter touched (index, value bits)

// Template ids and the page controls they name.
namespace QrTemplate {
inline constexpr uint16_t kAbout = 9216;
inline constexpr uint16_t kPerformance = 9217;
inline constexpr uint16_t kInstrument = 9218;
inline constexpr uint16_t kCombination = 9219;
inline constexpr uint16_t kHeader = 9220;
inline constexpr uint16_t kLibrary = 9221;
inline constexpr uint16_t kController = 9222;
inline constexpr uint16_t kMixer = 9223;
inline constexpr uint16_t kPlay = 9224;
inline constexpr uint16_t kMeter = 9225;
}  // namespace QrTemplate

// A window implementation: an object whose message map sees a window's
// messages first. Unhandled messages (the map answers false) go on to the
// window's previous procedure: the base class of a superclass, or the
// procedure beneath a subclass.
class QrWindowImpl {
 public:
  QrWindowImpl() = default;
  virtual ~QrWindowImpl();
  QrWindowImpl(const QrWindowImpl&) = delete;
  QrWindowImpl& operator=(const QrWindowImpl&) = delete;

  WsHwnd Hwnd() const { return hwnd_; }
  bool IsWindow() const { return hwnd_ && WsIsWindow(hwnd_); }

  // Registers className as a superclass of base (its procedure and window
  // bytes) whose windows are made with CreateSuperclassed. True when the
  // class exists afterwards.
  static bool RegisterSuperclass(const char* className, const char* base);
  // Makes a window of a registered superclass bound to this object.
  WsHwnd CreateSuperclassed(const char* className, uint32_t exStyle, uint32_t style, WsHwnd parent,
                            const void* createParam);
  // Registers an own class whose windows are made with CreateOwn.
  static bool RegisterOwnClass(const char* className, uint32_t classStyle, WsSystemCursor cursor);
  WsHwnd CreateOwn(const char* className, const char* title, uint32_t exStyle, uint32_t style, WsRect place,
                   WsHwnd parent, uintptr_t id);
  // Subclasses an existing window; false when that failed.
  bool SubclassWindow(WsHwnd hwnd);
  void UnsubclassWindow();

 protected:
  // The message map; true when handled (result set).
  virtual bool HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result) = 0;
  // After the window's last message; the object is not deleted.
  virtual void OnFinalMessage() {}
  // Passes the message being handled on to the previous procedure.
  WsResult CallPrevious(uint32_t msg, WsWParam wParam, WsLParam lParam);

  WsHwnd hwnd_ = nullptr;

 private:
  enum class Kind { kNone, kSuper, kOwn, kSub };
  static WsResult SuperProc(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam);
  static WsResult OwnProc(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam);
  static WsResult SubProc(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, uintptr_t id, uintptr_t ref);
  WsResult Route(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam);
  Kind kind_ = Kind::kNone;
  WsWndProc baseProc_ = nullptr;
};

// A page or sub-page: a window implementation that hears the engine.
// Changed flags and touched parameters are posted to the window and handled
// when it takes them: the engine calls its listeners while it holds its own
// locks (and suspend and resume call them on the host's thread), so a page
// reads the engine only after the notification has returned. Flags that
// arrive before the window takes them are merged.
class EnginePage : public QrWindowImpl, public EngineListener {
 public:
  explicit EnginePage(QuorumrackEffect* engine) : engine_(engine) {}
  QuorumrackEffect* Engine() const { return engine_; }

  void OnEngineChanged(uint32_t flags) final;
  void OnParameterTouched(int index, float value) final;
  void OnMidiEvent(uint8_t, uint8_t, uint8_t, uint8_t) override {}

 protected:
  // Engine flags and touched parameters, on the windows' thread.
  virtual void EngineChanged(uint32_t flags) { (void)flags; }
  virtual void ParameterTouched(int index, float value) { (void)index, (void)value; }
  // Handles the posted notifications; pages call it first from their map.
  bool HandleEngineMessage(uint32_t msg, WsWParam wParam, WsLParam lParam = 0);
  void Listen(bool on);

  // Subclasses a child of the page and applies a template to it.
  bool AttachTo(WsHwnd child, uint16_t templateId);

  WsHwnd Item(int id) const { return WsGetDlgItem(hwnd_, id); }

  QuorumrackEffect* engine_;
  bool listening_ = false;
  std::atomic<uint32_t> pendingFlags_{0};
};

// The outermost window of w's surface below the host's window (the
// editor's own window for its pages).
WsHwnd SurfaceWindowOf(WsHwnd w);

// The size a page takes: its template's, (0, 0) without one.
WsSize TemplateSize(uint16_t templateId);
// The size of a control of a template, (0, 0) when missing.
WsSize TemplateChildSize(uint16_t templateId, uint16_t id);
WsPoint TemplateChildPlace(uint16_t templateId, uint16_t id);

// Control wrappers: each sends one message to a control.
namespace gui {
int32_t GetValue(WsHwnd c);
void SetValue(WsHwnd c, int32_t value, bool redraw = true);
void SetRange(WsHwnd c, const GuiRange& range, bool redraw = true);
GuiRange GetRange(WsHwnd c);
void SetFrame(WsHwnd c, int32_t frame, bool redraw = true);
int32_t GetFrame(WsHwnd c);
uint32_t GetStyle(WsHwnd c);
void SetStyle(WsHwnd c, uint32_t mask, uint32_t bits);
void SetTag(WsHwnd c, uint32_t tag, bool redraw = true);
void SetText(WsHwnd c, const std::string& text);
std::string GetText(WsHwnd c);
void SetFormatter(WsHwnd c, ValueFormatter* f, bool meter = false);
void EndEdit(WsHwnd c, bool commit);
// Shown or hidden without moving, sizing, reordering or activation.
void Show(WsHwnd c, bool show);
bool IsShown(WsHwnd c);
void Enable(WsHwnd c, bool enable);
// The pressed look (invert colours), moving the control 2 pixels up when it
// turns on and down when it turns off.
void SetPressed(WsHwnd c, bool pressed);
bool IsPressed(WsHwnd c);
// The window rectangle in screen coordinates and its corners.
WsRect ScreenRect(WsHwnd c);
// The rectangle of c in the client coordinates of ancestor.
WsRect RectIn(WsHwnd c, WsHwnd ancestor);
void MoveTo(WsHwnd c, int x, int y);
}  // namespace gui

// The warning sound with which commands report a failure.
void Beep();
