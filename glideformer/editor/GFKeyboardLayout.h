#pragma once
// Geometry of the on-screen keyboard: 88 keys (A0 to C8) over 676 x 70
// pixels. The key picture (drawn by the art generator) and the keyboard's
// hit map and strip tables (built by the background page) both come from
// these functions, so the picture and the tables always agree.
//
// White keys are 13 pixels wide and the full height; black keys 8 pixels
// wide and 47 high. The keyboard control paints the picture in 52 vertical
// strips; a strip shows parts of at most two white keys (state bits 2 and 1,
// alternating from A0 upward) and at most one black key (state bit 4).
namespace gfkeys {

constexpr int kKeyCount = 88;
constexpr int kWhiteCount = 52;
constexpr int kStripCount = 52;
constexpr int kWidth = 676;
constexpr int kHeight = 70;
constexpr int kBlackHeight = 47;
constexpr int kWhiteWidth = 13;
constexpr int kLowestNote = 21;
constexpr int kOctaveWidth = 91;
constexpr int kFirstC = 26;  // x of C1

// Key k is MIDI note 21 + k.
constexpr int PitchClass(int key) { return (key + kLowestNote) % 12; }
constexpr bool IsBlack(int key)
{
  const int pc = PitchClass(key);
  return pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
}
// Number of white keys below key.
constexpr int WhiteIndex(int key)
{
  int n = 0;
  for (int k = 0; k < key; ++k)
    if (!IsBlack(k)) ++n;
  return n;
}

// The band a key takes in the upper rows (0..46): [*left, *right).
constexpr void UpperBand(int key, int* left, int* right)
{
  if (key < 3) {
    const int l[3] = {0, 11, 19}, r[3] = {11, 19, 26};
    *left = l[key];
    *right = r[key];
    return;
  }
  if (key == kKeyCount - 1) {  // C8 takes the rest
    *left = kWidth - kWhiteWidth;
    *right = kWidth;
    return;
  }
  const int widths[12] = {8, 8, 7, 8, 8, 7, 8, 7, 8, 7, 8, 7};
  const int octave = (key - 3) / 12, pc = (key - 3) % 12;
  int x = kFirstC + kOctaveWidth * octave;
  for (int i = 0; i < pc; ++i) x += widths[i];
  *left = x;
  *right = x + widths[pc];
}

// Strip s of the picture: [*left, *right).
constexpr void StripExtent(int strip, int* left, int* right)
{
  if (strip < 3) {
    const int l[3] = {0, 8, 22}, r[3] = {8, 22, 32};
    *left = l[strip];
    *right = r[strip];
    return;
  }
  const int starts[7] = {6, 20, 36, 44, 58, 72, 88};
  const int ends[7] = {20, 36, 44, 58, 72, 88, 97};
  const int octave = (strip - 3) / 7, i = (strip - 3) % 7;
  const int c = kFirstC + kOctaveWidth * octave;
  *left = c + starts[i];
  *right = strip == kStripCount - 1 ? kWidth : c + ends[i];
}

// The strips that show key (second -1 for one) and the state bit it sets.
constexpr void KeyStrips(int key, int* first, int* second, int* bit)
{
  *bit = IsBlack(key) ? 4 : (WhiteIndex(key) % 2 == 0 ? 2 : 1);
  if (key < 3) {
    const int f[3] = {0, 1, 1}, s[3] = {1, -1, 2};
    *first = f[key];
    *second = s[key];
    return;
  }
  const int base = 2 + 7 * ((key - 3) / 12);
  const int firstOf[12] = {0, 1, 1, 2, 2, 3, 4, 4, 5, 5, 6, 6};
  const int secondOf[12] = {1, -1, 2, -1, 3, 4, -1, 5, -1, 6, -1, 7};
  const int pc = (key - 3) % 12;
  *first = base + firstOf[pc];
  *second = secondOf[pc] < 0 ? -1 : base + secondOf[pc];
  if (*second >= kStripCount) *second = -1;
}

// The key under a point of the keyboard, -1 outside.
constexpr int KeyAt(int x, int y)
{
  if (x < 0 || y < 0 || x >= kWidth || y >= kHeight) return -1;
  if (y >= kBlackHeight) {
    const int white = x / kWhiteWidth;
    for (int k = 0; k < kKeyCount; ++k)
      if (!IsBlack(k) && WhiteIndex(k) == white) return k;
    return -1;
  }
  for (int k = 0; k < kKeyCount; ++k) {
    int l = 0, r = 0;
    UpperBand(k, &l, &r);
    if (x >= l && x < r) return k;
  }
  return -1;
}

}  // namespace gfkeys
