// Database files, connections, statements, errors and the Jet functions.
#include "platform/dao/internal.h"

#include "platform/dao/command.h"

#include "platform/runtime/basic.h"
#include "platform/runtime/datetime.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>

namespace dao {

void RaiseItemNotFound(const QString& what) {
  detail::Raise(kErrItemNotFound, QStringLiteral("在此集合中找不到项目。(%1)").arg(what));
}

QString Bracket(const QString& name) {
  QString n = name;
  n.replace(QLatin1String("]"), QLatin1String("]]"));
  return QLatin1Char('[') + n + QLatin1Char(']');
}

namespace detail {

void Raise(int number, const QString& message) { throw DaoError(number, message); }

void RaiseSqlite(sqlite3* db, int rc, const QString& sql) {
  const int primary = rc & 0xff;
  const QString msg = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
  auto after = [&](const char* prefix) { return msg.mid(static_cast<int>(qstrlen(prefix))).trimmed(); };
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
    Raise(kErrLocked, QStringLiteral("无法更新；当前被别的用户锁定。"));
  if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
    Raise(kErrUnrecognizedFormat, QStringLiteral("不可识别的数据库格式。"));
  if (primary == SQLITE_READONLY) Raise(kErrReadOnly, QStringLiteral("不能更新。数据库或对象为只读。"));
  if (primary == SQLITE_FULL || primary == SQLITE_IOERR || primary == SQLITE_CANTOPEN)
    Raise(3043, QStringLiteral("磁盘或网络错误。"));
  // a value that a UNIQUE or PRIMARY KEY of the table already holds
  if (rc == SQLITE_CONSTRAINT_UNIQUE || rc == SQLITE_CONSTRAINT_PRIMARYKEY)
    Raise(kErrDuplicate, QStringLiteral("由于将在索引、主关键字或关系中创建重复的值，请求对表的改变没有成功。"));
  if (primary == SQLITE_TOOBIG) Raise(3035, QStringLiteral("系统资源不足。"));
  if (msg.startsWith(QLatin1String("no such table:")))
    Raise(kErrNoSuchTable, QStringLiteral("找不到输入表或查询“%1”。").arg(after("no such table:")));
  if (msg.startsWith(QLatin1String("no such column:")))
    Raise(kErrTooFewParameters, QStringLiteral("参数不足，期待是 1。(%1)").arg(after("no such column:")));
  if (msg.startsWith(QLatin1String("no such function:")))
    Raise(3085, QStringLiteral("表达式中未定义函数“%1”。").arg(after("no such function:")));
  if (msg.startsWith(QLatin1String("table ")) && msg.endsWith(QLatin1String(" already exists"))) {
    QString name = msg.mid(6, msg.size() - 6 - 15);
    Raise(kErrTableExists, QStringLiteral("表“%1”已存在。").arg(name.remove(QLatin1Char('"'))));
  }
  if (msg.contains(QLatin1String("syntax error")) || msg.contains(QLatin1String("unrecognized token")) ||
      msg.contains(QLatin1String("incomplete input")))
    Raise(kErrSyntax, QStringLiteral("查询表达式“%1”中有语法错误。").arg(sql));
  Raise(3000, QStringLiteral("数据库操作失败：%1").arg(msg));
}

void RaiseOpenError(const QString& path, sqlite3* db, int rc) {
  const int primary = rc & 0xff;
  if (primary == SQLITE_NOTADB || primary == SQLITE_CORRUPT)
    Raise(kErrUnrecognizedFormat, QStringLiteral("不可识别的数据库格式“%1”。").arg(path));
  if (primary == SQLITE_BUSY || primary == SQLITE_LOCKED)
    Raise(kErrLocked, QStringLiteral("无法更新；当前被别的用户锁定。"));
  const QFileInfo fi(path);
  if (!fi.exists()) Raise(kErrFileNotFound, QStringLiteral("找不到文件“%1”。").arg(path));
  if (!fi.isReadable())
    Raise(kErrCannotOpen, QStringLiteral("没有读取这个文件的权限。"));
  // A write-ahead-log database is read through a shared-memory file that
  // SQLite makes beside it; in a folder without write permission it cannot.
  bool wal = false;
  {
    QFile f(path);
    if (f.open(QIODevice::ReadOnly)) {
      const QByteArray head = f.read(20);
      wal = head.size() == 20 && head.startsWith("SQLite format 3") && head[18] == 2 && head[19] == 2;
    }
  }
  if (wal && (primary == SQLITE_READONLY || primary == SQLITE_CANTOPEN || primary == SQLITE_IOERR) &&
      !QFileInfo(fi.absolutePath()).isWritable())
    Raise(kErrCannotOpen, QStringLiteral("它使用预写日志（WAL），读取时要在它所在的文件夹里建立共享内存文件，"
                                         "而这个文件夹不允许写入。请把它复制到可以写入的文件夹再用。"));
  const QString why = db ? QString::fromUtf8(sqlite3_errmsg(db)) : QString::fromUtf8(sqlite3_errstr(rc));
  Raise(kErrCannotOpen, QStringLiteral("SQLite 不能读取它（%1）。").arg(why));
}

// ---- Stmt ----------------------------------------------------------------------------

Stmt::Stmt(sqlite3* db, const QString& sql) : db_(db), sql_(sql) {
  const QByteArray u = sql.toUtf8();
  const int rc = sqlite3_prepare_v2(db, u.constData(), u.size(), &st_, nullptr);
  if (rc != SQLITE_OK) {
    sqlite3_finalize(st_);
    st_ = nullptr;
    RaiseSqlite(db, rc, sql);
  }
  if (!st_) Raise(kErrSyntax, QStringLiteral("查询表达式“%1”中有语法错误。").arg(sql));
}

Stmt::~Stmt() { sqlite3_finalize(st_); }

bool Stmt::Step() {
  const int rc = sqlite3_step(st_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  const int err = sqlite3_extended_errcode(db_);
  sqlite3_reset(st_);
  RaiseSqlite(db_, err ? err : rc, sql_);
}

// ---- Connection ------------------------------------------------------------------------

Connection::~Connection() {
  CloseOpenBlobOf(this);
  for (const auto& [sql, st] : prepared_) sqlite3_finalize(st);
  sqlite3_close_v2(db);
}

void Connection::TrimPrepared() {
  // a handful serve a command; more are texts of commands gone by
  if (prepared_.size() < 32) return;
  for (const auto& [text, st] : prepared_) sqlite3_finalize(st);
  prepared_.clear();
}

sqlite3_stmt* Connection::Prepared(const QString& sql) {
  const auto known = prepared_.find(sql);
  if (known != prepared_.end()) return known->second;
  const QByteArray u = sql.toUtf8();
  sqlite3_stmt* st = nullptr;
  const int rc = sqlite3_prepare_v3(db, u.constData(), static_cast<int>(u.size()), SQLITE_PREPARE_PERSISTENT, &st, nullptr);
  if (rc != SQLITE_OK || !st) {
    sqlite3_finalize(st);
    RaiseSqlite(db, rc == SQLITE_OK ? SQLITE_ERROR : rc, sql);
  }
  prepared_.emplace(sql, st);
  return st;
}

void Connection::Exec(const QString& sql) {
  Stmt st(db, sql);
  while (st.Step()) {
  }
}

std::optional<std::pair<QString, std::vector<Column>>> Connection::TableSchema(const QString& table) {
  Stmt find(db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' AND name = ? COLLATE NOCASE"));
  const QByteArray t = table.toUtf8();
  sqlite3_bind_text(find.get(), 1, t.constData(), t.size(), SQLITE_TRANSIENT);
  if (!find.Step()) return std::nullopt;
  const QString name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(find.get(), 0)));
  Stmt info(db, QStringLiteral("PRAGMA table_info(%1)").arg(Quote(name)));
  std::vector<Column> physical;
  while (info.Step()) {
    Column c;
    c.name = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 1)));
    c.jet = FieldType(db, QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(info.get(), 2))));
    physical.push_back(c);
  }
  // Field order: fields stored behind the others with their position take
  // that position back; the rest fill the remaining places in stored order.
  const int n = static_cast<int>(physical.size());
  std::vector<int> slot(n, -1);
  std::vector<bool> placed(n, false);
  for (int i = 0; i < n; ++i) {
    const int p = physical[i].jet.position;
    if (p >= 0 && p < n && slot[p] < 0) {
      slot[p] = i;
      placed[i] = true;
    }
  }
  int next = 0;
  for (int i = 0; i < n; ++i) {
    if (placed[i]) continue;
    while (slot[next] >= 0) ++next;
    slot[next] = i;
  }
  std::vector<Column> cols;
  cols.reserve(n);
  for (int i = 0; i < n; ++i) cols.push_back(physical[slot[i]]);
  return std::make_pair(name, cols);
}

// ---- Jet functions ------------------------------------------------------------------

namespace {

QString argText(sqlite3_value* v) {
  const char* p = reinterpret_cast<const char*>(sqlite3_value_text(v));
  return QString::fromUtf8(p, sqlite3_value_bytes(v));
}

void resultText(sqlite3_context* ctx, const QString& s) {
  const QByteArray u = s.toUtf8();
  sqlite3_result_text(ctx, u.constData(), u.size(), SQLITE_TRANSIENT);
}

bool anyNull(int argc, sqlite3_value** argv) {
  for (int i = 0; i < argc; ++i)
    if (sqlite3_value_type(argv[i]) == SQLITE_NULL) return true;
  return false;
}

std::optional<double> argSerial(sqlite3_value* v) {
  const int t = sqlite3_value_type(v);
  if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return sqlite3_value_double(v);
  if (t == SQLITE_TEXT) {
    if (auto d = ParseStoredDate(argText(v))) return d->value;
  }
  return std::nullopt;
}

// A number argument: numbers as they are, text read as a number.
std::optional<double> argNumber(sqlite3_value* v) {
  const int t = sqlite3_value_type(v);
  if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return sqlite3_value_double(v);
  return rt::ParseNumber(argText(v));
}

// Runs a runtime function for a statement; its run-time error (a position
// below 1, a negative length, ...) fails the statement.
template <class F>
void guarded(sqlite3_context* ctx, const char* name, F&& f) {
  try {
    f();
  } catch (const rt::RuntimeError&) {
    sqlite3_result_error(ctx, name, -1);
  }
}

#define JET_FN(name) void name(sqlite3_context* ctx, int argc, sqlite3_value** argv)

// The string functions are the runtime's own; text compares ignore letter
// case, as the engine's do.
JET_FN(fnInstr) {  // InStr([start,] text, find)
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  const int a = argc == 3 ? 1 : 0;
  const int start = argc == 3 ? sqlite3_value_int(argv[0]) : 1;
  guarded(ctx, "InStr", [&] {
    sqlite3_result_int(ctx, rt::InStr(start, argText(argv[a]), argText(argv[a + 1]), rt::Compare::Text));
  });
}
JET_FN(fnLcase) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  resultText(ctx, rt::LCase(argText(argv[0])));
}
JET_FN(fnUcase) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  resultText(ctx, rt::UCase(argText(argv[0])));
}
JET_FN(fnLeft) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  guarded(ctx, "Left", [&] { resultText(ctx, rt::Left(argText(argv[0]), sqlite3_value_int(argv[1]))); });
}
JET_FN(fnRight) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  guarded(ctx, "Right", [&] { resultText(ctx, rt::Right(argText(argv[0]), sqlite3_value_int(argv[1]))); });
}
JET_FN(fnMid) {  // Mid(text, start[, length])
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  guarded(ctx, "Mid", [&] {
    const QString s = argText(argv[0]);
    const int start = sqlite3_value_int(argv[1]);
    resultText(ctx, argc == 3 ? rt::Mid(s, start, sqlite3_value_int(argv[2])) : rt::Mid(s, start));
  });
}
JET_FN(fnLen) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  if (sqlite3_value_type(argv[0]) == SQLITE_BLOB) return sqlite3_result_int(ctx, sqlite3_value_bytes(argv[0]));
  sqlite3_result_int(ctx, static_cast<int>(argText(argv[0]).size()));
}
JET_FN(fnTrim) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  resultText(ctx, rt::Trim(argText(argv[0])));
}
JET_FN(fnLtrim) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  resultText(ctx, rt::LTrim(argText(argv[0])));
}
JET_FN(fnRtrim) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  resultText(ctx, rt::RTrim(argText(argv[0])));
}
// DateValue(x): the date part, in the stored date form (comparable with # literals)
JET_FN(fnDatevalue) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  const auto d = argSerial(argv[0]);
  if (!d) return sqlite3_result_null(ctx);
  resultText(ctx, DateStoreText(rt::DateSerial{std::trunc(*d)}));
}
JET_FN(fnCdate) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  const auto d = argSerial(argv[0]);
  if (!d) return sqlite3_result_null(ctx);
  resultText(ctx, DateStoreText(rt::DateSerial{*d}));
}
template <int Part>
JET_FN(fnDatePart) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  const auto d = argSerial(argv[0]);
  if (!d) return sqlite3_result_null(ctx);
  const QDate date = rt::DateOfSerial(rt::DateSerial{*d});
  const QTime time = rt::TimeOfSerial(rt::DateSerial{*d});
  const int v = Part == 0 ? date.year() : Part == 1 ? date.month() : Part == 2 ? date.day()
              : Part == 3 ? time.hour() : Part == 4 ? time.minute() : time.second();
  sqlite3_result_int(ctx, v);
}
JET_FN(fnVal) {
  if (anyNull(argc, argv)) return sqlite3_result_double(ctx, 0);
  const int t = sqlite3_value_type(argv[0]);
  if (t == SQLITE_INTEGER || t == SQLITE_FLOAT) return sqlite3_result_value(ctx, argv[0]);
  try {
    sqlite3_result_double(ctx, rt::Val(argText(argv[0])));
  } catch (...) {
    sqlite3_result_error(ctx, "Val", -1);
  }
}
JET_FN(fnCstr) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  const int t = sqlite3_value_type(argv[0]);
  if (t == SQLITE_FLOAT) return resultText(ctx, rt::NumberText(sqlite3_value_double(argv[0])));
  resultText(ctx, argText(argv[0]));
}
JET_FN(fnClng) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  const std::optional<double> d = argNumber(argv[0]);
  if (!d) return sqlite3_result_error(ctx, "CLng", -1);
  sqlite3_result_int64(ctx, static_cast<sqlite3_int64>(rt::RoundHalfEven(*d)));
}
JET_FN(fnCdbl) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  const std::optional<double> d = argNumber(argv[0]);
  if (!d) return sqlite3_result_error(ctx, "CDbl", -1);
  sqlite3_result_double(ctx, *d);
}
JET_FN(fnInt) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  sqlite3_result_double(ctx, std::floor(sqlite3_value_double(argv[0])));
}
JET_FN(fnFix) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  sqlite3_result_double(ctx, std::trunc(sqlite3_value_double(argv[0])));
}
JET_FN(fnNz) {
  if (sqlite3_value_type(argv[0]) != SQLITE_NULL) return sqlite3_result_value(ctx, argv[0]);
  if (argc == 2) return sqlite3_result_value(ctx, argv[1]);
  resultText(ctx, QString());
}
JET_FN(fnNow) { resultText(ctx, DateStoreText(rt::ToSerial(QDateTime::currentDateTime()))); }
JET_FN(fnDate) { resultText(ctx, DateStoreText(rt::ToSerial(QDate::currentDate()))); }
JET_FN(fnSpace) { resultText(ctx, QString(std::max(0, sqlite3_value_int(argv[0])), QLatin1Char(' '))); }
JET_FN(fnString) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  const QString c = argText(argv[1]);
  resultText(ctx, c.isEmpty() ? QString() : QString(std::max(0, sqlite3_value_int(argv[0])), c[0]));
}
JET_FN(fnAsc) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  const QString s = argText(argv[0]);
  if (s.isEmpty()) return sqlite3_result_error(ctx, "Asc", -1);
  sqlite3_result_int(ctx, s[0].unicode());
}
JET_FN(fnChr) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  resultText(ctx, QString(QChar(static_cast<char16_t>(sqlite3_value_int(argv[0])))));
}

// Like with the engine's wildcards: * any run, ? one character, # one digit,
// [abc], [a-z], [!abc] one character of (not of) a set; letter case ignored.
bool likeMatch(const QString& p, int pi, const QString& s, int si) {
  while (pi < p.size()) {
    const QChar c = p[pi];
    if (c == QLatin1Char('*')) {
      while (pi < p.size() && p[pi] == QLatin1Char('*')) ++pi;
      if (pi == p.size()) return true;
      for (int k = si; k <= s.size(); ++k)
        if (likeMatch(p, pi, s, k)) return true;
      return false;
    }
    if (si >= s.size()) return false;
    if (c == QLatin1Char('?')) {
      ++pi;
      ++si;
    } else if (c == QLatin1Char('#')) {
      if (!s[si].isDigit()) return false;
      ++pi;
      ++si;
    } else if (c == QLatin1Char('[')) {
      const int close = p.indexOf(QLatin1Char(']'), pi + 1);
      if (close < 0) {  // an unclosed bracket is itself
        if (s[si] != c) return false;
        ++pi;
        ++si;
        continue;
      }
      QString set = p.mid(pi + 1, close - pi - 1);
      bool negate = false;
      if (set.startsWith(QLatin1Char('!'))) {
        negate = true;
        set = set.mid(1);
      }
      const QChar ch = s[si].toLower();
      bool in = false;
      for (int k = 0; k < set.size(); ++k) {
        if (k + 2 < set.size() && set[k + 1] == QLatin1Char('-')) {
          if (ch >= set[k].toLower() && ch <= set[k + 2].toLower()) in = true;
          k += 2;
        } else if (set[k].toLower() == ch) {
          in = true;
        }
      }
      if (in == negate) return false;
      pi = close + 1;
      ++si;
    } else {
      if (c.toLower() != s[si].toLower()) return false;
      ++pi;
      ++si;
    }
  }
  return si == s.size();
}

// SQLite calls like(pattern, text) for "text LIKE pattern".
JET_FN(fnLike) {
  if (anyNull(argc, argv)) return sqlite3_result_null(ctx);
  sqlite3_result_int(ctx, likeMatch(argText(argv[0]), 0, argText(argv[1]), 0) ? 1 : 0);
}

#undef JET_FN

}  // namespace

void RegisterFunctions(sqlite3* db) {
  struct Fn {
    const char* name;
    int args;
    void (*fn)(sqlite3_context*, int, sqlite3_value**);
    bool deterministic;
  };
  const Fn fns[] = {
      {"jet_instr", 2, fnInstr, true},       {"jet_instr", 3, fnInstr, true},
      {"jet_lcase", 1, fnLcase, true},       {"jet_ucase", 1, fnUcase, true},
      {"jet_left", 2, fnLeft, true},         {"jet_right", 2, fnRight, true},
      {"jet_mid", 2, fnMid, true},           {"jet_mid", 3, fnMid, true},
      {"jet_len", 1, fnLen, true},           {"jet_trim", 1, fnTrim, true},
      {"jet_ltrim", 1, fnLtrim, true},       {"jet_rtrim", 1, fnRtrim, true},
      {"jet_datevalue", 1, fnDatevalue, true}, {"jet_cdate", 1, fnCdate, true},
      {"jet_year", 1, fnDatePart<0>, true},  {"jet_month", 1, fnDatePart<1>, true},
      {"jet_day", 1, fnDatePart<2>, true},   {"jet_hour", 1, fnDatePart<3>, true},
      {"jet_minute", 1, fnDatePart<4>, true}, {"jet_second", 1, fnDatePart<5>, true},
      {"jet_val", 1, fnVal, true},           {"jet_cstr", 1, fnCstr, true},
      {"jet_clng", 1, fnClng, true},         {"jet_cint", 1, fnClng, true},
      {"jet_cdbl", 1, fnCdbl, true},         {"jet_int", 1, fnInt, true},
      {"jet_fix", 1, fnFix, true},           {"jet_nz", 1, fnNz, true},
      {"jet_nz", 2, fnNz, true},             {"jet_now", 0, fnNow, false},
      {"jet_date", 0, fnDate, false},        {"jet_space", 1, fnSpace, true},
      {"jet_string", 2, fnString, true},     {"jet_asc", 1, fnAsc, true},
      {"jet_chr", 1, fnChr, true},           {"like", 2, fnLike, true},
  };
  for (const Fn& f : fns)
    sqlite3_create_function_v2(db, f.name, f.args, SQLITE_UTF8 | (f.deterministic ? SQLITE_DETERMINISTIC : 0),
                               nullptr, f.fn, nullptr, nullptr, nullptr);
}

namespace {

std::shared_ptr<Connection> connect(const QString& path, int flags) {
  auto c = std::make_shared<Connection>();
  c->path = path;
  const int rc = sqlite3_open_v2(QFile::encodeName(path).constData(), &c->db, flags, nullptr);
  if (rc != SQLITE_OK) RaiseOpenError(path, c->db, c->db ? sqlite3_extended_errcode(c->db) : rc);
  sqlite3_extended_result_codes(c->db, 1);
  // A file another program holds locked is waited for, once per command.
  sqlite3_busy_handler(c->db, &WaitForLock, c.get());
  // Reading the schema tells a database from any other file.
  try {
    c->Exec(QStringLiteral("SELECT count(*) FROM sqlite_master"));
  } catch (const DaoError& e) {
    if (e.number() == kErrLocked) throw;
    RaiseOpenError(path, c->db, sqlite3_extended_errcode(c->db));
  }
  // Opening writes nothing: the file keeps the journal mode it was made with
  // (our own databases use the rollback journal, SQLite's default for a new
  // file; another program's write-ahead-log database stays one).
  // No memory map: a file shortened by another program (an older database
  // copied over this one while the program runs) must give read errors, not
  // a bus error that ends the process. Pictures still stream at file speed:
  // with the 16 KB pages of our databases (see CreateDatabase) a piece takes
  // one or two reads of the file.
  c->Exec(QStringLiteral("PRAGMA mmap_size = 0"));
  RegisterFunctions(c->db);
  return c;
}

}  // namespace

}  // namespace detail

using namespace detail;

Database OpenDatabase(const QString& path) {
  const QFileInfo fi(path);
  if (!fi.exists() || fi.isDir()) Raise(kErrFileNotFound, QStringLiteral("找不到文件“%1”。").arg(path));
  // An empty file is no database (SQLite would take it for an empty one and
  // write into it).
  if (fi.size() == 0) Raise(kErrUnrecognizedFormat, QStringLiteral("不可识别的数据库格式“%1”。").arg(path));
  return Database(connect(fi.absoluteFilePath(), SQLITE_OPEN_READWRITE));
}

Database CreateDatabase(const QString& path) {
  const QFileInfo fi(path);
  if (fi.exists()) Raise(kErrDatabaseExists, QStringLiteral("数据库已经存在。(%1)").arg(path));
  auto c = connect(fi.absoluteFilePath(), SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  // Pages of 16 KB, the size of the pieces pictures are read and written
  // in: a piece costs one or two reads of the file instead of four, and a
  // row's own page holds at most one page of its picture (the rest lies in
  // overflow pages that only reading the picture touches). The file header
  // is written at once, so the new file is a database from the start.
  c->Exec(QStringLiteral("PRAGMA page_size = 16384"));
  c->Exec(QStringLiteral("PRAGMA application_id = 1364349505"));
  Savepoint sp(c->db);
  PrepareStore(c->db);
  sp.Release();
  return Database(c);
}

detail::Connection& Database::conn() const {
  if (!conn_) Raise(kErrObjectInvalid, QStringLiteral("对象无效或不再设置。"));
  return *conn_;
}

QString Database::Name() const { return conn().path; }

namespace {
std::function<void()>& storeCheckFault() {
  static std::function<void()> fault;
  return fault;
}
}  // namespace

void Database::SetStoreCheckFault(std::function<void()> fault) { storeCheckFault() = std::move(fault); }

namespace detail {

HousekeepingWait::HousekeepingWait(sqlite3* db, int ms, Connection* own)
    : db_(db), own_(own), deadline_(std::chrono::steady_clock::now() + std::chrono::milliseconds(ms)) {
  sqlite3_busy_handler(db_, &HousekeepingWait::wait, this);
}

HousekeepingWait::~HousekeepingWait() {
  if (own_)
    sqlite3_busy_handler(db_, &WaitForLock, own_);
  else
    sqlite3_busy_handler(db_, nullptr, nullptr);
}

int HousekeepingWait::wait(void* self, int attempt) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                        static_cast<const HousekeepingWait*>(self)->deadline_ - std::chrono::steady_clock::now())
                        .count();
  if (left <= 0) return 0;
  // short sleeps first: most locks go within a few milliseconds
  static constexpr int kSteps[] = {1, 2, 5, 10};
  sqlite3_sleep(static_cast<int>(std::min<int64_t>(attempt < 4 ? kSteps[attempt] : 10, left)));
  return 1;
}

}  // namespace detail

bool Database::UsePictureStore(bool* locked) const {
  Connection& c = conn();
  CloseOpenBlob();
  if (locked) *locked = false;
  // Housekeeping nobody asked for: it waits for a locked file only briefly,
  // outside the command's wait, and says nothing; what it could not do is
  // rolled back and left for another try or the next start.
  HousekeepingWait wait(c.db, kHousekeepingWaitMs, &c);
  const auto rollback = [&] {
    // the connection is left outside any transaction: later edits are the user's own
    if (!sqlite3_get_autocommit(c.db)) sqlite3_exec(c.db, "ROLLBACK", nullptr, nullptr, nullptr);
  };
  try {
    // read first: most starts find everything in place and write nothing
    Stmt begin(c.db, QStringLiteral("BEGIN"));
    begin.Step();
    PrepareStore(c.db);
    if (storeCheckFault()) storeCheckFault()();
    Commit(c.db);
    return true;
  } catch (const DaoError& e) {
    rollback();
    if (locked) *locked = e.number() == kErrLocked;
    return false;
  } catch (...) {
    rollback();  // (no memory, ...)
    return false;
  }
}

namespace {

// The table named by "CREATE TABLE name".
QString createdTable(const QList<Token>& toks, const QList<int>& sig) {
  auto word = [&](int k, const char* w) {
    return k < sig.size() && toks[sig[k]].text.compare(QLatin1String(w), Qt::CaseInsensitive) == 0;
  };
  if (!word(0, "create") || !word(1, "table")) return QString();
  int k = 2;
  if (word(2, "if")) k = 5;
  if (k >= sig.size()) return QString();
  const Token& t = toks[sig[k]];
  return (t.kind == Token::Ident || t.kind == Token::Name || t.kind == Token::String) ? t.text : QString();
}

}  // namespace

void Database::Execute(const QString& sql, const QList<rt::Variant>& params) const {
  Connection& c = conn();
  const QList<Token> toks = Tokenize(sql);
  if (IsSelect(toks)) Raise(3065, QStringLiteral("不能执行选择查询。"));
  QString s = TranslateSql(sql);
  // "INSERT INTO t VALUES (...)" / "INSERT INTO t SELECT ..." name no fields:
  // the values go to the fields in their declared order, which is not the
  // stored order (picture fields are stored last), so the field list is
  // written out.
  QList<int> sig;
  for (int i = 0; i < toks.size(); ++i)
    if (toks[i].kind != Token::Space && toks[i].kind != Token::End) sig.append(i);
  if (sig.size() >= 4 && toks[sig[0]].text.compare(QLatin1String("insert"), Qt::CaseInsensitive) == 0 &&
      toks[sig[1]].text.compare(QLatin1String("into"), Qt::CaseInsensitive) == 0 &&
      (toks[sig[2]].kind == Token::Ident || toks[sig[2]].kind == Token::Name) &&
      (toks[sig[3]].text.compare(QLatin1String("values"), Qt::CaseInsensitive) == 0 ||
       toks[sig[3]].text.compare(QLatin1String("select"), Qt::CaseInsensitive) == 0)) {
    if (const auto schema = c.TableSchema(toks[sig[2]].text)) {
      QStringList names;
      for (const Column& col : schema->second) names.append(Quote(col.name));
      QString rest = TranslateTokens(toks, sig[3], toks.size()).trimmed();
      // "SELECT * FROM src ..." likewise lists the source's fields in their
      // declared order.
      if (sig.size() >= 7 && toks[sig[4]].kind == Token::Star &&
          toks[sig[5]].text.compare(QLatin1String("from"), Qt::CaseInsensitive) == 0) {
        if (const auto source = c.TableSchema(toks[sig[6]].text)) {
          QStringList from;
          for (const Column& col : source->second) from.append(BytesExpr(col));
          rest = TranslateTokens(toks, sig[3], sig[4]).trimmed() + QLatin1Char(' ') + from.join(QLatin1Char(',')) +
                 QLatin1Char(' ') + TranslateTokens(toks, sig[5], toks.size()).trimmed();
        }
      }
      s = QStringLiteral("INSERT INTO ") + Quote(schema->first) + QStringLiteral(" (") +
          names.join(QLatin1Char(',')) + QStringLiteral(") ") + rest;
    }
  }
  CloseOpenBlob();
  // Creating a table in a database with the picture store keeps its Long
  // Binary fields' bytes apart, with the triggers that keep them so.
  const QString created = createdTable(toks, sig);
  const bool creates = !created.isEmpty() && HasPictureStore(c.db) && !c.TableSchema(created);
  std::optional<Savepoint> sp;
  if (creates) {
    sp.emplace(c.db);
    static const QRegularExpression lb(QStringLiteral("\" LONGBINARY\\((\\d+)\\)"));
    s.replace(lb, QStringLiteral("\" LONGBINARY APART(\\1)"));
  }
  {
    Stmt st(c.db, s);
    BindParams(c.db, st.get(), params, s);
    while (st.Step()) {
    }
  }
  c.lastChanges = sqlite3_changes(c.db);
  if (creates) {
    if (const auto schema = c.TableSchema(created)) InstallMoveTriggers(c.db, schema->first);
    sp->Release();
  }
}

int Database::RecordsAffected() const { return conn().lastChanges; }

TableDefList Database::TableDefs() const {
  Connection& c = conn();
  TableDefList list;
  QStringList names;
  {
    Stmt st(c.db, QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'table' ORDER BY rowid"));
    while (st.Step()) {
      const QString n = QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st.get(), 0)));
      if (!IsHiddenTable(n)) names.append(n);
    }
  }
  for (const QString& n : names) {
    const auto schema = c.TableSchema(n);
    if (!schema) continue;
    NamedList<FieldDef> fields;
    for (const Column& col : schema->second) fields.append(FieldDef(col.name, col.jet.type, col.jet.size));
    list.append(TableDef(schema->first, fields));
  }
  return list;
}

// The write lock is taken at once: a transaction that read first and wrote
// later could fail at its first write when another connection (a worker
// storing a thumbnail) is committing at that moment.
void Database::BeginTrans() const {
  CloseOpenBlob();
  conn().Exec(QStringLiteral("BEGIN IMMEDIATE"));
}
// A commit that fails (a reader holds the file beyond the wait, the disk is
// full) is rolled back before the error is raised: the edits are gone and
// the caller says so, never later edits reported saved and lost.
void Database::CommitTrans() const {
  CloseOpenBlob();
  Commit(conn().db);
}
void Database::BeginRead() const {
  CloseOpenBlob();
  conn().Exec(QStringLiteral("BEGIN"));
}
// Nothing to roll back (a failed commit already did) is no error.
void Database::Rollback() const {
  CloseOpenBlob();
  Connection& c = conn();
  if (!sqlite3_get_autocommit(c.db)) c.Exec(QStringLiteral("ROLLBACK"));
}

}  // namespace dao
