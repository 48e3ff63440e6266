#include "framework/gui/VruVstEditor.h"

#include <sys/resource.h>
#include <unistd.h>

#include <system_error>

#include "framework/VruSystem.h"
#include "framework/gui/VruMouse.h"
#include "framework/gui/VruWindowLayer.h"
#include "platform/clock.h"
#include "platform/guard.h"

namespace {
std::mutex gCountMutex;
int gLiveEditors = 0;
int gThreadStarts = 0;
bool gFailNextStart = false;

bool IsDownOrDbl(int e)
{
  return e == kVruMouseLButtonDown || e == kVruMouseLButtonDblClk || e == kVruMouseRButtonDown ||
         e == kVruMouseRButtonDblClk || e == kVruMouseMButtonDown || e == kVruMouseMButtonDblClk;
}
bool IsUp(int e)
{
  return e == kVruMouseLButtonUp || e == kVruMouseRButtonUp || e == kVruMouseMButtonUp;
}
}  // namespace

// Brackets one input event with the editor lock hook.
class CVruVstEditorInputScope {
 public:
  explicit CVruVstEditorInputScope(CVruVstEditor* editor) : m_pEditor(editor)
  {
    if (m_pEditor && m_pEditor->m_iInputDepth++ == 0) m_pEditor->LockEditor();
  }
  ~CVruVstEditorInputScope()
  {
    if (m_pEditor && --m_pEditor->m_iInputDepth == 0) m_pEditor->UnlockEditor();
  }
  CVruVstEditorInputScope(const CVruVstEditorInputScope&) = delete;
  CVruVstEditorInputScope& operator=(const CVruVstEditorInputScope&) = delete;

 private:
  CVruVstEditor* m_pEditor;
};

void CVruVstEditor::RouteEditorKey(PlatNativeWindow* window, PlatKeyEvent event, int code, unsigned mods)
{
  CVruVstEditorInputScope scope(dynamic_cast<CVruVstEditor*>(window ? window->Sink() : nullptr));
  PlatRouteKey(window, event, code, mods);
}

CVruVstEditor::CVruVstEditor(AudioEffect* effect) : AEffEditor(effect)
{
  VruSetRect(&m_rcEditor, 0, 0, 100, 100);
  std::lock_guard<std::mutex> lock(gCountMutex);
  ++gLiveEditors;
}

CVruVstEditor::~CVruVstEditor()
{
  // A host that deletes an open editor must not leave a thread running on it.
  // Derived editors close in their own destructor, while their part still exists.
  if (m_bOpen) close();
  std::lock_guard<std::mutex> lock(gCountMutex);
  --gLiveEditors;
}

int CVruVstEditor::LiveEditorCount()
{
  std::lock_guard<std::mutex> lock(gCountMutex);
  return gLiveEditors;
}

int CVruVstEditor::ThreadStartCount()
{
  std::lock_guard<std::mutex> lock(gCountMutex);
  return gThreadStarts;
}

void CVruVstEditor::FailNextThreadStart()
{
  std::lock_guard<std::mutex> lock(gCountMutex);
  gFailNextStart = true;
}

void CVruVstEditor::SetEditorRect(int left, int top, int right, int bottom)
{
  VruSetRect(&m_rcEditor, left, top, right, bottom);
}

bool CVruVstEditor::getRect(ERect** rect)
{
  m_erHost.top = static_cast<int16_t>(m_rcEditor.top);
  m_erHost.left = static_cast<int16_t>(m_rcEditor.left);
  m_erHost.bottom = static_cast<int16_t>(m_rcEditor.bottom);
  m_erHost.right = static_cast<int16_t>(m_rcEditor.right);
  if (rect) *rect = &m_erHost;
  return true;
}

bool CVruVstEditor::isOpen() const { return m_bOpen; }

bool CVruVstEditor::SetBusy(bool busy)
{
  m_bBusy = busy;
  return busy;
}

bool CVruVstEditor::open(void* parent)
{
  if (m_bOpen) close();
  systemWindow_ = parent;
  CVruMouse::Initialize();
  CVruKey::Initialize();
  SetBusy(true);
  PlatNativeWindow* native =
      PlatCreateChildWindow(parent, m_rcEditor.left, m_rcEditor.top, m_rcEditor.right - m_rcEditor.left,
                            m_rcEditor.bottom - m_rcEditor.top, this);
  bool built = false;
  if (native) {
    native->SetKeyRouter(&CVruVstEditor::RouteEditorKey);
    AttachNativeWindow(native);
    built = OnCreate();
    if (!built) {
      OnDestroy();
      DestroyNativeWindow();
    }
  }
  if (!built) {
    // An editor that could not be built leaves nothing behind and says so.
    CVruKey::ForgetListener(this);
    CVruKey::Uninitialize();
    CVruMouse::Uninitialize();
    systemWindow_ = nullptr;
    SetBusy(false);
    return false;
  }
  m_bOpen = true;
  SetBusy(false);
  return true;
}

void CVruVstEditor::idle()
{
  if (!m_bOpen || m_thread.joinable() || !m_pNative) return;
  {
    std::lock_guard<std::mutex> lock(gCountMutex);
    if (gFailNextStart) {
      // As when the stop signal or the thread cannot be made: no thread is
      // left behind, so the next idle tries again.
      gFailNextStart = false;
      return;
    }
  }
  {
    std::lock_guard<std::mutex> lock(m_stopMutex);
    m_bStop = false;
  }
  m_pNative->SetPumped(true);
  m_uThreadStart = PlatTimeMs();
  try {
    m_thread = std::thread(&CVruVstEditor::ThreadBody, this);
  } catch (const std::system_error&) {
    m_pNative->SetPumped(false);
    return;
  }
  m_threadId = m_thread.get_id();
  std::lock_guard<std::mutex> lock(gCountMutex);
  ++gThreadStarts;
}

void CVruVstEditor::ThreadBody()
{
  // The lowest ordinary priority. Not the idle class: input is handled on this
  // thread too, and an idle-class thread gets no time at all while the host's
  // other threads are busy. Refused by the system at worst.
  setpriority(PRIO_PROCESS, static_cast<id_t>(gettid()), 19);
  PlatNativeWindow* native = m_pNative;
  uint32_t last = m_uThreadStart;
  for (;;) {
    {
      std::lock_guard<std::mutex> lock(m_stopMutex);
      if (m_bStop) break;
    }
    uint32_t now = PlatTimeMs();
    int32_t due = static_cast<int32_t>(last + m_uUpdateInterval - now);
    if (due <= 0) {
      last += m_uUpdateInterval;
      // After a long modal loop, carry on from now rather than catching up.
      if (static_cast<int32_t>(now - last) > static_cast<int32_t>(64 * m_uUpdateInterval)) last = now;
      // Nothing a tick or an event handler throws ends the thread (and with
      // it the host): it ends here, and the next tick and event come as usual.
      if (m_iPaused.load() == 0) PlatGuardRun("CVruVstEditor tick", [&] { OnUpdateThreadTick(); });
      continue;
    }
    PlatGuardRun("CVruVstEditor events", [&] { native->PumpEvents(due); });
  }
}

void CVruVstEditor::StopThread()
{
  if (!m_thread.joinable()) return;
  {
    std::lock_guard<std::mutex> lock(m_stopMutex);
    m_bStop = true;
  }
  if (m_pNative) m_pNative->Wake();
  m_thread.join();
  m_threadId = std::thread::id();
  if (m_pNative) m_pNative->SetPumped(false);
}

void CVruVstEditor::close()
{
  if (!m_bOpen) {
    systemWindow_ = nullptr;
    return;
  }
  SetBusy(true);
  StopThread();
  OnDestroy();
  CVruKey::ForgetListener(this);
  CVruKey::Uninitialize();
  CVruMouse::Uninitialize();
  DestroyNativeWindow();
  systemWindow_ = nullptr;
  m_bOpen = false;
}

void CVruVstEditor::OnUpdateThreadTick()
{
  if (m_bRepaint.exchange(false)) PresentBackBuffer(nullptr);
  m_uTicks.fetch_add(1);
  OnUpdateTick();
}

int CVruVstEditor::OnEditorPaint()
{
  m_bRepaint.store(true);
  return 1;
}

void CVruVstEditor::InvalidateRect(const VruRect* rect)
{
  if (!m_pNative) return;
  PresentBackBuffer(rect);
}

bool CVruVstEditor::OnCreate()
{
  if (m_pBackBuffer) return true;
  auto* back = new (std::nothrow) CVruWindowLayer();
  if (!back) return false;
  if (!back->Create(0, 0, m_rcEditor.right - m_rcEditor.left, m_rcEditor.bottom - m_rcEditor.top, this)) {
    back->Destroy();
    delete back;
    return false;
  }
  m_pBackBuffer = back;
  return true;
}

void CVruVstEditor::OnDestroy()
{
  RemoveAllLayers(false);
  if (m_pBackBuffer) {
    CVruWindowLayer* back = m_pBackBuffer;
    m_pBackBuffer = nullptr;
    back->Destroy();
    delete back;
  }
}

bool CVruVstEditor::SetClientSize(int width, int height, bool redraw)
{
  if (!m_pNative) return false;
  int pw = 0, ph = 0;
  if (!m_pNative->GetParentClientSize(&pw, &ph)) {
    VruMessageBox("Failed to get parent window.", "Error");
    return false;
  }
  int oldW = m_rcEditor.right - m_rcEditor.left;
  int oldH = m_rcEditor.bottom - m_rcEditor.top;
  if (!m_pNative->ResizeParent(pw - oldW + width, ph - oldH + height)) {
    VruMessageBox("Failed to resize parent window.", "Error");
    return false;
  }
  if (!m_pNative->Resize(width, height)) {
    VruMessageBox("Failed to resize own window.", "Error");
    return false;
  }
  if (m_pBackBuffer) m_pBackBuffer->Resize(width, height, true);
  m_rcEditor.right = m_rcEditor.left + width;
  m_rcEditor.bottom = m_rcEditor.top + height;
  OnSize(width, height);
  if (redraw) InvalidateRect(nullptr);
  return true;
}

int CVruVstEditor::OnEditorMouse(int event, int x, int y, unsigned flags)
{
  CVruMouse* mouse = CVruMouse::GetInstance();
  if (!mouse) return 0;
  bool hadTarget = false;
  bool handled = RouteMouse(event, x, y, flags, &hadTarget);
  if (IsDownOrDbl(event) && !hadTarget && !handled) {
    // A click nobody took ends any text entry: the editor takes the key focus.
    CVruKey* key = CVruKey::GetInstance();
    if (key && key->GetFocusedListener() != static_cast<CVruKeyListener*>(this))
      CVruKey::SetFocus(this, m_pNative);
  }
  if (IsUp(event) && !handled) CVruMouse::ReleaseCapture();
  return 0;
}

int CVruVstEditor::OnEditorCaptureChanged()
{
  if (CVruMouse* mouse = CVruMouse::GetInstance()) mouse->OnCaptureChanged();
  return 0;
}

void CVruVstEditor::OnPlatPaint(const PlatRect&) { OnEditorPaint(); }

void CVruVstEditor::OnPlatMouse(PlatMouseEvent event, int x, int y, unsigned mods)
{
  CVruVstEditorInputScope scope(this);
  OnEditorMouse(static_cast<int>(event), x, y, mods & 7u);
}

void CVruVstEditor::OnPlatCaptureChanged()
{
  CVruVstEditorInputScope scope(this);
  OnEditorCaptureChanged();
}
