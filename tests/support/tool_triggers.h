// Triggers that another program (a logging or bookkeeping tool) puts on a
// table this program writes, each with a conflict handling of its own that
// the program's writes must leave to it:
//
//   ReplaceLog       INSERT OR REPLACE into a log keyed by a constant
//   IgnoreList       INSERT OR IGNORE into a list that already holds the value
//   DeclaredReplace  a plain INSERT into a table declared ON CONFLICT REPLACE
//   Upsert           INSERT ... ON CONFLICT DO UPDATE
//   Skip             BEFORE INSERT/UPDATE: SELECT RAISE(IGNORE)
//
// The first four run AFTER INSERT and AFTER UPDATE of every row, and their
// tables are seeded so that the first write already collides. Skip leaves
// out the writes of the rows `skipWhen` (an expression on `new`) picks.
#pragma once

#include "support/raw_sqlite.h"

#include <QString>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace qvtest {

enum class ToolTrigger { ReplaceLog, IgnoreList, DeclaredReplace, Upsert, Skip };

inline std::string toolTriggerName(const ::testing::TestParamInfo<ToolTrigger>& p) {
  switch (p.param) {
    case ToolTrigger::ReplaceLog: return "ReplaceLog";
    case ToolTrigger::IgnoreList: return "IgnoreList";
    case ToolTrigger::DeclaredReplace: return "DeclaredReplace";
    case ToolTrigger::Upsert: return "Upsert";
    case ToolTrigger::Skip: return "Skip";
  }
  return "?";
}

inline auto allToolTriggers() {
  return ::testing::Values(ToolTrigger::ReplaceLog, ToolTrigger::IgnoreList, ToolTrigger::DeclaredReplace,
                           ToolTrigger::Upsert, ToolTrigger::Skip);
}

// Another tool rebuilds `table` of the file at `path` with `constraint`
// written after `field`'s declaration (as sqlite-utils or the shell do it: a
// table of the changed statement, the rows copied into it, the old table
// dropped and the new one renamed); the old table's triggers go with it.
inline void rebuildWithConstraint(const QString& path, const QString& table, const QString& field,
                                  const QString& constraint) {
  RawSqlite r(path);
  QString sql = r.text(QStringLiteral("SELECT sql FROM sqlite_master WHERE name = '%1'").arg(table));
  // after the field's declaration: at the next comma, or the list's closing
  // parenthesis, outside the type's own parentheses
  int at = sql.indexOf(QLatin1Char('"') + field + QLatin1Char('"'));
  ASSERT_GT(at, 0) << sql.toStdString();
  for (int depth = 0;; ++at) {
    const QChar c = sql[at];
    if (c == QLatin1Char('(')) ++depth;
    if (c == QLatin1Char(')') && depth-- == 0) break;
    if (c == QLatin1Char(',') && depth == 0) break;
  }
  sql.insert(at, QLatin1Char(' ') + constraint);
  sql.replace(QStringLiteral("CREATE TABLE \"%1\"").arg(table), QStringLiteral("CREATE TABLE \"%1_new_\"").arg(table));
  r.exec(sql);
  r.exec(QStringLiteral("INSERT INTO %1_new_ SELECT * FROM %1").arg(table));
  r.exec(QStringLiteral("DROP TABLE %1").arg(table));
  r.exec(QStringLiteral("ALTER TABLE %1_new_ RENAME TO %1").arg(table));
}

// Puts the tool's table (when it has one) and its triggers on `table` of the
// file `r` is connected to.
inline void installToolTrigger(RawSqlite& r, ToolTrigger kind, const QString& table,
                               const QString& skipWhen = QStringLiteral("1")) {
  QString body;
  switch (kind) {
    case ToolTrigger::ReplaceLog:
      r.exec(QStringLiteral("CREATE TABLE last_written (k INTEGER PRIMARY KEY, rid)"));
      r.exec(QStringLiteral("INSERT INTO last_written VALUES (1, 0)"));
      body = QStringLiteral("INSERT OR REPLACE INTO last_written VALUES (1, new.rowid);");
      break;
    case ToolTrigger::IgnoreList:
      r.exec(QStringLiteral("CREATE TABLE codes (c TEXT UNIQUE)"));
      r.exec(QStringLiteral("INSERT INTO codes VALUES ('x')"));
      body = QStringLiteral("INSERT OR IGNORE INTO codes VALUES ('x');");
      break;
    case ToolTrigger::DeclaredReplace:
      r.exec(QStringLiteral("CREATE TABLE seen (k UNIQUE ON CONFLICT REPLACE, rid)"));
      r.exec(QStringLiteral("INSERT INTO seen VALUES ('t', 0)"));
      body = QStringLiteral("INSERT INTO seen VALUES ('t', new.rowid);");
      break;
    case ToolTrigger::Upsert:
      r.exec(QStringLiteral("CREATE TABLE counts (k UNIQUE, n)"));
      r.exec(QStringLiteral("INSERT INTO counts VALUES ('t', 0)"));
      body = QStringLiteral("INSERT INTO counts VALUES ('t', 1) ON CONFLICT(k) DO UPDATE SET n = n + 1;");
      break;
    case ToolTrigger::Skip:
      body = QStringLiteral("SELECT RAISE(IGNORE);");
      break;
  }
  const bool skip = kind == ToolTrigger::Skip;
  for (const char* event : {"INSERT", "UPDATE"})
    r.exec(QStringLiteral("CREATE TRIGGER \"tool_%1_%2\" %3 %4 ON \"%2\" %5 BEGIN %6 END")
               .arg(QString::fromLatin1(event).toLower(), table, skip ? QStringLiteral("BEFORE") : QStringLiteral("AFTER"),
                    QLatin1String(event), skip ? QStringLiteral("WHEN ") + skipWhen : QString(), body));
}

// What the tool's own table shows after the program wrote rows of the table
// `writes` times, the last time the row `lastRow`: every write ran the
// trigger, in the trigger's own way.
inline void expectToolTriggerRan(RawSqlite& r, ToolTrigger kind, int64_t lastRow, int writes) {
  switch (kind) {
    case ToolTrigger::ReplaceLog:
      EXPECT_EQ(r.number(QStringLiteral("SELECT count(*) FROM last_written")), 1);
      EXPECT_EQ(r.number(QStringLiteral("SELECT rid FROM last_written WHERE k = 1")), lastRow);
      break;
    case ToolTrigger::IgnoreList:
      EXPECT_EQ(r.text(QStringLiteral("SELECT group_concat(c) FROM codes")), QStringLiteral("x"));
      break;
    case ToolTrigger::DeclaredReplace:
      EXPECT_EQ(r.number(QStringLiteral("SELECT count(*) FROM seen")), 1);
      EXPECT_EQ(r.number(QStringLiteral("SELECT rid FROM seen WHERE k = 't'")), lastRow);
      break;
    case ToolTrigger::Upsert:
      EXPECT_EQ(r.number(QStringLiteral("SELECT count(*) FROM counts")), 1);
      EXPECT_GE(r.number(QStringLiteral("SELECT n FROM counts WHERE k = 't'")), writes);
      break;
    case ToolTrigger::Skip:
      break;
  }
}

inline void expectSoundFile(RawSqlite& r) { EXPECT_EQ(r.text(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok")); }

}  // namespace qvtest
