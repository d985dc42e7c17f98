// The About box and the colour scheme dialog have a fixed dialog border: the
// user cannot resize them; the About box is a dialog of the main window,
// without a taskbar button of its own.
#include "dialogs_fixture.h"

#include <QMainWindow>
#include <QWindow>

#include "support/render_form.h"

namespace {

class FixedWindows : public DialogsTest {
 protected:
  frmTp& main() {
    frmTp& f = ui::form<frmTp>();
    f.Show();
    return f;
  }
  static void expectFixedSize(ui::Form& f) {
    QMainWindow* w = f.window();
    EXPECT_EQ(w->minimumSize(), w->size());
    EXPECT_EQ(w->maximumSize(), w->size());
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(w->windowFlags() & Qt::WindowMinimizeButtonHint);
    // a window manager asking for more room gets none
    const QSize before = w->size();
    w->resize(before * 2);
    EXPECT_EQ(w->size(), before);
  }
};

TEST_F(FixedWindows, TheAboutBoxIsAFixedDialogOfTheMainWindow) {
  frmTp& tp = main();
  tp.mnuGy_Click();
  frmGy* gy = ui::loadedForm<frmGy>();
  ASSERT_NE(gy, nullptr);
  expectFixedSize(*gy);
  EXPECT_FALSE(gy->ShowInTaskbar());
  EXPECT_EQ(gy->window()->windowType(), Qt::Dialog);
  ASSERT_NE(gy->window()->windowHandle(), nullptr);
  EXPECT_EQ(gy->window()->windowHandle()->transientParent(), tp.window()->windowHandle());
  qvtest::renderForm(*gy, QStringLiteral("frmGy"));
}

TEST_F(FixedWindows, TheColourSchemeDialogKeepsItsSize) {
  frmTp& tp = main();
  tp.mnuCs_Click();
  frmPs* ps = ui::loadedForm<frmPs>();
  ASSERT_NE(ps, nullptr);
  expectFixedSize(*ps);
  EXPECT_TRUE(ps->ShowInTaskbar());
}

}  // namespace
