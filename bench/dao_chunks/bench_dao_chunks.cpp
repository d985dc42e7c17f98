// Reading a 5 MB photo-like picture field in pieces of 16384 bytes as the
// user would: from the disk, not from a cache. Before each pass the
// operating system's cache of the files is dropped and the database is
// opened again (SQLite's own page cache starts empty). Side by side: the
// picture kept apart from its row (tables made by this program), the
// picture inside the row (older databases), and the plain file read of the
// same bytes in the same pieces.
#include "data/tables.h"
#include "platform/dao/dao.h"
#include "platform/dao/keeper.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <thread>

#include "support/photos.h"

namespace {

constexpr int kPicture = 5 * 1024 * 1024;
constexpr int kPiece = 16384;

const char* kAlbum =
    "CREATE TABLE tc01 ([序号] LONG,[编号] TEXT(10),[大小] SINGLE,[规格] TEXT(12),[日期] DATETIME,"
    "[图片] LONGBINARY,[备注] TEXT(50))";

enum Layout { kApart = 0, kInline = 1 };

dao::Database makeDatabase(const QString& path, Layout layout) {
  if (layout == kApart) return dao::CreateDatabase(path);
  sqlite3* raw = nullptr;  // as older versions made it: the picture inside the row
  sqlite3_open(QFile::encodeName(path).constData(), &raw);
  sqlite3_exec(raw, "PRAGMA page_size = 16384; CREATE TABLE x (a); DROP TABLE x;", nullptr, nullptr, nullptr);
  sqlite3_close(raw);
  return dao::OpenDatabase(path);
}

struct Fixture {
  QTemporaryDir dir{QDir::current().filePath("bench-dao-chunks-XXXXXX")};
  QString filePath;
  QString dbPath[2];

  Fixture() {
    const QByteArray bytes = qvbench::pictureBytes(kPicture, 1);
    filePath = dir.filePath("picture.jpg");
    QFile f(filePath);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    for (Layout layout : {kApart, kInline}) {
      dbPath[layout] = dir.filePath(layout == kApart ? "apart.mdb" : "inline.mdb");
      dao::Database db = makeDatabase(dbPath[layout], layout);
      db.Execute(kAlbum);
      dao::Recordset rs = db.OpenRecordset("tc01");
      // neighbours on both sides, as in an album
      for (int i = 0; i < 3; ++i) {
        rs.AddNew();
        rs("序号") = rt::Variant(i + 1);
        const QByteArray pic = i == 1 ? bytes : qvbench::pictureBytes(kPicture, 10 + i);
        for (int off = 0; off < kPicture; off += kPiece) rs("图片").AppendChunk(pic.mid(off, kPiece));
        rs.Update();
      }
    }
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// As the picture loader reads a field: the size, then piece after piece.
void BM_GetChunkFromDisk(benchmark::State& state) {
  const auto layout = static_cast<Layout>(state.range(0));
  state.SetLabel(layout == kApart ? "picture_apart" : "picture_in_row");
  const QString path = fixture().dbPath[layout];
  int64_t total = 0;
  for (auto _ : state) {
    state.PauseTiming();
    qvbench::dropCache(path);
    dao::Database db = dao::OpenDatabase(path);
    dao::Recordset rs = db.OpenRecordset("SELECT * FROM tc01 WHERE 序号 = 2");
    state.ResumeTiming();
    dao::Field& f = rs("图片");
    const int64_t size = f.FieldSize();
    for (int64_t off = 0; off < size; off += kPiece) {
      const QByteArray piece = f.GetChunk(off, kPiece);
      benchmark::DoNotOptimize(piece.constData());
      total += piece.size();
    }
  }
  state.SetBytesProcessed(total);
}
BENCHMARK(BM_GetChunkFromDisk)->Arg(kApart)->Arg(kInline)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

void BM_FileReadFromDisk(benchmark::State& state) {
  int64_t total = 0;
  QByteArray piece(kPiece, Qt::Uninitialized);
  for (auto _ : state) {
    state.PauseTiming();
    qvbench::dropCache(fixture().filePath);
    state.ResumeTiming();
    QFile f(fixture().filePath);
    f.open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    qint64 n = 0;
    while ((n = f.read(piece.data(), kPiece)) > 0) {
      benchmark::DoNotOptimize(piece.constData());
      total += n;
    }
  }
  state.SetBytesProcessed(total);
}
BENCHMARK(BM_FileReadFromDisk)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

// The same reads when the file is in the operating system's cache.
void BM_GetChunkCached(benchmark::State& state) {
  const auto layout = static_cast<Layout>(state.range(0));
  state.SetLabel(layout == kApart ? "picture_apart" : "picture_in_row");
  dao::Database db = dao::OpenDatabase(fixture().dbPath[layout]);
  dao::Recordset rs = db.OpenRecordset("SELECT * FROM tc01 WHERE 序号 = 2");
  dao::Field& f = rs("图片");
  int64_t total = 0;
  for (auto _ : state) {
    const int64_t size = f.FieldSize();
    for (int64_t off = 0; off < size; off += kPiece) {
      const QByteArray piece = f.GetChunk(off, kPiece);
      benchmark::DoNotOptimize(piece.constData());
      total += piece.size();
    }
  }
  state.SetBytesProcessed(total);
}
BENCHMARK(BM_GetChunkCached)->Arg(kApart)->Arg(kInline)->Unit(benchmark::kMillisecond);

// Opening an album of 10,000 rows sorted by number, without pictures and
// with a 32 KB picture in every row, in both layouts: the time should not
// grow with the pictures' size (no picture bytes are read at open).
struct Album {
  QTemporaryDir dir{QDir::current().filePath("bench-dao-album-XXXXXX")};
  dao::Database db;
  Album(Layout layout, int pictureBytes) {
    db = makeDatabase(dir.filePath("album.mdb"), layout);
    db.Execute(kAlbum);
    db.BeginTrans();
    dao::Recordset rs = db.OpenRecordset("tc01");
    for (int i = 0; i < 10000; ++i) {
      rs.AddNew();
      rs("序号") = rt::Variant(10000 - i);
      rs("编号") = rt::Variant(i % 3 == 0 ? "1" : "2");
      rs("日期") = rt::Variant("2003-10-1 12:00:00");
      rs("备注") = rt::Variant("演示图片");
      if (pictureBytes > 0) rs("图片").AppendChunk(qvbench::pictureBytes(pictureBytes, static_cast<uint32_t>(i)));
      rs.Update();
    }
    db.CommitTrans();
  }
};

void BM_OpenAlbum(benchmark::State& state) {
  static std::map<std::pair<int, int>, std::unique_ptr<Album>> albums;
  const auto layout = static_cast<Layout>(state.range(0));
  const int bytes = static_cast<int>(state.range(1));
  auto& album = albums[{layout, bytes}];
  if (!album) album = std::make_unique<Album>(layout, bytes);
  state.SetLabel(layout == kApart ? "pictures_apart" : "pictures_in_row");
  for (auto _ : state) {
    dao::Recordset rs = album->db.OpenRecordset("SELECT * FROM tc01 WHERE InStr(编号,'1') > 0 ORDER BY [序号]");
    benchmark::DoNotOptimize(rs.RecordCount());
    // the first page of 36 labels
    for (int i = 0; i < 36 && !rs.EOF(); ++i, rs.MoveNext()) benchmark::DoNotOptimize(rs("备注").Value());
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_OpenAlbum)
    ->Args({kApart, 0})
    ->Args({kApart, 32768})
    ->Args({kInline, 0})
    ->Args({kInline, 32768})
    ->Unit(benchmark::kMillisecond);

// What the main window's start adds for the picture store, read from the
// disk (the file's cached pages are dropped before each pass): the store
// check when the file opens, and the keeper's pass (every value of every
// table collected, the store's ids read from their index, nothing to
// delete or move). Albums of 10,000 and of 50,000 pictures kept apart.
struct BigAlbum {
  QTemporaryDir dir{QDir::current().filePath("bench-dao-start-XXXXXX")};
  QString path;
  BigAlbum(int pictures, int bytes) {
    path = dir.filePath("kwem.mdb");
    dao::Database db = dao::CreateDatabase(path);
    db.Execute(kAlbum);
    dao::Recordset rs = db.OpenRecordset("tc01");
    for (int i = 0; i < pictures; ++i) {
      if (i % 1000 == 0) db.BeginTrans();
      rs.AddNew();
      rs("序号") = rt::Variant(i + 1);
      rs("编号") = rt::Variant(i % 3 == 0 ? "1" : "2");
      rs("大小") = rt::Variant(bytes / 1024.0);
      rs("日期") = rt::Variant("2003-10-1 12:00:00");
      rs("备注") = rt::Variant("演示图片");
      rs("图片").AppendChunk(qvbench::pictureBytes(bytes, static_cast<uint32_t>(i)));
      rs.Update();
      if (i % 1000 == 999 || i == pictures - 1) db.CommitTrans();
    }
  }
};

// Bytes this process has read from the disk so far (the kernel's count).
int64_t diskBytesRead() {
  QFile io(QStringLiteral("/proc/self/io"));
  if (!io.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : io.readAll().split('\n'))
    if (line.startsWith("read_bytes:")) return line.mid(11).trimmed().toLongLong();
  return 0;
}

BigAlbum& bigAlbum(int pictures) {
  static std::map<int, std::unique_ptr<BigAlbum>> albums;
  auto& album = albums[pictures];
  if (!album) album = std::make_unique<BigAlbum>(pictures, 65536);
  return *album;
}

void BM_StartHousekeeping(benchmark::State& state) {
  const int pictures = static_cast<int>(state.range(0));
  BigAlbum* album = &bigAlbum(pictures);
  int64_t read = 0;
  for (auto _ : state) {
    state.PauseTiming();
    qvbench::dropCache(album->path);
    const int64_t before = diskBytesRead();
    state.ResumeTiming();
    {
      dao::Database db = dao::OpenDatabase(album->path);
      db.UsePictureStore();
    }
    const auto pass = dao::StoreKeeper::RunOnce(album->path, qvdata::ownTableStatement, dao::StoreKeeper::NewSession());
    if (!pass.finished || pass.reclaimed || pass.moved) state.SkipWithError("the pass did not finish, or had work");
    read += diskBytesRead() - before;
  }
  state.SetItemsProcessed(state.iterations() * pictures);
  state.counters["MB_read"] = double(read) / state.iterations() / 1e6;
  state.counters["file_MB"] = double(QFileInfo(album->path).size()) / 1e6;
}
BENCHMARK(BM_StartHousekeeping)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// The start's housekeeping on a file whose large table is no album: a small
// album (20 pictures of 64 KB) beside a table of `rows` small rows (id
// INTEGER, a TEXT, b REAL). Meanwhile the window edits a row of the album
// every 100 ms through the dao layer, and (with `writer`) another program
// commits a small change every 0.3 s. `oldId`: the store also holds a
// picture of an earlier version's id 1, named by the album. The keeper runs
// passes a second apart until one finishes (as its thread does), at most
// 120 s. Counters: the passes' time, the longest wait of the window's edit
// and of the other program's commit while the pass runs (and, for
// reference, in the two seconds before it), the peak of the resident memory
// above where the pass began. The file is built once under /tmp and reused.
QString largeTableFile(int64_t rows, bool oldId) {
  const QString path = QStringLiteral("/tmp/qv-bench-housekeeping-%1%2.mdb").arg(rows).arg(oldId ? "-id1" : "");
  const QString done = path + QStringLiteral(".done");
  if (QFileInfo::exists(done) && QFileInfo::exists(path)) return path;
  QFile::remove(path);
  {
    dao::Database db = dao::CreateDatabase(path);
    db.Execute(kAlbum);
    dao::Recordset rs = db.OpenRecordset("tc01");
    for (int i = 0; i < 20; ++i) {
      rs.AddNew();
      rs("序号") = rt::Variant(i + 1);
      rs("备注") = rt::Variant("演示图片");
      rs("图片").AppendChunk(qvbench::pictureBytes(65536, static_cast<uint32_t>(i)));
      rs.Update();
    }
  }
  sqlite3* raw = nullptr;
  sqlite3_open(QFile::encodeName(path).constData(), &raw);
  const QByteArray fill = QStringLiteral(
                              "BEGIN; CREATE TABLE 流水 (id INTEGER, a TEXT, b REAL); "
                              "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < %1) "
                              "INSERT INTO 流水 SELECT i, 'r' || (i % 1000), (i % 977) * 0.25 FROM n; COMMIT")
                              .arg(rows)
                              .toUtf8();
  sqlite3_exec(raw, fill.constData(), nullptr, nullptr, nullptr);
  if (oldId)
    sqlite3_exec(raw,
                 "INSERT INTO MSysQvPictures (id, bytes) VALUES (1, x'ffd8ffd9'); "
                 "INSERT INTO tc01 (序号, 图片) VALUES (100, 1)",
                 nullptr, nullptr, nullptr);
  sqlite3_close(raw);
  QFile marker(done);
  marker.open(QIODevice::WriteOnly);
  return path;
}

// A figure of /proc/self/status, in kB.
int64_t statusKb(const char* field) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(static_cast<int>(strlen(field))).trimmed().split(' ').value(0).toLongLong();
  return 0;
}

void BM_StartHousekeepingLargeTable(benchmark::State& state) {
  const int64_t rows = state.range(0);
  const bool writer = state.range(1) != 0, oldId = state.range(2) != 0;
  const QString path = largeTableFile(rows, oldId);
  double passSeconds = 0, windowMax = 0, otherMax = 0, windowBefore = 0, otherBefore = 0, peakMb = 0, passes = 0;
  int64_t windowFailed = 0, otherFailed = 0, unfinished = 0;
  using Clock = std::chrono::steady_clock;
  const auto ms = [](Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); };
  for (auto _ : state) {
    std::atomic<bool> stop{false}, passing{false};
    std::atomic<double> windowWait{0}, otherWait{0}, windowIdle{0}, otherIdle{0};
    std::atomic<int64_t> windowFails{0}, otherFails{0};
    std::thread window([&] {
      dao::Database db = dao::OpenDatabase(path);
      for (int n = 0; !stop; ++n) {
        const auto t0 = Clock::now();
        try {
          db.Execute(QStringLiteral("UPDATE tc01 SET 备注 = ? WHERE 序号 = 1"), {rt::Variant(QString::number(n))});
        } catch (...) {
          ++windowFails;
        }
        std::atomic<double>& most = passing ? windowWait : windowIdle;
        most = std::max(most.load(), ms(Clock::now() - t0));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
    });
    std::thread other([&] {
      if (!writer) return;
      sqlite3* db = nullptr;
      sqlite3_open(QFile::encodeName(path).constData(), &db);
      sqlite3_busy_timeout(db, 5000);
      for (int n = 1; !stop; ++n) {
        const QByteArray sql = QStringLiteral("UPDATE 流水 SET b = b + 1 WHERE rowid = %1").arg(n * 7919 % rows + 1).toUtf8();
        const auto t0 = Clock::now();
        if (sqlite3_exec(db, sql.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) ++otherFails;
        std::atomic<double>& most = passing ? otherWait : otherIdle;
        most = std::max(most.load(), ms(Clock::now() - t0));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
      }
      sqlite3_close(db);
    });
    std::this_thread::sleep_for(std::chrono::seconds(2));
    passing = true;
    {
      QFile clear(QStringLiteral("/proc/self/clear_refs"));  // the peak starts from here
      if (clear.open(QIODevice::WriteOnly)) clear.write("5");
    }
    const int64_t rss = statusKb("VmRSS:");
    const auto began = Clock::now();
    {
      dao::Database db = dao::OpenDatabase(path);
      db.UsePictureStore();
    }
    const uint64_t session = dao::StoreKeeper::NewSession();
    bool finished = false;
    while (!finished && Clock::now() - began < std::chrono::seconds(120)) {
      ++passes;
      const auto pass = dao::StoreKeeper::RunOnce(path, qvdata::ownTableStatement, session);
      finished = pass.finished;
      if (pass.reclaimed || pass.marked) state.SkipWithError("the pass found unnamed pictures");
      if (!finished) std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    passSeconds += std::chrono::duration<double>(Clock::now() - began).count();
    peakMb = std::max(peakMb, double(statusKb("VmHWM:") - rss) / 1024.0);
    unfinished += !finished;
    stop = true;
    window.join();
    other.join();
    windowMax = std::max(windowMax, windowWait.load());
    otherMax = std::max(otherMax, otherWait.load());
    windowBefore = std::max(windowBefore, windowIdle.load());
    otherBefore = std::max(otherBefore, otherIdle.load());
    windowFailed += windowFails;
    otherFailed += otherFails;
  }
  const double n = double(state.iterations());
  state.SetLabel(QStringLiteral("%1 rows%2%3").arg(rows).arg(writer ? ", another program writing" : "").arg(oldId ? ", id 1 stored" : "").toStdString());
  state.counters["pass_s"] = passSeconds / n;
  state.counters["passes"] = passes / n;
  state.counters["unfinished"] = double(unfinished);
  state.counters["window_wait_max_ms"] = windowMax;
  state.counters["window_failed"] = double(windowFailed);
  state.counters["other_commit_max_ms"] = otherMax;
  state.counters["other_failed"] = double(otherFailed);
  state.counters["window_wait_max_ms_before"] = windowBefore;
  state.counters["other_commit_max_ms_before"] = otherBefore;
  state.counters["peak_MB"] = peakMb;
}
BENCHMARK(BM_StartHousekeepingLargeTable)
    ->Args({1000000, 0, 0})
    ->Args({1000000, 1, 0})
    ->Args({6000000, 0, 0})
    ->Args({6000000, 1, 0})
    ->Args({2000000, 1, 0})
    ->Args({2000000, 0, 1})
    ->Args({9000000, 0, 0})
    ->Args({9000000, 1, 0})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// The same album's rows opened as the window opens it (all of them, their
// small fields), from the disk: the reference for the figures above.
void BM_StartReadRows(benchmark::State& state) {
  const int pictures = static_cast<int>(state.range(0));
  BigAlbum* album = &bigAlbum(pictures);
  for (auto _ : state) {
    state.PauseTiming();
    qvbench::dropCache(album->path);
    state.ResumeTiming();
    dao::Database db = dao::OpenDatabase(album->path);
    dao::Recordset rs = db.OpenRecordset("SELECT * FROM tc01 ORDER BY [序号]");
    for (; !rs.EOF(); rs.MoveNext()) benchmark::DoNotOptimize(rs("备注").Value());
  }
  state.SetItemsProcessed(state.iterations() * pictures);
}
BENCHMARK(BM_StartReadRows)->Arg(10000)->Arg(50000)->Unit(benchmark::kMillisecond)->UseRealTime();

// An album of the older layout: about 2 GB of photo-sized pictures (3.6 MB)
// inside the rows of a file made before the store.
struct OlderAlbum {
  QTemporaryDir dir{QDir::current().filePath("bench-dao-older-XXXXXX")};
  QString original, path;
  static constexpr int kRows = 560;
  static constexpr int kBytes = 3600 * 1024;
  OlderAlbum() {
    original = dir.filePath("older.mdb");
    path = dir.filePath("kwem.mdb");
    sqlite3* raw = nullptr;
    sqlite3_open(QFile::encodeName(original).constData(), &raw);
    sqlite3_exec(raw,
                 "PRAGMA page_size = 16384; CREATE TABLE tc01 (\"序号\" LONG, \"编号\" TEXT(10) COLLATE NOCASE, "
                 "\"大小\" SINGLE, \"规格\" TEXT(12) COLLATE NOCASE, \"日期\" DATETIME, \"备注\" TEXT(50) COLLATE NOCASE, "
                 "\"图片\" LONGBINARY(5)); BEGIN",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "INSERT INTO tc01 (序号, 备注, 图片) VALUES (?, '旧图片', ?)", -1, &st, nullptr);
    for (int i = 0; i < kRows; ++i) {
      const QByteArray b = qvbench::pictureBytes(kBytes, static_cast<uint32_t>(i));
      sqlite3_bind_int(st, 1, i + 1);
      sqlite3_bind_blob(st, 2, b.constData(), b.size(), SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_exec(raw, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(raw);
  }
  // A fresh copy as a start finds it, the store made by the window's check.
  void freshCopy() {
    QFile::remove(path);
    QFile::copy(original, path);
    dao::Database db = dao::OpenDatabase(path);
    db.UsePictureStore();
  }
};

OlderAlbum& olderAlbum() {
  static OlderAlbum album;
  return album;
}

// The start's reclaim on it (the pictures stay where they are: the keeper
// is told of no table of the program, so it moves nothing).
void BM_StartReclaimOlderAlbum(benchmark::State& state) {
  OlderAlbum& album = olderAlbum();
  album.freshCopy();
  int64_t read = 0;
  for (auto _ : state) {
    state.PauseTiming();
    qvbench::dropCache(album.path);
    const int64_t before = diskBytesRead();
    state.ResumeTiming();
    const auto pass = dao::StoreKeeper::RunOnce(album.path, {}, dao::StoreKeeper::NewSession());
    if (!pass.finished || pass.moved) state.SkipWithError("the pass did not finish, or moved pictures");
    read += diskBytesRead() - before;
  }
  state.SetLabel("2 GB, 560 pictures inside their rows");
  state.counters["MB_read"] = double(read) / state.iterations() / 1e6;
}
BENCHMARK(BM_StartReclaimOlderAlbum)->Unit(benchmark::kMillisecond)->UseRealTime();

// Moving all of it into the store (the keeper's whole pass, at its pace with
// the window running), against copying the file (every byte read and
// written once), from the disk.
void BM_MoveOlderAlbum(benchmark::State& state) {
  OlderAlbum& album = olderAlbum();
  for (auto _ : state) {
    state.PauseTiming();
    album.freshCopy();
    qvbench::dropCache(album.path);
    state.ResumeTiming();
    const auto pass = dao::StoreKeeper::RunOnce(album.path, qvdata::ownTableStatement, dao::StoreKeeper::NewSession());
    if (pass.moved != OlderAlbum::kRows) state.SkipWithError("not every picture moved");
  }
  state.SetBytesProcessed(state.iterations() * int64_t(OlderAlbum::kRows) * OlderAlbum::kBytes);
}
BENCHMARK(BM_MoveOlderAlbum)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

void BM_CopyOlderAlbumFile(benchmark::State& state) {
  OlderAlbum& album = olderAlbum();
  const QString copy = album.dir.filePath("copy.mdb");
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(copy);
    qvbench::dropCache(album.original);
    state.ResumeTiming();
    QFile::copy(album.original, copy);
    const int fd = ::open(QFile::encodeName(copy).constData(), O_RDONLY);
    ::fdatasync(fd);
    ::close(fd);
  }
  state.SetBytesProcessed(state.iterations() * int64_t(OlderAlbum::kRows) * OlderAlbum::kBytes);
}
BENCHMARK(BM_CopyOlderAlbumFile)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(2);

// The window's longest wait while the keeper passes an older album whose
// one picture is larger than a step (arg: its size in MB) beside small
// ones: a reader of the album every 20 ms, as the window reads, with a long
// busy timeout; the wait is how long its read took. The target is at most
// 250 ms.
void BM_WindowWaitBesideALargeOlderPicture(benchmark::State& state) {
  QTemporaryDir dir{QDir::current().filePath("bench-dao-large-XXXXXX")};
  const QString original = dir.filePath("older.mdb"), path = dir.filePath("kwem.mdb");
  {
    sqlite3* raw = nullptr;
    sqlite3_open(QFile::encodeName(original).constData(), &raw);
    sqlite3_exec(raw,
                 "PRAGMA page_size = 16384; CREATE TABLE tc01 (\"序号\" LONG, \"备注\" TEXT(50) COLLATE NOCASE, "
                 "\"图片\" LONGBINARY(2))",
                 nullptr, nullptr, nullptr);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(raw, "INSERT INTO tc01 (序号, 备注, 图片) VALUES (?, 'r', ?)", -1, &st, nullptr);
    for (int i = 0; i < 9; ++i) {
      const QByteArray b = qvbench::pictureBytes(i == 4 ? int(state.range(0)) << 20 : 3 << 20, static_cast<uint32_t>(i));
      sqlite3_bind_int(st, 1, i + 1);
      sqlite3_bind_blob(st, 2, b.constData(), b.size(), SQLITE_TRANSIENT);
      sqlite3_step(st);
      sqlite3_reset(st);
    }
    sqlite3_finalize(st);
    sqlite3_close(raw);
  }
  double longest = 0;
  for (auto _ : state) {
    state.PauseTiming();
    QFile::remove(path);
    QFile::copy(original, path);
    dao::OpenDatabase(path).UsePictureStore();
    qvbench::dropCache(path);
    state.ResumeTiming();
    std::atomic<bool> done{false};
    std::thread keeper([&] {
      dao::StoreKeeper::RunOnce(path, qvdata::ownTableStatement, dao::StoreKeeper::NewSession());
      done = true;
    });
    sqlite3* window = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &window);
    sqlite3_busy_timeout(window, 60000);
    while (!done) {
      const auto began = std::chrono::steady_clock::now();
      sqlite3_exec(window, "SELECT count(*), max(备注) FROM tc01", nullptr, nullptr, nullptr);
      longest = std::max(longest, std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - began).count());
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    sqlite3_close(window);
    keeper.join();
  }
  state.SetLabel("8 pictures of 3 MB and one larger, inside their rows");
  state.counters["longest_wait_ms"] = longest;
}
BENCHMARK(BM_WindowWaitBesideALargeOlderPicture)->Arg(150)->Arg(400)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
