// A page of 36 thumbnails from an album of 12-megapixel JPEGs.
//
//   BM_PagePlain      the plain way: each picture read, decoded in full and
//                     scaled to its cell, one after another
//   BM_PageScaled     the pictures decoded at the size shown, on several cores
//   BM_PageWindow     the main window drawing the page (6 columns)
//   BM_OpenAlbum/n    opening an album of 10,000 rows whose pictures are n KB:
//                     no picture bytes are read, so the time does not grow with n
//
// Run: bench_page_thumbs [--benchmark_filter=...]
#include "data/tables.h"
#include "platform/dao/dao.h"
#include "platform/os/folders.h"
#include "platform/ui/form.h"
#include "platform/ui/sysinfo.h"
#include "builder.h"
#include "viewer/frmtp.h"
#include "viewer/mektp.h"
#include "viewer/tprules.h"
#include "viewer/tpthumbs.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

namespace {

constexpr int kPage = 36;
constexpr int kDistinct = 6;

QByteArray bigJpeg(int seed) {
  QImage img(4000, 3000, QImage::Format_RGB32);
  QPainter p(&img);
  QLinearGradient g(0, 0, 4000, 3000);
  g.setColorAt(0, QColor::fromHsv((seed * 50) % 360, 160, 230));
  g.setColorAt(1, QColor::fromHsv((seed * 50 + 120) % 360, 200, 90));
  p.fillRect(img.rect(), g);
  for (int i = 0; i < 400; ++i) {  // some detail, so the file is not trivially small
    p.setBrush(QColor::fromHsv((i * 37 + seed * 11) % 360, 180, 200));
    p.setPen(Qt::NoPen);
    p.drawEllipse(QPoint((i * 977 + seed * 131) % 4000, (i * 613 + seed * 71) % 3000), 30 + i % 90, 20 + i % 70);
  }
  p.end();
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "JPG", 80);
  return out;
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
    for (int i = 0; i < kDistinct; ++i) pics.push_back(bigJpeg(i));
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
    std::fprintf(stderr, "album: %d pictures of 4000 x 3000 (%lld bytes each on average), cells %d x %d px\n",
                 kPage, qlonglong(pics[0].size()), cellPx.width(), cellPx.height());
  }
};

World& world() {
  static World w;
  return w;
}

void BM_PagePlain(benchmark::State& state) {
  World& w = world();
  for (auto _ : state) {
    dao::Recordset rs = w.db.OpenRecordset("SELECT * FROM tc01 ORDER BY [序号]");
    int n = 0;
    while (!rs.EOF()) {
      QImage thumb = viewer::decodeFullThenScale(viewer::readField(rs, "图片"), w.cellPx);
      benchmark::DoNotOptimize(thumb);
      ++n;
      rs.MoveNext();
    }
    if (n != kPage) state.SkipWithError("wrong row count");
  }
}
BENCHMARK(BM_PagePlain)->Unit(benchmark::kMillisecond)->UseRealTime();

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

void BM_PageWindow(benchmark::State& state) {
  World& w = world();
  osx::setProgramFolder(w.dir.path());
  {
    dao::Recordset sz = w.db.OpenRecordset("tcsz");
    sz.MoveFirst();
    sz.Edit();
    sz("当前像册") = rt::Variant(QStringLiteral("01"));
    sz.Update();
  }
  ui::setExitHook([](ui::ExitReason) {});
  registerViewerForms();
  frmTp& f = ui::form<frmTp>();
  f.Show();
  f.txtLs.setText(QStringLiteral("6列"));
  for (auto _ : state) {
    f.txtYh.setText(QStringLiteral("1"));
    f.xstp();
  }
  if (f.imgXs.Count() != kPage || f.imgXs[kPage - 1].Picture().isEmpty()) state.SkipWithError("page not drawn");
  ui::Unload(f);
  ui::flushUnloadedForms();
}
BENCHMARK(BM_PageWindow)->Unit(benchmark::kMillisecond)->UseRealTime();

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
  return 0;
}
