// Dates as the classic runtime sees them: a date serial (days since
// 1899-12-30, the fraction the time of day), date texts typed by users, and
// the Year/Month/... functions.
#pragma once

#include "platform/runtime/variant.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>

#include <cstdint>
#include <optional>

namespace rt {

// The first day of the serial: 1899-12-30 is serial 0.
QDate SerialEpoch();

// QDateTime (local time) <-> serial. The time is kept to the second (the
// serial's time is rounded to the nearest second). For a negative serial the
// whole part is the day and the fraction's size the time, as classically.
// Whether a serial lies in the classic date range (100-01-01 to 9999-12-31).
bool SerialInRange(double v);
DateSerial ToSerial(const QDateTime& dt);
DateSerial ToSerial(const QDate& d);
QDateTime FromSerial(DateSerial s);
QDate DateOfSerial(DateSerial s);
QTime TimeOfSerial(DateSerial s);

// Reads a date text the way users type it: "2003-10-1", "2003/10/1",
// "2003.10.1", "2003年10月1日", each with an optional time "12:30" or
// "12:30:45" (after a blank), a bare time "12:30:45", and the date text of a
// Variant ("2003-10-1 12:30:00"). Two-digit years: 00-29 are 2000-2029, 30-99
// are 1930-1999. Returns nothing for a text that is no valid date.
std::optional<DateSerial> ParseDateText(const QString& text);

// IsDate: a Date value, or a text that ParseDateText accepts.
bool IsDate(const Variant& v);
// CDate: a Date; a number as a serial; a date text; otherwise error 13
// (Null error 94).
DateSerial CDate(const Variant& v);
// DateValue: the date part (time dropped) of a date text or value; a text
// that is no date is error 13, Null error 94.
DateSerial DateValue(const Variant& v);
// TimeValue: the time part.
DateSerial TimeValue(const Variant& v);

// DateSerial(year, month, day) with the classic carrying of months and days
// out of range (month 13 is January of the next year, day 0 the last day of
// the previous month). Years 0-29 are 2000-2029, 30-99 are 1930-1999.
DateSerial MakeDate(int32_t year, int32_t month, int32_t day);
// TimeSerial(hour, minute, second), carrying seconds and minutes over.
DateSerial MakeTime(int32_t hour, int32_t minute, int32_t second);

int32_t Year(const Variant& v);
int32_t Month(const Variant& v);
int32_t Day(const Variant& v);
int32_t Hour(const Variant& v);
int32_t Minute(const Variant& v);
int32_t Second(const Variant& v);
// Weekday: Sunday = 1 ... Saturday = 7 (first day of the week Sunday).
int32_t Weekday(const Variant& v);

// The classic text of a date serial: "yyyy-m-d" for a whole day, "h:mm:ss"
// for a bare time (serial between 0 and 1), both joined by a blank otherwise.
QString DateText(DateSerial s);

// DateAdd for days/seconds is seldom needed; DateDiff in days:
int32_t DateDiffDays(DateSerial from, DateSerial to);

}  // namespace rt
