#include "corvane/editor/VruCtrlSlideSwitch.h"

CVruCtrlSlideSwitch::CVruCtrlSlideSwitch() = default;

CVruCtrlSlideSwitch::~CVruCtrlSlideSwitch()
{
  if (m_bCreated) Destroy();
}

bool CVruCtrlSlideSwitch::Create(const CVruCtrlSlideSwitchParam* param, int32_t id1, int32_t id2)
{
  if (!param || !param->bitmap) return false;
  m_param = *param;
  if (m_param.count < 1) m_param.count = 1;
  PlaceOnStrip(m_param.x, m_param.y, m_param.width, m_param.height, m_param.bitmap, m_param.count, id1, id2);
  m_iMin = 0;
  m_iMax = m_param.count - 1;
  if (m_iValue < m_iMin) m_iValue = m_iMin;
  if (m_iValue > m_iMax) m_iValue = m_iMax;
  m_bDirty = true;
  m_bCreated = true;
  return true;
}

void CVruCtrlSlideSwitch::Destroy()
{
  CVruCtrl::Destroy();
  m_param = CVruCtrlSlideSwitchParam{};
}

void CVruCtrlSlideSwitch::Draw(CVruContext* context)
{
  if (!m_bShown || !context) return;
  const int w = m_rc.right - m_rc.left, h = m_rc.bottom - m_rc.top;
  if (m_param.background)
    context->DrawBitmap(m_rc.left, m_rc.top, w, h, m_param.background, m_param.backgroundX, m_param.backgroundY);
  else
    context->ClearRect(m_rc.left, m_rc.top, w, h);
  int position = m_iValue;
  if (position < 0) position = 0;
  if (position > m_param.count - 1) position = m_param.count - 1;
  if (m_param.bitmap) context->DrawBitmap(m_rc.left, m_rc.top, w, h, m_param.bitmap, 0, position * h);
}

void CVruCtrlSlideSwitch::SetValue(int value, bool redraw)
{
  if (value < m_iMin) value = m_iMin;
  if (value > m_iMax) value = m_iMax;
  if (value == m_iValue) return;
  m_iValue = value;
  if (redraw) m_bDirty = true;
}

int CVruCtrlSlideSwitch::PositionAt(int y) const
{
  const int h = m_rc.bottom - m_rc.top;
  int step = h / m_param.count;
  if (step == 0) step = 1;
  int position = m_iMax - y / step;
  if (position < 0) position = 0;
  if (position > m_iMax) position = m_iMax;
  return position;
}

void CVruCtrlSlideSwitch::Pick(int y)
{
  const int position = PositionAt(y);
  if (position != m_iValue && m_pListener) m_pListener->OnVruCtrlIntValueChanged(this, position);
}

bool CVruCtrlSlideSwitch::OnVruMouseLButtonDown(CVruMouse*, int x, int y, unsigned flags)
{
  if (m_pListener && m_pListener->OnVruCtrlMouseLButtonDown(this, x, y, flags)) return true;
  DropKeyFocus();
  TakeCapture();
  ApplyCursor();
  if (m_pListener) m_pListener->OnVruCtrlPressed(this);
  Pick(y);
  return true;
}

bool CVruCtrlSlideSwitch::OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags)
{
  return OnVruMouseLButtonDown(mouse, x, y, flags);
}

bool CVruCtrlSlideSwitch::OnVruMouseLButtonUp(CVruMouse*, int, int, unsigned)
{
  if (!HasCapture()) return true;
  if (m_pListener) m_pListener->OnVruCtrlReleased(this);
  CVruMouse::ReleaseCapture();
  return true;
}

bool CVruCtrlSlideSwitch::OnVruMouseRButtonDown(CVruMouse*, int x, int y, unsigned flags)
{
  if (m_pListener) m_pListener->OnVruCtrlMouseRButtonDown(this, x, y, flags);
  return true;
}

bool CVruCtrlSlideSwitch::OnVruMouseMove(CVruMouse*, int x, int y, unsigned flags)
{
  if (CaptureHeldElsewhere()) return true;
  if (m_pListener && m_pListener->OnVruCtrlMouseMove(this, x, y, flags)) return true;
  if (HasCapture()) Pick(y);
  return true;
}
