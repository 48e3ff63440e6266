#pragma once
// A rectangular sheet of a window with its own offscreen image, a shown flag
// and a list of controls. The window composes its shown layers, in list order,
// into its back buffer; mouse events reach a layer through the window's hit
// test (DispatchMouse) and go to the layer's controls first.
#include <vector>

#include "framework/gui/VruContext.h"
#include "framework/gui/VruKey.h"
#include "framework/gui/VruMouse.h"

class CVruCtrl;
class CVruWindow;

class CVruWindowLayer : public CVruMouseGroup, public CVruKeyListener {
 public:
  CVruWindowLayer();
  // Destroys a created layer; if OnDestroy refused, reports the leak. In every
  // case the layer leaves its window's list, the mouse capture and the key focus.
  ~CVruWindowLayer() override;
  CVruWindowLayer(const CVruWindowLayer&) = delete;
  CVruWindowLayer& operator=(const CVruWindowLayer&) = delete;

  // Parent-coordinate handlers (the layer holds the capture): screen point to
  // layer coordinates, then DispatchMouse of the same event.
  bool OnVruParentMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruParentMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruParentMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruParentMouseRButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruParentMouseRButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruParentMouseRButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruParentMouseMButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruParentMouseMButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruParentMouseMButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruParentMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;
  // Screen to layer coordinates; false when not created.
  bool ParentToLocal(int* x, int* y) override;

  // Creates the offscreen image (width x height) and joins window's list
  // (hidden, no redraw); the result is OnCreate's. False only when the
  // context itself cannot be allocated.
  virtual bool Create(int x, int y, int width, int height, CVruWindow* window);
  virtual bool Destroy();
  virtual bool Resize(int width, int height, bool redraw);
  virtual bool Move(int x, int y, bool redraw);
  virtual bool Show(bool immediate);
  virtual bool Hide(bool immediate);
  virtual bool AddCtrl(CVruCtrl* ctrl, bool redraw);
  virtual bool RemoveCtrl(CVruCtrl* ctrl, int reserved = 0);
  virtual void RemoveAllCtrls();
  virtual void Invalidate();
  virtual void InvalidateRect(const VruRect* rect);  // layer coordinates
  virtual bool OnCreate();
  virtual bool OnDestroy();  // false keeps the layer created
  virtual void OnRemovedFromWindow(CVruWindow* window);
  virtual void AdjustSize(int* width, int* height);
  virtual void OnResize(int width, int height);
  virtual void AdjustPosition(int* x, int* y);
  virtual void OnMove(int x, int y);
  // One of the ten mouse events (VruMouseEvent) in layer coordinates: the shown
  // controls under the point in the order added (unless this layer holds the
  // capture), then the layer's own handler.
  virtual bool DispatchMouse(int event, CVruMouse* mouse, int x, int y, unsigned flags);

  // Has the window update a rectangle of the layer (layer coordinates).
  void UpdateArea(int x, int y, int width, int height, bool immediate);
  void UpdateAll(bool immediate);
  bool ScreenToLayer(VruPoint* point);
  int GetOffscreenWidth() const;
  int GetOffscreenHeight() const;

  bool IsCreated() const { return m_bCreated; }
  bool IsShown() const { return m_bShown; }
  const VruRect& GetRect() const { return m_rc; }
  void GetRect(VruRect* rect) const { *rect = m_rc; }
  int GetLeft() const { return m_rc.left; }
  int GetTop() const { return m_rc.top; }
  int GetWidth() const { return m_rc.right - m_rc.left; }
  int GetHeight() const { return m_rc.bottom - m_rc.top; }
  CVruWindow* GetWindow() const { return m_pWindow; }
  // Called by CVruWindow::AddLayer.
  void SetWindow(CVruWindow* window) { m_pWindow = window; }
  CVruOffscreenContext* GetOffscreenContext() const { return m_pOffscreen; }
  int GetCtrlCount() const { return static_cast<int>(m_ctrls.size()); }
  CVruCtrl* GetCtrl(int index) const;

 protected:
  // Gives up the key focus and the mouse capture if this layer holds them.
  void ReleaseFocusAndCapture();

  bool m_bCreated = false;
  VruRect m_rc;
  CVruWindow* m_pWindow = nullptr;
  CVruOffscreenContext* m_pOffscreen = nullptr;
  bool m_bShown = false;
  std::vector<CVruCtrl*> m_ctrls;
};
