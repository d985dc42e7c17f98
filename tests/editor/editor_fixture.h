// A fresh program folder with the default database, scripted dialogs, a
// recorded program end and a screen of 1024 x 768 pixels for the editor;
// helpers that make picture files and an album of pictures.
#pragma once

#include "support/window_test.h"

#include <QBuffer>
#include <QColor>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <gtest/gtest.h>

#include <vector>

#include "data/tables.h"
#include "dialogs/dialogs.h"
#include "editor/editor.h"
#include "editor/frmcl.h"
#include "platform/dao/dao.h"
#include "platform/os/folders.h"
#include "platform/runtime/clock.h"
#include "platform/ui/dialogs.h"
#include "platform/ui/form.h"
#include "platform/ui/picture.h"
#include "platform/ui/sysinfo.h"
#include "support/default_db.h"
#include "viewer/frmtp.h"
#include "viewer/mektp.h"

class EditorTest : public qvtest::WindowTest {
 protected:
  void SetUp() override {
    qvtest::WindowTest::SetUp();
    fixClock();
    dialogs::registerForms();
    editor::registerForms();
    openSharedDatabase();
  }

  dao::Database db() { return dao::OpenDatabase(folder.databasePath()); }

  // The editor, shown (its load runs first).
  frmCl& editor() {
    frmCl& f = ui::form<frmCl>();
    f.Show();
    return f;
  }

  // A picture of w x h pixels: four quadrants red, green, blue, yellow
  // (top left, top right, bottom left, bottom right).
  static QImage quadrants(int w, int h) {
    QImage img(w, h, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, w / 2, h / 2, Qt::red);
    p.fillRect(w / 2, 0, w - w / 2, h / 2, Qt::green);
    p.fillRect(0, h / 2, w / 2, h - h / 2, Qt::blue);
    p.fillRect(w / 2, h / 2, w - w / 2, h - h / 2, Qt::yellow);
    return img;
  }

  QString writeImage(const QString& name, const QImage& img, const char* format = nullptr) {
    const QString path = folder.filePath(name);
    EXPECT_TRUE(img.save(path, format ? format : (name.endsWith("bmp") ? "BMP" : "JPG"), 95));
    return path;
  }

  static QByteArray jpegBytes(const QImage& img) {
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "JPG", 95);
    return bytes;
  }

  // Opens a file through "从文件" with the scripted open dialog.
  void openFile(frmCl& f, const QString& path) {
    dlg->answerFile(path);
    f.mnuCw.raiseClick();
  }

  // An album table with its catalogue row; rows numbered 1.. with the
  // given pictures and codes.
  struct Row {
    QImage picture;
    QString codes;
  };
  void addAlbum(const QString& table, const QString& title, const std::vector<Row>& rows) {
    dao::Database d = db();
    d.Execute(qvdata::albumCreateStatement(table));
    d.Execute(QStringLiteral("INSERT INTO tcbm (序号, 表名, 标题, 备注) VALUES (?, ?, ?, ?)"),
              {rt::Variant(int32_t(table.right(2).toInt())), rt::Variant(table), rt::Variant(title),
               rt::Variant(QString())});
    dao::Recordset rs = d.OpenRecordset(table);
    int n = 0;
    for (const Row& r : rows) {
      rs.AddNew();
      rs(QStringLiteral("序号")) = rt::Variant(int32_t(++n));
      if (!r.codes.isNull()) rs(QStringLiteral("编号")) = rt::Variant(r.codes);
      rs(QStringLiteral("大小")) = rt::Variant(1.5);
      rs(QStringLiteral("规格")) = rt::Variant(QStringLiteral("%1 * %2").arg(r.picture.width()).arg(r.picture.height()));
      rs(QStringLiteral("日期")) = rt::Variant(QStringLiteral("2024-05-0%1 10:00:00").arg(n % 9 + 1));
      rs(QStringLiteral("图片")).AppendChunk(jpegBytes(r.picture));
      rs.Update();
    }
  }

  // The bytes of a picture field.
  static QByteArray fieldBytes(dao::Recordset& rs, const QString& field = QStringLiteral("图片")) {
    const int64_t n = rs(field).FieldSize();
    return n > 0 ? rs(field).GetChunk(0, n) : QByteArray();
  }

  int undoRows() {
    dao::Recordset rs = db().OpenRecordset(QStringLiteral("SELECT * FROM tccx"));
    return rs.RecordCount();
  }

  // The colour of a pixel of the picture shown (x, y in pixels).
  static QColor shownPixel(frmCl& f, int x, int y) { return f.picYu.backing().pixelColor(x, y); }
  static bool near(QColor a, QColor b, int tolerance = 40) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
  }

  // Drags on the picture from (x1, y1) to (x2, y2), twips.
  static void drag(frmCl& f, float x1, float y1, float x2, float y2) {
    f.picYu.raiseMouse(f.picYu.MouseDown, 1, 0, x1, y1);
    f.picYu.raiseMouse(f.picYu.MouseMove, 1, 0, x2, y2);
    f.picYu.raiseMouse(f.picYu.MouseUp, 1, 0, x2, y2);
  }

  ui::ScopedScriptedDialogs dlg;
};
