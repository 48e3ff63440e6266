#pragma once
// The dot-matrix face of the Glideformer's displays: 128 glyphs in cells of
// 6 x 9 (capitals seven dots high), and labels set in it on cairo pictures.
#include <string>
#include <vector>

#include "tools/artgen/ArtDraw.h"

constexpr int kArtLcdCellWidth = 6;
constexpr int kArtLcdCellHeight = 9;

// The 128 glyphs, code c at index c; codes without a glyph are blank. Code 1
// is the typing caret (a bar at the left edge), code 23 "-1" in one cell.
void ArtLcdGlyphs(std::vector<ArtGlyph>* glyphs);

// Width in pixels of text set in the face (the last cell's gap not counted).
double ArtLcdTextWidth(const std::string& text, int scale = 1);
// Sets text with the top of its cells at `top`, snapped to whole pixels.
// Align: 0 left, 1 centre, 2 right of x. scale 2 doubles every dot.
void ArtLcdText(cairo_t* cr, double x, double top, const std::string& text, const ArtColour& colour, int align = 0,
                int scale = 1);
