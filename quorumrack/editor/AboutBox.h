#pragma once
// The About box: the picture of form template 9216 with one line, the
// library's description and version joined by string 32794 ("%s Ver. %s").
// It ends on the first click, on a click on the editor, on losing the
// activation, on Escape or on any command: DoModal answers 8 (closed) for a
// click or a deactivation and the command's id otherwise.
#include "quorumrack/editor/EditorDialog.h"

class AboutBox final : public EditorDialog {
 public:
  AboutBox();
  static constexpr int kTextId = 10240;
  // The line the box shows.
  static std::string VersionLine();
  WsHwnd Form() const { return form_; }

 protected:
  bool OnInitDialog() override;
  void OnOutsideClick() override;
  bool HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result) override;

 private:
  // The form lets clicks through to the box.
  class FormHook final : public QrWindowImpl {
   protected:
    bool HandleMessage(uint32_t msg, WsWParam, WsLParam, WsResult& result) override
    {
      if (msg != kWmNcHitTest) return false;
      result = kHtTransparent;
      return true;
    }
  };
  WsHwnd form_ = nullptr;
  FormHook formHook_;
};
