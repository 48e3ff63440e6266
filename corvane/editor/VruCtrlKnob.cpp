#include "corvane/editor/VruCtrlKnob.h"

#include <cmath>

#include "framework/gui/VruCtrlWheel.h"
#include "paramvalues/ParamValues.h"

namespace {

constexpr float kTwoPi = 6.2831855f;
constexpr float kDegree = 0.0055555557f * 3.1415927f;  // radians per degree
constexpr float kPerRadianOf300 = 0.19098593f;          // 1 / (300 degrees in radians)
constexpr int kCursorArrow = 0;

// The knob's fixed sweep: clockwise from about 7 o'clock to about 5 o'clock.
constexpr float kKnobStart = 4.2935100f;
constexpr float kKnobSweep = -5.4454274f;

std::atomic<int> gKnobMode{kVruKnobLinear};

// Into [0, 2 pi] by adding or subtracting a whole turn once.
float IntoTurn(float phi)
{
  if (phi < 0.0f) phi += kTwoPi;
  else if (phi > kTwoPi) phi -= kTwoPi;
  return phi;
}

}  // namespace

int VruGetKnobMode() { return gKnobMode.load(std::memory_order_relaxed); }
void VruSetKnobMode(int mode) { gKnobMode.store(mode, std::memory_order_relaxed); }

// ---------------------------------------------------------------------------
// Shared angle arithmetic.

void CVruCtrlRotary::SetAngles(float startRadians, float sweepRadians)
{
  m_fStart = startRadians;
  m_fSweep = sweepRadians;
  m_fGap = (kTwoPi - std::fabs(sweepRadians)) / 2.0f;
  m_fInvSweep = sweepRadians != 0.0f ? 1.0f / sweepRadians : 0.0f;
}

float CVruCtrlRotary::AngleToFraction(int x, int y) const
{
  const int w = m_rc.right - m_rc.left, h = m_rc.bottom - m_rc.top;
  const int dx = x - w / 2, dy = y - h / 2;
  const float r = static_cast<float>(m_iRadius);
  float theta = std::atan2(r - static_cast<float>(dy), static_cast<float>(dx) - r);
  if (theta < 0.0f) theta += kTwoPi;
  if (m_fSweep >= 0.0f) {
    const float phi = IntoTurn(theta - m_fStart);
    if (phi <= m_fSweep) return phi * m_fInvSweep;
    return phi <= m_fSweep + m_fGap ? 1.0f : 0.0f;
  }
  // Counted from the end of a clockwise sweep.
  const float span = -m_fSweep;
  const float phi = IntoTurn(theta - m_fStart - m_fSweep);
  if (phi <= span) return phi * m_fInvSweep + 1.0f;
  return phi <= span + m_fGap ? 0.0f : 1.0f;
}

void CVruCtrlRotary::TurnAngles(int x1, int y1, int x2, int y2, float* theta1, float* theta2) const
{
  const int cx = (m_rc.right - m_rc.left) / 2, cy = (m_rc.bottom - m_rc.top) / 2;
  float t1 = std::atan2(static_cast<float>(x1 - cx), static_cast<float>(cy - y1));
  float t2 = std::atan2(static_cast<float>(x2 - cx), static_cast<float>(cy - y2));
  const long long cross = static_cast<long long>(x1 - cx) * (y2 - cy) - static_cast<long long>(y1 - cy) * (x2 - cx);
  if (cross > 0 && t1 > t2) t2 += kTwoPi;
  else if (cross < 0 && t1 < t2) t2 -= kTwoPi;
  *theta1 = t1;
  *theta2 = t2;
}

float CVruCtrlRotary::AngleDelta(int x1, int y1, int x2, int y2) const
{
  float t1 = 0.0f, t2 = 0.0f;
  TurnAngles(x1, y1, x2, y2, &t1, &t2);
  float d = (t2 - t1) * 0.5f;
  if (m_fSweepDegrees > 100.0f) d *= 0.5f;
  return d;
}

int CVruCtrlRotary::AngleToValueDelta(int x1, int y1, int x2, int y2) const
{
  float t1 = 0.0f, t2 = 0.0f;
  TurnAngles(x1, y1, x2, y2, &t1, &t2);
  const float range = static_cast<float>(m_iMax - m_iMin);
  return static_cast<int>(range * (t2 * kPerRadianOf300 - t1 * kPerRadianOf300));
}

int CVruCtrlRotary::DragModeFor(unsigned flags)
{
  const int mode = VruGetKnobMode();
  if (flags & kVruMouseAlt) return mode == kVruKnobLinear ? kVruKnobCircular : kVruKnobLinear;
  return mode;
}

void CVruCtrlRotary::BeginDrag()
{
  TakeCapture();
  ApplyCursor();
  DropKeyFocus();
}

void CVruCtrlRotary::ReportIfNew(int value)
{
  if (value == m_iLastReported) return;
  m_iLastReported = value;
  if (m_pListener) m_pListener->OnVruCtrlIntValueChanged(this, value);
}

float CVruCtrlRotary::FollowFraction(int x, int y)
{
  float f = AngleToFraction(x, y);
  if (m_fLastFraction - f > 0.5f) f = 1.0f;
  else if (f - m_fLastFraction > 0.5f) f = 0.0f;
  else m_fLastFraction = f;
  return f;
}

bool CVruCtrlRotary::OnVruMouseLButtonUp(CVruMouse*, int, int, unsigned)
{
  if (HasCapture()) CVruMouse::ReleaseCapture();
  return true;
}

bool CVruCtrlRotary::OnVruMouseCaptureLost(CVruMouse*)
{
  CVruMouse::SetCursor(kCursorArrow);
  if (m_pListener) m_pListener->OnVruCtrlReleased(this);
  return true;
}

// ---------------------------------------------------------------------------
// Knob.

CVruCtrlKnob::CVruCtrlKnob() = default;

CVruCtrlKnob::~CVruCtrlKnob()
{
  if (m_bCreated) Destroy();
}

bool CVruCtrlKnob::Create(const CVruCtrlKnobParam* param, int32_t id1, int32_t id2)
{
  if (!param || !param->bitmap) return false;
  m_param = *param;
  if (m_param.frames < 2) m_param.frames = 2;
  if (m_param.unitsPerPixel < 1) m_param.unitsPerPixel = 1;
  m_iRadius = param->width / 2;
  CreateOnStrip(m_param.x, m_param.y, m_param.width, m_param.height, m_param.bitmap, m_param.frames, id1, id2,
                m_param.minimum, m_param.maximum);
  SetAngles(kKnobStart, kKnobSweep);
  m_fSweepDegrees = -312.0f;
  return true;
}

void CVruCtrlKnob::Destroy()
{
  CVruCtrl::Destroy();
  m_param = CVruCtrlKnobParam{};
}

int CVruCtrlKnob::GetFrame() const
{
  const int frames = m_param.frames;
  const float f = m_iMax != 0 ? static_cast<float>(m_iValue) / static_cast<float>(m_iMax) : 0.0f;
  int frame = static_cast<int>(static_cast<float>(frames) * f - 1.0f / static_cast<float>(frames - 1));
  if (frame < 0) frame = 0;
  if (frame > frames - 1) frame = frames - 1;
  return frame;
}

void CVruCtrlKnob::Draw(CVruContext* context)
{
  if (!m_bShown || !context) return;
  DrawStripFrame(context, m_param.bitmap, m_param.background, m_param.backgroundX, m_param.backgroundY, GetFrame(),
                 true);
}

void CVruCtrlKnob::SetBackgroundBitmap(CVruBmp* bitmap, bool redraw)
{
  m_param.background = bitmap;
  if (redraw) m_bDirty = true;
}

bool CVruCtrlKnob::Press(int x, int y, unsigned flags)
{
  if (ListenerTakesPress(x, y, flags)) return true;
  if (m_pListener && (flags & kVruMouseCtrl)) {
    int value = 0;
    if (m_pListener->OnVruCtrlQueryDefaultValue(this, &value)) SetValue(value, true);
  }
  m_iLastX = x;
  m_iLastY = y;
  m_iAccumulator = m_iValue;
  m_iMode = DragModeFor(flags);
  switch (m_iMode) {
    case kVruKnobCircular: {
      const float f = AngleToFraction(x, y);
      m_fLastFraction = f;
      const int v = static_cast<int>(static_cast<float>(m_iMax - m_iMin) * f);
      m_iLastReported = v;
      if (m_pListener) {
        m_pListener->OnVruCtrlPressed(this);
        m_pListener->OnVruCtrlIntValueChanged(this, v);
      }
      break;
    }
    case kVruKnobRelativeCircular:
      if (m_pListener) m_pListener->OnVruCtrlPressed(this);
      break;
    default:
      m_iLastReported = m_iValue;
      if (m_pListener) {
        m_pListener->OnVruCtrlPressed(this);
        m_pListener->OnVruCtrlIntValueChanged(this, m_iValue);
      }
      break;
  }
  BeginDrag();
  return true;
}

bool CVruCtrlKnob::OnVruMouseLButtonDown(CVruMouse*, int x, int y, unsigned flags) { return Press(x, y, flags); }

bool CVruCtrlKnob::OnVruMouseLButtonDblClk(CVruMouse*, int x, int y, unsigned flags)
{
  if (m_pListener && m_pListener->OnVruCtrlMouseLButtonDblClk(this, x, y, flags)) return true;
  return Press(x, y, flags);
}

bool CVruCtrlKnob::OnVruMouseMove(CVruMouse*, int x, int y, unsigned flags)
{
  if (!MayTakeMove(x, y, flags) || !HasCapture()) return true;
  switch (m_iMode) {
    case kVruKnobCircular: {
      const float f = FollowFraction(x, y);
      ReportIfNew(static_cast<int>(static_cast<float>(m_iMax - m_iMin) * f));
      break;
    }
    case kVruKnobRelativeCircular: {
      const int d = AngleToValueDelta(m_iLastX, m_iLastY, x, y);
      const int32_t nv = m_iAccumulator + d;
      if (nv != m_iAccumulator) {
        m_iLastX = x;
        m_iLastY = y;
        m_iAccumulator = nv;
        if (m_pListener) m_pListener->OnVruCtrlIntValueChanged(this, Clamped(nv));
      }
      break;
    }
    default: {
      ReportIfNew(VruDragStep(&m_iAccumulator, m_iLastY, y, m_param.unitsPerPixel, (flags & kVruMouseShift) != 0,
                              m_iMin, m_iMax));
      m_iLastX = x;
      m_iLastY = y;
      break;
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Select knob.

CVruCtrlSelectKnob::CVruCtrlSelectKnob() = default;

CVruCtrlSelectKnob::~CVruCtrlSelectKnob()
{
  if (m_bCreated) Destroy();
}

int CVruCtrlSelectKnob::FractionToIndex(float f, int count, int offset) { return GFNormalToIndex(f, count, offset); }

bool CVruCtrlSelectKnob::Create(const CVruCtrlSelectKnobParam* param, int32_t id1, int32_t id2)
{
  if (!param || !param->bitmap) return false;
  m_param = *param;
  if (m_param.count < 1) m_param.count = 1;
  if (m_param.pixelsPerStep < 1) m_param.pixelsPerStep = 1;
  m_iRadius = param->width / 2;
  CreateOnStrip(m_param.x, m_param.y, m_param.width, m_param.height, m_param.bitmap, m_param.count, id1, id2, 0,
                m_param.count - 1);
  SetAngles(m_param.startAngle * kDegree, m_param.sweepAngle * kDegree);
  m_fSweepDegrees = m_param.sweepAngle;
  return true;
}

void CVruCtrlSelectKnob::Destroy()
{
  CVruCtrl::Destroy();
  m_param = CVruCtrlSelectKnobParam{};
}

void CVruCtrlSelectKnob::Draw(CVruContext* context)
{
  if (!m_bShown || !context) return;
  DrawStripFrame(context, m_param.bitmap, m_param.background, m_param.backgroundX, m_param.backgroundY, m_iValue,
                 true);
}

bool CVruCtrlSelectKnob::OnVruMouseLButtonDown(CVruMouse*, int x, int y, unsigned flags)
{
  if (ListenerTakesPress(x, y, flags)) return true;
  const int count = m_param.count, pps = m_param.pixelsPerStep;
  m_iLastX = x;
  m_iLastY = y;
  m_iAccumulator = m_iValue * pps + pps / 2;
  m_iMode = DragModeFor(flags);
  switch (m_iMode) {
    case kVruKnobCircular: {
      const float f = AngleToFraction(x, y);
      m_fLastFraction = f;
      m_iLastReported = FractionToIndex(f, count, 0);
      if (m_pListener) {
        m_pListener->OnVruCtrlPressed(this);
        m_pListener->OnVruCtrlIntValueChanged(this, m_iLastReported);
      }
      break;
    }
    case kVruKnobRelativeCircular: {
      m_iAccumulator = m_iValue;
      const int v = m_iValue < 0 ? 0 : (m_iValue > count - 1 ? count - 1 : m_iValue);
      m_fStoredFraction = count > 1 ? static_cast<float>(v) / static_cast<float>(count - 1) : 0.0f;
      if (m_pListener) m_pListener->OnVruCtrlPressed(this);
      break;
    }
    default:
      if (m_pListener) m_pListener->OnVruCtrlPressed(this);
      break;
  }
  BeginDrag();
  return true;
}

bool CVruCtrlSelectKnob::OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags)
{
  return OnVruMouseLButtonDown(mouse, x, y, flags);
}

bool CVruCtrlSelectKnob::OnVruMouseMove(CVruMouse*, int x, int y, unsigned flags)
{
  if (!MayTakeMove(x, y, flags) || !HasCapture()) return true;
  const int count = m_param.count;
  switch (m_iMode) {
    case kVruKnobCircular: {
      ReportIfNew(FractionToIndex(FollowFraction(x, y), count, 0));
      break;
    }
    case kVruKnobRelativeCircular: {
      const float f = AngleDelta(m_iLastX, m_iLastY, x, y) + m_fStoredFraction;
      const int index = FractionToIndex(f, count, 0);
      if (index != m_iAccumulator) {
        // Until the position changes, the turn keeps counting from the same point.
        m_fStoredFraction = f;
        m_iAccumulator = index;
        m_iLastX = x;
        m_iLastY = y;
        if (m_pListener) m_pListener->OnVruCtrlIntValueChanged(this, Clamped(index));
      }
      break;
    }
    default: {
      const long long moved = static_cast<long long>(m_iAccumulator) + (m_iLastY - y);
      m_iAccumulator = static_cast<int32_t>(moved < INT32_MIN / 2 ? INT32_MIN / 2
                                            : moved > INT32_MAX / 2 ? INT32_MAX / 2
                                                                    : moved);
      const int index = Clamped(m_iAccumulator / m_param.pixelsPerStep);
      if (index != m_iValue && m_pListener) m_pListener->OnVruCtrlIntValueChanged(this, index);
      m_iLastX = x;
      m_iLastY = y;
      break;
    }
  }
  return true;
}
