#include "glideformer/editor/GFLayerAbout.h"

#include <cstdio>
#include <cstring>

#include "framework/VruSystem.h"
#include "framework/gui/VruBmp.h"
#include "glideformer/editor/GFEditorBase.h"
#include "glideformer/shell/GFCore.h"

CGFLayerAbout::CGFLayerAbout() = default;
CGFLayerAbout::~CGFLayerAbout() = default;

bool CGFLayerAbout::OnVruMouseLButtonDown(CVruMouse*, int, int, unsigned)
{
  if (editor_) editor_->showAbout_ = false;
  return true;
}

bool CGFLayerAbout::OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags)
{
  return OnVruMouseLButtonDown(mouse, x, y, flags);
}

// Nothing below the page reacts while it is shown.
bool CGFLayerAbout::OnVruMouseRButtonDown(CVruMouse*, int, int, unsigned) { return true; }
bool CGFLayerAbout::OnVruMouseRButtonDblClk(CVruMouse*, int, int, unsigned) { return true; }
bool CGFLayerAbout::OnVruMouseMove(CVruMouse*, int, int, unsigned) { return true; }

void CGFLayerAbout::VersionLine(int version, char* buffer, int size)
{
  const uint32_t v = static_cast<uint32_t>(version);
  std::snprintf(buffer, static_cast<size_t>(size), "Ver. %d.%d.%d", static_cast<int>(v >> 24),
                static_cast<int>((v >> 16) & 0xFF), static_cast<int>((v >> 8) & 0xFF));
}

const char* CGFLayerAbout::ProcessorLine(uint32_t features)
{
  if (features & kVruCpuDaz) return "Optimized for SSE2 Instruction Set";
  if (features & kVruCpuSse) return "Optimized for SSE Instruction Set";
  return "";
}

void CGFLayerAbout::DoRefresh()
{
  CVruOffscreenContext* ctx = GetOffscreenContext();
  if (!ctx) return;
  const int w = GetLayerWidth(), h = GetLayerHeight();
  ctx->ClearRect(0, 0, w, h);
  ctx->SetFillColor(0x80000000u);
  ctx->FillRect(0, 0, w, h);
  if (CVruBmp* picture = Bitmap(kGFBmpAbout)) {
    const int pw = picture->GetWidth(), ph = picture->GetHeight();
    ctx->DrawBitmap((w - pw) / 2, (h - ph) / 2, pw, ph, picture, 0, 0);
  }
  CVruBmp* font = Bitmap(kGFBmpFontWhite);
  if (!font) return;
  char version[32];
  VersionLine(core_ ? core_->GetVendorVersion() : 0, version, sizeof version);
  const char* processor = ProcessorLine(VruGetCpuFeatures());
  const int pl = static_cast<int>(std::strlen(processor)), vl = static_cast<int>(std::strlen(version));
  ctx->DrawCharString(634 - 6 * pl, 304, processor, pl, font, 0, 0);
  ctx->DrawCharString(634 - 6 * vl, 314, version, vl, font, 0, 0);
}
