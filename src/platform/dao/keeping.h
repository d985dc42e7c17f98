// What the store's housekeeping (keeper.cpp) shares with its restore of
// rebuilt tables' declarations (restore.cpp).
#pragma once

#include "platform/dao/internal.h"

#include <QList>
#include <QString>

#include <functional>

namespace dao::detail {

// How long the keeper waits for a lock: for the write lock a while (others
// still read meanwhile); to commit, briefly, since while a commit waits for
// the readers to finish no new reader may start, and the window reads all
// the time.
inline constexpr int kLockWaitMs = 1000;
inline constexpr int kCommitWaitMs = 25;

// A transaction of the keeper's, rolled back unless committed.
class Txn {
 public:
  Txn(sqlite3* db, bool write) : db_(db) { ExecSql(db, write ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("BEGIN")); }
  ~Txn() {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }
  void Commit() {
    struct Brief {
      sqlite3* db;
      ~Brief() { sqlite3_busy_timeout(db, kLockWaitMs); }
    } brief{db_};
    sqlite3_busy_timeout(db_, kCommitWaitMs);
    detail::Commit(db_);
  }

 private:
  sqlite3* db_;
};

// A restore refused because its conversion of the values would give two
// rows one value where the table's UNIQUE or PRIMARY KEY allows one (the
// number 3 and the text "3", which an untyped column keeps apart): the
// field(s) of that constraint, and the value of the row that met the other.
class RestoreCollision : public DaoError {
 public:
  RestoreCollision(QString field, QString value)
      : DaoError(kErrDuplicate, QStringLiteral("由于将在索引、主关键字或关系中创建重复的值，请求对表的改变没有成功。")),
        field_(std::move(field)),
        value_(std::move(value)) {}
  const QString& field() const { return field_; }
  const QString& value() const { return value_; }

 private:
  QString field_, value_;
};

// Gives a table of the program rebuilt by another tool the type names of
// its own fields back, inside the tool's statement, in one transaction of
// its own; `planned` runs once there is something to do, before the write
// lock is taken. Returns whether it did. Raises, leaving the file as it was,
// when the statement cannot take them as SQLite reads it (a STRICT table,
// values the new types cannot store under the tool's constraints; two rows
// that the conversion would make collide: RestoreCollision): the table
// keeps the tool's declarations until a later start can restore them.
bool RestoreDeclarations(sqlite3* db, const QString& table, const QList<JetColumnDef>& program,
                         const std::function<void()>& planned = {});

}  // namespace dao::detail
