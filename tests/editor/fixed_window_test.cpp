// The editor's window has a fixed single border: the user cannot resize it,
// while the editor itself sizes it for each picture.
#include "editor_fixture.h"

#include <QMainWindow>

namespace {

class EditorFixedWindow : public EditorTest {
 protected:
  static bool fixedAtItsSize(frmCl& f) {
    QMainWindow* w = f.window();
    return w->minimumSize() == w->size() && w->maximumSize() == w->size();
  }
};

TEST_F(EditorFixedWindow, OnlyTheEditorSizesItsWindow) {
  frmCl& f = editor();
  EXPECT_TRUE(fixedAtItsSize(f));
  EXPECT_FALSE(f.window()->windowFlags() & Qt::WindowMaximizeButtonHint);
  const QSize before = f.window()->size();
  f.window()->resize(before + QSize(300, 200));  // a window manager's drag
  EXPECT_EQ(f.window()->size(), before);
  // a small picture: the editor lays its window out for it, and it stays fixed
  openFile(f, writeImage(QStringLiteral("small.bmp"), quadrants(120, 90)));
  EXPECT_TRUE(fixedAtItsSize(f));
  const float w = f.Width(), h = f.Height();
  f.window()->resize(f.window()->size() + QSize(300, 200));
  EXPECT_FLOAT_EQ(f.Width(), w);
  EXPECT_FLOAT_EQ(f.Height(), h);
}

}  // namespace
