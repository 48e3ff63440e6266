#pragma once
// What factory content must respect so the synthesizer never has to repair
// or clamp it: record field ranges, derived fields that match their inputs,
// wave numbers that exist in the wave list, effect blocks that decode to
// valid types, wave sequences that expand without repair, and an image that
// loads into the synthesizer byte for byte. Shared by the factory generator
// (which refuses to write a bad image) and the factory tests.
#include <cstddef>
#include <cstdint>
#include <string>

#include "glideformer/core/GFRecords.h"

// Each check returns true when the record is acceptable; otherwise false with
// a readable reason in *why (the first problem found).
bool GFCheckName(const char* name, size_t size, bool terminated, std::string* why);
bool GFCheckFxBlock(const uint8_t* block, std::string* why);
bool GFCheckPerformance(const GFPerformance& p, std::string* why);
bool GFCheckPatch(const GFPatch& p, std::string* why);
// The packed wave sequences of one bank, as the image stores them: every list
// walks without repair, the derived fields already hold what expansion
// computes, and no pool entry belongs to two sequences.
bool GFCheckPackedWaveSeqBank(const GFPackedWaveSeqBank& bank, std::string* why);

// The whole image: layout and size, every record above, the templates, names
// distinct within a bank, references (patches and wave sequences) that lead
// to content, the ROM wave names of the wave list, and a load into the
// synthesizer that changes nothing.
bool GFCheckFactoryImage(const uint8_t* data, size_t size, std::string* why);
