// Saving: over the opened file, under another name, and the failures that
// must leave the user's picture in place.
#include "editor_fixture.h"

#include <QDir>

namespace {

// Each test builds on the fixture's fresh folder and database, so the files written here and the
// rows in tccx start empty for every test.
class EditorSave : public EditorTest {
 protected:
  // Writes a quadrant picture of w x h pixels under the given name, opens it through the scripted
  // open dialog and returns the shown editor, so f.wjlj is that path afterwards.
  frmCl& withFile(const QString& name, int w, int h) {
    frmCl& f = editor();
    openFile(f, writeImage(name, quadrants(w, h)));
    return f;
  }
  // An unreadable or missing file gives an empty array, so such a file fails the later byte
  // comparison rather than stopping here.
  static QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  // Opens the zoom panel, types the factor and presses the first cmdCq button; factor "2" doubles
  // each side, 100 x 80 becomes 200 x 160.
  void zoom(frmCl& f, const QString& factor) {
    f.mnuSf.raiseClick();
    f.txtCq.setText(factor);
    f.cmdCq[0].raiseClick();
  }
};

TEST_F(EditorSave, SaveWritesTheEditedPictureOverTheOpenedFile) {
  struct Case {
    const char* name;
    ui::Picture::Format format;
  };
  // Only the exact lowercase ending ".jpg" is written as JPEG; "c.JPG" and "d.jpeg" get BMP bytes
  // under their own names.
  for (const Case& c : {Case{"a.jpg", ui::Picture::Format::Jpeg}, Case{"b.bmp", ui::Picture::Format::Bmp},
                        Case{"c.JPG", ui::Picture::Format::Bmp}, Case{"d.jpeg", ui::Picture::Format::Bmp}}) {
    SCOPED_TRACE(c.name);
    frmCl& f = withFile(QString::fromLatin1(c.name), 100, 80);
    zoom(f, QStringLiteral("2"));
    // The queued vbOK answers the overwrite confirmation that mnuBc raises first.
    dlg->answerMsgBox(ui::vbOK);
    f.mnuBc.raiseClick();
    // The confirmation is second to last because the save report follows it.
    const ui::MessageRecord confirm = dlg->messages()[dlg->messages().size() - 2];
    EXPECT_EQ(confirm.prompt,
              QStringLiteral("        保存已修改的图片吗？\n\n如果保存，按《确定》，将覆盖原图片；否则按《取消》。"));
    EXPECT_EQ(confirm.title, QStringLiteral("按原文件名保存"));
    EXPECT_EQ(confirm.buttons, ui::vbOKCancel);
    EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图片已保存完毕！(文件名：") + f.wjlj + QStringLiteral(")"));
    EXPECT_EQ(dlg->lastMessage().title, QStringLiteral("保存图片"));
    const QByteArray bytes = bytesOf(f.wjlj);
    EXPECT_EQ(ui::detectPictureFormat(bytes), c.format);
    EXPECT_EQ(ui::LoadPictureData(bytes).fullPixelSize(), QSize(200, 160));
    // After a save, the save command and button 18 are off, and so are undo (mnuCx, button 21),
    // because the undo table is emptied.
    EXPECT_FALSE(f.mnuBc.Enabled());
    EXPECT_FALSE(f.button(18).Enabled());
    EXPECT_FALSE(f.mnuCx.Enabled());
    EXPECT_FALSE(f.button(21).Enabled());
    EXPECT_EQ(undoRows(), 0);
    // The temporary file next to the target, named with ".qvtmp", must be gone after success.
    EXPECT_FALSE(QFile::exists(f.wjlj + QStringLiteral(".qvtmp")));
    // Unloading and flushing makes the next case's editor() load a new form.
    ui::Unload(f);
    ui::flushUnloadedForms();
  }
}

// Cancelling the confirmation writes nothing; the two undo rows (open and zoom) stay, and save
// stays enabled.
TEST_F(EditorSave, CancelledSaveChangesNothing) {
  frmCl& f = withFile(QStringLiteral("a.jpg"), 100, 80);
  const QByteArray before = bytesOf(f.wjlj);
  zoom(f, QStringLiteral("2"));
  dlg->answerMsgBox(ui::vbCancel);
  f.mnuBc.raiseClick();
  EXPECT_EQ(bytesOf(f.wjlj), before);
  EXPECT_EQ(undoRows(), 2);
  EXPECT_TRUE(f.mnuBc.Enabled());
}

TEST_F(EditorSave, SaveAsNamesTheFileByItsEnding) {
  struct Case {
    const char* typed;
    const char* written;
    ui::Picture::Format format;
  };
  const Case cases[] = {
      {"photo.jpg", "photo.jpg", ui::Picture::Format::Jpeg},
      {"photo.gif", "photo.bmp", ui::Picture::Format::Bmp},
      {"photo.JPG", "photo.bmp", ui::Picture::Format::Bmp},
      {"photo", "photo.bmp", ui::Picture::Format::Bmp},
      {"my.pics/photo", "my.pics/photo.bmp", ui::Picture::Format::Bmp},
  };
  // A folder whose name holds a dot shows that the ending rule reads the file name only:
  // "my.pics/photo" gets ".bmp" added.
  QDir(folder.path()).mkdir(QStringLiteral("my.pics"));
  frmCl& f = withFile(QStringLiteral("a.jpg"), 60, 40);
  // A flip gives the picture an edit before the save-as cases.
  f.mnuFs.raiseClick();
  const QString opened = f.wjlj;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    dlg->answerMsgBox(ui::vbOK);
    dlg->answerFile(folder.filePath(QString::fromLatin1(c.typed)));
    f.mnuLc.raiseClick();
    const QString written = folder.filePath(QString::fromLatin1(c.written));
    EXPECT_EQ(ui::detectPictureFormat(bytesOf(written)), c.format);
    EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图片已保存完毕！(文件名：") + written + QStringLiteral(")"));
    EXPECT_EQ(dlg->lastMessage().title, QStringLiteral("另外保存图片"));
    // czzt reads "b" after each save-as in the loop.
    EXPECT_EQ(f.czzt, QStringLiteral("b"));
  }
  const ui::FileDialogRequest& r = dlg->fileRequests().back();
  EXPECT_TRUE(r.save);
  EXPECT_EQ(r.title, QStringLiteral("另存图片文件"));
  EXPECT_EQ(r.filter, QStringLiteral("BMP文件(*.bmp)|*.bmp|JPG文件(*.jpg)|*.jpg"));
  EXPECT_EQ(r.filterIndex, 1);
  // the open picture keeps its source; undo steps stay
  EXPECT_EQ(f.wjlj, opened);
  // Save-as keeps the two rows (open and flip), unlike a save over the opened file, which empties
  // the table.
  EXPECT_EQ(undoRows(), 2);
  EXPECT_TRUE(f.mnuCx.Enabled());
  // cancelled at the confirmation or the dialog: nothing written
  dlg->answerMsgBox(ui::vbCancel);
  f.mnuLc.raiseClick();
  dlg->answerMsgBox(ui::vbOK);
  dlg->cancelFile();
  f.mnuLc.raiseClick();
  EXPECT_EQ(dlg->lastMessage().title, QStringLiteral("图片处理另外保存"));
}

TEST_F(EditorSave, AFailedSaveLeavesTheOpenedFileAndTheUndoSteps) {
  frmCl& f = withFile(QStringLiteral("a.jpg"), 100, 80);
  const QByteArray before = bytesOf(f.wjlj);
  zoom(f, QStringLiteral("2"));
  // the file cannot be replaced: a folder stands where the new file is made
  QDir(folder.path()).mkdir(QStringLiteral("a.jpg.qvtmp"));
  dlg->answerMsgBox(ui::vbOK);
  f.mnuBc.raiseClick();
  EXPECT_TRUE(dlg->lastMessage().prompt.startsWith(QStringLiteral("操作失败")));
  EXPECT_EQ(bytesOf(f.wjlj), before);
  EXPECT_EQ(undoRows(), 2);
  EXPECT_TRUE(f.mnuBc.Enabled());
}

}  // namespace

namespace {

// 大小 takes the three-decimal text of the length in KB, rounded as that
// text is (a half away from zero).
TEST(EditorSizeKB, IsTheNumberOfItsThreeDecimalText) {
  // 20480 bytes are exactly 20 KB.
  EXPECT_DOUBLE_EQ(frmCl::sizeKB(20480), 20.0);
  EXPECT_DOUBLE_EQ(frmCl::sizeKB(64), 0.063);  // 0.0625
  // 1234567 / 1024 = 1205.6318..., whose three-decimal text is 1205.632.
  EXPECT_DOUBLE_EQ(frmCl::sizeKB(1234567), 1205.632);
  EXPECT_DOUBLE_EQ(frmCl::sizeKB(0), 0.0);
}

}  // namespace
