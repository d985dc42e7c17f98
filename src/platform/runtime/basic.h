// Classic BASIC string and number functions: Val, CInt/CLng rounding, Str,
// the 1-based string functions (InStr, Mid, Left, ...) and the display width
// of a text in code page 936.
#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace rt {

class Variant;

// ---- numbers -------------------------------------------------------------

// Val: skips blanks (spaces, tabs, line feeds, also between digits), reads a
// leading number (sign, digits, point, exponent E or D), "&H.." hexadecimal
// and "&O.."/"&.." octal (a trailing "&" makes it a Long; without it a value
// of four hex digits or less is a 16-bit Integer, so "&HFFFF" is -1), and
// gives 0 when the text does not start with a number. Overflow is error 6.
double Val(const QString& s);

// Reads a whole text as a number, the way CInt/CDbl/CDate read text: blanks
// around it, a sign, digits with optional thousands commas, a point, an
// exponent, or "&H"/"&O" forms. Returns nothing when the text is no number.
std::optional<double> ParseNumber(const QString& s);

// A whole number written in decimal digits (blanks around it and a sign
// allowed; no point, exponent, commas or "&H"), within 32 bits; nothing
// otherwise. For boxes that take only whole numbers.
std::optional<int32_t> ParseWholeNumber(const QString& s);

// Rounds to the nearest whole number, halves to the even neighbour (the
// classic CInt/CLng/banker's rounding): 2.5 -> 2, 3.5 -> 4, -2.5 -> -2.
double RoundHalfEven(double d);

// CInt / CLng from a number: halves to even, out of range is error 6.
int16_t CInt(double d);
int32_t CLng(double d);
// From a Variant: numbers as above, text parsed as a number (no number is
// error 13), Null error 94.
int16_t CInt(const Variant& v);
int32_t CLng(const Variant& v);
double CDbl(const Variant& v);
float CSng(const Variant& v);

// CStr (Null is error 94) and CBool (text "True"/"False" or a number).
QString CStr(const Variant& v);
bool CBool(const Variant& v);

// a Mod b and a \ b: both operands first rounded to whole numbers (halves to
// even, 32-bit), then the remainder (sign of a) / the quotient truncated
// toward zero. b rounding to 0 is error 11.
int32_t Mod(double a, double b);
int32_t IntDiv(double a, double b);
// Round(d, decimals): halves to even, as the classic Round.
double Round(double d, int32_t decimals = 0);
int32_t Sgn(double d);

// Int and Fix: the largest whole number not above d / the whole part.
double Int(double d);
double Fix(double d);

// The classic text of a number (no leading blank): Double with up to 15
// significant digits, Single with up to 7, trailing zeros removed, exponent
// form "1E+15" / "1.5E-05" outside the plain range.
QString NumberText(double d);
QString SingleText(float f);

// Str: the number's text with a leading blank for zero and positive numbers.
QString Str(double d);
QString Str(const Variant& v);

// Hex / Oct of a whole number (32-bit two's complement for negatives).
QString Hex(int64_t v);
QString Oct(int64_t v);

// ---- strings (1-based positions, 32-bit lengths) -------------------------

enum class Compare { Binary, Text };  // Text ignores letter case

// InStr: position (1-based) of find in s at or after start, 0 when not found.
// An empty s gives 0; an empty find gives start when start <= Len(s) + 1.
// start < 1 is error 5.
int32_t InStr(const QString& s, const QString& find, Compare cmp = Compare::Binary);
int32_t InStr(int32_t start, const QString& s, const QString& find, Compare cmp = Compare::Binary);
// InStrRev: last position of find in s ending at or before start (-1 = end).
int32_t InStrRev(const QString& s, const QString& find, int32_t start = -1,
                 Compare cmp = Compare::Binary);

// Mid(s, start[, length]): start < 1 or length < 0 is error 5; a start past
// the end gives "".
QString Mid(const QString& s, int32_t start);
QString Mid(const QString& s, int32_t start, int32_t length);
// Left/Right: length < 0 is error 5.
QString Left(const QString& s, int32_t length);
QString Right(const QString& s, int32_t length);
int32_t Len(const QString& s);
QString LCase(const QString& s);
QString UCase(const QString& s);
// Trim/LTrim/RTrim remove spaces (U+0020) only, as the classic ones do.
QString Trim(const QString& s);
QString LTrim(const QString& s);
QString RTrim(const QString& s);
QString Space(int32_t n);                 // n < 0 is error 5
QString String(int32_t n, QChar ch);      // n copies of ch; n < 0 is error 5
QString String(int32_t n, const QString& first);  // first character of a text; "" is error 5
QString Chr(int32_t code);                // Unicode; out of range is error 5
int32_t Asc(const QString& s);            // first character's code; "" is error 5
// Replace(s, find, with[, start[, count[, compare]]]): as the classic one, the
// result starts at start; count -1 replaces all.
QString Replace(const QString& s, const QString& find, const QString& with, int32_t start = 1,
                int32_t count = -1, Compare cmp = Compare::Binary);
// Split with limit -1 (all); an empty text gives an empty list.
QStringList Split(const QString& s, const QString& delimiter = QStringLiteral(" "),
                  int32_t limit = -1, Compare cmp = Compare::Binary);
QString Join(const QStringList& parts, const QString& delimiter = QStringLiteral(" "));
// StrComp: -1, 0, 1.
int32_t StrComp(const QString& a, const QString& b, Compare cmp = Compare::Binary);

// The display width of a text: each character counts what code page 936
// (Simplified Chinese) makes of it: 1 for a character it writes as one byte
// (ASCII, the euro sign), 2 for one it writes as two bytes (Chinese
// characters, full-width signs, the pinyin letters such as ā and ü)
// and 1 for a character it cannot write at all (ñ, emoji), as the question
// mark that stands in for it. NUL counts 2. One function for every window.
int32_t Cp936Width(const QString& s);
int32_t Cp936Width(QChar c);  // a surrogate half alone counts 1

}  // namespace rt
