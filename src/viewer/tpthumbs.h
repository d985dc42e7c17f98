// Thumbnails of a page: the pictures of album rows decoded at the size they
// are shown (JPEG's scaled decoding) and, for more than one picture, on
// several cores.
//
// A cell of the page grid is loaded apart from the window's own connection
// (loadCell, on a worker's dao::PictureReader): the stored thumbnail when the
// data layer confirms it belongs to the row's present picture and the cell is
// at most half its size in both directions; otherwise the picture itself,
// decoded at the cell's size, and for a cell a thumbnail serves, a thumbnail
// is made from that one decode and stored for next time (also in place of a
// stored one that does not decode or is of an earlier version's size).
#pragma once

#include "platform/dao/dao.h"
#include "platform/dao/pictures.h"
#include "platform/ui/picture.h"
#include "viewer/tprules.h"

#include <QByteArray>
#include <QImage>
#include <QSize>
#include <QString>

#include <cstdint>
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

// ---- cells of the page grid ------------------------------------------------------------

// The pixel size a picture of pw x ph twips is shown at in a cell of `g`.
QSize shownPixels(const GridGeometry& g, int32_t pw, int32_t ph, bool actualSize);

// The size of the thumbnail made of a picture of `full` pixels: its long side
// ui::kThumbnailSide, never larger than the picture (ui::ThumbnailSize).
QSize thumbnailSizeOf(QSize full);

// Whether a thumbnail of `have` pixels serves a cell of `shown` pixels: when
// it is one of ui::kThumbnailSide on its long side (as thumbnails are made
// now) and at least twice the cell in both directions (a panorama's short
// side too). Scaled down by two or more, a thumbnail looks like the picture
// scaled straight to the cell; scaled by less, its own pixels blur the cell a
// second time. A picture no larger than a thumbnail is its own, cheaper to
// decode than to store again; a thumbnail of another size is one an earlier
// version made (smaller, with halved colour), which no longer looks right.
bool serves(QSize have, QSize shown);

// Where a cell's picture is: a row of an album table, or (for rows without a
// row key) bytes already read.
struct CellSource {
  QString table;
  QString field;
  int64_t rowId = -1;
  QByteArray bytes;        // used when rowId < 0
  QSize shown;             // pixels; invalid: the picture's header decides (below)
  GridGeometry grid;       // with `actual`: places a picture whose size the row does not give
  bool actual = false;
  // A key for remembering the decoded cell (empty: not to be remembered).
  QString shapeKey() const;
};

struct CellPicture {
  enum class From { Nothing, Memory, Thumbnail, Picture };
  ui::Picture picture;   // empty: the row has no picture the loader takes
  QSize fullSize;        // the picture's pixels, when its header was read
  dao::PictureId id;     // the data layer's identity of the picture shown
  From from = From::Nothing;
};

// What a worker does for one cell with its own reader. `beforeRead` is
// called with the picture's length before the whole picture is read (it may
// wait there to bound the bytes in flight) and `afterRead` once it is done;
// `store` gets a thumbnail made on the way.
struct CellHooks {
  virtual ~CellHooks() = default;
  bool ignoreStored = false;  // act as if no thumbnail were stored (a first view, for measuring)
  virtual bool remembered(const QString& key, CellPicture* out) = 0;
  virtual void remember(const QString& key, const CellPicture& p) = 0;
  virtual void beforeRead(int64_t size) = 0;
  virtual void afterRead(int64_t size) = 0;
  // A thumbnail made from the bytes of `id`, to be stored (the default
  // stores it at once with the same reader).
  virtual void store(dao::PictureReader* reader, const dao::PictureId& id, const QByteArray& jpeg);
};
CellPicture loadCell(dao::PictureReader* reader, const CellSource& cell, const QString& keyPrefix,
                     CellHooks& hooks);

}  // namespace viewer
