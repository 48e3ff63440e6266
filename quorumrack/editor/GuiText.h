#pragma once
// The text field: a label that lets the mouse through, an opaque label, a
// clickable text, or an editable field that opens an edit control over its
// text; a number field keeps an integer shown through a formatter and steps
// it with the arrow keys through an up-down control.
#include "quorumrack/editor/GuiControl.h"

inline constexpr uint32_t kGuiTextKindMask = 3;
inline constexpr uint32_t kGuiTextPlain = 0;
inline constexpr uint32_t kGuiTextMultiline = 1;
inline constexpr uint32_t kGuiTextNumber = 2;
inline constexpr uint32_t kGuiTextInteractionMask = 12;
inline constexpr uint32_t kGuiTextLabel = 0;
inline constexpr uint32_t kGuiTextOpaque = 4;
inline constexpr uint32_t kGuiTextButton = 8;
inline constexpr uint32_t kGuiTextEdit = 12;
inline constexpr uint32_t kGuiTextFastEdit = 16;
inline constexpr int kGuiTextEditorId = 1;
inline constexpr int kGuiTextSpinId = 2;

class GuiText final : public GuiControl {
 public:
  GuiText();
  ~GuiText() override;
  bool ProcessWindowMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result,
                            uint32_t mapId) override;
  void Paint(WsDC* dc, const WsRect& clip) override;

  void BeginEdit();
  void EndEdit(bool commit);
  void Commit();
  WsHwnd Editor() const { return editor_; }
  WsHwnd Spin() const { return spin_; }
  ValueFormatter* Formatter() const { return formatter_ ? formatter_ : &DecimalFormat::Instance(); }

 private:
  uint32_t Kind() const { return style_ & kGuiTextKindMask; }
  uint32_t Interaction() const { return style_ & kGuiTextInteractionMask; }
  bool FastEdit() const { return style_ & kGuiTextFastEdit; }
  std::string Text127(WsHwnd hwnd) const;
  static WsResult EditorProc(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, uintptr_t id,
                             uintptr_t ref);
  static WsResult MouseHook(int code, WsWParam wParam, WsLParam lParam);

  ValueFormatter* formatter_ = nullptr;
  WsBrush* editBrush_ = nullptr;
  WsHwnd editor_ = nullptr;
  WsHwnd spin_ = nullptr;
};
