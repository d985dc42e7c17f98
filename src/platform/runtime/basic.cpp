/*
 * Implements the classic BASIC number reading, rounding, conversion and number text, and the
 * 1-based string functions on QString. Val and ParseNumber both copy the digits they accept into
 * an ASCII buffer that from_chars can read, and hand it to parseDecimal. Both use readRadix for
 * the "&" forms. CInt, CLng, Mod, IntDiv and Round all round through RoundHalfEven. The string
 * functions turn 1-based positions into QString's 0-based indexes and raise kErrInvalidCall for
 * bad positions or counts.
 */
#include "platform/runtime/basic.h"

#include "platform/runtime/variant.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace rt {

namespace {

// Only these four count as blanks for Val; any other Unicode space ends the number.
bool isValBlank(QChar c) {
  const char16_t u = c.unicode();
  return u == u' ' || u == u'\t' || u == u'\n' || u == u'\r';
}

bool isDigit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }

// Gives a digit value of 0 to 15, or -1. Callers compare the result with the radix, so the same
// table serves octal, where 8 and 9 stop the read.
int hexValue(QChar c) {
  const char16_t u = c.unicode();
  if (u >= u'0' && u <= u'9') return u - u'0';
  if (u >= u'a' && u <= u'f') return u - u'a' + 10;
  if (u >= u'A' && u <= u'F') return u - u'A' + 10;
  return -1;
}

// Takes a buffer already normalised by Val or ParseNumber. Any error other than out of range gives
// 0. For example, "1e-400" returns 0.0, while "1e400" raises an overflow.
double parseDecimal(const std::string& text) {
  double d = 0.0;
  const char* first = text.data();
  const char* last = text.data() + text.size();
  auto res = std::from_chars(first, last, d, std::chars_format::general);
  if (res.ec == std::errc::result_out_of_range) {
    // Too small is zero; too large overflows.
    // from_chars leaves d unchanged on range errors: find out which by the exponent sign.
    const auto e = text.find_first_of("eE");
    if (e != std::string::npos && e + 1 < text.size() && text[e + 1] == '-') return 0.0;
    Raise(kErrOverflow);
  }
  if (res.ec != std::errc()) return 0.0;
  return d;
}

// Reads "&H..", "&O.." or "&.." starting at s[i] == '&'. Blanks inside are
// skipped when skipBlanks. Returns the value and moves i past what was read.
// digits tells whether any digit was read.
double readRadix(const QString& s, int& i, bool skipBlanks, bool& digits, bool& ampersandEnd) {
  const int n = s.size();
  digits = false;
  ampersandEnd = false;
  ++i;  // '&'
  auto skip = [&] {
    if (skipBlanks)
      while (i < n && isValBlank(s[i])) ++i;
  };
  skip();
  // Radix 8 serves both "&O" and a bare "&", so "&17" reads 15.
  int radix = 8;
  if (i < n && (s[i] == u'H' || s[i] == u'h')) {
    radix = 16;
    ++i;
  } else if (i < n && (s[i] == u'O' || s[i] == u'o')) {
    ++i;
  }
  uint64_t value = 0;
  for (;;) {
    skip();
    if (i >= n) break;
    const int v = hexValue(s[i]);
    if (v < 0 || v >= radix) break;
    value = value * radix + v;
    // The check after each digit keeps value within 32 bits, so the 64-bit multiply never
    // overflows. "&H100000000" raises an overflow on its ninth digit.
    if (value > 0xFFFFFFFFull) Raise(kErrOverflow);
    digits = true;
    ++i;
  }
  if (i < n && s[i] == u'&') {
    ampersandEnd = true;
    ++i;
  }
  // Without a trailing "&", values up to 0xFFFF are read as signed 16-bit: "&HFFFF" gives -1 and
  // "&H8000" gives -32768, but "&HFFFF&" gives 65535. Larger values are read as signed 32-bit, so
  // "&HFFFFFFFF" gives -1.
  if (!ampersandEnd && value <= 0xFFFF) return static_cast<int16_t>(static_cast<uint16_t>(value));
  return static_cast<int32_t>(static_cast<uint32_t>(value));
}

}  // namespace

double Val(const QString& s) {
  const int n = s.size();
  int i = 0;
  auto skip = [&] {
    while (i < n && isValBlank(s[i])) ++i;
  };
  skip();
  if (i >= n) return 0.0;
  if (s[i] == u'&') {
    bool digits = false, amp = false;
    const double v = readRadix(s, i, true, digits, amp);
    // "&" or "&H" with no digits reads 0.
    return digits ? v : 0.0;
  }
  std::string buf;
  if (s[i] == u'-' || s[i] == u'+') {
    // A '+' is dropped rather than copied, because from_chars does not accept a leading plus sign.
    if (s[i] == u'-') buf += '-';
    ++i;
    skip();
  }
  bool mantissaDigits = false;
  // Blanks between digits are skipped and not copied, so "1 2 3" reads 123.
  while (i < n && (isDigit(s[i]) || isValBlank(s[i]))) {
    if (isDigit(s[i])) {
      buf += static_cast<char>(s[i].unicode());
      mantissaDigits = true;
    }
    ++i;
  }
  if (i < n && s[i] == u'.') {
    buf += '.';
    ++i;
    while (i < n && (isDigit(s[i]) || isValBlank(s[i]))) {
      if (isDigit(s[i])) {
        buf += static_cast<char>(s[i].unicode());
        mantissaDigits = true;
      }
      ++i;
    }
  }
  // Without mantissa digits the result is 0, even when an exponent follows, so ".e5" reads 0.
  if (!mantissaDigits) return 0.0;
  // 'D' also marks the exponent and is written as 'e'. An exponent without digits is left out, so
  // "12e" reads 12. Reading stops at the first other character, so "12abc" also reads 12.
  if (i < n && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
    int j = i + 1;
    while (j < n && isValBlank(s[j])) ++j;
    std::string exp = "e";
    if (j < n && (s[j] == u'-' || s[j] == u'+')) {
      exp += static_cast<char>(s[j].unicode());
      ++j;
    }
    bool expDigits = false;
    while (j < n && (isDigit(s[j]) || isValBlank(s[j]))) {
      if (isDigit(s[j])) {
        exp += static_cast<char>(s[j].unicode());
        expDigits = true;
      }
      ++j;
    }
    if (expDigits) buf += exp;
  }
  if (buf == "-" || buf == "." || buf == "-.") return 0.0;
  // These steps normalise "5." to "5.0", "-.5" to "-0.5" and ".5" to "0.5".
  if (!buf.empty() && buf.back() == '.') buf += '0';
  if (buf.size() >= 2 && buf[0] == '-' && buf[1] == '.') buf.insert(1, "0");
  if (!buf.empty() && buf[0] == '.') buf.insert(0, "0");
  return parseDecimal(buf);
}

std::optional<double> ParseNumber(const QString& text) {
  QString s = text;
  int b = 0, e = s.size();
  while (b < e && (s[b] == u' ' || s[b] == u'\t')) ++b;
  while (e > b && (s[e - 1] == u' ' || s[e - 1] == u'\t')) --e;
  // Only spaces and tabs are trimmed here. A text of nothing but those is no number.
  if (b >= e) return std::nullopt;
  s = s.mid(b, e - b);
  const int n = s.size();
  int i = 0;
  if (s[0] == u'&') {
    bool digits = false, amp = false;
    const double v = readRadix(s, i, false, digits, amp);
    // The whole text must be used, including any trailing "&" that readRadix took, so "&H1F" is
    // accepted and "&H1FZ" is not.
    if (!digits || i != n) return std::nullopt;
    return v;
  }
  std::string buf;
  if (s[i] == u'-' || s[i] == u'+') {
    if (s[i] == u'-') buf += '-';
    ++i;
    while (i < n && s[i] == u' ') ++i;
  }
  bool digits = false;
  // A comma counts only after the first digit and is dropped. So "1,234" gives 1234, "1,2,3" gives
  // 123, and ",5" is rejected.
  while (i < n && (isDigit(s[i]) || (s[i] == u',' && digits))) {
    if (s[i] != u',') buf += static_cast<char>(s[i].unicode());
    digits = digits || isDigit(s[i]);
    ++i;
  }
  if (i < n && s[i] == u'.') {
    buf += '.';
    ++i;
    while (i < n && isDigit(s[i])) {
      buf += static_cast<char>(s[i].unicode());
      digits = true;
      ++i;
    }
  }
  // Digits are needed in the whole part or the fraction, so "." or "-" alone is no number.
  if (!digits) return std::nullopt;
  if (i < n && (s[i] == u'e' || s[i] == u'E' || s[i] == u'd' || s[i] == u'D')) {
    ++i;
    buf += 'e';
    if (i < n && (s[i] == u'-' || s[i] == u'+')) {
      buf += static_cast<char>(s[i].unicode());
      ++i;
    }
    bool expDigits = false;
    while (i < n && isDigit(s[i])) {
      buf += static_cast<char>(s[i].unicode());
      expDigits = true;
      ++i;
    }
    // Unlike Val, an exponent marker must be followed by digits, so "1e" is rejected.
    if (!expDigits) return std::nullopt;
  }
  // Any leftover character rejects the whole text.
  if (i != n) return std::nullopt;
  if (!buf.empty() && buf.back() == '.') buf += '0';
  if (buf.size() >= 2 && buf[0] == '-' && buf[1] == '.') buf.insert(1, "0");
  if (!buf.empty() && buf[0] == '.') buf.insert(0, "0");
  return parseDecimal(buf);
}

std::optional<int32_t> ParseWholeNumber(const QString& text) {
  // trimmed() removes all Qt whitespace, not only spaces and tabs.
  const QString s = text.trimmed();
  if (s.isEmpty()) return std::nullopt;
  int i = 0;
  bool negative = false;
  if (s[0] == u'+' || s[0] == u'-') {
    negative = s[0] == u'-';
    ++i;
  }
  if (i >= s.size()) return std::nullopt;
  int64_t v = 0;
  for (; i < s.size(); ++i) {
    if (!isDigit(s[i])) return std::nullopt;
    v = v * 10 + (s[i].unicode() - u'0');
    // The limit is one above INT32_MAX so that "-2147483648" can pass. Stopping early also keeps a
    // long digit string from overflowing int64.
    if (v > 2147483648LL) return std::nullopt;
  }
  if (negative) v = -v;
  // After the sign is applied, positive 2147483648 is still out of range and is rejected here.
  if (v > 2147483647LL) return std::nullopt;
  return static_cast<int32_t>(v);
}

// Works from floor and the fraction. For -2.5, the floor is -3 and the fraction 0.5; fmod(-3, 2)
// is -1, not 0, so the result is -2. For 3.5, the floor 3 is odd, so the result is 4. NaN and
// infinities come back unchanged.
double RoundHalfEven(double d) {
  if (!std::isfinite(d)) return d;
  const double f = std::floor(d);
  const double diff = d - f;
  if (diff > 0.5) return f + 1.0;
  if (diff < 0.5) return f;
  return std::fmod(f, 2.0) == 0.0 ? f : f + 1.0;
}

int16_t CInt(double d) {
  const double r = RoundHalfEven(d);
  // The negated test also sends NaN to the overflow error, because NaN fails both comparisons. The
  // cast only runs on values in range.
  if (!(r >= -32768.0 && r <= 32767.0)) Raise(kErrOverflow);
  return static_cast<int16_t>(r);
}

int32_t CLng(double d) {
  const double r = RoundHalfEven(d);
  if (!(r >= -2147483648.0 && r <= 2147483647.0)) Raise(kErrOverflow);
  return static_cast<int32_t>(r);
}

int16_t CInt(const Variant& v) { return v.toInteger(); }
int32_t CLng(const Variant& v) { return v.toLong(); }
double CDbl(const Variant& v) { return v.toDouble(); }
float CSng(const Variant& v) { return v.toSingle(); }

QString CStr(const Variant& v) {
  if (v.isNull()) Raise(kErrInvalidUseOfNull);
  return v.toString();
}

bool CBool(const Variant& v) { return v.toBool(); }

// Both operands are rounded first, so Mod(5.5, 2) is 6 % 2, which is 0. C++ % truncates, so -7 Mod
// 2 is -1.
int32_t Mod(double a, double b) {
  const int32_t x = CLng(a), y = CLng(b);
  if (y == 0) Raise(11);
  // Any x % -1 is 0. Returning early avoids INT32_MIN % -1, which C++ leaves undefined.
  if (y == -1) return 0;
  return x % y;
}

int32_t IntDiv(double a, double b) {
  const int32_t x = CLng(a), y = CLng(b);
  if (y == 0) Raise(11);
  // Negating INT32_MIN does not fit in 32 bits, so the quotient goes through CLng, which raises an
  // overflow for 2147483648; any other x simply changes sign.
  if (y == -1) return CLng(-static_cast<double>(x));
  return x / y;
}

// Scales by a power of ten, rounds halves to even, and scales back. Round(0.125, 2) scales to
// 12.5, rounds to 12 and gives 0.12.
double Round(double d, int32_t decimals) {
  if (decimals < 0) Raise(kErrInvalidCall);
  if (decimals == 0) return RoundHalfEven(d);
  const double scale = std::pow(10.0, decimals);
  const double scaled = d * scale;
  // When scaling overflows to infinity, d is returned unrounded.
  if (!std::isfinite(scaled)) return d;
  return RoundHalfEven(scaled) / scale;
}

// NaN compares false both ways and gives 0.
int32_t Sgn(double d) { return d > 0 ? 1 : (d < 0 ? -1 : 0); }

double Int(double d) { return std::floor(d); }
double Fix(double d) { return std::trunc(d); }

namespace {

QString generalText(const char* first, const char* last) {
  QString out = QString::fromLatin1(first, static_cast<int>(last - first));
  // to_chars writes a lowercase exponent, so "1e+15" becomes "1E+15".
  out.replace(u'e', u'E');
  return out;
}

// A Double's or a Single's classic text with up to `digits` significant digits.
template <class T>
QString floatText(T v, int digits) {
  // Zero is tested first so that -0 also prints "0".
  if (v == T(0)) return QStringLiteral("0");
  if (std::isnan(v)) return QStringLiteral("NaN");
  if (std::isinf(v)) return v > 0 ? QStringLiteral("Inf") : QStringLiteral("-Inf");
  char buf[64];
  // Plain general format with the digit limit removes trailing zeros and switches to exponent
  // form, for example "1.5e-05". 64 bytes holds any such text.
  auto res = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, digits);
  return generalText(buf, res.ptr);
}

}  // namespace

QString NumberText(double d) { return floatText(d, 15); }
QString SingleText(float f) { return floatText(f, 7); }

QString Str(double d) {
  const QString t = NumberText(d);
  return t.startsWith(u'-') ? t : QStringLiteral(" ") + t;
}

QString Str(const Variant& v) {
  // Boolean goes through NumberText of its numeric value rather than its own text. String and
  // Bytes are read as a number and then formatted by Str(double). A Date keeps its text without a
  // leading blank.
  switch (v.kind()) {
    case Variant::Kind::Null:
      Raise(kErrInvalidUseOfNull);
    case Variant::Kind::Empty:
      return QStringLiteral(" 0");
    case Variant::Kind::Boolean:
    case Variant::Kind::Integer:
    case Variant::Kind::Long:
    case Variant::Kind::Double: {
      const QString t = v.kind() == Variant::Kind::Boolean ? NumberText(v.toDouble()) : v.toString();
      return t.startsWith(u'-') ? t : QStringLiteral(" ") + t;
    }
    case Variant::Kind::Single: {
      const QString t = v.toString();
      return t.startsWith(u'-') ? t : QStringLiteral(" ") + t;
    }
    case Variant::Kind::Date:
      return v.toString();
    case Variant::Kind::String:
    case Variant::Kind::Bytes:
      return Str(v.toDouble());
  }
  return QString();
}

QString Hex(int64_t v) {
  // A negative value keeps only its low 32 bits, so Hex(-1) is "FFFFFFFF"; a non-negative value is
  // shown in full 64-bit width.
  const uint64_t u = v < 0 ? static_cast<uint32_t>(static_cast<int32_t>(v)) : static_cast<uint64_t>(v);
  return QString::number(u, 16).toUpper();
}

QString Oct(int64_t v) {
  const uint64_t u = v < 0 ? static_cast<uint32_t>(static_cast<int32_t>(v)) : static_cast<uint64_t>(v);
  return QString::number(u, 8);
}

// ---- strings ---------------------------------------------------------------

namespace {
Qt::CaseSensitivity cs(Compare c) { return c == Compare::Text ? Qt::CaseInsensitive : Qt::CaseSensitive; }
}  // namespace

int32_t InStr(const QString& s, const QString& find, Compare cmp) { return InStr(1, s, find, cmp); }

// start is checked before anything else. An empty s returns 0 before an empty find is looked at,
// so InStr(1, "", "") is 0. InStr(3, "abcabc", "a") searches from index 2 and returns 4.
int32_t InStr(int32_t start, const QString& s, const QString& find, Compare cmp) {
  if (start < 1) Raise(kErrInvalidCall);
  if (s.isEmpty()) return 0;
  if (find.isEmpty()) return start <= s.size() + 1 ? start : 0;
  if (start > s.size()) return 0;
  const qsizetype p = s.indexOf(find, start - 1, cs(cmp));
  return p < 0 ? 0 : static_cast<int32_t>(p + 1);
}

int32_t InStrRev(const QString& s, const QString& find, int32_t start, Compare cmp) {
  // -1 stands for the end of s; 0 or anything below -1 is invalid.
  if (start == 0 || start < -1) Raise(kErrInvalidCall);
  if (s.isEmpty()) return 0;
  const int32_t len = static_cast<int32_t>(s.size());
  if (start == -1) start = len;
  if (find.isEmpty()) return start <= len ? start : 0;
  if (start > len) return 0;
  // The match must end at or before start.
  const qsizetype from = static_cast<qsizetype>(start) - find.size();
  if (from < 0) return 0;
  const qsizetype p = s.lastIndexOf(find, from, cs(cmp));
  return p < 0 ? 0 : static_cast<int32_t>(p + 1);
}

QString Mid(const QString& s, int32_t start) {
  if (start < 1) Raise(kErrInvalidCall);
  // QString::mid clips a length that runs past the end, so only a start past the end needs this
  // case.
  if (start > s.size()) return QString();
  return s.mid(start - 1);
}

QString Mid(const QString& s, int32_t start, int32_t length) {
  if (start < 1 || length < 0) Raise(kErrInvalidCall);
  if (start > s.size()) return QString();
  return s.mid(start - 1, length);
}

QString Left(const QString& s, int32_t length) {
  if (length < 0) Raise(kErrInvalidCall);
  return s.left(length);
}

QString Right(const QString& s, int32_t length) {
  if (length < 0) Raise(kErrInvalidCall);
  return s.right(length);
}

int32_t Len(const QString& s) { return static_cast<int32_t>(s.size()); }
QString LCase(const QString& s) { return s.toLower(); }
QString UCase(const QString& s) { return s.toUpper(); }

QString LTrim(const QString& s) {
  qsizetype b = 0;
  while (b < s.size() && s[b] == u' ') ++b;
  return s.mid(b);
}

QString RTrim(const QString& s) {
  qsizetype e = s.size();
  while (e > 0 && s[e - 1] == u' ') --e;
  return s.left(e);
}

QString Trim(const QString& s) { return LTrim(RTrim(s)); }

QString Space(int32_t n) {
  if (n < 0) Raise(kErrInvalidCall);
  return QString(n, u' ');
}

QString String(int32_t n, QChar ch) {
  if (n < 0) Raise(kErrInvalidCall);
  return QString(n, ch);
}

// Only the first UTF-16 unit is used. An empty text raises even when n is 0.
QString String(int32_t n, const QString& first) {
  if (first.isEmpty()) Raise(kErrInvalidCall);
  return String(n, first[0]);
}

QString Chr(int32_t code) {
  if (code < 0 || code > 0x10FFFF) Raise(kErrInvalidCall);
  // Codes above 0xFFFF become a surrogate pair, so Len of the result is 2.
  if (code <= 0xFFFF) return QString(QChar(static_cast<char16_t>(code)));
  const char32_t c = static_cast<char32_t>(code);
  return QString::fromUcs4(&c, 1);
}

int32_t Asc(const QString& s) {
  if (s.isEmpty()) Raise(kErrInvalidCall);
  // A surrogate pair is combined into its full code point; otherwise the first UTF-16 unit is
  // returned.
  if (s.size() >= 2 && s[0].isHighSurrogate() && s[1].isLowSurrogate())
    return static_cast<int32_t>(QChar::surrogateToUcs4(s[0], s[1]));
  return s[0].unicode();
}

QString Replace(const QString& s, const QString& find, const QString& with, int32_t start,
                int32_t count, Compare cmp) {
  if (start < 1 || count < -1) Raise(kErrInvalidCall);
  if (start > s.size()) return QString();
  // Text before start is dropped from the result: Replace("aXbXc", "X", "-", 3) gives "b-c".
  QString rest = s.mid(start - 1);
  if (find.isEmpty() || count == 0) return rest;
  QString out;
  qsizetype pos = 0;
  int32_t done = 0;
  while (count == -1 || done < count) {
    // The search resumes after each replaced match in the source text, so a replacement that
    // contains find is never searched again.
    const qsizetype p = rest.indexOf(find, pos, cs(cmp));
    if (p < 0) break;
    out += QStringView(rest).mid(pos, p - pos);
    out += with;
    pos = p + find.size();
    ++done;
  }
  out += QStringView(rest).mid(pos);
  return out;
}

QStringList Split(const QString& s, const QString& delimiter, int32_t limit, Compare cmp) {
  if (limit < -1) Raise(kErrInvalidCall);
  QStringList out;
  if (s.isEmpty() || limit == 0) return out;
  if (delimiter.isEmpty()) return {s};
  qsizetype pos = 0;
  // The list stops one short of limit, so the last element holds the rest: Split("a,b,c", ",", 2)
  // gives "a" and "b,c". Adjacent delimiters give empty elements.
  while (limit == -1 || out.size() + 1 < limit) {
    const qsizetype p = s.indexOf(delimiter, pos, cs(cmp));
    if (p < 0) break;
    out << s.mid(pos, p - pos);
    pos = p + delimiter.size();
  }
  out << s.mid(pos);
  return out;
}

QString Join(const QStringList& parts, const QString& delimiter) { return parts.join(delimiter); }

int32_t StrComp(const QString& a, const QString& b, Compare cmp) {
  const int r = QString::compare(a, b, cs(cmp));
  // QString::compare may return any magnitude; this folds it to -1, 0 or 1.
  return r < 0 ? -1 : (r > 0 ? 1 : 0);
}

}  // namespace rt
