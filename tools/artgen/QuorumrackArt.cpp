// The rack's drawing kinds: a studio rack of near-black brushed panels with
// screws, green LCD strips in the 6 x 9 face, knobs with a white pointer,
// long faders with grip caps, segmented LED meters with peak lamps, lamps,
// keys and the pictures behind the editor's pages. Places of controls are
// those of the form templates (quorumrack/editor/resources/templates).
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "tools/artgen/ArtWidgets.h"

namespace {

const ArtColour kPanel(0xFF1B1D21u);
const ArtColour kPanelDark(0xFF121316u);
const ArtColour kPanelEdge(0xFF34373Du);
const ArtColour kLabel(0xFFC9CDD4u);
const ArtColour kLabelDim(0xFF80868Fu);
const ArtColour kLcdBack(0xFF08160Cu);
const ArtColour kAccent(0xFF3FD06Au);
const ArtColour kAmber(0xFFFFB23Eu);

void Screw(cairo_t* cr, double cx, double cy, double r)
{
  cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
  ArtFillRadial(cr, cx - r * 0.3, cy - r * 0.3, 0, r, ArtColour(0xFF9AA0A8u), ArtColour(0xFF3A3D42u));
  cairo_set_source_rgba(cr, 0, 0, 0, 0.8);
  cairo_set_line_width(cr, 1.0);
  cairo_move_to(cr, cx - r * 0.7, cy + r * 0.2);
  cairo_line_to(cr, cx + r * 0.7, cy - r * 0.2);
  cairo_stroke(cr);
}

// A rack module: brushed plate, bevel, screws in the corners.
void Module(ArtCanvas& c, int x, int y, int w, int h, unsigned seed, bool screws = true)
{
  cairo_t* cr = c.cr();
  cairo_rectangle(cr, x, y, w, h);
  ArtFillVertical(cr, y, y + h, kPanel.Scaled(1.12), kPanel.Scaled(0.88));
  ArtBrushedTexture(cr, x, y, w, h, seed, 0.05);
  ArtBevel(cr, x + 0.5, y + 0.5, w - 1, h - 1, kPanelEdge.Scaled(1.3), ArtColour(0xFF060607u));
  if (screws && w > 40 && h > 30) {
    Screw(cr, x + 6.5, y + 6.5, 2.6);
    Screw(cr, x + w - 6.5, y + 6.5, 2.6);
    Screw(cr, x + 6.5, y + h - 6.5, 2.6);
    Screw(cr, x + w - 6.5, y + h - 6.5, 2.6);
  }
}

// An unused slot's blank panel: a plainer, darker plate than a module's,
// screwed at its corners, with a band of vent slots across its middle.
void BlankPlate(ArtCanvas& c, int x, int y, int w, int h, unsigned seed)
{
  cairo_t* cr = c.cr();
  ArtFillRect(cr, x, y, w, h, ArtColour(0xFF050506u));
  cairo_rectangle(cr, x + 1, y + 1, w - 2, h - 2);
  ArtFillVertical(cr, y, y + h, kPanelDark.Scaled(1.25), kPanelDark.Scaled(0.95));
  ArtBrushedTexture(cr, x + 1, y + 1, w - 2, h - 2, seed, 0.035);
  ArtBevel(cr, x + 1.5, y + 1.5, w - 3, h - 3, kPanelEdge.Scaled(0.9), ArtColour(0xFF050506u));
  Screw(cr, x + 8.5, y + 8.5, 2.4);
  Screw(cr, x + w - 8.5, y + 8.5, 2.4);
  Screw(cr, x + 8.5, y + h - 8.5, 2.4);
  Screw(cr, x + w - 8.5, y + h - 8.5, 2.4);
  const int slots = (w - 60) / 14;
  const double sx = x + (w - (slots * 14 - 6)) / 2.0, sy = y + h / 2.0 - 9;
  for (int k = 0; k < slots; ++k) {
    ArtRoundRect(cr, sx + k * 14, sy, 8, 18, 4);
    ArtSetSource(cr, ArtColour(0xFF060607u));
    cairo_fill(cr);
    ArtRoundRect(cr, sx + k * 14 + 0.5, sy + 0.5, 7, 17, 3.5);
    cairo_set_source_rgba(cr, 1, 1, 1, 0.06);
    cairo_set_line_width(cr, 1.0);
    cairo_stroke(cr);
  }
}

// A recessed LCD window.
void LcdWindow(ArtCanvas& c, int x, int y, int w, int h)
{
  cairo_t* cr = c.cr();
  ArtFillRect(cr, x - 1, y - 1, w + 2, h + 2, ArtColour(0xFF030404u));
  cairo_rectangle(cr, x, y, w, h);
  ArtFillVertical(cr, y, y + h, kLcdBack.Scaled(1.25), kLcdBack.Scaled(0.85));
  ArtFillRect(cr, x, y, w, 1, ArtColour(0x60000000u));
  ArtFillRect(cr, x, y, 1, h, ArtColour(0x60000000u));
}

void Label(cairo_t* cr, double x, double baseline, const std::string& text, double size = 7.0,
           const ArtColour& colour = kLabel, int align = 0)
{
  ArtText(cr, x, baseline, text, kArtSansCondensedBold, size, colour, align, 0.4);
}

// ---------------------------------------------------------------------------
// Page pictures.

bool RenderAbout(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  cairo_t* cr = c.cr();
  Module(c, 0, 0, e.width, e.height, 11);
  // Rack ears with their slots.
  for (int side = 0; side < 2; ++side) {
    const double x = side ? e.width - 22 : 0;
    ArtFillRect(cr, x, 0, 22, e.height, ArtColour(0xFF24272Cu));
    for (int k = 0; k < 3; ++k) {
      ArtRoundRect(cr, x + 7, 40 + k * 100, 8, 18, 4);
      ArtSetSource(cr, ArtColour(0xFF060607u));
      cairo_fill(cr);
    }
  }
  ArtText(cr, e.width / 2.0, 120, "QUORUMRACK", kArtSansBold, 34, kLabel, 1, 3.0);
  ArtText(cr, e.width / 2.0, 146, "performance rack for the Nimbra family", kArtSans, 11, kLabelDim, 1);
  ArtText(cr, e.width / 2.0, 178, "Daxo", kArtSansCondensedBold, 14, kAccent, 1, 2.0);
  LcdWindow(c, 186, 214, 206, 17);
  ArtText(cr, e.width / 2.0, 280, "click to close", kArtSans, 9, kLabelDim, 1);
  return true;
}

bool RenderPage(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  cairo_t* cr = c.cr();
  // The header strip, then the rack below it. Vertical grain only, so the
  // controls that show a piece of it fit wherever they sit.
  ArtFillRect(cr, 0, 0, e.width, e.height, kPanelDark);
  ArtBrushedTexture(cr, 0, 0, e.width, e.height, 7, 0.04);
  cairo_rectangle(cr, 0, 0, e.width, 20);
  ArtFillVertical(cr, 0, 20, ArtColour(0xFF26292Eu), ArtColour(0xFF141518u));
  cairo_fill(cr);
  ArtFillRect(cr, 0, 19, e.width, 1, ArtColour(0xFF050506u));
  Label(cr, 430, 14, "QUORUMRACK", 10, kLabel);
  Label(cr, 520, 14, "by Daxo", 8, kLabelDim);
  // Rails at both sides with their screws.
  for (int y = 40; y < e.height; y += 90) {
    Screw(cr, 12, y, 2.4);
    Screw(cr, e.width - 12, y, 2.4);
  }
  // Blank plates where the pages' sections and hosted editors sit (window
  // places, below the header): where a section is folded away or a hosted
  // plug-in has no editor of its own, the rack shows an empty slot with its
  // blank panel rather than a hole. One layout serves every page: the
  // Performance page's sections (library, the two master effects, the
  // controller and mixer) fill the synthesizer's bay of an Instrument or
  // Combination page, and the insert effects' strip lies under the play
  // section elsewhere.
  BlankPlate(c, 4, 20, 792, 124, 41);
  BlankPlate(c, 24, 148, 384, 80, 43);
  BlankPlate(c, 412, 148, 384, 80, 47);
  BlankPlate(c, 24, 232, 490, 240, 53);
  BlankPlate(c, 514, 232, 282, 240, 59);
  BlankPlate(c, 31, 475, 377, 80, 61);
  BlankPlate(c, 412, 475, 384, 80, 67);
  return true;
}

bool RenderStrip(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  cairo_t* cr = c.cr();
  cairo_rectangle(cr, 0, 0, e.width, e.height);
  ArtFillVertical(cr, 0, e.height, ArtColour(0xFF2A2D33u), ArtColour(0xFF17181Bu));
  ArtBevel(cr, 0.5, 0.5, e.width - 1, e.height - 1, kPanelEdge.Scaled(1.4), ArtColour(0xFF060607u));
  Label(cr, 8, e.height - 3.5, e.caption, 8, kLabelDim);
  for (int x = 120; x < e.width - 20; x += 8) ArtFillRect(cr, x, e.height / 2.0 - 0.5, 4, 1, kPanelEdge);
  return true;
}

bool RenderLibrary(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  cairo_t* cr = c.cr();
  Module(c, 0, 0, e.width, e.height, 21, false);
  // Number, name and category fields; the list with its row shading.
  LcdWindow(c, 8, 4, 40, 18);
  LcdWindow(c, 52, 4, 300, 18);
  LcdWindow(c, 358, 4, 172, 18);
  LcdWindow(c, 8, 26, 522, 78);
  for (int r = 0; r < 8; ++r)
    if (r % 2) ArtFillRect(cr, 9, 29 + r * 9, 520, 9, ArtColour(0x14FFFFFFu));
  for (int col = 1; col < 4; ++col) ArtFillRect(cr, 8 + 3 + col * 132 - 7, 28, 1, 74, ArtColour(0x20FFFFFFu));
  // The two synth parts.
  for (int s = 0; s < 2; ++s) {
    const int x = s ? 674 : 540;
    ArtRoundRect(cr, x + 0.5, 62.5, 111, 59, 3);
    ArtSetSource(cr, ArtColour(0xFF101114u));
    cairo_fill_preserve(cr);
    ArtSetSource(cr, kPanelEdge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    Label(cr, x + 40, 118.5, s ? "SYNTH 2" : "SYNTH 1", 7, kLabelDim);
  }
  Label(cr, 656, 60, "CH", 6.5, kLabelDim);
  return true;
}

bool RenderMeterWindow(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  cairo_t* cr = c.cr();
  ArtFillRect(cr, 0, 0, e.width, e.height, ArtColour(0xFF0B0C0Eu));
  ArtFillRect(cr, 1, 1, 13, 9, ArtColour(0xFF1536C7u));
  Label(cr, 16, 9, "LV", 6, kLabelDim);
  ArtFillRect(cr, 25, 5, 51, 7, ArtColour(0xFF040405u));
  ArtFillRect(cr, 76, 5, 12, 7, ArtColour(0xFF040405u));
  return true;
}

bool RenderController(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  cairo_t* cr = c.cr();
  Module(c, 0, 0, e.width, e.height, 31);
  Label(cr, 364, 27, "TEMPO", 7);
  LcdWindow(c, 362, 30, 35, 13);
  Label(cr, 440, 30, "SYNC", 7);
  Label(cr, 14, 55, "ENCODERS", 7, kLabelDim);
  Label(cr, 14, 131, "SLIDERS", 7, kLabelDim);
  ArtFillRect(cr, 70, 52, 400, 1, kPanelEdge);
  ArtFillRect(cr, 66, 128, 404, 1, kPanelEdge);
  for (int k = 0; k < 8; ++k) {
    LcdWindow(c, 17 + 58 * k, 60, 50, 9);
    LcdWindow(c, 17 + 58 * k, 135, 50, 9);
    // The scale around each encoder.
    const double cx = 22 + 58 * k + 19.5, cy = 78 + 19.5;
    for (int t = 0; t <= 10; ++t) {
      const double a = (-150 + t * 30) * M_PI / 180.0;
      const double s = std::sin(a), co = -std::cos(a);
      cairo_set_source_rgba(cr, 0.8, 0.82, 0.86, t % 5 ? 0.45 : 0.9);
      cairo_set_line_width(cr, 1);
      cairo_move_to(cr, cx + s * 20.5, cy + co * 20.5);
      cairo_line_to(cr, cx + s * 23.0, cy + co * 23.0);
      cairo_stroke(cr);
    }
    // The slider's slot.
    const double sx = 36 + 58 * k + 8;
    ArtRoundRect(cr, sx - 2, 158 + 14, 4, 72 - 28, 2);
    ArtSetSource(cr, ArtColour(0xFF030304u));
    cairo_fill(cr);
    for (int t = 0; t <= 8; ++t) ArtFillRect(cr, sx + 6, 172 + t * 44.0 / 8, 3, 1, kLabelDim);
  }
  return true;
}

bool RenderMixer(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  cairo_t* cr = c.cr();
  Module(c, 0, 0, e.width, e.height, 41, false);
  static const int kX[5] = {14, 67, 120, 173, 238};
  static const int kW[5] = {38, 38, 41, 38, 29};
  static const char* kNames[5] = {"SYNTH1", "SYNTH2", "MFX1", "MFX2", "MASTER"};
  for (int s = 0; s < 5; ++s) {
    const int x = kX[s] - 4, w = kW[s] + 8;
    ArtRoundRect(cr, x + 0.5, 4.5, w - 1, 230, 3);
    ArtSetSource(cr, ArtColour(0xFF15161Au));
    cairo_fill_preserve(cr);
    ArtSetSource(cr, kPanelEdge);
    cairo_set_line_width(cr, 1);
    cairo_stroke(cr);
    Label(cr, kX[s] + kW[s] / 2.0, 204, kNames[s], 6.5, kLabel, 1);
    // Fader slot and the meter wells.
    const double fx = kX[s] + 2 + 8;
    ArtRoundRect(cr, fx - 2, 96 + 14, 4, 84 - 28, 2);
    ArtSetSource(cr, ArtColour(0xFF030304u));
    cairo_fill(cr);
    ArtFillRect(cr, kX[s] + 22, 103, 9, 77, ArtColour(0xFF050506u));
  }
  for (int s = 0; s < 2; ++s) {
    Label(cr, kX[s] + 36, 12, "P1", 5.5, kLabelDim, 1);
    Label(cr, kX[s] + 36, 40, "P2", 5.5, kLabelDim, 1);
  }
  Label(cr, kX[2] + 36, 40, "P2", 5.5, kLabelDim, 1);
  return true;
}

bool RenderPlay(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  cairo_t* cr = c.cr();
  Module(c, 0, 0, e.width, e.height, 51, false);
  // Wells of the two wheels and their indicator bars, the key bed.
  ArtFillRect(cr, 10, 0, 58, 82, ArtColour(0xFF050506u));
  ArtFillRect(cr, 1, 2, 6, 78, ArtColour(0xFF040405u));
  ArtFillRect(cr, 66, 2, 6, 78, ArtColour(0xFF040405u));
  ArtFillRect(cr, 86, 6, 680, 74, ArtColour(0xFF0A0A0Bu));
  ArtFillRect(cr, 86, 6, 680, 2, ArtColour(0xFF3A1616u));
  return true;
}

// ---------------------------------------------------------------------------
// Buttons and small pictures. Grids: "cols" and "rows" split the picture.

void Keycap(cairo_t* cr, double x, double y, double w, double h, bool lit, bool pressed, const std::string& text,
            double size = 7.5)
{
  const double o = pressed ? 1.0 : 0.0;
  ArtRoundRect(cr, x + 0.5, y + 0.5, w - 1, h - 1, 2);
  ArtSetSource(cr, ArtColour(0xFF050506u));
  cairo_fill(cr);
  ArtRoundRect(cr, x + 1 + o * 0.5, y + 1 + o, w - 2, h - 2 - o, 1.5);
  const ArtColour top = lit ? ArtColour(0xFF2F6B40u) : ArtColour(0xFF3A3E45u);
  const ArtColour bottom = lit ? ArtColour(0xFF1D4229u) : ArtColour(0xFF24272Cu);
  ArtFillVertical(cr, y, y + h, pressed ? bottom : top, pressed ? top.Scaled(0.8) : bottom);
  if (!text.empty())
    ArtText(cr, x + w / 2.0, y + h / 2.0 + size * 0.36 + o, text, kArtSansCondensedBold, size,
            lit ? ArtColour(0xFFDFFFE6u) : kLabel, 1, 0.3);
}

std::vector<std::string> Split(const std::string& s, char sep)
{
  std::vector<std::string> out;
  size_t start = 0;
  for (;;) {
    const size_t p = s.find(sep, start);
    out.push_back(s.substr(start, p == std::string::npos ? std::string::npos : p - start));
    if (p == std::string::npos) return out;
    start = p + 1;
  }
}

bool RenderModeButtons(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  const std::vector<std::string> labels = Split(e.Option("labels", ""), '|');
  const int cols = e.IntOption("cols", 3), rows = e.IntOption("rows", 5);
  const double fw = static_cast<double>(e.width) / cols, fh = static_cast<double>(e.height) / rows;
  for (int r = 0; r < rows; ++r)
    for (int col = 0; col < cols; ++col)
      Keycap(c.cr(), col * fw, r * fh, fw, fh, col == 1, col == 2, r < static_cast<int>(labels.size()) ? labels[r] : "",
             7.0);
  return true;
}

bool RenderSettings(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  cairo_t* cr = c.cr();
  Keycap(cr, 0, 0, e.width, e.height, false, false, "", 8);
  Label(cr, 10, 13, "SETTINGS", 8, kLabel);
  // The drop-down mark.
  cairo_move_to(cr, e.width - 16, 7);
  cairo_line_to(cr, e.width - 8, 7);
  cairo_line_to(cr, e.width - 12, 12);
  cairo_close_path(cr);
  ArtSetSource(cr, kLabel);
  cairo_fill(cr);
  return true;
}

bool RenderFold(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  cairo_t* cr = c.cr();
  const int frames = e.IntOption("cols", 4);
  const double fw = static_cast<double>(e.width) / frames;
  for (int f = 0; f < frames; ++f) {
    const bool pressed = f % 2 == 1, folded = f >= 2;
    const double x = f * fw;
    Keycap(cr, x, 0, fw, e.height, false, pressed, "");
    const double cx = x + fw / 2, cy = e.height / 2.0 + (pressed ? 1 : 0);
    if (folded) {  // a triangle pointing right: open it
      cairo_move_to(cr, cx - 3, cy - 4);
      cairo_line_to(cr, cx + 3, cy);
      cairo_line_to(cr, cx - 3, cy + 4);
    } else {       // pointing down: fold it
      cairo_move_to(cr, cx - 4, cy - 2.5);
      cairo_line_to(cr, cx + 4, cy - 2.5);
      cairo_line_to(cr, cx, cy + 3);
    }
    cairo_close_path(cr);
    ArtSetSource(cr, folded ? kAmber : kLabel);
    cairo_fill(cr);
  }
  return true;
}

bool RenderSynthKind(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  cairo_t* cr = c.cr();
  const int rows = 4;
  const double fh = static_cast<double>(e.height) / rows;
  for (int r = 0; r < rows; ++r) {
    const double y = r * fh;
    if (r == 0) continue;  // no synthesizer: nothing shown
    if (r == 3) {          // the part is played: a lit ring
      cairo_arc(cr, e.width / 2.0, y + fh / 2, 9, 0, 2 * M_PI);
      ArtFillRadial(cr, e.width / 2.0, y + fh / 2, 0, 11, ArtColour(0xFF7CFF9Au), ArtColour(0x003FD06Au));
      continue;
    }
    ArtRoundRect(cr, 2, y + 3, e.width - 4, fh - 6, 3);
    ArtFillVertical(cr, y, y + fh, r == 1 ? ArtColour(0xFF4A5A78u) : ArtColour(0xFF6A4A2Eu),
                    r == 1 ? ArtColour(0xFF27304Au) : ArtColour(0xFF3A2616u));
    // Little keys and knobs of the instrument's face.
    for (int k = 0; k < 6; ++k) ArtFillRect(cr, 5 + k * 4, y + fh - 9, 3, 5, ArtColour(0xFFEDEDE6u));
    for (int k = 0; k < 3; ++k) {
      cairo_arc(cr, 9 + k * 7, y + 9, 2.2, 0, 2 * M_PI);
      ArtSetSource(cr, ArtColour(0xFF111111u));
      cairo_fill(cr);
    }
  }
  return true;
}

// LED segments: green, then yellow, then red near the top.
ArtColour SegmentColour(double f, bool lit)
{
  ArtColour c = f < 0.7 ? ArtColour(0xFF32E052u) : (f < 0.88 ? ArtColour(0xFFF0D02Au) : ArtColour(0xFFFF3A2Au));
  return lit ? c : c.Scaled(0.22);
}

bool RenderBar(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  // Two frames side by side: dark, lit; segments along the width.
  cairo_t* cr = c.cr();
  const int fw = e.width / 2;
  for (int f = 0; f < 2; ++f) {
    ArtFillRect(cr, f * fw, 0, fw, e.height, ArtColour(0xFF040405u));
    for (int x = 0; x < fw; x += 3) ArtFillRect(cr, f * fw + x, 0, 2, e.height, SegmentColour(static_cast<double>(x) / fw, f == 1));
  }
  return true;
}

bool RenderMeter(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  // Two frames side by side: dark, lit; segments from the bottom.
  cairo_t* cr = c.cr();
  const int fw = e.width / 2;
  for (int f = 0; f < 2; ++f) {
    ArtFillRect(cr, f * fw, 0, fw, e.height, ArtColour(0xFF040405u));
    for (int y = 0; y < e.height; y += 2) {
      const double level = 1.0 - static_cast<double>(y) / e.height;
      ArtFillRect(cr, f * fw, y, fw, 1, SegmentColour(level, f == 1));
    }
  }
  return true;
}

bool RenderLamp(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  cairo_t* cr = c.cr();
  const int fw = e.width / 2;
  for (int f = 0; f < 2; ++f) {
    ArtFillRect(cr, f * fw, 0, fw, e.height, f ? ArtColour(0xFFFF3322u) : ArtColour(0xFF3A0A08u));
    ArtFillRect(cr, f * fw, 0, fw, 1, f ? ArtColour(0xFFFFB0A0u) : ArtColour(0xFF5A1A16u));
  }
  return true;
}

bool RenderLogo(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  cairo_t* cr = c.cr();
  const double fh = e.height / 2.0;
  for (int f = 0; f < 2; ++f) {
    const double y = f * fh;
    ArtRoundRect(cr, 0.5, y + 0.5, e.width - 1, fh - 1, 3);
    ArtFillVertical(cr, y, y + fh, ArtColour(0xFF202329u), ArtColour(0xFF121316u));
    ArtText(cr, e.width / 2.0, y + fh / 2 + 4.5, "tactaSURFACE", kArtSansBold, 12, f ? kAccent : kLabelDim, 1, 0.6);
    cairo_arc(cr, e.width - 10, y + fh / 2, 3, 0, 2 * M_PI);
    ArtSetSource(cr, f ? ArtColour(0xFF7CFF9Au) : ArtColour(0xFF1A3A22u));
    cairo_fill(cr);
  }
  return true;
}

bool RenderArrow(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  cairo_t* cr = c.cr();
  const bool up = e.Option("dir", "up") == "up";
  const int fw = e.width / 2;
  for (int f = 0; f < 2; ++f) {
    Keycap(cr, f * fw, 0, fw, e.height, false, f == 1, "");
    const double cx = f * fw + fw / 2.0, cy = e.height / 2.0 + f * 0.5;
    cairo_move_to(cr, cx - 3.5, up ? cy + 2 : cy - 2);
    cairo_line_to(cr, cx + 3.5, up ? cy + 2 : cy - 2);
    cairo_line_to(cr, cx, up ? cy - 2.5 : cy + 2.5);
    cairo_close_path(cr);
    ArtSetSource(cr, kLabel);
    cairo_fill(cr);
  }
  return true;
}

bool RenderSync(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  cairo_t* cr = c.cr();
  const int fw = e.width / 4;
  for (int f = 0; f < 4; ++f) {
    const bool on = f >= 2, pressed = f % 2 == 1;
    Keycap(cr, f * fw, 0, fw, e.height, false, pressed, "");
    ArtFillRect(cr, f * fw + 5, 3.5 + (pressed ? 0.5 : 0), fw - 10, 3, on ? kAccent : ArtColour(0xFF17301Eu));
  }
  return true;
}

bool RenderSwitch(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  cairo_t* cr = c.cr();
  const int fw = e.width / 4;
  for (int f = 0; f < 4; ++f) {
    const bool on = f >= 2, pressed = f % 2 == 1;
    const double x = f * fw;
    ArtRoundRect(cr, x + 0.5, 0.5, fw - 1, e.height - 1, 2);
    ArtSetSource(cr, ArtColour(0xFF060607u));
    cairo_fill(cr);
    cairo_arc(cr, x + fw / 2.0, e.height / 2.0 + (pressed ? 0.5 : 0), 3, 0, 2 * M_PI);
    ArtFillRadial(cr, x + fw / 2.0 - 1, e.height / 2.0 - 1, 0, 4, on ? ArtColour(0xFFFFE08Au) : ArtColour(0xFF4A4030u),
                  on ? kAmber : ArtColour(0xFF201A12u));
  }
  return true;
}

bool RenderStripSwitches(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  cairo_t* cr = c.cr();
  const int cols = 4, rows = 23;
  const double fw = static_cast<double>(e.width) / cols, fh = static_cast<double>(e.height) / rows;
  static const char* kKinds[3] = {"-----", "RV-70", "CORVANE"};
  for (int r = 0; r < rows; ++r) {
    char name[16];
    if (r < 3) std::snprintf(name, sizeof name, "%s", kKinds[r]);
    else std::snprintf(name, sizeof name, "FX %02d", r - 2);
    for (int col = 0; col < cols; ++col) {
      // Columns: up, pressed, on (muted), on and pressed.
      const bool on = col >= 2, pressed = col % 2 == 1;
      const double x = col * fw, y = r * fh;
      ArtRoundRect(cr, x + 0.5, y + 0.5, fw - 1, fh - 1, 2);
      ArtFillVertical(cr, y, y + fh, on ? ArtColour(0xFF6A1E1Au) : ArtColour(0xFF33363Cu),
                      on ? ArtColour(0xFF3C0E0Cu) : ArtColour(0xFF1E2024u));
      ArtText(cr, x + fw / 2, y + fh / 2 + 2.6 + (pressed ? 1 : 0), name, kArtSansCondensedBold, 6.5,
              on ? ArtColour(0xFFFFD0C8u) : kLabel, 1);
    }
  }
  return true;
}

bool RenderKnob(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  // A vertical strip of frames, the pointer sweeping 300 degrees.
  cairo_t* cr = c.cr();
  const int n = e.frames, fh = e.FrameHeight(), w = e.width;
  const ArtColour cap(e.ColourOption("cap", 0xFF2A2C31u));
  for (int f = 0; f < n; ++f) {
    const double cx = w / 2.0, cy = f * fh + fh / 2.0, r = w / 2.0 - 1.5;
    cairo_save(cr);
    cairo_rectangle(cr, 0, f * fh, w, fh);
    cairo_clip(cr);
    // Shadow, skirt, cap.
    cairo_arc(cr, cx + 1, cy + 1.5, r, 0, 2 * M_PI);
    cairo_set_source_rgba(cr, 0, 0, 0, 0.5);
    cairo_fill(cr);
    cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    ArtFillRadial(cr, cx - r * 0.4, cy - r * 0.45, 0, r * 1.2, cap.Scaled(1.9), cap.Scaled(0.55));
    cairo_arc(cr, cx, cy, r * 0.72, 0, 2 * M_PI);
    ArtFillRadial(cr, cx - r * 0.3, cy - r * 0.35, 0, r, cap.Scaled(1.5), cap.Scaled(0.8));
    // The pointer.
    const double a = (-150.0 + 300.0 * f / std::max(1, n - 1)) * M_PI / 180.0;
    const double s = std::sin(a), co = -std::cos(a);
    cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
    cairo_set_line_width(cr, std::max(1.5, w / 16.0));
    cairo_set_source_rgba(cr, 0.96, 0.96, 0.94, 1.0);
    cairo_move_to(cr, cx + s * r * 0.25, cy + co * r * 0.25);
    cairo_line_to(cr, cx + s * r * 0.82, cy + co * r * 0.82);
    cairo_stroke(cr);
    cairo_restore(cr);
  }
  return true;
}

bool RenderFader(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  // A fader's grip cap: ridged top, a bright line across the middle.
  cairo_t* cr = c.cr();
  const ArtColour body(e.ColourOption("cap", 0xFF4A4E56u));
  cairo_rectangle(cr, 1, 1, e.width - 1, e.height - 1);
  cairo_set_source_rgba(cr, 0, 0, 0, 0.45);
  cairo_fill(cr);
  ArtRoundRect(cr, 0.5, 0.5, e.width - 1.5, e.height - 1.5, 2);
  ArtFillVertical(cr, 0, e.height, body.Scaled(1.5), body.Scaled(0.6));
  for (int y = 3; y < e.height - 3; y += 3) ArtFillRect(cr, 2, y, e.width - 5, 1, ArtColour(0x50000000u));
  ArtFillRect(cr, 1, e.height / 2.0 - 1, e.width - 3, 2, ArtColour(e.ColourOption("line", 0xFFF2F2EEu)));
  return true;
}

bool RenderThumb(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  ArtFillRect(c.cr(), 0, 0, e.width, e.height, kAmber);
  return true;
}

bool RenderWhiteKey(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  cairo_t* cr = c.cr();
  const int fw = e.width / 3;
  for (int f = 0; f < 3; ++f) {
    const double x = f * fw;
    const bool lit = f >= 1;
    ArtFillRect(cr, x, 0, fw, e.height, ArtColour(0xFF111112u));
    cairo_rectangle(cr, x + 0.5, 0, fw - 1, e.height - (lit ? 3 : 5));
    ArtFillVertical(cr, 0, e.height, lit ? ArtColour(0xFF9FD9AEu) : ArtColour(0xFFE6E3DCu),
                    lit ? ArtColour(0xFF6CB884u) : ArtColour(0xFFFAF9F6u));
    cairo_fill(cr);
    ArtFillRect(cr, x + 0.5, e.height - (lit ? 3 : 5), fw - 1, lit ? 2 : 4, lit ? ArtColour(0xFF4F8F63u) : ArtColour(0xFFB7B3AAu));
    // Lit next to a lit key on its left: the seam between them in shade.
    if (f == 2) ArtFillRect(cr, x, 0, 1, e.height - 3, ArtColour(0xFF3C6E4Bu));
  }
  return true;
}

bool RenderBlackKey(const ArtEntry& e, ArtCanvas& c, std::string*)
{
  // Frames 2B wide: the key's body on the left half, the shadow it casts on
  // the white key on its right. States: 0 both dark, 1 white lit, 2 black
  // lit, 3 both lit.
  cairo_t* cr = c.cr();
  const int fw = e.width / 4, b = fw / 2;
  for (int f = 0; f < 4; ++f) {
    const double x = f * fw;
    const bool blackLit = f >= 2;
    const bool whiteLit = f == 1 || f == 3;
    cairo_rectangle(cr, x + b, 0, 2.5, e.height + 1);
    cairo_set_source_rgba(cr, 0, 0, 0, whiteLit ? 0.35 : 0.28);
    cairo_fill(cr);
    ArtRoundRect(cr, x + 0.5, -2, b - 1, e.height + 1.5, 1);
    ArtSetSource(cr, ArtColour(0xFF050506u));
    cairo_fill(cr);
    ArtRoundRect(cr, x + 1.5, -1, b - 3, e.height - (blackLit ? 3 : 5), 0.8);
    ArtFillVertical(cr, 0, e.height, blackLit ? ArtColour(0xFF2F7A47u) : ArtColour(0xFF3A3B40u),
                    blackLit ? ArtColour(0xFF174025u) : ArtColour(0xFF141416u));
  }
  return true;
}

}  // namespace

void ArtRegisterQuorumrackKinds(ArtKinds* kinds)
{
  (*kinds)["qr-about"] = &RenderAbout;
  (*kinds)["qr-page"] = &RenderPage;
  (*kinds)["qr-strip"] = &RenderStrip;
  (*kinds)["qr-library"] = &RenderLibrary;
  (*kinds)["qr-meterwin"] = &RenderMeterWindow;
  (*kinds)["qr-controller"] = &RenderController;
  (*kinds)["qr-mixer"] = &RenderMixer;
  (*kinds)["qr-play"] = &RenderPlay;
  (*kinds)["qr-modebuttons"] = &RenderModeButtons;
  (*kinds)["qr-settings"] = &RenderSettings;
  (*kinds)["qr-fold"] = &RenderFold;
  (*kinds)["qr-synthkind"] = &RenderSynthKind;
  (*kinds)["qr-bar"] = &RenderBar;
  (*kinds)["qr-meter"] = &RenderMeter;
  (*kinds)["qr-lamp"] = &RenderLamp;
  (*kinds)["qr-logo"] = &RenderLogo;
  (*kinds)["qr-arrow"] = &RenderArrow;
  (*kinds)["qr-sync"] = &RenderSync;
  (*kinds)["qr-switch"] = &RenderSwitch;
  (*kinds)["qr-stripswitches"] = &RenderStripSwitches;
  (*kinds)["qr-knob"] = &RenderKnob;
  (*kinds)["qr-fader"] = &RenderFader;
  (*kinds)["qr-thumb"] = &RenderThumb;
  (*kinds)["qr-whitekey"] = &RenderWhiteKey;
  (*kinds)["qr-blackkey"] = &RenderBlackKey;
}
