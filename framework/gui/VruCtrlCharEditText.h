#pragma once
// Bitmap-font text field. Outside typing it is a drag control (vertical drag,
// Ctrl + click default, hold and double click reports); in typing mode it
// draws its own caret and selection and takes the keys through a hidden input
// window that holds the keyboard focus.
#include <cstdint>

#include "framework/gui/VruBmp.h"
#include "framework/gui/VruCtrl.h"
#include "platform/gui/native_window.h"

struct CVruCtrlCharEditTextParam {
  int32_t x = 0;
  int32_t y = 0;
  int32_t width = 0;   // 0: columns x glyph width
  int32_t height = 0;  // 0: lines x glyph height
  CVruBmp* charBitmap = nullptr;  // 128 glyphs stacked vertically, required
  CVruBmp* background = nullptr;
  int32_t backgroundX = 0;
  int32_t backgroundY = 0;
  int32_t glyphWidth = 1;   // 0: the character bitmap's width
  int32_t glyphHeight = 1;  // 0: the character bitmap's height / 128
  int32_t lines = 1;
  int32_t columns = 1;
  int32_t minimum = 0;
  int32_t maximum = 100;
  int32_t step = 10;  // value change per pixel of drag without Shift
  CVruBmp* selectedCharBitmap = nullptr;  // null: the normal one
  uint32_t colour = 0;                    // kept with the record
  uint32_t backColor = 0;                 // ARGB fill, 0 for none
};

class CVruCtrlCharEditText : public CVruCtrl {
 public:
  static constexpr int kEditBufferSize = 1024;
  static constexpr int kBlinkHalfPeriodMs = 250;

  CVruCtrlCharEditText();
  ~CVruCtrlCharEditText() override;

  bool Create(const CVruCtrlCharEditTextParam* param, int32_t id1, int32_t id2);
  void Destroy() override;
  void Draw(CVruContext* context) override;
  void OnIdle(int elapsedMs) override;
  // Outside typing: the displayed text (at most columns characters); while
  // typing: the edit buffer (at most the maximum edit length - 1 characters).
  void SetText(const char* text, bool redraw) override;

  void SetMaxLength(int length);  // 1..1024, the terminating zero included
  void SetCharBitmap(CVruBmp* bmp) { m_param.charBitmap = bmp; }
  void SetSelectedCharBitmap(CVruBmp* bmp) { m_param.selectedCharBitmap = bmp; }
  using CVruCtrl::SetBackColor;
  void SetBackColor(uint32_t argb) { m_param.backColor = argb; }
  // Starts typing with text (null: the displayed text), all selected. False
  // while typing or when the input window cannot be made.
  bool BeginEdit(const char* text);
  // Ends typing by giving up the key focus (no text is reported).
  void EndEdit();
  // Makes the hidden input window and gives it the key focus.
  bool Win32CreateEditText();

  bool OnVruMouseLButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonDblClk(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseLButtonUp(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseRButtonDown(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseMove(CVruMouse* mouse, int x, int y, unsigned flags) override;
  bool OnVruMouseCaptureLost(CVruMouse* mouse) override;

  bool OnVruKeyChar(CVruKey* key, uintptr_t code, intptr_t lParam) override;
  bool OnVruKeyGetFocus(CVruKey* key) override;
  bool OnVruKeyLostFocus(CVruKey* key) override;

  bool IsTyping() const { return m_bTyping; }
  const char* GetEditText() const { return m_pEdit ? m_pEdit : ""; }
  const char* GetDisplayText() const { return m_pText ? m_pText : ""; }
  int GetMaxLength() const { return m_iMaxLength; }
  int GetCaret() const { return m_iCaret; }
  int GetSelStart() const { return m_iSelStart; }
  int GetSelEnd() const { return m_iSelEnd; }
  bool IsHeld() const { return m_bHeld; }
  int GetBlinkPhase() const { return m_iBlink; }
  PlatNativeWindow* GetEditWindow() const { return m_pEditWindow; }
  const CVruCtrlCharEditTextParam& GetParam() const { return m_param; }
  // The caret is drawn now (blink phase in its first half, inside the columns).
  bool IsCaretVisible() const;

 private:
  // The hidden input window's events, handled as the field's typing target.
  class InputSink : public PlatEventSink {
   public:
    explicit InputSink(CVruCtrlCharEditText* field) : m_pField(field) {}
    void OnPlatSetFocus() override;
    void OnPlatKillFocus() override;
    void OnPlatKeyDown(int key, unsigned mods) override;
    void OnPlatChar(int code, unsigned mods) override;

   private:
    CVruCtrlCharEditText* m_pField;
  };

  int Length() const;
  void DeleteSelection();
  void ForwardDelete();
  void Changed();  // restarts the blink and marks dirty
  int ColumnAt(int x) const;
  void CloseEditWindow();
  void FreeDeadEditWindow();
  void FreeBuffers();

  CVruCtrlCharEditTextParam m_param;
  char* m_pText = nullptr;  // lines x (columns + 1) bytes
  bool m_bTyping = false;
  char* m_pEdit = nullptr;  // kEditBufferSize bytes, always terminated
  int m_iMaxLength = 1;
  int m_iCaret = 0;
  int m_iCaretRow = 0;
  int m_iBlink = 0;
  int m_iLastX = 0;
  int m_iLastY = 0;
  int32_t m_iAccumulator = 0;
  int32_t m_iLastValue = 0;
  bool m_bHeld = false;
  int m_iAnchor = 0;
  int m_iSelStart = 0;
  int m_iSelEnd = 0;
  InputSink m_sink{this};
  PlatNativeWindow* m_pEditWindow = nullptr;
  // An input window whose focus loss is being delivered: freed later, never
  // from inside its own event.
  PlatNativeWindow* m_pDeadEditWindow = nullptr;
};
