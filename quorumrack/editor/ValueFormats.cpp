#include "quorumrack/editor/ValueFormats.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/winsys/WsWindow.h"

namespace {

int32_t ParseLong(const char* text)
{
  if (!text) return 0;
  const long v = std::strtol(text, nullptr, 10);
  return static_cast<int32_t>(std::clamp<long>(v, INT32_MIN, INT32_MAX));
}

void Print(std::string* out, const char* format, long long value)
{
  if (!out) return;
  char buf[128];
  std::snprintf(buf, sizeof buf, format, value);
  *out = buf;
}

}  // namespace

int32_t TwoDigitFormat::Parse(const char* text) { return ParseLong(text); }
void TwoDigitFormat::Format(std::string* out, int32_t value) { Print(out, "%02lld", value); }

int32_t ProgramNumberFormat::Parse(const char* text) { return ParseLong(text); }
void ProgramNumberFormat::Format(std::string* out, int32_t value) { Print(out, "%03lld", value); }

int32_t MidiChannelFormat::Parse(const char* text)
{
  const int32_t v = ParseLong(text);
  return v == INT32_MIN ? v : v - 1;
}

void MidiChannelFormat::Format(std::string* out, int32_t value)
{
  if (!out) return;
  if (value >= 0 && value < 16) Print(out, "%02lld", value + 1);
  else *out = "--";
}

int32_t TempoFormat::Parse(const char* text)
{
  if (!text) return 0;
  const double v = std::strtod(text, nullptr) * 10.0;
  if (std::isnan(v)) return 0;
  return static_cast<int32_t>(std::clamp(std::trunc(v), static_cast<double>(INT32_MIN), static_cast<double>(INT32_MAX)));
}

void TempoFormat::Format(std::string* out, int32_t value)
{
  if (!out) return;
  char buf[128];
  std::snprintf(buf, sizeof buf, "%5.1f", value * 0.1);
  *out = buf;
}

int32_t ControllerNumberFormat::Parse(const char* text) { return ParseLong(text); }

void ControllerNumberFormat::Format(std::string* out, int32_t value)
{
  if (!out) return;
  if (static_cast<uint32_t>(value) < 128) Print(out, "%03lld", value);
  else *out = "---";
}

ValueFormats& Formats()
{
  static ValueFormats formats;  // stateless; goes with the library
  return formats;
}

std::string SplitString(const char* text, int index, char separator)
{
  if (!text || !*text || index < 0) return std::string();
  const char* p = text;
  for (int i = 0; i < index; ++i) {
    const char* s = std::strchr(p, separator);
    if (!s || !s[1]) return std::string();  // no further field
    p = s + 1;
  }
  const char* e = std::strchr(p, separator);
  return e ? std::string(p, static_cast<size_t>(e - p)) : std::string(p);
}

std::string LoadStringField(uint32_t id, int index, char separator)
{
  const std::string text = WsLoadString(id);
  return SplitString(text.c_str(), index, separator);
}
