// One start of the program on its own database, as the main window does it:
// the store check when the file opens, then the keeper's pass (here in the
// calling thread, as one start of its own).
#pragma once

#include "data/tables.h"
#include "platform/dao/dao.h"
#include "platform/dao/keeper.h"

#include <QString>

namespace qvtest {

inline dao::StoreKeeper::Pass StartProgram(const QString& path, const dao::StoreKeeper::Events& events = {}) {
  {
    dao::Database db = dao::OpenDatabase(path);
    db.UsePictureStore();
  }
  return dao::StoreKeeper::RunOnce(path, qvdata::ownTableStatement, dao::StoreKeeper::NewSession(), events);
}

}  // namespace qvtest
