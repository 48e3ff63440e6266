#pragma once
// The number notations of the rack editor's fields: program numbers with
// three digits, MIDI channels counted from 1, the tempo in tenths of a BPM,
// MIDI controller numbers with a mark for none, two-digit levels. Each is one
// process-wide object without state that every page hands to its fields.
// Also the splitting of "\n"-separated string-table entries.
#include <cstdint>
#include <string>

#include "quorumrack/editor/GuiControl.h"

class TwoDigitFormat final : public ValueFormatter {
 public:
  int32_t Parse(const char* text) override;
  void Format(std::string* out, int32_t value) override;
};

class ProgramNumberFormat final : public ValueFormatter {
 public:
  int32_t Parse(const char* text) override;
  void Format(std::string* out, int32_t value) override;
};

// 0..15 shown as 01..16, anything else as "--"; typing counts from 1.
class MidiChannelFormat final : public ValueFormatter {
 public:
  int32_t Parse(const char* text) override;
  void Format(std::string* out, int32_t value) override;
};

// Tenths of a BPM shown as "%5.1f"; typed BPM times ten, truncated.
class TempoFormat final : public ValueFormatter {
 public:
  int32_t Parse(const char* text) override;
  void Format(std::string* out, int32_t value) override;
};

// 0..127 as three digits, anything else as "---".
class ControllerNumberFormat final : public ValueFormatter {
 public:
  int32_t Parse(const char* text) override;
  void Format(std::string* out, int32_t value) override;
};

struct ValueFormats {
  TwoDigitFormat twoDigit;
  ProgramNumberFormat programNumber;
  MidiChannelFormat midiChannel;
  TempoFormat tempo;
  ControllerNumberFormat controllerNumber;
};
// The one set of the library.
ValueFormats& Formats();

// Field index (from 0) of text, fields separated by separator. Empty for a
// null or empty text and past the last field; a separator at the very end
// opens no further field.
std::string SplitString(const char* text, int index, char separator);
// One field of a string-table entry of this library.
std::string LoadStringField(uint32_t id, int index, char separator = '\n');
