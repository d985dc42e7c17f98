/*
 * Tests date serials, date text parsing, the date-part functions, and the test clock and random
 * source. A DateSerial is a double counting days from 1899-12-30, with the time of day as the
 * fraction. ToSerial and FromSerial convert it to and from QDate and QDateTime, and the other
 * helpers build on those serials.
 */
#include "platform/runtime/clock.h"
#include "platform/runtime/datetime.h"
#include "platform/runtime/format.h"

#include "support/error_of.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace rt;

namespace {

using qvtest::errorOf;

// Builds a local QDateTime whose time parts default to midnight, which keeps the tables short.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0, int s = 0) {
  return QDateTime(QDate(y, mo, d), QTime(h, mi, s));
}

}  // namespace

// With 1899-12-30 as serial 0, 1900-01-01 is 2, and 18:00 adds 0.75 of a day.
TEST(DateSerial, AnchorsOfTheSerial) {
  EXPECT_EQ(ToSerial(QDate(1899, 12, 30)).value, 0.0);
  EXPECT_EQ(ToSerial(QDate(1900, 1, 1)).value, 2.0);
  EXPECT_EQ(ToSerial(QDate(2000, 1, 1)).value, 36526.0);
  EXPECT_DOUBLE_EQ(ToSerial(at(2000, 1, 1, 18)).value, 36526.75);
  EXPECT_EQ(FromSerial(DateSerial{36526.5}), at(2000, 1, 1, 12));
  // Before the epoch the whole part is the day and the fraction the time.
  EXPECT_EQ(FromSerial(DateSerial{-1.25}), at(1899, 12, 29, 6));
  EXPECT_DOUBLE_EQ(ToSerial(at(1899, 12, 29, 6)).value, -1.25);
  // Times are kept to the second; a fraction just short of midnight rounds on.
  EXPECT_EQ(FromSerial(DateSerial{36526.9999999}), at(2000, 1, 2));
  for (const QDateTime& dt : {at(2003, 10, 1, 12, 30, 45), at(1950, 2, 28, 23, 59, 59), at(9999, 12, 31)})
    EXPECT_EQ(FromSerial(ToSerial(dt)), dt) << dt.toString().toStdString();
}

// Accepted forms are year, month and day with "-", "/" or "." separators, or the 年月日 form. An
// optional hours:minutes[:seconds] may follow after a space, or directly after 日. Two-digit years
// map 03 and 15 into the 2000s and 98 into the 1900s.
TEST(DateText, TheDatesUsersType) {
  struct Case {
    const char* text;
    QDateTime value;
  } accepted[] = {
      {"2003-10-1", at(2003, 10, 1)},
      {"2003/10/1", at(2003, 10, 1)},
      {"2003.10.1", at(2003, 10, 1)},
      {"2003年10月1日", at(2003, 10, 1)},
      {"2003年10月01日", at(2003, 10, 1)},
      {" 2003-10-01 ", at(2003, 10, 1)},
      {"2003-10-1 12:30", at(2003, 10, 1, 12, 30)},
      {"2003-10-01 12:30:45", at(2003, 10, 1, 12, 30, 45)},
      {"2003/10/1 8:05:09", at(2003, 10, 1, 8, 5, 9)},
      {"2003年10月1日 12:30", at(2003, 10, 1, 12, 30)},
      {"2003年10月1日12:30:15", at(2003, 10, 1, 12, 30, 15)},
      {"03-10-1", at(2003, 10, 1)},
      {"15-1-2", at(2015, 1, 2)},
      {"98-1-2", at(1998, 1, 2)},
      {"2004-2-29", at(2004, 2, 29)},
  };
  for (const Case& c : accepted) {
    auto d = ParseDateText(QString::fromUtf8(c.text));
    ASSERT_TRUE(d.has_value()) << c.text;
    EXPECT_EQ(FromSerial(*d), c.value) << c.text;
  }
  // A time without a date parses to a serial whose whole part is 0, leaving only the day fraction.
  auto t = ParseDateText("12:30:45");
  ASSERT_TRUE(t.has_value());
  EXPECT_DOUBLE_EQ(t->value, (12 * 3600 + 30 * 60 + 45) / 86400.0);

  // Rejected are impossible dates such as February 29 in a non-leap year, out-of-range hours or
  // minutes, digits without separators, a missing day, trailing junk, a time glued to the day and
  // a fourth time field.
  for (const char* bad : {"", "  ", "abc", "2003-13-1", "2003-2-30", "2003-2-29", "2003-10-1 25:00",
                          "2003-10-1 12:60", "20031001", "2003-10", "12345", "2003-10-1x", "2003-10-112:30", "2003-10-1 12:30:45:1"})
    EXPECT_FALSE(ParseDateText(QString::fromUtf8(bad)).has_value()) << bad;
}

// DateValue drops the time from both text and Date input, so 23:59:59 still gives the same day.
// TimeValue keeps only the fraction, so 12:00 is 0.5. Unparsable text is a type mismatch, and Null
// raises its own error.
TEST(DateText, DateValueIsDateAndTheParts) {
  const DateSerial d = ToSerial(QDate(2003, 10, 1));
  EXPECT_EQ(DateValue(Variant("2003-10-1 12:30:45")), d);
  EXPECT_EQ(DateValue(Variant(QDateTime(QDate(2003, 10, 1), QTime(23, 59, 59)))), d);
  EXPECT_EQ(DateValue(Variant("2003年10月1日")), d);
  EXPECT_DOUBLE_EQ(TimeValue(Variant("2003-10-1 12:00")).value, 0.5);
  EXPECT_EQ(errorOf([] { DateValue(Variant("abc")); }), kErrTypeMismatch);
  EXPECT_EQ(errorOf([] { DateValue(Variant("2003-2-30")); }), kErrTypeMismatch);
  EXPECT_EQ(errorOf([] { DateValue(Variant::Null()); }), kErrInvalidUseOfNull);

  // A plain number such as 37895 is not a date for IsDate, even though toDate would accept it as a
  // serial. Null is not a date either.
  EXPECT_TRUE(IsDate(Variant("2003-10-1")));
  EXPECT_TRUE(IsDate(Variant("2003/10/1 12:30")));
  EXPECT_TRUE(IsDate(Variant(d)));
  EXPECT_FALSE(IsDate(Variant("2003-13-1")));
  EXPECT_FALSE(IsDate(Variant("")));
  EXPECT_FALSE(IsDate(Variant(37895)));
  EXPECT_FALSE(IsDate(Variant::Null()));

  const Variant v(QDateTime(QDate(2026, 12, 13), QTime(23, 13, 35)));
  EXPECT_EQ(Year(v), 2026);
  EXPECT_EQ(Month(v), 12);
  EXPECT_EQ(Day(v), 13);
  EXPECT_EQ(Hour(v), 23);
  EXPECT_EQ(Minute(v), 13);
  EXPECT_EQ(Second(v), 35);
  EXPECT_EQ(Year(Variant("2003-10-1")), 2003);
}

// Weekday numbers run from 1 for Sunday to 7 for Saturday.
TEST(DateText, WeekdayCountsFromSunday) {
  for (int i = 0; i < 7; ++i)  // 2026-12-13 is a Sunday
    EXPECT_EQ(Weekday(Variant(ToSerial(QDate(2026, 12, 13 + i)))), i + 1);
  EXPECT_EQ(Weekday(Variant("2003-10-1")), 4);  // a Wednesday
}

// Out-of-range parts carry over. Month 13 moves into the next year, day 0 is the last day of the
// month before, and months 0 and -1 step back into the previous year. Year 3 becomes 2003.
// MakeTime carries the same way, and 25 hours give more than one day.
TEST(DateText, DateSerialAndTimeSerialCarryOver) {
  EXPECT_EQ(MakeDate(2003, 10, 1), ToSerial(QDate(2003, 10, 1)));
  EXPECT_EQ(MakeDate(2003, 13, 1), ToSerial(QDate(2004, 1, 1)));
  EXPECT_EQ(MakeDate(2003, 3, 0), ToSerial(QDate(2003, 2, 28)));
  EXPECT_EQ(MakeDate(2003, 0, 1), ToSerial(QDate(2002, 12, 1)));
  EXPECT_EQ(MakeDate(2003, -1, 1), ToSerial(QDate(2002, 11, 1)));
  EXPECT_EQ(MakeDate(3, 1, 1), ToSerial(QDate(2003, 1, 1)));
  EXPECT_DOUBLE_EQ(MakeTime(12, 0, 0).value, 0.5);
  EXPECT_DOUBLE_EQ(MakeTime(0, 90, 0).value, 1.5 / 24);
  EXPECT_DOUBLE_EQ(MakeTime(25, 0, 0).value, 25.0 / 24);
  EXPECT_EQ(DateDiffDays(MakeDate(2003, 10, 1), MakeDate(2003, 10, 31)), 30);
}

// TearDown clears both the test time and the scripted random numbers. Even a test that stops at a
// failed assertion then leaves the real clock and generator for the next test.
class ClockTest : public ::testing::Test {
 protected:
  void TearDown() override {
    clearTestNow();
    clearTestRandom();
  }
};

// While the test time is frozen, Now, Date, Time and Timer all read it. Timer counts seconds since
// midnight: 23 × 3600 + 13 × 60 + 35 = 83615. Clock::advance moves the frozen time by
// milliseconds, so 1500 gives 83616.5, and 47 more minutes cross into Monday.
TEST_F(ClockTest, NowDateTimeTimerAndWeekdayReadTheTestTime) {
  setTestNow(at(2026, 12, 13, 23, 13, 35));
  EXPECT_TRUE(Clock::isTestTime());
  EXPECT_EQ(Now().toDateTime(), at(2026, 12, 13, 23, 13, 35));
  EXPECT_EQ(Date().toDate(), ToSerial(QDate(2026, 12, 13)));
  EXPECT_EQ(Time().toString(), "23:13:35");
  EXPECT_DOUBLE_EQ(Timer(), 83615.0);
  EXPECT_EQ(Weekday(Now()), 1);
  EXPECT_EQ(WeekdayToday(), 1);
  // The status bar clock's text.
  const QString week = QStringLiteral("日一二三四五六");
  // Weekday - 1 indexes the seven-character string, so Sunday picks 日.
  EXPECT_EQ(Format(Date(), "yyyy年mm月dd日") + " " + Format(Time(), "hh:mm:ss") + " 周" + week[Weekday(Now()) - 1],
            QStringLiteral("2026年12月13日 23:13:35 周日"));

  Clock::advance(1500);
  EXPECT_DOUBLE_EQ(Timer(), 83616.5);
  EXPECT_EQ(Now().toString(), "2026-12-13 23:13:36");
  Clock::advance(47 * 60 * 1000);  // past midnight
  EXPECT_EQ(Weekday(Now()), 2);

  // Passing true makes the test time run from the given moment. Timer is therefore just past
  // 08:00, but by less than a minute.
  setTestNow(at(2026, 12, 13, 8, 0), true);  // a running clock
  const double t0 = Timer();
  EXPECT_GE(t0, 8 * 3600.0);
  EXPECT_LT(t0, 8 * 3600.0 + 60);

  // Once cleared, the real clock is back; two seconds of tolerance cover the gap between the two
  // reads.
  clearTestNow();
  EXPECT_FALSE(Clock::isTestTime());
  EXPECT_LE(std::abs(Clock::now().secsTo(QDateTime::currentDateTime())), 2);
}

// Scripted values come back from Rnd in order, and Randomize does not disturb them. After the
// three values, the fourth call yields 7 like the first.
TEST_F(ClockTest, RandomNumbersCanBeScriptedOrRepeated) {
  // The main window's pick of a page picture: Int(6 * Rnd + 1) + 6.
  setTestRandom({0.0, 0.5, 0.999});
  Randomize();
  std::vector<int> picks;
  for (int i = 0; i < 4; ++i) picks.push_back(static_cast<int>(std::floor(6 * Rnd() + 1)) + 6);
  EXPECT_EQ(picks, (std::vector<int>{7, 10, 12, 7}));
  clearTestRandom();

  // A negative argument restarts the sequence at the same point.
  Rnd(-3);
  std::vector<float> first;
  for (int i = 0; i < 5; ++i) first.push_back(Rnd());
  Rnd(-3);
  std::vector<float> second;
  for (int i = 0; i < 5; ++i) second.push_back(Rnd());
  EXPECT_EQ(first, second);
  // Rnd(0) repeats the last number returned instead of advancing the sequence.
  EXPECT_EQ(Rnd(0), second.back());

  // Randomize with the same seed repeats; the numbers stay in [0, 1) and
  // cover the six pictures.
  setRandomState(0x50000);
  Randomize(1234.5);
  const float a = Rnd();
  setRandomState(0x50000);
  Randomize(1234.5);
  EXPECT_EQ(Rnd(), a);
  std::set<int> seen;
  for (int i = 0; i < 1000; ++i) {
    const float r = Rnd();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    seen.insert(static_cast<int>(std::floor(6 * r + 1)) + 6);
  }
  EXPECT_EQ(seen, (std::set<int>{7, 8, 9, 10, 11, 12}));
}
