// The batch-file interpreter: runs the one-line ".bat" files the program
// writes for the database backup, in-process and without any shell.
//
// The only command understood is
//     copy SOURCE TARGET
// ("copy" in any letter case). Blank lines are skipped. Every other line
// (any other command, a copy with switches, wildcards, one path or three, the
// command symbols & | < > outside quotes) is
// refused: the whole file is checked before anything runs, so a file holding
// one refused line copies nothing.
//
// Paths: a path in double quotes is taken as it stands ("/a b/x.mdb"); in a
// line that holds quotes, an unquoted path ends at the next blank. In a line
// without quotes a path ends at a blank, unless that makes more than two paths: then
// the line is split at the blank that stands before the start of an absolute
// path ("/..."; also "X:\"/"X:/" as written on other systems). When there are
// several such blanks, the split whose first path is an existing file and
// whose second path lies in an existing folder is taken; when that leaves no
// choice or more than one, the line is refused as ambiguous. So "copy /a b/kwem.mdb /c d/kwem.mdb" copies "/a b/kwem.mdb" to
// "/c d/kwem.mdb".
//
// The copy replaces an existing target (a target that is a folder receives the
// source under its own name). A relative path is taken from the working
// directory.
#pragma once

#include <QList>
#include <QString>

#include <functional>

namespace osx {

struct BatchCopy {
  QString source;
  QString target;
  friend bool operator==(const BatchCopy&, const BatchCopy&) = default;
};

// Parses the text of a batch file. Throws rt::RuntimeError (5) naming the
// first line that is refused.
QList<BatchCopy> parseBatch(const QString& text);

// The text of a batch file: UTF-8, or else the Chinese code page (GB18030).
QString decodeBatchText(const QByteArray& bytes);

// Reads, checks and runs a batch file. Errors: 53 when the file is missing, 5
// for a refused line (nothing copied), the file errors of FileCopy when a copy
// fails (the copies before it stay done). `copy`, when given, makes each copy
// in place of FileCopy (a target naming a folder already completed with the
// source's file name); its errors end the run as FileCopy's do.
using BatchCopier = std::function<void(const QString& source, const QString& target)>;
void runBatchFile(const QString& path, const BatchCopier& copy = {});

}  // namespace osx
