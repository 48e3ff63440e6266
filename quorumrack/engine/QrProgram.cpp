#include "quorumrack/engine/QrProgram.h"

#include <cmath>
#include <cstring>

#include "quorumrack/engine/QrTime.h"

float QrTempoForUse(float bpm)
{
  if (!std::isfinite(bpm)) return kQrDefaultTempo;
  return bpm < kQrMinTempo ? kQrMinTempo : bpm > kQrMaxTempo ? kQrMaxTempo : bpm;
}

float QrParameterForUse(float value)
{
  if (!std::isfinite(value)) return 0.0f;
  return value < 0.0f ? 0.0f : value > 1.0f ? 1.0f : value;
}

void PluginStateBlob::Clear()
{
  header = BlobHeader{};
  data.clear();
}

float PluginStateBlob::Parameter(int i) const
{
  if (i < 0 || i >= ParameterCount()) return 0.0f;
  float v;
  std::memcpy(&v, data.data() + 4 * static_cast<size_t>(i), 4);
  return v;
}

void PerformanceProgram::Init()
{
  std::memset(&header, 0, sizeof(header));
  SetName("Init Program");
  std::memset(header.reservedControllers, kQrNone, sizeof(header.reservedControllers));
  header.assign.Clear();
  header.tempo = kQrDefaultTempo;
  for (std::string& t : texts) t.clear();
  for (PluginStateBlob& s : states) s.Clear();
}

std::string PerformanceProgram::GetName() const { return std::string(header.name, strnlen(header.name, kQrNameSize)); }

std::string PerformanceProgram::SetName(const char* name)
{
  std::memset(header.name, 0, sizeof(header.name));
  if (name) std::memcpy(header.name, name, strnlen(name, kQrNameSize - 1));
  return GetName();
}

const std::string& PerformanceProgram::GetText(int n) const
{
  static const std::string kEmpty;
  return n >= 1 && n <= kQrTextCount ? texts[n - 1] : kEmpty;
}

void PerformanceProgram::SetText(int n, const char* text)
{
  if (n >= 1 && n <= kQrTextCount) texts[n - 1] = text ? text : "";
}

void PerformanceProgram::SetText(int n, const std::string& text)
{
  if (n >= 1 && n <= kQrTextCount) texts[n - 1] = text;
}

uint64_t PerformanceProgram::GetTimeStamp() const
{
  const QrStoredTime& s = header.timeStamp;
  if (s.year == 0 || s.month == 0 || s.day == 0) return 0;
  QrCalendarTime t;
  t.year = s.year;
  t.month = s.month;
  t.day = s.day;
  t.hour = s.hour;
  t.minute = s.minute;
  t.second = s.second;
  uint64_t fileTime = 0;
  return QrFileTimeFromCalendar(t, &fileTime) ? fileTime : 0;
}

void PerformanceProgram::SetTimeStamp(uint64_t fileTime)
{
  header.timeStamp = QrStoredTime{};
  QrCalendarTime t;
  if (fileTime == 0 || !QrCalendarFromFileTime(fileTime, &t)) return;
  header.timeStamp.year = static_cast<uint16_t>(t.year);
  header.timeStamp.month = static_cast<uint8_t>(t.month);
  header.timeStamp.day = static_cast<uint8_t>(t.day);
  header.timeStamp.hour = static_cast<uint8_t>(t.hour);
  header.timeStamp.minute = static_cast<uint8_t>(t.minute);
  header.timeStamp.second = static_cast<uint8_t>(t.second);
}

std::string PerformanceProgram::ControlName(int i) const
{
  if (i < 0 || i >= kQrHostParamCount) return {};
  const char* p = header.controlNames[i];
  return std::string(p, strnlen(p, kQrControlNameSize));
}

bool PerformanceProgram::operator==(const PerformanceProgram& o) const
{
  if (std::memcmp(&header, &o.header, sizeof(header)) != 0) return false;
  for (int i = 0; i < kQrTextCount; ++i)
    if (texts[i] != o.texts[i]) return false;
  for (int i = 0; i < kQrStateCount; ++i)
    if (!(states[i] == o.states[i])) return false;
  return true;
}

void PerformanceBank::Init()
{
  std::memset(&header, 0, sizeof(header));
  header.channels = kQrDefaultChannels;
  for (PerformanceProgram& p : programs) p.Init();
}

bool PerformanceBank::operator==(const PerformanceBank& o) const
{
  return std::memcmp(&header, &o.header, sizeof(header)) == 0 && programs == o.programs;
}
