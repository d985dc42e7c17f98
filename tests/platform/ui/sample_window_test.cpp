// A sample window built the way the program's windows are: Chinese captions
// at twips positions, a menu, a frame and a picture box holding controls.
// It is rendered offscreen to a PNG (kept in QV_RENDER_DIR when that is set)
// and checked for its geometry and a few pixels.
#include <gtest/gtest.h>

#include <QDir>
#include <QMenuBar>
#include <QTemporaryDir>

#include "platform/ui/ui.h"
#include "support/render_form.h"
#include "ui_test_support.h"

namespace {

class frmYb : public ui::Form {
 public:
  frmYb() : ui::Form("frmYb") {
    setCaption(QStringLiteral("样本窗口"));
    Move(0, 0, 6000, 4500);
    setBackColor(0xC0C0C0);
    mnuWj.setCaption(QStringLiteral("文件(&F)"));
    lblBt.Move(240, 120, 3000, 360);
    lblBt.setCaption(QStringLiteral("电子像册"));
    lblBt.setFont({QStringLiteral("隶书"), 18, true});
    lblBt.setForeColor(ui::vbBlue);
    lblBt.setBackStyle(0);
    txtYh.Move(240, 600, 2400, 330);
    txtYh.setText(QStringLiteral("用户名"));
    fraXx.Move(240, 1080, 2700, 1500);
    fraXx.setCaption(QStringLiteral("显示方式"));
    optA.Move(120, 300, 2000, 300);
    optA.setCaption(QStringLiteral("全屏显示"));
    chkB.Move(120, 700, 2000, 300);
    chkB.setCaption(QStringLiteral("显示标签"));
    chkB.setValue(1);
    picYu.Move(3240, 600, 2400, 1980);
    picYu.setBackColor(ui::vbWhite);
    shpK.Move(150, 150, 1500, 900);
    shpK.setBorderColor(ui::vbRed);
    shpK.setBorderWidth(2);
    cmdQd.Move(1200, 3000, 1215, 375);
    cmdQd.setCaption(QStringLiteral("确 定(&Q)"));
    cmdQx.Move(2700, 3000, 1215, 375);
    cmdQx.setCaption(QStringLiteral("取 消"));
    linA.setPoints(0, 3600, 6000, 3600);
    linA.setBorderColor(ui::vbBlack);
  }

  ui::Menu mnuWj{this};
  ui::Menu mnuTc{&mnuWj, QStringLiteral("退出(&T)")};
  ui::Label lblBt{this};
  ui::TextBox txtYh{this};
  ui::Frame fraXx{this};
  ui::OptionButton optA{&fraXx};
  ui::CheckBox chkB{&fraXx};
  ui::PictureBox picYu{this};
  ui::Shape shpK{&picYu};
  ui::CommandButton cmdQd{this};
  ui::CommandButton cmdQx{this};
  ui::Line linA{this};
};

class SampleWindow : public UiTest {};

TEST_F(SampleWindow, RendersAtTwipsPositions) {
  frmYb& f = ui::form<frmYb>();
  const float hiddenScaleHeight = f.ScaleHeight();
  f.Show();
  // 15 twips to the pixel.
  EXPECT_EQ(f.cmdQd.widget()->geometry(), QRect(80, 200, 81, 25));
  EXPECT_EQ(f.optA.widget()->parentWidget(), f.fraXx.widget());
  EXPECT_EQ(f.optA.widget()->geometry().topLeft(), QPoint(8, 20));
  EXPECT_FLOAT_EQ(f.Width(), 6000);
  // The client area is the outer size less the frame.
  const int frameW = f.window()->frameGeometry().width() - f.window()->width();
  EXPECT_FLOAT_EQ(f.ScaleWidth(), 6000 - frameW * 15);
  EXPECT_LT(f.ScaleHeight(), 4500);  // the menu bar takes its share
  EXPECT_FLOAT_EQ(f.ScaleHeight(), hiddenScaleHeight - (f.window()->frameGeometry().height() - f.window()->height()) * 15);

  f.picYu.Line(0, 0, 600, 600, ui::vbGreen, ui::PictureBox::BoxFill);
  const QImage img = ui::renderToImage(f);
  ASSERT_FALSE(img.isNull());
  EXPECT_EQ(img.width(), 400 - frameW);
  const int menuH = f.menuBar()->height();
  // Inside the picture box (2-pixel border) the green box was drawn.
  EXPECT_EQ(QColor(img.pixel(216 + 2 + 5, menuH + 40 + 2 + 5)), QColor(0, 255, 0));
  // The window's own background colour.
  EXPECT_EQ(QColor(img.pixel(5, menuH + 230)), QColor(192, 192, 192));

  QTemporaryDir tmp;
  EXPECT_TRUE(ui::renderToPng(f, QDir(tmp.path()).filePath("frmYb.png")));
  qvtest::renderForm(f, "frmYb");  // kept when QV_RENDER_DIR is set
}

}  // namespace

namespace {

// Every kind of shape and a few fills, for the eye (QV_RENDER_DIR) and for
// the pixels checked below.
TEST_F(SampleWindow, ShapesAndLines) {
  ui::Form f;
  f.Move(0, 0, 9000, 3000);
  f.setBackColor(ui::vbWhite);
  std::vector<std::unique_ptr<ui::Shape>> shapes;
  for (int kind = 0; kind < 6; ++kind) {
    auto s = std::make_unique<ui::Shape>(&f);
    s->Move(150 + kind * 1450, 150, 1300, 900);
    s->setShape(kind);
    s->setBorderColor(ui::vbBlue);
    s->setBorderWidth(2);
    s->setFillStyle(kind % 2 == 0 ? 0 : 1);
    s->setFillColor(0x00C0FF);
    shapes.push_back(std::move(s));
  }
  ui::Line diag{&f};
  diag.setPoints(150, 1500, 8700, 2700);
  diag.setBorderColor(ui::vbRed);
  diag.setBorderWidth(3);
  f.Show();
  const QImage img = ui::renderToImage(f);
  // The filled rectangle's centre has the fill colour; the transparent
  // square's centre shows the window.
  EXPECT_EQ(QColor(img.pixel(10 + 43, 10 + 30)), ui::toQColor(0x00C0FF));
  EXPECT_EQ(QColor(img.pixel(106 + 43, 10 + 30)), QColor(Qt::white));
  // The line crosses the middle of its box.
  const QPointF mid(((150 + 8700) / 2.0) / 15, ((1500 + 2700) / 2.0) / 15);
  EXPECT_EQ(QColor(img.pixel(mid.toPoint())), QColor(Qt::red));
  qvtest::renderForm(f, "shapes");
}

}  // namespace

namespace {

// Shapes and lines drawn over an image (the category bar's marker and hover
// frame) leave the mouse to the image below them.
TEST_F(SampleWindow, ShapesAndLinesAreTransparentToTheMouse) {
  ui::Form f;
  f.Move(0, 0, 6000, 4500);
  ui::Image img{&f};
  img.Move(300, 300, 1500, 1200);
  ui::Shape shp{&f};
  shp.Move(300, 300, 1500, 1200);
  shp.setFillStyle(0);  // solid: still no target for the mouse
  ui::Line lin{&f};
  lin.setPoints(300, 900, 1800, 900);
  lin.setBorderWidth(3);
  f.Show();
  QWidget* client = f.containerWidget();
  EXPECT_EQ(client->childAt(QPoint(60, 40)), img.widget());  // inside the shape
  EXPECT_EQ(client->childAt(QPoint(60, 60)), img.widget());  // on the line
}

}  // namespace
