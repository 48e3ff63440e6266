#include "platform/winsys/WsControls.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <vector>

#include "platform/winsys/WsControlBase.h"
#include "platform/winsys/WsTransfer.h"

WsResult WsListViewProc(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam);
WsResult WsTreeViewProc(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam);

namespace {

using wsctl::Base;

// ---------------------------------------------------------------------------
// Edit field.

struct Edit : Base {
  std::string text;
  size_t anchor = 0;
  size_t caret = 0;
  int xOff = 0;     // single line: pixels scrolled
  int topLine = 0;  // multi-line: first line shown
  size_t limit = 30000;
  bool focused = false;
  bool dragging = false;
  bool readOnly = false;

  bool Multi() const { return Style() & kEsMultiLine; }
  WsFont* Font() const { return font ? font : WsDefaultGuiFont(); }
  size_t SelStart() const { return std::min(anchor, caret); }
  size_t SelEnd() const { return std::max(anchor, caret); }

  // Lines of a multi-line field: [begin, end) offsets.
  std::vector<std::pair<size_t, size_t>> Lines() const
  {
    std::vector<std::pair<size_t, size_t>> v;
    size_t start = 0;
    for (;;) {
      const size_t lf = text.find('\n', start);
      if (lf == std::string::npos) {
        v.emplace_back(start, text.size());
        return v;
      }
      v.emplace_back(start, lf);
      start = lf + 1;
    }
  }
  int LineOf(size_t pos) const
  {
    const auto lines = Lines();
    for (size_t i = 0; i < lines.size(); ++i)
      if (pos <= lines[i].second) return static_cast<int>(i);
    return static_cast<int>(lines.size()) - 1;
  }
  int Width(size_t from, size_t to) const { return Font()->TextWidth(text.data() + from, to - from); }
  WsRect Area() const
  {
    WsRect r = Client();
    return WsRect{r.left + 1, r.top + 1, r.right - 1, r.bottom - 1};
  }
  int AlignOffset(size_t from, size_t to) const
  {
    if (Multi()) return 0;
    const WsRect a = Area();
    const int w = Width(from, to);
    const uint32_t align = Style() & 3;
    if (align == kEsRight) return std::max(0, a.Width() - w - 1);
    if (align == kEsCenter) return std::max(0, (a.Width() - w) / 2);
    return 0;
  }
  // Where a character offset is drawn (client coordinates of the caret).
  WsPoint CaretPoint(size_t pos) const
  {
    const WsRect a = Area();
    if (!Multi()) return WsPoint{a.left + AlignOffset(0, text.size()) + Width(0, pos) - xOff, a.top};
    const auto lines = Lines();
    const int li = LineOf(pos);
    const auto& l = lines[static_cast<size_t>(li)];
    return WsPoint{a.left + Width(l.first, std::min(pos, l.second)) - xOff, a.top + (li - topLine) * LineHeight()};
  }
  size_t PosAt(WsPoint p) const
  {
    const WsRect a = Area();
    size_t from = 0, to = text.size();
    int x = p.x - a.left + xOff;
    if (Multi()) {
      const auto lines = Lines();
      const int li = std::clamp(topLine + (p.y - a.top) / std::max(1, LineHeight()), 0, static_cast<int>(lines.size()) - 1);
      from = lines[static_cast<size_t>(li)].first;
      to = lines[static_cast<size_t>(li)].second;
    } else {
      x -= AlignOffset(0, text.size());
    }
    int acc = 0;
    for (size_t i = from; i < to; ++i) {
      const int w = Font()->CharWidth(static_cast<unsigned char>(text[i]));
      if (x < acc + w / 2) return i;
      acc += w;
    }
    return to;
  }
  void ScrollToCaret()
  {
    const WsRect a = Area();
    if (!Multi()) {
      const int cx = AlignOffset(0, text.size()) + Width(0, caret);
      if (cx - xOff < 0) xOff = cx;
      if (cx - xOff > a.Width() - 2) xOff = cx - (a.Width() - 2);
      if (Width(0, text.size()) <= a.Width() - 2) xOff = 0;
    } else {
      const int li = LineOf(caret);
      const int visible = std::max(1, a.Height() / std::max(1, LineHeight()));
      if (li < topLine) topLine = li;
      if (li >= topLine + visible) topLine = li - visible + 1;
    }
  }
  void Changed()
  {
    ScrollToCaret();
    Redraw();
    Command(kEnUpdate);
    Command(kEnChange);
  }
  void ReplaceSelection(const std::string& with)
  {
    std::string add = with;
    if (!Multi()) add.erase(std::remove(add.begin(), add.end(), '\n'), add.end());
    add.erase(std::remove(add.begin(), add.end(), '\r'), add.end());
    const size_t s = SelStart(), e = SelEnd();
    const size_t room = limit > text.size() - (e - s) ? limit - (text.size() - (e - s)) : 0;
    if (add.size() > room) add.resize(room);
    text.replace(s, e - s, add);
    anchor = caret = s + add.size();
  }
  void MoveCaret(size_t to, bool extend)
  {
    caret = std::min(to, text.size());
    if (!extend) anchor = caret;
    ScrollToCaret();
    Redraw();
  }

  void Paint()
  {
    WsPaintStruct ps;
    WsDC* dc = WsBeginPaint(hwnd, &ps);
    if (!dc) return;
    const bool enabled = WsIsWindowEnabled(hwnd);
    const WsBrush* brush = Prepare(dc, (readOnly || !enabled) ? kWmCtlColorStatic : kWmCtlColorEdit, kColorWindow, kColorWindowText);
    const WsColorRef fg = enabled ? WsGetTextColor(dc) : WsGetSysColor(kColorGrayText);
    const WsRect c = Client();
    WsFillRect(dc, c, brush);
    const WsRect a = Area();
    WsIntersectClipRect(dc, a);
    WsSetBkMode(dc, kTransparent);
    const int lh = LineHeight();
    auto drawRun = [&](size_t from, size_t to, int x, int y) {
      // Unselected and selected pieces of [from, to).
      const size_t ss = focused ? SelStart() : 0, se = focused ? SelEnd() : 0;
      size_t i = from;
      while (i < to) {
        const bool sel = i >= ss && i < se;
        size_t j = i;
        while (j < to && ((j >= ss && j < se) == sel)) ++j;
        const int w = Width(i, j);
        if (sel) {
          WsFillSolid(dc, WsRect{x, y, x + w, y + lh}, WsGetSysColor(kColorHighlight));
          WsSetTextColor(dc, WsGetSysColor(kColorHighlightText));
        } else {
          WsSetTextColor(dc, fg);
        }
        WsTextOut(dc, x, y, text.data() + i, static_cast<int>(j - i));
        x += w;
        i = j;
      }
    };
    if (!Multi()) {
      const int y = a.top + (a.Height() - lh) / 2;
      drawRun(0, text.size(), a.left + AlignOffset(0, text.size()) - xOff, y);
      if (focused) {
        const WsPoint cp = CaretPoint(caret);
        WsFillSolid(dc, WsRect{cp.x, y, cp.x + 1, y + lh}, fg);
      }
    } else {
      const auto lines = Lines();
      for (size_t li = static_cast<size_t>(std::max(0, topLine)); li < lines.size(); ++li) {
        const int y = a.top + (static_cast<int>(li) - topLine) * lh;
        if (y >= a.bottom) break;
        drawRun(lines[li].first, lines[li].second, a.left - xOff, y);
      }
      if (focused) {
        const WsPoint cp = CaretPoint(caret);
        WsFillSolid(dc, WsRect{cp.x, cp.y, cp.x + 1, cp.y + lh}, fg);
      }
    }
    WsEndPaint(hwnd, &ps);
  }

  WsResult Handle(uint32_t msg, WsWParam wParam, WsLParam lParam)
  {
    WsResult r = 0;
    if (FontMessage(msg, wParam, lParam, &r)) return r;
    switch (msg) {
      case kWmCreate: {
        const auto* cs = reinterpret_cast<const WsCreateStruct*>(lParam);
        text = cs && cs->name ? cs->name : "";
        readOnly = Style() & kEsReadOnly;
        anchor = caret = 0;
        return 0;
      }
      case kWmSetText:
        text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        if (!Multi()) text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
        text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
        if (text.size() > limit) text.resize(limit);
        anchor = caret = 0;
        xOff = 0;
        topLine = 0;
        Redraw();
        Command(kEnChange);
        return 1;
      case kWmGetText: {
        if (!lParam || wParam == 0) return 0;
        const size_t n = std::min(text.size(), static_cast<size_t>(wParam) - 1);
        std::memcpy(reinterpret_cast<char*>(lParam), text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = 0;
        return static_cast<WsResult>(n);
      }
      case kWmGetTextLength:
        return static_cast<WsResult>(text.size());
      case kWmPaint:
        Paint();
        return 0;
      case kWmEraseBkgnd:
        return 1;
      case kWmGetDlgCode:
        return kDlgcWantChars | kDlgcHasSetSel | kDlgcWantArrows | (Multi() ? kDlgcWantAllKeys : 0);
      case kWmSetCursor:
        WsSetCursor(WsLoadSystemCursor(WsSystemCursor::kIBeam));
        return 1;
      case kWmSetFocus:
        focused = true;
        Redraw();
        Command(kEnSetFocus);
        return 0;
      case kWmKillFocus:
        focused = false;
        Redraw();
        Command(kEnKillFocus);
        return 0;
      case kWmEnable:
        Redraw();
        return 0;
      case kWmLButtonDown:
      case kWmLButtonDblClk: {
        WsSetFocus(hwnd);
        if (!WsIsWindow(hwnd)) return 0;
        const size_t pos = PosAt(WsPoint{WsGetX(lParam), WsGetY(lParam)});
        if (msg == kWmLButtonDblClk) {
          size_t s = pos, e = pos;
          while (s > 0 && !std::isspace(static_cast<unsigned char>(text[s - 1]))) --s;
          while (e < text.size() && !std::isspace(static_cast<unsigned char>(text[e]))) ++e;
          anchor = s;
          MoveCaret(e, true);
          return 0;
        }
        MoveCaret(pos, wParam & kMkShift);
        dragging = true;
        WsSetCapture(hwnd);
        return 0;
      }
      case kWmMouseMove:
        if (dragging) MoveCaret(PosAt(WsPoint{WsGetX(lParam), WsGetY(lParam)}), true);
        return 0;
      case kWmLButtonUp:
        if (dragging && WsGetCapture() == hwnd) WsReleaseCapture();
        dragging = false;
        return 0;
      case kWmCaptureChanged:
        dragging = false;
        return 0;
      case kWmKeyDown: {
        const bool shift = WsGetKeyState(kVkShift) < 0;
        switch (static_cast<int>(wParam)) {
          case kVkLeft: MoveCaret(caret > 0 ? caret - 1 : 0, shift); break;
          case kVkRight: MoveCaret(caret + 1, shift); break;
          case kVkHome:
            if (Multi()) MoveCaret(Lines()[static_cast<size_t>(LineOf(caret))].first, shift);
            else MoveCaret(0, shift);
            break;
          case kVkEnd:
            if (Multi()) MoveCaret(Lines()[static_cast<size_t>(LineOf(caret))].second, shift);
            else MoveCaret(text.size(), shift);
            break;
          case kVkUp:
          case kVkDown:
            if (Multi()) {
              const auto lines = Lines();
              const int li = LineOf(caret);
              const int next = li + (wParam == kVkUp ? -1 : 1);
              if (next >= 0 && next < static_cast<int>(lines.size())) {
                const size_t col = caret - lines[static_cast<size_t>(li)].first;
                const auto& l = lines[static_cast<size_t>(next)];
                MoveCaret(std::min(l.first + col, l.second), shift);
              }
            }
            break;
          case kVkDelete:
            if (!readOnly) {
              if (SelStart() == SelEnd() && caret < text.size()) caret = anchor + 1;
              ReplaceSelection("");
              Changed();
            }
            break;
          default: break;
        }
        return 0;
      }
      case kWmChar: {
        const int c = static_cast<int>(wParam & 0xFF);
        if (c == 1) {  // Ctrl+A
          anchor = 0;
          MoveCaret(text.size(), true);
          return 0;
        }
        if (c == 3 || c == 24) {  // copy, cut
          if (SelStart() != SelEnd()) WsClipboardSetText(text.substr(SelStart(), SelEnd() - SelStart()));
          if (c == 24 && !readOnly) {
            ReplaceSelection("");
            Changed();
          }
          return 0;
        }
        if (readOnly) return 0;
        if (c == 22) {  // paste
          std::string clip;
          if (WsClipboardGetText(&clip)) {
            ReplaceSelection(clip);
            Changed();
          }
          return 0;
        }
        if (c == 8) {
          if (SelStart() == SelEnd() && caret > 0) anchor = caret - 1;
          ReplaceSelection("");
          Changed();
          return 0;
        }
        if (c == 13) {
          if (Multi() && (Style() & kEsWantReturn)) {
            ReplaceSelection("\n");
            Changed();
          }
          return 0;
        }
        if (c < 32 || c == 127) return 0;
        if ((Style() & kEsNumber) && (c < '0' || c > '9')) {
          WsMessageBeep(0);
          return 0;
        }
        ReplaceSelection(std::string(1, static_cast<char>(c)));
        Changed();
        return 0;
      }
      case kEmGetSel:
        if (wParam) *reinterpret_cast<uint32_t*>(wParam) = static_cast<uint32_t>(SelStart());
        if (lParam) *reinterpret_cast<uint32_t*>(lParam) = static_cast<uint32_t>(SelEnd());
        return static_cast<WsResult>(SelStart() | (SelEnd() << 16));
      case kEmSetSel: {
        const intptr_t s = static_cast<intptr_t>(wParam), e = lParam;
        if (s < 0) {
          anchor = caret;  // deselect
        } else {
          anchor = std::min(static_cast<size_t>(s), text.size());
          caret = e < 0 ? text.size() : std::min(static_cast<size_t>(e), text.size());
        }
        Redraw();
        return 0;
      }
      case kEmScrollCaret:
        ScrollToCaret();
        Redraw();
        return 1;
      case kEmReplaceSel:
        ReplaceSelection(lParam ? reinterpret_cast<const char*>(lParam) : "");
        Changed();
        return 0;
      case kEmLimitText:
        limit = wParam ? static_cast<size_t>(wParam) : 30000;
        return 0;
      case kEmSetReadOnly:
        readOnly = wParam != 0;
        Redraw();
        return 1;
      case kEmGetLineCount:
        return static_cast<WsResult>(Lines().size());
      default:
        return WsDefWindowProc(hwnd, msg, wParam, lParam);
    }
  }
};

// ---------------------------------------------------------------------------
// Up-down.

WsResult BuddyKeys(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, uintptr_t, uintptr_t ref);

struct UpDown : Base {
  int pos = 0;
  int lo = 0;
  int hi = 100;
  WsHwnd buddy = nullptr;

  void Step(int delta)
  {
    WsNmUpDown nm;
    nm.pos = pos;
    nm.delta = delta;
    if (Notify(&nm.hdr, kUdnDeltaPos) != 0) return;
    const WsHwnd self = hwnd;
    if (!WsIsWindow(self)) return;
    int64_t next = int64_t{pos} + nm.delta;
    const int a = std::min(lo, hi), b = std::max(lo, hi);
    if (Style() & kUdsWrap) {
      if (next > b) next = a;
      if (next < a) next = b;
    }
    pos = static_cast<int>(std::clamp<int64_t>(next, a, b));
    if ((Style() & kUdsSetBuddyInt) && buddy) WsSetWindowText(buddy, std::to_string(pos).c_str());
    WsSendMessage(Parent(), kWmVScroll, WsMakeWParam(kSbThumbPosition, pos), reinterpret_cast<WsLParam>(self));
  }
  void Detach()
  {
    if (buddy && WsIsWindow(buddy)) WsRemoveWindowSubclass(buddy, &BuddyKeys, reinterpret_cast<uintptr_t>(this));
    buddy = nullptr;
  }

  WsResult Handle(uint32_t msg, WsWParam wParam, WsLParam lParam)
  {
    switch (msg) {
      case kWmPaint: {
        WsPaintStruct ps;
        WsDC* dc = WsBeginPaint(hwnd, &ps);
        const WsRect c = Client();
        if (dc && !c.IsEmpty()) {
          WsRect up{c.left, c.top, c.right, c.top + c.Height() / 2}, down{c.left, up.bottom, c.right, c.bottom};
          WsFillSolid(dc, c, WsGetSysColor(kColorBtnFace));
          WsDrawEdge(dc, &up, kEdgeRaised, kBfRect);
          WsDrawEdge(dc, &down, kEdgeRaised, kBfRect);
        }
        WsEndPaint(hwnd, &ps);
        return 0;
      }
      case kWmLButtonDown: {
        const WsRect c = Client();
        Step(WsGetY(lParam) < c.top + c.Height() / 2 ? 1 : -1);
        return 0;
      }
      case kUdmSetBuddy: {
        const WsHwnd old = buddy;
        Detach();
        buddy = reinterpret_cast<WsHwnd>(wParam);
        if (buddy && (Style() & kUdsArrowKeys))
          WsSetWindowSubclass(buddy, &BuddyKeys, reinterpret_cast<uintptr_t>(this), reinterpret_cast<uintptr_t>(hwnd));
        return reinterpret_cast<WsResult>(old);
      }
      case kUdmGetBuddy:
        return reinterpret_cast<WsResult>(buddy);
      case kUdmSetRange32:
        lo = static_cast<int>(static_cast<intptr_t>(wParam));
        hi = static_cast<int>(lParam);
        return 0;
      case kUdmGetRange32:
        if (wParam) *reinterpret_cast<int*>(wParam) = lo;
        if (lParam) *reinterpret_cast<int*>(lParam) = hi;
        return 0;
      case kUdmSetPos:
      case kUdmSetPos32: {
        const int old = pos;
        pos = std::clamp(static_cast<int>(lParam), std::min(lo, hi), std::max(lo, hi));
        return old;
      }
      case kUdmGetPos:
      case kUdmGetPos32:
        return pos;
      case kWmDestroy:
        Detach();
        return 0;
      case kWmGetDlgCode:
        return 0;
      default:
        return WsDefWindowProc(hwnd, msg, wParam, lParam);
    }
  }
};

WsResult BuddyKeys(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, uintptr_t id, uintptr_t ref)
{
  if (msg == kWmKeyDown && (wParam == static_cast<WsWParam>(kVkUp) || wParam == static_cast<WsWParam>(kVkDown))) {
    const auto upDownHwnd = reinterpret_cast<WsHwnd>(ref);
    if (WsIsWindow(upDownHwnd)) {
      reinterpret_cast<UpDown*>(id)->Step(wParam == static_cast<WsWParam>(kVkUp) ? 1 : -1);
      return 0;
    }
  }
  if (msg == kWmNcDestroy) WsRemoveWindowSubclass(hwnd, &BuddyKeys, id);
  return WsDefSubclassProc(hwnd, msg, wParam, lParam);
}

// ---------------------------------------------------------------------------
// Buttons.

struct Button : Base {
  int check = 0;
  bool pushed = false;
  bool tracking = false;
  bool focused = false;

  uint32_t Type() const { return Style() & kBsTypeMask; }
  bool IsCheck() const
  {
    const uint32_t t = Type();
    return t == kBsCheckBox || t == kBsAutoCheckBox || t == kBsRadioButton || t == kBsAutoRadioButton;
  }
  void Click()
  {
    const uint32_t t = Type();
    if (t == kBsAutoCheckBox) check = check ? 0 : 1;
    if (t == kBsAutoRadioButton) check = 1;
    Redraw();
    Command(kBnClicked);
  }
  void Paint()
  {
    WsPaintStruct ps;
    WsDC* dc = WsBeginPaint(hwnd, &ps);
    if (!dc) return;
    const bool enabled = WsIsWindowEnabled(hwnd);
    const WsRect c = Client();
    const bool pushLike = (Style() & kBsPushLike) || !IsCheck();
    const WsBrush* brush = Prepare(dc, pushLike ? kWmCtlColorBtn : kWmCtlColorStatic, kColorBtnFace, kColorBtnText);
    WsFillRect(dc, c, brush);
    const std::string label = WsGetWindowText(hwnd);
    WsSetBkMode(dc, kTransparent);
    WsSetTextColor(dc, WsGetSysColor(enabled ? kColorBtnText : kColorGrayText));
    if (Type() == kBsGroupBox) {
      WsRect frame{c.left, c.top + LineHeight() / 2, c.right, c.bottom};
      WsDrawEdge(dc, &frame, kEdgeEtched, kBfRect);
      WsRect t{c.left + 8, c.top, c.right, c.top + LineHeight()};
      WsRect calc = t;
      WsDrawText(dc, label.c_str(), -1, &calc, kDtCalcRect | kDtSingleLine);
      WsFillRect(dc, WsRect{t.left - 2, t.top, calc.right + 2, t.bottom}, brush);
      WsDrawText(dc, label.c_str(), -1, &t, kDtSingleLine);
    } else if (pushLike) {
      WsRect edge = c;
      if (Type() == kBsDefPushButton || focused) WsFrameRect(dc, edge, 0), edge = WsRect{c.left + 1, c.top + 1, c.right - 1, c.bottom - 1};
      const bool down = pushed || (IsCheck() && check);
      if (down && IsCheck()) WsFillSolid(dc, edge, WsGetSysColor(kColor3dLight));
      WsDrawEdge(dc, &edge, down ? kEdgeSunken : kEdgeRaised, kBfRect | kBfAdjust);
      WsRect t = c;
      if (down) t = t.Offset(1, 1);
      WsDrawText(dc, label.c_str(), -1, &t, kDtCenter | kDtVCenter | kDtSingleLine);
      if (focused) WsDrawFocusRect(dc, WsRect{c.left + 4, c.top + 4, c.right - 4, c.bottom - 4});
    } else {
      const int box = 13;
      const int y = c.top + (c.Height() - box) / 2;
      WsRect b{c.left, y, c.left + box, y + box};
      WsFillSolid(dc, b, WsGetSysColor(pushed ? kColorBtnFace : kColorWindow));
      WsDrawEdge(dc, &b, kEdgeSunken, kBfRect);
      if (check) {
        for (int i = 0; i < 3; ++i) WsFillSolid(dc, WsRect{b.left + 3 + i, y + 6 + i, b.left + 4 + i, y + 9 + i}, 0);
        for (int i = 0; i < 4; ++i) WsFillSolid(dc, WsRect{b.left + 6 + i, y + 7 - i, b.left + 7 + i, y + 10 - i}, 0);
      }
      WsRect t{c.left + box + 4, c.top, c.right, c.bottom};
      WsDrawText(dc, label.c_str(), -1, &t, kDtVCenter | kDtSingleLine);
      if (focused) WsDrawFocusRect(dc, t);
    }
    WsEndPaint(hwnd, &ps);
  }
  WsResult Handle(uint32_t msg, WsWParam wParam, WsLParam lParam)
  {
    WsResult r = 0;
    if (FontMessage(msg, wParam, lParam, &r)) return r;
    switch (msg) {
      case kWmPaint: Paint(); return 0;
      case kWmEraseBkgnd: return 1;
      case kWmGetDlgCode: {
        const uint32_t t = Type();
        if (t == kBsPushButton) return kDlgcButton | kDlgcUndefPushButton;
        if (t == kBsDefPushButton) return kDlgcButton | kDlgcDefPushButton;
        if (t == kBsRadioButton || t == kBsAutoRadioButton) return kDlgcButton | kDlgcRadioButton;
        if (t == kBsGroupBox) return kDlgcStatic;
        return kDlgcButton;
      }
      case kWmSetText: {
        const WsResult res = WsDefWindowProc(hwnd, msg, wParam, lParam);
        Redraw();
        return res;
      }
      case kWmSetFocus: focused = true; Redraw(); return 0;
      case kWmKillFocus: focused = false; pushed = false; Redraw(); return 0;
      case kWmEnable: Redraw(); return 0;
      case kWmLButtonDown:
      case kWmLButtonDblClk:
        if (Type() == kBsGroupBox) return 0;
        WsSetFocus(hwnd);
        if (!WsIsWindow(hwnd)) return 0;
        pushed = true;
        tracking = true;
        WsSetCapture(hwnd);
        Redraw();
        return 0;
      case kWmMouseMove:
        if (tracking) {
          const bool in = Client().Contains(WsPoint{WsGetX(lParam), WsGetY(lParam)});
          if (in != pushed) {
            pushed = in;
            Redraw();
          }
        }
        return 0;
      case kWmLButtonUp: {
        if (!tracking) return 0;
        const bool in = Client().Contains(WsPoint{WsGetX(lParam), WsGetY(lParam)});
        tracking = false;
        pushed = false;
        if (WsGetCapture() == hwnd) WsReleaseCapture();
        Redraw();
        if (in) Click();
        return 0;
      }
      case kWmCaptureChanged:
        tracking = false;
        if (pushed) {
          pushed = false;
          Redraw();
        }
        return 0;
      case kWmKeyDown:
        if (wParam == static_cast<WsWParam>(kVkSpace)) {
          pushed = true;
          Redraw();
        }
        return 0;
      case kWmKeyUp:
        if (wParam == static_cast<WsWParam>(kVkSpace) && pushed) {
          pushed = false;
          Click();
        }
        return 0;
      case kBmGetCheck: return check;
      case kBmSetCheck:
        if (check != static_cast<int>(wParam)) {
          check = static_cast<int>(wParam);
          Redraw();
        }
        return 0;
      case kBmGetState: return (check & 3) | (pushed ? 4 : 0) | (focused ? 8 : 0);
      case kBmSetState:
        pushed = wParam != 0;
        Redraw();
        return 0;
      case kBmClick: Click(); return 0;
      default: return WsDefWindowProc(hwnd, msg, wParam, lParam);
    }
  }
};

// ---------------------------------------------------------------------------
// Static text.

struct Static : Base {
  WsResult Handle(uint32_t msg, WsWParam wParam, WsLParam lParam)
  {
    WsResult r = 0;
    if (FontMessage(msg, wParam, lParam, &r)) return r;
    switch (msg) {
      case kWmPaint: {
        WsPaintStruct ps;
        WsDC* dc = WsBeginPaint(hwnd, &ps);
        if (dc) {
          const WsBrush* brush = Prepare(dc, kWmCtlColorStatic, kColorBtnFace, kColorWindowText);
          WsRect c = Client();
          WsFillRect(dc, c, brush);
          if (Style() & kSsSunken) WsDrawEdge(dc, &c, kBdrSunkenOuter, kBfRect | kBfAdjust);
          if (!WsIsWindowEnabled(hwnd)) WsSetTextColor(dc, WsGetSysColor(kColorGrayText));
          WsSetBkMode(dc, kTransparent);
          const uint32_t align = Style() & 3;
          const std::string text = WsGetWindowText(hwnd);
          WsDrawText(dc, text.c_str(), -1, &c,
                     (align == kSsCenter ? kDtCenter : align == kSsRight ? kDtRight : kDtLeft) | kDtWordBreak);
        }
        WsEndPaint(hwnd, &ps);
        return 0;
      }
      case kWmEraseBkgnd: return 1;
      case kWmSetText: {
        const WsResult res = WsDefWindowProc(hwnd, msg, wParam, lParam);
        Redraw();
        return res;
      }
      case kWmNcHitTest: return (Style() & kSsNotify) ? kHtClient : kHtTransparent;
      case kWmGetDlgCode: return kDlgcStatic;
      case kWmLButtonDown:
        if (Style() & kSsNotify) Command(0);
        return 0;
      default: return WsDefWindowProc(hwnd, msg, wParam, lParam);
    }
  }
};

// ---------------------------------------------------------------------------
// List box.

struct ListBox : Base {
  struct Item {
    std::string text;
    intptr_t data = 0;
  };
  std::vector<Item> items;
  int sel = -1;
  bool focused = false;
  wsctl::ScrollStrip strip;

  bool Scrolls() const { return Style() & kWsVScroll; }
  // The area the scroll strip runs down the right of: inside the frame.
  WsRect StripClient() const
  {
    const WsRect c = Client();
    return WsRect{c.left, c.top + 1, c.right - 1, c.bottom - 1};
  }
  WsRect ItemArea() const
  {
    WsRect c = Client();
    c = WsRect{c.left + 1, c.top + 1, c.right - 1, c.bottom - 1};
    if (Scrolls() && strip.Needed()) c.right -= wsctl::ScrollStrip::kWidth;
    return c;
  }
  void Layout()
  {
    WsRect c = Client();
    strip.page = std::max(1, (c.Height() - 2) / std::max(1, LineHeight()));
    strip.count = static_cast<int>(items.size());
    strip.Clamp();
  }
  void Ensure(int i)
  {
    Layout();
    if (i < 0) return;
    strip.Reveal(i);
  }
  void Select(int i, bool notify)
  {
    i = items.empty() ? -1 : std::clamp(i, 0, static_cast<int>(items.size()) - 1);
    if (i == sel) return;
    sel = i;
    Ensure(i);
    Redraw();
    if (notify && (Style() & kLbsNotify)) Command(kLbnSelChange);
  }
  int Insert(int at, const char* text)
  {
    Item it{text ? text : "", 0};
    if (at < 0 || at > static_cast<int>(items.size())) at = static_cast<int>(items.size());
    if (Style() & kLbsSort) {
      at = 0;
      while (at < static_cast<int>(items.size()) && strcasecmp(items[static_cast<size_t>(at)].text.c_str(), it.text.c_str()) <= 0) ++at;
    }
    items.insert(items.begin() + at, it);
    if (sel >= at) ++sel;
    Layout();
    Redraw();
    return at;
  }
  WsResult Handle(uint32_t msg, WsWParam wParam, WsLParam lParam)
  {
    WsResult r = 0;
    if (FontMessage(msg, wParam, lParam, &r)) {
      Layout();
      return r;
    }
    const int n = static_cast<int>(items.size());
    const int index = static_cast<int>(static_cast<intptr_t>(wParam));
    switch (msg) {
      case kWmSize: Layout(); return 0;
      case kWmPaint: {
        WsPaintStruct ps;
        WsDC* dc = WsBeginPaint(hwnd, &ps);
        if (dc) {
          Layout();
          const WsBrush* brush = Prepare(dc, kWmCtlColorListBox, kColorWindow, kColorWindowText);
          WsRect c = Client();
          WsFillRect(dc, c, brush);
          WsFrameRect(dc, c, WsGetSysColor(kColorBtnShadow));
          const WsColorRef fg = WsGetTextColor(dc);
          const WsRect a = ItemArea();
          const int lh = LineHeight();
          WsSetBkMode(dc, kTransparent);
          for (int i = strip.top; i < n; ++i) {
            const int y = a.top + (i - strip.top) * lh;
            if (y >= a.bottom) break;
            WsRect row{a.left, y, a.right, y + lh};
            if (i == sel) {
              WsFillSolid(dc, row, WsGetSysColor(kColorHighlight));
              WsSetTextColor(dc, WsGetSysColor(kColorHighlightText));
            } else {
              WsSetTextColor(dc, fg);
            }
            WsRect t{row.left + 2, row.top, row.right, row.bottom};
            WsDrawText(dc, items[static_cast<size_t>(i)].text.c_str(), -1, &t, kDtSingleLine | kDtNoPrefix | kDtVCenter);
            if (i == sel && focused) WsDrawFocusRect(dc, row);
          }
          if (Scrolls() && strip.Needed()) strip.Paint(dc, StripClient());
        }
        WsEndPaint(hwnd, &ps);
        return 0;
      }
      case kWmEraseBkgnd: return 1;
      case kWmGetDlgCode: return kDlgcWantArrows | kDlgcWantChars;
      case kWmSetFocus: focused = true; Redraw(); return 0;
      case kWmKillFocus: focused = false; Redraw(); return 0;
      case kWmLButtonDown:
      case kWmLButtonDblClk: {
        WsSetFocus(hwnd);
        if (!WsIsWindow(hwnd)) return 0;
        const WsPoint p{WsGetX(lParam), WsGetY(lParam)};
        if (Scrolls() && strip.PressIn(hwnd, StripClient(), p)) return 0;
        const WsRect a = ItemArea();
        if (!a.Contains(p)) return 0;
        const int i = strip.top + (p.y - a.top) / std::max(1, LineHeight());
        if (i < n) {
          Select(i, true);
          if (msg == kWmLButtonDblClk && (Style() & kLbsNotify)) Command(kLbnDblClk);
        }
        return 0;
      }
      case kWmMouseMove: strip.DragIn(hwnd, StripClient(), WsPoint{WsGetX(lParam), WsGetY(lParam)}); return 0;
      case kWmLButtonUp:
        if (strip.dragging) {
          strip.dragging = false;
          if (WsGetCapture() == hwnd) WsReleaseCapture();
        }
        return 0;
      case kWmCaptureChanged: strip.dragging = false; return 0;
      case kWmKeyDown: {
        Layout();
        int next = sel;
        switch (static_cast<int>(wParam)) {
          case kVkUp: next = sel - 1; break;
          case kVkDown: next = sel + 1; break;
          case kVkPrior: next = sel - strip.page; break;
          case kVkNext: next = sel + strip.page; break;
          case kVkHome: next = 0; break;
          case kVkEnd: next = n - 1; break;
          default: return 0;
        }
        if (n > 0) Select(std::clamp(next, 0, n - 1), true);
        return 0;
      }
      case kLbAddString: return Insert(-1, reinterpret_cast<const char*>(lParam));
      case kLbInsertString: return Insert(index, reinterpret_cast<const char*>(lParam));
      case kLbDeleteString:
        if (index < 0 || index >= n) return kLbErr;
        items.erase(items.begin() + index);
        if (sel == index) sel = -1;
        else if (sel > index) --sel;
        Layout();
        Redraw();
        return static_cast<WsResult>(items.size());
      case kLbResetContent:
        items.clear();
        sel = -1;
        strip.top = 0;
        Layout();
        Redraw();
        return 0;
      case kLbSetCurSel:
        if (index < 0 || index >= n) {
          sel = -1;
          Redraw();
          return index == -1 ? 0 : kLbErr;
        }
        Select(index, false);
        return sel;
      case kLbGetCurSel: return sel;
      case kLbGetText:
        if (index < 0 || index >= n || !lParam) return kLbErr;
        std::memcpy(reinterpret_cast<char*>(lParam), items[static_cast<size_t>(index)].text.c_str(),
                    items[static_cast<size_t>(index)].text.size() + 1);
        return static_cast<WsResult>(items[static_cast<size_t>(index)].text.size());
      case kLbGetTextLen:
        return index < 0 || index >= n ? kLbErr : static_cast<WsResult>(items[static_cast<size_t>(index)].text.size());
      case kLbGetCount: return n;
      case kLbGetTopIndex: return strip.top;
      case kLbSetTopIndex:
        strip.top = index;
        Layout();
        Redraw();
        return 0;
      case kLbGetItemData: return index < 0 || index >= n ? kLbErr : items[static_cast<size_t>(index)].data;
      case kLbSetItemData:
        if (index < 0 || index >= n) return kLbErr;
        items[static_cast<size_t>(index)].data = lParam;
        return 0;
      case kLbGetItemHeight: return LineHeight();
      case kLbFindStringExact: {
        const char* s = reinterpret_cast<const char*>(lParam);
        for (int i = std::max(0, index + 1); s && i < n; ++i)
          if (strcasecmp(items[static_cast<size_t>(i)].text.c_str(), s) == 0) return i;
        for (int i = 0; s && i <= std::min(index, n - 1); ++i)
          if (strcasecmp(items[static_cast<size_t>(i)].text.c_str(), s) == 0) return i;
        return kLbErr;
      }
      default: return WsDefWindowProc(hwnd, msg, wParam, lParam);
    }
  }
};

}  // namespace

bool WsInitCommonControls()
{
  struct Entry {
    const char* name;
    WsWndProc proc;
    uint32_t style;
  };
  static const Entry kEntries[] = {
      {"EDIT", &wsctl::Proc<Edit>, kCsDblClks},
      {"msctls_updown32", &wsctl::Proc<UpDown>, 0},
      {"BUTTON", &wsctl::Proc<Button>, kCsDblClks},
      {"STATIC", &wsctl::Proc<Static>, 0},
      {"LISTBOX", &wsctl::Proc<ListBox>, kCsDblClks},
      {"SysListView32", &WsListViewProc, kCsDblClks},
      {"SysTreeView32", &WsTreeViewProc, kCsDblClks},
  };
  bool all = true;
  for (const Entry& e : kEntries) {
    if (WsIsClassRegistered(e.name)) continue;
    WsWndClass c;
    c.className = e.name;
    c.proc = e.proc;
    c.style = e.style;
    c.windowExtra = 8;
    c.instance = WsModule();
    c.cursor = WsLoadSystemCursor(WsSystemCursor::kArrow);
    all = WsRegisterClass(c) && all;
  }
  return all;
}
