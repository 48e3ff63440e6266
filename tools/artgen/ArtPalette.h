#pragma once
// 256-colour pictures: a canvas reduced to a palette of at most 256 colours
// (median cut, Floyd-Steinberg error diffusion) and written as an 8-bit DIB.
#include <string>

#include "tools/artgen/ArtDraw.h"

// Replaces the canvas's pixels by at most 256 opaque colours. A canvas that
// already has no more than 256 colours keeps them exactly.
void ArtReduceTo256Colours(ArtCanvas& canvas);
// Writes the canvas as an 8-bit palette DIB (reduced first if it has more
// than 256 colours); false on failure.
bool ArtWriteDib8(const ArtCanvas& canvas, const std::string& path);
