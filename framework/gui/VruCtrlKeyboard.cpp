#include "framework/gui/VruCtrlKeyboard.h"

#include "framework/VruSystem.h"
#include "framework/gui/VruWindowLayer.h"

namespace {
constexpr uint32_t kPressed = 0x80000000u;
constexpr uint32_t kNeedsDrawing = 0x80000000u;
}  // namespace

CVruCtrlKeyboard::CVruCtrlKeyboard() = default;

CVruCtrlKeyboard::~CVruCtrlKeyboard()
{
  if (m_bCreated) Destroy();
}

bool CVruCtrlKeyboard::Create(const CVruCtrlKeyboardParam* param, int32_t id1, int32_t id2)
{
  const char* error = nullptr;
  if (!param)
    error = "pParam = 0.";
  else if (!param->keys)
    error = "m_pBmpKeys = 0.";
  if (error) {
    VruTrace("CVruCtrlKeyboard::Create() - %s", error);
    Destroy();
    return false;
  }
  m_param = *param;
  int w = m_param.width, h = m_param.height;
  if (w == 0) w = m_param.keys->GetWidth();
  if (h == 0) h = m_param.keys->GetHeight() / 8;
  VruSetRect(&m_rc, m_param.x, m_param.y, m_param.x + w, m_param.y + h);
  m_iMapWidth = w;
  m_iMapHeight = h;
  m_id1 = id1;
  m_id2 = id2;
  m_segments.assign(m_param.segmentCount > 0 ? static_cast<size_t>(m_param.segmentCount) : 0,
                    kNeedsDrawing);
  m_iKeyUnder = kNoKey;
  m_iLastKey = kNoKey;
  m_bDirty = true;
  m_bCreated = true;
  return true;
}

void CVruCtrlKeyboard::Destroy()
{
  CVruCtrl::Destroy();
  m_iMapWidth = m_iMapHeight = 0;
  m_segments.clear();
  m_segments.shrink_to_fit();
}

uint32_t CVruCtrlKeyboard::GetSegmentState(int segment) const
{
  if (segment < 0 || segment >= static_cast<int>(m_segments.size())) return 0;
  return m_segments[static_cast<size_t>(segment)];
}

int CVruCtrlKeyboard::KeyAt(int x, int y) const
{
  const int w = m_iMapWidth, h = m_iMapHeight;
  if (!m_param.hitMap || x < 0 || y < 0 || x >= w || y >= h) return kNoKey;
  const int key = m_param.hitMap[static_cast<size_t>(y) * w + x];
  // A byte that names no key of this keyboard counts as none.
  return key < m_param.keyCount ? key : kNoKey;
}

int CVruCtrlKeyboard::HitTestKeyMap(int x, int y) const
{
  const int key = KeyAt(x, y);
  return key == kNoKey ? -1 : key;
}

void CVruCtrlKeyboard::SetKeyState(int key, bool pressed)
{
  if (!m_param.keyTable || key < 0 || key >= m_param.keyCount) return;
  const int32_t* entry = m_param.keyTable + static_cast<size_t>(key) * 4;
  const uint32_t bit = static_cast<uint32_t>(entry[2]) & 7u;
  for (int i = 0; i < 2; ++i) {
    const int segment = entry[i];
    if (segment < 0 || segment >= static_cast<int>(m_segments.size())) continue;
    uint32_t& state = m_segments[static_cast<size_t>(segment)];
    state = pressed ? (state | bit) : (state & (bit ^ 7u) & ~kNeedsDrawing);
    state |= kNeedsDrawing;
  }
}

void CVruCtrlKeyboard::SetValue(int value, bool redraw)
{
  const int key = static_cast<int>(static_cast<uint32_t>(value) & ~kPressed) - m_param.firstNote;
  if (key < 0 || key >= m_param.keyCount) return;
  SetKeyState(key, (static_cast<uint32_t>(value) & kPressed) != 0);
  if (redraw) m_bDirty = true;
}

void CVruCtrlKeyboard::Draw(CVruContext* context)
{
  if (!m_bShown || !context || !m_param.keys || !m_param.segments) return;
  const int h = m_rc.bottom - m_rc.top;
  for (size_t i = 0; i < m_segments.size(); ++i) {
    uint32_t& state = m_segments[i];
    if (!(state & kNeedsDrawing)) continue;
    state &= ~kNeedsDrawing;
    const int left = m_param.segments[i * 4], right = m_param.segments[i * 4 + 2];
    context->DrawBitmap(m_rc.left + left, m_rc.top, right - left, h, m_param.keys, left,
                        static_cast<int>(state & 7u) * h);
    if (m_iDrawnLeft >= m_iDrawnRight) {
      m_iDrawnLeft = left;
      m_iDrawnRight = right;
    } else {
      if (left < m_iDrawnLeft) m_iDrawnLeft = left;
      if (right > m_iDrawnRight) m_iDrawnRight = right;
    }
  }
}

void CVruCtrlKeyboard::Redraw(bool force, bool immediate)
{
  m_iDrawnLeft = m_iDrawnRight = 0;
  if (force)
    for (uint32_t& state : m_segments) state |= kNeedsDrawing;
  if (!(m_bDirty || force) || !m_bShown || !m_pLayer) return;
  m_bDirty = false;
  if (CVruOffscreenContext* ctx = m_pLayer->GetOffscreenContext()) Draw(ctx);
  if (m_iDrawnLeft < m_iDrawnRight)
    m_pLayer->UpdateArea(m_rc.left + m_iDrawnLeft, m_rc.top, m_iDrawnRight - m_iDrawnLeft,
                         m_rc.bottom - m_rc.top, immediate);
}

void CVruCtrlKeyboard::ReportNote(int key, bool pressed)
{
  if (!m_pListener) return;
  uint32_t note = static_cast<uint32_t>(m_param.firstNote + key);
  if (pressed) note |= kPressed;
  m_pListener->OnVruCtrlIntValueChanged(this, static_cast<int>(note));
}

bool CVruCtrlKeyboard::OnVruMouseLButtonDown(CVruMouse*, int x, int y, unsigned flags)
{
  if (m_pListener && m_pListener->OnVruCtrlMouseLButtonDown(this, x, y, flags)) return true;
  DropKeyFocus();
  TakeCapture();
  ApplyCursor();
  const int key = KeyAt(x, y);
  m_iKeyUnder = key;
  if (key != kNoKey) {
    if (m_pListener) m_pListener->OnVruCtrlPressed(this);
    ReportNote(key, true);
  }
  m_iLastKey = key;
  return true;
}

bool CVruCtrlKeyboard::OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags)
{
  return OnVruMouseLButtonDown(mouse, x, y, flags);
}

bool CVruCtrlKeyboard::OnVruMouseLButtonUp(CVruMouse*, int, int, unsigned)
{
  ReleaseCaptureIfHeld();
  return true;
}

bool CVruCtrlKeyboard::OnVruMouseMove(CVruMouse*, int x, int y, unsigned flags)
{
  if (CaptureHeldElsewhere()) return true;
  if (m_pListener && m_pListener->OnVruCtrlMouseMove(this, x, y, flags)) return true;
  if (!HasCapture()) return true;
  const int key = KeyAt(x, y);
  m_iKeyUnder = key;
  if (key != m_iLastKey) {
    // The new note sounds before the old one stops, so a slide stays legato.
    if (key != kNoKey) ReportNote(key, true);
    if (m_iLastKey != kNoKey) ReportNote(m_iLastKey, false);
    m_iLastKey = key;
  }
  return true;
}

bool CVruCtrlKeyboard::OnVruMouseCaptureLost(CVruMouse*)
{
  if (m_iKeyUnder != kNoKey) ReportNote(m_iKeyUnder, false);
  m_iKeyUnder = kNoKey;
  m_iLastKey = kNoKey;
  if (m_pListener) m_pListener->OnVruCtrlReleased(this);
  return true;
}
