// Restoring the declarations of a table of the program that another tool
// rebuilt.
#include "platform/dao/keeping.h"
#include "platform/dao/sqltext.h"

#include <QByteArray>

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
//
// The statement is read as SQLite reads it, in its UTF-8 bytes (whatever
// they hold is written back unchanged), and the rewritten statement must
// read as the tool's does, column by column, but for the types written;
// anything else is refused, and the next start tries again.

// Whether a bare word ends a type name: a keyword SQLite never takes as a
// name there (CONSTRAINT, PRIMARY, NOT, NULL, DEFAULT, COLLATE, AS,
// DEFERRABLE, ...). Its other keywords (GENERATED, ALWAYS, KEY, DESC, ...)
// fall back to names and go on with the type. Learnt once from the SQLite in
// use: such a keyword in "X <keyword> Y Z" leaves a statement it parses.
bool endsType(const QByteArray& word) {
  static const std::set<QByteArray> reserved = [] {
    std::set<QByteArray> out;
    sqlite3* m = nullptr;
    if (sqlite3_open_v2(":memory:", &m, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) == SQLITE_OK) {
      for (int i = 0, n = sqlite3_keyword_count(); i < n; ++i) {
        const char* z = nullptr;
        int size = 0;
        if (sqlite3_keyword_name(i, &z, &size) != SQLITE_OK) continue;
        const QByteArray keyword = AsciiUpper(QByteArray(z, size));
        const QByteArray probe = "CREATE TABLE t (a X " + keyword + " Y Z)";
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(m, probe.constData(), static_cast<int>(probe.size()), &st, nullptr) != SQLITE_OK)
          out.insert(keyword);
        sqlite3_finalize(st);
      }
    }
    sqlite3_close(m);
    return out;
  }();
  return reserved.count(AsciiUpper(word)) > 0;
}

// A column of a CREATE TABLE statement: its name, where the name ends, and
// the tokens of its type name, as SQLite reads them.
struct DeclaredColumn {
  QString name;
  int nameEnd = 0;
  std::vector<std::pair<int, int>> type;  // each token's [from, to); empty: no type
};

// The columns of a CREATE TABLE statement, and where its column list begins
// (-1 when the text is no such statement).
std::vector<DeclaredColumn> declaredColumns(const QByteArray& sql, int& listAt) {
  const QList<Piece> ps = PiecesOf(sql);
  std::vector<DeclaredColumn> out;
  listAt = -1;
  int k = 0;
  while (k < ps.size() && ps[k].kind != Piece::Open) ++k;
  if (k == ps.size()) return out;
  const int open = ps[k].from;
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
  if (k == ps.size()) return out;
  parts.push_back({first, k});
  listAt = open;
  for (const auto& [a, b] : parts) {
    if (a >= b || IsWordOf(sql, ps[a], {"CONSTRAINT", "PRIMARY", "UNIQUE", "CHECK", "FOREIGN"})) continue;
    DeclaredColumn c;
    c.name = NameOf(sql, ps[a]);
    c.nameEnd = ps[a].to;
    // the type name: names and strings up to the first word that ends it,
    // then "(n)" or "(n, m)"
    int j = a + 1;
    for (; j < b; ++j) {
      const Piece& p = ps[j];
      if (p.kind == Piece::Word ? endsType(sql.mid(p.from, p.to - p.from))
                                : p.kind != Piece::Name && p.kind != Piece::String)
        break;
      c.type.push_back({p.from, p.to});
    }
    if (!c.type.empty() && j < b && ps[j].kind == Piece::Open) {
      for (; j < b; ++j) {
        c.type.push_back({ps[j].from, ps[j].to});
        if (ps[j].kind == Piece::Close) break;
      }
    }
    out.push_back(c);
  }
  return out;
}

// Writes `type` as a column's type: where the old type's first token stood
// (after the name when it had none), with the comments that stood between
// the old type's tokens kept after it, and a blank on either side wherever
// a neighbour could otherwise join it.
void writeType(QByteArray& sql, const DeclaredColumn& c, const QByteArray& type) {
  int from = c.nameEnd, to = c.nameEnd;
  QByteArray text = type;
  if (!c.type.empty()) {
    from = c.type.front().first;
    to = c.type.back().second;
    for (size_t k = 1; k < c.type.size(); ++k) {
      const QByteArray gap = sql.mid(c.type[k - 1].second, c.type[k].first - c.type[k - 1].second);
      if (std::any_of(gap.begin(), gap.end(), [](char g) { return !IsSqlBlank(g); })) text += gap;
    }
  }
  if (from == 0 || !IsSqlBlank(sql[from - 1])) text.prepend(' ');
  if (to < sql.size() && !IsSqlBlank(sql[to]) && sql[to] != ',' && sql[to] != ')' && !IsSqlBlank(text.back())) text += ' ';
  sql.replace(from, to - from, text);
}

// ---- SQLite's reading of a table -------------------------------------------------------

struct ColumnReading {
  QString name, type, defaultValue, collation;
  int notNull = 0, key = 0, hidden = 0, autoincrement = 0;
  bool operator==(const ColumnReading&) const = default;
};

// What SQLite makes of a table's statement.
struct Reading {
  std::vector<ColumnReading> columns;
  QString table;            // kind, columns, without rowid, strict
  QStringList indexes;      // the automatic ones (keys, UNIQUE): origin, uniqueness, columns
  QStringList foreignKeys;
  int keys = 0;             // columns of the primary key
  int rowid = -1;           // the column that is the rowid, -1 when none
  bool operator==(const Reading&) const = default;
};

Reading readingOf(sqlite3* db, const char* schema, const QString& table) {
  const QByteArray t = table.toUtf8();
  const auto rows = [&](const char* sql, int columns, const QByteArray& arg) {
    QStringList out;
    Stmt st(db, QString::fromUtf8(sql));
    sqlite3_bind_text(st.get(), 1, arg.constData(), static_cast<int>(arg.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st.get(), 2, schema, -1, SQLITE_STATIC);
    while (st.Step()) {
      QStringList row;
      for (int i = 0; i < columns; ++i)
        row << (sqlite3_column_type(st.get(), i) == SQLITE_NULL ? QStringLiteral("NULL") : ColumnText(st.get(), i));
      out << row.join(QLatin1Char('\t'));
    }
    return out;
  };
  Reading r;
  {
    Stmt st(db, QStringLiteral("SELECT name, type, \"notnull\", dflt_value, pk, hidden FROM pragma_table_xinfo(?1, ?2)"));
    sqlite3_bind_text(st.get(), 1, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st.get(), 2, schema, -1, SQLITE_STATIC);
    while (st.Step()) {
      ColumnReading c;
      c.name = ColumnText(st.get(), 0);
      c.type = ColumnText(st.get(), 1);
      c.notNull = sqlite3_column_int(st.get(), 2);
      c.defaultValue = sqlite3_column_type(st.get(), 3) == SQLITE_NULL ? QString() : QLatin1Char('=') + ColumnText(st.get(), 3);
      c.key = sqlite3_column_int(st.get(), 4);
      c.hidden = sqlite3_column_int(st.get(), 5);
      const char* collation = nullptr;
      const QByteArray name = c.name.toUtf8();
      if (sqlite3_table_column_metadata(db, schema, t.constData(), name.constData(), nullptr, &collation, nullptr, nullptr,
                                        &c.autoincrement) == SQLITE_OK)
        c.collation = QString::fromUtf8(collation);
      if (c.key > 0) ++r.keys;
      r.columns.push_back(c);
    }
  }
  const QStringList kind = rows("SELECT type, ncol, wr, strict FROM pragma_table_list(?1) WHERE schema = ?2", 4, t);
  r.table = kind.join(QLatin1Char('\n'));
  bool keyIndex = false;
  for (const QString& index :
       rows("SELECT name, origin, \"unique\", partial FROM pragma_index_list(?1, ?2) WHERE origin <> 'c'", 4, t)) {
    const QStringList fields = index.split(QLatin1Char('\t'));
    keyIndex = keyIndex || fields.value(1) == QLatin1String("pk");
    r.indexes << fields.mid(1).join(QLatin1Char('\t')) + QLatin1Char('\n') +
                     rows("SELECT cid, name, \"desc\", coll, key FROM pragma_index_xinfo(?1, ?2)", 5, fields.value(0).toUtf8())
                         .join(QLatin1Char('\n'));
  }
  r.indexes.sort();
  r.foreignKeys = rows("SELECT id, seq, \"table\", \"from\", \"to\", on_update, on_delete, match "
                       "FROM pragma_foreign_key_list(?1, ?2)", 8, t);
  // a rowid table's only key column is its rowid unless SQLite keeps an
  // index for it (declared otherwise than exactly INTEGER, or descending)
  const bool withoutRowid = kind.value(0).section(QLatin1Char('\t'), 2, 2) == QLatin1String("1");
  if (!withoutRowid && r.keys == 1 && !keyIndex)
    for (size_t i = 0; i < r.columns.size(); ++i)
      if (r.columns[i].key > 0) r.rowid = static_cast<int>(i);
  return r;
}

// SQLite's column affinity for a declared type.
enum class Affinity { Integer, Text, Blob, Real, Numeric };

Affinity affinityOf(const QString& declared) {
  const QByteArray d = AsciiUpper(declared.toUtf8());
  if (d.contains("INT")) return Affinity::Integer;
  if (d.contains("CHAR") || d.contains("CLOB") || d.contains("TEXT")) return Affinity::Text;
  if (d.contains("BLOB") || d.trimmed().isEmpty()) return Affinity::Blob;
  if (d.contains("REAL") || d.contains("FLOA") || d.contains("DOUB")) return Affinity::Real;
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

bool sameDeclaration(const JetType& a, const JetType& b) {
  return a.type == b.type && a.size == b.size && a.position == b.position && a.declaredApart == b.declaredApart;
}

// How a table's statement gets the program's declarations back.
struct Restore {
  QByteArray sql;                 // the statement with the program's type names
  QStringList columns, convert;   // columns whose values are converted, and which of their values
  Reading reading;                // SQLite's reading of the statement
};

[[noreturn]] void refuse(const QByteArray& sql) { Raise(kErrSyntax, QString::fromUtf8(sql)); }

// What giving a table of the program the declarations of its picture fields
// back takes; none when they are as the program made them (or, in older
// albums, declare pictures inside the row), or when no picture field can
// have them (a generated column, the rowid). Raises when the statement
// cannot take them as SQLite reads it.
std::optional<Restore> planRestore(sqlite3* db, const QString& table, const QList<JetColumnDef>& program) {
  const Reading tool = readingOf(db, "main", table);
  std::map<QString, QString> wanted;  // folded name -> the program's type name
  for (const JetColumnDef& d : program) {
    QString type = d.type;
    if (ParseJetType(type).type == dbLongBinary) type.replace(QLatin1String("LONGBINARY("), QLatin1String("LONGBINARY APART("));
    wanted[FoldedName(d.name)] = type;
  }
  // generated columns and the rowid are never changed
  const auto kept = [&](size_t i) { return tool.columns[i].hidden != 0 || static_cast<int>(i) == tool.rowid; };
  const auto wantedFor = [&](size_t i) {
    const auto w = wanted.find(FoldedName(tool.columns[i].name));
    return w == wanted.end() || kept(i) ? std::optional<QString>() : std::optional<QString>(w->second);
  };
  // picture fields without their declaration
  bool lost = false;
  for (size_t i = 0; i < tool.columns.size(); ++i) {
    const std::optional<QString> w = wantedFor(i);
    if (w && ParseJetType(*w).type == dbLongBinary && !sameDeclaration(ParseJetType(tool.columns[i].type), ParseJetType(*w)))
      lost = true;
  }
  if (!lost) return std::nullopt;
  Restore r;
  {
    Stmt st(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ?"));
    const QByteArray t = table.toUtf8();
    sqlite3_bind_text(st.get(), 1, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
    if (st.Step())
      r.sql = QByteArray(static_cast<const char*>(sqlite3_column_blob(st.get(), 0)), sqlite3_column_bytes(st.get(), 0));
  }
  int listAt = -1;
  const std::vector<DeclaredColumn> declared = declaredColumns(r.sql, listAt);
  // the statement read otherwise than SQLite read it
  if (listAt < 0 || declared.size() != tool.columns.size()) refuse(r.sql);
  for (size_t i = 0; i < declared.size(); ++i)
    if (declared[i].name != tool.columns[i].name) refuse(r.sql);
  Reading expected = tool;
  // from the last column back, so that the places before stay
  for (size_t i = declared.size(); i-- > 0;) {
    const std::optional<QString> w = wantedFor(i);
    // an only key declared INTEGER would become the rowid
    if (!w || (tool.keys == 1 && tool.columns[i].key > 0 && w->compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0))
      continue;
    if (tool.columns[i].type == *w) continue;
    writeType(r.sql, declared[i], w->toUtf8());
    expected.columns[i].type = *w;
    const Affinity to = affinityOf(*w);
    if (affinityOf(tool.columns[i].type) != to && to != Affinity::Blob) {
      r.columns << tool.columns[i].name;
      r.convert << unconverted(tool.columns[i].name, to);
    }
  }
  // SQLite's own reading of the new statement, as a table under the table's
  // own name (so that what names the table resolves) made and dropped again
  // in the temp schema: the tool's, but for the types written
  {
    Savepoint trial(db);
    const QByteArray create = "CREATE TEMP TABLE " + Quote(table).toUtf8() + ' ' + r.sql.mid(listAt);
    const int rc = sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) RaiseSqlite(db, rc, QString::fromUtf8(create));
    r.reading = readingOf(db, "temp", table);
  }
  if (!(r.reading == expected)) refuse(r.sql);
  return r;
}

// Converts the values that the new declarations store otherwise. No
// trigger fires (the table's wait aside). A conflict clause the tool
// declared does not decide a collision that the conversion makes ("3" and
// 3 are apart in an untyped column, one value in a numeric one): REPLACE
// would delete the other row and IGNORE leave a text in a numeric column.
// The restore is refused instead, naming the field and the value.
void convert(sqlite3* db, const QString& table, const Restore& r) {
  // the row being written: the first converted value passes through
  // qv_converting, which keeps its rowid
  int64_t row = 0;
  const auto converting = [](sqlite3_context* ctx, int, sqlite3_value** argv) {
    *static_cast<int64_t*>(sqlite3_user_data(ctx)) = sqlite3_value_int64(argv[0]);
    sqlite3_result_value(ctx, argv[1]);
  };
  sqlite3_create_function_v2(db, "qv_converting", 2, SQLITE_UTF8 | SQLITE_DIRECTONLY, &row, converting, nullptr,
                             nullptr, nullptr);
  struct Unregister {
    sqlite3* db;
    ~Unregister() { sqlite3_create_function_v2(db, "qv_converting", 2, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr); }
  } unregister{db};
  QStringList sets;
  for (const QString& c : r.columns)
    sets << (sets.isEmpty() ? QStringLiteral("%1 = qv_converting(rowid, %1)") : QStringLiteral("%1 = %1")).arg(Quote(c));
  WriteClauses clauses;
  const QString sql = clauses.Update(db, table) + QStringLiteral("%1 SET %2 WHERE %3").arg(Quote(table), sets.join(QLatin1String(", ")),
                                                                                            r.convert.join(QLatin1String(" OR ")));
  if (sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK) return;
  const int code = sqlite3_extended_errcode(db);
  const QString message = QString::fromUtf8(sqlite3_errmsg(db));
  if (code != SQLITE_CONSTRAINT_UNIQUE && code != SQLITE_CONSTRAINT_PRIMARYKEY) RaiseSqlite(db, code, sql);
  // "UNIQUE constraint failed: t.a, t.b": the fields, and their values in
  // the row that met another's
  QStringList fields, values;
  const QStringList names = FailedConstraintNames(message);
  for (const QString& name : names) {
    const QString field = FieldOfTable(name, table);
    if (field.isEmpty()) continue;
    fields << field;
    Stmt v(db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(Quote(field), Quote(table)));
    sqlite3_bind_int64(v.get(), 1, row);
    values << (v.Step() ? ColumnText(v.get(), 0) : QString());
  }
  // (an index on an expression is named only by its name)
  if (fields.isEmpty()) fields << names.join(QStringLiteral(", "));
  throw RestoreCollision(fields.join(QStringLiteral("、")), values.join(QStringLiteral("、")));
}

}  // namespace

bool RestoreDeclarations(sqlite3* db, const QString& table, const QList<JetColumnDef>& program,
                         const std::function<void()>& planned) {
  {
    // looked at without the write lock first: mostly there is nothing to
    // do, and a statement that cannot take the declarations is refused
    // without ever holding the file
    Txn look(db, false);
    if (!planRestore(db, table, program)) return false;
  }
  if (planned) planned();
  Txn txn(db, true);
  const std::optional<Restore> r = planRestore(db, table, program);
  if (!r) return false;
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
    // the schema's own text is written: the connection's defence against
    // that is set aside meanwhile
    int defensive = 0;
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, -1, &defensive);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 0, nullptr);
    int version = 0;
    {
      Stmt v(db, QStringLiteral("PRAGMA schema_version"));
      if (v.Step()) version = sqlite3_column_int(v.get(), 0);
    }
    struct Writable {
      sqlite3* db;
      int defensive;
      ~Writable() {
        sqlite3_exec(db, "PRAGMA writable_schema = OFF", nullptr, nullptr, nullptr);
        sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, defensive, nullptr);
      }
    } writable{db, defensive};
    ExecSql(db, QStringLiteral("PRAGMA writable_schema = ON"));
    Stmt up(db, QStringLiteral("UPDATE sqlite_master SET sql = ? WHERE type = 'table' AND name = ?"));
    const QByteArray t = table.toUtf8();
    sqlite3_bind_text(up.get(), 1, r->sql.constData(), static_cast<int>(r->sql.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(up.get(), 2, t.constData(), t.size(), SQLITE_TRANSIENT);
    up.Step();
    // every connection reads the schema again
    ExecSql(db, QStringLiteral("PRAGMA schema_version = %1").arg(version + 1));
  }
  // and reads the table in its place as the trial read it
  if (!(readingOf(db, "main", table) == r->reading)) refuse(r->sql);
  if (!r->columns.isEmpty()) convert(db, table, *r);
  for (const QString& sql : triggers) ExecSql(db, sql);
  InstallMoveTriggers(db, table);
  txn.Commit();
  return true;
}

}  // namespace dao::detail
