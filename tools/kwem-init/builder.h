// Writes the default database "kwem.mdb" that the program ships with.
#pragma once

#include <QString>

namespace kweminit {

// Creates a new database at `path` holding the program's tables, the settings
// row, the colour schemes, the category buttons, the interface pictures, the
// help text and its sub-topics, the album catalogue and the demo album; then
// writes the hand pointer "s1.ico" beside it unless one is already there.
// Refuses an existing database file. On failure returns false, puts a message
// into *error (when given) and leaves no partial database behind.
bool writeDefaultDatabase(const QString& path, QString* error);

}  // namespace kweminit
