#pragma once
// Keyboard focus: the listener interface that every layer, control and the
// editor carries, and the process-wide key-focus object.
#include <cstdint>

class CVruKey;
class PlatNativeWindow;
template <class T>
class CVruShared;

// The window a focused listener types through: a framework window's native
// window or a text field's input window (see platform/gui/native_window.h).
using VruKeyWindow = PlatNativeWindow*;

class CVruKeyListener {
 public:
  virtual ~CVruKeyListener() = default;
  virtual bool OnVruKeyDown(CVruKey* key, uintptr_t wParam, intptr_t lParam);
  virtual bool OnVruKeyUp(CVruKey* key, uintptr_t wParam, intptr_t lParam);
  // A character, or one of the virtual keys 8, 13, 27, 37-40, 46 (or the
  // typing codes 28-31 the text field makes of the arrows).
  virtual bool OnVruKeyChar(CVruKey* key, uintptr_t code, intptr_t lParam);
  virtual bool OnVruKeyGetFocus(CVruKey* key);
  virtual bool OnVruKeyLostFocus(CVruKey* key);
};

class CVruKey {
 public:
  static bool Initialize();
  static bool Uninitialize();
  static CVruKey* GetInstance();
  static int GetRefCount();

  // Nothing when listener already has the focus. Otherwise the system focus is
  // cleared first when some listener had it (its window reports the loss
  // through OnKeyLostFocus), then listener and window are kept, the window
  // takes the system focus and listener gets OnVruKeyGetFocus.
  static void SetFocus(CVruKeyListener* listener, VruKeyWindow window);
  // Clears the system focus; the focused listener hears of it from its window.
  static void ReleaseFocus();
  // Forgets listener if it is focused, without telling it (it is being destroyed).
  static void ForgetListener(CVruKeyListener* listener);

  virtual ~CVruKey();
  virtual bool OnKeyDown(uintptr_t wParam, intptr_t lParam);
  virtual bool OnKeyUp(uintptr_t wParam, intptr_t lParam);
  virtual bool OnKeyChar(uintptr_t code, intptr_t lParam);
  // The focused window lost the focus: the listener is told and forgotten.
  virtual void OnKeyLostFocus();

  CVruKeyListener* GetFocusedListener() const;
  VruKeyWindow GetFocusedWindow() const;

 protected:
  CVruKey();
  friend class CVruShared<CVruKey>;

 private:
  CVruKeyListener* m_pListener = nullptr;
  VruKeyWindow m_hWindow = nullptr;
};
