// Reading a 5 MB picture field in pieces of 16384 bytes, against reading the
// same bytes from a file in the same pieces.
#include "platform/dao/dao.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <map>
#include <memory>

namespace {

constexpr int kPicture = 5 * 1024 * 1024;
constexpr int kPiece = 16384;

struct Fixture {
  QTemporaryDir dir;
  QString dbPath;
  QString filePath;
  dao::Database db;

  Fixture() {
    QByteArray bytes(kPicture, Qt::Uninitialized);
    for (int i = 0; i < kPicture; ++i) bytes[i] = static_cast<char>((i * 131 + 7) >> 3);
    filePath = dir.filePath("picture.jpg");
    QFile f(filePath);
    f.open(QIODevice::WriteOnly);
    f.write(bytes);
    f.close();
    dbPath = dir.filePath("kwem.mdb");
    db = dao::CreateDatabase(dbPath);
    db.Execute("CREATE TABLE tc01 ([序号] LONG,[编号] TEXT(10),[大小] SINGLE,[规格] TEXT(12),[日期] DATETIME,"
               "[图片] LONGBINARY,[备注] TEXT(50))");
    dao::Recordset rs = db.OpenRecordset("tc01");
    rs.AddNew();
    rs("序号") = rt::Variant(1);
    for (int off = 0; off < kPicture; off += kPiece) rs("图片").AppendChunk(bytes.mid(off, kPiece));
    rs.Update();
  }
};

Fixture& fixture() {
  static Fixture f;
  return f;
}

// As the picture loader reads a field: the size, then piece after piece.
void BM_GetChunk(benchmark::State& state) {
  dao::Recordset rs = fixture().db.OpenRecordset("SELECT * FROM tc01 ORDER BY [序号]");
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
BENCHMARK(BM_GetChunk)->Unit(benchmark::kMillisecond);

void BM_FileRead(benchmark::State& state) {
  int64_t total = 0;
  QByteArray piece(kPiece, Qt::Uninitialized);
  for (auto _ : state) {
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
BENCHMARK(BM_FileRead)->Unit(benchmark::kMillisecond);

// Opening an album of 10,000 rows sorted by number, without pictures and
// with a 32 KB picture in every row: the time should not grow with the
// pictures' size (no picture bytes are read at open).
struct Album {
  QTemporaryDir dir;
  dao::Database db;
  explicit Album(int pictureBytes) {
    db = dao::CreateDatabase(dir.filePath("album.mdb"));
    db.Execute("CREATE TABLE tc01 ([序号] LONG,[编号] TEXT(10),[大小] SINGLE,[规格] TEXT(12),[日期] DATETIME,"
               "[图片] LONGBINARY,[备注] TEXT(50))");
    const QByteArray picture(pictureBytes, 'p');
    db.BeginTrans();
    dao::Recordset rs = db.OpenRecordset("tc01");
    for (int i = 0; i < 10000; ++i) {
      rs.AddNew();
      rs("序号") = rt::Variant(10000 - i);
      rs("编号") = rt::Variant(i % 3 == 0 ? "1" : "2");
      rs("日期") = rt::Variant("2003-10-1 12:00:00");
      rs("备注") = rt::Variant("演示图片");
      if (pictureBytes > 0) rs("图片").AppendChunk(picture);
      rs.Update();
    }
    db.CommitTrans();
  }
};

void BM_OpenAlbum(benchmark::State& state) {
  static std::map<int, std::unique_ptr<Album>> albums;
  auto& album = albums[static_cast<int>(state.range(0))];
  if (!album) album = std::make_unique<Album>(static_cast<int>(state.range(0)));
  for (auto _ : state) {
    dao::Recordset rs = album->db.OpenRecordset("SELECT * FROM tc01 WHERE InStr(编号,'1') > 0 ORDER BY [序号]");
    benchmark::DoNotOptimize(rs.RecordCount());
    // the first page of 36 labels
    for (int i = 0; i < 36 && !rs.EOF(); ++i, rs.MoveNext()) benchmark::DoNotOptimize(rs("备注").Value());
  }
  state.SetItemsProcessed(state.iterations() * 10000);
}
BENCHMARK(BM_OpenAlbum)->Arg(0)->Arg(32768)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
