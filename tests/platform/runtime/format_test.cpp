#include "platform/runtime/datetime.h"
#include "platform/runtime/format.h"

#include <gtest/gtest.h>

using namespace rt;

// The ambiguous m means minutes after an hour or before seconds, and the month elsewhere; nn
// always gives minutes. The y, m and d letters work in either case, dddd gives the Chinese weekday
// name, w counts from Sunday and q gives the quarter. Quoted text is copied literally. Date text
// and a plain serial are formatted as dates.
TEST(Format, DatePatterns) {
  const Variant late(QDateTime(QDate(2026, 12, 13), QTime(23, 13, 35)));
  const Variant early(QDateTime(QDate(2003, 10, 1), QTime(8, 5, 9)));
  struct Case {
    Variant value;
    const char* pattern;
    const char* text;
  } cases[] = {
      {late, "yyyy年mm月dd日", "2026年12月13日"},
      {late, "hh:mm:ss", "23:13:35"},
      {late, "yyyy年mm月dd日 hh:mm:ss", "2026年12月13日 23:13:35"},
      {early, "yyyy年mm月dd日 hh:mm:ss", "2003年10月01日 08:05:09"},
      {early, "yyyy-mm-dd", "2003-10-01"},
      {early, "yyyy-mm-dd hh:mm:ss", "2003-10-01 08:05:09"},
      {early, "YYYY-MM-DD", "2003-10-01"},
      {early, "yyyy-m-d", "2003-10-1"},
      {early, "yy/m/d", "03/10/1"},
      {early, "h:m:s", "8:5:9"},
      {early, "hh:nn", "08:05"},
      {early, "hh:mm", "08:05"},       // after the hour: minutes
      {early, "mm:ss", "05:09"},       // before the seconds: minutes
      {early, "mm分ss秒", "05分09秒"},
      {early, "mm", "10"},             // alone: the month
      {early, "yyyy mm", "2003 10"},
      {early, "hh:mm AM/PM", "08:05 AM"},
      {late, "h:mm am/pm", "11:13 pm"},
      {late, "w", "1"},
      {early, "q", "4"},
      {early, "dddd", "星期三"},
      {early, "\"日期\"yyyy", "日期2003"},
      {Variant("2003-10-1"), "yyyy年mm月dd日", "2003年10月01日"},
      {Variant("2003-10-01 12:30:00"), "hh:mm:ss", "12:30:00"},
      {Variant("no date"), "yyyy-mm-dd", "no date"},
      {Variant(36526.5), "yyyy-mm-dd hh:mm", "2000-01-01 12:00"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Format(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.text)) << c.pattern;
}

// Numbers round half away from zero at the pattern's decimals: 2.5 and -2.5 give 3 and -3. Even
// 1.005, stored in binary just below 1.005, gives 1.01. A 0 pads, # drops zeros, a comma turns on
// grouping, % multiplies by 100, and ";" separates the positive, negative and zero sections. An
// empty pattern gives the value's plain text, and Null gives empty text.
TEST(Format, NumberPatterns) {
  struct Case {
    Variant value;
    const char* pattern;
    const char* text;
  } cases[] = {
      {Variant(1234.5678), "#,##0.000", "1,234.568"},
      {Variant(0.1234), "#,##0.000", "0.123"},
      {Variant(0), "#,##0.000", "0.000"},
      {Variant(12345 / 1000.0), "#,##0.000", "12.345"},
      {Variant(1234567 / 1000.0), "#,##0.000", "1,234.567"},
      {Variant(999.9995), "#,##0.000", "1,000.000"},
      {Variant(1234567.891), "#,###,##0.000", "1,234,567.891"},
      {Variant(1234567.891), "#,##0", "1,234,568"},
      {Variant(-1234.5), "#,##0", "-1,235"},
      {Variant(12.3), "#,##0", "12"},
      {Variant(4 / 3.0), "0.000", "1.333"},
      {Variant(1.5), "0.000", "1.500"},
      {Variant(12.345f), "0.000", "12.345"},
      {Variant(0.125), "0.00", "0.13"},
      {Variant(1.005), "0.00", "1.01"},
      {Variant(2.5), "0", "3"},
      {Variant(-2.5), "0", "-3"},
      {Variant(0.4), "0", "0"},
      {Variant(5), "00", "05"},
      {Variant(int16_t(12)), "00", "12"},
      {Variant(123), "00", "123"},
      {Variant(0.5), "#.##", ".5"},
      {Variant(0.25), "0%", "25%"},
      {Variant(-5), "0;(0)", "(5)"},
      {Variant(0), "0;(0);\"零\"", "零"},
      {Variant("12.5"), "0.000", "12.500"},
      {Variant("1,205.632"), "#,##0.000", "1,205.632"},
      {Variant("abc"), "0.000", "abc"},
      {Variant(5), "0 KB", "5 KB"},
      {Variant(2.25), "0.0 MB", "2.3 MB"},
      {Variant(QDateTime(QDate(2000, 1, 1), QTime(12, 0))), "0.00", "36526.50"},
      {Variant(12.345f), "", "12.345"},
      {Variant(1.0 / 3.0), "", "0.333333333333333"},
      {Variant(true), "", "True"},
      {Variant::Null(), "#,##0.000", ""},
      {Variant::Null(), "", ""},
      {Variant(1234.5), "Standard", "1,234.50"},
      {Variant(0.5), "Percent", "50.00%"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(Format(c.value, QString::fromUtf8(c.pattern)), QString::fromUtf8(c.text))
        << c.value.toString().toStdString() << " / " << c.pattern;
}

// Each text keeps all three decimals, and the reader accepts the grouping comma. So 54321987 bytes
// becomes "54,321.987" and reads back as the same double.
TEST(Format, KilobytesWithThreeDecimalsReadBackAsTheSameNumber) {
  // The album stores Format(bytes / 1000, "#,##0.000") as a number.
  for (int bytes : {0, 1, 999, 1000, 12345, 999999, 1234567, 54321987}) {
    const QString text = Format(Variant(bytes / 1000.0), "#,##0.000");
    EXPECT_DOUBLE_EQ(Variant(text).toDouble(), bytes / 1000.0) << text.toStdString();
  }
}
