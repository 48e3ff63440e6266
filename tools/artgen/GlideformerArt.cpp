// The Glideformer's own drawing kinds: its panel, the key picture of the
// on-screen keyboard, the pictures of its display pages and the About picture.
// Positions are the editor's window and page coordinates.
#include <cmath>
#include <cstdio>

#include "glideformer/editor/GFKeyboardLayout.h"
#include "tools/artgen/ArtWidgets.h"

namespace {

// Panel colours.
const ArtColour kPanelTop(0xFF2E3136u);
const ArtColour kPanelBottom(0xFF1E2024u);
const ArtColour kLabel(0xFFD6DAE0u);
const ArtColour kLabelDim(0xFF8E949Cu);
const ArtColour kAccent(0xFFFFAA33u);
const ArtColour kInk(0xFF14213Au);     // line art on the display
const ArtColour kInkSoft(0xFF5A6A86u);

// Where the pages lie in the window.
constexpr int kUpperX = 277, kUpperY = 20, kUpperW = 487, kUpperGlassH = 37;
constexpr int kLowerX = 277, kLowerY = 92, kLowerW = 487, kLowerH = 245;
constexpr int kKeysX = 93, kKeysY = 370;
constexpr double kStickX = 135.5, kStickY = 212.5;

// ---------------------------------------------------------------------------
// The keyboard: one picture per combination of the three state bits.

void DrawKeys(cairo_t* cr, double ox, double oy, int row)
{
  using namespace gfkeys;
  const double h = kHeight;
  // White keys first.
  for (int k = 0; k < kKeyCount; ++k) {
    if (IsBlack(k)) continue;
    int first = 0, second = 0, bit = 0;
    KeyStrips(k, &first, &second, &bit);
    const bool down = (row & bit) != 0;
    const double x = ox + WhiteIndex(k) * kWhiteWidth;
    const double lip = down ? 3.0 : 6.0;
    cairo_rectangle(cr, x, oy, kWhiteWidth, h);
    ArtSetSource(cr, ArtColour(0xFF1A1A1Cu));
    cairo_fill(cr);
    cairo_rectangle(cr, x + 0.5, oy, kWhiteWidth - 1.0, h - lip);
    if (down)
      ArtFillVertical(cr, oy, oy + h, ArtColour(0xFF9FA7B4u), ArtColour(0xFFC3CAD6u));
    else
      ArtFillVertical(cr, oy, oy + h, ArtColour(0xFFE4E1DAu), ArtColour(0xFFFBFAF7u));
    // The front lip: the key's edge facing the player.
    cairo_rectangle(cr, x + 0.5, oy + h - lip, kWhiteWidth - 1.0, lip - 0.5);
    ArtFillVertical(cr, oy + h - lip, oy + h, down ? ArtColour(0xFF8C929Cu) : ArtColour(0xFFDCD8CFu),
                    down ? ArtColour(0xFF626872u) : ArtColour(0xFFA9A59Du));
    // Shade under the key bed's rail, deeper on a pressed key.
    cairo_rectangle(cr, x + 0.5, oy, kWhiteWidth - 1.0, down ? 6.0 : 3.0);
    ArtFillVertical(cr, oy, oy + (down ? 6.0 : 3.0), ArtColour(0x90000000u), ArtColour(0x00000000u));
    if (!down) {
      cairo_set_line_width(cr, 1.0);
      cairo_set_source_rgba(cr, 1, 1, 1, 0.7);
      cairo_move_to(cr, x + 1.5, oy + 3);
      cairo_line_to(cr, x + 1.5, oy + h - lip);
      cairo_stroke(cr);
    }
  }
  // Black keys over them.
  for (int k = 0; k < kKeyCount; ++k) {
    if (!IsBlack(k)) continue;
    int l = 0, r = 0;
    UpperBand(k, &l, &r);
    const bool down = (row & 4) != 0;
    const double x = ox + l, w = r - l, bh = kBlackHeight;
    // Its shadow on the white keys.
    cairo_rectangle(cr, x + 1.5, oy, w, bh + 2.0);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.28);
    cairo_fill(cr);
    ArtRoundRect(cr, x, oy - 2.0, w, bh + 2.0, 1.2);
    ArtSetSource(cr, ArtColour(0xFF050506u));
    cairo_fill(cr);
    const double front = down ? 2.5 : 5.0;
    ArtRoundRect(cr, x + 1.0, oy - 1.0, w - 2.0, bh - front, 0.8);
    ArtFillVertical(cr, oy, oy + bh, down ? ArtColour(0xFF34384Au) : ArtColour(0xFF1B1B1Fu),
                    down ? ArtColour(0xFF4A5066u) : ArtColour(0xFF2A2A30u));
    // Glossy streak along the top face.
    cairo_rectangle(cr, x + 2.0, oy + 1.0, 1.2, bh - front - 4.0);
    cairo_set_source_rgba(cr, 1, 1, 1, down ? 0.10 : 0.22);
    cairo_fill(cr);
    // The sloped front face.
    cairo_rectangle(cr, x + 1.0, oy + bh - front - 1.0, w - 2.0, front);
    ArtFillVertical(cr, oy + bh - front - 1.0, oy + bh, ArtColour(0xFF55555Cu), ArtColour(0xFF2A2A2Fu));
  }
}

bool RenderKeyboard(const ArtEntry& e, ArtCanvas& canvas, std::string* error)
{
  if (e.width != gfkeys::kWidth || e.FrameHeight() != gfkeys::kHeight || e.frames != 8) {
    *error = "the key picture is 676 x 70 pixels in 8 rows";
    return false;
  }
  cairo_t* cr = canvas.cr();
  for (int row = 0; row < 8; ++row) {
    cairo_save(cr);
    cairo_rectangle(cr, 0, row * gfkeys::kHeight, e.width, gfkeys::kHeight);
    cairo_clip(cr);
    DrawKeys(cr, 0, row * gfkeys::kHeight, row);
    cairo_restore(cr);
  }
  return true;
}

// ---------------------------------------------------------------------------
// The panel.

// A backlit display glass: pale blue with a fine dot grid, its edges shaded.
void DrawGlass(cairo_t* cr, int x, int y, int w, int h)
{
  cairo_rectangle(cr, x, y, w, h);
  ArtFillVertical(cr, y, y + h, ArtColour(0xFFD3E0E8u), ArtColour(0xFFB8CBD8u));
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  for (int yy = y + 1; yy < y + h; yy += 2)
    for (int xx = x + 1; xx < x + w; xx += 2) {
      cairo_rectangle(cr, xx, yy, 1, 1);
    }
  cairo_set_source_rgba(cr, 0.05, 0.15, 0.30, 0.045);
  cairo_fill(cr);
  // Light falls off towards the corners of the backlight.
  cairo_rectangle(cr, x, y, w, h);
  ArtFillRadial(cr, x + w / 2.0, y + h / 2.0, std::fmin(w, h) * 0.3, std::hypot(w, h) * 0.62,
                ArtColour(0x00000000u), ArtColour(0x26102040u));
  // The glass sits below the bezel: shadow along the top and left edges.
  cairo_rectangle(cr, x, y, w, 3);
  ArtFillVertical(cr, y, y + 3, ArtColour(0x70000000u), ArtColour(0x00000000u));
  cairo_pattern_t* p = cairo_pattern_create_linear(x, 0, x + 3, 0);
  cairo_pattern_add_color_stop_rgba(p, 0, 0, 0, 0, 0.45);
  cairo_pattern_add_color_stop_rgba(p, 1, 0, 0, 0, 0.0);
  cairo_rectangle(cr, x, y, 3, h);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  cairo_restore(cr);
  ArtBevel(cr, x - 1, y - 1, w + 2, h + 2, ArtColour(0xFF050607u), ArtColour(0xFF4A4F57u));
}

// A recessed area of the panel.
void DrawRecess(cairo_t* cr, double x, double y, double w, double h, double r, const ArtColour& fill)
{
  ArtRoundRect(cr, x, y, w, h, r);
  ArtSetSource(cr, fill);
  cairo_fill(cr);
  cairo_set_line_width(cr, 1.0);
  ArtRoundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, r);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
  cairo_stroke(cr);
  cairo_move_to(cr, x + r, y + h + 0.5);
  cairo_line_to(cr, x + w - r, y + h + 0.5);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.09);
  cairo_stroke(cr);
}

// A raised section plate with a thin bevel.
void DrawSection(cairo_t* cr, double x, double y, double w, double h)
{
  ArtRoundRect(cr, x, y, w, h, 4);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.025);
  cairo_fill(cr);
  cairo_set_line_width(cr, 1.0);
  ArtRoundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 4);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.10);
  cairo_stroke(cr);
  ArtRoundRect(cr, x + 1.5, y + 1.5, w - 3, h - 3, 3);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.35);
  cairo_stroke(cr);
}

void DrawScrew(cairo_t* cr, double x, double y)
{
  cairo_arc(cr, x, y, 3.5, 0, 2 * M_PI);
  ArtFillRadial(cr, x - 1, y - 1, 0.5, 4.0, ArtColour(0xFF9A9EA5u), ArtColour(0xFF3A3D42u));
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
  cairo_move_to(cr, x - 2.2, y + 1.2);
  cairo_line_to(cr, x + 2.2, y - 1.2);
  cairo_stroke(cr);
}

void DrawJoystickWell(cairo_t* cr)
{
  const double cx = kStickX, cy = kStickY;
  // Bezel ring.
  cairo_arc(cr, cx, cy, 77, 0, 2 * M_PI);
  ArtFillRadial(cr, cx - 20, cy - 25, 10, 95, ArtColour(0xFF5B6068u), ArtColour(0xFF1A1C20u));
  cairo_arc(cr, cx, cy, 72, 0, 2 * M_PI);
  ArtSetSource(cr, ArtColour(0xFF07080Au));
  cairo_fill(cr);
  // The well: dark, lit a little from the top left, deepest at the centre.
  cairo_arc(cr, cx, cy, 70.5, 0, 2 * M_PI);
  ArtFillRadial(cr, cx + 8, cy + 10, 4, 74, ArtColour(0xFF0A0B0Du), ArtColour(0xFF25282Du));
  cairo_arc(cr, cx, cy, 70.5, 0, 2 * M_PI);
  cairo_clip(cr);
  cairo_arc(cr, cx - 6, cy - 8, 72, 0, 2 * M_PI);
  cairo_set_line_width(cr, 5);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
  cairo_stroke(cr);
  cairo_reset_clip(cr);
  // The gate: rings at half and full travel, a cross through the centre.
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgba(cr, 0.6, 0.7, 0.85, 0.16);
  cairo_arc(cr, cx, cy, 30.5, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_arc(cr, cx, cy, 61.5, 0, 2 * M_PI);
  cairo_stroke(cr);
  cairo_move_to(cr, cx - 64, cy);
  cairo_line_to(cr, cx + 64, cy);
  cairo_move_to(cr, cx, cy - 64);
  cairo_line_to(cr, cx, cy + 64);
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, 1.0, 0.67, 0.2, 0.55);
  cairo_arc(cr, cx, cy, 3.0, 0, 2 * M_PI);
  cairo_stroke(cr);
}

// A pad at a double-click point around the joystick.
void DrawPad(cairo_t* cr, double x, double y, const char* letter)
{
  if (letter) {
    cairo_arc(cr, x, y, 9.5, 0, 2 * M_PI);
    ArtFillRadial(cr, x - 2, y - 3, 1, 11, ArtColour(0xFF3B3F46u), ArtColour(0xFF141518u));
    cairo_arc(cr, x, y, 9.5, 0, 2 * M_PI);
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.16);
    cairo_stroke(cr);
    ArtText(cr, x, y + 3.6, letter, kArtSansBold, 10, kLabel, 1);
  } else {
    cairo_arc(cr, x, y, 4.0, 0, 2 * M_PI);
    ArtFillRadial(cr, x - 1, y - 1, 0.5, 4.5, ArtColour(0xFFB8BEC8u), ArtColour(0xFF4A4E56u));
  }
}

bool RenderPanel(const ArtEntry& e, ArtCanvas& canvas, std::string* error)
{
  if (e.width != 792 || e.height != 452) {
    *error = "the panel is 792 x 452 pixels";
    return false;
  }
  cairo_t* cr = canvas.cr();
  const int W = e.width, H = e.height;
  cairo_rectangle(cr, 0, 0, W, H);
  ArtFillVertical(cr, 0, H, kPanelTop, kPanelBottom);
  ArtBrushedTexture(cr, 0, 0, W, H, 7u, 0.026);
  ArtBevel(cr, 0, 0, W, H, ArtColour(0xFF4A4E55u), ArtColour(0xFF0C0D0Fu));
  DrawScrew(cr, 8.5, 8.5);
  DrawScrew(cr, W - 8.5, 8.5);

  // Logo plate (the About page opens from it) and the instrument's name.
  ArtRoundRect(cr, 17.5, 15.5, 96, 35, 3);
  ArtFillVertical(cr, 15, 51, ArtColour(0xFF15171Au), ArtColour(0xFF08090Au));
  ArtRoundRect(cr, 17.5, 15.5, 96, 35, 3);
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgba(cr, 0.75, 0.78, 0.82, 0.55);
  cairo_stroke(cr);
  ArtText(cr, 65.5, 34.0, "GLIDEFORMER", kArtSansCondensedBold, 11.5, ArtColour(0xFFF4F6F8u), 1, 0.3);
  cairo_rectangle(cr, 26, 39, 79, 1.2);
  ArtSetSource(cr, kAccent);
  cairo_fill(cr);
  ArtText(cr, 65.5, 47.0, "DAXO", kArtSansBold, 6.5, kLabelDim, 1, 2.0);
  ArtText(cr, 124, 28.5, "WAVE SEQUENCING", kArtSansCondensedBold, 9.5, kLabel, 0, 0.6);
  ArtText(cr, 124, 41.5, "SYNTHESIZER", kArtSansCondensedBold, 9.5, kLabelDim, 0, 0.6);

  // Joystick section.
  DrawSection(cr, 8, 58, 256, 288);
  ArtText(cr, 18, 73, "VECTOR", kArtSansCondensedBold, 9, kLabel, 0, 1.0);
  ArtText(cr, 256, 73, "DOUBLE-CLICK A PAD", kArtSansCondensedBold, 7.5, kLabelDim, 2);
  // The vector plane engraved around the well: the diamond through the four
  // pads, its corners mixes of two sources.
  cairo_set_line_width(cr, 1.0);
  for (int pass = 0; pass < 2; ++pass) {
    const double o = pass == 0 ? 1.0 : 0.0;
    cairo_move_to(cr, 23.5 + o, 213.5 + o);
    cairo_line_to(cr, 135.5 + o, 100.5 + o);
    cairo_line_to(cr, 249.5 + o, 213.5 + o);
    cairo_line_to(cr, 135.5 + o, 324.5 + o);
    cairo_close_path(cr);
    if (pass == 0)
      cairo_set_source_rgba(cr, 1, 1, 1, 0.07);
    else
      cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_stroke(cr);
  }
  DrawJoystickWell(cr);
  DrawPad(cr, 23.5, 213.5, "A");
  DrawPad(cr, 135.5, 100.5, "B");
  DrawPad(cr, 249.5, 213.5, "C");
  DrawPad(cr, 135.5, 324.5, "D");
  DrawPad(cr, 77.5, 155.5, nullptr);
  DrawPad(cr, 192.5, 155.5, nullptr);
  DrawPad(cr, 192.5, 270.5, nullptr);
  DrawPad(cr, 77.5, 270.5, nullptr);

  // The display window: both glasses and the mode buttons between them.
  DrawRecess(cr, 268, 11, 505, 335, 5, ArtColour(0xFF0D0E10u));
  DrawGlass(cr, kUpperX, kUpperY, kUpperW, kUpperGlassH);
  // The button row under the upper glass.
  cairo_rectangle(cr, kUpperX, 57, kUpperW, 16);
  ArtFillVertical(cr, 57, 73, ArtColour(0xFF1B1D21u), ArtColour(0xFF141518u));
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.07);
  cairo_move_to(cr, kUpperX, 73.5);
  cairo_line_to(cr, kUpperX + kUpperW, 73.5);
  cairo_stroke(cr);
  // Group labels under the mode buttons: the pages left, the rest right.
  const double pageLabel = ArtTextWidth(cr, "PAGE", kArtSansCondensedBold, 7.5, 1.0);
  const double storeLabel = ArtTextWidth(cr, "STORE  /  DISK  /  DEMO", kArtSansCondensedBold, 7.5, 0.6);
  ArtText(cr, 281, 86, "PAGE", kArtSansCondensedBold, 7.5, kLabelDim, 0, 1.0);
  cairo_move_to(cr, 281 + pageLabel + 6, 83.5);
  cairo_line_to(cr, 459, 83.5);
  cairo_move_to(cr, 518, 83.5);
  cairo_line_to(cr, 760 - storeLabel - 6, 83.5);
  cairo_set_source_rgba(cr, 0.55, 0.58, 0.63, 0.45);
  cairo_stroke(cr);
  ArtText(cr, 760, 86, "STORE  /  DISK  /  DEMO", kArtSansCondensedBold, 7.5, kLabelDim, 2, 0.6);
  DrawGlass(cr, kLowerX, kLowerY, kLowerW, kLowerH);

  // Wheels and keyboard.
  cairo_move_to(cr, 12, 356.5);
  cairo_line_to(cr, 780, 356.5);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
  cairo_stroke(cr);
  cairo_move_to(cr, 12, 357.5);
  cairo_line_to(cr, 780, 357.5);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.06);
  cairo_stroke(cr);
  ArtText(cr, 29.5, 368, "PITCH", kArtSansCondensedBold, 7.5, kLabel, 1, 0.2);
  ArtText(cr, 64.5, 368, "MOD", kArtSansCondensedBold, 7.5, kLabel, 1, 0.4);
  DrawRecess(cr, 17, 370, 25, 70, 3, ArtColour(0xFF070809u));
  DrawRecess(cr, 52, 370, 25, 70, 3, ArtColour(0xFF070809u));
  // The wheels' resting pictures (the wheel controls draw over them).
  ArtFillRect(cr, 21, 373, 17, 64, ArtColour(0xFF07080Au));
  ArtFillRect(cr, 56, 373, 17, 64, ArtColour(0xFF07080Au));
  // Key bed, keys, and the rail in front of them.
  cairo_rectangle(cr, kKeysX - 3, kKeysY - 4, gfkeys::kWidth + 6, 4);
  ArtSetSource(cr, ArtColour(0xFF4A1414u));  // felt strip behind the keys
  cairo_fill(cr);
  DrawKeys(cr, kKeysX, kKeysY, 0);
  cairo_rectangle(cr, kKeysX - 3, kKeysY + gfkeys::kHeight, gfkeys::kWidth + 6, H - kKeysY - gfkeys::kHeight);
  ArtFillVertical(cr, kKeysY + gfkeys::kHeight, H, ArtColour(0xFF101113u), ArtColour(0xFF1D1F22u));
  cairo_move_to(cr, kKeysX - 3, kKeysY + gfkeys::kHeight + 1.5);
  cairo_line_to(cr, kKeysX + gfkeys::kWidth + 3, kKeysY + gfkeys::kHeight + 1.5);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
  cairo_stroke(cr);
  return true;
}

// ---------------------------------------------------------------------------
// Pictures of the display pages (line art on the transparent page).

bool RenderZoneGraph(const ArtEntry& e, ArtCanvas& canvas, std::string*)
{
  cairo_t* cr = canvas.cr();
  cairo_set_line_width(cr, 1.0);
  // Part lanes (page x 22..398, y 167 + 6i).
  for (int i = 0; i < 8; ++i) {
    cairo_rectangle(cr, 17, 2 + 6 * i, 376, 3);
    cairo_set_source_rgba(cr, 0.08, 0.13, 0.23, 0.10);
    cairo_fill(cr);
    char n[12];
    std::snprintf(n, sizeof n, "%d", i + 1);
    ArtText(cr, 9, 6 + 6 * i, n, kArtSansBold, 6, kInkSoft, 1);
  }
  // A keyboard of 128 keys under the lanes.
  const double kx = 17, kw = 376.0 / 128.0, ky = 52, kh = 12;
  cairo_rectangle(cr, kx, ky, 376, kh);
  ArtSetSource(cr, ArtColour(0x80FFFFFFu));
  cairo_fill(cr);
  for (int k = 0; k < 128; ++k) {
    const int pc = k % 12;
    const bool black = pc == 1 || pc == 3 || pc == 6 || pc == 8 || pc == 10;
    if (black) {
      cairo_rectangle(cr, kx + k * kw, ky, kw, kh * 0.6);
      ArtSetSource(cr, kInk.WithAlpha(0.75));
      cairo_fill(cr);
    }
    if (pc == 0) {
      cairo_move_to(cr, std::floor(kx + k * kw) + 0.5, ky);
      cairo_line_to(cr, std::floor(kx + k * kw) + 0.5, ky + kh + 3);
      ArtSetSource(cr, kInk.WithAlpha(0.8));
      cairo_stroke(cr);
      char label[12];
      std::snprintf(label, sizeof label, "C%d", k / 12 - 1);
      ArtText(cr, kx + k * kw + 1, ky + kh + 10, label, kArtSansCondensedBold, 6.5, kInk, 0);
    }
  }
  cairo_rectangle(cr, kx + 0.5, ky + 0.5, 375, kh - 1);
  ArtSetSource(cr, kInk.WithAlpha(0.8));
  cairo_stroke(cr);
  // Velocity lanes (page x 422 + 6i, y 167..231) with marks 0, 64 and 127.
  for (int i = 0; i < 8; ++i) {
    cairo_rectangle(cr, 417 + 6 * i, 2, 3, 64);
    cairo_set_source_rgba(cr, 0.08, 0.13, 0.23, 0.10);
    cairo_fill(cr);
  }
  const struct { double y; const char* text; } marks[] = {{2, "127"}, {34, "64"}, {66, "0"}};
  for (const auto& m : marks) {
    cairo_move_to(cr, 414, m.y + 0.5);
    cairo_line_to(cr, 466, m.y + 0.5);
    ArtSetSource(cr, kInkSoft.WithAlpha(0.6));
    cairo_stroke(cr);
    ArtText(cr, 472, m.y + 3, m.text, kArtSansCondensedBold, 6.5, kInk, 2);
  }
  (void)e;
  return true;
}

bool RenderRampGraph(const ArtEntry& e, ArtCanvas& canvas, std::string*)
{
  cairo_t* cr = canvas.cr();
  cairo_rectangle(cr, 0.5, 0.5, e.width - 1, e.height - 1);
  ArtSetSource(cr, ArtColour(0x30FFFFFFu));
  cairo_fill_preserve(cr);
  ArtSetSource(cr, kInk.WithAlpha(0.8));
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, kInk.r, kInk.g, kInk.b, 0.25);
  for (int i = 1; i < 4; ++i) {
    const double x = std::floor(e.width * i / 4.0) + 0.5, y = std::floor(e.height * i / 4.0) + 0.5;
    cairo_move_to(cr, x, 1);
    cairo_line_to(cr, x, e.height - 1);
    cairo_move_to(cr, 1, y);
    cairo_line_to(cr, e.width - 1, y);
  }
  cairo_stroke(cr);
  return true;
}

bool RenderMixEnvGraph(const ArtEntry& e, ArtCanvas& canvas, std::string*)
{
  cairo_t* cr = canvas.cr();
  const double cx = e.width / 2.0, cy = e.height / 2.0, r = e.width / 2.0 - 9;
  cairo_rectangle(cr, 0.5, 0.5, e.width - 1, e.height - 1);
  ArtSetSource(cr, ArtColour(0x30FFFFFFu));
  cairo_fill_preserve(cr);
  ArtSetSource(cr, kInk.WithAlpha(0.8));
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  cairo_move_to(cr, cx - r, cy);
  cairo_line_to(cr, cx, cy - r);
  cairo_line_to(cr, cx + r, cy);
  cairo_line_to(cr, cx, cy + r);
  cairo_close_path(cr);
  ArtSetSource(cr, kInk.WithAlpha(0.55));
  cairo_stroke(cr);
  cairo_move_to(cr, cx - r, cy);
  cairo_line_to(cr, cx + r, cy);
  cairo_move_to(cr, cx, cy - r);
  cairo_line_to(cr, cx, cy + r);
  ArtSetSource(cr, kInk.WithAlpha(0.2));
  cairo_stroke(cr);
  ArtText(cr, 4, cy + 3, "A", kArtSansBold, 7.5, kInk, 0);
  ArtText(cr, cx, 8.5, "B", kArtSansBold, 7.5, kInk, 1);
  ArtText(cr, e.width - 4, cy + 3, "C", kArtSansBold, 7.5, kInk, 2);
  ArtText(cr, cx, e.height - 2.5, "D", kArtSansBold, 7.5, kInk, 1);
  return true;
}

void Block(cairo_t* cr, double x, double y, double w, double h, const char* text)
{
  ArtRoundRect(cr, x + 0.5, y + 0.5, w, h, 2);
  ArtSetSource(cr, ArtColour(0x40FFFFFFu));
  cairo_fill_preserve(cr);
  ArtSetSource(cr, kInk);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  ArtText(cr, x + w / 2.0 + 0.5, y + h / 2.0 + 3.3, text, kArtSansCondensedBold, 8, kInk, 1);
}

void Arrow(cairo_t* cr, double x0, double y0, double x1, double y1)
{
  cairo_set_line_width(cr, 1.0);
  ArtSetSource(cr, kInk);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
  const double a = std::atan2(y1 - y0, x1 - x0);
  cairo_move_to(cr, x1, y1);
  cairo_line_to(cr, x1 - 4 * std::cos(a - 0.45), y1 - 4 * std::sin(a - 0.45));
  cairo_line_to(cr, x1 - 4 * std::cos(a + 0.45), y1 - 4 * std::sin(a + 0.45));
  cairo_close_path(cr);
  cairo_fill(cr);
}

// Effect routing: buses A/B and C/D into the two effects and the outputs.
bool RenderRouting(const ArtEntry& e, ArtCanvas& canvas, std::string*)
{
  cairo_t* cr = canvas.cr();
  const bool series = e.Option("mode") == "series";
  ArtText(cr, 4, 11, series ? "SERIES" : "PARALLEL", kArtSansCondensedBold, 8.5, kInk, 0, 0.8);
  Block(cr, 4, 24, 30, 16, "A/B");
  Block(cr, 4, 84, 30, 16, "C/D");
  Block(cr, 70, 24, 44, 16, "FX 1");
  Block(cr, 70, 84, 44, 16, "FX 2");
  Block(cr, 160, 24, 50, 16, "OUT 1/2");
  Block(cr, 160, 84, 50, 16, "OUT 3/4");
  Arrow(cr, 35, 32.5, 69, 32.5);
  if (series) {
    Arrow(cr, 115, 32.5, 126, 32.5);
    Arrow(cr, 126, 32.5, 126, 78);
    cairo_move_to(cr, 126, 78.5);
    cairo_line_to(cr, 92, 78.5);
    cairo_stroke(cr);
    Arrow(cr, 92, 78.5, 92, 83);
    Arrow(cr, 35, 92.5, 69, 92.5);
    Arrow(cr, 115, 92.5, 145, 92.5);
    Arrow(cr, 145, 92.5, 145, 40);
    Arrow(cr, 145, 32.5, 159, 32.5);
  } else {
    Arrow(cr, 35, 92.5, 69, 92.5);
    Arrow(cr, 115, 32.5, 159, 32.5);
    Arrow(cr, 115, 92.5, 159, 92.5);
  }
  ArtText(cr, 136, 112, "MIX3 / MIX4", kArtSansCondensedBold, 7.5, kInkSoft, 1);
  Arrow(cr, 136, 104, 158, 94);
  return true;
}

// One octave of keys for the user scales: seven white, five black outlines.
bool RenderOctave(const ArtEntry& e, ArtCanvas& canvas, std::string*)
{
  cairo_t* cr = canvas.cr();
  const double ww = (e.width - 1) / 7.0, h = e.height - 1;
  cairo_set_line_width(cr, 1.0);
  for (int i = 0; i < 7; ++i) {
    cairo_rectangle(cr, std::floor(i * ww) + 0.5, 0.5, std::floor(ww), h);
    ArtSetSource(cr, ArtColour(0x55FFFFFFu));
    cairo_fill_preserve(cr);
    ArtSetSource(cr, kInk.WithAlpha(0.85));
    cairo_stroke(cr);
  }
  const double blacks[5] = {1, 2, 4, 5, 6};
  for (double b : blacks) {
    const double x = std::floor(b * ww - ww * 0.32) + 0.5;
    cairo_rectangle(cr, x, 0.5, std::floor(ww * 0.64), h * 0.58);
    ArtSetSource(cr, ArtColour(0x38142448u));
    cairo_fill_preserve(cr);
    ArtSetSource(cr, kInk.WithAlpha(0.85));
    cairo_stroke(cr);
  }
  return true;
}

// ---------------------------------------------------------------------------
// The About picture. The page writes the version and processor lines in its
// lower right (picture x up to 488, y 266..285), so that corner stays plain.

bool RenderAbout(const ArtEntry& e, ArtCanvas& canvas, std::string*)
{
  cairo_t* cr = canvas.cr();
  const double W = e.width, H = e.height;
  ArtRoundRect(cr, 0, 0, W, H, 10);
  ArtFillVertical(cr, 0, H, ArtColour(0xFF101828u), ArtColour(0xFF05070Bu));
  cairo_save(cr);
  ArtRoundRect(cr, 0, 0, W, H, 10);
  cairo_clip(cr);
  // A wave sequence: eight steps, each a different cycle, cross-fading into
  // the next across the picture.
  const double base = 150, amp = 38, stepW = (W - 60) / 8.0;
  for (int s = 0; s < 8; ++s) {
    const double x0 = 30 + s * stepW;
    const double hue = s / 7.0;
    const ArtColour c = ArtColour(0xFF33D6FFu).Mixed(ArtColour(0xFFFFAA33u), hue);
    // Step frame.
    cairo_rectangle(cr, x0 + 2.5, base - amp - 14.5, stepW - 5, 2 * amp + 29);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, 0.06);
    cairo_fill_preserve(cr);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, 0.25);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    cairo_new_path(cr);
    for (int i = 0; i <= 80; ++i) {
      const double t = i / 80.0;
      double v = 0;
      switch (s) {
        case 0: v = std::sin(2 * M_PI * t); break;
        case 1: v = std::sin(2 * M_PI * t) * 0.7 + 0.3 * std::sin(6 * M_PI * t); break;
        case 2: v = 2 * t - 1; break;
        case 3: v = t < 0.5 ? 1 : -1; break;
        case 4: v = 1 - 4 * std::fabs(t - 0.5); break;
        case 5: v = std::sin(2 * M_PI * t) * std::exp(-2 * t) * 1.4; break;
        case 6: v = std::sin(2 * M_PI * t + 3 * std::sin(2 * M_PI * t)) * 0.9; break;
        default: v = (t < 0.25 ? 1 : t < 0.5 ? 0.2 : t < 0.75 ? -0.6 : -1); break;
      }
      const double x = x0 + 6 + t * (stepW - 12), y = base - v * amp;
      if (i == 0)
        cairo_move_to(cr, x, y);
      else
        cairo_line_to(cr, x, y);
    }
    cairo_set_line_width(cr, 4.0);
    cairo_set_source_rgba(cr, c.r, c.g, c.b, 0.18);
    cairo_stroke_preserve(cr);
    cairo_set_line_width(cr, 1.6);
    ArtSetSource(cr, c);
    cairo_stroke(cr);
    char n[12];
    std::snprintf(n, sizeof n, "%d", s + 1);
    ArtText(cr, x0 + stepW / 2, base + amp + 27, n, kArtSansBold, 8, ArtColour(c.r, c.g, c.b, 0.7), 1);
  }
  cairo_restore(cr);
  ArtText(cr, W / 2, 62, "GLIDEFORMER", kArtSansBold, 40, ArtColour(0xFFF2F5F9u), 1, 2.5);
  cairo_rectangle(cr, W / 2 - 150, 72, 300, 1.5);
  ArtSetSource(cr, ArtColour(0xFFFFAA33u));
  cairo_fill(cr);
  ArtText(cr, W / 2, 90, "WAVE SEQUENCING SYNTHESIZER", kArtSansCondensedBold, 12, ArtColour(0xFFB8C4D8u), 1, 2.0);
  ArtText(cr, 30, 242, "32 VOICES   8 PARTS   484 WAVES   2 EFFECTS OF 56 TYPES", kArtSansCondensedBold, 9.5,
          ArtColour(0xFF8C9AB4u), 0, 0.8);
  ArtText(cr, 30, 282, "DAXO", kArtSansBold, 18, ArtColour(0xFFE8ECF2u), 0, 4.0);
  ArtText(cr, W / 2, H - 18, "Click anywhere to close", kArtSans, 9, ArtColour(0xFF6C7890u), 1);
  ArtRoundRect(cr, 0.5, 0.5, W - 1, H - 1, 10);
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgba(cr, 0.7, 0.78, 0.9, 0.35);
  cairo_stroke(cr);
  return true;
}

}  // namespace

void ArtRegisterGlideformerKinds(ArtKinds* kinds)
{
  (*kinds)["gf-panel"] = &RenderPanel;
  (*kinds)["gf-keyboard"] = &RenderKeyboard;
  (*kinds)["gf-zone-graph"] = &RenderZoneGraph;
  (*kinds)["gf-ramp-graph"] = &RenderRampGraph;
  (*kinds)["gf-mixenv-graph"] = &RenderMixEnvGraph;
  (*kinds)["gf-routing"] = &RenderRouting;
  (*kinds)["gf-octave"] = &RenderOctave;
  (*kinds)["gf-about"] = &RenderAbout;
}
