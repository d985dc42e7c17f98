// Picture readers for worker threads: a connection of their own per reader.
#include "platform/dao/pictures.h"

#include "platform/dao/internal.h"

#include <QFile>
#include <QFileInfo>

namespace dao {

namespace {

using detail::Column;
using detail::PictureLocation;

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
      t.tag = detail::TagOf(db_, loc, &t.size);
      t.thumbnail = detail::FindThumb(db_, table, col->name, rowId, t.tag);
    } catch (const DaoError&) {
      return Thumb{};
    }
    return t;
  }

  // The whole picture through incremental blob I/O, with the tag of the
  // bytes read (one read transaction around both).
  Bytes ReadPicture(const QString& table, const QString& field, int64_t rowId) override {
    Bytes b;
    try {
      Read r(db_);
      const auto col = column(table, field);
      if (!col) return b;
      const PictureLocation loc = detail::LocatePicture(db_, table, *col, rowId);
      if (!loc.hasBytes) return b;
      b.tag = detail::TagOf(db_, loc);
      sqlite3_blob* blob = nullptr;
      if (sqlite3_blob_open(db_, "main", loc.table.constData(), loc.column.constData(), loc.row, 0, &blob) !=
          SQLITE_OK) {
        sqlite3_blob_close(blob);
        return Bytes{};
      }
      b.bytes.resize(sqlite3_blob_bytes(blob));
      if (sqlite3_blob_read(blob, b.bytes.data(), static_cast<int>(b.bytes.size()), 0) != SQLITE_OK) b = Bytes{};
      sqlite3_blob_close(blob);
    } catch (const DaoError&) {
      return Bytes{};
    }
    return b;
  }

  // Writes only where the database keeps thumbnails and only while the
  // picture is still the one the thumbnail was made from; waits a few
  // hundred milliseconds at most for the file.
  bool StoreThumbnail(const QString& table, const QString& field, int64_t rowId, const QByteArray& tag,
                      const QByteArray& jpeg) override {
    if (!writable_ || tag.isEmpty() || jpeg.isEmpty()) return false;
    if (!detail::HasTable(db_, detail::kThumbTable)) return false;
    sqlite3_busy_timeout(db_, 300);
    bool stored = false;
    if (sqlite3_exec(db_, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK) {
      try {
        const auto col = column(table, field);
        if (col && detail::HasTable(db_, detail::kThumbTable) &&
            detail::TagOf(db_, detail::LocatePicture(db_, table, *col, rowId)) == tag) {
          detail::StoreThumb(db_, table, *col, rowId, tag, jpeg);
          stored = sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
        }
      } catch (const DaoError&) {
        stored = false;
      }
      if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    sqlite3_busy_timeout(db_, 5000);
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
      if (began) sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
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
    c.jet = detail::ParseJetType(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 1))));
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
    if (sqlite3_open_v2(name.constData(), &db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
      sqlite3_close_v2(db);
      detail::Raise(kErrUnrecognizedFormat, QStringLiteral("不可识别的数据库格式“%1”。").arg(path));
    }
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, 5000);
  if (sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) != SQLITE_OK) {
    sqlite3_close_v2(db);
    detail::Raise(kErrUnrecognizedFormat, QStringLiteral("不可识别的数据库格式“%1”。").arg(path));
  }
  sqlite3_exec(db, "PRAGMA mmap_size = 0", nullptr, nullptr, nullptr);
  return std::make_unique<SqlitePictureReader>(db, writable);
}

}  // namespace dao
