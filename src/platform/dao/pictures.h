// Pictures read apart from the windows' connections, for worker threads.
//
//   auto r = dao::PictureReader::Open(db.Name());       // own connection
//   dao::PictureReader::Thumb t = r->StoredThumbnail("tc01", "图片", rs.RowId());
//   if (t.thumbnail.isEmpty()) {
//     dao::PictureReader::Bytes p = r->ReadPicture("tc01", "图片", rowId);
//     ... decode, make a thumbnail ...
//     r->StoreThumbnail(p.id, jpeg);
//   }
//
// A reader is used by one thread at a time; open one per worker. Reading
// never changes the file, and every call gives its read back before it
// returns, whatever happens. A thumbnail is stored only for a picture kept
// in the file's picture store (the program's own albums), and only while
// that store row still holds the bytes the thumbnail was made from.
#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <vector>

namespace dao {

// A picture's identity in the file's picture store: the store row a field
// refers to and the version of that row's bytes. Store rows are never
// changed by this program; any program's write of one gives it a new
// version. A picture inside its row (ref 0) has no lasting identity.
struct PictureId {
  int64_t ref = 0;      // the store row; 0 for a picture inside its row
  int64_t version = 0;  // 0 while the store row has none yet
  bool stored() const { return ref > 0; }
  // The same id now and later means the same bytes.
  bool lasting() const { return ref > 0 && version > 0; }
  // A key for remembering what was made from these bytes; empty unless lasting.
  QByteArray key() const {
    return lasting() ? QByteArray::number(static_cast<qlonglong>(ref)) + '.' +
                           QByteArray::number(static_cast<qlonglong>(version))
                     : QByteArray();
  }
  bool operator==(const PictureId&) const = default;
};

class PictureReader {
 public:
  struct Thumb {
    QByteArray thumbnail;  // JPEG; empty when none is stored for the present bytes
    PictureId id;          // the picture's present identity
    int64_t size = 0;      // the picture's length in bytes; 0: Null picture or no row
  };
  struct Bytes {
    QByteArray bytes;  // the whole picture (empty for Null, no row, or a read failure)
    PictureId id;      // the identity of the bytes read
  };

  // Opens its own connection to the file (reads change nothing; thumbnails
  // are written through a short write transaction of their own, which waits
  // at most a few hundred milliseconds for the file). Errors as
  // OpenDatabase.
  static std::unique_ptr<PictureReader> Open(const QString& path);
  virtual ~PictureReader() = default;

  virtual Thumb StoredThumbnail(const QString& table, const QString& field, int64_t rowId) = 0;
  virtual Bytes ReadPicture(const QString& table, const QString& field, int64_t rowId) = 0;
  // Stores a thumbnail made from the bytes of `id` while the store row still
  // holds them; false when it was not stored (a picture inside its row,
  // changed bytes, a database opened only to read, a lock that did not clear).
  virtual bool StoreThumbnail(const PictureId& id, const QByteArray& jpeg) = 0;
  // The same for many thumbnails in one write transaction; returns how many
  // were stored.
  struct ThumbToStore {
    PictureId id;
    QByteArray jpeg;
  };
  virtual int StoreThumbnails(const std::vector<ThumbToStore>& thumbs) = 0;
};

}  // namespace dao
