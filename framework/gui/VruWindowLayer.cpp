#include "framework/gui/VruWindowLayer.h"

#include <new>

#include "framework/VruSystem.h"
#include "framework/gui/VruCtrl.h"
#include "framework/gui/VruWindow.h"

CVruWindowLayer::CVruWindowLayer() = default;

CVruWindowLayer::~CVruWindowLayer()
{
  if (m_bCreated) Destroy();
  if (m_pOffscreen) {
    // OnDestroy refused: the image is still held.
    VruMessageBox("Memory is reaked!!", "CVruWindowLayer");
    delete m_pOffscreen;
    m_pOffscreen = nullptr;
  }
  // Whatever state the layer is in, nothing may reach it once it is gone.
  for (CVruCtrl* ctrl : m_ctrls)
    if (ctrl && ctrl->GetLayer() == this) ctrl->SetLayer(nullptr);
  m_ctrls.clear();
  if (m_pWindow && m_pWindow->HasLayer(this)) m_pWindow->RemoveLayer(this, false);
  m_pWindow = nullptr;
  CVruMouse::ForgetTarget(this);
  CVruKey::ForgetListener(this);
}

void CVruWindowLayer::ReleaseFocusAndCapture()
{
  CVruKey* key = CVruKey::GetInstance();
  if (key && key->GetFocusedListener() == static_cast<CVruKeyListener*>(this)) CVruKey::ReleaseFocus();
  CVruMouse* mouse = CVruMouse::GetInstance();
  if (mouse && mouse->GetCaptureTarget() == static_cast<CVruMouseGroup*>(this))
    CVruMouse::ReleaseCapture();
}

bool CVruWindowLayer::Create(int x, int y, int width, int height, CVruWindow* window)
{
  if (m_bCreated) return false;  // the first image would be lost
  m_pOffscreen = new (std::nothrow) CVruOffscreenContext(width, height);
  if (!m_pOffscreen) return false;
  VruSetRect(&m_rc, x, y, x + width, y + height);
  m_pWindow = window;
  m_bCreated = true;
  m_bShown = false;
  if (window) window->AddLayer(this, false);
  return OnCreate();
}

bool CVruWindowLayer::Destroy()
{
  if (!m_bCreated) return false;
  ReleaseFocusAndCapture();
  if (!OnDestroy()) return false;
  CVruKey* key = CVruKey::GetInstance();
  if (key && key->GetFocusedListener() == static_cast<CVruKeyListener*>(this)) CVruKey::ReleaseFocus();
  Hide(false);
  RemoveAllCtrls();
  delete m_pOffscreen;
  m_pOffscreen = nullptr;
  // A destroyed layer must not stay in the window's list, or the next
  // composition would draw from it.
  if (m_pWindow && m_pWindow->HasLayer(this)) m_pWindow->RemoveLayer(this, false);
  m_pWindow = nullptr;
  m_rc = VruRect{};
  m_bCreated = false;
  return true;
}

bool CVruWindowLayer::Resize(int width, int height, bool redraw)
{
  if (!m_pOffscreen) return false;
  const int oldWidth = m_pOffscreen->GetWidth(), oldHeight = m_pOffscreen->GetHeight();
  AdjustSize(&width, &height);
  if (!m_pOffscreen->Resize(width, height)) return false;
  m_rc.right = m_rc.left + width;
  m_rc.bottom = m_rc.top + height;
  OnResize(width, height);
  if (redraw && m_pWindow) {
    VruRect r{m_rc.left, m_rc.top, m_rc.left + (width > oldWidth ? width : oldWidth),
              m_rc.top + (height > oldHeight ? height : oldHeight)};
    m_pWindow->UpdateRect(&r, true);
  }
  return true;
}

bool CVruWindowLayer::Move(int x, int y, bool redraw)
{
  if (!m_bCreated) return false;
  const VruRect old = m_rc;
  const int w = m_pOffscreen ? m_pOffscreen->GetWidth() : 0;
  const int h = m_pOffscreen ? m_pOffscreen->GetHeight() : 0;
  AdjustPosition(&x, &y);
  VruSetRect(&m_rc, x, y, x + w, y + h);
  OnMove(x, y);
  if (m_pWindow && m_bShown) {
    VruRect both;
    VruUnionRect(&both, old, m_rc);
    m_pWindow->UpdateRect(&both, redraw);
  }
  return true;
}

bool CVruWindowLayer::Show(bool immediate)
{
  if (!m_bCreated) return false;
  m_bShown = true;
  if (m_pWindow) m_pWindow->UpdateRect(&m_rc, immediate);
  return true;
}

bool CVruWindowLayer::Hide(bool immediate)
{
  if (!m_bCreated) return false;
  CVruKey* key = CVruKey::GetInstance();
  if (key && key->GetFocusedListener() == static_cast<CVruKeyListener*>(this)) CVruKey::ReleaseFocus();
  m_bShown = false;
  if (m_pWindow) m_pWindow->UpdateRect(&m_rc, immediate);
  return true;
}

bool CVruWindowLayer::AddCtrl(CVruCtrl* ctrl, bool redraw)
{
  if (!ctrl) return false;
  try {
    m_ctrls.push_back(ctrl);
  } catch (const std::bad_alloc&) {
    return false;
  }
  ctrl->SetLayer(this);
  ctrl->SetDirty();
  if (redraw) ctrl->Redraw(true, true);
  return true;
}

bool CVruWindowLayer::RemoveCtrl(CVruCtrl* ctrl, int)
{
  for (size_t i = 0; i < m_ctrls.size(); ++i) {
    if (m_ctrls[i] != ctrl) continue;
    ctrl->SetLayer(nullptr);
    m_ctrls.erase(m_ctrls.begin() + static_cast<std::ptrdiff_t>(i));
    if (m_ctrls.empty()) m_ctrls.shrink_to_fit();
    return true;
  }
  return false;
}

void CVruWindowLayer::RemoveAllCtrls()
{
  while (!m_ctrls.empty()) {
    CVruCtrl* ctrl = m_ctrls.back();
    m_ctrls.pop_back();
    if (ctrl) ctrl->DetachLayer(this);
  }
  m_ctrls.shrink_to_fit();
}

void CVruWindowLayer::Invalidate()
{
  if (m_pWindow) m_pWindow->InvalidateRect(&m_rc);
}

void CVruWindowLayer::InvalidateRect(const VruRect* rect)
{
  if (!m_pWindow || !rect) return;
  VruRect r{rect->left + m_rc.left, rect->top + m_rc.top, rect->right + m_rc.left,
            rect->bottom + m_rc.top};
  m_pWindow->InvalidateRect(&r);
}

bool CVruWindowLayer::OnCreate() { return true; }
bool CVruWindowLayer::OnDestroy() { return true; }
void CVruWindowLayer::OnRemovedFromWindow(CVruWindow* window)
{
  if (m_pWindow == window) m_pWindow = nullptr;
}
void CVruWindowLayer::AdjustSize(int*, int*) {}
void CVruWindowLayer::OnResize(int, int) {}
void CVruWindowLayer::AdjustPosition(int*, int*) {}
void CVruWindowLayer::OnMove(int, int) {}

bool CVruWindowLayer::DispatchMouse(int event, CVruMouse* mouse, int x, int y, unsigned flags)
{
  CVruMouse* manager = mouse ? mouse : CVruMouse::GetInstance();
  const bool captured =
      manager && manager->GetCaptureTarget() == static_cast<CVruMouseGroup*>(this);
  if (!captured) {
    // By index: a handler may remove controls (a page switch) while we walk.
    for (size_t i = 0; i < m_ctrls.size(); ++i) {
      CVruCtrl* ctrl = m_ctrls[i];
      if (!ctrl || !ctrl->IsShown()) continue;
      const VruRect& r = ctrl->GetRect();
      if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
      if (VruDispatchMouse(ctrl, event, false, mouse, x - r.left, y - r.top, flags)) return true;
    }
  }
  return VruDispatchMouse(this, event, false, mouse, x, y, flags);
}

bool CVruWindowLayer::ParentToLocal(int* x, int* y)
{
  VruPoint p{*x, *y};
  if (!ScreenToLayer(&p)) return false;
  *x = p.x;
  *y = p.y;
  return true;
}

#define VRU_LAYER_PARENT(Name, Event)                                                   \
  bool CVruWindowLayer::Name(CVruMouse* mouse, int x, int y, unsigned flags)            \
  {                                                                                     \
    if (!ParentToLocal(&x, &y)) return false;                                           \
    return DispatchMouse(Event, mouse, x, y, flags);                                    \
  }
VRU_LAYER_PARENT(OnVruParentMouseLButtonDown, kVruMouseLButtonDown)
VRU_LAYER_PARENT(OnVruParentMouseLButtonDblClk, kVruMouseLButtonDblClk)
VRU_LAYER_PARENT(OnVruParentMouseLButtonUp, kVruMouseLButtonUp)
VRU_LAYER_PARENT(OnVruParentMouseRButtonDown, kVruMouseRButtonDown)
VRU_LAYER_PARENT(OnVruParentMouseRButtonDblClk, kVruMouseRButtonDblClk)
VRU_LAYER_PARENT(OnVruParentMouseRButtonUp, kVruMouseRButtonUp)
VRU_LAYER_PARENT(OnVruParentMouseMButtonDown, kVruMouseMButtonDown)
VRU_LAYER_PARENT(OnVruParentMouseMButtonDblClk, kVruMouseMButtonDblClk)
VRU_LAYER_PARENT(OnVruParentMouseMButtonUp, kVruMouseMButtonUp)
VRU_LAYER_PARENT(OnVruParentMouseMove, kVruMouseMove)
#undef VRU_LAYER_PARENT

void CVruWindowLayer::UpdateArea(int x, int y, int width, int height, bool immediate)
{
  if (!m_bCreated || !m_pWindow) return;
  VruRect r{m_rc.left + x, m_rc.top + y, m_rc.left + x + width, m_rc.top + y + height};
  m_pWindow->UpdateRect(&r, immediate);
}

void CVruWindowLayer::UpdateAll(bool immediate)
{
  if (!m_bCreated || !m_pWindow) return;
  VruRect r = m_rc;
  m_pWindow->UpdateRect(&r, immediate);
}

bool CVruWindowLayer::ScreenToLayer(VruPoint* point)
{
  if (!m_bCreated || !point) return false;
  if (m_pWindow) m_pWindow->ScreenToClient(point);
  point->x -= m_rc.left;
  point->y -= m_rc.top;
  return true;
}

int CVruWindowLayer::GetOffscreenWidth() const { return m_pOffscreen ? m_pOffscreen->GetWidth() : 0; }
int CVruWindowLayer::GetOffscreenHeight() const { return m_pOffscreen ? m_pOffscreen->GetHeight() : 0; }

CVruCtrl* CVruWindowLayer::GetCtrl(int index) const
{
  if (index < 0 || index >= static_cast<int>(m_ctrls.size())) return nullptr;
  return m_ctrls[static_cast<size_t>(index)];
}
