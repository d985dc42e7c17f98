// Pieces shared by the database layer's source files: the connection, the
// Jet field types as kept in the SQLite schema, value conversions, the
// statement translator and error helpers.
#pragma once

#include "platform/dao/dao.h"
#include "platform/dao/pictures.h"

#include <QString>
#include <QStringList>

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

namespace dao::detail {

// ---- Errors ------------------------------------------------------------------

[[noreturn]] void Raise(int number, const QString& message);
// Turns an SQLite failure into the engine's error (no such table 3078,
// locked 3260, not a database 3343, ...). `sql` is shown with syntax errors.
[[noreturn]] void RaiseSqlite(sqlite3* db, int rc, const QString& sql = QString());
// The error for a database file that could not be opened or read (`rc` the
// extended code): only a file SQLite calls no database, or corrupt, is an
// unrecognized format; a lock, a missing file, a file or folder without the
// rights SQLite needs (a write-ahead-log database in a read-only folder) each
// say so.
[[noreturn]] void RaiseOpenError(const QString& path, sqlite3* db, int rc);

// ---- Field types ---------------------------------------------------------------

struct JetType {
  int type = dbText;
  int size = 0;
  int position = -1;  // logical position kept in a LONGBINARY(k) declaration, -1 when none
  bool declaredApart = false;  // declared "LONGBINARY APART(k)"
  // A picture field of this program ("LONGBINARY(k)" or "LONGBINARY APART(k)")
  // in a file with the picture store: a number in it that names a store row
  // is that row's picture (set by FieldType, never by ParseJetType).
  bool apart = false;
  bool ownPicture() const { return type == dbLongBinary && (declaredApart || position >= 0); }
};

// The Jet type of an SQLite column declaration ("TEXT(10)", "LONG",
// "LONGBINARY(5)", "MEMO", ...). Declarations of other origin are read by
// SQLite's affinity rules.
JetType ParseJetType(const QString& declared);
// The declaration written into the SQLite schema for a Jet type.
QString DeclareJetType(int type, int size);
// The size DAO reports for a type (TEXT uses its declared length).
int DefaultSize(int type);

// ---- Values ------------------------------------------------------------------------

// A value converted for storing in a field of `type`, as the engine converts
// on assignment (errors 3421, 3349). Null stays Null; Empty becomes Null.
rt::Variant ConvertForField(const rt::Variant& v, int type);
// Binds a value converted by ConvertForField. Byte arrays are bound without
// a copy: the variant must outlive the statement step.
void BindStored(sqlite3_stmt* st, int index, const rt::Variant& v, int type);
// Binds a query parameter by its own kind.
void BindParam(sqlite3_stmt* st, int index, const rt::Variant& v);
void BindParams(sqlite3* db, sqlite3_stmt* st, const QList<rt::Variant>& params, const QString& sql);
// A column of the current result row as a value of a field of `type`.
rt::Variant ReadStored(sqlite3_stmt* st, int col, int type);
// "YYYY-MM-DD HH:MM:SS" for a date serial, and back.
QString DateStoreText(rt::DateSerial d);
std::optional<rt::DateSerial> ParseStoredDate(const QString& s);

// ---- Statement translation ----------------------------------------------------

struct Token {
  enum Kind { Space, Ident, Name, String, Number, Date, Param, Op, LParen, RParen, Comma, Dot, Star, End };
  Kind kind = End;
  QString text;  // source text (Name: the name without brackets; String: the value)
};

QList<Token> Tokenize(const QString& jet);
// Jet expression/statement tokens [from, to) as SQLite text.
QString TranslateTokens(const QList<Token>& toks, int from, int to);
// An SQLite identifier in double quotes.
QString Quote(const QString& name);
// A name as SQLite compares names: the case of ASCII letters folded, and
// only theirs.
QString FoldedName(const QString& name);

// A SELECT on one table that a dynaset can follow by row id.
struct SimpleSelect {
  QString table;
  QStringList fields;  // empty: all fields
  QString where;       // SQLite text, may be empty
  QString orderBy;     // SQLite text, may be empty
};
std::optional<SimpleSelect> AnalyzeSelect(const QList<Token>& toks);

// A field of a Jet CREATE TABLE statement as this program stores it: its
// declaration ("LONG", "TEXT(10)", "LONGBINARY(5)" with the field's
// position) and what follows ("COLLATE NOCASE", constraints).
struct JetColumnDef {
  QString name;
  QString type;
  QString rest;  // with a leading blank, or empty
};
QList<JetColumnDef> JetColumns(const QString& createTable);
bool IsSelect(const QList<Token>& toks);

// ---- The program's writes of rows (writes.cpp) -------------------------------------

// How the program's INSERT or UPDATE of a row begins: "INSERT OR ABORT INTO",
// "UPDATE OR ABORT" where the table's own statement declares a conflict
// clause other than ABORT (a tool's REPLACE would delete the row that holds
// the same value, its IGNORE leave the write out unsaid), else plainly
// "INSERT INTO", "UPDATE": an outer clause also overrides the clause of
// every statement of every trigger the write fires, and a tool's own
// triggers keep theirs. Each table's statement is read once per schema
// version; read it inside the transaction of the write it is for.
class WriteClauses {
 public:
  WriteClauses() = default;
  ~WriteClauses();
  WriteClauses(const WriteClauses&) = delete;
  WriteClauses& operator=(const WriteClauses&) = delete;
  QString Insert(sqlite3* db, const QString& table);
  QString Update(sqlite3* db, const QString& table);

 private:
  bool declares(sqlite3* db, const QString& table);
  sqlite3* db_ = nullptr;
  sqlite3_stmt* version_stmt_ = nullptr;  // PRAGMA schema_version, kept prepared
  int64_t version_ = -1;
  std::map<QString, bool> tables_;  // by folded name
};

// Runs an INSERT or UPDATE of one row done for a command on `table`, and
// tells whether it changed that row (a trigger of the table's may have
// skipped it: RAISE(IGNORE)); ask before taking its rowid or saying it
// stored anything. Errors raise; a UNIQUE or PRIMARY KEY of another table
// (a tool's trigger writes its own) is named as SQLite names it, never
// called a duplicate in `table`. Leaves the statement reset.
bool WriteRow(sqlite3* db, sqlite3_stmt* st, const QString& table);

// What SQLite's message of a failed constraint names ("UNIQUE constraint
// failed: t.a, t.b" gives "t.a" and "t.b"; "...: index 'x'" the index);
// nothing for another message.
QStringList FailedConstraintNames(const QString& message);
// The field of `table` that such a name is ("t.a": "a"), else empty.
QString FieldOfTable(const QString& name, const QString& table);

// The error of a write of the program's that changed no row although its
// row was there: a trigger of `table` skipped it (RAISE(IGNORE)).
[[noreturn]] void RaiseNotWritten(const QString& table);

// ---- Connection -------------------------------------------------------------------

struct Column {
  QString name;  // as in the schema
  JetType jet;
};

struct Connection {
  sqlite3* db = nullptr;
  QString path;
  int lastChanges = 0;
  WriteClauses clauses;  // how its writes of rows begin
  ~Connection();

  // The table's real name and its fields in field order; nullopt when the
  // database has no such table.
  std::optional<std::pair<QString, std::vector<Column>>> TableSchema(const QString& table);
  // Runs a statement without results.
  void Exec(const QString& sql);
  // A statement the connection keeps prepared for its text (the row writes
  // a command repeats for every row, savepoints): reset, without bindings.
  // Reset it after use. SQLite prepares it again itself when the schema
  // changes.
  sqlite3_stmt* Prepared(const QString& sql);
  // Lets the statements kept go when they are many; only where none of
  // them is in use.
  void TrimPrepared();

 private:
  std::map<QString, sqlite3_stmt*> prepared_;
};

// ---- The picture store and thumbnails (store.cpp) --------------------------------

inline constexpr char kPictureTable[] = "MSysQvPictures";
inline constexpr char kThumbTable[] = "MSysQvThumbnails";
inline constexpr char kUnnamedTable[] = "MSysQvUnnamed";  // store rows found unnamed, and by which start
inline constexpr char kOldThumbTable[] = "MSysQvThumbs";  // the first layout's thumbnails

// Tables the program keeps for itself (and SQLite's own): never listed.
bool IsHiddenTable(const QString& name);
bool HasTable(sqlite3* db, const char* name);
// Whether the file has the picture store in its present layout (new
// pictures are written apart, with thumbnails).
bool HasPictureStore(sqlite3* db);
// A field's type as declared; a picture field of this program resolves
// store references wherever the file has a picture store (any layout).
JetType FieldType(sqlite3* db, const QString& declared);

// The tables of the main database that hold rows of their own (no views,
// no virtual tables), hidden ones included.
struct TableInfo {
  QString name;
  bool withoutRowid = false;
};
std::vector<TableInfo> StoredTables(sqlite3* db);

// Brings the store to its present layout: creates what is missing (a file
// made before the store gets one), drops what the store's first layout
// left, restores the version counter, moves the id sequence to this file's
// own range and gives every picture field its move triggers. Writes only
// what is missing or left over; runs inside the caller's transaction.
void PrepareStore(sqlite3* db);
// Gives every picture field of this program (of `only`, or of every table)
// the triggers that move bytes written by plain SQL into the store, and
// drops triggers of ours that no longer fit. Tables without rowid get none.
void InstallMoveTriggers(sqlite3* db, const QString& only = QString());
// SQL reading a field's bytes, and its typeof() and length() (two result
// columns), resolving a store reference; for inline fields the column itself.
QString BytesExpr(const Column& c);
QString LengthExpr(const Column& c);

// Where a field's bytes are, for incremental blob I/O.
struct PictureLocation {
  bool rowExists = false;
  bool hasBytes = false;  // false for Null
  QByteArray table;       // the album table or the picture store
  QByteArray column;
  int64_t row = 0;
  PictureId id;           // the store row and its version; ref 0 inside the row
};
PictureLocation LocatePicture(sqlite3* db, const QString& table, const Column& c, int64_t rowId);
// The stored thumbnail of that version of a store row, else empty.
QByteArray FindThumb(sqlite3* db, const PictureId& id);
// Stores a thumbnail for a store row while it is still of id.version (any
// version with `anyVersion`, for a row written in the same transaction).
bool PutThumb(sqlite3* db, const PictureId& id, const QByteArray& jpeg, bool anyVersion = false);

// Ends the connection's transaction with COMMIT. When the commit fails (the
// file locked by a reader beyond the wait, a full disk) the transaction is
// rolled back before the error is raised: nothing stays pending to be
// reported saved later.
void Commit(sqlite3* db);

// A savepoint: nests inside BeginTrans; rolled back unless released.
class Savepoint {
 public:
  explicit Savepoint(sqlite3* db);
  // The same on a connection that keeps the savepoint's statements prepared
  // (one for every row a command writes).
  explicit Savepoint(Connection& c);
  ~Savepoint();
  Savepoint(const Savepoint&) = delete;
  Savepoint& operator=(const Savepoint&) = delete;
  void Release();

 private:
  void run(const char* sql);
  sqlite3* db_;
  Connection* conn_ = nullptr;
  bool own_;  // began the transaction itself
};

// Runs statements without results on a connection (errors raise).
void ExecSql(sqlite3* db, const QString& sql);
// A column of the current result row as text.
QString ColumnText(sqlite3_stmt* st, int col);

// Registers the Jet functions (InStr, LCase, DateValue, Like, ...) on a connection.
void RegisterFunctions(sqlite3* db);

// Prepared statement owner.
class Stmt {
 public:
  Stmt(sqlite3* db, const QString& sql);
  ~Stmt();
  Stmt(const Stmt&) = delete;
  Stmt& operator=(const Stmt&) = delete;
  sqlite3_stmt* get() const { return st_; }
  bool Step();  // true for a row, false when done; errors raise
  // WriteRow on this statement.
  bool Write(const QString& table) { return WriteRow(db_, st_, table); }
 private:
  sqlite3* db_;
  sqlite3_stmt* st_ = nullptr;
  QString sql_;
};

// A connection's wait for a file another program holds, while housekeeping
// nobody asked for runs on it: at most `ms` in all, over every statement,
// instead of a wait per statement; then the statement fails as locked. At
// its end the connection waits as every connection of the program does
// (dao::detail::WaitForLock), when `own` is given.
class HousekeepingWait {
 public:
  HousekeepingWait(sqlite3* db, int ms, Connection* own = nullptr);
  ~HousekeepingWait();
  HousekeepingWait(const HousekeepingWait&) = delete;
  HousekeepingWait& operator=(const HousekeepingWait&) = delete;

 private:
  static int wait(void* self, int attempt);
  sqlite3* db_;
  Connection* own_;
  std::chrono::steady_clock::time_point deadline_;
};

// The one incremental blob handle kept open between GetChunk calls. It holds
// a read transaction, so every write anywhere in the program closes it first.
void CloseOpenBlob();
void CloseOpenBlobOf(const Connection* c);

}  // namespace dao::detail
