// The main window when kwem.mdb cannot be used as it should: a file that is
// no database or is damaged, a file another program holds locked, settings
// that cannot be stored. Each failure is said once, and the window keeps
// what it shows.
#include "viewer_fixture.h"

#include "platform/dao/command.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFile>
#include <QImage>

#include <sqlite3.h>

namespace {

// Another program with kwem.mdb open on a connection of its own.
class OtherProgram {
 public:
  explicit OtherProgram(const QString& path) {
    sqlite3_open_v2(QFile::encodeName(path).constData(), &db_, SQLITE_OPEN_READWRITE, nullptr);
    sqlite3_busy_timeout(db_, 5000);
  }
  ~OtherProgram() {
    release();
    sqlite3_close_v2(db_);
  }
  // "BEGIN EXCLUSIVE": nobody else reads or writes; "BEGIN IMMEDIATE": others
  // still read but cannot write.
  bool lock(const char* begin) { return sqlite3_exec(db_, begin, nullptr, nullptr, nullptr) == SQLITE_OK; }
  void release() {
    if (!sqlite3_get_autocommit(db_)) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
  }

 private:
  sqlite3* db_ = nullptr;
};

// A user's click on a check box.
void click(ui::CheckBox& box) { qobject_cast<QCheckBox*>(box.widget())->click(); }

class DatabaseTroubleTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    savedWait = dao::LockWait();
    dao::SetLockWait(200);  // the other program never lets go in these tests: no need to wait long
  }
  void TearDown() override {
    other.reset();
    dao::SetLockWait(savedWait);
    ViewerTest::TearDown();
  }

  // Another program takes the database; the window first finishes what it
  // reads (a picture read half way is given back when it returns to its
  // event loop).
  void otherProgramLocks(const char* begin) {
    QCoreApplication::processEvents();
    other = std::make_unique<OtherProgram>(folder.databasePath());
    ASSERT_TRUE(other->lock(begin));
  }

  QString absoluteDatabasePath() { return QFileInfo(folder.databasePath()).absoluteFilePath(); }

  // The window as the load leaves it without a usable database.
  void expectWindowWithoutDatabase(frmTp& f) {
    EXPECT_EQ(f.Caption(), " ");
    EXPECT_EQ(f.mnuCd[0].Caption(), "演示");
    EXPECT_EQ(f.sta1.Panels(2).Text(), "未打开图册");
    EXPECT_EQ(mekTp::dqbm, "tc00");
  }

  std::unique_ptr<OtherProgram> other;
  int savedWait = 5000;
};

QByteArray fileBytes(const QString& path) {
  QFile f(path);
  return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes) {
  QFile f(path);
  ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
  ASSERT_EQ(f.write(bytes), bytes.size());
}

}  // namespace

// ---- start-up ------------------------------------------------------------------------------

TEST_F(DatabaseTroubleTest, AFileThatIsNoDatabaseOrIsDamagedIsNamedOnceAtStartUp) {
  const QByteArray good = fileBytes(folder.databasePath());
  ASSERT_GT(good.size(), 3 * 16384);
  // the first page (header and table list) intact, every table's pages overwritten
  QByteArray damaged = good.left(16384);
  for (int i = damaged.size(); i < good.size(); ++i) damaged.append(static_cast<char>(0xA5 ^ (i * 7)));
  const struct {
    const char* name;
    QByteArray bytes;
  } cases[] = {
      {"text", QByteArray("这不是数据库，只是一段文字。\r\n").repeated(50)},
      {"empty", QByteArray()},
      {"damaged", damaged},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    writeFile(folder.databasePath(), c.bytes);
    dlg->clearMessages();
    frmTp& f = open();
    ASSERT_EQ(dlg->messages().size(), 1u);
    const ui::MessageRecord m = dlg->lastMessage();
    EXPECT_TRUE(m.prompt.contains(folder.databasePath())) << m.prompt.toStdString();
    EXPECT_TRUE(m.prompt.contains("不是数据库，或者已经损坏")) << m.prompt.toStdString();
    EXPECT_EQ(m.title, "操作提示");
    EXPECT_EQ(m.icon, ui::vbExclamation);
    expectWindowWithoutDatabase(f);
    EXPECT_EQ(fileBytes(folder.databasePath()), c.bytes);  // left as it was
    ui::Unload(f);
    ui::flushUnloadedForms();
    mekTp::sjk = dao::Database();
  }
}

TEST_F(DatabaseTroubleTest, ADatabaseStillLockedAfterTheWaitIsNamedOnceAtStartUp) {
  otherProgramLocks("BEGIN EXCLUSIVE");
  frmTp& f = open();
  ASSERT_EQ(dlg->messages().size(), 1u);
  EXPECT_TRUE(dlg->lastMessage().prompt.contains(absoluteDatabasePath()));
  EXPECT_TRUE(dlg->lastMessage().prompt.contains("锁定"));
  expectWindowWithoutDatabase(f);
}

// ---- the database locked while the window works -----------------------------------------------

TEST_F(DatabaseTroubleTest, PagingWhileAnotherProgramLocksTheDatabaseKeepsThePageAndSaysSoOnce) {
  frmTp& f = open();
  f.txtLs.setText("2列");
  f.tlb1.clickButton("xs");
  const int32_t first = f.qswz;
  const QString pageBox = f.txtYh.Text(), status = f.sta1.Panels(3).Text();
  std::vector<QString> tags;
  std::vector<QImage> pictures;
  for (int i = 0; i < 4; ++i) {
    tags.push_back(f.imgXs[i].Tag());
    pictures.push_back(f.imgXs[i].Picture().image());
    ASSERT_FALSE(pictures.back().isNull()) << i;
  }

  otherProgramLocks("BEGIN EXCLUSIVE");
  f.tlb1.clickButton("xy");
  ASSERT_EQ(dlg->messages().size(), 1u);
  EXPECT_EQ(dlg->lastMessage().prompt, ui::lockedText(absoluteDatabasePath()));
  EXPECT_EQ(dlg->lastMessage().title, "操作提示");
  EXPECT_EQ(f.qswz, first);
  EXPECT_EQ(f.txtYh.Text(), pageBox);
  EXPECT_EQ(f.sta1.Panels(3).Text(), status);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(f.imgXs[i].Tag(), tags[i]) << i;
    EXPECT_EQ(f.imgXs[i].Picture().image(), pictures[i]) << i;
  }

  // a running slideshow stops on the page it shows
  other->release();
  f.txtLs.setText("1列");
  f.tlb1.clickButton("xs");
  f.tlb1.clickButton("hd");
  ASSERT_TRUE(f.tmr2.Enabled());
  const QString shown = f.imgXs[0].Tag();
  otherProgramLocks("BEGIN EXCLUSIVE");
  dlg->clearMessages();
  f.tmr2.fireTick();
  EXPECT_EQ(dlg->messages().size(), 1u);
  EXPECT_FALSE(f.tmr2.Enabled());
  EXPECT_EQ(f.imgXs[0].Tag(), shown);

  // once the other program lets go, the same command works
  other->release();
  dlg->clearMessages();
  f.tlb1.clickButton("xy");
  EXPECT_TRUE(dlg->messages().empty());
  EXPECT_NE(f.imgXs[0].Tag(), shown);
}

// ---- display switches ----------------------------------------------------------------------

TEST_F(DatabaseTroubleTest, ASwitchThatCannotBeStoredGoesBackAndSaysWhy) {
  frmTp& f = open();
  const float w = f.Width(), h = f.Height();
  otherProgramLocks("BEGIN IMMEDIATE");  // the window still reads, but cannot write

  click(f.chkBq[0]);
  ASSERT_EQ(dlg->messages().size(), 1u);
  EXPECT_TRUE(dlg->lastMessage().prompt.contains("锁定"));
  EXPECT_EQ(f.chkBq[0].Value(), 0);
  click(f.chkBq[1]);
  EXPECT_EQ(dlg->messages().size(), 2u);
  EXPECT_EQ(f.chkBq[1].Value(), 0);
  EXPECT_EQ(f.Width(), w);  // the window stays as the box says
  EXPECT_EQ(f.Height(), h);

  other->release();
  EXPECT_FALSE(setting("显示标签").toBool());
  EXPECT_FALSE(setting("全屏显示").toBool());
  click(f.chkBq[0]);
  click(f.chkBq[1]);
  EXPECT_EQ(dlg->messages().size(), 2u);
  EXPECT_EQ(f.chkBq[0].Value(), 1);
  EXPECT_EQ(f.chkBq[1].Value(), 1);
  EXPECT_TRUE(setting("显示标签").toBool());
  EXPECT_TRUE(setting("全屏显示").toBool());
  EXPECT_EQ(f.Width(), 1024 * 15);
}
