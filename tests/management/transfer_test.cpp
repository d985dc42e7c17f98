// Page 3: choosing pictures and exporting, copying or moving them to a folder
// or to a table of another database.
#include "transfer_fixture.h"

#include "platform/ui/picture.h"
#include "support/raw_sqlite.h"

#include <QBuffer>

namespace {

// A JPEG of w x h pixels lengthened to n bytes by a comment after its start.
QByteArray jpegOfLength(int w, int h, int n) {
  // Renders a w x h JPEG, then splices a comment segment (marker FF FE) in after its first two
  // bytes, the start marker, so that the whole file comes to exactly n bytes.
  QImage img(w, h, QImage::Format_RGB32);
  img.fill(QColor(200, 50, 50));
  QByteArray jpeg;
  QBuffer buf(&jpeg);
  buf.open(QIODevice::WriteOnly);
  img.save(&buf, "JPG");
  // Worked example: a 600-byte JPEG and n = 4000 give a length field of 3398, hence 3396 filler
  // bytes, and 600 + 2 + 2 + 3396 = 4000.
  const int field = n - int(jpeg.size()) - 2;  // the segment's length counts itself, not its marker
  EXPECT_GE(field, 2);
  QByteArray com("\xFF\xFE", 2);
  // The length is written high byte first in two bytes, so field must stay below 65536; the
  // largest n used below, 40000, fits.
  com.append(char(field >> 8)).append(char(field & 0xFF)).append(QByteArray(field - 2, 'x'));
  return jpeg.left(2) + com + jpeg.mid(2);
}

}  // namespace

TEST_F(TransferPageTest, ChoosingPicturesByGridAllAndCode) {
  makeAlbum();
  frmSz& f = openOnPage3();
  // The album tc02 holds three rows, which the caption counts.
  EXPECT_EQ(f.lblJs.Caption(), QStringLiteral("第2册 全部共：3条"));
  EXPECT_TRUE(f.cmdQb.Enabled());
  f.msgBm.clickCell(2, 0);
  EXPECT_EQ(f.lstSu.ListCount(), 1);
  EXPECT_EQ(f.lbl5.Caption(), QStringLiteral("已选中1条"));
  // Picking a single row clears this flag; clearing the whole choice with cmdQb sets it again
  // further down.
  EXPECT_FALSE(f.ybc);
  EXPECT_TRUE(f.fraMb.Enabled());
  f.msgBm.clickCell(2, 0);
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("选择的图片重复！"));
  EXPECT_EQ(f.lstSu.ListCount(), 1);
  f.lstSu.setListIndex(0);  // a click removes the entry
  EXPECT_EQ(f.lstSu.ListCount(), 0);
  EXPECT_FALSE(f.fraMb.Enabled());
  EXPECT_EQ(f.czbz, 0);

  // cmdQb toggles: the first click chooses all three rows, and the second empties the list.
  f.cmdQb.raiseClick();
  EXPECT_EQ(f.lstSu.ListCount(), 3);
  EXPECT_FALSE(f.cmdXb.Enabled());
  f.cmdQb.raiseClick();
  EXPECT_EQ(f.lstSu.ListCount(), 0);
  EXPECT_TRUE(f.ybc);

  // The caption carries a code, and cmdXb is enabled by hand; choosing by that code yields the
  // single entry "1".
  f.lblBx[0].setCaption(QStringLiteral("选中编号：a\n＝测试"));
  f.cmdXb.setEnabled(true);
  f.cmdXb.raiseClick();
  ASSERT_EQ(f.lstSu.ListCount(), 1);
  EXPECT_EQ(f.lstSu.List(0), QStringLiteral("1"));
}

TEST_F(TransferPageTest, ExportByDefaultNamesWritesTheStoredBytes) {
  makeAlbum();
  frmSz& f = openOnPage3();
  f.cmdQb.raiseClick();
  f.optMb[0].setValue(true);
  f.dir1.setPath(target);
  qvtest::renderForm(f, QStringLiteral("frmSz-page3-folder"));
  f.cmdMq.raiseClick();
  // The answer is queued before the click, because the confirmation box appears during cmdWj's
  // handler.
  dlg->answerMsgBox(ui::vbOK);
  f.cmdWj.raiseClick();
  // Each row gets its own default file name, and every file holds the stored bytes unchanged.
  EXPECT_EQ(osx::readAll(target + QStringLiteral("/ab1.jpg")), pictures[0]);
  EXPECT_EQ(osx::readAll(target + QStringLiteral("/02.jpg")), pictures[1]);
  EXPECT_EQ(osx::readAll(target + QStringLiteral("/3.jpg")), pictures[2]);
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("选定的图片已全部转换成文件，共3条"));
  EXPECT_EQ(f.lstSu.ListCount(), 3);  // the choice stays
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02")), 3);

  // again: the files stand there, nothing is overwritten and the count says so
  f.txtMl.setEnabled(true);
  // The same export again: every name already exists, so the count drops to 0 and the first file
  // keeps its bytes.
  dlg->answerMsgBox(ui::vbOK);
  f.cmdWj.raiseClick();
  EXPECT_TRUE(dlg->lastMessage().prompt.startsWith(QStringLiteral("选定的图片已全部转换成文件，共0条")));
  EXPECT_EQ(osx::readAll(target + QStringLiteral("/ab1.jpg")), pictures[0]);
}

TEST_F(TransferPageTest, MoveToAFolderUnderTypedNamesDeletesOnlyWrittenRows) {
  makeAlbum();
  // A file named taken.jpg is made beforehand, so that typing "taken" collides with it.
  QFile taken(target + QStringLiteral("/taken.jpg"));
  ASSERT_TRUE(taken.open(QIODevice::WriteOnly));
  taken.write("keep");
  taken.close();
  frmSz& f = openOnPage3();
  f.msgBm.clickCell(1, 0);
  f.msgBm.clickCell(3, 0);
  chooseFolder(f);
  f.cmdYd.raiseClick();
  EXPECT_TRUE(f.fraWm.Visible());
  EXPECT_EQ(f.cmdYd.Caption(), QStringLiteral("已移动"));
  EXPECT_EQ(f.lblWm.Caption(), QStringLiteral("输入图册《第2册》中序号＝1 的保存文件名"));
  // The collision leaves the file's "keep" bytes alone and keeps row 1 in the album.
  f.txtWm.setText(QStringLiteral("taken"));  // a file of that name exists
  f.cmdWm[0].raiseClick();
  EXPECT_EQ(osx::readAll(target + QStringLiteral("/taken.jpg")), QByteArray("keep"));
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02 WHERE 序号 = 1")), 1);  // not moved
  // The typed ending is dropped and .jpg is used, so first.png becomes first.jpg.
  f.txtWm.setText(QStringLiteral("first.png"));
  f.cmdWm[0].raiseClick();
  EXPECT_EQ(osx::readAll(target + QStringLiteral("/first.jpg")), pictures[0]);
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02 WHERE 序号 = 1")), 0);
  // A refused name is dropped from the box, which then offers no "确 定".
  for (const char* bad : {"../escape", ".hidden" /* nothing but an ending is left of it */, "a\tb"}) {
    f.txtWm.setText(QString::fromUtf8(bad));
    f.cmdWm[0].raiseClick();
    EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("文件名不能含有“/”、“\\”或控制字符，也不能以“.”开头，请重新输入！"))
        << bad;
    EXPECT_EQ(f.txtWm.Text(), QString()) << bad;
    EXPECT_FALSE(f.cmdWm[0].Enabled()) << bad;
  }
  // Had "../escape" been accepted, the file would have landed one level up, in the test folder
  // itself.
  EXPECT_FALSE(osx::FileExists(folder.filePath(QStringLiteral("escape.jpg"))));
  EXPECT_FALSE(osx::FileExists(target + QStringLiteral("/.jpg")));
  // Row 3 is still in the album after the refused names.
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02 WHERE 序号 = 3")), 1);
  f.txtWm.setText(QStringLiteral("third"));
  f.cmdWm[0].raiseClick();
  EXPECT_EQ(osx::readAll(target + QStringLiteral("/third.jpg")), pictures[2]);
  // Rows 1 and 3 are gone, leaving only row 2.
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02")), 1);
  EXPECT_FALSE(f.fraWm.Visible());
  EXPECT_EQ(f.cmdYd.Caption(), QStringLiteral("移 动"));
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图册《第2册》中的 2 张图片已复制完成！"));
  EXPECT_TRUE(f.ybc);
}

TEST_F(TransferPageTest, AFileThatCannotBeWrittenWholeNeitherCountsNorMovesTheRow) {
  makeAlbum();
  // The temporary file cannot be written: a folder stands under its name.
  const QString tmp = QStringLiteral("ls.tmp");
  ASSERT_TRUE(QDir(folder.path()).mkdir(tmp));
  frmSz& f = openOnPage3();
  f.msgBm.clickCell(1, 0);
  chooseFolder(f);
  f.cmdYd.raiseClick();
  f.txtWm.setText(QStringLiteral("first"));
  f.cmdWm[0].raiseClick();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("文件[first.jpg]已存在或不能写入，请另输入文件名！"));
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02 WHERE 序号 = 1")), 1);  // the picture stays in the album
  EXPECT_TRUE(f.fraWm.Visible());
  // The second button of the name box leaves it without moving anything.
  f.cmdWm[1].raiseClick();

  // mkdir fails when the folder already exists, so success here shows ls.tmp was gone again; it is
  // made anew to block the export as well.
  ASSERT_TRUE(QDir(folder.path()).mkdir(tmp));
  f.txtMl.setText(target);
  dlg->answerMsgBox(ui::vbOK);
  f.cmdWj.raiseClick();
  EXPECT_TRUE(dlg->lastMessage().prompt.startsWith(QStringLiteral("选定的图片已全部转换成文件，共0条")));
}

TEST_F(TransferPageTest, AfterAnExportTheFileListsServeANewTargetAndSource) {
  makeAlbum();
  const QString dir = folder.filePath(QStringLiteral("target"));
  QDir().mkpath(dir);
  {
    dao::Database o = dao::CreateDatabase(dir + QStringLiteral("/t.mdb"));
    o.Execute(qvdata::albumCreateStatement(QStringLiteral("pics")));
  }
  // The folder holds both t.mdb and the picture 5.jpg.
  QImage(8, 6, QImage::Format_RGB32).save(dir + QStringLiteral("/5.jpg"), "JPG");
  frmSz& f = openOnPage3();
  f.msgBm.clickCell(1, 0);
  chooseFolder(f);
  dlg->answerMsgBox(ui::vbOK);
  f.cmdWj.raiseClick();
  ASSERT_TRUE(dlg->lastMessage().prompt.startsWith(QStringLiteral("选定的图片已全部转换成文件，共1条")));

  // a database target next: its tables are listed
  f.optMb[1].setValue(true);
  f.dir1.setPath(dir);
  // Entry 0 of the file list is t.mdb; its single table, pics, appears in lstSb.
  f.fil1.clickEntry(0);
  EXPECT_TRUE(f.lstSb.Visible());
  EXPECT_EQ(f.lstSb.ListCount(), 1);

  // and picture input from files on page 1
  f.sstFz.clickTab(1);
  f.cboBm.setListIndex(indexOf(f.cboBm, QStringLiteral("tc02")));
  f.optYl[0].setValue(true);
  f.optCz[1].setValue(true);
  f.dir1.setPath(dir);
  // On page 1 the same folder lists one file, 5.jpg, and t.mdb no longer appears.
  ASSERT_EQ(f.fil1.ListCount(), 1);
  f.fil1.setSelected(0, true);
  f.fil1.setListIndex(0);
  EXPECT_EQ(f.txtMl.Text(), QStringLiteral("5.jpg"));
  EXPECT_TRUE(f.cmdLr.Enabled());
}

TEST_F(TransferPageTest, TheDemoAlbumOfTheProgramsDatabaseTakesNoTransfer) {
  makeAlbum();
  const int before = count(QStringLiteral("SELECT * FROM tc00"));
  frmSz& f = openOnPage3();
  f.msgBm.clickCell(1, 0);
  f.optMb[1].setValue(true);
  f.dir1.setPath(folder.path());
  // The program's own database, kwem.mdb, shows up as a possible target.
  ASSERT_EQ(f.fil1.List(0), QStringLiteral("kwem.mdb"));
  f.fil1.clickEntry(0);
  // Looks up a table's index in lstSb by name; it returns -1 when the name is absent.
  auto table = [&](const QString& name) {
    for (int i = 0; i < f.lstSb.ListCount(); ++i)
      if (f.lstSb.List(i) == name) return i;
    return -1;
  };
  // The demo table tc00 is refused, and no target table is set.
  f.lstSb.setListIndex(table(QStringLiteral("tc00")));
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("该表只做演示用，不能录入或编辑！"));
  EXPECT_TRUE(f.mbbm.isEmpty());
  EXPECT_FALSE(f.lblMb[0].Visible());
  // another album of the program's own database takes the pictures
  f.lstSb.setListIndex(table(QStringLiteral("tc02")));
  EXPECT_EQ(f.mbbm, QStringLiteral("tc02"));
  f.cmdQx.raiseClick();
  f.cmdLr.raiseClick();
  dlg->answerMsgBox(ui::vbOK);
  f.cmdFz.raiseClick();
  // The one chosen row is copied into tc02 of the same file, 3 + 1 = 4, while tc00 keeps its
  // count.
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02")), 4);
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc00")), before);
}

TEST_F(TransferPageTest, NewAndDeletedFolders) {
  makeAlbum();
  frmSz& f = openOnPage3();
  f.cmdQb.raiseClick();
  f.optMb[0].setValue(true);
  f.dir1.setPath(target);
  // cmdMj is enabled by hand; its first click only shows the name box.
  f.cmdMj.setEnabled(true);
  f.cmdMj.raiseClick();
  EXPECT_TRUE(f.txtJm.Visible());
  f.cmdMj.raiseClick();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("请填写文件夹名称！"));
  f.txtJm.setText(QStringLiteral("../x"));
  f.cmdMj.raiseClick();
  // The "../x" name must not create x above the target folder.
  EXPECT_FALSE(osx::FolderExists(folder.filePath(QStringLiteral("x"))));
  f.txtJm.setText(QStringLiteral("新的"));
  dlg->answerMsgBox(ui::vbOK);
  f.cmdMj.raiseClick();
  EXPECT_TRUE(osx::FolderExists(target + QStringLiteral("/新的")));
  EXPECT_EQ(f.cmdMj.Caption(), QStringLiteral("新建文件夹"));

  f.dir1.setPath(target + QStringLiteral("/新的"));
  dlg->answerMsgBox(ui::vbOK);
  // The new folder is empty, so the deletion succeeds.
  f.cmdMs.raiseClick();
  EXPECT_EQ(dlg->lastMessage().title, QStringLiteral("操作提示"));
  EXPECT_FALSE(osx::FolderExists(target + QStringLiteral("/新的")));
  // a folder with a file in it stays
  f.dir1.setPath(folder.path());
  f.txtMl.setText(folder.path());
  dlg->answerMsgBox(ui::vbOK);
  f.cmdMs.raiseClick();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("不能删除此文件夹（目录），可能其中有文件。"));
  EXPECT_TRUE(osx::FileExists(folder.databasePath()));
}

TEST_F(TransferPageTest, CopyAndMoveIntoAnotherDatabasesTable) {
  makeAlbum();
  const QString dir = folder.filePath(QStringLiteral("target"));
  QDir().mkpath(dir);
  {
    dao::Database o = dao::CreateDatabase(dir + QStringLiteral("/t.mdb"));
    o.Execute(qvdata::albumCreateStatement(QStringLiteral("pics")));
    // The target already holds 序号 10, so the copied rows are numbered after it.
    o.Execute(QStringLiteral("INSERT INTO pics (序号) VALUES (10)"));
  }
  frmSz& f = openOnPage3();
  f.msgBm.clickCell(1, 0);
  f.msgBm.clickCell(2, 0);
  f.optMb[1].setValue(true);
  f.dir1.setPath(dir);
  f.fil1.clickEntry(0);
  ASSERT_EQ(f.lstSb.ListCount(), 1);
  f.lstSb.setListIndex(0);
  EXPECT_EQ(f.mbbm, QStringLiteral("pics"));
  f.cmdQx.raiseClick();  // 全部对应, then 对应完成
  EXPECT_EQ(f.cmdLr.Caption(), QStringLiteral("关闭本框"));
  EXPECT_TRUE(f.cmdYd.Enabled());
  f.cmdLr.raiseClick();
  EXPECT_FALSE(f.picMl.Visible());
  dlg->answerMsgBox(ui::vbOK);
  f.cmdYd.raiseClick();
  // Row 1 arrives as 序号 11 with its picture and remark, and row 2 as 12.
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图册《第2册》中的 2 张图片已复制完成！"));
  dao::Database o = dao::OpenDatabase(dir + QStringLiteral("/t.mdb"));
  dao::Recordset rs = o.OpenRecordset(QStringLiteral("SELECT * FROM pics WHERE 序号 = 11"));
  ASSERT_FALSE(rs.EOF());
  EXPECT_EQ(rs(QStringLiteral("图片")).GetChunk(0, 1 << 20), pictures[0]);
  EXPECT_EQ(rs(QStringLiteral("备注")).Value().toString(), QStringLiteral("备注1号图片"));
  EXPECT_EQ(o.OpenRecordset(QStringLiteral("SELECT * FROM pics WHERE 序号 = 12")).RecordCount(), 1);
  // Three rows minus the two moved leaves one; the choice list is emptied too.
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02")), 1);  // moved rows are gone
  EXPECT_EQ(f.lstSu.ListCount(), 0);
}

TEST_F(TransferPageTest, AMoveThatCannotAppendKeepsTheAlbumRow) {
  makeAlbum();
  const QString dir = folder.filePath(QStringLiteral("target"));
  QDir().mkpath(dir);
  {
    dao::Database o = dao::CreateDatabase(dir + QStringLiteral("/t.mdb"));
    // 备注 only 3 characters long: the album's remarks do not fit
    o.Execute(QStringLiteral("CREATE TABLE pics ([序号] LONG,[编号] TEXT(10),[大小] SINGLE,[规格] TEXT(12),"
                             "[日期] DATETIME,[图片] LONGBINARY,[备注] TEXT(3))"));
  }
  frmSz& f = openOnPage3();
  f.msgBm.clickCell(1, 0);
  f.optMb[1].setValue(true);
  f.dir1.setPath(dir);
  f.fil1.clickEntry(0);
  f.lstSb.setListIndex(0);
  dlg->responder = [](const ui::MessageRecord&) { return ui::vbOK; };
  f.cmdQx.raiseClick();
  f.cmdLr.raiseClick();
  f.cmdYd.raiseClick();
  EXPECT_TRUE(dlg->lastMessage().prompt.startsWith(QStringLiteral("序号＝1 的图片没有移动：")));
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02 WHERE 序号 = 1")), 1);
  // The failed append leaves nothing in the target.
  EXPECT_EQ(dao::OpenDatabase(dir + QStringLiteral("/t.mdb")).OpenRecordset(QStringLiteral("pics")).RecordCount(), 0);
}

// Another program writes a new picture into an album row's stored picture
// after a copy to another database has read the row's thumbnail and before it
// reads the bytes: the target row gets the new bytes whole with a thumbnail
// made from them, never the earlier picture's thumbnail.
TEST_F(TransferPageTest, ACopyCarriesOnlyTheThumbnailOfTheBytesCopied) {
  makeAlbum();
  const QString dir = folder.filePath(QStringLiteral("target"));
  QDir().mkpath(dir);
  const QString path = dir + QStringLiteral("/t.mdb");
  {
    dao::Database o = dao::CreateDatabase(path);
    o.Execute(qvdata::albumCreateStatement(QStringLiteral("pics")));
  }
  struct Case {
    int row;
    // Row 1's new picture has the same 4000-byte length as the earlier one, so only its content
    // tells it apart; row 2's is ten times longer.
    int length;  // of the new picture; the earlier one has 4000 bytes
  };
  for (const Case& c : {Case{1, 4000}, Case{2, 40000}}) {
    SCOPED_TRACE(c.length);
    // The earlier picture is 21 x 10 and the later 64 x 48, so the thumbnail's pixel size reveals
    // which bytes it was made from.
    const QByteArray earlier = jpegOfLength(21, 10, 4000);
    const QByteArray later = jpegOfLength(64, 48, c.length);
    {
      dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tc02 WHERE 序号 = ?"), {rt::Variant(c.row)});
      rs.Edit();
      rs(QStringLiteral("图片")).AppendChunk(earlier);
      rs(QStringLiteral("图片")).SetThumbnail(ui::MakeThumbnail(ui::CheckPicture(earlier)));
      rs.Update();
      // The row must carry a stored thumbnail before the copy, or the test would not exercise
      // reusing a stale one.
      ASSERT_FALSE(rs(QStringLiteral("图片")).Thumbnail().isEmpty());
    }
    frmSz& f = openOnPage3();
    f.msgBm.clickCell(c.row, 0);
    f.optMb[1].setValue(true);
    f.dir1.setPath(dir);
    f.fil1.clickEntry(0);
    f.lstSb.setListIndex(0);
    dlg->responder = [](const ui::MessageRecord&) { return ui::vbOK; };
    f.cmdQx.raiseClick();  // 全部对应, then 对应完成
    f.cmdLr.raiseClick();  // 关闭本框
    // The hook overwrites the stored bytes through a second connection between the copy's
    // thumbnail read and its byte read; it must run exactly once per copy.
    int writes = 0;
    f.beforePictureBytes = [&] {
      ++writes;
      qvtest::RawSqlite(folder.databasePath())
          .execBlob(QStringLiteral("UPDATE MSysQvPictures SET bytes = ? WHERE id = (SELECT 图片 FROM tc02 WHERE 序号 = %1)")
                        .arg(c.row),
                    later);
    };
    f.cmdFz.raiseClick();
    EXPECT_EQ(writes, 1);
    EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图册《第2册》中的 1 张图片已复制完成！"));
    dao::Recordset rs = dao::OpenDatabase(path).OpenRecordset(QStringLiteral("SELECT * FROM pics WHERE 序号 = ?"),
                                                              {rt::Variant(c.row)});
    ASSERT_FALSE(rs.EOF());
    EXPECT_EQ(rs(QStringLiteral("图片")).GetChunk(0, 1 << 20), later);
    // The target's thumbnail matches the later picture's 64 x 48 size, not the earlier 21 x 10.
    EXPECT_EQ(ui::LoadPictureData(rs(QStringLiteral("图片")).Thumbnail()).fullPixelSize(), QSize(64, 48));
    // The form is unloaded so that the next case opens a fresh one.
    ui::Unload(f);
    ui::flushUnloadedForms();
  }
}
