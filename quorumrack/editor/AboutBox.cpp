#include "quorumrack/editor/AboutBox.h"

#include <algorithm>
#include <cstdio>

#include "platform/winsys/WsControls.h"

#include "quorumrack/editor/EditorUtil.h"
#include "quorumrack/editor/GuiControl.h"

AboutBox::AboutBox()
{
  // No controls, no caption: the form made in OnInitDialog is its content.
  template_.style = kWsPopup | kWsSysMenu | kDsCenter;
}

std::string AboutBox::VersionLine()
{
  const std::string format = WsLoadString(32794);
  const std::string description = GetVersionString("FileDescription");
  const std::string version = GetVersionString("FileVersion");
  // The format holds two text fields; anything else in it is shown as it is.
  std::string out;
  int field = 0;
  for (size_t i = 0; i < format.size(); ++i) {
    if (format[i] == '%' && i + 1 < format.size()) {
      if (format[i + 1] == 's') {
        out += field == 0 ? description : field == 1 ? version : std::string();
        ++field;
        ++i;
        continue;
      }
      if (format[i + 1] == '%') {
        out += '%';
        ++i;
        continue;
      }
    }
    out += format[i];
  }
  return out;
}

bool AboutBox::OnInitDialog()
{
  const FormTemplateRecord* record = LoadFormTemplate(QrTemplate::kAbout);
  if (record) {
    form_ = WsCreateWindowEx(0, "gui_form", nullptr, kWsChild | kWsVisible | kWsClipChildren, 0, 0, 0, 0, hwnd_,
                             QrTemplate::kAbout, WsModule(), const_cast<FormTemplateRecord*>(record));
    if (form_) {
      formHook_.SubclassWindow(form_);
      gui::MoveTo(form_, 0, 0);
      WsRect r;
      WsGetClientRect(form_, &r);
      WsSetWindowPos(hwnd_, nullptr, 0, 0, r.Width(), r.Height(), kSwpNoMove | kSwpNoZOrder | kSwpNoActivate);
      gui::SetText(WsGetDlgItem(form_, kTextId), VersionLine());
    }
  }
  // Centred over the window that owns it (the editor, the top of the page
  // that opened it) once the size is known, then faded in.
  WsCenterWindow(hwnd_, nullptr);
  WsAnimateWindow(hwnd_, 400, kAwBlend | kAwActivate);
  return true;
}

void AboutBox::OnOutsideClick() { WsPostMessage(hwnd_, kWmClose, 0, 0); }

bool AboutBox::HandleMessage(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result)
{
  switch (msg) {
    case kWmClose:
      WsSendMessage(hwnd_, kWmCommand, WsMakeWParam(kIdClose, 0), 0);
      result = 0;
      return true;
    case kWmActivate:
      if (WsLoWord(wParam) == kWaInactive) WsSendMessage(hwnd_, kWmClose, 0, 0);
      return false;
    case kWmLButtonDown:
      WsSendMessage(hwnd_, kWmClose, 0, 0);
      result = 0;
      return true;
    case kWmCommand: {
      const int id = WsLoWord(wParam);
      if (id >= 1 && id <= 8) {
        EndDialog(id);
        result = 0;
        return true;
      }
      return false;
    }
    default: return EditorDialog::HandleMessage(msg, wParam, lParam, result);
  }
}
