// The save dialog: each file type shows its own text once, and the common
// dialog asks before an existing file is chosen when its flags say so.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QTemporaryDir>
#include <QTimer>

#include "platform/ui/ui.h"
#include "ui_test_support.h"

namespace {

class SaveDialog : public UiTest {
 protected:
  QTemporaryDir dir;
  QString existing() {
    const QString path = dir.filePath(QStringLiteral("x.bmp"));
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("keep");
    return path;
  }
};

// What the real dialog shows: the file type list and whether it would ask
// itself before replacing a file. The dialog is closed with Cancel.
struct Seen {
  QStringList types;
  bool asksItself = true;
};
Seen lookAtTheRealDialog(const ui::FileDialogRequest& r) {
  Seen seen;
  QTimer::singleShot(0, [&] {
    auto* fd = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
    if (!fd) return;
    if (auto* types = fd->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")))
      for (int i = 0; i < types->count(); ++i) seen.types << types->itemText(i);
    seen.asksItself = !fd->testOption(QFileDialog::DontConfirmOverwrite);
    // QV_RENDER_DIR set: a picture of the dialog as the user sees it
    const QString shots = qEnvironmentVariable("QV_RENDER_DIR");
    if (!shots.isEmpty()) fd->grab().save(QDir(shots).filePath(QStringLiteral("file-dialog-%1.png").arg(int(r.save))));
    fd->reject();
  });
  ui::QtDialogs().fileDialog(r);
  return seen;
}

TEST_F(SaveDialog, EachFileTypeShowsItsTextOnce) {
  ui::FileDialogRequest r;
  r.save = true;
  r.initDir = dir.path();
  r.filter = QStringLiteral("BMP文件(*.bmp)|*.bmp|JPG文件(*.jpg)|*.jpg");
  Seen seen = lookAtTheRealDialog(r);
  EXPECT_EQ(seen.types, (QStringList{QStringLiteral("BMP文件(*.bmp)"), QStringLiteral("JPG文件(*.jpg)")}));
  EXPECT_FALSE(seen.asksItself);
  r.save = false;
  r.filter = QStringLiteral("BMP文件|*.bmp|JPG文件|*.jpg|所有文件|*.*");
  seen = lookAtTheRealDialog(r);
  EXPECT_EQ(seen.types, (QStringList{QStringLiteral("BMP文件"), QStringLiteral("JPG文件"), QStringLiteral("所有文件")}));
}

TEST_F(SaveDialog, AnExistingFileIsAskedAboutAndNoBringsTheDialogBack) {
  ui::Form f;
  ui::CommonDialog dlg1{&f};
  dlg1.setDialogTitle(QStringLiteral("保存按钮图片文件"));
  dlg1.setFilter(QStringLiteral("BMP文件(*.bmp)|*.bmp|JPG文件(*.jpg)|*.jpg"));
  dlg1.setFlags(ui::cdlOFNOverwritePrompt);
  const QString x = existing();
  // No, then another name
  dialogs->answerFile(x, 2);
  dialogs->answerMsgBox(ui::vbNo);
  dialogs->answerFile(dir.filePath(QStringLiteral("y.bmp")));
  dlg1.ShowSave();
  EXPECT_EQ(dlg1.FileName(), dir.filePath(QStringLiteral("y.bmp")));
  ASSERT_EQ(dialogs->messages().size(), 1u);
  const ui::MessageRecord asked = dialogs->lastMessage();
  EXPECT_EQ(asked.prompt, x + QStringLiteral(" 已存在。\n要替换它吗？"));
  EXPECT_EQ(asked.title, QStringLiteral("保存按钮图片文件"));
  EXPECT_EQ(asked.buttons, ui::vbYesNo);
  EXPECT_EQ(asked.icon, ui::vbExclamation);
  ASSERT_EQ(dialogs->fileRequests().size(), 2u);
  EXPECT_EQ(dialogs->fileRequests()[1].fileName, x);  // back with the name and type chosen
  EXPECT_EQ(dialogs->fileRequests()[1].filterIndex, 2);
  // Yes takes it
  dialogs->answerFile(x);
  dialogs->answerMsgBox(ui::vbYes);
  dlg1.ShowSave();
  EXPECT_EQ(dlg1.FileName(), x);
  // No, then Cancel: no name
  dialogs->answerFile(x);
  dialogs->answerMsgBox(ui::vbNo);
  dialogs->cancelFile();
  dlg1.ShowSave();
  EXPECT_EQ(dlg1.FileName(), QString());
}

TEST_F(SaveDialog, NothingIsAskedWithoutTheFlagOrWhenOpening) {
  ui::Form f;
  ui::CommonDialog dlg1{&f};
  const QString x = existing();
  dialogs->answerFile(x);
  dlg1.ShowSave();
  dlg1.setFlags(ui::cdlOFNOverwritePrompt);
  dialogs->answerFile(x);
  dlg1.ShowOpen();
  EXPECT_EQ(dlg1.FileName(), x);
  EXPECT_TRUE(dialogs->messages().empty());
  EXPECT_TRUE(ui::ConfirmReplace(x));  // the scripted first button
  EXPECT_EQ(dialogs->lastMessage().title, QStringLiteral("另存为"));
}

}  // namespace
