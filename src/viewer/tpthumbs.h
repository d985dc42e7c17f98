// Thumbnails of a page: the pictures of album rows decoded at the size they
// are shown (JPEG's scaled decoding) and, for more than one picture, on
// several cores.
//
// The rows' bytes are read on the caller's thread in pieces of 16384 bytes
// (the database is not shared between threads); the page is decoded a few
// pictures at a time, so memory stays flat however large the pictures are.
// No temporary file is written.
#pragma once

#include "platform/dao/dao.h"
#include "platform/ui/picture.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <vector>

namespace viewer {

// A Long Binary field of the current row read in pieces of 16384 bytes.
// Empty for Null, for no current row and for an unknown field.
QByteArray readField(const dao::Recordset& rs, const QString& field);

struct DecodeJob {
  QByteArray bytes;
  QSize shown;  // pixels; invalid: decode in full
};

// The number of decoding threads this machine is worth (at least 1).
int decodeThreads();

// Decodes every job no larger than its shown size, on up to `threads`
// threads (<= 0: decodeThreads()), and gives the pictures in job order (an
// empty picture for bytes that are none). The jobs' bytes are released.
std::vector<ui::Picture> decodeAll(std::vector<DecodeJob>& jobs, int threads = 0);

// The plain way, for comparison: decode in full, then scale to `shown`.
QImage decodeFullThenScale(const QByteArray& bytes, QSize shown);

}  // namespace viewer
