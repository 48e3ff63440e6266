#pragma once
// The on-screen keyboard: keys of a note range drawn from two key pictures,
// lit while held by the mouse or counted in by outside sources, playing
// notes with the mouse (note on, note off when sliding or releasing).
#include <array>

#include "quorumrack/editor/GuiControl.h"

class GuiKeyboard final : public GuiControl {
 public:
  GuiKeyboard();
  bool ProcessWindowMessage(WsHwnd hwnd, uint32_t msg, WsWParam wParam, WsLParam lParam, WsResult& result,
                            uint32_t mapId) override;
  void Paint(WsDC* dc, const WsRect& clip) override;

  void Layout();
  // The note under a client point, -1 for none.
  int NoteAt(WsPoint p) const;
  int KeyX(int note) const { return X(note) - X(first_); }
  int KeyWidth(int note) const { return IsBlack(note) ? black_ : white_; }
  int HeldNote() const { return held_; }
  bool Shaded() const { return shaded_; }
  static bool IsBlack(int note)
  {
    const int s = note % 12;
    return s == 1 || s == 3 || s == 6 || s == 8 || s == 10;
  }

 private:
  int X(int note) const { return (note / 12) * 7 * white_ + offsets_[static_cast<size_t>(note % 12)]; }
  bool Lit(int note) const { return note >= 0 && note < 128 && (counters_[static_cast<size_t>(note)] != 0 || note == held_); }
  void SetHeldNote(int note, bool notify, bool redraw);
  void SendNote(int note, bool on);

  bool shaded_ = false;
  int white_ = 0;
  int whiteHeight_ = 0;
  int black_ = 0;
  int blackHeight_ = 0;
  std::array<int, 12> offsets_{};
  int first_ = 0;
  int last_ = 127;
  int held_ = -1;
  std::array<uint8_t, 128> counters_{};
  bool tracking_ = false;
};
