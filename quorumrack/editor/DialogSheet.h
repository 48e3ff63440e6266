#pragma once
// Modal dialogs of the editor, shown as sheets over the editor's own
// surface: a window above the pages (a caption strip, a frame and a size grip
// when the dialog has them), its controls made from a dialog resource (or by
// the dialog itself), and a modal loop that keeps input to the rest of the
// editor away until the dialog ends. A dialog ends with EndDialog, or when
// its window goes (the editor closing under it counts as Cancel).
#include <cstdint>
#include <string>
#include <vector>

#include "platform/winsys/WsDialog.h"
#include "quorumrack/editor/PageBase.h"

class DialogSheet : public QrWindowImpl {
 public:
  DialogSheet() = default;
  ~DialogSheet() override;

  // Runs the dialog over owner's editor surface; the value given to
  // EndDialog, kIdCancel when it could not be shown or its window went.
  int DoModal(WsHwnd owner);
  void EndDialog(int result);
  bool IsModal() const { return running_; }

  // How many dialogs are open now, and the innermost one.
  static int ModalDepth();
  static DialogSheet* Innermost();
  void BringToFront();

  // Dialog units of the dialog font to pixels.
  WsPoint DluToPixels(int x, int y) const;
  // The part of the window below the caption strip, in window coordinates.
  WsRect ContentRect() const;
  int CaptionHeight() const { return captionHeight_; }

 protected:
  // Makes the window's controls: the dialog resource's, or the dialog's own.
  // The window exists and has its size; false ends the dialog at once.
  virtual bool OnInitDialog() { return true; }
  // A mouse press outside the sheet while it is modal; the default beeps.
  virtual void OnOutsideClick();
  // The sheet's size changed (content rectangle).
  virtual void OnSize() {}
  bool HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result) override;
  // The controls of a dialog resource; also the title, style and size.
  bool LoadTemplate(uint16_t id);
  // Creates one control at a place in dialog units of the content.
  WsHwnd AddControl(const char* className, const char* text, uint32_t style, uint32_t exStyle, int x, int y, int w,
                    int h, int id);

  std::string title_;
  uint32_t style_ = kWsPopup;
  WsSize sizeDlu_{};
  WsSize sizePixels_{};  // used when no dialog units are given
  WsSize minSize_{};
  WsFont* font_ = nullptr;
  WsHwnd owner_ = nullptr;

 private:
  void PaintFrame(WsDC* dc);
  static void GradientFillCaption(WsDC* dc, const WsRect& r);
  bool HasCaption() const { return (style_ & kWsCaption) == kWsCaption; }
  bool Sizable() const { return (style_ & kWsThickFrame) != 0; }
  WsRect GripRect() const;
  static WsResult GuardMouse(int code, WsWParam wParam, WsLParam lParam);
  class KeyGuard;

  std::vector<WsDlgItemTemplate> items_;
  bool fromResource_ = false;
  int captionHeight_ = 0;
  int result_ = kIdCancel;
  bool ended_ = false;
  bool running_ = false;
  enum class Drag { kNone, kMove, kSize } drag_ = Drag::kNone;
  WsPoint dragFrom_{};
  WsRect dragRect_{};
};

// The sheet's frame and the control ids of standard buttons that end it.
bool IsEndingCommand(int id);
