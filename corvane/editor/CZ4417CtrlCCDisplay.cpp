#include "corvane/editor/CZ4417CtrlCCDisplay.h"

#include <cstdio>
#include <cstdlib>

#include "framework/VruSystem.h"

void CzControllerText(int controller, char* text, int size)
{
  if (controller >= 0 && controller <= 95)
    std::snprintf(text, static_cast<size_t>(size), "%02d", controller);
  else
    std::snprintf(text, static_cast<size_t>(size), "%s", "--");
}

CZ4417CtrlCCDisplay::CZ4417CtrlCCDisplay() = default;

CZ4417CtrlCCDisplay::~CZ4417CtrlCCDisplay()
{
  if (m_bCreated) Destroy();
  std::free(text_);
  text_ = nullptr;
}

bool CZ4417CtrlCCDisplay::Create(const CZ4417CtrlCCDisplayParam* param, int32_t id1, int32_t id2)
{
  try {
    if (!param) throw "pParam is invalid.";
    if (!param->charBitmap) throw "m_pBmpChar is invalid.";
    if (param->columns <= 0) throw "m_iNumColumns is smaller than 0.";
    std::free(text_);
    text_ = static_cast<char*>(std::calloc(static_cast<size_t>(param->columns) + 1, 1));
    if (!text_) throw "Failed to allocate memory for text buffer.";
    param_ = *param;
    if (param_.glyphWidth == 0) param_.glyphWidth = param_.charBitmap->GetWidth();
    if (param_.glyphHeight == 0) param_.glyphHeight = param_.charBitmap->GetHeight() / 128;
    if (param_.width == 0) param_.width = param_.columns * param_.glyphWidth;
    if (param_.height == 0) param_.height = param_.glyphHeight;
    VruSetRect(&m_rc, param_.x, param_.y, param_.x + param_.width, param_.y + param_.height);
    fillColour_ = param_.idleColour;
    m_id1 = id1;
    m_id2 = id2;
    m_iValue = 0;
    m_iMin = 0;
    m_iMax = 1;
    blinkTime_ = 0;
    m_bDirty = true;
    m_bCreated = true;
    return true;
  } catch (const char* e) {
    VruTrace("CZ4417CtrlCCDisplay::Create() - %s", e);
    return false;
  }
}

void CZ4417CtrlCCDisplay::Destroy()
{
  std::free(text_);
  text_ = nullptr;
  param_ = CZ4417CtrlCCDisplayParam{};
  CVruCtrl::Destroy();
}

void CZ4417CtrlCCDisplay::Erase(CVruContext* context)
{
  if (!context) return;
  const int w = m_rc.right - m_rc.left, h = m_rc.bottom - m_rc.top;
  context->ClearRect(m_rc.left, m_rc.top, w, h);
  if (param_.background)
    context->DrawBitmap(m_rc.left, m_rc.top, w, h, param_.background, param_.backgroundX, param_.backgroundY);
}

void CZ4417CtrlCCDisplay::Draw(CVruContext* context)
{
  if (!m_bShown || !context) return;
  const int w = m_rc.right - m_rc.left, h = m_rc.bottom - m_rc.top;
  Erase(context);
  context->SetFillColor(fillColour_);
  context->FillRect(m_rc.left + 1, m_rc.top + 1, w - 2, h - 2);
  context->SetPenColor(param_.frameColour);
  context->SetPenWidth(1.0f);
  context->DrawRect(m_rc.left, m_rc.top, w, h);
  if (!text_ || !param_.charBitmap) return;
  const int gw = param_.glyphWidth, gh = param_.glyphHeight;
  for (int i = 0; i < param_.columns && text_[i] != '\0'; ++i) {
    const int code = static_cast<unsigned char>(text_[i]) % 128;
    context->DrawBitmap(m_rc.left + param_.textX + i * gw, m_rc.top + param_.textY, gw, gh, param_.charBitmap, 0,
                        code * gh);
  }
}

void CZ4417CtrlCCDisplay::SetValue(int value, bool redraw)
{
  const int learning = value != 0 ? 1 : 0;
  if (learning == m_iValue) return;
  m_iValue = learning;
  fillColour_ = learning ? param_.learnColour : param_.idleColour;
  blinkTime_ = 0;
  if (redraw) m_bDirty = true;
}

void CZ4417CtrlCCDisplay::OnIdle(int elapsedMs)
{
  if (m_iValue == 0) {
    CVruCtrl::OnIdle(elapsedMs);
    return;
  }
  const int before = blinkTime_;
  const int after = (before + (elapsedMs > 0 ? elapsedMs : 0)) % kBlinkPeriodMs;
  blinkTime_ = after;
  const bool firstHalfBefore = before < kBlinkPeriodMs / 2;
  const bool firstHalfAfter = after < kBlinkPeriodMs / 2;
  if (firstHalfBefore != firstHalfAfter) {
    fillColour_ = firstHalfAfter ? param_.learnColour : param_.idleColour;
    m_bDirty = true;
  }
  CVruCtrl::OnIdle(elapsedMs);
}

void CZ4417CtrlCCDisplay::SetText(const char* text, bool redraw)
{
  if (!text_) return;
  int i = 0;
  for (; text && i < param_.columns && text[i] != '\0'; ++i) text_[i] = text[i];
  for (; i <= param_.columns; ++i) text_[i] = '\0';
  if (redraw) m_bDirty = true;
}
