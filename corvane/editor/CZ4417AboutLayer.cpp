#include "corvane/editor/CZ4417AboutLayer.h"

#include <cstdio>
#include <cstring>

#include "corvane/editor/CZ4417VstEditor.h"
#include "corvane/plugin/CZ4417Vst.h"
#include "framework/VruSystem.h"
#include "framework/gui/VruBmp.h"
#include "framework/gui/VruCharString.h"
#include "framework/gui/VruMouse.h"

namespace {
constexpr int kPicture = 21;
constexpr int kFont = 9;
constexpr int kTextRight = 634;
constexpr int kVersionY = 314;
constexpr int kProcessorY = 304;
}  // namespace

void CZ4417AboutLayer::VersionText(int vendorVersion, char* text, int size)
{
  const auto v = static_cast<uint32_t>(vendorVersion);
  std::snprintf(text, static_cast<size_t>(size), "Ver. %d.%d.%d", static_cast<int>((v >> 24) & 0xFF),
                static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF));
}

const char* CZ4417AboutLayer::ProcessorLine(unsigned features)
{
  if (features & kVruCpuDaz) return "Optimized for SSE2 Instruction Set";
  if (features & kVruCpuSse) return "Optimized for SSE Instruction Set";
  return nullptr;
}

void CZ4417AboutLayer::DoRefresh()
{
  CVruOffscreenContext* ctx = GetOffscreenContext();
  if (!ctx) return;
  const int w = GetWidth(), h = GetHeight();
  ctx->ClearRect(0, 0, w, h);
  ctx->SetFillColor(0x80000000u);
  ctx->FillRect(0, 0, w, h);
  if (CVruBmp* picture = Bitmap(kPicture)) {
    const int pw = picture->GetWidth(), ph = picture->GetHeight();
    ctx->DrawBitmap((w - pw) / 2, (h - ph) / 2, pw, ph, picture, 0, 0);
  }
  VruFont font;
  font.bitmap = Bitmap(kFont);
  char version[32] = {};
  VersionText(plugin_ ? plugin_->getVendorVersion() : 0, version, sizeof version);
  const int gw = font.glyphWidth;
  VruDrawCharString(ctx, font, kTextRight - gw * static_cast<int>(std::strlen(version)), kVersionY, version, 0);
  if (const char* line = ProcessorLine(VruGetCpuFeatures()))
    VruDrawCharString(ctx, font, kTextRight - gw * static_cast<int>(std::strlen(line)), kProcessorY, line, 0);
  UpdateAll(false);
}

bool CZ4417AboutLayer::OnVruMouseLButtonDown(CVruMouse*, int, int, unsigned)
{
  if (editor_) editor_->SetAboutWanted(false);
  return true;
}

bool CZ4417AboutLayer::OnVruMouseLButtonDblClk(CVruMouse*, int, int, unsigned)
{
  if (editor_) editor_->SetAboutWanted(false);
  return true;
}

bool CZ4417AboutLayer::OnVruMouseLButtonUp(CVruMouse*, int, int, unsigned)
{
  if (CVruMouse* mouse = CVruMouse::GetInstance())
    if (mouse->GetCaptureTarget() == static_cast<CVruMouseGroup*>(this)) CVruMouse::ReleaseCapture();
  return true;
}

bool CZ4417AboutLayer::OnVruMouseRButtonDown(CVruMouse*, int, int, unsigned) { return true; }
bool CZ4417AboutLayer::OnVruMouseRButtonDblClk(CVruMouse*, int, int, unsigned) { return true; }
bool CZ4417AboutLayer::OnVruMouseMove(CVruMouse*, int, int, unsigned) { return true; }
