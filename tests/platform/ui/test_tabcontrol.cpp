// The tab control: Click(PreviousTab) on a tab set by code or clicked, layers.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QTabBar>
#include <QWidget>

#include "platform/ui/slider.h"
#include "platform/ui/tabcontrol.h"
#include "ui_test_support.h"

namespace {

class frmTab : public ui::Form {
 public:
  frmTab() : ui::Form("frmTab") {
    sstFz.Move(0, 0, 6000, 4000);
    for (int t = 0; t < 4; ++t) sstFz.setTabCaption(t, QStringList{"图册设置", "图片录入", "图册编辑", "图片转存"}[t]);
    sstFz.Click = [this](int previous) { clicks << QString("%1->%2").arg(previous).arg(sstFz.Tab()); };
    prg0.Move(300, 600, 1000, 300);
    prg2.Move(300, 600, 1000, 300);
  }
  ui::TabControl sstFz{this, 4};
  ui::ProgressBar prg0{sstFz.page(0)};
  ui::ProgressBar prg2{sstFz.page(2)};
  ui::ProgressBar shared{this};
  QStringList clicks;
};

class TabControlTest : public UiTest {};

TEST_F(TabControlTest, CodeSetTabFiresClickWithThePreviousTabAndSwitchesLayers) {
  frmTab& f = ui::form<frmTab>();
  f.Show();
  EXPECT_EQ(f.sstFz.Tabs(), 4);
  EXPECT_EQ(f.sstFz.TabCaption(3), "图片转存");
  EXPECT_TRUE(f.prg0.widget()->isVisible());
  EXPECT_FALSE(f.prg2.widget()->isVisible());

  f.sstFz.setTab(2);
  f.sstFz.setTab(2);  // the same tab again: no Click
  f.sstFz.clickTab(0);
  EXPECT_EQ(f.clicks, (QStringList{"0->2", "2->0"}));
  f.sstFz.setTab(2);
  EXPECT_FALSE(f.prg0.widget()->isVisible());
  EXPECT_TRUE(f.prg2.widget()->isVisible());
  // The layer's controls keep their designed place relative to the tab control.
  EXPECT_EQ(f.prg2.widget()->mapTo(f.sstFz.widget(), QPoint(0, 0)), QPoint(20, 40));

  // A control moved onto the current tab goes and comes with it.
  f.sstFz.moveToTab(f.shared);
  EXPECT_TRUE(f.shared.widget()->isVisible());
  f.sstFz.setTab(1);
  EXPECT_FALSE(f.shared.widget()->isVisible());

  // A click on the strip (the user's way) runs the same path.
  f.clicks.clear();
  f.sstFz.widget()->findChild<QTabBar*>()->setCurrentIndex(3);
  EXPECT_EQ(f.clicks, (QStringList{"1->3"}));
  EXPECT_THROW(f.sstFz.setTab(4), rt::RuntimeError);
  // Tabs share the width by TabsPerRow: 6000 / 5 = 1200 twips (80 pixels) each.
  f.sstFz.setTabsPerRow(5);
  EXPECT_EQ(f.sstFz.widget()->findChild<QTabBar*>()->tabRect(1).left(), 80);

  // MouseMove over the strip, in twips from the tab control's corner.
  float seenX = -1, seenY = -1;
  f.sstFz.MouseMove = [&](int, int, float x, float y) { seenX = x, seenY = y; };
  QTabBar* strip = f.sstFz.widget()->findChild<QTabBar*>();
  const QPointF at(30, 5);
  QMouseEvent move(QEvent::MouseMove, at, strip->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
  QCoreApplication::sendEvent(strip, &move);
  EXPECT_FLOAT_EQ(seenX, 450);
  EXPECT_FLOAT_EQ(seenY, 75);
}

}  // namespace
