// Pictures and their thumbnails in both table layouts: bytes inside the row
// (albums of older databases, other SQLite files) and bytes kept apart from
// the row (tables made by this program). Other programs writing the same
// file are played by plain SQLite connections.
#include "platform/dao/dao.h"
#include "platform/dao/keeper.h"
#include "platform/dao/pictures.h"
#include "print.h"
#include "support/error_of.h"
#include "support/noise_pictures.h"
#include "support/program_start.h"
#include "support/raw_sqlite.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <atomic>
#include <csignal>
#include <thread>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using rt::Variant;
using qvtest::errorOf;

// Two starts of the program's housekeeping: stored pictures nothing names
// are gone after the second.
void twoStarts(const QString& path) {
  for (int i = 0; i < 2; ++i) dao::StoreKeeper::RunOnce(path, {}, dao::StoreKeeper::NewSession());
}

const char* kAlbum =
    " ([序号] LONG,[编号] TEXT(10),[大小] SINGLE,[规格] TEXT(12),[日期] DATETIME,[图片] LONGBINARY,[备注] TEXT(50))";
// The album table as databases made before pictures were kept apart hold it.
const char* kOldAlbum =
    " (\"序号\" LONG, \"编号\" TEXT(10) COLLATE NOCASE, \"大小\" SINGLE, \"规格\" TEXT(12) COLLATE NOCASE, "
    "\"日期\" DATETIME, \"备注\" TEXT(50) COLLATE NOCASE, \"图片\" LONGBINARY(5))";

QByteArray picture(int n, int seed) { return qvtest::noiseBytes(n, static_cast<uint32_t>(seed)); }

using Raw = qvtest::RawSqlite;

enum class Layout { Inline, Apart };

std::string layoutName(const ::testing::TestParamInfo<Layout>& p) {
  return p.param == Layout::Inline ? "BytesInTheRow" : "BytesApart";
}

class Pictures : public ::testing::TestWithParam<Layout> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir_.isValid());
    path_ = dir_.filePath("kwem.mdb");
    if (GetParam() == Layout::Apart) {
      db_ = dao::CreateDatabase(path_);
      db_.Execute(QStringLiteral("CREATE TABLE tc01") + QString::fromUtf8(kAlbum));
    } else {
      // a database without the store (another program's, or one made before
      // the store and not yet opened by the main window): the picture inside
      // the row
      {
        Raw raw(path_);
        raw.exec(QStringLiteral("PRAGMA page_size = 16384"));
        raw.exec(QStringLiteral("CREATE TABLE tc01") + QString::fromUtf8(kOldAlbum));
      }
      db_ = dao::OpenDatabase(path_);
    }
  }

  int64_t addRow(int xh, const QByteArray& pic, const char* remark = "r", const QByteArray& thumb = {}) {
    dao::Recordset rs = db_.OpenRecordset("tc01");
    rs.AddNew();
    rs("序号") = Variant(xh);
    rs("备注") = Variant(remark);
    if (!pic.isNull()) {
      for (int off = 0; off < pic.size(); off += 16384) rs("图片").AppendChunk(pic.mid(off, 16384));
      if (pic.isEmpty()) rs("图片").AppendChunk(QByteArray(""));
    }
    if (!thumb.isEmpty()) rs("图片").SetThumbnail(thumb);
    rs.Update();
    rs.SetBookmark(rs.LastModified());
    return rs.RowId();
  }

  // The picture of the row numbered xh, read as the picture loader does.
  QByteArray pictureOf(int xh) {
    dao::Recordset rs = db_.OpenRecordset("SELECT * FROM tc01 WHERE 序号 = ?", {Variant(xh)});
    if (rs.EOF()) return QByteArray("<no row>");
    dao::Field& f = rs("图片");
    const int64_t size = f.FieldSize();
    QByteArray out;
    for (int64_t off = 0; off < size; off += 16384) out += f.GetChunk(off, 16384);
    EXPECT_EQ(out.size(), size);
    return out;
  }

  QTemporaryDir dir_;
  QString path_;
  dao::Database db_;
};

INSTANTIATE_TEST_SUITE_P(BothLayouts, Pictures, ::testing::Values(Layout::Inline, Layout::Apart), layoutName);

// ---- Pictures --------------------------------------------------------------------

TEST_P(Pictures, EveryOperationKeepsEachRowWithItsOwnPicture) {
  const QByteArray a = picture(100000, 1), b = picture(40000, 2), c = picture(70001, 3);
  addRow(1, a);
  addRow(2, b);
  addRow(3, QByteArray());  // Null picture
  EXPECT_EQ(pictureOf(1), a);
  EXPECT_EQ(pictureOf(2), b);
  EXPECT_EQ(pictureOf(3), QByteArray());

  // reading whole values, sizes, snapshots of joins
  dao::Recordset rs = db_.OpenRecordset("SELECT * FROM tc01 ORDER BY 序号");
  EXPECT_EQ(rs("图片").Value().toBytes(), a);
  EXPECT_EQ(rs("图片").FieldSize(), a.size());
  EXPECT_EQ(rs.Fields().Count(), 7);
  EXPECT_EQ(rs.Fields(5).Name(), QStringLiteral("图片"));
  dao::Recordset snap = db_.OpenRecordset("SELECT t.序号, t.图片 FROM tc01 t, tc01 u WHERE t.序号 = u.序号 ORDER BY t.序号");
  EXPECT_EQ(snap.Type(), dao::dbOpenSnapshot);
  EXPECT_EQ(snap("图片").Value().toBytes(), a);
  EXPECT_EQ(snap("图片").GetChunk(5, 10), a.mid(5, 10));

  // small edits leave the picture; a new picture replaces it; Null empties it
  rs.Edit();
  rs("备注") = Variant("新的备注");
  rs.Update();
  EXPECT_EQ(pictureOf(1), a);
  rs.MoveNext();
  rs.Edit();
  rs("图片").AppendChunk(c.left(30000));
  rs("图片").AppendChunk(c.mid(30000));
  rs.Update();
  EXPECT_EQ(pictureOf(2), c);
  rs.Edit();
  rs("图片") = Variant::Null();
  rs.Update();
  EXPECT_EQ(pictureOf(2), QByteArray());
  EXPECT_TRUE(rs("图片").Value().isNull());

  // statements: renumbering, a picture written by SQL, rows copied by SQL
  db_.Execute("UPDATE tc01 SET 序号 = 序号 + 10");
  EXPECT_EQ(pictureOf(11), a);
  db_.Execute("INSERT INTO tc01 (序号, 图片) VALUES (20, ?)", {Variant(b)});
  EXPECT_EQ(pictureOf(20), b);
  db_.Execute("UPDATE tc01 SET 图片 = ? WHERE 序号 = 12", {Variant(a)});
  EXPECT_EQ(pictureOf(12), a);
  db_.Execute("INSERT INTO tc01 SELECT * FROM tc01 WHERE 序号 = 11");
  db_.Execute("UPDATE tc01 SET 序号 = 30 WHERE rowid = (SELECT max(rowid) FROM tc01)");
  db_.Execute("DELETE FROM tc01 WHERE 序号 = 11");
  EXPECT_EQ(pictureOf(30), a);  // the copy kept bytes of its own
  EXPECT_EQ(pictureOf(12), a);

  // deleting through a recordset
  dao::Recordset del = db_.OpenRecordset("SELECT * FROM tc01 WHERE 序号 = 20");
  del.Delete();
  EXPECT_EQ(pictureOf(20), QByteArray("<no row>"));

  // what is left: rows 12, 13, 30; once reclaimed, the store holds exactly
  // their pictures
  twoStarts(path_);
  Raw raw(path_);
  if (GetParam() == Layout::Apart) {
    EXPECT_EQ(raw.stored("MSysQvPictures"), 2);
    EXPECT_EQ(raw.number("SELECT count(*) FROM MSysQvPictures p WHERE NOT EXISTS "
                         "(SELECT 1 FROM tc01 WHERE tc01.图片 = p.id)"),
              0);
  } else {
    EXPECT_EQ(raw.stored("MSysQvPictures"), 0);
    EXPECT_EQ(raw.number("SELECT count(*) FROM tc01 WHERE typeof(图片) = 'blob'"), 2);
  }
}

// VACUUM, run by any program, renumbers the rows of a table without an
// INTEGER PRIMARY KEY; every row keeps its own picture through later
// deletes, inserts, picture changes and thumbnails.
TEST_P(Pictures, RowsRenumberedByVacuumKeepTheirPictures) {
  std::vector<QByteArray> pics;
  for (int i = 1; i <= 6; ++i) {
    pics.push_back(picture(20000 + i, 10 + i));
    addRow(i, pics.back());
  }
  db_.Execute("DELETE FROM tc01 WHERE 序号 <= 3");
  {
    Raw raw(path_);
    raw.exec(QStringLiteral("VACUUM"));
    EXPECT_EQ(raw.number(QStringLiteral("SELECT min(rowid) FROM tc01")), 1);  // renumbered
  }
  db_ = dao::OpenDatabase(path_);
  const QByteArray seven = picture(30007, 17), changed = picture(30008, 18);
  addRow(7, seven);  // takes a rowid that some row held before the VACUUM
  db_.Execute("DELETE FROM tc01 WHERE 序号 = 4");
  db_.Execute("UPDATE tc01 SET 图片 = ? WHERE 序号 = 5", {Variant(changed)});
  EXPECT_EQ(pictureOf(5), changed);
  EXPECT_EQ(pictureOf(6), pics[5]);
  EXPECT_EQ(pictureOf(7), seven);
  if (GetParam() == Layout::Apart) {
    twoStarts(path_);
    EXPECT_EQ(Raw(path_).stored("MSysQvPictures"), 3);
  }
}

TEST_P(Pictures, ARolledBackPictureChangeLeavesTheOldPicture) {
  const QByteArray a = picture(50000, 4), b = picture(60000, 5);
  addRow(1, a);
  addRow(2, b);
  db_.BeginTrans();
  dao::Recordset rs = db_.OpenRecordset("SELECT * FROM tc01 ORDER BY 序号");
  rs.Edit();
  rs("图片").AppendChunk(b);
  rs.Update();
  rs.MoveNext();
  rs.Delete();
  addRow(3, a);
  EXPECT_EQ(pictureOf(1), b);
  db_.Rollback();
  EXPECT_EQ(pictureOf(1), a);
  EXPECT_EQ(pictureOf(2), b);
  EXPECT_EQ(pictureOf(3), QByteArray("<no row>"));
  Raw raw(path_);
  EXPECT_EQ(raw.stored("MSysQvPictures"), GetParam() == Layout::Apart ? 2 : 0);
}

TEST_P(Pictures, ADroppedAlbumLeavesNoBytesNorThumbnails) {
  if (GetParam() == Layout::Inline) GTEST_SKIP() << "no store: the bytes go with the table";
  addRow(1, picture(30000, 6), "r", QByteArray("thumb-1"));
  addRow(2, picture(30000, 7), "r", QByteArray("thumb-2"));
  db_.Execute(QStringLiteral("CREATE TABLE tc02") + QString::fromUtf8(kAlbum));
  {
    dao::Recordset rs = db_.OpenRecordset("tc02");
    rs.AddNew();
    rs("图片").AppendChunk(picture(20000, 8));
    rs("图片").SetThumbnail(QByteArray("thumb-3"));
    rs.Update();
  }
  db_.Execute("DROP TABLE [tc01]");
  Raw raw(path_);
  // the dropped album's pictures go at the second start after the drop
  EXPECT_EQ(raw.stored("MSysQvPictures"), 3);
  twoStarts(path_);
  EXPECT_EQ(raw.number("SELECT count(*) FROM MSysQvThumbnails WHERE thumb IS NOT NULL"), 1);
  EXPECT_EQ(raw.stored("MSysQvPictures"), 1);
  // a table made again under the old name starts empty
  db_.Execute(QStringLiteral("CREATE TABLE tc01") + QString::fromUtf8(kAlbum));
  addRow(1, picture(100, 9));
  dao::Recordset rs = db_.OpenRecordset("tc01");
  EXPECT_TRUE(rs("图片").Thumbnail().isEmpty());
}

// A process killed in the middle of renumbering (inside its transaction and
// between statements outside one) leaves every row with its own picture.
TEST_P(Pictures, AKillInTheMiddleOfRenumberingLosesNothing) {
  for (int i = 1; i <= 20; ++i) addRow(i, picture(30000 + i, i));
  for (const bool inTransaction : {true, false}) {
    db_.Close();
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      dao::Database db = dao::OpenDatabase(path_);
      if (inTransaction) db.BeginTrans();
      dao::Recordset rs = db.OpenRecordset("SELECT * FROM tc01 ORDER BY 序号 DESC");
      for (int k = 0; !rs.EOF(); rs.MoveNext(), ++k) {
        if (k == 10) raise(SIGKILL);
        rs.Edit();
        rs("序号") = Variant(rs("序号").Value().toLong() + 100);
        rs.Update();
      }
      _exit(0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));
    db_ = dao::OpenDatabase(path_);
    dao::Recordset rs = db_.OpenRecordset("SELECT * FROM tc01");
    EXPECT_EQ(rs.RecordCount(), 20);
    for (; !rs.EOF(); rs.MoveNext()) {
      const int seed = rs("序号").Value().toLong() % 100;
      EXPECT_EQ(rs("图片").Value().toBytes(), picture(30000 + seed, seed)) << "row " << seed;
    }
    if (inTransaction) EXPECT_EQ(db_.OpenRecordset("SELECT * FROM tc01 WHERE 序号 > 100").RecordCount(), 0);
    else EXPECT_EQ(db_.OpenRecordset("SELECT * FROM tc01 WHERE 序号 > 100").RecordCount(), 10);
    db_.Execute("UPDATE tc01 SET 序号 = 序号 % 100");
  }
}

// ---- Thumbnails --------------------------------------------------------------------

TEST_P(Pictures, AThumbnailIsReadOnlyWhileItsPictureIsUnchanged) {
  const QByteArray a = picture(80000, 10), b = picture(80000, 11);
  const int64_t r1 = addRow(1, a, "r", QByteArray("thumb-a"));
  const int64_t r2 = addRow(2, b);
  dao::Recordset rs = db_.OpenRecordset("SELECT * FROM tc01 ORDER BY 序号");
  auto reader = dao::PictureReader::Open(path_);
  if (GetParam() == Layout::Inline) {
    // a picture inside its row has no lasting identity: no thumbnail is kept
    EXPECT_TRUE(rs("图片").Thumbnail().isEmpty());
    const dao::PictureReader::Bytes p = reader->ReadPicture("tc01", "图片", r1);
    EXPECT_EQ(p.bytes, a);
    EXPECT_FALSE(p.id.stored());
    EXPECT_FALSE(reader->StoreThumbnail(p.id, "thumb-a"));
    EXPECT_TRUE(reader->StoredThumbnail("tc01", "图片", r1).thumbnail.isEmpty());
    return;
  }
  EXPECT_EQ(rs("图片").Thumbnail(), QByteArray("thumb-a"));
  EXPECT_EQ(rs.TableName(), QStringLiteral("tc01"));
  EXPECT_EQ(rs.RowId(), r1);

  dao::PictureReader::Thumb t = reader->StoredThumbnail("tc01", "图片", r1);
  EXPECT_EQ(t.thumbnail, QByteArray("thumb-a"));
  EXPECT_EQ(t.size, a.size());
  // the second row has none yet: a worker reads the picture and stores one
  t = reader->StoredThumbnail("tc01", "图片", r2);
  EXPECT_TRUE(t.thumbnail.isEmpty());
  const dao::PictureReader::Bytes p = reader->ReadPicture("tc01", "图片", r2);
  EXPECT_EQ(p.bytes, b);
  EXPECT_EQ(p.id, t.id);
  EXPECT_TRUE(p.id.lasting());
  EXPECT_TRUE(reader->StoreThumbnail(p.id, "thumb-b"));
  rs.MoveNext();
  EXPECT_EQ(rs("图片").Thumbnail(), QByteArray("thumb-b"));

  // a small edit keeps it
  rs.Edit();
  rs("备注") = Variant("x");
  rs.Update();
  EXPECT_EQ(rs("图片").Thumbnail(), QByteArray("thumb-b"));
  db_.Execute("UPDATE tc01 SET 序号 = 序号 + 1");
  EXPECT_EQ(rs("图片").Thumbnail(), QByteArray("thumb-b"));

  // another program changes the picture: the old thumbnail is gone, and a
  // thumbnail made from the old bytes is refused
  {
    Raw raw(path_);
    raw.execBlob(QStringLiteral("UPDATE tc01 SET 图片 = ? WHERE rowid = %1").arg(r2), a);
  }
  EXPECT_TRUE(rs("图片").Thumbnail().isEmpty());
  EXPECT_TRUE(reader->StoredThumbnail("tc01", "图片", r2).thumbnail.isEmpty());
  reader->StoreThumbnail(p.id, "thumb-old");  // belongs to the old bytes' store row, not to the row
  EXPECT_TRUE(rs("图片").Thumbnail().isEmpty());
  EXPECT_EQ(pictureOf(3), a);
  // another program changes the bytes of a store row in place: its thumbnail
  // goes, and one made from the bytes before is refused
  const dao::PictureReader::Thumb now = reader->StoredThumbnail("tc01", "图片", r2);
  const dao::PictureReader::Bytes nowBytes = reader->ReadPicture("tc01", "图片", r2);
  EXPECT_TRUE(reader->StoreThumbnail(nowBytes.id, "thumb-now"));
  EXPECT_EQ(rs("图片").Thumbnail(), QByteArray("thumb-now"));
  {
    Raw raw(path_);
    raw.execBlob(QStringLiteral("UPDATE MSysQvPictures SET bytes = ? WHERE id = %1").arg(now.id.ref), b);
  }
  EXPECT_TRUE(rs("图片").Thumbnail().isEmpty());
  const dao::PictureReader::Thumb after = reader->StoredThumbnail("tc01", "图片", r2);
  EXPECT_EQ(after.id.ref, now.id.ref);
  EXPECT_NE(after.id.version, now.id.version);
  EXPECT_FALSE(reader->StoreThumbnail(nowBytes.id, "thumb-stale"));
  EXPECT_TRUE(rs("图片").Thumbnail().isEmpty());
  EXPECT_EQ(pictureOf(3), b);

  // a new picture given without a thumbnail drops the old thumbnail; one
  // given with the picture belongs to it
  rs.MoveFirst();
  rs.Edit();
  rs("图片").AppendChunk(b);
  rs.Update();
  EXPECT_TRUE(rs("图片").Thumbnail().isEmpty());
  rs.Edit();
  rs("图片").AppendChunk(a);
  rs("图片").SetThumbnail("thumb-a2");
  rs.Update();
  EXPECT_EQ(rs("图片").Thumbnail(), QByteArray("thumb-a2"));

  // a deleted row leaves none behind, whoever deletes it
  rs.Delete();
  {
    Raw raw(path_);
    raw.exec(QStringLiteral("DELETE FROM tc01 WHERE rowid = %1").arg(r2));
  }
  twoStarts(path_);
  Raw raw(path_);
  EXPECT_EQ(raw.number("SELECT count(*) FROM MSysQvThumbnails WHERE pic <> 0"), 0);
  EXPECT_EQ(raw.stored("MSysQvPictures"), 0);
}

// A worker making thumbnails while the window's connection changes pictures
// and renumbers: no thumbnail ever belongs to another picture than the one
// its row holds, and the worker never stops the edits.
TEST_P(Pictures, AWorkerNeverStoresAThumbnailOfAnOldPicture) {
  if (GetParam() == Layout::Inline) GTEST_SKIP() << "pictures inside their row get no thumbnails";
  std::vector<int64_t> ids;
  for (int i = 1; i <= 8; ++i) ids.push_back(addRow(i, picture(20000 + i, i)));
  auto thumbOf = [](const QByteArray& bytes) { return "thumb:" + QCryptographicHash::hash(bytes, QCryptographicHash::Sha1); };
  std::atomic<bool> stop{false};
  std::atomic<int> stored{0};
  std::thread worker([&] {
    auto reader = dao::PictureReader::Open(path_);
    while (!stop) {
      for (int64_t id : ids) {
        if (!reader->StoredThumbnail("tc01", "图片", id).thumbnail.isEmpty()) continue;
        const dao::PictureReader::Bytes p = reader->ReadPicture("tc01", "图片", id);
        if (p.bytes.isEmpty()) continue;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));  // decoding
        if (reader->StoreThumbnail(p.id, thumbOf(p.bytes))) ++stored;
      }
    }
  });
  struct Join {
    std::atomic<bool>& stop;
    std::thread& t;
    ~Join() {
      stop = true;
      if (t.joinable()) t.join();
    }
  } join{stop, worker};
  for (int round = 0; round < 30; ++round) {
    dao::Recordset rs = db_.OpenRecordset("SELECT * FROM tc01 ORDER BY 序号");
    db_.BeginTrans();
    for (int k = 0; !rs.EOF(); rs.MoveNext(), ++k) {
      rs.Edit();
      if (k == round % 8) rs("图片").AppendChunk(picture(20000 + round, 100 + round));
      rs("备注") = Variant(QString::number(round));
      rs.Update();
    }
    db_.CommitTrans();
    {
      Raw raw(path_);
      raw.execBlob(QStringLiteral("UPDATE tc01 SET 图片 = ? WHERE rowid = %1").arg(ids[(round + 3) % 8]),
                   picture(30000 + round, 200 + round));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  // left alone, the worker gets its thumbnails in
  for (int wait = 0; wait < 300 && stored < 8; ++wait) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  stop = true;
  worker.join();
  EXPECT_GT(stored.load(), 0);
  dao::Recordset rs = db_.OpenRecordset("tc01");
  for (; !rs.EOF(); rs.MoveNext()) {
    const QByteArray t = rs("图片").Thumbnail();
    if (!t.isEmpty()) {
      EXPECT_EQ(t, thumbOf(rs("图片").Value().toBytes())) << "row " << rs.RowId();
    }
  }
}

TEST_P(Pictures, TheStoresAreNeverListed) {
  addRow(1, picture(1000, 12), "r", QByteArray("t"));
  for (const dao::TableDef& t : db_.TableDefs()) EXPECT_FALSE(t.Name().startsWith("MSys")) << t.Name().toStdString();
  EXPECT_EQ(db_.TableDefs().Count(), 1);
  EXPECT_EQ(db_.TableDefs()(0).Fields().Count(), 7);
  EXPECT_EQ(db_.TableDefs()(0).Fields()("图片").Type(), dao::dbLongBinary);
}

// ---- Databases that keep no thumbnails ----------------------------------------------

// Another database (any SQLite file) is read and written as it is: no
// thumbnail is stored, nothing is added to the file, its table choice lists
// its own tables only.
TEST(OtherDatabases, WorkUnchangedAndGainNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath("other.db");
  {
    Raw raw(path);
    raw.exec(QStringLiteral("CREATE TABLE tc07") + QString::fromUtf8(kOldAlbum));
    raw.execBlob("INSERT INTO tc07 (序号, 图片) VALUES (1, ?)", picture(50000, 1));
  }
  auto fileBytes = [&] {
    QFile f(path);
    f.open(QIODevice::ReadOnly);
    return QCryptographicHash::hash(f.readAll(), QCryptographicHash::Sha1);
  };
  const QByteArray before = fileBytes();
  {
    dao::Database db = dao::OpenDatabase(path);
    dao::Recordset rs = db.OpenRecordset("tc07");
    EXPECT_EQ(rs("图片").GetChunk(0, 50000), picture(50000, 1));
    EXPECT_TRUE(rs("图片").Thumbnail().isEmpty());
    auto reader = dao::PictureReader::Open(path);
    const dao::PictureReader::Bytes p = reader->ReadPicture("tc07", "图片", rs.RowId());
    EXPECT_EQ(p.bytes, picture(50000, 1));
    EXPECT_TRUE(reader->StoredThumbnail("tc07", "图片", rs.RowId()).thumbnail.isEmpty());
    EXPECT_FALSE(reader->StoreThumbnail(p.id, "thumb"));
    ASSERT_EQ(db.TableDefs().Count(), 1);
    EXPECT_EQ(db.TableDefs()(0).Name(), QStringLiteral("tc07"));
  }
  EXPECT_EQ(fileBytes(), before);
  {
    dao::Database db = dao::OpenDatabase(path);
    dao::Recordset rs = db.OpenRecordset("tc07");
    rs.Edit();
    rs("图片").AppendChunk(picture(100, 2));
    rs("图片").SetThumbnail("thumb");
    rs.Update();
    EXPECT_TRUE(rs("图片").Thumbnail().isEmpty());
    db.Execute(QStringLiteral("CREATE TABLE tc08") + QString::fromUtf8(kAlbum));
  }
  Raw raw(path);
  EXPECT_EQ(raw.number("SELECT count(*) FROM sqlite_master WHERE name LIKE 'MSysQv%'"), 0);
  EXPECT_EQ(raw.number("SELECT count(*) FROM sqlite_master WHERE sql LIKE '%APART%'"), 0);
}

// An album as databases made before the store hold it: `rows` pictures of
// about 4 MB inside the rows (remarks "r1", "r2", ...).
std::vector<QByteArray> makeOlderAlbum(const QString& path, int rows, int seed) {
  std::vector<QByteArray> pics;
  Raw raw(path);
  raw.exec(QStringLiteral("PRAGMA page_size = 16384"));
  raw.exec(QStringLiteral("CREATE TABLE tc01") + QString::fromUtf8(kOldAlbum));
  for (int i = 1; i <= rows; ++i) {
    pics.push_back(picture(4000000 + i, seed + i));
    raw.execBlob(QStringLiteral("INSERT INTO tc01 (序号, 备注, 图片) VALUES (%1, 'r%1', ?)").arg(i), pics.back());
  }
  return pics;
}

// A database made before the store: at the main window's start the
// pictures inside its albums' rows move into the store, a step of at most
// 8 MB at a time, every row keeping exactly its bytes; the album gets the
// store's declaration, its pictures thumbnails, and the file grows by at
// most one step.
TEST(OlderDatabases, PicturesMoveIntoTheStoreAtTheStart) {
  QTemporaryDir dir;
  const QString path = dir.filePath("kwem.mdb");
  const std::vector<QByteArray> pics = makeOlderAlbum(path, 12, 0);
  Raw(path).exec("INSERT INTO tc01 (序号, 备注) VALUES (13, 'no picture')");
  const qint64 before = QFileInfo(path).size();
  const dao::StoreKeeper::Pass pass = qvtest::StartProgram(path);
  EXPECT_TRUE(pass.finished);
  EXPECT_EQ(pass.moved, 12);
  EXPECT_EQ(pass.restored, QStringList{"tc01"});
  EXPECT_LE(QFileInfo(path).size(), before + (12 << 20));
  Raw raw(path);
  EXPECT_EQ(raw.number("SELECT count(*) FROM tc01 WHERE typeof(图片) = 'integer'"), 12);
  EXPECT_EQ(raw.number("SELECT count(*) FROM sqlite_master WHERE name = 'tc01' AND sql GLOB '*LONGBINARY APART(5)*'"), 1);
  dao::Database db = dao::OpenDatabase(path);
  auto reader = dao::PictureReader::Open(path);
  dao::Recordset rs = db.OpenRecordset("SELECT * FROM tc01 ORDER BY 序号");
  for (int i = 1; i <= 12; ++i, rs.MoveNext()) {
    EXPECT_EQ(rs("备注").Value().toString(), QStringLiteral("r%1").arg(i));
    EXPECT_EQ(rs("图片").GetChunk(0, 5000000), pics[i - 1]) << i;
    const dao::PictureReader::Bytes p = reader->ReadPicture("tc01", "图片", rs.RowId());
    EXPECT_EQ(p.bytes, pics[i - 1]);
    EXPECT_TRUE(reader->StoreThumbnail(p.id, "thumb"));
    EXPECT_EQ(rs("图片").Thumbnail(), QByteArray("thumb"));
  }
  EXPECT_EQ(rs("图片").FieldSize(), 0);
  // nothing more to move, nothing named is deleted
  const dao::StoreKeeper::Pass again = qvtest::StartProgram(path);
  EXPECT_EQ(again.moved, 0);
  EXPECT_TRUE(again.restored.isEmpty());
  qvtest::StartProgram(path);
  EXPECT_EQ(raw.stored("MSysQvPictures"), 12);
}

// Killed half-way through moving an album's pictures into the store, the
// program has lost nothing: every row reads its own bytes, and the next
// start moves the rest.
TEST(OlderDatabases, AKillWhileMovingPicturesLosesNothing) {
  QTemporaryDir dir;
  const QString path = dir.filePath("kwem.mdb");
  const std::vector<QByteArray> pics = makeOlderAlbum(path, 24, 50);
  ASSERT_TRUE(dao::OpenDatabase(path).UsePictureStore());  // the store, as the window's start makes it
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    dao::StoreKeeper::RunOnce(path, qvdata::ownTableStatement, dao::StoreKeeper::NewSession());
    _exit(0);
  }
  {
    // once a step is in, a read holds the file so the next step cannot
    // commit, and the kill comes in the middle of it
    Raw raw(path);
    for (int i = 0; i < 5000; ++i) {
      raw.exec("BEGIN");
      if (raw.number("SELECT count(*) FROM tc01 WHERE typeof(图片) = 'integer'") > 0) break;
      raw.exec("COMMIT");
      usleep(1000);
    }
    usleep(100000);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    raw.exec("COMMIT");
  }
  const int64_t moved = Raw(path).number("SELECT count(*) FROM tc01 WHERE typeof(图片) = 'integer'");
  EXPECT_GT(moved, 0);
  EXPECT_LT(moved, 24);
  auto check = [&](const char* when) {
    dao::Database db = dao::OpenDatabase(path);
    dao::Recordset rs = db.OpenRecordset("SELECT * FROM tc01 ORDER BY 序号");
    for (int i = 1; i <= 24; ++i, rs.MoveNext()) EXPECT_EQ(rs("图片").GetChunk(0, 5000000), pics[i - 1]) << when << " " << i;
  };
  check("after the kill");
  qvtest::StartProgram(path);
  check("after the next start");
  Raw raw(path);
  EXPECT_EQ(raw.number("SELECT count(*) FROM tc01 WHERE typeof(图片) = 'integer'"), 24);
  EXPECT_EQ(raw.number("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"), 0);
}

// A picture too large for one step of the move (here 120 MB) stays inside
// its row: nobody waits for it. While the pass runs another program reads
// the album and writes the file with a busy timeout far below the time its
// copy would hold the file, and never finds it locked; the album gets the
// store's declaration, its other pictures move, and the large one reads
// byte for byte through the recordset and the page workers' reader. Later
// starts leave it where it is.
TEST(OlderDatabases, APictureTooLargeForAStepStaysInItsRowAndNobodyWaits) {
  QTemporaryDir dir;
  const QString path = dir.filePath("kwem.mdb");
  const QByteArray large = picture(120 << 20, 7);
  {
    Raw raw(path);
    raw.exec(QStringLiteral("CREATE TABLE tc01") + QString::fromUtf8(kOldAlbum));
    raw.execBlob("INSERT INTO tc01 (序号, 备注, 图片) VALUES (1, 'r1', ?)", picture(100000, 1));
    raw.execBlob("INSERT INTO tc01 (序号, 备注, 图片) VALUES (2, 'r2', ?)", large);
    raw.execBlob("INSERT INTO tc01 (序号, 备注, 图片) VALUES (3, 'r3', ?)", picture(100000, 3));
    raw.exec("CREATE TABLE 记录 (n INTEGER)");
  }
  ASSERT_TRUE(dao::OpenDatabase(path).UsePictureStore());  // the window's start
  std::atomic<bool> done{false};
  dao::StoreKeeper::Pass pass;
  std::thread keeper([&] {
    pass = dao::StoreKeeper::RunOnce(path, qvdata::ownTableStatement, dao::StoreKeeper::NewSession());
    done = true;
  });
  int tries = 0;
  {
    sqlite3* other = nullptr;
    sqlite3_open(QFile::encodeName(path).constData(), &other);
    sqlite3_busy_timeout(other, 300);
    while (!done) {
      ++tries;
      char* err = nullptr;
      EXPECT_EQ(sqlite3_exec(other, "SELECT count(*), max(备注) FROM tc01", nullptr, nullptr, &err), SQLITE_OK)
          << "read " << tries << ": " << (err ? err : "");
      sqlite3_free(err);
      err = nullptr;
      EXPECT_EQ(sqlite3_exec(other, QStringLiteral("INSERT INTO 记录 VALUES (%1)").arg(tries).toUtf8().constData(), nullptr,
                             nullptr, &err),
                SQLITE_OK)
          << "write " << tries << ": " << (err ? err : "");
      sqlite3_free(err);
      usleep(20000);  // a window's pace, which leaves the keeper its turns
    }
    sqlite3_close(other);
  }
  keeper.join();
  EXPECT_GT(tries, 0);
  EXPECT_TRUE(pass.finished);
  EXPECT_EQ(pass.moved, 2);
  EXPECT_EQ(pass.restored, QStringList{"tc01"});
  Raw raw(path);
  EXPECT_EQ(raw.number("SELECT count(*) FROM sqlite_master WHERE name = 'tc01' AND sql GLOB '*LONGBINARY APART(5)*'"), 1);
  EXPECT_EQ(raw.text("SELECT group_concat(typeof(图片), ' ') FROM (SELECT 图片 FROM tc01 ORDER BY 序号)"),
            QStringLiteral("integer blob integer"));
  const auto readsAsItWas = [&](const char* when) {
    dao::Database db = dao::OpenDatabase(path);
    auto reader = dao::PictureReader::Open(path);
    dao::Recordset rs = db.OpenRecordset("SELECT * FROM tc01 ORDER BY 序号");
    for (int i = 1; i <= 3; ++i, rs.MoveNext()) {
      const QByteArray want = i == 2 ? large : picture(100000, i);
      dao::Field& f = rs("图片");
      EXPECT_EQ(f.FieldSize(), want.size()) << when << " " << i;
      EXPECT_TRUE(f.GetChunk(0, f.FieldSize()) == want) << when << " " << i;
      EXPECT_TRUE(reader->ReadPicture("tc01", "图片", rs.RowId()).bytes == want) << when << " " << i;
    }
  };
  readsAsItWas("after the pass");
  for (int i = 0; i < 2; ++i) {
    const dao::StoreKeeper::Pass again = qvtest::StartProgram(path);
    EXPECT_EQ(again.moved, 0);
    EXPECT_TRUE(again.restored.isEmpty());
  }
  EXPECT_EQ(raw.text("SELECT typeof(图片) FROM tc01 WHERE 序号 = 2"), QStringLiteral("blob"));
  EXPECT_EQ(raw.stored("MSysQvPictures"), 2);
  readsAsItWas("after two more starts");
}

}  // namespace

namespace {

// The process's present address space in bytes.
size_t addressSpace() {
  FILE* f = fopen("/proc/self/statm", "r");
  unsigned long pages = 0;
  if (f) {
    if (fscanf(f, "%lu", &pages) != 1) pages = 0;
    fclose(f);
  }
  return pages * static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

}  // namespace

// A worker's read of a picture too large for the memory left fails on its
// own: the read and its blob handle are given back, so the program's writes
// go on (a read left open would make every later write wait and fail as
// locked).
TEST(PictureReaders, AFailedAllocationGivesTheReadBack) {
#ifdef __SANITIZE_ADDRESS__
  // AddressSanitizer's allocator ends the process where malloc would give
  // null, unless told at the process's start to give null: the test runs
  // again, whole, in a process of its own that is told so.
  static const char* const kNullAllocations = "QV_NULL_ALLOCATION_CHILD";
  if (!qEnvironmentVariableIsSet(kNullAllocations)) {
    QProcess again;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString options = env.value(QStringLiteral("ASAN_OPTIONS"));
    env.insert(QStringLiteral("ASAN_OPTIONS"),
               (options.isEmpty() ? QString() : options + QLatin1Char(':')) + QStringLiteral("allocator_may_return_null=1"));
    env.insert(QString::fromLatin1(kNullAllocations), QStringLiteral("1"));
    again.setProcessEnvironment(env);
    again.setProcessChannelMode(QProcess::MergedChannels);
    again.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--gtest_filter=PictureReaders.AFailedAllocationGivesTheReadBack")});
    ASSERT_TRUE(again.waitForFinished(-1));
    const QByteArray out = again.readAll();
    EXPECT_EQ(again.exitStatus(), QProcess::NormalExit) << out.toStdString();
    EXPECT_EQ(again.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("[  PASSED  ] 1 test.")) << out.toStdString();
    return;
  }
#endif
  QTemporaryDir dir;
  const QString path = dir.filePath("kwem.mdb");
  {
    dao::Database db = dao::CreateDatabase(path);
    db.Execute(QStringLiteral("CREATE TABLE tc01") + QString::fromUtf8(kAlbum));
    Raw raw(path);
    raw.exec("INSERT INTO tc01 (序号, 图片) VALUES (1, zeroblob(256000000))");  // moved into the store
    raw.exec("INSERT INTO tc01 (序号, 图片) VALUES (2, x'00')");
  }
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    int code = 0;
    {
      auto reader = dao::PictureReader::Open(path);
      // no room for the picture's 256 MB, room for everything else
      rlimit limit{};
      getrlimit(RLIMIT_AS, &limit);
      limit.rlim_cur = addressSpace() + (96u << 20);
      setrlimit(RLIMIT_AS, &limit);
      if (!reader->ReadPicture("tc01", "图片", 1).bytes.isEmpty()) code = 2;
      if (reader->ReadPicture("tc01", "图片", 2).bytes != QByteArray(1, '\0')) code = 3;
      // another connection writes while the reader lives on
      sqlite3* db = nullptr;
      sqlite3_open(QFile::encodeName(path).constData(), &db);
      sqlite3_busy_timeout(db, 500);
      if (sqlite3_exec(db, "BEGIN IMMEDIATE; UPDATE tc01 SET 序号 = 3 WHERE 序号 = 2; COMMIT", nullptr, nullptr,
                       nullptr) != SQLITE_OK)
        code = 4;
      sqlite3_close(db);
    }
    _exit(code);
  }
  int status = 0;
  waitpid(child, &status, 0);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0) << "2: the large read gave bytes, 3: the next read failed, 4: the write failed";
}

// A file of the picture store's first layout (store rows filed by table, field
// and rowid, thumbnails tagged with a hash of the picture's head, triggers
// that deleted bytes row by row): opened by the main window it takes this
// layout; every picture stays, and the old triggers no longer delete bytes a
// copied row shares.
TEST(OlderDatabases, TheStoresFirstLayoutIsBroughtUpToDate) {
  QTemporaryDir dir;
  const QString path = dir.filePath("kwem.mdb");
  {
    Raw raw(path);
    raw.exec("CREATE TABLE MSysQvPictures (id INTEGER PRIMARY KEY AUTOINCREMENT, tbl TEXT COLLATE NOCASE, "
             "fld TEXT COLLATE NOCASE, rid INTEGER, bytes BLOB)");
    raw.exec("CREATE INDEX MSysQvPicturesRow ON MSysQvPictures (tbl, fld, rid)");
    raw.exec("CREATE TABLE MSysQvThumbs (tbl TEXT COLLATE NOCASE, rid INTEGER, fld TEXT COLLATE NOCASE, tag BLOB, "
             "thumb BLOB, PRIMARY KEY (tbl, rid, fld))");
    raw.exec("CREATE TABLE tc01 (\"序号\" LONG, \"编号\" TEXT(10) COLLATE NOCASE, \"备注\" TEXT(50) COLLATE NOCASE, "
             "\"图片\" LONGBINARY APART(3))");
    raw.exec("CREATE TRIGGER \"MSysQvPicturesD_tc01\" AFTER DELETE ON tc01 BEGIN "
             "DELETE FROM MSysQvThumbs WHERE tbl = 'tc01' AND rid = old.rowid; "
             "DELETE FROM MSysQvPictures WHERE id = old.\"图片\" AND typeof(old.\"图片\") = 'integer'; END");
    for (int i = 1; i <= 2; ++i) {
      raw.execBlob(QStringLiteral("INSERT INTO MSysQvPictures (tbl, fld, rid, bytes) VALUES ('tc01', '图片', %1, ?)").arg(i),
                   picture(30000 + i, i));
      raw.exec(QStringLiteral("INSERT INTO tc01 (序号, 图片) VALUES (%1, %1)").arg(i));
      raw.exec(QStringLiteral("INSERT INTO MSysQvThumbs VALUES ('tc01', %1, '图片', 'tag', 'thumb')").arg(i));
    }
  }
  {
    dao::Database db = dao::OpenDatabase(path);
    db.UsePictureStore();
  }
  Raw raw(path);
  EXPECT_EQ(raw.number("SELECT count(*) FROM sqlite_master WHERE name IN ('MSysQvThumbs', 'MSysQvPicturesRow', "
                       "'MSysQvPicturesD_tc01')"),
            0);
  raw.exec("INSERT INTO tc01 SELECT * FROM tc01 WHERE 序号 = 1");
  raw.exec("UPDATE tc01 SET 序号 = 3 WHERE rowid = (SELECT max(rowid) FROM tc01)");
  raw.exec("DELETE FROM tc01 WHERE 序号 = 1");
  dao::Database db = dao::OpenDatabase(path);
  db.UsePictureStore();
  dao::Recordset rs = db.OpenRecordset("SELECT * FROM tc01 ORDER BY 序号");
  ASSERT_EQ(rs.RecordCount(), 2);
  EXPECT_EQ(rs("图片").GetChunk(0, 1 << 20), picture(30002, 2));
  rs.MoveNext();
  EXPECT_EQ(rs("图片").GetChunk(0, 1 << 20), picture(30001, 1));
  EXPECT_EQ(raw.stored("MSysQvPictures"), 2);
  // pictures written from now on go in the way of this layout
  raw.execBlob("INSERT INTO tc01 (序号, 图片) VALUES (4, ?)", picture(100, 4));
  EXPECT_EQ(raw.number("SELECT typeof(图片) = 'integer' FROM tc01 WHERE 序号 = 4"), 1);
  EXPECT_EQ(raw.number("SELECT count(*) FROM sqlite_master WHERE type = 'trigger' AND tbl_name = 'tc01'"), 2);
}

// ---- Reclaiming while others write ------------------------------------------------

// The start's reclaim with another program committing small changes all the
// while, on a file with large tables that are no album (one of them without
// rowid): the pass finishes, every one of the other program's commits gets
// in within its wait, a picture whose reference the other program writes
// back into the album during the pass (the album may have been read
// already) stays, and no picture goes, since no reading was of one state.
// The next start, with the file left alone, deletes the picture unnamed at
// both starts and keeps the pictures named only far into the large tables.
TEST(Reclaim, FinishesWhileAnotherProgramKeepsCommitting) {
  QTemporaryDir dir;
  const QString path = dir.filePath("kwem.mdb");
  {
    dao::Database db = dao::CreateDatabase(path);
    db.Execute(QStringLiteral("CREATE TABLE tc01") + QString::fromUtf8(kAlbum));
    for (int k = 1; k <= 5; ++k)
      db.Execute(QStringLiteral("INSERT INTO tc01 (序号, 图片) VALUES (?, ?)"), {Variant(k), Variant(picture(20000, 40 + k))});
  }
  Raw raw(path);
  raw.exec("CREATE TABLE 流水 (id INTEGER, a TEXT, b REAL)");
  raw.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 600000) "
           "INSERT INTO 流水 SELECT i, 'x' || (i % 100), i * 0.5 FROM n");
  raw.exec("CREATE TABLE 索引 (k TEXT COLLATE NOCASE, n INTEGER, v, PRIMARY KEY (k, n)) WITHOUT ROWID");
  raw.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 200000) "
           "INSERT INTO 索引 SELECT 'K' || (i % 1000), i, i FROM n");
  const int64_t held = raw.number("SELECT 图片 FROM tc01 WHERE 序号 = 2");
  const int64_t dropped = raw.number("SELECT 图片 FROM tc01 WHERE 序号 = 3");
  // the last rows the scan reads, as a real and as text
  raw.exec("UPDATE 流水 SET b = (SELECT 图片 FROM tc01 WHERE 序号 = 4) * 1.0 WHERE rowid = 600000");
  raw.exec("UPDATE 索引 SET v = (SELECT CAST(图片 AS TEXT) FROM tc01 WHERE 序号 = 5) WHERE k = 'k999' AND n = 199999");
  const QList<QByteArray> farIds = raw.column("SELECT 图片 FROM tc01 WHERE 序号 >= 4");
  raw.exec("DELETE FROM tc01 WHERE 序号 >= 2");
  qvtest::StartProgram(path);
  ASSERT_EQ(raw.number("SELECT count(*) FROM MSysQvUnnamed"), 2);

  // the next start, as the keeper runs it: passes a second apart until one finishes
  std::atomic<bool> done{false};
  dao::StoreKeeper::Pass pass;
  const auto started = std::chrono::steady_clock::now();
  std::thread keeper([&] {
    const uint64_t session = dao::StoreKeeper::NewSession();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (std::chrono::steady_clock::now() < deadline) {
      pass = dao::StoreKeeper::RunOnce(path, {}, session);
      if (pass.finished) break;
      std::this_thread::sleep_for(std::chrono::seconds(1));
    }
    done = true;
  });
  sqlite3* other = nullptr;
  sqlite3_open(QFile::encodeName(path).constData(), &other);
  sqlite3_busy_timeout(other, 5000);
  int commits = 0, failed = 0;
  bool writtenBack = false, finishedBeforeWriteBack = false;
  for (int k = 1; !done; ++k) {
    const QByteArray change = QStringLiteral("UPDATE 流水 SET b = b + 1 WHERE rowid = %1").arg(k % 600000 + 1).toUtf8();
    if (sqlite3_exec(other, change.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) ++failed;
    ++commits;
    // The keeper reads the album (three rows) first, then the large table
    // for a good second: a moment after it began, the album has been read.
    if (!writtenBack && std::chrono::steady_clock::now() - started > std::chrono::milliseconds(200)) {
      finishedBeforeWriteBack = done;
      const QByteArray back = QStringLiteral("INSERT INTO tc01 (序号, 图片) VALUES (2, %1)").arg(held).toUtf8();
      if (sqlite3_exec(other, back.constData(), nullptr, nullptr, nullptr) != SQLITE_OK) ++failed;
      writtenBack = true;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  keeper.join();
  sqlite3_close(other);
  EXPECT_TRUE(pass.finished) << "the pass did not finish in 60 s while another program committed";
  EXPECT_TRUE(pass.unsettled);
  EXPECT_EQ(pass.reclaimed, 0);
  EXPECT_EQ(failed, 0) << "of " << commits << " commits";
  EXPECT_TRUE(writtenBack);
  EXPECT_FALSE(finishedBeforeWriteBack);
  EXPECT_EQ(raw.number(QStringLiteral("SELECT count(*) FROM MSysQvPictures WHERE id = %1").arg(held)), 1);
  EXPECT_EQ(raw.number(QStringLiteral("SELECT count(*) FROM MSysQvPictures WHERE id = %1").arg(dropped)), 1);
  const dao::StoreKeeper::Pass quiet = dao::StoreKeeper::RunOnce(path, {}, dao::StoreKeeper::NewSession());
  EXPECT_FALSE(quiet.unsettled);
  EXPECT_EQ(quiet.reclaimed, 1);
  EXPECT_EQ(raw.number(QStringLiteral("SELECT count(*) FROM MSysQvPictures WHERE id = %1").arg(held)), 1);
  EXPECT_EQ(raw.number(QStringLiteral("SELECT count(*) FROM MSysQvPictures WHERE id = %1").arg(dropped)), 0);
  for (const QByteArray& id : farIds)
    EXPECT_EQ(raw.number(QStringLiteral("SELECT count(*) FROM MSysQvPictures WHERE id = %1").arg(QString::fromUtf8(id))), 1);
  dao::Database db = dao::OpenDatabase(path);
  dao::Recordset rs = db.OpenRecordset("SELECT * FROM tc01 WHERE 序号 = 2");
  ASSERT_FALSE(rs.EOF());
  EXPECT_EQ(rs("图片").GetChunk(0, 1 << 20), picture(20000, 42));
}
