#include "quorumrack/editor/EditorDialog.h"

#include <algorithm>
#include <vector>

#include "platform/winsys/WsControls.h"

namespace {

std::vector<EditorDialog*>& Stack()
{
  static std::vector<EditorDialog*> stack;
  return stack;
}

WsHook* gMouseHook = nullptr;

bool Inside(WsHwnd w, WsHwnd root) { return root && w && (w == root || WsIsChild(root, w)); }

}  // namespace

EditorDialog::~EditorDialog()
{
  if (hwnd_ && WsIsWindow(hwnd_)) WsDestroyWindow(hwnd_);
}

int EditorDialog::ModalDepth() { return static_cast<int>(Stack().size()); }
EditorDialog* EditorDialog::Innermost() { return Stack().empty() ? nullptr : Stack().back(); }

bool IsEndingCommand(int id) { return id >= kIdOk && id <= kIdClose; }

bool EditorDialog::LoadTemplate(uint16_t id) { return WsLoadDialogTemplate(id, &template_); }

WsFont* EditorDialog::Font() const
{
  auto* f = hwnd_ ? reinterpret_cast<WsFont*>(WsSendMessage(hwnd_, kWmGetFont, 0, 0)) : nullptr;
  return f ? f : WsDefaultGuiFont();
}

void EditorDialog::EndDialog(int result)
{
  if (ended_) return;
  ended_ = true;
  result_ = result;
  if (hwnd_ && WsIsWindow(hwnd_)) WsEndDialog(hwnd_, result);
}

void EditorDialog::BringToFront()
{
  if (hwnd_) WsSetWindowPos(hwnd_, kWsHwndTop, 0, 0, 0, 0, kSwpNoMove | kSwpNoSize | kSwpNoActivate);
}

void EditorDialog::OnOutsideClick() { WsMessageBeep(0); }

WsResult EditorDialog::GuardMouse(int code, WsWParam wParam, WsLParam lParam)
{
  // The editor is disabled while a dialog runs, but its windows would still
  // see the pointer; a press there is the dialog's outside click instead.
  EditorDialog* dialog = Innermost();
  const auto* info = reinterpret_cast<const WsMouseHookInfo*>(lParam);
  if (code == kHcAction && dialog && info && Inside(info->hwnd, dialog->editorRoot_) &&
      !Inside(WsGetCapture(), dialog->hwnd_)) {
    if (wParam == kWmLButtonDown || wParam == kWmRButtonDown || wParam == kWmMButtonDown) dialog->OnOutsideClick();
    return 1;
  }
  return WsCallNextHook(gMouseHook, code, wParam, lParam);
}

intptr_t EditorDialog::DialogProc(WsHwnd hwnd, uint32_t msg, WsWParam, WsLParam lParam)
{
  // Only the first message is taken here: from then on the object's map sees
  // every message before the dialog's own handling.
  if (msg != kWmInitDialog) return 0;
  auto* self = reinterpret_cast<EditorDialog*>(lParam);
  if (!self || !self->SubclassWindow(hwnd)) {
    WsEndDialog(hwnd, -1);
    return 0;
  }
  if (!self->OnInitDialog() || !WsIsWindow(hwnd)) {
    self->EndDialog(kIdCancel);
    return 0;
  }
  // The first control takes the focus unless the dialog gave it to one.
  return Inside(WsGetFocus(), hwnd) ? 0 : 1;
}

int EditorDialog::DoModal(WsHwnd owner)
{
  if (hwnd_ || running_ || !owner || !WsIsWindow(owner)) return kIdCancel;
  owner_ = owner;
  editorRoot_ = SurfaceWindowOf(owner);
  ended_ = false;
  result_ = kIdCancel;
  const WsHwnd previousFocus = WsGetFocus();
  Stack().push_back(this);
  if (!gMouseHook) gMouseHook = WsSetWindowsHook(kWhMouse, &EditorDialog::GuardMouse);
  running_ = true;
  const intptr_t answer =
      WsDialogBoxIndirectParam(template_, owner, &EditorDialog::DialogProc, reinterpret_cast<WsLParam>(this));
  running_ = false;
  Stack().erase(std::remove(Stack().begin(), Stack().end(), this), Stack().end());
  if (Stack().empty() && gMouseHook) {
    WsUnhookWindowsHook(gMouseHook);
    gMouseHook = nullptr;
  }
  if (hwnd_ && WsIsWindow(hwnd_)) WsDestroyWindow(hwnd_);
  // Never shown, or the window went under the dialog: cancelled, whatever
  // its last messages said.
  result_ = answer < 0 ? kIdCancel : static_cast<int>(answer);
  ended_ = false;
  if (previousFocus && WsIsWindow(previousFocus)) WsSetFocus(previousFocus);
  return result_;
}

bool EditorDialog::HandleMessage(uint32_t msg, WsWParam wParam, WsLParam, WsResult& result)
{
  switch (msg) {
    case kWmCommand: {
      const int id = WsLoWord(wParam);
      if (IsEndingCommand(id) && WsHiWord(wParam) == kBnClicked) {
        EndDialog(id);
        result = 0;
        return true;
      }
      return false;
    }
    case kWmSize:
      OnSize();
      return false;
    default: return false;
  }
}
