// Jet statements and expressions translated for SQLite.
#include "platform/dao/internal.h"

#include "platform/runtime/datetime.h"

#include <QHash>
#include <QRegularExpression>

namespace dao::detail {

namespace {

// Translates Jet-dialect SQL text into SQLite SQL. Tokenize splits the text into typed tokens, and
// TranslateTokens rewrites any range of them: bracketed names are quoted, string and # date
// literals are re-quoted, some operators and words are replaced, and listed function calls are
// renamed. TranslateSql handles CREATE TABLE, DELETE * and SELECT TOP n itself and sends
// everything else through TranslateTokens. AnalyzeSelect spots single-table selects of plain
// fields, and JetColumns returns the parsed column list of a CREATE TABLE. Most helpers index
// tokens through a "sig" list of the positions of non-Space tokens, and every malformed input ends
// in syntaxError.
bool isIdentStart(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c.unicode() > 127; }
bool isIdentChar(QChar c) { return isIdentStart(c) || c.isDigit() || c == QLatin1Char('$'); }

// Never returns: raises kErrSyntax with the offending text placed in the message, so callers can
// treat any later line as reached only on valid input.
[[noreturn]] void syntaxError(const QString& text) {
  Raise(kErrSyntax, QStringLiteral("查询表达式“%1”中有语法错误。").arg(text));
}

// #2003-10-1#, #10/1/2003#, #2003-10-1 12:30:00# -> 'YYYY-MM-DD HH:MM:SS'
QString dateLiteral(const QString& body) {
  QString s = body.trimmed();
  // month/day/year as the engine reads a # literal with slashes and the year last
  const QRegularExpression mdy(QStringLiteral("^(\\d{1,2})/(\\d{1,2})/(\\d{2,4})(.*)$"));
  // Example: "10/1/2003 12:30" becomes "2003-10-1 12:30" before parsing; text that does not start
  // with that shape goes to ParseDateText unchanged.
  const auto m = mdy.match(s);
  if (m.hasMatch()) s = m.captured(3) + QLatin1Char('-') + m.captured(1) + QLatin1Char('-') + m.captured(2) + m.captured(4);
  const auto d = rt::ParseDateText(s);
  // An unparseable date reports the literal with its # signs put back.
  if (!d) syntaxError(QLatin1Char('#') + body + QLatin1Char('#'));
  return DateStoreText(*d);
}

QString stringLiteral(const QString& v) {
  QString t = v;
  // Doubling each single quote escapes it for SQL, so O'Neil becomes 'O''Neil'.
  t.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + t + QLatin1Char('\'');
}

// Keys are lower case, and callers lower the identifier before looking it up. Some Jet names map
// to the same target (csng and cdbl both go to jet_cdbl), and iif and abs keep their own names.
const QHash<QString, QString>& functionNames() {
  static const QHash<QString, QString> names = {
      {"instr", "jet_instr"},       {"lcase", "jet_lcase"},     {"ucase", "jet_ucase"},
      {"left", "jet_left"},         {"right", "jet_right"},     {"mid", "jet_mid"},
      {"len", "jet_len"},           {"trim", "jet_trim"},       {"ltrim", "jet_ltrim"},
      {"rtrim", "jet_rtrim"},       {"datevalue", "jet_datevalue"}, {"cdate", "jet_cdate"},
      {"year", "jet_year"},         {"month", "jet_month"},     {"day", "jet_day"},
      {"hour", "jet_hour"},         {"minute", "jet_minute"},   {"second", "jet_second"},
      {"val", "jet_val"},           {"cstr", "jet_cstr"},       {"clng", "jet_clng"},
      {"cint", "jet_cint"},         {"cdbl", "jet_cdbl"},       {"csng", "jet_cdbl"},
      {"nz", "jet_nz"},             {"now", "jet_now"},         {"date", "jet_date"},
      {"iif", "iif"},               {"abs", "abs"},             {"int", "jet_int"},
      {"fix", "jet_fix"},           {"space", "jet_space"},     {"string", "jet_string"},
      {"asc", "jet_asc"},           {"chr", "jet_chr"},         {"sgn", "sign"},
  };
  return names;
}

// Returns the first non-Space index at or after i, or `to` when there is none.
int nextSignificant(const QList<Token>& toks, int i, int to) {
  while (i < to && toks[i].kind == Token::Space) ++i;
  return i;
}

// Returns the last non-Space index at or before i, or from - 1 when there is none.
int prevSignificant(const QList<Token>& toks, int i, int from) {
  while (i >= from && toks[i].kind == Token::Space) --i;
  return i;
}

bool isWord(const Token& t, const char* w) {
  return t.kind == Token::Ident && t.text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
}

}  // namespace

QString Quote(const QString& name) {
  QString n = name;
  // Double quotes inside the name are doubled, so a"b becomes "a""b".
  n.replace(QLatin1Char('"'), QLatin1String("\"\""));
  return QLatin1Char('"') + n + QLatin1Char('"');
}

QList<Token> Tokenize(const QString& s) {
  QList<Token> out;
  const int n = s.size();
  int i = 0;
  auto push = [&](Token::Kind k, QString text) { out.append(Token{k, std::move(text)}); };
  while (i < n) {
    const QChar c = s[i];
    // A whole run of whitespace becomes one Space token, so adjacent Space tokens appear only
    // after a caller removes the tokens between them.
    if (c.isSpace()) {
      int j = i;
      while (j < n && s[j].isSpace()) ++j;
      push(Token::Space, s.mid(i, j - i));
      i = j;
    } else if (c == QLatin1Char('[')) {
      // This first check rejects "[" with no "]" anywhere after it before the name is assembled.
      const int j = s.indexOf(QLatin1Char(']'), i + 1);
      if (j < 0) syntaxError(s);
      // "]]" inside a bracketed name stands for one "]"
      QString name;
      int k = i + 1;
      while (true) {
        // Trace for [a]]b]: the first "]" ends "a", the next char is "]" so one "]" is added and
        // scanning resumes at "b", and the final "]" closes the name "a]b".
        const int e = s.indexOf(QLatin1Char(']'), k);
        if (e < 0) syntaxError(s);
        name += s.mid(k, e - k);
        if (e + 1 < n && s[e + 1] == QLatin1Char(']')) {
          name += QLatin1Char(']');
          k = e + 2;
          continue;
        }
        i = e + 1;
        break;
      }
      push(Token::Name, name);
    } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
      // Both quote kinds make a String token, and a doubled quote char stands for one, so "a""b"
      // yields a"b. TranslateTokens later writes every String with single quotes.
      QString v;
      int j = i + 1;
      while (true) {
        if (j >= n) syntaxError(s);
        if (s[j] == c) {
          if (j + 1 < n && s[j + 1] == c) {
            v += c;
            j += 2;
            continue;
          }
          break;
        }
        v += s[j++];
      }
      push(Token::String, v);
      i = j + 1;
    } else if (c == QLatin1Char('#')) {
      // The body between the # signs is kept raw; TranslateTokens converts it, so a bad date is
      // reported only during translation.
      const int j = s.indexOf(QLatin1Char('#'), i + 1);
      if (j < 0) syntaxError(s);
      push(Token::Date, s.mid(i + 1, j - i - 1));
      i = j + 1;
    } else if (c.isDigit() || (c == QLatin1Char('.') && i + 1 < n && s[i + 1].isDigit())) {
      int j = i;
      while (j < n && (s[j].isDigit() || s[j] == QLatin1Char('.'))) ++j;
      // An exponent is taken only when a digit follows the e and its optional sign: "2.5E+3" is
      // one Number, but in "1e" the number stops at "1" and "e" starts an Ident.
      if (j < n && (s[j] == QLatin1Char('e') || s[j] == QLatin1Char('E'))) {
        int k = j + 1;
        if (k < n && (s[k] == QLatin1Char('+') || s[k] == QLatin1Char('-'))) ++k;
        if (k < n && s[k].isDigit()) {
          j = k;
          while (j < n && s[j].isDigit()) ++j;
        }
      }
      push(Token::Number, s.mid(i, j - i));
      i = j;
    } else if (isIdentStart(c)) {
      int j = i;
      while (j < n && isIdentChar(s[j])) ++j;
      push(Token::Ident, s.mid(i, j - i));
      i = j;
    } else if (c == QLatin1Char('?')) {
      push(Token::Param, QStringLiteral("?"));
      ++i;
    } else if (c == QLatin1Char('(')) {
      push(Token::LParen, QStringLiteral("("));
      ++i;
    } else if (c == QLatin1Char(')')) {
      push(Token::RParen, QStringLiteral(")"));
      ++i;
    } else if (c == QLatin1Char(',')) {
      push(Token::Comma, QStringLiteral(","));
      ++i;
    } else if (c == QLatin1Char('.')) {
      push(Token::Dot, QStringLiteral("."));
      ++i;
    } else if (c == QLatin1Char('*')) {
      push(Token::Star, QStringLiteral("*"));
      ++i;
    } else if (c == QLatin1Char(';')) {
      // Every ";" is dropped, wherever it appears.
      ++i;  // a closing semicolon adds nothing
    } else {
      // Two-character operators are tried first, so "<=" stays one Op. Any other unknown char,
      // such as "&", becomes a one-char Op.
      static const QStringList twoChar = {"<>", "<=", ">=", "!=", "||", "=="};
      const QString two = s.mid(i, 2);
      if (twoChar.contains(two)) {
        push(Token::Op, two);
        i += 2;
      } else {
        push(Token::Op, QString(c));
        ++i;
      }
    }
  }
  return out;
}

// Translates tokens [from, to) into SQLite text. Callers usually trim the result, because a
// leading or trailing Space token yields a space.
QString TranslateTokens(const QList<Token>& toks, int from, int to) {
  QString out;
  // closing texts for the parentheses opened so far ("" for a plain one)
  QList<QString> closers;
  for (int i = from; i < to; ++i) {
    const Token& t = toks[i];
    switch (t.kind) {
      case Token::Space:
        // Writing one space only when the previous token is not also Space collapses the adjacent
        // Space tokens left behind when TranslateSql removes tokens.
        if (i == from || toks[i - 1].kind != Token::Space) out += QLatin1Char(' ');
        break;
      case Token::Name: out += Quote(t.text); break;
      case Token::String: out += stringLiteral(t.text); break;
      case Token::Date: out += QLatin1Char('\'') + dateLiteral(t.text) + QLatin1Char('\''); break;
      case Token::Number:
      case Token::Param:
      case Token::Comma:
      case Token::Dot:
      case Token::Star: out += t.text; break;
      case Token::LParen:
        closers.append(QString());
        out += t.text;
        break;
      case Token::RParen:
        out += QLatin1Char(')');
        // Each ")" pops the closer pushed by its matching "(" or by an IsNull rewrite. Inner plain
        // parentheses push "", so nesting keeps the rewrite closing at the right ")".
        if (!closers.isEmpty()) out += closers.takeLast();
        break;
      case Token::Op:
        if (t.text == QLatin1String("&")) out += QLatin1String("||");
        else if (t.text == QLatin1String("==")) out += QLatin1Char('=');
        else out += t.text;
        break;
      case Token::Ident: {
        const QString lower = t.text.toLower();
        const int nx = nextSignificant(toks, i + 1, to);
        // A call is an identifier whose next non-space token is "(". A member is one preceded by
        // ".", and members are written unchanged, so t.Left stays a column reference.
        const bool call = nx < to && toks[nx].kind == Token::LParen;
        const int pv = prevSignificant(toks, i - 1, from);
        const bool member = pv >= from && toks[pv].kind == Token::Dot;
        // Example: IsNull([a]) becomes (typeof("a") = 'null'). The ")" written for the call's own
        // parenthesis is followed by the pushed closer.
        if (call && !member && lower == QLatin1String("isnull")) {
          // IsNull(x) -> (typeof(x) = 'null'): the type test reads no picture bytes
          out += QLatin1String("(typeof(");
          closers.append(QStringLiteral(" = 'null')"));
          // Jumping to the "(" also skips any spaces between the name and it.
          i = nx;  // the opening parenthesis is written here
        } else if (call && !member && functionNames().contains(lower)) {
          out += functionNames().value(lower);
        } else if (!call && !member && lower == QLatin1String("true")) {
          // True and False become -1 and 0 only when not followed by "(".
          out += QLatin1String("-1");
        } else if (!call && !member && (lower == QLatin1String("false"))) {
          out += QLatin1Char('0');
        } else if (!member && lower == QLatin1String("mod")) {
          out += QLatin1Char('%');
        } else if (!member && lower == QLatin1String("distinctrow")) {
          out += QLatin1String("DISTINCT");
        } else {
          out += t.text;
        }
        break;
      }
      case Token::End: break;
    }
  }
  return out;
}

// True when the first non-Space token is the word SELECT, in any letter case.
bool IsSelect(const QList<Token>& toks) {
  const int i = nextSignificant(toks, 0, toks.size());
  return i < toks.size() && isWord(toks[i], "select");
}

// Returns a SimpleSelect only for the form SELECT * or SELECT name, name… FROM one table, with
// optional WHERE and ORDER BY. Any other shape gives nullopt.
std::optional<SimpleSelect> AnalyzeSelect(const QList<Token>& toks) {
  // significant tokens with their positions
  QList<int> sig;
  for (int i = 0; i < toks.size(); ++i)
    if (toks[i].kind != Token::Space) sig.append(i);
  if (sig.isEmpty() || !isWord(toks[sig[0]], "select")) return std::nullopt;
  // Top-level words that take a query out of the simple form.
  int depth = 0;
  int fromAt = -1, whereAt = -1, orderAt = -1;
  for (int k = 1; k < sig.size(); ++k) {
    const Token& t = toks[sig[k]];
    if (t.kind == Token::LParen) ++depth;
    else if (t.kind == Token::RParen) --depth;
    // Only words outside parentheses count, so a DISTINCT or JOIN inside a subquery or call does
    // not reject the query.
    if (depth != 0 || t.kind != Token::Ident) continue;
    if (isWord(t, "distinct") || isWord(t, "distinctrow") || isWord(t, "top") || isWord(t, "group") ||
        isWord(t, "having") || isWord(t, "union") || isWord(t, "join") || isWord(t, "into") ||
        isWord(t, "limit"))
      return std::nullopt;
    if (isWord(t, "from") && fromAt < 0) fromAt = k;
    else if (isWord(t, "where") && whereAt < 0 && fromAt >= 0) whereAt = k;
    else if (isWord(t, "order") && orderAt < 0 && fromAt >= 0 && k + 1 < sig.size() && isWord(toks[sig[k + 1]], "by"))
      orderAt = k;
  }
  if (fromAt < 0) return std::nullopt;
  SimpleSelect s;
  // the field list: * or plain names (with AS aliases not allowed: they are read-only expressions)
  if (fromAt == 2 && toks[sig[1]].kind == Token::Star) {
  } else {
    bool expectName = true;
    for (int k = 1; k < fromAt; ++k) {
      const Token& t = toks[sig[k]];
      // A field must be a bracketed name or an identifier not in functionNames, with commas
      // between. Any expression, alias or call returns nullopt.
      if (expectName && (t.kind == Token::Name || (t.kind == Token::Ident && !functionNames().contains(t.text.toLower())))) {
        s.fields.append(t.text);
        expectName = false;
      } else if (!expectName && t.kind == Token::Comma) {
        expectName = true;
      } else {
        return std::nullopt;
      }
    }
    // Still expecting a name here means the list was empty or ended with a comma.
    if (expectName) return std::nullopt;
  }
  // FROM one table name
  const int end = whereAt >= 0 ? whereAt : (orderAt >= 0 ? orderAt : sig.size());
  // Exactly one token must lie between FROM and the next clause. In "SELECT * FROM t WHERE x=1"
  // FROM is at 2 and WHERE at 4, so 4 == 2 + 2 passes, while "FROM a, b" fails.
  if (end != fromAt + 2) return std::nullopt;
  const Token& table = toks[sig[fromAt + 1]];
  if (table.kind != Token::Name && table.kind != Token::Ident) return std::nullopt;
  s.table = table.text;
  if (whereAt >= 0) {
    const int whereEnd = orderAt >= 0 ? sig[orderAt] : toks.size();
    s.where = TranslateTokens(toks, sig[whereAt] + 1, whereEnd).trimmed();
  }
  // Starting after sig[orderAt + 1] skips the BY token, so orderBy holds only the sort terms.
  if (orderAt >= 0) s.orderBy = TranslateTokens(toks, sig[orderAt + 1] + 1, toks.size()).trimmed();
  return s;
}

namespace {

// CREATE TABLE name (col type[(n)] [constraints], ...): the Jet types are
// kept as declared; text fields compare without regard to letter case;
// Long Binary fields are stored behind the others (so reading a row's small
// fields never walks a picture) with their field position in the declaration.
struct CreateTable {
  QString name;
  QList<JetColumnDef> fields;  // in declared order
  QStringList constraints;     // table constraints
};

CreateTable parseCreateTable(const QList<Token>& toks, const QList<int>& sig) {
  // sig[0] CREATE, sig[1] TABLE, sig[2] name, sig[3] (
  if (sig.size() < 5 || toks[sig[3]].kind != Token::LParen) syntaxError(TranslateTokens(toks, 0, toks.size()));
  const Token& nameTok = toks[sig[2]];
  if (nameTok.kind != Token::Name && nameTok.kind != Token::Ident && nameTok.kind != Token::String)
    syntaxError(nameTok.text);
  CreateTable out;
  out.name = nameTok.text;
  // split the column list at top-level commas
  QList<QList<int>> parts;
  QList<int> cur;
  int depth = 0;
  int k = 4;
  for (; k < sig.size(); ++k) {
    const Token& t = toks[sig[k]];
    if (t.kind == Token::LParen) ++depth;
    if (t.kind == Token::RParen) {
      // The first ")" at depth 0 closes the column list. Tokens after it are ignored, and a list
      // with no closing ")" is a syntax error.
      if (depth == 0) break;
      --depth;
    }
    if (depth == 0 && t.kind == Token::Comma) {
      parts.append(cur);
      cur.clear();
    } else {
      cur.append(sig[k]);
    }
  }
  if (k >= sig.size()) syntaxError(TranslateTokens(toks, 0, toks.size()));
  parts.append(cur);
  int fieldIndex = 0;
  for (const QList<int>& p : parts) {
    if (p.isEmpty()) syntaxError(TranslateTokens(toks, 0, toks.size()));
    const Token& first = toks[p[0]];
    // A table constraint is rebuilt token by token with single spaces between translated tokens,
    // and it does not advance fieldIndex.
    if (isWord(first, "constraint") || isWord(first, "primary") || isWord(first, "unique")) {
      QString c;
      for (int idx : p) c += TranslateTokens(toks, idx, idx + 1) + QLatin1Char(' ');
      out.constraints.append(c.trimmed());
      continue;
    }
    if (p.size() < 2 || toks[p[1]].kind != Token::Ident) syntaxError(first.text);
    int type = ParseJetType(toks[p[1]].text).type;
    int size = DefaultSize(type);
    int j = 2;
    if (j < p.size() && toks[p[j]].kind == Token::LParen) {
      if (j + 2 < p.size() && toks[p[j + 1]].kind == Token::Number && toks[p[j + 2]].kind == Token::RParen) {
        // A size is read for any type but kept only for Text, which must end up in 1..255. Other
        // types keep their DefaultSize.
        if (type == dbText) size = toks[p[j + 1]].text.toInt();
        j += 3;
      } else {
        syntaxError(toks[p[1]].text);
      }
    }
    if (type == dbText && (size <= 0 || size > 255)) syntaxError(toks[p[1]].text);
    JetColumnDef def;
    def.name = first.text;
    // A long-binary column records its position among the columns in its type text. Example: in "a
    // TEXT, b LONGBINARY", if LONGBINARY parses as dbLongBinary, b is declared LONGBINARY(1).
    def.type = type == dbLongBinary ? QStringLiteral("LONGBINARY(%1)").arg(fieldIndex) : DeclareJetType(type, size);
    for (; j < p.size(); ++j) def.rest += QLatin1Char(' ') + TranslateTokens(toks, p[j], p[j] + 1);
    // Text and Memo columns get COLLATE NOCASE unless the column already names a COLLATE.
    if ((type == dbText || type == dbMemo) && !def.rest.contains(QLatin1String("COLLATE"), Qt::CaseInsensitive))
      def.rest += QLatin1String(" COLLATE NOCASE");
    out.fields.append(def);
    ++fieldIndex;
  }
  return out;
}

QString translateCreateTable(const QList<Token>& toks, const QList<int>& sig) {
  const CreateTable t = parseCreateTable(toks, sig);
  // picture fields, then table constraints, behind the other fields
  QStringList front, back;
  // The stored type text is parsed again to pick the partition. Output order is non-picture
  // columns in declared order, then picture columns, then table constraints.
  for (const JetColumnDef& f : t.fields)
    (ParseJetType(f.type).type == dbLongBinary ? back : front).append(Quote(f.name) + QLatin1Char(' ') + f.type + f.rest);
  const QStringList cols = front + back + t.constraints;
  return QStringLiteral("CREATE TABLE ") + Quote(t.name) + QStringLiteral(" (") + cols.join(QLatin1String(", ")) +
         QLatin1Char(')');
}

}  // namespace

QList<JetColumnDef> JetColumns(const QString& createTable) {
  const QList<Token> toks = Tokenize(createTable);
  QList<int> sig;
  for (int i = 0; i < toks.size(); ++i)
    if (toks[i].kind != Token::Space && toks[i].kind != Token::End) sig.append(i);
  // Returns columns in declared order, so a LONGBINARY(n) type carries the declared position that
  // the reordered table no longer shows.
  return parseCreateTable(toks, sig).fields;
}

}  // namespace dao::detail

namespace dao {

QString TranslateSql(const QString& jet) {
  using namespace detail;
  const QList<Token> toks = Tokenize(jet);
  QList<int> sig;
  for (int i = 0; i < toks.size(); ++i)
    if (toks[i].kind != Token::Space) sig.append(i);
  if (sig.size() >= 2 && isWord(toks[sig[0]], "create") && isWord(toks[sig[1]], "table"))
    return translateCreateTable(toks, sig);
  // DELETE * FROM t -> DELETE FROM t
  if (sig.size() >= 2 && isWord(toks[sig[0]], "delete") && toks[sig[1]].kind == Token::Star) {
    QList<Token> t = toks;
    // Only the * token is removed; the Space tokens on both sides become one space during
    // translation.
    t.removeAt(sig[1]);
    return TranslateTokens(t, 0, t.size()).trimmed();
  }
  // SELECT [DISTINCT] TOP n ... -> ... LIMIT n
  if (!sig.isEmpty() && isWord(toks[sig[0]], "select")) {
    int k = 1;
    if (k < sig.size() && (isWord(toks[sig[k]], "distinct") || isWord(toks[sig[k]], "distinctrow"))) ++k;
    if (k + 1 < sig.size() && isWord(toks[sig[k]], "top") && toks[sig[k + 1]].kind == Token::Number) {
      QList<Token> t = toks;
      const QString n = t[sig[k + 1]].text;
      // The number is removed before TOP so that the index sig[k] still points at TOP. Example:
      // "SELECT TOP 5 a FROM t ORDER BY a" becomes "SELECT a FROM t ORDER BY a LIMIT 5", with
      // LIMIT placed after any ORDER BY.
      t.removeAt(sig[k + 1]);
      t.removeAt(sig[k]);
      return TranslateTokens(t, 0, t.size()).trimmed() + QStringLiteral(" LIMIT ") + n;
    }
  }
  return TranslateTokens(toks, 0, toks.size()).trimmed();
}

}  // namespace dao
