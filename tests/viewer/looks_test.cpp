// How pictures look: a cell of the page grid, at its first view or drawn from
// a stored thumbnail, looks like the picture scaled straight to the cell; a
// BMP with an alpha channel shows the same in the page grid, the single view
// and the editor.
#include "viewer_fixture.h"

#include "data/tables.h"
#include "dialogs/dialogs.h"
#include "editor/editor.h"
#include "editor/frmcl.h"
#include "platform/ui/look_pictures.h"
#include "platform/ui/render.h"
#include "support/flat_pictures.h"
#include "support/render_form.h"
#include "viewer/tppages.h"
#include "viewer/tpthumbs.h"

#include <QImage>

#include <cstdio>
#include <vector>

namespace {

// What the window shows of a control: the window rendered, cut to the control.
QImage shownOf(ui::Form& form, ui::Control& c) {
  const QImage all = ui::renderToImage(form);
  QWidget* w = c.widget();
  return all.copy(QRect(w->mapTo(form.window(), QPoint(0, 0)), w->size()));
}

}  // namespace

class LooksTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    dialogs::registerForms();
    editor::registerForms();
    viewer::pageLoader().waitIdle();
  }
  void TearDown() override {
    viewer::pageLoader().setFirstViews(false);
    viewer::pageLoader().waitIdle();
    ViewerTest::TearDown();
  }

  // Album tc01, current at start-up, of one row per picture (numbered 1..).
  void makeAlbum(const std::vector<QByteArray>& pictures) {
    dao::Database d = db();
    d.Execute(qvdata::albumCreateStatement(QStringLiteral("tc01")));
    d.Execute(QStringLiteral("INSERT INTO tcbm ([序号],[表名],[标题],[备注]) VALUES (2,'tc01','照片','')"));
    dao::Recordset rs = d.OpenRecordset(QStringLiteral("tc01"));
    int n = 0;
    for (const QByteArray& bytes : pictures) {
      const QSize size = ui::ProbePicture(bytes).size;
      rs.AddNew();
      rs(QStringLiteral("序号")) = rt::Variant(int32_t(++n));
      rs(QStringLiteral("大小")) = rt::Variant(float(bytes.size() / 1000.0));
      rs(QStringLiteral("规格")) = rt::Variant(QStringLiteral("%1 * %2").arg(size.width()).arg(size.height()));
      rs(QStringLiteral("图片")).AppendChunk(bytes);
      rs.Update();
    }
    setSetting("当前像册", rt::Variant(QStringLiteral("01")));
  }

  // Draws the first page again with `cols` columns.
  void draw(frmTp& f, int cols) {
    f.txtLs.setText(QStringLiteral("%1列").arg(cols));
    f.tlb1.clickButton("ty");
    viewer::pageLoader().waitIdle();
  }
};

// A landscape, an upright and a 6:1 panorama photo at every column count:
// each cell, at its first view and again drawn from what that view stored,
// differs from the picture scaled straight to the cell by a few levels at
// most, as a cell decoded straight at its size always did (a thumbnail scaled
// down to a cell by less than two, made from a decode of about its own size
// or with halved colour, blurs the cell by twice that and more).
TEST_F(LooksTest, CellsLookLikeThePictureScaledStraightToThem) {
  struct Layout {
    const char* name;
    QSize size;
  };
  const Layout layouts[] = {{"landscape", {3200, 2400}}, {"upright", {2400, 3200}}, {"panorama", {7200, 1200}}};
  std::vector<QByteArray> pictures;
  std::vector<QImage> full;
  for (const Layout& l : layouts) {
    pictures.push_back(qvtest::photoLikeJpeg(l.size.width(), l.size.height(), quint32(pictures.size() + 7)));
    full.push_back(ui::LoadPictureData(pictures.back()).image());
  }
  makeAlbum(pictures);
  frmTp& f = open();
  const bool print = qEnvironmentVariableIsSet("QV_LOOKS_TABLE");  // the differences as a table
  for (int cols = 1; cols <= 6; ++cols) {
    for (const bool first : {true, false}) {
      // the first view neither uses nor trusts a stored thumbnail (and stores
      // new ones); the second finds only what the first stored
      viewer::pageLoader().setFirstViews(first);
      viewer::pageLoader().forget();
      const int64_t used = viewer::PageLoader::thumbnailsUsed();
      draw(f, cols);
      for (size_t i = 0; i < full.size(); ++i) {
        SCOPED_TRACE(QStringLiteral("%1 columns, %2, %3")
                         .arg(cols)
                         .arg(layouts[i].name)
                         .arg(first ? "first view" : "stored")
                         .toStdString());
        if (cols == 1 && i > 0) {  // one picture a page
          f.tlb1.clickButton("xy");
          viewer::pageLoader().waitIdle();
        }
        const QImage cell = shownOf(f, f.imgXs[cols == 1 ? 0 : int(i)]);
        ASSERT_FALSE(cell.isNull());
        const double d = qvtest::meanDifference(cell, qvtest::scaledStraight(full[i], cell.size()));
        EXPECT_LE(d, 6.0) << cell.width() << " x " << cell.height();
        if (print)
          std::printf("%d cols %-9s %-5s %3d x %3d  %.2f\n", cols, layouts[i].name, first ? "first" : "again",
                      cell.width(), cell.height(), d);
      }
      // Only cells of at most half a thumbnail come from the thumbnails the
      // first view stored: every cell from four columns on, at three columns
      // only the upright picture's (119 x 159 of 240 x 320). (A thumbnail
      // the first view could not store while the file was busy leaves its
      // cell to the picture itself.)
      if (!first) {
        const int64_t fromThumbnails[] = {0, 0, 1, 3, 3, 3};
        EXPECT_LE(viewer::PageLoader::thumbnailsUsed() - used, fromThumbnails[cols - 1]) << cols << " columns";
        if (cols >= 4) {
          EXPECT_GT(viewer::PageLoader::thumbnailsUsed() - used, 0) << cols << " columns";
        }
      }
      qvtest::renderForm(f, QStringLiteral("looks-%1-columns-%2").arg(cols).arg(first ? "first" : "again"));
    }
  }
}

// A 32-bit BMP with an alpha channel shows its colour channels as stored, in
// the page grid, the single view and the editor alike (the classic runtime
// drew such pictures without alpha): transparent, half and fully opaque
// quarters all show their own colour, never one blended over what is behind.
TEST_F(LooksTest, ABmpWithAlphaLooksTheSameInEveryView) {
  const int w = 240, h = 160;
  const QRgb colours[4] = {qRgb(200, 40, 40), qRgb(40, 160, 60), qRgb(50, 60, 190), qRgb(230, 200, 60)};
  const int alphas[4] = {0, 128, 255, 64};
  auto quarter = [&](double x, double y) { return (x >= 0.5 ? 1 : 0) + (y >= 0.5 ? 2 : 0); };
  const QByteArray bmp = qvtest::bmpWithAlpha(w, h, [&](int x, int y) {
    const int q = quarter(double(x) / w, double(y) / h);
    return (quint32(alphas[q]) << 24) | (colours[q] & 0xFFFFFF);
  });
  ASSERT_EQ(ui::ProbePicture(bmp).size, QSize(w, h));
  makeAlbum({bmp});
  auto expectColours = [&](const QImage& shown, const char* where) {
    SCOPED_TRACE(where);
    ASSERT_FALSE(shown.isNull());
    for (const QPointF at : {QPointF(0.25, 0.25), QPointF(0.75, 0.25), QPointF(0.25, 0.75), QPointF(0.75, 0.75)}) {
      const QColor c = shown.pixelColor(int(at.x() * shown.width()), int(at.y() * shown.height()));
      const QColor want(colours[quarter(at.x(), at.y())]);
      EXPECT_NEAR(c.red(), want.red(), 6) << at.x() << ", " << at.y();
      EXPECT_NEAR(c.green(), want.green(), 6) << at.x() << ", " << at.y();
      EXPECT_NEAR(c.blue(), want.blue(), 6) << at.x() << ", " << at.y();
    }
  };

  frmTp& f = open();
  draw(f, 2);
  expectColours(shownOf(f, f.imgXs[0]), "cell");
  f.imgXs_DblClick(0);
  ASSERT_TRUE(f.pic0.Visible());
  expectColours(shownOf(f, f.img0), "single view");
  qvtest::renderForm(f, QStringLiteral("looks-bmp-alpha-single-view"));

  const QString path = folder.filePath(QStringLiteral("alpha.bmp"));
  ASSERT_TRUE(qvtest::writeFile(path, bmp));
  frmCl& e = ui::form<frmCl>();
  e.Show();
  dlg->answerFile(path);
  e.mnuCw.raiseClick();
  expectColours(e.picYu.backing().copy(0, 0, w, h), "editor");
  qvtest::renderForm(e, QStringLiteral("looks-bmp-alpha-editor"));
}
