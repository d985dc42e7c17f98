// Restoring the declarations of a table of the program that another tool
// rebuilt.
#include "platform/dao/keeping.h"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace dao::detail {

namespace {

// ---- Restoring declarations ------------------------------------------------------

// A table's statement is changed in place: only the type names of the
// program's own fields are rewritten inside the text SQLite keeps, so
// everything else another tool wrote (constraints, collations, generated
// columns, an INTEGER PRIMARY KEY, comments) stays as written, and no row is
// copied: rowids stay, a picture still inside its row is never rewritten,
// and the change holds the file for a moment whatever the table's size.
// Values whose storage the new declarations change (a reference turned into
// the text "17" or the real 17.0) are converted in the same transaction.

// A piece of an SQLite statement as SQLite's tokenizer reads it, by its
// place in the text; blanks and comments are left out.
struct Piece {
  enum Kind { Word, Name, String, Number, Open, Close, Comma, Other };
  Kind kind;
  int from, to;
};

bool wordStart(QChar c) { return c.isLetter() || c == QLatin1Char('_') || c.unicode() > 127; }
bool wordChar(QChar c) { return wordStart(c) || c.isDigit() || c == QLatin1Char('$'); }

QList<Piece> piecesOf(const QString& s) {
  QList<Piece> out;
  const int n = s.size();
  // the end of a quoted piece opened at `at`; a doubled quote stands for
  // one, except in [brackets]
  const auto quoted = [&](int at, QChar close) {
    for (int j = at + 1; j < n; ++j) {
      if (s[j] != close) continue;
      if (close != QLatin1Char(']') && j + 1 < n && s[j + 1] == close) {
        ++j;
        continue;
      }
      return j + 1;
    }
    return n;
  };
  for (int i = 0; i < n;) {
    const QChar c = s[i];
    const QChar next = i + 1 < n ? s[i + 1] : QChar();
    if (c.isSpace()) {
      ++i;
      continue;
    }
    if (c == QLatin1Char('-') && next == QLatin1Char('-')) {
      const int e = s.indexOf(QLatin1Char('\n'), i);
      i = e < 0 ? n : e + 1;
      continue;
    }
    if (c == QLatin1Char('/') && next == QLatin1Char('*')) {
      const int e = s.indexOf(QLatin1String("*/"), i + 2);
      i = e < 0 ? n : e + 2;
      continue;
    }
    Piece p{Piece::Other, i, i + 1};
    if (c == QLatin1Char('\'')) {
      p = {Piece::String, i, quoted(i, c)};
    } else if (c == QLatin1Char('"') || c == QLatin1Char('`')) {
      p = {Piece::Name, i, quoted(i, c)};
    } else if (c == QLatin1Char('[')) {
      p = {Piece::Name, i, quoted(i, QLatin1Char(']'))};
    } else if (c == QLatin1Char('(')) {
      p.kind = Piece::Open;
    } else if (c == QLatin1Char(')')) {
      p.kind = Piece::Close;
    } else if (c == QLatin1Char(',')) {
      p.kind = Piece::Comma;
    } else if (c.isDigit() || (c == QLatin1Char('.') && next.isDigit())) {
      int j = i + 1;
      while (j < n && (wordChar(s[j]) || s[j] == QLatin1Char('.'))) ++j;
      p = {Piece::Number, i, j};
    } else if (wordStart(c)) {
      int j = i + 1;
      while (j < n && wordChar(s[j])) ++j;
      p = {Piece::Word, i, j};
    }
    out << p;
    i = p.to;
  }
  return out;
}

// The name a piece stands for: a bare word, or a quoted one without its
// quotes.
QString nameOf(const QString& s, const Piece& p) {
  if (p.kind != Piece::Name && p.kind != Piece::String) return s.mid(p.from, p.to - p.from);
  const QChar open = s[p.from];
  const QChar close = open == QLatin1Char('[') ? QLatin1Char(']') : open;
  const bool closed = p.to - p.from >= 2 && s[p.to - 1] == close;
  QString inner = s.mid(p.from + 1, p.to - p.from - (closed ? 2 : 1));
  if (open != QLatin1Char('[')) inner.replace(QString(2, open), QString(open));
  return inner;
}

bool isWordOf(const QString& s, const Piece& p, std::initializer_list<const char*> words) {
  if (p.kind != Piece::Word) return false;
  const QString w = s.mid(p.from, p.to - p.from);
  for (const char* k : words)
    if (w.compare(QLatin1String(k), Qt::CaseInsensitive) == 0) return true;
  return false;
}

// A column of a CREATE TABLE statement: its name, and where its type name
// stands (from == to: none, to be written at `from`).
struct DeclaredColumn {
  QString name;
  int from = 0, to = 0;
};

// The columns of a CREATE TABLE statement, and where its column list
// begins (-1 when the text is no such statement).
std::vector<DeclaredColumn> declaredColumns(const QString& sql, int& listAt) {
  const QList<Piece> ps = piecesOf(sql);
  std::vector<DeclaredColumn> out;
  listAt = -1;
  int k = 0;
  while (k < ps.size() && ps[k].kind != Piece::Open) ++k;
  if (k == ps.size()) return out;
  listAt = ps[k].from;
  // the column list split at its own commas
  std::vector<std::pair<int, int>> parts;  // [first, last) piece
  int depth = 0, first = k + 1;
  for (++k; k < ps.size(); ++k) {
    if (ps[k].kind == Piece::Open) ++depth;
    if (ps[k].kind == Piece::Close && depth-- == 0) break;
    if (depth == 0 && ps[k].kind == Piece::Comma) {
      parts.push_back({first, k});
      first = k + 1;
    }
  }
  if (k == ps.size()) {
    listAt = -1;
    return out;
  }
  parts.push_back({first, k});
  for (const auto& [a, b] : parts) {
    if (a >= b || isWordOf(sql, ps[a], {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"})) continue;
    DeclaredColumn c;
    c.name = nameOf(sql, ps[a]);
    c.from = c.to = ps[a].to;
    // the type name: names up to the first constraint, then "(n)" or "(n, m)"
    int j = a + 1;
    for (; j < b; ++j) {
      const Piece& p = ps[j];
      if (p.kind != Piece::Word && p.kind != Piece::Name && p.kind != Piece::String) break;
      if (isWordOf(sql, p, {"CONSTRAINT", "PRIMARY", "NOT", "NULL", "UNIQUE", "CHECK", "DEFAULT", "COLLATE",
                            "REFERENCES", "GENERATED", "AS"}))
        break;
      if (j == a + 1) c.from = p.from;
      c.to = p.to;
    }
    if (j > a + 1 && j < b && ps[j].kind == Piece::Open) {
      for (int d = 0; j < b; ++j) {
        if (ps[j].kind == Piece::Open) ++d;
        if (ps[j].kind == Piece::Close && --d == 0) break;
      }
      if (j < b) c.to = ps[j].to;
    }
    out.push_back(c);
  }
  return out;
}

// SQLite's column affinity for a declared type.
enum class Affinity { Integer, Text, Blob, Real, Numeric };

Affinity affinityOf(const QString& declared) {
  const QString d = declared.toUpper();
  if (d.contains(QLatin1String("INT"))) return Affinity::Integer;
  if (d.contains(QLatin1String("CHAR")) || d.contains(QLatin1String("CLOB")) || d.contains(QLatin1String("TEXT")))
    return Affinity::Text;
  if (d.contains(QLatin1String("BLOB")) || d.trimmed().isEmpty()) return Affinity::Blob;
  if (d.contains(QLatin1String("REAL")) || d.contains(QLatin1String("FLOA")) || d.contains(QLatin1String("DOUB")))
    return Affinity::Real;
  return Affinity::Numeric;
}

// The values of a column that a store under `to` would change (a few more
// perhaps, never fewer): only their rows are written again, so a row whose
// picture is still inside it is rewritten only when it must be.
QString unconverted(const QString& column, Affinity to) {
  const QString q = Quote(column);
  const QString number = QStringLiteral("(typeof(%1) = 'text' AND trim(%1) <> '' AND trim(%1) NOT GLOB '*[^0-9.eE+-]*')").arg(q);
  switch (to) {
    case Affinity::Text: return QStringLiteral("typeof(%1) IN ('integer', 'real')").arg(q);
    case Affinity::Real: return QStringLiteral("(typeof(%1) = 'integer' OR %2)").arg(q, number);
    case Affinity::Integer:
    case Affinity::Numeric: return QStringLiteral("((typeof(%1) = 'real' AND %1 = CAST(%1 AS INTEGER)) OR %2)").arg(q, number);
    case Affinity::Blob: break;
  }
  return QString();
}

// The type that makes a table's only primary key column its rowid.
bool isRowidType(const QString& declared) { return declared.trimmed().compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0; }

bool sameDeclaration(const JetType& a, const JetType& b) {
  return a.type == b.type && a.size == b.size && a.position == b.position && a.declaredApart == b.declaredApart;
}

// How a table's statement gets the program's declarations back.
struct Restore {
  QString sql;                    // the statement with the program's type names
  int listAt = 0;                 // where its column list begins
  QStringList columns, convert;   // columns whose values are converted, and which of their values
};

// What giving a table of the program the declarations of its picture fields
// back takes; none when they are as the program made them (or, in older
// albums, declare pictures inside the row), or when no picture field can
// have them (a generated column, an INTEGER PRIMARY KEY).
std::optional<Restore> planRestore(sqlite3* db, const QString& table, const QList<JetColumnDef>& program) {
  struct Col {
    QString type;
    bool keep;  // generated, or the table's INTEGER PRIMARY KEY: never changed
    bool key;   // the table's only primary key column
  };
  std::map<QString, Col> stored;  // by folded name
  {
    Stmt info(db, QStringLiteral("SELECT name, type, pk, hidden, (SELECT count(*) FROM pragma_table_info(?1) WHERE pk > 0) "
                                 "FROM pragma_table_xinfo(?1)"));
    const QByteArray t = table.toUtf8();
    sqlite3_bind_text(info.get(), 1, t.constData(), t.size(), SQLITE_TRANSIENT);
    while (info.Step()) {
      const QString type = ColumnText(info.get(), 1);
      const bool key = sqlite3_column_int(info.get(), 2) > 0 && sqlite3_column_int(info.get(), 4) == 1;
      stored[ColumnText(info.get(), 0).toCaseFolded()] =
          Col{type, (key && isRowidType(type)) || sqlite3_column_int(info.get(), 3) != 0, key};
    }
  }
  std::map<QString, QString> wanted;  // folded name -> the program's type name
  for (const JetColumnDef& d : program) {
    QString type = d.type;
    if (ParseJetType(type).type == dbLongBinary) type.replace(QLatin1String("LONGBINARY("), QLatin1String("LONGBINARY APART("));
    wanted[d.name.toCaseFolded()] = type;
  }
  std::set<QString> lost;  // picture fields without their declaration
  for (const auto& [name, type] : wanted) {
    const auto s = stored.find(name);
    if (s == stored.end() || s->second.keep || ParseJetType(type).type != dbLongBinary) continue;
    if (!sameDeclaration(ParseJetType(s->second.type), ParseJetType(type))) lost.insert(name);
  }
  if (lost.empty()) return std::nullopt;
  Restore r;
  {
    Stmt st(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"));
    const QByteArray t = table.toUtf8();
    sqlite3_bind_text(st.get(), 1, t.constData(), t.size(), SQLITE_TRANSIENT);
    if (st.Step()) r.sql = ColumnText(st.get(), 0);
  }
  std::vector<DeclaredColumn> cols = declaredColumns(r.sql, r.listAt);
  if (r.listAt < 0) Raise(kErrSyntax, r.sql);
  // from the last column back, so that the places before stay
  std::reverse(cols.begin(), cols.end());
  for (const DeclaredColumn& c : cols) {
    const QString key = c.name.toCaseFolded();
    const auto w = wanted.find(key);
    const auto s = stored.find(key);
    // an only key declared INTEGER would become the rowid
    if (w == wanted.end() || s == stored.end() || s->second.keep || (s->second.key && isRowidType(w->second))) continue;
    lost.erase(key);
    const QString now = r.sql.mid(c.from, c.to - c.from);
    if (now == w->second) continue;
    r.sql.replace(c.from, c.to - c.from, c.from == c.to ? QLatin1Char(' ') + w->second : w->second);
    const Affinity to = affinityOf(w->second);
    if (affinityOf(s->second.type) != to && to != Affinity::Blob) {
      r.columns << c.name;
      r.convert << unconverted(c.name, to);
    }
  }
  if (!lost.empty()) Raise(kErrSyntax, r.sql);  // a statement read otherwise than SQLite reads it
  return r;
}

// Gives a table of the program the declarations of its fields back (see
// above), in one transaction. Returns whether it did.
}  // namespace

bool RestoreDeclarations(sqlite3* db, const QString& table, const QList<JetColumnDef>& program,
                         const std::function<void()>& planned) {
  // looked at without a lock first: mostly there is nothing to do
  if (!planRestore(db, table, program)) return false;
  if (planned) planned();
  Txn txn(db, true);
  const std::optional<Restore> r = planRestore(db, table, program);
  if (!r) return false;
  // the statement must stand as a table of its own before it replaces the
  // table's (a tool's STRICT table cannot take the program's type names)
  { Stmt check(db, QStringLiteral("CREATE TABLE \"MSysQvRestore\" ") + r->sql.mid(r->listAt)); }
  // The conversion must fire no trigger: the table's triggers wait aside.
  QStringList triggers;
  if (!r->columns.isEmpty()) {
    QStringList names;
    {
      Stmt s(db, QStringLiteral("SELECT name, sql FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ? COLLATE NOCASE"));
      const QByteArray t = table.toUtf8();
      sqlite3_bind_text(s.get(), 1, t.constData(), t.size(), SQLITE_TRANSIENT);
      while (s.Step()) {
        names << ColumnText(s.get(), 0);
        if (!names.last().startsWith(QLatin1String("MSysQvMove"))) triggers << ColumnText(s.get(), 1);
      }
    }
    for (const QString& n : names) ExecSql(db, QStringLiteral("DROP TRIGGER %1").arg(Quote(n)));
  }
  {
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    int version = 0;
    {
      Stmt v(db, QStringLiteral("PRAGMA schema_version"));
      if (v.Step()) version = sqlite3_column_int(v.get(), 0);
    }
    struct Writable {
      sqlite3* db;
      ~Writable() { sqlite3_exec(db, "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr); }
    } writable{db};
    ExecSql(db, QStringLiteral("PRAGMA writable_schema = ON"));
    Stmt up(db, QStringLiteral("UPDATE sqlite_master SET sql = ? WHERE type = 'table' AND name = ?"));
    const QByteArray s = r->sql.toUtf8(), t = table.toUtf8();
    sqlite3_bind_text(up.get(), 1, s.constData(), s.size(), SQLITE_TRANSIENT);
    sqlite3_bind_text(up.get(), 2, t.constData(), t.size(), SQLITE_TRANSIENT);
    up.Step();
    // every connection reads the schema again
    ExecSql(db, QStringLiteral("PRAGMA schema_version = %1").arg(version + 1));
  }
  ExecSql(db, QStringLiteral("SELECT * FROM %1 LIMIT 0").arg(Quote(table)));
  if (!r->columns.isEmpty()) {
    QStringList sets;
    for (const QString& c : r->columns) sets << QStringLiteral("%1 = %1").arg(Quote(c));
    ExecSql(db, QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                    .arg(Quote(table), sets.join(QLatin1String(", ")), r->convert.join(QLatin1String(" OR "))));
  }
  for (const QString& sql : triggers) ExecSql(db, sql);
  InstallMoveTriggers(db, table);
  txn.Commit();
  return true;
}

}  // namespace dao::detail
