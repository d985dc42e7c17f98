// The classic BASIC value type that the windows and the database layer pass
// around: a tagged value with the conversion rules the windows rely on.
//
// Kinds: Empty (never assigned), Null (no data, e.g. an empty database field),
// Boolean (True is -1 when read as a number), Integer (16-bit), Long (32-bit),
// Single (float), Double, Date (days since 1899-12-30 with the time of day as
// the fraction, like the classic date serial), String and Bytes (a byte array,
// as read from a Long Binary field).
#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <concepts>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <variant>

namespace rt {

// A run-time error with a classic error number (13 type mismatch, 6 overflow,
// 5 invalid procedure call or argument, ...) and a Chinese message.
class RuntimeError : public std::runtime_error {
 public:
  RuntimeError(int number, const QString& message);
  int number() const { return number_; }
  const QString& message() const { return message_; }

 private:
  int number_;
  QString message_;
};

// Classic error numbers used across the program.
inline constexpr int kErrInvalidCall = 5;
inline constexpr int kErrOverflow = 6;
inline constexpr int kErrTypeMismatch = 13;
inline constexpr int kErrInvalidUseOfNull = 94;

// The Chinese message of a classic error number ("类型不匹配" for 13, ...).
QString ErrorText(int number);
// Throws RuntimeError(number, message or ErrorText(number)).
[[noreturn]] void Raise(int number, const QString& message = QString());

struct NullTag {
  friend bool operator==(NullTag, NullTag) { return true; }
};
struct EmptyTag {
  friend bool operator==(EmptyTag, EmptyTag) { return true; }
};

// A date serial: days since 1899-12-30, the fraction being the time of day.
struct DateSerial {
  double value = 0.0;
  friend bool operator==(DateSerial a, DateSerial b) { return a.value == b.value; }
};

class Variant {
 public:
  enum class Kind { Empty, Null, Boolean, Integer, Long, Single, Double, Date, String, Bytes };

  Variant() = default;  // Empty
  Variant(NullTag) : v_(NullTag{}) {}
  Variant(bool b) : v_(b) {}
  Variant(int16_t i) : v_(i) {}
  Variant(int32_t l) : v_(l) {}
  Variant(int64_t l);  // stored as Long when it fits, else Double
  // long long (qint64, sqlite3_int64) where it is a type of its own.
  template <class T>
    requires(std::same_as<T, long long> && !std::same_as<long long, int64_t>)
  Variant(T l) : Variant(static_cast<int64_t>(l)) {}
  Variant(float f) : v_(f) {}
  Variant(double d) : v_(d) {}
  Variant(DateSerial d) : v_(d) {}
  Variant(const QDateTime& dt);  // stored as Date; an invalid QDateTime is Null
  Variant(const QString& s) : v_(s) {}
  Variant(const char* utf8) : v_(QString::fromUtf8(utf8)) {}
  Variant(const QByteArray& bytes) : v_(bytes) {}

  static Variant Null() { return Variant(NullTag{}); }

  Kind kind() const;
  bool isEmpty() const { return kind() == Kind::Empty; }
  bool isNull() const { return kind() == Kind::Null; }
  bool isNumeric() const;  // Boolean, Integer, Long, Single, Double or Date

  // Conversions with the classic rules. Numbers from text go through Val-like
  // parsing but a text that is not a number is a type mismatch (error 13);
  // Null is error 94 for every conversion but toString.
  bool toBool() const;
  int16_t toInteger() const;  // CInt: halves to even, overflow error 6
  int32_t toLong() const;     // CLng: halves to even, overflow error 6
  float toSingle() const;
  double toDouble() const;
  DateSerial toDate() const;  // text is read as a date ("2003-10-1", "2003-10-01 12:30:00", ...)
  QDateTime toDateTime() const;
  // The classic text of a value: Null and Empty give "", True "True", a Single
  // in its shortest form ("12.345"), a Date as "yyyy-m-d h:mm:ss" (no time part
  // when the time is 00:00:00, no date part for a bare time).
  QString toString() const;
  QByteArray toBytes() const;  // Bytes as they are, text as UTF-8, Null/Empty empty

  // Concatenation (&): Null and Empty add nothing.
  friend Variant operator&(const Variant& a, const Variant& b);

  // Strict equality of kind and value (for tests); use compare() for the
  // classic comparison of a number with a numeric text.
  friend bool operator==(const Variant& a, const Variant& b) { return a.v_ == b.v_; }

 private:
  std::variant<EmptyTag, NullTag, bool, int16_t, int32_t, float, double, DateSerial, QString, QByteArray> v_;
};

// Classic functions used by the windows.
bool IsNull(const Variant& v);
// IsNumeric: Empty and the number kinds (Boolean included) are numeric, a
// text when it reads as a whole number ("12", " -1.5 ", "1,000", "&HFF");
// Null, Date and byte arrays are not.
bool IsNumeric(const Variant& v);

// VarType codes (0 Empty, 1 Null, 2 Integer, 3 Long, 4 Single, 5 Double,
// 7 Date, 8 String, 11 Boolean, 8209 byte array) and TypeName ("Integer",
// "String", "Byte()", ...).
int VarType(const Variant& v);
QString TypeName(const Variant& v);

// The classic comparison of two values: -1, 0 or 1; nothing when either is
// Null. Numbers (Boolean, Date and Empty included) compare by value, texts
// by their characters (ignoreCase: letter case ignored), a number with a
// text that reads as a number by value, otherwise the number is the smaller;
// Empty against a text is "".
std::optional<int> CompareValues(const Variant& a, const Variant& b, bool ignoreCase = false);

}  // namespace rt
