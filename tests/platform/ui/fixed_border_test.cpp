// A window with a fixed border keeps the size the program gives it; a window
// shown without a taskbar button is a dialog owned by the program's window.
#include <gtest/gtest.h>

#include <QMainWindow>
#include <QWindow>

#include "platform/ui/ui.h"
#include "ui_test_support.h"

namespace {

class FixedBorder : public UiTest {};

// The size below the frame, and whether the user can change it.
bool userCanResize(ui::Form& f) {
  QMainWindow* w = f.window();
  return w->minimumSize() != w->maximumSize();
}

TEST_F(FixedBorder, FixedStylesFixTheSizeTheProgramSets) {
  struct Case {
    int style;
    bool resizable;
  };
  for (const Case c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{3, false}, Case{4, false}, Case{5, true}}) {
    SCOPED_TRACE(c.style);
    ui::Form f;
    f.setBorderStyle(c.style);
    f.Move(0, 0, 4500, 3000);
    f.Show();
    EXPECT_EQ(userCanResize(f), c.resizable);
    // the program still sizes the window as it likes
    f.Move(150, 150, 6000, 4500);
    EXPECT_FLOAT_EQ(f.Width(), 6000);
    EXPECT_FLOAT_EQ(f.Height(), 4500);
    EXPECT_EQ(userCanResize(f), c.resizable);
    if (!c.resizable) {
      // a window manager's drag to a larger size leaves it as it was
      const QSize before = f.window()->size();
      f.window()->resize(before + QSize(200, 100));
      EXPECT_EQ(f.window()->size(), before);
      EXPECT_EQ(f.window()->minimumSize(), before);
      EXPECT_EQ(f.window()->maximumSize(), before);
    }
  }
}

TEST_F(FixedBorder, ChangingToASizableBorderFreesTheSize) {
  ui::Form f;
  f.setBorderStyle(1);
  f.Move(0, 0, 4500, 3000);
  f.setBorderStyle(2);
  EXPECT_TRUE(userCanResize(f));
  EXPECT_FLOAT_EQ(f.Width(), 4500);
}

TEST_F(FixedBorder, AFixedWindowStillMaximizesAndComesBack) {
  ui::Screen::setSize(9000, 6000);
  ui::Form f;
  f.setBorderStyle(1);
  f.Move(0, 0, 4500, 3000);
  f.Show();
  f.setWindowState(2);
  EXPECT_FLOAT_EQ(f.Width(), 9000);
  f.setWindowState(0);
  EXPECT_FLOAT_EQ(f.Width(), 4500);
  EXPECT_FALSE(userCanResize(f));
}

TEST_F(FixedBorder, NoTaskbarButtonMakesADialogOfTheMainWindow) {
  ui::Form main;
  main.setBorderStyle(1);
  main.Show();
  ui::Form about;
  about.setBorderStyle(3);
  about.setShowInTaskbar(false);
  about.Show();
  EXPECT_EQ(about.window()->windowType(), Qt::Dialog);
  ASSERT_NE(about.window()->windowHandle(), nullptr);
  EXPECT_EQ(about.window()->windowHandle()->transientParent(), main.window()->windowHandle());
  EXPECT_FALSE(about.window()->windowFlags() & Qt::WindowMaximizeButtonHint);
  EXPECT_FALSE(about.window()->windowFlags() & Qt::WindowMinimizeButtonHint);
  // a window with its own taskbar button stays a window of its own
  EXPECT_EQ(main.window()->windowType(), Qt::Window);
  EXPECT_EQ(main.window()->windowHandle()->transientParent(), nullptr);
}

}  // namespace
