#pragma once
// The six-voice synthesizer's factory programs: 32 named sounds, each
// voiced through the plug-in's own parameters, framed as the bank file the
// plug-in loads from beside its library ("Corvane.fxb").
#include <cstdint>
#include <string>
#include <vector>

// Builds the bank file. Deterministic. The result has passed the plug-in's
// own loader: it loads into a fresh instance and gives back the same chunk.
// False with a readable reason when a rule below is broken.
bool CzBuildFactoryBank(std::vector<uint8_t>* file, std::string* why);

// Rules every factory bank keeps (also used by the factory tests): a framed
// bank of the plug-in's id, 32 programs with distinct, non-empty names of at
// most 16 characters, all at the current record version, the output switch
// high and a volume above nothing.
bool CzCheckFactoryBank(const std::vector<uint8_t>& file, std::string* why);
