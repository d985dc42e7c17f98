/*
 * Converts between date serials and Qt dates and times, reads typed date texts, and builds the
 * classic date functions on these conversions. ToSerial goes one way and splitSerial the other.
 * Every Year/Month/.../DateText call passes through DateOfSerial or TimeOfSerial, so all of them
 * share the rounding to whole seconds and the sign rule for negative serials.
 */
#include "platform/runtime/datetime.h"

#include <QRegularExpression>

#include <cmath>

namespace rt {

namespace {

constexpr double kMinSerial = -657434.0;  // 100-01-01
constexpr double kMaxSerial = 2958465.99999;  // 9999-12-31 23:59:59

// Only two-digit years change: 29 gives 2029 and 30 gives 1930. Values outside 0-99, including 100
// and negative years, pass through unchanged.
int32_t windowYear(int32_t y) {
  if (y >= 0 && y <= 29) return y + 2000;
  if (y >= 30 && y <= 99) return y + 1900;
  return y;
}

}  // namespace

QDate SerialEpoch() { return QDate(1899, 12, 30); }

DateSerial ToSerial(const QDate& d) {
  return DateSerial{static_cast<double>(SerialEpoch().daysTo(d))};
}

DateSerial ToSerial(const QDateTime& dt) {
  const double days = static_cast<double>(SerialEpoch().daysTo(dt.date()));
  const double secs = std::round(dt.time().msecsSinceStartOfDay() / 1000.0);
  const double frac = secs / 86400.0;
  // For days before the epoch the time is subtracted, so the fraction's size stays the time:
  // 1899-12-29 06:00 gives -1 - 0.25 = -1.25.
  return DateSerial{days >= 0 ? days + frac : days - frac};
}

namespace {

void splitSerial(DateSerial s, qint64& days, qint64& secs) {
  const double v = s.value;
  const double whole = std::trunc(v);
  const double frac = std::fabs(v - whole);
  days = static_cast<qint64>(whole);
  secs = std::llround(frac * 86400.0);
  // Rounding can reach a full day; 0.9999999 rounds to 86400 seconds. This step carries that day
  // away from zero, giving day 1 at 00:00:00.
  if (secs >= 86400) {
    secs -= 86400;
    days += v >= 0 ? 1 : -1;
  }
}

}  // namespace

QDate DateOfSerial(DateSerial s) {
  qint64 days = 0, secs = 0;
  splitSerial(s, days, secs);
  return SerialEpoch().addDays(days);
}

QTime TimeOfSerial(DateSerial s) {
  qint64 days = 0, secs = 0;
  splitSerial(s, days, secs);
  return QTime(0, 0).addSecs(static_cast<int>(secs));
}

QDateTime FromSerial(DateSerial s) { return QDateTime(DateOfSerial(s), TimeOfSerial(s)); }

std::optional<DateSerial> ParseDateText(const QString& text) {
  static const QRegularExpression dateRe(QStringLiteral(
      R"(^\s*(\d{1,4})\s*(?:[-/.]\s*(\d{1,2})\s*[-/.]\s*(\d{1,2})|年\s*(\d{1,2})\s*月\s*(\d{1,2})\s*日?)(?:(?:\s+|T|(?<=日))(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?)?\s*$)"));
  static const QRegularExpression timeRe(
      QStringLiteral(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2}))?\s*$)"));

  auto validTime = [](int h, int m, int sec) {
    return h >= 0 && h <= 23 && m >= 0 && m <= 59 && sec >= 0 && sec <= 59;
  };

  // A bare time is tried first and gives a serial in [0, 1) with no date part: 12:30 gives 45000 /
  // 86400 = 0.520833.
  if (auto t = timeRe.match(text); t.hasMatch()) {
    const int h = t.captured(1).toInt();
    const int m = t.captured(2).toInt();
    const int sec = t.hasCaptured(3) ? t.captured(3).toInt() : 0;
    if (!validTime(h, m, sec)) return std::nullopt;
    return DateSerial{(h * 3600 + m * 60 + sec) / 86400.0};
  }

  const auto d = dateRe.match(text);
  if (!d.hasMatch()) return std::nullopt;
  const QString yText = d.captured(1);
  int32_t y = yText.toInt();
  // Only one- and two-digit years are windowed. A three-digit year such as 050 stays 50 and is
  // rejected below.
  if (yText.size() <= 2) y = windowYear(y);
  const bool cjk = d.hasCaptured(4);
  const int mo = (cjk ? d.captured(4) : d.captured(2)).toInt();
  const int day = (cjk ? d.captured(5) : d.captured(3)).toInt();
  if (y < 100 || y > 9999) return std::nullopt;
  // QDate rejects impossible days such as 2003-2-30, so text never carries days the way MakeDate
  // does.
  const QDate date(y, mo, day);
  if (!date.isValid()) return std::nullopt;
  int h = 0, m = 0, sec = 0;
  if (d.hasCaptured(6)) {
    h = d.captured(6).toInt();
    m = d.captured(7).toInt();
    sec = d.hasCaptured(8) ? d.captured(8).toInt() : 0;
    if (!validTime(h, m, sec)) return std::nullopt;
  }
  return ToSerial(QDateTime(date, QTime(h, m, sec)));
}

bool IsDate(const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::Date:
      return true;
    case Variant::Kind::String:
      return ParseDateText(v.toString()).has_value();
    default:
      return false;
  }
}

DateSerial CDate(const Variant& v) { return v.toDate(); }

DateSerial DateValue(const Variant& v) {
  const DateSerial s = v.toDate();
  return DateSerial{std::trunc(s.value)};
}

DateSerial TimeValue(const Variant& v) {
  const DateSerial s = v.toDate();
  return DateSerial{std::fabs(s.value - std::trunc(s.value))};
}

DateSerial MakeDate(int32_t year, int32_t month, int32_t day) {
  int64_t y = windowYear(year);
  int64_t m0 = static_cast<int64_t>(month) - 1;
  // Months carry into years with floor division. Month 0 gives m0 = -1, so the year goes back one
  // and m0 becomes 11 (December); month 13 moves one year on with m0 = 0. Windowing comes first,
  // so (29, 13, 1) is January 2030.
  y += m0 >= 0 ? m0 / 12 : -((11 - m0) / 12);
  m0 = ((m0 % 12) + 12) % 12;
  if (y < 100 || y > 9999) Raise(kErrInvalidCall);
  const QDate first(static_cast<int>(y), static_cast<int>(m0 + 1), 1);
  // The day is an offset from the 1st, so day 0 is the last day of the month before. The serial
  // range check catches results that the day pushes past the limits.
  const QDate date = first.addDays(static_cast<qint64>(day) - 1);
  const DateSerial s = ToSerial(date);
  if (s.value < kMinSerial || s.value > kMaxSerial) Raise(kErrInvalidCall);
  return s;
}

DateSerial MakeTime(int32_t hour, int32_t minute, int32_t second) {
  const double secs = static_cast<double>(hour) * 3600.0 + minute * 60.0 + second;
  const double days = secs / 86400.0;
  // A negative time counts back from midnight: the serial's whole part is the
  // day, its fraction the time.
  if (days >= 0) return DateSerial{days};
  // Hour -1 gives days = -0.041667, whole = -1 and frac = 0.958333, so the serial is -1.958333:
  // 23:00 on the day before the epoch.
  const double whole = std::floor(days);
  const double frac = days - whole;
  return DateSerial{whole - frac};
}

int32_t Year(const Variant& v) { return DateOfSerial(v.toDate()).year(); }
int32_t Month(const Variant& v) { return DateOfSerial(v.toDate()).month(); }
int32_t Day(const Variant& v) { return DateOfSerial(v.toDate()).day(); }
int32_t Hour(const Variant& v) { return TimeOfSerial(v.toDate()).hour(); }
int32_t Minute(const Variant& v) { return TimeOfSerial(v.toDate()).minute(); }
int32_t Second(const Variant& v) { return TimeOfSerial(v.toDate()).second(); }

int32_t Weekday(const Variant& v) {
  // QDate counts Monday 1 to Sunday 7. Taking % 7 makes Sunday 0, and adding 1 gives Sunday 1,
  // Monday 2.
  return DateOfSerial(v.toDate()).dayOfWeek() % 7 + 1;
}

QString DateText(DateSerial s) {
  const QDate d = DateOfSerial(s);
  const QTime t = TimeOfSerial(s);
  const QString timeText = QStringLiteral("%1:%2:%3")
                               .arg(t.hour())
                               .arg(t.minute(), 2, 10, QLatin1Char('0'))
                               .arg(t.second(), 2, 10, QLatin1Char('0'));
  const QString dateText = QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
  // A serial whose whole part is 0 prints as a time only, so 0 gives 0:00:00 and -0.5 gives
  // 12:00:00. A midnight time prints as the date only.
  if (std::trunc(s.value) == 0.0) return timeText;
  if (t == QTime(0, 0)) return dateText;
  return dateText + u' ' + timeText;
}

int32_t DateDiffDays(DateSerial from, DateSerial to) {
  // Counts calendar days between the date parts and ignores the times, so 23:59 to 00:01 the next
  // day is 1.
  return static_cast<int32_t>(DateOfSerial(from).daysTo(DateOfSerial(to)));
}

bool SerialInRange(double v) { return v >= kMinSerial && v <= kMaxSerial; }

}  // namespace rt
