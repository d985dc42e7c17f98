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
