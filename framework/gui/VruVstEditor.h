#pragma once
// The plug-in editor: a child window inside the host's window with a
// back-buffer layer, and its own thread that owns the window, pumps its events
// and runs the 16 ms tick. Host-thread calls hand over to it: open creates the
// window and runs OnCreate before the thread exists, the first idle starts the
// thread, close stops and joins it before anything is destroyed. Input,
// page changes and drawing therefore never run at the same time.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "framework/gui/VruKey.h"
#include "framework/gui/VruWindow.h"
#include "platform/vst2/audioeffectx.h"

class CVruVstEditor : public AEffEditor, public CVruWindow, public CVruKeyListener {
 public:
  explicit CVruVstEditor(AudioEffect* effect);
  // The host closes the editor before deleting it; a still open editor is closed here.
  ~CVruVstEditor() override;

  // AEffEditor.
  bool getRect(ERect** rect) override;
  // false (and nothing left behind) when the window or OnCreate failed.
  bool open(void* parent) override;
  void close() override;
  bool isOpen() const override;
  void idle() override;
  virtual void update() {}
  virtual void postUpdate() { m_iUpdateFlag = 1; }
  bool onKeyDown(VstKeyCode&) override { return false; }
  bool onKeyUp(VstKeyCode&) override { return false; }
  bool setKnobMode(VstInt32) override { return false; }

  // Hooks.
  virtual void OnUpdateTick() {}  // every tick on the editor thread, after the repaint
  virtual bool SetBusy(bool busy);
  virtual int OnEditorPaint();
  // One tick: repaint from the back buffer when asked, then OnUpdateTick.
  virtual void OnUpdateThreadTick();
  // Mouse handlers of the editor window (client coordinates).
  virtual int OnEditorMouse(int event, int x, int y, unsigned flags);
  virtual int OnEditorCaptureChanged();

  // Window part.
  void InvalidateRect(const VruRect* rect) override;  // shows the back buffer now
  bool SetClientSize(int width, int height, bool redraw) override;
  bool OnCreate() override;
  void OnDestroy() override;
  void Delete() override { delete this; }
  const char* GetClassName() const override { return "VruVstEditorClass"; }

  // Native events of the editor window.
  void OnPlatPaint(const PlatRect& area) override;
  void OnPlatMouse(PlatMouseEvent event, int x, int y, unsigned mods) override;
  void OnPlatCaptureChanged() override;
  void OnPlatKeyDown(int, unsigned) override {}  // the editor window takes no keys
  void OnPlatChar(int, unsigned) override {}
  void OnPlatDropFiles() override {}            // dropped files are ignored

  // The editor lock hook: input (mouse, capture changes, keys of the editor
  // window and its typing windows) is delivered between LockEditor and
  // UnlockEditor, once per event however deeply handlers nest. Editors whose
  // other threads touch pages take their editor lock here. OnUpdateTick is
  // not wrapped: it takes the lock itself. Defaults do nothing.
  virtual void LockEditor() {}
  virtual void UnlockEditor() {}

  // Pauses the tick (Corvane brackets its rendering with these); the tick is
  // skipped while paused, nothing waits.
  void SuspendUpdateThread() { m_iPaused.fetch_add(1); }
  void ResumeUpdateThread() { m_iPaused.fetch_sub(1); }

  // Accessors.
  const VruRect& GetEditorRect() const { return m_rcEditor; }
  void SetEditorRect(int left, int top, int right, int bottom);
  bool IsBusy() const { return m_bBusy; }
  uint32_t GetUpdateInterval() const { return m_uUpdateInterval; }
  bool HasUpdateThread() const { return m_thread.joinable(); }
  std::thread::id GetUpdateThreadId() const { return m_threadId; }
  bool IsUpdateThread() const { return std::this_thread::get_id() == m_threadId; }
  bool IsRepaintRequested() const { return m_bRepaint.load(); }
  int GetUpdateFlag() const { return m_iUpdateFlag; }
  uint64_t GetTickCount() const { return m_uTicks.load(); }

  // Process-wide counters (the editor class registration of other systems).
  static int LiveEditorCount();
  static int ThreadStartCount();  // update threads started in this process
  // Tests: make the next thread start fail once, as a failed event creation would.
  static void FailNextThreadStart();

 protected:
  VruRect m_rcEditor;
  ERect m_erHost{};
  bool m_bBusy = true;
  uint32_t m_uUpdateInterval = 16;
  int m_iUpdateFlag = 0;

 private:
  void ThreadBody();
  void StopThread();
  friend class CVruVstEditorInputScope;
  static void RouteEditorKey(PlatNativeWindow* window, PlatKeyEvent event, int code, unsigned mods);
  int m_iInputDepth = 0;  // nesting of input delivery (editor thread)

  std::thread m_thread;
  std::thread::id m_threadId;
  std::mutex m_stopMutex;
  bool m_bStop = false;
  std::atomic<bool> m_bRepaint{false};
  std::atomic<int> m_iPaused{0};
  std::atomic<uint64_t> m_uTicks{0};
  uint32_t m_uThreadStart = 0;  // clock reading the first tick counts from
  bool m_bOpen = false;
};
