// Where pictures and their thumbnails live.
//
// In the program's own database (and in any file with the store) the
// picture fields of the program's tables, declared "LONGBINARY(k)" or
// "LONGBINARY APART(k)", hold a number: the id of the picture's row in a
// hidden table of the same file. Hidden tables (names beginning "MSysQv")
// are never listed:
//   MSysQvPictures(id, bytes)           picture bytes, one row a picture.
//   MSysQvThumbnails(pic, ver, thumb)   per store row a version (a number
//       given from one counter, the row pic = 0, each time the store row is
//       written) and a small JPEG made from that version's bytes.
//   MSysQvUnnamed(id, session)          store rows that nothing named when
//       a start of the program looked, and which start that was.
//
// What keeps this sound whatever SQL any program runs on the file:
// - A store row is a value. This program never changes one; a field that
//   gets a new picture refers to a new row. Copies of a field (INSERT ...
//   SELECT, swaps, tools writing every column back, CREATE TABLE AS, a
//   column of any other table) may share an id.
// - No trigger deletes picture bytes. A store row goes only when no value
//   in any column of any table, nor any rowid, names it (its id as an
//   integer, as a real with that integral value, as tools turn 17 into
//   17.0, or as text of exactly its digits, with or without ".0"), and only
//   after an earlier start found it so too (keeper.cpp): a row another
//   program holds across one start comes back to a picture that is still
//   there. Writing an id into a picture field, or adding a store row with
//   it, clears that mark, so the two starts count from the last write.
// - New ids come from a range of this file's own, far above ordinary
//   numbers: a 序号 or a size keeps nothing alive, and a reference carried
//   into another file names nothing there.
// - The only trigger work on the tables moves bytes written into a picture
//   field by plain SQL into the store, and clears the mark of an id written
//   there. Triggers carry no table name in their
//   own name and nothing depends on a row's rowid: ALTER TABLE RENAME takes
//   the triggers along, VACUUM renumbers nothing a reference uses.
// - Thumbnails and decoded pixels kept in memory are keyed by the store row
//   and its version; a change of a store row's bytes by an SQL statement of
//   any program gives it a new version and drops its thumbnail.
// Pictures still inside their row (older albums until the program has
// moved them, other databases' tables) have no lasting identity: they get
// no stored thumbnail and are never drawn from memory.
#include "platform/dao/internal.h"

#include <QRandomGenerator>

#include <set>

namespace dao::detail {

namespace {

int64_t number(sqlite3* db, const QString& sql) {
  Stmt st(db, sql);
  return st.Step() ? sqlite3_column_int64(st.get(), 0) : 0;
}

// The fields of a table that keep their pictures in the store.
QStringList apartFields(sqlite3* db, const QString& table) {
  QStringList out;
  Stmt st(db, QStringLiteral("SELECT name, type FROM pragma_table_info(?)"));
  const QByteArray t = table.toUtf8();
  sqlite3_bind_text(st.get(), 1, t.constData(), t.size(), SQLITE_TRANSIENT);
  while (st.Step())
    if (FieldType(db, ColumnText(st.get(), 1)).apart) out.append(ColumnText(st.get(), 0));
  return out;
}

// The statements of the triggers of a picture field, without their names
// ("CREATE TRIGGER %1 " comes before each): a value written into the field
// by plain SQL clears the unnamed mark of the store row it names (the
// reclaim's mark, see keeper.cpp), and bytes (anything but a number) move
// into the store. A store row that was not added (a tool's clause on the
// store's bytes, or its trigger, skipped it) names nothing: the bytes then
// stay in the row, where they are read as they are.
QStringList moveTriggerBodies(const QString& table, const QString& field) {
  const QString T = Quote(table), F = Quote(field);
  const QString body = QStringLiteral(
                           "WHEN new.%1 IS NOT NULL BEGIN "
                           "DELETE FROM \"MSysQvUnnamed\" WHERE id = new.%1; "
                           "INSERT INTO \"MSysQvPictures\" (bytes) SELECT new.%1 WHERE typeof(new.%1) <> 'integer'; "
                           "UPDATE %2 SET %1 = last_insert_rowid() WHERE rowid = new.rowid AND typeof(new.%1) <> 'integer' AND changes() = 1; "
                           "END")
                           .arg(F, T);
  return {QStringLiteral("AFTER INSERT ON %1 %2").arg(T, body), QStringLiteral("AFTER UPDATE OF %1 ON %2 %3").arg(F, T, body)};
}

// A trigger's statement after its name.
QString afterName(const QString& sql) {
  const int at = sql.indexOf(QLatin1String(" AFTER "), 0, Qt::CaseInsensitive);
  return at < 0 ? QString() : sql.mid(at + 1);
}

QString freshTriggerName() {
  return QStringLiteral("MSysQvMove_%1").arg(QRandomGenerator::global()->generate64(), 16, 16, QLatin1Char('0'));
}

// Sets the version counter (the row pic = 0) above every version given so
// far when it is missing (another program emptied the thumbnails).
void restoreCounter(sqlite3* db) {
  if (number(db, QStringLiteral("SELECT count(*) FROM \"MSysQvThumbnails\" WHERE pic = 0 AND ver IS NOT NULL")) > 0)
    return;
  ExecSql(db, QStringLiteral("INSERT OR REPLACE INTO \"MSysQvThumbnails\" (pic, ver) VALUES "
                              "(0, (SELECT coalesce(max(ver), 0) + 1 FROM \"MSysQvThumbnails\"))"));
}

// The next version from the counter (restored first when it is gone).
int64_t nextVersion(sqlite3* db) {
  restoreCounter(db);
  ExecSql(db, QStringLiteral("UPDATE \"MSysQvThumbnails\" SET ver = ver + 1 WHERE pic = 0"));
  return number(db, QStringLiteral("SELECT ver FROM \"MSysQvThumbnails\" WHERE pic = 0"));
}

// Store ids start at a number of this file's own between 2^42 and 10^15:
// above any row number, size or millisecond time a table may hold, exact as
// a real and in the 15 digits SQLite writes a real as text with (a CSV
// round trip of a FLOAT column), and in another file's range only by a
// chance of about 1 in 10^7.
// Ids given before (1, 2, 3, ... in files made by earlier versions) stay.
constexpr int64_t kFirstBase = int64_t(1) << 42;
constexpr int64_t kBaseSpan = int64_t(1'000'000'000'000'000) - (int64_t(1) << 42) - (int64_t(1) << 36);

void moveIdsToOwnRange(sqlite3* db) {
  if (!HasTable(db, "sqlite_sequence")) return;  // a store another program made again without AUTOINCREMENT
  const int64_t seq = number(db, QStringLiteral("SELECT coalesce(max(seq), 0) FROM sqlite_sequence WHERE name = 'MSysQvPictures'"));
  const int64_t top = number(db, QStringLiteral("SELECT coalesce(max(id), 0) FROM \"MSysQvPictures\""));
  if (seq >= kFirstBase || top >= kFirstBase) return;
  const int64_t base = kFirstBase + static_cast<int64_t>(QRandomGenerator::system()->generate64() % uint64_t(kBaseSpan));
  if (number(db, QStringLiteral("SELECT count(*) FROM sqlite_sequence WHERE name = 'MSysQvPictures'")) > 0)
    ExecSql(db, QStringLiteral("UPDATE sqlite_sequence SET seq = %1 WHERE name = 'MSysQvPictures'").arg(base));
  else
    ExecSql(db, QStringLiteral("INSERT INTO sqlite_sequence (name, seq) VALUES ('MSysQvPictures', %1)").arg(base));
}

// Whether the schema has an index or trigger ("index", "trigger") of that name.
bool hasSchemaObject(sqlite3* db, const char* type, const char* name) {
  Stmt st(db, QStringLiteral("SELECT 1 FROM sqlite_master WHERE type = ? AND name = ?"));
  sqlite3_bind_text(st.get(), 1, type, -1, SQLITE_STATIC);
  sqlite3_bind_text(st.get(), 2, name, -1, SQLITE_STATIC);
  return st.Step();
}
bool hasIndex(sqlite3* db, const char* name) { return hasSchemaObject(db, "index", name); }

// Gives the trigger of that name the statement `sql`: made when missing,
// made again when the file holds another form of it (an earlier version's).
void ensureTrigger(sqlite3* db, const char* name, const QString& sql) {
  {
    Stmt st(db, QStringLiteral("SELECT sql FROM sqlite_master WHERE type = 'trigger' AND name = ?"));
    sqlite3_bind_text(st.get(), 1, name, -1, SQLITE_STATIC);
    if (st.Step()) {
      if (ColumnText(st.get(), 0) == sql) return;
      ExecSql(db, QStringLiteral("DROP TRIGGER %1").arg(Quote(QString::fromUtf8(name))));
    }
  }
  ExecSql(db, sql);
}

void ensureUnnamedTable(sqlite3* db) {
  if (!HasTable(db, kUnnamedTable))
    ExecSql(db, QStringLiteral("CREATE TABLE \"MSysQvUnnamed\" (id INTEGER PRIMARY KEY, session INTEGER)"));
}

// Drops what the store's first layout left: thumbnails keyed by table and
// rowid with a hash of the picture's head, triggers that deleted and copied
// bytes row by row, and the index of the table, field and rowid each store
// row was written for. Its store rows stay.
void dropFirstLayout(sqlite3* db) {
  if (HasTable(db, kOldThumbTable)) ExecSql(db, QStringLiteral("DROP TABLE \"MSysQvThumbs\""));
  if (hasIndex(db, "MSysQvPicturesRow")) ExecSql(db, QStringLiteral("DROP INDEX \"MSysQvPicturesRow\""));
  QStringList old;
  {
    Stmt st(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'trigger' AND "
                               "(name GLOB 'MSysQvPictures*' OR name GLOB 'MSysQvThumbs*') AND "
                               "name NOT IN ('MSysQvPicturesAdded', 'MSysQvPicturesChanged', 'MSysQvPicturesRemoved')"));
    while (st.Step()) old.append(ColumnText(st.get(), 0));
  }
  for (const QString& t : old) ExecSql(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(Quote(t)));
}

}  // namespace

void ExecSql(sqlite3* db, const QString& sql) {
  char* err = nullptr;
  const int rc = sqlite3_exec(db, sql.toUtf8().constData(), nullptr, nullptr, &err);
  sqlite3_free(err);
  if (rc != SQLITE_OK) RaiseSqlite(db, sqlite3_extended_errcode(db), sql);
}

QString ColumnText(sqlite3_stmt* st, int col) {
  return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, col)), sqlite3_column_bytes(st, col));
}

QString FoldedName(const QString& name) {
  QString out = name;
  for (QChar& c : out)
    if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) c = QChar(c.unicode() + ('a' - 'A'));
  return out;
}

bool IsHiddenTable(const QString& name) {
  return name.startsWith(QLatin1String("MSysQv"), Qt::CaseInsensitive) ||
         name.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive);
}

bool HasTable(sqlite3* db, const char* name) {
  return sqlite3_table_column_metadata(db, "main", name, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) ==
         SQLITE_OK;
}

bool HasPictureStore(sqlite3* db) { return HasTable(db, kPictureTable) && HasTable(db, kThumbTable); }

JetType FieldType(sqlite3* db, const QString& declared) {
  JetType j = ParseJetType(declared);
  // A statement copied from an album of this program into a file without
  // the store: the field holds its bytes itself.
  j.apart = j.ownPicture() && HasTable(db, kPictureTable);
  return j;
}

std::vector<TableInfo> StoredTables(sqlite3* db) {
  std::vector<TableInfo> out;
  Stmt st(db, QStringLiteral("SELECT name, wr FROM pragma_table_list WHERE schema = 'main' AND type IN ('table', 'shadow') "
                             "ORDER BY name"));
  while (st.Step()) out.push_back(TableInfo{ColumnText(st.get(), 0), sqlite3_column_int(st.get(), 1) != 0});
  return out;
}

void PrepareStore(sqlite3* db) {
  dropFirstLayout(db);
  if (!HasTable(db, kPictureTable))
    ExecSql(db, QStringLiteral("CREATE TABLE \"MSysQvPictures\" (id INTEGER PRIMARY KEY AUTOINCREMENT, bytes BLOB)"));
  // The ids alone, for the reclaim: scanning them reads no picture.
  if (!hasIndex(db, "MSysQvPicturesId"))
    ExecSql(db, QStringLiteral("CREATE INDEX \"MSysQvPicturesId\" ON \"MSysQvPictures\" (id)"));
  if (!HasTable(db, kThumbTable))
    ExecSql(db, QStringLiteral("CREATE TABLE \"MSysQvThumbnails\" (pic INTEGER PRIMARY KEY, ver INTEGER, thumb BLOB)"));
  if (!hasIndex(db, "MSysQvThumbnailsPic"))
    ExecSql(db, QStringLiteral("CREATE INDEX \"MSysQvThumbnailsPic\" ON \"MSysQvThumbnails\" (pic)"));
  ensureUnnamedTable(db);
  restoreCounter(db);
  // A thumbnail without a version (given while another program had taken
  // the counter away) is never used: it goes, and the next view makes one.
  if (number(db, QStringLiteral("SELECT count(*) FROM \"MSysQvThumbnails\" WHERE ver IS NULL")) > 0)
    ExecSql(db, QStringLiteral("DELETE FROM \"MSysQvThumbnails\" WHERE ver IS NULL"));
  // Any write of a store row by an SQL statement, of any program, gives it a
  // new version and takes its thumbnail away.
  const QString renew = QStringLiteral(
      "UPDATE \"MSysQvThumbnails\" SET ver = ver + 1 WHERE pic = 0; "
      "DELETE FROM \"MSysQvThumbnails\" WHERE pic = new.id; "
      "INSERT INTO \"MSysQvThumbnails\" (pic, ver) VALUES (new.id, (SELECT ver FROM \"MSysQvThumbnails\" WHERE pic = 0)); ");
  // A store row added with an id (another program's store made again without
  // AUTOINCREMENT gives ids again) is not unnamed since an earlier start.
  ensureTrigger(db, "MSysQvPicturesAdded",
                QStringLiteral("CREATE TRIGGER \"MSysQvPicturesAdded\" AFTER INSERT ON \"MSysQvPictures\" BEGIN "
                               "DELETE FROM \"MSysQvUnnamed\" WHERE id = new.id; %1END")
                    .arg(renew));
  ensureTrigger(db, "MSysQvPicturesChanged",
                QStringLiteral("CREATE TRIGGER \"MSysQvPicturesChanged\" AFTER UPDATE OF id, bytes ON "
                               "\"MSysQvPictures\" WHEN old.id IS NOT new.id OR old.bytes IS NOT new.bytes BEGIN "
                               "DELETE FROM \"MSysQvThumbnails\" WHERE pic = old.id; %1END")
                    .arg(renew));
  ensureTrigger(db, "MSysQvPicturesRemoved",
                QStringLiteral("CREATE TRIGGER \"MSysQvPicturesRemoved\" AFTER DELETE ON \"MSysQvPictures\" "
                               "BEGIN DELETE FROM \"MSysQvThumbnails\" WHERE pic = old.id; END"));
  moveIdsToOwnRange(db);
  InstallMoveTriggers(db);
}

void InstallMoveTriggers(sqlite3* db, const QString& only) {
  if (!HasPictureStore(db)) return;
  ensureUnnamedTable(db);  // the triggers clear its marks
  // What every table should have, and what the file has.
  std::set<std::pair<QString, QString>> wanted;  // (table folded, statement after the name)
  for (const TableInfo& t : StoredTables(db)) {
    if (t.withoutRowid || IsHiddenTable(t.name)) continue;
    if (!only.isEmpty() && t.name.compare(only, Qt::CaseInsensitive) != 0) continue;
    for (const QString& f : apartFields(db, t.name))
      for (const QString& b : moveTriggerBodies(t.name, f)) wanted.insert({t.name.toCaseFolded(), b});
  }
  QStringList drop;
  std::set<std::pair<QString, QString>> have;
  {
    Stmt st(db, QStringLiteral("SELECT name, tbl_name, sql FROM sqlite_master WHERE type = 'trigger' AND "
                               "name GLOB 'MSysQvMove*'"));
    while (st.Step()) {
      const QString name = ColumnText(st.get(), 0), table = ColumnText(st.get(), 1).toCaseFolded();
      if (!only.isEmpty() && table != only.toCaseFolded()) continue;
      const std::pair<QString, QString> key{table, afterName(ColumnText(st.get(), 2))};
      if (wanted.count(key) && !have.count(key))
        have.insert(key);
      else
        drop.append(name);  // a field no longer kept apart, a duplicate, or an old form
    }
  }
  for (const QString& n : drop) ExecSql(db, QStringLiteral("DROP TRIGGER IF EXISTS %1").arg(Quote(n)));
  for (const auto& w : wanted)
    if (!have.count(w)) ExecSql(db, QStringLiteral("CREATE TRIGGER %1 %2").arg(Quote(freshTriggerName()), w.second));
}

// ---- Locating pictures and their thumbnails ------------------------------------------

QString BytesExpr(const Column& c) {
  const QString q = Quote(c.name);
  if (!c.jet.apart) return q;
  return QStringLiteral("CASE WHEN typeof(%1) = 'integer' AND EXISTS (SELECT 1 FROM \"MSysQvPictures\" WHERE id = %1) "
                        "THEN (SELECT bytes FROM \"MSysQvPictures\" WHERE id = %1) ELSE %1 END")
      .arg(q);
}

QString LengthExpr(const Column& c) {
  const QString q = Quote(c.name);
  if (!c.jet.apart) return QStringLiteral("typeof(%1), length(%1)").arg(q);
  return QStringLiteral(
             "coalesce((SELECT typeof(bytes) FROM \"MSysQvPictures\" WHERE typeof(%1) = 'integer' AND id = %1), "
             "typeof(%1)), "
             "coalesce((SELECT length(bytes) FROM \"MSysQvPictures\" WHERE typeof(%1) = 'integer' AND id = %1), "
             "length(%1))")
      .arg(q);
}

PictureLocation LocatePicture(sqlite3* db, const QString& table, const Column& c, int64_t rowId) {
  PictureLocation loc;
  // For a picture inside the row typeof() reads the row's header alone.
  const QString sql =
      c.jet.apart
          ? QStringLiteral("SELECT typeof(%1), CASE WHEN typeof(%1) = 'integer' THEN (SELECT id FROM \"MSysQvPictures\" "
                           "WHERE id = %1) END FROM %2 WHERE rowid = ?")
                .arg(Quote(c.name), Quote(table))
          : QStringLiteral("SELECT typeof(%1), NULL FROM %2 WHERE rowid = ?").arg(Quote(c.name), Quote(table));
  Stmt st(db, sql);
  sqlite3_bind_int64(st.get(), 1, rowId);
  if (!st.Step()) return loc;
  loc.rowExists = true;
  const QByteArray kind(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
  if (kind == "null") return loc;
  if (sqlite3_column_type(st.get(), 1) == SQLITE_INTEGER) {
    loc.table = kPictureTable;
    loc.column = "bytes";
    loc.row = sqlite3_column_int64(st.get(), 1);
    loc.id.ref = loc.row;
    // a store of the first layout (read as another database) keeps no versions
    if (HasTable(db, kThumbTable)) {
      Stmt v(db, QStringLiteral("SELECT ver FROM \"MSysQvThumbnails\" WHERE pic = ?"));
      sqlite3_bind_int64(v.get(), 1, loc.row);
      if (v.Step()) loc.id.version = sqlite3_column_int64(v.get(), 0);
    }
  } else {
    loc.table = table.toUtf8();
    loc.column = c.name.toUtf8();
    loc.row = rowId;
  }
  loc.hasBytes = true;
  return loc;
}

QByteArray FindThumb(sqlite3* db, const PictureId& id) {
  if (!id.lasting() || !HasTable(db, kThumbTable)) return QByteArray();
  Stmt st(db, QStringLiteral("SELECT thumb FROM \"MSysQvThumbnails\" WHERE pic = ? AND ver = ? AND thumb IS NOT NULL"));
  sqlite3_bind_int64(st.get(), 1, id.ref);
  sqlite3_bind_int64(st.get(), 2, id.version);
  if (!st.Step()) return QByteArray();
  return QByteArray(static_cast<const char*>(sqlite3_column_blob(st.get(), 0)), sqlite3_column_bytes(st.get(), 0));
}

bool PutThumb(sqlite3* db, const PictureId& id, const QByteArray& jpeg, bool anyVersion) {
  if (id.ref <= 0 || jpeg.isEmpty() || !HasPictureStore(db)) return false;
  {
    Stmt has(db, QStringLiteral("SELECT 1 FROM \"MSysQvPictures\" WHERE id = ?"));
    sqlite3_bind_int64(has.get(), 1, id.ref);
    if (!has.Step()) return false;
  }
  Stmt cur(db, QStringLiteral("SELECT ver FROM \"MSysQvThumbnails\" WHERE pic = ?"));
  sqlite3_bind_int64(cur.get(), 1, id.ref);
  const bool known = cur.Step() && sqlite3_column_type(cur.get(), 0) == SQLITE_INTEGER;
  const int64_t version = known ? sqlite3_column_int64(cur.get(), 0) : 0;
  sqlite3_reset(cur.get());
  // Only the version the thumbnail was made from (a store row written while
  // the versions were gone has none yet: it gets one now).
  if (!anyVersion && version != id.version) return false;
  if (known) {
    Stmt st(db, QStringLiteral("UPDATE \"MSysQvThumbnails\" SET thumb = ? WHERE pic = ?"));
    sqlite3_bind_blob(st.get(), 1, jpeg.constData(), jpeg.size(), SQLITE_STATIC);
    sqlite3_bind_int64(st.get(), 2, id.ref);
    return st.Write(QString::fromLatin1(kThumbTable));
  }
  const int64_t fresh = nextVersion(db);
  Stmt st(db, QStringLiteral("INSERT OR REPLACE INTO \"MSysQvThumbnails\" (pic, ver, thumb) VALUES (?, ?, ?)"));
  sqlite3_bind_int64(st.get(), 1, id.ref);
  sqlite3_bind_int64(st.get(), 2, fresh);
  sqlite3_bind_blob(st.get(), 3, jpeg.constData(), jpeg.size(), SQLITE_STATIC);
  return st.Write(QString::fromLatin1(kThumbTable));
}

// ---- Ending transactions ------------------------------------------------------------

void Commit(sqlite3* db) {
  char* err = nullptr;
  const int rc = sqlite3_exec(db, "COMMIT", nullptr, nullptr, &err);
  sqlite3_free(err);
  if (rc == SQLITE_OK) return;
  const int code = sqlite3_extended_errcode(db);
  // SQLite keeps a transaction whose COMMIT failed open, to be committed
  // again; this program never does that, so it ends here.
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  RaiseSqlite(nullptr, code ? code : rc, QStringLiteral("COMMIT"));
}

// ---- Savepoint ---------------------------------------------------------------------

// Outside a transaction it is a transaction of its own, begun IMMEDIATE: it
// takes the write lock before reading anything, so a worker's thumbnail
// write in between can only make it wait, never fail.
Savepoint::Savepoint(sqlite3* db) : db_(db), own_(sqlite3_get_autocommit(db) != 0) {
  run(own_ ? "BEGIN IMMEDIATE" : "SAVEPOINT qv_step");
}

Savepoint::Savepoint(Connection& c) : db_(c.db), conn_(&c), own_(sqlite3_get_autocommit(c.db) != 0) {
  run(own_ ? "BEGIN IMMEDIATE" : "SAVEPOINT qv_step");
}

void Savepoint::run(const char* sql) {
  if (!conn_) return ExecSql(db_, QString::fromLatin1(sql));
  sqlite3_stmt* st = conn_->Prepared(QString::fromLatin1(sql));
  const int rc = sqlite3_step(st);
  sqlite3_reset(st);
  if (rc != SQLITE_DONE) RaiseSqlite(db_, sqlite3_extended_errcode(db_), QString::fromLatin1(sql));
}

void Savepoint::Release() {
  if (!db_) return;
  sqlite3* db = db_;
  if (own_) {
    db_ = nullptr;
    Commit(db);
  } else {
    run("RELEASE qv_step");
    db_ = nullptr;
  }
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
