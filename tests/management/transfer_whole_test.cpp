// Page 3: a copy or move into a table of a database happens whole, or leaves
// the album and the target as they were and says so: while another program
// holds either file, and when the target refuses one of the rows.
#include "transfer_fixture.h"

#include "platform/dao/command.h"
#include "support/raw_sqlite.h"

#include <algorithm>

namespace {

// The program waits for a locked file 300 ms while it lives.
struct ShortWait {
  int saved = dao::LockWait();
  ShortWait() { dao::SetLockWait(300); }
  ~ShortWait() { dao::SetLockWait(saved); }
};

const QString kCreateTarget = QStringLiteral(
    "CREATE TABLE pics ([序号] LONG,[编号] TEXT(10),[大小] SINGLE,[规格] TEXT(12),"
    "[日期] DATETIME,[图片] LONGBINARY,[备注] TEXT(%1))");

}  // namespace

class TransferWholeTest : public TransferPageTest {
 protected:
  // Page 3 with the album rows `numbers` chosen and `table` of the database
  // file `path` as target, every field mapped to its namesake.
  frmSz& chooseTarget(std::initializer_list<int> numbers, const QString& path, const QString& table) {
    frmSz& f = openOnPage3();
    for (int n : numbers) f.msgBm.clickCell(n, 0);
    f.optMb[1].setValue(true);
    f.dir1.setPath(QFileInfo(path).absolutePath());
    f.fil1.clickEntry(entry(f.fil1, QFileInfo(path).fileName()));
    f.lstSb.setListIndex(entry(f.lstSb, table));
    EXPECT_EQ(f.mbbm, table);
    f.cmdQx.raiseClick();  // 全部对应, then 对应完成
    f.cmdLr.raiseClick();  // 关闭本框
    EXPECT_TRUE(f.cmdYd.Enabled());
    return f;
  }

  QString newTarget(const QString& name, int remarkSize) {
    const QString dir = folder.filePath(name);
    QDir().mkpath(dir);
    dao::CreateDatabase(dir + QStringLiteral("/t.mdb")).Execute(kCreateTarget.arg(remarkSize));
    return dir + QStringLiteral("/t.mdb");
  }

  QList<int> albumNumbers() {
    QList<int> out;
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tc02 ORDER BY [序号]"));
    for (; !rs.EOF(); rs.MoveNext()) out << int(rs(QStringLiteral("序号")).Value().toDouble());
    return out;
  }

  static QList<int> gridNumbers(frmSz& f) {
    QList<int> out;
    for (int r = 1; r < f.msgBm.Rows(); ++r) out << f.msgBm.TextMatrix(r, 0).toInt();
    return out;
  }

  // The target's remarks (sorted) and, by remark, its pictures.
  QStringList targetRemarks(const QString& path, const QString& table, QMap<QString, QByteArray>* pictures = nullptr) {
    QStringList out;
    dao::Recordset rs = dao::OpenDatabase(path).OpenRecordset(QStringLiteral("SELECT * FROM ") + table);
    for (; !rs.EOF(); rs.MoveNext()) {
      out << rs(QStringLiteral("备注")).Value().toString();
      if (pictures) (*pictures)[out.last()] = rs(QStringLiteral("图片")).GetChunk(0, 1 << 20);
    }
    std::sort(out.begin(), out.end());
    return out;
  }

  // Another program reads the album's file for longer than the program
  // waits: the move is refused whole; once the reader is gone, a second
  // move puts one copy of each row into the target and takes them from the
  // album.
  void moveWhileTheAlbumsFileIsHeld(const QString& path, const QString& table) {
    frmSz& f = chooseTarget({2, 3}, path, table);
    dlg->responder = [](const ui::MessageRecord&) { return ui::vbOK; };
    {
      qvtest::RawSqlite other(folder.databasePath());
      other.exec(QStringLiteral("BEGIN"));
      ASSERT_EQ(other.number(QStringLiteral("SELECT count(*) FROM tc02")), 3);
      ShortWait wait;
      dlg->clearMessages();
      f.cmdYd.raiseClick();
      ASSERT_EQ(dlg->prompts().size(), 2) << dlg->prompts().join(QLatin1Char('|')).toStdString();
      EXPECT_EQ(dlg->prompts()[1].toStdString(),
                QStringLiteral("选中的图片没有移动：无法更新；当前被别的用户锁定。\n\n这次移动没有完成，图册和目标表都保持原样。")
                    .toStdString());
      other.exec(QStringLiteral("COMMIT"));
    }
    EXPECT_EQ(albumNumbers(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(gridNumbers(f), (QList<int>{1, 2, 3}));
    EXPECT_EQ(targetRemarks(path, table), QStringList());
    EXPECT_EQ(f.lstSu.ListCount(), 2);

    dlg->clearMessages();
    f.cmdYd.raiseClick();
    EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图册《第2册》中的 2 张图片已复制完成！"));
    EXPECT_EQ(albumNumbers(), (QList<int>{1}));
    EXPECT_EQ(gridNumbers(f), (QList<int>{1}));
    QMap<QString, QByteArray> moved;
    EXPECT_EQ(targetRemarks(path, table, &moved), (QStringList{QStringLiteral("备注2号图片"), QStringLiteral("备注3号图片")}));
    EXPECT_EQ(moved[QStringLiteral("备注2号图片")], pictures[1]);
    EXPECT_EQ(moved[QStringLiteral("备注3号图片")], pictures[2]);
  }
};

TEST_F(TransferWholeTest, AMoveToAnotherDatabaseWhileTheAlbumsFileIsHeldIsNotDone) {
  makeAlbum();
  moveWhileTheAlbumsFileIsHeld(newTarget(QStringLiteral("target"), 50), QStringLiteral("pics"));
}

TEST_F(TransferWholeTest, AMoveWithinTheAlbumsOwnFileWhileItIsHeldIsNotDone) {
  makeAlbum();
  db().Execute(qvdata::albumCreateStatement(QStringLiteral("tc03")));
  moveWhileTheAlbumsFileIsHeld(folder.databasePath(), QStringLiteral("tc03"));
}

// The target takes the first rows but refuses the last (its remark does not
// fit), or another program holds the target past the wait: neither a copy
// nor a move leaves anything in the target or takes anything from the album,
// and the whole selection stays chosen.
TEST_F(TransferWholeTest, ATargetThatCannotTakeEveryRowTakesNone) {
  makeAlbum();
  db().Execute(QStringLiteral("UPDATE tc02 SET 备注 = '一条放不进目标表的长备注' WHERE 序号 = 3"));
  struct Case {
    const char* what;
    bool move;
    bool targetHeld;
    const char* said;  // how the message begins
  } cases[] = {
      {"move, the last row refused", true, false, "序号＝3 的图片没有移动：字段太小"},
      {"copy, the last row refused", false, false, "序号＝3 的图片没有复制：字段太小"},
      {"move, the target held", true, true, "选中的图片没有移动：无法更新；当前被别的用户锁定。"},
      {"copy, the target held", false, true, "选中的图片没有复制：无法更新；当前被别的用户锁定。"},
  };
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const QString path = newTarget(QStringLiteral("target%1").arg(++n), c.targetHeld ? 50 : 6);
    frmSz& f = chooseTarget({1, 2, 3}, path, QStringLiteral("pics"));
    dlg->responder = [](const ui::MessageRecord&) { return ui::vbOK; };
    dlg->clearMessages();
    {
      qvtest::RawSqlite other(path);
      ShortWait wait;
      if (c.targetHeld) {
        other.exec(QStringLiteral("BEGIN"));
        other.number(QStringLiteral("SELECT count(*) FROM pics"));
      }
      (c.move ? f.cmdYd : f.cmdFz).raiseClick();
      if (c.targetHeld) other.exec(QStringLiteral("COMMIT"));
    }
    ASSERT_EQ(dlg->prompts().size(), 2) << dlg->prompts().join(QLatin1Char('|')).toStdString();
    const QString verb = c.move ? QStringLiteral("移动") : QStringLiteral("复制");
    EXPECT_TRUE(dlg->prompts()[1].startsWith(QString::fromUtf8(c.said))) << dlg->prompts()[1].toStdString();
    EXPECT_TRUE(dlg->prompts()[1].endsWith(QStringLiteral("这次") + verb + QStringLiteral("没有完成，图册和目标表都保持原样。")))
        << dlg->prompts()[1].toStdString();
    EXPECT_EQ(albumNumbers(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(targetRemarks(path, QStringLiteral("pics")), QStringList());
    EXPECT_EQ(f.lstSu.ListCount(), 3);
    EXPECT_TRUE(f.cmdQq.Enabled());
    ui::Unload(f);
    ui::flushUnloadedForms();
  }
}

// A move to a folder writes the file, then takes the row from the album:
// while another program holds the album's file the row stays and the file
// goes again; once the reader is gone the same name moves it.
TEST_F(TransferWholeTest, AMoveToAFolderWhileTheAlbumsFileIsHeldLeavesNoFile) {
  makeAlbum();
  frmSz& f = openOnPage3();
  f.msgBm.clickCell(2, 0);
  chooseFolder(f);
  f.cmdYd.raiseClick();
  ASSERT_TRUE(f.fraWm.Visible());
  f.txtWm.setText(QStringLiteral("second"));
  const QString file = target + QStringLiteral("/second.jpg");
  {
    qvtest::RawSqlite other(folder.databasePath());
    other.exec(QStringLiteral("BEGIN"));
    ASSERT_EQ(other.number(QStringLiteral("SELECT count(*) FROM tc02")), 3);
    ShortWait wait;
    dlg->clearMessages();
    f.cmdWm[0].raiseClick();
    ASSERT_EQ(dlg->prompts().size(), 1) << dlg->prompts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(dlg->prompts()[0].toStdString(),
              QStringLiteral("序号＝2 的图片没有移动：无法更新；当前被别的用户锁定。\n\n这次移动没有完成，图册和文件夹都保持原样。")
                  .toStdString());
    other.exec(QStringLiteral("COMMIT"));
  }
  EXPECT_FALSE(osx::FileExists(file));
  EXPECT_EQ(albumNumbers(), (QList<int>{1, 2, 3}));
  EXPECT_TRUE(f.fraWm.Visible());
  ASSERT_TRUE(f.cmdWm[0].Enabled());

  f.cmdWm[0].raiseClick();
  EXPECT_EQ(osx::readAll(file), pictures[1]);
  EXPECT_EQ(albumNumbers(), (QList<int>{1, 3}));
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图册《第2册》中的 1 张图片已复制完成！"));
}
