#pragma once
// Geometry of the main panel's keyboard: 61 keys (C2 to C7, notes 36 to 96)
// over 648 x 150 pixels. The key picture (drawn by the art generator) and the
// keyboard's segment tables and hit map (built by the main panel) both come
// from these functions, so the picture and the tables always agree.
//
// White keys are 18 pixels wide and the full height; black keys 11 pixels
// wide and 96 high. The keyboard control paints the picture in 35 vertical
// segments, from the middle of one white key to the middle of the next: a
// segment shows parts of two white keys (state bits 2 and 1, alternating from
// the lowest C upward) and at most one black key (state bit 4).
namespace czkeys {

constexpr int kKeyCount = 61;
constexpr int kWhiteCount = 36;
constexpr int kSegmentCount = 35;
constexpr int kWhiteWidth = 18;
constexpr int kBlackWidth = 11;
constexpr int kWidth = kWhiteCount * kWhiteWidth;  // 648
constexpr int kHeight = 150;
constexpr int kBlackHeight = 96;
constexpr int kLowestNote = 36;

// Key k is MIDI note 36 + k; key 0 is a C.
constexpr int PitchClass(int key) { return key % 12; }
constexpr bool IsBlack(int key)
{
  const int pc = PitchClass(key);
  return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}
// Number of white keys below key.
constexpr int WhiteIndex(int key)
{
  constexpr int kWhitesBelow[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
  return 7 * (key / 12) + kWhitesBelow[key % 12];
}

// A black key's band [*left, *right): on the line between its two white
// keys, pushed a little outwards in each group as on a real keyboard.
constexpr void BlackBand(int key, int* left, int* right)
{
  constexpr int kOffset[12] = {0, -2, 0, 2, 0, 0, -3, 0, 0, 0, 3, 0};
  const int line = WhiteIndex(key) * kWhiteWidth;  // the left edge of the white key above
  *left = line + kOffset[PitchClass(key)] - 5;
  *right = *left + kBlackWidth;
}

// Segment s: [*left, *right).
constexpr void SegmentExtent(int segment, int* left, int* right)
{
  *left = segment == 0 ? 0 : segment * kWhiteWidth + kWhiteWidth / 2;
  *right = segment == kSegmentCount - 1 ? kWidth : (segment + 1) * kWhiteWidth + kWhiteWidth / 2;
}

// The segments that show key (second -1 for one) and the state bit it sets.
constexpr void KeySegments(int key, int* first, int* second, int* bit)
{
  if (IsBlack(key)) {
    *first = WhiteIndex(key) - 1;
    *second = -1;
    *bit = 4;
    return;
  }
  const int w = WhiteIndex(key);
  *bit = w % 2 == 0 ? 2 : 1;
  *first = w > 0 ? w - 1 : -1;
  *second = w < kSegmentCount ? w : -1;
  if (*first < 0) {
    *first = *second;
    *second = -1;
  }
}

// The key under a point of the keyboard, -1 outside.
constexpr int KeyAt(int x, int y)
{
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return -1;
  if (y < kBlackHeight) {
    for (int k = 0; k < kKeyCount; ++k) {
      if (!IsBlack(k)) continue;
      int l = 0, r = 0;
      BlackBand(k, &l, &r);
      if (x >= l && x < r) return k;
    }
  }
  const int white = x / kWhiteWidth;
  for (int k = 0; k < kKeyCount; ++k)
    if (!IsBlack(k) && WhiteIndex(k) == white) return k;
  return -1;
}

}  // namespace czkeys
