#pragma once
// The control window base of the form toolkit: the object behind every
// gui_* window, its fields (colours, pictures, font, style, margins, range,
// value, tag), the notifications it sends its parent, the painting all
// classes share, and the common message handler every class falls back on
// (creation from a template record, the back buffer, GUIM_* messages).
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "platform/com/PlatCom.h"
#include "platform/winsys/WsWindow.h"
#include "quorumrack/editor/GuiDefs.h"
#include "quorumrack/editor/GuiManager.h"
#include "quorumrack/editor/GuiTemplate.h"

// Converts between a value and its text for number fields and meters.
class ValueFormatter {
 public:
  virtual int32_t Parse(const char* text) = 0;
  virtual void Format(std::string* out, int32_t value) = 0;

 protected:
  ~ValueFormatter() = default;
};

// The default formatter: strtol in base 10, "%d".
class DecimalFormat final : public ValueFormatter {
 public:
  int32_t Parse(const char* text) override;
  void Format(std::string* out, int32_t value) override;
  static DecimalFormat& Instance();
};

class GuiControl {
 public:
  GuiControl();
  virtual ~GuiControl();
  GuiControl(const GuiControl&) = delete;
  GuiControl& operator=(const GuiControl&) = delete;

  // The class's message map; unhandled messages of map 0 reach the common
  // handler (which the classes call themselves where they say "then common").
  virtual bool ProcessWindowMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result,
                                    uint32_t mapId);
  virtual void OnFinalMessage(WsHwnd) {}

  virtual void NotifyClick();
  virtual void NotifyDoubleClick();
  virtual void NotifyRightClick();
  virtual void NotifyRightDoubleClick();
  virtual void NotifyBeginTrack();
  virtual void NotifyEndTrack();
  virtual void NotifyDropDown();

  virtual void SetRange(const GuiRange* range, bool notify, bool redraw);
  virtual void SetValue(int32_t value, bool notify, bool redraw);
  virtual void ResetValue(bool notify, bool redraw);
  virtual void PaintBackground(WsDC* dc, const WsRect& clip);
  virtual void GetContentRect(WsRect* out);
  virtual void GetGlyphRect(WsRect* out, WsDC* dc);
  virtual void DrawGlyph(WsDC* dc);
  virtual bool OnGlyphSetCursor(WsHwnd hwnd, WsWParam wParam, WsLParam lParam, WsResult& result);
  virtual bool OnGlyphButtonDown(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result);
  virtual void GetTextRect(WsRect* out, WsDC* dc);
  virtual void DrawAlignedText(WsDC* dc, const char* text, const WsRect& rect, bool multiline);
  virtual void Paint(WsDC* dc, const WsRect& clip);

  // The common handler of every class.
  bool HandleCommon(uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result);

  WsHwnd Hwnd() const { return hwnd_; }
  void SetHwnd(WsHwnd h) { hwnd_ = h; }
  WsWndProc SuperProc() const { return superProc_; }
  void SetSuperProc(WsWndProc p) { superProc_ = p; }
  // Messages of the window being handled now, nested ones included: the
  // window can go while one of them runs (a click that opens a modal dialog
  // the host closes the editor under), and the object then stays until the
  // outermost has returned.
  void EnterMessage() { ++messageDepth_; }
  // True when the object is to be deleted now.
  bool LeaveMessage() { return --messageDepth_ == 0 && windowGone_; }
  void MarkWindowGone() { windowGone_ = true; }

  uint32_t Style() const { return style_; }
  const WsRect& Margins() const { return margins_; }
  uint32_t BackColor() const { return backColor_; }
  uint32_t TextColor() const { return textColor_; }
  IGuiPicture* Picture() const { return picture_.Get(); }
  IGuiPicture* BackPicture() const { return backPicture_.Get(); }
  IGuiFont* Font() const { return font_.Get(); }
  int32_t FrameIndex() const { return frame_; }
  const GuiRange& Range() const { return range_; }
  int32_t Direction() const { return direction_; }
  int32_t Value() const { return value_; }
  uint32_t Tag() const { return tag_; }
  bool PaintsDirect() const { return paintsDirect_; }
  WsBitmap* BackBuffer() const { return backBuffer_; }

 protected:
  // Sends one GuiNotify with the value and the tag; returns the answer.
  WsResult Notify(int32_t code);
  void Redraw();  // invalidate the whole window
  bool Horizontal() const { return style_ & kGuiStyleHorizontal; }
  uint32_t HorzAlign() const { return (style_ & kGuiStyleHorzAlignMask) >> kGuiStyleHorzAlignShift; }
  uint32_t VertAlign() const { return (style_ & kGuiStyleVertAlignMask) >> kGuiStyleVertAlignShift; }
  bool Inverted() const { return style_ & kGuiStyleInvertColors; }
  int32_t Lo() const { return range_.min < range_.max ? range_.min : range_.max; }
  int32_t Hi() const { return range_.min < range_.max ? range_.max : range_.min; }
  // The client position of the message being handled (GetMessagePos).
  WsPoint CursorInClient() const;
  bool CursorInClientRect() const;
  // The attribute "type" of a template record (lower case; empty for none).
  static std::string TemplateType(const FormTemplateRecord* record);

  WsHwnd hwnd_ = nullptr;
  WsWndProc superProc_ = &WsDefWindowProc;
  int messageDepth_ = 0;
  bool windowGone_ = false;
  PlatRef<GuiManager> manager_;
  WsBitmap* backBuffer_ = nullptr;
  bool paintsDirect_ = false;
  PlatRef<IGuiFont> font_;
  uint32_t style_ = 0;
  WsRect margins_;
  uint32_t backColor_ = 0xFF000000u;
  uint32_t textColor_ = 0xFFFFFFFFu;
  PlatRef<IGuiPicture> backPicture_;
  PlatRef<IGuiPicture> picture_;
  int32_t frame_ = 0;
  GuiRange range_;
  int32_t direction_ = 0;
  int32_t value_ = 0;
  uint32_t tag_ = 0;

 private:
  void ApplyTemplate(WsWParam wParam, const FormTemplateRecord* record);
  void RebuildBackBuffer();
  void OnPaint(WsDC* given);
};

// ARGB to the colours the drawing calls take (alpha dropped).
inline WsColorRef GuiColor(uint32_t argb)
{
  return WsRgb(static_cast<int>((argb >> 16) & 0xFF), static_cast<int>((argb >> 8) & 0xFF), static_cast<int>(argb & 0xFF));
}

// The container of pages and sub-pages: paints its picture (or background)
// straight to the window and never keeps the focus itself.
class GuiForm final : public GuiControl {
 public:
  GuiForm();
  bool ProcessWindowMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result,
                            uint32_t mapId) override;
  void Paint(WsDC* dc, const WsRect& clip) override;

 private:
  bool inSetFocus_ = false;
};

// The window procedure of a control class: makes the object at
// WM_NCCREATE (window long 0), hands every message to its map, passes what
// is not handled to the super procedure, deletes the object after
// WM_NCDESTROY once no message of the window is being handled any more.
template <class T>
WsResult GuiWindowProc(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam)
{
  auto* obj = reinterpret_cast<GuiControl*>(WsGetWindowLong(hwnd, 0));
  if (msg == kWmNcCreate && !obj) {
    obj = new (std::nothrow) T();
    if (!obj) return 0;
    WsSetWindowLong(hwnd, 0, reinterpret_cast<intptr_t>(obj));
    obj->SetSuperProc(&WsDefWindowProc);
    obj->SetHwnd(hwnd);
  }
  if (!obj) return WsDefWindowProc(hwnd, msg, wParam, lParam);
  obj->EnterMessage();
  WsResult result = 0;
  if (!obj->ProcessWindowMessage(hwnd, msg, wParam, lParam, result, 0))
    result = WsCallWindowProc(obj->SuperProc(), hwnd, msg, wParam, lParam);
  if (msg == kWmNcDestroy) {
    obj->SetHwnd(nullptr);
    obj->OnFinalMessage(hwnd);
    WsSetWindowLong(hwnd, 0, 0);
    obj->MarkWindowGone();
  }
  if (obj->LeaveMessage()) delete obj;
  return result;
}

// The object behind a toolkit window (null for other windows).
GuiControl* GuiControlOf(WsHwnd hwnd);

struct GuiClassEntry {
  const char* name;
  uint32_t classStyle;
  WsWndProc proc;
};
// The ten classes in their registration order.
const std::vector<GuiClassEntry>& GuiClassTable();

// Sends the messages a page uses to create a control from a record: a child
// window of class "class name" with the record as creation parameter.
WsHwnd GuiCreateChildFromRecord(WsHwnd parent, const FormTemplateRecord* record);
