/*
 * Implements the classic Format function for numbers and dates. Format first handles Null, an
 * empty pattern and the named formats, most of which are rewritten into a pattern and formatted
 * again. It then sends a pattern with digit places to the number path and one with date letters to
 * the date path. The number path splits the pattern into ;-separated sections, parses the chosen
 * one into a NumberSection, gets rounded digits from decimalDigits, then pads, groups and
 * decorates them. The date path tokenizes the pattern and renders each token from the serial; a
 * value that cannot be read as the needed kind comes back as its own text.
 */
#include "platform/runtime/format.h"

#include "platform/runtime/basic.h"
#include "platform/runtime/datetime.h"

#include <charconv>
#include <cmath>
#include <optional>
#include <string>
#include <vector>

namespace rt {

namespace {

// ---- numbers -----------------------------------------------------------

// |d| rounded half away from zero to `decimals` places, from its 15-digit
// decimal form. Gives the whole part's digits (no leading zeros; "" for 0)
// and exactly `decimals` fraction digits.
void decimalDigits(double d, int decimals, std::string& whole, std::string& frac) {
  // Works on the size only; the caller adds any minus sign. Zero, infinities and NaN keep the
  // empty whole part and all-zero fraction set here.
  d = std::fabs(d);
  whole.clear();
  frac.assign(static_cast<size_t>(decimals), '0');
  if (d == 0.0 || !std::isfinite(d)) return;
  char buf[64];
  // Precision 14 in scientific form gives 15 significant digits. Rounding from this decimal text
  // makes 1.005 to two places give 1.01, where the nearest binary value, just below 1.005, would
  // round down.
  auto res = std::to_chars(buf, buf + sizeof buf, d, std::chars_format::scientific, 14);
  std::string sci(buf, res.ptr);  // d.ddddddddddddddde+XX
  const auto epos = sci.find('e');
  std::string mant = sci.substr(0, 1) + sci.substr(2, epos - 2);
  const int exp = std::stoi(sci.substr(epos + 1));
  int point = exp + 1;  // digits before the point
  std::string all;
  // Values below 1 get leading zeros so the string starts at the units digit: 0.125 (exp -1, point
  // 0) becomes a 0 followed by the mantissa, with point 1.
  if (point <= 0) {
    all = std::string(static_cast<size_t>(1 - point), '0') + mant;
    point = 1;
  } else {
    all = mant;
    if (static_cast<int>(all.size()) < point) all.append(static_cast<size_t>(point) - all.size(), '0');
  }
  const size_t keep = static_cast<size_t>(point + decimals);
  if (all.size() > keep) {
    // For example, 0.125 to 2 places keeps 012, and the next digit 5 rounds that up to 013, giving
    // whole "" and frac 13.
    const bool up = all[keep] >= '5';
    all.resize(keep);
    if (up) {
      int i = static_cast<int>(keep) - 1;
      while (i >= 0 && all[static_cast<size_t>(i)] == '9') all[static_cast<size_t>(i--)] = '0';
      if (i >= 0) {
        ++all[static_cast<size_t>(i)];
      } else {
        // A carry out of every digit adds a leading 1 and moves the point: 9.99 to one place goes
        // 99 -> 00 -> 100, so whole is 10 and frac is 0.
        all.insert(all.begin(), '1');
        ++point;
      }
    }
  } else {
    all.append(keep - all.size(), '0');
  }
  whole = all.substr(0, static_cast<size_t>(point));
  frac = all.substr(static_cast<size_t>(point));
  const auto nz = whole.find_first_not_of('0');
  whole = nz == std::string::npos ? std::string() : whole.substr(nz);
}

struct NumberSection {
  QString prefix, suffix;
  int intZeros = 0;     // minimum digits before the point
  int fracZeros = 0;    // fraction digits always shown
  // fracPlaces counts the places after the point, and fracZeros is the position of the last 0
  // among them. So 0.#0 keeps two digits, while 0.0# trims 1.50 to 1.5.
  int fracPlaces = 0;   // fraction digits at most
  bool group = false;   // thousands separators
  bool percent = false;
  // Set when any digit place or decimal point was seen; without one the section prints only its
  // literal text.
  bool anyPlace = false;
};

// Splits a pattern at ";" outside quotes.
QStringList sections(const QString& pattern) {
  QStringList out;
  QString cur;
  bool quoted = false;
  for (int i = 0; i < pattern.size(); ++i) {
    const QChar c = pattern[i];
    if (c == u'"') quoted = !quoted;
    // A backslash keeps itself and the next character together, so an escaped ; never splits a
    // section. The list always has at least one entry, even for an empty pattern.
    if (c == u'\\' && i + 1 < pattern.size()) {
      cur += c;
      cur += pattern[++i];
      continue;
    }
    if (c == u';' && !quoted) {
      out << cur;
      cur.clear();
      continue;
    }
    cur += c;
  }
  out << cur;
  return out;
}

NumberSection parseNumberSection(const QString& p) {
  NumberSection s;
  bool seenPlace = false, seenPoint = false;
  for (int i = 0; i < p.size(); ++i) {
    const QChar c = p[i];
    QString literal;
    // Quoted text up to the closing quote, or the end, is one literal. i lands on the closing
    // quote, and the loop's ++i steps past it.
    if (c == u'"') {
      int j = i + 1;
      while (j < p.size() && p[j] != u'"') literal += p[j++];
      i = j;
    } else if (c == u'\\' && i + 1 < p.size()) {
      literal = p[++i];
    } else if (c == u'0' || c == u'#') {
      seenPlace = true;
      s.anyPlace = true;
      if (!seenPoint) {
        if (c == u'0') ++s.intZeros;
      } else {
        ++s.fracPlaces;
        if (c == u'0') s.fracZeros = s.fracPlaces;
      }
      continue;
    } else if (c == u'.') {
      // A point is the decimal point only the first time, and only after a digit place or right
      // before one, so the point in "No. 0" stays literal.
      if (!seenPoint && (seenPlace || (i + 1 < p.size() && (p[i + 1] == u'0' || p[i + 1] == u'#')))) {
        seenPoint = true;
        seenPlace = true;
        s.anyPlace = true;
        continue;
      }
      literal = c;
    } else if (c == u',') {
      // A comma after a digit place and before the point turns on grouping and is not printed; any
      // other comma is literal text.
      if (seenPlace && !seenPoint) {
        s.group = true;
        continue;
      }
      literal = c;
    } else if (c == u'%') {
      // The percent sign both scales the value by 100 and stays in the text, so 0.256 with 0.0%
      // gives 25.6%.
      s.percent = true;
      literal = c;
    } else {
      literal = c;
    }
    // Everything after the first digit place goes to the suffix, including literals between
    // places. So "0-0" counts two integer zeros and formats 5 as 05-.
    if (seenPlace) {
      s.suffix += literal;
    } else {
      s.prefix += literal;
    }
  }
  return s;
}

QString formatNumber(double d, const QString& pattern) {
  const QStringList secs = sections(pattern);
  QString sec = secs[0];
  bool useAbs = false;
  // The second section serves negatives only when it exists and is not empty. It prints the value
  // without a minus sign.
  if (d < 0 && secs.size() >= 2 && !secs[1].isEmpty()) {
    sec = secs[1];
    useAbs = true;
  }
  NumberSection s = parseNumberSection(sec);
  double value = s.percent ? d * 100.0 : d;
  std::string whole, frac;
  decimalDigits(value, s.fracPlaces, whole, frac);
  // Zero is judged after rounding, so -0.004 with 0.00 counts as zero. It then goes to a non-empty
  // third section if there is one, and never gets a minus sign.
  const bool zero = whole.empty() && frac.find_first_not_of('0') == std::string::npos;
  if (zero && secs.size() >= 3 && !secs[2].isEmpty()) {
    s = parseNumberSection(secs[2]);
    useAbs = true;
    decimalDigits(0.0, s.fracPlaces, whole, frac);
  }
  // A section without digit places prints only its literals, such as a word in a third section
  // used for zero.
  if (!s.anyPlace) return s.prefix + s.suffix;
  // Fraction: drop optional trailing zeros.
  while (static_cast<int>(frac.size()) > s.fracZeros && !frac.empty() && frac.back() == '0') frac.pop_back();
  // Integer zeros pad on the left. With none, as in #.##, a value below 1 has no digit before the
  // point: 0.5 gives .5.
  if (static_cast<int>(whole.size()) < s.intZeros)
    whole.insert(0, static_cast<size_t>(s.intZeros) - whole.size(), '0');
  QString intText = QString::fromLatin1(whole.data(), static_cast<int>(whole.size()));
  if (s.group) {
    for (int i = intText.size() - 3; i > 0; i -= 3) intText.insert(i, u',');
  }
  QString out = s.prefix + intText;
  if (!frac.empty()) out += u'.' + QString::fromLatin1(frac.data(), static_cast<int>(frac.size()));
  out += s.suffix;
  // A minus sign from the first section goes in front of the prefix.
  if (d < 0 && !useAbs && !zero) out.prepend(u'-');
  return out;
}

// ---- dates -------------------------------------------------------------

struct DateToken {
  // Adjacent literal pieces are merged into one token by tokenizeDate.
  QChar kind;  // 'y','m','d','h','n','s','w','q','c','A' (AM/PM), 'a' (A/P), 0 = literal
  int count = 0;
  QString text;  // literal text or the AM/PM form written
  bool minute = false;
};

bool startsWithCI(const QString& p, int i, QLatin1String what) {
  return p.mid(i, what.size()).compare(what, Qt::CaseInsensitive) == 0;
}

std::vector<DateToken> tokenizeDate(const QString& p) {
  std::vector<DateToken> t;
  auto literal = [&](const QString& s) {
    if (!t.empty() && t.back().kind.isNull()) t.back().text += s;
    else t.push_back({QChar(), 0, s, false});
  };
  for (int i = 0; i < p.size();) {
    const QChar c = p[i];
    const QChar lc = c.toLower();
    if (c == u'"') {
      int j = i + 1;
      QString s;
      while (j < p.size() && p[j] != u'"') s += p[j++];
      literal(s);
      i = j + 1;
      continue;
    }
    if (c == u'\\' && i + 1 < p.size()) {
      literal(QString(p[i + 1]));
      i += 2;
      continue;
    }
    // AM/PM and A/P are matched before letter runs. The written text is kept so that the case of
    // its first letter picks the output case.
    if (startsWithCI(p, i, QLatin1String("am/pm"))) {
      t.push_back({QChar(u'A'), 1, p.mid(i, 5), false});
      i += 5;
      continue;
    }
    if (startsWithCI(p, i, QLatin1String("a/p"))) {
      t.push_back({QChar(u'a'), 1, p.mid(i, 3), false});
      i += 3;
      continue;
    }
    if (lc == u'y' || lc == u'm' || lc == u'd' || lc == u'h' || lc == u'n' || lc == u's' ||
        lc == u'w' || lc == u'q' || lc == u'c') {
      int j = i;
      while (j < p.size() && p[j].toLower() == lc) ++j;
      // A run of one letter, in any mix of case, is one token whose count is the run length: yyyy
      // gives y with count 4.
      t.push_back({lc, j - i, QString(), false});
      i = j;
      continue;
    }
    literal(QString(c));
    ++i;
  }
  // m/mm is minutes right after an hour token or right before a seconds token.
  for (size_t k = 0; k < t.size(); ++k) {
    // Literals are skipped when looking for neighbours, so in h:m the m is minutes. Runs of three
    // or more m are always month names.
    if (t[k].kind != u'm' || t[k].count > 2) continue;
    const DateToken* prev = nullptr;
    for (size_t j = k; j-- > 0;)
      if (!t[j].kind.isNull()) {
        prev = &t[j];
        break;
      }
    const DateToken* next = nullptr;
    for (size_t j = k + 1; j < t.size(); ++j)
      if (!t[j].kind.isNull()) {
        next = &t[j];
        break;
      }
    if ((prev && prev->kind == u'h') || (next && next->kind == u's')) t[k].minute = true;
  }
  return t;
}

// A pattern with digit places (0 or #, outside quotes) is a number pattern,
// its letters being literal text ("0.0 MB"); otherwise a pattern with date
// letters is a date pattern.
bool hasDigitPlaces(const QString& p) {
  bool quoted = false;
  for (int i = 0; i < p.size(); ++i) {
    const QChar c = p[i];
    if (c == u'"') quoted = !quoted;
    else if (!quoted && c == u'\\') ++i;
    else if (!quoted && (c == u'0' || c == u'#')) return true;
  }
  return false;
}

bool isDatePattern(const QString& p) {
  if (hasDigitPlaces(p)) return false;
  // Any of the date letters outside quotes makes this a date pattern. Text in a pattern without
  // digit places must therefore be quoted or escaped to print as it stands.
  for (const DateToken& t : tokenizeDate(p))
    if (!t.kind.isNull()) return true;
  return false;
}

QString pad2(int v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); }

QString formatDate(DateSerial serial, const QString& pattern) {
  const QDate d = DateOfSerial(serial);
  const QTime tm = TimeOfSerial(serial);
  const std::vector<DateToken> tokens = tokenizeDate(pattern);
  bool twelve = false;
  for (const DateToken& t : tokens)
    if (t.kind == u'A' || t.kind == u'a') twelve = true;
  static const char16_t* weekNames[] = {u"日", u"一", u"二", u"三", u"四", u"五", u"六"};
  static const char16_t* monthNames[] = {u"一", u"二", u"三", u"四", u"五", u"六",
                                         u"七", u"八", u"九", u"十", u"十一", u"十二"};
  const int weekday = d.dayOfWeek() % 7;  // Sunday 0
  QString out;
  for (const DateToken& t : tokens) {
    const char16_t k = t.kind.unicode();
    switch (k) {
      case 0:
        out += t.text;
        break;
      case u'y':
        // yyy and longer give the four-digit year, yy its last two digits, and a single y the day
        // of the year.
        if (t.count >= 3) out += QStringLiteral("%1").arg(d.year(), 4, 10, QLatin1Char('0'));
        else if (t.count == 2) out += pad2(d.year() % 100);
        else out += QString::number(d.dayOfYear());
        break;
      case u'm':
        // Minutes when tokenizeDate marked the run; otherwise the month as a number, as a padded
        // number, or as a name for three letters or more.
        if (t.minute) out += t.count == 2 ? pad2(tm.minute()) : QString::number(tm.minute());
        else if (t.count == 1) out += QString::number(d.month());
        else if (t.count == 2) out += pad2(d.month());
        else out += QString::fromUtf16(monthNames[d.month() - 1]) + QStringLiteral("月");
        break;
      case u'd':
        // Counts 3 and 4 give the weekday name with different prefixes, 5 the unpadded y-m-d date,
        // and 6 or more the date with year, month and day markers.
        if (t.count == 1) out += QString::number(d.day());
        else if (t.count == 2) out += pad2(d.day());
        else if (t.count == 3) out += QStringLiteral("周") + QString::fromUtf16(weekNames[weekday]);
        else if (t.count == 4) out += QStringLiteral("星期") + QString::fromUtf16(weekNames[weekday]);
        else if (t.count == 5) out += QStringLiteral("%1-%2-%3").arg(d.year()).arg(d.month()).arg(d.day());
        else out += QStringLiteral("%1年%2月%3日").arg(d.year()).arg(d.month()).arg(d.day());
        break;
      case u'h': {
        int h = tm.hour();
        if (twelve) {
          h %= 12;
          if (h == 0) h = 12;
        }
        out += t.count >= 2 ? pad2(h) : QString::number(h);
        break;
      }
      case u'n':
        out += t.count >= 2 ? pad2(tm.minute()) : QString::number(tm.minute());
        break;
      case u's':
        out += t.count >= 2 ? pad2(tm.second()) : QString::number(tm.second());
        break;
      case u'w':
        if (t.count == 1) out += QString::number(weekday + 1);
        else {
          // Week of the year, the week starting on Sunday and week 1 holding 1 January.
          const QDate jan1(d.year(), 1, 1);
          // If 1 January is a Saturday, offset is 6, so 2 January (a Sunday, day 2) gives (1 + 6)
          // / 7 + 1 = week 2.
          const int offset = jan1.dayOfWeek() % 7;
          out += QString::number((d.dayOfYear() - 1 + offset) / 7 + 1);
        }
        break;
      case u'q':
        out += QString::number((d.month() - 1) / 3 + 1);
        break;
      case u'c':
        out += DateText(serial);
        break;
      case u'A': {
        const bool pm = tm.hour() >= 12;
        const bool lower = t.text.at(0).isLower();
        out += pm ? (lower ? QStringLiteral("pm") : QStringLiteral("PM"))
                  : (lower ? QStringLiteral("am") : QStringLiteral("AM"));
        break;
      }
      case u'a': {
        const bool pm = tm.hour() >= 12;
        const bool lower = t.text.at(0).isLower();
        out += pm ? (lower ? u'p' : u'P') : (lower ? u'a' : u'A');
        break;
      }
      default:
        break;
    }
  }
  return out;
}

// The value as a date serial for a date pattern, or nothing.
std::optional<DateSerial> dateOf(const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::Date:
      return v.toDate();
    case Variant::Kind::String: {
      const QString s = v.toString();
      if (auto d = ParseDateText(s)) return d;
      // Text that is no date but a number within the serial range is read as a serial, so a plain
      // day count formats as a date.
      if (auto n = ParseNumber(s); n && SerialInRange(*n)) return DateSerial{*n};
      return std::nullopt;
    }
    case Variant::Kind::Empty:
    case Variant::Kind::Boolean:
    case Variant::Kind::Integer:
    case Variant::Kind::Long:
    case Variant::Kind::Single:
    // Numeric kinds count as serials only within the classic range; outside it Format returns the
    // value's own text.
    case Variant::Kind::Double: {
      const double d = v.toDouble();
      if (!SerialInRange(d)) return std::nullopt;
      return DateSerial{d};
    }
    default:
      return std::nullopt;
  }
}

std::optional<double> numberOf(const Variant& v) {
  switch (v.kind()) {
    case Variant::Kind::String:
      return ParseNumber(v.toString());
    case Variant::Kind::Null:
    case Variant::Kind::Bytes:
      return std::nullopt;
    case Variant::Kind::Single:
      // The Single's own shortest decimal form, so that 12.345f rounds as 12.345.
      return ParseNumber(v.toString());
    default:
      return v.toDouble();
  }
}

}  // namespace

QString Format(const Variant& value, const QString& pattern) {
  // Null gives an empty text for any pattern, and an empty pattern gives the value's own text.
  if (value.isNull()) return QString();
  if (pattern.isEmpty()) return value.toString();

  // Named formats are matched trimmed and case-insensitively; most of them are rewritten to a
  // pattern and formatted again through this function.
  const QString named = pattern.trimmed().toLower();
  if (named == QLatin1String("general number")) {
    if (auto n = numberOf(value)) return NumberText(*n);
    return value.toString();
  }
  if (named == QLatin1String("fixed")) return Format(value, QStringLiteral("0.00"));
  if (named == QLatin1String("standard")) return Format(value, QStringLiteral("#,##0.00"));
  if (named == QLatin1String("percent")) return Format(value, QStringLiteral("0.00%"));
  if (named == QLatin1String("general date")) {
    if (auto d = dateOf(value)) return DateText(*d);
    return value.toString();
  }
  if (named == QLatin1String("long date")) return Format(value, QStringLiteral("yyyy\"年\"m\"月\"d\"日\""));
  if (named == QLatin1String("short date")) return Format(value, QStringLiteral("yyyy-m-d"));
  if (named == QLatin1String("long time")) return Format(value, QStringLiteral("h:mm:ss"));
  if (named == QLatin1String("short time")) return Format(value, QStringLiteral("hh:mm"));
  if (named == QLatin1String("yes/no") || named == QLatin1String("true/false") ||
      named == QLatin1String("on/off")) {
    auto n = numberOf(value);
    if (!n) return value.toString();
    // Any non-zero number counts as true, so 0.5 gives Yes; text that is no number comes back
    // unchanged.
    const bool t = *n != 0.0;
    if (named == QLatin1String("yes/no")) return t ? QStringLiteral("Yes") : QStringLiteral("No");
    if (named == QLatin1String("on/off")) return t ? QStringLiteral("On") : QStringLiteral("Off");
    return t ? QStringLiteral("True") : QStringLiteral("False");
  }

  // This date test fails for any pattern with digit places, so a pattern such as 0.00 always takes
  // the number path.
  if (isDatePattern(pattern)) {
    if (auto d = dateOf(value)) return formatDate(*d, pattern);
    return value.toString();
  }
  if (auto n = numberOf(value)) return formatNumber(*n, pattern);
  return value.toString();
}

}  // namespace rt
