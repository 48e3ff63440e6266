#pragma once
// UTC calendar times and file times (100-ns units since 1601-01-01 UTC), the
// two forms in which the rack keeps and hands out a program's time stamp.
#include <cstdint>

struct QrCalendarTime {
  int year = 0;    // 1601..30827
  int month = 0;   // 1..12
  int day = 0;     // 1..days of the month
  int hour = 0;    // 0..23
  int minute = 0;  // 0..59
  int second = 0;  // 0..59
  int millisecond = 0;
};

// False (and *fileTime 0) for fields out of range.
bool QrFileTimeFromCalendar(const QrCalendarTime& t, uint64_t* fileTime);
// False for a file time past the last representable calendar year.
bool QrCalendarFromFileTime(uint64_t fileTime, QrCalendarTime* t);
// The current UTC time as a file time.
uint64_t QrCurrentFileTime();
