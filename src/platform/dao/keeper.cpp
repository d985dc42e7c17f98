// The store's housekeeping: reclaiming, moving older pictures into the
// store, restoring the declarations of rebuilt tables.
#include "platform/dao/keeper.h"

#include "platform/dao/internal.h"
#include "platform/dao/keeping.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>
#include <QRandomGenerator>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <unordered_set>

namespace dao {

using namespace detail;

struct StoreKeeper::State {
  QString path;
  OwnStatements own;
  Events events;
  std::atomic<bool> stop{false};
  std::atomic<bool> finished{false};
  std::mutex mutex;  // guards db (for sqlite3_interrupt from another thread)
  std::condition_variable wake;
  sqlite3* db = nullptr;
  // Events are posted to this object in the main thread; it outlives the
  // keeper's thread.
  std::unique_ptr<QObject> receiver;
  std::thread thread;
};

namespace {

// Thrown when the keeper is told to stop.
struct Stopped {};

void checkStop(const StoreKeeper::State* st) {
  if (st && st->stop.load()) throw Stopped{};
}

// Waits, or less when the keeper is told to stop.
void pause(StoreKeeper::State* st, std::chrono::steady_clock::duration d) {
  if (!st) {
    std::this_thread::sleep_for(d);
    return;
  }
  std::unique_lock<std::mutex> lock(st->mutex);
  st->wake.wait_for(lock, d, [st] { return st->stop.load(); });
  checkStop(st);
}

bool lockFailure(const DaoError& e) { return e.number() == kErrLocked; }


// ---- Reclaiming ----------------------------------------------------------------

// What names a stored picture: a value of any column of any table (hidden
// tables excepted), or a row's rowid, that is the picture's id itself: an
// integer, a real with that integral value (tools turn 17 into 17.0), or a
// text that is exactly its decimal digits, alone or followed by ".0" (what
// a copy into a TEXT column, or a tool writing a number or a real as text,
// leaves). Blobs never name one, nor text of any other form (JSON, spaces,
// signs, leading zeros, exponents).
//
// The scan reads every table in pieces, each a read of its own of a few
// tens of milliseconds, and gives the file back between them: the window's
// edits and other programs' commits wait at most about a piece. Only a scan
// during which nothing else was committed marks or deletes (reclaimOnce),
// and a picture goes only when two such scans of two starts found it
// unnamed, with no write of its id into a picture field or the store
// between them (the triggers clear its mark, store.cpp).

// The stored ids named by the values handed to qv_name.
struct Names {
  const std::unordered_set<int64_t>* stored = nullptr;  // the store's ids when the scan began
  int64_t lo = 0, hi = -1;                               // their least and greatest
  std::unordered_set<int64_t> ids;
};

// The number a text names: decimal digits without a leading zero, alone or
// followed by ".0".
bool textNumber(const unsigned char* s, int n, int64_t& v) {
  if (n >= 2 && s[n - 2] == '.' && s[n - 1] == '0') n -= 2;
  if (n < 1 || n > 19 || s[0] < '1' || s[0] > '9') return false;
  v = 0;
  for (int i = 0; i < n; ++i) {
    if (s[i] < '0' || s[i] > '9') return false;
    const int d = s[i] - '0';
    if (v > (std::numeric_limits<int64_t>::max() - d) / 10) return false;
    v = v * 10 + d;
  }
  return true;
}

void fnName(sqlite3_context* ctx, int argc, sqlite3_value** argv) {
  auto* names = static_cast<Names*>(sqlite3_user_data(ctx));
  for (int i = 0; i < argc; ++i) {
    int64_t v = 0;
    switch (sqlite3_value_type(argv[i])) {
      case SQLITE_INTEGER: v = sqlite3_value_int64(argv[i]); break;
      case SQLITE_FLOAT: {
        const double d = sqlite3_value_double(argv[i]);
        if (!std::isfinite(d) || d != std::floor(d) || std::fabs(d) > 9.0e15) continue;
        v = static_cast<int64_t>(d);
        break;
      }
      case SQLITE_TEXT:
        if (!textNumber(sqlite3_value_text(argv[i]), sqlite3_value_bytes(argv[i]), v)) continue;
        break;
      default: continue;
    }
    if (v >= names->lo && v <= names->hi && names->stored->count(v)) names->ids.insert(v);
  }
  sqlite3_result_null(ctx);
}

// A piece of the scan reads for about this long; between pieces the file is
// left alone for a moment. A waiting writer's commit keeps new reads out
// (SQLite's pending lock), so it gets in at the end of the piece.
constexpr auto kScanPiece = std::chrono::milliseconds(20);
constexpr auto kScanGap = std::chrono::milliseconds(2);
// A piece (or a write of the reclaim) that meets a lock beyond the keeper's
// wait is tried again, for at most this long; then the pass ends, to be
// tried again later.
constexpr auto kPieceLockedFor = std::chrono::seconds(30);
// Deleting pictures holds the write lock for at most about this long at a
// time, and leaves the file alone in between at least as long as it held it.
constexpr auto kDeletePiece = std::chrono::milliseconds(25);
constexpr auto kDeleteGap = std::chrono::milliseconds(100);

// Runs one piece of work, its own transaction, again while it fails for a lock.
template <typename Work>
void untilUnlocked(sqlite3* db, StoreKeeper::State* st, Work&& work) {
  const auto since = std::chrono::steady_clock::now();
  for (;;) {
    try {
      work();
      return;
    } catch (const DaoError& e) {
      if (!lockFailure(e) || std::chrono::steady_clock::now() - since > kPieceLockedFor) throw;
    }
    if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    pause(st, std::chrono::milliseconds(50));
  }
}

// How a table's rows are read in pieces: the key each piece goes on after
// (the rowid, or the primary key of a table without rowid) and the order.
struct ScanKey {
  QStringList columns;  // empty: the whole table in one read
  bool descending = false;
};

ScanKey scanKey(sqlite3* db, const TableInfo& t, const QStringList& columns) {
  ScanKey key;
  if (!t.withoutRowid) {
    // the rowid under a name no column of the table has taken
    for (const char* name : {"rowid", "_rowid_", "oid"})
      if (!columns.contains(QLatin1String(name), Qt::CaseInsensitive)) {
        key.columns << QLatin1String(name);
        break;
      }
    return key;
  }
  // The primary key goes on with a row-value comparison when its columns
  // run one way in their own collation (SQLite then reads the key's index
  // from that row on); any other key is read in one piece.
  QString index;
  {
    Stmt s(db, QStringLiteral("SELECT name FROM pragma_index_list(?) WHERE origin = 'pk'"));
    const QByteArray tn = t.name.toUtf8();
    sqlite3_bind_text(s.get(), 1, tn.constData(), tn.size(), SQLITE_TRANSIENT);
    if (s.Step()) index = ColumnText(s.get(), 0);
  }
  if (index.isEmpty()) return key;
  QStringList keys;
  int down = 0;
  Stmt s(db, QStringLiteral("SELECT name, \"desc\", coll FROM pragma_index_xinfo(?) WHERE key = 1 ORDER BY seqno"));
  const QByteArray in = index.toUtf8();
  sqlite3_bind_text(s.get(), 1, in.constData(), in.size(), SQLITE_TRANSIENT);
  while (s.Step()) {
    const QString name = ColumnText(s.get(), 0);
    const char* own = nullptr;
    if (sqlite3_table_column_metadata(db, "main", t.name.toUtf8().constData(), name.toUtf8().constData(), nullptr, &own,
                                      nullptr, nullptr, nullptr) != SQLITE_OK ||
        ColumnText(s.get(), 2).compare(QLatin1String(own ? own : "BINARY"), Qt::CaseInsensitive) != 0)
      return key;
    keys << Quote(name);
    down += sqlite3_column_int(s.get(), 1) != 0;
  }
  if (keys.isEmpty() || (down != 0 && down != keys.size())) return key;
  key.columns = keys;
  key.descending = down != 0;
  return key;
}

std::function<void(const QString&, int)>& scanHook() {
  static std::function<void(const QString&, int)> hook;
  return hook;
}

// The values of one table, handed to qv_name, a piece at a time. typeof()
// reads a row's header alone, so no blob (a picture inside a row) is ever
// loaded; numbers and texts are.
void collectNames(sqlite3* db, const TableInfo& t, StoreKeeper::State* st) {
  ScanKey key;
  QString first, next;  // the statements of the first piece and of the pieces after it
  untilUnlocked(db, st, [&] {
    QStringList columns, values;
    Stmt info(db, QStringLiteral("SELECT name FROM pragma_table_xinfo(?) WHERE hidden <> 1"));
    const QByteArray tn = t.name.toUtf8();
    sqlite3_bind_text(info.get(), 1, tn.constData(), tn.size(), SQLITE_TRANSIENT);
    while (info.Step()) {
      const QString c = ColumnText(info.get(), 0);
      columns << c;
      values << QStringLiteral("CASE WHEN typeof(%1) <> 'blob' THEN %1 END").arg(Quote(c));
    }
    key = scanKey(db, t, columns);
    if (!t.withoutRowid && !key.columns.isEmpty()) values.prepend(key.columns.first());  // a rowid names a picture too
    if (values.isEmpty()) return;
    QStringList select = key.columns;
    for (int i = 0; i < values.size(); i += 100)
      select << QStringLiteral("qv_name(%1)").arg(values.mid(i, 100).join(QLatin1String(", ")));
    first = next = QStringLiteral("SELECT %1 FROM %2").arg(select.join(QLatin1String(", ")), Quote(t.name));
    if (key.columns.isEmpty()) return;
    QStringList marks, order;
    for (const QString& k : key.columns) {
      marks << QStringLiteral("?");
      order << (key.descending ? k + QStringLiteral(" DESC") : k);
    }
    first += QStringLiteral(" ORDER BY %1").arg(order.join(QLatin1String(", ")));
    next += QStringLiteral(" WHERE (%1) %2 (%3) ORDER BY %4")
                .arg(key.columns.join(QLatin1String(", ")), key.descending ? QStringLiteral("<") : QStringLiteral(">"),
                     marks.join(QLatin1String(", ")), order.join(QLatin1String(", ")));
  });
  if (first.isEmpty()) return;
  // the key of the last row of the last piece
  struct Values {
    std::vector<sqlite3_value*> v;
    ~Values() { clear(); }
    void clear() {
      for (sqlite3_value* x : v) sqlite3_value_free(x);
      v.clear();
    }
  } after;
  bool done = false;
  for (int piece = 0; !done; ++piece) {
    checkStop(st);
    if (scanHook()) scanHook()(t.name, piece);
    untilUnlocked(db, st, [&] {
      Stmt s(db, after.v.empty() ? first : next);
      for (size_t k = 0; k < after.v.size(); ++k) sqlite3_bind_value(s.get(), static_cast<int>(k + 1), after.v[k]);
      const auto began = std::chrono::steady_clock::now();
      for (int n = 1;; ++n) {
        if (!s.Step()) {
          done = true;
          return;
        }
        if (key.columns.isEmpty() || n % 16 != 0 || std::chrono::steady_clock::now() - began < kScanPiece) continue;
        after.clear();
        for (int k = 0; k < key.columns.size(); ++k) {
          sqlite3_value* v = sqlite3_value_dup(sqlite3_column_value(s.get(), k));
          if (!v) throw std::bad_alloc();
          after.v.push_back(v);
        }
        return;  // the statement ends, and with it the read
      }
    });
    if (!done) pause(st, kScanGap);
  }
}

std::vector<int64_t> column64(sqlite3* db, const QString& sql) {
  std::vector<int64_t> out;
  Stmt st(db, sql);
  while (st.Step()) out.push_back(sqlite3_column_int64(st.get(), 0));
  return out;
}

void bindExec(sqlite3* db, const QString& sql, std::initializer_list<int64_t> values) {
  Stmt st(db, sql);
  int k = 1;
  for (int64_t v : values) sqlite3_bind_int64(st.get(), k++, v);
  st.Step();
}

// The store's ids from their own index, which holds no picture.
std::vector<int64_t> storedIds(sqlite3* db) {
  return column64(db, QStringLiteral("SELECT id FROM \"MSysQvPictures\" INDEXED BY \"MSysQvPicturesId\""));
}

// The number that changes whenever another connection (the window's, another
// program's) commits to the file; this connection's own commits leave it.
int64_t dataVersion(sqlite3* db) {
  Stmt v(db, QStringLiteral("PRAGMA data_version"));
  return v.Step() ? sqlite3_column_int64(v.get(), 0) : -1;
}

// A scan whose reading was disturbed (another connection committed while it
// read) is made again after this pause, when it took less than
// StoreKeeper::kRescanWithin, at most kScanAttempts times in a pass: the window's own
// writes at its start (thumbnails of a first page, the settings) come and
// go within a moment.
constexpr int kScanAttempts = 3;
constexpr auto kRescanPause = std::chrono::seconds(1);

std::atomic<int64_t>& rescanWithinMs() {
  static std::atomic<int64_t> ms{StoreKeeper::kRescanWithin.count()};
  return ms;
}

// One reading of every table and what it allows. Only a reading of one
// state of the file, one during which no other connection committed
// (PRAGMA data_version the same when the scan began and inside the write
// that follows), marks or deletes: a reference moved while the tables are
// read (from a table not yet read into one already read, or between an
// early and a late row) is then missed by nothing that acts on it. A
// disturbed reading only takes marks away (named again, or the store row
// gone) and drops thumbnails of store rows gone. Returns whether the
// reading settled what it could: it was of one state, or it found every
// stored picture named (which one state would not have bettered).
bool reclaimOnce(sqlite3* db, int64_t session, StoreKeeper::Pass& pass, StoreKeeper::State* st) {
  std::unordered_set<int64_t> stored;
  Names names;
  int64_t version = -1;
  untilUnlocked(db, st, [&] {
    Txn look(db, false);
    version = dataVersion(db);
    const std::vector<int64_t> ids = storedIds(db);
    stored = std::unordered_set<int64_t>(ids.begin(), ids.end());
    if (!ids.empty()) {
      names.lo = *std::min_element(ids.begin(), ids.end());
      names.hi = *std::max_element(ids.begin(), ids.end());
    }
  });
  names.stored = &stored;
  if (!stored.empty()) {
    if (sqlite3_create_function_v2(db, "qv_name", -1, SQLITE_UTF8, &names, fnName, nullptr, nullptr, nullptr) != SQLITE_OK)
      RaiseSqlite(db, sqlite3_extended_errcode(db));
    struct Unregister {
      sqlite3* db;
      ~Unregister() { sqlite3_create_function_v2(db, "qv_name", -1, SQLITE_UTF8, nullptr, nullptr, nullptr, nullptr, nullptr); }
    } unregister{db};
    std::vector<TableInfo> tables;
    untilUnlocked(db, st, [&] { tables = StoredTables(db); });
    for (const TableInfo& t : tables) {
      if (IsHiddenTable(t.name)) continue;
      checkStop(st);
      collectNames(db, t, st);
    }
  }
  checkStop(st);
  // Marks and thumbnails in one short write, with the marks and the store
  // as they are then. Looked at first without the write lock: most starts
  // have nothing to write.
  struct Plan {
    bool steady = false;  // nothing committed by another connection since the scan began
    bool unnamed = false;  // the scan found a stored picture unnamed
    std::vector<int64_t> gone, mark, unmark, orphans;
    bool writes() const { return !mark.empty() || !unmark.empty() || !orphans.empty(); }
  };
  const auto plan = [&] {
    Plan p;
    p.steady = dataVersion(db) == version;
    const std::vector<int64_t> ids = storedIds(db);
    std::map<int64_t, int64_t> marks;
    {
      Stmt m(db, QStringLiteral("SELECT id, session FROM \"MSysQvUnnamed\""));
      while (m.Step()) marks[sqlite3_column_int64(m.get(), 0)] = sqlite3_column_int64(m.get(), 1);
    }
    for (int64_t id : ids) {
      if (!stored.count(id) || names.ids.count(id)) continue;
      p.unnamed = true;
      if (p.steady) {
        const auto m = marks.find(id);
        if (m == marks.end())
          p.mark.push_back(id);
        else if (m->second != session)
          p.gone.push_back(id);  // unnamed since an earlier start
      }
    }
    const std::unordered_set<int64_t> present(ids.begin(), ids.end());
    for (const auto& [id, s] : marks)
      if (names.ids.count(id) || !present.count(id)) p.unmark.push_back(id);  // named again, or gone
    for (int64_t pic : column64(db, QStringLiteral("SELECT pic FROM \"MSysQvThumbnails\" INDEXED BY \"MSysQvThumbnailsPic\" "
                                                   "WHERE pic <> 0")))
      if (!present.count(pic)) p.orphans.push_back(pic);  // thumbnails of store rows gone
    return p;
  };
  std::vector<int64_t> remove;
  bool settled = false;
  untilUnlocked(db, st, [&] {
    Plan p;
    {
      Txn look(db, false);
      p = plan();
    }
    if (p.writes()) {
      Txn txn(db, true);
      p = plan();
      for (int64_t id : p.unmark) bindExec(db, QStringLiteral("DELETE FROM \"MSysQvUnnamed\" WHERE id = ?"), {id});
      for (int64_t id : p.mark)
        bindExec(db, QStringLiteral("INSERT OR REPLACE INTO \"MSysQvUnnamed\" (id, session) VALUES (?, ?)"), {id, session});
      for (int64_t pic : p.orphans) bindExec(db, QStringLiteral("DELETE FROM \"MSysQvThumbnails\" WHERE pic = ?"), {pic});
      txn.Commit();
      pass.marked += static_cast<int64_t>(p.mark.size());
    }
    remove = p.gone;
    settled = p.steady || !p.unnamed;
  });
  // The pictures go a few at a time, each only while it is still marked by
  // an earlier start (a trigger clears the mark of an id written since) and
  // while the file is still in the state the scan read: once another
  // connection has committed, the rest waits for a later reading.
  for (size_t next = 0; next < remove.size();) {
    checkStop(st);
    auto began = std::chrono::steady_clock::now();
    size_t k = next;
    int64_t deleted = 0;
    bool moved = false;
    untilUnlocked(db, st, [&] {
      Txn txn(db, true);
      began = std::chrono::steady_clock::now();
      k = next;
      deleted = 0;
      moved = dataVersion(db) != version;
      if (moved) return;
      Stmt still(db, QStringLiteral("SELECT 1 FROM \"MSysQvUnnamed\" WHERE id = ? AND session <> ?"));
      for (; k < remove.size() && (k == next || std::chrono::steady_clock::now() - began < kDeletePiece); ++k) {
        sqlite3_reset(still.get());
        sqlite3_bind_int64(still.get(), 1, remove[k]);
        sqlite3_bind_int64(still.get(), 2, session);
        if (!still.Step()) continue;
        sqlite3_reset(still.get());
        bindExec(db, QStringLiteral("DELETE FROM \"MSysQvPictures\" WHERE id = ?"), {remove[k]});
        bindExec(db, QStringLiteral("DELETE FROM \"MSysQvUnnamed\" WHERE id = ?"), {remove[k]});
        ++deleted;
      }
      txn.Commit();
    });
    if (moved) return false;
    pass.reclaimed += deleted;
    next = k;
    if (next < remove.size())
      pause(st, std::max<std::chrono::steady_clock::duration>(kDeleteGap, std::chrono::steady_clock::now() - began));
  }
  return settled;
}

void reclaim(sqlite3* db, int64_t session, StoreKeeper::Pass& pass, StoreKeeper::State* st) {
  for (int attempt = 1;; ++attempt) {
    const auto began = std::chrono::steady_clock::now();
    if (reclaimOnce(db, session, pass, st)) {
      pass.unsettled = false;
      return;
    }
    pass.unsettled = true;
    if (attempt == kScanAttempts ||
        std::chrono::steady_clock::now() - began > std::chrono::milliseconds(rescanWithinMs().load()))
      return;
    pause(st, kRescanPause);
  }
}

// ---- Moving pictures out of their rows --------------------------------------------

// A step moves at most this many bytes in one transaction. The keeper's
// page cache holds a whole step, so the file is locked against readers only
// while the step commits. A larger picture stays inside its row, where the
// program reads it as it is: its copy would outgrow the cache and lock
// readers out until it is done (hundreds of megabytes, seconds), and a
// rollback journal leaves no way to write one store row in pieces of
// their own. Every start passes it by again by its length alone. Between steps the keeper leaves the
// file alone at least as long as the step held it, and never less than a
// waiting writer's longest poll (SQLite's and the windows' busy handlers
// look again every 100 ms at most): the window's commands, its workers and
// other programs get their turn, at worst every other moment.
constexpr int64_t kMoveBatchBytes = 8 << 20;
constexpr int kKeeperCacheKiB = 16 << 10;
constexpr auto kLeastPause = std::chrono::milliseconds(120);
constexpr int kCopyPiece = 1 << 20;

struct Blob {
  sqlite3_blob* b = nullptr;
  ~Blob() {
    if (b) sqlite3_blob_close(b);
  }
};

// Copies one row's picture into a new store row, a piece at a time, and
// puts the row's reference in its place; false when the row no longer
// holds bytes that a step may move, or when a tool's trigger or constraint
// refuses one of the two writes: then neither is kept, the picture stays in
// its row, where it is read as it is, and the other rows go on.
bool moveOne(sqlite3* db, WriteClauses& clauses, const QString& table, const QString& field, int64_t rowId) {
  int64_t n = -1;
  {
    Stmt st(db, QStringLiteral("SELECT length(%1) FROM %2 WHERE rowid = ? AND typeof(%1) = 'blob' AND length(%1) <= ?")
                    .arg(Quote(field), Quote(table)));
    sqlite3_bind_int64(st.get(), 1, rowId);
    sqlite3_bind_int64(st.get(), 2, kMoveBatchBytes);
    if (!st.Step()) return false;
    n = sqlite3_column_int64(st.get(), 0);
  }
  Savepoint sp(db);
  try {
    Stmt add(db, clauses.Insert(db, kPictureTable) + QStringLiteral("\"MSysQvPictures\" (bytes) VALUES (zeroblob(?))"));
    sqlite3_bind_int64(add.get(), 1, n);
    if (!add.Write(table)) RaiseNotWritten(kPictureTable);
    const int64_t id = sqlite3_last_insert_rowid(db);
    {
      Blob from, to;
      const QByteArray t = table.toUtf8(), f = field.toUtf8();
      int rc = sqlite3_blob_open(db, "main", t.constData(), f.constData(), rowId, 0, &from.b);
      if (rc == SQLITE_OK) rc = sqlite3_blob_open(db, "main", kPictureTable, "bytes", id, 1, &to.b);
      QByteArray piece(static_cast<int>(std::min<int64_t>(n, kCopyPiece)), Qt::Uninitialized);
      for (int64_t off = 0; rc == SQLITE_OK && off < n; off += kCopyPiece) {
        const int len = static_cast<int>(std::min<int64_t>(kCopyPiece, n - off));
        rc = sqlite3_blob_read(from.b, piece.data(), len, static_cast<int>(off));
        if (rc == SQLITE_OK) rc = sqlite3_blob_write(to.b, piece.constData(), len, static_cast<int>(off));
      }
      if (rc != SQLITE_OK) RaiseSqlite(db, sqlite3_extended_errcode(db));
    }
    Stmt up(db, clauses.Update(db, table) + QStringLiteral("%1 SET %2 = ? WHERE rowid = ?").arg(Quote(table), Quote(field)));
    sqlite3_bind_int64(up.get(), 1, id);
    sqlite3_bind_int64(up.get(), 2, rowId);
    if (!up.Write(table)) RaiseNotWritten(table);
  } catch (const DaoError& e) {
    // (a lock, a full disk, the keeper told to stop: the pass ends)
    if (e.number() != kErrNotWritten && (sqlite3_extended_errcode(db) & 0xff) != SQLITE_CONSTRAINT) throw;
    return false;  // the savepoint takes both writes back
  }
  sp.Release();
  return true;
}

void moveIntoStore(sqlite3* db, const QString& table, const QStringList& fields, StoreKeeper::Pass& pass,
                   const StoreKeeper::Events& events, StoreKeeper::State* st) {
  struct Row {
    QString field;
    int64_t rowId, size;
  };
  std::vector<Row> rows;
  for (const QString& f : fields) {
    // length() of a blob reads the row's header, not the picture
    Stmt s(db, QStringLiteral("SELECT rowid, length(%1) FROM %2 WHERE typeof(%1) = 'blob' AND length(%1) <= ?")
                   .arg(Quote(f), Quote(table)));
    sqlite3_bind_int64(s.get(), 1, kMoveBatchBytes);
    while (s.Step()) rows.push_back(Row{f, sqlite3_column_int64(s.get(), 0), sqlite3_column_int64(s.get(), 1)});
  }
  if (rows.empty()) return;
  WriteClauses clauses;
  const int64_t total = static_cast<int64_t>(rows.size());
  int64_t done = 0;
  if (events.progress) events.progress(StoreKeeper::Progress{table, 0, total});
  for (size_t next = 0; next < rows.size();) {
    checkStop(st);
    Txn txn(db, true);
    const auto began = std::chrono::steady_clock::now();
    int64_t bytes = 0;
    size_t k = next;
    for (; k < rows.size() && bytes + rows[k].size <= kMoveBatchBytes; ++k) {
      if (moveOne(db, clauses, table, rows[k].field, rows[k].rowId)) ++pass.moved;
      bytes += rows[k].size;
    }
    txn.Commit();
    sqlite3_db_release_memory(db);
    done += static_cast<int64_t>(k - next);
    next = k;
    if (events.progress) events.progress(StoreKeeper::Progress{table, done, total});
    pause(st, std::max<std::chrono::steady_clock::duration>(kLeastPause, std::chrono::steady_clock::now() - began));
  }
}

// The pictures still inside the rows of a table of the program.
// The picture fields the table has (a tool may have renamed or dropped one).
QStringList presentPictureFields(sqlite3* db, const QString& table, const QList<JetColumnDef>& program) {
  QStringList present;
  Stmt info(db, QStringLiteral("SELECT name FROM pragma_table_info(?)"));
  const QByteArray tn = table.toUtf8();
  sqlite3_bind_text(info.get(), 1, tn.constData(), tn.size(), SQLITE_TRANSIENT);
  while (info.Step()) {
    const QString n = ColumnText(info.get(), 0);
    for (const JetColumnDef& d : program)
      if (ParseJetType(d.type).type == dbLongBinary && FoldedName(d.name) == FoldedName(n)) present << n;
  }
  return present;
}

void moveOwnPictures(sqlite3* db, const QString& table, const QList<JetColumnDef>& program, StoreKeeper::Pass& pass,
                     const StoreKeeper::Events& events, StoreKeeper::State* st) {
  moveIntoStore(db, table, presentPictureFields(db, table, program), pass, events, st);
}

// An album of the older layout gets the store's declarations before its
// pictures move: the window's bar shows from then on, also while another
// program keeps that first write waiting.
void announceMoves(sqlite3* db, const QString& table, const QList<JetColumnDef>& program, const StoreKeeper::Events& events) {
  int64_t total = 0;
  for (const QString& f : presentPictureFields(db, table, program)) {
    Stmt s(db, QStringLiteral("SELECT count(*) FROM %2 WHERE typeof(%1) = 'blob' AND length(%1) <= ?").arg(Quote(f), Quote(table)));
    sqlite3_bind_int64(s.get(), 1, kMoveBatchBytes);
    if (s.Step()) total += sqlite3_column_int64(s.get(), 0);
  }
  if (total > 0) events.progress(StoreKeeper::Progress{table, 0, total});
}

// ---- A pass ------------------------------------------------------------------------

// The keeper's own connection; null when the file needs no keeping (gone,
// not a database, read-only). `locked`: it could not be read for a lock,
// and is tried again later.
sqlite3* openKeeper(const QString& path, bool& locked) {
  locked = false;
  const QFileInfo fi(path);
  if (!fi.isFile() || fi.size() == 0) return nullptr;
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(QFile::encodeName(fi.absoluteFilePath()).constData(), &db, SQLITE_OPEN_READWRITE, nullptr) !=
      SQLITE_OK) {
    sqlite3_close_v2(db);
    return nullptr;
  }
  sqlite3_extended_result_codes(db, 1);
  sqlite3_busy_timeout(db, kLockWaitMs);
  sqlite3_exec(db, "PRAGMA mmap_size = 0", nullptr, nullptr, nullptr);
  sqlite3_exec(db, QStringLiteral("PRAGMA cache_size = -%1").arg(kKeeperCacheKiB).toUtf8().constData(), nullptr, nullptr,
               nullptr);
  const int rc = sqlite3_exec(db, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK || sqlite3_db_readonly(db, "main") == 1) {
    const int primary = sqlite3_extended_errcode(db) & 0xff;
    locked = rc != SQLITE_OK && (primary == SQLITE_BUSY || primary == SQLITE_LOCKED);
    sqlite3_close_v2(db);
    return nullptr;
  }
  return db;
}

StoreKeeper::Pass runPass(const QString& path, const OwnStatements& own, uint64_t session,
                          const StoreKeeper::Events& events, StoreKeeper::State* st) {
  StoreKeeper::Pass pass;
  bool locked = false;
  sqlite3* db = openKeeper(path, locked);
  if (!db) {
    pass.finished = !locked;
    return pass;
  }
  if (st) {
    std::lock_guard<std::mutex> lock(st->mutex);
    st->db = db;
  }
  try {
    if (HasTable(db, kPictureTable)) {
      {
        // what the window's start could not do (the file was locked)
        Txn txn(db, false);
        PrepareStore(db);
        txn.Commit();
      }
      // Each step on its own: a lock stops the pass (tried again later); any
      // other failure (a table that cannot be read) leaves that step for
      // the next start and goes on with the next.
      // Returns whether the step was done.
      const auto step = [&](auto&& work) {
        bool done = false;
        try {
          work();
          done = true;
        } catch (const DaoError& e) {
          if (lockFailure(e)) throw;
        } catch (const rt::RuntimeError&) {
        } catch (const std::exception&) {
        }
        if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        checkStop(st);
        return done;
      };
      // Declarations first: no picture moves into a table that could not
      // name it yet. A table that cannot have them back (a STRICT table, a
      // statement the restore does not read as SQLite does) keeps the
      // tool's; its references stay in whatever form the tool gave them,
      // each of which the reclaim's scan reads as a name, so the reclaim
      // goes on beside it.
      struct OwnTable {
        QString name;
        QList<JetColumnDef> program;
      };
      std::vector<OwnTable> ready;
      for (const TableInfo& t : StoredTables(db)) {
        if (t.withoutRowid || IsHiddenTable(t.name)) continue;
        const QString statement = own ? own(t.name) : QString();
        if (statement.isEmpty()) continue;
        OwnTable table{t.name, {}};
        const bool done = step([&] {
          table.program = JetColumns(statement);
          const auto announce = [&] {
            if (events.progress) announceMoves(db, t.name, table.program, events);
          };
          try {
            if (RestoreDeclarations(db, t.name, table.program, announce)) {
              pass.restored << t.name;
              if (events.restored) events.restored(t.name);
            }
          } catch (const RestoreCollision& c) {
            if (events.refused) events.refused(StoreKeeper::Refusal{t.name, c.field(), c.value()});
            throw;
          }
        });
        if (done) ready.push_back(std::move(table));
      }
      // The moves before the reclaim: they are what the window shows (its
      // progress bar), and a reclaim waiting for another program's reader
      // to let it write its marks must not hold them up. Store rows they
      // add meanwhile are named, and the reclaim leaves rows newer than
      // its scan alone anyway.
      for (const OwnTable& t : ready) step([&] { moveOwnPictures(db, t.name, t.program, pass, events, st); });
      step([&] { reclaim(db, static_cast<int64_t>(session), pass, st); });
    }
    pass.finished = true;
  } catch (const Stopped&) {
  } catch (const DaoError& e) {
    // a lock that outlasted the wait: tried again later; anything else
    // (a table that cannot be read) leaves the rest for the next start
    if (!lockFailure(e)) pass.finished = true;
  } catch (const rt::RuntimeError&) {
    pass.finished = true;
  } catch (const std::exception&) {
    // no memory, or anything else unforeseen: rolled back below, and the
    // next start tries again; the program goes on
    pass.finished = true;
  }
  if (!sqlite3_get_autocommit(db)) sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
  if (st) {
    std::lock_guard<std::mutex> lock(st->mutex);
    st->db = nullptr;
  }
  sqlite3_close_v2(db);
  if (pass.finished && events.progress) events.progress(StoreKeeper::Progress{});
  return pass;
}

}  // namespace

void StoreKeeper::SetRescanWithin(std::chrono::milliseconds within) { rescanWithinMs() = within.count(); }

void StoreKeeper::SetScanHook(std::function<void(const QString&, int)> hook) { scanHook() = std::move(hook); }

uint64_t StoreKeeper::NewSession() {
  uint64_t s = 0;
  while (s == 0) s = QRandomGenerator::system()->generate64() >> 1;
  return s;
}

StoreKeeper::Pass StoreKeeper::RunOnce(const QString& path, const OwnStatements& own, uint64_t session,
                                       const Events& events) {
  return runPass(path, own, session, events, nullptr);
}

StoreKeeper::StoreKeeper(const QString& path, OwnStatements own, Events events) : state_(std::make_shared<State>()) {
  state_->path = path;
  state_->own = std::move(own);
  state_->receiver = std::make_unique<QObject>();
  // Events go to the main thread's event loop; none arrives once the keeper
  // is being destroyed.
  State* st = state_.get();
  QObject* to = st->receiver.get();
  const auto toMain = [st, to](auto fn) {
    return [st, to, fn](const auto& arg) {
      QMetaObject::invokeMethod(to, [st, fn, arg] {
        if (!st->stop) fn(arg);
      }, Qt::QueuedConnection);
    };
  };
  if (events.progress) st->events.progress = toMain(events.progress);
  if (events.restored) st->events.restored = toMain(events.restored);
  if (events.refused) st->events.refused = toMain(events.refused);
  st->thread = std::thread([st] {
    const uint64_t session = NewSession();
    while (!st->stop) {
      bool finished = true;
      try {
        finished = runPass(st->path, st->own, session, st->events, st).finished;
      } catch (...) {
        // nothing the keeper meets ends the program; the next start tries again
      }
      if (finished) break;
      std::unique_lock<std::mutex> lock(st->mutex);
      st->wake.wait_for(lock, std::chrono::seconds(1), [st] { return st->stop.load(); });
    }
    st->finished = true;
  });
}

StoreKeeper::~StoreKeeper() {
  {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->stop = true;
    if (state_->db) sqlite3_interrupt(state_->db);
  }
  state_->wake.notify_all();
  if (state_->thread.joinable()) state_->thread.join();
  state_->receiver.reset();  // with it, the events still queued
}

bool StoreKeeper::Finished() const { return state_->finished.load(); }

}  // namespace dao
