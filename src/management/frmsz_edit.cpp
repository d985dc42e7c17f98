// Page 2 图册编辑: the record list of the chosen album (sorting, filters, code
// list, code buttons), the record editor, deletion and renumbering. The grid
// click and the data control's moves serve the other pages too.
#include "management/frmsz.h"

#include "data/tables.h"
#include "platform/runtime/basic.h"
#include "platform/ui/errors.h"
#include "viewer/mektp.h"

#include <cmath>

namespace {

// Title of every message box this file shows.
const QString kTitle = QStringLiteral("操作提示");
const QString kLf2 = QStringLiteral("\n\n");

// Null reads as an empty string.
QString text(const rt::Variant& v) { return v.isNull() ? QString() : v.toString(); }
// A single blank counts as empty (automatic completion writes one).
QString textOrBlank(const rt::Variant& v) {
  const QString t = text(v);
  return t == QStringLiteral(" ") ? QString() : t;
}
// A text as a quoted literal of a statement.
QString quoted(const QString& s) {
  return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

}  // namespace

// ---- the record list ----------------------------------------------------------------

void frmSz::msgBm_Click() {
  if (!msgBm.Enabled()) return;
  const int row = msgBm.Row();
  if (row < 1) return;
  // The busy pointer set here is reset before each return below.
  msgBm.setMousePointer(11);
  if (sstFz.Tab() == 0) {
    // The grid shows the button rows in the recordset's order (numbers repeat).
    if (ui::ResumeNext([&] { datBj.Recordset().SetAbsolutePosition(row - 1); })) anjl();
    msgBm.setMousePointer(0);
    return;
  }
  // The first column holds the record's number, and the other pages find the record by it, taking
  // the first row with that number.
  const QString first = msgBm.TextMatrix(row, 0);
  if (sstFz.Tab() == 1 && lstSu.Visible()) {
    // Another database's table: its rows stand in the grid in the recordset's order.
    ui::ResumeNext([&] { datBj.Recordset().SetAbsolutePosition(row - 1); });
  } else {
    ui::ResumeNext([&] {
      datBj.Recordset().MoveFirst();
      datBj.Recordset().FindFirst(QStringLiteral(" 序号 = ?"), {rt::Variant(rt::Val(first))});
    });
  }
  // The demo album is read-only here: edit and delete stay off for it.
  const bool demo = cboBm.Text().left(4) == qvdata::kDemoAlbum;
  switch (sstFz.Tab()) {
    case 1:
      if (lstSu.Visible()) {
        QString v;
        // On page 1 the chosen rows' values of field syzd are collected in lstSu; a value already
        // there is refused.
        ui::ResumeNext([&] { v = text(datBj.Recordset()(syzd).Value()); });
        for (int i = 0; i < lstSu.ListCount(); ++i) {
          if (lstSu.List(i) == v) {
            ui::MsgBox(QStringLiteral("选择的记录重复！"), ui::vbInformation | ui::vbOKOnly, kTitle);
            msgBm.setMousePointer(0);
            return;
          }
        }
        lstSu.AddItem(v);
        tsnr = QStringLiteral("操作提示：要转录的记录选择完成后，请按“录入图册”按钮开始转录。");
        lblTs.setCaption(tsnr);
        czbz = 6;
        cmdLr.setEnabled(lstSu.ListCount() > 0);
      }
      if (!fraCk.Visible()) {
        cmdCk[0].setEnabled(true);
        cmdCk[1].setEnabled(true);
      }
      break;
    case 2:
      cmdCk[2].setEnabled(true);
      cmdQd.setEnabled(!demo && !xzbm.isEmpty());
      cmdSc.setEnabled(!demo && !xzbm.isEmpty());
      break;
    case 3: {
      // On page 3 the chosen numbers are collected; a repeated or empty number adds nothing.
      for (int i = 0; i < lstSu.ListCount(); ++i) {
        if (lstSu.List(i) == first) {
          ui::MsgBox(QStringLiteral("选择的图片重复！"), ui::vbExclamation | ui::vbOKOnly, kTitle);
          msgBm.setMousePointer(0);
          return;
        }
      }
      if (first.isEmpty()) break;
      lstSu.AddItem(first);
      if (lstSu.ListCount() > 0) ybc = false;
      cmdQq.setEnabled(true);
      cmdCk[3].setEnabled(true);
      fraMb.setEnabled(lstSu.ListCount() > 0);
      lbl5.setCaption(QStringLiteral("已选中") + QString::number(lstSu.ListCount()) + QStringLiteral("条"));
      if (lstSu.ListCount() > 0) czbz = 1;
      break;
    }
    default:
      break;
  }
  msgBm.setMousePointer(0);
}

// Page 0 is left to msgBm_Click and anjl. On page 2 the editor's boxes are filled from the row,
// and every page then shows the row's picture.
void frmSz::datBj_Reposition() {
  const int page = sstFz.Tab();
  if (page == 0) return;
  dao::Recordset& rs = datBj.Recordset();
  if (page == 2) {
    // Each field is read on its own, so an unreadable field leaves its box unchanged while the
    // others still fill.
    ui::ResumeNext([&] { txtXh.setText(text(rs(qvdata::album::kNumber).Value())); });
    ui::ResumeNext([&] { txtBh.setText(textOrBlank(rs(qvdata::album::kCodes).Value())); });
    ui::ResumeNext([&] { lblGg.setCaption(textOrBlank(rs(qvdata::album::kPixels).Value())); });
    ui::ResumeNext([&] { lblDx.setCaption(text(rs(qvdata::album::kSize).Value())); });
    ui::ResumeNext([&] { txtRq.setText(text(rs(qvdata::album::kDate).Value())); });
    ui::ResumeNext([&] { txtB2.setText(textOrBlank(rs(qvdata::album::kRemark).Value())); });
    // The snapshot bjbc restores when a store fails; its order is the one showStoredRecord
    // expects.
    storedRecord = {txtXh.Text(), txtBh.Text(), lblGg.Caption(), lblDx.Caption(), txtRq.Text(), txtB2.Text()};
    fraCk.setCaption(xzbm + QStringLiteral(" 图片： 序号 ") + txtXh.Text() + QStringLiteral(" 编号 ") + txtBh.Text());
  }
  mekTp::zrtp(rs, qvdata::album::kPicture, imgWj);
  tply = QStringLiteral("s");
  ui::ResumeNext([&] { chkCk_Click(); });
}

void frmSz::showStoredRecord(const QStringList& values) {
  // Anything but six values, such as the empty list before any row was shown, changes nothing.
  if (values.size() != 6) return;
  txtXh.setText(values[0]);
  txtBh.setText(values[1]);
  lblGg.setCaption(values[2]);
  lblDx.setCaption(values[3]);
  txtRq.setText(values[4]);
  txtB2.setText(values[5]);
}

void frmSz::optP1_Click(int Index) {
  // Two characters per index: 0 gives 序号, 1 gives 日期, 2 gives 编号. The field is kept for
  // cmdJh_Click even when no album is chosen.
  pxzd = QStringLiteral("序号日期编号").mid(2 * Index, 2);
  if (xzbm.isEmpty()) return;  // no album chosen: nothing to sort
  bindAlbum(QStringLiteral("SELECT * FROM ") + xzbm + QStringLiteral(" ORDER BY [") + pxzd + QStringLiteral("]"));
  cmdJh.setEnabled(cboBm.Text().left(4) != qvdata::kDemoAlbum);
}

// Index 0 shows all rows, 1 those without codes (Null or empty), and 2 those with codes; the count
// goes into lblZs.
void frmSz::optBs_Click(int Index) {
  if (xzbm.isEmpty()) return;
  static const char* where[] = {"", " WHERE isnull(编号) or 编号 = '' ", " WHERE 编号 <> '' "};
  static const char* label[] = {"全部记录", "未设编号", "已设编号"};
  if (Index < 0 || Index > 2) return;
  ui::ResumeNext([&] {
    bindAlbum(QStringLiteral("SELECT * FROM ") + xzbm + QString::fromUtf8(where[Index]) + QStringLiteral(" ORDER BY [序号]"));
  });
  int n = 0;
  ui::ResumeNext([&] { n = datBj.Recordset().RecordCount(); });
  lblZs.setCaption(xzbm + QStringLiteral("(") + cboBm.Text().mid(4).trimmed() + QStringLiteral(") ") +
                   QString::fromUtf8(label[Index]) + QStringLiteral(" 共有记录 ") + QString::number(n) +
                   QStringLiteral("条"));
}

void frmSz::lstBh_MouseMove(int, int, float, float) {
  lstBh.setToolTipText(sstFz.Tab() == 2 ? QStringLiteral("双击编号可按编号筛选") : QString());
}

void frmSz::lstBh_DblClick() {
  // Filtering by a code works only while no record edit is open. The code is the line's first
  // character, and kAllCode shows every row.
  if (cmdQd.Caption() != QStringLiteral("编 辑")) return;
  if (xzbm.isEmpty() || lstBh.Text().isEmpty()) return;
  const QString c = lstBh.Text().left(1);
  bindAlbum(QStringLiteral("SELECT * FROM ") + xzbm +
            (c == qvdata::button::kAllCode ? QString() : QStringLiteral(" WHERE InStr(编号, ") + quoted(c) + QStringLiteral(") > 0")) +
            QStringLiteral(" ORDER BY [序号]"));
  const int n = datBj.Recordset().RecordCount();
  lblZs.setCaption(QStringLiteral("分图册名：") + cboBm.Text().left(4) + QStringLiteral("(") + cboBm.Text().mid(4) +
                   QStringLiteral(") 编号 = [") + c + QStringLiteral("] 共有记录 ") + QString::number(n) +
                   QStringLiteral("条"));
}

void frmSz::cmdBh_MouseMove(int Index, int, int, float, float) {
  txtB0.setText(cmdBh[Index].Caption() + QStringLiteral("：") + cmdBh[Index].ToolTipText());
  txtB0.setVisible(true);
}

// Shows the rows whose codes contain the button's code. kAllCode shows all rows, in the table's
// own order.
void frmSz::cmdBh_Click(int Index) {
  if (xzbm.isEmpty()) return;
  const QString c = cmdBh[Index].Caption();
  dao::Recordset rs = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcan WHERE 编号 = ? ORDER BY [序号]"),
                                               {rt::Variant(c)});
  // A button deleted since the row of buttons was built keeps its own name.
  const QString m = rs.EOF() ? cmdBh[Index].ToolTipText() : text(rs(qvdata::button::kName).Value());
  if (sstFz.Tab() == 1) lblBx[1].setCaption(QStringLiteral("选中编号：") + c + QStringLiteral("＝") + m);
  if (sstFz.Tab() == 3) lblBx[0].setCaption(QStringLiteral("选中编号：") + c + QStringLiteral("\n＝") + m);
  if (c == qvdata::button::kAllCode)
    bindAlbum(QStringLiteral("SELECT * FROM ") + xzbm);
  else
    bindAlbum(QStringLiteral("SELECT * FROM ") + xzbm + QStringLiteral(" WHERE InStr(编号,") + quoted(c) +
              QStringLiteral(") > 0") + QStringLiteral(" ORDER BY [序号]"));
  const int n = datBj.Recordset().RecordCount();
  lblJl.setCaption(QStringLiteral("编号=[") + c + QStringLiteral("](") + m + QStringLiteral(") 共有") +
                   QString::number(n) + QStringLiteral("张"));
  // After a filter the grid takes clicks again.
  msgBm.setEnabled(true);
  cmdXb.setEnabled(true);
  lblJs.setCaption(cboBm.Text().mid(5) + QStringLiteral(" 编号=") + c + QStringLiteral(" 共：") + QString::number(n) +
                   QStringLiteral("条"));
}

void frmSz::cmdS1_Click() {
  if (xzbm.isEmpty()) return;
  ui::ResumeNext([&] { datBj.Refresh(); });
}

// ---- the record editor -----------------------------------------------------------------

frmSz::Saving frmSz::bjbc() {
  // Returns Asked when the user goes back to fill in the code, leaving the edit open, and Failed
  // when the row could not be stored. Otherwise it returns Done, which includes the case where
  // there is no current row to store into.
  if (txtBh.Text().isEmpty()) {
    if (ui::MsgBox(QStringLiteral("编号没有填，会造成以后无法筛选图片。") + kLf2 +
                       QStringLiteral("如果暂不填写，按《确定》；否则按《取消》，重新填写。"),
                   ui::vbOKCancel | ui::vbQuestion, kTitle) == ui::vbCancel) {
      ui::ResumeNext([&] { txtBh.SetFocus(); });
      return Saving::Asked;
    }
  }
  dao::Recordset& rs = datBj.Recordset();
  bool hasRow = false;
  ui::ResumeNext([&] { hasRow = !rs.EOF() && !rs.BOF(); });
  if (hasRow) {
    // An edit that cannot begin (another program holds the file so that not
    // even the row can be read) is a record that cannot be stored.
    bool stored = ui::ResumeNext([&] {
      // Edit is opened only if it is not already open.
      if (rs.EditMode() == dao::dbEditNone) rs.Edit();
    });
    QString why = stored ? QString() : ui::Err().Description;
    // A value its field cannot take (no number, no date, a text too long)
    // leaves that field as it was.
    auto put = [&](const QString& field, const QString& value) {
      ui::ResumeNext([&] {
        dao::Field& f = rs(field);
        // A text field of size 10 keeps its value when given 12 characters. Other rejected values
        // are swallowed by ResumeNext.
        if (f.Type() == dao::dbText && f.Size() > 0 && value.size() > f.Size()) return;
        f = rt::Variant(value);
      });
    };
    if (stored) {
      put(qvdata::album::kNumber, txtXh.Text());
      put(qvdata::album::kCodes, txtBh.Text());
      put(qvdata::album::kPixels, lblGg.Caption());
      put(qvdata::album::kSize, lblDx.Caption());
      put(qvdata::album::kDate, txtRq.Text());
      put(qvdata::album::kRemark, txtB2.Text());
      stored = ui::ResumeNext([&] { rs.Update(); });
      if (!stored) why = ui::Err().Description;
    }
    if (!stored) {
      // Nothing was stored (another program holds the file, the disk is
      // full): the user hears so, and the boxes show the record as stored:
      // as read again now, or, when the file cannot even be read, as it was
      // read when it was shown.
      ui::ResumeNext([&] {
        if (rs.EditMode() != dao::dbEditNone) rs.CancelUpdate();
      });
      // Locked again so the shown values are not taken for an open edit.
      for (ui::TextBox* b : {&txtXh, &txtRq, &txtBh, &txtB2}) b->setLocked(true);
      showStoredRecord(storedRecord);
      datBj_Reposition();
      ui::MsgBox(QStringLiteral("修改没有保存，记录仍是原来的内容：") + why, ui::vbExclamation | ui::vbOKOnly, kTitle);
      return Saving::Failed;
    }
  }
  for (ui::TextBox* b : {&txtXh, &txtRq, &txtBh, &txtB2}) b->setLocked(true);
  const QString codes = txtBh.Text();
  // Each code character links the album to its button. Codes "AB" in album "AB02" append "AB02" to
  // button A's list "AB01", giving "AB01AB02". A list that is Null or already holds the album
  // stays as it is.
  for (const QChar ch : codes) {
    ui::ResumeNext([&] {
      dao::Recordset bt =
          mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcan WHERE 编号 = ?"), {rt::Variant(QString(ch))});
      if (bt.EOF()) return;
      const rt::Variant albums = bt(qvdata::button::kAlbums).Value();
      if (albums.isNull() || albums.toString().contains(xzbm, Qt::CaseInsensitive)) return;
      bt.Edit();
      bt(qvdata::button::kAlbums) = rt::Variant(albums.toString() + xzbm);
      bt.Update();
    });
  }
  return Saving::Done;
}

// The first press (编 辑) unlocks the boxes. With chkLi checked the run goes row by row under 下一张;
// otherwise it covers one row under 确 定. Later presses store through bjbc.
void frmSz::cmdQd_Click() {
  const QString caption = cmdQd.Caption();
  if (caption == QStringLiteral("编 辑")) {
    for (ui::TextBox* b : {&txtXh, &txtRq, &txtBh, &txtB2}) b->setLocked(false);
    if (chkLi.Value() == 1) {
      cmdQd.setCaption(QStringLiteral("下一张"));
      const QString hint = QStringLiteral("操作提示：编辑后如果继续进行，按《下一张》，否则按《取 消》。");
      lblTs.setCaption(hint);
      tsnr = hint;
    } else {
      cmdQd.setCaption(QStringLiteral("确 定"));
    }
    cmdSc.setCaption(QStringLiteral("取 消"));
    ybc = false;
    return;
  }
  const Saving saving = bjbc();
  if (saving == Saving::Asked) return;  // the edit stays open
  dao::Recordset& rs = datBj.Recordset();
  // After a stored row, the next row opens for editing at once. Past the last row MoveNext reaches
  // EOF, so the next press finds no row, stores nothing and ends the run with cmdQd disabled.
  if (caption == QStringLiteral("下一张") && saving == Saving::Done) {
    bool atEnd = true;
    ui::ResumeNext([&] { atEnd = rs.EOF(); });
    if (!atEnd) {
      ui::ResumeNext([&] { datBj.Recordset().MoveNext(); });
      for (ui::TextBox* b : {&txtXh, &txtRq, &txtBh, &txtB2}) b->setLocked(false);
      ui::ResumeNext([&] { txtBh.SetFocus(); });
      return;
    }
    cmdQd.setEnabled(false);
  }
  // A failed store also ends the edit, since bjbc has already put back the stored values.
  cmdQd.setCaption(QStringLiteral("编 辑"));
  cmdSc.setCaption(QStringLiteral("删 除"));
  cmdAq.setEnabled(false);
  ybc = true;
}

void frmSz::txtXh_LostFocus() {
  // In the row-by-row run, a whole number already used by another row is reported but not blocked.
  // An unchanged or non-whole number is not checked.
  if (cmdQd.Caption() != QStringLiteral("下一张")) return;
  bool whole = false;
  const int n = txtXh.Text().trimmed().toInt(&whole);
  if (!whole) return;
  bool differs = true;
  ui::ResumeNext([&] { differs = datBj.Recordset()(qvdata::album::kNumber).Value().toDouble() != n; });
  if (!differs) return;
  dao::Recordset rs = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM ") + xzbm + QStringLiteral(" WHERE 序号 = ?"),
                                               {rt::Variant(int32_t(n))});
  if (!rs.EOF()) {
    ui::MsgBox(QStringLiteral("所录入的序号重复，请修改重新录入！"), ui::vbInformation | ui::vbOKOnly, kTitle);
    txtXh.SetFocus();
  }
}

void frmSz::cmdSc_Click() {
  // Any caption but 删 除 stores the open edit through bjbc and closes it, unless the user goes back
  // to fill in the code.
  if (cmdSc.Caption() != QStringLiteral("删 除")) {
    if (bjbc() == Saving::Asked) return;
    cmdQd.setCaption(QStringLiteral("编 辑"));
    cmdSc.setCaption(QStringLiteral("删 除"));
    ybc = true;
    return;
  }
  dao::Recordset& rs = datBj.Recordset();
  // Only a row that is there and readable, of an album that was chosen.
  rt::Variant number;
  if (xzbm.isEmpty() || !ui::ResumeNext([&] { number = rs(qvdata::album::kNumber).Value(); })) return;
  if (ui::MsgBox(QStringLiteral("确定删除这张图片吗？ [序号]=") + text(number) + kLf2 +
                     QStringLiteral("确定删除，按《确定》；否则按《取消》。"),
                 ui::vbOKCancel | ui::vbQuestion, kTitle) != ui::vbOK)
    return;
  // The row shown is deleted, also when another row has the same number.
  rs.Delete();
  // A row whose number was Null leaves no neighbour to look for.
  if (number.isNull()) return;
  const double scxh = number.toDouble();
  // The record after the deleted one by number becomes current, else the one before: deleting 7
  // shows 8, or 6 when there is no 8.
  datBj.Recordset().FindFirst(QStringLiteral("序号 = ?"), {rt::Variant(scxh + 1)});
  if (datBj.Recordset().NoMatch()) datBj.Recordset().FindFirst(QStringLiteral("序号 = ?"), {rt::Variant(scxh - 1)});
}

// Renumbers the chosen album 1, 2, 3 and so on in the order of the sort field pxzd; sorted by 日期,
// the earliest row gets 1.
void frmSz::cmdJh_Click() {
  if (xzbm.isEmpty()) return;  // no album chosen: nothing to renumber
  const QString picker = cboBm.Text();
  const int blank = picker.indexOf(QLatin1Char(' '));
  const QString a = picker.right(blank < 0 ? 0 : blank).trimmed();
  QString s = optP1[2].Caption();
  // The message names the chosen sort, or the third option's caption when neither of the first two
  // is set.
  if (optP1[0].Value())
    s = optP1[0].Caption();
  else if (optP1[1].Value())
    s = optP1[1].Caption();
  if (ui::MsgBox(QStringLiteral("  重新设置像册[") + a + QStringLiteral("]的序号吗？（") + s + QStringLiteral("排序）") + kLf2 +
                     QStringLiteral("如果“是”,按《确定》，然后设置排序顺序；否则按《取消》。"),
                 ui::vbOKCancel | ui::vbQuestion, kTitle) != ui::vbOK)
    return;
  // With no sort chosen yet, the numbers keep their present order.
  if (pxzd.isEmpty()) pxzd = QStringLiteral("序号");
  for (int i = 0; i < 3; ++i) optP1[i].setValue(false);
  cmdJh.setEnabled(false);
  cmdS1.setEnabled(false);
  prg2.Move(720, 1065, 4035);
  prg2.setMin(0);
  prg2.setMax(100);
  prg2.setVisible(true);
  QString why;
  const bool done = ui::ResumeNext([&] {
    dao::Recordset rs = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM ") + xzbm + QStringLiteral(" ORDER BY [") +
                                                 pxzd + QStringLiteral("]"));
    const int n = rs.RecordCount();
    // All numbers or none: the album is never left half renumbered.
    mekTp::sjk.BeginTrans();
    try {
      for (int i = 1; i <= n; ++i) {
        rs.Edit();
        rs(qvdata::album::kNumber) = rt::Variant(int32_t(i));
        rs.Update();
        rs.MoveNext();
        // Progress in percent: row 3 of 12 shows 25.
        prg2.setValue(float(i) / float(n) * 100);
      }
      mekTp::sjk.CommitTrans();
    } catch (...) {
      mekTp::sjk.Rollback();
      throw;
    }
  });
  if (!done) why = ui::Err().Description;  // before the steps below swallow errors of their own
  // The album is shown again by number, whether or not renumbering succeeded.
  ui::ResumeNext([&] { bindAlbum(QStringLiteral("SELECT * FROM ") + xzbm + QStringLiteral(" ORDER BY [序号]")); });
  prg2.setVisible(false);
  if (done)
    ui::MsgBox(QStringLiteral("重新设置序号已经完成！"), ui::vbExclamation | ui::vbOKOnly, kTitle);
  else
    ui::MsgBox(QStringLiteral("重新设置序号失败，序号未改变：") + why, ui::vbExclamation | ui::vbOKOnly, kTitle);
  cmdS1.setEnabled(true);
  cmdJh.setEnabled(true);
}
