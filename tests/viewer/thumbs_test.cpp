// The page grid's pictures: read and decoded apart from the window, stored
// thumbnails, remembered pages and pictures changed behind the window's back.
#include "viewer_fixture.h"

#include "platform/dao/pictures.h"
#include "support/raw_sqlite.h"
#include "viewer/tppages.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace {

// A JPEG of one colour with a dark corner block (so pictures of one size
// and different colours differ in length too).
QByteArray jpeg(int w, int h, QColor c, int seed = 0) {
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(c);
  QPainter p(&img);
  for (int i = 0; i <= seed; ++i) p.fillRect(i * 7 % w, i * 5 % h, 3 + i, 2 + i, QColor(i * 40 % 256, 20, 90));
  p.end();
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "JPG", 90);
  return out;
}

const QColor kColours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta, Qt::gray, Qt::white};

// The colour at the middle of a cell's picture.
QColor middle(const ui::Picture& p) {
  const QImage& img = p.image();
  return img.isNull() ? QColor() : img.pixelColor(img.width() / 2, img.height() / 2);
}

bool near(QColor a, QColor b) {
  return std::abs(a.red() - b.red()) < 40 && std::abs(a.green() - b.green()) < 40 &&
         std::abs(a.blue() - b.blue()) < 40;
}

}  // namespace

class ThumbsTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    viewer::pageLoader().waitIdle();
  }
  void TearDown() override {
    viewer::pageLoader().waitIdle();
    ViewerTest::TearDown();
  }

  // Album tc01, current at start-up, of `rows` pictures of w x h pixels, each of its own colour.
  void makeAlbum(int rows, int w, int h) {
    dao::Database d = db();
    d.Execute(QStringLiteral("CREATE TABLE tc01 ([序号] LONG,[编号] TEXT(10),[大小] SINGLE,[规格] TEXT(12),"
                             "[日期] DATETIME,[图片] LONGBINARY,[备注] TEXT(50))"));
    d.Execute(QStringLiteral("INSERT INTO tcbm ([序号],[表名],[标题],[备注]) VALUES (2,'tc01','色块','')"));
    dao::Recordset rs = d.OpenRecordset(QStringLiteral("tc01"));
    for (int i = 0; i < rows; ++i) {
      const QByteArray bytes = jpeg(w, h, kColours[i % 8], i);
      rs.AddNew();
      rs(QStringLiteral("序号")) = rt::Variant(int32_t(i + 1));
      rs(QStringLiteral("大小")) = rt::Variant(float(bytes.size() / 1000.0));
      rs(QStringLiteral("规格")) = rt::Variant(QStringLiteral("%1 * %2").arg(w).arg(h));
      rs(QStringLiteral("图片")).AppendChunk(bytes);
      rs.Update();
    }
    setSetting("当前像册", rt::Variant(QStringLiteral("01")));
  }

  // Draws the first page with `cols` columns.
  frmTp& openWith(const QString& cols) {
    frmTp& f = open();
    f.txtLs.setText(cols);
    f.tlb1.clickButton("xs");
    viewer::pageLoader().waitIdle();
    return f;
  }

  // A plain UPDATE from a connection of its own.
  void replacePicture(int number, const QByteArray& bytes) {
    db().Execute(QStringLiteral("UPDATE tc01 SET [图片] = ? WHERE [序号] = ?"),
                 {rt::Variant(bytes), rt::Variant(int32_t(number))});
  }

  int64_t rowIdOf(int number) {
    dao::Recordset rs =
        db().OpenRecordset(QStringLiteral("SELECT * FROM tc01 WHERE [序号] = ?"), {rt::Variant(int32_t(number))});
    return rs.RowId();
  }

  // Whether the data layer keeps thumbnails in this database (tried on a table of its own).
  bool keepsThumbnails() {
    dao::Database d = db();
    d.Execute(QStringLiteral("CREATE TABLE tc09 ([序号] LONG,[图片] LONGBINARY)"));
    dao::Recordset rs = d.OpenRecordset(QStringLiteral("tc09"));
    rs.AddNew();
    rs(QStringLiteral("序号")) = rt::Variant(int32_t(1));
    rs(QStringLiteral("图片")).AppendChunk(jpeg(64, 48, Qt::black));
    rs.Update();
    rs.MoveFirst();
    auto r = dao::PictureReader::Open(folder.databasePath());
    const auto t = r->StoredThumbnail("tc09", "图片", rs.RowId());
    return r->StoreThumbnail(t.id, jpeg(64, 48, Qt::black));
  }
};

// Paging forward finds the next page prepared while the first was looked at,
// and paging back draws the page just seen from memory: no picture is read.
TEST_F(ThumbsTest, NextPageIsPreparedAndPagingBackReadsNoPicture) {
  makeAlbum(8, 320, 240);
  frmTp& f = openWith(QStringLiteral("2列"));
  ASSERT_EQ(f.myzs, 4);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(middle(f.imgXs[i].Picture()), kColours[i])) << i;
  const int64_t read = viewer::PageLoader::picturesRead();
  f.tlb1.clickButton("xy");
  viewer::pageLoader().waitIdle();
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(middle(f.imgXs[i].Picture()), kColours[4 + i])) << i;
  EXPECT_EQ(viewer::PageLoader::picturesRead(), read);
  f.tlb1.clickButton("sy");
  viewer::pageLoader().waitIdle();
  EXPECT_EQ(viewer::PageLoader::picturesRead(), read);
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(middle(f.imgXs[i].Picture()), kColours[i])) << i;
  EXPECT_TRUE(f.imgXs[0].Tag().startsWith("序号：1 "));
  EXPECT_FALSE(QFile::exists(folder.filePath("ls.tmp")));
}

// A picture replaced by a plain UPDATE from another connection shows at the
// next drawing of its page, although that page was remembered; a row deleted
// from another connection leaves its cell empty.
TEST_F(ThumbsTest, APictureChangedByAnotherConnectionShowsOnTheNextDrawing) {
  makeAlbum(8, 320, 240);
  QColor was = kColours[1];
  for (const QString& cols : {QStringLiteral("2列"), QStringLiteral("6列")}) {
    SCOPED_TRACE(cols.toStdString());
    frmTp& f = openWith(cols);
    EXPECT_TRUE(near(middle(f.imgXs[1].Picture()), was));
    const QColor now = cols.startsWith('2') ? QColor(Qt::black) : QColor(Qt::darkYellow);
    replacePicture(2, jpeg(cols.startsWith('2') ? 480 : 400, 360, now, 3));
    f.tlb1.clickButton("ty");
    viewer::pageLoader().waitIdle();
    EXPECT_TRUE(near(middle(f.imgXs[1].Picture()), now));
    was = now;
    EXPECT_TRUE(near(middle(f.imgXs[0].Picture()), kColours[0]));
    if (cols.startsWith('6')) {
      db().Execute(QStringLiteral("DELETE FROM tc01 WHERE [序号] = 3"));
      f.tlb1.clickButton("ty");
      viewer::pageLoader().waitIdle();
      EXPECT_TRUE(f.imgXs[2].Picture().isEmpty());
      EXPECT_TRUE(near(middle(f.imgXs[3].Picture()), kColours[3]));
    }
    ui::Unload(f);
    ui::flushUnloadedForms();
  }
}

// Small cells: the first view makes a thumbnail of each picture and stores
// it; the next view (memory forgotten) draws from the thumbnails without
// reading a picture; a changed picture's thumbnail is never used.
TEST_F(ThumbsTest, FirstViewStoresThumbnailsThatTheNextViewUses) {
  makeAlbum(6, 1600, 1200);
  if (!keepsThumbnails()) GTEST_SKIP() << "this database keeps no thumbnails";
  frmTp& f = openWith(QStringLiteral("6列"));
  auto reader = dao::PictureReader::Open(folder.databasePath());
  for (int n = 1; n <= 6; ++n) {
    const auto t = reader->StoredThumbnail("tc01", "图片", rowIdOf(n));
    ASSERT_FALSE(t.thumbnail.isEmpty()) << n;
    EXPECT_EQ(ui::ProbePicture(t.thumbnail).size, QSize(ui::kThumbnailSide, ui::kThumbnailSide * 3 / 4)) << n;
  }
  viewer::pageLoader().forget();
  const int64_t read = viewer::PageLoader::picturesRead();
  const int64_t used = viewer::PageLoader::thumbnailsUsed();
  f.tlb1.clickButton("ty");
  viewer::pageLoader().waitIdle();
  EXPECT_EQ(viewer::PageLoader::picturesRead(), read);
  EXPECT_EQ(viewer::PageLoader::thumbnailsUsed(), used + 6);
  for (int i = 0; i < 6; ++i) EXPECT_TRUE(near(middle(f.imgXs[i].Picture()), kColours[i])) << i;

  replacePicture(3, jpeg(1600, 1200, Qt::black, 9));
  viewer::pageLoader().forget();
  f.tlb1.clickButton("ty");
  viewer::pageLoader().waitIdle();
  EXPECT_EQ(viewer::PageLoader::picturesRead(), read + 1);
  EXPECT_TRUE(near(middle(f.imgXs[2].Picture()), Qt::black));
  // and the new picture has its own thumbnail now
  EXPECT_TRUE(near(middle(ui::LoadPictureData(reader->StoredThumbnail("tc01", "图片", rowIdOf(3)).thumbnail)),
                   Qt::black));
}

// A stored thumbnail that is no use (bytes that are no picture, a thumbnail of
// an earlier version's size) is made again when its cell is next drawn at a
// size thumbnails serve, and the view after draws every cell from the stored
// thumbnails. Cells too large for a thumbnail leave the stored ones as they
// are, and a good one is never made again.
TEST_F(ThumbsTest, UnusableStoredThumbnailsAreMadeAgain) {
  makeAlbum(6, 1600, 1200);
  if (!keepsThumbnails()) GTEST_SKIP() << "this database keeps no thumbnails";
  frmTp& f = openWith(QStringLiteral("6列"));
  const QString ofRow = QStringLiteral("(SELECT 图片 FROM tc01 WHERE 序号 = %1)");
  {
    qvtest::RawSqlite raw(folder.databasePath());
    raw.exec(QStringLiteral("UPDATE MSysQvThumbnails SET thumb = x'00ff' WHERE pic = ") + ofRow.arg(2));
    raw.execBlob(QStringLiteral("UPDATE MSysQvThumbnails SET thumb = ? WHERE pic = ") + ofRow.arg(3),
                 jpeg(384, 288, kColours[2], 2));
    raw.execBlob(QStringLiteral("UPDATE MSysQvThumbnails SET thumb = ? WHERE pic = ") + ofRow.arg(4),
                 jpeg(160, 120, kColours[3], 3));
    // a good thumbnail, told apart by its colour
    raw.execBlob(QStringLiteral("UPDATE MSysQvThumbnails SET thumb = ? WHERE pic = ") + ofRow.arg(5),
                 jpeg(ui::kThumbnailSide, ui::kThumbnailSide * 3 / 4, Qt::black));
  }
  auto reader = dao::PictureReader::Open(folder.databasePath());
  auto stored = [&](int n) { return reader->StoredThumbnail("tc01", "图片", rowIdOf(n)).thumbnail; };
  auto redraw = [&](const QString& cols) {
    viewer::pageLoader().forget();
    f.txtLs.setText(cols);
    f.tlb1.clickButton("xs");
    viewer::pageLoader().waitIdle();
  };

  redraw(QStringLiteral("2列"));
  EXPECT_EQ(stored(2), QByteArray::fromHex("00ff"));
  EXPECT_EQ(ui::ProbePicture(stored(3)).size, QSize(384, 288));
  EXPECT_EQ(ui::ProbePicture(stored(4)).size, QSize(160, 120));

  redraw(QStringLiteral("6列"));
  const int64_t read = viewer::PageLoader::picturesRead();
  const int64_t used = viewer::PageLoader::thumbnailsUsed();
  redraw(QStringLiteral("6列"));
  EXPECT_EQ(viewer::PageLoader::picturesRead(), read);
  EXPECT_EQ(viewer::PageLoader::thumbnailsUsed(), used + 6);
  for (int i = 0; i < 6; ++i)
    EXPECT_TRUE(near(middle(f.imgXs[i].Picture()), i == 4 ? QColor(Qt::black) : kColours[i])) << i;
  for (int n : {2, 3, 4}) {
    const QByteArray bytes = stored(n);
    EXPECT_EQ(ui::ProbePicture(bytes).size, QSize(ui::kThumbnailSide, ui::kThumbnailSide * 3 / 4)) << n;
    ui::Picture thumb;
    try {
      thumb = ui::LoadPictureData(bytes);
    } catch (const std::exception&) {
    }
    EXPECT_TRUE(near(middle(thumb), kColours[n - 1])) << n;
  }
}

// Cells larger than a thumbnail show the picture itself, decoded at their size.
TEST_F(ThumbsTest, LargeCellsShowThePictureItself) {
  makeAlbum(2, 1600, 1200);
  frmTp& f = openWith(QStringLiteral("1列"));
  const ui::Picture& p = f.imgXs[0].Picture();
  EXPECT_EQ(p.fullPixelSize(), QSize(1600, 1200));
  EXPECT_NEAR(p.pixelWidth(), ui::twipsToPixels(f.imgXs[0].Width()), 1);
  EXPECT_GT(p.pixelWidth(), ui::kThumbnailSide);
  viewer::pageLoader().forget();
  const int64_t read = viewer::PageLoader::picturesRead();
  f.tlb1.clickButton("ty");
  viewer::pageLoader().waitIdle();
  EXPECT_EQ(viewer::PageLoader::picturesRead(), read + 1 + 1);  // this page's picture, and the next page's
}

namespace {

// A 24-bit BMP of w x h pixels: the upper half `top`, the lower half
// `bottom`. BMP rows are stored bottom first, so two such pictures that
// differ only in `top` have the same length and the same first bytes.
QByteArray bmp(int w, int h, QColor top, QColor bottom) {
  QImage img(w, h, QImage::Format_RGB888);
  img.fill(bottom);
  QPainter p(&img);
  p.fillRect(0, 0, w, h / 2, top);
  p.end();
  QByteArray out;
  QBuffer buf(&out);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "BMP");
  return out;
}

QColor upper(const ui::Picture& p) {
  const QImage& img = p.image();
  return img.isNull() ? QColor() : img.pixelColor(img.width() / 2, img.height() / 4);
}

}  // namespace

// Another program changes pictures while the window shows them: a BMP of an
// album of the older layout (picture inside the row) changed only in its
// upper rows, rows renumbered by VACUUM, and the bytes of a store row of the
// program's own layout changed in place. The next drawing shows each row's
// present picture, never one remembered or a stored thumbnail of the old one.
TEST_F(ThumbsTest, PicturesChangedByAnotherProgramShowAtOnceInBothLayouts) {
  const QColor tops[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
  {
    qvtest::RawSqlite raw(folder.databasePath());
    raw.exec("CREATE TABLE tc01 (\"序号\" LONG, \"编号\" TEXT(10), \"大小\" SINGLE, \"规格\" TEXT(12), "
             "\"日期\" DATETIME, \"备注\" TEXT(50), \"图片\" LONGBINARY(5))");
    raw.exec("INSERT INTO tcbm ([序号],[表名],[标题],[备注]) VALUES (2,'tc01','旧相册','')");
    for (int i = 0; i < 4; ++i)
      raw.execBlob(QStringLiteral("INSERT INTO tc01 (序号, 规格, 图片) VALUES (%1, '320 * 240', ?)").arg(i + 1),
                   bmp(320, 240, tops[i], Qt::gray));
  }
  setSetting("当前像册", rt::Variant(QStringLiteral("01")));
  frmTp& f = openWith(QStringLiteral("4列"));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(upper(f.imgXs[i].Picture()), tops[i])) << i;
  auto redraw = [](frmTp& w) {
    w.tlb1.clickButton("ty");
    viewer::pageLoader().waitIdle();
  };
  {
    qvtest::RawSqlite raw(folder.databasePath());
    raw.execBlob("UPDATE tc01 SET 图片 = ? WHERE 序号 = 2", bmp(320, 240, Qt::black, Qt::gray));
  }
  redraw(f);
  EXPECT_TRUE(near(upper(f.imgXs[1].Picture()), Qt::black));
  redraw(f);  // and again, with whatever the first drawing left behind
  EXPECT_TRUE(near(upper(f.imgXs[1].Picture()), Qt::black));
  {
    qvtest::RawSqlite raw(folder.databasePath());
    raw.exec("DELETE FROM tc01 WHERE 序号 = 1");
    raw.exec("VACUUM");
  }
  redraw(f);
  const QColor after[] = {Qt::black, Qt::blue, Qt::yellow};
  for (int i = 0; i < 3; ++i) EXPECT_TRUE(near(upper(f.imgXs[i].Picture()), after[i])) << i;
  ui::Unload(f);
  ui::flushUnloadedForms();

  // the program's own layout: thumbnails stored by the first drawing
  {
    dao::Database d = db();
    d.Execute(QStringLiteral("DROP TABLE tc01"));
    d.Execute(QStringLiteral("DELETE FROM tcbm WHERE [表名] = 'tc01'"));
  }
  makeAlbum(4, 1600, 1200);
  frmTp& g = openWith(QStringLiteral("6列"));
  for (int i = 0; i < 4; ++i) EXPECT_TRUE(near(middle(g.imgXs[i].Picture()), kColours[i])) << i;
  redraw(g);  // from memory and stored thumbnails now
  {
    qvtest::RawSqlite raw(folder.databasePath());
    raw.execBlob("UPDATE MSysQvPictures SET bytes = ? WHERE id = (SELECT 图片 FROM tc01 WHERE 序号 = 3)",
                 jpeg(1600, 1200, Qt::black, 9));
  }
  redraw(g);
  EXPECT_TRUE(near(middle(g.imgXs[2].Picture()), Qt::black));
  viewer::pageLoader().forget();
  redraw(g);
  EXPECT_TRUE(near(middle(g.imgXs[2].Picture()), Qt::black));
  for (int i : {0, 1, 3}) EXPECT_TRUE(near(middle(g.imgXs[i].Picture()), kColours[i])) << i;
}
