#pragma once
// Modal dialogs of the editor: window-system dialogs of their own (a popup
// owned by the editor, which is disabled while one runs) made from a dialog
// description, with an object behind the window that takes its messages.
// While a dialog runs the editor counts as being in a modal state: the
// editor asks ModalDepth, and a press on the editor's own windows reaches
// the innermost dialog as an outside click instead. A dialog ends with
// EndDialog, or when its window goes (the editor closing under it counts as
// Cancel).
#include <cstdint>

#include "platform/winsys/WsDialog.h"
#include "quorumrack/editor/PageBase.h"

class EditorDialog : public QrWindowImpl {
 public:
  EditorDialog() = default;
  ~EditorDialog() override;

  // Runs the dialog owned by owner's editor; the value given to EndDialog,
  // kIdCancel when it could not be shown or its window went.
  int DoModal(WsHwnd owner);
  // The first call decides the result; later ones (a deactivation after the
  // window was hidden, say) are ignored.
  void EndDialog(int result);
  bool IsModal() const { return running_; }

  // How many dialogs are open now, and the innermost one.
  static int ModalDepth();
  static EditorDialog* Innermost();
  void BringToFront();

 protected:
  // The window and its controls exist; false ends the dialog at once.
  virtual bool OnInitDialog() { return true; }
  // A mouse press on the editor while the dialog is modal; the default beeps.
  virtual void OnOutsideClick();
  // The dialog's client area changed size.
  virtual void OnSize() {}
  bool HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result) override;
  // The description from the library's dialog resource id.
  bool LoadTemplate(uint16_t id);
  // The font the dialog's controls use.
  WsFont* Font() const;

  WsDlgTemplate template_;
  WsHwnd owner_ = nullptr;

 private:
  static intptr_t DialogProc(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam);
  static WsResult GuardMouse(int code, WsWParam wParam, WsLParam lParam);

  WsHwnd editorRoot_ = nullptr;  // the window the dialog keeps input away from
  int result_ = kIdCancel;
  bool ended_ = false;
  bool running_ = false;
};

// The control ids of the standard buttons that end a dialog.
bool IsEndingCommand(int id);
