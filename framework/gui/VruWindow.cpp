#include "framework/gui/VruWindow.h"

#include <algorithm>

#include "framework/VruSystem.h"
#include "framework/gui/VruBmp.h"
#include "framework/gui/VruKey.h"
#include "framework/gui/VruPopupMenu.h"
#include "framework/gui/VruWindowLayer.h"

CVruWindow::CVruWindow() = default;

CVruWindow::~CVruWindow()
{
  // No event may reach this object once it is gone: the native window goes
  // with it (its sink is cleared first so nothing is delivered meanwhile).
  if (m_pNative) {
    m_pNative->SetSink(nullptr);
    CVruWindow::OnDestroy();
    DestroyNativeWindow();
  }
  if (m_pBackBuffer) {
    CVruWindowLayer* back = m_pBackBuffer;
    m_pBackBuffer = nullptr;
    m_layers.erase(std::remove(m_layers.begin(), m_layers.end(), back), m_layers.end());
    back->Destroy();
    delete back;
  }
  CVruMouse::ForgetWindow(this);
  CVruMouse::ForgetTarget(this);
}

// ---------------------------------------------------------------------------
// Mouse: hit-testing the layers.

bool CVruWindow::HitTestLayers(int event, CVruMouse* mouse, int x, int y, unsigned flags)
{
  // A handler may add or remove layers; walk a copy and skip layers that
  // left the list meanwhile.
  std::vector<CVruWindowLayer*> layers = m_layers;
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    CVruWindowLayer* layer = *it;
    if (!HasLayer(layer) || !layer->IsShown()) continue;
    const VruRect& r = layer->GetRect();
    if (x < r.left || x >= r.right || y < r.top || y >= r.bottom) continue;
    if (layer->DispatchMouse(event, mouse, x - r.left, y - r.top, flags)) return true;
  }
  return false;
}

#define VRU_WINDOW_LOCAL(Name, Event)                                               \
  bool CVruWindow::OnVruMouse##Name(CVruMouse* m, int x, int y, unsigned f)         \
  {                                                                                 \
    return HitTestLayers(Event, m, x, y, f);                                        \
  }
VRU_WINDOW_LOCAL(LButtonDown, kVruMouseLButtonDown)
VRU_WINDOW_LOCAL(LButtonDblClk, kVruMouseLButtonDblClk)
VRU_WINDOW_LOCAL(LButtonUp, kVruMouseLButtonUp)
VRU_WINDOW_LOCAL(RButtonDown, kVruMouseRButtonDown)
VRU_WINDOW_LOCAL(RButtonDblClk, kVruMouseRButtonDblClk)
VRU_WINDOW_LOCAL(RButtonUp, kVruMouseRButtonUp)
VRU_WINDOW_LOCAL(MButtonDown, kVruMouseMButtonDown)
VRU_WINDOW_LOCAL(MButtonDblClk, kVruMouseMButtonDblClk)
VRU_WINDOW_LOCAL(MButtonUp, kVruMouseMButtonUp)
VRU_WINDOW_LOCAL(Move, kVruMouseMove)
#undef VRU_WINDOW_LOCAL

bool CVruWindow::ParentToLocal(int* x, int* y)
{
  if (m_pNative) m_pNative->ScreenToClient(x, y);
  return true;
}

// ---------------------------------------------------------------------------
// Creation and destruction.

bool CVruWindow::Create(const char* title, int x, int y, int width, int height, unsigned style,
                        CVruPopupMenu* menu, CVruWindow* parent, void*)
{
  (void)style;  // frame decorations are the window manager's business here
  if (m_pNative) return false;
  m_pParent = parent;
  m_pMenu = menu;
  PlatNativeWindow* native = nullptr;
  if (parent && parent->m_pNative) {
    native = PlatCreateChildWindow(parent->m_pNative->Handle(), x, y, width, height, this);
  } else {
    PlatBackend backend = parent && parent->m_pNative ? parent->m_pNative->Backend()
                                                      : PlatBackend::kHeadless;
    native = PlatCreateTopLevelWindow(backend, title ? title : "", x, y, width, height, this);
  }
  if (!native) {
    m_pParent = nullptr;
    m_pMenu = nullptr;
    return false;
  }
  AttachNativeWindow(native);
  native->GetClientSize(&m_iCreateWidth, &m_iCreateHeight);
  if (!OnCreate()) {
    OnDestroy();
    DestroyNativeWindow();
    m_pParent = nullptr;
    m_pMenu = nullptr;
    return false;
  }
  if (!m_pBackBuffer) {
    auto* back = new CVruWindowLayer();
    if (back->Create(0, 0, m_iCreateWidth, m_iCreateHeight, this)) {
      m_pBackBuffer = back;
    } else {
      back->Destroy();
      delete back;
    }
  }
  return true;
}

void CVruWindow::AttachNativeWindow(PlatNativeWindow* native)
{
  m_pNative = native;
  if (native) native->SetSink(this);
}

void CVruWindow::DestroyNativeWindow()
{
  PlatNativeWindow* native = m_pNative;
  m_pNative = nullptr;
  if (!native) return;
  native->SetSink(nullptr);
  // Drop the key focus if it types through this window.
  if (CVruKey* key = CVruKey::GetInstance()) {
    VruKeyWindow w = key->GetFocusedWindow();
    if (w && (w == native || w->Owner() == native)) CVruKey::ForgetListener(key->GetFocusedListener());
  }
  // The window may come from another library's copy of the platform layer,
  // whose destructor forgets it there; this library forgets it here.
  PlatForgetWindow(native);
  delete native;
}

bool CVruWindow::Destroy()
{
  if (!m_pNative) return false;
  OnDestroy();
  DestroyNativeWindow();
  return true;
}

bool CVruWindow::Show() { return m_pNative ? m_pNative->Show() : false; }
bool CVruWindow::Hide() { return m_pNative ? m_pNative->Hide() : false; }
bool CVruWindow::Minimize() { return m_pNative ? m_pNative->Hide() : false; }
bool CVruWindow::Restore() { return m_pNative ? m_pNative->Show() : false; }

bool CVruWindow::OnCreate()
{
  if (m_pBackBuffer) return true;
  int w = 0, h = 0;
  if (m_pNative) m_pNative->GetClientSize(&w, &h);
  auto* back = new CVruWindowLayer();
  if (!back->Create(0, 0, w, h, this)) {
    back->Destroy();
    delete back;
    return false;
  }
  m_pBackBuffer = back;
  return true;
}

void CVruWindow::OnDestroy()
{
  RemoveAllLayers(false);
  if (m_pBackBuffer) {
    CVruWindowLayer* back = m_pBackBuffer;
    m_pBackBuffer = nullptr;
    back->Destroy();
    delete back;
  }
}

void CVruWindow::Delete() { delete this; }

// ---------------------------------------------------------------------------
// Painting.

void CVruWindow::InvalidateRect(const VruRect* rect)
{
  if (!m_pNative) return;
  if (rect) {
    PlatRect r{rect->left, rect->top, rect->right, rect->bottom};
    m_pNative->Invalidate(&r);
  } else {
    m_pNative->Invalidate(nullptr);
  }
}

void CVruWindow::AddDirtyRect(const VruRect* rect)
{
  VruRect r;
  if (rect) r = *rect;
  else GetClientRect(&r);
  if (m_rcDirty.right - m_rcDirty.left > 0) VruUnionRect(&m_rcDirty, m_rcDirty, r);
  else m_rcDirty = r;
}

void CVruWindow::FlushDirtyRect()
{
  VruRect r = m_rcDirty;
  m_rcDirty = VruRect{};
  if (r.right - r.left > 0 && r.bottom - r.top > 0) UpdateRect(&r, true);
}

void CVruWindow::GetClientRect(VruRect* rect)
{
  if (!rect || !m_pNative) return;
  int w = 0, h = 0;
  m_pNative->GetClientSize(&w, &h);
  VruSetRect(rect, 0, 0, w, h);
}

bool CVruWindow::SetClientSize(int width, int height, bool redraw)
{
  if (!m_pNative) return false;
  if (!m_pNative->Resize(width, height)) return false;
  if (redraw) InvalidateRect(nullptr);
  return true;
}

void CVruWindow::UpdateRect(const VruRect* rect, bool immediate)
{
  if (!immediate) {
    AddDirtyRect(rect);
    return;
  }
  if (!m_pBackBuffer) return;
  VruRect whole;
  if (!rect) {
    GetClientRect(&whole);
    rect = &whole;
  }
  VruRect r = *rect;
  if (r.left < 0) r.left = 0;
  if (r.top < 0) r.top = 0;
  CVruOffscreenContext* back = m_pBackBuffer->GetOffscreenContext();
  if (back && r.right > r.left && r.bottom > r.top) {
    int bx = r.left - m_pBackBuffer->GetLeft();
    int by = r.top - m_pBackBuffer->GetTop();
    int w = r.right - r.left;
    int h = r.bottom - r.top;
    back->ClearRect(bx, by, w, h);
    for (CVruWindowLayer* layer : m_layers) {
      if (layer == m_pBackBuffer || !layer->IsShown()) continue;
      if (CVruOffscreenContext* ctx = layer->GetOffscreenContext())
        ctx->CopyTo(back, bx, by, w, h, r.left - layer->GetLeft(), r.top - layer->GetTop());
    }
  }
  InvalidateRect(rect);
}

void CVruWindow::UpdateAll(bool immediate) { UpdateRect(nullptr, immediate); }

void CVruWindow::PresentBackBuffer(const VruRect* rect)
{
  if (!m_pNative || !m_pBackBuffer) return;
  CVruOffscreenContext* ctx = m_pBackBuffer->GetOffscreenContext();
  CVruBmp* bmp = ctx ? ctx->GetBitmap() : nullptr;
  if (!bmp || !bmp->GetPixels()) return;
  VruRect r;
  if (rect) r = *rect;
  else VruSetRect(&r, m_pBackBuffer->GetLeft(), m_pBackBuffer->GetTop(),
                  m_pBackBuffer->GetLeft() + bmp->GetWidth(), m_pBackBuffer->GetTop() + bmp->GetHeight());
  PlatRect src{r.left - m_pBackBuffer->GetLeft(), r.top - m_pBackBuffer->GetTop(),
               r.right - m_pBackBuffer->GetLeft(), r.bottom - m_pBackBuffer->GetTop()};
  m_pNative->Present(static_cast<const CVruBmp*>(bmp)->GetPixels(), bmp->GetWidth(), bmp->GetWidth(),
                     bmp->GetHeight(), src, r.left, r.top);
}

void CVruWindow::PaintBackBuffer(CVruContext* context, const VruRect* rect)
{
  if (!m_pBackBuffer || !context || !rect) return;
  CVruOffscreenContext* ctx = m_pBackBuffer->GetOffscreenContext();
  if (!ctx) return;
  int sx = rect->left - m_pBackBuffer->GetLeft(), sy = rect->top - m_pBackBuffer->GetTop();
  int dx = rect->left, dy = rect->top;
  int w = rect->right - rect->left, h = rect->bottom - rect->top;
  if (sx < 0) { dx -= sx; w += sx; sx = 0; }
  if (sy < 0) { dy -= sy; h += sy; sy = 0; }
  if (w <= 0 || h <= 0) return;
  ctx->CopyTo(context, dx, dy, w, h, sx, sy);
}

void CVruWindow::DrawBackBuffer(CVruContext* context, const VruRect* rect)
{
  if (!m_pBackBuffer || !context || !rect) return;
  CVruOffscreenContext* ctx = m_pBackBuffer->GetOffscreenContext();
  if (!ctx) return;
  int sx = rect->left - m_pBackBuffer->GetLeft(), sy = rect->top - m_pBackBuffer->GetTop();
  int dx = rect->left, dy = rect->top;
  int w = rect->right - rect->left, h = rect->bottom - rect->top;
  if (sx < 0) { dx -= sx; w += sx; sx = 0; }
  if (sy < 0) { dy -= sy; h += sy; sy = 0; }
  if (w <= 0 || h <= 0) return;
  context->DrawBitmap(dx, dy, w, h, ctx->GetBitmap(), sx, sy);
}

// ---------------------------------------------------------------------------
// Hooks with empty defaults.

void CVruWindow::OnSetFocus() {}
void CVruWindow::OnKillFocus() {}
void CVruWindow::OnSizing(int*, int*) {}
void CVruWindow::OnSize(int width, int height)
{
  if (m_pBackBuffer) m_pBackBuffer->Resize(width, height, true);
}
void CVruWindow::OnMoving(int*, int*) {}
void CVruWindow::OnMove(int, int) {}
bool CVruWindow::OnQueryClose() { return true; }
bool CVruWindow::OnTimer() { return true; }
const char* CVruWindow::GetClassName() const { return "CVruWindow"; }

// ---------------------------------------------------------------------------
// Layers.

bool CVruWindow::HasLayer(const CVruWindowLayer* layer) const
{
  return layer && std::find(m_layers.begin(), m_layers.end(), layer) != m_layers.end();
}

CVruWindowLayer* CVruWindow::GetLayer(int index) const
{
  if (index < 0 || index >= static_cast<int>(m_layers.size())) return nullptr;
  return m_layers[static_cast<size_t>(index)];
}

bool CVruWindow::AddLayer(CVruWindowLayer* layer, bool redraw)
{
  if (!layer || HasLayer(layer)) return false;
  m_layers.push_back(layer);
  layer->SetWindow(this);
  if (redraw) UpdateRect(nullptr, true);
  return true;
}

bool CVruWindow::RemoveLayer(CVruWindowLayer* layer, bool redraw)
{
  auto it = std::find(m_layers.begin(), m_layers.end(), layer);
  if (!layer || it == m_layers.end()) return false;
  m_layers.erase(it);
  layer->OnRemovedFromWindow(this);
  if (m_layers.empty()) m_layers.shrink_to_fit();
  if (redraw) UpdateRect(nullptr, true);
  return true;
}

void CVruWindow::RemoveAllLayers(bool redraw)
{
  while (!m_layers.empty()) RemoveLayer(m_layers.back(), false);
  if (redraw) UpdateRect(nullptr, true);
}

bool CVruWindow::MoveLayer(CVruWindowLayer* layer, int where, bool redraw)
{
  auto it = std::find(m_layers.begin(), m_layers.end(), layer);
  if (!layer || it == m_layers.end()) {
    VruTrace("CVruWindow::MoveLayer() - %s", "Layer is not found.");
    return false;
  }
  m_layers.erase(it);
  if (where == 0) m_layers.push_back(layer);  // top: drawn last, hit first
  else m_layers.insert(m_layers.begin(), layer);
  if (redraw) UpdateRect(nullptr, true);
  return true;
}

bool CVruWindow::ScreenToClient(VruPoint* point)
{
  if (!m_pNative || !point) return false;
  return m_pNative->ScreenToClient(&point->x, &point->y);
}

bool CVruWindow::ClientToScreen(VruPoint* point)
{
  if (!m_pNative || !point) return false;
  return m_pNative->ClientToScreen(&point->x, &point->y);
}

// ---------------------------------------------------------------------------
// Native events.

void CVruWindow::OnPlatPaint(const PlatRect& area)
{
  VruRect r{area.left, area.top, area.right, area.bottom};
  PresentBackBuffer(&r);
}

bool CVruWindow::RouteMouse(int event, int clientX, int clientY, unsigned flags, bool* hadTarget)
{
  CVruMouse* mouse = CVruMouse::GetInstance();
  if (hadTarget) *hadTarget = false;
  if (!mouse) return false;
  mouse->SetCursorWindow(this);
  int sx = clientX, sy = clientY;
  if (m_pNative) m_pNative->ClientToScreen(&sx, &sy);
  if (CVruMouseGroup* target = mouse->GetCaptureTarget()) {
    if (hadTarget) *hadTarget = true;
    return VruDispatchMouse(target, event, true, mouse, sx, sy, flags);
  }
  return VruDispatchMouse(this, event, true, mouse, sx, sy, flags);
}

void CVruWindow::OnPlatMouse(PlatMouseEvent ev, int x, int y, unsigned mods)
{
  int event = static_cast<int>(ev);
  if (!CVruMouse::GetInstance()) {
    if (event != kVruMouseMButtonUp && event != kVruMouseMButtonDblClk)
      VruMessageBox("Mouse=0", "error");
    return;
  }
  bool hasTarget = CVruMouse::GetInstance()->GetCaptureTarget() != nullptr;
  if (m_pNative && (event == kVruMouseMButtonDblClk ||
                    (!hasTarget && (event == kVruMouseRButtonDown || event == kVruMouseMButtonDown))))
    PlatSetFocus(m_pNative);
  RouteMouse(event, x, y, mods & 7u, nullptr);
}

void CVruWindow::OnPlatCaptureChanged()
{
  if (CVruMouse* mouse = CVruMouse::GetInstance()) mouse->OnCaptureChanged();
}

void CVruWindow::OnPlatKeyDown(int key, unsigned)
{
  switch (key) {
    case kPlatKeyBack:
    case kPlatKeyReturn:
    case kPlatKeyEscape:
    case kPlatKeyLeft:
    case kPlatKeyUp:
    case kPlatKeyRight:
    case kPlatKeyDown:
    case kPlatKeyDelete:
      if (CVruKey* k = CVruKey::GetInstance()) k->OnKeyChar(static_cast<uintptr_t>(key), 0);
      else VruMessageBox("Key=0", "error");
      break;
    default: break;
  }
}

void CVruWindow::OnPlatChar(int code, unsigned mods)
{
  if (code == 8 || code == 13 || code == 27) return;
  if (CVruKey* k = CVruKey::GetInstance()) k->OnKeyChar(static_cast<uintptr_t>(code), static_cast<intptr_t>(mods));
  else VruMessageBox("Key=0", "error");
}

void CVruWindow::OnPlatSetFocus() { OnSetFocus(); }
void CVruWindow::OnPlatKillFocus() { OnKillFocus(); }
void CVruWindow::OnPlatSize(int width, int height) { OnSize(width, height); }
void CVruWindow::OnPlatMove(int x, int y) { OnMove(x, y); }
void CVruWindow::OnPlatClose()
{
  if (OnQueryClose()) Destroy();
}
