/*
 * Tests Variant: the Kind each constructor picks, the & concatenation and its Null rules,
 * conversions to text, numbers, dates and bytes with their errors, equality, IsNumeric and
 * CompareValues. Conversions that cannot apply raise runtime errors, which are checked through
 * errorOf.
 */
#include "platform/runtime/datetime.h"
#include "platform/runtime/variant.h"

#include "support/error_of.h"

#include <gtest/gtest.h>

using namespace rt;

using qvtest::errorOf;

// Integer constructors pick the narrowest kind. int16_t becomes Integer, and int or a 64-bit value
// within 32 bits becomes Long. A 64-bit value beyond that becomes a Double holding the exact
// number, such as 2^40. An invalid QDateTime becomes Null.
TEST(Variant, KindsOfTheConstructors) {
  EXPECT_EQ(Variant().kind(), Variant::Kind::Empty);
  EXPECT_EQ(Variant::Null().kind(), Variant::Kind::Null);
  EXPECT_EQ(Variant(true).kind(), Variant::Kind::Boolean);
  EXPECT_EQ(Variant(int16_t(3)).kind(), Variant::Kind::Integer);
  EXPECT_EQ(Variant(3).kind(), Variant::Kind::Long);
  EXPECT_EQ(Variant(int64_t(3)).kind(), Variant::Kind::Long);
  EXPECT_EQ(Variant(int64_t(1) << 40).kind(), Variant::Kind::Double);
  EXPECT_EQ(Variant(qint64(7)).kind(), Variant::Kind::Long);
  EXPECT_EQ(Variant(1.5f).kind(), Variant::Kind::Single);
  EXPECT_EQ(Variant(1.5).kind(), Variant::Kind::Double);
  EXPECT_EQ(Variant(DateSerial{1}).kind(), Variant::Kind::Date);
  EXPECT_EQ(Variant(QDateTime(QDate(2003, 10, 1), QTime(0, 0))).kind(), Variant::Kind::Date);
  EXPECT_EQ(Variant(QDateTime()).kind(), Variant::Kind::Null);
  EXPECT_EQ(Variant("x").kind(), Variant::Kind::String);
  EXPECT_EQ(Variant(QByteArray("x")).kind(), Variant::Kind::Bytes);
  EXPECT_EQ(Variant(int64_t(1) << 40).toDouble(), 1099511627776.0);
}

// Null and Empty act as empty text on either side, and the result is Null only when both sides are
// Null; Null joined with Empty gives a String. Numbers and booleans join through their display
// text, so a Single contributes "12.345".
TEST(Variant, ConcatenationWithNullAddsNothing) {
  EXPECT_EQ((Variant::Null() & Variant("abc")).toString(), "abc");
  EXPECT_EQ((Variant("abc") & Variant::Null()).toString(), "abc");
  EXPECT_EQ((Variant() & Variant("x")).toString(), "x");
  EXPECT_TRUE((Variant::Null() & Variant::Null()).isNull());
  EXPECT_EQ((Variant::Null() & Variant()).kind(), Variant::Kind::String);
  EXPECT_EQ((Variant(12) & Variant("KB")).toString(), "12KB");
  EXPECT_EQ((Variant(true) & Variant("")).toString(), "True");
  EXPECT_EQ((Variant(12.345f) & Variant(" ")).toString(), "12.345 ");
  EXPECT_EQ((Variant("序号：") & Variant(int16_t(3)) & Variant(" ") & Variant::Null() & Variant("备注")).toString(),
            "序号：3 备注");
}

// Empty and Null both show as empty text, and booleans as False or True. Singles keep up to 7
// significant digits and Doubles up to 15. A date at midnight shows only the date, with the day
// unpadded. A serial with no whole part shows only the time.
TEST(Variant, ClassicTexts) {
  EXPECT_EQ(Variant().toString(), "");
  EXPECT_EQ(Variant::Null().toString(), "");
  EXPECT_EQ(Variant(false).toString(), "False");
  EXPECT_EQ(Variant(12.345f).toString(), "12.345");
  EXPECT_EQ(Variant(0.1f).toString(), "0.1");
  EXPECT_EQ(Variant(1.0f / 3.0f).toString(), "0.3333333");
  EXPECT_EQ(Variant(1.0 / 3.0).toString(), "0.333333333333333");
  EXPECT_EQ(Variant(35.25).toString(), "35.25");
  EXPECT_EQ(Variant(-7).toString(), "-7");
  EXPECT_EQ(Variant(QDateTime(QDate(2003, 10, 1), QTime(0, 0))).toString(), "2003-10-1");
  EXPECT_EQ(Variant(QDateTime(QDate(2003, 10, 1), QTime(12, 30, 5))).toString(), "2003-10-1 12:30:05");
  EXPECT_EQ(Variant(DateSerial{0.5}).toString(), "12:00:00");
  EXPECT_EQ(Variant(QByteArray("ab")).toString(), "ab");
}

// True converts to -1, and any non-zero number counts as true. Text may carry padding, commas, hex
// or "True". toInteger rounds 2.5 half to even, giving 2, and toLong rounds the serial 36526.75 to
// 36527. Non-numeric text, Bytes and Null raise errors, and values beyond the Single or Integer
// range overflow.
TEST(Variant, NumberConversions) {
  EXPECT_DOUBLE_EQ(Variant(true).toDouble(), -1.0);
  EXPECT_DOUBLE_EQ(Variant().toDouble(), 0.0);
  EXPECT_DOUBLE_EQ(Variant(" 1,205.632 ").toDouble(), 1205.632);
  EXPECT_DOUBLE_EQ(Variant("&H00C0C0C0&").toDouble(), 12632256.0);
  EXPECT_DOUBLE_EQ(Variant("True").toDouble(), -1.0);
  EXPECT_FLOAT_EQ(Variant("12.345").toSingle(), 12.345f);
  EXPECT_EQ(Variant(2.5).toInteger(), 2);
  EXPECT_EQ(Variant(DateSerial{36526.75}).toLong(), 36527);
  EXPECT_TRUE(Variant("-1").toBool());
  EXPECT_TRUE(Variant("true").toBool());
  EXPECT_FALSE(Variant("0").toBool());
  EXPECT_FALSE(Variant().toBool());
  EXPECT_TRUE(Variant(0.5).toBool());
  EXPECT_EQ(errorOf([] { Variant("abc").toDouble(); }), kErrTypeMismatch);
  EXPECT_EQ(errorOf([] { Variant("abc").toBool(); }), kErrTypeMismatch);
  EXPECT_EQ(errorOf([] { Variant::Null().toDouble(); }), kErrInvalidUseOfNull);
  EXPECT_EQ(errorOf([] { Variant::Null().toBool(); }), kErrInvalidUseOfNull);
  EXPECT_EQ(errorOf([] { Variant(QByteArray("1")).toLong(); }), kErrTypeMismatch);
  EXPECT_EQ(errorOf([] { Variant(1e40).toSingle(); }), kErrOverflow);
  EXPECT_EQ(errorOf([] { Variant(40000).toInteger(); }), kErrOverflow);
}

// toDate parses both date text forms and takes a plain number as a serial. Empty gives serial 0,
// and 1e10 days is out of range.
TEST(Variant, DateConversions) {
  const DateSerial d2003 = ToSerial(QDate(2003, 10, 1));
  EXPECT_EQ(Variant("2003-10-1").toDate(), d2003);
  EXPECT_EQ(Variant("2003年10月1日").toDate(), d2003);
  EXPECT_EQ(Variant(d2003.value).toDate(), d2003);
  EXPECT_EQ(Variant("2003-10-01 12:30:00").toDateTime(), QDateTime(QDate(2003, 10, 1), QTime(12, 30)));
  EXPECT_EQ(Variant().toDate().value, 0.0);
  EXPECT_EQ(errorOf([] { Variant("someday").toDate(); }), kErrTypeMismatch);
  EXPECT_EQ(errorOf([] { Variant::Null().toDate(); }), kErrInvalidUseOfNull);
  EXPECT_EQ(errorOf([] { Variant(1e10).toDate(); }), kErrOverflow);
}

// toBytes encodes text as UTF-8, keeps Bytes intact including NUL, and gives empty bytes for Null.
// Equality compares the kind as well as the value, so Long 3 differs from Integer 3 and from the
// text "3".
TEST(Variant, BytesAndEquality) {
  EXPECT_EQ(Variant("电").toBytes(), QByteArray("\xe7\x94\xb5"));
  EXPECT_TRUE(Variant::Null().toBytes().isEmpty());
  EXPECT_EQ(Variant(QByteArray("\0\1", 2)).toBytes().size(), 2);
  EXPECT_EQ(Variant(3), Variant(3));
  EXPECT_FALSE(Variant(3) == Variant(int16_t(3)));
  EXPECT_FALSE(Variant("3") == Variant(3));
}

// The free IsNumeric counts Empty, booleans and numeric text with padding, commas, hex or an
// exponent. It does not count Null, Dates or Bytes. The member isNumeric goes by kind alone, so a
// Date is numeric and the text "1" is not.
TEST(Variant, IsNumericAndIsNull) {
  EXPECT_TRUE(IsNull(Variant::Null()));
  EXPECT_FALSE(IsNull(Variant()));
  EXPECT_FALSE(IsNull(Variant("")));
  struct Case {
    Variant v;
    bool numeric;
  } cases[] = {
      {Variant(), true},          {Variant::Null(), false},   {Variant(true), true},
      {Variant(1.5f), true},      {Variant("12"), true},      {Variant(" -1.5 "), true},
      {Variant("1,000"), true},   {Variant("&HFF"), true},    {Variant("1e3"), true},
      {Variant(""), false},       {Variant("abc"), false},    {Variant("12abc"), false},
      {Variant(DateSerial{1}), false}, {Variant(QByteArray("1")), false},
  };
  for (const Case& c : cases) EXPECT_EQ(IsNumeric(c.v), c.numeric) << c.v.toString().toStdString();
  EXPECT_TRUE(Variant(DateSerial{1}).isNumeric());
  EXPECT_FALSE(Variant("1").isNumeric());
}

// A number compared with numeric text compares as numbers, but two texts compare as text, so "10"
// sorts below "9". Non-numeric text sorts above a number. Binary order puts "ABC" below "abc"
// unless the third argument asks to ignore case. Empty equals both "" and 0, True equals -1, and a
// Null operand gives no result.
TEST(Variant, ClassicComparison) {
  EXPECT_EQ(CompareValues(Variant(2), Variant(10.5)), -1);
  EXPECT_EQ(CompareValues(Variant("10"), Variant(9)), 1);   // numeric text against a number
  EXPECT_EQ(CompareValues(Variant("10"), Variant("9")), -1);  // two texts
  EXPECT_EQ(CompareValues(Variant("abc"), Variant(9)), 1);   // a number is below a text
  EXPECT_EQ(CompareValues(Variant("ABC"), Variant("abc")), -1);
  EXPECT_EQ(CompareValues(Variant("ABC"), Variant("abc"), true), 0);
  EXPECT_EQ(CompareValues(Variant(), Variant("")), 0);
  EXPECT_EQ(CompareValues(Variant(), Variant(0)), 0);
  EXPECT_EQ(CompareValues(Variant(true), Variant(-1)), 0);
  EXPECT_FALSE(CompareValues(Variant::Null(), Variant(1)).has_value());
}
