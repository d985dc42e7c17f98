// Page 3's fixture: an album tc02 of three pictures, a target folder, and the
// steps that open the page and choose a folder.
#pragma once

#include "management_fixture.h"

#include "data/tables.h"

#include <QDir>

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
