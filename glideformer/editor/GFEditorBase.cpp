#include "glideformer/editor/GFEditorBase.h"

#include <mutex>

#include "framework/VruSemaphore.h"
#include "framework/gui/VruContext.h"
#include "framework/gui/VruWindow.h"
#include "framework/gui/VruWindowLayer.h"

namespace {
// Editors of several plug-in instances may be built on different threads.
std::mutex gSharedMutex;
int gEditorCount = 0;
CVruSemaphore* gEditorLock = nullptr;

// The panel behind every page.
class BackgroundPage : public CVruWindowLayer {
 protected:
  bool OnCreate() override
  {
    CVruOffscreenContext* ctx = GetOffscreenContext();
    if (!ctx) return false;
    ctx->SetFillColor(0xFF20242Au);
    ctx->FillRect(0, 0, GetWidth(), GetHeight());
    ctx->SetFillColor(0xFF101214u);
    ctx->FillRect(24, 24, GetWidth() - 48, 150);  // the display
    return CVruWindowLayer::OnCreate();
  }
};
}  // namespace

CGFEditorBase::CGFEditorBase()
{
  std::lock_guard<std::mutex> lock(gSharedMutex);
  if (gEditorCount++ == 0) gEditorLock = new CVruSemaphore(0, 1);
}

CGFEditorBase::~CGFEditorBase()
{
  std::lock_guard<std::mutex> lock(gSharedMutex);
  if (--gEditorCount == 0) {
    delete gEditorLock;
    gEditorLock = nullptr;
  }
}

CVruSemaphore* CGFEditorBase::EditorLock()
{
  std::lock_guard<std::mutex> lock(gSharedMutex);
  return gEditorLock;
}

bool CGFEditorBase::Initialize()
{
  CVruWindow* window = GetWindow();
  if (!window) return false;
  auto page = std::make_unique<BackgroundPage>();
  if (!page->Create(0, 0, kWidth, kHeight, window)) return false;
  page->Show(false);
  pages_.push_back(std::move(page));
  return true;
}

void CGFEditorBase::Uninitialize()
{
  while (!pages_.empty()) {
    pages_.back()->Destroy();
    pages_.pop_back();
  }
}

void CGFEditorBase::OnIdle()
{
  CVruSemaphore* lock = EditorLock();
  if (!lock) return;
  CVruSemaphoreLock held(*lock);
  ++idleCount_;
  if (CVruWindow* window = GetWindow()) window->FlushDirtyRect();
}
