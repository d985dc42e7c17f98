// Picture input from files, against plain SQLite, on photo-like JPEGs
// (fine detail and noise everywhere, quality 90).
//
//   BM_PlainSqlite   the files read and inserted with plain SQLite, all in
//                    one transaction, into a plain table of the album's
//                    fields in a copy of the same database
//   BM_InputRoutine  the album management window's input from files
//                    ("录入图册", append, automatic completion ticked) on the
//                    same files into the same kind of album
//   BM_Input200MP    the input routine on 200-megapixel JPEGs one after
//                    another: its peak resident memory from the click on
//                    "录入图册" (peak_MB) and before it (window_MB: the
//                    window with the files chosen). /0: into an empty album,
//                    whose first row, shown by the window after the input,
//                    is then one of these pictures; /1: into an album whose
//                    first row holds a small picture (the input alone)
//   BM_InputFromDatabase  the input from another database: all 100,000 rows
//                    of a source table of small pictures (96 x 72) appended
//                    to an album: rows/s
//
// Both sides get a fresh copy of the default database for every run and
// read files that are not in the OS cache (dropped with posix_fadvise
// before every run). Counters: MB/s of picture bytes; ratio = input routine
// MB/s / plain SQLite MB/s of the same run; peak_MB = resident memory peak.
//
// Run: bench_input_files [count] [--benchmark_filter=...]
//   count: how many of the 200 files of 12 to 20 megapixels to use (default
//   200). The files are made once into $QV_BENCH_CACHE, or
//   <temp>/qv-bench-input-files, and kept there for later runs.
#include "builder.h"
#include "data/tables.h"
#include "dialogs/dialogs.h"
#include "management/frmsz.h"
#include "management/management.h"
#include "platform/dao/dao.h"
#include "platform/os/folders.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/sysinfo.h"
#include "viewer/frmtp.h"
#include "viewer/mektp.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <malloc.h>

#include "support/photos.h"
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

int g_count = 200;
double g_plainMBps = 0;

QString cacheFolder() {
  const QString env = qEnvironmentVariable("QV_BENCH_CACHE");
  return env.isEmpty() ? QDir::tempPath() + QStringLiteral("/qv-bench-input-files") : env;
}


// Makes the missing files of a set on a few threads.
QStringList ensureFiles(const QString& dir, int n, const std::function<QSize(int)>& size) {
  QDir().mkpath(dir);
  QStringList paths;
  for (int i = 0; i < n; ++i) paths << dir + QStringLiteral("/p%1.jpg").arg(i, 3, 10, QLatin1Char('0'));
  std::atomic<int> next{0};
  std::vector<std::thread> workers;
  const int threads = std::max(1, std::min(4, int(std::thread::hardware_concurrency())));
  for (int t = 0; t < threads; ++t)
    workers.emplace_back([&] {
      for (int i = next++; i < n; i = next++) {
        if (QFileInfo::exists(paths[i])) continue;
        const QSize sz = size(i);
        const QByteArray jpeg = qvbench::photoJpeg(sz.width(), sz.height(), uint32_t(i + 1));
        QFile f(paths[i] + QStringLiteral(".part"));
        if (f.open(QIODevice::WriteOnly) && f.write(jpeg) == jpeg.size()) {
          f.close();
          QFile::rename(paths[i] + QStringLiteral(".part"), paths[i]);
        }
      }
    });
  for (auto& w : workers) w.join();
  return paths;
}

// 200 photos of 12 to 20 megapixels, 4:3.
const QStringList& photos() {
  static const QStringList all = [] {
    std::fprintf(stderr, "making the photos (once) in %s ...\n", qPrintable(cacheFolder()));
    return ensureFiles(cacheFolder(), 200, [](int i) {
      const double mp = 12.0 + 8.0 * ((i * 37) % 200) / 199.0;
      const int w = int(std::sqrt(mp * 1e6 * 4 / 3)) / 16 * 16;
      return QSize(w, w * 3 / 4);
    });
  }();
  return all;
}

qint64 totalBytes(const QStringList& files) {
  qint64 n = 0;
  for (const QString& f : files) n += QFileInfo(f).size();
  return n;
}

void dropFromCache(const QStringList& files) {
  for (const QString& f : files) qvbench::dropCache(f);
}

// A program folder with the default database and an empty album tc01.
struct Folder {
  QTemporaryDir dir{QDir::tempPath() + QStringLiteral("/qv-bench-input-XXXXXX")};
  QString database() const { return dir.path() + QStringLiteral("/kwem.mdb"); }
  Folder() {
    QString error;
    if (!kweminit::writeDefaultDatabase(database(), &error)) {
      std::fprintf(stderr, "cannot make the database: %s\n", qPrintable(error));
      std::exit(1);
    }
    dao::Database db = dao::OpenDatabase(database());
    db.Execute(qvdata::albumCreateStatement(QStringLiteral("tc01")));
    db.Execute(QStringLiteral("INSERT INTO tcbm ([序号],[表名],[标题]) VALUES (2,'tc01','照片')"));
  }
};

QStringList firstFiles(const QStringList& all, int n) { return all.mid(0, std::min<qsizetype>(n, all.size())); }

void plainInsert(const QString& database, const QStringList& files) {
  sqlite3* db = nullptr;
  sqlite3_open_v2(QFile::encodeName(database).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  // A plain table of the album's fields, the picture a plain blob inside
  // the row: what SQLite does at the least for these bytes (the album tables
  // of this program keep pictures apart through triggers, which plain SQL
  // into them would run as well).
  sqlite3_exec(db,
               "CREATE TABLE plain (序号 INTEGER, 编号 TEXT, 大小 REAL, 规格 TEXT, 日期 TEXT, 备注 TEXT, 图片 BLOB)",
               nullptr, nullptr, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO plain (序号, 图片) VALUES (?, ?)", -1, &st, nullptr);
  int number = 1;
  for (const QString& path : files) {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    const QByteArray bytes = f.readAll();
    sqlite3_bind_int(st, 1, number++);
    sqlite3_bind_blob64(st, 2, bytes.constData(), sqlite3_uint64(bytes.size()), SQLITE_STATIC);
    if (sqlite3_step(st) != SQLITE_DONE) std::fprintf(stderr, "insert: %s\n", sqlite3_errmsg(db));
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
}

// The input page: album tc01, from files, append, every file of the folder.
// Returns the number of rows stored; seconds: the time of the click on "录入图册"
// (the input and its closing steps).
// The management window of the folder's program, open on the input page:
// album tc01, append, input from files or from another database, the file
// list on `dir`.
frmSz& openInputPage(const Folder& folder, bool fromFiles, const QString& dir) {
  osx::setProgramFolder(folder.dir.path());
  QDir::setCurrent(folder.dir.path());
  mekTp::sjk = dao::OpenDatabase(folder.database());
  mekTp::dqbm = QStringLiteral("tc00");
  frmSz& f = ui::form<frmSz>();
  f.Show();
  f.sstFz.clickTab(1);
  for (int i = 0; i < f.cboBm.ListCount(); ++i)
    if (f.cboBm.List(i).startsWith(QStringLiteral("tc01"))) f.cboBm.setListIndex(i);
  f.optYl[fromFiles ? 0 : 1].setValue(true);
  f.optCz[1].setValue(true);
  f.dir1.setPath(dir);
  return f;
}

// Closes the window and counts the rows the album holds.
int closeAndCount(frmSz& f, const Folder& folder) {
  ui::Unload(f);
  ui::flushUnloadedForms();
  mekTp::sjk = dao::Database();
  return dao::OpenDatabase(folder.database()).OpenRecordset(QStringLiteral("SELECT 序号 FROM tc01")).RecordCount();
}

int inputRoutine(const Folder& folder, const QString& pictures, double* seconds,
                 const std::function<void()>& beforeClick = {}) {
  ui::ScopedScriptedDialogs dlg;
  dlg->responder = [](const ui::MessageRecord&) { return ui::vbOK; };
  frmSz& f = openInputPage(folder, true, pictures);
  f.cmdQx.raiseClick();  // 选择全部
  if (beforeClick) beforeClick();
  QElapsedTimer t;
  t.start();
  f.cmdLr.raiseClick();  // 录入图册, answered OK
  *seconds = t.nsecsElapsed() / 1e9;
  return closeAndCount(f, folder);
}

// The input reads the whole folder: a folder of links to the first n files.
QString linkFolder(const QStringList& files) {
  const QString dir = cacheFolder() + QStringLiteral("-n%1").arg(files.size());
  QDir(dir).removeRecursively();
  QDir().mkpath(dir);
  for (const QString& f : files) QFile::link(f, dir + QLatin1Char('/') + QFileInfo(f).fileName());
  return dir;
}

void BM_PlainSqlite(benchmark::State& state) {
  const QStringList files = firstFiles(photos(), g_count);
  const qint64 bytes = totalBytes(files);
  double seconds = 0;
  for (auto _ : state) {
    Folder folder;
    dropFromCache(files);
    QElapsedTimer t;
    t.start();
    plainInsert(folder.database(), files);
    const double s = t.nsecsElapsed() / 1e9;
    state.SetIterationTime(s);
    seconds += s;
  }
  g_plainMBps = bytes * double(state.iterations()) / 1e6 / seconds;
  state.counters["MB/s"] = g_plainMBps;
  state.counters["files"] = double(files.size());
}
BENCHMARK(BM_PlainSqlite)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

void BM_InputRoutine(benchmark::State& state) {
  const QStringList files = firstFiles(photos(), g_count);
  const QString dir = linkFolder(files);
  const qint64 bytes = totalBytes(files);
  double seconds = 0;
  for (auto _ : state) {
    Folder folder;
    dropFromCache(files);
    double s = 0;
    const int stored = inputRoutine(folder, dir, &s);
    state.SetIterationTime(s);
    seconds += s;
    if (stored != files.size()) state.SkipWithError("not every file was stored");
  }
  const double mbps = bytes * double(state.iterations()) / 1e6 / seconds;
  state.counters["MB/s"] = mbps;
  if (g_plainMBps > 0) state.counters["ratio"] = mbps / g_plainMBps;
}
BENCHMARK(BM_InputRoutine)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(2);

// The numbered copy of a JPEG: a comment segment carrying n after its start.
QByteArray numbered(const QByteArray& jpeg, int n) {
  const QByteArray text = QByteArray::number(n);
  QByteArray com("\xFF\xFE", 2);
  com.append(char(0)).append(char(text.size() + 2)).append(text);
  return jpeg.left(2) + com + jpeg.mid(2);
}

constexpr int kSourceRows = 100000;

// other.mdb in the cache folder: table "pics" (an album table) of 100,000 rows
// with small photo-like pictures.
QString sourceDatabase() {
  const QString path = cacheFolder() + QStringLiteral("-db/other.mdb");
  if (QFileInfo::exists(path)) return path;
  QDir().mkpath(QFileInfo(path).path());
  const QString part = path + QStringLiteral(".part");
  QFile::remove(part);
  {
    dao::Database db = dao::CreateDatabase(part);
    db.Execute(qvdata::albumCreateStatement(QStringLiteral("pics")));
  }
  std::vector<QByteArray> small;
  for (int i = 0; i < 50; ++i) small.push_back(qvbench::photoJpeg(96, 72, uint32_t(1000 + i)));
  sqlite3* db = nullptr;
  sqlite3_open_v2(QFile::encodeName(part).constData(), &db, SQLITE_OPEN_READWRITE, nullptr);
  sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr);
  sqlite3_stmt* st = nullptr;
  sqlite3_prepare_v2(db, "INSERT INTO pics (序号, 编号, 图片, 备注, 规格, 大小) VALUES (?, 'ab', ?, ?, '96 * 72', ?)", -1,
                     &st, nullptr);
  for (int i = 0; i < kSourceRows; ++i) {
    const QByteArray pic = numbered(small[i % small.size()], i);
    const QByteArray remark = QStringLiteral("第%1张").arg(i + 1).toUtf8();
    sqlite3_bind_int(st, 1, i + 1);
    sqlite3_bind_blob(st, 2, pic.constData(), int(pic.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 3, remark.constData(), int(remark.size()), SQLITE_TRANSIENT);
    sqlite3_bind_double(st, 4, pic.size() / 1000.0);
    sqlite3_step(st);
    sqlite3_reset(st);
  }
  sqlite3_finalize(st);
  sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  QFile::rename(part, path);
  return path;
}

void BM_InputFromDatabase(benchmark::State& state) {
  const QString source = sourceDatabase();
  for (auto _ : state) {
    Folder folder;
    dropFromCache({source});
    ui::ScopedScriptedDialogs dlg;
    dlg->responder = [](const ui::MessageRecord&) { return ui::vbOK; };
    frmSz& f = openInputPage(folder, false, QFileInfo(source).path());
    f.fil1.clickEntry(0);
    f.lstSb.setListIndex(0);
    f.cmdQx.raiseClick();  // 全部对应
    f.cmdQx.raiseClick();  // 全部记录
    QElapsedTimer t;
    t.start();
    f.cmdLr.raiseClick();  // 录入图册, answered OK
    state.SetIterationTime(t.nsecsElapsed() / 1e9);
    const QString last = dlg->lastMessage().prompt;
    const int stored = closeAndCount(f, folder);
    if (stored != kSourceRows) {
      std::fprintf(stderr, "stored %d: %s\n", stored, qPrintable(last));
      state.SkipWithError("not every row was stored");
    }
  }
  state.counters["rows/s"] = benchmark::Counter(double(kSourceRows), benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_InputFromDatabase)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

long g_windowPeakKb = 0;

long statusKb(const char* field) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
  return 0;
}
long residentPeakKb() { return statusKb("VmHWM:"); }

void BM_Input200MP(benchmark::State& state) {
  const QString dir = cacheFolder() + QStringLiteral("-200mp");
  const QStringList files = ensureFiles(dir, 3, [](int) { return QSize(16320, 12240); });  // 199.8 MP
  const qint64 bytes = totalBytes(files);
  const bool smallFirst = state.range(0) == 1;
  for (auto _ : state) {
    Folder folder;
    if (smallFirst) {
      // the row the album grid shows first after the input: a small picture
      dao::Database db = dao::OpenDatabase(folder.database());
      db.Execute(QStringLiteral("INSERT INTO tc01 ([序号],[图片]) VALUES (0, ?)"), {rt::Variant(qvbench::photoJpeg(64, 48, 1))});
    }
    // the peaks from here on, after the heap gave back what the benchmarks
    // before this one freed, as a new process would start
    malloc_trim(0);
    QFile reset(QStringLiteral("/proc/self/clear_refs"));
    if (reset.open(QIODevice::WriteOnly)) reset.write("5");
    reset.close();
    state.counters["rss_before_MB"] = statusKb("VmRSS:") / 1024.0;
    double s = 0;
    const int stored = inputRoutine(folder, dir, &s, [&] {
      // The window shows the file clicked last (its own preview); the peak
      // is measured from the click on "录入图册", with the files out of the OS cache.
      dropFromCache(files);
      QFile clear(QStringLiteral("/proc/self/clear_refs"));
      g_windowPeakKb = residentPeakKb();
      if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    });
    state.SetIterationTime(s);
    if (stored != files.size() + (smallFirst ? 1 : 0)) state.SkipWithError("not every file was stored");
  }
  state.counters["peak_MB"] = residentPeakKb() / 1024.0;
  state.counters["window_MB"] = g_windowPeakKb / 1024.0;
  state.counters["file_MB"] = bytes / 1e6 / files.size();
}
BENCHMARK(BM_Input200MP)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::SysInfo::setOSBuild(19045);
  ui::Screen::setSize(1024 * 15, 768 * 15);
  ui::setExitHook([](ui::ExitReason) {});
  registerViewerForms();
  dialogs::registerForms();
  management::registerForms();
  benchmark::Initialize(&argc, argv);
  if (argc > 1) g_count = std::clamp(std::atoi(argv[1]), 1, 200);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
