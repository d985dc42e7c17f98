// Another program that keeps a picture's id in tables of its own and moves
// it about while the start's reclaim reads the file (the reclaim reads the
// tables in the order of their names, each in pieces): `aa` is read early,
// the large `mm` in several pieces, `zz` late.
#pragma once

#include "platform/dao/keeper.h"
#include "support/raw_sqlite.h"

#include <QString>

namespace qvtest {

// Puts the keeper's test settings back when a test ends: no scan hook, and
// the program's own bound for reading a disturbed reading again.
struct ScanHookGuard {
  ~ScanHookGuard() {
    dao::StoreKeeper::SetScanHook({});
    dao::StoreKeeper::SetRescanWithin(dao::StoreKeeper::kRescanWithin);
  }
};

inline void AddTablesReadEarlyAndLate(RawSqlite& raw) {
  raw.exec("CREATE TABLE aa (ref INTEGER)");
  raw.exec("CREATE TABLE zz (ref INTEGER)");
  // large enough to be read in several pieces
  raw.exec("CREATE TABLE mm (ref INTEGER, note TEXT)");
  raw.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 400000) "
           "INSERT INTO mm SELECT NULL, 'row ' || i FROM n");
}

// Run before each piece of the scan, with the table about to be read: moves
// the id (kept in aa or zz) so that the piece about to be read never holds
// it: into zz while aa is read, into aa while zz is read, and back and forth
// between them meanwhile. Each move is one short transaction, so the id is
// named at every moment.
inline void MoveReferenceAwayFromTheScan(RawSqlite& raw, const QString& table, int piece, qint64 id) {
  const auto into = [&](const char* to, const char* from) {
    raw.exec(QStringLiteral("BEGIN; DELETE FROM %1; INSERT INTO %2 VALUES (%3); COMMIT").arg(from, to).arg(id));
  };
  if (table == QLatin1String("aa"))
    into("zz", "aa");
  else if (table == QLatin1String("zz"))
    into("aa", "zz");
  else if (table == QLatin1String("mm"))
    piece % 2 == 0 ? into("aa", "zz") : into("zz", "aa");
}

}  // namespace qvtest
