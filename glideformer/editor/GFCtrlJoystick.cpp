#include "glideformer/editor/GFCtrlJoystick.h"

#include <cmath>

#include "framework/gui/VruWindowLayer.h"

CGFCtrlJoystick::CGFCtrlJoystick() = default;

CGFCtrlJoystick::~CGFCtrlJoystick()
{
  if (m_bCreated) Destroy();
}

bool CGFCtrlJoystick::Create(const GFJoystickParam* param, int32_t id1, int32_t id2)
{
  if (!param || !param->ball) return false;
  param_ = *param;
  if (param_.frames < 1) param_.frames = 1;
  if (param_.scale < 1) param_.scale = 1;
  const int w = param_.width ? param_.width : param_.ball->GetWidth();
  const int h = param_.height ? param_.height : param_.ball->GetHeight() / param_.frames;
  VruSetRect(&m_rc, param_.x, param_.y, param_.x + w, param_.y + h);
  m_iMin = param_.minimum;
  m_iMax = param_.maximum;
  m_id1 = id1;
  m_id2 = id2;
  m_bDirty = true;
  m_bCreated = true;
  return true;
}

void CGFCtrlJoystick::SetValue(int value, bool redraw)
{
  if (value != m_iValue) m_iValue = value;
  if (redraw) m_bDirty = true;
}

// The framework's tick without time: a joystick never reports a hold.
void CGFCtrlJoystick::OnIdle(int) { CVruCtrl::OnIdle(0); }

GFJoystickValue CGFCtrlJoystick::ValueOfPoint(int x, int y) const
{
  auto limit = [&](int v) { return v < m_iMin ? m_iMin : (v > m_iMax ? m_iMax : v); };
  return GFPackJoystick(limit((kCentreX - x) * param_.scale), limit((kCentreY - y) * param_.scale));
}

void CGFCtrlJoystick::ClampToCircle(int* x, int* y, int cx, int cy)
{
  const int dx = *x - cx, dy = *y - cy;
  const int d2 = dx * dx + dy * dy;
  if (d2 <= 2809) return;
  const double d = std::sqrt(static_cast<double>(d2));
  *x = cx + static_cast<int>(dx * 51.0 / d);
  *y = cy + static_cast<int>(dy * 51.0 / d);
}

void CGFCtrlJoystick::Report(GFJoystickValue value)
{
  lastReported_ = value;
  if (m_pListener) m_pListener->OnVruCtrlIntValueChanged(this, static_cast<int>(value));
}

void CGFCtrlJoystick::MoveTo(int x, int y, unsigned flags)
{
  if (m_pListener) m_pListener->OnVruCtrlPressed(this);
  const bool ctrl = (flags & kVruMouseCtrl) != 0;
  if (ctrl) {
    x = kCentreX;
    y = kCentreY;
  }
  if (ctrl || x != lastX_ || y != lastY_) {
    const GFJoystickValue v = ValueOfPoint(x, y);
    if (v != lastReported_ || ctrl) Report(v);
  }
  lastX_ = anchorX_ = x;
  lastY_ = anchorY_ = y;
}

bool CGFCtrlJoystick::OnVruMouseLButtonDown(CVruMouse*, int x, int y, unsigned flags)
{
  const int dx = x - kCentreX, dy = y - kCentreY;
  if (dx * dx + dy * dy > 3600) return false;
  MoveTo(x, y, flags);
  TakeCapture();
  return true;
}

bool CGFCtrlJoystick::OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags)
{
  return OnVruMouseLButtonDown(mouse, x, y, flags);
}

bool CGFCtrlJoystick::OnVruMouseLButtonUp(CVruMouse*, int, int, unsigned)
{
  ReleaseCaptureIfHeld();
  return true;
}

bool CGFCtrlJoystick::OnVruMouseMove(CVruMouse*, int x, int y, unsigned flags)
{
  if (!HasCapture() || (flags & kVruMouseCtrl)) return false;
  int ex = x, ey = y;
  if (flags & kVruMouseShift) {
    if (!fine_) {
      fine_ = true;
      anchorX_ = lastX_;
      anchorY_ = lastY_;
    }
    ex = anchorX_ + (x - anchorX_) / param_.scale;
    ey = anchorY_ + (y - anchorY_) / param_.scale;
  } else if (fine_) {
    fine_ = false;
    anchorX_ = lastX_;
    anchorY_ = lastY_;
  }
  if (ex != lastX_ || ey != lastY_) {
    ClampToCircle(&ex, &ey, kCentreX, kCentreY);
    const GFJoystickValue v = ValueOfPoint(ex, ey);
    if (v != lastReported_) Report(v);
    lastX_ = x;
    lastY_ = y;
  }
  return true;
}

bool CGFCtrlJoystick::OnVruMouseCaptureLost(CVruMouse*)
{
  if (m_pListener) m_pListener->OnVruCtrlReleased(this);
  return true;
}

void CGFCtrlJoystick::BallPosition(int* bx, int* by) const
{
  const GFJoystickValue v = static_cast<GFJoystickValue>(m_iValue);
  const int x = GFJoystickX(v), y = GFJoystickY(v);
  const int bw = param_.ball ? param_.ball->GetWidth() : 0;
  const int bh = param_.ball ? param_.ball->GetHeight() / param_.frames : 0;
  const int ox = x >= 0 ? kCentreX - x / param_.scale : kCentreX + (-x) / param_.scale;
  const int oy = y >= 0 ? kCentreY - y / param_.scale : kCentreY + (-y) / param_.scale;
  *bx = m_rc.left + ox - bw / 2;
  *by = m_rc.top + oy - bh / 2;
  ClampToCircle(bx, by, m_rc.left + kCentreX - bw / 2, m_rc.top + kCentreY - bh / 2);
}

void CGFCtrlJoystick::ShadowPosition(int bx, int by, int* sx, int* sy) const
{
  // The stick's shadow under a light from the upper left: the farther the
  // ball leans, the farther its shadow falls along the diagonal.
  const double u = (bx - m_rc.left - 89) * 0.02, v = (by - m_rc.top - 91) * 0.02;
  const double p = (u + v) * std::sqrt(0.5), q = (v - u) * std::sqrt(0.5);
  const double a = 0.25 + (20.0 / 7.0) * p;
  const double b = std::fmax(0.0, 1.0 - q * q);
  const double c = std::sqrt(b);
  double t;
  if (0.35 * a <= -c || 0.35 * a >= c)
    t = 0.35 * a;
  else
    t = (49.0 / 898.0) * (std::sqrt((1600.0 / 49.0) * a * a - (1796.0 / 49.0) * (a * a - b)) + (40.0 / 7.0) * a);
  double d = 25.0 * (t - p);
  if (!std::isfinite(d)) d = 0.0;
  *sx = static_cast<int>(bx + d);
  *sy = static_cast<int>(by + d);
}

void CGFCtrlJoystick::Draw(CVruContext* context)
{
  if (!m_bShown || !context) return;
  const int w = m_rc.right - m_rc.left, h = m_rc.bottom - m_rc.top;
  if (param_.background)
    context->DrawBitmap(m_rc.left, m_rc.top, w, h, param_.background, param_.backgroundX, param_.backgroundY);
  else
    context->ClearRect(m_rc.left, m_rc.top, w, h);
  int bx = 0, by = 0;
  BallPosition(&bx, &by);
  int sx = 0, sy = 0;
  ShadowPosition(bx, by, &sx, &sy);
  if (param_.shadow)
    context->DrawBitmap(sx, sy, param_.shadow->GetWidth(), param_.shadow->GetHeight(), param_.shadow, 0, 0);
  if (param_.ball)
    context->DrawBitmap(bx, by, param_.ball->GetWidth(), param_.ball->GetHeight() / param_.frames, param_.ball, 0, 0);
}
