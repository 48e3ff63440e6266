#include "framework/gui/VruCtrlLed.h"

namespace {
constexpr uint32_t kPressed = 0x80000000u;
}

CVruCtrlLed::CVruCtrlLed() = default;

CVruCtrlLed::~CVruCtrlLed()
{
  if (m_bCreated) Destroy();
}

bool CVruCtrlLed::Create(const CVruCtrlLedParam* param, int32_t id1, int32_t id2)
{
  if (!param || !param->bitmap) return false;
  m_param = *param;
  const int frames = m_param.frames > 0 ? m_param.frames : 1;
  PlaceOnStrip(m_param.x, m_param.y, m_param.width, m_param.height, m_param.bitmap, frames, id1, id2);
  m_iMin = 0;
  m_iMax = frames - 1;
  m_bDirty = true;
  m_bCreated = true;
  return true;
}

void CVruCtrlLed::Destroy()
{
  CVruCtrl::Destroy();
  m_param = CVruCtrlLedParam{};
  m_param.frames = 0;
}

void CVruCtrlLed::Draw(CVruContext* context)
{
  if (!m_bShown || !context) return;
  const int w = m_rc.right - m_rc.left, h = m_rc.bottom - m_rc.top;
  context->ClearRect(m_rc.left, m_rc.top, w, h);
  if (m_uBackColor != 0) {
    context->SetFillColor(m_uBackColor);
    context->FillRect(m_rc.left, m_rc.top, w, h);
  }
  if (m_param.overlay)
    context->DrawBitmap(m_rc.left, m_rc.top, w, h, m_param.overlay, m_param.overlayX, m_param.overlayY);
  if (m_param.bitmap) context->DrawBitmap(m_rc.left, m_rc.top, w, h, m_param.bitmap, 0, m_iValue * h);
}

void CVruCtrlLed::SetValue(int value, bool redraw)
{
  if (value < m_iMin) value = m_iMin;
  if (value > m_iMax) value = m_iMax;
  if (value == m_iValue) return;
  m_iValue = value;
  if (redraw) m_bDirty = true;
}

intptr_t CVruCtrlLed::GetProperty(int index, int)
{
  switch (index) {
    case 0: return m_param.x;
    case 1: return m_param.y;
    case 2: return m_param.width;
    case 3: return m_param.height;
    case 4: return reinterpret_cast<intptr_t>(m_param.bitmap);
    case 5: return reinterpret_cast<intptr_t>(m_param.overlay);
    case 6: return m_param.overlayX;
    case 7: return m_param.overlayY;
    case 8: return m_param.unused;
    case 9: return m_param.frames;
    default: return 0;
  }
}

CVruBmp* CVruCtrlLed::GetPropertyBitmap(int index) const
{
  if (index == 4) return m_param.bitmap;
  if (index == 5) return m_param.overlay;
  return nullptr;
}

void CVruCtrlLed::SetProperty(int index, int value, void* pointer, int)
{
  switch (index) {
    case 0: m_param.x = value; break;
    case 1: m_param.y = value; break;
    case 2: m_param.width = value; break;
    case 3: m_param.height = value; break;
    case 4: m_param.bitmap = static_cast<CVruBmp*>(pointer); break;
    case 5: m_param.overlay = static_cast<CVruBmp*>(pointer); break;
    case 6: m_param.overlayX = value; break;
    case 7: m_param.overlayY = value; break;
    case 8: m_param.unused = value; break;
    case 9: m_param.frames = value; break;
    default: break;
  }
}

bool CVruCtrlLed::OnVruMouseLButtonDown(CVruMouse*, int x, int y, unsigned flags)
{
  if (m_pListener && m_pListener->OnVruCtrlMouseLButtonDown(this, x, y, flags)) return true;
  DropKeyFocus();
  TakeCapture();
  if (m_pListener) {
    m_pListener->OnVruCtrlPressed(this);
    m_pListener->OnVruCtrlIntValueChanged(this, static_cast<int>(static_cast<uint32_t>(m_iValue) | kPressed));
  }
  return true;
}

bool CVruCtrlLed::OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags)
{
  return OnVruMouseLButtonDown(mouse, x, y, flags);
}

bool CVruCtrlLed::OnVruMouseLButtonUp(CVruMouse*, int, int, unsigned)
{
  // The release is reported once, by the capture-lost handler, so that an owner
  // that toggles on release toggles once.
  ReleaseCaptureIfHeld();
  return true;
}

bool CVruCtrlLed::OnVruMouseRButtonDown(CVruMouse*, int x, int y, unsigned flags)
{
  return m_pListener && m_pListener->OnVruCtrlMouseRButtonDown(this, x, y, flags);
}

bool CVruCtrlLed::OnVruMouseMove(CVruMouse*, int x, int y, unsigned flags)
{
  if (m_pListener) m_pListener->OnVruCtrlMouseMove(this, x, y, flags);
  return true;
}

bool CVruCtrlLed::OnVruMouseCaptureLost(CVruMouse*)
{
  if (m_pListener) {
    m_pListener->OnVruCtrlIntValueChanged(this, m_iValue);
    m_pListener->OnVruCtrlReleased(this);
  }
  return true;
}
