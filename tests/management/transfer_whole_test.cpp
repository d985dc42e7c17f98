// Page 3: a copy or move into a table of a database happens whole, or leaves
// the album and the target as they were and says so: while another program
// holds either file, and when the target refuses one of the rows.
#include "transfer_fixture.h"

#include "platform/dao/command.h"
#include "support/raw_sqlite.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include <unistd.h>

class TransferWholeTest : public TransferDatabaseTest {
 protected:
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
      ScopedLockWait wait(300);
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

// The album's own file chosen as the target under another name, a hard
// link in another folder, is the album's file: the move goes through the
// album's connection as for the file's own name, and is done at once.
TEST_F(TransferWholeTest, AMoveIntoTheAlbumsOwnFileThroughAHardLinkIsDone) {
  makeAlbum();
  db().Execute(qvdata::albumCreateStatement(QStringLiteral("tc03")));
  const QString link = folder.filePath(QStringLiteral("linked/album.mdb"));
  QDir().mkpath(QFileInfo(link).absolutePath());
  ASSERT_EQ(::link(QFile::encodeName(folder.databasePath()).constData(), QFile::encodeName(link).constData()), 0);
  frmSz& f = chooseTarget({2, 3}, link, QStringLiteral("tc03"));
  dlg->responder = [](const ui::MessageRecord&) { return ui::vbOK; };
  ScopedLockWait wait(300);  // (a move that waited for its own file would give up soon)
  dlg->clearMessages();
  f.cmdYd.raiseClick();
  EXPECT_EQ(dlg->lastMessage().prompt.toStdString(), QStringLiteral("图册《第2册》中的 2 张图片已复制完成！").toStdString());
  EXPECT_EQ(albumNumbers(), (QList<int>{1}));
  EXPECT_EQ(gridNumbers(f), (QList<int>{1}));
  QMap<QString, QByteArray> moved;
  EXPECT_EQ(targetRemarks(folder.databasePath(), QStringLiteral("tc03"), &moved),
            (QStringList{QStringLiteral("备注2号图片"), QStringLiteral("备注3号图片")}));
  EXPECT_EQ(moved[QStringLiteral("备注2号图片")], pictures[1]);
  EXPECT_EQ(moved[QStringLiteral("备注3号图片")], pictures[2]);
}

// The same through a hard link while another program has switched the
// album's file to a write-ahead log and keeps it open, reading: SQLite names
// the log and its shared memory after the name a file is opened under, so
// the file is opened under the album's own name. The link serves as the
// target of a move (page 3) and as the source of an input (page 1).
TEST_F(TransferWholeTest, TheAlbumsOwnFileInAWriteAheadLogThroughAHardLinkIsTheAlbum) {
  makeAlbum();
  db().Execute(qvdata::albumCreateStatement(QStringLiteral("tc03")));
  const QString link = folder.filePath(QStringLiteral("linked/album.mdb"));
  QDir().mkpath(QFileInfo(link).absolutePath());
  ASSERT_EQ(::link(QFile::encodeName(folder.databasePath()).constData(), QFile::encodeName(link).constData()), 0);
  qvtest::RawSqlite other(folder.databasePath());
  ASSERT_EQ(other.text(QStringLiteral("PRAGMA journal_mode = WAL")), QStringLiteral("wal"));
  other.exec(QStringLiteral("CREATE TABLE notes (n INTEGER)"));  // in the log, not yet in the file
  other.exec(QStringLiteral("INSERT INTO notes VALUES (1)"));
  // What the other program reads: the remarks of a table in 序号 order.
  const auto remarks = [&](const char* table) {
    QStringList out;
    for (const QByteArray& r : other.column(QStringLiteral("SELECT 备注 FROM %1 ORDER BY 序号").arg(QLatin1String(table))))
      out << QString::fromUtf8(r);
    return out.join(QLatin1Char('|')).toStdString();
  };
  // The file is sound, the other program's own row is there, and the rows of
  // `table` numbered from `first` hold the pictures of album rows 2 and 3.
  const auto expectSound = [&](const QString& table, int first) {
    EXPECT_EQ(other.text(QStringLiteral("PRAGMA integrity_check")), QStringLiteral("ok"));
    EXPECT_EQ(other.number(QStringLiteral("SELECT n FROM notes")), 1);
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM ") + table + QStringLiteral(" WHERE 序号 >= ? ORDER BY 序号"),
                                           {rt::Variant(int32_t(first))});
    for (int i = 1; i <= 2; ++i, rs.MoveNext()) {
      ASSERT_FALSE(rs.EOF()) << i;
      EXPECT_EQ(rs(QStringLiteral("图片")).GetChunk(0, 1 << 20), pictures[i]) << i;
    }
  };
  const auto prompts = [&] { return dlg->prompts().join(QLatin1Char('|')).toStdString(); };

  // A move of rows 2 and 3 of tc02 into tc03 of the link, the other program
  // reading all the while.
  {
    other.exec(QStringLiteral("BEGIN"));
    ASSERT_EQ(other.number(QStringLiteral("SELECT count(*) FROM tc02")), 3);
    dlg->clearMessages();
    frmSz& f = chooseTarget({2, 3}, link, QStringLiteral("tc03"));
    ASSERT_EQ(prompts(), "");
    dlg->responder = [](const ui::MessageRecord&) { return ui::vbOK; };
    f.cmdYd.raiseClick();
    EXPECT_EQ(prompts(), QStringLiteral("开始移动选中的图片记录吗？\n\n如果是，按“确定”；否则按“取消”。|"
                                        "图册《第2册》中的 2 张图片已复制完成！")
                             .toStdString());
    EXPECT_EQ(albumNumbers(), (QList<int>{1}));
    EXPECT_EQ(gridNumbers(f), (QList<int>{1}));
    other.exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(remarks("tc02"), QStringLiteral("备注1号图片").toStdString());
    EXPECT_EQ(remarks("tc03"), QStringLiteral("备注2号图片|备注3号图片").toStdString());
    expectSound(QStringLiteral("tc03"), 1);
    ui::Unload(f);
    ui::flushUnloadedForms();
  }

  // An input of every row of tc03 of the link, appended to tc02.
  {
    other.exec(QStringLiteral("BEGIN"));
    ASSERT_EQ(other.number(QStringLiteral("SELECT count(*) FROM tc03")), 2);
    dlg->clearMessages();
    frmSz& f = open();
    f.sstFz.clickTab(1);
    f.cboBm.setListIndex(indexOf(f.cboBm, QStringLiteral("tc02")));
    f.optYl[1].setValue(true);
    f.optCz[1].setValue(true);
    f.dir1.setPath(QFileInfo(link).absolutePath());
    f.fil1.clickEntry(entry(f.fil1, QFileInfo(link).fileName()));
    f.lstSb.setListIndex(entry(f.lstSb, QStringLiteral("tc03")));
    ASSERT_EQ(prompts(), "");
    ASSERT_EQ(f.ybm, QStringLiteral("tc03"));
    f.cmdQx.raiseClick();  // 全部对应
    f.cmdQx.raiseClick();  // 全部记录
    dlg->responder = [](const ui::MessageRecord&) { return ui::vbOK; };
    f.cmdLr.raiseClick();
    ASSERT_EQ(dlg->prompts().size(), 2) << prompts();
    EXPECT_EQ(dlg->prompts()[1].toStdString(), QStringLiteral("图片录入完成！  共录入：2张").toStdString());
    other.exec(QStringLiteral("COMMIT"));
    EXPECT_EQ(remarks("tc02"), QStringLiteral("备注1号图片|备注2号图片|备注3号图片").toStdString());
    EXPECT_EQ(remarks("tc03"), QStringLiteral("备注2号图片|备注3号图片").toStdString());
    expectSound(QStringLiteral("tc02"), 2);
  }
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
      ScopedLockWait wait(300);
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
    ScopedLockWait wait(300);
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

// Another program reads the target while a move into it commits: the move
// waits for that reader, and all the while a third program goes on reading
// the album, never waiting longer than its own quarter of a second. Once
// the target's reader is gone the move is done (or, when the program's wait
// ran out first, it says so and both files are as they were).
TEST_F(TransferWholeTest, TheAlbumStaysReadableWhileAMoveWaitsForTheTargetsReader) {
  makeAlbum();
  const QString path = newTarget(QStringLiteral("target"), 50);
  frmSz& f = chooseTarget({2, 3}, path, QStringLiteral("pics"));
  dlg->responder = [](const ui::MessageRecord&) { return ui::vbOK; };
  dlg->clearMessages();

  qvtest::RawSqlite targetReader(path);
  targetReader.exec(QStringLiteral("BEGIN"));
  ASSERT_EQ(targetReader.number(QStringLiteral("SELECT count(*) FROM pics")), 0);

  std::atomic<bool> moveOver{false}, waitSeen{false}, released{false};
  std::atomic<int> readsDuringWait{0}, refused{0};
  // The album's reader: one short read after another, each giving up after
  // 250 ms. A read counts when it began and ended while the move waited for
  // the target's reader (after that the move's commit holds the album for
  // the moment of its own writing, which a loaded machine may stretch).
  std::thread albumReader([&] {
    qvtest::RawSqlite album(folder.databasePath(), 250);
    while (!moveOver) {
      const bool began = waitSeen && !released;
      const bool read = album.number(QStringLiteral("SELECT count(*) FROM tc02")) >= 0;
      if (began && !released) read ? ++readsDuringWait : ++refused;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  });
  // The move is seen waiting for the target's reader when a new reader of
  // the target is turned away (the move has announced its write); once the
  // album was read several times meanwhile, the target's reader ends.
  std::thread watcher([&] {
    qvtest::RawSqlite probe(path, 0);
    while (!moveOver && !waitSeen) {
      if (probe.number(QStringLiteral("SELECT count(*) FROM pics")) < 0) waitSeen = true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    while (!moveOver && readsDuringWait < 20) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    released = true;
    targetReader.exec(QStringLiteral("COMMIT"));
  });
  f.cmdYd.raiseClick();
  moveOver = true;
  watcher.join();
  albumReader.join();

  EXPECT_TRUE(waitSeen);
  EXPECT_GE(readsDuringWait, 20);
  EXPECT_EQ(refused, 0);
  ASSERT_EQ(dlg->prompts().size(), 2) << dlg->prompts().join(QLatin1Char('|')).toStdString();
  if (dlg->prompts()[1].startsWith(QStringLiteral("选中的图片没有移动："))) {
    EXPECT_EQ(albumNumbers(), (QList<int>{1, 2, 3}));
    EXPECT_EQ(targetRemarks(path, QStringLiteral("pics")), QStringList());
    return;
  }
  EXPECT_EQ(dlg->prompts()[1], QStringLiteral("图册《第2册》中的 2 张图片已复制完成！"));
  EXPECT_EQ(albumNumbers(), (QList<int>{1}));
  QMap<QString, QByteArray> moved;
  EXPECT_EQ(targetRemarks(path, QStringLiteral("pics"), &moved),
            (QStringList{QStringLiteral("备注2号图片"), QStringLiteral("备注3号图片")}));
  EXPECT_EQ(moved[QStringLiteral("备注2号图片")], pictures[1]);
  EXPECT_EQ(moved[QStringLiteral("备注3号图片")], pictures[2]);
}
