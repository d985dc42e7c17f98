// Picture readers for worker threads: a connection of their own per reader.
#include "platform/dao/pictures.h"

#include "platform/dao/internal.h"

#include <QFile>
#include <QFileInfo>

namespace dao {

namespace {

class SqlitePictureReader : public PictureReader {
 public:
  explicit SqlitePictureReader(sqlite3* db) : db_(db) {}
  ~SqlitePictureReader() override { sqlite3_close_v2(db_); }

  Thumb StoredThumbnail(const QString& table, const QString& field, int64_t rowId) override {
    Thumb t;
    const Bytes b = readHead(table, field, rowId, &t.size);
    t.tag = b.tag;
    return t;
  }

  Bytes ReadPicture(const QString& table, const QString& field, int64_t rowId) override {
    int64_t size = 0;
    Bytes b = readHead(table, field, rowId, &size);
    if (b.tag.isEmpty()) return b;
    sqlite3_blob* blob = nullptr;
    if (sqlite3_blob_open(db_, "main", table.toUtf8().constData(), field.toUtf8().constData(), rowId, 0, &blob) !=
        SQLITE_OK) {
      sqlite3_blob_close(blob);
      return Bytes{};
    }
    b.bytes.resize(sqlite3_blob_bytes(blob));
    if (sqlite3_blob_read(blob, b.bytes.data(), static_cast<int>(b.bytes.size()), 0) != SQLITE_OK) b.bytes.clear();
    sqlite3_blob_close(blob);
    return b;
  }

  bool StoreThumbnail(const QString&, const QString&, int64_t, const QByteArray&, const QByteArray&) override {
    return false;
  }

 private:
  Bytes readHead(const QString& table, const QString& field, int64_t rowId, int64_t* size) {
    Bytes b;
    const QByteArray sql = QStringLiteral("SELECT length(%1) FROM %2 WHERE rowid = ?")
                               .arg(detail::Quote(field), detail::Quote(table))
                               .toUtf8();
    sqlite3_stmt* st = nullptr;
    if (sqlite3_prepare_v2(db_, sql.constData(), sql.size(), &st, nullptr) == SQLITE_OK) {
      sqlite3_bind_int64(st, 1, rowId);
      if (sqlite3_step(st) == SQLITE_ROW && sqlite3_column_type(st, 0) != SQLITE_NULL) {
        *size = sqlite3_column_int64(st, 0);
        if (*size > 0) b.tag = QByteArray::number(static_cast<qlonglong>(*size));
      }
    }
    sqlite3_finalize(st);
    return b;
  }

  sqlite3* db_;
};

}  // namespace

std::unique_ptr<PictureReader> PictureReader::Open(const QString& path) {
  const QFileInfo fi(path);
  if (!fi.isFile()) detail::Raise(kErrFileNotFound, QStringLiteral("找不到文件“%1”。").arg(path));
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(fi.absoluteFilePath()).constData(), &db, SQLITE_OPEN_READONLY, nullptr) !=
      SQLITE_OK) {
    sqlite3_close_v2(db);
    detail::Raise(kErrUnrecognizedFormat, QStringLiteral("不可识别的数据库格式“%1”。").arg(path));
  }
  sqlite3_busy_timeout(db, 5000);
  return std::make_unique<SqlitePictureReader>(db);
}

}  // namespace dao
