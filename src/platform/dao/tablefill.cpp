// Filling a table of the program's own file from another of its tables.
#include "platform/dao/tablefill.h"

#include "platform/dao/internal.h"

#include <QFile>
#include <QFileInfo>

#include <vector>

namespace dao {

using namespace detail;

namespace {

const Column& columnOf(const std::vector<Column>& cols, const QString& name, const QString& table) {
  for (const Column& c : cols)
    if (c.name.compare(name, Qt::CaseInsensitive) == 0) return c;
  RaiseItemNotFound(table + QLatin1Char('.') + name);
}

bool lockFailure(const DaoError& e) { return e.number() == kErrLocked; }

}  // namespace

bool FillEmptyTable(const Database& db, const TableFill& fill) {
  const QString path = QFileInfo(db.Name()).absoluteFilePath();
  // The windows' open picture piece holds a read of the file: given back
  // first, so the commit does not wait for this program itself.
  CloseOpenBlob();
  Connection c;
  c.path = path;
  if (sqlite3_open_v2(QFile::encodeName(path).constData(), &c.db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
    RaiseOpenError(path, c.db, c.db ? sqlite3_extended_errcode(c.db) : SQLITE_CANTOPEN);
  sqlite3_extended_result_codes(c.db, 1);
  // a file another program holds is waited for a moment, as every piece of
  // housekeeping does (the caller tries again later)
  HousekeepingWait wait(c.db, kHousekeepingWaitMs);
  sqlite3_exec(c.db, "PRAGMA mmap_size = 0", nullptr, nullptr, nullptr);
  RegisterFunctions(c.db);
  try {
    const auto hasRows = [&](const QString& table) {
      Stmt any(c.db, QStringLiteral("SELECT 1 FROM %1 LIMIT 1").arg(table));
      return any.Step();
    };
    const auto target = c.TableSchema(fill.target);
    if (!target) Raise(kErrNoSuchTable, QStringLiteral("找不到输入表或查询“%1”。").arg(fill.target));
    const QString T = Quote(target->first);
    // most starts find the table filled: a read, and no write lock taken
    if (hasRows(T)) return true;
    ExecSql(c.db, QStringLiteral("BEGIN IMMEDIATE"));
    if (hasRows(T)) {
      Commit(c.db);
      return true;  // filled by another in the meantime
    }
    const auto source = c.TableSchema(fill.source);
    if (!source) Raise(kErrNoSuchTable, QStringLiteral("找不到输入表或查询“%1”。").arg(fill.source));
    const QString S = Quote(source->first);
    // what goes where; a picture shared through the store where both fields keep theirs there
    const bool store = HasPictureStore(c.db);
    QStringList into{Quote(columnOf(target->second, fill.numberField, fill.target).name)}, from{QStringLiteral("?")};
    QStringList shared;  // source fields whose pictures are moved into the store first
    for (const auto& [t, s] : fill.fields) {
      const Column& tc = columnOf(target->second, t, fill.target);
      const Column& sc = columnOf(source->second, s, fill.source);
      into << Quote(tc.name);
      from << Quote(sc.name);
      if (store && tc.jet.type == dbLongBinary && sc.jet.apart) shared << Quote(sc.name);
    }
    const QString where = fill.criteria.trimmed().isEmpty() ? QString()
                                                             : QStringLiteral(" WHERE ") + TranslateSql(fill.criteria);
    std::vector<int64_t> rows;
    {
      Stmt st(c.db, QStringLiteral("SELECT rowid FROM %1%2 ORDER BY rowid").arg(S, where));
      while (st.Step()) rows.push_back(sqlite3_column_int64(st.get(), 0));
    }
    // A write that a tool's trigger skips, or a constraint refuses, fails
    // the fill as a whole.
    WriteClauses& clauses = c.clauses;
    for (const QString& f : shared) {
      // a picture still inside its row becomes a store row that both name
      // (the store's triggers give it its version)
      Stmt kind(c.db, QStringLiteral("SELECT typeof(%1) = 'blob' FROM %2 WHERE rowid = ?").arg(f, S));
      Stmt move(c.db, clauses.Insert(c.db, kPictureTable) +
                          QStringLiteral("\"MSysQvPictures\" (bytes) SELECT %1 FROM %2 WHERE rowid = ?").arg(f, S));
      Stmt name(c.db, clauses.Update(c.db, source->first) + QStringLiteral("%1 SET %2 = ? WHERE rowid = ?").arg(S, f));
      for (int64_t row : rows) {
        sqlite3_bind_int64(kind.get(), 1, row);
        const bool inside = kind.Step() && sqlite3_column_int(kind.get(), 0) != 0;
        sqlite3_reset(kind.get());
        if (!inside) continue;
        sqlite3_bind_int64(move.get(), 1, row);
        if (!move.Write(source->first)) RaiseNotWritten(kPictureTable);
        sqlite3_bind_int64(name.get(), 1, sqlite3_last_insert_rowid(c.db));
        sqlite3_bind_int64(name.get(), 2, row);
        if (!name.Write(source->first)) RaiseNotWritten(source->first);
      }
    }
    {
      Stmt add(c.db, clauses.Insert(c.db, target->first) + QStringLiteral("%1 (%2) SELECT %3 FROM %4 WHERE rowid = ?")
                                                             .arg(T, into.join(QLatin1Char(',')), from.join(QLatin1Char(',')), S));
      int32_t number = 0;
      for (int64_t row : rows) {
        sqlite3_bind_int(add.get(), 1, ++number);
        sqlite3_bind_int64(add.get(), 2, row);
        if (!add.Write(target->first)) RaiseNotWritten(target->first);
      }
    }
    Commit(c.db);
    return true;
  } catch (const DaoError& e) {
    if (!sqlite3_get_autocommit(c.db)) sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    if (lockFailure(e)) return false;
    throw;
  } catch (...) {
    if (!sqlite3_get_autocommit(c.db)) sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
    throw;
  }
}

}  // namespace dao
