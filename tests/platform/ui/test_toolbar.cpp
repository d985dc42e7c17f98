// Toolbar with its image list and cool bar, status bar, slider and progress bar.
#include <QImage>
#include <QLabel>
#include <QToolButton>
#include <gtest/gtest.h>

#include "platform/runtime/variant.h"
#include "platform/ui/slider.h"
#include "platform/ui/statusbar.h"
#include "platform/ui/toolbar.h"
#include "ui_test_support.h"

namespace {

// A 16 by 16 image in one colour, so the image list reports a width of 16 and any pixel of an icon
// tells which image it is.
ui::Picture solid(QColor c) {
  QImage img(16, 16, QImage::Format_RGB32);
  img.fill(c);
  return ui::Picture(img);
}

// Samples the centre pixel of the button's icon drawn at 16 pixels.
QColor iconColour(const ui::ToolButton& b) {
  return b.widget()->icon().pixmap(16, 16).toImage().pixelColor(8, 8);
}

// Returns the number of the rt::RuntimeError that f throws, or 0 when it throws none.
int errorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const rt::RuntimeError& e) {
    return e.number();
  }
  return 0;
}

// Buttons are counted from 1: a separator, "dk", the check button "yd", a 900-twip placeholder,
// and "gb", whose image "2" is picked by position in the image list, so it shows the blue "hs".
class frmTb : public ui::Form {
 public:
  frmTb() : ui::Form("frmTb") {
    ils1.ListImages().Add("dk", solid(Qt::red));
    ils1.ListImages().Add("hs", solid(Qt::blue));
    tlb1.setImageList(&ils1);
    tlb1.Buttons().Add("", "", ui::tbrSeparator);
    tlb1.Buttons().Add("dk", "", ui::tbrDefault, "dk").setToolTipText("打开图片文件");
    tlb1.Buttons().Add("yd", "", ui::tbrCheck, "hs");
    tlb1.Buttons().Add("", "", ui::tbrPlaceholder).setWidth(900);
    tlb1.Buttons().Add("gb", "", ui::tbrDefault, "2");  // an image by index
    clb1.Move(30, 0, 6000, 420);
    clb1.Bands().Add().setChild(&tlb1);
    // Records each click as index then key, for example "2dk".
    tlb1.ButtonClick = [this](ui::ToolButton& b) { clicked << QString::number(b.Index()) + b.Key(); };
  }
  ui::ImageList ils1{this};
  ui::CoolBar clb1{this};
  ui::Toolbar tlb1{&clb1};
  ui::StatusBar sta1{this};
  ui::Slider sld1{this};
  ui::ProgressBar prg1{this};
  QStringList clicked;
};

class ToolbarTest : public UiTest {};

TEST_F(ToolbarTest, ButtonClickByPositionAndImagesByKey) {
  frmTb& f = ui::form<frmTb>();
  EXPECT_EQ(f.ils1.ImageWidth(), 16);
  EXPECT_EQ(f.tlb1.Buttons().Count(), 5);
  EXPECT_EQ(f.tlb1.Buttons("dk").Index(), 2);
  EXPECT_EQ(f.tlb1.Buttons(2).ToolTipText(), "打开图片文件");

  f.tlb1.clickButton(2);
  f.tlb1.clickButton(1);  // a separator: nothing
  f.tlb1.clickButton(4);  // a placeholder: nothing
  f.tlb1.Buttons(5).setEnabled(false);
  f.tlb1.clickButton(5);  // disabled: nothing
  f.tlb1.clickButton("yd");
  EXPECT_EQ(f.clicked, (QStringList{"2dk", "3yd"}));
  // A check button is pressed by one click and unpressed by the next.
  EXPECT_EQ(f.tlb1.Buttons(3).Value(), ui::tbrPressed);
  f.tlb1.clickButton(3);
  EXPECT_EQ(f.tlb1.Buttons(3).Value(), ui::tbrUnpressed);

  // Images follow the key the code sets.
  EXPECT_EQ(iconColour(f.tlb1.Buttons(2)), QColor(Qt::red));
  EXPECT_EQ(iconColour(f.tlb1.Buttons(5)), QColor(Qt::blue));
  f.tlb1.Buttons(2).setImage("hs");
  EXPECT_EQ(f.tlb1.Buttons(2).Image(), "hs");
  EXPECT_EQ(iconColour(f.tlb1.Buttons(2)), QColor(Qt::blue));

  // 35600 is an index past the five buttons, 35601 an unknown key, and 35602 a key already in the
  // image list.
  EXPECT_EQ(errorOf([&] { f.tlb1.Buttons(25); }), 35600);
  EXPECT_EQ(errorOf([&] { f.tlb1.Buttons("zz"); }), 35601);
  EXPECT_EQ(errorOf([&] { f.ils1.ListImages().Add("dk", solid(Qt::green)); }), 35602);
}

TEST_F(ToolbarTest, PlaceholderAndButtonSizes) {
  frmTb& f = ui::form<frmTb>();
  const ui::ToolButton& holder = f.tlb1.Buttons(4);
  EXPECT_FLOAT_EQ(holder.Width(), 900);
  // The placeholder starts where button 3 ends, so widening it to 3750 moves button 5 right by the
  // same amount.
  EXPECT_FLOAT_EQ(holder.Left(), f.tlb1.Buttons(3).Left() + f.tlb1.Buttons(3).Width());
  f.tlb1.Buttons(4).setWidth(3750);
  EXPECT_FLOAT_EQ(f.tlb1.Buttons(5).Left(), holder.Left() + 3750);
  // A button's place is counted from the toolbar's own corner, wherever the
  // toolbar stands in its container.
  EXPECT_FLOAT_EQ(f.tlb1.Buttons(5).Left(), f.tlb1.Buttons(5).widget()->x() * 15);
  EXPECT_FLOAT_EQ(f.tlb1.Buttons(5).Top(), f.tlb1.Buttons(5).widget()->y() * 15);

  // At 15 twips to the pixel, 345 twips is 23 pixels and 330 twips is 22 pixels. A toolbar of
  // 600-twip buttons is 600 + 2 × 15 = 630 twips high, and a button height of 0 brings back 330
  // and a height of 360.
  EXPECT_FLOAT_EQ(f.tlb1.ButtonWidth(), 345);  // the smallest button for 16-pixel images
  EXPECT_FLOAT_EQ(f.tlb1.ButtonHeight(), 330);
  f.tlb1.setButtonHeight(600);
  EXPECT_FLOAT_EQ(f.tlb1.ButtonHeight(), 600);
  EXPECT_FLOAT_EQ(f.tlb1.Height(), 630);        // the button plus a pixel above and below
  EXPECT_GE(f.clb1.Height(), f.tlb1.Height());  // the band grows with its toolbar
  f.tlb1.setButtonHeight(0);                    // the main window's closing step
  EXPECT_FLOAT_EQ(f.tlb1.ButtonHeight(), 330);
  EXPECT_FLOAT_EQ(f.tlb1.Height(), 360);
}

TEST_F(ToolbarTest, StatusPanelsSliderAndProgress) {
  frmTb& f = ui::form<frmTb>();
  f.sta1.Move(0, 0, 12000, 315);
  // Panels are counted from 1 and follow one another: panel 4 starts at panel 3's left plus its
  // width.
  for (float w : {1240.0f, 2851.0f, 1000.0f, 2681.0f}) f.sta1.Panels().Add().setWidth(w);
  f.sta1.Panels(2).setText("未打开图册");
  f.sta1.Panels(3).setWidth(5050);
  EXPECT_EQ(f.sta1.Panels(2).widget()->text(), "未打开图册");
  EXPECT_FLOAT_EQ(f.sta1.Panels(4).Left(), f.sta1.Panels(3).Left() + 5050);
  f.sta1.Panels(3).setAutoSize(ui::sbrSpring);  // takes the rest of the bar
  // A spring panel stretches until the last panel ends one pixel (15 twips) short of the bar's
  // 12000 twips.
  EXPECT_NEAR(f.sta1.Panels(4).Left() + f.sta1.Panels(4).Width(), 12000 - 15, 1);
  // a progress bar at the end takes its room from the spring, or else from the widest panel
  for (int autoSize : {ui::sbrSpring, ui::sbrNoAutoSize}) {
    f.sta1.Panels(3).setAutoSize(autoSize);
    const float spring = f.sta1.Panels(3).Width();
    f.sta1.ShowProgress(40, "tip");
    EXPECT_TRUE(f.sta1.ProgressVisible());
    EXPECT_LE(f.sta1.Panels(4).Left() + f.sta1.Panels(4).Width(), f.sta1.ProgressLeft() + 0.5f) << autoSize;
    EXPECT_FLOAT_EQ(f.sta1.Panels(4).Width(), 2681);
    EXPECT_FLOAT_EQ(f.sta1.Panels(2).Width(), 2851);
    EXPECT_LT(f.sta1.Panels(3).Width(), spring);
    f.sta1.HideProgress();
    EXPECT_FLOAT_EQ(f.sta1.Panels(3).Width(), spring);
  }
  f.sta1.Panels(3).setAutoSize(ui::sbrSpring);

  int changes = 0;
  // Setting the same value twice fires Change once, and a value above Max is error 380.
  f.sld1.setMin(1);
  f.sld1.setMax(10);
  f.sld1.Change = [&] { ++changes; };
  f.sld1.setValue(5);
  f.sld1.setValue(5);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(errorOf([&] { f.sld1.setValue(11); }), 380);

  // 50 out of a Max of 200 is shown as 250 per mille.
  f.prg1.setMax(200);
  f.prg1.setValue(50);
  EXPECT_EQ(f.prg1.shownPermille(), 250);
  EXPECT_EQ(errorOf([&] { f.prg1.setValue(201); }), 380);
}

}  // namespace
