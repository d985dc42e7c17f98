// Where pictures and their thumbnails live.
//
// Two hidden tables of the same file, never listed (their names begin with
// "MSysQv"):
//   MSysQvPictures(id, tbl, fld, rid, bytes)  the bytes of the Long Binary
//       fields of tables made with them apart ("LONGBINARY APART(k)"); the
//       field itself holds the id of its store row. Ids are never reused.
//   MSysQvThumbs(tbl, rid, fld, tag, thumb)   a small JPEG per picture, with
//       the tag of the picture it was made from.
// Triggers in the schema keep both consistent with the album rows, whatever
// program writes the file: deleting a row deletes its picture bytes and
// thumbnails, changing a picture field deletes the old bytes and thumbnail,
// bytes written into an apart field by plain SQL move into the store, and a
// reference copied from another row gets bytes of its own.
#include "platform/dao/internal.h"

#include <QCryptographicHash>

#include <algorithm>

namespace dao::detail {

namespace {

QString literal(const QString& s) {
  QString t = s;
  t.replace(QLatin1Char('\''), QLatin1String("''"));
  return QLatin1Char('\'') + t + QLatin1Char('\'');
}

void execUtf8(sqlite3* db, const QString& sql) {
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
  sqlite3_free(err);
  if (rc != SQLITE_OK) RaiseSqlite(db, sqlite3_extended_errcode(db), sql);
}

}  // namespace

bool IsHiddenTable(const QString& name) {
  return name.startsWith(QLatin1String("MSysQv"), Qt::CaseInsensitive) ||
         name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

bool HasTable(sqlite3* db, const char* name) {
  return sqlite3_table_column_metadata(db, "main", name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) ==
         SQLITE_OK;
}

void CreateThumbStore(sqlite3* db) {
  if (HasTable(db, kThumbTable)) return;
  execUtf8(db, QStringLiteral("CREATE TABLE IF NOT EXISTS \"MSysQvThumbs\" (tbl TEXT COLLATE NOCASE, rid INTEGER, "
                              "fld TEXT COLLATE NOCASE, tag BLOB, thumb BLOB, PRIMARY KEY (tbl, rid, fld))"));
}

void CreatePictureStore(sqlite3* db) {
  if (HasTable(db, kPictureTable)) return;
  execUtf8(db, QStringLiteral("CREATE TABLE IF NOT EXISTS \"MSysQvPictures\" (id INTEGER PRIMARY KEY AUTOINCREMENT, "
                              "tbl TEXT COLLATE NOCASE, fld TEXT COLLATE NOCASE, rid INTEGER, bytes BLOB)"));
  execUtf8(db, QStringLiteral("CREATE INDEX IF NOT EXISTS \"MSysQvPicturesRow\" ON \"MSysQvPictures\" (tbl, fld, rid)"));
}

QString BytesExpr(const Column& c) {
  const QString q = Quote(c.name);
  if (!c.jet.apart) return q;
  return QStringLiteral("CASE WHEN typeof(%1) = 'integer' THEN (SELECT bytes FROM \"MSysQvPictures\" WHERE id = %1) "
                        "ELSE %1 END")
      .arg(q);
}

QString LengthExpr(const Column& c) {
  const QString q = Quote(c.name);
  if (!c.jet.apart) return QStringLiteral("typeof(%1), length(%1)").arg(q);
  return QStringLiteral(
             "CASE WHEN typeof(%1) = 'integer' THEN (SELECT typeof(bytes) FROM \"MSysQvPictures\" WHERE id = %1) "
             "ELSE typeof(%1) END, "
             "CASE WHEN typeof(%1) = 'integer' THEN (SELECT length(bytes) FROM \"MSysQvPictures\" WHERE id = %1) "
             "ELSE length(%1) END")
      .arg(q);
}

PictureLocation LocatePicture(sqlite3* db, const QString& table, const Column& c, int64_t rowId) {
  PictureLocation loc;
  const QString sql = QStringLiteral("SELECT typeof(%1), %1 FROM %2 WHERE rowid = ?")
                          .arg(Quote(c.name), Quote(table));
  // The value is read only for a reference (an integer); for an inline
  // picture typeof() reads the row's header alone.
  const QString sqlInline = QStringLiteral("SELECT typeof(%1), 0 FROM %2 WHERE rowid = ?").arg(Quote(c.name), Quote(table));
  Stmt st(db, c.jet.apart ? sql : sqlInline);
  sqlite3_bind_int64(st.get(), 1, rowId);
  if (!st.Step()) return loc;
  loc.rowExists = true;
  const QByteArray kind(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
  if (kind == "null") return loc;
  if (c.jet.apart && kind == "integer") {
    loc.table = kPictureTable;
    loc.column = "bytes";
    loc.row = sqlite3_column_int64(st.get(), 1);
    loc.storeId = loc.row;
  } else {
    loc.table = table.toUtf8();
    loc.column = c.name.toUtf8();
    loc.row = rowId;
  }
  loc.hasBytes = true;
  return loc;
}

QByteArray TagOf(sqlite3* db, const PictureLocation& loc, int64_t* size) {
  if (size) *size = 0;
  if (!loc.hasBytes) return QByteArray();
  sqlite3_blob* b = nullptr;
  if (sqlite3_blob_open(db, "main", loc.table.constData(), loc.column.constData(), loc.row, 0, &b) != SQLITE_OK) {
    if (b) sqlite3_blob_close(b);
    return QByteArray();
  }
  const int64_t n = sqlite3_blob_bytes(b);
  QByteArray head(static_cast<int>(std::min<int64_t>(n, kTagHead)), Qt::Uninitialized);
  const int rc = sqlite3_blob_read(b, head.data(), static_cast<int>(head.size()), 0);
  sqlite3_blob_close(b);
  if (rc != SQLITE_OK) return QByteArray();
  if (size) *size = n;
  QByteArray tag = QByteArray::number(static_cast<qlonglong>(n)) + ':' +
                   QByteArray::number(static_cast<qlonglong>(loc.storeId)) + ':';
  tag += QCryptographicHash::hash(head, QCryptographicHash::Sha1);
  return tag;
}

QByteArray FindThumb(sqlite3* db, const QString& table, const QString& field, int64_t rowId, const QByteArray& tag) {
  if (tag.isEmpty() || !HasTable(db, kThumbTable)) return QByteArray();
  Stmt st(db, QStringLiteral("SELECT tag, thumb FROM \"MSysQvThumbs\" WHERE tbl = ? AND rid = ? AND fld = ?"));
  const QByteArray t = table.toUtf8(), f = field.toUtf8();
  sqlite3_bind_text(st.get(), 1, t.constData(), t.size(), SQLITE_STATIC);
  sqlite3_bind_int64(st.get(), 2, rowId);
  sqlite3_bind_text(st.get(), 3, f.constData(), f.size(), SQLITE_STATIC);
  if (!st.Step()) return QByteArray();
  const QByteArray stored(static_cast<const char*>(sqlite3_column_blob(st.get(), 0)), sqlite3_column_bytes(st.get(), 0));
  if (stored != tag) return QByteArray();
  return QByteArray(static_cast<const char*>(sqlite3_column_blob(st.get(), 1)), sqlite3_column_bytes(st.get(), 1));
}

void InstallThumbTriggers(sqlite3* db, const QString& table, const QString& field) {
  const QString t = literal(table);
  execUtf8(db, QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON %2 BEGIN "
                              "DELETE FROM \"MSysQvThumbs\" WHERE tbl = %3 AND rid = old.rowid; END")
                   .arg(Quote(QStringLiteral("MSysQvThumbsD_") + table), Quote(table), t));
  execUtf8(db, QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE OF %2 ON %3 BEGIN "
                              "DELETE FROM \"MSysQvThumbs\" WHERE tbl = %4 AND rid = old.rowid AND fld = %5; END")
                   .arg(Quote(QStringLiteral("MSysQvThumbsU_") + table + QLatin1Char('_') + field), Quote(field),
                        Quote(table), t, literal(field)));
}

void InstallApartTriggers(sqlite3* db, const QString& table, const QStringList& fields) {
  if (fields.isEmpty()) return;
  CreatePictureStore(db);
  CreateThumbStore(db);
  const QString t = literal(table);
  const QString T = Quote(table);
  // A row finds its bytes by the id its field holds, never by its rowid:
  // VACUUM (run by any program) may renumber the rows of a table without an
  // INTEGER PRIMARY KEY, and the store's rid is only the row a store row was
  // written for (it tells a row's own bytes from bytes copied from another).
  QString onDelete = QStringLiteral("DELETE FROM \"MSysQvThumbs\" WHERE tbl = %1 AND rid = old.rowid; ").arg(t);
  for (const QString& field : fields) {
    const QString f = literal(field);
    const QString F = Quote(field);
    onDelete += QStringLiteral("DELETE FROM \"MSysQvPictures\" WHERE id = old.%1 AND typeof(old.%1) = 'integer'; ").arg(F);
    // After a new value arrives in the field: bytes (written by plain SQL)
    // move into the store; a reference to bytes that are not this row's own
    // (copied from another row) gets a copy of them; a reference to nothing
    // becomes Null. The field then names the row's own store row.
    const QString notOwn = QStringLiteral("NOT (tbl = %1 AND fld = %2 AND rid = new.rowid)").arg(t, f);
    const QString settle =
        QStringLiteral(
            "INSERT INTO \"MSysQvPictures\" (tbl, fld, rid, bytes) SELECT %1, %2, new.rowid, new.%3 "
            "WHERE typeof(new.%3) NOT IN ('integer', 'null'); "
            "UPDATE %4 SET %3 = last_insert_rowid() WHERE rowid = new.rowid AND typeof(new.%3) NOT IN ('integer', 'null'); "
            "INSERT INTO \"MSysQvPictures\" (tbl, fld, rid, bytes) SELECT %1, %2, new.rowid, bytes FROM \"MSysQvPictures\" "
            "WHERE typeof(new.%3) = 'integer' AND id = new.%3 AND %5; "
            "UPDATE %4 SET %3 = last_insert_rowid() WHERE rowid = new.rowid AND typeof(new.%3) = 'integer' AND "
            "EXISTS (SELECT 1 FROM \"MSysQvPictures\" WHERE id = new.%3 AND %5); "
            "UPDATE %4 SET %3 = NULL WHERE rowid = new.rowid AND typeof(new.%3) = 'integer' AND "
            "NOT EXISTS (SELECT 1 FROM \"MSysQvPictures\" WHERE id = new.%3); ")
            .arg(t, f, F, T, notOwn);
    execUtf8(db, QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 BEGIN "
                                "DELETE FROM \"MSysQvThumbs\" WHERE tbl = %3 AND rid = new.rowid AND fld = %4; %5 END")
                     .arg(Quote(QStringLiteral("MSysQvPicturesI_") + table + QLatin1Char('_') + field), T, t, f, settle));
    execUtf8(db, QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE OF %2 ON %3 BEGIN "
                                "DELETE FROM \"MSysQvThumbs\" WHERE tbl = %4 AND rid = old.rowid AND fld = %5; "
                                "DELETE FROM \"MSysQvPictures\" WHERE id = old.%2 AND id IS NOT new.%2; %6 END")
                     .arg(Quote(QStringLiteral("MSysQvPicturesU_") + table + QLatin1Char('_') + field), F, T, t, f, settle));
  }
  execUtf8(db, QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON %2 BEGIN %3END")
                   .arg(Quote(QStringLiteral("MSysQvPicturesD_") + table), T, onDelete));
}

void StoreThumb(sqlite3* db, const QString& table, const Column& c, int64_t rowId, const QByteArray& tag,
                const QByteArray& jpeg) {
  if (!c.jet.apart) InstallThumbTriggers(db, table, c.name);
  Stmt st(db, QStringLiteral("INSERT OR REPLACE INTO \"MSysQvThumbs\" (tbl, rid, fld, tag, thumb) VALUES (?, ?, ?, ?, ?)"));
  const QByteArray t = table.toUtf8(), f = c.name.toUtf8();
  sqlite3_bind_text(st.get(), 1, t.constData(), t.size(), SQLITE_STATIC);
  sqlite3_bind_int64(st.get(), 2, rowId);
  sqlite3_bind_text(st.get(), 3, f.constData(), f.size(), SQLITE_STATIC);
  sqlite3_bind_blob(st.get(), 4, tag.constData(), tag.size(), SQLITE_STATIC);
  sqlite3_bind_blob(st.get(), 5, jpeg.constData(), jpeg.size(), SQLITE_STATIC);
  st.Step();
}

void ForgetTable(sqlite3* db, const QString& table) {
  const QByteArray t = table.toUtf8();
  for (const char* store : {kThumbTable, kPictureTable}) {
    if (!HasTable(db, store)) continue;
    Stmt st(db, QStringLiteral("DELETE FROM \"%1\" WHERE tbl = ?").arg(QLatin1String(store)));
    sqlite3_bind_text(st.get(), 1, t.constData(), t.size(), SQLITE_STATIC);
    st.Step();
  }
}

// ---- Savepoint ---------------------------------------------------------------------

// Outside a transaction it is a transaction of its own, begun IMMEDIATE: it
// takes the write lock before reading anything, so a worker's thumbnail
// write in between can only make it wait, never fail.
Savepoint::Savepoint(sqlite3* db) : db_(db), own_(sqlite3_get_autocommit(db) != 0) {
  execUtf8(db_, own_ ? QStringLiteral("BEGIN IMMEDIATE") : QStringLiteral("SAVEPOINT qv_step"));
}

void Savepoint::Release() {
  if (!db_) return;
  sqlite3* db = db_;
  db_ = nullptr;
  execUtf8(db, own_ ? QStringLiteral("COMMIT") : QStringLiteral("RELEASE qv_step"));
}

Savepoint::~Savepoint() {
  if (!db_) return;
  if (own_) {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return;
  }
  sqlite3_exec(db_, "ROLLBACK TO qv_step", nullptr, nullptr, nullptr);
  sqlite3_exec(db_, "RELEASE qv_step", nullptr, nullptr, nullptr);
}

}  // namespace dao::detail
