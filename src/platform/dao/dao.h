// The database layer the windows use: databases, recordsets, fields and table
// definitions with the classic DAO member names, over SQLite files.
//
//   dao::Database db = dao::OpenDatabase(path);         // shared handle
//   dao::Recordset rs = db.OpenRecordset("tcsz");       // table-type, table order
//   dao::Recordset rs2 = db.OpenRecordset("SELECT * FROM tc01 ORDER BY [序号]");
//   db.Execute("DELETE FROM [tccx] WHERE 编号 = ?", {rt::Variant("03")});
//   rs.MoveFirst(); while (!rs.EOF()) { rt::Variant v = rs("序号").Value(); rs.MoveNext(); }
//   rs.Edit(); rs("备注") = rt::Variant("新"); rs.Update();
//
// Statements and criteria are written in the Jet dialect (bracketed names,
// #2003-10-1# dates, InStr, IsNull, DateValue, LCase, Like with * and ?) and
// translated for SQLite. Values that come from a user or from another
// database go in as "?" parameters, never spliced into the text; names taken
// from another database go through Bracket().
//
// Handles: Database and Recordset are shared handles (copying one copies the
// reference, like assigning an object variable); a recordset keeps its
// connection alive, so replacing a Database variable leaves recordsets opened
// on the old one usable. Field references stay valid while any handle to
// their recordset lives.
//
// Errors are dao::DaoError (a rt::RuntimeError) with the engine's classic
// error number and a Chinese message.
#pragma once

#include "platform/dao/pictures.h"
#include "platform/runtime/variant.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <functional>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <utility>
#include <vector>

// The end-of-file test of a recordset is called EOF(), which <cstdio> defines
// as a macro; this header takes the name back.
#undef EOF

namespace dao {

// ---- Errors ---------------------------------------------------------------

class DaoError : public rt::RuntimeError {
 public:
  DaoError(int number, const QString& message) : rt::RuntimeError(number, message) {}
};

inline constexpr int kErrInvalidArgument = 3001;     // "无效的参数。"
inline constexpr int kErrDatabaseExists = 3204;      // "数据库已经存在。"
inline constexpr int kErrTableExists = 3010;         // "表“x”已存在。"
inline constexpr int kErrUpdateWithoutEdit = 3020;   // "Update 或 CancelUpdate 没有 AddNew 或 Edit。"
inline constexpr int kErrNoCurrentRecord = 3021;     // "无当前记录。"
inline constexpr int kErrDuplicate = 3022;          // "由于将在索引、主关键字或关系中创建重复的值，…"
inline constexpr int kErrFileNotFound = 3024;        // "找不到文件“path”。"
inline constexpr int kErrReadOnly = 3027;            // "不能更新。数据库或对象为只读。"
inline constexpr int kErrTooFewParameters = 3061;    // "参数不足，期待是 n。"
inline constexpr int kErrUnknownName = 3070;         // unknown field name in criteria
inline constexpr int kErrSyntax = 3075;              // "查询表达式中有语法错误。"
inline constexpr int kErrNoSuchTable = 3078;         // "找不到输入表或查询“x”。"
inline constexpr int kErrBadBookmark = 3159;         // "不是有效的书签。"
inline constexpr int kErrFieldTooSmall = 3163;       // "字段太小，不能接受所要添加的数据的数量。…"
inline constexpr int kErrRecordDeleted = 3167;       // "记录已删除。"
inline constexpr int kErrLocked = 3260;              // "无法更新；当前被别的用户锁定。"
inline constexpr int kErrNotSupported = 3251;        // "该类型对象不支持此操作。"
inline constexpr int kErrItemNotFound = 3265;        // "在此集合中找不到项目。"
inline constexpr int kErrNumericOverflow = 3349;     // "数值字段溢出。"
inline constexpr int kErrUnrecognizedFormat = 3343;  // "不可识别的数据库格式“path”。"
inline constexpr int kErrObjectInvalid = 3420;       // "对象无效或不再设置。"
inline constexpr int kErrNotWritten = 3426;          // a write a trigger of its table skipped (RAISE(IGNORE))
inline constexpr int kErrConversion = 3421;          // "数据类型转换错误。"
inline constexpr int kErrCannotOpen = 3051;          // a file that cannot be opened: the message says why

// ---- Codes ----------------------------------------------------------------

enum DataType : int {
  dbBoolean = 1,
  dbByte = 2,
  dbInteger = 3,
  dbLong = 4,
  dbCurrency = 5,
  dbSingle = 6,
  dbDouble = 7,
  dbDate = 8,
  dbText = 10,
  dbLongBinary = 11,
  dbMemo = 12,
};

enum EditModeValue : int { dbEditNone = 0, dbEditInProgress = 1, dbEditAdd = 2 };

enum RecordsetType : int { dbOpenTable = 1, dbOpenDynaset = 2, dbOpenSnapshot = 4 };

// ---- Table definitions (a snapshot of the schema) --------------------------

class FieldDef {
 public:
  FieldDef() = default;
  FieldDef(QString name, int type, int size) : name_(std::move(name)), type_(type), size_(size) {}
  const QString& Name() const { return name_; }
  int Type() const { return type_; }  // DataType code
  int Size() const { return size_; }  // TEXT(n): n; LONG 4; MEMO and LONGBINARY 0; ...

 private:
  QString name_;
  int type_ = dbText;
  int size_ = 0;
};

// A list addressed by position (0-based) or by name (letter case ignored);
// an unknown name or position is error 3265.
template <typename T>
class NamedList {
 public:
  int Count() const { return static_cast<int>(items_.size()); }
  const T& operator[](int i) const;
  const T& operator()(int i) const { return (*this)[i]; }
  const T& operator()(const QString& name) const;
  bool Contains(const QString& name) const;
  typename QList<T>::const_iterator begin() const { return items_.begin(); }
  typename QList<T>::const_iterator end() const { return items_.end(); }
  void append(T item) { items_.append(std::move(item)); }

 private:
  QList<T> items_;
};

class TableDef {
 public:
  TableDef() = default;
  TableDef(QString name, NamedList<FieldDef> fields) : name_(std::move(name)), fields_(std::move(fields)) {}
  const QString& Name() const { return name_; }
  const NamedList<FieldDef>& Fields() const { return fields_; }

 private:
  QString name_;
  NamedList<FieldDef> fields_;
};

using TableDefList = NamedList<TableDef>;

// ---- Database -----------------------------------------------------------------

namespace detail {
struct Connection;
class RecordsetImpl;
}  // namespace detail

class Recordset;

// How long housekeeping run on the window's thread (the store check, a
// table's first fill, storing a setting nobody asked to store) waits for a
// file another program holds, in all: a moment, so that with its own work
// it holds the window well under 50 ms; it is tried again later.
inline constexpr int kHousekeepingWaitMs = 20;

class Database {
 public:
  Database() = default;  // Nothing
  bool IsNothing() const { return !conn_; }
  explicit operator bool() const { return static_cast<bool>(conn_); }

  QString Name() const;  // the file's path

  // A table name opens a table-type recordset (all rows in table order); a
  // SELECT text opens a dynaset (the rows fixed at open, values read live;
  // updatable when it selects from one table) or, for joins, DISTINCT and
  // aggregates, a read-only snapshot. "?" placeholders take params in order.
  Recordset OpenRecordset(const QString& source, const QList<rt::Variant>& params = {}) const;

  // Runs a Jet statement: CREATE TABLE (types kept as declared), DROP TABLE,
  // DELETE, INSERT, UPDATE. A SELECT is error 3065.
  void Execute(const QString& sql, const QList<rt::Variant>& params = {}) const;
  int RecordsAffected() const;  // rows changed by the last Execute on this handle's connection

  // Every table of the database in creation order, with its fields.
  TableDefList TableDefs() const;

  // Makes the file keep the pictures of its picture fields apart from their
  // rows, with thumbnails (the program's own database, when the main window
  // opens it; CreateDatabase makes new files so at once): adds what is
  // missing of the hidden picture store, brings a file of the store's first
  // layout up to date and gives every picture field the store's triggers.
  // Writes the file only for what is missing or left over. This is
  // housekeeping: a file locked by another program is waited for at most
  // kHousekeepingWaitMs in all, outside any command's wait. Whatever fails
  // is rolled back and nothing is said: returns false, and sets `*locked`
  // (when given) to whether it was the lock that made it fail (another try
  // later may do it) or anything else (a full disk, read-only media, no
  // memory). Reclaiming and moving older pictures into the store is the
  // StoreKeeper's work (keeper.h).
  bool UsePictureStore(bool* locked = nullptr) const;
  // For tests: runs inside the store check's transaction, to make it fail
  // in ways the file alone cannot (no memory); empty: nothing.
  static void SetStoreCheckFault(std::function<void()> fault);

  // One transaction around many changes (nesting is not supported). A
  // CommitTrans that fails has rolled the transaction back when it raises;
  // Rollback without a transaction does nothing.
  void BeginTrans() const;
  void CommitTrans() const;
  void Rollback() const;
  // A read transaction (ended by CommitTrans or Rollback): what is read
  // in it is of one moment, and other programs' writes wait only for its
  // end, not for a write lock (reading another database record by record).
  void BeginRead() const;
  // Takes the main file's exclusive lock for the write transaction under way
  // and writes its changes so far out to the disk under it, waiting for its
  // readers as a commit does (3260 when the wait runs out); its CommitTrans
  // then waits for no reader of the main file and writes little to it. A
  // transaction over two files (Attach) does this before it changes the
  // attached file (whose own changes would be written out too): the commit
  // then holds the attached file only for the moment of its own writing,
  // and the attached file's readers never wait for the main file's.
  // Outside a transaction it does nothing.
  void HoldForCommit() const;

  // Attaches the database file `path` (never created) to this handle's
  // connection under the name `schema`; not within a transaction. One
  // transaction of this handle then writes both files and is committed as
  // one in both when each keeps a rollback journal (SQLite's super-journal:
  // a crash leaves both files as before or both as after); the main file's
  // locks are taken before the attached file's. Statements of this layer
  // read and write the main file's tables (and its picture store) only,
  // whatever the attached file holds: SQLite looks for a name in the main
  // file first and then in the attached one, the picture store is used only
  // where the main file has it, and a recordset opened on a table name (not
  // a SELECT) is the main file's table or error 3078. The attached file's
  // tables are reached by naming them ("DELETE FROM [schema].[t] ...").
  void Attach(const QString& path, const QString& schema) const;
  // Whether the file of `schema` ("main", or an attached one) keeps a
  // write-ahead log (another program made it so) instead of a rollback
  // journal. Asked within a write transaction, the answer holds until it
  // ends.
  bool WriteAheadLog(const QString& schema) const;

  // Copies the database as committed into the file `target` (replacing it),
  // page by page in one read transaction: one consistent state, with what a
  // write-ahead log still holds, while other programs go on writing. The
  // copy is made under a name of its own beside the target and renamed into
  // place when whole, so a copy that fails leaves the target as it was.
  // Not within a transaction of this handle.
  void CopyTo(const QString& target) const;

  // Drops this handle's reference (the connection closes when no database or
  // recordset refers to it any more).
  void Close() { conn_.reset(); }

 private:
  friend Database OpenDatabase(const QString&);
  friend Database CreateDatabase(const QString&);
  explicit Database(std::shared_ptr<detail::Connection> c) : conn_(std::move(c)) {}
  detail::Connection& conn() const;
  std::shared_ptr<detail::Connection> conn_;
};

// Opens an existing database file for reading and writing. Never creates a
// file: a missing file is error 3024, a file that is no database 3343.
Database OpenDatabase(const QString& path);

// Creates a new, empty database file (error 3204 when the file exists) and
// opens it.
Database CreateDatabase(const QString& path);

// Whether the file is an SQLite database (by its first bytes).
bool IsDatabaseFile(const QString& path);

// A name as a bracketed identifier for statement text: "a]b" -> "[a]]b]".
QString Bracket(const QString& name);

// The SQLite text of a Jet statement or expression (exposed for tests and
// diagnostics; OpenRecordset, Execute and Find* use it).
QString TranslateSql(const QString& jet);

// ---- Fields -----------------------------------------------------------------

class Field {
 public:
  Field(const Field&) = delete;
  // Assigning one field to another copies the value, as in the classic
  // language (rs("a") = rs2("b")).
  Field& operator=(const Field& other);
  Field& operator=(const rt::Variant& v) {
    SetValue(v);
    return *this;
  }

  const QString& Name() const { return def_.Name(); }
  int Type() const { return def_.Type(); }
  int Size() const { return def_.Size(); }

  // The current row's value (or the pending one while an edit is under way).
  // Reading with no current row is error 3021, a deleted row 3167. A Long
  // Binary value comes whole (Bytes); pictures are read with GetChunk.
  rt::Variant Value() const;
  operator rt::Variant() const { return Value(); }

  // Sets the value of the pending edit (AddNew or Edit first, else 3020),
  // converted to the field's type as the engine does; a value that does not
  // convert is error 3421.
  void SetValue(const rt::Variant& v);

  // Long Binary (and Memo) data in pieces. FieldSize is the length in bytes
  // (0 for Null). GetChunk returns up to n bytes from offset (fewer at the
  // end, none beyond it or for Null) without reading the rest of the value.
  // AppendChunk: the first piece after AddNew/Edit replaces the value, later
  // ones are added behind it; the value is written at Update.
  int64_t FieldSize() const;
  QByteArray GetChunk(int64_t offset, int64_t n) const;
  void AppendChunk(const QByteArray& bytes);

  // The stored thumbnail of this Long Binary field's picture on the current
  // row (a small JPEG), empty when none is stored or the stored one no
  // longer belongs to the picture (it was changed by any path since).
  QByteArray Thumbnail() const;
  // The same, with the identity of the picture it belongs to (read in the
  // same statement); a copy of the picture carries the thumbnail only when
  // Identity() after the copy is still that one (and lasting).
  QByteArray Thumbnail(PictureId* of) const;
  // The current row's picture's identity (ref 0 for a picture inside the row).
  PictureId Identity() const;
  // During AddNew/Edit: a thumbnail of the picture being stored, written
  // with the row at Update (in the same transaction). A thumbnail given
  // without a new picture belongs to the row's present picture.
  void SetThumbnail(const QByteArray& jpeg);

 private:
  friend class detail::RecordsetImpl;
  Field(detail::RecordsetImpl* rs, int index, FieldDef def) : rs_(rs), index_(index), def_(std::move(def)) {}
  detail::RecordsetImpl* rs_;
  int index_;
  FieldDef def_;
};

class FieldList {
 public:
  int Count() const { return static_cast<int>(fields_.size()); }
  Field& operator[](int i) const;
  Field& operator()(int i) const { return (*this)[i]; }
  Field& operator()(const QString& name) const;  // letter case ignored; unknown: 3265
  int IndexOf(const QString& name) const;         // -1 when unknown

 private:
  friend class detail::RecordsetImpl;
  std::vector<std::unique_ptr<Field>> fields_;
};

// ---- Recordsets -------------------------------------------------------------

class Recordset {
 public:
  Recordset() = default;  // Nothing
  bool IsNothing() const { return !impl_; }
  explicit operator bool() const { return static_cast<bool>(impl_); }

  int Type() const;         // dbOpenTable, dbOpenDynaset or dbOpenSnapshot
  QString Name() const;     // the table name or SELECT text it was opened on
  bool Updatable() const;

  bool BOF() const;
  bool EOF() const;
  void MoveFirst();     // empty recordset: 3021
  void MoveLast();      // empty recordset: 3021
  void MoveNext();      // at EOF: 3021
  void MovePrevious();  // at BOF: 3021
  void Move(int rows);  // relative to the current row
  int RecordCount() const;
  int AbsolutePosition() const;  // 0-based, -1 when there is no current row
  void SetAbsolutePosition(int position);

  QByteArray Bookmark() const;  // no current row: 3021
  void SetBookmark(const QByteArray& bookmark);
  QByteArray LastModified() const;  // the row last added or changed through this recordset

  // The table the rows come from (empty for a snapshot) and the current
  // row's key in it (the number a bookmark holds); the key is what
  // PictureReader takes. No current row: 3021.
  QString TableName() const;
  int64_t RowId() const;

  // Criteria are a Jet WHERE clause without the word WHERE ("编号 = 'a'",
  // "序号 = ?" with params). No match: NoMatch() is true and the current row
  // stays where it was.
  void FindFirst(const QString& criteria, const QList<rt::Variant>& params = {});
  void FindLast(const QString& criteria, const QList<rt::Variant>& params = {});
  void FindNext(const QString& criteria, const QList<rt::Variant>& params = {});
  void FindPrevious(const QString& criteria, const QList<rt::Variant>& params = {});
  bool NoMatch() const;

  // Editing. Moving away from a pending edit discards it. After Update of an
  // AddNew the new row is listed at the end and the current row is the one
  // that was current before AddNew.
  void AddNew();
  void Edit();
  void Update();
  void CancelUpdate();
  void Delete();
  int EditMode() const;  // EditModeValue

  FieldList& Fields() const;
  Field& Fields(const QString& name) const { return Fields()(name); }
  Field& Fields(int index) const { return Fields()[index]; }
  Field& operator()(const QString& name) const { return Fields()(name); }
  Field& operator()(int index) const { return Fields()[index]; }

  // Runs the query again (the current row becomes the first).
  void Requery();
  // A second recordset over the same rows with its own current row (starting
  // at the first row).
  Recordset Clone() const;
  // Drops this handle's reference.
  void Close() { impl_.reset(); }

 private:
  friend class Database;
  friend class detail::RecordsetImpl;
  explicit Recordset(std::shared_ptr<detail::RecordsetImpl> impl) : impl_(std::move(impl)) {}
  detail::RecordsetImpl& impl() const;
  std::shared_ptr<detail::RecordsetImpl> impl_;
};

// ---- NamedList --------------------------------------------------------------

[[noreturn]] void RaiseItemNotFound(const QString& what);

template <typename T>
const T& NamedList<T>::operator[](int i) const {
  if (i < 0 || i >= items_.size()) RaiseItemNotFound(QString::number(i));
  return items_[i];
}

template <typename T>
const T& NamedList<T>::operator()(const QString& name) const {
  for (const T& t : items_)
    if (t.Name().compare(name, Qt::CaseInsensitive) == 0) return t;
  RaiseItemNotFound(name);
}

template <typename T>
bool NamedList<T>::Contains(const QString& name) const {
  for (const T& t : items_)
    if (t.Name().compare(name, Qt::CaseInsensitive) == 0) return true;
  return false;
}

}  // namespace dao
