#include "viewer/tpthumbs.h"

#include "platform/runtime/units.h"
#include "platform/ui/control.h"

#include <algorithm>
#include <atomic>
#include <thread>

namespace viewer {

namespace {
constexpr int64_t kPiece = 16384;
}

QByteArray readField(const dao::Recordset& rs, const QString& field) {
  QByteArray out;
  try {
    dao::Field& f = rs(field);
    const int64_t size = f.FieldSize();
    if (size <= 0) return out;
    out.reserve(static_cast<qsizetype>(size));
    for (int64_t offset = 0; offset < size; offset += kPiece) {
      const QByteArray piece = f.GetChunk(offset, kPiece);
      if (piece.isEmpty()) break;
      out.append(piece);
    }
  } catch (const std::exception&) {
    out.clear();
  }
  return out;
}

int decodeThreads() {
  const unsigned n = std::thread::hardware_concurrency();
  return std::clamp<int>(n == 0 ? 1 : static_cast<int>(n), 1, 16);
}

std::vector<ui::Picture> decodeAll(std::vector<DecodeJob>& jobs, int threads) {
  std::vector<ui::Picture> out(jobs.size());
  if (threads <= 0) threads = decodeThreads();
  threads = std::min<int>(threads, static_cast<int>(jobs.size()));
  auto work = [&](size_t i) {
    try {
      if (!jobs[i].bytes.isEmpty()) out[i] = ui::LoadPictureData(jobs[i].bytes, jobs[i].shown);
    } catch (...) {
      out[i] = ui::Picture();
    }
    jobs[i].bytes = QByteArray();
  };
  if (threads <= 1) {
    for (size_t i = 0; i < jobs.size(); ++i) work(i);
    return out;
  }
  std::atomic<size_t> next{0};
  std::vector<std::thread> pool;
  pool.reserve(threads);
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&] {
      for (size_t i = next++; i < jobs.size(); i = next++) work(i);
    });
  for (auto& th : pool) th.join();
  return out;
}

QImage decodeFullThenScale(const QByteArray& bytes, QSize shown) {
  QImage full;
  if (!full.loadFromData(bytes)) return QImage();
  if (shown.isValid() && shown.width() > 0 && shown.height() > 0)
    return full.scaled(shown, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  return full;
}

// ---- cells of the page grid ------------------------------------------------------------

QSize shownPixels(const GridGeometry& g, int32_t pw, int32_t ph, bool actualSize) {
  const CellPlacement c = cellPlacement(g, 0, pw, ph, actualSize);
  return QSize(std::max(1, ui::twipsToPixels(c.picture.width)), std::max(1, ui::twipsToPixels(c.picture.height)));
}

QSize thumbnailSizeOf(QSize full) { return ui::ThumbnailSize(full); }

namespace {

// Whether a thumbnail of `have` pixels is one this version makes.
bool thisVersionsSize(QSize have) {
  return have.isValid() && std::max(have.width(), have.height()) == ui::kThumbnailSide;
}

}  // namespace

bool serves(QSize have, QSize shown) {
  return thisVersionsSize(have) && shown.isValid() && !shown.isEmpty() && have.width() >= 2 * shown.width() &&
         have.height() >= 2 * shown.height();
}

QString CellSource::shapeKey() const {
  if (rowId < 0) return QString();
  if (shown.isValid()) return QStringLiteral("%1x%2").arg(shown.width()).arg(shown.height());
  return QStringLiteral("grid %1 %2 %3").arg(grid.cellW).arg(grid.cellH).arg(actual ? 1 : 0);
}

namespace {

// The picture at exactly `target` (a cell's size) when it is larger, made as
// the picture scaled straight to it looks (ui::LoadPictureFilling); asked for
// its thumbnail's size, the picture a thumbnail is made from (at that size,
// from a decode of at least twice it). `full` is the picture's own size,
// from its header.
ui::Picture decodeNoLargerThan(const QByteArray& bytes, QSize target, QSize full) {
  ui::Picture p;
  try {
    const QSize thumb = ui::ThumbnailSize(full);
    if (target.isValid() && target == thumb && thumb != full)
      p = ui::LoadThumbnailPicture(bytes);
    else
      p = ui::LoadPictureFilling(bytes, target);
  } catch (...) {
    return ui::Picture();
  }
  // a format without scaled decoding gives the whole picture: a cell keeps no
  // more than it shows
  if (!p.isEmpty() && target.isValid() &&
      (p.pixelWidth() > 2 * target.width() || p.pixelHeight() > 2 * target.height()))
    p = ui::Picture(p.image().scaled(target, Qt::IgnoreAspectRatio, Qt::SmoothTransformation), p.format());
  return p;
}

// The shown size of a cell whose row gives no picture size: from the header.
QSize shownFor(const CellSource& cell, QSize full) {
  if (cell.shown.isValid()) return cell.shown;
  if (!full.isValid()) return QSize();
  return shownPixels(cell.grid, rt::PixelsToTwips(full.width()), rt::PixelsToTwips(full.height()), cell.actual);
}

struct ReadGuard {
  CellHooks& hooks;
  int64_t size;
  ReadGuard(CellHooks& h, int64_t s) : hooks(h), size(s) { hooks.beforeRead(size); }
  ~ReadGuard() { hooks.afterRead(size); }
};

}  // namespace

void CellHooks::store(dao::PictureReader* reader, const dao::PictureId& id, const QByteArray& jpeg) {
  try {
    if (reader) reader->StoreThumbnail(id, jpeg);
  } catch (...) {
  }
}

CellPicture loadCell(dao::PictureReader* reader, const CellSource& cell, const QString& keyPrefix,
                     CellHooks& hooks) {
  CellPicture out;
  if (cell.rowId < 0) {  // bytes read already
    if (cell.bytes.isEmpty()) return out;
    const ui::PictureInfo info = ui::ProbePicture(cell.bytes);
    if (!info.isPicture() || info.pixels() > ui::kMaxPicturePixels) return out;
    out.fullSize = info.size;
    out.picture = decodeNoLargerThan(cell.bytes, shownFor(cell, info.size), info.size);
    out.from = CellPicture::From::Picture;
    return out;
  }
  if (!reader) return out;
  dao::PictureReader::Thumb t;
  try {
    t = reader->StoredThumbnail(cell.table, cell.field, cell.rowId);
  } catch (...) {
    return out;
  }
  if (t.size <= 0) return out;  // no picture, or no such row
  if (hooks.ignoreStored) t.thumbnail.clear();
  // Only a picture with a lasting identity (a store row and its version) is
  // remembered or drawn from a stored thumbnail: the same key later means
  // the same bytes. A picture inside its row is read every time.
  const QString shape = cell.shapeKey();
  auto keyOf = [&](const dao::PictureId& id) {
    const QByteArray k = id.key();
    if (k.isEmpty() || shape.isEmpty()) return QString();
    return keyPrefix + QChar(0x1f) + QString::fromLatin1(k) + QChar(0x1f) + shape;
  };
  auto remember = [&](const CellPicture& p) {
    const QString key = keyOf(p.id);
    if (!key.isEmpty()) hooks.remember(key, p);
  };
  if (const QString key = keyOf(t.id); !key.isEmpty() && hooks.remembered(key, &out)) {
    out.from = CellPicture::From::Memory;
    return out;
  }
  // the stored thumbnail, when it is the present picture's and large enough;
  // one that is no thumbnail of this version (bytes that are no picture, a
  // size an earlier version made) or does not decode serves no cell, and is
  // made again below when this cell is one a thumbnail serves
  bool storedUnusable = false;
  if (!t.thumbnail.isEmpty()) {
    const ui::PictureInfo ti = ui::ProbePicture(t.thumbnail);
    storedUnusable = !ti.isPicture() || !thisVersionsSize(ti.size);
    if (!storedUnusable && cell.shown.isValid() && serves(ti.size, cell.shown)) {
      out.picture = decodeNoLargerThan(t.thumbnail, cell.shown, ti.size);
      if (!out.picture.isEmpty()) {
        out.id = t.id;
        out.from = CellPicture::From::Thumbnail;
        remember(out);
        return out;
      }
      storedUnusable = true;
    }
  }
  // the picture itself
  ReadGuard guard(hooks, t.size);
  dao::PictureReader::Bytes b;
  try {
    b = reader->ReadPicture(cell.table, cell.field, cell.rowId);
  } catch (...) {
    return out;
  }
  if (b.bytes.isEmpty()) return out;
  out.id = b.id;
  out.from = CellPicture::From::Picture;
  const ui::PictureInfo info = ui::ProbePicture(b.bytes);
  if (info.isPicture() && info.pixels() <= ui::kMaxPicturePixels) {
    out.fullSize = info.size;
    const QSize shown = shownFor(cell, info.size);
    const QSize thumb = thumbnailSizeOf(info.size);
    // a good thumbnail of these bytes is kept, also when this cell is too large for it
    const bool haveThumb = !t.thumbnail.isEmpty() && b.id == t.id && !storedUnusable;
    const bool makeThumb = b.id.stored() && !haveThumb && serves(thumb, shown);
    out.picture = decodeNoLargerThan(b.bytes, makeThumb ? thumb : shown, info.size);
    if (makeThumb && !out.picture.isEmpty()) {
      const QByteArray jpeg = ui::MakeThumbnail(out.picture);
      if (!jpeg.isEmpty()) hooks.store(reader, b.id, jpeg);
    }
  }
  b.bytes = QByteArray();
  remember(out);
  return out;
}

}  // namespace viewer
