// Page 1: input from a database table over runs longer than the read-ahead,
// from the program's own file, and runs that a failed read stops.
#include "input_fixture.h"

#include "support/raw_sqlite.h"

#include <QBuffer>
#include <QRandomGenerator>
#include <QRegularExpression>

#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

// More records than the read-ahead window holds, each large enough that a
// batch of them outgrows the connection's page cache: the rows read after the
// window is full are read while the batch is being written.
TEST_F(SourceInputTest, InputFromTheProgramsOwnFileRunsPastTheReadAheadToTheEnd) {
  constexpr int kRows = 100;
  const QByteArray noise = noiseJpeg(400, 300, 100, 11);
  ASSERT_GT(noise.size(), 200'000);
  struct Case {
    const char* source;
    int firstNew;  // the number of the first appended row of tc02
  };
  // from another album of the file, then from tc02 onto itself
  for (const Case& c : {Case{"tc03", 1}, Case{"tc02", kRows + 1}}) {
    const QString source = QString::fromLatin1(c.source);
    SCOPED_TRACE(c.source);
    QList<QByteArray> pictures;
    if (source == QStringLiteral("tc03")) {
      makeAlbum({});
      db().Execute(qvdata::albumCreateStatement(source));
      pictures = fill(db(), source, kRows, noise);
    } else {
      for (int i = 1; i <= kRows; ++i) pictures << pictureOf(row(i));
    }
    frmSz& f = chooseAll(folder.path(), ownFile(), source);
    ASSERT_EQ(f.lstSu.ListCount(), kRows);
    const QStringList prompts = runInput(f);
    ASSERT_EQ(prompts.size(), 2) << prompts.join(QLatin1Char('|')).toStdString();  // the question, the completion
    EXPECT_EQ(prompts[1].toStdString(), QStringLiteral("图片录入完成！  共录入：%1张").arg(kRows).toStdString());
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02")), c.firstNew - 1 + kRows);
    for (int i = 0; i < kRows; ++i) {
      dao::Recordset r = row(c.firstNew + i);
      ASSERT_FALSE(r.EOF()) << i;
      EXPECT_EQ(pictureOf(r), pictures[i]) << i;
      EXPECT_EQ(r(QStringLiteral("备注")).Value().toString(), QStringLiteral("来自%1").arg(i + 1)) << i;
    }
    ui::Unload(f);
    ui::flushUnloadedForms();
  }
}

// A read that fails stops the run at that record with one message: what
// went in before it stays, and no completion message follows.
TEST_F(SourceInputTest, AFailedReadOfTheSourceStopsTheRunWithItsCount) {
  makeAlbum({});
  constexpr int kRows = 200;
  dao::Database own = db();
  own.Execute(qvdata::albumCreateStatement(QStringLiteral("tc03")));
  const QList<QByteArray> pictures = fill(own, QStringLiteral("tc03"), kRows, noiseJpeg(8, 8, 100, 11));
  own.Execute(QStringLiteral("UPDATE tc03 SET 图片 = ? WHERE 序号 = 2"), {rt::Variant(QByteArray("no picture"))});
  frmSz& f = chooseAll(folder.path(), ownFile(), QStringLiteral("tc03"));
  // While the message about record 2 waits, another program deletes every
  // record from 3 on: the ones read ahead go in, the first one read after it fails.
  dlg->clearMessages();
  dlg->responder = [&](const ui::MessageRecord& m) {
    if (m.prompt.startsWith(QStringLiteral("记录[2]没有录入")))
      dao::OpenDatabase(folder.databasePath()).Execute(QStringLiteral("DELETE FROM tc03 WHERE 序号 >= 3"));
    return ui::vbOK;
  };
  f.cmdLr.raiseClick();
  const QStringList prompts = dlg->prompts();
  ASSERT_EQ(prompts.size(), 3) << prompts.join(QLatin1Char('|')).toStdString();  // question, record 2, the stop
  const QRegularExpressionMatch m =
      QRegularExpression(QStringLiteral("^读取源表记录\\[(\\d+)\\]失败，图片录入已停止。\n\n已录入：(\\d+)张\n\n"
                                        "原因：记录已删除。$"))
          .match(prompts[2]);
  ASSERT_TRUE(m.hasMatch()) << prompts[2].toStdString();
  const int failed = m.captured(1).toInt();
  EXPECT_GT(failed, 3);
  EXPECT_LT(failed, kRows);
  // every record before the failed one but record 2
  EXPECT_EQ(m.captured(2).toInt(), failed - 2);
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02")), failed - 2);
  for (int n = 1; n < failed - 1; ++n) {
    dao::Recordset r = row(n);
    ASSERT_FALSE(r.EOF()) << n;
    EXPECT_EQ(pictureOf(r), pictures[n == 1 ? 0 : n]) << n;
  }
}

// Another database that changed after its records were chosen: the run stops
// before anything goes in and says why.
TEST_F(SourceInputTest, ASourceThatCannotBeReadAnyMoreStopsTheRunBeforeItsFirstRecord) {
  const QString dir = folder.filePath(QStringLiteral("other"));
  const QString path = dir + QStringLiteral("/other.mdb");
  struct Case {
    const char* change;
    QString stop;
  };
  const Case cases[] = {
      {"ALTER TABLE pics RENAME COLUMN 备注 TO 说明",
       QStringLiteral("读取源表记录[1]失败，图片录入已停止。\n\n已录入：0张\n\n原因：在此集合中找不到项目。(备注)")},
      {"DROP TABLE pics",
       QStringLiteral("读取源数据库失败，图片录入已停止。\n\n已录入：0张\n\n原因：找不到输入表或查询“pics”。")},
      {"", QStringLiteral("读取源数据库失败，图片录入已停止。\n\n已录入：0张\n\n原因：找不到文件“%1”。").arg(path)},
  };
  makeAlbum({});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.change);
    QDir().mkpath(dir);
    {
      dao::Database o = dao::CreateDatabase(path);
      o.Execute(qvdata::albumCreateStatement(QStringLiteral("pics")));
      fill(o, QStringLiteral("pics"), 3, noiseJpeg(8, 8, 100, 11));
    }
    frmSz& f = chooseAll(dir, QStringLiteral("other.mdb"), QStringLiteral("pics"));
    ASSERT_EQ(f.lstSu.ListCount(), 3);
    if (*c.change)
      dao::OpenDatabase(path).Execute(QString::fromUtf8(c.change));
    else
      ASSERT_TRUE(QFile::remove(path));
    const QStringList prompts = runInput(f);
    ASSERT_EQ(prompts.size(), 2) << prompts.join(QLatin1Char('|')).toStdString();  // the question, the stop
    EXPECT_EQ(prompts[1].toStdString(), c.stop.toStdString());
    EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02")), 0);
    ui::Unload(f);
    ui::flushUnloadedForms();
    QDir(dir).removeRecursively();
  }
}

// The album was dropped by another program after the files were chosen.
TEST_F(SourceInputTest, InputFromFilesIntoAnAlbumThatIsGoneSaysSo) {
  makeAlbum({});
  picture(QStringLiteral("a.jpg"), 8, 6, "JPG");
  frmSz& f = openOnPage1(true, false);
  select(f, QStringLiteral("a.jpg"));
  db().Execute(QStringLiteral("DROP TABLE tc02"));
  const QStringList prompts = runInput(f);
  ASSERT_EQ(prompts.size(), 2) << prompts.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(prompts[1].toStdString(),
            QStringLiteral("读取图册失败，图片录入已停止。\n\n已录入：0张\n\n原因：找不到输入表或查询“tc02”。").toStdString());
}

// A chosen record that is gone from the source when the run reaches it is
// named, not passed over without a word.
TEST_F(SourceInputTest, AChosenRecordGoneFromTheSourceIsNamed) {
  makeAlbum({});
  const QString dir = folder.filePath(QStringLiteral("other"));
  QDir().mkpath(dir);
  const QString path = dir + QStringLiteral("/other.mdb");
  QList<QByteArray> pictures;
  {
    dao::Database o = dao::CreateDatabase(path);
    o.Execute(qvdata::albumCreateStatement(QStringLiteral("pics")));
    pictures = fill(o, QStringLiteral("pics"), 3, noiseJpeg(8, 8, 100, 11));
  }
  frmSz& f = chooseAll(dir, QStringLiteral("other.mdb"), QStringLiteral("pics"));
  dao::OpenDatabase(path).Execute(QStringLiteral("DELETE FROM pics WHERE 序号 = 2"));
  const QStringList prompts = runInput(f);
  ASSERT_EQ(prompts.size(), 3) << prompts.join(QLatin1Char('|')).toStdString();
  EXPECT_EQ(prompts[1].toStdString(), QStringLiteral("源表中下列记录已不存在，没有录入。\n\n[序号 = 2]").toStdString());
  EXPECT_EQ(prompts[2].toStdString(), QStringLiteral("图片录入完成！  共录入：2张").toStdString());
  EXPECT_EQ(pictureOf(row(1)), pictures[0]);
  EXPECT_EQ(pictureOf(row(2)), pictures[2]);
}

// Another program's connection to a file that waits for a lock on it at most
// 200 ms, as a tool with a short busy timeout does.
struct ImpatientProgram : qvtest::RawSqlite {
  explicit ImpatientProgram(const QString& path) : RawSqlite(path, 200) {}
  bool exec(const QString& sql) { return tryExec(sql); }
};

// Another program writes the source file again and again while an input from
// it runs: the run holds the source only for its reads, never while it waits
// for a record's check, so every write goes through, and every record still
// arrives whole. Each time the input takes a record's check it waits for the
// other program's next writes, so that writes fall inside the run however
// the threads are scheduled (a run that held the source there would wait
// for them in vain). How briefly a write waits for the file whenever the
// input waits is the next test's; here a write waits as long as a loaded
// machine may stretch one of the run's reads.
TEST_F(SourceInputTest, AnotherProgramWritesTheSourceWhileTheInputReadsIt) {
  makeAlbum({});
  constexpr int kRows = 60;
  const OtherDatabase o = otherDatabase(kRows, noiseJpeg(400, 300, 100, 11));
  frmSz& f = chooseAll(o.dir, QStringLiteral("other.mdb"), QStringLiteral("pics"));
  ASSERT_EQ(f.lstSu.ListCount(), kRows);

  std::atomic<bool> running{false}, stop{false};
  std::atomic<int> attempts{0}, during{0}, failed{0};
  std::thread writer([&] {
    qvtest::RawSqlite other(o.path, 30000);
    while (!stop) {
      const bool inRun = running;
      if (!other.tryExec(QStringLiteral("INSERT INTO notes (n) VALUES (1)")))
        ++failed;
      else if (inRun && running)
        ++during;
      ++attempts;
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  });
  dlg->clearMessages();
  dlg->responder = [&](const ui::MessageRecord& m) {
    running = m.prompt.startsWith(QStringLiteral("将所选的图片"));  // the run starts after the question
    return ui::vbOK;
  };
  int waits = 0;
  bool stalled = false;  // the writes did not come: the run held the source
  f.beforeInputStep = [&](frmSz::InputStep step) {
    if (step != frmSz::InputStep::TakeCheck) return;
    ++waits;
    const int before = attempts;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!stalled && attempts < before + 2)
      if (std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      else
        stalled = true;
  };
  f.cmdLr.raiseClick();
  running = false;
  stop = true;
  writer.join();

  EXPECT_FALSE(stalled);
  EXPECT_EQ(failed, 0);
  EXPECT_EQ(waits, kRows);
  EXPECT_GE(during, kRows);
  expectCompleted(dlg->prompts(), o.pictures);
}

// Whenever the input from another database waits for something (a record's
// check from the worker threads, a batch's commit), another program that waits
// at most 200 ms for the file writes the source: every write goes through, and
// the records read after it see what it wrote.
TEST_F(SourceInputTest, TheSourceIsFreeForAnotherProgramWheneverTheInputWaits) {
  makeAlbum({});
  constexpr int kRows = 100;  // more than the input reads ahead: its reads go on between the writes
  const OtherDatabase o = otherDatabase(kRows, noiseJpeg(64, 48, 100, 11));
  frmSz& f = chooseAll(o.dir, QStringLiteral("other.mdb"), QStringLiteral("pics"));
  ASSERT_EQ(f.lstSu.ListCount(), kRows);
  ImpatientProgram other(o.path);
  int checks = 0, commits = 0;
  QStringList refused;
  f.beforeInputStep = [&](frmSz::InputStep step) {
    if (step == frmSz::InputStep::ReadSource) return;
    const QString at = step == frmSz::InputStep::TakeCheck ? QStringLiteral("check %1").arg(++checks)
                                                            : QStringLiteral("commit %1").arg(++commits);
    if (!other.exec(QStringLiteral("UPDATE pics SET 备注 = '%1' WHERE 序号 = %2").arg(at).arg(kRows))) refused << at;
  };
  const QStringList prompts = runInput(f);
  EXPECT_TRUE(refused.isEmpty()) << refused.join(QLatin1Char(',')).toStdString();
  EXPECT_EQ(checks, kRows);
  EXPECT_GE(commits, 1);
  expectCompleted(prompts, o.pictures);
  // the last record was read after writes to it, and whole
  const QString last = row(kRows)(QStringLiteral("备注")).Value().toString();
  EXPECT_TRUE(last.startsWith(QStringLiteral("check ")) || last.startsWith(QStringLiteral("commit "))) << last.toStdString();
}

// A long input from another database that another program locks for a moment
// again and again, each time the input begins to read it: the run waits in
// all far longer than one command may wait for a locked file, but each batch
// waits less, and the run goes to the end.
TEST_F(SourceInputTest, ALongRunUnderRepeatedShortLocksGoesToTheEnd) {
  ScopedLockWait wait(1500);
  static constexpr int kLockMs = 200;
  makeAlbum({});
  constexpr int kRows = 600;
  const OtherDatabase o = otherDatabase(kRows, noiseJpeg(16, 12, 100, 11));
  frmSz& f = chooseAll(o.dir, QStringLiteral("other.mdb"), QStringLiteral("pics"));
  ASSERT_EQ(f.lstSu.ListCount(), kRows);
  // Each lock is taken before the input's read begins and let go kLockMs later.
  std::thread holder;
  int locks = 0;
  f.beforeInputStep = [&](frmSz::InputStep step) {
    if (step != frmSz::InputStep::ReadSource) return;
    if (holder.joinable()) holder.join();
    std::promise<bool> taken;
    std::future<bool> isTaken = taken.get_future();
    holder = std::thread([path = o.path, taken = std::move(taken)]() mutable {
      sqlite3* db = nullptr;
      sqlite3_open(QFile::encodeName(path).constData(), &db);
      sqlite3_busy_timeout(db, 60'000);
      const bool ok = sqlite3_exec(db, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr) == SQLITE_OK;
      taken.set_value(ok);
      std::this_thread::sleep_for(std::chrono::milliseconds(kLockMs));
      sqlite3_exec(db, ok ? "COMMIT" : "ROLLBACK", nullptr, nullptr, nullptr);
      sqlite3_close(db);
    });
    EXPECT_TRUE(isTaken.get());
    ++locks;
  };
  const QStringList prompts = runInput(f);
  if (holder.joinable()) holder.join();
  expectCompleted(prompts, o.pictures);
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02")), kRows);
  EXPECT_GT(locks * kLockMs, 2 * dao::LockWait()) << locks;  // the locks outlasted one wait by far
}

// Databases made by earlier versions of this program, chosen as the source:
// one of the picture store's first layout (the album's picture field holds
// the number of a store row filed by table, field and rowid; no thumbnail
// table of today's layout) and one with the pictures inside the rows. Every
// record goes in whole, and the file is left as it was.
TEST_F(SourceInputTest, AlbumsOfEarlierVersionsGoInWhole) {
  const QString dir = folder.filePath(QStringLiteral("older"));
  const QString path = dir + QStringLiteral("/old.mdb");
  const char* columns =
      "\"序号\" LONG, \"编号\" TEXT(10) COLLATE NOCASE, \"大小\" SINGLE, \"规格\" TEXT(12) COLLATE NOCASE, "
      "\"日期\" DATETIME, \"备注\" TEXT(50) COLLATE NOCASE, ";
  struct Case {
    const char* layout;
    bool store;  // the store's first layout; else pictures inside the rows
  };
  makeAlbum({});
  constexpr int kRows = 3;
  for (const Case& c : {Case{"first store layout", true}, Case{"pictures in the rows", false}}) {
    SCOPED_TRACE(c.layout);
    QDir().mkpath(dir);
    QList<QByteArray> pictures;
    QString schema;
    {
      qvtest::RawSqlite raw(path);
      if (c.store) {
        raw.exec(QStringLiteral("CREATE TABLE MSysQvPictures (id INTEGER PRIMARY KEY AUTOINCREMENT, tbl TEXT COLLATE "
                                "NOCASE, fld TEXT COLLATE NOCASE, rid INTEGER, bytes BLOB)"));
        raw.exec(QStringLiteral("CREATE INDEX MSysQvPicturesRow ON MSysQvPictures (tbl, fld, rid)"));
        raw.exec(QStringLiteral("CREATE TABLE MSysQvThumbs (tbl TEXT COLLATE NOCASE, rid INTEGER, fld TEXT COLLATE "
                                "NOCASE, tag BLOB, thumb BLOB, PRIMARY KEY (tbl, rid, fld))"));
        raw.exec(QStringLiteral("CREATE TABLE tc01 (%1\"图片\" LONGBINARY APART(5))").arg(QString::fromUtf8(columns)));
      } else {
        raw.exec(QStringLiteral("CREATE TABLE tc01 (%1\"图片\" LONGBINARY(5))").arg(QString::fromUtf8(columns)));
      }
      for (int i = 1; i <= kRows; ++i) {
        pictures << numbered(noiseJpeg(40, 30, 90, 11), i);
        if (c.store) {
          raw.execBlob(QStringLiteral("INSERT INTO MSysQvPictures (tbl, fld, rid, bytes) VALUES ('tc01', '图片', %1, ?)")
                           .arg(i),
                       pictures.last());
          raw.exec(QStringLiteral("INSERT INTO tc01 (序号, 备注, 图片) VALUES (%1, '旧%1', last_insert_rowid())").arg(i));
        } else {
          raw.execBlob(QStringLiteral("INSERT INTO tc01 (序号, 备注, 图片) VALUES (%1, '旧%1', ?)").arg(i),
                       pictures.last());
        }
      }
      schema = QString::fromUtf8(raw.column(QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master")).value(0));
    }
    frmSz& f = chooseAll(dir, QStringLiteral("old.mdb"), QStringLiteral("tc01"));
    ASSERT_EQ(f.lstSu.ListCount(), kRows);
    const QStringList prompts = runInput(f);
    ASSERT_EQ(prompts.size(), 2) << prompts.join(QLatin1Char('|')).toStdString();  // the question, the completion
    EXPECT_EQ(prompts[1].toStdString(), QStringLiteral("图片录入完成！  共录入：%1张").arg(kRows).toStdString());
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tc02 ORDER BY [序号]"));
    ASSERT_EQ(rs.RecordCount(), kRows);
    for (int i = 0; i < kRows; ++i, rs.MoveNext()) {
      EXPECT_EQ(pictureOf(rs), pictures[i]) << i;
      EXPECT_EQ(rs(QStringLiteral("备注")).Value().toString(), QStringLiteral("旧%1").arg(i + 1)) << i;
    }
    ui::Unload(f);
    ui::flushUnloadedForms();
    EXPECT_EQ(QString::fromUtf8(qvtest::RawSqlite(path)
                                    .column(QStringLiteral("SELECT group_concat(sql, ';') FROM sqlite_master"))
                                    .value(0)),
              schema);
    db().Execute(QStringLiteral("DELETE FROM tc02"));
    QDir(dir).removeRecursively();
  }
}
