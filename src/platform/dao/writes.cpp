// The program's writes of rows on tables that another tool may have
// declared, or given triggers of its own.
#include "platform/dao/internal.h"
#include "platform/dao/sqltext.h"

#include <algorithm>

namespace dao::detail {

WriteClauses::~WriteClauses() { sqlite3_finalize(version_stmt_); }

bool WriteClauses::declares(sqlite3* db, const QString& table) {
  if (db != db_) {
    sqlite3_finalize(version_stmt_);
    version_stmt_ = nullptr;
    db_ = db;
    // -1 forces the cache to be cleared at the first version read on the new connection.
    version_ = -1;
  }
  if (!version_stmt_) {
    const int rc = sqlite3_prepare_v3(db, "PRAGMA schema_version", -1, SQLITE_PREPARE_PERSISTENT, &version_stmt_, nullptr);
    if (rc != SQLITE_OK) RaiseSqlite(db, rc);
  }
  const int rc = sqlite3_step(version_stmt_);
  const int64_t version = rc == SQLITE_ROW ? sqlite3_column_int64(version_stmt_, 0) : -1;
  sqlite3_reset(version_stmt_);
  if (rc != SQLITE_ROW) RaiseSqlite(db, sqlite3_extended_errcode(db));
  if (version != version_) {
    tables_.clear();
    version_ = version;
  }
  const QString key = FoldedName(table);
  const auto known = tables_.find(key);
  if (known != tables_.end()) return known->second;
  Stmt st(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
  const QByteArray t = table.toUtf8();
  sqlite3_bind_text(st.get(), 1, t.constData(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
  bool declared = false;
  // A table with no row in sqlite_master is cached as declaring nothing.
  if (st.Step())
    declared = DeclaresConflictClause(
        QByteArray(static_cast<const char*>(sqlite3_column_blob(st.get(), 0)), sqlite3_column_bytes(st.get(), 0)));
  tables_[key] = declared;
  return declared;
}

// A conflict clause named in the statement overrides one the table declares, so a declared REPLACE
// or IGNORE cannot replace rows or drop the write without an error.
QString WriteClauses::Insert(sqlite3* db, const QString& table) {
  return declares(db, table) ? QStringLiteral("INSERT OR ABORT INTO ") : QStringLiteral("INSERT INTO ");
}

QString WriteClauses::Update(sqlite3* db, const QString& table) {
  return declares(db, table) ? QStringLiteral("UPDATE OR ABORT ") : QStringLiteral("UPDATE ");
}

// "UNIQUE constraint failed: t.a, t.b" gives "t.a" and "t.b"; a message without the marker gives
// an empty list.
QStringList FailedConstraintNames(const QString& message) {
  static const QLatin1String kFailed("constraint failed: ");
  const int at = message.indexOf(kFailed);
  if (at < 0) return {};
  return message.mid(at + kFailed.size()).split(QStringLiteral(", "));
}

// With table "t", "T.a" gives "a"; a name of another table gives an empty string.
QString FieldOfTable(const QString& name, const QString& table) {
  const QString prefix = FoldedName(table) + QLatin1Char('.');
  return FoldedName(name).startsWith(prefix) ? name.mid(prefix.size()) : QString();
}

void RaiseNotWritten(const QString& table) {
  Raise(kErrNotWritten, QStringLiteral("表“%1”的触发器跳过了这次写入，没有存入任何内容。").arg(table));
}

namespace {

// A UNIQUE or PRIMARY KEY that failed, when it is not one of `table`'s own,
// as SQLite names it; empty for `table`'s.
QString otherConstraint(const QString& message, const QString& table) {
  // Without names the whole message is quoted; when every name is one of the table's own fields
  // the result is empty, and WriteRow raises SQLite's own error.
  const QStringList names = FailedConstraintNames(message);
  if (names.isEmpty()) return QStringLiteral("“%1”").arg(message);
  if (std::all_of(names.begin(), names.end(), [&](const QString& n) { return !FieldOfTable(n, table).isEmpty(); }))
    return QString();
  const QString named = names.join(QStringLiteral(", "));
  if (named.startsWith(QLatin1String("index '")) && named.endsWith(QLatin1Char('\'')))
    return QStringLiteral("索引“%1”").arg(named.mid(7, named.size() - 8));
  // "t.a, t.b": the table and its fields
  const QString other = names.value(0).section(QLatin1Char('.'), 0, 0);
  QStringList fields;
  for (const QString& n : names) {
    const QString field = FieldOfTable(n, other);
    if (field.isEmpty()) return QStringLiteral("“%1”").arg(named);
    fields << QStringLiteral("“%1”").arg(field);
  }
  return QStringLiteral("表“%1”的字段%2").arg(other, fields.join(QStringLiteral("、")));
}

}  // namespace

// Steps to the end, skipping any rows the statement returns, and tells whether it changed a row: a
// write that a trigger skips gives false, and callers such as FillEmptyTable raise RaiseNotWritten
// on it.
bool WriteRow(sqlite3* db, sqlite3_stmt* st, const QString& table) {
  int rc;
  while ((rc = sqlite3_step(st)) == SQLITE_ROW) {
  }
  if (rc != SQLITE_DONE) {
    // The error code and message are read before the reset.
    const int err = sqlite3_extended_errcode(db);
    const QString message = QString::fromUtf8(sqlite3_errmsg(db));
    sqlite3_reset(st);
    if (err == SQLITE_CONSTRAINT_UNIQUE || err == SQLITE_CONSTRAINT_PRIMARYKEY) {
      const QString other = otherConstraint(message, table);
      if (!other.isEmpty())
        Raise(kErrDuplicate, QStringLiteral("由于将在%1中创建重复的值，请求对表的改变没有成功。").arg(other));
    }
    // When the extended code is 0, the step's own result is raised.
    RaiseSqlite(db, err ? err : rc, QString::fromUtf8(sqlite3_sql(st)));
  }
  const bool changed = sqlite3_changes(db) > 0;
  sqlite3_reset(st);
  return changed;
}

}  // namespace dao::detail
