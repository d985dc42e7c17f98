// A plain SQLite connection to a database file: another program (the sqlite3
// shell, a database browser) writing the same file as this program.
#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdint>

namespace qvtest {

class RawSqlite {
 public:
  // `waitMs`: how long a statement waits for another connection's lock.
  explicit RawSqlite(const QString& path, int waitMs = 5000) {
    sqlite3_open(QFile::encodeName(path).constData(), &db_);
    sqlite3_busy_timeout(db_, waitMs);
  }
  ~RawSqlite() { sqlite3_close(db_); }
  RawSqlite(const RawSqlite&) = delete;
  RawSqlite& operator=(const RawSqlite&) = delete;

  // True when the statement went through (a refusal is the test's to judge).
  bool tryExec(const QString& sql) {
    return sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, nullptr) == SQLITE_OK;
  }
  void exec(const QString& sql) {
    char* err = nullptr;
    const int rc = sqlite3_exec(db_, sql.toUtf8().constData(), nullptr, nullptr, &err);
    EXPECT_EQ(rc, SQLITE_OK) << (err ? err : "") << " in " << sql.toStdString();
    sqlite3_free(err);
  }
  // One statement with its "?" bound to blobs in order.
  void execBlob(const QString& sql, const QList<QByteArray>& blobs) {
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr), SQLITE_OK) << sqlite3_errmsg(db_);
    for (int i = 0; i < blobs.size(); ++i)
      sqlite3_bind_blob(st, i + 1, blobs[i].constData(), static_cast<int>(blobs[i].size()), SQLITE_TRANSIENT);
    EXPECT_EQ(sqlite3_step(st), SQLITE_DONE) << sqlite3_errmsg(db_) << " in " << sql.toStdString();
    sqlite3_finalize(st);
  }
  void execBlob(const QString& sql, const QByteArray& blob) { execBlob(sql, QList<QByteArray>{blob}); }
  // The first column of the first row as a number; -1 when the statement
  // fails (no such table) or gives no row.
  int64_t number(const QString& sql) {
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
      sqlite3_finalize(st);
      return -1;
    }
    const int64_t n = sqlite3_step(st) == SQLITE_ROW ? sqlite3_column_int64(st, 0) : -1;
    sqlite3_finalize(st);
    return n;
  }
  // The first column of the first row as text (empty when none).
  QString text(const QString& sql) {
    sqlite3_stmt* st = nullptr;
    QString out;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) == SQLITE_OK && sqlite3_step(st) == SQLITE_ROW)
      out = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return out;
  }
  // The first column of every row as bytes (numbers and text as their text).
  QList<QByteArray> column(const QString& sql, const QList<qint64>& params = {}) {
    QList<QByteArray> out;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << sqlite3_errmsg(db_) << " in " << sql.toStdString();
      sqlite3_finalize(st);
      return out;
    }
    for (int i = 0; i < params.size(); ++i) sqlite3_bind_int64(st, i + 1, params[i]);
    while (sqlite3_step(st) == SQLITE_ROW)
      out.append(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, 0)), sqlite3_column_bytes(st, 0)));
    sqlite3_finalize(st);
    return out;
  }
  // Rows in a table (0 when the table does not exist).
  int64_t stored(const char* table) {
    return std::max<int64_t>(0, number(QStringLiteral("SELECT count(*) FROM \"%1\"").arg(QLatin1String(table))));
  }

 private:
  sqlite3* db_ = nullptr;
};

}  // namespace qvtest
