#include "framework/gui/VruCtrlCharEditText.h"

#include <climits>
#include <cstdlib>
#include <cstring>

#include "framework/VruSystem.h"
#include "framework/gui/VruCtrlCharStaticText.h"
#include "framework/gui/VruCtrlWheel.h"
#include "framework/gui/VruWindow.h"
#include "framework/gui/VruWindowLayer.h"

namespace {

constexpr int kCursorArrow = 0;
constexpr int kCursorIBeam = 4;
constexpr unsigned kModShift = 1;

enum : uintptr_t {
  kCodeBack = 8,
  kCodeEnter = 13,
  kCodeEscape = 27,
  kCodeLeft = 28,
  kCodeRight = 29,
  kCodeUp = 30,
  kCodeDown = 31,
};

struct EditError {
  const char* text;
};

}  // namespace

// ---------------------------------------------------------------------------
// The input window: what the hidden system edit window's procedure did.

void CVruCtrlCharEditText::InputSink::OnPlatSetFocus() { m_pField->m_bTyping = true; }

void CVruCtrlCharEditText::InputSink::OnPlatKillFocus()
{
  CVruKey* key = CVruKey::GetInstance();
  if (key && key->GetFocusedListener() == static_cast<CVruKeyListener*>(m_pField)) key->OnKeyLostFocus();
}

void CVruCtrlCharEditText::InputSink::OnPlatKeyDown(int vk, unsigned mods)
{
  CVruKey* key = CVruKey::GetInstance();
  uintptr_t code = 0;
  switch (vk) {
    case kPlatKeyLeft: code = kCodeLeft; break;
    case kPlatKeyUp: code = kCodeUp; break;
    case kPlatKeyRight: code = kCodeRight; break;
    case kPlatKeyDown: code = kCodeDown; break;
    case kPlatKeyDelete: m_pField->ForwardDelete(); return;
    default: return;  // every other key arrives as a character or not at all
  }
  if (key) key->OnKeyChar(code, static_cast<intptr_t>(mods));
}

void CVruCtrlCharEditText::InputSink::OnPlatChar(int code, unsigned mods)
{
  if (CVruKey* key = CVruKey::GetInstance())
    key->OnKeyChar(static_cast<uintptr_t>(static_cast<unsigned>(code)), static_cast<intptr_t>(mods));
}

// ---------------------------------------------------------------------------

CVruCtrlCharEditText::CVruCtrlCharEditText() = default;

CVruCtrlCharEditText::~CVruCtrlCharEditText()
{
  if (m_bCreated) Destroy();
  CloseEditWindow();
  FreeDeadEditWindow();
  FreeBuffers();
}

void CVruCtrlCharEditText::FreeBuffers()
{
  std::free(m_pText);
  m_pText = nullptr;
  std::free(m_pEdit);
  m_pEdit = nullptr;
}

bool CVruCtrlCharEditText::Create(const CVruCtrlCharEditTextParam* param, int32_t id1, int32_t id2)
{
  try {
    if (!param) throw EditError{"pParam is invalid."};
    if (!param->charBitmap) throw EditError{"m_pBmpChar is invalid."};
    if (param->columns <= 0) throw EditError{"m_iColumns is smaller than 0."};
    if (param->lines <= 0) throw EditError{"m_iLines is smaller than 0."};
    FreeBuffers();
    m_pText = static_cast<char*>(
        std::calloc(static_cast<size_t>(param->columns + 1) * static_cast<size_t>(param->lines), 1));
    if (!m_pText) throw EditError{"Failed to allocate memory for text buffer."};
    m_param = *param;
    if (m_param.glyphWidth == 0) m_param.glyphWidth = m_param.charBitmap->GetWidth();
    if (m_param.glyphHeight == 0) m_param.glyphHeight = m_param.charBitmap->GetHeight() / 128;
    if (m_param.width == 0) m_param.width = m_param.columns * m_param.glyphWidth;
    if (m_param.height == 0) m_param.height = m_param.lines * m_param.glyphHeight;
    m_bTyping = false;
    m_pEdit = static_cast<char*>(std::calloc(kEditBufferSize, 1));
    if (!m_pEdit) throw EditError{"Out of memory for edit buffer."};
    SetMaxLength(m_param.columns + 1);
    m_iCaret = m_iCaretRow = m_iBlink = 0;
    m_iAccumulator = m_iLastValue = 0;
    m_iSelStart = m_iSelEnd = m_iAnchor = 0;
    VruSetRect(&m_rc, m_param.x, m_param.y, m_param.x + m_param.width, m_param.y + m_param.height);
    m_id1 = id1;
    m_id2 = id2;
    m_iMin = m_param.minimum;
    m_iMax = m_param.maximum;
    m_bDirty = true;
    m_bCreated = true;
    return true;
  } catch (const EditError& e) {
    VruTrace("CVruCtrlCharEditText::Create() - %s", e.text);
    FreeBuffers();
    return false;
  }
}

void CVruCtrlCharEditText::Destroy()
{
  CVruKey* key = CVruKey::GetInstance();
  if (m_bTyping) EndEdit();
  if (key && key->GetFocusedListener() == static_cast<CVruKeyListener*>(this)) {
    CVruKey::ReleaseFocus();
    CVruKey::ForgetListener(this);
  }
  CloseEditWindow();
  FreeDeadEditWindow();
  m_bTyping = false;
  FreeBuffers();
  m_param = CVruCtrlCharEditTextParam{};
  CVruCtrl::Destroy();
}

void CVruCtrlCharEditText::SetMaxLength(int length)
{
  if (length < 1) length = 1;
  if (length > kEditBufferSize) length = kEditBufferSize;
  m_iMaxLength = length;
  // The edit buffer never holds more than the maximum minus its terminator.
  if (m_pEdit && Length() > m_iMaxLength - 1) {
    m_pEdit[m_iMaxLength - 1] = '\0';
    const int len = Length();
    if (m_iCaret > len) m_iCaret = len;
    if (m_iSelEnd > len) m_iSelEnd = len;
    if (m_iSelStart > m_iSelEnd) m_iSelStart = m_iSelEnd;
  }
}

int CVruCtrlCharEditText::Length() const
{
  return m_pEdit ? static_cast<int>(strnlen(m_pEdit, kEditBufferSize - 1)) : 0;
}

void CVruCtrlCharEditText::SetText(const char* text, bool redraw)
{
  if (m_bTyping) {
    if (!m_pEdit) return;
    // At most the maximum edit length including the terminator, which is always written.
    const int n = m_iMaxLength - 1;
    int i = 0;
    for (; text && i < n && text[i] != '\0'; ++i) m_pEdit[i] = text[i];
    m_pEdit[i] = '\0';
    if (m_iCaret > i) m_iCaret = i;
    if (m_iSelEnd > i) m_iSelEnd = i;
    if (m_iSelStart > m_iSelEnd) m_iSelStart = m_iSelEnd;
  } else {
    if (!m_pText) return;
    const int n = m_param.columns;
    int i = 0;
    for (; text && i < n && text[i] != '\0'; ++i) m_pText[i] = text[i];
    for (; i < n; ++i) m_pText[i] = '\0';
  }
  if (redraw) m_bDirty = true;
}

bool CVruCtrlCharEditText::IsCaretVisible() const
{
  return m_bTyping && m_iBlink < kBlinkHalfPeriodMs && m_iCaret < m_param.columns;
}

void CVruCtrlCharEditText::Draw(CVruContext* context)
{
  if (!m_bShown || !context) return;
  const int w = m_rc.right - m_rc.left, h = m_rc.bottom - m_rc.top;
  context->ClearRect(m_rc.left, m_rc.top, w, h);
  if (m_param.backColor != 0) {
    context->SetFillColor(m_param.backColor);
    context->FillRect(m_rc.left, m_rc.top, w, h);
  }
  if (m_param.background)
    context->DrawBitmap(m_rc.left, m_rc.top, w, h, m_param.background, m_param.backgroundX,
                        m_param.backgroundY);
  CVruBmp* font = m_param.charBitmap;
  const int gw = m_param.glyphWidth, gh = m_param.glyphHeight;
  if (!m_bTyping) {
    VruDrawTextGrid(context, m_rc.left, m_rc.top, h, m_pText, m_param.lines, m_param.columns, font,
                    gw, gh, true);
    return;
  }
  if (!font || !m_pEdit) return;
  const int lh = gh < h ? gh : h;
  CVruBmp* selected = m_param.selectedCharBitmap ? m_param.selectedCharBitmap : font;
  const int len = Length();
  for (int column = 0; column < m_param.columns; ++column) {
    int code = 0;
    CVruBmp* bmp = font;
    if (column < len) {
      code = static_cast<signed char>(m_pEdit[column]);
      if (m_iSelStart < m_iSelEnd && column >= m_iSelStart && column < m_iSelEnd) bmp = selected;
    }
    context->DrawBitmap(m_rc.left + column * gw, m_rc.top, gw, lh, bmp, 0, code * gh);
  }
  if (IsCaretVisible())
    context->DrawBitmap(m_rc.left + m_iCaret * gw, m_rc.top + m_iCaretRow * lh, gw, lh, font, 0, gh);
}

void CVruCtrlCharEditText::OnIdle(int elapsedMs)
{
  FreeDeadEditWindow();
  if (m_bTyping) {
    const int period = 2 * kBlinkHalfPeriodMs;
    const int before = m_iBlink;
    int after = before + (elapsedMs > 0 ? elapsedMs : 0);
    const bool wrapped = after >= period;
    after %= period;
    if (wrapped || (before < kBlinkHalfPeriodMs) != (after < kBlinkHalfPeriodMs)) m_bDirty = true;
    m_iBlink = after;
  } else if (m_bHeld) {
    TickHold(elapsedMs);
  }
  CVruCtrl::OnIdle(elapsedMs);
}

void CVruCtrlCharEditText::Changed()
{
  m_iBlink = 0;
  m_bDirty = true;
}

void CVruCtrlCharEditText::DeleteSelection()
{
  if (!m_pEdit || m_iSelStart >= m_iSelEnd) return;
  const int len = Length();
  const int start = m_iSelStart, end = m_iSelEnd < len ? m_iSelEnd : len;
  if (start < end) std::memmove(m_pEdit + start, m_pEdit + end, static_cast<size_t>(len - end + 1));
  m_iCaret = start;
  m_iSelStart = m_iSelEnd = start;
}

void CVruCtrlCharEditText::ForwardDelete()
{
  if (!m_pEdit) return;
  if (m_iSelStart < m_iSelEnd) {
    DeleteSelection();
  } else {
    const int len = Length();
    if (m_iCaret < len)
      std::memmove(m_pEdit + m_iCaret, m_pEdit + m_iCaret + 1, static_cast<size_t>(len - m_iCaret));
  }
  m_iSelStart = m_iSelEnd = m_iCaret;
  Changed();
}

bool CVruCtrlCharEditText::OnVruKeyChar(CVruKey*, uintptr_t code, intptr_t lParam)
{
  if (!m_pEdit) return false;
  const bool shift = (static_cast<unsigned>(lParam) & kModShift) != 0;
  const bool selection = m_iSelStart < m_iSelEnd;
  const int len = Length();
  switch (code) {
    case kCodeBack:
      if (selection) {
        DeleteSelection();
      } else if (m_iCaret > 0) {
        std::memmove(m_pEdit + m_iCaret - 1, m_pEdit + m_iCaret, static_cast<size_t>(len - m_iCaret + 1));
        --m_iCaret;
      }
      break;
    case kCodeEnter:
      if (m_bTyping) CVruKey::ReleaseFocus();
      if (m_pListener) m_pListener->OnVruCtrlPtrValueChanged(this, m_pEdit);
      break;
    case kCodeEscape:
      if (m_bTyping) CVruKey::ReleaseFocus();
      if (m_pListener) m_pListener->OnVruCtrlTextEntered(this, 0, m_iValue, GetDisplayText());
      break;
    case kCodeLeft:
      if (!selection) {
        const int old = m_iCaret;
        if (m_iCaret > 0) --m_iCaret;
        if (shift) {
          m_iSelStart = m_iCaret;
          m_iSelEnd = old;
        }
      } else if (shift) {
        m_iCaret = m_iSelStart > 0 ? m_iSelStart - 1 : 0;
        m_iSelStart = m_iCaret;
      } else {
        m_iCaret = m_iSelStart;
        m_iSelStart = m_iSelEnd = m_iCaret;
      }
      break;
    case kCodeRight:
      if (!selection) {
        const int old = m_iCaret;
        if (m_iCaret < len) ++m_iCaret;
        if (shift) {
          m_iSelStart = old;
          m_iSelEnd = m_iCaret;
        }
      } else if (shift) {
        m_iCaret = m_iSelEnd < len ? m_iSelEnd + 1 : len;
        m_iSelEnd = m_iCaret;
      } else {
        m_iCaret = m_iSelEnd;
        m_iSelStart = m_iSelEnd = m_iCaret;
      }
      break;
    case kCodeUp:
      if (shift) {
        m_iSelEnd = selection ? m_iSelEnd : m_iCaret;
        m_iSelStart = 0;
        m_iCaret = 0;
      } else {
        m_iCaret = 0;
        m_iSelStart = m_iSelEnd = 0;
      }
      break;
    case kCodeDown:
      if (shift) {
        m_iSelStart = selection ? m_iSelStart : m_iCaret;
        m_iSelEnd = len;
        m_iCaret = len;
      } else {
        m_iCaret = len;
        m_iSelStart = m_iSelEnd = len;
      }
      break;
    default: {
      // A NUL (X delivers one for Ctrl+Space) would end the text at the caret
      // and leave the caret beyond its end; a code beyond a byte is no
      // character of the fonts. Neither is typed.
      if (code == 0 || code > 255) return true;
      DeleteSelection();
      const int now = Length();
      if (now < m_iMaxLength - 1) {
        std::memmove(m_pEdit + m_iCaret + 1, m_pEdit + m_iCaret, static_cast<size_t>(now - m_iCaret + 1));
        m_pEdit[m_iCaret] = static_cast<char>(code);
        ++m_iCaret;
      }
      break;
    }
  }
  if (m_iSelStart >= m_iSelEnd) m_iSelStart = m_iSelEnd = m_iCaret;  // no selection
  Changed();
  return true;
}

bool CVruCtrlCharEditText::OnVruKeyGetFocus(CVruKey*)
{
  VruTrace("CVruCtrlCharEditText::OnVruKeyGetFocus(%08x)",
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
  if (m_pListener) m_pListener->OnVruCtrlEditBegin(this);
  if (!m_pEditWindow) Win32CreateEditText();
  m_bDirty = true;
  return true;
}

bool CVruCtrlCharEditText::OnVruKeyLostFocus(CVruKey*)
{
  VruTrace("CVruCtrlCharEditText::OnVruKeyLostFocus(%08x)",
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(this)));
  if (m_pListener) m_pListener->OnVruCtrlEditEnd(this);
  // This may run inside the input window's own event: it is freed later.
  if (m_pEditWindow) {
    m_pEditWindow->SetSink(nullptr);
    FreeDeadEditWindow();
    m_pDeadEditWindow = m_pEditWindow;
    m_pEditWindow = nullptr;
  }
  CVruMouse::SetCursor(kCursorArrow);
  m_bDirty = true;
  m_bTyping = false;
  return true;
}

void CVruCtrlCharEditText::CloseEditWindow()
{
  if (!m_pEditWindow) return;
  m_pEditWindow->SetSink(nullptr);
  delete m_pEditWindow;
  m_pEditWindow = nullptr;
}

void CVruCtrlCharEditText::FreeDeadEditWindow()
{
  delete m_pDeadEditWindow;
  m_pDeadEditWindow = nullptr;
}

bool CVruCtrlCharEditText::Win32CreateEditText()
{
  try {
    if (m_pEditWindow) throw EditError{"System edit text is already created."};
    if (!m_pLayer) throw EditError{"No parent layer."};
    CVruWindow* window = m_pLayer->GetWindow();
    if (!window) throw EditError{"Parent window is invalid."};
    PlatNativeWindow* native = window->GetNativeWindow();
    if (!native) throw EditError{"System window (HWND) is invalid."};
    FreeDeadEditWindow();
    m_pEditWindow = PlatCreateInputWindow(native, &m_sink);
    if (!m_pEditWindow) throw EditError{"Failed to create EditText control."};
    PlatSetFocus(m_pEditWindow);
    CVruKey::SetFocus(this, m_pEditWindow);
    return true;
  } catch (const EditError& e) {
    VruTrace("CVruCtrlCharEditText::Win32CreateEditText() - %s", e.text);
    return false;
  }
}

bool CVruCtrlCharEditText::BeginEdit(const char* text)
{
  if (m_bTyping || !m_pEdit) return false;
  const char* source = text;
  size_t limit = static_cast<size_t>(m_iMaxLength - 1);
  if (!source) {
    source = GetDisplayText();
    if (limit > static_cast<size_t>(m_param.columns)) limit = static_cast<size_t>(m_param.columns);
  }
  size_t n = 0;
  for (; n < limit && source[n] != '\0'; ++n) m_pEdit[n] = source[n];
  m_pEdit[n] = '\0';
  m_iCaret = static_cast<int>(n);
  m_iSelStart = m_iSelEnd = m_iCaret;
  m_iBlink = 0;
  if (!Win32CreateEditText()) {
    VruTrace("CVruCtrlCharEditText::BeginEdit() - %s", "Failed to call Win32CreateEditText().");
    return false;
  }
  if (m_bTyping) {
    m_iSelStart = 0;
    m_iSelEnd = Length();
    m_iCaret = m_iSelEnd;
    CVruMouse::SetCursor(kCursorIBeam);
  }
  m_bDirty = true;
  return true;
}

void CVruCtrlCharEditText::EndEdit()
{
  if (m_bTyping) CVruKey::ReleaseFocus();
}

int CVruCtrlCharEditText::ColumnAt(int x) const
{
  const int gw = m_param.glyphWidth > 0 ? m_param.glyphWidth : 1;
  int column = (x + gw / 2) / gw;
  if (x + gw / 2 < 0) column = 0;
  const int len = Length();
  if (column < 0) column = 0;
  if (column > len) column = len;
  return column;
}

bool CVruCtrlCharEditText::OnVruMouseLButtonDown(CVruMouse*, int x, int y, unsigned flags)
{
  if (m_bTyping) {
    TakeCapture();
    m_iCaret = m_iAnchor = ColumnAt(x);
    m_iSelStart = m_iSelEnd = m_iCaret;
    Changed();
    return true;
  }
  if (m_pListener && m_pListener->OnVruCtrlMouseLButtonDown(this, x, y, flags)) return true;
  m_bHeld = true;
  m_iHoldTime = 0;
  DropKeyFocus();
  if (m_pListener && (flags & kVruMouseCtrl)) {
    int value = 0;
    if (m_pListener->OnVruCtrlQueryDefaultValue(this, &value)) SetValue(value, true);
  }
  m_iLastX = x;
  m_iLastY = y;
  m_iAccumulator = m_iValue;
  m_iLastValue = m_iValue;
  if (m_pListener) m_pListener->OnVruCtrlPressed(this);
  TakeCapture();
  ApplyCursor();
  return true;
}

bool CVruCtrlCharEditText::OnVruMouseLButtonDblClk(CVruMouse*, int x, int y, unsigned flags)
{
  if (m_bTyping) {
    m_iSelStart = 0;
    m_iSelEnd = Length();
    m_iCaret = m_iSelEnd;
    Changed();
    return true;
  }
  return m_pListener && m_pListener->OnVruCtrlMouseLButtonDblClk(this, x, y, flags);
}

bool CVruCtrlCharEditText::OnVruMouseLButtonUp(CVruMouse*, int x, int y, unsigned flags)
{
  if (m_bTyping) {
    CVruMouse::SetCursor(kCursorIBeam);
    ReleaseCaptureIfHeld();
    return true;
  }
  m_bHeld = false;
  if (m_pListener) m_pListener->OnVruCtrlMouseLButtonUp(this, x, y, flags);
  ReleaseCaptureIfHeld();
  return true;
}

bool CVruCtrlCharEditText::OnVruMouseRButtonDown(CVruMouse*, int x, int y, unsigned flags)
{
  if (m_bTyping) return true;
  return m_pListener && m_pListener->OnVruCtrlMouseRButtonDown(this, x, y, flags);
}

bool CVruCtrlCharEditText::OnVruMouseMove(CVruMouse*, int x, int y, unsigned flags)
{
  if (CaptureHeldElsewhere()) return true;
  if (m_bTyping) {
    if (!HasCapture()) return true;
    CVruMouse::SetCursor(kCursorIBeam);
    m_iCaret = ColumnAt(x);
    m_iSelStart = m_iAnchor < m_iCaret ? m_iAnchor : m_iCaret;
    m_iSelEnd = m_iAnchor < m_iCaret ? m_iCaret : m_iAnchor;
    Changed();
    return true;
  }
  m_iHoldTime = INT32_MAX;  // a moved press is no hold
  if (m_pListener && m_pListener->OnVruCtrlMouseMove(this, x, y, flags)) return true;
  if (!HasCapture()) return true;
  const int32_t value = VruDragStep(&m_iAccumulator, m_iLastY, y, m_param.step,
                                    (flags & kVruMouseShift) != 0, m_iMin, m_iMax);
  if (value != m_iLastValue) {
    m_iLastValue = value;
    if (m_pListener) m_pListener->OnVruCtrlIntValueChanged(this, value);
  }
  m_iLastX = x;
  m_iLastY = y;
  return true;
}

bool CVruCtrlCharEditText::OnVruMouseCaptureLost(CVruMouse*)
{
  const bool wasHeld = m_bHeld;
  m_bHeld = false;
  if (m_bTyping && !wasHeld) return true;  // the end of a selection drag
  if (m_pListener) {
    m_pListener->OnVruCtrlReleased(this);
    m_pListener->OnVruCtrlCaptureLost(this);
  }
  return true;
}
