#include "platform/winsys/WsDialog.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>

#include "platform/gui/native_window.h"
#include "platform/resources.h"
#include "platform/winsys/WsControls.h"
#include "platform/winsys/WsInternal.h"

namespace {

// ---------------------------------------------------------------------------
// Dialog state beside the window.

struct DialogState {
  int baseX = 6;   // average character width of the font
  int baseY = 13;  // its height
  WsFont* font = nullptr;
  bool modal = false;
  bool ended = false;
  intptr_t result = 0;
  // The button that Escape and closing press; 0: none (a message box
  // without Cancel).
  int cancelId = kIdCancel;
  std::string boxText;
};

std::map<WsHwnd, DialogState>& States()
{
  static std::map<WsHwnd, DialogState> states;
  return states;
}

DialogState* StateOf(WsHwnd h)
{
  auto it = States().find(h);
  return it == States().end() ? nullptr : &it->second;
}

struct CreateParams {
  WsDlgProc proc = nullptr;
};

bool IsSpecialResult(uint32_t msg)
{
  return msg == kWmInitDialog || msg == kWmCtlColorEdit || msg == kWmCtlColorListBox || msg == kWmCtlColorBtn ||
         msg == kWmCtlColorStatic;
}

WsResult DialogWindowProc(WsHwnd h, uint32_t msg, WsWParam w, WsLParam l)
{
  if (msg == kWmNcCreate) {
    const auto* cs = reinterpret_cast<const WsCreateStruct*>(l);
    if (cs && cs->createParams)
      WsSetWindowLong(h, kDwlDlgProc, reinterpret_cast<intptr_t>(static_cast<CreateParams*>(cs->createParams)->proc));
  }
  auto proc = reinterpret_cast<WsDlgProc>(WsGetWindowLong(h, kDwlDlgProc));
  if (proc && msg != kWmNcCreate && msg != kWmNcDestroy) {
    WsSetWindowLong(h, kDwlMsgResult, 0);
    const intptr_t handled = proc(h, msg, w, l);
    if (handled) return IsSpecialResult(msg) ? handled : WsGetWindowLong(h, kDwlMsgResult);
    if (!WsIsWindow(h)) return 0;
  }
  switch (msg) {
    case kWmClose: {
      // Closing a dialog is cancelling it.
      const DialogState* s = StateOf(h);
      const int id = s ? s->cancelId : kIdCancel;
      if (id != 0) WsPostMessage(h, kWmCommand, WsMakeWParam(id, kBnClicked), reinterpret_cast<WsLParam>(WsGetDlgItem(h, id)));
      return 0;
    }
    case kWmEraseBkgnd: {
      auto* dc = reinterpret_cast<WsDC*>(w);
      WsRect r;
      WsGetClientRect(h, &r);
      WsFillSolid(dc, r, WsGetSysColor(kColorBtnFace));
      return 1;
    }
    case kWmGetFont:
      if (DialogState* s = StateOf(h)) return reinterpret_cast<WsResult>(s->font);
      return 0;
    case kWmNcDestroy:
      States().erase(h);
      break;
    default: break;
  }
  return WsDefWindowProc(h, msg, w, l);
}

bool RegisterDialogClass()
{
  if (WsIsClassRegistered(kWsDialogClass)) return true;
  WsWndClass c;
  c.className = kWsDialogClass;
  c.proc = &DialogWindowProc;
  c.windowExtra = 12;
  c.cursor = WsLoadSystemCursor(WsSystemCursor::kArrow);
  c.instance = WsModule();
  return WsRegisterClass(c);
}

// A control of a dialog, placed in pixels.
struct PixelItem {
  uint32_t style = 0;
  uint32_t exStyle = 0;
  WsRect rect;
  int id = 0;
  std::string className;
  std::string text;
};

WsHwnd TopLevelOf(WsHwnd h)
{
  while (h && (static_cast<uint32_t>(WsGetWindowLong(h, kGwlStyle)) & kWsChild) && WsGetAncestorParent(h) &&
         !WsIsNativeWrapper(WsGetAncestorParent(h)))
    h = WsGetAncestorParent(h);
  return h;
}

void ShowDialog(WsHwnd dlg)
{
  WsShowWindow(dlg, kSwShow);
  WsSetActiveWindow(dlg);
}

// Makes the dialog window and its controls; the dialog procedure sees
// WM_SETFONT and WM_INITDIALOG. Null when anything can't be made.
WsHwnd CreateDialogWindow(uint32_t style, uint32_t exStyle, const std::string& title, WsRect rect, bool center,
                          const std::vector<PixelItem>& items, WsHwnd owner, WsDlgProc proc, WsLParam init,
                          DialogState state)
{
  if (!RegisterDialogClass() || !WsInitCommonControls()) return nullptr;
  const bool child = (style & kWsChild) != 0;
  const uint32_t shownLater = style & kWsVisible;
  CreateParams params{proc};
  const WsHwnd dlg = WsCreateWindowEx(exStyle | kWsExControlParent, kWsDialogClass, title.c_str(), style & ~kWsVisible, rect.left,
                                      rect.top, rect.Width(), rect.Height(), child ? owner : TopLevelOf(owner), 0, WsModule(),
                                      &params);
  if (!dlg) return nullptr;
  States()[dlg] = state;
  if (center && !child) WsCenterWindow(dlg, nullptr);
  WsFont* font = state.font;
  WsSendMessage(dlg, kWmSetFont, reinterpret_cast<WsWParam>(font), 0);
  for (const PixelItem& it : items) {
    const WsHwnd c = WsCreateWindowEx(it.exStyle, it.className.c_str(), it.text.c_str(), it.style | kWsChild, it.rect.left,
                                      it.rect.top, it.rect.Width(), it.rect.Height(), dlg, static_cast<uintptr_t>(it.id),
                                      WsModule(), nullptr);
    if (!c) {
      WsDestroyWindow(dlg);
      return nullptr;
    }
    WsSendMessage(c, kWmSetFont, reinterpret_cast<WsWParam>(font), 0);
  }
  const WsHwnd first = WsGetNextDlgTabItem(dlg, nullptr, false);
  const bool focusFirst = WsSendMessage(dlg, kWmInitDialog, reinterpret_cast<WsWParam>(first), init) != 0;
  if (!WsIsWindow(dlg)) return nullptr;
  if (focusFirst && first) WsSetFocus(first);
  if (shownLater) ShowDialog(dlg);
  return dlg;
}

DialogState StateForFont()
{
  DialogState s;
  s.font = WsDefaultGuiFont();
  WsDC* dc = WsCreateCompatibleDC(nullptr);
  if (dc) {
    WsSelectFont(dc, s.font);
    WsTextMetrics tm;
    if (WsGetTextMetrics(dc, &tm) && tm.height > 0) {
      // The average width as the system measures it: the alphabet's extent.
      WsSize size;
      const char* kAlphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
      s.baseX = WsGetTextExtentPoint(dc, kAlphabet, 52, &size) ? (size.cx / 26 + 1) / 2 : std::max(tm.aveCharWidth, 1);
      s.baseY = tm.height;
    }
    WsDeleteDC(dc);
  }
  s.baseX = std::max(s.baseX, 1);
  s.baseY = std::max(s.baseY, 1);
  return s;
}

int MulDivRound(int v, int num, int den) { return static_cast<int>((static_cast<long long>(v) * num + (v >= 0 ? den / 2 : -den / 2)) / den); }

WsRect DluToPixels(const DialogState& s, int x, int y, int cx, int cy)
{
  const int l = MulDivRound(x, s.baseX, 4), t = MulDivRound(y, s.baseY, 8);
  return WsRect{l, t, l + MulDivRound(cx, s.baseX, 4), t + MulDivRound(cy, s.baseY, 8)};
}

WsHwnd CreateFromTemplate(const WsDlgTemplate& tmpl, WsHwnd owner, WsDlgProc proc, WsLParam init, bool modal)
{
  DialogState state = StateForFont();
  state.modal = modal;
  WsRect rect = DluToPixels(state, tmpl.x, tmpl.y, tmpl.cx, tmpl.cy);
  const bool child = (tmpl.style & kWsChild) != 0;
  if (!child && owner) {
    // A pop-up's place is given from the owner's client area.
    WsPoint origin{0, 0};
    WsClientToScreen(owner, &origin);
    rect = rect.Offset(origin.x, origin.y);
  }
  std::vector<PixelItem> items;
  for (const WsDlgItemTemplate& it : tmpl.items) {
    PixelItem p;
    p.style = it.style;
    p.exStyle = it.exStyle;
    p.rect = DluToPixels(state, it.x, it.y, it.cx, it.cy);
    p.id = it.id;
    p.className = it.className;
    p.text = it.text;
    items.push_back(std::move(p));
  }
  return CreateDialogWindow(tmpl.style, tmpl.exStyle, tmpl.title, rect, (tmpl.style & kDsCenter) != 0 || (modal && !child),
                            items, owner, proc, init, state);
}

// The modal loop: the dialog's keys pass WsIsDialogMessage on their way.
class DialogKeys final : public WsMessageFilter {
 public:
  explicit DialogKeys(WsHwnd dlg) : dlg_(dlg) {}
  bool PreTranslateMessage(WsMsg* msg) override { return WsIsDialogMessage(dlg_, msg); }

 private:
  WsHwnd dlg_;
};

intptr_t RunModal(WsHwnd dlg, WsHwnd owner)
{
  if (!dlg) return -1;
  const WsHwnd top = TopLevelOf(owner);
  const bool disableOwner = top && WsIsWindowEnabled(top);
  if (disableOwner) WsEnableWindow(top, false);
  ShowDialog(dlg);
  DialogKeys keys(dlg);
  WsAddMessageFilter(&keys);
  intptr_t result = -1;
  while (WsIsWindow(dlg)) {
    DialogState* s = StateOf(dlg);
    if (!s) break;
    if (s->ended) {
      result = s->result;
      break;
    }
    WsRunModalStep();
  }
  WsRemoveMessageFilter(&keys);
  if (disableOwner && WsIsWindow(top)) WsEnableWindow(top, true);
  if (WsIsWindow(dlg)) WsDestroyWindow(dlg);
  if (top && WsIsWindow(top)) WsSetActiveWindow(top);
  return result;
}

// A control that Tab can reach: its own style says tab stop and visible,
// and it is enabled (whether the dialog itself shows yet does not matter).
bool IsTabStop(WsHwnd h)
{
  const auto style = static_cast<uint32_t>(WsGetWindowLong(h, kGwlStyle));
  return (style & kWsTabStop) && (style & kWsVisible) && !(style & kWsDisabled);
}

// The dialog's controls in tab order (the z-order, top first: a new child
// goes below its siblings, so this is the order they were made in),
// controls of nested control parents included.
void TabOrder(WsHwnd parent, std::vector<WsHwnd>* out, int depth)
{
  if (depth > 8) return;
  const std::vector<WsHwnd> kids = WsGetChildren(parent);
  for (WsHwnd k : kids) {
    const auto ex = static_cast<uint32_t>(WsGetWindowLong(k, kGwlExStyle));
    const auto style = static_cast<uint32_t>(WsGetWindowLong(k, kGwlStyle));
    if ((ex & kWsExControlParent) && (style & kWsVisible) && !(style & kWsDisabled)) TabOrder(k, out, depth + 1);
    else out->push_back(k);
  }
}

int DefaultButtonId(WsHwnd dlg)
{
  const WsHwnd focus = WsGetFocus();
  if (focus && WsIsChild(dlg, focus)) {
    const WsResult code = WsSendMessage(focus, kWmGetDlgCode, 0, 0);
    if (code & (kDlgcDefPushButton | kDlgcUndefPushButton)) return WsGetDlgCtrlID(focus);
  }
  std::vector<WsHwnd> all;
  TabOrder(dlg, &all, 0);
  for (WsHwnd h : all)
    if (WsSendMessage(h, kWmGetDlgCode, 0, 0) & kDlgcDefPushButton) return WsGetDlgCtrlID(h);
  return kIdOk;
}

}  // namespace

// ---------------------------------------------------------------------------

bool WsParseDialogTemplate(const void* data, size_t size, WsDlgTemplate* out)
{
  if (!data || !out) return false;
  WsResourceReader r{static_cast<const uint8_t*>(data), size};
  WsDlgTemplate t;
  if (!r.U32(&t.style) || !r.U32(&t.exStyle) || !r.I16(&t.x) || !r.I16(&t.y) || !r.I16(&t.cx) || !r.I16(&t.cy) ||
      !r.I16(&t.points) || !r.Text(&t.font, 31) || !r.Text(&t.title, 255))
    return false;
  uint16_t count = 0;
  if (!r.U16(&count) || t.cx < 0 || t.cy < 0 || t.points <= 0 || count > 255) return false;
  for (uint16_t i = 0; i < count; ++i) {
    WsDlgItemTemplate it;
    uint16_t id = 0;
    if (!r.U32(&it.style) || !r.U32(&it.exStyle) || !r.I16(&it.x) || !r.I16(&it.y) || !r.I16(&it.cx) || !r.I16(&it.cy) ||
        !r.U16(&id) || !r.Text(&it.className, 63) || !r.Text(&it.text, 1023))
      return false;
    if (it.cx < 0 || it.cy < 0 || it.className.empty() || it.className.find('\0') != std::string::npos) return false;
    it.id = id;
    t.items.push_back(std::move(it));
  }
  if (r.at != size) return false;
  *out = std::move(t);
  return true;
}

bool WsLoadDialogTemplate(uint32_t id, WsDlgTemplate* out)
{
  const PlatResource* r = PlatFindResource(PlatResName::Id(5), PlatResName::Id(id));
  return r && WsParseDialogTemplate(r->data, r->size, out);
}

WsHwnd WsCreateDialogIndirectParam(const WsDlgTemplate& tmpl, WsHwnd owner, WsDlgProc proc, WsLParam init)
{
  return CreateFromTemplate(tmpl, owner, proc, init, false);
}

WsHwnd WsCreateDialogParam(uint32_t id, WsHwnd owner, WsDlgProc proc, WsLParam init)
{
  WsDlgTemplate t;
  if (!WsLoadDialogTemplate(id, &t)) return nullptr;
  return WsCreateDialogIndirectParam(t, owner, proc, init);
}

intptr_t WsDialogBoxIndirectParam(const WsDlgTemplate& tmpl, WsHwnd owner, WsDlgProc proc, WsLParam init)
{
  WsDlgTemplate t = tmpl;
  t.style &= ~kWsChild;
  t.style |= kWsPopup;
  // Shown by the loop, after WM_INITDIALOG.
  t.style &= ~kWsVisible;
  const WsHwnd dlg = CreateFromTemplate(t, owner, proc, init, true);
  return RunModal(dlg, owner);
}

intptr_t WsDialogBoxParam(uint32_t id, WsHwnd owner, WsDlgProc proc, WsLParam init)
{
  WsDlgTemplate t;
  if (!WsLoadDialogTemplate(id, &t)) return -1;
  return WsDialogBoxIndirectParam(t, owner, proc, init);
}

bool WsEndDialog(WsHwnd dialog, intptr_t result)
{
  DialogState* s = StateOf(dialog);
  if (!s) return false;
  s->ended = true;
  s->result = result;
  WsShowWindow(dialog, kSwHide);
  return true;
}

WsHwnd WsGetNextDlgTabItem(WsHwnd dialog, WsHwnd control, bool previous)
{
  std::vector<WsHwnd> all;
  TabOrder(dialog, &all, 0);
  std::vector<WsHwnd> stops;
  for (WsHwnd h : all)
    if (IsTabStop(h) || h == control) stops.push_back(h);
  if (stops.empty()) return nullptr;
  auto it = std::find(stops.begin(), stops.end(), control);
  const int n = static_cast<int>(stops.size());
  int i = it == stops.end() ? (previous ? 0 : -1) : static_cast<int>(it - stops.begin());
  for (int step = 0; step < n; ++step) {
    i = previous ? (i - 1 + n) % n : (i + 1) % n;
    if (IsTabStop(stops[static_cast<size_t>(i)])) return stops[static_cast<size_t>(i)];
  }
  return nullptr;
}

bool WsIsDialogMessage(WsHwnd dialog, WsMsg* msg)
{
  if (!msg || !WsIsWindow(dialog)) return false;
  if (msg->hwnd != dialog && !WsIsChild(dialog, msg->hwnd)) return false;
  if (msg->message != kWmKeyDown && msg->message != kWmChar) return false;
  const int key = static_cast<int>(msg->wParam);
  const bool isTab = key == kVkTab, isEnter = key == kVkReturn, isEscape = key == kVkEscape;
  if (!isTab && !isEnter && !isEscape) return false;
  const WsResult code = msg->hwnd ? WsSendMessage(msg->hwnd, kWmGetDlgCode, static_cast<WsWParam>(key), 0) : 0;
  if (code & (kDlgcWantAllKeys | kDlgcWantMessage)) return false;
  if (isTab && (code & kDlgcWantTab)) return false;
  if (msg->message == kWmChar) {
    // The character that follows a key handled here is swallowed with it.
    return !(code & kDlgcWantChars);
  }
  if (isTab) {
    const bool back = WsGetKeyState(kVkShift) < 0;
    if (const WsHwnd next = WsGetNextDlgTabItem(dialog, WsGetFocus(), back)) {
      WsSetFocus(next);
      if (WsSendMessage(next, kWmGetDlgCode, 0, 0) & kDlgcHasSetSel) WsSendMessage(next, kEmSetSel, 0, static_cast<WsLParam>(-1));
    }
    return true;
  }
  if (isEnter) {
    const int id = DefaultButtonId(dialog);
    const WsHwnd button = WsGetDlgItem(dialog, id);
    if (button && !WsIsWindowEnabled(button)) return true;
    WsPostMessage(dialog, kWmCommand, WsMakeWParam(id, kBnClicked), reinterpret_cast<WsLParam>(button));
    return true;
  }
  // Escape.
  const DialogState* s = StateOf(dialog);
  const int id = s ? s->cancelId : kIdCancel;
  if (id == 0) return true;
  WsPostMessage(dialog, kWmCommand, WsMakeWParam(id, kBnClicked), reinterpret_cast<WsLParam>(WsGetDlgItem(dialog, id)));
  return true;
}

bool WsMapDialogRect(WsHwnd dialog, WsRect* rect)
{
  const DialogState* s = StateOf(dialog);
  if (!s || !rect) return false;
  *rect = WsRect{MulDivRound(rect->left, s->baseX, 4), MulDivRound(rect->top, s->baseY, 8), MulDivRound(rect->right, s->baseX, 4),
                 MulDivRound(rect->bottom, s->baseY, 8)};
  return true;
}

bool WsCenterWindow(WsHwnd hwnd, WsHwnd center)
{
  if (!WsIsWindow(hwnd)) return false;
  WsRect me;
  WsGetWindowRect(hwnd, &me);
  const bool child = (static_cast<uint32_t>(WsGetWindowLong(hwnd, kGwlStyle)) & kWsChild) != 0;
  if (!center) center = child ? WsGetAncestorParent(hwnd) : WsGetWindow(hwnd, kGwOwner);
  WsRect area{0, 0, WsGetSystemMetrics(kSmCxScreen), WsGetSystemMetrics(kSmCyScreen)};
  if (center && WsIsWindow(center)) WsGetWindowRect(center, &area);
  WsPoint at{area.left + (area.Width() - me.Width()) / 2, area.top + (area.Height() - me.Height()) / 2};
  if (!child) {
    // Kept on the screen.
    at.x = std::clamp(at.x, 0, std::max(0, WsGetSystemMetrics(kSmCxScreen) - me.Width()));
    at.y = std::clamp(at.y, 0, std::max(0, WsGetSystemMetrics(kSmCyScreen) - me.Height()));
  } else {
    WsScreenToClient(WsGetAncestorParent(hwnd), &at);
  }
  return WsSetWindowPos(hwnd, nullptr, at.x, at.y, 0, 0, kSwpNoSize | kSwpNoZOrder | kSwpNoActivate);
}

bool WsSetDlgItemText(WsHwnd dialog, int id, const char* text)
{
  const WsHwnd h = WsGetDlgItem(dialog, id);
  return h && WsSetWindowText(h, text ? text : "");
}

std::string WsGetDlgItemText(WsHwnd dialog, int id)
{
  const WsHwnd h = WsGetDlgItem(dialog, id);
  return h ? WsGetWindowText(h) : std::string();
}

bool WsSetDlgItemInt(WsHwnd dialog, int id, int value, bool isSigned)
{
  const std::string text = isSigned ? std::to_string(value) : std::to_string(static_cast<unsigned>(value));
  return WsSetDlgItemText(dialog, id, text.c_str());
}

int WsGetDlgItemInt(WsHwnd dialog, int id, bool* ok, bool isSigned)
{
  if (ok) *ok = false;
  const WsHwnd h = WsGetDlgItem(dialog, id);
  if (!h) return 0;
  std::string text = WsGetWindowText(h);
  size_t i = 0;
  while (i < text.size() && text[i] == ' ') ++i;
  bool negative = false;
  if (isSigned && i < text.size() && text[i] == '-') {
    negative = true;
    ++i;
  }
  if (i >= text.size() || text[i] < '0' || text[i] > '9') return 0;
  long long v = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    v = v * 10 + (text[i] - '0');
    if (v > (isSigned ? static_cast<long long>(INT_MAX) + (negative ? 1 : 0) : static_cast<long long>(UINT_MAX))) return 0;
  }
  while (i < text.size() && text[i] == ' ') ++i;
  if (i != text.size()) return 0;
  if (ok) *ok = true;
  return static_cast<int>(negative ? -v : v);
}

bool WsCheckDlgButton(WsHwnd dialog, int id, uint32_t check)
{
  const WsHwnd h = WsGetDlgItem(dialog, id);
  if (!h) return false;
  WsSendMessage(h, kBmSetCheck, check, 0);
  return true;
}

uint32_t WsIsDlgButtonChecked(WsHwnd dialog, int id)
{
  const WsHwnd h = WsGetDlgItem(dialog, id);
  return h ? static_cast<uint32_t>(WsSendMessage(h, kBmGetCheck, 0, 0)) : 0;
}

WsResult WsSendDlgItemMessage(WsHwnd dialog, int id, uint32_t msg, WsWParam wParam, WsLParam lParam)
{
  const WsHwnd h = WsGetDlgItem(dialog, id);
  return h ? WsSendMessage(h, msg, wParam, lParam) : 0;
}

// ---------------------------------------------------------------------------
// Message boxes.

namespace {

constexpr int kBoxTextId = 0xFFFF;

intptr_t BoxProc(WsHwnd h, uint32_t msg, WsWParam w, WsLParam)
{
  if (msg == kWmCommand && WsHiWord(w) == kBnClicked) {
    const int id = WsLoWord(w);
    if (id != kBoxTextId && WsGetDlgItem(h, id)) {
      WsEndDialog(h, id);
      return 1;
    }
  }
  return 0;
}

}  // namespace

int WsMessageBox(WsHwnd owner, const char* text, const char* caption, uint32_t type)
{
  struct Button {
    int id;
    const char* label;
  };
  std::vector<Button> buttons;
  int cancel = 0;
  switch (type & 0xF) {
    case kMbOkCancel: buttons = {{kIdOk, "OK"}, {kIdCancel, "Cancel"}}; cancel = kIdCancel; break;
    case kMbAbortRetryIgnore: buttons = {{kIdAbort, "&Abort"}, {kIdRetry, "&Retry"}, {kIdIgnore, "&Ignore"}}; cancel = 0; break;
    case kMbYesNoCancel: buttons = {{kIdYes, "&Yes"}, {kIdNo, "&No"}, {kIdCancel, "Cancel"}}; cancel = kIdCancel; break;
    case kMbYesNo: buttons = {{kIdYes, "&Yes"}, {kIdNo, "&No"}}; cancel = 0; break;
    case kMbRetryCancel: buttons = {{kIdRetry, "&Retry"}, {kIdCancel, "Cancel"}}; cancel = kIdCancel; break;
    default: buttons = {{kIdOk, "OK"}}; cancel = kIdOk; break;
  }
  const size_t def = std::min<size_t>((type >> 8) & 0x3, buttons.size() - 1);
  if ((type & 0xF0) != 0) WsMessageBeep(type & 0xF0);

  DialogState state = StateForFont();
  state.modal = true;
  state.cancelId = cancel;
  state.boxText = text ? text : "";
  // The text wrapped at a third of the screen at most.
  WsRect textRect{0, 0, std::clamp(WsGetSystemMetrics(kSmCxScreen) / 3, 160, 480), 0};
  if (WsDC* dc = WsCreateCompatibleDC(nullptr)) {
    WsSelectFont(dc, state.font);
    WsDrawText(dc, state.boxText.c_str(), -1, &textRect, kDtCalcRect | kDtWordBreak | kDtNoPrefix | kDtExpandTabs);
    WsDeleteDC(dc);
  }
  constexpr int kMargin = 12, kButtonW = 75, kButtonH = 23, kGap = 6;
  const int buttonsW = static_cast<int>(buttons.size()) * kButtonW + (static_cast<int>(buttons.size()) - 1) * kGap;
  const int width = std::max(textRect.Width(), buttonsW) + 2 * kMargin;
  const int height = kMargin + std::max(textRect.Height(), state.baseY) + kMargin + kButtonH + kMargin;
  std::vector<PixelItem> items;
  PixelItem label;
  label.style = kWsVisible | kSsLeft;
  label.rect = WsRect{kMargin, kMargin, kMargin + std::max(textRect.Width(), 1), kMargin + std::max(textRect.Height(), state.baseY)};
  label.id = kBoxTextId;
  label.className = "STATIC";
  label.text = state.boxText;
  items.push_back(label);
  int x = (width - buttonsW) / 2;
  for (size_t i = 0; i < buttons.size(); ++i) {
    PixelItem b;
    b.style = kWsVisible | kWsTabStop | (i == def ? kBsDefPushButton : kBsPushButton) | (i == 0 ? kWsGroup : 0);
    b.rect = WsRect{x, height - kMargin - kButtonH, x + kButtonW, height - kMargin};
    b.id = buttons[i].id;
    b.className = "BUTTON";
    b.text = buttons[i].label;
    items.push_back(b);
    x += kButtonW + kGap;
  }
  const WsHwnd dlg = CreateDialogWindow(kWsPopup | kWsCaption | kWsSysMenu | kDsModalFrame, 0, caption ? caption : "Error",
                                        WsRect{0, 0, width, height}, true, items, owner, &BoxProc, 0, state);
  if (!dlg) return 0;
  if (const WsHwnd b = WsGetDlgItem(dlg, buttons[def].id)) WsSetFocus(b);
  const intptr_t r = RunModal(dlg, owner);
  return r < 0 ? 0 : static_cast<int>(r);
}

std::string WsMessageBoxText(WsHwnd box)
{
  const DialogState* s = StateOf(box);
  return s ? s->boxText : std::string();
}

// ---------------------------------------------------------------------------
// File choosers.

namespace {

bool RunChooser(WsOpenFileName* ofn, bool save)
{
  if (!ofn) return false;
  ofn->error = 0;
  PlatFileRequest req;
  req.save = save;
  req.title = ofn->title;
  // "description|patterns|..." pairs.
  std::vector<std::string> parts;
  size_t start = 0;
  while (start < ofn->filter.size()) {
    size_t end = ofn->filter.find('|', start);
    if (end == std::string::npos) end = ofn->filter.size();
    parts.push_back(ofn->filter.substr(start, end - start));
    start = end + 1;
  }
  for (size_t i = 0; i + 1 < parts.size(); i += 2) req.filters.push_back(PlatFileFilter{parts[i], parts[i + 1]});
  req.filterIndex = std::clamp(ofn->filterIndex - 1, 0, std::max(0, static_cast<int>(req.filters.size()) - 1));
  req.initialName = ofn->file;
  req.initialFolder = ofn->initialDir;
  if (save) req.defaultExtension = ofn->defExt;
  req.mustExist = (ofn->flags & kOfnFileMustExist) != 0;
  req.overwritePrompt = (ofn->flags & kOfnOverwritePrompt) != 0;
  req.pathMustExist = (ofn->flags & (kOfnPathMustExist | kOfnFileMustExist)) != 0;
  req.browseFilter = ofn->browseFilter;
  const PlatFileResult r = PlatRunFileChooser(ofn->owner ? WsGetRootNativeWindow(ofn->owner) : nullptr, req);
  if (r.status == PlatFileResult::kError) ofn->error = static_cast<uint32_t>(r.error);
  if (r.status != PlatFileResult::kOk) return false;
  // The chooser added the default extension before it judged the name.
  const std::string& path = r.path;
  if (path.size() >= static_cast<size_t>(kMaxPath)) {
    ofn->error = kFnErrBufferTooSmall;
    return false;
  }
  ofn->file = path;
  ofn->filterIndex = r.filterIndex + 1;
  return true;
}

}  // namespace

bool WsGetOpenFileName(WsOpenFileName* ofn) { return RunChooser(ofn, false); }
bool WsGetSaveFileName(WsOpenFileName* ofn) { return RunChooser(ofn, true); }
