// Starting programs: always without a shell, the program and its arguments
// passed as they are.
#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace osx {

// Window styles of the classic Shell (accepted, not used on this system).
inline constexpr int vbHide = 0;
inline constexpr int vbNormalFocus = 1;
inline constexpr int vbMinimizedFocus = 2;
inline constexpr int vbMaximizedFocus = 3;
inline constexpr int vbNormalNoFocus = 4;
inline constexpr int vbMinimizedNoFocus = 6;

// Starts program with the argument list, detached, without waiting. False when
// it cannot be started.
bool startProgram(const QString& program, const QStringList& args = {});

// The classic Shell(pathName, windowStyle). pathName is the file name of a
// program (taken whole, never split into words or handed to a shell). A file
// ending in ".bat" is run by the batch interpreter of batch.h, in-process and
// at once; any failure of it is an error. Returns a task id (non-zero).
// Errors: 53 when the file does not exist, 5 when it cannot be started.
qint64 Shell(const QString& pathName, int windowStyle = vbMinimizedFocus);

// Tests replace the starter to see what would be started without starting
// it: the function gets the program and its arguments and says whether it
// started. An empty function restores the real starter.
using ProgramStarter = std::function<bool(const QString& program, const QStringList& args)>;
void setProgramStarter(ProgramStarter starter);

}  // namespace osx
