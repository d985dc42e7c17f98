// Field types as kept in the schema, and values on their way into and out of
// fields.
#include "platform/dao/internal.h"

#include "platform/runtime/basic.h"
#include "platform/runtime/datetime.h"

#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace dao::detail {

namespace {

// Both raise and never return, so a case or function may end with one of them in place of a return
// value.
[[noreturn]] void conversionError() { Raise(kErrConversion, QStringLiteral("数据类型转换错误。")); }
[[noreturn]] void overflowError() { Raise(kErrNumericOverflow, QStringLiteral("数值字段溢出。")); }

// Every number type's common path: Boolean True becomes -1 and False 0, the numeric kinds and Date
// come back as doubles (a date as its serial), and a string only when rt::ParseNumber reads it;
// any other kind, and a string that is not a number, raise the conversion error.
double numberOf(const rt::Variant& v) {
  using K = rt::Variant::Kind;
  switch (v.kind()) {
    case K::Boolean: return v.toBool() ? -1.0 : 0.0;
    case K::Integer:
    case K::Long:
    case K::Single:
    case K::Double:
    case K::Date: return v.toDouble();
    case K::String: {
      if (auto n = rt::ParseNumber(v.toString())) return *n;
      conversionError();
    }
    default: conversionError();
  }
}

// The value is rounded half to even before the range check: for Byte (0..255), 255.4 gives 255 and
// passes, 255.5 gives 256 and overflows, and 2.5 gives 2.
double wholeNumber(const rt::Variant& v, double lo, double hi) {
  const double d = numberOf(v);
  // NaN fails both comparisons below, so without this check it would pass the range test;
  // infinities and NaN therefore raise the overflow error.
  if (!std::isfinite(d)) overflowError();
  const double r = rt::RoundHalfEven(d);
  if (r < lo || r > hi) overflowError();
  return r;
}

}  // namespace

// Storage sizes in bytes, except Text, whose 255 is its default length in characters; Memo, Long
// Binary and any unknown type give 0.
int DefaultSize(int type) {
  switch (type) {
    case dbBoolean: return 1;
    case dbByte: return 1;
    case dbInteger: return 2;
    case dbLong: return 4;
    case dbCurrency: return 8;
    case dbSingle: return 4;
    case dbDouble: return 8;
    case dbDate: return 8;
    case dbText: return 255;
    default: return 0;  // Memo, Long Binary
  }
}

// The declared text is trimmed and upper-cased, then split into a name and an optional first
// number in parentheses; a second number after a comma is accepted and dropped. "varchar( 50 )"
// gives name VARCHAR, argument 50, hence Text of size 50, and "DECIMAL(10,2)" gives Double of size
// 8. Text the pattern does not match is used whole as the name.
JetType ParseJetType(const QString& declared) {
  JetType j;
  const QString d = declared.trimmed().toUpper();
  static const QRegularExpression re(QStringLiteral("^([A-Z_][A-Z0-9_ ]*?)\\s*(?:\\(\\s*(\\d+)\\s*(?:,\\s*\\d+\\s*)?\\))?$"));
  const auto m = re.match(d);
  const QString name = m.hasMatch() ? m.captured(1).trimmed() : d;
  const bool hasArg = m.hasMatch() && !m.captured(2).isEmpty();
  const int arg = hasArg ? m.captured(2).toInt() : -1;
  auto is = [&](std::initializer_list<const char*> names) {
    for (const char* n : names)
      if (name == QLatin1String(n)) return true;
    return false;
  };
  // Names are compared exactly, spaces included ("LONG INTEGER"); only when none matches do the
  // substring tests at the end run over the whole declared text.
  if (is({"TEXT", "VARCHAR", "CHAR", "CHARACTER", "STRING", "ALPHANUMERIC", "NVARCHAR", "NCHAR", "TEXT VARYING"})) {
    j.type = dbText;
    j.size = hasArg ? arg : 255;
  } else if (is({"MEMO", "LONGTEXT", "LONGCHAR", "NOTE", "NTEXT", "CLOB"})) {
    j.type = dbMemo;
  } else if (is({"LONG", "INTEGER4", "INT4", "COUNTER", "AUTOINCREMENT", "LONG INTEGER", "INT"})) {
    j.type = dbLong;
  } else if (is({"INTEGER", "SHORT", "SMALLINT", "INTEGER2", "INT2"})) {
    j.type = dbInteger;
  } else if (is({"BYTE", "TINYINT", "INTEGER1"})) {
    j.type = dbByte;
  } else if (is({"SINGLE", "REAL", "FLOAT4", "IEEESINGLE"})) {
    j.type = dbSingle;
  } else if (is({"DOUBLE", "FLOAT", "FLOAT8", "IEEEDOUBLE", "NUMBER", "NUMERIC", "DECIMAL"})) {
    j.type = dbDouble;
  } else if (is({"CURRENCY", "MONEY"})) {
    j.type = dbCurrency;
  } else if (is({"BIT", "YESNO", "LOGICAL", "LOGICAL1", "BOOLEAN", "BOOL"})) {
    j.type = dbBoolean;
  } else if (is({"DATETIME", "DATE", "TIME", "TIMESTAMP"})) {
    j.type = dbDate;
  } else if (is({"LONGBINARY", "IMAGE", "OLEOBJECT", "GENERAL", "BLOB", "BINARY", "VARBINARY", "LONGBINARY APART"})) {
    j.type = dbLongBinary;
    // Only the LONGBINARY names take the number as a position: "LONGBINARY APART(3)" gives
    // position 3 and the apart flag, while "BLOB(3)" gives neither.
    if (name.startsWith(QLatin1String("LONGBINARY")) && hasArg) j.position = arg;
    j.declaredApart = name == QLatin1String("LONGBINARY APART");
  } else if (d.contains(QLatin1String("INT"))) {  // declarations of other origin: SQLite's affinity rules
    j.type = dbLong;
  } else if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("CLOB")) || d.contains(QLatin1String("TEXT"))) {
    j.type = dbMemo;
  } else if (d.isEmpty() || d.contains(QLatin1String("BLOB"))) {
    j.type = dbLongBinary;
  } else {
    j.type = dbDouble;
  }
  // Only Text keeps its parsed length (or 255); any other argument, as in "LONG(9)", is dropped
  // for the type's default size.
  if (j.type != dbText) j.size = DefaultSize(j.type);
  return j;
}

// Each name written here is read back by ParseJetType as the same type: "TEXT(50)" gives Text of
// size 50, LONGTEXT gives Memo. Types not listed are declared as LONGTEXT.
QString DeclareJetType(int type, int size) {
  switch (type) {
    case dbBoolean: return QStringLiteral("BIT");
    case dbByte: return QStringLiteral("BYTE");
    case dbInteger: return QStringLiteral("INTEGER");
    case dbLong: return QStringLiteral("LONG");
    case dbCurrency: return QStringLiteral("CURRENCY");
    case dbSingle: return QStringLiteral("SINGLE");
    case dbDouble: return QStringLiteral("DOUBLE");
    case dbDate: return QStringLiteral("DATETIME");
    case dbText: return QStringLiteral("TEXT(%1)").arg(size);
    case dbLongBinary: return QStringLiteral("LONGBINARY");
    default: return QStringLiteral("LONGTEXT");  // Memo (a TEXT affinity, so memo text is never read as a number)
  }
}

// The stored form is 19 characters, "YYYY-MM-DD hh:mm:ss", with no field for fractions of a
// second; ParseStoredDate's fast path reads exactly this form.
QString DateStoreText(rt::DateSerial d) {
  const QDate date = rt::DateOfSerial(d);
  const QTime time = rt::TimeOfSerial(d);
  return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", date.year(), date.month(), date.day(), time.hour(),
                           time.minute(), time.second());
}

// The fast path checks only length and separators: digits are not checked, and a date or time that
// comes out invalid falls through to rt::ParseDateText.
std::optional<rt::DateSerial> ParseStoredDate(const QString& s) {
  // the stored form first (fast), then any date text
  if (s.size() == 19 && s[4] == QLatin1Char('-') && s[7] == QLatin1Char('-') && s[10] == QLatin1Char(' ')) {
    const QDate date(s.mid(0, 4).toInt(), s.mid(5, 2).toInt(), s.mid(8, 2).toInt());
    const QTime time(s.mid(11, 2).toInt(), s.mid(14, 2).toInt(), s.mid(17, 2).toInt());
    if (date.isValid() && time.isValid()) {
      const double days = static_cast<double>(date.toJulianDay() - rt::SerialEpoch().toJulianDay());
      const double frac = time.msecsSinceStartOfDay() / 86400000.0;
      // Before the epoch the time is subtracted, so the whole part stays the day: one day before
      // it at 06:00 gives days -1, fraction 0.25, serial -1.25.
      return rt::DateSerial{days >= 0 ? days + frac : days - frac};
    }
  }
  return rt::ParseDateText(s);
}

// Null and Empty become Null for every field type, before any conversion.
rt::Variant ConvertForField(const rt::Variant& v, int type) {
  using K = rt::Variant::Kind;
  if (v.isNull() || v.isEmpty()) return rt::Variant::Null();
  switch (type) {
    case dbText:
    case dbMemo:
      if (v.kind() == K::Bytes) return rt::Variant(QString::fromUtf8(v.toBytes()));
      return rt::Variant(v.toString());
    case dbBoolean: {
      if (v.kind() == K::Boolean) return v;
      // The words are matched after trimming and in any case; other strings must read as numbers,
      // so "2" gives True and "abc" raises the conversion error.
      if (v.kind() == K::String) {
        const QString t = v.toString().trimmed();
        for (const char* w : {"true", "yes", "on"})
          if (t.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) return rt::Variant(true);
        for (const char* w : {"false", "no", "off"})
          if (t.compare(QLatin1String(w), Qt::CaseInsensitive) == 0) return rt::Variant(false);
      }
      return rt::Variant(numberOf(v) != 0.0);
    }
    // A Byte is kept in a 16-bit variant, since 0..255 does not fit a signed 8-bit value.
    case dbByte: return rt::Variant(static_cast<int16_t>(wholeNumber(v, 0, 255)));
    case dbInteger: return rt::Variant(static_cast<int16_t>(wholeNumber(v, -32768, 32767)));
    case dbLong:
      return rt::Variant(static_cast<int32_t>(
          wholeNumber(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max())));
    case dbSingle: {
      const double d = numberOf(v);
      // Only finite values beyond float's range overflow, e.g. 1e39; infinities and NaN are
      // converted to float as they are.
      if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) overflowError();
      return rt::Variant(static_cast<float>(d));
    }
    case dbDouble:
    // Neither type is rounded or range-checked: a Currency value is kept as the plain double.
    case dbCurrency: return rt::Variant(numberOf(v));
    case dbDate: {
      if (v.kind() == K::Date) return v;
      double serial = 0;
      if (v.kind() == K::String) {
        const QString t = v.toString();
        // A string is read as date text first and as a number only when that fails; a serial out
        // of range is a conversion error, not an overflow.
        if (auto d = rt::ParseDateText(t)) serial = d->value;
        else if (auto n = rt::ParseNumber(t)) serial = *n;
        else conversionError();
      } else {
        serial = numberOf(v);
      }
      if (!rt::SerialInRange(serial)) conversionError();
      return rt::Variant(rt::DateSerial{serial});
    }
    case dbLongBinary:
      if (v.kind() == K::Bytes) return v;
      // Strings become their UTF-8 bytes; any other kind raises.
      if (v.kind() == K::String) return rt::Variant(v.toString().toUtf8());
      conversionError();
    default: return v;
  }
}

// The variant's kind decides how it binds; the field type matters only for an empty byte array.
void BindStored(sqlite3_stmt* st, int index, const rt::Variant& v, int type) {
  using K = rt::Variant::Kind;
  if (v.isNull() || v.isEmpty()) {
    sqlite3_bind_null(st, index);
    return;
  }
  switch (v.kind()) {
    // True binds as -1, the same value numberOf gives a Boolean.
    case K::Boolean: sqlite3_bind_int(st, index, v.toBool() ? -1 : 0); return;
    case K::Integer:
    case K::Long: sqlite3_bind_int64(st, index, v.toLong()); return;
    case K::Single: sqlite3_bind_double(st, index, static_cast<double>(v.toSingle())); return;
    case K::Double: sqlite3_bind_double(st, index, v.toDouble()); return;
    case K::Date: {
      // Dates are stored as text in DateStoreText's form, which ReadStored's Date case parses back
      // through ParseStoredDate.
      const QByteArray t = DateStoreText(v.toDate()).toUtf8();
      sqlite3_bind_text(st, index, t.constData(), t.size(), SQLITE_TRANSIENT);
      return;
    }
    case K::String: {
      const QByteArray t = v.toString().toUtf8();
      sqlite3_bind_text(st, index, t.constData(), t.size(), SQLITE_TRANSIENT);
      return;
    }
    case K::Bytes: {
      // the variant outlives the step (the caller keeps it), so no copy
      const QByteArray& b = v.toBytes();
      // An empty Long Binary value binds as a zero-length blob, so typeof() reports it as 'blob'
      // and not as null.
      if (type == dbLongBinary && b.isEmpty()) sqlite3_bind_zeroblob(st, index, 0);
      else sqlite3_bind_blob64(st, index, b.constData(), static_cast<sqlite3_uint64>(b.size()), SQLITE_TRANSIENT);
      return;
    }
    default: sqlite3_bind_null(st, index); return;
  }
}

void BindParam(sqlite3_stmt* st, int index, const rt::Variant& v) { BindStored(st, index, v, 0); }

// Values are bound by position 1..count. Only too few raise: with 3 placeholders and 1 value the
// message asks for 2 more, while values beyond the count are ignored.
void BindParams(sqlite3* db, sqlite3_stmt* st, const QList<rt::Variant>& params, const QString& sql) {
  const int want = sqlite3_bind_parameter_count(st);
  if (want > params.size())
    Raise(kErrTooFewParameters, QStringLiteral("参数不足，期待是 %1。").arg(want - params.size()));
  for (int i = 0; i < want; ++i) BindParam(st, i + 1, params[i]);
  Q_UNUSED(db);
  Q_UNUSED(sql);
}

// The field's type picks the result; a stored value that is not a number where one is expected
// comes back as its text instead of raising.
rt::Variant ReadStored(sqlite3_stmt* st, int col, int type) {
  const int kind = sqlite3_column_type(st, col);
  if (kind == SQLITE_NULL) return rt::Variant::Null();
  auto text = [&]() {
    const char* p = reinterpret_cast<const char*>(sqlite3_column_text(st, col));
    return QString::fromUtf8(p, sqlite3_column_bytes(st, col));
  };
  // Integers and floats are read as doubles; text, and blobs read as text, are parsed, and the
  // result is empty when that fails.
  auto number = [&]() -> std::optional<double> {
    if (kind == SQLITE_INTEGER || kind == SQLITE_FLOAT) return sqlite3_column_double(st, col);
    return rt::ParseNumber(text());
  };
  switch (type) {
    case dbText:
    case dbMemo:
      // A float in a text field is formatted by rt::NumberText; any other stored kind is taken as
      // SQLite's text of it.
      if (kind == SQLITE_FLOAT) return rt::Variant(rt::NumberText(sqlite3_column_double(st, col)));
      return rt::Variant(text());
    case dbBoolean: {
      const auto n = number();
      return n ? rt::Variant(*n != 0.0) : rt::Variant(text());
    }
    case dbByte:
    case dbInteger: {
      const auto n = number();
      // Byte and Integer are truncated toward zero, without rounding or a range check: 3.7 reads
      // as 3.
      return n ? rt::Variant(static_cast<int16_t>(*n)) : rt::Variant(text());
    }
    case dbLong:
      if (kind == SQLITE_INTEGER) {
        const sqlite3_int64 i = sqlite3_column_int64(st, col);
        if (i >= std::numeric_limits<int32_t>::min() && i <= std::numeric_limits<int32_t>::max())
          return rt::Variant(static_cast<int32_t>(i));
        // Integers beyond the 32-bit range come back as Double instead of wrapping: 3000000000
        // reads as 3e9.
        return rt::Variant(static_cast<double>(i));
      } else {
        const auto n = number();
        // Stored floats and number text are rounded half to even, as on writing: 2.5 reads as 2.
        return n ? rt::Variant(static_cast<int32_t>(rt::RoundHalfEven(*n))) : rt::Variant(text());
      }
    case dbSingle: {
      const auto n = number();
      return n ? rt::Variant(static_cast<float>(*n)) : rt::Variant(text());
    }
    case dbDouble:
    case dbCurrency: {
      const auto n = number();
      return n ? rt::Variant(*n) : rt::Variant(text());
    }
    case dbDate:
      if (kind == SQLITE_TEXT) {
        const QString t = text();
        if (auto d = ParseStoredDate(t)) return rt::Variant(*d);
        return rt::Variant(t);
      }
      // Integers, floats and blobs are taken as a serial through SQLite's conversion to double.
      return rt::Variant(rt::DateSerial{sqlite3_column_double(st, col)});
    case dbLongBinary:
    default: {
      if (kind == SQLITE_INTEGER) return rt::Variant(static_cast<int64_t>(sqlite3_column_int64(st, col)));
      if (kind == SQLITE_FLOAT) return rt::Variant(sqlite3_column_double(st, col));
      const void* p = sqlite3_column_blob(st, col);
      const int n = sqlite3_column_bytes(st, col);
      // Text in a field of an unknown type comes back as a string; in a Long Binary field it comes
      // back as bytes.
      if (type != dbLongBinary && kind == SQLITE_TEXT) return rt::Variant(QString::fromUtf8(static_cast<const char*>(p), n));
      return rt::Variant(QByteArray(static_cast<const char*>(p), n));
    }
  }
}

}  // namespace dao::detail
