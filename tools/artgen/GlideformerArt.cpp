// The Glideformer's own drawing kinds: its panel, the key picture of the
// on-screen keyboard, the pictures of its display pages and the About picture.
// Positions are the editor's window and page coordinates.
#include <cmath>
#include <cstdio>

#include "glideformer/editor/GFKeyboardLayout.h"
#include "tools/artgen/ArtLcdGlyphs.h"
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
// The display fonts: the dot-matrix face in 128 cells, in one of three styles.
//   plain    the glyph in ink on nothing, so the glass shows; light inks take
//            a dark shadow to the lower right (shadow=#AARRGGBB), so that
//            they read on the pale glass as well as on the blue marks
//   grid     a value: the glyph in ink in a shaded field on the display's dot
//            grid, darker along its top edge, so that a value stands apart
//            from the label it follows
//   inverse  a box in the ink colour with the glyph cut out of it
// scale=2 doubles every dot (the upper display's large fields).

bool RenderGfFont(const ArtEntry& e, ArtCanvas& canvas, std::string* error)
{
  std::vector<ArtGlyph> glyphs;
  ArtLcdGlyphs(&glyphs);
  const int scale = e.IntOption("scale", 1);
  const int cw = kArtLcdCellWidth * scale, ch = kArtLcdCellHeight * scale;
  if (e.frames != 128 || cw != e.width || ch != e.FrameHeight()) {
    *error = "font cells of " + std::to_string(cw) + "x" + std::to_string(ch) + " do not fit the size";
    return false;
  }
  const std::string style = e.Option("style", "plain");
  const uint32_t ink = 0xFF000000u | (e.ColourOption("ink", 0xFF000000u) & 0xFFFFFFu);
  const uint32_t shadow = e.ColourOption("shadow", 0u);
  for (int code = 0; code < 128; ++code) {
    const ArtGlyph& g = glyphs[static_cast<size_t>(code)];
    const int top = code * ch;
    for (int y = 0; y < ch; ++y) {
      for (int x = 0; x < cw; ++x) {
        const int gx = x / scale, gy = y / scale;
        const bool lit = g.Lit(gx, gy);
        uint32_t px = 0;
        if (style == "inverse") {
          px = lit ? 0u : (0xF2000000u | (ink & 0xFFFFFFu));
        } else if (style == "grid") {
          if (lit) {
            px = ink;
          } else if (y < scale) {
            px = 0x5A1A2A48u;  // the field's upper edge, in its shadow
          } else if (y == ch - 1) {
            px = 0;  // a free row under the field: it never touches a line below
          } else {
            const bool dot = (x % 2 == 0) && (y % 2 == 1);
            px = dot ? 0x46203452u : 0x30203452u;
          }
        } else if (lit) {
          px = ink;
        } else if (shadow != 0u && (g.Lit(gx - 1, gy) || g.Lit(gx, gy - 1) || g.Lit(gx - 1, gy - 1))) {
          px = shadow;
        } else if (scale > 1 && x > 0 && y > 0 && g.Lit((x - 1) / scale, (y - 1) / scale)) {
          // Large glyphs cast a faint shadow on the backplane.
          px = 0x2A000000u | (ink & 0xFFFFFFu);
        }
        canvas.SetPixel(x, top + y, px);
      }
    }
  }
  return true;
}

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
  // Every label on the panel has capitals at least seven pixels high.
  ArtRoundRect(cr, 17.5, 15.5, 96, 35, 3);
  ArtFillVertical(cr, 15, 51, ArtColour(0xFF15171Au), ArtColour(0xFF08090Au));
  ArtRoundRect(cr, 17.5, 15.5, 96, 35, 3);
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgba(cr, 0.75, 0.78, 0.82, 0.55);
  cairo_stroke(cr);
  ArtText(cr, 65.5, 31.0, "GLIDEFORMER", kArtSansCondensedBold, 11.5, ArtColour(0xFFF4F6F8u), 1, 0.3);
  cairo_rectangle(cr, 26, 34, 79, 1.2);
  ArtSetSource(cr, kAccent);
  cairo_fill(cr);
  ArtText(cr, 65.5, 46.0, "DAXO", kArtSansBold, 10, kLabelDim, 1, 2.5);
  ArtText(cr, 124, 29.5, "WAVE SEQUENCING", kArtSansCondensedBold, 10.5, kLabel, 0, 0.6);
  ArtText(cr, 124, 43.5, "SYNTHESIZER", kArtSansCondensedBold, 10.5, kLabelDim, 0, 0.6);

  // Joystick section. The full-window lists of patches, waves and wave
  // sequences open over it (x 4..267, y 73..358), so the plate spans their
  // box and its labels sit above it.
  DrawSection(cr, 4, 56, 264, 303);
  ArtText(cr, 14, 69, "VECTOR", kArtSansCondensedBold, 10, kLabel, 0, 1.0);
  ArtText(cr, 258, 69, "DOUBLE-CLICK A PAD", kArtSansCondensedBold, 10, kLabelDim, 2);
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

  // The display window: both glasses and the mode buttons between them. Its
  // bezel reaches to the right of and below the lower glass far enough to
  // hold the write lists, which open at x 512..775, y 73..347.
  DrawRecess(cr, 270, 11, 512, 342, 5, ArtColour(0xFF0D0E10u));
  DrawGlass(cr, kUpperX, kUpperY, kUpperW, kUpperGlassH);
  // The button row under the upper glass.
  cairo_rectangle(cr, kUpperX, 57, kUpperW, 16);
  ArtFillVertical(cr, 57, 73, ArtColour(0xFF1B1D21u), ArtColour(0xFF141518u));
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.07);
  cairo_move_to(cr, kUpperX, 73.5);
  cairo_line_to(cr, kUpperX + kUpperW, 73.5);
  cairo_stroke(cr);
  // The page buttons' group label under them, left of where a write list
  // may open; the rest of the strip stays plain, as a list covers it.
  const double pageLabel = ArtTextWidth(cr, "PAGE", kArtSansCondensedBold, 10, 1.0);
  ArtText(cr, 281, 87, "PAGE", kArtSansCondensedBold, 10, kLabelDim, 0, 1.0);
  cairo_move_to(cr, 281 + pageLabel + 6, 83.5);
  cairo_line_to(cr, 459, 83.5);
  cairo_set_source_rgba(cr, 0.55, 0.58, 0.63, 0.45);
  cairo_stroke(cr);
  DrawGlass(cr, kLowerX, kLowerY, kLowerW, kLowerH);
  // The bezel's wide right and lower edges: a fine inner line frames the
  // glass, so the margin reads as the frame of the display.
  ArtRoundRect(cr, 273.5, 88.5, kLowerW + 20, kLowerH + 19, 3);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.05);
  cairo_stroke(cr);

  // Wheels and keyboard, below the lists' lowest row (y 358).
  cairo_move_to(cr, 272, 356.5);
  cairo_line_to(cr, 780, 356.5);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
  cairo_stroke(cr);
  cairo_move_to(cr, 272, 357.5);
  cairo_line_to(cr, 780, 357.5);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.06);
  cairo_stroke(cr);
  ArtText(cr, 29.5, 368.5, "PITCH", kArtSansCondensedBold, 9.6, kLabel, 1, 0.2);
  ArtText(cr, 64.5, 368.5, "MOD", kArtSansCondensedBold, 9.6, kLabel, 1, 0.4);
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
  // Part lanes (page x 22..398, y 167 + 6i). Their numbers stand in two
  // columns, odd parts left and even parts right, each on a leader to its
  // lane: lanes six pixels apart leave no room for seven-pixel digits in one.
  for (int i = 0; i < 8; ++i) {
    cairo_rectangle(cr, 17, 2 + 6 * i, 376, 3);
    cairo_set_source_rgba(cr, 0.08, 0.13, 0.23, 0.10);
    cairo_fill(cr);
    const int x = i % 2 == 0 ? 0 : 7;
    ArtLcdText(cr, x, 6 * i, std::to_string(i + 1), kInkSoft);
    cairo_move_to(cr, x + 6, 3.5 + 6 * i);
    cairo_line_to(cr, 16, 3.5 + 6 * i);
    ArtSetSource(cr, kInkSoft.WithAlpha(0.45));
    cairo_stroke(cr);
  }
  // A keyboard of 128 keys under the lanes, its octaves named below it.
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
      cairo_line_to(cr, std::floor(kx + k * kw) + 0.5, ky + kh + 2);
      ArtSetSource(cr, kInk.WithAlpha(0.8));
      cairo_stroke(cr);
      ArtLcdText(cr, std::floor(kx + k * kw) + 2, ky + kh + 3, "C" + std::to_string(k / 12 - 1), kInk);
    }
  }
  cairo_rectangle(cr, kx + 0.5, ky + 0.5, 375, kh - 1);
  ArtSetSource(cr, kInk.WithAlpha(0.8));
  cairo_stroke(cr);
  // Velocity lanes (page x 422 + 6i, y 167..231) with the marks 0, 64 and
  // 127, named left of the lanes so no number lies under a bar.
  for (int i = 0; i < 8; ++i) {
    cairo_rectangle(cr, 417 + 6 * i, 2, 3, 64);
    cairo_set_source_rgba(cr, 0.08, 0.13, 0.23, 0.10);
    cairo_fill(cr);
  }
  const struct {
    double y;
    double top;
    const char* text;
  } marks[] = {{2, 0, "127"}, {34, 31, "64"}, {66, 63, "0"}};
  for (const auto& m : marks) {
    cairo_move_to(cr, 414, m.y + 0.5);
    cairo_line_to(cr, 466, m.y + 0.5);
    ArtSetSource(cr, kInkSoft.WithAlpha(0.6));
    cairo_stroke(cr);
    ArtLcdText(cr, 412, m.top, m.text, kInk, 2);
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
  // The page draws the graph itself in the square (6, 7) .. (109, 110) of
  // this picture and clears it first; the picture names the oscillators of
  // its corners in the margins around it, where the page's corner boxes take
  // double clicks.
  cairo_t* cr = canvas.cr();
  // No frame of its own: the amount fields of the modulation pages end two
  // pixels left of the picture, the graph's own frame lies six further in.
  // A and C stand just above the horizontal axis, at the height where the
  // modulation pages leave a gap between their amount fields.
  const double cx = 6 + 52, cy = 7 + 52;
  ArtLcdText(cr, 1, cy - 12, "A", kInk);
  ArtLcdText(cr, cx - 2, 0, "B", kInk);
  ArtLcdText(cr, e.width - 6, cy - 12, "C", kInk);
  ArtLcdText(cr, cx - 2, 111, "D", kInk);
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
  ArtLcdText(cr, x + 1 + w / 2.0, y + 1 + (h - 7) / 2.0, text, kInk, 1);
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
  ArtLcdText(cr, 4, 3, series ? "SERIES" : "PARALLEL", kInk);
  Block(cr, 4, 24, 30, 16, "A/B");
  Block(cr, 4, 84, 30, 16, "C/D");
  Block(cr, 70, 24, 44, 16, "FX 1");
  Block(cr, 70, 84, 44, 16, "FX 2");
  Block(cr, 158, 24, 52, 16, "OUT 1/2");
  Block(cr, 158, 84, 52, 16, "OUT 3/4");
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
    Arrow(cr, 145, 32.5, 157, 32.5);
  } else {
    Arrow(cr, 35, 92.5, 69, 92.5);
    Arrow(cr, 115, 32.5, 157, 32.5);
    Arrow(cr, 115, 92.5, 157, 92.5);
  }
  // Mix3 and Mix4 set how much of buses C and D reach the outputs.
  ArtLcdText(cr, 137, 112, "MIX3/MIX4", kInkSoft, 1);
  Arrow(cr, 150, 110, 165, 102);
  return true;
}

// One octave of keys for the user scales, drawn as a little keyboard: the
// global page puts each note's offset on its key (white keys at picture
// y 52, black keys at y 23, 18 pixels wide each), so every field gets a small
// window of display glass to stand on.
void FieldWindow(cairo_t* cr, double x, double y)
{
  ArtRoundRect(cr, x - 2.5, y - 2.5, 23, 14, 1.5);
  ArtFillVertical(cr, y - 3, y + 11, ArtColour(0xFFC4D4DFu), ArtColour(0xFFD6E2EAu));
  ArtRoundRect(cr, x - 2.5, y - 2.5, 23, 14, 1.5);
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgba(cr, 0.02, 0.04, 0.08, 0.85);
  cairo_stroke(cr);
}

bool RenderOctave(const ArtEntry& e, ArtCanvas& canvas, std::string*)
{
  cairo_t* cr = canvas.cr();
  const double W = e.width, H = e.height, ww = W / 7.0;
  const int whiteFields[7] = {9, 42, 76, 110, 144, 177, 210};
  const int blackFields[5] = {23, 62, 118, 161, 202};
  // The key bed behind the keys.
  cairo_rectangle(cr, 0, 0, W, H);
  ArtSetSource(cr, ArtColour(0xFF14161Au));
  cairo_fill(cr);
  for (int i = 0; i < 7; ++i) {
    const double x0 = std::floor(i * ww) + 1, x1 = std::floor((i + 1) * ww);
    cairo_rectangle(cr, x0, 0, x1 - x0, H - 1);
    ArtFillVertical(cr, 0, H, ArtColour(0xFFE6E3DCu), ArtColour(0xFFFBFAF6u));
    // The front lip.
    cairo_rectangle(cr, x0, H - 4, x1 - x0, 3);
    ArtFillVertical(cr, H - 4, H - 1, ArtColour(0xFFD8D3C8u), ArtColour(0xFFA29E96u));
    // Shade under the rail.
    cairo_rectangle(cr, x0, 0, x1 - x0, 3);
    ArtFillVertical(cr, 0, 3, ArtColour(0x80000000u), ArtColour(0x00000000u));
    FieldWindow(cr, whiteFields[i], 52);
  }
  for (int f : blackFields) {
    const double x = f - 2.0, w = 22.0, h = 39.0;
    cairo_rectangle(cr, x + 1.5, 0, w, h + 2);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.3);
    cairo_fill(cr);
    ArtRoundRect(cr, x, -2, w, h + 2, 1.5);
    ArtSetSource(cr, ArtColour(0xFF050506u));
    cairo_fill(cr);
    ArtRoundRect(cr, x + 1, -1, w - 2, h - 4, 1.0);
    ArtFillVertical(cr, 0, h, ArtColour(0xFF1B1B1Fu), ArtColour(0xFF2C2C33u));
    cairo_rectangle(cr, x + 2, 1, 1.2, h - 8);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.2);
    cairo_fill(cr);
    cairo_rectangle(cr, x + 1, h - 5, w - 2, 4);
    ArtFillVertical(cr, h - 5, h, ArtColour(0xFF55555Cu), ArtColour(0xFF2A2A2Fu));
    FieldWindow(cr, f, 23);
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
    ArtText(cr, x0 + stepW / 2, base + amp + 28, n, kArtSansBold, 10, ArtColour(c.r, c.g, c.b, 0.75), 1);
  }
  cairo_restore(cr);
  ArtText(cr, W / 2, 62, "GLIDEFORMER", kArtSansBold, 40, ArtColour(0xFFF2F5F9u), 1, 2.5);
  cairo_rectangle(cr, W / 2 - 150, 72, 300, 1.5);
  ArtSetSource(cr, ArtColour(0xFFFFAA33u));
  cairo_fill(cr);
  ArtText(cr, W / 2, 90, "WAVE SEQUENCING SYNTHESIZER", kArtSansCondensedBold, 12, ArtColour(0xFFB8C4D8u), 1, 2.0);
  ArtText(cr, 30, 242, "32 VOICES   8 PARTS   484 WAVES   2 EFFECTS OF 56 TYPES", kArtSansCondensedBold, 10.5,
          ArtColour(0xFF8C9AB4u), 0, 0.8);
  ArtText(cr, 30, 282, "DAXO", kArtSansBold, 18, ArtColour(0xFFE8ECF2u), 0, 4.0);
  ArtText(cr, W / 2, H - 18, "Click anywhere to close", kArtSans, 10.5, ArtColour(0xFF7C88A0u), 1);
  ArtRoundRect(cr, 0.5, 0.5, W - 1, H - 1, 10);
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgba(cr, 0.7, 0.78, 0.9, 0.35);
  cairo_stroke(cr);
  return true;
}

}  // namespace

void ArtRegisterGlideformerKinds(ArtKinds* kinds)
{
  (*kinds)["gf-font"] = &RenderGfFont;
  (*kinds)["gf-panel"] = &RenderPanel;
  (*kinds)["gf-keyboard"] = &RenderKeyboard;
  (*kinds)["gf-zone-graph"] = &RenderZoneGraph;
  (*kinds)["gf-ramp-graph"] = &RenderRampGraph;
  (*kinds)["gf-mixenv-graph"] = &RenderMixEnvGraph;
  (*kinds)["gf-routing"] = &RenderRouting;
  (*kinds)["gf-octave"] = &RenderOctave;
  (*kinds)["gf-about"] = &RenderAbout;
}
