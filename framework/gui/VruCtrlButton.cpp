#include "framework/gui/VruCtrlButton.h"

#include "framework/gui/VruWindowLayer.h"

namespace {
constexpr uint32_t kPressed = 0x80000000u;
}

CVruCtrlButton::CVruCtrlButton() = default;

CVruCtrlButton::~CVruCtrlButton()
{
  if (m_bCreated) Destroy();
}

bool CVruCtrlButton::Create(const CVruCtrlButtonParam* param, int32_t id1, int32_t id2)
{
  if (!param) return false;
  m_param = *param;
  const int count = m_param.count > 0 ? m_param.count : 1;
  PlaceOnStrip(m_param.x, m_param.y, m_param.width, m_param.height, m_param.bitmap, 2 * count, id1, id2);
  m_uPressed = 0;
  m_bDirty = true;
  m_bCreated = true;  // so that Move, Resize and the destructor's Destroy work
  return true;
}

void CVruCtrlButton::Destroy()
{
  m_param = CVruCtrlButtonParam{};
  m_uPressed = 0;
  CVruCtrl::Destroy();
}

int CVruCtrlButton::GetFrame() const { return m_iValue * 2 + (m_uPressed ? 1 : 0); }

void CVruCtrlButton::Draw(CVruContext* context)
{
  if (!m_bShown || !context) return;
  const int w = m_rc.right - m_rc.left, h = m_rc.bottom - m_rc.top;
  context->ClearRect(m_rc.left, m_rc.top, w, h);
  if (m_param.overlay)
    context->DrawBitmap(m_rc.left, m_rc.top, w, h, m_param.overlay, m_param.overlayX, m_param.overlayY);
  if (m_param.bitmap) context->DrawBitmap(m_rc.left, m_rc.top, w, h, m_param.bitmap, 0, GetFrame() * h);
}

void CVruCtrlButton::SetValue(int value, bool redraw)
{
  const int count = m_param.count > 0 ? m_param.count : 1;
  if (value < 0) value = 0;
  if (value > count - 1) value = count - 1;
  if (value == m_iValue) return;
  m_iValue = value;
  if (redraw) m_bDirty = true;
}

bool CVruCtrlButton::OnVruMouseLButtonDown(CVruMouse*, int x, int y, unsigned flags)
{
  if (m_pListener && m_pListener->OnVruCtrlMouseLButtonDown(this, x, y, flags)) return true;
  DropKeyFocus();
  m_uPressed = kPressed;
  m_bDirty = true;
  TakeCapture();
  ApplyCursor();
  return true;
}

bool CVruCtrlButton::OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags)
{
  return OnVruMouseLButtonDown(mouse, x, y, flags);
}

bool CVruCtrlButton::OnVruMouseLButtonUp(CVruMouse*, int, int, unsigned)
{
  if (!HasCapture()) return true;
  if (m_uPressed) {
    m_uPressed = 0;
    if (m_pListener) m_pListener->OnVruCtrlIntValueChanged(this, m_iValue);
    m_bDirty = true;
  }
  ReleaseCaptureIfHeld();
  return true;
}

bool CVruCtrlButton::OnVruMouseMove(CVruMouse*, int x, int y, unsigned flags)
{
  if (CaptureHeldElsewhere()) return true;
  if (m_pListener && m_pListener->OnVruCtrlMouseMove(this, x, y, flags)) return true;
  if (!HasCapture()) return true;
  const bool inside = x >= 0 && y >= 0 && x < m_rc.right - m_rc.left && y < m_rc.bottom - m_rc.top;
  const uint32_t pressed = inside ? kPressed : 0;
  if (pressed != m_uPressed) {
    m_uPressed = pressed;
    m_bDirty = true;
  }
  return true;
}

bool CVruCtrlButton::OnVruMouseCaptureLost(CVruMouse*)
{
  m_uPressed = 0;
  m_bDirty = true;
  return true;
}
