#include "corvane/editor/VruCtrlStrip.h"

void CVruCtrlStrip::SetValue(int value, bool redraw)
{
  if (value < m_iMin) value = m_iMin;
  if (value > m_iMax) value = m_iMax;
  if (value == m_iValue) return;
  m_iValue = value;
  if (redraw) m_bDirty = true;
}

bool CVruCtrlStrip::OnVruMouseRButtonDown(CVruMouse*, int x, int y, unsigned flags)
{
  if (m_pListener) m_pListener->OnVruCtrlMouseRButtonDown(this, x, y, flags);
  return true;
}

void CVruCtrlStrip::CreateOnStrip(int x, int y, int width, int height, const CVruBmp* strip, int frames, int32_t id1,
                                  int32_t id2, int minimum, int maximum)
{
  PlaceOnStrip(x, y, width, height, strip, frames, id1, id2);
  m_iMin = minimum;
  m_iMax = maximum;
  if (m_iValue < m_iMin) m_iValue = m_iMin;
  if (m_iValue > m_iMax) m_iValue = m_iMax;
  m_bDirty = true;
  m_bCreated = true;
}

void CVruCtrlStrip::DrawStripFrame(CVruContext* context, CVruBmp* strip, CVruBmp* background, int bgX, int bgY,
                                   int frame, bool clearFirst)
{
  const int w = m_rc.right - m_rc.left, h = m_rc.bottom - m_rc.top;
  if (clearFirst || !background) context->ClearRect(m_rc.left, m_rc.top, w, h);
  if (background) context->DrawBitmap(m_rc.left, m_rc.top, w, h, background, bgX, bgY);
  if (strip) context->DrawBitmap(m_rc.left, m_rc.top, w, h, strip, 0, frame * h);
}

bool CVruCtrlStrip::ListenerTakesPress(int x, int y, unsigned flags)
{
  return m_pListener && m_pListener->OnVruCtrlMouseLButtonDown(this, x, y, flags);
}

bool CVruCtrlStrip::MayTakeMove(int x, int y, unsigned flags)
{
  if (CaptureHeldElsewhere()) return false;
  return !(m_pListener && m_pListener->OnVruCtrlMouseMove(this, x, y, flags));
}
