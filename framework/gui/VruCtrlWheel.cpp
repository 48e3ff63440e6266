#include "framework/gui/VruCtrlWheel.h"

int32_t VruDragStep(int32_t* accumulator, int lastY, int y, int32_t step, bool shift,
                    int32_t minimum, int32_t maximum)
{
  if (step < 1) step = 1;
  if (shift) {
    step = 1;
  } else if (*accumulator % step != 0) {
    // Back onto the step grid, in the direction of the move.
    *accumulator = (*accumulator / step) * step;
    if (y > lastY) *accumulator += step;
  }
  const int64_t moved = static_cast<int64_t>(*accumulator) + static_cast<int64_t>(lastY - y) * step;
  // Kept inside 32 bits; far beyond any range a control uses.
  *accumulator = static_cast<int32_t>(moved < INT32_MIN / 2 ? INT32_MIN / 2
                                      : moved > INT32_MAX / 2 ? INT32_MAX / 2
                                                              : moved);
  int32_t value = *accumulator;
  if (value < minimum) value = minimum;
  if (value > maximum) value = maximum;
  return value;
}

CVruCtrlWheel::CVruCtrlWheel() = default;

CVruCtrlWheel::~CVruCtrlWheel()
{
  if (m_bCreated) Destroy();
}

bool CVruCtrlWheel::Create(const CVruCtrlWheelParam* param, int32_t id1, int32_t id2)
{
  if (!param || !param->bitmap) return false;
  m_param = *param;
  const int frames = m_param.frames > 0 ? m_param.frames : 1;
  PlaceOnStrip(m_param.x, m_param.y, m_param.width, m_param.height, m_param.bitmap, frames, id1, id2);
  m_iMin = m_param.minimum;
  m_iMax = m_param.maximum;
  m_bDirty = true;
  m_bCreated = true;
  return true;
}

int CVruCtrlWheel::GetFrame() const
{
  const int64_t span = static_cast<int64_t>(m_iMax) - m_iMin + 1;
  if (span <= 0) return 0;
  return static_cast<int>((static_cast<int64_t>(m_iValue) - m_iMin) * m_param.frames / span);
}

void CVruCtrlWheel::Draw(CVruContext* context)
{
  if (!m_bShown || !context) return;
  const int w = m_rc.right - m_rc.left, h = m_rc.bottom - m_rc.top;
  context->ClearRect(m_rc.left, m_rc.top, w, h);
  if (m_param.overlay)
    context->DrawBitmap(m_rc.left, m_rc.top, w, h, m_param.overlay, m_param.overlayX, m_param.overlayY);
  if (m_param.bitmap) context->DrawBitmap(m_rc.left, m_rc.top, w, h, m_param.bitmap, 0, GetFrame() * h);
}

void CVruCtrlWheel::SetValue(int value, bool redraw)
{
  if (value < m_iMin) value = m_iMin;
  if (value > m_iMax) value = m_iMax;
  if (value == m_iValue) return;
  m_iValue = value;
  if (redraw) m_bDirty = true;
}

bool CVruCtrlWheel::OnVruMouseLButtonDown(CVruMouse*, int x, int y, unsigned flags)
{
  if (m_pListener && m_pListener->OnVruCtrlMouseLButtonDown(this, x, y, flags)) return true;
  DropKeyFocus();
  if (m_pListener) {
    m_pListener->OnVruCtrlPressed(this);
    int value = 0;
    if ((flags & kVruMouseCtrl) && m_pListener->OnVruCtrlQueryDefaultValue(this, &value))
      SetValue(value, true);
  }
  m_iLastX = x;
  m_iLastY = y;
  m_iAccumulator = m_iValue;
  m_iLastReported = m_iValue;
  TakeCapture();
  ApplyCursor();
  return true;
}

bool CVruCtrlWheel::OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags)
{
  return OnVruMouseLButtonDown(mouse, x, y, flags);
}

bool CVruCtrlWheel::OnVruMouseLButtonUp(CVruMouse*, int, int, unsigned)
{
  ReleaseCaptureIfHeld();
  return true;
}

bool CVruCtrlWheel::OnVruMouseMove(CVruMouse*, int x, int y, unsigned flags)
{
  if (CaptureHeldElsewhere()) return true;
  if (m_pListener && m_pListener->OnVruCtrlMouseMove(this, x, y, flags)) return true;
  if (!HasCapture()) return true;
  const int32_t value = VruDragStep(&m_iAccumulator, m_iLastY, y, m_param.step,
                                    (flags & kVruMouseShift) != 0, m_iMin, m_iMax);
  if (value != m_iLastReported) {
    m_iLastReported = value;
    if (m_pListener) m_pListener->OnVruCtrlIntValueChanged(this, value);
  }
  m_iLastX = x;
  m_iLastY = y;
  return true;
}

bool CVruCtrlWheel::OnVruMouseCaptureLost(CVruMouse*)
{
  if (m_pListener) {
    if (m_param.releaseFlag) m_pListener->OnVruCtrlIntValueChanged(this, m_param.releaseValue);
    m_pListener->OnVruCtrlReleased(this);
  }
  return true;
}
