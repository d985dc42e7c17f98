#include "platform/runtime/variant.h"

#include "platform/runtime/basic.h"
#include "platform/runtime/datetime.h"

#include <cmath>
#include <limits>

namespace rt {

RuntimeError::RuntimeError(int number, const QString& message)
    : std::runtime_error(message.toStdString()), number_(number), message_(message) {}

QString ErrorText(int number) {
  switch (number) {
    case 5: return QStringLiteral("无效的过程调用或参数");
    case 6: return QStringLiteral("溢出");
    case 7: return QStringLiteral("内存溢出");
    case 9: return QStringLiteral("下标越界");
    case 11: return QStringLiteral("除数为零");
    case 13: return QStringLiteral("类型不匹配");
    case 52: return QStringLiteral("文件名或文件号错误");
    case 53: return QStringLiteral("文件未找到");
    case 75: return QStringLiteral("路径/文件访问错误");
    case 76: return QStringLiteral("路径未找到");
    case 94: return QStringLiteral("无效使用 Null");
    case 380: return QStringLiteral("无效的属性值");
    case 481: return QStringLiteral("无效的图片");
    default: return QStringLiteral("应用程序定义的错误或对象定义的错误");
  }
}

void Raise(int number, const QString& message) {
  // An empty message is replaced by ErrorText(number), and numbers without a case of their own get
  // the default text.
  throw RuntimeError(number, message.isEmpty() ? ErrorText(number) : message);
}

Variant::Variant(int64_t l) {
  // -2147483648 fits and stays a Long. 5000000000 does not fit, so it is held as the Double 5e9.
  if (l >= std::numeric_limits<int32_t>::min() && l <= std::numeric_limits<int32_t>::max())
    v_ = static_cast<int32_t>(l);
  else
    v_ = static_cast<double>(l);
}

Variant::Variant(const QDateTime& dt) {
  // An invalid QDateTime, such as a default-constructed one, becomes Null rather than serial 0.
  if (dt.isValid()) v_ = ToSerial(dt);
  else v_ = NullTag{};
}

Variant::Kind Variant::kind() const {
  // The case numbers follow the order of the alternatives in v_ (EmptyTag 0 through QByteArray 9).
  // Reordering either list without the other misreads every value, and default covers index 9.
  switch (v_.index()) {
    case 0: return Kind::Empty;
    case 1: return Kind::Null;
    case 2: return Kind::Boolean;
    case 3: return Kind::Integer;
    case 4: return Kind::Long;
    case 5: return Kind::Single;
    case 6: return Kind::Double;
    case 7: return Kind::Date;
    case 8: return Kind::String;
    default: return Kind::Bytes;
  }
}

// This member counts Date and not Empty as numeric, while the free IsNumeric() below does the
// opposite and also accepts numeric text.
bool Variant::isNumeric() const {
  switch (kind()) {
    case Kind::Boolean:
    case Kind::Integer:
    case Kind::Long:
    case Kind::Single:
    case Kind::Double:
    case Kind::Date:
      return true;
    default:
      return false;
  }
}

namespace {

// The number a text stands for, or error 13.
double textNumber(const QString& s) {
  // A number is tried first, then True or False in any letter case after trimming, so " true "
  // gives -1. Any other text raises 13. Because Raise is [[noreturn]], no return is needed after
  // it.
  if (auto n = ParseNumber(s)) return *n;
  const QString t = s.trimmed();
  if (t.compare(QLatin1String("True"), Qt::CaseInsensitive) == 0) return -1.0;
  if (t.compare(QLatin1String("False"), Qt::CaseInsensitive) == 0) return 0.0;
  Raise(kErrTypeMismatch);
}

}  // namespace

double Variant::toDouble() const {
  switch (kind()) {
    case Kind::Empty: return 0.0;
    // Raise never returns, so the Null and Bytes cases cannot fall into the next case.
    case Kind::Null: Raise(kErrInvalidUseOfNull);
    case Kind::Boolean: return std::get<bool>(v_) ? -1.0 : 0.0;
    case Kind::Integer: return std::get<int16_t>(v_);
    case Kind::Long: return std::get<int32_t>(v_);
    case Kind::Single: return std::get<float>(v_);
    case Kind::Double: return std::get<double>(v_);
    case Kind::Date: return std::get<DateSerial>(v_).value;
    case Kind::String: return textNumber(std::get<QString>(v_));
    case Kind::Bytes: Raise(kErrTypeMismatch);
  }
  // This is reached only if kind() yields a value outside the enum.
  return 0.0;
}

bool Variant::toBool() const {
  switch (kind()) {
    case Kind::Boolean: return std::get<bool>(v_);
    case Kind::Empty: return false;
    default: return toDouble() != 0.0;
  }
}

int16_t Variant::toInteger() const {
  switch (kind()) {
    case Kind::Integer: return std::get<int16_t>(v_);
    case Kind::Boolean: return std::get<bool>(v_) ? -1 : 0;
    // Every kind other than Integer and Boolean is first read as a double and then narrowed by
    // CInt. A Long of 40000 is therefore read as 40000.0 before CInt sees it.
    default: return CInt(toDouble());
  }
}

int32_t Variant::toLong() const {
  switch (kind()) {
    case Kind::Integer: return std::get<int16_t>(v_);
    case Kind::Long: return std::get<int32_t>(v_);
    case Kind::Boolean: return std::get<bool>(v_) ? -1 : 0;
    default: return CLng(toDouble());
  }
}

float Variant::toSingle() const {
  if (kind() == Kind::Single) return std::get<float>(v_);
  const double d = toDouble();
  // Only finite values are checked: 1e39 raises 6, while infinities and NaN pass to the cast.
  if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max()) Raise(kErrOverflow);
  return static_cast<float>(d);
}

DateSerial Variant::toDate() const {
  switch (kind()) {
    case Kind::Date: return std::get<DateSerial>(v_);
    case Kind::Null: Raise(kErrInvalidUseOfNull);
    // Empty is serial 0, midnight on the epoch day itself.
    case Kind::Empty: return DateSerial{0.0};
    case Kind::Bytes: Raise(kErrTypeMismatch);
    case Kind::String: {
      const QString& s = std::get<QString>(v_);
      // Date text is tried before a plain number, so a text both readers accept is a date. A
      // number text must be a serial in range, or error 6 is raised.
      if (auto d = ParseDateText(s)) return *d;
      if (auto n = ParseNumber(s)) {
        if (!SerialInRange(*n)) Raise(kErrOverflow);
        return DateSerial{*n};
      }
      Raise(kErrTypeMismatch);
    }
    default: {
      const double d = toDouble();
      // Numeric kinds become serials directly, so True (-1.0) is one day before the epoch if
      // SerialInRange accepts it.
      if (!SerialInRange(d)) Raise(kErrOverflow);
      return DateSerial{d};
    }
  }
}

QDateTime Variant::toDateTime() const { return FromSerial(toDate()); }

QString Variant::toString() const {
  switch (kind()) {
    case Kind::Empty:
    case Kind::Null: return QString();
    case Kind::Boolean: return std::get<bool>(v_) ? QStringLiteral("True") : QStringLiteral("False");
    case Kind::Integer: return QString::number(std::get<int16_t>(v_));
    case Kind::Long: return QString::number(std::get<int32_t>(v_));
    case Kind::Single: return SingleText(std::get<float>(v_));
    case Kind::Double: return NumberText(std::get<double>(v_));
    case Kind::Date: return DateText(std::get<DateSerial>(v_));
    case Kind::String: return std::get<QString>(v_);
    // Bytes are decoded as UTF-8.
    case Kind::Bytes: return QString::fromUtf8(std::get<QByteArray>(v_));
  }
  return QString();
}

QByteArray Variant::toBytes() const {
  switch (kind()) {
    case Kind::Empty:
    case Kind::Null: return QByteArray();
    case Kind::Bytes: return std::get<QByteArray>(v_);
    // Numbers and dates are turned into their classic text first, so True gives the bytes of
    // "True".
    default: return toString().toUtf8();
  }
}

Variant operator&(const Variant& a, const Variant& b) {
  // The result is Null only when both sides are Null. Null & "a" gives "a" because Null's text is
  // "".
  if (a.isNull() && b.isNull()) return Variant::Null();
  return Variant(a.toString() + b.toString());
}

bool IsNull(const Variant& v) { return v.isNull(); }

bool IsNumeric(const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::Empty:
    case Variant::Kind::Boolean:
    case Variant::Kind::Integer:
    case Variant::Kind::Long:
    case Variant::Kind::Single:
    case Variant::Kind::Double:
      return true;
    case Variant::Kind::String:
      // Only text needs parsing here; every other kind is decided by its kind alone.
      return ParseNumber(v.toString()).has_value();
    default:  // Null, Date, Bytes
      return false;
  }
}

int VarType(const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::Empty: return 0;
    case Variant::Kind::Null: return 1;
    case Variant::Kind::Integer: return 2;
    case Variant::Kind::Long: return 3;
    case Variant::Kind::Single: return 4;
    case Variant::Kind::Double: return 5;
    case Variant::Kind::Date: return 7;
    case Variant::Kind::String: return 8;
    case Variant::Kind::Boolean: return 11;
    case Variant::Kind::Bytes: return 8192 + 17;
  }
  return 0;
}

QString TypeName(const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::Empty: return QStringLiteral("Empty");
    case Variant::Kind::Null: return QStringLiteral("Null");
    case Variant::Kind::Integer: return QStringLiteral("Integer");
    case Variant::Kind::Long: return QStringLiteral("Long");
    case Variant::Kind::Single: return QStringLiteral("Single");
    case Variant::Kind::Double: return QStringLiteral("Double");
    case Variant::Kind::Date: return QStringLiteral("Date");
    case Variant::Kind::String: return QStringLiteral("String");
    case Variant::Kind::Boolean: return QStringLiteral("Boolean");
    case Variant::Kind::Bytes: return QStringLiteral("Byte()");
  }
  return QString();
}

std::optional<int> CompareValues(const Variant& a, const Variant& b, bool ignoreCase) {
  using K = Variant::Kind;
  // Null is checked before any conversion, so comparing with Null never raises 94.
  if (a.isNull() || b.isNull()) return std::nullopt;
  auto isText = [](const Variant& v) { return v.kind() == K::String || v.kind() == K::Bytes; };
  auto sign = [](double x, double y) { return x < y ? -1 : (x > y ? 1 : 0); };
  const bool ta = isText(a), tb = isText(b);
  // Bytes count as text and are compared through their UTF-8 decoding.
  if (ta && tb) {
    const int r = QString::compare(a.toString(), b.toString(), ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive);
    return r < 0 ? -1 : (r > 0 ? 1 : 0);
  }
  // Empty reads as 0 and a Date as its serial, so Empty compared with 0 gives 0.
  if (!ta && !tb) return sign(a.toDouble(), b.toDouble());
  // One text, one number (or Empty).
  const Variant& text = ta ? a : b;
  const Variant& other = ta ? b : a;
  int r = 0;
  // r is worked out as the number side against the text side and is negated at the end when the
  // text was the left operand.
  if (other.isEmpty()) {
    // Empty against "" gives 0, and Empty against "x" gives -1 (Empty is smaller).
    r = text.toString().isEmpty() ? 0 : -1;
  } else if (auto n = ParseNumber(text.toString())) {
    r = sign(other.toDouble(), *n);
  } else {
    // A number against text that is not a number puts the number first.
    r = -1;
  }
  // Example: a = "abc", b = 5 gives r = -1 (5 is smaller), and the call returns 1.
  return ta ? -r : r;
}

}  // namespace rt
