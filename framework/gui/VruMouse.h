#pragma once
// The mouse group every window, layer and control carries, and the
// process-wide mouse manager: capture target, capture hand-over and cursors.
#include <cstdint>

class CVruMouse;
class CVruWindow;
template <class T>
class CVruShared;

// Modifier flags passed with every mouse event.
enum VruMouseFlags : unsigned { kVruMouseShift = 1, kVruMouseCtrl = 2, kVruMouseAlt = 4 };

// The ten mouse events in mouse-group order.
enum VruMouseEvent : int {
  kVruMouseLButtonDown = 0,
  kVruMouseLButtonDblClk,
  kVruMouseLButtonUp,
  kVruMouseRButtonDown,
  kVruMouseRButtonDblClk,
  kVruMouseRButtonUp,
  kVruMouseMButtonDown,
  kVruMouseMButtonDblClk,
  kVruMouseMButtonUp,
  kVruMouseMove,
  kVruMouseEventCount
};

// Handlers return true when they handled the event. The local handlers take
// the object's own coordinates; the parent handlers take the parent's (for a
// window and for a capture target: screen coordinates), convert them with
// ParentToLocal and call the local handler.
class CVruMouseGroup {
 public:
  virtual ~CVruMouseGroup() = default;

  virtual bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags);
  virtual bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags);
  virtual bool OnVruMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags);
  virtual bool OnVruMouseRButtonDown(CVruMouse* mouse, int x, int y, unsigned flags);
  virtual bool OnVruMouseRButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags);
  virtual bool OnVruMouseRButtonUp(CVruMouse* mouse, int x, int y, unsigned flags);
  virtual bool OnVruMouseMButtonDown(CVruMouse* mouse, int x, int y, unsigned flags);
  virtual bool OnVruMouseMButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags);
  virtual bool OnVruMouseMButtonUp(CVruMouse* mouse, int x, int y, unsigned flags);
  virtual bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags);

  virtual bool OnVruParentMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags);
  virtual bool OnVruParentMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags);
  virtual bool OnVruParentMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags);
  virtual bool OnVruParentMouseRButtonDown(CVruMouse* mouse, int x, int y, unsigned flags);
  virtual bool OnVruParentMouseRButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags);
  virtual bool OnVruParentMouseRButtonUp(CVruMouse* mouse, int x, int y, unsigned flags);
  virtual bool OnVruParentMouseMButtonDown(CVruMouse* mouse, int x, int y, unsigned flags);
  virtual bool OnVruParentMouseMButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags);
  virtual bool OnVruParentMouseMButtonUp(CVruMouse* mouse, int x, int y, unsigned flags);
  virtual bool OnVruParentMouseMove(CVruMouse* mouse, int x, int y, unsigned flags);

  virtual bool OnVruMouseReserved(CVruMouse* mouse, int x, int y, unsigned flags);
  virtual bool OnVruMouseCaptureLost(CVruMouse* mouse);

  // Converts a point from the parent's coordinates to the object's own; false
  // leaves the event unhandled. The default keeps the point.
  virtual bool ParentToLocal(int* x, int* y);
};

// Calls the local (parent false) or parent handler of event on target.
bool VruDispatchMouse(CVruMouseGroup* target, int event, bool parent, CVruMouse* mouse, int x,
                      int y, unsigned flags);

class CVruMouse {
 public:
  // The first call creates the process-wide instance; every call counts.
  static bool Initialize();
  // The last call deletes it; false when called more often than Initialize.
  static bool Uninitialize();
  static CVruMouse* GetInstance();
  static int GetRefCount();

  // Makes target the capture target (window, if given, takes the system
  // capture). The former target, even when it is the same object, is told
  // through OnVruMouseCaptureLost; while it is being told, a ReleaseCapture it
  // makes is ignored, so it cannot release the new target.
  static void SetCapture(CVruMouseGroup* target, CVruWindow* window);
  // Releases the system capture and tells the target; its answer is returned.
  static bool ReleaseCapture();
  // Indices 0..17 of the standard cursor table; others do nothing.
  static void SetCursor(int index);
  static int CursorCount() { return 18; }

  virtual ~CVruMouse();
  // The system took the capture away: the target is told and forgotten.
  virtual void OnCaptureChanged();

  CVruMouseGroup* GetCaptureTarget() const;
  // The window the cursor was last set on (set by the window that routes events).
  void SetCursorWindow(CVruWindow* window);
  // Forgets window wherever it is kept (it is being destroyed).
  static void ForgetWindow(CVruWindow* window);
  // Forgets target (an object with the mouse group is being destroyed) without telling it.
  static void ForgetTarget(CVruMouseGroup* target);

 protected:
  CVruMouse();
  friend class CVruShared<CVruMouse>;

 private:
  CVruMouseGroup* m_pTarget = nullptr;
  CVruWindow* m_pCursorWindow = nullptr;
};

// The pointer position in screen coordinates.
bool VruGetCursorPos(int* x, int* y);
