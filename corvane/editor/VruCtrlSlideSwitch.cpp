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
  CreateOnStrip(m_param.x, m_param.y, m_param.width, m_param.height, m_param.bitmap, m_param.count, id1, id2, 0,
                m_param.count - 1);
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
  int position = m_iValue;
  if (position < 0) position = 0;
  if (position > m_param.count - 1) position = m_param.count - 1;
  DrawStripFrame(context, m_param.bitmap, m_param.background, m_param.backgroundX, m_param.backgroundY, position,
                 false);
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
  if (ListenerTakesPress(x, y, flags)) return true;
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

bool CVruCtrlSlideSwitch::OnVruMouseMove(CVruMouse*, int x, int y, unsigned flags)
{
  if (MayTakeMove(x, y, flags) && HasCapture()) Pick(y);
  return true;
}
