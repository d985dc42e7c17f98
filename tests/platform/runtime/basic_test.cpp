/*
 * Checks the runtime's number and text helpers against fixed tables. It covers Val's lenient
 * reading of a leading number, the strict ParseNumber and ParseWholeNumber, the rounding
 * conversions CInt and CLng, the arithmetic helpers, number-to-text output, the one-based string
 * functions and Cp936Width. Failures are observed through errorOf, which runs a lambda and yields
 * the runtime error number it raised, compared with constants such as kErrOverflow. Each table
 * loop streams the input, so a failing row names itself.
 */
#include "platform/runtime/basic.h"
#include "platform/runtime/variant.h"

#include "support/error_of.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace rt;

using qvtest::errorOf;

// Val skips whitespace anywhere inside the number, so " 1 2 3" gives 123. It stops at the first
// character that cannot continue the number: a letter, a second dot or a comma, so "1,000" gives
// 1. A D or E exponent is accepted, and a dangling "e" or "e+" is simply dropped, leaving 1.
TEST(Val, ReadsTheLeadingNumberLikeTheClassicFunction) {
  struct Case {
    const char* text;
    double value;
  } cases[] = {
      {"", 0},
      {"abc", 0},
      {"  12", 12},
      {" 1 2 3", 123},
      {"\t7\n", 7},
      {"12abc", 12},
      {"3.14.15", 3.14},
      {"1,000", 1},
      {".5", 0.5},
      {"-.5", -0.5},
      {"+4", 4},
      {"- 5", -5},
      {"-3.5e2", -350},
      {"1.5D1", 15},
      {"2E-2", 0.02},
      {"1e", 1},
      {"1e+", 1},
      {"12 34 kb", 1234},
      {"640 * 480", 640},
      {"&H10", 16},
      {"&h1f", 31},
      {"&HFFFF", -1},
      {"&H8000", -32768},
      {"&HFFFF&", 65535},
      {"&H8000&", 32768},
      {"&H10000", 65536},
      {"&H00C0C0C0&", 12632256},
      {"&HC0C0C0&", 12632256},
      {"&HFFFFFFFF&", -1},
      {"&H", 0},
      {"&O17", 15},
      {"&17", 15},
      {"&Hxyz", 0},
  };
  // In the hex rows, up to four digits without a trailing & are read as a 16-bit signed value, so
  // &HFFFF is -1 and &H8000 is -32768. The trailing & keeps them as 32-bit values, giving 65535
  // and 32768, and &H10000 already needs more than 16 bits. "&17" reads like &O17 as octal 15, and
  // an empty or bad hex body gives 0.
  for (const Case& c : cases) EXPECT_DOUBLE_EQ(Val(QString::fromUtf8(c.text)), c.value) << c.text;
}

// Nine hex digits exceed 32 bits and raise kErrOverflow, as does a decimal exponent beyond the
// double range, while a too-small exponent quietly becomes 0.
TEST(Val, HexBeyond32BitsOverflows) {
  EXPECT_EQ(errorOf([] { Val("&H123456789"); }), kErrOverflow);
  EXPECT_EQ(errorOf([] { Val("1e999"); }), kErrOverflow);
  EXPECT_DOUBLE_EQ(Val("1e-999"), 0.0);
}

// ParseNumber needs the whole trimmed text to be one number, otherwise it returns std::nullopt.
// Unlike Val it accepts grouping commas between digits, but it rejects a leading comma, inner
// spaces, a lone sign or dot, a dangling exponent and an empty hex prefix.
TEST(ParseNumber, AcceptsOnlyAWholeNumberText) {
  EXPECT_EQ(ParseNumber(" -1.5 "), -1.5);
  EXPECT_EQ(ParseNumber("1,205.632"), 1205.632);
  EXPECT_EQ(ParseNumber("&HFF"), 255.0);
  EXPECT_EQ(ParseNumber("1e3"), 1000.0);
  for (const char* bad : {"", " ", "abc", "12abc", "1.2.3", "1e", "-", ".", "1 2", "&H", ",5"})
    EXPECT_FALSE(ParseNumber(bad).has_value()) << bad;
}

// Only an optional sign and decimal digits, trimmed of spaces, are accepted, and the value must
// fit int32. 2147483648 is one past the top and fails, while -2147483648 passes. Fractions,
// exponents, commas and hex all yield nullopt.
TEST(ParseWholeNumber, OnlyDecimalDigitsWithinThirtyTwoBits) {
  EXPECT_EQ(ParseWholeNumber(" 7 "), 7);
  EXPECT_EQ(ParseWholeNumber("-12"), -12);
  EXPECT_EQ(ParseWholeNumber("+3"), 3);
  EXPECT_EQ(ParseWholeNumber("2147483647"), 2147483647);
  // Writing -2147483647 - 1 gives INT32_MIN without negating the literal 2147483648, which does
  // not fit an int.
  EXPECT_EQ(ParseWholeNumber("-2147483648"), -2147483647 - 1);
  for (const char* bad : {"", "-", "1.0", "1e3", "1,000", "&H10", "12a", "2147483648", "1 2", "99999999999999"})
    EXPECT_FALSE(ParseWholeNumber(bad).has_value()) << bad;
}

TEST(CIntCLng, RoundHalvesToEvenAndOverflowAtTheLimits) {
  struct Case {
    double in;
    int out;
  } ints[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {-3.5, -4}, {0.5, 0}, {1.5, 2}, {2.4999, 2},
              {2.5001, 3}, {-0.4, 0}, {32767.4, 32767}, {-32768.5, -32768}};
  for (const Case& c : ints) EXPECT_EQ(CInt(c.in), c.out) << c.in;
  EXPECT_EQ(errorOf([] { CInt(32767.5); }), kErrOverflow);
  EXPECT_EQ(errorOf([] { CInt(-32768.6); }), kErrOverflow);
  EXPECT_EQ(errorOf([] { CInt(std::nan("")); }), kErrOverflow);

  // The same rule holds at the 32-bit limits: 2147483646.5 rounds to the even 2147483646, and
  // 2147483647.5 rounds up to 2147483648 and overflows.
  EXPECT_EQ(CLng(2147483646.5), 2147483646);
  EXPECT_EQ(CLng(-2147483648.5), -2147483647 - 1);
  EXPECT_EQ(CLng(100000.5), 100000);
  EXPECT_EQ(errorOf([] { CLng(2147483647.5); }), kErrOverflow);
  EXPECT_EQ(errorOf([] { CLng(-2147483649.0); }), kErrOverflow);
}

// Text in a Variant is read the strict way, trimmed and with commas or hex allowed, then rounded,
// so " 2.5 " gives 2. True converts to -1 and Empty to 0. Non-numeric or empty text is a type
// mismatch, Null raises its own error, and "40000" overflows the 16-bit range.
TEST(CIntCLng, FromVariantsParseTextAndRefuseNonNumbers) {
  EXPECT_EQ(CInt(Variant("12")), 12);
  EXPECT_EQ(CInt(Variant(" 2.5 ")), 2);
  EXPECT_EQ(CInt(Variant("&H10")), 16);
  EXPECT_EQ(CLng(Variant("1,000")), 1000);
  EXPECT_EQ(CInt(Variant(true)), -1);
  EXPECT_EQ(CInt(Variant()), 0);
  EXPECT_EQ(CLng(Variant(3.5f)), 4);
  EXPECT_EQ(errorOf([] { CInt(Variant("abc")); }), kErrTypeMismatch);
  EXPECT_EQ(errorOf([] { CInt(Variant("")); }), kErrTypeMismatch);
  EXPECT_EQ(errorOf([] { CLng(Variant::Null()); }), kErrInvalidUseOfNull);
  EXPECT_EQ(errorOf([] { CInt(Variant("40000")); }), kErrOverflow);
}

// Mod and IntDiv round each operand half to even before dividing and truncate the quotient toward
// zero, so the remainder keeps the dividend's sign: -7 Mod 3 is -1. A divisor of 0.4 rounds to 0,
// so it raises error 11 just like a literal 0.
TEST(Arithmetic, ModIntDivAndRoundRoundOperandsFirst) {
  EXPECT_EQ(Mod(7410, 1225), 60);
  EXPECT_EQ(Mod(-7, 3), -1);
  EXPECT_EQ(Mod(7.5, 3), 2);   // 7.5 rounds to 8
  EXPECT_EQ(Mod(6.5, 3), 0);   // 6.5 rounds to 6
  EXPECT_EQ(IntDiv(7, 2), 3);
  EXPECT_EQ(IntDiv(-7, 2), -3);
  EXPECT_EQ(errorOf([] { Mod(5, 0.4); }), 11);
  EXPECT_EQ(errorOf([] { IntDiv(5, 0); }), 11);
  // Round also rounds half to even at the given decimals: 1.25 gives 1.2 but 1.35 gives 1.4. Int
  // floors and Fix truncates, which differ only for negatives: -2.5 gives -3 and -2.
  EXPECT_DOUBLE_EQ(Round(2.5), 2.0);
  EXPECT_DOUBLE_EQ(Round(1.25, 1), 1.2);
  EXPECT_DOUBLE_EQ(Round(1.35, 1), 1.4);
  EXPECT_DOUBLE_EQ(Int(-2.5), -3.0);
  EXPECT_DOUBLE_EQ(Fix(-2.5), -2.0);
  EXPECT_EQ(Sgn(-0.1), -1);
  // CStr of a Single prints its short seven-digit text rather than the float's full binary
  // expansion, and CStr of Null raises kErrInvalidUseOfNull.
  EXPECT_EQ(CStr(Variant(12.345f)), "12.345");
  EXPECT_EQ(errorOf([] { CStr(Variant::Null()); }), kErrInvalidUseOfNull);
}

// A double keeps at most 15 significant digits, which hides binary noise: 0.1 + 0.2 prints 0.3. E
// notation with a signed two-digit exponent appears once 16 integer digits are needed (1E+15) or
// for small values such as 0.000015, while 0.0001 stays plain. Negative zero prints as 0.
// SingleText works the same way with 7 digits.
TEST(NumberText, DoubleUpTo15DigitsSingleUpTo7) {
  EXPECT_EQ(NumberText(12.5), "12.5");
  EXPECT_EQ(NumberText(100.0), "100");
  EXPECT_EQ(NumberText(-2.5), "-2.5");
  EXPECT_EQ(NumberText(1.0 / 3.0), "0.333333333333333");
  EXPECT_EQ(NumberText(0.1 + 0.2), "0.3");
  EXPECT_EQ(NumberText(123456789012345.0), "123456789012345");
  EXPECT_EQ(NumberText(1e15), "1E+15");
  EXPECT_EQ(NumberText(0.0001), "0.0001");
  EXPECT_EQ(NumberText(0.000015), "1.5E-05");
  EXPECT_EQ(NumberText(-0.0), "0");
  EXPECT_EQ(SingleText(12.345f), "12.345");
  EXPECT_EQ(SingleText(1.0f / 3.0f), "0.3333333");
  EXPECT_EQ(SingleText(1205.632f), "1205.632");
  EXPECT_EQ(SingleText(0.1f), "0.1");
  // Str leaves a space in place of the sign for zero and positive numbers, Variants included. Hex
  // prints a negative as its 32-bit two's complement, so -1 gives eight F digits.
  EXPECT_EQ(Str(5), " 5");
  EXPECT_EQ(Str(-5), "-5");
  EXPECT_EQ(Str(0), " 0");
  EXPECT_EQ(Str(Variant(2.5f)), " 2.5");
  EXPECT_EQ(Hex(255), "FF");
  EXPECT_EQ(Hex(-1), "FFFFFFFF");
  EXPECT_EQ(Oct(8), "10");
}

// InStr returns a one-based position, or 0 if there is no match. The optional start is also
// one-based: 0 or a negative start raises kErrInvalidCall, while a start past the end just finds
// nothing. An empty needle matches at the start position up to Len + 1. An empty haystack gives 0
// even for an empty needle.
TEST(InStr, OneBasedWithBinaryOrTextCompare) {
  EXPECT_EQ(InStr("abc", "b"), 2);
  EXPECT_EQ(InStr("abc", "d"), 0);
  EXPECT_EQ(InStr("abc", "abcd"), 0);
  EXPECT_EQ(InStr(2, "abcabc", "a"), 4);
  EXPECT_EQ(InStr(4, "abcabc", "a"), 4);
  EXPECT_EQ(InStr(5, "abcabc", "a"), 0);
  EXPECT_EQ(InStr(9, "abc", "a"), 0);
  EXPECT_EQ(InStr("abc", ""), 1);
  EXPECT_EQ(InStr(3, "abc", ""), 3);
  EXPECT_EQ(InStr(4, "abc", ""), 4);
  EXPECT_EQ(InStr(5, "abc", ""), 0);
  EXPECT_EQ(InStr("", ""), 0);
  EXPECT_EQ(InStr("", "a"), 0);
  // Binary compare is the default and is case-sensitive, while Compare::Text ignores case.
  // Positions count characters, so the match in the CJK text is at 3.
  EXPECT_EQ(InStr("ABC", "b"), 0);
  EXPECT_EQ(InStr("ABC", "b", Compare::Text), 2);
  EXPECT_EQ(InStr(1, "电子像册", "像册"), 3);
  EXPECT_EQ(InStr("12,3,45", "3"), 4);
  EXPECT_EQ(errorOf([] { InStr(0, "abc", "a"); }), kErrInvalidCall);
  EXPECT_EQ(errorOf([] { InStr(-1, "abc", "a"); }), kErrInvalidCall);
  // InStrRev's optional start limits where a match may begin. From 3 in "a.b.c", the dot at 4 is
  // out of reach and the one at 2 is found.
  EXPECT_EQ(InStrRev("a.b.c", "."), 4);
  EXPECT_EQ(InStrRev("a.b.c", ".", 3), 2);
  EXPECT_EQ(InStrRev("abc", "x"), 0);
}

// Mid returns empty for a start past the end or a zero length, clips a length that runs past the
// end, and raises kErrInvalidCall for start 0 or a negative length. Positions count characters, as
// the CJK case shows. Left and Right clip the same way and reject negative counts.
TEST(Mid, EdgesOfTheClassicFunction) {
  EXPECT_EQ(Mid("abcdef", 2, 3), "bcd");
  EXPECT_EQ(Mid("abcdef", 2), "bcdef");
  EXPECT_EQ(Mid("abc", 3), "c");
  EXPECT_EQ(Mid("abc", 4), "");
  EXPECT_EQ(Mid("abc", 9, 2), "");
  EXPECT_EQ(Mid("abc", 1, 10), "abc");
  EXPECT_EQ(Mid("abc", 2, 0), "");
  EXPECT_EQ(Mid("电子像册", 2, 2), "子像");
  EXPECT_EQ(errorOf([] { Mid("abc", 0); }), kErrInvalidCall);
  EXPECT_EQ(errorOf([] { Mid("abc", 1, -1); }), kErrInvalidCall);
  EXPECT_EQ(Left("abc", 2), "ab");
  EXPECT_EQ(Left("abc", 5), "abc");
  EXPECT_EQ(Right("abc", 2), "bc");
  EXPECT_EQ(Right("abc", 0), "");
  EXPECT_EQ(errorOf([] { Left("abc", -1); }), kErrInvalidCall);
  EXPECT_EQ(errorOf([] { Right("abc", -1); }), kErrInvalidCall);
}

// The trims remove ASCII spaces only, so a tab and the ideographic space U+3000 are kept. String
// repeats just the first character of a text argument and rejects an empty one, and Space rejects
// negative counts.
TEST(Strings, TrimSpaceStringChrAscReplaceSplit) {
  EXPECT_EQ(Trim("  a b  "), "a b");
  EXPECT_EQ(LTrim("  a "), "a ");
  EXPECT_EQ(RTrim(" a\t "), " a\t");  // only blanks go
  EXPECT_EQ(Trim(QStringLiteral("\u3000a")), QStringLiteral("\u3000a"));
  EXPECT_EQ(Space(3), "   ");
  EXPECT_EQ(String(3, QChar(u'－')), QStringLiteral("－－－"));
  EXPECT_EQ(String(2, QStringLiteral("xyz")), "xx");
  EXPECT_EQ(errorOf([] { Space(-1); }), kErrInvalidCall);
  EXPECT_EQ(errorOf([] { String(2, QString()); }), kErrInvalidCall);
  // Chr and Asc work on Unicode code points, so Chr of a value above 0xFFFF returns a surrogate
  // pair. Asc of empty text and a negative Chr code are invalid calls.
  EXPECT_EQ(Chr(65), "A");
  EXPECT_EQ(Chr(13), "\r");
  EXPECT_EQ(Chr(0x7535), QStringLiteral("电"));
  EXPECT_EQ(Chr(0x1F600), QStringLiteral("😀"));
  EXPECT_EQ(Asc("A"), 65);
  EXPECT_EQ(Asc(QStringLiteral("电")), 0x7535);
  EXPECT_EQ(errorOf([] { Asc(""); }), kErrInvalidCall);
  EXPECT_EQ(errorOf([] { Chr(-1); }), kErrInvalidCall);
  EXPECT_EQ(Len(QStringLiteral("电子像册")), 4);
  EXPECT_EQ(UCase("tc0a"), "TC0A");
  EXPECT_EQ(LCase("TC00"), "tc00");

  // Replace's start drops the text before it from the result, so start 3 gives "b;c". A count of
  // -1 means every match, and an empty search text leaves the string unchanged.
  EXPECT_EQ(Replace("a,b,c", ",", ";"), "a;b;c");
  EXPECT_EQ(Replace("a,b,c", ",", ";", 1, 1), "a;b,c");
  EXPECT_EQ(Replace("a,b,c", ",", ";", 3), "b;c");
  EXPECT_EQ(Replace("AbA", "a", "x", 1, -1, Compare::Text), "xbx");
  EXPECT_EQ(Replace("abc", "", "x"), "abc");

  // Split keeps empty fields between adjacent delimiters and puts the rest of the text into the
  // last field once the limit is reached. Empty text gives an empty list, and an empty delimiter
  // gives the whole text as one field. In binary order "a" (97) sorts after "B" (66), and text
  // mode ignores case.
  EXPECT_EQ(Split("a,,b", ","), (QStringList{"a", "", "b"}));
  EXPECT_EQ(Split("a,b,c", ",", 2), (QStringList{"a", "b,c"}));
  EXPECT_TRUE(Split("", ",").isEmpty());
  EXPECT_EQ(Split("abc", ""), QStringList{"abc"});
  EXPECT_EQ(Join({"a", "b"}, "-"), "a-b");
  EXPECT_EQ(StrComp("a", "B"), 1);
  EXPECT_EQ(StrComp("a", "B", Compare::Text), -1);
}

// The width is the byte count in code page 936: one byte for each single-byte character, two for
// each double-byte one, and one for a character it cannot write, since one question mark replaces
// it. For example, "序号：12" is 3 × 2 + 2 = 8.
TEST(Cp936Width, WhatTheCodePageWritesDecidesTheWidth) {
  struct Case {
    QString text;
    int width;
  } cases[] = {
      {"", 0},
      {"abc 123", 7},
      {QStringLiteral("\t\r\n"), 3},
      {QString(QChar(0)), 2},  // NUL reads as code 0: counted as double
      {QStringLiteral("a") + QChar(0) + QStringLiteral("b"), 4},
      {QStringLiteral("电子"), 4},
      {QStringLiteral("，（＝）"), 8},
      {QStringLiteral("Qivora电子像册"), 14},
      {QStringLiteral("序号：12"), 8},
      {QStringLiteral("€"), 1},  // one byte in this code page
      // pinyin letters and signs the code page writes as two bytes
      {QStringLiteral("āáǎàü·×"), 14},
      // letters and signs it cannot write: a question mark stands in
      {QStringLiteral("ñ"), 1},
      {QStringLiteral("é"), 2},  // é is a pinyin letter (GB 2312 row 8)
      {QStringLiteral("ç\u00A0ß"), 3},
      {QStringLiteral("😀"), 1},  // one character outside the code page
      {QStringLiteral("Año nuevo 2024ab"), 16},
  };
  // Whole strings measure by character, so the emoji above is two UTF-16 units but width 1. The
  // QChar overload measures a single unit, so a lone surrogate half counts as one character that
  // cannot be written.
  for (const Case& c : cases) EXPECT_EQ(Cp936Width(c.text), c.width) << c.text.toStdString();
  EXPECT_EQ(Cp936Width(QChar(u'ü')), 2);
  EXPECT_EQ(Cp936Width(QChar(0xD83D)), 1);  // a surrogate half alone
}
