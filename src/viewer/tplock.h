// The main window's commands and a database locked by another program.
#pragma once

#include "platform/dao/dao.h"

namespace viewer {

// Reads the database once before a command changes what the window shows.
// When another program holds the file locked beyond the command's wait, the
// lock error (3260) stops the command here, so the window keeps showing what
// it showed and the event boundary says the database is locked. Any other
// answer (no database, no settings table) lets the command go on as before.
void requireUnlocked(const dao::Database& db);

}  // namespace viewer
