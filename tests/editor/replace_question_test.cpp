// Saving under another name and saving a button picture as a file ask before
// an existing file is replaced, also when the ending rule made the name.
#include "editor_fixture.h"

#include <QDir>

namespace {

class ReplaceQuestion : public EditorTest {
 protected:
  frmCl& withPicture() {
    frmCl& f = editor();
    openFile(f, writeImage(QStringLiteral("open.jpg"), quadrants(80, 60)));
    return f;
  }
  static QByteArray bytesOf(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
  }
  QString keep(const QString& name) {
    const QString path = folder.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("a file the user keeps");
    return path;
  }
  QString question(const QString& path) const {
    return QDir::toNativeSeparators(path) + QStringLiteral(" 已存在。\n要替换它吗？");
  }
  // The questions about replacing that were asked.
  std::vector<ui::MessageRecord> replaceQuestions() {
    std::vector<ui::MessageRecord> out;
    for (const ui::MessageRecord& m : dlg->messages())
      if (m.prompt.contains(QStringLiteral("要替换它吗"))) out.push_back(m);
    return out;
  }
};

TEST_F(ReplaceQuestion, SaveAsAsksAboutTheFileTheEndingRuleNames) {
  frmCl& f = withPicture();
  const QString bmp = keep(QStringLiteral("x.bmp"));
  const QString gif = folder.filePath(QStringLiteral("x.gif"));
  // x.gif is saved as x.bmp, which exists: "否" brings the dialog back, and
  // cancelling it leaves x.bmp as it was
  dlg->answerMsgBox(ui::vbOK);
  dlg->answerFile(gif);
  dlg->answerMsgBox(ui::vbNo);
  dlg->cancelFile();
  f.mnuLc.raiseClick();
  std::vector<ui::MessageRecord> asked = replaceQuestions();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].prompt, question(bmp));
  EXPECT_EQ(asked[0].title, QStringLiteral("另存图片文件"));
  EXPECT_EQ(asked[0].buttons, ui::vbYesNo);
  EXPECT_EQ(asked[0].icon, ui::vbExclamation);
  ASSERT_EQ(dlg->fileRequests().size(), 3u);  // open, save, the save dialog again
  EXPECT_EQ(dlg->fileRequests()[2].fileName, gif);
  EXPECT_EQ(bytesOf(bmp), QByteArray("a file the user keeps"));
  EXPECT_FALSE(QFile::exists(gif));
  // "是" replaces it
  dlg->answerMsgBox(ui::vbOK);
  dlg->answerFile(gif);
  dlg->answerMsgBox(ui::vbYes);
  f.mnuLc.raiseClick();
  EXPECT_EQ(ui::detectPictureFormat(bytesOf(bmp)), ui::Picture::Format::Bmp);
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图片已保存完毕！(文件名：") + bmp + QStringLiteral(")"));
}

TEST_F(ReplaceQuestion, SaveAsAsksAboutAnExistingFileOfTheNameTyped) {
  frmCl& f = withPicture();
  const QString jpg = keep(QStringLiteral("y.jpg"));
  dlg->answerMsgBox(ui::vbOK);
  dlg->answerFile(jpg);
  dlg->answerMsgBox(ui::vbNo);
  dlg->cancelFile();
  f.mnuLc.raiseClick();
  ASSERT_EQ(replaceQuestions().size(), 1u);
  EXPECT_EQ(replaceQuestions()[0].prompt, question(jpg));
  EXPECT_EQ(bytesOf(jpg), QByteArray("a file the user keeps"));
  // a new name is not asked about
  dlg->clearMessages();
  dlg->answerMsgBox(ui::vbOK);
  dlg->answerFile(folder.filePath(QStringLiteral("new.jpg")));
  f.mnuLc.raiseClick();
  EXPECT_TRUE(replaceQuestions().empty());
  EXPECT_EQ(ui::detectPictureFormat(bytesOf(folder.filePath(QStringLiteral("new.jpg")))), ui::Picture::Format::Jpeg);
}

TEST_F(ReplaceQuestion, AButtonPictureFileAsksBeforeReplacing) {
  frmCl& f = withPicture();
  const QString b = keep(QStringLiteral("b.jpg"));
  f.mnuAt.raiseClick();
  dlg->answerMsgBox(ui::vbOK);  // the picture is 4:3: used as it is
  f.optAn[0].setValue(true);
  dlg->answerFile(b);
  dlg->answerMsgBox(ui::vbNo);
  dlg->cancelFile();
  f.optAn[3].setValue(true);
  ASSERT_EQ(replaceQuestions().size(), 1u);
  EXPECT_EQ(replaceQuestions()[0].prompt, question(b));
  EXPECT_EQ(replaceQuestions()[0].title, QStringLiteral("保存按钮图片文件"));
  EXPECT_EQ(bytesOf(b), QByteArray("a file the user keeps"));
  EXPECT_EQ(dlg->fileRequests().back().fileName, b);  // the dialog came back with the name
}

}  // namespace
