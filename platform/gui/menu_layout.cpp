#include "platform/gui/menu_layout.h"

#include <algorithm>

PlatMenuLayout::PlatMenuLayout(const PlatMenu& menu, int screenX, int screenY, int screenW, int screenH,
                               const std::function<int(const char*)>& textWidth)
{
  const size_t n = menu.items.size();
  row_.resize(n);
  left_.resize(n);
  colWidth_.resize(n);
  // Columns: a column break starts a new one (never an empty one).
  std::vector<std::vector<size_t>> columns(1);
  for (size_t i = 0; i < n; ++i) {
    if (menu.items[i].columnBreak && !columns.back().empty()) columns.emplace_back();
    columns.back().push_back(i);
  }
  int x = 0;
  rows_ = 1;
  for (const auto& column : columns) {
    int w = 60;
    for (size_t i : column) w = std::max(w, textWidth(menu.items[i].text.c_str()) + 36);
    for (size_t r = 0; r < column.size(); ++r) {
      row_[column[r]] = static_cast<int>(r);
      left_[column[r]] = x;
      colWidth_[column[r]] = w;
    }
    x += w;
    rows_ = std::max(rows_, static_cast<int>(column.size()));
  }
  width_ = std::max(x, 1);
  const int fullHeight = rows_ * kItemHeight + 2 * kPad;
  screenH = std::max(screenH, 2 * kArrowHeight + kItemHeight);
  if (fullHeight <= screenH) {
    height_ = fullHeight;
    visibleRows_ = rows_;
  } else {
    // As many whole rows as fit between the two arrow bands.
    scrolls_ = true;
    visibleRows_ = std::max(1, (screenH - 2 * kArrowHeight) / kItemHeight);
    height_ = visibleRows_ * kItemHeight + 2 * kArrowHeight;
  }
  x_ = screenX + width_ > screenW ? std::max(0, screenW - width_) : screenX;
  y_ = screenY + height_ > screenH ? std::max(0, screenH - height_) : screenY;
}

PlatRect PlatMenuLayout::ItemRect(int index) const
{
  if (index < 0 || static_cast<size_t>(index) >= row_.size()) return PlatRect{};
  const int row = row_[static_cast<size_t>(index)] - firstRow_;
  if (row < 0 || row >= visibleRows_) return PlatRect{};
  const int top = Top() + row * kItemHeight;
  const int left = left_[static_cast<size_t>(index)];
  return PlatRect{left, top, left + colWidth_[static_cast<size_t>(index)], top + kItemHeight};
}

PlatRect PlatMenuLayout::UpArrow() const
{
  return scrolls_ ? PlatRect{0, 0, width_, kArrowHeight} : PlatRect{};
}

PlatRect PlatMenuLayout::DownArrow() const
{
  return scrolls_ ? PlatRect{0, height_ - kArrowHeight, width_, height_} : PlatRect{};
}

int PlatMenuLayout::ItemAt(int x, int y) const
{
  if (x < 0 || x >= width_ || y < Top() || y >= Top() + visibleRows_ * kItemHeight) return -1;
  const int row = (y - Top()) / kItemHeight + firstRow_;
  for (size_t i = 0; i < row_.size(); ++i)
    if (row_[i] == row && x >= left_[i] && x < left_[i] + colWidth_[i]) return static_cast<int>(i);
  return -1;
}

int PlatMenuLayout::ArrowAt(int x, int y) const
{
  if (!scrolls_ || x < 0 || x >= width_) return 0;
  if (y >= 0 && y < kArrowHeight) return -1;
  if (y >= height_ - kArrowHeight && y < height_) return 1;
  return 0;
}

bool PlatMenuLayout::ScrollBy(int rows)
{
  const int next = std::clamp(firstRow_ + rows, 0, std::max(0, rows_ - visibleRows_));
  if (next == firstRow_) return false;
  firstRow_ = next;
  return true;
}

bool PlatMenuLayout::Reveal(int index)
{
  if (index < 0 || static_cast<size_t>(index) >= row_.size()) return false;
  const int row = row_[static_cast<size_t>(index)];
  if (row < firstRow_) return ScrollBy(row - firstRow_);
  if (row >= firstRow_ + visibleRows_) return ScrollBy(row - (firstRow_ + visibleRows_ - 1));
  return false;
}
