// Picture readers for worker threads: a connection of their own per reader.
#include "platform/dao/pictures.h"

#include "platform/dao/command.h"
#include "platform/dao/internal.h"

#include <QFile>
#include <QFileInfo>

namespace dao {

namespace {

using detail::Column;
using detail::PictureLocation;

// An incremental blob handle, closed on every way out.
struct Blob {
  sqlite3_blob* b = nullptr;
  ~Blob() {
    if (b) sqlite3_blob_close(b);
  }
};

class SqlitePictureReader : public PictureReader {
 public:
  SqlitePictureReader(sqlite3* db, bool writable) : db_(db), writable_(writable) {}
  ~SqlitePictureReader() override { sqlite3_close_v2(db_); }

  Thumb StoredThumbnail(const QString& table, const QString& field, int64_t rowId) override {
    Thumb t;
    try {
      Read r(db_);
      const auto col = column(table, field);
      if (!col) return t;
      const PictureLocation loc = detail::LocatePicture(db_, table, *col, rowId);
      if (!loc.hasBytes) return t;
      Blob blob;
      if (sqlite3_blob_open(db_, "main", loc.table.constData(), loc.column.constData(), loc.row, 0, &blob.b) !=
          SQLITE_OK)
        return Thumb{};
      t.size = sqlite3_blob_bytes(blob.b);
      t.id = loc.id;
      t.thumbnail = detail::FindThumb(db_, loc.id);
    } catch (...) {
      return Thumb{};
    }
    return t;
  }

  // The whole picture through incremental blob I/O, with the identity of the
  // bytes read (one read transaction around both).
  Bytes ReadPicture(const QString& table, const QString& field, int64_t rowId) override {
    Bytes b;
    try {
      Read r(db_);
      const auto col = column(table, field);
      if (!col) return b;
      const PictureLocation loc = detail::LocatePicture(db_, table, *col, rowId);
      if (!loc.hasBytes) return b;
      Blob blob;
      if (sqlite3_blob_open(db_, "main", loc.table.constData(), loc.column.constData(), loc.row, 0, &blob.b) !=
          SQLITE_OK)
        return Bytes{};
      b.bytes.resize(sqlite3_blob_bytes(blob.b));
      if (sqlite3_blob_read(blob.b, b.bytes.data(), static_cast<int>(b.bytes.size()), 0) != SQLITE_OK) return Bytes{};
      b.id = loc.id;
    } catch (...) {  // a failed allocation too: the handle and the read are given back
      return Bytes{};
    }
    return b;
  }

  // Writes only for a store row that still holds the bytes the thumbnail was
  // made from; waits a few hundred milliseconds at most for the file.
  bool StoreThumbnail(const PictureId& id, const QByteArray& jpeg) override {
    return StoreThumbnails({ThumbToStore{id, jpeg}}) == 1;
  }

  int StoreThumbnails(const std::vector<ThumbToStore>& thumbs) override {
    if (!writable_) return 0;
    int stored = 0;
    sqlite3_busy_timeout(db_, 300);
    try {
      Write w(db_);
      if (w.began && detail::HasPictureStore(db_)) {
        for (const ThumbToStore& t : thumbs)
          if (t.id.stored() && !t.jpeg.isEmpty() && detail::PutThumb(db_, t.id, t.jpeg)) ++stored;
        if (!w.Commit()) stored = 0;
      }
    } catch (...) {
      stored = 0;
    }
    sqlite3_busy_timeout(db_, LockWait());
    return stored;
  }

 private:
  // A read transaction for the duration of one call.
  struct Read {
    sqlite3* db;
    bool began;
    explicit Read(sqlite3* d) : db(d), began(sqlite3_get_autocommit(d) != 0) {
      if (began) sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
    }
    ~Read() {
      if (began && !sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  };
  // A write transaction, rolled back unless committed.
  struct Write {
    sqlite3* db;
    bool began;
    explicit Write(sqlite3* d) : db(d), began(sqlite3_exec(d, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {}
    // While a commit waits for readers to finish no new reader may start:
    // it waits briefly, and the thumbnails wait for the next view.
    bool Commit() {
      sqlite3_busy_timeout(db, 50);
      return sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~Write() {
      if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    }
  };

  // The field's column as declared (real name and layout); nullopt when the
  // table or field does not exist.
  std::optional<Column> column(const QString& table, const QString& field) {
    detail::Stmt st(db_, QStringLiteral("SELECT name, type FROM pragma_table_info(?) WHERE name = ? COLLATE NOCASE"));
    const QByteArray t = table.toUtf8(), f = field.toUtf8();
    sqlite3_bind_text(st.get(), 1, t.constData(), t.size(), SQLITE_STATIC);
    sqlite3_bind_text(st.get(), 2, f.constData(), f.size(), SQLITE_STATIC);
    if (!st.Step()) return std::nullopt;
    Column c;
    c.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
    c.jet = detail::FieldType(db_, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1))));
    return c;
  }

  sqlite3* db_;
  bool writable_;
};

}  // namespace

std::unique_ptr<PictureReader> PictureReader::Open(const QString& path) {
  const QFileInfo fi(path);
  if (!fi.isFile()) detail::Raise(kErrFileNotFound, QStringLiteral("找不到文件“%1”。").arg(path));
  if (fi.size() == 0) detail::Raise(kErrUnrecognizedFormat, QStringLiteral("不可识别的数据库格式“%1”。").arg(path));
  const QByteArray name = QFile::encodeName(fi.absoluteFilePath());
  sqlite3* db = nullptr;
  bool writable = true;
  if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    db = nullptr;
    writable = false;
    const int rc = sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr);
    if (rc != SQLITE_OK) {
      const int code = db ? sqlite3_extended_errcode(db) : rc;
      sqlite3_close_v2(db);
      detail::RaiseOpenError(path, nullptr, code);
    }
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, LockWait());
  if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
    // a lock that outlasted the wait, a folder without rights, ...: said as it is
    const int code = sqlite3_extended_errcode(db);
    sqlite3_close_v2(db);
    detail::RaiseOpenError(path, nullptr, code);
  }
  sqlite3_exec(db, "PRAGMA mmap_size = 0", nullptr, nullptr, nullptr);
  return std::make_unique<SqlitePictureReader>(db, writable);
}

}  // namespace dao
