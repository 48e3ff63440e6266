#include "tools/artgen/ArtWidgets.h"

#include <cmath>
#include <cstdlib>

#include "tools/artgen/ArtLcdGlyphs.h"

namespace {

// ---------------------------------------------------------------------------
// Fonts: 128 glyphs in cells of the face's size times scale.

bool RenderFont(const ArtEntry& e, ArtCanvas& canvas, std::string* error)
{
  std::vector<ArtGlyph> glyphs;
  if (!ArtLoadFixedFont(e.Option("face", "6x9"), &glyphs, error)) return false;
  const int scale = e.IntOption("scale", 1);
  const int cw = glyphs[0].width * scale, ch = glyphs[0].height * scale;
  if (e.frames != 128 || cw != e.width || ch != e.FrameHeight()) {
    *error = "font cells of " + std::to_string(cw) + "x" + std::to_string(ch) + " do not fit the size";
    return false;
  }
  const std::string style = e.Option("style", "plain");
  const uint32_t ink = e.ColourOption("ink", 0xFF000000u);
  const uint32_t inkRgb = ink & 0xFFFFFFu;
  for (int code = 0; code < 128; ++code) {
    const ArtGlyph& g = glyphs[static_cast<size_t>(code)];
    const int top = code * ch;
    for (int y = 0; y < ch; ++y) {
      for (int x = 0; x < cw; ++x) {
        const bool lit = g.Lit(x / scale, y / scale);
        uint32_t px = 0;
        if (style == "inverse") {
          // A box in the ink colour with the glyph cut out of it.
          px = lit ? 0u : (0xF2000000u | inkRgb);
        } else if (style == "grid") {
          // A faint field on the display's dot grid; the glyph in ink.
          if (lit) {
            px = 0xFF000000u | inkRgb;
          } else {
            const bool dot = (x % 2 == 0) && (y % 2 == 1);
            px = dot ? 0x30203452u : 0x1A203452u;
          }
        } else {
          if (lit) {
            px = 0xFF000000u | inkRgb;
          } else if (scale > 1 && g.Lit((x - 1) / scale, (y - 1) / scale) && x > 0 && y > 0) {
            // Large display glyphs cast a faint shadow on the backplane.
            px = 0x2A000000u | inkRgb;
          }
        }
        canvas.SetPixel(x, top + y, px);
      }
    }
  }
  return true;
}

// ---------------------------------------------------------------------------
// Buttons: two frames (up, pressed) per value.

bool RenderKeycap(const ArtEntry& e, ArtCanvas& canvas, std::string*)
{
  const int fh = e.FrameHeight();
  const bool arrow = e.Option("arrow") == "down";
  for (int f = 0; f < e.frames; ++f)
    ArtDrawKeycap(canvas.cr(), 0, f * fh, e.width, fh, static_cast<ArtButtonState>((f / 2) % 3), f % 2 == 1,
                  e.caption, arrow);
  return true;
}

// The look of each value: "looks=0,2" gives value 0 the normal and value 1
// the greyed face; by default values 0, 1, 2 are normal, lit, greyed.
ArtButtonState LookOf(const ArtEntry& e, int value)
{
  const std::string looks = e.Option("looks");
  if (looks.empty()) return static_cast<ArtButtonState>(value % 3);
  size_t at = 0;
  for (int i = 0; i < value && at != std::string::npos; ++i) {
    at = looks.find(',', at);
    if (at != std::string::npos) ++at;
  }
  if (at == std::string::npos || at >= looks.size()) return kArtNormal;
  return static_cast<ArtButtonState>(std::atoi(looks.c_str() + at) % 3);
}

bool RenderSoftkey(const ArtEntry& e, ArtCanvas& canvas, std::string*)
{
  const int fh = e.FrameHeight();
  for (int f = 0; f < e.frames; ++f)
    ArtDrawSoftkey(canvas.cr(), 0, f * fh, e.width, fh, LookOf(e, f / 2), f % 2 == 1, e.caption, e.Option("glyph"));
  return true;
}

// An indicator: a round lamp and its caption; frame 1 lit.
bool RenderLed(const ArtEntry& e, ArtCanvas& canvas, std::string*)
{
  cairo_t* cr = canvas.cr();
  const int fh = e.FrameHeight();
  for (int f = 0; f < e.frames; ++f) {
    const double cx = 5.5, cy = f * fh + fh / 2.0;
    const bool lit = f >= 1;
    cairo_arc(cr, cx, cy, 4.0, 0, 2 * M_PI);
    ArtSetSource(cr, ArtColour(0xFF0A0F1Eu));
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, 3.0, 0, 2 * M_PI);
    if (lit)
      ArtFillRadial(cr, cx - 0.8, cy - 0.8, 0.3, 3.2, ArtColour(0xFFFFF4D0u), ArtColour(0xFFFF9C1Au));
    else
      ArtFillRadial(cr, cx - 0.8, cy - 0.8, 0.3, 3.2, ArtColour(0xFF5A6072u), ArtColour(0xFF2A2F3Cu));
    if (lit) {
      cairo_arc(cr, cx, cy, 5.5, 0, 2 * M_PI);
      ArtFillRadial(cr, cx, cy, 3.0, 5.5, ArtColour(0x80FFB040u), ArtColour(0x00FFB040u));
    }
    ArtLcdText(cr, 12, std::floor(cy - 3.5), e.caption, lit ? ArtColour(0xFFFFE6B8u) : ArtColour(0xFFB4C0E0u));
  }
  return true;
}

// Scroll-bar end buttons: first button frames 0-3, second 4-7 (up, pressed,
// without range, pressed without range).
bool RenderScrollArrows(const ArtEntry& e, ArtCanvas& canvas, std::string*)
{
  cairo_t* cr = canvas.cr();
  const bool vertical = e.Option("dir", "vertical") == "vertical";
  const int fh = e.FrameHeight();
  for (int f = 0; f < e.frames; ++f) {
    const bool second = f >= 4;
    const bool pressed = f % 2 == 1;
    const bool noRange = (f % 4) >= 2;
    const double y = f * fh;
    ArtDrawSoftkey(cr, 0, y, e.width, fh, noRange ? kArtGreyed : kArtNormal, pressed, "", "");
    const double cx = e.width / 2.0 + (pressed ? 0.5 : 0), cy = y + fh / 2.0 + (pressed ? 0.5 : 0);
    const double s = 3.0;
    cairo_new_path(cr);
    if (vertical) {
      const double d = second ? 1 : -1;
      cairo_move_to(cr, cx - s, cy - d * s * 0.6);
      cairo_line_to(cr, cx + s, cy - d * s * 0.6);
      cairo_line_to(cr, cx, cy + d * s * 0.8);
    } else {
      const double d = second ? 1 : -1;
      cairo_move_to(cr, cx - d * s * 0.6, cy - s);
      cairo_line_to(cr, cx - d * s * 0.6, cy + s);
      cairo_line_to(cr, cx + d * s * 0.8, cy);
    }
    cairo_close_path(cr);
    ArtSetSource(cr, noRange ? ArtColour(0xFFD8DEE6u) : ArtColour(0xFFF6F8FBu));
    cairo_fill(cr);
  }
  return true;
}

// A ribbed rubber wheel seen through its slot; the ribs and the centre mark
// turn with the frame (frame 0 at the bottom of the travel, the last at the top).
bool RenderWheel(const ArtEntry& e, ArtCanvas& canvas, std::string*)
{
  cairo_t* cr = canvas.cr();
  const int fh = e.FrameHeight(), w = e.width;
  const double radius = fh * 0.56;
  const double travel = 110.0 * M_PI / 180.0;  // degrees turned over the whole range
  for (int f = 0; f < e.frames; ++f) {
    const double top = f * fh, cy = top + fh / 2.0;
    cairo_save(cr);
    cairo_rectangle(cr, 0, top, w, fh);
    cairo_clip(cr);
    ArtFillRect(cr, 0, top, w, fh, ArtColour(0xFF07080Au));
    // The wheel's body: black rubber, lit in the middle, dark where it curves away.
    const double x0 = 1.5, ww = w - 3.0;
    for (int y = 0; y < fh; ++y) {
      const double s = (y + 0.5 - fh / 2.0) / radius;  // sin of the surface angle
      const double facing = std::sqrt(std::fmax(0.0, 1.0 - s * s));
      const double l = 0.06 + 0.22 * facing * facing;
      ArtFillRect(cr, x0, top + y, ww, 1, ArtColour(l * 0.95, l * 0.97, l, 1.0));
    }
    // Ribs every 9 degrees, moving as the wheel turns.
    const double phase = (f - e.frames / 2.0) / e.frames * travel;
    const double step = 9.0 * M_PI / 180.0;
    for (int k = -20; k <= 20; ++k) {
      const double a = k * step + std::fmod(phase, step);
      if (std::fabs(a) >= M_PI / 2 * 0.96) continue;
      const double y = cy - radius * std::sin(a);
      const double facing = std::cos(a);
      cairo_set_line_width(cr, 0.9 + 0.7 * facing);
      cairo_set_source_rgba(cr, 0, 0, 0, 0.75 * facing + 0.1);
      cairo_move_to(cr, x0, y);
      cairo_line_to(cr, x0 + ww, y);
      cairo_stroke(cr);
      cairo_set_source_rgba(cr, 1, 1, 1, 0.16 * facing * facing);
      cairo_move_to(cr, x0, y + 1.0);
      cairo_line_to(cr, x0 + ww, y + 1.0);
      cairo_stroke(cr);
    }
    // The centre mark, turning with the wheel.
    const double am = phase;
    if (std::fabs(am) < M_PI / 2 * 0.95) {
      const double y = cy - radius * std::sin(am);
      const double facing = std::cos(am);
      ArtFillRect(cr, x0 + 1, y - 1.0, ww - 2, 2.2, ArtColour(1.0, 0.72, 0.25, 0.35 + 0.6 * facing));
    }
    // Side shading of the cylinder's edges and the slot's lip.
    cairo_pattern_t* p = cairo_pattern_create_linear(x0, 0, x0 + ww, 0);
    cairo_pattern_add_color_stop_rgba(p, 0.0, 0, 0, 0, 0.55);
    cairo_pattern_add_color_stop_rgba(p, 0.25, 0, 0, 0, 0.0);
    cairo_pattern_add_color_stop_rgba(p, 0.7, 0, 0, 0, 0.0);
    cairo_pattern_add_color_stop_rgba(p, 1.0, 0, 0, 0, 0.6);
    cairo_rectangle(cr, x0, top, ww, fh);
    cairo_set_source(cr, p);
    cairo_fill(cr);
    cairo_pattern_destroy(p);
    cairo_pattern_t* v = cairo_pattern_create_linear(0, top, 0, top + fh);
    cairo_pattern_add_color_stop_rgba(v, 0.0, 0, 0, 0, 0.75);
    cairo_pattern_add_color_stop_rgba(v, 0.18, 0, 0, 0, 0.0);
    cairo_pattern_add_color_stop_rgba(v, 0.82, 0, 0, 0, 0.0);
    cairo_pattern_add_color_stop_rgba(v, 1.0, 0, 0, 0, 0.8);
    cairo_rectangle(cr, 0, top, w, fh);
    cairo_set_source(cr, v);
    cairo_fill(cr);
    cairo_pattern_destroy(v);
    cairo_restore(cr);
  }
  return true;
}

// A glossy graphite ball seen from above.
bool RenderBall(const ArtEntry& e, ArtCanvas& canvas, std::string*)
{
  cairo_t* cr = canvas.cr();
  const double c = e.width / 2.0, r = e.width / 2.0 - 0.6;
  cairo_arc(cr, c, c, r, 0, 2 * M_PI);
  ArtFillRadial(cr, c - r * 0.35, c - r * 0.4, r * 0.05, r * 1.25, ArtColour(0xFF9AA3AFu), ArtColour(0xFF121418u));
  cairo_arc(cr, c, c, r, 0, 2 * M_PI);
  ArtSetSource(cr, ArtColour(0xFF050608u));
  cairo_set_line_width(cr, 0.9);
  cairo_stroke(cr);
  // Rim light from below, then the highlight.
  cairo_arc(cr, c, c, r - 1.2, 0.15 * M_PI, 0.85 * M_PI);
  cairo_set_source_rgba(cr, 1.0, 0.78, 0.45, 0.35);
  cairo_set_line_width(cr, 1.0);
  cairo_stroke(cr);
  cairo_arc(cr, c - r * 0.33, c - r * 0.38, r * 0.32, 0, 2 * M_PI);
  ArtFillRadial(cr, c - r * 0.33, c - r * 0.38, 0.0, r * 0.32, ArtColour(0xE6FFFFFFu), ArtColour(0x00FFFFFFu));
  return true;
}

bool RenderBallShadow(const ArtEntry& e, ArtCanvas& canvas, std::string*)
{
  cairo_t* cr = canvas.cr();
  const double c = e.width / 2.0;
  cairo_arc(cr, c, c, c, 0, 2 * M_PI);
  ArtFillRadial(cr, c, c, c * 0.2, c, ArtColour(0x9A000000u), ArtColour(0x00000000u));
  return true;
}

// Speaker switch: positions 0 muted, 1 sounding, 2 and 3 the same on the blue
// mark bar, 4 empty, 5 empty on the mark bar; two frames (up, pressed) each.
bool RenderSpeakerSwitch(const ArtEntry& e, ArtCanvas& canvas, std::string*)
{
  cairo_t* cr = canvas.cr();
  const int fh = e.FrameHeight();
  for (int f = 0; f < e.frames; ++f) {
    const int position = f / 2;
    const bool pressed = f % 2 == 1;
    const double y = f * fh;
    const bool bar = position == 2 || position == 3 || position == 5;
    if (bar) ArtFillRect(cr, 0, y, e.width, fh, ArtColour(0xFF3345A3u));
    if (position == 4 || position == 5) continue;
    const bool sounding = position == 1 || position == 3;
    ArtColour ink = bar ? ArtColour(0xFFFFFFFFu) : ArtColour(0xFF101828u);
    if (!sounding) ink = bar ? ArtColour(0xFF9AA8D8u) : ArtColour(0xFF7A8496u);
    if (pressed) ink = ink.Scaled(0.75);
    ArtDrawSpeaker(cr, 1.0 + (pressed ? 1 : 0), y + 1.0 + (pressed ? 1 : 0), fh - 2.0, ink, sounding);
    if (!sounding) {
      cairo_set_line_width(cr, 1.0);
      ArtSetSource(cr, ink);
      cairo_move_to(cr, 7.5, y + 3.5);
      cairo_line_to(cr, 10.5, y + 7.5);
      cairo_move_to(cr, 10.5, y + 3.5);
      cairo_line_to(cr, 7.5, y + 7.5);
      cairo_stroke(cr);
    }
  }
  return true;
}

}  // namespace

void ArtDrawSpeaker(cairo_t* cr, double x, double y, double size, const ArtColour& colour, bool waves)
{
  const double s = size / 9.0;
  cairo_save(cr);
  ArtSetSource(cr, colour);
  cairo_new_path(cr);
  cairo_move_to(cr, x + 0.5 * s, y + 3.0 * s);
  cairo_line_to(cr, x + 2.5 * s, y + 3.0 * s);
  cairo_line_to(cr, x + 5.0 * s, y + 0.5 * s);
  cairo_line_to(cr, x + 5.0 * s, y + 8.5 * s);
  cairo_line_to(cr, x + 2.5 * s, y + 6.0 * s);
  cairo_line_to(cr, x + 0.5 * s, y + 6.0 * s);
  cairo_close_path(cr);
  cairo_fill(cr);
  if (waves) {
    cairo_set_line_width(cr, 0.9 * s);
    cairo_arc(cr, x + 5.2 * s, y + 4.5 * s, 2.2 * s, -0.9, 0.9);
    cairo_stroke(cr);
    cairo_arc(cr, x + 5.2 * s, y + 4.5 * s, 4.0 * s, -0.8, 0.8);
    cairo_stroke(cr);
  }
  cairo_restore(cr);
}

void ArtDrawKeycap(cairo_t* cr, double x, double y, double w, double h, ArtButtonState state, bool pressed,
                   const std::string& caption, bool arrow)
{
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  const double r = 2.0;
  // The hole in the panel the cap sits in.
  ArtRoundRect(cr, x, y, w, h, r + 0.5);
  ArtSetSource(cr, ArtColour(0xFF060708u));
  cairo_fill(cr);
  ArtColour top, bottom, text;
  switch (state) {
    case kArtLit:
      top = ArtColour(0xFF77706Au);
      bottom = ArtColour(0xFF4A4540u);
      text = ArtColour(0xFFFFE2A8u);
      break;
    case kArtGreyed:
      top = ArtColour(0xFF3A3C40u);
      bottom = ArtColour(0xFF313337u);
      text = ArtColour(0xFF686C73u);
      break;
    default:
      top = ArtColour(0xFF60656Du);
      bottom = ArtColour(0xFF393D43u);
      text = ArtColour(0xFFE8EBEFu);
      break;
  }
  if (pressed) {
    top = top.Scaled(0.72);
    bottom = bottom.Scaled(0.78);
    text = text.Scaled(0.85);
  }
  const double inset = 0.8;
  ArtRoundRect(cr, x + inset, y + inset, w - 2 * inset, h - 2 * inset, r);
  ArtFillVertical(cr, y, y + h, top, bottom);
  if (!pressed && state != kArtGreyed) {
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.28);
    cairo_move_to(cr, x + r + 0.5, y + 1.5);
    cairo_line_to(cr, x + w - r - 0.5, y + 1.5);
    cairo_stroke(cr);
  }
  if (pressed) {
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.55);
    cairo_move_to(cr, x + 1.5, y + 1.5);
    cairo_line_to(cr, x + w - 1.5, y + 1.5);
    cairo_stroke(cr);
  }
  // The lamp at the left end: dark glass, amber while lit.
  const double ledX = x + 2.0, ledY = y + h / 2.0 - 2.5 + (pressed ? 0.5 : 0);
  ArtRoundRect(cr, ledX, ledY, 2.0, 5.0, 0.8);
  if (state == kArtLit) {
    ArtFillVertical(cr, ledY, ledY + 5.0, ArtColour(0xFFFFE7A0u), ArtColour(0xFFFF9A18u));
    ArtRoundRect(cr, ledX - 2.0, ledY - 2.0, 6.0, 9.0, 3.0);
    ArtSetSource(cr, ArtColour(0x40FFA020u));
    cairo_fill(cr);
  } else {
    ArtSetSource(cr, state == kArtGreyed ? ArtColour(0xFF26272Au) : ArtColour(0xFF241A10u));
    cairo_fill(cr);
  }
  double right = x + w;
  if (arrow) {
    right = x + w - 12;
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.6);
    cairo_move_to(cr, right - 0.5, y + 2);
    cairo_line_to(cr, right - 0.5, y + h - 2);
    cairo_stroke(cr);
    const double ax = x + w - 6.0 + (pressed ? 0.5 : 0), ay = y + h / 2.0 + (pressed ? 0.5 : 0);
    cairo_move_to(cr, ax - 3.0, ay - 1.5);
    cairo_line_to(cr, ax + 3.0, ay - 1.5);
    cairo_line_to(cr, ax, ay + 2.0);
    cairo_close_path(cr);
    ArtSetSource(cr, text);
    cairo_fill(cr);
  }
  // The legend in the displays' dot-matrix face: capitals seven pixels high.
  const double left = x + 5.0;
  const double cx = std::floor((left + right - ArtLcdTextWidth(caption)) / 2.0);
  ArtLcdText(cr, cx, std::floor(y + (h - 7.0) / 2.0) + (pressed ? 1 : 0), caption, text, 0);
  cairo_restore(cr);
}

void ArtDrawSoftkey(cairo_t* cr, double x, double y, double w, double h, ArtButtonState state, bool pressed,
                    const std::string& caption, const std::string& glyph)
{
  cairo_save(cr);
  cairo_rectangle(cr, x, y, w, h);
  cairo_clip(cr);
  ArtColour top, bottom, edge, text;
  switch (state) {
    case kArtLit:
      top = ArtColour(0xFF4A66E0u);
      bottom = ArtColour(0xFF2A3FA8u);
      edge = ArtColour(0xFF0E1850u);
      text = ArtColour(0xFFFFFFFFu);
      break;
    case kArtGreyed:
      top = ArtColour(0xFFB4BECBu);
      bottom = ArtColour(0xFFA4AFBDu);
      edge = ArtColour(0xFF8A96A6u);
      text = ArtColour(0xFFDCE2EAu);
      break;
    default:
      top = ArtColour(0xFF6A7F9Cu);
      bottom = ArtColour(0xFF46597Au);
      edge = ArtColour(0xFF1C2840u);
      text = ArtColour(0xFFF2F5FAu);
      break;
  }
  if (pressed) {
    top = top.Scaled(0.68);
    bottom = bottom.Scaled(0.78);
  }
  const double r = h >= 11 ? 2.0 : 1.5;
  ArtRoundRect(cr, x, y, w, h, r + 0.5);
  ArtSetSource(cr, edge);
  cairo_fill(cr);
  ArtRoundRect(cr, x + 1, y + 1, w - 2, h - 2, r - 0.5);
  ArtFillVertical(cr, y + 1, y + h - 1, top, bottom);
  if (!pressed && state != kArtGreyed) {
    cairo_set_line_width(cr, 1.0);
    cairo_set_source_rgba(cr, 1, 1, 1, state == kArtLit ? 0.45 : 0.3);
    cairo_move_to(cr, x + 2, y + 1.5);
    cairo_line_to(cr, x + w - 2, y + 1.5);
    cairo_stroke(cr);
  }
  if (state == kArtLit && !pressed) {
    // A glow along the lower edge of a lit key.
    cairo_rectangle(cr, x + 1, y + h - 3, w - 2, 2);
    ArtSetSource(cr, ArtColour(0x7090B8FFu));
    cairo_fill(cr);
  }
  const double dx = pressed ? 0.5 : 0, dy = pressed ? 1.0 : 0;
  const double cx = x + w / 2.0 + dx, cy = y + h / 2.0 + dy;
  ArtSetSource(cr, text);
  if (glyph == "plus" || glyph == "minus") {
    cairo_set_line_width(cr, 1.4);
    cairo_move_to(cr, cx - 3, cy);
    cairo_line_to(cr, cx + 3, cy);
    if (glyph == "plus") {
      cairo_move_to(cr, cx, cy - 3);
      cairo_line_to(cr, cx, cy + 3);
    }
    cairo_stroke(cr);
  } else if (glyph == "speaker") {
    ArtDrawSpeaker(cr, x + 2 + dx, y + 1 + dy, h - 2.0, text, state == kArtLit);
  } else {
    ArtLcdText(cr, std::floor(x + (w - ArtLcdTextWidth(caption)) / 2.0), std::floor(y + (h - 7.0) / 2.0) + dy, caption,
               text, 0);
  }
  cairo_restore(cr);
}

void ArtRegisterCommonKinds(ArtKinds* kinds)
{
  (*kinds)["font"] = &RenderFont;
  (*kinds)["keycap"] = &RenderKeycap;
  (*kinds)["softkey"] = &RenderSoftkey;
  (*kinds)["led"] = &RenderLed;
  (*kinds)["scroll-arrows"] = &RenderScrollArrows;
  (*kinds)["wheel"] = &RenderWheel;
  (*kinds)["ball"] = &RenderBall;
  (*kinds)["ball-shadow"] = &RenderBallShadow;
  (*kinds)["speaker-switch"] = &RenderSpeakerSwitch;
}
