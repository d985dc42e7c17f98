// The help window's contents: chapter and sub-topic jumps, the list's
// rearrangement, the scroll bar, hover colours and the overlay box.
#include "dialogs_fixture.h"

#include "platform/runtime/colour.h"

#include <QFontMetrics>
#include <QMap>

namespace {

using HelpContents = DialogsTest;

// The sub-topics of each chapter key, in the table's order.
QMap<QString, QStringList> topicsByKey(dao::Database d) {
  // Reads tcbz in table order and groups each "number title" caption under its number's first
  // three characters, the key keyOf takes from a chapter caption.
  QMap<QString, QStringList> m;
  dao::Recordset rs = d.OpenRecordset(QStringLiteral("tcbz"));
  while (!rs.EOF()) {
    const QString number = rs(QStringLiteral("编号")).Value().toString();
    m[number.left(3)] << number + QLatin1Char(' ') + rs(QStringLiteral("标题")).Value().toString();
    rs.MoveNext();
  }
  return m;
}

// A caption starting "4.1" after trimming gives the key "4.1".
QString keyOf(const QString& caption) { return caption.trimmed().left(3); }

TEST_F(HelpContents, EveryChapterPutsItsHeadingOnTheTopLineAndListsItsTopics) {
  frmBz& f = help();
  const QMap<QString, QStringList> topics = topicsByKey(db());
  for (int i = 0; i < frmBz::kChapterCount; ++i) {
    const QString caption = frmBz::chapterCaption(i);
    SCOPED_TRACE(caption.toStdString());
    f.lblXz[i].raiseClick();
    EXPECT_EQ(topLine(f), lineOf(f, caption));
    EXPECT_EQ(topText(f).trimmed(), caption);  // the heading itself, not a mention of it
    EXPECT_EQ(f.rtfBz.SelLength(), 0);
    if (i == 0) continue;  // "概述" has no sub-topics (checked below)
    const QStringList expected = topics.value(keyOf(caption));
    const int n = int(expected.size());
    // Each topic row is 240 twips: zxgd is n*240 and topic j sits at 60+240*i+240*j, left 420;
    // chapter 11's first topic lands at 60+2640+240 = 2940.
    EXPECT_EQ(f.zxgd, n * 240);
    EXPECT_EQ(f.lblX0.Count(), n + 1);
    for (int j = 1; j <= n; ++j) {
      ASSERT_TRUE(f.lblX0.exists(j));
      EXPECT_EQ(f.lblX0[j].Caption(), expected[j - 1]);
      EXPECT_EQ(f.lblX0[j].Top(), 60 + 240 * i + 240 * j);
      EXPECT_EQ(f.lblX0[j].Left(), 420);
      EXPECT_TRUE(f.lblX0[j].Visible());
    }
    // Chapters after the opened one move down by n*240; it and earlier ones stay at 60+240*k.
    for (int k = 0; k < frmBz::kChapterCount; ++k)
      EXPECT_EQ(f.lblXz[k].Top(), 60 + 240 * k + (k > i ? n * 240 : 0)) << k;
    // The scroll bar shows only when the panel is shorter than zxgd plus 4140, and then the panel
    // narrows from 3040 to 2790 to make room.
    EXPECT_EQ(f.vsc1.Visible(), f.picGd.Height() < f.zxgd + 4140);
    EXPECT_EQ(f.picGd.Width(), f.vsc1.Visible() ? 2790 : 3040);
  }
}

TEST_F(HelpContents, EverySubTopicPutsItsHeadingOnTheTopLine) {
  frmBz& f = help();
  // Requiring more than 40 jumps keeps the loop from passing while visiting no topics.
  int jumps = 0;
  for (int i = 1; i < frmBz::kChapterCount; ++i) {
    f.lblXz[i].raiseClick();
    for (int j : f.lblX0.indexes()) {
      if (j == 0) continue;
      const QString heading = f.lblX0[j].Caption();
      SCOPED_TRACE(heading.toStdString());
      f.lblX0[j].raiseClick();
      EXPECT_EQ(topLine(f), lineOf(f, heading));
      EXPECT_EQ(topText(f).trimmed(), heading);
      EXPECT_EQ(f.rtfBz.SelLength(), 0);
      ++jumps;
    }
  }
  EXPECT_GT(jumps, 40);
}

TEST_F(HelpContents, OverviewClosesTheOpenChapter) {
  frmBz& f = help();
  f.lblXz[11].raiseClick();  // 4.1, with sub-topics
  // A nonzero `open` lets the last check tell keeping zxgd apart from resetting it.
  const int16_t open = f.zxgd;
  ASSERT_GT(open, 0);
  f.lblXz[0].raiseClick();
  EXPECT_EQ(f.lblX0.Count(), 1);
  for (int k = 0; k < frmBz::kChapterCount; ++k) EXPECT_EQ(f.lblXz[k].Top(), 60 + 240 * k);
  EXPECT_EQ(topLine(f), lineOf(f, QStringLiteral("概述")));
  EXPECT_EQ(f.zxgd, open);  // "概述" leaves zxgd and the scroll bar as they were
}

TEST_F(HelpContents, AChapterWithoutTopicsLeavesTheListAtRest) {
  frmBz& f = help();
  f.lblXz[6].raiseClick();
  ASSERT_GT(f.zxgd, 0);
  f.lblXz[4].raiseClick();  // "3 软件的设置": no 编号 begins with "3 软"
  // Unlike the overview chapter, a chapter without topics resets zxgd to 0 and restores every
  // chapter's position.
  EXPECT_EQ(f.zxgd, 0);
  EXPECT_EQ(f.lblX0.Count(), 1);
  for (int k = 0; k < frmBz::kChapterCount; ++k) EXPECT_EQ(f.lblXz[k].Top(), 60 + 240 * k);
  EXPECT_FALSE(f.vsc1.Visible());
}

TEST_F(HelpContents, TheLastChapterMovesNothing) {
  // A topic whose key matches the last chapter gets a row below it, but with no chapter after it
  // nothing moves.
  db().Execute(QStringLiteral("INSERT INTO tcbz (编号, 标题) VALUES ('附注：1', '说明')"));
  frmBz& f = help();
  f.lblXz[15].raiseClick();
  EXPECT_EQ(f.zxgd, 240);
  ASSERT_TRUE(f.lblX0.exists(1));
  EXPECT_EQ(f.lblX0[1].Top(), 60 + 240 * 15 + 240);
  EXPECT_EQ(f.lblX0[1].Caption(), QStringLiteral("附注：1 说明"));
  for (int k = 0; k < frmBz::kChapterCount; ++k) EXPECT_EQ(f.lblXz[k].Top(), 60 + 240 * k);
}

TEST_F(HelpContents, ClickingTheOpenChapterAgainReopensItTheSameWay) {
  frmBz& f = help();
  f.lblXz[11].raiseClick();
  const int count = f.lblX0.Count();
  const QString last = f.lblX0[count - 1].Caption();
  // A second click on the open chapter rebuilds the same list rather than closing it.
  f.lblXz[11].raiseClick();
  EXPECT_EQ(f.lblX0.Count(), count);
  EXPECT_EQ(f.lblX0[count - 1].Caption(), last);
}

TEST_F(HelpContents, ChapterWithMoreThanTenTopicsIsClosedCompletely) {
  dao::Database d = db();
  // Twelve extra topics give chapter 3 thirteen labels; opening chapter 11 next must unload all of
  // them, so both Count and UBound drop to chapter 11's own n.
  for (int i = 1; i <= 12; ++i)
    d.Execute(QStringLiteral("INSERT INTO tcbz (编号, 标题) VALUES (?, ?)"),
              {rt::Variant(QStringLiteral("2 软%1").arg(i)), rt::Variant(QStringLiteral("题%1").arg(i))});
  frmBz& f = help();
  f.lblXz[3].raiseClick();  // "2 软件的启动"
  EXPECT_EQ(f.lblX0.Count(), 13);
  f.lblXz[11].raiseClick();
  const int n = int(topicsByKey(db()).value(QStringLiteral("4.1")).size());
  EXPECT_EQ(f.lblX0.Count(), n + 1);
  EXPECT_EQ(f.lblX0.UBound(), n);
}

TEST_F(HelpContents, AMissingTopicTableOnlyJumps) {
  // Without tcbz the click still jumps but builds no list and raises no message.
  db().Execute(QStringLiteral("DROP TABLE tcbz"));
  frmBz& f = help();
  f.lblXz[11].raiseClick();
  EXPECT_EQ(topLine(f), lineOf(f, frmBz::chapterCaption(11)));
  EXPECT_EQ(f.zxgd, 0);
  EXPECT_EQ(f.lblX0.Count(), 1);
  EXPECT_TRUE(dlg->messages().empty());
}

TEST_F(HelpContents, AChapterThatHidesTheScrollBarScrollsThePanelBackToItsTop) {
  frmBz& f = help();
  f.setHeight(1400 + 4500);  // picGd 4500: the chapters alone fit
  EXPECT_FALSE(f.vsc1.Visible());
  f.lblXz[11].raiseClick();  // 4.1 with its sub-topics no longer fits
  ASSERT_TRUE(f.vsc1.Visible());
  // The panel's top follows the scroll value negated: 900 puts picBz at -900.
  f.vsc1.setValue(900);
  EXPECT_EQ(f.picBz.Top(), -900);
  f.lblXz[13].raiseClick();  // 4.3 keeps the scroll bar: the panel stays where it was
  ASSERT_TRUE(f.vsc1.Visible());
  EXPECT_EQ(f.picBz.Top(), -900);
  f.lblXz[4].raiseClick();  // no sub-topics: the scroll bar goes away
  EXPECT_FALSE(f.vsc1.Visible());
  // Hiding the bar resets its value to 0 and returns the panel to its top.
  EXPECT_EQ(f.vsc1.Value(), 0);
  EXPECT_EQ(f.picBz.Top(), 0);
  // Growing the window hides the scroll bar the same way.
  f.lblXz[13].raiseClick();
  f.vsc1.setValue(700);
  f.setHeight(8000);
  EXPECT_FALSE(f.vsc1.Visible());
  EXPECT_EQ(f.picBz.Top(), 0);
}

TEST_F(HelpContents, HoverColoursFollowTheMouse) {
  frmBz& f = help();
  // A hovered chapter turns orange and underlined; moving to another chapter puts the previous one
  // back to blue, and a move over the form itself turns lblMl red again.
  const ui::Color blue = rt::RGB(0, 0, 255), orange = rt::RGB(255, 150, 90);
  f.lblXz[2].raiseMouse(f.lblXz[2].MouseMove, 0, 0, 5, 5);
  EXPECT_EQ(f.lblXz[2].ForeColor(), orange);
  EXPECT_TRUE(f.lblXz[2].FontUnderline());
  f.lblXz[3].raiseMouse(f.lblXz[3].MouseMove, 0, 0, 5, 5);
  EXPECT_EQ(f.lblXz[2].ForeColor(), blue);
  EXPECT_FALSE(f.lblXz[2].FontUnderline());
  f.lblMl.raiseMouse(f.lblMl.MouseMove, 0, 0, 5, 5);
  EXPECT_EQ(f.lblMl.ForeColor(), ui::Color(rt::RGB(55, 200, 90)));
  EXPECT_TRUE(f.lblMl.FontUnderline());
  EXPECT_EQ(f.lblXz[3].ForeColor(), blue);
  f.raiseMouse(1, 0, 0, 5000, 100);
  EXPECT_EQ(f.lblMl.ForeColor(), ui::Color(rt::RGB(255, 0, 0)));
  EXPECT_FALSE(f.lblMl.FontUnderline());
}

TEST_F(HelpContents, OverlayBoxCoversANarrowTopicAndJumpsToIt) {
  frmBz& f = help();
  f.lblXz[12].raiseClick();  // 4.2 窗口颜色配置
  ASSERT_TRUE(f.lblX0.exists(1));
  ui::Label& l = f.lblX0[1];
  // Only labels narrower than 2450 twips get the overlay box; AWideTopicGetsNoOverlayBox covers
  // the wider case.
  ASSERT_LT(l.Width(), 2450);
  l.raiseMouse(l.MouseMove, 0, 0, 5, 5);
  EXPECT_TRUE(f.txtFd.Visible());
  EXPECT_EQ(f.txtFd.Text(), l.Caption());
  // The box sits at the label's left plus 270 and its top plus 420 plus the panel's top, which is
  // negative once scrolled, with the label's width and a 240-twip height.
  EXPECT_EQ(f.txtFd.Left(), l.Left() + 270);
  EXPECT_EQ(f.txtFd.Top(), l.Top() + 420 + f.picBz.Top());
  EXPECT_EQ(f.txtFd.Width(), l.Width());
  EXPECT_EQ(f.txtFd.Height(), 240);
  EXPECT_EQ(l.ForeColor(), ui::Color(rt::RGB(255, 150, 90)));
  // Jumping to the overview first makes the box click's own jump visible.
  f.lblXz[0].raiseClick();
  f.txtFd.raiseClick();
  EXPECT_EQ(topLine(f), lineOf(f, l.Caption()));
  // The panel's background hides the box and puts the colours back.
  f.picBz.raiseMouse(f.picBz.MouseMove, 0, 0, 2500, 5000);
  EXPECT_FALSE(f.txtFd.Visible());
}

TEST_F(HelpContents, OverlayBoxShowsTheWholeCaptionOfEveryTopic) {
  // The overlay box is as wide as the label it covers, so the two must draw
  // their captions in the same font for the box to show the whole caption.
  frmBz& f = help();
  for (int chapter : {2, 5, 11, 13}) {
    f.lblXz[chapter].raiseClick();
    for (int i : f.lblX0.indexes()) {
      if (i == 0) continue;
      ui::Label& l = f.lblX0[i];
      SCOPED_TRACE(l.Caption().toStdString());
      l.raiseMouse(l.MouseMove, 0, 0, 5, 5);
      ASSERT_TRUE(f.txtFd.Visible());
      EXPECT_EQ(f.txtFd.FontName(), l.FontName());
      EXPECT_EQ(f.txtFd.FontSize(), l.FontSize());
      EXPECT_EQ(f.txtFd.FontBold(), l.FontBold());
      const QFontMetrics box(ui::toQFont(f.txtFd.Font()));
      // The caption's pixel width must fit within the box width converted from twips.
      EXPECT_LE(box.horizontalAdvance(f.txtFd.Text()), ui::twipsToPixels(f.txtFd.Width()));
    }
  }
}

TEST_F(HelpContents, AWideTopicGetsNoOverlayBox) {
  // A long title makes the label 2450 twips or wider; hovering still colours it orange but shows
  // no box.
  db().Execute(QStringLiteral("INSERT INTO tcbz (编号, 标题) VALUES ('2 软x', '一个很长很长很长很长很长很长很长很长的小标题')"));
  frmBz& f = help();
  f.lblXz[3].raiseClick();
  ASSERT_TRUE(f.lblX0.exists(1));
  ui::Label& l = f.lblX0[1];
  ASSERT_GE(l.Width(), 2450);
  l.raiseMouse(l.MouseMove, 0, 0, 5, 5);
  EXPECT_FALSE(f.txtFd.Visible());
  EXPECT_EQ(l.ForeColor(), ui::Color(rt::RGB(255, 150, 90)));
}

}  // namespace
