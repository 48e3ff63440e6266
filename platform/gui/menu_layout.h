#pragma once
// Where the items of one open menu level go: columns (an item with a column
// break starts a new one), the window's place on the screen, and, for a
// level taller than the screen, the scrolling that system menus do: the
// window is as tall as the screen, an arrow band at each end scrolls the
// items by whole rows, and whatever the pointer, the wheel or the keyboard
// reaches is brought into view. Pure geometry, so every backend draws and
// hit-tests the same menu.
#include <functional>
#include <vector>

#include "platform/gui/native_window.h"

class PlatMenuLayout {
 public:
  static constexpr int kItemHeight = 16;
  static constexpr int kPad = 2;         // above the first and below the last row
  static constexpr int kArrowHeight = 14;

  // Lays out menu's items for a level whose top-left corner is asked at
  // (screenX, screenY) on a screen of screenW x screenH; textWidth gives an
  // item text's width in pixels. The level moves left and up to stay on the
  // screen.
  PlatMenuLayout(const PlatMenu& menu, int screenX, int screenY, int screenW, int screenH,
                 const std::function<int(const char*)>& textWidth);

  int X() const { return x_; }
  int Y() const { return y_; }
  int Width() const { return width_; }
  int Height() const { return height_; }
  bool Scrolls() const { return scrolls_; }
  int FirstRow() const { return firstRow_; }
  int VisibleRows() const { return visibleRows_; }
  int Rows() const { return rows_; }

  // An item's rectangle in window coordinates as it is scrolled now; empty
  // when it is out of view.
  PlatRect ItemRect(int index) const;
  // The arrow bands (empty when the level does not scroll).
  PlatRect UpArrow() const;
  PlatRect DownArrow() const;
  bool CanScrollUp() const { return firstRow_ > 0; }
  bool CanScrollDown() const { return firstRow_ + visibleRows_ < rows_; }

  // The item under a window point (-1: none, an arrow band, the padding).
  int ItemAt(int x, int y) const;
  // -1 over the up arrow, 1 over the down arrow, 0 elsewhere.
  int ArrowAt(int x, int y) const;

  // Scrolls by whole rows (clamped); true when the view moved.
  bool ScrollBy(int rows);
  // Scrolls the least needed to show the item; true when the view moved.
  bool Reveal(int index);

 private:
  std::vector<int> row_;     // per item: its row in its column
  std::vector<int> left_;    // per item: its column's x
  std::vector<int> colWidth_;  // per item: its column's width
  int x_ = 0, y_ = 0, width_ = 0, height_ = 0;
  int rows_ = 1, visibleRows_ = 1, firstRow_ = 0;
  bool scrolls_ = false;
  int Top() const { return scrolls_ ? kArrowHeight : kPad; }
};
