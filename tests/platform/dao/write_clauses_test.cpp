// Another tool declares a table of the file as it likes: conflict clauses on
// its columns and constraints, comments, quoted names, odd spacing. The
// program says OR ABORT in its writes of a table exactly where SQLite would
// apply a clause of the table's own, and nowhere else: an outer clause also
// overrides the triggers the write fires. Its reading of the statement is
// checked against SQLite's own: the program SQLite compiles for a plain
// write and for one that says OR ABORT differ exactly where the table
// declares a clause that SQLite applies.
#include "platform/dao/dao.h"
#include "platform/dao/sqltext.h"

#include <QByteArray>
#include <QTemporaryDir>
#include <QStringList>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// The program SQLite compiles for a statement, one line an instruction.
QStringList program(sqlite3* db, const QByteArray& sql) {
  QStringList out;
  sqlite3_stmt* st = nullptr;
  const QByteArray explain = "EXPLAIN " + sql;
  EXPECT_EQ(sqlite3_prepare_v2(db, explain.constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db) << sql.constData();
  while (st && sqlite3_step(st) == SQLITE_ROW) {
    QStringList row;
    for (int c = 1; c < sqlite3_column_count(st); ++c)
      row << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, c)));
    out << row.join(QLatin1Char('|'));
  }
  sqlite3_finalize(st);
  return out;
}

// Whether SQLite applies a conflict clause of the table t's own to an
// INSERT of every column or an UPDATE of every column (the rowid too).
bool sqliteAppliesAClause(const QByteArray& create) {
  sqlite3* db = nullptr;
  sqlite3_open(":memory:", &db);
  EXPECT_EQ(sqlite3_exec(db, create.constData(), nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
  QByteArrayList columns;
  {
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "SELECT name FROM pragma_table_info('t')", -1, &st, nullptr);
    while (sqlite3_step(st) == SQLITE_ROW) {
      QByteArray name = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
      columns << '"' + name.replace("\"", "\"\"") + '"';
    }
    sqlite3_finalize(st);
  }
  QByteArrayList marks, sets;
  for (const QByteArray& c : columns) {
    marks << "?";
    sets << c + " = ?";
  }
  const QByteArray insert = " INTO t (" + columns.join(',') + ") VALUES (" + marks.join(',') + ")";
  const QByteArray rowid = create.contains("WITHOUT ROWID") ? "" : ", rowid = ?";
  const QByteArray update = " t SET " + sets.join(',') + rowid + " WHERE " + columns.first() + " = ?";
  const bool applies = program(db, "INSERT" + insert) != program(db, "INSERT OR ABORT" + insert) ||
                       program(db, "UPDATE" + update) != program(db, "UPDATE OR ABORT" + update);
  sqlite3_close(db);
  return applies;
}

}  // namespace

TEST(WriteClauses, TheProgramReadsATablesConflictClausesAsSQLiteDoes) {
  struct Case {
    const char* create;
    bool declares;
  };
  const Case cases[] = {
      {"CREATE TABLE t (a, b)", false},
      {"CREATE TABLE t (a UNIQUE ON CONFLICT REPLACE, b)", true},
      {"create table t (a unique on conflict ignore, b text)", true},
      {"CREATE TABLE t (a UNIQUE ON CONFLICT ABORT, b UNIQUE)", false},
      {"CREATE TABLE t (a INTEGER PRIMARY KEY ON CONFLICT REPLACE, b)", true},
      {"CREATE TABLE t (a INTEGER PRIMARY KEY ON CONFLICT IGNORE AUTOINCREMENT, b)", true},
      {"CREATE TABLE t (a PRIMARY KEY DESC ON CONFLICT FAIL, b)", true},
      {"CREATE TABLE t (a PRIMARY KEY ON CONFLICT IGNORE, b) WITHOUT ROWID", true},
      {"CREATE TABLE t (a NOT NULL ON CONFLICT REPLACE DEFAULT 0, b)", true},
      {"CREATE TABLE t (a NOT /* a comment */ NULL -- another\n ON\tCONFLICT ROLLBACK, b)", true},
      {"CREATE TABLE t (a CONSTRAINT one NOT NULL ON CONFLICT IGNORE, b)", true},
      // SQLite reads these clauses and applies none of them
      {"CREATE TABLE t (a NULL ON CONFLICT REPLACE, b)", false},
      {"CREATE TABLE t (a, b, CHECK (a > 0) ON CONFLICT IGNORE)", false},
      {"CREATE TABLE t (a, b, UNIQUE (a) CHECK (b > 0) ON CONFLICT IGNORE)", false},
      // table constraints, with and without the comma between them
      {"CREATE TABLE t (a, b, UNIQUE (a, b) ON CONFLICT ROLLBACK)", true},
      {"CREATE TABLE t (a, b, CONSTRAINT k PRIMARY KEY (a) ON CONFLICT REPLACE)", true},
      {"CREATE TABLE t (a, b, UNIQUE (a) ON CONFLICT ABORT, UNIQUE (b) ON CONFLICT REPLACE)", true},
      {"CREATE TABLE t (a, b, CHECK (a <> b) UNIQUE (b) ON CONFLICT IGNORE)", true},
      // the words in names, strings and expressions
      {"CREATE TABLE t (\"on conflict replace\" TEXT, b DEFAULT 'ON CONFLICT IGNORE')", false},
      {"CREATE TABLE t ([on] TEXT, `conflict` TEXT, \"ignore\" UNIQUE)", false},
      {"CREATE TABLE t (a CHECK (a IN ('ON CONFLICT REPLACE')), b)", false},
      {"CREATE TABLE t (a REFERENCES u (x) ON DELETE CASCADE ON UPDATE SET NULL, b)", false},
      {"CREATE TABLE t (\"序号\" LONG UNIQUE ON CONFLICT REPLACE, \"图片\" LONGBINARY APART(5))", true},
      {"CREATE TABLE t (序号 INTEGER, 图片 BLOB /* UNIQUE ON CONFLICT REPLACE */)", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.create);
    EXPECT_EQ(sqliteAppliesAClause(c.create), c.declares);  // the case itself is right
    EXPECT_EQ(dao::detail::DeclaresConflictClause(c.create), c.declares);
  }
}

// A connection keeps the statements of its row writes prepared, a few dozen
// at most: edits of every combination of six fields, each with a picture,
// store what each says, whatever the connection let go of meanwhile.
TEST(RowWrites, EditsOfManyKindsOnOneConnectionStoreWhatTheySay) {
  QTemporaryDir dir;
  dao::Database db = dao::CreateDatabase(dir.filePath("kwem.mdb"));
  db.Execute("CREATE TABLE t ([a] LONG,[b] LONG,[c] LONG,[d] LONG,[e] LONG,[f] LONG,[图片] LONGBINARY)");
  const QStringList fields{"a", "b", "c", "d", "e", "f"};
  dao::Recordset rs = db.OpenRecordset("t");
  rs.AddNew();
  rs.Update();
  rs.MoveFirst();
  for (int mask = 1; mask < 64; ++mask) {
    rs.Edit();
    for (int i = 0; i < 6; ++i)
      if (mask & (1 << i)) rs(fields[i]) = rt::Variant(int32_t(mask));
    rs("图片").AppendChunk(QByteArray::number(mask));
    rs.Update();
    for (int i = 0; i < 6; ++i)
      if (mask & (1 << i)) EXPECT_EQ(rs(fields[i]).Value().toDouble(), mask) << mask;
    EXPECT_EQ(rs("图片").GetChunk(0, 10), QByteArray::number(mask));
  }
}
