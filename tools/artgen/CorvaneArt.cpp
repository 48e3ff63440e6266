// The Corvane's own drawing kinds: a classic analogue polysynth front panel
// (main and edit panels, the global page), its knobs, select knobs, slide
// switches, buttons, lamps, keyboard, footer, program-list buttons, logo and
// About picture. Positions are the editor window's; the control strips of
// the main panel carry the panel's picture under them (bg=main at=X,Y),
// because that panel gives its controls no background of their own.
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "corvane/editor/CzKeyboardLayout.h"
#include "tools/artgen/ArtPalette.h"
#include "tools/artgen/ArtWidgets.h"

namespace {

// ---------------------------------------------------------------------------
// Colours.

const ArtColour kPanelTop(0xFF2B2825u);
const ArtColour kPanelBottom(0xFF1A1816u);
const ArtColour kBoxLine(0xB0BDB3A0u);
const ArtColour kTitle(0xFFF4EAD3u);
const ArtColour kLabel(0xFFE2DACAu);
const ArtColour kLegend(0xFFA89F8Eu);
const ArtColour kAccent(0xFFE0712Du);
const ArtColour kAccentDark(0xFF9A3F14u);
const ArtColour kLedRed(0xFFFF3A1Cu);
const ArtColour kLedGreen(0xFF63FF5Au);

// Every text on the panels has at least 7 px of capital height (the face's
// capitals are 0.73 em).
constexpr double kLabelSize = 9.6;

constexpr double kPi = 3.14159265358979323846;
double Rad(double degrees) { return degrees * kPi / 180.0; }

// A point on a circle, angles counter-clockwise from 3 o'clock (screen y down).
void Polar(double cx, double cy, double r, double degrees, double* x, double* y)
{
  *x = cx + r * std::cos(Rad(degrees));
  *y = cy - r * std::sin(Rad(degrees));
}

// "x,y" of an option.
bool ParsePoint(const std::string& text, int* x, int* y)
{
  return std::sscanf(text.c_str(), "%d,%d", x, y) == 2;
}

// ---------------------------------------------------------------------------
// Panel pieces.

void PanelBase(cairo_t* cr, int w, int h, unsigned seed)
{
  cairo_rectangle(cr, 0, 0, w, h);
  ArtFillVertical(cr, 0, h, kPanelTop, kPanelBottom);
  ArtBrushedTexture(cr, 0, 0, w, h, seed, 0.035);
  // Fine specks of the powder coat.
  for (int i = 0; i < w * h / 40; ++i) {
    const double x = ArtNoise(seed + 7, i) * w, y = ArtNoise(seed + 9, i) * h;
    const double v = ArtNoise(seed + 11, i);
    cairo_rectangle(cr, std::floor(x), std::floor(y), 1, 1);
    cairo_set_source_rgba(cr, v > 0.5 ? 1 : 0, v > 0.5 ? 1 : 0, v > 0.5 ? 1 : 0, 0.035);
    cairo_fill(cr);
  }
}

// A wooden end cheek: warm grain, darker at the edges.
void Wood(cairo_t* cr, double x, double y, double w, double h, unsigned seed)
{
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  cairo_pattern_t* p = cairo_pattern_create_linear(x, 0, x + w, 0);
  cairo_pattern_add_color_stop_rgb(p, 0.0, 0.22, 0.11, 0.05);
  cairo_pattern_add_color_stop_rgb(p, 0.25, 0.42, 0.22, 0.10);
  cairo_pattern_add_color_stop_rgb(p, 0.7, 0.38, 0.19, 0.08);
  cairo_pattern_add_color_stop_rgb(p, 1.0, 0.18, 0.09, 0.04);
  cairo_rectangle(cr, x, y, w, h);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // Grain: long wavy lines along the cheek.
  for (int i = 0; i < static_cast<int>(w * 1.6); ++i) {
    const double gx = x + ArtNoise(seed, i) * w;
    const double phase = ArtNoise(seed + 1, i) * 6.28;
    const double amp = 0.6 + 1.6 * ArtNoise(seed + 2, i);
    const double dark = ArtNoise(seed + 3, i);
    cairo_set_line_width(cr, 0.5 + 0.9 * ArtNoise(seed + 4, i));
    cairo_set_source_rgba(cr, dark > 0.5 ? 0.10 : 0.62, dark > 0.5 ? 0.05 : 0.36, dark > 0.5 ? 0.02 : 0.18,
                          0.10 + 0.22 * ArtNoise(seed + 5, i));
    cairo_move_to(cr, gx, y);
    for (double yy = y; yy <= y + h; yy += 6) cairo_line_to(cr, gx + amp * std::sin(yy / 23.0 + phase), yy);
    cairo_stroke(cr);
  }
  // Varnish sheen and the edge shadows.
  cairo_rectangle(cr, x, y, w, h);
  ArtFillVertical(cr, y, y + h, ArtColour(0x1AFFFFFFu), ArtColour(0x22000000u));
  cairo_restore(cr);
  ArtBevel(cr, x, y, w, h, ArtColour(0x40FFE0C0u), ArtColour(0x80000000u));
}

void Screw(cairo_t* cr, double x, double y)
{
  cairo_arc(cr, x, y, 3.2, 0, 2 * kPi);
  ArtFillRadial(cr, x - 1, y - 1, 0.3, 3.6, ArtColour(0xFFD8D4CCu), ArtColour(0xFF55524Cu));
  cairo_arc(cr, x, y, 3.2, 0, 2 * kPi);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
  cairo_set_line_width(cr, 0.6);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 0.9);
  cairo_set_source_rgba(cr, 0.1, 0.1, 0.1, 0.85);
  cairo_move_to(cr, x - 2.0, y + 0.6);
  cairo_line_to(cr, x + 2.0, y - 0.6);
  cairo_stroke(cr);
}

// A section outline with its title cut into the top (or bottom) line.
// titleX, when given, is where the title's gap in the line starts.
void Box(cairo_t* cr, double x, double y, double w, double h, const std::string& title, bool titleBelow = false,
         bool titleLeft = false, double titleX = -1)
{
  const double size = kLabelSize;
  const double tw = title.empty() ? 0 : ArtTextWidth(cr, title, kArtSansCondensedBold, size) + 8;
  const double tx = titleX >= 0 ? titleX : titleLeft ? x + 10 : x + (w - tw) / 2;
  const double ly = titleBelow ? y + h : y;
  cairo_save(cr);
  cairo_set_line_width(cr, 1.0);
  ArtSetSource(cr, kBoxLine);
  const double r = 3.0;
  const double X = x + 0.5, Y = y + 0.5, W = w - 1, H = h - 1;
  // The outline, with a gap where the title sits.
  cairo_new_path(cr);
  if (!titleBelow) {
    cairo_move_to(cr, tx, Y);
    cairo_line_to(cr, X + r, Y);
    cairo_arc_negative(cr, X + r, Y + r, r, -kPi / 2, -kPi);
    cairo_line_to(cr, X, Y + H - r);
    cairo_arc_negative(cr, X + r, Y + H - r, r, kPi, kPi / 2);
    cairo_line_to(cr, X + W - r, Y + H);
    cairo_arc_negative(cr, X + W - r, Y + H - r, r, kPi / 2, 0);
    cairo_line_to(cr, X + W, Y + r);
    cairo_arc_negative(cr, X + W - r, Y + r, r, 0, -kPi / 2);
    cairo_line_to(cr, tx + tw, Y);
  } else {
    cairo_move_to(cr, tx, Y + H);
    cairo_line_to(cr, X + r, Y + H);
    cairo_arc(cr, X + r, Y + H - r, r, kPi / 2, kPi);
    cairo_line_to(cr, X, Y + r);
    cairo_arc(cr, X + r, Y + r, r, kPi, 3 * kPi / 2);
    cairo_line_to(cr, X + W - r, Y);
    cairo_arc(cr, X + W - r, Y + r, r, -kPi / 2, 0);
    cairo_line_to(cr, X + W, Y + H - r);
    cairo_arc(cr, X + W - r, Y + H - r, r, 0, kPi / 2);
    cairo_line_to(cr, tx + tw, Y + H);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
  if (!title.empty()) ArtText(cr, tx + tw / 2, ly + 3.5, title, kArtSansCondensedBold, size, kTitle, 1);
}

// A text wider than its room is set narrower, never smaller, down to 0.6
// of its width.
void FitText(cairo_t* cr, double x, double baseline, const std::string& text, ArtFace face, double size,
             const ArtColour& colour, double maxWidth, int align = 1, double letterSpacing = 0.0)
{
  const double w = ArtTextWidth(cr, text, face, size, letterSpacing);
  const double squeeze = w > maxWidth && w > 0 ? std::max(0.6, maxWidth / w) : 1.0;
  cairo_save(cr);
  cairo_translate(cr, x, baseline);
  cairo_scale(cr, squeeze, 1.0);
  ArtText(cr, 0, 0, text, face, size, colour, align, letterSpacing);
  cairo_restore(cr);
}

// A label centred under its control, in at most maxWidth.
void Label(cairo_t* cr, double cx, double baseline, const std::string& text, double size = kLabelSize,
           const ArtColour& colour = kLabel, double maxWidth = 100.0)
{
  size = std::max(size, kLabelSize);
  // Two lines when the text holds a '|'.
  const size_t bar = text.find('|');
  if (bar != std::string::npos) {
    FitText(cr, cx, baseline, text.substr(0, bar), kArtSansCondensedBold, size, colour, maxWidth);
    FitText(cr, cx, baseline + size + 0.8, text.substr(bar + 1), kArtSansCondensedBold, size, colour, maxWidth);
    return;
  }
  FitText(cr, cx, baseline, text, kArtSansCondensedBold, size, colour, maxWidth);
}

void Legend(cairo_t* cr, double x, double baseline, const std::string& text, int align = 1, double maxWidth = 200.0)
{
  FitText(cr, x, baseline, text, kArtSansCondensedBold, kLabelSize, kLegend, maxWidth, align);
}

// The scale printed around a rotary control: ticks over its sweep.
// Ticks that would reach below maxY are left out.
void Scale(cairo_t* cr, double cx, double cy, double r0, double r1, double start, double sweep, int ticks,
           bool majorEnds = true, double maxY = 1e9)
{
  cairo_save(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  for (int i = 0; i < ticks; ++i) {
    const double a = start + sweep * i / (ticks - 1);
    const bool major = majorEnds && (i == 0 || i == ticks - 1 || i == (ticks - 1) / 2);
    double x0, y0, x1, y1;
    Polar(cx, cy, r0, a, &x0, &y0);
    Polar(cx, cy, major ? r1 + 0.8 : r1, a, &x1, &y1);
    if (std::max(y0, y1) + 0.5 > maxY) continue;
    cairo_set_line_width(cr, major ? 1.0 : 0.7);
    cairo_set_source_rgba(cr, 0.86, 0.83, 0.76, major ? 0.85 : 0.55);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

// A dark display window for the bitmap-font fields: recessed, faintly lit.
void Lcd(cairo_t* cr, double x, double y, double w, double h)
{
  ArtRoundRect(cr, x - 1, y - 1, w + 2, h + 2, 2.0);
  ArtSetSource(cr, ArtColour(0xFF050403u));
  cairo_fill(cr);
  ArtRoundRect(cr, x, y, w, h, 1.5);
  ArtFillVertical(cr, y, y + h, ArtColour(0xFF1A110Au), ArtColour(0xFF0E0906u));
  cairo_rectangle(cr, x, y, w, 2);
  ArtFillVertical(cr, y, y + 2, ArtColour(0x90000000u), ArtColour(0x00000000u));
  ArtBevel(cr, x - 1, y - 1, w + 2, h + 2, ArtColour(0x50000000u), ArtColour(0x40FFFFFFu));
}

// A recessed well (wheels, the keyboard's bed).
void Well(cairo_t* cr, double x, double y, double w, double h, double r)
{
  ArtRoundRect(cr, x, y, w, h, r);
  ArtFillVertical(cr, y, y + h, ArtColour(0xFF0B0A09u), ArtColour(0xFF161412u));
  ArtRoundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, r);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  ArtBevel(cr, x, y, w, h, ArtColour(0x70000000u), ArtColour(0x30FFFFFFu));
}

// The product's wordmark.
void Wordmark(cairo_t* cr, double x, double baseline, double size, int align = 0)
{
  const std::string name = "CORVANE";
  ArtText(cr, x + 1, baseline + 1, name, kArtSansBold, size, ArtColour(0x90000000u), align, size * 0.18);
  ArtText(cr, x, baseline, name, kArtSansBold, size, ArtColour(0xFFF6EEDDu), align, size * 0.18);
}

// ---------------------------------------------------------------------------
// Controls.

// A black knob with a white pointer, a ribbed skirt and a light top.
void DrawKnob(cairo_t* cr, double cx, double cy, double R, double angle, const ArtColour& cap, bool coloured)
{
  // Shadow on the panel.
  cairo_arc(cr, cx + 0.8, cy + 1.4, R + 0.8, 0, 2 * kPi);
  ArtFillRadial(cr, cx + 0.8, cy + 1.4, R * 0.6, R + 1.2, ArtColour(0x90000000u), ArtColour(0x00000000u));
  // Skirt.
  cairo_arc(cr, cx, cy, R, 0, 2 * kPi);
  ArtFillRadial(cr, cx - R * 0.3, cy - R * 0.35, R * 0.1, R * 1.25, ArtColour(0xFF4A4744u), ArtColour(0xFF0E0D0Cu));
  // Ribs around the skirt turn with the knob.
  cairo_save(cr);
  cairo_set_line_width(cr, R > 12 ? 0.9 : 0.7);
  const int ribs = R > 12 ? 30 : 22;
  for (int i = 0; i < ribs; ++i) {
    const double a = angle + 360.0 * i / ribs;
    double x0, y0, x1, y1;
    Polar(cx, cy, R * 0.80, a, &x0, &y0);
    Polar(cx, cy, R * 0.97, a, &x1, &y1);
    const double light = 0.5 + 0.5 * std::cos(Rad(a - 135));
    cairo_set_source_rgba(cr, 1, 1, 1, 0.05 + 0.13 * light);
    cairo_move_to(cr, x0, y0);
    cairo_line_to(cr, x1, y1);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
  cairo_arc(cr, cx, cy, R - 0.5, 0, 2 * kPi);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  // Top.
  const double rt = R * 0.70;
  cairo_arc(cr, cx, cy, rt + 0.6, 0, 2 * kPi);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
  cairo_fill(cr);
  cairo_arc(cr, cx, cy, rt, 0, 2 * kPi);
  cairo_pattern_t* p = cairo_pattern_create_linear(cx - rt, cy - rt, cx + rt, cy + rt);
  if (coloured) {
    cairo_pattern_add_color_stop_rgb(p, 0, std::fmin(1, cap.r * 1.35), std::fmin(1, cap.g * 1.35), std::fmin(1, cap.b * 1.35));
    cairo_pattern_add_color_stop_rgb(p, 1, cap.r * 0.45, cap.g * 0.45, cap.b * 0.45);
  } else {
    cairo_pattern_add_color_stop_rgb(p, 0, 0.36, 0.35, 0.34);
    cairo_pattern_add_color_stop_rgb(p, 1, 0.07, 0.07, 0.07);
  }
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  // Specular spot at the top left.
  cairo_save(cr);
  cairo_translate(cr, cx - rt * 0.35, cy - rt * 0.42);
  cairo_scale(cr, 1.0, 0.7);
  cairo_arc(cr, 0, 0, rt * 0.55, 0, 2 * kPi);
  cairo_restore(cr);
  ArtFillRadial(cr, cx - rt * 0.35, cy - rt * 0.42, 0, rt * 0.6, ArtColour(0x55FFFFFFu), ArtColour(0x00FFFFFFu));
  // Pointer: from near the centre out over the skirt.
  double x0, y0, x1, y1;
  Polar(cx, cy, R * 0.18, angle, &x0, &y0);
  Polar(cx, cy, R * 0.96, angle, &x1, &y1);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, R > 12 ? 3.0 : 2.4);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
  cairo_set_line_width(cr, R > 12 ? 1.8 : 1.5);
  cairo_set_source_rgba(cr, 0.98, 0.97, 0.93, 1.0);
  cairo_move_to(cr, x0, y0);
  cairo_line_to(cr, x1, y1);
  cairo_stroke(cr);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_BUTT);
}

// A pointer knob for stepped choices: a dark bar across a round body.
void DrawSelectKnob(cairo_t* cr, double cx, double cy, double R, double angle)
{
  cairo_arc(cr, cx + 0.8, cy + 1.4, R * 0.8, 0, 2 * kPi);
  ArtFillRadial(cr, cx + 0.8, cy + 1.4, R * 0.3, R * 0.95, ArtColour(0x90000000u), ArtColour(0x00000000u));
  // The round body.
  cairo_arc(cr, cx, cy, R * 0.74, 0, 2 * kPi);
  ArtFillRadial(cr, cx - R * 0.25, cy - R * 0.3, R * 0.05, R, ArtColour(0xFF3E3B38u), ArtColour(0xFF0D0C0Bu));
  cairo_arc(cr, cx, cy, R * 0.74, 0, 2 * kPi);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  // The bar, tapered towards the pointing end.
  cairo_save(cr);
  cairo_translate(cr, cx, cy);
  cairo_rotate(cr, -Rad(angle));
  const double len = R * 0.98, back = R * 0.78, half = R * 0.30;
  cairo_move_to(cr, len, -half * 0.45);
  cairo_line_to(cr, len, half * 0.45);
  cairo_line_to(cr, -back, half);
  cairo_line_to(cr, -back, -half);
  cairo_close_path(cr);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, -half, 0, half);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.34, 0.33, 0.31);
  cairo_pattern_add_color_stop_rgb(p, 0.5, 0.16, 0.15, 0.14);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.06, 0.06, 0.06);
  cairo_set_source(cr, p);
  cairo_fill_preserve(cr);
  cairo_pattern_destroy(p);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.9);
  cairo_set_line_width(cr, 0.7);
  cairo_stroke(cr);
  // The white index line along the bar.
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_width(cr, R > 12 ? 1.8 : 1.4);
  cairo_set_source_rgba(cr, 0.98, 0.96, 0.9, 1.0);
  cairo_move_to(cr, R * 0.05, 0);
  cairo_line_to(cr, len - 1.2, 0);
  cairo_stroke(cr);
  cairo_restore(cr);
}

// A vertical slide switch: a dark slot and a chrome lever at the position.
void DrawSlide(cairo_t* cr, double x, double y, double w, double h, int position, int count, bool large)
{
  const double slotW = large ? 5.0 : 4.0;
  ArtRoundRect(cr, x + (w - slotW) / 2, y + 1, slotW, h - 2, slotW / 2);
  ArtSetSource(cr, ArtColour(0xFF040403u));
  cairo_fill(cr);
  ArtRoundRect(cr, x + (w - slotW) / 2 - 0.5, y + 0.5, slotW + 1, h - 1, slotW / 2);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.12);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  const double capH = large ? 9.0 : 7.0;
  const double travel = h - 2 - capH;
  const double top = y + 1 + (count > 1 ? travel * (count - 1 - position) / (count - 1) : travel / 2);
  const double capX = x + 0.5, capW = w - 1;
  // Shadow, cap, grip.
  ArtRoundRect(cr, capX + 0.6, top + 1.2, capW, capH, 1.6);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
  cairo_fill(cr);
  ArtRoundRect(cr, capX, top, capW, capH, 1.6);
  cairo_pattern_t* p = cairo_pattern_create_linear(0, top, 0, top + capH);
  cairo_pattern_add_color_stop_rgb(p, 0, 0.96, 0.96, 0.95);
  cairo_pattern_add_color_stop_rgb(p, 0.45, 0.74, 0.74, 0.73);
  cairo_pattern_add_color_stop_rgb(p, 0.55, 0.55, 0.55, 0.54);
  cairo_pattern_add_color_stop_rgb(p, 1, 0.82, 0.82, 0.81);
  cairo_set_source(cr, p);
  cairo_fill(cr);
  cairo_pattern_destroy(p);
  ArtRoundRect(cr, capX + 0.5, top + 0.5, capW - 1, capH - 1, 1.3);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  cairo_set_line_width(cr, 1.0);
  cairo_set_source_rgba(cr, 0.15, 0.15, 0.15, 0.9);
  cairo_move_to(cr, capX + 2, std::floor(top + capH / 2) + 0.5);
  cairo_line_to(cr, capX + capW - 2, std::floor(top + capH / 2) + 0.5);
  cairo_stroke(cr);
}

// A lamp: dark glass when off, glowing in its colour at a level 0..1.
void DrawLamp(cairo_t* cr, double cx, double cy, double r, double level, const ArtColour& colour)
{
  cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
  ArtSetSource(cr, ArtColour(0xFF070605u));
  cairo_fill(cr);
  const double lens = r * 0.78;
  const ArtColour dark = colour.Scaled(0.22);
  const ArtColour lit = colour.Mixed(ArtColour(1, 1, 1, 1), 0.35 * level).Scaled(0.25 + 0.75 * level);
  cairo_arc(cr, cx, cy, lens, 0, 2 * kPi);
  ArtFillRadial(cr, cx - lens * 0.25, cy - lens * 0.25, 0, lens * 1.1, level > 0 ? lit : dark.Scaled(1.3),
                level > 0 ? colour.Scaled(0.25 + 0.6 * level) : dark);
  if (level > 0.05) {
    cairo_arc(cr, cx, cy, r, 0, 2 * kPi);
    ArtFillRadial(cr, cx, cy, lens * 0.4, r, colour.WithAlpha(0.55 * level), colour.WithAlpha(0.0));
  }
  cairo_arc(cr, cx - lens * 0.3, cy - lens * 0.35, lens * 0.28, 0, 2 * kPi);
  cairo_set_source_rgba(cr, 1, 1, 1, 0.18 + 0.3 * level);
  cairo_fill(cr);
}

// A square panel button with its lamp above: frame (lit, pressed).
void DrawPanelButton(cairo_t* cr, double x, double y, double w, double h, bool lit, bool pressed,
                     const std::string& caption)
{
  // The lamp.
  DrawLamp(cr, x + w / 2, y + 3.5, 2.8, lit ? 1.0 : 0.0, kLedRed);
  // The cap.
  const double cy = y + 8 + (pressed ? 1 : 0), ch = h - 9;
  ArtRoundRect(cr, x + 1.5, y + 8.5, w - 2, ch, 2.0);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.7);
  cairo_fill(cr);
  ArtRoundRect(cr, x + 1, cy, w - 2, ch - (pressed ? 1 : 0), 2.0);
  if (pressed)
    ArtFillVertical(cr, cy, cy + ch, ArtColour(0xFF2A2826u), ArtColour(0xFF1E1C1Au));
  else
    ArtFillVertical(cr, cy, cy + ch, ArtColour(0xFF5D5955u), ArtColour(0xFF33302Du));
  ArtRoundRect(cr, x + 1.5, cy + 0.5, w - 3, ch - 1 - (pressed ? 1 : 0), 1.6);
  cairo_set_source_rgba(cr, 1, 1, 1, pressed ? 0.08 : 0.22);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  if (!caption.empty())
    FitText(cr, x + w / 2, cy + ch / 2 + 3.5, caption, kArtSansCondensedBold, kLabelSize,
            pressed ? ArtColour(0xFFB8B2A6u) : ArtColour(0xFFEDE7DAu), w - 3);
}

// Draws the region of a picture under a strip's frame.
void Underlay(ArtCanvas& canvas, const ArtCanvas& picture, int atX, int atY, int frame, int frameHeight)
{
  cairo_t* cr = canvas.cr();
  cairo_save(cr);
  cairo_rectangle(cr, 0, frame * frameHeight, canvas.Width(), frameHeight);
  cairo_clip(cr);
  canvas.Paint(picture, -atX, frame * frameHeight - atY);
  cairo_restore(cr);
}

// ---------------------------------------------------------------------------
// The keyboard: one picture per combination of the three state bits.

void DrawKeys(cairo_t* cr, double ox, double oy, int row)
{
  using namespace czkeys;
  const double h = kHeight;
  for (int k = 0; k < kKeyCount; ++k) {
    if (IsBlack(k)) continue;
    int first = 0, second = 0, bit = 0;
    KeySegments(k, &first, &second, &bit);
    const bool down = (row & bit) != 0;
    const double x = ox + WhiteIndex(k) * kWhiteWidth;
    const double lip = down ? 4.0 : 8.0;
    cairo_rectangle(cr, x, oy, kWhiteWidth, h);
    ArtSetSource(cr, ArtColour(0xFF151413u));
    cairo_fill(cr);
    cairo_rectangle(cr, x + 0.5, oy, kWhiteWidth - 1.0, h - lip);
    if (down)
      ArtFillVertical(cr, oy, oy + h, ArtColour(0xFFB8B2A6u), ArtColour(0xFFD3CEC4u));
    else
      ArtFillVertical(cr, oy, oy + h, ArtColour(0xFFE9E4D8u), ArtColour(0xFFFCFAF4u));
    cairo_rectangle(cr, x + 0.5, oy + h - lip, kWhiteWidth - 1.0, lip - 0.5);
    ArtFillVertical(cr, oy + h - lip, oy + h, down ? ArtColour(0xFFA49E92u) : ArtColour(0xFFE2DDD1u),
                    down ? ArtColour(0xFF6E695Fu) : ArtColour(0xFFA39E93u));
    cairo_rectangle(cr, x + 0.5, oy, kWhiteWidth - 1.0, down ? 10.0 : 5.0);
    ArtFillVertical(cr, oy, oy + (down ? 10.0 : 5.0), ArtColour(0xA0000000u), ArtColour(0x00000000u));
    if (!down) {
      cairo_set_line_width(cr, 1.0);
      cairo_set_source_rgba(cr, 1, 1, 1, 0.75);
      cairo_move_to(cr, x + 1.5, oy + 5);
      cairo_line_to(cr, x + 1.5, oy + h - lip);
      cairo_stroke(cr);
    }
  }
  for (int k = 0; k < kKeyCount; ++k) {
    if (!IsBlack(k)) continue;
    int l = 0, r = 0;
    BlackBand(k, &l, &r);
    const bool down = (row & 4) != 0;
    const double x = ox + l, w = r - l, bh = kBlackHeight;
    cairo_rectangle(cr, x + 1.5, oy, w, bh + 3.0);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.32);
    cairo_fill(cr);
    ArtRoundRect(cr, x, oy - 2.0, w, bh + 2.0, 1.5);
    ArtSetSource(cr, ArtColour(0xFF040404u));
    cairo_fill(cr);
    const double front = down ? 4.0 : 8.0;
    ArtRoundRect(cr, x + 1.0, oy - 1.0, w - 2.0, bh - front, 1.0);
    ArtFillVertical(cr, oy, oy + bh, down ? ArtColour(0xFF2E3038u) : ArtColour(0xFF1C1C20u),
                    down ? ArtColour(0xFF474A56u) : ArtColour(0xFF2D2D33u));
    cairo_rectangle(cr, x + 2.2, oy + 2.0, 1.4, bh - front - 6.0);
    cairo_set_source_rgba(cr, 1, 1, 1, down ? 0.10 : 0.24);
    cairo_fill(cr);
    cairo_rectangle(cr, x + 1.0, oy + bh - front - 1.0, w - 2.0, front);
    ArtFillVertical(cr, oy + bh - front - 1.0, oy + bh, ArtColour(0xFF5A5A62u), ArtColour(0xFF29292Eu));
  }
}

bool RenderKeyboard(const ArtEntry& e, ArtCanvas& canvas, std::string* error)
{
  if (e.width != czkeys::kWidth || e.FrameHeight() != czkeys::kHeight || e.frames != 8) {
    *error = "the key picture is 648 x 150 pixels in 8 rows";
    return false;
  }
  cairo_t* cr = canvas.cr();
  for (int row = 0; row < 8; ++row) {
    cairo_save(cr);
    cairo_rectangle(cr, 0, row * czkeys::kHeight, e.width, czkeys::kHeight);
    cairo_clip(cr);
    DrawKeys(cr, 0, row * czkeys::kHeight, row);
    cairo_restore(cr);
  }
  return true;
}

// ---------------------------------------------------------------------------
// The main panel.

constexpr int kKnobSize = 22;

// Where the main panel's rotary controls and slides sit (centres).
struct Rotary {
  int x, y;
  const char* label;
};

void KnobWithScale(cairo_t* cr, int x, int y, int size, const char* label, double labelY, bool select = false,
                   double start = 246, double sweep = -312, int ticks = 11, double labelWidth = 25)
{
  const double cx = x + size / 2.0, cy = y + size / 2.0;
  // The ticks stay within 2 px of the control, clear of the labels, the
  // controller-assign boxes and the rule between the rows.
  if (select)
    Scale(cr, cx, cy, size * 0.50, size * 0.58, start, sweep, ticks, false);
  else
    Scale(cr, cx, cy, size * 0.50, size * 0.58, 246, -312, 11);
  if (label) Label(cr, cx, labelY, label, 6.8, kLabel, labelWidth);
}

// The legends of a slide's positions, top to bottom, beside it (align 0:
// to its right, 2: to its left) in at most maxWidth; rows at least minPitch
// apart, centred on the slot moved by shift.
void SlideLegends(cairo_t* cr, int x, int y, int w, int h, const std::vector<std::string>& top_to_bottom,
                  int align = 0, double maxWidth = 40.0, double minPitch = 8.0, double shift = 0.0)
{
  const int n = static_cast<int>(top_to_bottom.size());
  const double pitch = n > 1 ? std::max(minPitch, (h - 8.0) / (n - 1)) : 0.0;
  const double first = y + h / 2.0 + shift - pitch * (n - 1) / 2.0;
  for (int i = 0; i < n; ++i) {
    const double cy = first + pitch * i;
    const double lx = align == 2 ? x - 2 : x + w + 2;
    Legend(cr, lx, cy + 3.5, top_to_bottom[static_cast<size_t>(i)], align, maxWidth);
  }
}

// A small filled triangle pointing up or down, centred at (cx, cy), s px
// tall and wide.
void Arrow(cairo_t* cr, double cx, double cy, bool up, double s = 7)
{
  const double d = up ? -1 : 1, r = s / 2;
  cairo_move_to(cr, cx - r, cy - r * d);
  cairo_line_to(cr, cx + r, cy - r * d);
  cairo_line_to(cr, cx, cy + r * d);
  cairo_close_path(cr);
  ArtSetSource(cr, kLegend);
  cairo_fill(cr);
}

// One column of the main panel: a section above (title in the top line) and
// one below (title in the bottom line), parted by a thin rule.
void ColumnBox(cairo_t* cr, double x, double w, const std::string& upper, const std::string& lower, double top = 79,
               double divider = 146, double bottom = 203)
{
  const double tw1 = upper.empty() ? 0 : ArtTextWidth(cr, upper, kArtSansCondensedBold, kLabelSize) + 8;
  const double tw2 = lower.empty() ? 0 : ArtTextWidth(cr, lower, kArtSansCondensedBold, kLabelSize) + 8;
  const double tx1 = x + (w - tw1) / 2, tx2 = x + (w - tw2) / 2;
  cairo_save(cr);
  // The outline everywhere but where the titles sit.
  cairo_new_path(cr);
  cairo_rectangle(cr, x - 2, top - 2, w + 4, bottom - top + 4);
  if (tw1 > 0) cairo_rectangle(cr, tx1, top - 4, tw1, 8);
  if (tw2 > 0) cairo_rectangle(cr, tx2, bottom - 4, tw2, 8);
  cairo_set_fill_rule(cr, CAIRO_FILL_RULE_EVEN_ODD);
  cairo_clip(cr);
  ArtRoundRect(cr, x + 0.5, top + 0.5, w - 1, bottom - top, 3.0);
  cairo_set_line_width(cr, 1.0);
  ArtSetSource(cr, kBoxLine);
  cairo_stroke(cr);
  cairo_restore(cr);
  if (tw1 > 0) ArtText(cr, tx1 + tw1 / 2, top + 0.5 + 3.5, upper, kArtSansCondensedBold, kLabelSize, kTitle, 1);
  if (tw2 > 0) ArtText(cr, tx2 + tw2 / 2, bottom + 0.5 + 3.5, lower, kArtSansCondensedBold, kLabelSize, kTitle, 1);
  if (divider > 0) {
    cairo_save(cr);
    cairo_set_line_width(cr, 1.0);
    ArtSetSource(cr, ArtColour(0x60BDB3A0u));
    cairo_move_to(cr, x + 5, divider + 0.5);
    cairo_line_to(cr, x + w - 5, divider + 0.5);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
}

void DrawMainPanel(ArtCanvas& canvas)
{
  cairo_t* cr = canvas.cr();
  const int W = 792, H = 452;
  PanelBase(cr, W, H, 31);
  // The top band: wordmark, model line and the accent stripe.
  cairo_rectangle(cr, 26, 0, 726, 70);
  ArtFillVertical(cr, 0, 70, ArtColour(0xFF15130Fu), ArtColour(0xFF1F1C19u));
  ArtBrushedTexture(cr, 26, 0, 726, 70, 77, 0.05);
  cairo_rectangle(cr, 26, 70, 726, 2);
  ArtSetSource(cr, kAccent);
  cairo_fill(cr);
  cairo_rectangle(cr, 26, 72, 726, 1);
  ArtSetSource(cr, kAccentDark);
  cairo_fill(cr);
  Wordmark(cr, 44, 44, 28);
  ArtText(cr, 46, 61, "PROGRAMMABLE  POLYPHONIC  SYNTHESIZER", kArtSansCondensedBold, kLabelSize,
          ArtColour(0xFFCFC6B4u), 0, 1.2);
  ArtText(cr, 734, 44, "6 VOICE", kArtSansCondensedBold, 13, ArtColour(0xFFE9E0CCu), 2, 1.0);
  ArtText(cr, 734, 61, "ANALOGUE MODELLING", kArtSansCondensedBold, kLabelSize, ArtColour(0xFFA9A090u), 2, 1.2);
  // Little stripes in the accent colours, a nod to the period.
  for (int i = 0; i < 3; ++i) {
    cairo_rectangle(cr, 560 + i * 12, 30, 8, 18);
    ArtSetSource(cr, i == 0 ? kAccent : i == 1 ? ArtColour(0xFFD9A62Eu) : ArtColour(0xFFB8372Au));
    cairo_fill(cr);
  }
  Screw(cr, 36, 10);
  Screw(cr, 742, 10);

  // Five columns, each an upper and a lower section, and the program
  // section. The controller-assign boxes sit over the bands just above each
  // row of controls (y 95 and 175), so the labels go below the knobs of the
  // upper row and below those boxes for the lower row, and nothing of the
  // panel's print lies under a box.
  ColumnBox(cr, 30, 83, "MASTER", "BEND");
  ColumnBox(cr, 115, 153, "VCO", "MODULATION");
  ColumnBox(cr, 270, 122, "VCF", "ENVELOPE");
  ColumnBox(cr, 394, 68, "VCA", "EFFECT");
  ColumnBox(cr, 464, 109, "ARPEGGIATOR", "ARP  /  KEY ASSIGN");  // clear of the lamp at 468
  ColumnBox(cr, 576, 152, "PROGRAM", "", 79, 0, 187);

  // Knob scales.
  const int r1 = 111, r2 = 151;
  const double l1 = 143.5, l2 = 196;  // label baselines of the two rows
  const struct {
    int x, y;
  } knobs[] = {{43, r1},  {82, r1},  {180, r1}, {210, r1}, {273, r1}, {303, r1}, {334, r1}, {364, r1}, {473, r1},
               {82, r2},  {149, r2}, {179, r2}, {210, r2}, {273, r2}, {303, r2}, {334, r2}, {364, r2}, {434, r2}};
  for (const auto& k : knobs) KnobWithScale(cr, k.x, k.y, kKnobSize, nullptr, 0);
  KnobWithScale(cr, 121, r1, kKnobSize, nullptr, 0, true, 135, -90, 3);
  KnobWithScale(cr, 149, r1, kKnobSize, nullptr, 0, true, 135, -90, 3);
  KnobWithScale(cr, 434, r1, kKnobSize, nullptr, 0, true, 246, -312, 11);
  KnobWithScale(cr, 403, r2, kKnobSize, nullptr, 0, true, 135, -90, 4);

  // Upper row labels, each in the room between its neighbours.
  struct Text {
    double x;
    const char* text;
    double room;
  };
  const Text upper[] = {{54, "VOLUME", 38},  {93, "TUNE", 28},   {132, "OCT", 24},    {160, "WAVE", 26},
                        {191, "PWM", 26},     {221, "RATE", 26},  {250, "SUB", 22},    {284, "CUTOFF", 27},
                        {314, "RES", 26},     {345, "EG INT", 27}, {375, "KBD", 26},   {414, "MODE", 26},
                        {445, "LEVEL", 26},   {484, "SPEED", 24}, {507, "RNG", 17},    {531, "MODE", 20},
                        {556, "LATCH", 25}};
  for (const Text& t : upper) Label(cr, t.x, l1, t.text, kLabelSize, kLabel, t.room);
  const Text lower[] = {{93, "RANGE", 34},  {132, "SYNC", 24},  {160, "FREQ", 24},   {190, "DELAY", 26},
                        {221, "DEPTH", 26},  {250, "DEST", 24},  {284, "ATK", 26},    {314, "DEC", 26},
                        {345, "SUS", 26},    {375, "REL", 26},   {414, "MODE", 26},   {445, "SPEED", 26},
                        {479, "ARP", 20},    {504, "HOLD", 22},  {525, "CHD", 15},    {543, "UNI", 15},
                        {561, "POLY", 17}};
  for (const Text& t : lower) Label(cr, t.x, l2, t.text, kLabelSize, kLabel, t.room);

  // Slide legends, top to bottom. SUB OSC: off, an octave down, two down;
  // VCA MODE: envelope or gate; ARP RANGE: full, two, one octave; ARP MODE:
  // up, down, up and down; MG DEST: VCO, VCF, VCA.
  // Three rows 9 px apart, raised a little: they end above the labels'
  // row and the assignment boxes.
  SlideLegends(cr, 238, 113, 12, 22, {"0", "-1", "-2"}, 0, 14, 9, -1.5);
  SlideLegends(cr, 408, 114, 12, 20, {"EG", "GT"}, 2, 10);
  SlideLegends(cr, 501, 113, 12, 22, {"F", "2", "1"}, 0, 10, 9, -1.5);
  SlideLegends(cr, 238, 153, 12, 22, {"VCO", "VCF", "VCA"}, 0, 14, 9, -1.5);
  {
    const double ax = 542.5, y0 = 113 + 11 - 1.5 - 9;
    Arrow(cr, ax, y0, true);
    Arrow(cr, ax, y0 + 9, false);
    // Up and down: a double-headed arrow 9 px tall.
    const double cy = y0 + 18;
    Arrow(cr, ax, cy - 3, true, 5);
    Arrow(cr, ax, cy + 3, false, 5);
    cairo_rectangle(cr, ax - 0.75, cy - 2, 1.5, 4);
    ArtSetSource(cr, kLegend);
    cairo_fill(cr);
  }
  // The program section.
  Label(cr, 616, 145.5, "BANK");
  Label(cr, 709, 145.5, "WRITE");
  Label(cr, 652, 184, "PROGRAM");
  // Wood cheeks.
  Wood(cr, 0, 0, 26, H, 5);
  Wood(cr, 752, 0, 40, H, 9);
  // Wheels in their well, the keyboard's bed and key slip.
  Well(cr, 32, 236, 62, 116, 4);
  Label(cr, 48, 364, "BEND");
  Label(cr, 80, 364, "MOD");
  Well(cr, 94, 212, 654, 160, 2);
  cairo_rectangle(cr, 97, 366, 648, 6);
  ArtFillVertical(cr, 366, 372, ArtColour(0xFF3A342Eu), ArtColour(0xFF0E0C0Au));
  ArtText(cr, 740, 390, "DAXO", kArtSansCondensedBold, 10, ArtColour(0xFF9C9383u), 2, 2.0);
  ArtReduceTo256Colours(canvas);
}

// ---------------------------------------------------------------------------
// The edit panel.

constexpr int kEditKnob = 28;

void EditKnob(cairo_t* cr, int x, int y, const char* label, double maxY = 1e9)
{
  const double cx = x + kEditKnob / 2.0, cy = y + kEditKnob / 2.0;
  Scale(cr, cx, cy, kEditKnob * 0.53, kEditKnob * 0.62, 246, -312, 11, true, maxY);
  if (label) Label(cr, cx, y + kEditKnob + 12, label, kLabelSize, kLabel, 54);
}

void EditSelect(cairo_t* cr, int x, int y, const char* label, double start, double sweep, int n)
{
  const double cx = x + kEditKnob / 2.0, cy = y + kEditKnob / 2.0;
  Scale(cr, cx, cy, kEditKnob * 0.50, kEditKnob * 0.60, start, sweep, n, false);
  Label(cr, cx, y + kEditKnob + 12, label, kLabelSize, kLabel, 54);
}

// Above the switch: the controller-assign boxes sit right under these switches.
void EditSwitchLabel(cairo_t* cr, int x, int y, const char* label)
{
  Label(cr, x + 9, y - 2, label, kLabelSize, kLabel, 24);
}

void DrawEditPanel(ArtCanvas& canvas)
{
  cairo_t* cr = canvas.cr();
  const int W = 792, H = 452;
  PanelBase(cr, W, H, 47);
  Wood(cr, 0, 0, 24, H, 15);
  Wood(cr, 760, 0, 32, H, 19);
  // Row 1.
  Box(cr, 30, 12, 70, 74, "VIBRATO");
  Box(cr, 104, 12, 276, 74, "VCO");
  Box(cr, 400, 12, 222, 74, "VCF");
  Box(cr, 640, 12, 114, 74, "VCA");
  EditKnob(cr, 53, 26, "DEPTH");
  EditSelect(cr, 110, 26, "OCTAVE", 135, -90, 3);
  EditSelect(cr, 167, 26, "WAVE", 135, -90, 3);
  EditKnob(cr, 224, 26, "PWM");
  EditKnob(cr, 281, 26, "PWM SPEED");
  Label(cr, 351, 66, "SUB OSC");
  SlideLegends(cr, 344, 26, 15, 32, {"OFF", "-1", "-2"}, 0, 17, 8, -3);
  EditKnob(cr, 411, 26, "CUTOFF");
  EditKnob(cr, 468, 26, "RESONANCE");
  EditKnob(cr, 525, 26, "EG INT");
  EditKnob(cr, 582, 26, "KBD TRACK");
  Label(cr, 667, 66, "MODE");
  SlideLegends(cr, 660, 29, 15, 21, {"EG", "GATE"});
  EditSelect(cr, 711, 26, "LEVEL", 246, -312, 11);
  // The ends of the two select knobs' sweeps, inside the box.
  Legend(cr, 107, 24, "16'", 0);
  Legend(cr, 131, 24, "4'", 0);
  Legend(cr, 179, 24, "SAW", 2);
  Legend(cr, 185, 24, "PWM", 0);
  // Row 2.
  // The titles start right of the lamps that sit on the boxes' top lines.
  Box(cr, 30, 90, 350, 72, "MODULATION GENERATOR", false, false, 174);
  Box(cr, 400, 90, 222, 72, "ENVELOPE");
  Box(cr, 640, 90, 114, 72, "OUTPUT");
  EditSwitchLabel(cr, 68, 102, "KEY");
  EditSwitchLabel(cr, 92, 102, "TEMPO");
  Label(cr, 133, 106, "BASE");
  Lcd(cr, 116, 110, 34, 13);
  EditKnob(cr, 167, 102, "FREQ/TIMES");
  EditKnob(cr, 224, 102, "DELAY");
  EditKnob(cr, 281, 102, "DEPTH");
  Label(cr, 356, 143, "DEST");
  SlideLegends(cr, 344, 106, 15, 32, {"VCO", "VCF", "VCA"}, 2, 26, 8, -3);
  EditKnob(cr, 411, 102, "ATTACK");
  EditKnob(cr, 468, 102, "DECAY");
  EditKnob(cr, 525, 102, "SUSTAIN");
  EditKnob(cr, 582, 102, "RELEASE");
  EditKnob(cr, 654, 102, "PAN");
  EditKnob(cr, 711, 102, "VOLUME");
  // Row 3.
  Box(cr, 30, 166, 350, 72, "ARPEGGIATOR", false, false, 174);
  Box(cr, 392, 166, 174, 72, "EFFECT");
  Box(cr, 584, 166, 170, 72, "CONTROL");
  EditSwitchLabel(cr, 40, 178, "ON");
  EditSwitchLabel(cr, 68, 178, "KEY");
  EditSwitchLabel(cr, 92, 178, "TEMPO");
  Label(cr, 133, 182, "BASE");
  Lcd(cr, 116, 186, 34, 13);
  EditKnob(cr, 167, 178, "SPEED/TIMES");
  Label(cr, 237, 218, "RANGE");
  SlideLegends(cr, 230, 178, 15, 32, {"FULL", "2", "1"}, 0, 40, 8, -2);
  Label(cr, 294, 218, "MODE");
  SlideLegends(cr, 287, 178, 15, 32, {"UP", "DN", "U/D"}, 0, 40, 8, -2);
  Label(cr, 351, 218, "LATCH");
  SlideLegends(cr, 344, 181, 15, 21, {"ON", "OFF"}, 0, 17);
  EditSelect(cr, 405, 178, "MODE", 135, -90, 4);
  Legend(cr, 397, 177, "OFF", 0);
  Legend(cr, 442, 177, "ENS", 2);
  EditKnob(cr, 477, 178, "SPREAD");
  EditKnob(cr, 534, 178, "SPEED");
  EditKnob(cr, 597, 178, "BEND");
  EditKnob(cr, 654, 178, "TRANSPOSE");
  EditKnob(cr, 711, 178, "TUNE");
  // Rows 4 and 5.
  Box(cr, 30, 246, 350, 68, "EXTERNAL MODULATION 1");
  Box(cr, 30, 318, 350, 68, "EXTERNAL MODULATION 2");
  Box(cr, 392, 246, 118, 68, "KEY ASSIGN");
  Box(cr, 514, 246, 62, 68, "VOICES");
  Box(cr, 584, 246, 170, 68, "UNISON");
  for (int row = 0; row < 2; ++row) {
    const int y = row == 0 ? 268 : 330;
    Label(cr, 95, y + 2, "SOURCE");
    Lcd(cr, 57, y + 8, 76, 13);
    EditKnob(cr, 167, y, "VCO PW");
    EditKnob(cr, 224, y, "VCF CUTOFF");
    EditKnob(cr, 281, y, "VCA GAIN");
    EditKnob(cr, 338, y, "MG DEPTH");
  }
  // Above the buttons and the unison knobs: their controller-assign boxes
  // sit right under them.
  Label(cr, 418, 264, "HOLD", kLabelSize, kLabel, 23);
  Label(cr, 442, 264, "CHD", kLabelSize, kLabel, 23);
  Label(cr, 466, 264, "UNI", kLabelSize, kLabel, 23);
  Label(cr, 490, 264, "POLY", kLabelSize, kLabel, 23);
  Lcd(cr, 534, 256, 28, 29);
  Legend(cr, 529, 264, "U", 2);
  Legend(cr, 529, 280, "T", 2);
  Label(cr, 545, 296, "UNI/TOTAL");
  // Their assignment boxes start at y 295, just under the knobs.
  EditKnob(cr, 597, 268, nullptr, 294);
  EditKnob(cr, 654, 268, nullptr, 294);
  EditKnob(cr, 711, 268, nullptr, 294);
  Label(cr, 611, 264, "DETUNE", kLabelSize, kLabel, 54);
  Label(cr, 668, 264, "SPREAD", kLabelSize, kLabel, 54);
  Label(cr, 725, 264, "ANALOG", kLabelSize, kLabel, 54);
  ArtText(cr, 500, 352, "", kArtSans, 6, kLegend);
  ArtText(cr, 418, 370, "EDIT", kArtSansCondensedBold, 18, ArtColour(0x30FFFFFFu), 0, 3);
  Screw(cr, 386, 394);
  Screw(cr, 752, 394);
  ArtReduceTo256Colours(canvas);
}

// ---------------------------------------------------------------------------
// The global page.

void DrawGlobalPage(ArtCanvas& canvas)
{
  cairo_t* cr = canvas.cr();
  const int W = 792, H = 452;
  PanelBase(cr, W, H, 53);
  Wood(cr, 0, 0, 24, H, 23);
  Wood(cr, 760, 0, 32, H, 29);
  Wordmark(cr, 40, 42, 22);
  ArtText(cr, 210, 42, "GLOBAL  SETTINGS", kArtSansCondensedBold, 14, ArtColour(0xFFE0D6C2u), 0, 2.0);
  cairo_rectangle(cr, 24, 52, 736, 2);
  ArtSetSource(cr, kAccent);
  cairo_fill(cr);
  // Controller sources: field, polarity switch.
  Box(cr, 36, 70, 228, 232, "CONTROLLER SOURCES");
  const char* sources[4] = {"MODULATION", "BREATH", "CC# 16", "CC# 17"};
  for (int i = 0; i < 4; ++i) {
    const int y = 115 + 49 * i;
    ArtText(cr, 72, y - 5, sources[i], kArtSansCondensedBold, kLabelSize, kLabel, 0);
    Lcd(cr, 70, y - 2, 124, 13);
    SlideLegends(cr, 216, y - 8, 15, 21, {"+-", "+"});
  }
  Legend(cr, 224, 100, "POLARITY", 1);
  // MIDI receive switches.
  Box(cr, 284, 70, 200, 100, "MIDI RECEIVE");
  const int rx[3] = {308, 375, 444};
  const char* receive[3] = {"CONTROL|CHANGE", "PROGRAM|CHANGE", "AFTER-|TOUCH"};
  for (int i = 0; i < 3; ++i) {
    SlideLegends(cr, rx[i], 107, 15, 21, {"ON", "OFF"});
    Label(cr, rx[i] + 7.5, 140, receive[i]);
  }
  // Tuning and scales.
  Box(cr, 500, 70, 256, 232, "TUNING");
  ArtText(cr, 517, 108, "MASTER TUNE", kArtSansCondensedBold, kLabelSize, kLabel, 0);
  Lcd(cr, 515, 113, 76, 13);
  ArtText(cr, 636, 108, "SCALE", kArtSansCondensedBold, kLabelSize, kLabel, 0);
  Lcd(cr, 634, 113, 76, 13);
  ArtText(cr, 732, 108, "KEY", kArtSansCondensedBold, kLabelSize, kLabel, 1);
  Lcd(cr, 724, 113, 16, 13);
  // One octave of keys carrying the note offsets.
  const double kx = 512, kw = 33.7, ky = 168, kh = 68;
  const double whites[7] = {520, 553, 587, 621, 655, 688, 721};
  for (int i = 0; i < 7; ++i) {
    ArtRoundRect(cr, kx + i * kw + 0.5, ky, kw - 1.5, kh, 2);
    ArtFillVertical(cr, ky, ky + kh, ArtColour(0xFFD9D3C6u), ArtColour(0xFFF2EEE5u));
    Lcd(cr, whites[i] - 2, 213, 22, 13);
  }
  const double blacks[5] = {534, 573, 629, 672, 713};
  for (double bx : blacks) {
    ArtRoundRect(cr, bx - 2, ky - 2, 22, 44, 2);
    ArtFillVertical(cr, ky, ky + 44, ArtColour(0xFF1C1C1Fu), ArtColour(0xFF34343Au));
    Lcd(cr, bx - 2, 183, 22, 13);
  }
  ArtText(cr, 628, 254, "CENT OFFSETS OF THE USER SCALES", kArtSansCondensedBold, kLabelSize, kLabel, 1);
  Legend(cr, 628, 268, "double-click a note to type its offset;", 1, 240);
  Legend(cr, 628, 280, "drag it up or down to change it", 1, 240);
  Legend(cr, 150, 318, "click a source to choose its controller", 1, 220);
  ArtText(cr, 740, 390, "DAXO", kArtSansCondensedBold, 10, ArtColour(0xFF9C9383u), 2, 2.0);
  ArtReduceTo256Colours(canvas);
}

// ---------------------------------------------------------------------------
// The footer.

void DrawFooter(ArtCanvas& canvas)
{
  cairo_t* cr = canvas.cr();
  const int W = 792, H = 52;
  cairo_rectangle(cr, 0, 0, W, H);
  ArtFillVertical(cr, 0, H, ArtColour(0xFF181613u), ArtColour(0xFF0D0C0Au));
  ArtBrushedTexture(cr, 0, 0, W, H, 91, 0.04);
  cairo_rectangle(cr, 0, 0, W, 1);
  ArtSetSource(cr, ArtColour(0xFF4A443Cu));
  cairo_fill(cr);
  cairo_rectangle(cr, 0, 1, W, 1);
  ArtSetSource(cr, ArtColour(0xFF000000u));
  cairo_fill(cr);
  // The program display with the step buttons.
  ArtText(cr, 9, 15, "PROGRAM", kArtSansCondensedBold, kLabelSize, kLabel, 0, 1.0);
  Wordmark(cr, 9, 31, 10);
  Lcd(cr, 46, 35, 126, 14);
  Legend(cr, 176, 45, "", 0);
  ArtText(cr, 176, 46, "double-click to rename", kArtSansCondensedBold, kLabelSize, kLegend, 0);
  // The button bay.
  ArtRoundRect(cr, 466, 5, 300, 45, 3);
  ArtFillVertical(cr, 5, 50, ArtColour(0xFF0A0908u), ArtColour(0xFF141210u));
  ArtBevel(cr, 466, 5, 300, 45, ArtColour(0x60000000u), ArtColour(0x30FFFFFFu));
  ArtText(cr, 458, 24, "VIEW", kArtSansCondensedBold, kLabelSize, kLegend, 2);
  ArtText(cr, 458, 36, "PROGRAMS", kArtSansCondensedBold, kLabelSize, kLegend, 2);
  ArtText(cr, 784, 45, "", kArtSans, 6, kLegend, 2);
}

void DrawFootButton(cairo_t* cr, double x, double y, double s, bool lit, bool pressed, const std::string& caption)
{
  const double off = pressed ? 1.0 : 0.0;
  ArtRoundRect(cr, x + 1.5, y + 2.5, s - 3, s - 3, 3);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
  cairo_fill(cr);
  ArtRoundRect(cr, x + 1, y + 1 + off, s - 3, s - 3 - off, 3);
  if (pressed)
    ArtFillVertical(cr, y + 1, y + s, ArtColour(0xFF26231Fu), ArtColour(0xFF1B1916u));
  else
    ArtFillVertical(cr, y + 1, y + s, ArtColour(0xFF57524Bu), ArtColour(0xFF2E2B27u));
  ArtRoundRect(cr, x + 1.5, y + 1.5 + off, s - 4, s - 4 - off, 2.6);
  cairo_set_source_rgba(cr, 1, 1, 1, pressed ? 0.06 : 0.2);
  cairo_set_line_width(cr, 0.8);
  cairo_stroke(cr);
  // The lamp bar along the top of the cap.
  ArtRoundRect(cr, x + 8, y + 5 + off, s - 19, 4, 1.5);
  if (lit) {
    ArtFillVertical(cr, y + 5, y + 9, ArtColour(0xFFFFC073u), ArtColour(0xFFFF7A1Au));
    ArtRoundRect(cr, x + 5, y + 3 + off, s - 13, 8, 3);
    ArtFillRadial(cr, x + s / 2, y + 7 + off, 2, s / 2, ArtColour(0x60FF9A3Au), ArtColour(0x00FF9A3Au));
  } else {
    ArtSetSource(cr, ArtColour(0xFF3A1C0Au));
    cairo_fill(cr);
  }
  FitText(cr, x + s / 2 - 0.5, y + 26 + off, caption, kArtSansCondensedBold, kLabelSize,
          lit ? ArtColour(0xFFFFE1B8u) : (pressed ? ArtColour(0xFFAFA89Au) : ArtColour(0xFFEAE3D5u)), s - 6);
}

// ---------------------------------------------------------------------------
// Cached pictures: each drawn once, shared by its strips.

const ArtCanvas& Picture(const std::string& which)
{
  static std::map<std::string, std::unique_ptr<ArtCanvas>> cache;
  auto it = cache.find(which);
  if (it != cache.end()) return *it->second;
  const bool footer = which == "footer";
  auto canvas = std::make_unique<ArtCanvas>(792, footer ? 52 : 452);
  if (which == "main") DrawMainPanel(*canvas);
  else if (which == "edit") DrawEditPanel(*canvas);
  else if (which == "global") DrawGlobalPage(*canvas);
  else if (footer) DrawFooter(*canvas);
  const ArtCanvas& ref = *canvas;
  cache[which] = std::move(canvas);
  return ref;
}

// Draws every frame of a strip: the region of its picture under the
// control first (bg=... at=X,Y) when it has one, then draw (cr, frame, top,
// frame height) clipped to the frame. False with a reason for a bad option.
template <class Draw>
bool EachFrame(const ArtEntry& e, ArtCanvas& canvas, std::string* error, Draw draw)
{
  const ArtCanvas* picture = nullptr;
  int atX = 0, atY = 0;
  const std::string bg = e.Option("bg");
  if (!bg.empty()) {
    if (bg != "main" && bg != "edit" && bg != "global" && bg != "footer") {
      *error = "unknown background '" + bg + "'";
      return false;
    }
    if (!ParsePoint(e.Option("at"), &atX, &atY)) {
      *error = "bg= needs at=X,Y";
      return false;
    }
    picture = &Picture(bg);
  }
  cairo_t* cr = canvas.cr();
  const int fh = e.FrameHeight();
  for (int f = 0; f < e.frames; ++f) {
    if (picture) Underlay(canvas, *picture, atX, atY, f, fh);
    cairo_save(cr);
    cairo_rectangle(cr, 0, f * fh, e.width, fh);
    cairo_clip(cr);
    draw(cr, f, static_cast<double>(f * fh), fh);
    cairo_restore(cr);
  }
  return true;
}

// ---------------------------------------------------------------------------
// Renderers.

bool RenderMain(const ArtEntry&, ArtCanvas& canvas, std::string*)
{
  canvas.Paint(Picture("main"), 0, 0);
  return true;
}

bool RenderEdit(const ArtEntry&, ArtCanvas& canvas, std::string*)
{
  canvas.Paint(Picture("edit"), 0, 0);
  return true;
}

bool RenderGlobal(const ArtEntry&, ArtCanvas& canvas, std::string*)
{
  canvas.Paint(Picture("global"), 0, 0);
  return true;
}

bool RenderFooter(const ArtEntry&, ArtCanvas& canvas, std::string*)
{
  canvas.Paint(Picture("footer"), 0, 0);
  return true;
}

// The pointer sweeps 312 degrees clockwise from 246 degrees.
bool RenderKnob(const ArtEntry& e, ArtCanvas& canvas, std::string* error)
{
  const double R = e.Option("size") == "large" ? 12.0 : 9.4;
  const unsigned cap = e.ColourOption("cap", 0);
  return EachFrame(e, canvas, error, [&](cairo_t* cr, int f, double top, int fh) {
    const double angle = 246.0 - 312.0 * f / (e.frames - 1);
    DrawKnob(cr, e.width / 2.0, top + fh / 2.0, R, angle, ArtColour(cap), cap != 0);
  });
}

// Positions from start over the sweep (degrees counter-clockwise from 3 o'clock).
bool RenderSelectKnob(const ArtEntry& e, ArtCanvas& canvas, std::string* error)
{
  const double start = std::atof(e.Option("start", "135").c_str());
  const double sweep = std::atof(e.Option("sweep", "-90").c_str());
  const double R = e.Option("size") == "large" ? 12.5 : 9.8;
  return EachFrame(e, canvas, error, [&](cairo_t* cr, int f, double top, int fh) {
    const double angle = e.frames > 1 ? start + sweep * f / (e.frames - 1) : start;
    DrawSelectKnob(cr, e.width / 2.0, top + fh / 2.0, R, angle);
  });
}

// Frame i: the lever at position i, the top being the highest.
bool RenderSlide(const ArtEntry& e, ArtCanvas& canvas, std::string* error)
{
  const bool large = e.Option("size") == "large";
  return EachFrame(e, canvas, error, [&](cairo_t* cr, int f, double top, int fh) {
    DrawSlide(cr, 0, top, e.width, fh, f, e.frames, large);
  });
}

// Two frames per position: (off, up), (off, pressed), (lit, up), (lit, pressed).
bool RenderButton(const ArtEntry& e, ArtCanvas& canvas, std::string* error)
{
  return EachFrame(e, canvas, error, [&](cairo_t* cr, int f, double top, int fh) {
    DrawPanelButton(cr, 0, top, e.width, fh, (f / 2) % 2 == 1, f % 2 == 1, e.caption);
  });
}

// levels frames free-running (red), then as many tempo-synced (green).
bool RenderLamp(const ArtEntry& e, ArtCanvas& canvas, std::string* error)
{
  const int levels = e.IntOption("levels", e.frames / 2);
  if (levels < 2 || levels * 2 != e.frames) {
    *error = "a lamp holds 2 x levels frames";
    return false;
  }
  return EachFrame(e, canvas, error, [&](cairo_t* cr, int f, double top, int fh) {
    const double level = static_cast<double>(f % levels) / (levels - 1);
    DrawLamp(cr, e.width / 2.0, top + fh / 2.0, std::fmin(e.width, fh) / 2.0, level, f >= levels ? kLedGreen : kLedRed);
  });
}

// A pill-shaped button: up, pressed.
bool RenderMenuButton(const ArtEntry& e, ArtCanvas& canvas, std::string* error)
{
  return EachFrame(e, canvas, error, [&](cairo_t* cr, int f, double top, int fh) {
    const bool pressed = f % 2 == 1;
    const double y = top + (pressed ? 1 : 0);
    ArtRoundRect(cr, 1.5, top + 1.5, e.width - 2, fh - 2, fh / 2.0 - 1);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.75);
    cairo_fill(cr);
    ArtRoundRect(cr, 1, y + 1, e.width - 3, fh - 3, fh / 2.0 - 1.5);
    ArtFillVertical(cr, y, y + fh, pressed ? ArtColour(0xFF8A3A14u) : ArtColour(0xFFE98A45u),
                    pressed ? ArtColour(0xFF5C240Au) : ArtColour(0xFFB5501Cu));
    FitText(cr, e.width / 2.0 - 0.5, y + fh / 2.0 + 3.0, e.caption, kArtSansCondensedBold, fh > 17 ? 10.0 : kLabelSize,
            pressed ? ArtColour(0xFFEBCDB8u) : ArtColour(0xFFFFF6EAu), e.width - 6);
  });
}

// The wordmark plate that opens the program menu: up, pressed.
bool RenderLogo(const ArtEntry& e, ArtCanvas& canvas, std::string* error)
{
  const bool large = e.Option("size") == "large";
  return EachFrame(e, canvas, error, [&](cairo_t* cr, int f, double top, int fh) {
    const bool pressed = f % 2 == 1;
    ArtRoundRect(cr, 1, top + 1, e.width - 2, fh - 2, 3);
    ArtFillVertical(cr, top, top + fh, pressed ? ArtColour(0xFF2A2722u) : ArtColour(0xFF3E3A34u),
                    pressed ? ArtColour(0xFF1B1916u) : ArtColour(0xFF23201Cu));
    ArtBevel(cr, 1, top + 1, e.width - 2, fh - 2, ArtColour(pressed ? 0x30FFFFFFu : 0x60FFFFFFu),
             ArtColour(0xA0000000u));
    const double size = large ? 20 : 12.5;
    Wordmark(cr, e.width / 2.0 + (pressed ? 0.5 : 0),
             top + fh / 2.0 + size * 0.36 + (pressed ? 1 : 0) - (large ? 4 : 0), size, 1);
    if (large)
      FitText(cr, e.width / 2.0, top + fh - 6, "click for the program menu", kArtSansCondensedBold, kLabelSize, kLegend,
              e.width - 12);
    cairo_rectangle(cr, 4, top + fh - 3.5, e.width - 8, 1);
    ArtSetSource(cr, kAccent);
    cairo_fill(cr);
  });
}

bool RenderListButton(const ArtEntry& e, ArtCanvas& canvas, std::string*)
{
  cairo_t* cr = canvas.cr();
  const int fh = e.FrameHeight();
  for (int f = 0; f < e.frames; ++f) {
    const bool lit = (f / 2) % 2 == 1, pressed = f % 2 == 1;
    const double y = f * fh;
    cairo_rectangle(cr, 0, y, e.width, fh);
    ArtFillVertical(cr, y, y + fh, pressed ? ArtColour(0xFF14120Fu) : ArtColour(0xFF3A3631u),
                    pressed ? ArtColour(0xFF0B0A08u) : ArtColour(0xFF24211Du));
    cairo_rectangle(cr, 0.5, y + 0.5, e.width - 1, fh - 1);
    cairo_set_source_rgba(cr, lit ? 1.0 : 0.8, lit ? 0.62 : 0.76, lit ? 0.2 : 0.7, lit ? 0.95 : 0.55);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
    FitText(cr, e.width / 2.0, y + fh / 2.0 + 3.5 + (pressed ? 0.5 : 0), e.caption, kArtSansCondensedBold, kLabelSize,
            lit ? ArtColour(0xFFFFB547u) : (pressed ? ArtColour(0xFFA8A196u) : ArtColour(0xFFF1EBDEu)), e.width - 4);
  }
  return true;
}

bool RenderFootButton(const ArtEntry& e, ArtCanvas& canvas, std::string*)
{
  const int fh = e.FrameHeight();
  for (int f = 0; f < e.frames; ++f) {
    // The footer's picture under the button's place is drawn by the footer itself.
    DrawFootButton(canvas.cr(), 0, f * fh, e.width, (f / 2) % 2 == 1, f % 2 == 1, e.caption);
  }
  return true;
}

bool RenderArrow(const ArtEntry& e, ArtCanvas& canvas, std::string*)
{
  cairo_t* cr = canvas.cr();
  const int fh = e.FrameHeight();
  const bool left = e.Option("dir", "left") == "left";
  const int at = left ? 8 : 26;
  for (int f = 0; f < e.frames; ++f) {
    Underlay(canvas, Picture("footer"), at, 37, f, fh);
    const bool pressed = f % 2 == 1;
    const double y = f * fh;
    ArtRoundRect(cr, 0.5, y + 0.5, e.width - 1, fh - 1, 2);
    ArtFillVertical(cr, y, y + fh, pressed ? ArtColour(0xFF201E1Bu) : ArtColour(0xFF56514Au),
                    pressed ? ArtColour(0xFF14120Fu) : ArtColour(0xFF2E2B27u));
    const double cx = e.width / 2.0, cy = y + fh / 2.0 + (pressed ? 0.5 : 0);
    cairo_new_path(cr);
    const double d = left ? -1 : 1;
    cairo_move_to(cr, cx + d * 3, cy);
    cairo_line_to(cr, cx - d * 2, cy - 3);
    cairo_line_to(cr, cx - d * 2, cy + 3);
    cairo_close_path(cr);
    ArtSetSource(cr, pressed ? ArtColour(0xFFB0A898u) : ArtColour(0xFFF4EEE2u));
    cairo_fill(cr);
  }
  return true;
}

bool RenderBlank(const ArtEntry& e, ArtCanvas& canvas, std::string*)
{
  cairo_rectangle(canvas.cr(), 0, 0, e.width, e.height);
  ArtSetSource(canvas.cr(), ArtColour(0xFF1F1D1Au));
  cairo_fill(canvas.cr());
  return true;
}

bool RenderAbout(const ArtEntry& e, ArtCanvas& canvas, std::string*)
{
  cairo_t* cr = canvas.cr();
  const int W = e.width, H = e.height;
  cairo_rectangle(cr, 0, 0, W, H);
  ArtFillVertical(cr, 0, H, ArtColour(0xFF24211Du), ArtColour(0xFF0E0D0Bu));
  ArtBrushedTexture(cr, 0, 0, W, H, 131, 0.04);
  // A wide band of the panel's accent stripes.
  for (int i = 0; i < 3; ++i) {
    cairo_rectangle(cr, 0, 150 + i * 7, W, 4);
    ArtSetSource(cr, i == 0 ? kAccent : i == 1 ? ArtColour(0xFFD9A62Eu) : ArtColour(0xFFB8372Au));
    cairo_fill(cr);
  }
  Wordmark(cr, W / 2.0, 118, 58, 1);
  ArtText(cr, W / 2.0, 196, "SIX-VOICE ANALOGUE MODELLING POLYSYNTH", kArtSansCondensedBold, 11,
          ArtColour(0xFFE2D8C4u), 1, 2.2);
  // A saw wave passing a resonant low-pass: the instrument in one picture.
  cairo_save(cr);
  cairo_set_line_width(cr, 1.6);
  cairo_set_source_rgba(cr, 1.0, 0.71, 0.28, 0.9);
  for (int cycle = 0; cycle < 5; ++cycle) {
    const double x0 = 40 + cycle * 36;
    cairo_move_to(cr, x0, 262);
    cairo_line_to(cr, x0 + 36, 226);
    cairo_line_to(cr, x0 + 36, 262);
  }
  cairo_stroke(cr);
  cairo_set_source_rgba(cr, 0.62, 0.89, 1.0, 0.85);
  cairo_move_to(cr, 40, 236);
  for (int x = 0; x <= 180; ++x) {
    const double f = x / 180.0;
    const double peak = 18 * std::exp(-std::pow((f - 0.55) / 0.07, 2));
    const double y = 236 - peak + (f > 0.55 ? (f - 0.55) * 110 : 0);
    cairo_line_to(cr, 40 + x, y);
  }
  cairo_stroke(cr);
  cairo_restore(cr);
  Legend(cr, 40, 278, "OSC  >  VCF  >  VCA  >  EFFECT", 0);
  ArtText(cr, 40, 330, "DAXO", kArtSansCondensedBold, 16, ArtColour(0xFFCFC5B1u), 0, 3.0);
  Legend(cr, 40, 344, "Nimbra instruments", 0);
  Legend(cr, W / 2.0, H - 12, "click anywhere to close", 1);
  cairo_rectangle(cr, 0.5, 0.5, W - 1, H - 1);
  cairo_set_source_rgba(cr, 0.9, 0.85, 0.75, 0.6);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  ArtReduceTo256Colours(canvas);
  return true;
}

}  // namespace

void ArtRegisterCorvaneKinds(ArtKinds* kinds)
{
  (*kinds)["cz-main"] = RenderMain;
  (*kinds)["cz-edit"] = RenderEdit;
  (*kinds)["cz-global"] = RenderGlobal;
  (*kinds)["cz-footer"] = RenderFooter;
  (*kinds)["cz-knob"] = RenderKnob;
  (*kinds)["cz-selknob"] = RenderSelectKnob;
  (*kinds)["cz-slide"] = RenderSlide;
  (*kinds)["cz-button"] = RenderButton;
  (*kinds)["cz-lamp"] = RenderLamp;
  (*kinds)["cz-keyboard"] = RenderKeyboard;
  (*kinds)["cz-menubutton"] = RenderMenuButton;
  (*kinds)["cz-logo"] = RenderLogo;
  (*kinds)["cz-listbutton"] = RenderListButton;
  (*kinds)["cz-footbutton"] = RenderFootButton;
  (*kinds)["cz-arrow"] = RenderArrow;
  (*kinds)["cz-blank"] = RenderBlank;
  (*kinds)["cz-about"] = RenderAbout;
}
