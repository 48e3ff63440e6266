#pragma once
// The rack's factory bank: 128 programs described in a readable table
// (FactoryBank.txt), each built from real states of the plug-ins the rack
// hosts (Corvane's factory sounds through Corvane's own parameters, the RV-70
// stand-in, the three Faderbanks behind the rack's fader curve, the MIDI
// filter's key zones) and written as the bank file the rack loads from beside
// its library ("Quorumrack.fxb") by the rack's own bank writer.
#include <cstdint>
#include <string>
#include <vector>

// Builds the bank file from the table. Deterministic. The file has been read
// back by the rack's own reader and gives the same bank and the same bytes;
// false with a readable reason (table line, program) otherwise.
bool QrBuildFactoryBank(const std::string& tablePath, std::vector<uint8_t>* file, std::string* why);
