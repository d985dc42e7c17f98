// The input page's fixture: album tc02, a folder of pictures, the page opened
// on files or on another database.
#pragma once

#include "management_fixture.h"

#include "data/tables.h"
#include "platform/dao/command.h"
#include "support/noise_pictures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

using qvtest::noiseJpeg;
using qvtest::numbered;

class InputPageTest : public ManagementTest {
 protected:
  void SetUp() override {
    ManagementTest::SetUp();
    pics = folder.filePath(QStringLiteral("pics"));
    QDir().mkpath(pics);
  }

  // Album tc02 with rows numbered as given (no pictures).
  void makeAlbum(std::initializer_list<int> numbers) {
    dao::Database d = db();
    d.Execute(qvdata::albumCreateStatement(QStringLiteral("tc02")));
    d.Execute(QStringLiteral("INSERT INTO tcbm (序号, 表名, 标题) VALUES (2, 'tc02', '第2册')"));
    for (int n : numbers)
      d.Execute(QStringLiteral("INSERT INTO tc02 (序号, 编号, 备注) VALUES (?, 'x', 'old')"), {rt::Variant(int32_t(n))});
  }

  QString picture(const QString& name, int w, int h, const char* format) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(200, 40, 40));
    const QString path = pics + QLatin1Char('/') + name;
    img.save(path, format);
    return path;
  }

  frmSz& openOnPage1(bool files, bool replace) {
    frmSz& f = open();
    f.sstFz.clickTab(1);
    f.cboBm.setListIndex(indexOf(f.cboBm, QStringLiteral("tc02")));
    EXPECT_TRUE(f.fraLy.Enabled());
    f.optYl[files ? 0 : 1].setValue(true);
    f.optCz[replace ? 0 : 1].setValue(true);
    f.dir1.setPath(pics);
    return f;
  }

  int entry(frmSz& f, const QString& name) {
    for (int i = 0; i < f.fil1.ListCount(); ++i)
      if (f.fil1.List(i) == name) return i;
    return -1;
  }

  void select(frmSz& f, const QString& name) {
    const int i = entry(f, name);
    ASSERT_NE(i, -1) << name.toStdString();
    f.fil1.setSelected(i, true);  // a Ctrl click: selected, then the click
    f.fil1.setListIndex(i);
  }

  dao::Recordset row(int number) {
    return db().OpenRecordset(QStringLiteral("SELECT * FROM tc02 WHERE 序号 = ?"), {rt::Variant(int32_t(number))});
  }

  static QByteArray pictureOf(const dao::Recordset& rs) {
    return rs(QStringLiteral("图片")).GetChunk(0, rs(QStringLiteral("图片")).FieldSize());
  }

  // A file of these bytes in the picture folder.
  QString writeFile(const QString& name, const QByteArray& bytes) {
    const QString path = pics + QLatin1Char('/') + name;
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    return path;
  }

  // A baseline grey JPEG of w x h pixels (multiples of 8, w * h / 64 a
  // multiple of 4), every block flat: with one-symbol Huffman tables each
  // block is two zero bits, so 200 megapixels take 0.8 MB and no time to make.
  static QByteArray flatJpeg(int w, int h) {
    QByteArray j;
    const auto u8 = [&](int v) { j.append(char(v & 0xFF)); };
    const auto u16 = [&](int v) { u8(v >> 8); u8(v); };
    u8(0xFF), u8(0xD8);
    u8(0xFF), u8(0xDB), u16(67), u8(0);  // quantisation table 0: all ones
    for (int i = 0; i < 64; ++i) u8(1);
    u8(0xFF), u8(0xC0), u16(11), u8(8), u16(h), u16(w), u8(1), u8(1), u8(0x11), u8(0);
    for (int table : {0x00, 0x10}) {  // DC: difference 0; AC: end of block; each the code "0"
      u8(0xFF), u8(0xC4), u16(20), u8(table), u8(1);
      for (int i = 1; i < 16; ++i) u8(0);
      u8(0);
    }
    u8(0xFF), u8(0xDA), u16(8), u8(1), u8(1), u8(0x00), u8(0), u8(63), u8(0);
    j.append(QByteArray(qint64(w / 8) * (h / 8) / 4, '\0'));
    u8(0xFF), u8(0xD9);
    return j;
  }

  QString pics;
};

// Input from a database table: album-like tables filled row by row, and
// page 1 with every record of one chosen and mapped.
class SourceInputTest : public InputPageTest {
 protected:
  // Rows 1..n of an album-like table of database d, each with its own picture.
  QList<QByteArray> fill(const dao::Database& d, const QString& table, int n, const QByteArray& picture) {
    QList<QByteArray> pictures;
    d.BeginTrans();
    dao::Recordset rs = d.OpenRecordset(dao::Bracket(table));
    for (int i = 1; i <= n; ++i) {
      pictures << numbered(picture, i);
      rs.AddNew();
      rs(QStringLiteral("序号")) = rt::Variant(int32_t(i));
      rs(QStringLiteral("备注")) = rt::Variant(QStringLiteral("来自%1").arg(i));
      rs(QStringLiteral("图片")).AppendChunk(pictures.last());
      rs.Update();
    }
    d.CommitTrans();
    return pictures;
  }

  // Page 1 with every record of the table chosen, mapped field by field, to
  // be appended to tc02.
  frmSz& chooseAll(const QString& dir, const QString& file, const QString& table) {
    frmSz& f = open();
    f.sstFz.clickTab(1);
    f.cboBm.setListIndex(indexOf(f.cboBm, QStringLiteral("tc02")));
    f.optYl[1].setValue(true);
    f.optCz[1].setValue(true);
    f.dir1.setPath(dir);
    f.fil1.clickEntry(entry(f, file));
    for (int i = 0; i < f.lstSb.ListCount(); ++i)
      if (f.lstSb.List(i) == table) f.lstSb.setListIndex(i);
    EXPECT_EQ(f.ybm, table);
    f.cmdQx.raiseClick();  // 全部对应
    f.cmdQx.raiseClick();  // 全部记录
    return f;
  }

  static QString ownFile() { return qvdata::kDatabaseFile; }

  // The run ended with its completion message, and tc02 holds the pictures
  // in their order from row `first` on.
  void expectCompleted(const QStringList& prompts, const QList<QByteArray>& pictures, int first = 1) {
    ASSERT_EQ(prompts.size(), 2) << prompts.join(QLatin1Char('|')).toStdString();  // the question, the completion
    EXPECT_EQ(prompts[1].toStdString(),
              QStringLiteral("图片录入完成！  共录入：%1张").arg(pictures.size()).toStdString());
    for (int i = 0; i < pictures.size(); ++i) {
      dao::Recordset r = row(first + i);
      ASSERT_FALSE(r.EOF()) << i;
      EXPECT_EQ(pictureOf(r), pictures[i]) << i;
    }
  }

  // other/other.mdb in the test folder: an album-like table "pics" of rows
  // 1..n, each with its own copy of the picture, and a table "notes" (n LONG)
  // for other programs to write.
  struct OtherDatabase {
    QString dir;
    QString path;
    QList<QByteArray> pictures;
  };
  OtherDatabase otherDatabase(int n, const QByteArray& picture) {
    OtherDatabase o;
    o.dir = folder.filePath(QStringLiteral("other"));
    QDir().mkpath(o.dir);
    o.path = o.dir + QStringLiteral("/other.mdb");
    dao::Database d = dao::CreateDatabase(o.path);
    d.Execute(qvdata::albumCreateStatement(QStringLiteral("pics")));
    d.Execute(QStringLiteral("CREATE TABLE notes (n LONG)"));
    o.pictures = fill(d, QStringLiteral("pics"), n, picture);
    return o;
  }

  // Runs the input with every question answered 确定; the messages it showed.
  QStringList runInput(frmSz& f) {
    dlg->clearMessages();
    dlg->responder = [](const ui::MessageRecord&) { return ui::vbOK; };
    f.cmdLr.raiseClick();
    return dlg->prompts();
  }
};
