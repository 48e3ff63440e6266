#include "framework/gui/VruCtrlSwitch.h"

namespace {
constexpr uint32_t kPressed = 0x80000000u;
}

CVruCtrlSwitchParam CVruCtrlSwitch::DefaultParam()
{
  CVruCtrlSwitchParam p;
  p.width = 1;
  p.height = 1;
  p.count = 1;
  return p;
}

CVruCtrlSwitch::CVruCtrlSwitch() = default;

CVruCtrlSwitch::~CVruCtrlSwitch()
{
  if (m_bCreated) Destroy();
}

bool CVruCtrlSwitch::Create(const CVruCtrlSwitchParam* param, int32_t id1, int32_t id2)
{
  if (!param || !param->bitmap) return false;
  m_param = *param;
  const int count = m_param.count > 0 ? m_param.count : 1;
  PlaceOnStrip(m_param.x, m_param.y, m_param.width, m_param.height, m_param.bitmap, 2 * count, id1, id2);
  m_iMin = 0;
  m_iMax = count - 1;
  m_uPressed = 0;
  m_bDirty = true;
  m_bCreated = true;
  return true;
}

void CVruCtrlSwitch::ResetParam()
{
  m_param = DefaultParam();
  m_uPressed = 0;
}

void CVruCtrlSwitch::Destroy()
{
  CVruCtrl::Destroy();
  ResetParam();
}

void CVruCtrlSwitch::Draw(CVruContext* context)
{
  if (!m_bShown || !context) return;
  const int w = m_rc.right - m_rc.left, h = m_rc.bottom - m_rc.top;
  context->ClearRect(m_rc.left, m_rc.top, w, h);
  if (m_param.overlay)
    context->DrawBitmap(m_rc.left, m_rc.top, w, h, m_param.overlay, m_param.overlayX, m_param.overlayY);
  if (m_param.bitmap) context->DrawBitmap(m_rc.left, m_rc.top, w, h, m_param.bitmap, 0, GetFrame() * h);
}

void CVruCtrlSwitch::SetValue(int value, bool redraw)
{
  const uint32_t pressed = value < 0 ? kPressed : 0;
  if (pressed != m_uPressed) {
    m_uPressed = pressed;
    if (redraw) m_bDirty = true;
  }
  if (value < m_iMin) value = m_iMin;
  if (value > m_iMax) value = m_iMax;
  if (value == m_iValue) return;
  m_iValue = value;
  if (redraw) m_bDirty = true;
}

bool CVruCtrlSwitch::OnVruMouseLButtonDown(CVruMouse*, int x, int y, unsigned flags)
{
  if (m_pListener && m_pListener->OnVruCtrlMouseLButtonDown(this, x, y, flags)) return true;
  DropKeyFocus();
  TakeCapture();
  ApplyCursor();
  m_uPressed = kPressed;
  m_bDirty = true;
  if (m_pListener) {
    m_pListener->OnVruCtrlPressed(this);
    m_pListener->OnVruCtrlIntValueChanged(this, static_cast<int>(static_cast<uint32_t>(m_iValue) | kPressed));
  }
  return true;
}

bool CVruCtrlSwitch::OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags)
{
  return OnVruMouseLButtonDown(mouse, x, y, flags);
}

bool CVruCtrlSwitch::OnVruMouseLButtonUp(CVruMouse*, int, int, unsigned)
{
  ReleaseCaptureIfHeld();
  return true;
}

bool CVruCtrlSwitch::OnVruMouseRButtonDown(CVruMouse*, int x, int y, unsigned flags)
{
  return m_pListener && m_pListener->OnVruCtrlMouseRButtonDown(this, x, y, flags);
}

bool CVruCtrlSwitch::OnVruMouseMove(CVruMouse*, int x, int y, unsigned flags)
{
  if (CaptureHeldElsewhere()) return true;
  if (m_pListener) m_pListener->OnVruCtrlMouseMove(this, x, y, flags);
  return true;
}

bool CVruCtrlSwitch::OnVruMouseCaptureLost(CVruMouse*)
{
  m_uPressed = 0;
  m_bDirty = true;
  if (m_pListener) {
    m_pListener->OnVruCtrlIntValueChanged(this, m_iValue);
    m_pListener->OnVruCtrlReleased(this);
  }
  return true;
}
