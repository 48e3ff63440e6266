#include "quorumrack/editor/GuiControl.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <set>

namespace {

std::set<const GuiControl*>& LiveControls()
{
  static std::set<const GuiControl*> live;
  return live;
}

int64_t Abs64(int64_t v) { return v < 0 ? -v : v; }

constexpr const char16_t* kGlyphFont = u"Webdings,9";
constexpr const char* kGlyph = "6";

}  // namespace

// ---------------------------------------------------------------------------
// The default formatter.

int32_t DecimalFormat::Parse(const char* text)
{
  if (!text) return 0;
  const long v = std::strtol(text, nullptr, 10);
  return static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

void DecimalFormat::Format(std::string* out, int32_t value)
{
  if (!out) return;
  char buf[128];
  std::snprintf(buf, sizeof buf, "%d", value);
  *out = buf;
}

DecimalFormat& DecimalFormat::Instance()
{
  static DecimalFormat instance;
  return instance;
}

// ---------------------------------------------------------------------------
// The base.

GuiControl::GuiControl() { LiveControls().insert(this); }

GuiControl::~GuiControl()
{
  LiveControls().erase(this);
  WsDeleteBitmap(backBuffer_);
  backBuffer_ = nullptr;
}

GuiControl* GuiControlOf(WsHwnd hwnd)
{
  if (!WsIsWindow(hwnd)) return nullptr;
  auto* c = reinterpret_cast<GuiControl*>(WsGetWindowLong(hwnd, 0));
  if (!c || !LiveControls().count(c) || c->Hwnd() != hwnd) return nullptr;
  return c;
}

bool GuiControl::ProcessWindowMessage(WsHwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result,
                                      uint32_t mapId)
{
  if (mapId != 0) return false;
  return HandleCommon(msg, wParam, lParam, result);
}

WsResult GuiControl::Notify(int32_t code)
{
  if (!hwnd_) return 0;
  GuiNotify n;
  n.hdr.code = code;
  n.value = value_;
  n.tag = tag_;
  return WsNotifyParent(hwnd_, &n.hdr);
}

void GuiControl::NotifyClick() { Notify(kNmClick); }
void GuiControl::NotifyDoubleClick() { Notify(kNmDblClk); }
void GuiControl::NotifyRightClick() { Notify(kNmRClick); }
void GuiControl::NotifyRightDoubleClick() { Notify(kNmRDblClk); }
void GuiControl::NotifyBeginTrack() { Notify(GUIN_BEGINTRACK); }
void GuiControl::NotifyEndTrack() { Notify(GUIN_ENDTRACK); }
void GuiControl::NotifyDropDown() { Notify(GUIN_DROPDOWN); }

void GuiControl::Redraw()
{
  if (hwnd_) WsRedrawWindow(hwnd_, nullptr, kRdwInvalidate);
}

void GuiControl::SetRange(const GuiRange* range, bool notify, bool redraw)
{
  const GuiRange r = range ? *range : GuiRange{};
  range_.min = r.min;
  range_.max = r.max;
  const int32_t lo = std::min(r.min, r.max), hi = std::max(r.min, r.max);
  range_.def = std::clamp(r.def, lo, hi);
  direction_ = r.min < r.max ? 1 : (r.min > r.max ? -1 : 0);
  const int64_t line = std::max<int64_t>(1, Abs64(r.line)) * direction_;
  const int64_t page0 = r.page != 0 ? Abs64(r.page) : Abs64(int64_t{r.max} - r.min) / 8;
  const int64_t page = (Abs64(line) > page0 ? Abs64(line) : page0) * direction_;
  range_.line = static_cast<int32_t>(std::clamp<int64_t>(line, INT32_MIN, INT32_MAX));
  range_.page = static_cast<int32_t>(std::clamp<int64_t>(page, INT32_MIN, INT32_MAX));
  SetValue(value_, notify, redraw);
}

void GuiControl::SetValue(int32_t value, bool notify, bool redraw)
{
  const int32_t v = std::clamp(value, Lo(), Hi());
  if (v == value_) return;
  value_ = v;
  if (redraw) Redraw();
  if (notify) Notify(GUIN_VALUECHANGED);
}

void GuiControl::ResetValue(bool notify, bool redraw) { SetValue(range_.def, notify, redraw); }

void GuiControl::PaintBackground(WsDC* dc, const WsRect& clip)
{
  WsRect r;
  WsGetClientRect(hwnd_, &r);
  if (Inverted()) {
    WsFillSolid(dc, r, GuiColor(textColor_));
  } else if (backPicture_) {
    const WsRect p = WsIntersect(r, clip);
    if (!p.IsEmpty()) {
      WsPoint corners[2] = {{p.left, p.top}, {p.right, p.bottom}};
      if (WsGetWindowLong(hwnd_, kGwlStyle) & kWsChild) WsMapWindowPoints(hwnd_, WsGetAncestorParent(hwnd_), corners, 2);
      backPicture_->DrawPart(dc, 0, 0, WsPoint{p.left, p.top}, WsRect{corners[0].x, corners[0].y, corners[1].x, corners[1].y});
    }
  } else {
    WsFillSolid(dc, r, GuiColor(backColor_));
  }
  WsRect edge = r;
  switch ((style_ & kGuiStyleBorderMask) >> kGuiStyleBorderShift) {
    case kGuiBorderSimple: {
      const WsColorRef c = GuiColor(textColor_);
      WsFillSolid(dc, WsRect{r.left, r.top, r.right, r.top + 1}, c);
      WsFillSolid(dc, WsRect{r.left, r.top, r.left + 1, r.bottom}, c);
      WsFillSolid(dc, WsRect{r.right - 1, r.top, r.right, r.bottom}, c);
      WsFillSolid(dc, WsRect{r.left, r.bottom - 1, r.right, r.bottom}, c);
      break;
    }
    case kGuiBorderBump: WsDrawEdge(dc, &edge, kEdgeBump, kBfRect); break;
    case kGuiBorderEtched: WsDrawEdge(dc, &edge, kEdgeEtched, kBfRect); break;
    case kGuiBorderRaised: WsDrawEdge(dc, &edge, kBdrRaisedOuter, kBfRect); break;
    case kGuiBorderSunken: WsDrawEdge(dc, &edge, kBdrSunkenInner, kBfRect); break;
    default: break;
  }
}

void GuiControl::GetContentRect(WsRect* out)
{
  if (!out) return;
  WsRect r;
  WsGetClientRect(hwnd_, &r);
  int inset = 0;
  switch ((style_ & kGuiStyleBorderMask) >> kGuiStyleBorderShift) {
    case kGuiBorderSimple:
    case kGuiBorderRaised:
    case kGuiBorderSunken: inset = 1; break;
    case kGuiBorderBump:
    case kGuiBorderEtched: inset = 2; break;
    default: break;
  }
  *out = WsRect{r.left + inset, r.top + inset, r.right - inset, r.bottom - inset};
}

void GuiControl::GetGlyphRect(WsRect* out, WsDC* dc)
{
  if (!out) return;
  PlatRef<IGuiFont> font;
  if (manager_) manager_->GetFont(kGlyphFont, font.Out());
  WsDC* use = dc ? dc : WsGetDC(hwnd_);
  WsFont* old = WsSelectFont(use, font ? font->GetHandle() : nullptr);
  WsSize size;
  WsGetTextExtentPoint(use, kGlyph, 1, &size);
  WsSelectFont(use, old);
  if (!dc) WsReleaseDC(hwnd_, use);
  WsRect c;
  GetContentRect(&c);
  if (Horizontal()) *out = WsRect{c.right - size.cx, c.top, c.right, c.bottom};
  else *out = WsRect{c.right - size.cx, c.bottom - size.cy, c.right, c.bottom};
}

void GuiControl::DrawGlyph(WsDC* dc)
{
  if (!(style_ & kGuiStyleDropdownVisible)) return;
  PlatRef<IGuiFont> font;
  if (manager_) manager_->GetFont(kGlyphFont, font.Out());
  WsRect c;
  GetContentRect(&c);
  WsFont* old = WsSelectFont(dc, font ? font->GetHandle() : nullptr);
  WsSetBkMode(dc, kTransparent);
  WsSetTextColor(dc, GuiColor(Inverted() ? backColor_ : textColor_));
  const uint32_t align = WsSetTextAlign(dc, kTaRight | kTaBottom);
  WsTextOut(dc, c.right, c.bottom, kGlyph, 1);
  WsSetTextAlign(dc, align);
  WsSelectFont(dc, old);
}

WsPoint GuiControl::CursorInClient() const
{
  WsPoint p = WsGetMessagePos();
  WsScreenToClient(hwnd_, &p);
  return p;
}

bool GuiControl::CursorInClientRect() const
{
  WsRect r;
  WsGetClientRect(hwnd_, &r);
  return r.Contains(CursorInClient());
}

bool GuiControl::OnGlyphSetCursor(WsHwnd, WsWParam, WsLParam, WsResult& result)
{
  if (!(style_ & kGuiStyleDropdownActive)) return false;
  WsRect g;
  GetGlyphRect(&g, nullptr);
  if (!g.Contains(CursorInClient())) return false;
  WsCursor* cursor = nullptr;
  if (manager_ && PlatSucceeded(manager_->GetDropdownCursor(&cursor))) WsSetCursor(cursor);
  result = 1;
  return true;
}

bool GuiControl::OnGlyphButtonDown(uint32_t, WsWParam, WsLParam lParam, WsResult& result)
{
  if (!(style_ & kGuiStyleDropdownActive)) return false;
  WsRect g, c;
  GetGlyphRect(&g, nullptr);
  WsGetClientRect(hwnd_, &c);
  const WsRect hit{g.left, g.top, c.right, c.bottom};
  if (!hit.Contains(WsPoint{WsGetX(lParam), WsGetY(lParam)})) return false;
  NotifyDropDown();
  result = 0;
  return true;
}

void GuiControl::GetTextRect(WsRect* out, WsDC* dc)
{
  if (!out) return;
  WsRect r, c;
  WsGetClientRect(hwnd_, &r);
  r = WsRect{r.left + margins_.left, r.top + margins_.top, r.right - margins_.right, r.bottom - margins_.bottom};
  GetContentRect(&c);
  r = WsRect{std::max(r.left, c.left), std::max(r.top, c.top), std::min(r.right, c.right), std::min(r.bottom, c.bottom)};
  if (style_ & kGuiStyleDropdownVisible) {
    WsRect g;
    GetGlyphRect(&g, dc);
    r.right -= g.Width();
  }
  *out = r;
}

void GuiControl::DrawAlignedText(WsDC* dc, const char* text, const WsRect& rect, bool multiline)
{
  WsFont* old = font_ ? WsSelectFont(dc, font_->GetHandle()) : nullptr;
  uint32_t format = kDtNoPrefix | kDtExpandTabs | (multiline ? kDtWordBreak : kDtSingleLine);
  switch (HorzAlign()) {
    case kGuiAlignNear: break;
    case kGuiAlignFar: format |= kDtRight; break;
    default: format |= kDtCenter; break;
  }
  WsRect calc = rect;
  const int h = WsDrawText(dc, text, -1, &calc, format | kDtCalcRect);
  const int top = (rect.top + rect.bottom - h) / 2;
  WsRect draw{rect.left, top, rect.right, top + h};
  WsSetBkMode(dc, kTransparent);
  WsSetTextColor(dc, GuiColor(Inverted() ? backColor_ : textColor_));
  const uint32_t align = WsSetTextAlign(dc, 0);
  WsDrawText(dc, text, -1, &draw, format);
  WsSetTextAlign(dc, align);
  if (font_) WsSelectFont(dc, old);
}

void GuiControl::Paint(WsDC* dc, const WsRect& clip) { PaintBackground(dc, clip); }

std::string GuiControl::TemplateType(const FormTemplateRecord* record)
{
  const char16_t* attributes = nullptr;
  if (!record || !GetTemplateStrings(record, nullptr, nullptr, nullptr, &attributes)) return std::string();
  GuiAttributes map;
  ParseAttributes(attributes, &map);
  return GuiAttribute(map, "type");
}

// ---------------------------------------------------------------------------
// The common handler.

void GuiControl::RebuildBackBuffer()
{
  WsDeleteBitmap(backBuffer_);
  backBuffer_ = nullptr;
  if (paintsDirect_) return;
  WsRect r;
  WsGetClientRect(hwnd_, &r);
  WsDC* dc = WsGetDC(hwnd_);
  backBuffer_ = WsCreateCompatibleBitmap(dc, r.Width(), r.Height());
  WsReleaseDC(hwnd_, dc);
}

void GuiControl::OnPaint(WsDC* given)
{
  if (given) {
    WsRect r;
    WsGetClientRect(hwnd_, &r);
    Paint(given, r);
    return;
  }
  WsPaintStruct ps;
  WsDC* dc = WsBeginPaint(hwnd_, &ps);
  if (dc) {
    if (paintsDirect_) {
      Paint(dc, ps.paint);
    } else if (backBuffer_) {
      WsDC* mem = WsCreateCompatibleDC(dc);
      WsBitmap* old = WsSelectBitmap(mem, backBuffer_);
      Paint(mem, ps.paint);
      WsBitBlt(dc, ps.paint.left, ps.paint.top, ps.paint.Width(), ps.paint.Height(), mem, ps.paint.left, ps.paint.top);
      WsSelectBitmap(mem, old);
      WsDeleteDC(mem);
    }
  }
  WsEndPaint(hwnd_, &ps);
}

namespace {

// Up to four decimal integers separated by commas.
int ReadInts(const std::string& text, int out[4])
{
  int n = 0;
  size_t i = 0;
  while (n < 4 && i < text.size()) {
    size_t j = i;
    if (j < text.size() && (text[j] == '-' || text[j] == '+')) ++j;
    if (j >= text.size() || text[j] < '0' || text[j] > '9') break;
    char* end = nullptr;
    const long v = std::strtol(text.c_str() + i, &end, 10);
    out[n++] = static_cast<int>(std::clamp<long>(v, -100000, 100000));
    i = static_cast<size_t>(end - text.c_str());
    if (i >= text.size() || text[i] != ',') break;
    ++i;
  }
  return n;
}

}  // namespace

void GuiControl::ApplyTemplate(WsWParam wParam, const FormTemplateRecord* record)
{
  const char16_t *className = nullptr, *caption = nullptr, *fontSpec = nullptr, *attributes = nullptr;
  if (record && !GetTemplateStrings(record, &className, &caption, &fontSpec, &attributes)) record = nullptr;
  if (record)
    WsSetWindowPos(hwnd_, nullptr, record->x, record->y, record->width, record->height, kSwpNoZOrder | kSwpNoActivate);
  PlatRef<IGuiPicture> back, pic;
  if (record && record->backPictureId && manager_) manager_->GetPicture(record->backPictureId, back.Out());
  WsSendMessage(hwnd_, GUIM_SETBACKPICTURE, reinterpret_cast<WsWParam>(back.Get()), 0);
  if (record && record->pictureId && manager_) manager_->GetPicture(record->pictureId, pic.Out());
  WsSendMessage(hwnd_, GUIM_SETPICTURE, reinterpret_cast<WsWParam>(pic.Get()), 0);
  if (record) {
    WsSendMessage(hwnd_, GUIM_SETBACKCOLOR, record->backColor, 0);
    WsSendMessage(hwnd_, GUIM_SETTEXTCOLOR, record->textColor, 0);
  }
  WsSetWindowText(hwnd_, GuiNarrow(caption).c_str());
  PlatRef<IGuiFont> font;
  if (fontSpec && *fontSpec && manager_) manager_->GetFont(fontSpec, font.Out());
  WsSendMessage(hwnd_, GUIM_SETFONT, reinterpret_cast<WsWParam>(font.Get()), 1);
  GuiAttributes attrs;
  ParseAttributes(attributes, &attrs);
  const std::string& ws = GuiAttribute(attrs, "windowstyle");
  const uint32_t show = ws.find("hidden") != std::string::npos ? kSwpHideWindow : kSwpShowWindow;
  WsSetWindowPos(hwnd_, nullptr, 0, 0, 0, 0, show | kSwpNoMove | kSwpNoSize | kSwpNoZOrder | kSwpNoActivate);
  WsEnableWindow(hwnd_, ws.find("disabled") == std::string::npos);

  uint32_t mask = 0xFF0000u, bits = 0;
  const std::string& ha = GuiAttribute(attrs, "horzalign");
  bits |= (ha == "right" ? 2u : ha == "left" ? 1u : 0u) << kGuiStyleHorzAlignShift;
  const std::string& va = GuiAttribute(attrs, "vertalign");
  bits |= (va == "bottom" ? 2u : va == "top" ? 1u : 0u) << kGuiStyleVertAlignShift;
  if (GuiAttribute(attrs, "direction") == "horizontal") bits |= kGuiStyleHorizontal;
  const std::string& border = GuiAttribute(attrs, "border");
  const uint32_t b = border == "sunken" ? 5 : border == "raised" ? 4 : border == "etched" ? 3 : border == "bump" ? 2
                                            : border == "simple" ? 1 : 0;
  bits |= b << kGuiStyleBorderShift;
  const std::string& dd = GuiAttribute(attrs, "dropdown");
  if (dd.find("hidden") != std::string::npos) {
    mask |= kGuiStyleDropdownVisible;
  } else if (dd.find("visible") != std::string::npos) {
    mask |= kGuiStyleDropdownVisible;
    bits |= kGuiStyleDropdownVisible;
  }
  if (dd.find("inactive") != std::string::npos) {
    mask |= kGuiStyleDropdownActive;
  } else if (dd.find("active") != std::string::npos) {
    mask |= kGuiStyleDropdownActive;
    bits |= kGuiStyleDropdownActive;
  }
  const std::string& inv = GuiAttribute(attrs, "invertcolors");
  if (inv == "true" || inv == "yes") {
    mask |= kGuiStyleInvertColors;
    bits |= kGuiStyleInvertColors;
  }
  WsSendMessage(hwnd_, GUIM_SETSTYLE, mask, static_cast<WsLParam>(bits));

  int m[4] = {0, 0, 0, 0};
  const int n = ReadInts(GuiAttribute(attrs, "margin"), m);
  WsRect margins;
  if (n <= 1) margins = WsRect{m[0], m[0], m[0], m[0]};
  else if (n == 2) margins = WsRect{m[0], m[1], m[0], m[1]};
  else margins = WsRect{m[0], m[1], m[2], m[3]};
  WsSendMessage(hwnd_, GUIM_SETMARGINS, reinterpret_cast<WsWParam>(&margins), 0);

  const WsHwnd self = hwnd_;
  if (record) {
    const FormTemplateRecord* r = record;
    for (uint16_t i = 0; i < record->childCount; ++i) {
      r = NextTemplateRecord(r);
      if (!r) break;
      const WsHwnd child = GuiCreateChildFromRecord(self, r);
      if (child) WsSetWindowPos(child, kWsHwndTop, 0, 0, 0, 0, kSwpNoMove | kSwpNoSize | kSwpNoActivate);
      if (!WsIsWindow(self)) return;  // destroyed meanwhile (this object with it)
    }
  }
  WsSendMessage(self, GUIM_TEMPLATEAPPLIED, wParam, reinterpret_cast<WsLParam>(record));
}

WsHwnd GuiCreateChildFromRecord(WsHwnd parent, const FormTemplateRecord* record)
{
  const char16_t* className = nullptr;
  if (!GetTemplateStrings(record, &className, nullptr, nullptr, nullptr) || !className || !*className) return nullptr;
  const std::string cls = GuiNarrow(className);
  return WsCreateWindowEx(0, cls.c_str(), nullptr, kWsChild | kWsDisabled | kWsClipSiblings | kWsClipChildren,
                          kCwUseDefault, kCwUseDefault, kCwUseDefault, kCwUseDefault, parent, record->id, WsModule(),
                          const_cast<FormTemplateRecord*>(record));
}

bool GuiControl::HandleCommon(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result)
{
  switch (msg) {
    case kWmCreate: {
      GuiManager* m = nullptr;
      if (PlatSucceeded(GetGuiManager(&m))) manager_ = PlatRef<GuiManager>::Adopt(m);
      if (manager_) manager_->AddWindow(hwnd_);
      const auto* cs = reinterpret_cast<const WsCreateStruct*>(lParam);
      WsSendMessage(hwnd_, GUIM_APPLYTEMPLATE, 0, reinterpret_cast<WsLParam>(cs ? cs->createParams : nullptr));
      if (hwnd_ && !(WsGetWindowLong(hwnd_, kGwlExStyle) & kWsExControlParent)) {
        const WsResult code = WsSendMessage(hwnd_, kWmGetDlgCode, 0, 0);
        if (code != 0 && code != kDlgcStatic)
          WsSetWindowLong(hwnd_, kGwlStyle, WsGetWindowLong(hwnd_, kGwlStyle) | kWsTabStop);
      }
      result = 1;
      return true;
    }
    case kWmDestroy:
      WsDeleteBitmap(backBuffer_);
      backBuffer_ = nullptr;
      if (manager_) manager_->RemoveWindow(hwnd_);
      // The hold on the manager (and so on its hidden window) goes with the
      // window, not with the object: a click that opened a dialog the host
      // closed the editor under keeps the object until the click returns,
      // and the editor's close must find no window of its own left.
      manager_.Reset();
      result = 0;
      return true;
    case kWmSize:
    case kWmDisplayChange:
      RebuildBackBuffer();
      result = 0;
      return true;
    case kWmEraseBkgnd:
      result = 1;
      return true;
    case kWmSetText:
      result = WsCallWindowProc(superProc_, hwnd_, msg, wParam, lParam);
      Redraw();
      return true;
    case kWmPaint:
      OnPaint(reinterpret_cast<WsDC*>(wParam));
      result = 0;
      return true;
    case kWmPrintClient: {
      WsRect r;
      WsGetClientRect(hwnd_, &r);
      if (wParam) Paint(reinterpret_cast<WsDC*>(wParam), r);
      result = 0;
      return true;
    }
    case kWmRButtonDown:
      WsSetFocus(hwnd_);
      result = 0;
      return true;
    case kWmRButtonUp:
      if (Notify(kNmRClick) == 0) return false;  // the default raises WM_CONTEXTMENU
      result = 0;
      return true;
    case kWmRButtonDblClk:
      NotifyRightDoubleClick();
      result = 0;
      return true;

    case GUIM_APPLYTEMPLATE:
      ApplyTemplate(wParam, reinterpret_cast<const FormTemplateRecord*>(lParam));
      result = 1;
      return true;
    case GUIM_GETSTYLE:
      result = static_cast<WsResult>(style_);
      return true;
    case GUIM_SETSTYLE: {
      const uint32_t mask = static_cast<uint32_t>(wParam), bits = static_cast<uint32_t>(lParam);
      if ((style_ & mask) != (bits & mask)) {
        style_ = (style_ & ~mask) | (bits & mask);
        Redraw();
      }
      result = 1;
      return true;
    }
    case GUIM_GETMARGINS:
      if (wParam) *reinterpret_cast<WsRect*>(wParam) = margins_;
      result = 1;
      return true;
    case GUIM_SETMARGINS:
      if (wParam) {
        const WsRect m = *reinterpret_cast<const WsRect*>(wParam);
        if (m != margins_) {
          margins_ = m;
          if (lParam) Redraw();
        }
      }
      result = 1;
      return true;
    case GUIM_GETBACKCOLOR:
      result = static_cast<WsResult>(backColor_);
      return true;
    case GUIM_SETBACKCOLOR: {
      const uint32_t c = static_cast<uint32_t>(wParam) | 0xFF000000u;
      if (c != backColor_) {
        backColor_ = c;
        if (lParam) Redraw();
      }
      result = 1;
      return true;
    }
    case GUIM_GETTEXTCOLOR:
      result = static_cast<WsResult>(textColor_);
      return true;
    case GUIM_SETTEXTCOLOR: {
      const uint32_t c = static_cast<uint32_t>(wParam);
      if (c != textColor_) {
        textColor_ = c;
        if (lParam) Redraw();
      }
      result = 1;
      return true;
    }
    case GUIM_GETBACKPICTURE:
    case GUIM_GETPICTURE: {
      IGuiPicture* p = msg == GUIM_GETPICTURE ? picture_.Get() : backPicture_.Get();
      if (wParam) {
        if (p) p->AddRef();
        *reinterpret_cast<IGuiPicture**>(wParam) = p;
      }
      result = 1;
      return true;
    }
    case GUIM_SETBACKPICTURE:
    case GUIM_SETPICTURE: {
      PlatRef<IGuiPicture>& slot = msg == GUIM_SETPICTURE ? picture_ : backPicture_;
      auto* p = reinterpret_cast<IGuiPicture*>(wParam);
      if (p != slot.Get()) {
        slot = PlatRef<IGuiPicture>(p);
        if (lParam) Redraw();
      }
      result = 1;
      return true;
    }
    case GUIM_GETFRAME:
      result = frame_;
      return true;
    case GUIM_SETFRAME:
      if (static_cast<int32_t>(wParam) != frame_) {
        frame_ = static_cast<int32_t>(wParam);
        if (lParam) Redraw();
      }
      result = 1;
      return true;
    case GUIM_GETFONT:
      if (wParam) {
        if (font_) font_->AddRef();
        *reinterpret_cast<IGuiFont**>(wParam) = font_.Get();
      }
      result = 1;
      return true;
    case GUIM_SETFONT:
      font_ = PlatRef<IGuiFont>(reinterpret_cast<IGuiFont*>(wParam));
      if (lParam) Redraw();
      result = 1;
      return true;
    case GUIM_GETRANGE:
      if (wParam) *reinterpret_cast<GuiRange*>(wParam) = range_;
      result = 1;
      return true;
    case GUIM_SETRANGE:
      SetRange(reinterpret_cast<const GuiRange*>(wParam), false, lParam != 0);
      result = 1;
      return true;
    case GUIM_GETVALUE:
      result = value_;
      return true;
    case GUIM_SETVALUE:
      SetValue(static_cast<int32_t>(wParam), false, lParam != 0);
      result = 1;
      return true;
    case GUIM_RESETVALUE:
      ResetValue(false, lParam != 0);
      result = 1;
      return true;
    case GUIM_GETTAG:
      result = static_cast<WsResult>(tag_);
      return true;
    case GUIM_SETTAG:
      if (static_cast<uint32_t>(wParam) != tag_) {
        tag_ = static_cast<uint32_t>(wParam);
        if (lParam) Redraw();
      }
      result = 1;
      return true;
    default:
      return false;
  }
}

// ---------------------------------------------------------------------------
// The form.

GuiForm::GuiForm() { paintsDirect_ = true; }

namespace {

bool IsForm(WsHwnd h)
{
  GuiControl* c = GuiControlOf(h);
  return c && dynamic_cast<GuiForm*>(c) != nullptr;
}

// The first window with the tab-stop style inside w, depth first in z-order.
WsHwnd FirstTabStop(WsHwnd w)
{
  for (WsHwnd c : WsGetChildren(w)) {
    const intptr_t style = WsGetWindowLong(c, kGwlStyle);
    if (!(style & kWsVisible) || (style & kWsDisabled)) continue;
    if (style & kWsTabStop) return c;
    if (WsHwnd inner = FirstTabStop(c)) return inner;
  }
  return nullptr;
}

}  // namespace

bool GuiForm::ProcessWindowMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result,
                                   uint32_t mapId)
{
  if (mapId == 0 && msg == kWmSetFocus) {
    result = 0;
    if (inSetFocus_) return true;
    inSetFocus_ = true;
    const WsHwnd lost = reinterpret_cast<WsHwnd>(wParam);
    // Handing the focus back to another form would start the two passing it
    // back and forth for ever: a form only gives it back to a control.
    if (lost && WsIsWindow(lost) && !IsForm(lost)) {
      WsSetFocus(lost);
    } else if (WsHwnd first = FirstTabStop(hwnd)) {
      WsSetFocus(first);
    }
    inSetFocus_ = false;
    return true;
  }
  return GuiControl::ProcessWindowMessage(hwnd, msg, wParam, lParam, result, mapId);
}

void GuiForm::Paint(WsDC* dc, const WsRect& clip)
{
  if (picture_) picture_->Draw(dc, frame_, 0, WsPoint{0, 0});
  else PaintBackground(dc, clip);
}
