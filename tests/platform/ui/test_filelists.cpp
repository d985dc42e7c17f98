// Drive, folder and file lists.
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include "platform/ui/filelists.h"
#include "ui_test_support.h"

namespace {

// A form with one drive list, one folder list and one file list, each owned by the form; the tests
// reach it through ui::form<frmFl>().
class frmFl : public ui::Form {
 public:
  frmFl() : ui::Form("frmFl") {}
  ui::DriveListBox drv1{this};
  ui::DirListBox dir1{this};
  ui::FileListBox fil1{this};
};

// SetUp fills a temporary folder with five empty files whose extensions differ in case, and with
// the folders Other, sub and sub/inner.
class FileListTest : public UiTest {
 protected:
  void SetUp() override {
    UiTest::SetUp();
    ASSERT_TRUE(tmp.isValid());
    // Opening a QFile for writing creates the empty file, and the QFile closes it when it goes out
    // of scope.
    for (const char* n : {"b.jpg", "A.JPG", "c.Bmp", "d.png", "kwem.mdb"}) {
      QFile f(tmp.filePath(n));
      ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // mkpath makes sub and sub/inner in one call, so the top folder holds exactly the two folders
    // Other and sub.
    QDir(tmp.path()).mkpath("sub/inner");
    QDir(tmp.path()).mkpath("Other");
  }
  QTemporaryDir tmp;
};

TEST_F(FileListTest, PatternsMatchWithoutRegardToCase) {
  frmFl& f = ui::form<frmFl>();
  int pathChanges = 0, patternChanges = 0, clicks = 0;
  f.fil1.PathChange = [&] { ++pathChanges; };
  f.fil1.PatternChange = [&] { ++patternChanges; };
  f.fil1.Click = [&] { ++clicks; };
  // The path is set only once here, so PathChange is expected exactly once, while each of the
  // three patterns below fires PatternChange.
  f.fil1.setPath(tmp.path());
  struct Case {
    const char* pattern;
    QStringList files;
  } cases[] = {
      {"*.jpg;*.bmp", {"A.JPG", "b.jpg", "c.Bmp"}},
      {"*.MDB", {"kwem.mdb"}},
      {"*.*", {"A.JPG", "b.jpg", "c.Bmp", "d.png", "kwem.mdb"}},
  };
  // The expected lists are in case-insensitive order, for example A.JPG before b.jpg, and a
  // pattern like "*.jpg;*.bmp" joins two masks with a semicolon.
  for (const Case& c : cases) {
    f.fil1.setPattern(c.pattern);
    QStringList shown;
    for (int i = 0; i < f.fil1.ListCount(); ++i) shown << f.fil1.List(i);
    EXPECT_EQ(shown, c.files) << c.pattern;
  }
  EXPECT_EQ(pathChanges, 1);
  EXPECT_EQ(patternChanges, 3);

  f.fil1.setPattern("*.jpg;*.bmp");
  // Under "*.jpg;*.bmp" the entries are A.JPG, b.jpg and c.Bmp. With MultiSelect 2, clicking entry
  // 1 picks b.jpg, and setSelected(2) adds c.Bmp without dropping it.
  f.fil1.setMultiSelect(2);
  f.fil1.clickEntry(1);
  EXPECT_EQ(f.fil1.FileName(), "b.jpg");
  f.fil1.setSelected(2, true);
  EXPECT_TRUE(f.fil1.Selected(1));
  EXPECT_TRUE(f.fil1.Selected(2));
  EXPECT_FALSE(f.fil1.Selected(0));
  f.fil1.setListIndex(0);  // code sets the index: Click fires
  EXPECT_EQ(clicks, 2);
  EXPECT_EQ(f.fil1.FileName(), "A.JPG");
  EXPECT_THROW(f.fil1.setPath(tmp.filePath("missing")), rt::RuntimeError);
}

TEST_F(FileListTest, FolderListOpensFoldersAndFiresChange) {
  frmFl& f = ui::form<frmFl>();
  QStringList changes;
  f.dir1.Change = [&] { changes << f.dir1.Path(); };
  f.dir1.setPath(tmp.path());
  // List(-1) is the folder itself and List(-2) its parent.
  ASSERT_EQ(f.dir1.ListCount(), 2);
  EXPECT_EQ(f.dir1.List(0), QDir::cleanPath(tmp.path()) + "/Other");
  EXPECT_EQ(f.dir1.List(1), QDir::cleanPath(tmp.path()) + "/sub");
  EXPECT_EQ(f.dir1.List(-1), QDir::cleanPath(tmp.path()));
  EXPECT_EQ(f.dir1.List(-2), QFileInfo(QDir::cleanPath(tmp.path())).path());
  // Double-clicking opens the folder and fires Change; with the first setPath that makes two
  // entries.
  f.dir1.dblClickEntry(1);
  EXPECT_EQ(f.dir1.Path(), QDir::cleanPath(tmp.path()) + "/sub");
  EXPECT_EQ(f.dir1.List(0), QDir::cleanPath(tmp.path()) + "/sub/inner");
  f.dir1.setPath(f.dir1.Path());  // the same folder: no Change
  EXPECT_EQ(changes.size(), 2);

  f.drv1.setDrive(tmp.path());  // any path is on the one drive
  EXPECT_EQ(f.drv1.Drive(), "/");
}

}  // namespace
