// Reading a 5 MB picture field in pieces of 16384 bytes, against reading the
// same bytes from a file in the same pieces.
#include "platform/dao/dao.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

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

}  // namespace

BENCHMARK_MAIN();
