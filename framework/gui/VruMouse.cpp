#include "framework/gui/VruMouse.h"

#include <mutex>

#include "framework/VruSystem.h"
#include "framework/gui/VruShared.h"
#include "framework/gui/VruWindow.h"
#include "platform/gui/native_window.h"

// ---------------------------------------------------------------------------
// Mouse group defaults.

bool CVruMouseGroup::OnVruMouseLButtonDown(CVruMouse*, int, int, unsigned) { return false; }
bool CVruMouseGroup::OnVruMouseLButtonDblClk(CVruMouse*, int, int, unsigned) { return false; }
bool CVruMouseGroup::OnVruMouseLButtonUp(CVruMouse*, int, int, unsigned) { return false; }
bool CVruMouseGroup::OnVruMouseRButtonDown(CVruMouse*, int, int, unsigned) { return false; }
bool CVruMouseGroup::OnVruMouseRButtonDblClk(CVruMouse*, int, int, unsigned) { return false; }
bool CVruMouseGroup::OnVruMouseRButtonUp(CVruMouse*, int, int, unsigned) { return false; }
bool CVruMouseGroup::OnVruMouseMButtonDown(CVruMouse*, int, int, unsigned) { return false; }
bool CVruMouseGroup::OnVruMouseMButtonDblClk(CVruMouse*, int, int, unsigned) { return false; }
bool CVruMouseGroup::OnVruMouseMButtonUp(CVruMouse*, int, int, unsigned) { return false; }
bool CVruMouseGroup::OnVruMouseMove(CVruMouse*, int, int, unsigned) { return false; }

#define VRU_PARENT_HANDLER(Name)                                                      \
  bool CVruMouseGroup::OnVruParentMouse##Name(CVruMouse* m, int x, int y, unsigned f) \
  {                                                                                   \
    if (!ParentToLocal(&x, &y)) return false;                                         \
    return OnVruMouse##Name(m, x, y, f);                                              \
  }
VRU_PARENT_HANDLER(LButtonDown)
VRU_PARENT_HANDLER(LButtonDblClk)
VRU_PARENT_HANDLER(LButtonUp)
VRU_PARENT_HANDLER(RButtonDown)
VRU_PARENT_HANDLER(RButtonDblClk)
VRU_PARENT_HANDLER(RButtonUp)
VRU_PARENT_HANDLER(MButtonDown)
VRU_PARENT_HANDLER(MButtonDblClk)
VRU_PARENT_HANDLER(MButtonUp)
VRU_PARENT_HANDLER(Move)
#undef VRU_PARENT_HANDLER

bool CVruMouseGroup::OnVruMouseReserved(CVruMouse*, int, int, unsigned) { return false; }
bool CVruMouseGroup::OnVruMouseCaptureLost(CVruMouse*) { return false; }
bool CVruMouseGroup::ParentToLocal(int*, int*) { return true; }

bool VruDispatchMouse(CVruMouseGroup* t, int event, bool parent, CVruMouse* m, int x, int y,
                      unsigned f)
{
  if (!t) return false;
  if (parent) {
    switch (event) {
      case kVruMouseLButtonDown: return t->OnVruParentMouseLButtonDown(m, x, y, f);
      case kVruMouseLButtonDblClk: return t->OnVruParentMouseLButtonDblClk(m, x, y, f);
      case kVruMouseLButtonUp: return t->OnVruParentMouseLButtonUp(m, x, y, f);
      case kVruMouseRButtonDown: return t->OnVruParentMouseRButtonDown(m, x, y, f);
      case kVruMouseRButtonDblClk: return t->OnVruParentMouseRButtonDblClk(m, x, y, f);
      case kVruMouseRButtonUp: return t->OnVruParentMouseRButtonUp(m, x, y, f);
      case kVruMouseMButtonDown: return t->OnVruParentMouseMButtonDown(m, x, y, f);
      case kVruMouseMButtonDblClk: return t->OnVruParentMouseMButtonDblClk(m, x, y, f);
      case kVruMouseMButtonUp: return t->OnVruParentMouseMButtonUp(m, x, y, f);
      case kVruMouseMove: return t->OnVruParentMouseMove(m, x, y, f);
      default: return false;
    }
  }
  switch (event) {
    case kVruMouseLButtonDown: return t->OnVruMouseLButtonDown(m, x, y, f);
    case kVruMouseLButtonDblClk: return t->OnVruMouseLButtonDblClk(m, x, y, f);
    case kVruMouseLButtonUp: return t->OnVruMouseLButtonUp(m, x, y, f);
    case kVruMouseRButtonDown: return t->OnVruMouseRButtonDown(m, x, y, f);
    case kVruMouseRButtonDblClk: return t->OnVruMouseRButtonDblClk(m, x, y, f);
    case kVruMouseRButtonUp: return t->OnVruMouseRButtonUp(m, x, y, f);
    case kVruMouseMButtonDown: return t->OnVruMouseMButtonDown(m, x, y, f);
    case kVruMouseMButtonDblClk: return t->OnVruMouseMButtonDblClk(m, x, y, f);
    case kVruMouseMButtonUp: return t->OnVruMouseMButtonUp(m, x, y, f);
    case kVruMouseMove: return t->OnVruMouseMove(m, x, y, f);
    default: return false;
  }
}

// ---------------------------------------------------------------------------
// The manager. The instance, its count and its fields are guarded by one
// process-wide lock; handlers are always called outside it.

namespace {
using Shared = CVruShared<CVruMouse>;
// Depth of capture-lost calls running on this thread because of a hand-over.
thread_local int tHandOver = 0;

const PlatCursor kCursorTable[18] = {
    PlatCursor::kArrow, PlatCursor::kArrow, PlatCursor::kArrow,  PlatCursor::kArrow,
    PlatCursor::kIBeam, PlatCursor::kCross, PlatCursor::kArrow,  PlatCursor::kWait,
    PlatCursor::kArrow, PlatCursor::kArrow, PlatCursor::kHand,   PlatCursor::kWait,
    PlatCursor::kWait,  PlatCursor::kWait,  PlatCursor::kWait,   PlatCursor::kSizeWE,
    PlatCursor::kSizeWE, PlatCursor::kSizeWE,
};
}  // namespace

CVruMouse::CVruMouse() = default;
CVruMouse::~CVruMouse() = default;

bool CVruMouse::Initialize() { return Shared::Acquire(); }
bool CVruMouse::Uninitialize() { return Shared::Release(); }

CVruMouse* CVruMouse::GetInstance() { return Shared::Instance(); }
int CVruMouse::GetRefCount() { return Shared::Count(); }

CVruMouseGroup* CVruMouse::GetCaptureTarget() const
{
  std::lock_guard<std::recursive_mutex> lock(Shared::Lock());
  return m_pTarget;
}

void CVruMouse::SetCapture(CVruMouseGroup* target, CVruWindow* window)
{
  // The system capture first: a window losing it reports that synchronously
  // (its target is told there), as the system does.
  if (window)
    if (PlatNativeWindow* native = window->GetNativeWindow())
      if (PlatGetCapture() != native) PlatSetCapture(native);
  CVruMouse* self;
  CVruMouseGroup* old;
  {
    std::lock_guard<std::recursive_mutex> lock(Shared::Lock());
    self = Shared::Instance();
    if (!self) return;
    old = self->m_pTarget;
    self->m_pTarget = target;
  }
  if (old) {
    ++tHandOver;
    old->OnVruMouseCaptureLost(self);
    --tHandOver;
  }
}

bool CVruMouse::ReleaseCapture()
{
  // A former target being told of a hand-over must not release the new one.
  if (tHandOver > 0) return false;
  PlatReleaseCapture();
  CVruMouse* self;
  CVruMouseGroup* old;
  {
    std::lock_guard<std::recursive_mutex> lock(Shared::Lock());
    self = Shared::Instance();
    if (!self) return false;
    old = self->m_pTarget;
    self->m_pTarget = nullptr;
  }
  if (!old) return false;
  ++tHandOver;
  bool result = old->OnVruMouseCaptureLost(self);
  --tHandOver;
  return result;
}

void CVruMouse::OnCaptureChanged()
{
  CVruMouseGroup* old;
  {
    std::lock_guard<std::recursive_mutex> lock(Shared::Lock());
    old = m_pTarget;
    m_pTarget = nullptr;
  }
  if (old) {
    ++tHandOver;
    old->OnVruMouseCaptureLost(this);
    --tHandOver;
  }
}

void CVruMouse::SetCursor(int index)
{
  if (index < 0 || index >= 18) return;
  PlatNativeWindow* native = nullptr;
  {
    std::lock_guard<std::recursive_mutex> lock(Shared::Lock());
    const CVruMouse* self = Shared::Instance();
    if (self && self->m_pCursorWindow) native = self->m_pCursorWindow->GetNativeWindow();
    if (native) native->SetCursor(kCursorTable[index]);
  }
}

void CVruMouse::SetCursorWindow(CVruWindow* window)
{
  std::lock_guard<std::recursive_mutex> lock(Shared::Lock());
  m_pCursorWindow = window;
}

void CVruMouse::ForgetWindow(CVruWindow* window)
{
  std::lock_guard<std::recursive_mutex> lock(Shared::Lock());
  CVruMouse* self = Shared::Instance();
  if (self && self->m_pCursorWindow == window) self->m_pCursorWindow = nullptr;
}

void CVruMouse::ForgetTarget(CVruMouseGroup* target)
{
  std::lock_guard<std::recursive_mutex> lock(Shared::Lock());
  CVruMouse* self = Shared::Instance();
  if (self && self->m_pTarget == target) self->m_pTarget = nullptr;
}

bool VruGetCursorPos(int* x, int* y) { return PlatGetCursorPos(x, y); }
