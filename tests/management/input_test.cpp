// Page 1: picture input from files and from another database.
#include "input_fixture.h"

// Album tc02 starts with two rows, 3 and 7, so the two new rows take 8 and 9 and the album then
// holds 4. The jpg must be stored byte for byte, while the lower-case .bmp must be stored as a
// JPEG.
TEST_F(InputPageTest, AppendFilesStoresJpegAsItIsAndConvertsLowerCaseBmp) {
  makeAlbum({3, 7});
  const QString jpg = picture(QStringLiteral("b.jpg"), 64, 48, "JPG");
  const QString bmp = picture(QStringLiteral("c.bmp"), 40, 30, "BMP");
  const QByteArray bmpBytes = osx::readAll(bmp);
  frmSz& f = openOnPage1(true, false);
  // In file-input mode the file list shows only the two accepted picture extensions.
  EXPECT_EQ(f.fil1.Pattern(), QStringLiteral("*.jpg;*.bmp"));
  EXPECT_TRUE(f.fil1.Enabled());
  select(f, QStringLiteral("b.jpg"));
  select(f, QStringLiteral("c.bmp"));
  // Each selected entry raises xzsl and the input button becomes usable.
  EXPECT_EQ(f.xzsl, 2);
  EXPECT_TRUE(f.cmdLr.Enabled());
  // The summary box names the chosen files joined by ";" and then gives their total.
  EXPECT_EQ(f.txtMl.Text(), QStringLiteral("b.jpg;c.bmp等共2条"));
  qvtest::renderForm(f, QStringLiteral("frmSz-page1-files"));
  // The answer is queued before the click because the click asks for confirmation first.
  dlg->answerMsgBox(ui::vbOK);
  f.cmdLr.raiseClick();
  // The first message is the confirmation, which names the target table and its title.
  EXPECT_TRUE(dlg->messages().front().prompt.startsWith(QStringLiteral("将所选的图片追加本图册(tc02 第2册)吗？")));
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图片录入完成！  共录入：2张"));

  dao::Recordset r8 = row(8);
  ASSERT_FALSE(r8.EOF());
  EXPECT_EQ(pictureOf(r8), osx::readAll(jpg));
  EXPECT_EQ(r8(QStringLiteral("规格")).Value().toString(), QStringLiteral("64 * 48"));
  // A row put in from a file gets a single blank as its 编号.
  EXPECT_EQ(r8(QStringLiteral("编号")).Value().toString(), QStringLiteral(" "));
  // 大小 is the file length divided by 1000; a 2500-byte file would give 2.5.
  EXPECT_NEAR(r8(QStringLiteral("大小")).Value().toDouble(), osx::FileLen(jpg) / 1000.0, 0.001);
  dao::Recordset r9 = row(9);
  ASSERT_FALSE(r9.EOF());
  // FF D8 opens every JPEG stream, so the bmp's row holds the converted picture and not the bmp
  // bytes.
  EXPECT_EQ(pictureOf(r9).left(2), QByteArray("\xFF\xD8", 2));
  EXPECT_EQ(r9(QStringLiteral("规格")).Value().toString(), QStringLiteral("40 * 30"));
  // each row's thumbnail went in with its picture
  EXPECT_EQ(ui::LoadPictureData(r8(QStringLiteral("图片")).Thumbnail()).fullPixelSize(), QSize(64, 48));
  // The bmp row's thumbnail reports the full 40 x 30 size of its picture.
  EXPECT_EQ(ui::LoadPictureData(r9(QStringLiteral("图片")).Thumbnail()).fullPixelSize(), QSize(40, 30));
  // The conversion leaves the source file as it was.
  EXPECT_EQ(osx::readAll(bmp), bmpBytes);
  // The temporary file used for the conversion is gone once the input ends.
  EXPECT_FALSE(osx::FileExists(folder.filePath(QStringLiteral("ls2.tmp"))));
  // After the input the button stays off until files are chosen again. ybc is set and the label
  // counts the rows: 2 old plus 2 new.
  EXPECT_FALSE(f.cmdLr.Enabled());
  EXPECT_TRUE(f.ybc);
  EXPECT_EQ(f.lblJl.Caption(), QStringLiteral("表 [tc02 第2册] 共有记录：4 条"));
}

// Only a lower-case ".bmp" is converted; an upper-case ".BMP" goes in as its raw bytes.
TEST_F(InputPageTest, UpperCaseBmpIsStoredAsItIs) {
  makeAlbum({});
  const QString bmp = picture(QStringLiteral("d.BMP"), 20, 15, "BMP");
  frmSz& f = openOnPage1(true, false);
  select(f, QStringLiteral("d.BMP"));
  dlg->answerMsgBox(ui::vbOK);
  f.cmdLr.raiseClick();
  // An empty album numbers its first new row 1.
  EXPECT_EQ(pictureOf(row(1)), osx::readAll(bmp));
}

// Rows stored as 5 then 2 must not make the next number last-stored + 1 = 3. It must be highest +
// 1 = 6.
TEST_F(InputPageTest, AppendAfterARenumberingByDateNeverRepeatsANumber) {
  makeAlbum({5, 2});  // the last stored row has the lower number
  picture(QStringLiteral("e.jpg"), 8, 6, "JPG");
  frmSz& f = openOnPage1(true, false);
  select(f, QStringLiteral("e.jpg"));
  dlg->answerMsgBox(ui::vbOK);
  f.cmdLr.raiseClick();
  // Exactly one row takes 6, and no row takes 3.
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02 WHERE 序号 = 6")), 1);
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02 WHERE 序号 = 3")), 0);
}

// In replace mode a file's number comes from its name: "003.jpg" names row 3, "9.jpg" names a row
// the album lacks, and "a.jpg" names no number at all.
TEST_F(InputPageTest, ReplaceByFileNameNamesTheFilesWithoutARow) {
  makeAlbum({1, 3, 5});
  const QString three = picture(QStringLiteral("003.jpg"), 16, 12, "JPG");
  picture(QStringLiteral("9.jpg"), 16, 12, "JPG");
  picture(QStringLiteral("a.jpg"), 16, 12, "JPG");
  frmSz& f = openOnPage1(true, true);
  EXPECT_FALSE(f.cmdQx.Enabled());  // a.jpg is named by no number
  // Clicking a name that is not a number gives a message, and the entry stays unselected.
  f.fil1.clickEntry(entry(f, QStringLiteral("a.jpg")));
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("文件名不能转换为序号，无法替换！"));
  EXPECT_FALSE(f.fil1.Selected(entry(f, QStringLiteral("a.jpg"))));
  select(f, QStringLiteral("003.jpg"));
  select(f, QStringLiteral("9.jpg"));
  dlg->answerMsgBox(ui::vbOK);
  f.cmdLr.raiseClick();
  const auto prompts = dlg->prompts();
  // Numbers with no row are listed by file name in one message, and those files are skipped.
  EXPECT_TRUE(prompts.contains(QStringLiteral("本目标表无下列对应序号：\n\n9.jpg\n\n这些文件没有替换！")));
  // Only 003.jpg is counted as put in.
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图片录入完成！  共录入：1张"));
  EXPECT_EQ(pictureOf(row(3)), osx::readAll(three));
  // Replacing changes the picture but keeps the row's other fields, such as 备注.
  EXPECT_EQ(row(3)(QStringLiteral("备注")).Value().toString(), QStringLiteral("old"));
  // Replacing adds no rows.
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02")), 3);
}

// A file whose bytes are not a picture is reported by name and skipped, while the other file still
// goes in.
TEST_F(InputPageTest, AFileThatIsNoPictureIsLeftOutAndTheOthersGoIn) {
  makeAlbum({1});
  // Plain text is written under a .jpg name.
  QFile bad(pics + QStringLiteral("/bad.jpg"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a picture");
  bad.close();
  picture(QStringLiteral("good.jpg"), 8, 6, "JPG");
  frmSz& f = openOnPage1(true, false);
  select(f, QStringLiteral("bad.jpg"));
  select(f, QStringLiteral("good.jpg"));
  dlg->answerMsgBox(ui::vbOK);
  f.cmdLr.raiseClick();
  EXPECT_TRUE(dlg->prompts().join(QLatin1Char('|')).contains(QStringLiteral("图片文件[bad.jpg]没有录入")));
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图片录入完成！  共录入：1张"));
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02")), 2);
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02 WHERE 图片 IS NULL")), 1);  // only the old row
}

// The limit is 200,000,000 pixels inclusive. 20000 x 10000 sits exactly on it and goes in, while
// 20000 x 10016 = 200,320,000 is refused.
TEST_F(InputPageTest, PicturesUpTo200MegapixelsGoInAndLargerOnesAreRefusedWithTheirSize) {
  makeAlbum({});
  const QString limit = writeFile(QStringLiteral("a.jpg"), flatJpeg(20000, 10000));  // 200,000,000 pixels
  writeFile(QStringLiteral("b.jpg"), flatJpeg(20000, 10016));                       // 200,320,000 pixels
  frmSz& f = openOnPage1(true, false);
  select(f, QStringLiteral("a.jpg"));
  select(f, QStringLiteral("b.jpg"));
  dlg->answerMsgBox(ui::vbOK);
  f.cmdLr.raiseClick();
  const QString all = dlg->prompts().join(QLatin1Char('|'));
  EXPECT_TRUE(all.contains(QStringLiteral("图片文件[b.jpg]没有录入："))) << all.toStdString();
  // The refusal message gives the picture's width and height and the 200 limit, not the generic
  // "invalid picture" text.
  EXPECT_TRUE(all.contains(QStringLiteral("20000")) && all.contains(QStringLiteral("10016")) &&
              all.contains(QStringLiteral("200")))
      << all.toStdString();
  EXPECT_FALSE(all.contains(QStringLiteral("图片无效"))) << all.toStdString();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图片录入完成！  共录入：1张"));
  dao::Recordset r = row(1);
  ASSERT_FALSE(r.EOF());
  // The picture at the limit is stored byte for byte.
  EXPECT_EQ(pictureOf(r), osx::readAll(limit));
  EXPECT_EQ(r(QStringLiteral("规格")).Value().toString(), QStringLiteral("20000*10000"));  // fits the field without blanks
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02")), 1);
}

// In replace mode, with chkZd checked, a file that is not a picture must leave row 3 exactly as it
// was.
TEST_F(InputPageTest, AReplaceThatFailsKeepsTheRowsPicture) {
  makeAlbum({3});
  // Row 3 first gets a small stored value that starts with the JPEG marker, so it can be compared
  // afterwards.
  db().Execute(QStringLiteral("UPDATE tc02 SET 图片 = ? WHERE 序号 = 3"), {rt::Variant(QByteArray("\xFF\xD8old", 5))});
  QFile bad(pics + QStringLiteral("/3.jpg"));
  ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
  bad.write("not a picture");
  bad.close();
  frmSz& f = openOnPage1(true, true);
  f.chkZd.setValue(1);
  select(f, QStringLiteral("3.jpg"));
  dlg->answerMsgBox(ui::vbOK);
  f.cmdLr.raiseClick();
  // The failed file is not counted.
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图片录入完成！  共录入：0张"));
  dao::Recordset r = row(3);
  // The old picture bytes survive the failed replace.
  EXPECT_EQ(pictureOf(r), QByteArray("\xFF\xD8old", 5));
  EXPECT_EQ(r(QStringLiteral("编号")).Value().toString(), QStringLiteral("x"));  // nothing of the row changed
}

// A replaced picture comes with its own thumbnail; the old picture's is gone.
TEST_F(InputPageTest, AReplacedPictureBringsItsOwnThumbnail) {
  // Row 3 first gets a 300 x 200 picture with its own thumbnail.
  makeAlbum({3});
  {
    const QByteArray old = osx::readAll(picture(QStringLiteral("old.jpg"), 300, 200, "JPG"));
    dao::Recordset rs = row(3);
    rs.Edit();
    rs(QStringLiteral("图片")).AppendChunk(old);
    rs(QStringLiteral("图片")).SetThumbnail(ui::MakeThumbnail(ui::CheckPicture(old)));
    rs.Update();
    // The source file is deleted so that it does not appear in the page's file list.
    QFile::remove(pics + QStringLiteral("/old.jpg"));
  }
  // The stored thumbnail has the scaled size computed for a 300 x 200 picture.
  EXPECT_EQ(ui::LoadPictureData(row(3)(QStringLiteral("图片")).Thumbnail()).fullPixelSize(),
            ui::ThumbnailSize(QSize(300, 200)));
  picture(QStringLiteral("3.jpg"), 64, 48, "JPG");
  frmSz& f = openOnPage1(true, true);
  select(f, QStringLiteral("3.jpg"));
  dlg->answerMsgBox(ui::vbOK);
  f.cmdLr.raiseClick();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图片录入完成！  共录入：1张"));
  // After the replace, the thumbnail belongs to the new 64 x 48 picture, as in a fresh append.
  EXPECT_EQ(ui::LoadPictureData(row(3)(QStringLiteral("图片")).Thumbnail()).fullPixelSize(), QSize(64, 48));
}

// Answering Cancel at the confirmation stores nothing and leaves the button on for another try.
TEST_F(InputPageTest, CancelAtTheConfirmationStoresNothing) {
  makeAlbum({});
  picture(QStringLiteral("e.jpg"), 8, 6, "JPG");
  frmSz& f = openOnPage1(true, false);
  select(f, QStringLiteral("e.jpg"));
  dlg->answerMsgBox(ui::vbCancel);
  f.cmdLr.raiseClick();
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02")), 0);
  EXPECT_TRUE(f.cmdLr.Enabled());
}

// The demo album tc00 is refused even when it is chosen after the files. Choosing it turns the
// input frame off.
TEST_F(InputPageTest, TheDemoAlbumTakesNoPicturesAlsoWhenChosenAfterTheFiles) {
  makeAlbum({});
  picture(QStringLiteral("e.jpg"), 8, 6, "JPG");
  frmSz& f = openOnPage1(true, false);
  select(f, QStringLiteral("e.jpg"));
  f.cboBm.setListIndex(indexOf(f.cboBm, QStringLiteral("tc00")));
  EXPECT_FALSE(f.fraLy.Enabled());
  const int before = count(QStringLiteral("SELECT * FROM tc00"));
  // The responder answers OK to every message, so only the demo refusal can stop the input.
  dlg->responder = [](const ui::MessageRecord&) { return ui::vbOK; };
  // The click handler is called directly because the button may already be off.
  f.cmdLr_Click();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("该表只做演示用，不能录入或编辑！"));
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc00")), before);
}

TEST_F(InputPageTest, FileNamesRule) {
  // A name is accepted when its part before the extension, with blanks allowed around it, is all
  // digits. Leading zeros are accepted. A letter anywhere, an empty part or a missing extension is
  // refused.
  for (const char* yes : {"12.jpg", "0012.bmp", " 7 .jpg"}) EXPECT_TRUE(frmSz::zhjy(QString::fromUtf8(yes))) << yes;
  for (const char* no : {"a12.jpg", ".jpg", "12a.jpg", "noext"}) EXPECT_FALSE(frmSz::zhjy(QString::fromUtf8(no))) << no;
}

// ---- from another database ------------------------------------------------------------

class DatabaseInputTest : public InputPageTest {
 protected:
  // other/other.mdb with the album-like table "my]pics" holding rows 1 to 3.
  QString makeOther() {
    // The source database lives in its own folder, so the page's file list shows only it.
    const QString dir = folder.filePath(QStringLiteral("other"));
    QDir().mkpath(dir);
    const QString path = dir + QStringLiteral("/other.mdb");
    dao::Database o = dao::CreateDatabase(path);
    // The table name holds a "]", so it passes through dao::Bracket.
    o.Execute(qvdata::albumCreateStatement(dao::Bracket(QStringLiteral("my]pics"))));
    o.Execute(QStringLiteral("CREATE TABLE MSysObjects (a LONG)"));
    dao::Recordset rs = o.OpenRecordset(dao::Bracket(QStringLiteral("my]pics")));
    // Rows 序号 1 to 3 get green pictures of 31, 32 and 33 by 20 pixels. Their bytes are kept in
    // sourcePictures, so index i holds row i + 1.
    for (int i = 1; i <= 3; ++i) {
      QImage img(30 + i, 20, QImage::Format_RGB32);
      img.fill(Qt::green);
      const QString file = folder.filePath(QStringLiteral("src%1.jpg").arg(i));
      img.save(file, "JPG");
      sourcePictures << osx::readAll(file);
      rs.AddNew();
      rs(QStringLiteral("序号")) = rt::Variant(int32_t(i));
      rs(QStringLiteral("备注")) = rt::Variant(QStringLiteral("来自%1").arg(i));
      rs(QStringLiteral("图片")).AppendChunk(sourcePictures.last());
      rs.Update();
    }
    return dir;
  }

  // This opens the input page, targets tc02 and picks the database option. It then chooses the
  // replace or append option, opens other.mdb and selects its only table, which leads to the
  // field-mapping view.
  frmSz& chooseTable(bool replace) {
    const QString dir = makeOther();
    frmSz& f = open();
    f.sstFz.clickTab(1);
    f.cboBm.setListIndex(indexOf(f.cboBm, QStringLiteral("tc02")));
    f.optYl[1].setValue(true);
    // Option 0 is replace and option 1 is append.
    f.optCz[replace ? 0 : 1].setValue(true);
    f.dir1.setPath(dir);
    EXPECT_EQ(f.fil1.Pattern(), QStringLiteral("*.mdb"));
    // other.mdb is the folder's only .mdb file, so it is entry 0.
    f.fil1.clickEntry(0);
    EXPECT_EQ(f.lstSb.ListCount(), 1);  // MSysObjects is not offered
    f.lstSb.setListIndex(0);
    // ybm holds the source table name as written, without bracket escaping.
    EXPECT_EQ(f.ybm, QStringLiteral("my]pics"));
    EXPECT_TRUE(f.lblMb[6].Visible());
    qvtest::renderForm(f, QStringLiteral("frmSz-page1-mapping"));
    return f;
  }

  QList<QByteArray> sourcePictures;
};

TEST_F(DatabaseInputTest, MapAllChooseAllRecordsAndAppend) {
  // The target album holds row 4. The update adds tc02 to the 图册 text of every tcan row, so the
  // album's code buttons exist.
  makeAlbum({4});
  db().Execute(QStringLiteral("UPDATE tcan SET 图册 = 图册 || 'tc02'"));
  frmSz& f = chooseTable(false);
  ASSERT_TRUE(f.cmdBh[0].Visible());
  ASSERT_TRUE(f.cmdQx.Enabled());
  ASSERT_EQ(f.cmdQx.Caption(), QStringLiteral("全部对应"));
  f.cmdQx.raiseClick();  // maps every field and confirms the mapping
  // syzd becomes the index field 序号.
  EXPECT_EQ(f.syzd, QStringLiteral("序号"));
  EXPECT_TRUE(f.dywc);
  EXPECT_TRUE(f.lstSu.Visible());
  // the list of picks takes the code buttons' place: none stands over it
  for (int i = 0; i <= f.cmdBh.UBound(); ++i) EXPECT_FALSE(f.cmdBh[i].Visible()) << i;
  EXPECT_FALSE(f.txtB0.Visible());
  EXPECT_EQ(f.cmdQx.Caption(), QStringLiteral("全部记录"));
  // Row 0 of the grid is its header, so 4 rows mean 3 source records.
  EXPECT_EQ(f.msgBm.Rows() - 1, 3);  // the grid shows the source rows
  // a pick in the grid, then all records
  f.msgBm.clickCell(2, 0);
  EXPECT_EQ(f.lstSu.ListCount(), 1);
  f.msgBm.clickCell(2, 0);
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("选择的记录重复！"));
  // "全部记录" replaces the picks with all 3 records.
  f.cmdQx.raiseClick();
  EXPECT_EQ(f.lstSu.ListCount(), 3);
  dlg->answerMsgBox(ui::vbOK);
  f.cmdLr.raiseClick();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图片录入完成！  共录入：3张"));
  EXPECT_FALSE(f.lstSu.Visible());
  EXPECT_TRUE(f.cmdBh[0].Visible());  // the album is in the grid again, with its code buttons
  for (int i = 0; i < 3; ++i) {
    // The appended records continue after the highest target number 4, as rows 5 to 7, in source
    // order.
    dao::Recordset r = row(5 + i);
    ASSERT_FALSE(r.EOF()) << i;
    EXPECT_EQ(pictureOf(r), sourcePictures[i]);
    EXPECT_EQ(r(QStringLiteral("备注")).Value().toString(), QStringLiteral("来自%1").arg(i + 1));
  }
  // The measuring file ls.jpg is deleted when the input ends.
  EXPECT_FALSE(osx::FileExists(folder.filePath(QStringLiteral("ls.jpg"))));
}

TEST_F(DatabaseInputTest, ReplaceKeepsThePictureOfARowWhosePictureIsNotMapped) {
  makeAlbum({2});
  db().Execute(QStringLiteral("UPDATE tc02 SET 图片 = ? WHERE 序号 = 2"), {rt::Variant(QByteArray("\xFF\xD8old", 5))});
  // Rows 1 and 3 of the source have no matching row in the target album, which holds only row 2.
  frmSz& f = chooseTable(true);
  // map 序号 and 备注 only
  f.txtYb[0].setText(QStringLiteral("序号"));
  // syzd is set along with the mapping box so the replace has its index field.
  f.syzd = QStringLiteral("序号");
  f.txtYb[6].setText(QStringLiteral("备注"));
  f.cmdLr.raiseClick();  // 对应完成
  EXPECT_EQ(f.cmdQx.Caption(), QStringLiteral("全部记录"));
  f.cmdQx.raiseClick();
  dlg->answerMsgBox(ui::vbOK);
  f.cmdLr.raiseClick();
  // The numbers of records with no target row are gathered into one message.
  EXPECT_TRUE(dlg->prompts().contains(
      QStringLiteral("目标表中下列序号的对应的记录不存在，没有替换。\n\n[序号 = 1,3]")));
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图片录入完成！  共录入：1张"));
  dao::Recordset r = row(2);
  // The mapped 备注 is replaced, while the unmapped picture stays the old one.
  EXPECT_EQ(r(QStringLiteral("备注")).Value().toString(), QStringLiteral("来自2"));
  EXPECT_EQ(pictureOf(r), QByteArray("\xFF\xD8old", 5));
  // 规格 takes the size of source row 2's picture, 32 by 20, even though the stored picture is not
  // replaced.
  EXPECT_EQ(r(QStringLiteral("规格")).Value().toString(), QStringLiteral("32*20"));
}

// A stale ls.jpg holding text must not stand in for the first record's picture. Every row, the
// first included, must be measured from its own source picture.
TEST_F(DatabaseInputTest, CompletionMeasuresTheFirstRecordAlsoWithALeftoverMeasuringFile) {
  makeAlbum({});
  QFile leftover(folder.filePath(QStringLiteral("ls.jpg")));
  ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
  leftover.write("left over");
  leftover.close();
  frmSz& f = chooseTable(false);
  // chkZd turns on completion, so 规格 and 大小 are filled in from each picture.
  f.chkZd.setValue(1);
  // map 序号 and 图片 only; the rest is completed from the source picture
  f.txtYb[0].setText(QStringLiteral("序号"));
  f.syzd = QStringLiteral("序号");
  f.txtYb[5].setText(QStringLiteral("图片"));
  f.cmdLr.raiseClick();  // 对应完成
  f.cmdQx.raiseClick();  // 全部记录
  dlg->answerMsgBox(ui::vbOK);
  f.cmdLr.raiseClick();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图片录入完成！  共录入：3张"));
  for (int i = 0; i < 3; ++i) {
    dao::Recordset r = row(i + 1);
    ASSERT_FALSE(r.EOF()) << i;
    EXPECT_EQ(pictureOf(r), sourcePictures[i]);
    // Source pictures are 31, 32 and 33 pixels wide by 20 high, so row i + 1 reads "(31 + i)*20".
    EXPECT_EQ(r(QStringLiteral("规格")).Value().toString(), QStringLiteral("%1*20").arg(31 + i)) << i;
    EXPECT_GT(r(QStringLiteral("大小")).Value().toDouble(), 0) << i;
  }
  EXPECT_FALSE(osx::FileExists(folder.filePath(QStringLiteral("ls.jpg"))));
}

TEST_F(DatabaseInputTest, FocusingAMappingBoxOffersTheSourceFields) {
  makeAlbum({});
  frmSz& f = chooseTable(false);
  // Focusing a mapping box pops up the list of source fields, 7 in this table.
  f.txtYb[5].raiseGotFocus();
  ASSERT_TRUE(f.lstDy.Visible());
  EXPECT_EQ(f.lstDy.ListCount(), 7);
  // the list stands in front of the mapping rows loaded after it
  QWidget* list = f.lstDy.widget();
  // The list is the last child of its parent, so it is drawn over the mapping rows.
  EXPECT_EQ(list->parentWidget()->children().last(), list);
  // Picking entry 5 writes 图片 into the box and hides the list.
  f.lstDy.setListIndex(5);
  EXPECT_EQ(f.txtYb[5].Text(), QStringLiteral("图片"));
  EXPECT_FALSE(f.lstDy.Visible());
}

TEST_F(DatabaseInputTest, MappingRefusesFieldsOfAnotherType) {
  makeAlbum({});
  frmSz& f = chooseTable(false);
  // A source field of another type is refused with a message, and the box is emptied.
  f.txtYb[1].setText(QStringLiteral("序号"));  // 编号 is text, 序号 a number
  EXPECT_TRUE(dlg->lastMessage().prompt.startsWith(QStringLiteral("两个字段的数据类型不同，不能继续，请重选！")));
  EXPECT_TRUE(f.txtYb[1].Text().isEmpty());
  // A name that is no source field is also cleared.
  f.txtYb[1].setText(QStringLiteral("没有的字段"));
  EXPECT_TRUE(f.txtYb[1].Text().isEmpty());
  // 对应完成 without the index row
  f.cmdLr.setEnabled(true);
  f.cmdLr.raiseClick();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("如果由数据库以“替换”方式录入图片，必须设置“序号”的对应字段。"));
}

// After the mapping, datBj points at the source database yklj. Page 2 must reopen the program's
// own database, where tc02 holds 2 rows, and page 0 must show all tcan rows again.
TEST_F(DatabaseInputTest, APageSwitchAfterTheMappingShowsTheProgramsOwnTablesAgain) {
  makeAlbum({1, 2});
  frmSz& f = chooseTable(false);
  f.cmdQx.raiseClick();
  ASSERT_EQ(f.datBj.DatabaseName(), f.yklj);
  f.sstFz.clickTab(2);
  EXPECT_EQ(f.datBj.DatabaseName(), folder.databasePath());
  EXPECT_EQ(f.msgBm.Rows() - 1, 2);
  f.sstFz.clickTab(0);
  EXPECT_EQ(f.msgBm.Rows() - 1, count(QStringLiteral("SELECT * FROM tcan")));
}

// Stepping back from the record choice (czbz 5) returns to the mapping step (czbz 4). It clears
// dywc, hides the pick list and shows tc02 with its 2 rows and its code buttons.
TEST_F(DatabaseInputTest, StepBackFromTheRecordChoiceShowsTheAlbumAgain) {
  makeAlbum({1, 2});
  db().Execute(QStringLiteral("UPDATE tcan SET 图册 = 图册 || 'tc02'"));
  frmSz& f = chooseTable(false);
  f.cmdQx.raiseClick();
  ASSERT_EQ(f.czbz, 5);
  ASSERT_FALSE(f.cmdBh[0].Visible());
  f.cmdQ1.raiseClick();
  EXPECT_EQ(f.czbz, 4);
  EXPECT_FALSE(f.dywc);
  EXPECT_FALSE(f.lstSu.Visible());
  EXPECT_EQ(f.lblJl.Caption(), QStringLiteral("表 [tc02 第2册] 共有记录：2 条"));
  EXPECT_EQ(f.cmdLr.Caption(), QStringLiteral("对应完成"));
  EXPECT_TRUE(f.cmdBh[0].Visible());  // the code buttons are back with the album
}

// Source row 2 gets text in place of a picture and row 3 gets NULL.
TEST_F(DatabaseInputTest, AValueThatIsNoPictureIsReportedAndANullPictureIsNotCounted) {
  makeAlbum({});
  frmSz& f = chooseTable(false);
  dao::Database other = dao::OpenDatabase(f.yklj);
  other.Execute(QStringLiteral("UPDATE [my]]pics] SET 图片 = '不是图片' WHERE 序号 = 2"));
  other.Execute(QStringLiteral("UPDATE [my]]pics] SET 图片 = NULL WHERE 序号 = 3"));
  f.cmdQx.raiseClick();  // 全部对应
  f.cmdQx.raiseClick();  // 全部记录
  dlg->answerMsgBox(ui::vbOK);
  f.cmdLr.raiseClick();
  // The text value is reported by its record number.
  EXPECT_TRUE(dlg->prompts().contains(QStringLiteral("记录[2]没有录入：图片无效")));
  // The NULL row goes in without a picture and is not counted, so 1 is reported while the table
  // ends with 2 rows.
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图片录入完成！  共录入：1张"));
  EXPECT_EQ(pictureOf(row(1)), sourcePictures[0]);
  // The NULL row is the second one put in, numbered 2 in the target.
  dao::Recordset nullRow = row(2);  // the row whose picture is Null goes in as before, without one
  ASSERT_FALSE(nullRow.EOF());
  EXPECT_EQ(nullRow(QStringLiteral("备注")).Value().toString(), QStringLiteral("来自3"));
  EXPECT_EQ(nullRow(QStringLiteral("图片")).FieldSize(), 0);
  EXPECT_EQ(count(QStringLiteral("SELECT * FROM tc02")), 2);
}

// A second source row with 序号 2 and no picture is added.
TEST_F(DatabaseInputTest, PicksGoInInTheirOrderEachFromTheFirstSourceRowOfItsKey) {
  makeAlbum({});
  frmSz& f = chooseTable(false);
  dao::OpenDatabase(f.yklj).Execute(QStringLiteral("INSERT INTO [my]]pics] (序号, 备注) VALUES (2, '重复')"));
  f.cmdQx.raiseClick();  // 全部对应: the grid shows the source by 序号: 1, 2, 2, 3
  ASSERT_EQ(f.msgBm.Rows() - 1, 4);
  // The grid rows 4, 1 and 2 hold the keys 3, 1 and 2, and they are picked in that order.
  f.msgBm.clickCell(4, 0);
  f.msgBm.clickCell(1, 0);
  f.msgBm.clickCell(2, 0);
  ASSERT_EQ(f.lstSu.ListCount(), 3);
  EXPECT_EQ(f.lstSu.List(0), QStringLiteral("3"));
  dlg->answerMsgBox(ui::vbOK);
  f.cmdLr.raiseClick();
  EXPECT_EQ(dlg->lastMessage().prompt, QStringLiteral("图片录入完成！  共录入：3张"));
  // The rows go in in pick order, 3 then 1 then 2. Key 2 takes the first source row with that key,
  // "来自2" with picture index 1, not the added "重复" row.
  const char* remarks[] = {"来自3", "来自1", "来自2"};
  const int pictures[] = {2, 0, 1};
  for (int i = 0; i < 3; ++i) {
    dao::Recordset r = row(i + 1);
    ASSERT_FALSE(r.EOF()) << i;
    EXPECT_EQ(r(QStringLiteral("备注")).Value().toString(), QString::fromUtf8(remarks[i])) << i;
    EXPECT_EQ(pictureOf(r), sourcePictures[pictures[i]]) << i;
  }
}
