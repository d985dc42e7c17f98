// Recordsets and fields: a recordset lists its rows by SQLite row id when it
// opens and reads every value live from the row.
#include "platform/dao/internal.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>
#include <cstring>
#include <optional>
#include <unordered_set>

namespace dao::detail {

// ---- The open blob handle ----------------------------------------------------------

namespace {

// The one incremental blob handle the whole program keeps open, with what it belongs to
// (connection, table, column, row), its length read at open, and a generation number so that a
// close queued for one handle never closes a later one.
struct BlobSlot {
  const Connection* conn = nullptr;
  QString table;
  QString column;
  int64_t row = 0;
  sqlite3_blob* blob = nullptr;
  int64_t size = 0;
  uint64_t generation = 0;
};

// A single slot for every recordset and connection: openBlob closes whatever it holds before it
// opens another handle.
BlobSlot g_blob;
// Raised by one at each open and never reset, so a queued close that carries an older number finds
// the slot unequal and leaves it alone.
uint64_t g_generation = 0;

}  // namespace

// Closing the handle also gives back the read transaction it held; the slot returns to its
// defaults, generation 0, which matches no queued close.
void CloseOpenBlob() {
  if (g_blob.blob) sqlite3_blob_close(g_blob.blob);
  g_blob = BlobSlot{};
}

// Touches the slot only when its handle was opened on connection `c`; a handle of another
// connection stays open.
void CloseOpenBlobOf(const Connection* c) {
  if (g_blob.conn == c) CloseOpenBlob();
}

// ---- RecordsetImpl ----------------------------------------------------------------------

namespace {

// One per column: what the current AddNew or Edit has given that field, kept until Update writes
// it or leaveEdit drops it. `set` says the field was given a value at all; when `chunked` is true,
// `bytes` holds the value and `value` is ignored.
struct Pending {
  bool set = false;
  bool chunked = false;  // value built with AppendChunk: `bytes`
  rt::Variant value;
  QByteArray bytes;
  bool thumbSet = false;  // a thumbnail to store with the picture at Update
  QByteArray thumb;
};

// Resets a cached statement when the scope ends, so no read stays open.
struct ResetGuard {
  // Also clears the bindings, so a SQLITE_STATIC binding never outlives the buffer it points into.
  sqlite3_stmt* st;
  ~ResetGuard() {
    sqlite3_reset(st);
    sqlite3_clear_bindings(st);
  }
};

// Takes the value by its storage class alone, for result columns that have no declared type to
// convert through.
rt::Variant readRaw(sqlite3_stmt* st, int col) {
  switch (sqlite3_column_type(st, col)) {
    case SQLITE_INTEGER: return rt::Variant(static_cast<int64_t>(sqlite3_column_int64(st, col)));
    case SQLITE_FLOAT: return rt::Variant(sqlite3_column_double(st, col));
    case SQLITE_TEXT: return rt::Variant(ColumnText(st, col));
    case SQLITE_BLOB:
      return rt::Variant(QByteArray(static_cast<const char*>(sqlite3_column_blob(st, col)), sqlite3_column_bytes(st, col)));
    default: return rt::Variant::Null();
  }
}

[[noreturn]] void noCurrent() { Raise(kErrNoCurrentRecord, QStringLiteral("无当前记录。")); }
[[noreturn]] void deletedRow() { Raise(kErrRecordDeleted, QStringLiteral("记录已删除。")); }
[[noreturn]] void readOnly() { Raise(kErrReadOnly, QStringLiteral("不能更新。数据库或对象为只读。")); }
[[noreturn]] void noEdit() { Raise(kErrUpdateWithoutEdit, QStringLiteral("Update 或 CancelUpdate 没有 AddNew 或 Edit。")); }

}  // namespace

// The state behind a Recordset of either kind. Table and dynaset recordsets hold only the rowids
// listed at open, in their order, and read each value live through a cached statement per column;
// a snapshot copies every value once. Position runs from -1 (BOF) to count() (EOF).
class RecordsetImpl {
 public:
  std::shared_ptr<Connection> conn;
  // Open sets dbOpenDynaset, dbOpenSnapshot or dbOpenTable; load and the value readers branch on
  // it.
  int type = dbOpenDynaset;
  QString source;
  QList<rt::Variant> params;
  QString table;  // empty for a snapshot
  bool updatable = false;
  std::vector<Column> cols;
  FieldList fields;
  // The statement whose first column lists the rowids; load and Requery run it again with the same
  // parameters.
  QString rowQuery;
  std::vector<int64_t> rows;                     // table and dynaset
  std::vector<std::vector<rt::Variant>> snap;    // snapshot
  int pos = 0;              // 0-based; -1 is BOF, count() is EOF
  bool curDeleted = false;  // the current row was deleted here; pos names the row after it
  // The outcome of the last Find; moves do not clear it, Requery does.
  bool noMatch = false;
  int editMode = dbEditNone;
  // The rowid Edit captured; Update writes that row. Any move calls leaveEdit, so an edit never
  // outlives its row being current.
  int64_t editRow = 0;
  std::vector<Pending> pending;
  // The rowid written by the last Update; LastModified returns its eight raw bytes, nothing before
  // the first Update.
  bool hasLastModified = false;
  int64_t lastModified = 0;
  // One prepared read statement per column, made on first use and finalized by the destructor.
  std::vector<sqlite3_stmt*> readStmts;

  ~RecordsetImpl() {
    for (sqlite3_stmt* s : readStmts) sqlite3_finalize(s);
  }

  static std::shared_ptr<RecordsetImpl> Open(std::shared_ptr<Connection> c, const QString& source,
                                             const QList<rt::Variant>& params);

  // Must run after `cols` is final: each Field points back at this object by index, and `pending`
  // and `readStmts` get one slot per column, all empty.
  void buildFields() {
    fields.fields_.clear();
    for (int i = 0; i < static_cast<int>(cols.size()); ++i)
      fields.fields_.push_back(std::unique_ptr<Field>(new Field(this, i, FieldDef(cols[i].name, cols[i].jet.type, cols[i].jet.size))));
    pending.assign(cols.size(), Pending{});
    readStmts.assign(cols.size(), nullptr);
  }

  // Table and dynaset recordsets fetch rowids only; values are read when asked for.
  void load() {
    if (type == dbOpenSnapshot) {
      loadSnapshot();
      return;
    }
    rows.clear();
    Stmt st(conn->db, rowQuery);
    BindParams(conn->db, st.get(), params, rowQuery);
    while (st.Step()) rows.push_back(sqlite3_column_int64(st.get(), 0));
  }

  // On the first load (no columns yet) each result column takes its type from its declaration
  // through FieldType; an undeclared one gets type -1 and takes it from its first non-Null value:
  // integer dbLong, real dbDouble, text dbText, anything else dbLongBinary. Example: `a+1` with
  // Null in row one and 5 in row two becomes dbLong at row two. On a requery the columns are kept
  // and every value goes through ReadStored with the types fixed then.
  void loadSnapshot() {
    snap.clear();
    const QString sql = TranslateSql(source);
    Stmt st(conn->db, sql);
    BindParams(conn->db, st.get(), params, sql);
    const int n = sqlite3_column_count(st.get());
    const bool first = cols.empty();
    std::vector<bool> declared(n, false);
    if (first) {
      for (int i = 0; i < n; ++i) {
        Column c;
        c.name = QString::fromUtf8(sqlite3_column_name(st.get(), i));
        const char* decl = sqlite3_column_decltype(st.get(), i);
        if (decl) {
          c.jet = FieldType(conn->db, QString::fromUtf8(decl));
          declared[i] = true;
        } else {
          c.jet.type = -1;
        }
        cols.push_back(c);
      }
    } else {
      for (int i = 0; i < n && i < static_cast<int>(cols.size()); ++i) declared[i] = true;
    }
    while (st.Step()) {
      std::vector<rt::Variant> row;
      row.reserve(n);
      for (int i = 0; i < n; ++i) {
        if (declared[i]) {
          // An integer in a column kept apart is the id of a picture store row; the snapshot holds
          // that row's bytes in its place.
          if (cols[i].jet.apart && sqlite3_column_type(st.get(), i) == SQLITE_INTEGER) {
            row.push_back(storedBytes(sqlite3_column_int64(st.get(), i)));
            continue;
          }
          row.push_back(ReadStored(st.get(), i, cols[i].jet.type));
          continue;
        }
        row.push_back(readRaw(st.get(), i));
        // Only while the type is still unknown: once a row sets it, later rows do not change it.
        if (cols[i].jet.type < 0 && sqlite3_column_type(st.get(), i) != SQLITE_NULL) {
          switch (sqlite3_column_type(st.get(), i)) {
            case SQLITE_INTEGER: cols[i].jet.type = dbLong; break;
            case SQLITE_FLOAT: cols[i].jet.type = dbDouble; break;
            case SQLITE_TEXT: cols[i].jet.type = dbText; break;
            default: cols[i].jet.type = dbLongBinary; break;
          }
          cols[i].jet.size = DefaultSize(cols[i].jet.type);
        }
      }
      snap.push_back(std::move(row));
    }
    // A column that was Null in every row, or in no rows at all, is reported as Text of 255.
    for (Column& c : cols)
      if (c.jet.type < 0) {
        c.jet.type = dbText;
        c.jet.size = 255;
      }
  }

  // The bytes of a picture store row (Null when there is none).
  rt::Variant storedBytes(int64_t id) {
    // A missing store row reads as Null, as does a store row whose bytes are Null.
    Stmt q(conn->db, QStringLiteral("SELECT bytes FROM \"MSysQvPictures\" WHERE id = ?"));
    sqlite3_bind_int64(q.get(), 1, id);
    if (!q.Step()) return rt::Variant::Null();
    return ReadStored(q.get(), 0, dbLongBinary);
  }

  int count() const { return static_cast<int>(type == dbOpenSnapshot ? snap.size() : rows.size()); }
  // False right after a Delete even though `pos` is in range, because `pos` then names the row
  // that followed the deleted one.
  bool hasCurrent() const { return !curDeleted && pos >= 0 && pos < count(); }
  // Both BOF and EOF are false while the deleted row is current and both true on an empty
  // recordset. With three rows, pos -1 is BOF and pos 3 is EOF.
  bool bof() const { return !curDeleted && (pos < 0 || count() == 0); }
  bool eof() const { return !curDeleted && (pos >= count() || count() == 0); }

  // A deleted current row is reported as deleted (kErrRecordDeleted) before the lack of a current
  // row is.
  void requireCurrent() const {
    if (curDeleted) deletedRow();
    if (!hasCurrent()) noCurrent();
  }
  // For table and dynaset recordsets, whose positions index `rows`.
  int64_t currentRow() const {
    requireCurrent();
    return rows[pos];
  }

  // Drops every pending value and thumbnail; each move goes through here, so moving away abandons
  // an AddNew or Edit without writing.
  void leaveEdit() {
    editMode = dbEditNone;
    for (Pending& p : pending) p = Pending{};
  }

  // The clamp makes an overshoot land on BOF or EOF: with five rows, moveTo(9) leaves pos 5, which
  // is EOF.
  void moveTo(int p) {
    leaveEdit();
    pos = std::clamp(p, -1, count());
    curDeleted = false;
  }

  // ---- navigation ----
  void moveFirst() {
    if (count() == 0) noCurrent();
    moveTo(0);
  }
  void moveLast() {
    if (count() == 0) noCurrent();
    moveTo(count() - 1);
  }
  void moveNext() {
    // After a Delete `pos` already names the following row, so MoveNext stays there and
    // MovePrevious goes to the row before the deleted one.
    if (curDeleted) return moveTo(pos);
    if (eof()) noCurrent();
    moveTo(pos + 1);
  }
  void movePrevious() {
    if (curDeleted) return moveTo(pos - 1);
    if (bof()) noCurrent();
    moveTo(pos - 1);
  }
  // Move 0 requires a current row and only ends an edit. After a Delete the following row counts
  // as the first step: rows a,b,c,d,e with c deleted leave pos 2 on d, and Move 2 goes to pos 3,
  // e.
  void move(int n) {
    if (n == 0) {
      requireCurrent();
      return moveTo(pos);
    }
    if (curDeleted) return moveTo(n > 0 ? pos + n - 1 : pos + n);
    if ((n > 0 && eof()) || (n < 0 && bof())) noCurrent();
    moveTo(pos + n);
  }

  // ---- finding ----
  enum class Find { First, Last, Next, Previous };
  // Runs the criteria over the whole table to collect matching rowids, then walks this recordset's
  // own order from the starting point, so a matching row outside the recordset is never chosen. A
  // pending edit is dropped even when nothing matches; the position then stays where it was.
  void find(const QString& criteria, const QList<rt::Variant>& ps, Find how) {
    if (type == dbOpenSnapshot)
      Raise(kErrNotSupported, QStringLiteral("该类型对象不支持此操作。"));
    leaveEdit();
    const QList<Token> toks = Tokenize(criteria);
    const QString sql = QStringLiteral("SELECT rowid FROM %1 WHERE %2").arg(Quote(table), TranslateTokens(toks, 0, toks.size()));
    std::unordered_set<int64_t> match;
    try {
      Stmt st(conn->db, sql);
      BindParams(conn->db, st.get(), ps, sql);
      while (st.Step()) match.insert(sqlite3_column_int64(st.get(), 0));
    } catch (const DaoError& e) {
      // Missing parameters when the caller gave none means a name in the criteria is no field of
      // the table: reported as an unknown name.
      if (e.number() == kErrTooFewParameters && ps.isEmpty())
        Raise(kErrUnknownName, QStringLiteral("不能识别“%1”是一个有效的字段名或表达式。").arg(criteria));
      throw;
    }
    const int n = count();
    int from = 0, step = 1;
    switch (how) {
      case Find::First: from = 0; step = 1; break;
      case Find::Last: from = n - 1; step = -1; break;
      // Next starts at the row after the current one, at the following row after a Delete, and at
      // the first row from BOF; Previous from EOF starts at the last row.
      case Find::Next: from = curDeleted ? pos : std::max(pos + 1, 0); step = 1; break;
      case Find::Previous: from = std::min(pos - 1, n - 1); step = -1; break;
    }
    for (int k = from; k >= 0 && k < n; k += step) {
      if (match.count(rows[k])) {
        moveTo(k);
        noMatch = false;
        return;
      }
    }
    noMatch = true;
  }

  // ---- bookmarks ----
  QByteArray bookmark() const {
    requireCurrent();
    const int64_t id = type == dbOpenSnapshot ? pos : rows[pos];
    return QByteArray(reinterpret_cast<const char*>(&id), sizeof id);
  }
  // A table or dynaset bookmark is looked up among the listed rowids, so one of a row no longer
  // listed, or of an unrelated recordset, is refused.
  void setBookmark(const QByteArray& b) {
    if (b.size() != static_cast<int>(sizeof(int64_t))) Raise(kErrBadBookmark, QStringLiteral("不是有效的书签。"));
    int64_t id = 0;
    std::memcpy(&id, b.constData(), sizeof id);
    if (type == dbOpenSnapshot) {
      if (id < 0 || id >= count()) Raise(kErrBadBookmark, QStringLiteral("不是有效的书签。"));
      return moveTo(static_cast<int>(id));
    }
    const auto it = std::find(rows.begin(), rows.end(), id);
    if (it == rows.end()) Raise(kErrBadBookmark, QStringLiteral("不是有效的书签。"));
    moveTo(static_cast<int>(it - rows.begin()));
  }

  // ---- values ----
  sqlite3_stmt* readStmt(int i) {
    if (!readStmts[i]) {
      const QByteArray sql =
          QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(BytesExpr(cols[i]), Quote(table)).toUtf8();
      const int rc = sqlite3_prepare_v2(conn->db, sql.constData(), sql.size(), &readStmts[i], nullptr);
      if (rc != SQLITE_OK) {
        sqlite3_finalize(readStmts[i]);
        readStmts[i] = nullptr;
        RaiseSqlite(conn->db, rc, QString::fromUtf8(sql));
      }
    }
    return readStmts[i];
  }

  // A Memo built from chunks reads back as the UTF-8 text of its bytes.
  rt::Variant pendingValue(int i) const {
    const Pending& p = pending[i];
    if (p.chunked) {
      if (cols[i].jet.type == dbMemo) return rt::Variant(QString::fromUtf8(p.bytes));
      return rt::Variant(p.bytes);
    }
    return p.value;
  }

  // A pending value comes first, then Null for any unset field of a new row, then the snapshot's
  // copy, then a live read of the current row. No row means someone deleted it since the list was
  // made. The guard resets the statement on each way out, so no read stays open between calls.
  rt::Variant value(int i) {
    if (editMode != dbEditNone && pending[i].set) return pendingValue(i);
    if (editMode == dbEditAdd) return rt::Variant::Null();
    if (type == dbOpenSnapshot) {
      requireCurrent();
      return snap[pos][i];
    }
    const int64_t r = currentRow();
    sqlite3_stmt* st = readStmt(i);
    ResetGuard guard{st};
    sqlite3_bind_int64(st, 1, r);
    const int rc = sqlite3_step(st);
    if (rc == SQLITE_ROW) return ReadStored(st, 0, cols[i].jet.type);
    if (rc == SQLITE_DONE) deletedRow();
    RaiseSqlite(conn->db, sqlite3_extended_errcode(conn->db));
  }

  void requireEdit() const {
    if (editMode == dbEditNone) noEdit();
  }

  // The conversion happens here, so a value the field cannot take raises at SetValue rather than
  // at Update.
  void setValue(int i, const rt::Variant& v) {
    requireEdit();
    Pending& p = pending[i];
    p.value = ConvertForField(v, cols[i].jet.type);
    p.bytes.clear();
    p.chunked = false;
    p.set = true;
  }

  // The first chunk after a SetValue, or with nothing set, replaces the value; each later chunk
  // appends. Only Long Binary and Memo fields take chunks (3259 otherwise).
  void appendChunk(int i, const QByteArray& bytes) {
    requireEdit();
    const int t = cols[i].jet.type;
    if (t != dbLongBinary && t != dbMemo) Raise(3259, QStringLiteral("无效的字段数据类型。"));
    Pending& p = pending[i];
    if (!p.set || !p.chunked) {
      p.bytes = bytes;
      p.value = rt::Variant();
      p.chunked = true;
      p.set = true;
    } else {
      p.bytes.append(bytes);
    }
  }

  // ---- pieces of long values ----
  QByteArray pendingBytes(int i) const {
    const Pending& p = pending[i];
    return p.chunked ? p.bytes : p.value.toBytes();
  }

  // The open handle is this column of this row, on this recordset's connection.
  bool slotMatches(int i, int64_t r) const {
    return g_blob.blob && g_blob.conn == conn.get() && g_blob.row == r && g_blob.table == table &&
           g_blob.column == cols[i].name;
  }

  // Opens the value's blob handle into the slot; false when the value has no
  // bytes to stream (Null, a number).
  bool openBlob(int i, int64_t r) {
    CloseOpenBlob();
    sqlite3_blob* b = nullptr;
    const PictureLocation loc = LocatePicture(conn->db, table, cols[i], r);
    if (!loc.rowExists) deletedRow();
    if (!loc.hasBytes) return false;
    const int rc = sqlite3_blob_open(conn->db, "main", loc.table.constData(), loc.column.constData(), loc.row, 0, &b);
    if (rc != SQLITE_OK) {
      if (b) sqlite3_blob_close(b);
      return false;
    }
    g_blob.conn = conn.get();
    g_blob.table = table;
    g_blob.column = cols[i].name;
    g_blob.row = r;
    g_blob.blob = b;
    g_blob.size = sqlite3_blob_bytes(b);
    g_blob.generation = ++g_generation;
    // The handle holds a read transaction: give it back at the latest when
    // the program returns to its event loop.
    if (QCoreApplication::instance()) {
      const uint64_t gen = g_blob.generation;
      // Posted with a delay of 0, it runs at the next return to the event loop, and only when the
      // slot still holds the handle opened here.
      QTimer::singleShot(0, QCoreApplication::instance(), [gen] {
        if (g_blob.generation == gen) CloseOpenBlob();
      });
    }
    return true;
  }

  // Reads through the open handle while consecutive calls stay on one field of one row. Example:
  // length 1000, GetChunk(900, 500) reads bytes 900 to 999 and closes the handle because the end
  // was reached. SQLITE_ABORT means the row was written since the handle opened: one reopen is
  // tried, and a second abort reports the row as deleted.
  QByteArray getChunk(int i, int64_t offset, int64_t n) {
    if (offset < 0) Raise(kErrInvalidArgument, QStringLiteral("无效的参数。"));
    if (editMode != dbEditNone && pending[i].set) return pendingBytes(i).mid(offset, n);
    if (editMode == dbEditAdd || n <= 0) return QByteArray();
    if (type == dbOpenSnapshot) {
      requireCurrent();
      return snap[pos][i].toBytes().mid(offset, n);
    }
    const int64_t r = currentRow();
    for (int attempt = 0; attempt < 2; ++attempt) {
      if (!slotMatches(i, r) && !openBlob(i, r)) {
        const rt::Variant v = value(i);
        return v.isNull() ? QByteArray() : v.toBytes().mid(offset, n);
      }
      // An offset at or past the end reads nothing and frees the handle.
      if (offset >= g_blob.size) {
        CloseOpenBlob();
        return QByteArray();
      }
      const int len = static_cast<int>(std::min<int64_t>(n, g_blob.size - offset));
      QByteArray out(len, Qt::Uninitialized);
      const int rc = sqlite3_blob_read(g_blob.blob, out.data(), len, static_cast<int>(offset));
      if (rc == SQLITE_OK) {
        if (offset + len >= g_blob.size) CloseOpenBlob();
        return out;
      }
      CloseOpenBlob();
      if (rc != SQLITE_ABORT) RaiseSqlite(conn->db, rc);
      // the row changed since the handle opened: open it again
    }
    deletedRow();
  }

  // With the handle open on this field its length is taken from the slot without another query;
  // column 0 of the query is the value's typeof() text, column 1 its length.
  int64_t fieldSize(int i) {
    if (editMode != dbEditNone && pending[i].set) return pendingBytes(i).size();
    if (editMode == dbEditAdd) return 0;
    if (type == dbOpenSnapshot) {
      requireCurrent();
      return snap[pos][i].toBytes().size();
    }
    const int64_t r = currentRow();
    if (slotMatches(i, r)) return g_blob.size;
    // typeof() and length() of a blob read the row's header only, not its bytes
    Stmt q(conn->db, QStringLiteral("SELECT %1 FROM %2 WHERE rowid = ?").arg(LengthExpr(cols[i]), Quote(table)));
    sqlite3_bind_int64(q.get(), 1, r);
    if (!q.Step()) deletedRow();
    const QString kind = ColumnText(q.get(), 0);
    if (kind == QLatin1String("null")) return 0;
    if (kind == QLatin1String("blob")) return sqlite3_column_int64(q.get(), 1);
    // text and numbers: the length of their bytes
    return value(i).toBytes().size();
  }

  // ---- editing ----
  void addNew() {
    // No row is read: unset fields of the new row read as Null until Update.
    if (!updatable) readOnly();
    leaveEdit();
    editMode = dbEditAdd;
  }

  // Whether the table still has the row.
  bool rowExists(int64_t r) {
    Stmt q(conn->db, QStringLiteral("SELECT 1 FROM %1 WHERE rowid = ?").arg(Quote(table)));
    sqlite3_bind_int64(q.get(), 1, r);
    return q.Step();
  }

  // The row's existence is checked now, so a row deleted by another connection fails at Edit
  // rather than at Update.
  void edit() {
    if (!updatable) readOnly();
    leaveEdit();
    const int64_t r = currentRow();
    if (!rowExists(r)) deletedRow();
    editRow = r;
    editMode = dbEditInProgress;
  }

  void cancelUpdate() {
    requireEdit();
    leaveEdit();
  }

  // Binds without copying: the pending buffers stay alive until leaveEdit, which runs only after
  // the statement has stepped and been reset.
  void bindPending(sqlite3_stmt* st, int index, int i) {
    const Pending& p = pending[i];
    const int t = cols[i].jet.type;
    if (p.chunked) {
      if (t == dbMemo) {
        sqlite3_bind_text64(st, index, p.bytes.constData(), static_cast<sqlite3_uint64>(p.bytes.size()), SQLITE_STATIC,
                            SQLITE_UTF8);
      } else {
        // bound without a copy: the buffer lives until the step is done
        sqlite3_bind_blob64(st, index, p.bytes.constData(), static_cast<sqlite3_uint64>(p.bytes.size()), SQLITE_STATIC);
      }
    } else if (p.value.kind() == rt::Variant::Kind::Bytes) {
      // a shallow copy: its data is the buffer held by the pending value
      const QByteArray b = p.value.toBytes();
      sqlite3_bind_blob64(st, index, b.constData(), static_cast<sqlite3_uint64>(b.size()), SQLITE_STATIC);
    } else {
      BindStored(st, index, p.value, t);
    }
  }

  // Text lengths are checked before anything is written, in UTF-16 units against the field's size:
  // 11 characters into a Text of 10 raise kErrFieldTooSmall and the file is left unchanged. The
  // open handle is closed first so that it no longer holds its read transaction while the row is
  // written.
  void update() {
    requireEdit();
    for (size_t i = 0; i < cols.size(); ++i) {
      const Pending& p = pending[i];
      if (!p.set || cols[i].jet.type != dbText) continue;
      const QString s = p.chunked ? QString::fromUtf8(p.bytes) : p.value.toString();
      if (s.size() > cols[i].jet.size)
        Raise(kErrFieldTooSmall, QStringLiteral("字段太小，不能接受所要添加的数据的数量。试着插入或粘贴较少的数据。"));
    }
    CloseOpenBlob();
    conn->TrimPrepared();
    // One transaction (a savepoint in the caller's): the row, its pictures
    // and their thumbnails are written together or not at all, also when a
    // tool's trigger wrote elsewhere before it skipped the row; and the
    // table's declarations are read in the state of the file the write
    // meets.
    Savepoint sp(*conn);
    // Fields kept apart take the id of a new store row. (A store of the
    // first layout, in a database read as another, is written as it was
    // then: bytes into the row, its own triggers did the rest.)
    const bool storeWritable = HasPictureStore(conn->db);
    // A field kept apart with a non-Null value is written as a new store row and gets that row's
    // id; a Null goes into the row directly, like an ordinary field.
    std::vector<int> set, apartNew;
    bool thumbs = false;
    for (size_t i = 0; i < cols.size(); ++i) {
      if (pending[i].thumbSet) thumbs = true;
      if (!pending[i].set) continue;
      if (storeWritable && cols[i].jet.apart && (pending[i].chunked || !pending[i].value.isNull()))
        apartNew.push_back(static_cast<int>(i));
      else
        set.push_back(static_cast<int>(i));
    }
    WriteClauses& clauses = conn->clauses;
    // New pictures first: each a new store row, never a change of one.
    std::vector<int64_t> ids;
    for (int i : apartNew) {
      // Each picture is inserted on its own, its id taken at once from the last inserted rowid
      // before the next insert.
      sqlite3_stmt* st = conn->Prepared(clauses.Insert(conn->db, kPictureTable) + QStringLiteral("\"MSysQvPictures\" (bytes) VALUES (?)"));
      ResetGuard reset{st};
      bindPending(st, 1, i);
      if (!WriteRow(conn->db, st, table)) RaiseNotWritten(kPictureTable);
      ids.push_back(sqlite3_last_insert_rowid(conn->db));
    }
    QStringList names;
    for (int i : set) names << Quote(cols[i].name);
    for (int i : apartNew) names << Quote(cols[i].name);
    // Binds in the order of `names`: set fields first, then the store ids of the fields kept
    // apart. Returns the next free index, where Update binds the rowid of its WHERE.
    const auto bindAll = [&](sqlite3_stmt* st) {
      int k = 1;
      for (int i : set) bindPending(st, k++, i);
      for (int64_t id : ids) sqlite3_bind_int64(st, k++, id);
      return k;
    };
    if (editMode == dbEditAdd) {
      QString sql = clauses.Insert(conn->db, table) + Quote(table);
      // With nothing set, the row takes the table's defaults.
      if (names.isEmpty()) {
        sql += QStringLiteral(" DEFAULT VALUES");
      } else {
        QStringList marks;
        for (int k = 0; k < names.size(); ++k) marks << QStringLiteral("?");
        sql += QStringLiteral(" (%1) VALUES (%2)").arg(names.join(QLatin1Char(',')), marks.join(QLatin1Char(',')));
      }
      sqlite3_stmt* st = conn->Prepared(sql);
      ResetGuard reset{st};
      bindAll(st);
      if (!WriteRow(conn->db, st, table)) RaiseNotWritten(table);
      const int64_t id = sqlite3_last_insert_rowid(conn->db);
      // Inside the savepoint, so the thumbnails commit or roll back with the row.
      if (thumbs) storeThumbs(id);
      sp.Release();
      // The new row is listed at the end whatever the recordset's order. A cursor at EOF stays at
      // EOF: with three rows and pos 3, after the add pos is 4.
      const bool atEnd = !curDeleted && pos >= count();
      rows.push_back(id);
      if (atEnd) pos = count();
      hasLastModified = true;
      lastModified = id;
    } else {
      if (!names.isEmpty()) {
        QStringList assigns;
        for (const QString& n : names) assigns << n + QStringLiteral(" = ?");
        sqlite3_stmt* st = conn->Prepared(clauses.Update(conn->db, table) +
                                          QStringLiteral("%1 SET %2 WHERE rowid = ?").arg(Quote(table), assigns.join(QLatin1Char(','))));
        ResetGuard reset{st};
        sqlite3_bind_int64(st, bindAll(st), editRow);
        // A write that changed nothing is told apart: a row that still exists was not written; a
        // missing one was deleted.
        if (!WriteRow(conn->db, st, table)) {
          if (rowExists(editRow)) RaiseNotWritten(table);
          deletedRow();
        }
      } else if (thumbs && !rowExists(editRow)) {
        deletedRow();
      }
      if (thumbs) storeThumbs(editRow);
      sp.Release();
      hasLastModified = true;
      lastModified = editRow;
    }
    leaveEdit();
  }

  // Stores the thumbnails given during the edit for the pictures the row now
  // holds (only in a database that keeps thumbnails).
  void storeThumbs(int64_t rid) {
    for (size_t i = 0; i < cols.size(); ++i) {
      const Pending& p = pending[i];
      if (!p.thumbSet || p.thumb.isEmpty() || !cols[i].jet.apart) continue;
      PutThumb(conn->db, LocatePicture(conn->db, table, cols[i], rid).id, p.thumb, true);
    }
  }

  // `of` is emptied first, so each early return reports no identity. During an edit a given
  // thumbnail wins; a newly set value without one has none, since a stored thumbnail belongs to
  // the old bytes.
  QByteArray thumbnail(int i, PictureId* of = nullptr) {
    const Pending& p = pending[i];
    if (of) *of = PictureId{};
    if (editMode != dbEditNone && p.thumbSet) return p.thumb;
    if (editMode != dbEditNone && p.set) return QByteArray();
    if (editMode == dbEditAdd || type == dbOpenSnapshot || !cols[i].jet.apart) return QByteArray();
    const PictureId id = identity(i);
    if (of) *of = id;
    return FindThumb(conn->db, id);
  }

  // Empty during an edit, for a snapshot and for a field not kept apart; an open handle on this
  // field is closed before the location is read.
  PictureId identity(int i) {
    if (editMode != dbEditNone || type == dbOpenSnapshot || !cols[i].jet.apart) return PictureId{};
    const int64_t r = currentRow();
    if (slotMatches(i, r)) CloseOpenBlob();
    const PictureLocation loc = LocatePicture(conn->db, table, cols[i], r);
    if (!loc.rowExists) deletedRow();
    return loc.id;
  }

  // Only a Long Binary field takes a thumbnail; it is written by Update along with the row.
  void setThumbnail(int i, const QByteArray& jpeg) {
    requireEdit();
    if (cols[i].jet.type != dbLongBinary) Raise(3259, QStringLiteral("无效的字段数据类型。"));
    pending[i].thumbSet = true;
    pending[i].thumb = jpeg;
  }

  // No change means the row was already gone. Its rowid is dropped from the list and `pos` is left
  // as is, so it now names the following row and the deleted row stays current until the next
  // move.
  void deleteRow() {
    if (!updatable) readOnly();
    leaveEdit();
    const int64_t r = currentRow();
    CloseOpenBlob();
    Stmt st(conn->db, QStringLiteral("DELETE FROM %1 WHERE rowid = ?").arg(Quote(table)));
    sqlite3_bind_int64(st.get(), 1, r);
    st.Step();
    if (sqlite3_changes(conn->db) == 0) deletedRow();
    rows.erase(rows.begin() + pos);
    curDeleted = true;
  }

  // Shares the connection and copies the row list or snapshot; it starts on the first row with no
  // edit, no Find result, no LastModified and its own statements.
  std::shared_ptr<RecordsetImpl> clone() const {
    auto c = std::make_shared<RecordsetImpl>();
    c->conn = conn;
    c->type = type;
    c->source = source;
    c->params = params;
    c->table = table;
    c->updatable = updatable;
    c->cols = cols;
    c->rowQuery = rowQuery;
    c->rows = rows;
    c->snap = snap;
    c->buildFields();
    return c;
  }

  // Runs the row query or the snapshot again and goes back to the first row; a row added or
  // deleted elsewhere shows up or disappears only here.
  void requery() {
    leaveEdit();
    load();
    pos = 0;
    curDeleted = false;
    noMatch = false;
  }
};

// A SELECT that AnalyzeSelect reads as simple, over a table that exists and naming only its
// columns, opens an updatable dynaset; any other SELECT opens a snapshot. A bare table name opens
// a table recordset in rowid order and raises when the table does not exist.
std::shared_ptr<RecordsetImpl> RecordsetImpl::Open(std::shared_ptr<Connection> c, const QString& source,
                                                   const QList<rt::Variant>& params) {
  auto rs = std::make_shared<RecordsetImpl>();
  rs->conn = c;
  rs->source = source;
  rs->params = params;
  const QList<Token> toks = Tokenize(source);
  if (IsSelect(toks)) {
    const auto simple = AnalyzeSelect(toks);
    std::optional<std::pair<QString, std::vector<Column>>> schema;
    // The table's real name and its columns; empty when there is no such table.
    if (simple) schema = c->TableSchema(simple->table);
    bool dynaset = schema.has_value();
    if (dynaset) {
      if (simple->fields.isEmpty()) {
        rs->cols = schema->second;
      } else {
        for (const QString& f : simple->fields) {
          const auto it = std::find_if(schema->second.begin(), schema->second.end(),
                                       [&](const Column& col) { return col.name.compare(f, Qt::CaseInsensitive) == 0; });
          if (it == schema->second.end()) {
            dynaset = false;
            break;
          }
          rs->cols.push_back(*it);
        }
      }
    }
    if (dynaset) {
      rs->type = dbOpenDynaset;
      rs->table = schema->first;
      rs->updatable = true;
      rs->rowQuery = QStringLiteral("SELECT rowid FROM ") + Quote(rs->table);
      if (!simple->where.isEmpty()) rs->rowQuery += QStringLiteral(" WHERE ") + simple->where;
      // rowid is added after the given order so that rows with equal keys keep one order between
      // loads: `ORDER BY name` becomes `ORDER BY name, rowid`.
      rs->rowQuery += QStringLiteral(" ORDER BY ") + (simple->orderBy.isEmpty() ? QStringLiteral("rowid") : simple->orderBy + QStringLiteral(", rowid"));
    } else {
      rs->cols.clear();
      rs->type = dbOpenSnapshot;
    }
  } else {
    // a table name, bracketed or not
    QString name = source.trimmed();
    // Brackets are stripped only when the whole text is a single name token.
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']'))) {
      const QList<Token> t = Tokenize(name);
      if (t.size() == 1 && t[0].kind == Token::Name) name = t[0].text;
    }
    const auto schema = c->TableSchema(name);
    if (!schema) Raise(kErrNoSuchTable, QStringLiteral("找不到输入表或查询“%1”。").arg(name));
    rs->type = dbOpenTable;
    rs->table = schema->first;
    rs->cols = schema->second;
    rs->updatable = true;
    rs->rowQuery = QStringLiteral("SELECT rowid FROM %1 ORDER BY rowid").arg(Quote(rs->table));
  }
  rs->load();
  rs->buildFields();
  // The first row is current, or EOF when there are no rows (pos 0 equals count 0).
  rs->pos = 0;
  return rs;
}

}  // namespace dao::detail

namespace dao {

using detail::RecordsetImpl;

Recordset Database::OpenRecordset(const QString& source, const QList<rt::Variant>& params) const {
  conn();
  return Recordset(RecordsetImpl::Open(conn_, source, params));
}

// ---- Field ------------------------------------------------------------------------

Field& Field::operator=(const Field& other) {
  // Assigns the other field's value, not the field itself; an edit must be in progress.
  SetValue(other.Value());
  return *this;
}
rt::Variant Field::Value() const { return rs_->value(index_); }
void Field::SetValue(const rt::Variant& v) { rs_->setValue(index_, v); }
int64_t Field::FieldSize() const { return rs_->fieldSize(index_); }
QByteArray Field::GetChunk(int64_t offset, int64_t n) const { return rs_->getChunk(index_, offset, n); }
void Field::AppendChunk(const QByteArray& bytes) { rs_->appendChunk(index_, bytes); }

Field& FieldList::operator[](int i) const {
  if (i < 0 || i >= Count()) RaiseItemNotFound(QString::number(i));
  return *fields_[i];
}
Field& FieldList::operator()(const QString& name) const {
  const int i = IndexOf(name);
  if (i < 0) RaiseItemNotFound(name);
  return *fields_[i];
}
// Case-insensitive; the first matching field wins.
int FieldList::IndexOf(const QString& name) const {
  for (int i = 0; i < Count(); ++i)
    if (fields_[i]->Name().compare(name, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

// ---- Recordset ------------------------------------------------------------------

RecordsetImpl& Recordset::impl() const {
  // A default-constructed Recordset has no implementation: every call on it raises
  // kErrObjectInvalid.
  if (!impl_) detail::Raise(kErrObjectInvalid, QStringLiteral("对象无效或不再设置。"));
  return *impl_;
}

int Recordset::Type() const { return impl().type; }
QString Recordset::Name() const { return impl().source; }
bool Recordset::Updatable() const { return impl().updatable; }
bool Recordset::BOF() const { return impl().bof(); }
bool Recordset::EOF() const { return impl().eof(); }
void Recordset::MoveFirst() { impl().moveFirst(); }
void Recordset::MoveLast() { impl().moveLast(); }
void Recordset::MoveNext() { impl().moveNext(); }
void Recordset::MovePrevious() { impl().movePrevious(); }
void Recordset::Move(int rows) { impl().move(rows); }
int Recordset::RecordCount() const { return impl().count(); }
// -1 at BOF, at EOF and after a Delete.
int Recordset::AbsolutePosition() const { return impl().hasCurrent() ? impl().pos : -1; }
void Recordset::SetAbsolutePosition(int position) {
  RecordsetImpl& r = impl();
  if (position < 0 || position >= r.count()) detail::Raise(kErrInvalidArgument, QStringLiteral("无效的参数。"));
  r.moveTo(position);
}
QByteArray Recordset::Bookmark() const { return impl().bookmark(); }
void Recordset::SetBookmark(const QByteArray& bookmark) { impl().setBookmark(bookmark); }
QByteArray Recordset::LastModified() const {
  const RecordsetImpl& r = impl();
  if (!r.hasLastModified) return QByteArray();
  return QByteArray(reinterpret_cast<const char*>(&r.lastModified), sizeof r.lastModified);
}
void Recordset::FindFirst(const QString& c, const QList<rt::Variant>& p) { impl().find(c, p, RecordsetImpl::Find::First); }
void Recordset::FindLast(const QString& c, const QList<rt::Variant>& p) { impl().find(c, p, RecordsetImpl::Find::Last); }
void Recordset::FindNext(const QString& c, const QList<rt::Variant>& p) { impl().find(c, p, RecordsetImpl::Find::Next); }
void Recordset::FindPrevious(const QString& c, const QList<rt::Variant>& p) {
  impl().find(c, p, RecordsetImpl::Find::Previous);
}
bool Recordset::NoMatch() const { return impl().noMatch; }
void Recordset::AddNew() { impl().addNew(); }
void Recordset::Edit() { impl().edit(); }
void Recordset::Update() { impl().update(); }
void Recordset::CancelUpdate() { impl().cancelUpdate(); }
void Recordset::Delete() { impl().deleteRow(); }
int Recordset::EditMode() const { return impl().editMode; }
FieldList& Recordset::Fields() const { return impl().fields; }
void Recordset::Requery() { impl().requery(); }
Recordset Recordset::Clone() const { return Recordset(impl().clone()); }

}  // namespace dao

namespace dao {

// ---- Thumbnails and row keys ----

QByteArray Field::Thumbnail() const { return rs_->thumbnail(index_); }
QByteArray Field::Thumbnail(PictureId* of) const { return rs_->thumbnail(index_, of); }
PictureId Field::Identity() const { return rs_->identity(index_); }
void Field::SetThumbnail(const QByteArray& jpeg) { rs_->setThumbnail(index_, jpeg); }
QString Recordset::TableName() const { return impl().table; }
int64_t Recordset::RowId() const {
  const RecordsetImpl& r = impl();
  // A snapshot has no rows of a table, so it has no rowid to give.
  if (r.type == dbOpenSnapshot) detail::Raise(kErrNotSupported, QStringLiteral("该类型对象不支持此操作。"));
  return r.currentRow();
}

}  // namespace dao
