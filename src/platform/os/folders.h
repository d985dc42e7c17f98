// The program folder and the working directory.
#pragma once

#include <QString>

namespace osx {

// The program folder (App.Path): the folder of the running executable, without
// a trailing "/". Tests point it elsewhere with setProgramFolder; an empty
// text goes back to the executable's folder.
QString programFolder();
inline QString AppPath() { return programFolder(); }
void setProgramFolder(const QString& folder);

// A file name inside the program folder: programFile("kwem.mdb").
QString programFile(const QString& name);

// The working directory. Relative file names ("ls.tmp") are resolved against
// it. ChDir to a folder that does not exist is error 76.
QString CurDir();
void ChDir(const QString& folder);

}  // namespace osx
