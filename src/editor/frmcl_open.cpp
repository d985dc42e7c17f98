// Opening a picture: from a file, from an album through the album picker,
// and stepping through the album.
#include "editor/frmcl.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "data/tables.h"
#include "platform/os/files.h"
#include "platform/runtime/basic.h"
#include "platform/runtime/format.h"
#include "platform/runtime/units.h"
#include "viewer/mektp.h"

namespace {

// A table name as it enters a statement: bracketed, "]" doubled.
QString bracketed(const QString& name) { return QLatin1Char('[') + QString(name).replace("]", "]]") + QLatin1Char(']'); }

// Held to the range of int32_t, as rt::PixelsToTwips is (a picture over
// about 143 million pixels wide passes it).
int32_t himetricToTwips(double h) {
  const double t = rt::RoundHalfEven(h / 1.7638);
  return int32_t(std::clamp(t, double(std::numeric_limits<int32_t>::min()), double(std::numeric_limits<int32_t>::max())));
}

// A picture's size in twips as the HIMETRIC conversion above gives it, but
// never a pixel more or less than the picture: from about 10,000 pixels on
// the conversion's rounding would make the work area a pixel too large.
int32_t pictureTwips(double himetric, int pixels) {
  const int32_t t = himetricToTwips(himetric);
  return int32_t(std::lround(t / 15.0)) == pixels ? t : rt::PixelsToTwips(int32_t(pixels));
}

}  // namespace

// ---- from a file ------------------------------------------------------------------

void frmCl::mnuCw_Click() {
  const bool pickerWasShown = picCs.Visible();
  if (pickerWasShown) {
    picCs.setVisible(false);
    gdwz();
  }
  dlg1.setDialogTitle(QStringLiteral("打开图片文件  （选中后按“打开”，放弃选择按“取消”）"));
  dlg1.setFilter(QStringLiteral("BMP文件|*.bmp|JPG文件|*.jpg|所有文件|*.*"));
  dlg1.setFilterIndex(2);
  dlg1.setFileName(QString());
  dlg1.ShowOpen();
  const QString chosen = dlg1.FileName();

  // Cancelled, or a file that holds no picture: the editor stays as it was
  // (the picker comes back when it was open).
  auto stayAsBefore = [&] {
    if (pickerWasShown) {
      picCs.setVisible(true);
      gdwz();
    }
  };
  if (chosen.isEmpty()) {
    stayAsBefore();
    return;
  }
  ui::Picture loaded;
  if (ui::TryStep([&] { loaded = ui::LoadPicture(chosen); }) != 0 || loaded.isEmpty()) {
    stayAsBefore();
    // A picture over the program's limit is named with its size and the limit.
    const bool tooLarge = ui::Err().Number == ui::kErrPictureTooLarge;
    ui::MsgBox(tooLarge ? ui::Err().Description : QStringLiteral("所选文件不是能打开的图片文件，请重新选择！"),
               ui::vbOKOnly | ui::vbExclamation, QStringLiteral("操作提示"));
    return;
  }

  wjlj = chosen;
  cxbz = false;
  picYu.setPicture(loaded);
  cwdc();
  mekTp::sjk.Execute(QStringLiteral("DELETE FROM [tccx]"));
  if (!xstp()) return;
  mnuQh.setVisible(false);
}

void frmCl::cwdc() {
  const double W = picYu.Picture().Width(), H = picYu.Picture().Height();
  const QSize px = picYu.Picture().fullPixelSize();
  tpkd = pictureTwips(W, px.width());
  tpgd = pictureTwips(H, px.height());
  const double kb = double(osx::FileLen(wjlj)) / 1024;
  tpbt = QStringLiteral("[从文件读出] ") + wjlj + QStringLiteral("  大小：") +
         rt::Format(rt::Variant(kb), QStringLiteral("#,###,##0.000")) + QStringLiteral("KB  规格：") +
         QString::number(px.width()) + QStringLiteral(" * ") + QString::number(px.height());
  if (!cxbz) czzt = QStringLiteral("w");
}

bool frmCl::xstp() {
  shpBj.setFillStyle(0);
  picGd.setVisible(true);
  picMb.setVisible(false);
  picCq.setVisible(false);
  picAn.setVisible(false);
  gdwz();
  ydx = 0;
  ydy = 0;
  img1.setVisible(false);
  pmsz();
  if (!cxbz) {
    cxbs = 0;
    czzt = czzt.left(1) + QStringLiteral("1");
    cxlb = czzt;
    bjls.clear();
  }
  // The picture as opened is the first step; without it there is no history
  // to go back to, so the editor goes back to no picture.
  if (!recordStep()) {
    cxlb.clear();
    noPicture();
    return false;
  }
  tscz(QStringLiteral("w1"));
  setCaption(tpbt);
  for (ui::Menu* m : {&mnuCx, &mnuLc, &mnuCl, &mnuAt, &mnuB0}) m->setVisible(true);
  mnuCx.setEnabled(true);
  mnuQh.setVisible(cxlb.startsWith(QLatin1Char('k')));
  mnuBc.setEnabled(false);
  szan(true);
  button(19).setEnabled(true);
  button(21).setEnabled(true);
  button(18).setEnabled(false);
  return true;
}

// ---- the album picker -------------------------------------------------------------

bool frmCl::onButtonTable() const { return datBj.RecordSource() == QStringLiteral("SELECT * FROM tcan ORDER BY [序号]"); }

void frmCl::albumBinding() {
  if (!onButtonTable() || albumRs.IsNothing()) return;
  datBj.setRecordSource(albumSource);
  datBj.Recordset() = albumRs;
  albumRs = dao::Recordset();
  msgBm.setFormatString(QStringLiteral(
      "序号|编号|^  大  小  |^  规  格  |^    日      期    |^    备        注    "));
  msgBm.refreshFromData();
}

void frmCl::mnuCs_Click() {
  albumBinding();
  const int32_t SW = int32_t(ui::Screen::Width()), SH = int32_t(ui::Screen::Height());
  ui::ResumeNext([&] { Move((SW - 9600) / 2, (SH - 7200) / 2, 9600, 7200); });
  const int32_t T = gjtg == 0 ? 200 : 60 + gjtg;
  ui::ResumeNext([&] { picCs.Move(30, T, 9430, std::max(0, 6230 - gjtg)); });
  ui::ResumeNext([&] { shpBj.Move(0, gjtg, 9515, std::max(0, 6530 - gjtg - mekTp::xpgd)); });
  gridInButtonPanel = false;
  ui::ResumeNext([&] { msgBm.setEnabled(!cboBm.Text().isEmpty()); });
  ui::ResumeNext([&] { tscz(QStringLiteral("k0")); });
  picCs.setTop(T);
  picCs.setVisible(true);
  picGd.setVisible(false);
  picCq.setVisible(false);
  picAn.setVisible(false);
  picCs.ZOrder(0);
  gdwz();
  if (txtTs.Visible()) txtTs.ZOrder(0);
  cxbz = false;
  ui::ResumeNext([&] { mekTp::sjk.Execute(QStringLiteral("DELETE FROM [tccx]")); });
}

void frmCl::cboBm_Click() {
  cboBm.setMousePointer(11);
  xzbm = rt::Left(cboBm.Text(), 4);
  datBj.setRecordSource(QStringLiteral("SELECT * FROM %1 ORDER BY [序号]").arg(bracketed(xzbm)));
  ui::ResumeNext([&] { datBj.Refresh(); });
  bool rows = false;
  ui::ResumeNext([&] { rows = !datBj.Recordset().IsNothing() && datBj.Recordset().RecordCount() > 0; });
  if (rows) bhan();
  lblJ1.setCaption(QString());
  msgBm.setEnabled(true);
  msgBm.setFormatString(QStringLiteral(
      "序号|编号|^  大  小  |^  规  格  |^    日      期    |^    备        注    "));
  cboBm.setMousePointer(0);
}

void frmCl::bhan() {
  dao::Recordset rs;
  ui::ResumeNext([&] {
    rs = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcan WHERE InStr(图册, ?) > 0 ORDER BY [序号]"),
                                  {rt::Variant(rt::Left(cboBm.Text(), 4))});
  });
  // Every button of the last build goes, however many there were.
  for (int i = cmdBh.UBound(); i >= 0; --i) {
    if (!cmdBh.exists(i)) continue;
    cmdBh[i].setVisible(false);
    if (i > 0) cmdBh.Unload(i);
  }
  if (rs.IsNothing() || rs.RecordCount() == 0) {
    txtB0.setVisible(false);
    img0.setVisible(true);
    return;
  }
  img0.setVisible(false);
  lbl1.setCaption(QStringLiteral("按编号筛选"));
  rs.MoveLast();
  rs.MoveFirst();
  const int n = rs.RecordCount();
  for (int i = 0; i < n; ++i) {
    if (i > 0) cmdBh.Load(i);
    ui::CommandButton& b = cmdBh[i];
    b.Move(4230 + 280 * (i % 14), 570 + 250 * (i / 14) + 1);
    b.setCaption(rs(qvdata::button::kCode).Value().toString());
    b.setTag(rs(qvdata::button::kName).Value().toString());
    b.setToolTipText(b.Tag());
    b.setVisible(true);
    rs.MoveNext();
  }
  txtB0.setText(cmdBh[0].Caption() + QStringLiteral("：") + cmdBh[0].Tag());
  txtB0.setVisible(true);
}

void frmCl::cmdBh_MouseMove(int Index, int, int, float, float) {
  txtB0.setText(cmdBh[Index].Caption() + QStringLiteral("：") + cmdBh[Index].Tag());
}

void frmCl::cmdBh_Click(int Index) {
  const QString code = cmdBh[Index].Caption();
  dao::Recordset bt = mekTp::sjk.OpenRecordset(
      QStringLiteral("SELECT * FROM tcan WHERE 编号 = ? ORDER BY [序号]"), {rt::Variant(code)});
  const QString name = bt.EOF() ? QString() : bt(qvdata::button::kName).Value().toString();
  // The code selects rows as a bound value; the data control takes the
  // recordset opened with it.
  dao::Recordset rows =
      code == qvdata::button::kAllCode
          ? mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM %1 ORDER BY [序号]").arg(bracketed(xzbm)))
          : mekTp::sjk.OpenRecordset(
                QStringLiteral("SELECT * FROM %1 WHERE InStr(编号, ?) > 0 ORDER BY [序号]").arg(bracketed(xzbm)),
                {rt::Variant(code)});
  datBj.Recordset() = rows;
  msgBm.refreshFromData();
  if (rows.RecordCount() > 0) datBj.Recordset().MoveFirst();
  lblJ1.setCaption(QStringLiteral("编号=[") + code + QStringLiteral("](") + name + QStringLiteral(") 共有") +
                   QString::number(rows.RecordCount()) + QStringLiteral("张"));
}

void frmCl::datBj_Reposition() {
  if (cboBm.Text().isEmpty()) return;
  dao::Recordset& rs = datBj.Recordset();
  if (rs.IsNothing() || rs.EOF() || rs.BOF()) return;
  // The preview is decoded no larger than it is shown.
  ui::Picture p = mekTp::loadFieldPicture(rs, qvdata::album::kPicture, QSize(5000 / 15, 3750 / 15));
  if (p.isEmpty()) return;
  imgCl.setPicture(p);
  const float W = float(p.Width()), H = float(p.Height());
  const float r = W / H;
  const float third = 1.3333f;
  if (r > third) {
    imgCl.Move(imgCl.Left(), imgCl.Top(), 5000, 5000 / r);
  } else if (r < third) {
    imgCl.Move(imgCl.Left(), imgCl.Top(), 3750 * r, 3750);
  }
  QString codes, number;
  ui::ResumeNext([&] { number = rs(qvdata::album::kNumber).Value().toString(); });
  ui::ResumeNext([&] { codes = rs(qvdata::album::kCodes).Value().toString(); });
  lblCl.setCaption(QStringLiteral("表名：") + rt::Mid(cboBm.Text(), 6) + QStringLiteral(" 序号：") + number +
                   QStringLiteral("  编号：") + codes + QStringLiteral(" 图片规格：") +
                   QString::number(int64_t(W / 26.455)) + QStringLiteral(" * ") +
                   QString::number(int64_t(H / 26.455)));
  if (!cmdQd.Enabled()) cmdQd.setEnabled(true);
}

void frmCl::cmdQd_Click() { takeRow(false); }

void frmCl::takeRow(bool fresh) {
  dao::Recordset& rs = datBj.Recordset();
  // No current row (an empty album or filter): nothing to take.
  if (rs.IsNothing() || rs.RecordCount() == 0 || rs.EOF() || rs.BOF()) return;
  ui::Picture p = mekTp::loadFieldPicture(rs, qvdata::album::kPicture);
  if (p.isEmpty()) {
    ui::MsgBox(QStringLiteral("该记录没有能打开的图片！"), ui::vbOKOnly | ui::vbExclamation,
               QStringLiteral("操作提示"));
    return;
  }
  // A row refused above leaves the open picture its undo steps.
  if (fresh) mekTp::sjk.Execute(QStringLiteral("DELETE FROM [tccx]"));
  picYu.setPicture(p);
  tpkd = pictureTwips(p.Width(), p.fullPixelSize().width());
  tpgd = pictureTwips(p.Height(), p.fullPixelSize().height());
  QString text = QStringLiteral("[从图册读出] 图册名：") + xzbm;
  for (const QString& f : {qvdata::album::kNumber, qvdata::album::kCodes, qvdata::album::kSize,
                           qvdata::album::kPixels}) {
    ui::ResumeNext([&] {
      const rt::Variant v = rs(f).Value();
      if (!v.isNull()) text += QStringLiteral(" ") + f + QStringLiteral("：") + rt::CStr(v);
    });
  }
  tpbt = text;
  // The row itself, for "保  存".
  bjjl = rs;
  bjsq = rs.Bookmark();
  picCs.setVisible(false);
  wjlj.clear();
  if (!cxbz) czzt = QStringLiteral("k");
  if (!xstp()) return;
  mnuQh.setVisible(true);
}

void frmCl::cmdQx_Click() {
  picCs.setVisible(false);
  picGd.setVisible(true);
  gdwz();
  pmfy();
  pmsz();
}

// ---- stepping through the album ------------------------------------------------------

void frmCl::tpqh(const QString& direction) {
  mnuSy.setEnabled(true);
  mnuXy.setEnabled(true);
  // The steps go through the album, also after the button steps.
  albumBinding();
  dao::Recordset& rs = datBj.Recordset();
  if (rs.IsNothing() || rs.RecordCount() == 0) return;
  if (direction == QStringLiteral("t")) {
    datBj.Recordset().MoveFirst();
  } else if (direction == QStringLiteral("h")) {
    datBj.Recordset().MoveLast();
  } else if (direction == QStringLiteral("s")) {
    if (rs.AbsolutePosition() <= 0) {
      // Before the first row: the first stays current and nothing loads.
      mnuSy.setEnabled(false);
      button(6).setEnabled(false);
      return;
    }
    datBj.Recordset().MovePrevious();
  } else if (direction == QStringLiteral("x")) {
    if (rs.AbsolutePosition() >= rs.RecordCount() - 1) {
      mnuXy.setEnabled(false);
      button(7).setEnabled(false);
      return;
    }
    datBj.Recordset().MoveNext();
  } else {
    return;
  }
  cxbz = false;
  takeRow(true);
}

void frmCl::mnuTy_Click() { tpqh(QStringLiteral("t")); }
void frmCl::mnuSy_Click() { tpqh(QStringLiteral("s")); }
void frmCl::mnuXy_Click() { tpqh(QStringLiteral("x")); }
void frmCl::mnuHy_Click() { tpqh(QStringLiteral("h")); }
