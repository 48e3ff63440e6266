#include "quorumrack/engine/QrTime.h"

#include <ctime>

namespace {

constexpr uint64_t kTicksPerSecond = 10000000;
constexpr int64_t kSecondsPerDay = 86400;
// Days from 1601-01-01 to 1970-01-01.
constexpr int64_t kEpochDays1601 = 134774;

bool IsLeap(int y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

int DaysInMonth(int y, int m)
{
  static const int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  return m == 2 && IsLeap(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
int64_t DaysFromCivil(int64_t y, int m, int d)
{
  y -= m <= 2;
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

void CivilFromDays(int64_t z, int64_t* y, int* m, int* d)
{
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  *d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  *m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  *y = yoe + era * 400 + (*m <= 2);
}

}  // namespace

bool QrFileTimeFromCalendar(const QrCalendarTime& t, uint64_t* fileTime)
{
  *fileTime = 0;
  if (t.year < 1601 || t.year > 30827 || t.month < 1 || t.month > 12 || t.day < 1 ||
      t.day > DaysInMonth(t.year, t.month) || t.hour < 0 || t.hour > 23 || t.minute < 0 || t.minute > 59 ||
      t.second < 0 || t.second > 59 || t.millisecond < 0 || t.millisecond > 999)
    return false;
  const int64_t days = DaysFromCivil(t.year, t.month, t.day) + kEpochDays1601;
  const int64_t seconds = days * kSecondsPerDay + t.hour * 3600 + t.minute * 60 + t.second;
  *fileTime = static_cast<uint64_t>(seconds) * kTicksPerSecond + static_cast<uint64_t>(t.millisecond) * 10000;
  return true;
}

bool QrCalendarFromFileTime(uint64_t fileTime, QrCalendarTime* t)
{
  *t = QrCalendarTime{};
  const uint64_t seconds = fileTime / kTicksPerSecond;
  const auto days = static_cast<int64_t>(seconds / kSecondsPerDay);
  const auto rest = static_cast<int>(seconds % kSecondsPerDay);
  int64_t y;
  int m, d;
  CivilFromDays(days - kEpochDays1601, &y, &m, &d);
  if (y > 30827) return false;
  t->year = static_cast<int>(y);
  t->month = m;
  t->day = d;
  t->hour = rest / 3600;
  t->minute = rest / 60 % 60;
  t->second = rest % 60;
  t->millisecond = static_cast<int>(fileTime % kTicksPerSecond / 10000);
  return true;
}

uint64_t QrCurrentFileTime()
{
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  const int64_t seconds = static_cast<int64_t>(ts.tv_sec) + kEpochDays1601 * kSecondsPerDay;
  if (seconds < 0) return 0;
  return static_cast<uint64_t>(seconds) * kTicksPerSecond + static_cast<uint64_t>(ts.tv_nsec) / 100;
}
