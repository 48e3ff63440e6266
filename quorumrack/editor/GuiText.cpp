#include "quorumrack/editor/GuiText.h"

#include "platform/winsys/WsControls.h"

namespace {

// The one mouse hook of the process and the field that owns it.
WsHook* gHook = nullptr;
WsHwnd gHookOwner = nullptr;
constexpr uint32_t kNcLButtonDown = 0x00A1;
constexpr uint32_t kNcRButtonDown = 0x00A4;

}  // namespace

GuiText::GuiText() { style_ |= kGuiStyleHorizontal; }

GuiText::~GuiText()
{
  WsDeleteBrush(editBrush_);
  if (gHookOwner == hwnd_ && gHook) {
    WsUnhookWindowsHook(gHook);
    gHook = nullptr;
    gHookOwner = nullptr;
  }
}

std::string GuiText::Text127(WsHwnd hwnd) const
{
  char buf[128];
  WsGetWindowTextBuf(hwnd, buf, sizeof buf);
  return buf;
}

WsResult GuiText::MouseHook(int code, WsWParam wParam, WsLParam lParam)
{
  if (code == kHcAction && (wParam == kWmLButtonDown || wParam == kNcLButtonDown || wParam == kNcRButtonDown)) {
    const auto* info = reinterpret_cast<const WsMouseHookInfo*>(lParam);
    WsRect r;
    if (info && WsGetWindowRect(gHookOwner, &r) && !r.Contains(info->pt)) WsPostMessage(gHookOwner, GTM_ENDEDIT, 1, 0);
  }
  return WsCallNextHook(gHook, code, wParam, lParam);
}

void GuiText::BeginEdit()
{
  if (editor_ || Interaction() != kGuiTextEdit) return;
  WsInitCommonControls();
  const WsHwnd self = hwnd_;
  NotifyBeginTrack();
  if (!WsIsWindow(self)) return;
  WsDeleteBrush(editBrush_);
  editBrush_ = WsCreateSolidBrush(GuiColor(backColor_));
  WsRect rect;
  GetTextRect(&rect, nullptr);
  const std::string text = Text127(hwnd_);
  if (Kind() != kGuiTextMultiline) {
    WsTextMetrics tm;
    WsDC* dc = WsGetDC(hwnd_);
    WsFont* old = font_ ? WsSelectFont(dc, font_->GetHandle()) : nullptr;
    WsGetTextMetrics(dc, &tm);
    if (font_) WsSelectFont(dc, old);
    WsReleaseDC(hwnd_, dc);
    const int h = tm.height;
    switch (VertAlign()) {
      case kGuiAlignFar: rect.top = rect.bottom - h; break;
      case kGuiAlignNear: rect.bottom = rect.top + h; break;
      default:
        rect.top = (rect.top + rect.bottom - h) / 2;
        rect.bottom = rect.top + h;
        break;
    }
  }
  uint32_t es = kEsAutoHScroll;
  switch (HorzAlign()) {
    case kGuiAlignFar: es |= kEsRight; break;
    case kGuiAlignNear: break;
    default: es |= kEsCenter; break;
  }
  if (Kind() == kGuiTextMultiline) es |= kEsMultiLine | kEsAutoVScroll | kEsWantReturn;
  editor_ = WsCreateWindowEx(0, "EDIT", nullptr, kWsChild | kWsVisible | kWsTabStop | es, rect.left, rect.top,
                             rect.Width(), rect.Height(), hwnd_, kGuiTextEditorId, WsModule(), nullptr);
  if (!editor_) {
    NotifyEndTrack();
    return;
  }
  WsSetWindowSubclass(editor_, &GuiText::EditorProc, 1, reinterpret_cast<uintptr_t>(this));
  if (Kind() == kGuiTextNumber) {
    spin_ = WsCreateWindowEx(0, "msctls_updown32", nullptr, kWsChild | kWsVisible | kUdsArrowKeys, 0, 0, 0, 0, hwnd_,
                             kGuiTextSpinId, WsModule(), nullptr);
    if (spin_) {
      WsSendMessage(spin_, kUdmSetBuddy, reinterpret_cast<WsWParam>(editor_), 0);
      WsSendMessage(spin_, kUdmSetRange32, static_cast<WsWParam>(static_cast<intptr_t>(range_.min)), range_.max);
    }
  }
  WsSendMessage(editor_, kWmSetFont, reinterpret_cast<WsWParam>(font_ ? font_->GetHandle() : nullptr), 1);
  WsSetWindowText(editor_, text.c_str());
  WsSendMessage(editor_, kEmSetSel, 0, -1);
  WsSendMessage(editor_, kEmScrollCaret, 0, 0);
  WsSetFocus(editor_);
  if (!gHook) gHook = WsSetWindowsHook(kWhMouse, &GuiText::MouseHook);
  gHookOwner = hwnd_;
}

void GuiText::EndEdit(bool commit)
{
  if (gHookOwner == hwnd_ && gHook) {
    WsUnhookWindowsHook(gHook);
    gHook = nullptr;
    gHookOwner = nullptr;
  }
  if (!editor_ || !WsIsWindowVisible(editor_)) return;
  // Hidden first: the focus it loses must not end the editing a second time.
  WsSetWindowPos(editor_, nullptr, 0, 0, 0, 0, kSwpHideWindow | kSwpNoActivate | kSwpNoZOrder | kSwpNoMove | kSwpNoSize);
  if (commit) Commit();
  if (spin_) WsDestroyWindow(spin_);
  spin_ = nullptr;
  if (editor_) WsDestroyWindow(editor_);
  editor_ = nullptr;
  WsDeleteBrush(editBrush_);
  editBrush_ = nullptr;
  NotifyEndTrack();
}

void GuiText::Commit()
{
  if (!editor_) return;
  const std::string typed = Text127(editor_);
  if (typed == Text127(hwnd_)) return;
  if (Kind() == kGuiTextNumber) {
    WsSendMessage(hwnd_, GUIM_SETVALUE, static_cast<WsWParam>(static_cast<intptr_t>(Formatter()->Parse(typed.c_str()))), 0);
    // A number outside the range is shown as the value it became, so the
    // field never shows one thing and holds another.
    std::string shown;
    Formatter()->Format(&shown, value_);
    if (shown != Text127(hwnd_)) WsSetWindowText(hwnd_, shown.c_str());
  } else {
    WsSetWindowText(hwnd_, typed.c_str());
  }
  Notify(GUIN_VALUECHANGED);
}

WsResult GuiText::EditorProc(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, uintptr_t, uintptr_t ref)
{
  auto* self = reinterpret_cast<GuiText*>(ref);
  switch (msg) {
    case kWmGetDlgCode: {
      WsResult code = WsDefSubclassProc(hwnd, msg, wParam, lParam);
      if (WsGetKeyState(kVkReturn) < 0 || WsGetKeyState(kVkEscape) < 0) code |= kDlgcWantAllKeys;
      return code;
    }
    case kWmKillFocus: {
      const WsResult r = WsDefSubclassProc(hwnd, msg, wParam, lParam);
      self->EndEdit(true);
      return r;
    }
    case kWmChar:
      if (wParam == 13 || wParam == 27) {
        if (self->FastEdit()) self->Commit();
        else self->EndEdit(wParam == 13);
        return 0;
      }
      break;
    default:
      break;
  }
  return WsDefSubclassProc(hwnd, msg, wParam, lParam);
}

bool GuiText::ProcessWindowMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result,
                                   uint32_t mapId)
{
  if (mapId != 0) return false;
  switch (msg) {
    case kWmNcHitTest:
      if (Interaction() == kGuiTextLabel) {
        result = kHtTransparent;
        return true;
      }
      return HandleCommon(msg, wParam, lParam, result);
    case kWmGetDlgCode:
      switch (Interaction()) {
        case kGuiTextEdit:
          result = kDlgcWantChars | kDlgcWantArrows | (WsGetKeyState(kVkReturn) < 0 ? kDlgcWantAllKeys : 0);
          break;
        case kGuiTextButton: result = kDlgcButton; break;
        default: result = kDlgcStatic; break;
      }
      return true;
    case kWmSetCursor:
      if (OnGlyphSetCursor(hwnd, wParam, lParam, result)) return true;
      if (Interaction() == kGuiTextEdit || Interaction() == kGuiTextButton) {
        WsSetCursor(WsLoadSystemCursor(editor_ ? WsSystemCursor::kIBeam : WsSystemCursor::kHand));
        result = 1;
        return true;
      }
      return HandleCommon(msg, wParam, lParam, result);
    case kWmLButtonDown:
      if (OnGlyphButtonDown(msg, wParam, lParam, result)) return true;
      WsSetFocus(hwnd);
      NotifyClick();
      result = 0;
      return true;
    case kWmLButtonDblClk:
      NotifyDoubleClick();
      BeginEdit();
      return HandleCommon(msg, wParam, lParam, result);
    case kWmSetFocus:
      if (FastEdit()) {
        BeginEdit();
        result = 0;
        return true;
      }
      return HandleCommon(msg, wParam, lParam, result);
    case kWmChar:
      if (wParam == 13) {
        BeginEdit();
      } else if (wParam != 27) {
        BeginEdit();
        if (editor_) WsSendMessage(editor_, kWmChar, wParam, lParam);
      }
      result = 0;
      return true;
    case kWmSetText: {
      const char* text = lParam ? reinterpret_cast<const char*>(lParam) : "";
      const std::string t(text, strnlen(text, 127));
      if (t == Text127(hwnd)) {
        result = 1;
        return true;
      }
      HandleCommon(msg, wParam, reinterpret_cast<WsLParam>(text), result);
      if (Kind() == kGuiTextNumber) SetValue(Formatter()->Parse(text), false, false);
      if (editor_) {
        WsSetWindowText(editor_, text);
        WsSendMessage(editor_, kEmSetSel, 0, -1);
        WsSendMessage(editor_, kEmScrollCaret, 0, 0);
      }
      return true;
    }
    case kWmDestroy:
      EndEdit(true);
      return HandleCommon(msg, wParam, lParam, result);
    case kWmNotify: {
      auto* hdr = reinterpret_cast<WsNmHdr*>(lParam);
      if (hdr && hdr->idFrom == kGuiTextSpinId && hdr->code == kUdnDeltaPos && editor_) {
        auto* nm = reinterpret_cast<WsNmUpDown*>(lParam);
        const int32_t p = Formatter()->Parse(Text127(editor_).c_str());
        nm->delta = static_cast<int>(int64_t{p} + nm->delta - nm->pos);
        result = 0;
        return true;
      }
      return HandleCommon(msg, wParam, lParam, result);
    }
    case kWmVScroll:
      if (spin_ && reinterpret_cast<WsHwnd>(lParam) == spin_ && editor_) {
        const auto pos = static_cast<int32_t>(WsSendMessage(spin_, kUdmGetPos, 0, 0));
        std::string text;
        Formatter()->Format(&text, pos);
        WsSetWindowText(editor_, text.c_str());
        WsSendMessage(editor_, kEmSetSel, 0, -1);
        WsSendMessage(editor_, kEmScrollCaret, 0, 0);
        Commit();
        result = 0;
        return true;
      }
      return HandleCommon(msg, wParam, lParam, result);
    case kWmCtlColorEdit:
    case kWmCtlColorStatic: {
      auto* dc = reinterpret_cast<WsDC*>(wParam);
      WsSetBkColor(dc, GuiColor(backColor_));
      WsSetTextColor(dc, GuiColor(textColor_));
      result = reinterpret_cast<WsResult>(editBrush_);
      return true;
    }
    case GUIM_APPLYTEMPLATE: {
      const std::string type = TemplateType(reinterpret_cast<const FormTemplateRecord*>(lParam));
      auto has = [&](const char* w) { return type.find(w) != std::string::npos; };
      uint32_t mask = 0, bits = 0;
      if (has("number")) mask |= 3, bits |= kGuiTextNumber;
      else if (has("multiline")) mask |= 3, bits |= kGuiTextMultiline;
      if (has("opaque")) mask |= 12, bits |= kGuiTextOpaque;
      else if (has("button")) mask |= 12, bits |= kGuiTextButton;
      else if (has("edit")) mask |= 12, bits |= kGuiTextEdit;
      if (has("fastedit")) mask |= 28, bits |= 28;
      WsSendMessage(hwnd, GUIM_SETSTYLE, mask, static_cast<WsLParam>(bits));
      return HandleCommon(msg, wParam, lParam, result);
    }
    case GUIM_SETVALUE:
      if (Kind() == kGuiTextNumber) {
        std::string text;
        Formatter()->Format(&text, static_cast<int32_t>(wParam));
        if (text != Text127(hwnd)) WsSetWindowText(hwnd, text.c_str());
        result = 1;
        return true;
      }
      return HandleCommon(msg, wParam, lParam, result);
    case GTM_GETFORMATTER:
      result = reinterpret_cast<WsResult>(formatter_);
      return true;
    case GTM_SETFORMATTER: {
      auto* f = reinterpret_cast<ValueFormatter*>(wParam);
      if (f != formatter_) {
        formatter_ = f;
        if (lParam) Redraw();
      }
      result = 1;
      return true;
    }
    case GTM_BEGINEDIT:
      BeginEdit();
      result = 1;
      return true;
    case GTM_ENDEDIT:
      EndEdit(wParam != 0);
      result = 1;
      return true;
    case GTM_COMMITEDIT:
      Commit();
      result = 1;
      return true;
    default:
      return HandleCommon(msg, wParam, lParam, result);
  }
}

void GuiText::Paint(WsDC* dc, const WsRect& clip)
{
  PaintBackground(dc, clip);
  if (picture_) picture_->Draw(dc, frame_, 0, WsPoint{0, 0});
  WsRect r;
  GetTextRect(&r, dc);
  DrawAlignedText(dc, Text127(hwnd_).c_str(), r, Kind() == kGuiTextMultiline);
  DrawGlyph(dc);
}
