// Small edits on albums with large pictures, side by side with the same
// edits on rows without pictures and on the older layout (the picture inside
// the row):
//   BM_Renumber/<layout>   renumbering an album as the management window
//                          does (Edit, 序号, Update, in one transaction);
//                          per row figures are items_per_second.
//   BM_EditRemark/<layout> one remark edit (its own commit) on a row with a
//                          20 MB picture, and on a row without one.
// Pictures are photo-like: noise everywhere, so nothing about them is cheap.
#include "platform/dao/dao.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include "support/photos.h"
#include <sqlite3.h>

#include <map>
#include <memory>

namespace {

constexpr int kRows = 2000;
constexpr int kOldRows = 200;  // the older layout costs the picture's size a row: fewer rows, per row figures
constexpr int kPicture = 2 * 1024 * 1024;
constexpr int kLargePicture = 20 * 1024 * 1024;


const char* kAlbum =
    "CREATE TABLE tc01 ([序号] LONG,[编号] TEXT(10),[大小] SINGLE,[规格] TEXT(12),[日期] DATETIME,"
    "[图片] LONGBINARY,[备注] TEXT(50))";

enum Layout { kNoPictures = 0, kApart = 1, kInline = 2 };
const char* kLayoutNames[] = {"without_pictures", "pictures_apart", "pictures_in_row"};

// A database as this program makes it now (pictures apart), or as older
// versions made it (the picture inside the row).
dao::Database makeDatabase(const QString& path, Layout layout) {
  if (layout != kInline) return dao::CreateDatabase(path);
  sqlite3* raw = nullptr;
  sqlite3_open(QFile::encodeName(path).constData(), &raw);
  sqlite3_exec(raw, "PRAGMA page_size = 16384; CREATE TABLE x (a); DROP TABLE x;", nullptr, nullptr, nullptr);
  sqlite3_close(raw);
  return dao::OpenDatabase(path);
}

struct Album {
  QTemporaryDir dir{QDir::current().filePath("bench-dao-edits-XXXXXX")};
  dao::Database db;
  int rows = 0;
  Album(Layout layout, int rowCount, int pictureBytes) : rows(rowCount) {
    db = makeDatabase(dir.filePath("kwem.mdb"), layout);
    db.Execute(kAlbum);
    db.BeginTrans();
    dao::Recordset rs = db.OpenRecordset("tc01");
    for (int i = 0; i < rows; ++i) {
      rs.AddNew();
      rs("序号") = rt::Variant(i + 1);
      rs("编号") = rt::Variant("1");
      rs("日期") = rt::Variant("2003-10-1 12:00:00");
      rs("备注") = rt::Variant("演示图片");
      if (pictureBytes > 0) {
        const QByteArray pic = qvbench::pictureBytes(pictureBytes, static_cast<uint32_t>(i + 1));
        for (int off = 0; off < pic.size(); off += 16384) rs("图片").AppendChunk(pic.mid(off, 16384));
      }
      rs.Update();
    }
    db.CommitTrans();
  }
};

Album& album(Layout layout, int rows, int pictureBytes) {
  static std::map<std::tuple<int, int, int>, std::unique_ptr<Album>> albums;
  auto& a = albums[{layout, rows, pictureBytes}];
  if (!a) a = std::make_unique<Album>(layout, rows, pictureBytes);
  return *a;
}

void BM_Renumber(benchmark::State& state) {
  const auto layout = static_cast<Layout>(state.range(0));
  Album& a = layout == kNoPictures ? album(layout, kRows, 0)
           : layout == kApart      ? album(layout, kRows, kPicture)
                                   : album(layout, kOldRows, kPicture);
  state.SetLabel(kLayoutNames[layout]);
  bool descending = true;
  for (auto _ : state) {
    // every pass really changes the numbers: reversed, then back
    dao::Recordset rs = a.db.OpenRecordset("SELECT * FROM tc01 ORDER BY [序号]");
    const int n = rs.RecordCount();
    a.db.BeginTrans();
    for (int i = 1; i <= n; ++i) {
      rs.Edit();
      rs("序号") = rt::Variant(int32_t(descending ? n + 1 - i : i));
      rs.Update();
      rs.MoveNext();
    }
    a.db.CommitTrans();
    descending = !descending;
  }
  state.SetItemsProcessed(state.iterations() * a.rows);
}
BENCHMARK(BM_Renumber)->Arg(kNoPictures)->Arg(kApart)->Arg(kInline)->Unit(benchmark::kMillisecond)->MinTime(2.0)->UseRealTime();

void BM_EditRemark(benchmark::State& state) {
  const auto layout = static_cast<Layout>(state.range(0));
  Album& a = album(layout, 1, layout == kNoPictures ? 0 : kLargePicture);
  state.SetLabel(kLayoutNames[layout]);
  dao::Recordset rs = a.db.OpenRecordset("SELECT * FROM tc01 ORDER BY [序号]");
  int k = 0;
  for (auto _ : state) {
    rs.Edit();
    rs("备注") = rt::Variant(QStringLiteral("备注%1").arg(++k % 10));
    rs.Update();
  }
}
BENCHMARK(BM_EditRemark)->Arg(kNoPictures)->Arg(kApart)->Arg(kInline)->Unit(benchmark::kMillisecond)->MinTime(1.0)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
