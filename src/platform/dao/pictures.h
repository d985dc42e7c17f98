// Pictures read apart from the windows' connections, for worker threads.
//
//   auto r = dao::PictureReader::Open(db.Name());       // own connection
//   dao::PictureReader::Thumb t = r->StoredThumbnail("tc01", "图片", rs.RowId());
//   if (t.thumbnail.isEmpty()) {
//     dao::PictureReader::Bytes p = r->ReadPicture("tc01", "图片", rowId);
//     ... decode, make a thumbnail ...
//     r->StoreThumbnail("tc01", "图片", rowId, p.tag, jpeg);
//   }
//
// A reader is used by one thread at a time; open one per worker. Reading
// never changes the file. A thumbnail is stored only where the database
// keeps thumbnails (a file made by CreateDatabase or marked by
// Database::KeepThumbnails: the program's own database) and only while the
// picture's tag is still the one it was made from, so a picture changed in
// the meantime never gets an old thumbnail.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>

namespace dao {

class PictureReader {
 public:
  struct Thumb {
    QByteArray thumbnail;  // JPEG; empty when none is stored or it is stale
    QByteArray tag;        // the picture's present identity (empty: Null picture or no row)
    int64_t size = 0;      // the picture's length in bytes
  };
  struct Bytes {
    QByteArray bytes;  // the whole picture (empty for Null, no row, or a read failure)
    QByteArray tag;
  };

  // Opens its own connection to the file (reads change nothing; thumbnails
  // are written through a short write transaction of their own, which waits
  // at most a few hundred milliseconds for the file). Errors as
  // OpenDatabase.
  static std::unique_ptr<PictureReader> Open(const QString& path);
  virtual ~PictureReader() = default;

  virtual Thumb StoredThumbnail(const QString& table, const QString& field, int64_t rowId) = 0;
  virtual Bytes ReadPicture(const QString& table, const QString& field, int64_t rowId) = 0;
  // Stores a thumbnail for the row's picture if its tag is still `tag`;
  // false when it was not stored (changed picture, a database that keeps no
  // thumbnails, a lock that did not clear).
  virtual bool StoreThumbnail(const QString& table, const QString& field, int64_t rowId, const QByteArray& tag,
                              const QByteArray& jpeg) = 0;
};

}  // namespace dao
