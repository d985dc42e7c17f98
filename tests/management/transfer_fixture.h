// Page 3's fixture: an album tc02 of three pictures, a target folder, and the
// steps that open the page and choose a folder.
#pragma once

#include "management_fixture.h"

#include "data/tables.h"
#include "platform/dao/command.h"

#include <QDir>

#include <algorithm>

class TransferPageTest : public ManagementTest {
 protected:
  // Album tc02: rows 1 (code ab), 2 (Null code), 3 (code " "), each with its own picture.
  void makeAlbum() {
    dao::Database d = db();
    d.Execute(qvdata::albumCreateStatement(QStringLiteral("tc02")));
    d.Execute(QStringLiteral("INSERT INTO tcbm (序号, 表名, 标题) VALUES (2, 'tc02', '第2册')"));
    dao::Recordset rs = d.OpenRecordset(QStringLiteral("tc02"));
    const char* codes[] = {"ab", nullptr, " "};
    for (int i = 1; i <= 3; ++i) {
      QImage img(20 + i, 10, QImage::Format_RGB32);
      img.fill(QColor(10 * i, 100, 100));
      const QString file = folder.filePath(QStringLiteral("p%1.jpg").arg(i));
      img.save(file, "JPG");
      pictures << osx::readAll(file);
      rs.AddNew();
      rs(QStringLiteral("序号")) = rt::Variant(int32_t(i));
      if (codes[i - 1]) rs(QStringLiteral("编号")) = rt::Variant(QString::fromUtf8(codes[i - 1]));
      rs(QStringLiteral("备注")) = rt::Variant(QStringLiteral("备注%1号图片").arg(i));
      rs(QStringLiteral("图片")).AppendChunk(pictures.last());
      rs.Update();
    }
    target = folder.filePath(QStringLiteral("out"));
    QDir().mkpath(target);
  }

  frmSz& openOnPage3() {
    frmSz& f = open();
    f.sstFz.clickTab(3);
    f.cboBm.setListIndex(indexOf(f.cboBm, QStringLiteral("tc02")));
    return f;
  }

  void chooseFolder(frmSz& f) {
    f.optMb[0].setValue(true);
    EXPECT_TRUE(f.picMl.Visible());
    f.dir1.setPath(target);
    EXPECT_EQ(f.txtMl.Text(), target);
    ASSERT_TRUE(f.cmdMq.Enabled());
    f.cmdMq.raiseClick();
    EXPECT_FALSE(f.picMl.Visible());
    EXPECT_TRUE(f.cmdWj.Enabled());
  }

  // The index of an entry in a list, -1 when it is not there.
  template <class List>
  static int entry(const List& l, const QString& text) {
    for (int i = 0; i < l.ListCount(); ++i)
      if (l.List(i) == text) return i;
    return -1;
  }

  QList<QByteArray> pictures;
  QString target;
};


// Page 3 with a table of a database as the target.
class TransferDatabaseTest : public TransferPageTest {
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

  // A new database folder/NAME/t.mdb with the target table "pics", whose
  // remarks hold `remarkSize` characters.
  QString newTarget(const QString& name, int remarkSize) {
    const QString dir = folder.filePath(name);
    QDir().mkpath(dir);
    dao::CreateDatabase(dir + QStringLiteral("/t.mdb"))
        .Execute(QStringLiteral("CREATE TABLE pics ([序号] LONG,[编号] TEXT(10),[大小] SINGLE,[规格] TEXT(12),"
                                "[日期] DATETIME,[图片] LONGBINARY,[备注] TEXT(%1))")
                     .arg(remarkSize));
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
};
