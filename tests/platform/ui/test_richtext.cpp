// The rich text box: Find selects the text and scrolls its line to the top.
#include <QScrollBar>
#include <QTextEdit>
#include <gtest/gtest.h>

#include "platform/ui/richtext.h"
#include "platform/ui/sysinfo.h"
#include "ui_test_support.h"

namespace {

class frmRt : public ui::Form {
 public:
  frmRt() : ui::Form("frmRt") {
    Move(0, 0, 6000, 4500);
    rtfBz.Move(0, 0, 5000, 3000);
  }
  ui::RichTextBox rtfBz{this};
};

QString helpText() {
  QStringList lines;
  lines << "《Qivora》";
  for (int i = 1; i <= 200; ++i) lines << QString("第%1行 说明文字").arg(i);
  lines << "5使用帮助" << "使用说明";
  for (int i = 1; i <= 200; ++i) lines << QString("附加%1").arg(i);
  lines << "－－－－－－" << "邮编：100000";
  return lines.join("\n");
}

class RichTextTest : public UiTest {};

TEST_F(RichTextTest, FindSelectsAndScrollsTheLineToTheTop) {
  frmRt& f = ui::form<frmRt>();
  f.rtfBz.setText(helpText());
  f.rtfBz.setLocked(true);
  // Searched before the window is shown (the editor does so): applied at show.
  const int end = f.rtfBz.Find("邮编：");
  const int heading = f.rtfBz.Find("5使用帮助");
  f.rtfBz.setSelLength(0);
  f.Show();
  ASSERT_GT(heading, 0);
  EXPECT_LT(heading, end);
  EXPECT_EQ(f.rtfBz.SelStart(), heading);
  EXPECT_EQ(f.rtfBz.SelLength(), 0);
  EXPECT_EQ(f.rtfBz.firstVisibleLine(), f.rtfBz.GetLineFromChar(heading));

  // Shown: the search selects and scrolls at once.
  const int line50 = f.rtfBz.Find("第50行");
  EXPECT_EQ(f.rtfBz.SelText(), "第50行");
  EXPECT_EQ(f.rtfBz.firstVisibleLine(), f.rtfBz.GetLineFromChar(line50));
  // Collapsing keeps the view.
  const int top = f.rtfBz.editor()->verticalScrollBar()->value();
  f.rtfBz.setSelLength(0);
  EXPECT_EQ(f.rtfBz.editor()->verticalScrollBar()->value(), top);
  // Not found: selection and view stay.
  f.rtfBz.setSelStart(line50);
  EXPECT_EQ(f.rtfBz.Find("没有的文字"), -1);
  EXPECT_EQ(f.rtfBz.SelStart(), line50);
  EXPECT_EQ(f.rtfBz.editor()->verticalScrollBar()->value(), top);
  // Letter case is ignored unless asked for; a range limits the search.
  EXPECT_EQ(f.rtfBz.Find("qivora"), 1);
  EXPECT_EQ(f.rtfBz.Find("qivora", 0, -1, ui::rtfMatchCase), -1);
  EXPECT_EQ(f.rtfBz.Find("第1行", 11), -1);
}

TEST_F(RichTextTest, SysInfoBuildIsSettable) {
  EXPECT_EQ(ui::SysInfo::OSBuild(), 0);
  ui::SysInfo::setOSBuild(2600);
  EXPECT_EQ(ui::SysInfo::OSBuild(), 2600);
  ui::SysInfo::setOSBuild(0);
}

}  // namespace

namespace {

// A help-like window: the box is sized by the window's resize handler and the
// text is long paragraphs that wrap at the box's width.
class frmWrap : public ui::Form {
 public:
  frmWrap() : ui::Form("frmWrap") {
    Move(0, 0, 4000, 3000);
    rtfBz.Move(100, 90, 2000, 2000);
    rtfBz.setVisible(false);
  }
  void Form_Load() override {
    rtfBz.setScrollBars(2);
    rtfBz.setFontSize(12);
    QStringList paras;
    // Paragraphs of many lengths in mixed-width text, so a few pixels of
    // width change where some of them wrap.
    for (int i = 1; i <= 60; ++i)
      paras << QString("第%1段").arg(i) + QString(60 + i * 7 % 150, QChar('a' + i % 26));
    paras << "3 软件的使用" << QString("使用的说明。").repeated(40);
    for (int i = 1; i <= 40; ++i) paras << QString("后记%1").arg(i) + QString("再写一些文字。").repeated(8);
    rtfBz.setText(paras.join("\n"));
    rtfBz.setVisible(true);
    setWidth(9600);
    setHeight(7200);
  }
  void Form_Resize() override { rtfBz.Move(3370, 90, Width() - 3600, Height() - 615); }
  ui::RichTextBox rtfBz{this};
};

// Touched, searched, then shown (album management opens help so): the found
// heading stands at the top once the text is laid out at its shown width.
TEST_F(RichTextTest, FindBeforeShowKeepsTheFoundLineAtTheTopOfWrappedText) {
  frmWrap& f = ui::form<frmWrap>();
  const int at = f.rtfBz.Find("3 软件的使用");
  f.rtfBz.setSelLength(0);
  f.Show();
  ui::DoEvents();
  ASSERT_GT(at, 0);
  EXPECT_GT(f.rtfBz.GetLineFromChar(at), 60);  // the paragraphs did wrap
  EXPECT_EQ(f.rtfBz.topCharPosition(), at);
  EXPECT_EQ(f.rtfBz.firstVisibleLine(), f.rtfBz.GetLineFromChar(at));
  // A later resize of the shown box leaves the view to the user.
  f.rtfBz.editor()->verticalScrollBar()->setValue(0);
  f.setWidth(9000);
  ui::DoEvents();
  EXPECT_EQ(f.rtfBz.editor()->verticalScrollBar()->value(), 0);
}

}  // namespace
