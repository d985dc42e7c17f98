// The undo history kept in tccx, saving the picture into its album row or
// file or a new file, and the button pictures.
#include "editor/frmcl.h"

#include <QFile>
#include <QFileInfo>

#include <cstdio>

#include "data/tables.h"
#include "platform/os/files.h"
#include "platform/os/folders.h"
#include "platform/runtime/basic.h"
#include "platform/runtime/format.h"
#include "viewer/mektp.h"

namespace {

const QString kUndoTable = qvdata::kUndoTable;
const QString kTmp = qvdata::kTempEditorFile;

QString twoDigits(int n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); }

// The ids of the held steps in cxlb (after its two-character opening code).
QStringList heldIds(const QString& cxlb) {
  QStringList ids;
  for (int i = 2; i + 2 <= cxlb.length(); i += 2) ids << cxlb.mid(i, 2);
  return ids;
}

}  // namespace

// ---- undo history ----------------------------------------------------------------------

QString frmCl::nextStepId() const {
  const QStringList held = heldIds(cxlb);
  // The next number in order while it is free, else the smallest free one.
  if (cxbs + 1 <= 99 && !held.contains(twoDigits(cxbs + 1))) return twoDigits(cxbs + 1);
  for (int n = 1; n <= 99; ++n)
    if (!held.contains(twoDigits(n))) return twoDigits(n);
  return QString();
}

void frmCl::cxcz() {
  if (cxbz) return;
  // The step numbers have two digits: with 99 steps held, the oldest step
  // after the opening one makes room.
  if (heldIds(cxlb).size() >= 99) {
    const QString oldest = heldIds(cxlb).value(1);
    ui::ResumeNext([&] {
      mekTp::sjk.Execute(QStringLiteral("DELETE FROM [tccx] WHERE 编号 = ?"), {rt::Variant(oldest)});
    });
    cxlb.remove(4, 2);
  }
  const QString id = nextStepId();
  try {
    {
      dao::Recordset rs = mekTp::sjk.OpenRecordset(kUndoTable);
      rs.AddNew();
      rs(qvdata::undo::kNumber) = rt::Variant(id);
      rs(qvdata::undo::kHint) = rt::Variant(txtTs.Text());
      rs(qvdata::undo::kWidth) = rt::Variant(double(picYu.Width()));
      rs(qvdata::undo::kHeight) = rt::Variant(double(picYu.Height()));
      rs(qvdata::undo::kTitle) = rt::Variant(bjls);
      rs(qvdata::undo::kParameter) =
          rt::Variant(picCq.Visible() ? rt::ParseNumber(txtCq.Text()).value_or(0) : 0.0);
      rs.Update();
    }
    dao::Recordset rs =
        mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tccx WHERE 编号 = ?"), {rt::Variant(id)});
    if (rs.EOF()) throw rt::RuntimeError(3021, QStringLiteral("没有当前记录"));
    bcsk(picYu, rs, QStringLiteral("j"));
  } catch (const std::exception& e) {
    // No half-stored step stays behind.
    ui::ResumeNext([&] {
      mekTp::sjk.Execute(QStringLiteral("DELETE FROM [tccx] WHERE 编号 = ?"), {rt::Variant(id)});
    });
    const auto* re = dynamic_cast<const rt::RuntimeError*>(&e);
    throw StepNotStored(re ? re->message() : QString::fromUtf8(e.what()));
  }
  ++cxbs;
  cxlb += id;
}

bool frmCl::recordStep() {
  try {
    cxcz();
    return true;
  } catch (const StepNotStored& e) {
    ui::Screen::setMousePointer(0);
    ui::MsgBox(QStringLiteral("这一步无法记入撤消记录（") + e.reason + QStringLiteral("），操作已撤回。"),
               ui::vbOKOnly | ui::vbExclamation, QStringLiteral("操作提示"));
    return false;
  }
}

void frmCl::noPicture() {
  picYu.setPicture(ui::LoadPicture());  // its pixels are let go
  pmfy();
  pmsz();
  mnuCx.setEnabled(false);
  button(21).setEnabled(false);
  // No picture: nothing to save back either.
  mnuBc.setEnabled(false);
  button(18).setEnabled(false);
  setCaption(QStringLiteral("Qivora（图片处理）"));
}

void frmCl::mnuCx_Click() {
  cxbz = true;
  if (shpYu.Visible()) {
    shpYu.setVisible(false);
    txtCc.setVisible(false);
  }
  if (picCq.Visible()) {
    picCq.setVisible(false);
    tscz(QStringLiteral("w1"));
    szan(true);
    return;
  }
  if (picAn.Visible()) {
    picAn.setVisible(false);
    gdwz();
    return;
  }
  // Nothing left to take back.
  if (czzt == QStringLiteral("00") || cxlb.length() <= 2) return;

  // The step to show again is read before the last one goes: a step whose
  // picture cannot be read leaves the history and the picture as they are.
  const QString L = cxlb.mid(cxlb.length() - 4, 2);
  dao::Recordset rs;
  ui::Picture p;
  if (cxlb.length() > 4) {
    rs = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tccx WHERE 编号 = ?"), {rt::Variant(L)});
    if (rs.EOF()) return;
    p = mekTp::loadFieldPicture(rs, qvdata::undo::kPicture);
    if (p.isEmpty()) {
      ui::MsgBox(QStringLiteral("上一步的图片无法读出，不能撤消。"), ui::vbOKOnly | ui::vbExclamation,
                 QStringLiteral("操作提示"));
      return;
    }
  }

  mekTp::sjk.Execute(QStringLiteral("DELETE FROM [tccx] WHERE 编号 = ?"), {rt::Variant(cxlb.right(2))});
  --cxbs;
  cxlb.chop(2);
  if (cxlb.length() <= 2) {
    noPicture();
    return;
  }
  tpkd = int32_t(rt::RoundHalfEven(rs(qvdata::undo::kWidth).Value().toDouble()));
  tpgd = int32_t(rt::RoundHalfEven(rs(qvdata::undo::kHeight).Value().toDouble()));
  picYu.Move(0, 0, float(tpkd), float(tpgd));
  picYu.setPicture(p);
  txtTs.setText(rs(qvdata::undo::kHint).Value().toString());
  bjls = rs(qvdata::undo::kTitle).Value().toString();
  pmsz();
  setCaption(bjls.isEmpty() ? tpbt : tpbt + QStringLiteral("[") + bjls + QStringLiteral("]"));

  const bool crop = czzt == QStringLiteral("c");
  txtCq.setVisible(!crop);
  cmdCq[0].setLeft(crop ? 1440 : 1920);
  cmdCq[0].setEnabled(false);
  if (crop) {
    mnuCj.setEnabled(false);
    button(11).setEnabled(false);
  }
  txtCc.setVisible(false);
  if (czzt != QStringLiteral("p") && czzt != QStringLiteral("z")) {
    picCq.setVisible(true);
    picCq.ZOrder(0);
  }
  tscz(czzt + QStringLiteral("1"));
}

void frmCl::cmdAg_Click() {
  picAn.setVisible(false);
  gdwz();
  czzt = QStringLiteral("a3");
  mnuCx_Click();
  shpYu.setVisible(false);
  txtCc.setVisible(false);
}

// ---- storing into a field ------------------------------------------------------------------

void frmCl::bcsk(ui::PictureBox& box, dao::Recordset& rs, const QString& format,
                 const std::function<void(dao::Recordset&)>& more) {
  const int64_t piece = qvdata::kChunkSize;
  osx::BinaryFile file;
  auto cleanUp = [&] {
    ui::ResumeNext([&] { file.Close(); });
    ui::ResumeNext([&] { if (osx::FileExists(kTmp)) osx::Kill(kTmp); });
  };
  try {
    // JPEG straight from the pixels, without a BMP in between.
    if (format == QStringLiteral("j"))
      ui::SaveJpeg(box.Image(), kTmp, 80);
    else
      ui::SavePicture(box.Image(), kTmp);
    const int64_t n = osx::FileLen(kTmp);
    // An empty file is no picture: the row keeps the one it has.
    if (n <= 0) throw rt::RuntimeError(481, QStringLiteral("图片无效"));
    bcdx = int32_t(std::min<int64_t>(n, INT32_MAX));
    file.Open(kTmp, osx::BinaryFile::Mode::Read);
    rs.Edit();
    try {
      const int64_t rest = n % piece;
      if (rest > 0) rs(qvdata::album::kPicture).AppendChunk(file.Get(rest));
      for (int64_t whole = n / piece; whole > 0; --whole) rs(qvdata::album::kPicture).AppendChunk(file.Get(piece));
      if (more) more(rs);
      rs.Update();
    } catch (...) {
      // Nothing is written before Update: the row keeps its old picture.
      ui::ResumeNext([&] { rs.CancelUpdate(); });
      throw;
    }
  } catch (...) {
    cleanUp();
    throw;
  }
  cleanUp();
}

double frmCl::sizeKB(int64_t bytes) {
  return rt::Val(rt::Format(rt::Variant(double(bytes) / 1024), QStringLiteral("#,###,##0.000")).remove(QLatin1Char(',')));
}

// ---- saving -----------------------------------------------------------------------------------

void frmCl::writePictureFile(const QString& target) {
  // The new file is made beside the target and replaces it only when complete.
  const QString tmp = target + QStringLiteral(".qvtmp");
  try {
    if (target.endsWith(QStringLiteral("jpg")))
      ui::SaveJpeg(picYu.Image(), tmp, 80);
    else
      ui::SavePicture(picYu.Image(), tmp);
    if (std::rename(QFile::encodeName(tmp).constData(), QFile::encodeName(target).constData()) != 0)
      throw rt::RuntimeError(75, QStringLiteral("路径/文件访问错误"));
  } catch (...) {
    QFile::remove(tmp);
    throw;
  }
}

void frmCl::mnuB0_Click() { pictureOpen(); }

void frmCl::mnuBc_Click() {
  // With no picture open there is nothing to write back.
  if (!pictureOpen()) return;
  if (ui::MsgBox(QStringLiteral("        保存已修改的图片吗？\n\n如果保存，按《确定》，将覆盖原图片；否则按《取消》。"),
                 ui::vbOKCancel | ui::vbQuestion, QStringLiteral("按原文件名保存")) != ui::vbOK)
    return;

  if (rt::Mid(tpbt, 3, 2) == QStringLiteral("图册")) {
    // The very row the picture came from, whatever the picker shows now.
    if (bjjl.IsNothing()) throw rt::RuntimeError(3021, QStringLiteral("没有当前记录"));
    bjjl.SetBookmark(bjsq);
    // The size of the picture stored: the picture box is the picture's size,
    // also after a button-picture crop, which leaves tpkd and tpgd alone.
    const int32_t w = int32_t(rt::RoundHalfEven(picYu.Width() / 15.0));
    const int32_t h = int32_t(rt::RoundHalfEven(picYu.Height() / 15.0));
    bcsk(picYu, bjjl, QStringLiteral("j"), [&](dao::Recordset& rs) {
      rs(qvdata::album::kSize) = rt::Variant(sizeKB(bcdx));
      rs(qvdata::album::kPixels) = rt::Variant(QString::number(w) + QStringLiteral(" * ") + QString::number(h));
      // The page grid's thumbnail of the new picture, stored with it (a
      // thumbnail that cannot be made is made on first view instead).
      ui::ResumeNext([&] { rs(qvdata::album::kPicture).SetThumbnail(ui::MakeThumbnail(ui::CheckPictureFile(kTmp))); });
    });
    ui::MsgBox(QStringLiteral("图片已保存完毕！(序号＝") + bjjl(qvdata::album::kNumber).Value().toString() +
                   QStringLiteral(")"),
               ui::vbOKOnly | ui::vbExclamation, QStringLiteral("保存图片"));
    ui::ResumeNext([&] {
      dao::Recordset album = mekTp::sjk.OpenRecordset(
          QStringLiteral("SELECT * FROM [%1] ORDER BY [序号]").arg(QString(xzbm).replace("]", "]]")));
      // While the button panel has the data control on the button rows, its
      // "确定" stores into the row chosen there: the album waits until the
      // picker or the navigation takes it back.
      if (onButtonTable()) {
        albumRs = album;
        return;
      }
      datBj.Recordset() = album;
      msgBm.refreshFromData();
      if (datBj.Recordset().RecordCount() > 0) datBj.Recordset().MoveFirst();
    });
  } else {
    writePictureFile(wjlj);
    ui::MsgBox(QStringLiteral("图片已保存完毕！(文件名：") + wjlj + QStringLiteral(")"),
               ui::vbOKOnly | ui::vbExclamation, QStringLiteral("保存图片"));
  }
  button(18).setEnabled(false);
  mnuBc.setEnabled(false);
  mnuCx.setEnabled(false);
  button(21).setEnabled(false);
  mekTp::sjk.Execute(QStringLiteral("DELETE FROM [tccx]"));
}

void frmCl::mnuLc_Click() {
  if (!pictureOpen()) return;
  if (ui::MsgBox(QStringLiteral("    另外保存已修改的图片吗？\n\n如果保存，按《确定》；否则按《取消》。"),
                 ui::vbOKCancel | ui::vbQuestion, QStringLiteral("图片处理另外保存")) != ui::vbOK)
    return;
  dlg1.setFileName(QString());
  dlg1.setDialogTitle(QStringLiteral("另存图片文件"));
  dlg1.setFilter(QStringLiteral("BMP文件(*.bmp)|*.bmp|JPG文件(*.jpg)|*.jpg"));
  dlg1.setFilterIndex(1);
  dlg1.setDefaultExt(QString());
  // The dialog asks nothing itself: the question below names the file that
  // is replaced, also when the ending rule made its name.
  dlg1.setFlags(0);
  QString target;
  for (;;) {
    dlg1.ShowSave();
    const QString F = dlg1.FileName();
    if (F.isEmpty()) return;
    // A name ending in "jpg" is written as JPEG; any other gets the ending
    // "bmp" in place of its own, or added when it has none.
    target = F;
    if (!F.endsWith(QStringLiteral("jpg"))) {
      const int slash = std::max(F.lastIndexOf(QLatin1Char('/')), F.lastIndexOf(QLatin1Char('\\')));
      const int dot = F.lastIndexOf(QLatin1Char('.'));
      target = dot > slash + 1 ? F.left(dot) + QStringLiteral(".bmp") : F + QStringLiteral(".bmp");
    }
    if (!QFileInfo::exists(target) || ui::ConfirmReplace(target, dlg1.DialogTitle())) break;
    dlg1.setFileName(F);  // No: the dialog comes back for another name
  }
  writePictureFile(target);
  ui::MsgBox(QStringLiteral("图片已保存完毕！(文件名：") + target + QStringLiteral(")"),
             ui::vbOKOnly | ui::vbExclamation, QStringLiteral("另外保存图片"));
  czzt = QStringLiteral("b");
}

// ---- button pictures ------------------------------------------------------------------------------

void frmCl::mnuAt_Click() {
  restoreHeight();
  if (czzt == QStringLiteral("00")) {
    ui::MsgBox(QStringLiteral("请先选择要做按钮的图片！"), ui::vbOKOnly | ui::vbExclamation, QStringLiteral("操作提示"));
    return;
  }
  czzt = QStringLiteral("a1");
  tscz(QStringLiteral("a1"));
  picAn.Move(Width() - 3120, 370);
  lblAs[0].setCaption(QString());
  lblAs[2].setCaption(QStringLiteral("      请先选择裁剪方式"));
  fraWz.setEnabled(false);
  cmdCk.setCaption(QStringLiteral("显示"));
  cmdCk.setTop(810);
  cmdCk.setEnabled(false);
  for (int i = 0; i < 4; ++i) optAn[i].setValue(false);
  gridInButtonPanel = false;
  picAn.setVisible(true);
  picAn.ZOrder(0);
  gdwz();
  szan(false);
}

void frmCl::optAn_Click(int Index) {
  const QString ask = QStringLiteral("如果“是”，请按“确定”；否则按“取消”。");
  if (Index == 0 || Index == 1) {
    if (Index == 1 &&
        ui::MsgBox(QStringLiteral("要将选择的“按钮用图片”") + optAn[1].Caption() + QStringLiteral("吗？\n\n") + ask,
                   ui::vbOKCancel | ui::vbQuestion, QStringLiteral("操作提示")) != ui::vbOK)
      return;
    czzt = QStringLiteral("a2");
    const float r = picYu.Height() / picYu.Width();
    if (r > 0.74f && r < 0.76f) {
      if (ui::MsgBox(QStringLiteral("选择的“按钮用图片”尺寸不必裁剪可直接使用。\n\n如果直接使用，按“确定”；否则按“取消”。"),
                     ui::vbOKCancel | ui::vbQuestion, QStringLiteral("操作提示")) == ui::vbOK) {
        lblAs[2].setCaption(QStringLiteral("     请直接选择安装位置"));
        xkx = 0;
        xky = 0;
        xkk = int32_t(picYu.Width());
        xkg = int32_t(picYu.Height());
        cmdCk_Click();
      } else {
        lblAs[2].setCaption(QStringLiteral(" 请在图片上进行裁剪操作"));
      }
    } else {
      lblAs[2].setCaption(QStringLiteral(" 请在图片上进行裁剪操作"));
    }
    return;
  }
  if (Index == 2) {
    czzt = QStringLiteral("a4");
    gridInButtonPanel = true;
    if (!onButtonTable()) {
      albumRs = datBj.Recordset();
      albumSource = datBj.RecordSource();
    }
    datBj.setDatabaseName(osx::programFile(qvdata::kDatabaseFile));
    datBj.setRecordSource(QStringLiteral("SELECT * FROM tcan ORDER BY [序号]"));
    datBj.Refresh();
    msgBm.setFormatString(QStringLiteral("序号|编号|名  称|图    册"));
    gdwz();
  } else if (Index == 3) {
    dlg1.setDialogTitle(QStringLiteral("保存按钮图片文件"));
    dlg1.setFilter(QStringLiteral("BMP文件(*.bmp)|*.bmp|JPG文件(*.jpg)|*.jpg"));
    dlg1.setFileName(QString());
    dlg1.setFlags(ui::cdlOFNOverwritePrompt);  // the name chosen is the file written
    dlg1.ShowSave();
    const QString F = dlg1.FileName();
    if (!F.isEmpty()) {
      writePictureFile(F);
      picAn.setVisible(false);
      gdwz();
      ui::MsgBox(QStringLiteral("选择的“按钮用图片”已") + optAn[3].Caption() + QStringLiteral("[") + F +
                     QStringLiteral("]。"),
                 ui::vbOKOnly | ui::vbExclamation, QStringLiteral("操作提示"));
    }
  } else {
    return;
  }
  szan(true);
  mnuAt.setEnabled(false);
  mnuCl.setEnabled(false);
}

void frmCl::cmdCk_Click() {
  if (cmdCk.Caption() == QStringLiteral("显示")) {
    if (picYu.Width() <= 1500 && picYu.Height() <= 1125) {
      fraWz.setEnabled(true);
      lblAs[2].setCaption(QStringLiteral("     请直接选择安装位置"));
      return;
    }
    if (xkk <= 0 || xkg <= 0) return;
    picMb.Move(580, 630, 1500, 1125);
    picMb.setPicture(ui::LoadPicture());
    picMb.Cls();
    picMb.PaintPicture(picYu.Picture(), 0, 0, 1500, 1125, float(xkx), float(xky), float(xkk), float(xkg));
    picGd.Move(580, 630, 1500, 1125);
    picYu.setPicture(ui::LoadPicture());
    picYu.Cls();
    picYu.Move(0, 0, 1500, 1125);
    picYu.setPicture(picMb.Image());
    picYu.setVisible(true);
    shpYu.setVisible(false);
    shpBk.Move(10, 10, 1480, 1105);
    fraWz.setEnabled(true);
    lblAs[2].setCaption(QStringLiteral("    请在上边选择保存位置"));
    czzt = QStringLiteral("a3");
    tscz(QStringLiteral("a3"));
    return;
  }
  // Only a row of the button table chosen in the panel's grid receives it.
  if (!gridInButtonPanel || !onButtonTable()) return;
  if (ui::MsgBox(QStringLiteral("要将选择的“按钮用图片”") + optAn[2].Caption() +
                     QStringLiteral("吗？\n\n如果“是”，请按“确定”；否则按“取消”。"),
                 ui::vbOKCancel | ui::vbQuestion, QStringLiteral("操作提示")) != ui::vbOK)
    return;
  dao::Recordset& rs = datBj.Recordset();
  bcsk(picYu, rs, QStringLiteral("j"));
  ui::MsgBox(QStringLiteral("按钮图片已保存完毕！(序号＝") + rs(qvdata::button::kNumber).Value().toString() +
                 QStringLiteral(")"),
             ui::vbOKOnly | ui::vbExclamation, QStringLiteral("保存按钮图片"));
}

void frmCl::msgBm_Click() {
  if (!msgBm.Enabled()) return;
  msgBm.setMousePointer(11);
  ui::ResumeNext([&] { msgBm.setCol(0); });
  ui::ResumeNext([&] {
    if (std::optional<int32_t> n = rt::ParseWholeNumber(msgBm.Text())) {
      datBj.Recordset().MoveFirst();
      datBj.Recordset().FindFirst(QStringLiteral("序号 = ?"), {rt::Variant(*n)});
    }
  });
  if (czzt.startsWith(QLatin1Char('a')) && gridInButtonPanel) {
    ui::ResumeNext([&] {
      dao::Recordset& rs = datBj.Recordset();
      lblAs[2].setCaption(QStringLiteral("选中:序号=") + rs(qvdata::button::kNumber).Value().toString() +
                          QStringLiteral("(") + rs(qvdata::button::kName).Value().toString() + QStringLiteral(")"));
      cmdCk.setCaption(QStringLiteral("确定"));
      cmdCk.setTop(1810);
      cmdCk.setEnabled(true);
    });
  }
  msgBm.setMousePointer(0);
}
