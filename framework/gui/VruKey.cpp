#include "framework/gui/VruKey.h"

#include <mutex>

#include "framework/VruSystem.h"
#include "framework/gui/VruShared.h"
#include "platform/gui/native_window.h"

bool CVruKeyListener::OnVruKeyDown(CVruKey*, uintptr_t, intptr_t) { return false; }
bool CVruKeyListener::OnVruKeyUp(CVruKey*, uintptr_t, intptr_t) { return false; }
bool CVruKeyListener::OnVruKeyChar(CVruKey*, uintptr_t, intptr_t) { return false; }
bool CVruKeyListener::OnVruKeyGetFocus(CVruKey*) { return false; }
bool CVruKeyListener::OnVruKeyLostFocus(CVruKey*) { return false; }

namespace {
using Shared = CVruShared<CVruKey>;
}  // namespace

CVruKey::CVruKey() { VruTrace("CVruKey::CVruKey()"); }
CVruKey::~CVruKey() { VruTrace("CVruKey::~CVruKey()"); }

bool CVruKey::Initialize()
{
  VruTrace("CVruKey::Initialize()");
  return Shared::Acquire();
}

bool CVruKey::Uninitialize()
{
  VruTrace("CVruKey::Uninitialize()");
  return Shared::Release();
}

CVruKey* CVruKey::GetInstance() { return Shared::Instance(); }
int CVruKey::GetRefCount() { return Shared::Count(); }

CVruKeyListener* CVruKey::GetFocusedListener() const
{
  std::lock_guard<std::recursive_mutex> lock(Shared::Lock());
  return m_pListener;
}

VruKeyWindow CVruKey::GetFocusedWindow() const
{
  std::lock_guard<std::recursive_mutex> lock(Shared::Lock());
  return m_hWindow;
}

void CVruKey::SetFocus(CVruKeyListener* listener, VruKeyWindow window)
{
  VruTrace("CVruKey::SetFocus(%08x, %08x)", static_cast<unsigned>(reinterpret_cast<uintptr_t>(listener)),
           static_cast<unsigned>(reinterpret_cast<uintptr_t>(window)));
  bool hadListener;
  {
    std::lock_guard<std::recursive_mutex> lock(Shared::Lock());
    const CVruKey* self = Shared::Instance();
    if (!self) return;
    if (self->m_pListener == listener) {
      VruTrace("CVruKey::SetFocus() - already focused.");
      return;
    }
    hadListener = self->m_pListener != nullptr;
  }
  // Clearing the system focus first lets the old listener's window end its
  // focus (a text field stops typing) before the new listener hears of it.
  if (hadListener) PlatSetFocus(nullptr);
  CVruKey* self;
  {
    std::lock_guard<std::recursive_mutex> lock(Shared::Lock());
    self = Shared::Instance();
    if (!self) return;
    self->m_pListener = listener;
    self->m_hWindow = window;
  }
  PlatSetFocus(window);
  if (listener) listener->OnVruKeyGetFocus(self);
}

void CVruKey::ReleaseFocus()
{
  VruTrace("CVruKey::ReleaseFocus()");
  PlatSetFocus(nullptr);
}

void CVruKey::ForgetListener(CVruKeyListener* listener)
{
  std::lock_guard<std::recursive_mutex> lock(Shared::Lock());
  CVruKey* self = Shared::Instance();
  if (self && listener && self->m_pListener == listener) {
    self->m_pListener = nullptr;
    self->m_hWindow = nullptr;
  }
}

bool CVruKey::OnKeyDown(uintptr_t wParam, intptr_t lParam)
{
  VruTrace("CVruKey::OnKeyDown(%08x, %08x)", static_cast<unsigned>(wParam), static_cast<unsigned>(lParam));
  CVruKeyListener* l = GetFocusedListener();
  return l ? l->OnVruKeyDown(this, wParam, lParam) : false;
}

bool CVruKey::OnKeyUp(uintptr_t wParam, intptr_t lParam)
{
  VruTrace("CVruKey::OnKeyUp(%08x, %08x)", static_cast<unsigned>(wParam), static_cast<unsigned>(lParam));
  CVruKeyListener* l = GetFocusedListener();
  return l ? l->OnVruKeyUp(this, wParam, lParam) : false;
}

bool CVruKey::OnKeyChar(uintptr_t code, intptr_t lParam)
{
  VruTrace("CVruKey::OnKeyChar(%08x, %08x) - %c", static_cast<unsigned>(code),
           static_cast<unsigned>(lParam), static_cast<char>(code));
  CVruKeyListener* l = GetFocusedListener();
  if (!l) {
    VruTrace("CVruKey::OnKeyChar() - no listener!");
    return false;
  }
  return l->OnVruKeyChar(this, code, lParam);
}

void CVruKey::OnKeyLostFocus()
{
  VruTrace("CVruKey::OnKeyLostFocus()");
  CVruKeyListener* l = GetFocusedListener();
  if (!l) return;
  l->OnVruKeyLostFocus(this);
  // Forget it unless its handler already gave the focus to someone else.
  std::lock_guard<std::recursive_mutex> lock(Shared::Lock());
  if (m_pListener == l) {
    m_pListener = nullptr;
    m_hWindow = nullptr;
  }
}
