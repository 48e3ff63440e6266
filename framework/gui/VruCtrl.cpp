#include "framework/gui/VruCtrl.h"

#include "framework/gui/VruBmp.h"
#include "framework/gui/VruWindow.h"
#include "framework/gui/VruWindowLayer.h"

// ---------------------------------------------------------------------------
// CVruCtrlListener: every report is optional.

void CVruCtrlListener::OnVruCtrlReserved0(CVruCtrl*, int) {}
void CVruCtrlListener::OnVruCtrlIntValueChanged(CVruCtrl*, int) {}
void CVruCtrlListener::OnVruCtrlPtrValueChanged(CVruCtrl*, const void*) {}
bool CVruCtrlListener::OnVruCtrlReserved3(CVruCtrl*, int) { return false; }
bool CVruCtrlListener::OnVruCtrlQueryDefaultValue(CVruCtrl*, int*) { return false; }
bool CVruCtrlListener::OnVruCtrlReserved5(CVruCtrl*, int) { return false; }
void CVruCtrlListener::OnVruCtrlPressed(CVruCtrl*) {}
void CVruCtrlListener::OnVruCtrlReleased(CVruCtrl*) {}
bool CVruCtrlListener::OnVruCtrlMouseLButtonDown(CVruCtrl*, int, int, unsigned) { return false; }
bool CVruCtrlListener::OnVruCtrlMouseLButtonDblClk(CVruCtrl*, int, int, unsigned) { return false; }
bool CVruCtrlListener::OnVruCtrlMouseLButtonUp(CVruCtrl*, int, int, unsigned) { return false; }
bool CVruCtrlListener::OnVruCtrlHold(CVruCtrl*, int, int, int) { return false; }
bool CVruCtrlListener::OnVruCtrlReserved12(CVruCtrl*, int, int, int) { return false; }
bool CVruCtrlListener::OnVruCtrlReserved13(CVruCtrl*, int, int, int) { return false; }
bool CVruCtrlListener::OnVruCtrlReserved14(CVruCtrl*, int, int, int) { return false; }
bool CVruCtrlListener::OnVruCtrlReserved15(CVruCtrl*, int, int, int) { return false; }
bool CVruCtrlListener::OnVruCtrlMouseRButtonDown(CVruCtrl*, int, int, unsigned) { return false; }
bool CVruCtrlListener::OnVruCtrlReserved17(CVruCtrl*, int, int, int) { return false; }
bool CVruCtrlListener::OnVruCtrlReserved18(CVruCtrl*, int, int, int) { return false; }
bool CVruCtrlListener::OnVruCtrlReserved19(CVruCtrl*, int, int, int) { return false; }
bool CVruCtrlListener::OnVruCtrlMouseMove(CVruCtrl*, int, int, unsigned) { return false; }
bool CVruCtrlListener::OnVruCtrlCaptureLost(CVruCtrl*) { return false; }
bool CVruCtrlListener::OnVruCtrlEditBegin(CVruCtrl*) { return false; }
bool CVruCtrlListener::OnVruCtrlEditEnd(CVruCtrl*) { return false; }
bool CVruCtrlListener::OnVruCtrlTextEntered(CVruCtrl*, int, int, const char*) { return false; }

// ---------------------------------------------------------------------------
// CVruCtrl

CVruCtrl::CVruCtrl() = default;

CVruCtrl::~CVruCtrl()
{
  if (m_bCreated) CVruCtrl::Destroy();
  // Even a control that was never created may have been added to a layer or
  // taken the capture; none of them may keep a pointer to it.
  if (m_pLayer) m_pLayer->RemoveCtrl(this);
  m_pLayer = nullptr;
  CVruMouse::ForgetTarget(this);
  CVruKey::ForgetListener(this);
}

bool CVruCtrl::OnVruParentMouseRButtonDown(CVruMouse*, int, int, unsigned) { return false; }
bool CVruCtrl::OnVruParentMouseRButtonDblClk(CVruMouse*, int, int, unsigned) { return false; }
bool CVruCtrl::OnVruParentMouseRButtonUp(CVruMouse*, int, int, unsigned) { return false; }
bool CVruCtrl::OnVruParentMouseMButtonDown(CVruMouse*, int, int, unsigned) { return false; }
bool CVruCtrl::OnVruParentMouseMButtonDblClk(CVruMouse*, int, int, unsigned) { return false; }
bool CVruCtrl::OnVruParentMouseMButtonUp(CVruMouse*, int, int, unsigned) { return false; }

bool CVruCtrl::ParentToLocal(int* x, int* y)
{
  VruPoint p{*x, *y};
  if (m_pLayer && !m_pLayer->ScreenToLayer(&p)) return false;
  *x = p.x - m_rc.left;
  *y = p.y - m_rc.top;
  return true;
}

void CVruCtrl::ResetParam() {}

void CVruCtrl::Destroy()
{
  CVruKey* key = CVruKey::GetInstance();
  if (key && key->GetFocusedListener() == static_cast<CVruKeyListener*>(this)) {
    CVruKey::ReleaseFocus();
    CVruKey::ForgetListener(this);  // in case no window reported the loss
  }
  if (HasCapture()) {
    CVruMouse::ReleaseCapture();
    CVruMouse::ForgetTarget(this);
  }
  if (m_pLayer) m_pLayer->RemoveCtrl(this);
  m_pLayer = nullptr;
  m_rc = VruRect{};
  m_bCreated = false;
}

bool CVruCtrl::Relocate(const VruRect& old, bool redraw)
{
  if (!m_pLayer) return false;
  const int w = old.right - old.left, h = old.bottom - old.top;
  if (CVruOffscreenContext* ctx = m_pLayer->GetOffscreenContext()) ctx->ClearRect(old.left, old.top, w, h);
  if (redraw) {
    m_pLayer->UpdateArea(old.left, old.top, w, h, true);
    Redraw(true, true);
  } else {
    m_pLayer->UpdateArea(old.left, old.top, w, h, false);
  }
  return true;
}

bool CVruCtrl::Move(int x, int y, bool redraw)
{
  if (!m_bCreated) return false;
  const VruRect old = m_rc;
  VruSetRect(&m_rc, x, y, x + (old.right - old.left), y + (old.bottom - old.top));
  return Relocate(old, redraw);
}

bool CVruCtrl::Resize(int width, int height, bool redraw)
{
  if (!m_bCreated) return false;
  const VruRect old = m_rc;
  m_rc.right = m_rc.left + width;
  m_rc.bottom = m_rc.top + height;
  return Relocate(old, redraw);
}

void CVruCtrl::Draw(CVruContext* context)
{
  if (!m_bShown || !context) return;
  context->ClearRect(m_rc.left, m_rc.top, m_rc.right - m_rc.left, m_rc.bottom - m_rc.top);
}

void CVruCtrl::Erase(CVruContext*) {}

void CVruCtrl::Redraw(bool force, bool immediate)
{
  const int w = m_rc.right - m_rc.left, h = m_rc.bottom - m_rc.top;
  if (!m_bShown) {
    if (m_bErasePending) {
      m_bErasePending = false;
      if (m_pLayer) {
        if (CVruOffscreenContext* ctx = m_pLayer->GetOffscreenContext()) Erase(ctx);
        m_pLayer->UpdateArea(m_rc.left, m_rc.top, w, h, immediate);
      }
    }
    return;
  }
  if ((m_bDirty || force) && m_pLayer) {
    m_bDirty = false;
    if (CVruOffscreenContext* ctx = m_pLayer->GetOffscreenContext()) Draw(ctx);
    m_pLayer->UpdateArea(m_rc.left, m_rc.top, w, h, immediate);
  }
}

void CVruCtrl::OnIdle(int) { Redraw(false, false); }
void CVruCtrl::Reserved31(int, int) {}
float CVruCtrl::GetFloat1() { return m_fFloat1; }
void CVruCtrl::SetFloat1(float value) { m_fFloat1 = value; }
float CVruCtrl::GetFloat2() { return m_fFloat2; }
void CVruCtrl::SetFloat2(float value) { m_fFloat2 = value; }
float CVruCtrl::GetFloat3() { return m_fFloat3; }
void CVruCtrl::SetFloat3(float value) { m_fFloat3 = value; }
int CVruCtrl::GetValue() { return m_iValue; }
void CVruCtrl::SetValue(int value, bool redraw)
{
  m_iValue = value;
  if (redraw) m_bDirty = true;
}
int CVruCtrl::GetMin() { return m_iMin; }
void CVruCtrl::SetMin(int value) { m_iMin = value; }
int CVruCtrl::GetMax() { return m_iMax; }
void CVruCtrl::SetMax(int value) { m_iMax = value; }
int CVruCtrl::Reserved44() { return 0; }
void CVruCtrl::SetText(const char*, bool) {}
intptr_t CVruCtrl::GetProperty(int, int) { return 0; }
void CVruCtrl::SetProperty(int, int, void*, int) {}
void CVruCtrl::DetachLayer(CVruWindowLayer* layer)
{
  if (m_pLayer == layer) m_pLayer = nullptr;
}

void CVruCtrl::Show(bool redraw)
{
  m_bShown = true;
  if (redraw) Redraw(false, true);
}

void CVruCtrl::Hide(bool redraw)
{
  if (m_bShown) {
    m_bShown = false;
    m_bErasePending = true;
  }
  if (redraw) Redraw(false, true);
}

void CVruCtrl::SetBackColor(uint32_t argb, bool redraw)
{
  m_uBackColor = argb;
  if (redraw) m_bDirty = true;
}

void CVruCtrl::ApplyCursor()
{
  if (m_iCursor >= 0) CVruMouse::SetCursor(m_iCursor);
}

void CVruCtrl::TickHold(int elapsedMs)
{
  if (m_iHoldTime >= kVruHoldTimeMs) return;
  m_iHoldTime += elapsedMs;
  if (m_iHoldTime >= kVruHoldTimeMs && m_pListener) m_pListener->OnVruCtrlHold(this, 0, 0, 0);
}

bool CVruCtrl::HasCapture() const
{
  CVruMouse* mouse = CVruMouse::GetInstance();
  return mouse && mouse->GetCaptureTarget() == static_cast<const CVruMouseGroup*>(this);
}

bool CVruCtrl::CaptureHeldElsewhere() const
{
  CVruMouse* mouse = CVruMouse::GetInstance();
  return mouse && mouse->GetCaptureTarget() &&
         mouse->GetCaptureTarget() != static_cast<const CVruMouseGroup*>(this);
}

void CVruCtrl::TakeCapture()
{
  CVruMouse::SetCapture(this, m_pLayer ? m_pLayer->GetWindow() : nullptr);
}

void CVruCtrl::ReleaseCaptureIfHeld()
{
  if (HasCapture()) CVruMouse::ReleaseCapture();
}

void CVruCtrl::DropKeyFocus()
{
  if (CVruKey::GetInstance()) CVruKey::ReleaseFocus();
}

void CVruCtrl::PlaceOnStrip(int x, int y, int width, int height, const CVruBmp* strip, int framesInStrip,
                            int32_t id1, int32_t id2)
{
  if (framesInStrip < 1) framesInStrip = 1;
  if (width == 0 && strip) width = strip->GetWidth();
  if (height == 0 && strip) height = strip->GetHeight() / framesInStrip;
  VruSetRect(&m_rc, x, y, x + width, y + height);
  m_id1 = id1;
  m_id2 = id2;
}
