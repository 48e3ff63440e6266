#include "framework/gui/VruCtrlScrollBar.h"

CVruCtrlScrollBar::CVruCtrlScrollBar() = default;

CVruCtrlScrollBar::~CVruCtrlScrollBar()
{
  if (m_bCreated) Destroy();
}

bool CVruCtrlScrollBar::Create(const CVruCtrlScrollBarParam* param, int32_t id1, int32_t id2)
{
  if (!param || !param->buttons) return false;
  m_param = *param;
  VruSetRect(&m_rc, m_param.x, m_param.y, m_param.x + m_param.width, m_param.y + m_param.height);
  m_iButtonWidth = m_param.buttons->GetWidth();
  m_iButtonHeight = m_param.buttons->GetHeight() / 8;
  m_ePressed = kNone;
  m_iMin = m_param.minimum;
  m_iMax = m_param.maximum;
  m_iValue = m_iMin;
  SetBackColor(m_param.backColor, true);
  Recompute();
  m_id1 = id1;
  m_id2 = id2;
  m_bDirty = true;
  m_bCreated = true;
  return true;
}

int CVruCtrlScrollBar::ValueToPosition(int value) const
{
  const int64_t range = static_cast<int64_t>(m_iMax) - m_iMin;
  // A thumb that fills the track leaves nothing to move along.
  if (range < 1 || m_iFree <= 0) return 0;
  // Measured from the minimum, so that a range not starting at 0 stays on the track.
  return static_cast<int>((static_cast<int64_t>(value) - m_iMin) * m_iFree / range);
}

int CVruCtrlScrollBar::PositionToValue(int position) const
{
  const int64_t range = static_cast<int64_t>(m_iMax) - m_iMin;
  if (range < 1 || m_iFree <= 0) return m_iMin;
  return static_cast<int>(m_iMin + range * position / m_iFree);
}

void CVruCtrlScrollBar::Recompute()
{
  m_iTrack = m_param.vertical ? (m_rc.bottom - m_rc.top) - 2 * m_iButtonHeight
                              : (m_rc.right - m_rc.left) - 2 * m_iButtonWidth;
  const int64_t range = static_cast<int64_t>(m_iMax) - m_iMin;
  if (range < 1) {
    m_iFree = 1;
    m_iThumb = 1;
    m_iThumbPos = 0;
    return;
  }
  const int64_t denominator = static_cast<int64_t>(m_param.page) + range;
  int64_t thumb = denominator > 0 ? static_cast<int64_t>(m_param.page) * m_iTrack / denominator : 0;
  if (thumb < 8) thumb = 8;
  m_iThumb = static_cast<int>(thumb);
  m_iFree = m_iTrack - m_iThumb;
  m_iThumbPos = ValueToPosition(m_iValue);
}

void CVruCtrlScrollBar::SetValue(int value, bool redraw)
{
  if (value < m_iMin) value = m_iMin;
  if (value > m_iMax) value = m_iMax;
  m_iThumbPos = ValueToPosition(value);
  if (value == m_iValue) return;
  m_iValue = value;
  if (redraw) m_bDirty = true;
}

void CVruCtrlScrollBar::SetMin(int value)
{
  m_iMin = value;
  Recompute();
}

void CVruCtrlScrollBar::SetMax(int value)
{
  m_iMax = value;
  Recompute();
}

void CVruCtrlScrollBar::SetPageSize(int page, bool redraw)
{
  m_param.page = page;
  Recompute();
  if (redraw) m_bDirty = true;
}

CVruCtrlScrollBar::Part CVruCtrlScrollBar::HitTest(int x, int y) const
{
  const bool vertical = m_param.vertical != 0;
  const int across = vertical ? x : y, along = vertical ? y : x;
  const int buttonAcross = vertical ? m_iButtonWidth : m_iButtonHeight;
  const int buttonAlong = vertical ? m_iButtonHeight : m_iButtonWidth;
  const int length = vertical ? m_rc.bottom - m_rc.top : m_rc.right - m_rc.left;
  if (across < 0 || across > buttonAcross - 1) return kNone;
  if (along < buttonAlong) return kFirstButton;
  if (along >= length - buttonAlong) return kSecondButton;
  if (m_iMin >= m_iMax) return kNone;
  const int p = ValueToPosition(m_iValue) + buttonAlong;
  if (along < p) return kTrackBefore;
  if (along > p + m_iThumb) return kTrackAfter;
  return kThumb;
}

void CVruCtrlScrollBar::Draw(CVruContext* context)
{
  if (!m_bShown || !context) return;
  const int w = m_rc.right - m_rc.left, h = m_rc.bottom - m_rc.top;
  const int bw = m_iButtonWidth, bh = m_iButtonHeight;
  context->ClearRect(m_rc.left, m_rc.top, w, h);
  if (m_uBackColor != 0) {
    context->SetFillColor(m_uBackColor);
    context->FillRect(m_rc.left, m_rc.top, w, h);
  }
  if (m_param.background)
    context->DrawBitmap(m_rc.left, m_rc.top, w, h, m_param.background, m_param.backgroundX,
                        m_param.backgroundY);
  context->SetPenWidth(1.0f);
  context->SetPenColor(m_param.trackColor);
  const bool vertical = m_param.vertical != 0;
  if (m_iTrack > 0) {
    if (vertical) {
      const int y0 = m_rc.top + bh, y1 = y0 + m_iTrack - 1;
      context->MoveTo(m_rc.left, y0);
      context->LineTo(m_rc.left, y1);
      context->MoveTo(m_rc.left + bw - 1, y0);
      context->LineTo(m_rc.left + bw - 1, y1);
    } else {
      const int x0 = m_rc.left + bw, x1 = x0 + m_iTrack - 1;
      context->MoveTo(x0, m_rc.top);
      context->LineTo(x1, m_rc.top);
      context->MoveTo(x0, m_rc.top + bh - 1);
      context->LineTo(x1, m_rc.top + bh - 1);
    }
    if (m_iMin < m_iMax) {
      context->SetFillColor(m_param.trackColor);
      if (vertical)
        context->FillRect(m_rc.left + 1, m_rc.top + bh + m_iThumbPos, bw - 2, m_iThumb);
      else
        context->FillRect(m_rc.left + bw + m_iThumbPos, m_rc.top + 1, m_iThumb, bh - 2);
    }
  }
  if (!m_param.buttons) return;
  const int noRange = m_iMin >= m_iMax ? 2 : 0;
  const int first = 0 + (m_ePressed == kFirstButton ? 1 : 0) + noRange;
  const int second = 4 + (m_ePressed == kSecondButton ? 1 : 0) + noRange;
  context->DrawBitmap(m_rc.left, m_rc.top, bw, bh, m_param.buttons, 0, first * bh);
  if (vertical)
    context->DrawBitmap(m_rc.left, m_rc.bottom - bh, bw, bh, m_param.buttons, 0, second * bh);
  else
    context->DrawBitmap(m_rc.right - bw, m_rc.top, bw, bh, m_param.buttons, 0, second * bh);
}

void CVruCtrlScrollBar::Step(Part part)
{
  m_bDirty = true;
  if (!m_pListener) return;
  int64_t step = 0;
  if (part == kFirstButton || part == kSecondButton) step = m_param.lineStep;
  if (part == kTrackBefore || part == kTrackAfter) step = m_param.pageStep;
  if (part == kFirstButton || part == kTrackBefore) {
    if (m_iValue > m_iMin) {
      const int64_t v = static_cast<int64_t>(m_iValue) - step;
      m_pListener->OnVruCtrlIntValueChanged(this, static_cast<int>(v < m_iMin ? m_iMin : v));
    }
  } else if (part == kSecondButton || part == kTrackAfter) {
    if (m_iValue < m_iMax) {
      const int64_t v = static_cast<int64_t>(m_iValue) + step;
      m_pListener->OnVruCtrlIntValueChanged(this, static_cast<int>(v > m_iMax ? m_iMax : v));
    }
  }
}

void CVruCtrlScrollBar::OnIdle(int elapsedMs)
{
  if (m_ePressed != kNone) {
    m_iRepeat -= elapsedMs;
    // A tick that reaches the end of the wait steps, so that the repeat runs
    // once per 16 ms tick after the first half second.
    if (m_iRepeat <= 0) {
      m_iRepeat = kRepeatIntervalMs;
      if (m_pListener) Step(m_ePressed);
    }
  }
  CVruCtrl::OnIdle(elapsedMs);
}

bool CVruCtrlScrollBar::OnVruMouseLButtonDown(CVruMouse*, int x, int y, unsigned flags)
{
  if (m_pListener && m_pListener->OnVruCtrlMouseLButtonDown(this, x, y, flags)) return true;
  DropKeyFocus();
  if (m_iMin >= m_iMax) return false;
  m_iPressX = x;
  m_iPressY = y;
  m_iPressValue = m_iValue;
  m_iPressThumbPos = m_iThumbPos;
  m_ePressed = HitTest(x, y);
  if (m_ePressed == kNone) return false;
  TakeCapture();
  ApplyCursor();
  m_iRepeat = kRepeatDelayMs;
  Step(m_ePressed);
  return true;
}

bool CVruCtrlScrollBar::OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags)
{
  if (m_pListener && m_pListener->OnVruCtrlMouseLButtonDblClk(this, x, y, flags)) return true;
  return OnVruMouseLButtonDown(mouse, x, y, flags);
}

bool CVruCtrlScrollBar::OnVruMouseLButtonUp(CVruMouse*, int, int, unsigned)
{
  ReleaseCaptureIfHeld();
  return true;
}

bool CVruCtrlScrollBar::OnVruMouseMove(CVruMouse*, int x, int y, unsigned flags)
{
  if (CaptureHeldElsewhere()) return true;
  if (m_pListener && m_pListener->OnVruCtrlMouseMove(this, x, y, flags)) return true;
  if (!HasCapture() || m_ePressed != kThumb) return true;
  const int delta = m_param.vertical ? y - m_iPressY : x - m_iPressX;
  int position = m_iPressThumbPos + delta;
  if (position > m_iFree) position = m_iFree;
  if (position < 0) position = 0;
  int value = PositionToValue(position);
  if (value < m_iMin) value = m_iMin;
  if (value > m_iMax) value = m_iMax;
  if (m_pListener) m_pListener->OnVruCtrlIntValueChanged(this, value);
  return true;
}

bool CVruCtrlScrollBar::OnVruMouseCaptureLost(CVruMouse*)
{
  if (m_ePressed != kNone) {
    m_ePressed = kNone;
    m_bDirty = true;
  }
  return true;
}
