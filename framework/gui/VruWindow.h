#pragma once
// The framework's window: one native window, an ordered list of layers
// composed into a back-buffer layer, a deferred dirty rectangle, and the
// routing of mouse (capture target or hit-testing) and keys (key focus).
#include <cstdint>
#include <vector>

#include "framework/gui/VruContext.h"
#include "framework/gui/VruMouse.h"
#include "platform/gui/native_window.h"

class CVruWindowLayer;
class CVruPopupMenu;
class CVruContext;

// Style flags of Create.
enum VruWindowStyle : unsigned {
  kVruWindowSystemMenu = 1,
  kVruWindowMaximizeBox = 2,
  kVruWindowMaximizeBox2 = 4,
  kVruWindowMinimizeBox = 8,
  kVruWindowSizingBorder = 16,
};

class CVruWindow : public CVruMouseGroup, public PlatEventSink {
 public:
  CVruWindow();
  // Destroys the native window if it still exists, so that no event can reach
  // a deleted object, and forgets this window in the mouse and key objects.
  ~CVruWindow() override;
  CVruWindow(const CVruWindow&) = delete;
  CVruWindow& operator=(const CVruWindow&) = delete;

  // Local mouse slots: hit-test the shown layers from the last to the first
  // (a point on the right or bottom edge is outside); the first layer whose
  // dispatch answers true ends the search. Parent slots: screen point to
  // client, then the local slot.
  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseRButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseRButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseRButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool ParentToLocal(int* x, int* y) override;  // screen to client
  // The hit test behind the local slots.
  bool HitTestLayers(int event, CVruMouse* mouse, int x, int y, unsigned flags);

  // Top-level (no parent) or child window. Parent and menu are kept.
  virtual bool Create(const char* title, int x, int y, int width, int height, unsigned style,
                      CVruPopupMenu* menu, CVruWindow* parent, void* reserved = nullptr);
  virtual bool Destroy();
  virtual bool Show();
  virtual bool Hide();
  virtual bool Minimize();
  virtual bool Restore();
  // Asks for a repaint of the rectangle (null: the client area).
  virtual void InvalidateRect(const VruRect* rect);
  virtual void AddDirtyRect(const VruRect* rect);
  virtual void FlushDirtyRect();
  virtual void GetClientRect(VruRect* rect);
  virtual bool SetClientSize(int width, int height, bool redraw);
  virtual bool OnCreate();  // creates the back-buffer layer of the client size
  virtual void OnDestroy();  // removes every layer, destroys the back-buffer layer
  virtual void Delete();
  virtual void PaintBackBuffer(CVruContext* context, const VruRect* rect);
  virtual void DrawBackBuffer(CVruContext* context, const VruRect* rect);
  virtual void OnSetFocus();
  virtual void OnKillFocus();
  virtual void OnSizing(int* width, int* height);
  virtual void OnSize(int width, int height);
  virtual void OnMoving(int* x, int* y);
  virtual void OnMove(int x, int y);
  virtual bool OnQueryClose();
  virtual bool OnTimer();
  virtual const char* GetClassName() const;

  // Recomposes the rectangle into the back buffer at once and shows it
  // (immediate), or adds it to the dirty rectangle.
  void UpdateRect(const VruRect* rect, bool immediate);
  // The whole client area.
  void UpdateAll(bool immediate);
  bool AddLayer(CVruWindowLayer* layer, bool redraw);
  bool RemoveLayer(CVruWindowLayer* layer, bool redraw);
  void RemoveAllLayers(bool redraw);
  // Moves a listed layer to the top (where 0) or the bottom (where 1) of the
  // drawing order; false (traced "Layer is not found.") when it is not listed.
  bool MoveLayer(CVruWindowLayer* layer, int where, bool redraw);
  bool ScreenToClient(VruPoint* point);
  bool ClientToScreen(VruPoint* point);

  // Accessors.
  PlatNativeWindow* GetNativeWindow() const { return m_pNative; }
  CVruWindow* GetParentWindow() const { return m_pParent; }
  CVruPopupMenu* GetMenu() const { return m_pMenu; }
  CVruWindowLayer* GetBackBufferLayer() const { return m_pBackBuffer; }
  int GetLayerCount() const { return static_cast<int>(m_layers.size()); }
  CVruWindowLayer* GetLayer(int index) const;
  bool HasLayer(const CVruWindowLayer* layer) const;
  const VruRect& GetDirtyRect() const { return m_rcDirty; }
  // Presents the back buffer's rectangle (window coordinates) on the native window now.
  void PresentBackBuffer(const VruRect* rect);

  // Native events (the window's sink).
  void OnPlatPaint(const PlatRect& area) override;
  void OnPlatMouse(PlatMouseEvent event, int x, int y, unsigned mods) override;
  void OnPlatCaptureChanged() override;
  void OnPlatKeyDown(int key, unsigned mods) override;
  void OnPlatChar(int code, unsigned mods) override;
  void OnPlatSetFocus() override;
  void OnPlatKillFocus() override;
  void OnPlatSize(int width, int height) override;
  void OnPlatMove(int x, int y) override;
  void OnPlatClose() override;

 protected:
  // The editor creates its native window itself and hands it over here.
  void AttachNativeWindow(PlatNativeWindow* native);
  // Destroys the native window (if any) and forgets it.
  void DestroyNativeWindow();
  // Routes one native mouse event as a window does: capture target's parent
  // slot or this window's own; answers what the handler returned.
  bool RouteMouse(int event, int clientX, int clientY, unsigned flags, bool* hadTarget);

  CVruWindow* m_pParent = nullptr;
  PlatNativeWindow* m_pNative = nullptr;
  CVruPopupMenu* m_pMenu = nullptr;
  CVruWindowLayer* m_pBackBuffer = nullptr;
  std::vector<CVruWindowLayer*> m_layers;
  VruRect m_rcDirty;
  int m_iCreateWidth = 0;
  int m_iCreateHeight = 0;
};
