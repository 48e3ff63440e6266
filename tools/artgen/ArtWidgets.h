#pragma once
// The drawing kinds every product's table may use: bitmap fonts, buttons of
// two styles (keycaps on the panel, soft keys on a display), indicator LEDs,
// scroll-bar arrows, wheels, a joystick ball and its shadow, and a speaker
// switch. A product adds its own kinds (its panel, its pictures).
#include <map>
#include <string>

#include "tools/artgen/ArtDraw.h"
#include "tools/artgen/ArtTable.h"

// Draws entry into canvas (entry's size); false with a reason.
using ArtRenderer = bool (*)(const ArtEntry& entry, ArtCanvas& canvas, std::string* error);
using ArtKinds = std::map<std::string, ArtRenderer>;

void ArtRegisterCommonKinds(ArtKinds* kinds);
void ArtRegisterGlideformerKinds(ArtKinds* kinds);
void ArtRegisterQuorumrackKinds(ArtKinds* kinds);

// Shared pieces the product kinds reuse.
enum ArtButtonState { kArtNormal = 0, kArtLit = 1, kArtGreyed = 2 };
void ArtDrawKeycap(cairo_t* cr, double x, double y, double w, double h, ArtButtonState state, bool pressed,
                   const std::string& caption, bool arrow);
void ArtDrawSoftkey(cairo_t* cr, double x, double y, double w, double h, ArtButtonState state, bool pressed,
                    const std::string& caption, const std::string& glyph);
void ArtDrawSpeaker(cairo_t* cr, double x, double y, double size, const ArtColour& colour, bool waves);
