// The boxes on the main window's toolbar and the page labels, as the user
// sees them.
#include "viewer_fixture.h"

#include "support/render_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QPlainTextEdit>
#include <QTextBlock>
#include <QTextLayout>

namespace {

void click(ui::CheckBox& box) { qobject_cast<QCheckBox*>(box.widget())->click(); }

// Chooses an entry of the floating list as the user does: a click on the box
// opens it, a click on the entry chooses.
void choose(frmTp& f, ui::TextBox& box, const QString& entry) {
  box.raiseClick();
  ASSERT_TRUE(f.lstLs.Visible());
  for (int i = 0; i < f.lstLs.ListCount(); ++i)
    if (f.lstLs.List(i) == entry) {
      f.lstLs.setListIndex(i);
      return;
    }
  FAIL() << "no entry " << entry.toStdString();
}

// The lines a label box shows: its text laid out at the box's width, each line
// inside the box's height; empty when the box cannot show more than one line.
std::vector<QString> shownLines(ui::TextBox& box) {
  std::vector<QString> lines;
  auto* edit = qobject_cast<QPlainTextEdit*>(box.widget());
  if (!edit) return lines;  // a one-line box
  QApplication::processEvents();
  const QTextDocument* doc = edit->document();
  const int room = edit->viewport()->height();
  for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
    QTextLayout* layout = b.layout();
    for (int i = 0; layout && i < layout->lineCount(); ++i) {
      const QTextLine line = layout->lineAt(i);
      // the line's letters, from the top of the tallest to the bottom of the lowest
      if (doc->documentMargin() + line.y() + line.ascent() + line.descent() > room + 0.5) return lines;  // cut off
      lines.push_back(b.text().mid(line.textStart(), line.textLength()));
    }
  }
  return lines;
}

}  // namespace

// Two columns: cells narrower than 6000 twips get a label 450 twips high,
// which shows the label in two lines, remark included; one column a label of
// one line.
TEST_F(ViewerTest, TwoColumnLabelsShowTheWholeTextInTwoLines) {
  frmTp& f = open();
  click(f.chkBq[0]);
  choose(f, f.txtLs, "2列");
  f.tlb1.clickButton("xs");
  ASSERT_LT(f.imgXs[0].Width(), 6000);
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    ASSERT_TRUE(f.txtBq[i].Visible());
    EXPECT_EQ(f.txtBq[i].Height(), 450);
    const QString text = f.imgXs[i].Tag();
    ASSERT_TRUE(text.endsWith(QStringLiteral("演示图片%1").arg(i + 1, 2, 10, QLatin1Char('0'))));
    const std::vector<QString> lines = shownLines(f.txtBq[i]);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0] + lines[1], text);
  }
  qvtest::renderForm(f, "frmTp-two-column-labels");

  choose(f, f.txtLs, "1列");
  f.tlb1.clickButton("xs");
  EXPECT_EQ(f.txtBq[0].Height(), 270);
  const std::vector<QString> lines = shownLines(f.txtBq[0]);
  ASSERT_EQ(lines.size(), 1u);
  EXPECT_EQ(lines[0], f.imgXs[0].Tag());
}

// The boxes stand where the layout pass puts them, in the toolbar's own
// coordinates, and so over their places on the toolbar.
TEST_F(ViewerTest, ToolbarBoxesStandWhereTheLayoutPutsThem) {
  frmTp& f = open();
  ASSERT_EQ(f.Width(), 12000);
  auto expectAt = [&](float W) {
    EXPECT_EQ(f.txtD1.Left(), 2460);
    EXPECT_EQ(f.txtYh.Left(), 2670);
    EXPECT_EQ(f.txtXh.Left(), 3810);
    EXPECT_EQ(f.txtLs.Left(), 4770);
    EXPECT_EQ(f.picBq.Left(), W / 2 - 800);
    EXPECT_EQ(f.chkBq[0].Left(), W - 3120);
    EXPECT_EQ(f.chkBq[1].Left(), W - 2400);
  };
  expectAt(12000);
  // in the window: the cool bar's and the toolbar's own places before them
  QApplication::processEvents();
  const QPoint at = f.txtXh.widget()->mapTo(f.window(), QPoint(0, 0));
  const QPoint bar = f.clb1.widget()->mapTo(f.window(), QPoint(0, 0));
  EXPECT_EQ(at.x() - bar.x(), (30 + 3810) / 15);
  // each box covers its placeholder, not the buttons beside it
  const ui::ToolButton& numbers = f.tlb1.Buttons(13);
  EXPECT_GE(f.txtXh.Left(), f.tlb1.Buttons(12).Left() + f.tlb1.Buttons(12).Width() - 15);
  EXPECT_LE(f.picBq.Left() + f.picBq.Width(), numbers.Left() + numbers.Width() + 120);
  EXPECT_GE(f.chkBq[0].Left(), f.tlb1.Buttons(19).Left());
  EXPECT_LE(f.chkBq[1].Left() + f.chkBq[1].Width(), f.tlb1.Buttons(20).Left());

  // the lists opened from the boxes serve the box they stand under
  choose(f, f.txtXh, "序号>");
  EXPECT_EQ(f.txtXh.Text(), "序号>");
  EXPECT_TRUE(f.txtXx.Visible());
  choose(f, f.txtLs, "3列");
  EXPECT_EQ(f.myzs, 9);

  click(f.chkBq[1]);  // full screen
  ASSERT_EQ(f.Width(), 1024 * 15);
  expectAt(1024 * 15);
  EXPECT_TRUE(dlg->messages().empty());
}
