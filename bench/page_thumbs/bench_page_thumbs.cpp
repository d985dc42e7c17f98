// A page of 36 thumbnails from an album of photo-like 12-megapixel JPEGs
// (fine detail and noise everywhere, quality 90, about 4 MB each).
//
//   BM_PagePlain        the naive way: each picture read, decoded in full and
//                       scaled to its cell, one after another
//   BM_PageScaled/n     the pictures read here and decoded at the size shown
//                       on n threads, a few at a time
// The pictures are read from the disk: the database file's cached pages are
// dropped before each naive, first-view and stored run.
//   BM_PageWindow/m     the main window's page routine (xstp), 6 columns:
//     0 first_view      no stored thumbnail trusted, nothing remembered: every
//                       picture read and decoded on the workers, its thumbnail
//                       made and stored
//     1 stored          nothing remembered: the stored thumbnails (where the
//                       data layer keeps none, the same work as first_view;
//                       the counters tell which)
//     2 again           the page just seen, from memory
//     3 older_moved     the same pictures in an album of the older layout
//                       (inside the rows, as files made before the store
//                       hold them), moved into the store by the keeper as a
//                       start does, then seen once: as "stored"
//   BM_OpenAlbum/n      opening an album of 10,000 rows whose pictures are n KB:
//                       no picture bytes are read, so the time does not grow with n
// At the end: the window's figures as ratios to BM_PagePlain of this run.
//
// Run: bench_page_thumbs [--benchmark_filter=...]
#include "data/tables.h"
#include "platform/dao/dao.h"
#include "platform/dao/keeper.h"
#include "platform/os/folders.h"
#include "platform/ui/form.h"
#include "platform/ui/sysinfo.h"
#include "builder.h"
#include "viewer/frmtp.h"
#include "viewer/mektp.h"
#include "viewer/tppages.h"
#include "viewer/tprules.h"
#include "viewer/tpthumbs.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <malloc.h>

#include "support/photos.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <string>

namespace {

constexpr int kPage = 36;
constexpr int kDistinct = 12;

// A photo-like picture: shapes of many sizes over a gradient, and noise in
// every pixel of every channel.

// Mean seconds per iteration of the finished benchmarks, for the ratios.
std::map<std::string, double>& means() {
  static std::map<std::string, double> m;
  return m;
}


struct World {
  QTemporaryDir dir{QDir::tempPath() + "/qv-bench-XXXXXX"};
  QString path() const { return dir.path() + "/kwem.mdb"; }
  dao::Database db;
  QSize cellPx;

  World() {
    QString error;
    if (!kweminit::writeDefaultDatabase(path(), &error)) {
      std::fprintf(stderr, "cannot make the database: %s\n", qPrintable(error));
      std::exit(1);
    }
    db = dao::OpenDatabase(path());
    db.Execute(qvdata::albumCreateStatement("tc01"));
    db.Execute(QStringLiteral("INSERT INTO tcbm ([序号],[表名],[标题]) VALUES (2,'tc01','大图')"));
    std::vector<QByteArray> pics;
    qlonglong total = 0;
    for (int i = 0; i < kDistinct; ++i) {
      pics.push_back(qvbench::photoJpeg(4000, 3000, uint32_t(i + 1)));
      total += pics.back().size();
    }
    dao::Recordset rs = db.OpenRecordset("tc01");
    for (int i = 0; i < kPage; ++i) {
      rs.AddNew();
      rs("序号") = rt::Variant(int32_t(i + 1));
      rs("规格") = rt::Variant(QStringLiteral("4000 * 3000"));
      rs("大小") = rt::Variant(float(pics[i % kDistinct].size() / 1000.0));
      rs("图片").AppendChunk(pics[i % kDistinct]);
      rs.Update();
    }
    // the cell size of a 6-column page in the designed window
    const auto g = viewer::gridGeometry(kPage, 9840);
    const auto c = viewer::cellPlacement(g, 0, 4000 * 15, 3000 * 15, false);
    cellPx = QSize(ui::twipsToPixels(c.picture.width), ui::twipsToPixels(c.picture.height));
    std::fprintf(stderr,
                 "album: %d photo-like pictures of 4000 x 3000 (%lld bytes each on average), cells %d x %d px, "
                 "%d worker threads\n",
                 kPage, total / kDistinct, cellPx.width(), cellPx.height(), viewer::decodeThreads());
  }
};

World& world() {
  static World w;
  return w;
}

double since(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
}

void BM_PagePlain(benchmark::State& state) {
  World& w = world();
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    qvbench::dropCache(w.path());
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    dao::Recordset rs = w.db.OpenRecordset("SELECT * FROM tc01 ORDER BY [序号]");
    int n = 0;
    while (!rs.EOF()) {
      QImage thumb = viewer::decodeFullThenScale(viewer::readField(rs, "图片"), w.cellPx);
      benchmark::DoNotOptimize(thumb);
      ++n;
      rs.MoveNext();
    }
    seconds += since(t0);
    if (n != kPage) state.SkipWithError("wrong row count");
  }
  if (state.iterations() > 0) means()["plain"] = seconds / double(state.iterations());
}
BENCHMARK(BM_PagePlain)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

void BM_PageScaled(benchmark::State& state) {
  World& w = world();
  const int threads = static_cast<int>(state.range(0));
  for (auto _ : state) {
    dao::Recordset rs = w.db.OpenRecordset("SELECT * FROM tc01 ORDER BY [序号]");
    std::vector<viewer::DecodeJob> jobs;
    const int batch = std::max(2, threads * 2);
    while (!rs.EOF()) {
      jobs.push_back({viewer::readField(rs, "图片"), w.cellPx});
      rs.MoveNext();
      if (static_cast<int>(jobs.size()) >= batch || rs.EOF()) {
        auto pics = viewer::decodeAll(jobs, threads);
        benchmark::DoNotOptimize(pics);
        jobs.clear();
      }
    }
  }
}
BENCHMARK(BM_PageScaled)->Arg(1)->Arg(viewer::decodeThreads())->Unit(benchmark::kMillisecond)->UseRealTime();

const char* const kWindowCases[] = {"first_view", "stored", "again", "older_moved"};

// Album tc03: the page's pictures inside the rows, as a file made before the
// store holds them, then moved into the store by the keeper as a start does.
void makeOlderAlbumMoved(World& w) {
  static bool made = false;
  if (made) return;
  made = true;
  w.db.Execute(QStringLiteral("INSERT INTO tcbm ([序号],[表名],[标题]) VALUES (4,'tc03','旧像册')"));
  {
    sqlite3* raw = nullptr;
    sqlite3_open(QFile::encodeName(w.path()).constData(), &raw);
    sqlite3_exec(raw,
                 "CREATE TABLE tc03 (\"序号\" LONG, \"编号\" TEXT(10) COLLATE NOCASE, \"大小\" SINGLE, "
                 "\"规格\" TEXT(12) COLLATE NOCASE, \"日期\" DATETIME, \"备注\" TEXT(50) COLLATE NOCASE, "
                 "\"图片\" LONGBINARY(5)); "
                 "INSERT INTO tc03 (序号, 大小, 规格, 图片) SELECT t.序号, t.大小, t.规格, p.bytes FROM tc01 t "
                 "JOIN MSysQvPictures p ON p.id = t.图片",
                 nullptr, nullptr, nullptr);
    sqlite3_close(raw);
  }
  const auto pass = dao::StoreKeeper::RunOnce(w.path(), qvdata::ownTableStatement, dao::StoreKeeper::NewSession());
  std::fprintf(stderr, "album tc03 of the older layout: %lld pictures moved into the store\n",
               static_cast<long long>(pass.moved));
}

void BM_PageWindow(benchmark::State& state) {
  World& w = world();
  const int mode = static_cast<int>(state.range(0));
  state.SetLabel(kWindowCases[mode]);
  osx::setProgramFolder(w.dir.path());
  if (mode == 3) makeOlderAlbumMoved(w);
  {
    dao::Recordset sz = w.db.OpenRecordset("tcsz");
    sz.MoveFirst();
    sz.Edit();
    sz("当前像册") = rt::Variant(mode == 3 ? QStringLiteral("03") : QStringLiteral("01"));
    sz.Update();
  }
  ui::setExitHook([](ui::ExitReason) {});
  registerViewerForms();
  viewer::PageLoader& loader = viewer::pageLoader();
  loader.setFirstViews(mode == 0);
  frmTp& f = ui::form<frmTp>();
  f.Show();
  f.txtLs.setText(QStringLiteral("6列"));
  f.txtYh.setText(QStringLiteral("1"));
  f.xstp();  // once: the stored case finds thumbnails, the again case a remembered page
  loader.waitIdle();
  const int64_t read0 = viewer::PageLoader::picturesRead();
  const int64_t thumbs0 = viewer::PageLoader::thumbnailsUsed();
  double seconds = 0;
  for (auto _ : state) {
    state.PauseTiming();
    loader.waitIdle();
    if (mode != 2) {
      loader.forget();
      qvbench::dropCache(w.path());
    }
    f.txtYh.setText(QStringLiteral("1"));
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    f.xstp();
    seconds += since(t0);
  }
  loader.waitIdle();
  const double n = double(std::max<int64_t>(1, state.iterations()));
  state.counters["pictures_read"] = double(viewer::PageLoader::picturesRead() - read0) / n;
  state.counters["thumbnails_used"] = double(viewer::PageLoader::thumbnailsUsed() - thumbs0) / n;
  if (f.imgXs.Count() != kPage || f.imgXs[kPage - 1].Picture().isEmpty()) state.SkipWithError("page not drawn");
  if (state.iterations() > 0) means()[kWindowCases[mode]] = seconds / n;
  std::fprintf(stderr, "window cells %d x %d px\n", ui::twipsToPixels(f.imgXs[0].Width()),
               ui::twipsToPixels(f.imgXs[0].Height()));
  loader.setFirstViews(false);
  ui::Unload(f);
  ui::flushUnloadedForms();
}
BENCHMARK(BM_PageWindow)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->UseRealTime();

// Peak resident memory while the window pages an album of 48-megapixel
// photo-like pictures 36 to a page, every page a first view (the peak is
// measured from the start of the paging: the pictures' making is not in it).
int64_t residentKb(const char* field) {
  QFile f(QStringLiteral("/proc/self/status"));
  if (!f.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& line : f.readAll().split('\n'))
    if (line.startsWith(field)) return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLongLong();
  return -1;
}

void BM_PageMemory48(benchmark::State& state) {
  World& w = world();
  constexpr int kRows = 72;
  static bool made = false;
  if (!made) {
    w.db.Execute(qvdata::albumCreateStatement("tc02"));
    w.db.Execute(QStringLiteral("INSERT INTO tcbm ([序号],[表名],[标题]) VALUES (3,'tc02','四千八百万像素')"));
    dao::Recordset rs = w.db.OpenRecordset("tc02");
    qlonglong size = 0;
    for (int k = 0; k < 3; ++k) {
      const QByteArray pic = qvbench::photoJpeg(8000, 6000, uint32_t(100 + k));
      size = pic.size();
      for (int i = k; i < kRows; i += 3) {
        rs.AddNew();
        rs("序号") = rt::Variant(int32_t(i + 1));
        rs("规格") = rt::Variant(QStringLiteral("8000 * 6000"));
        rs("大小") = rt::Variant(float(pic.size() / 1000.0));
        rs("图片").AppendChunk(pic);
        rs.Update();
      }
    }
    std::fprintf(stderr, "album tc02: %d pictures of 8000 x 6000 (about %lld bytes each)\n", kRows, size);
    made = true;
  }
  osx::setProgramFolder(w.dir.path());
  {
    dao::Recordset sz = w.db.OpenRecordset("tcsz");
    sz.MoveFirst();
    sz.Edit();
    sz("当前像册") = rt::Variant(QStringLiteral("02"));
    sz.Update();
  }
  ui::setExitHook([](ui::ExitReason) {});
  registerViewerForms();
  viewer::PageLoader& loader = viewer::pageLoader();
  loader.setFirstViews(true);
  loader.forget();
  // the peak from here on, after the heap gave back what the benchmarks
  // before this one freed (their full decodes), as a new process would start
  malloc_trim(0);
  if (QFile clear(QStringLiteral("/proc/self/clear_refs")); clear.open(QIODevice::WriteOnly)) clear.write("5");
  const int64_t before = residentKb("VmRSS:");
  frmTp& f = ui::form<frmTp>();
  f.Show();
  f.txtLs.setText(QStringLiteral("6列"));
  for (auto _ : state) {
    for (const char* key : {"ty", "xy", "sy", "xy"}) {
      loader.forget();
      f.tlb1.clickButton(key);
    }
    loader.waitIdle();
  }
  state.counters["rss_before_mb"] = double(before) / 1024.0;
  state.counters["peak_rss_mb"] = double(residentKb("VmHWM:")) / 1024.0;
  if (f.imgXs.Count() != kPage || f.imgXs[0].Picture().isEmpty()) state.SkipWithError("page not drawn");
  loader.setFirstViews(false);
  loader.forget();
  ui::Unload(f);
  ui::flushUnloadedForms();
  {  // the 12-megapixel album is current again
    dao::Recordset sz = w.db.OpenRecordset("tcsz");
    sz.MoveFirst();
    sz.Edit();
    sz("当前像册") = rt::Variant(QStringLiteral("01"));
    sz.Update();
  }
}
BENCHMARK(BM_PageMemory48)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// Opening an album of 10,000 rows: the time does not depend on the pictures' size.
void BM_OpenAlbum(benchmark::State& state) {
  static std::map<int64_t, std::unique_ptr<QTemporaryDir>> dirs;
  const int64_t kb = state.range(0);
  auto& dir = dirs[kb];
  if (!dir) {
    dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + "/qv-bench-open-XXXXXX");
    dao::Database db = dao::CreateDatabase(dir->path() + "/big.mdb");
    db.Execute(qvdata::albumCreateStatement("tc01"));
    const QByteArray bytes(int(kb * 1024), 'x');
    db.BeginTrans();
    dao::Recordset rs = db.OpenRecordset("tc01");
    for (int i = 0; i < 10000; ++i) {
      rs.AddNew();
      rs("序号") = rt::Variant(int32_t(i + 1));
      rs("图片").AppendChunk(bytes);
      rs.Update();
    }
    db.CommitTrans();
  }
  dao::Database db = dao::OpenDatabase(dir->path() + "/big.mdb");
  for (auto _ : state) {
    dao::Recordset rs = db.OpenRecordset("SELECT * FROM tc01 ORDER BY [序号]");
    rs.MoveLast();
    rs.MoveFirst();
    benchmark::DoNotOptimize(rs.RecordCount());
  }
}
BENCHMARK(BM_OpenAlbum)->Arg(1)->Arg(64)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  ui::SysInfo::setOSBuild(19045);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  // the window's page routine against the naive full decode, in this run
  const auto& m = means();
  if (auto plain = m.find("plain"); plain != m.end()) {
    for (const char* c : kWindowCases)
      if (auto it = m.find(c); it != m.end() && it->second > 0)
        std::printf("naive full decode / window page (%s): %.1f times (%.1f ms against %.1f ms)\n", c,
                    plain->second / it->second, it->second * 1e3, plain->second * 1e3);
  }
  return 0;
}
