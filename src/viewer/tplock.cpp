/*
 * Opens the kSettingsTable recordset once; a DaoError escapes only when it is the lock error.
 */
#include "viewer/tplock.h"

#include "data/tables.h"

namespace viewer {

void requireUnlocked(const dao::Database& db) {
  if (db.IsNothing()) return;
  try {
    db.OpenRecordset(QStringLiteral("SELECT * FROM ") + qvdata::kSettingsTable);
  } catch (const dao::DaoError& e) {
    if (e.number() == dao::kErrLocked) throw;
  }
}

}  // namespace viewer
