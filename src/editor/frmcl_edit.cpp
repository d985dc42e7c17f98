// Editing: the edit dialog with zoom, crop and rotation, the flips, and the
// selection rectangle drawn with the mouse.
#include "editor/frmcl.h"

#include <QtMath>

#include <cmath>
#include <optional>

#include "platform/runtime/basic.h"
#include "platform/runtime/format.h"

namespace {

constexpr int32_t kMaxSide = 60000 * 15;  // twips

const QString kEditFailed = QStringLiteral("由于某种原因图片显示出现错误，请关闭计算机，重新启动。");

[[noreturn]] void refuse() { throw rt::RuntimeError(6, QStringLiteral("溢出")); }

// A picture size (twips) the editor can hold: at least one pixel each way,
// no side beyond kMaxSide (else error 6), and no more pixels than the
// program's limit (else its own message naming the size and the limit).
void checkSize(double w, double h) {
  if (!(w >= 15 && h >= 15)) refuse();
  if (w > kMaxSide || h > kMaxSide) refuse();
  ui::CheckPictureSize(QSize(int(std::lround(w / 15)), int(std::lround(h / 15))));
}

}  // namespace

// ---- the edit dialog -----------------------------------------------------------------

void frmCl::czdh(const QString& mode) {
  const bool crop = mode == QStringLiteral("c");
  lblCq.setCaption(crop                            ? QStringLiteral("选择裁剪范围完成后按确定")
                   : mode == QStringLiteral("s") ? QStringLiteral("请输入缩放倍数")
                                                 : QStringLiteral("请输入旋转角度"));
  if (crop)
    picCq.Move(Width() - 3720, Height() - 2000);
  else
    picCq.Move((Width() - picCq.Width()) / 2, 1300);
  lbl2.setVisible(!crop);
  cmdCq[0].setLeft(crop ? 1440 : 1920);
  cmdCq[0].setEnabled(false);
  txtCq.setText(QString());
  for (int i = 1; i <= 3; ++i) linJd[i].setVisible(mode == QStringLiteral("x"));
  txtCq.setVisible(!crop);
  picCq.setVisible(true);
  picCq.ZOrder(0);
  if (!crop) ui::ResumeNext([&] { txtCq.SetFocus(); });
}

void frmCl::mnuSf_Click() {
  // The zoom dialog always zooms, also right after an undo.
  czzt = QStringLiteral("s");
  tscz(QStringLiteral("s1"));
  czdh(QStringLiteral("s"));
  szan(false);
}

void frmCl::dialogWithout(const QString& mode, ui::Menu& entry, int buttonIndex) {
  czzt = mode;
  tscz(mode + QStringLiteral("1"));
  entry.setEnabled(false);
  button(buttonIndex).setEnabled(false);
  czdh(mode);
  mnuAt.setEnabled(false);
  button(16).setEnabled(false);
}

void frmCl::mnuCj_Click() { dialogWithout(QStringLiteral("c"), mnuCj, 11); }

void frmCl::txtCq_Change() {
  if (txtCq.Text().isEmpty()) return;
  cmdCq[0].setEnabled(true);
  if (!czzt.startsWith(QLatin1Char('x'))) return;
  if (std::optional<double> A = rt::ParseNumber(txtCq.Text())) {
    const double r = *A * M_PI / 180;
    linJd[0].setX1(float(360 - 300 * std::sin(r)));
    linJd[0].setY1(float(810 - 300 * std::cos(r)));
  }
  linJd[0].setVisible(true);
}

void frmCl::txtCq_GotFocus() {
  txtCq.setIMEMode(2);
  if (!txtCq.Text().isEmpty()) {
    txtCq.setSelStart(0);
    txtCq.setSelLength(txtCq.Text().length());
  }
}

void frmCl::txtCq_KeyDown(int& KeyCode, int) {
  if (KeyCode == 13) cmdCq_Click(0);
}

void frmCl::cmdCq_Click(int Index) {
  if (Index != 0) {
    mnuCx_Click();
    return;
  }
  cxbz = false;
  if (!czzt.startsWith(QLatin1Char('c')) && txtCq.Text().isEmpty()) {
    ui::MsgBox(QStringLiteral("请在文本框中输入数据！"), ui::vbOKOnly | ui::vbInformation, QStringLiteral("操作提示"));
    ui::ResumeNext([&] { txtCq.SetFocus(); });
    return;
  }

  // What an edit changes, so that a failure leaves the picture as it was.
  const int32_t oldW = tpkd, oldH = tpgd, oldX = ydx, oldY = ydy;
  const QString oldHistory = bjls, oldHint = txtTs.Text(), oldText = txtCq.Text(), oldCaption = Caption();
  const ui::Picture oldPicture = picYu.Picture();
  try {
    // "v" (a rotation done) stands here only when undo has shown the
    // rotation dialog again: its "确定" rotates, as the dialog asks.
    if (czzt == QStringLiteral("x") || czzt == QStringLiteral("v")) {
      tpxz();
      tscz(QStringLiteral("x2"));
    } else {
      double F = 1;
      if (czzt == QStringLiteral("c")) {
        // The selection must lie on the picture and have a size.
        if (xkk <= 0 || xkg <= 0 || xkx < 0 || xky < 0 || xkx >= tpkd || xky >= tpgd) refuse();
        checkSize(xkk, xkg);
        txtCq.setText(QStringLiteral("1"));
        ydx = xkx;
        ydy = xky;
        tpkd = xkk;
        tpgd = xkg;
        bjls += QStringLiteral(" 裁剪");
        tscz(QStringLiteral("c2"));
      } else {
        const std::optional<double> f = rt::ParseNumber(txtCq.Text());
        if (!f || !(*f > 0)) refuse();
        checkSize(*f * tpkd, *f * tpgd);
        F = *f;
        ydx = 0;
        ydy = 0;
        bjls += QStringLiteral(" *") + (txtCq.Text().startsWith(QLatin1Char('.')) ? QStringLiteral("0") : QString()) +
                txtCq.Text();
        tscz(QStringLiteral("s2"));
      }
      const double W = tpkd, H = tpgd;
      picYu.setVisible(false);
      // The work copy lets its last drawing go before it takes the new size.
      picMb.setPicture(ui::LoadPicture());
      picMb.Move(0, 0, float(F * W), float(F * H));
      picMb.Cls();
      picMb.PaintPicture(picYu.Picture(), 0, 0, float(F * W), float(F * H), float(ydx), float(ydy), float(W),
                         float(H));
      tpkd = int32_t(rt::RoundHalfEven(F * W));
      tpgd = int32_t(rt::RoundHalfEven(F * H));
      picYu.setPicture(picMb.Image());
      picYu.setVisible(true);
      pmsz();
      setCaption(tpbt + QStringLiteral(" [") + bjls + QStringLiteral("]"));
    }
    cxcz();
  } catch (const std::exception& e) {
    tpkd = oldW;
    tpgd = oldH;
    ydx = oldX;
    ydy = oldY;
    bjls = oldHistory;
    txtCq.setText(oldText);
    txtTs.setText(oldHint);
    setCaption(oldCaption);
    if (czzt == QStringLiteral("v")) czzt = QStringLiteral("x");
    picYu.setPicture(oldPicture);
    picYu.setVisible(true);
    prg1.setVisible(false);
    ui::Screen::setMousePointer(0);
    ui::ResumeNext([&] { pmsz(); });
    // A picture over the limit and a step that cannot be stored say so; any
    // other failure keeps the general notice.
    const auto* re = dynamic_cast<const rt::RuntimeError*>(&e);
    if (re && re->number() == ui::kErrPictureTooLarge)
      ui::MsgBox(re->message(), ui::vbOKOnly | ui::vbExclamation, QStringLiteral("操作提示"));
    else if (const auto* sn = dynamic_cast<const StepNotStored*>(&e))
      ui::MsgBox(QStringLiteral("这一步无法记入撤消记录（") + sn->reason + QStringLiteral("），操作已撤回。"),
                 ui::vbOKOnly | ui::vbExclamation, QStringLiteral("操作提示"));
    else
      ui::MsgBox(kEditFailed, ui::vbOKOnly | ui::vbInformation, QStringLiteral("操作提示"));
    return;
  }
  szan(true);
  mnuBc.setEnabled(true);
  button(18).setEnabled(true);
  mnuAt.setEnabled(true);
  button(16).setEnabled(true);
  picCq.setVisible(false);
  txtCq.setVisible(true);
  for (int i = 0; i <= 3; ++i) linJd[i].setVisible(false);
  shpYu.setVisible(false);
}

// ---- rotation and flips ---------------------------------------------------------------

void frmCl::mnuXz_Click() { dialogWithout(QStringLiteral("x"), mnuXz, 12); }

void frmCl::tpxz() {
  if (tpkd == 0) return;
  // A text that is no number turns by 0 degrees.
  const double degrees = rt::ParseNumber(txtCq.Text()).value_or(0);
  const double W = tpkd, H = tpgd;
  double newW, newH;
  if (ui::IsQuarterTurn(degrees)) {
    // Whole quarter turns swap width and height exactly.
    const bool odd = std::fmod(degrees, 180.0) != 0;
    newW = odd ? H : W;
    newH = odd ? W : H;
  } else {
    const double a = degrees * M_PI / 180;
    newW = std::floor(std::abs(std::cos(a)) * W + std::abs(std::sin(a)) * H);
    newH = std::floor(std::abs(std::cos(a)) * H + std::abs(std::sin(a)) * W);
  }
  checkSize(newW, newH);

  ui::Screen::setMousePointer(11);
  prg1.setValue(0);
  prg1.setVisible(true);
  picMb.setPicture(ui::LoadPicture());
  picMb.Move(picYu.Left(), picYu.Top(), float(newW), float(newH));
  picMb.Cls();

  // The turned picture over whole pixel buffers: quarter turns move the
  // pixels, other angles map every pixel back into the picture (nearest
  // pixel), the rest in the work copy's background colour.
  const QSize target(int(std::lround(picMb.ScaleWidth() / 15)), int(std::lround(picMb.ScaleHeight() / 15)));
  const QImage turned = ui::TurnPixels(picYu.Image().image(), degrees, target, ui::toQColor(picMb.BackColor()).rgb());
  if (turned.isNull()) throw rt::RuntimeError(7, QStringLiteral("内存不足"));
  tpkd = int32_t(newW);
  tpgd = int32_t(newH);
  prg1.setValue(100);
  prg1.setValue(90);
  picYu.setPicture(ui::Picture(turned));
  picYu.setVisible(true);
  prg1.setValue(100);
  pmsz();
  prg1.setVisible(false);
  bjls += QStringLiteral(" ") + txtCq.Text() + QStringLiteral("度");
  setCaption(tpbt + QStringLiteral(" [") + bjls + QStringLiteral("]"));
  czzt = QStringLiteral("v");
  ui::Screen::setMousePointer(0);
}

void frmCl::flip(bool horizontal) {
  cxbz = false;
  // What the flip changes, so that a step that cannot be stored takes it back.
  const ui::Picture oldPicture = picYu.Picture();
  const QString oldHistory = bjls, oldCaption = Caption(), oldState = czzt, oldHint = txtTs.Text();
  picMb.setPicture(ui::LoadPicture());
  picMb.Move(0, 0, float(tpkd), float(tpgd));
  picMb.Cls();
  const QImage mirrored = ui::MirrorPixels(picYu.Image().image(), horizontal);
  picYu.setPicture(ui::Picture(mirrored));
  pmsz();
  bjls += horizontal ? QStringLiteral(" 水平翻转") : QStringLiteral(" 垂直翻转");
  setCaption(tpbt + QStringLiteral("[") + bjls + QStringLiteral("]"));
  czzt = horizontal ? QStringLiteral("p") : QStringLiteral("z");
  tscz(horizontal ? QStringLiteral("p1") : QStringLiteral("z1"));
  if (!recordStep()) {
    picYu.setPicture(oldPicture);
    pmsz();
    bjls = oldHistory;
    setCaption(oldCaption);
    czzt = oldState;
    txtTs.setText(oldHint);
  }
}

void frmCl::mnuFs_Click() { flip(true); }
void frmCl::mnuFc_Click() { flip(false); }

// ---- the selection rectangle -------------------------------------------------------------

bool frmCl::rectangleShown() const {
  if (czzt == QStringLiteral("c")) return !mnuCj.Enabled();
  if (czzt.startsWith(QLatin1Char('a'))) return optAn[0].Value() || optAn[1].Value();
  return false;
}

void frmCl::picYu_MouseDown(int, int, float X, float Y) {
  xkx = int32_t(rt::RoundHalfEven(X));
  xky = int32_t(rt::RoundHalfEven(Y));
  const int32_t C = picYu.Point(X, Y);
  const int sum = (C & 0xFF) + ((C >> 8) & 0xFF) + ((C >> 16) & 0xFF);
  shpYu.setBorderColor(C >= 0 && sum <= 128 ? 0x00FFFFFF : 0x000000FF);
  shpYu.Move(float(xkx), float(xky), 0, 0);
  shpYu.setVisible(rectangleShown());
  txtCc.setVisible(shpYu.Width() > 20 && shpYu.Height() > 20);
  tdbz = true;
}

void frmCl::selectionText(float X) {
  const double w = X - xkx;
  lblAs[0].setCaption(QStringLiteral("选中尺寸：") + QString::number(int64_t(w / 15)) + QStringLiteral(" * ") +
                      QString::number(int64_t(w / 4 * 3 / 15)));
}

void frmCl::picYu_MouseMove(int, int, float X, float Y) {
  if (!tdbz) return;
  // The rectangle by the mode; a negative size is refused and the last one stays.
  if (optAn[0].Value()) {
    const float w = X - xkx, h = (X - xkx) / 4 * 3;
    if (w >= 0) shpYu.Move(float(xkx), float(xky), w, h);
    selectionText(X);
  } else if (optAn[1].Value()) {
    shpYu.Move(float(xkx), float(xky), 1500, 1125);
    lblAs[0].setCaption(QStringLiteral("选中尺寸：100 * 75"));
  } else {
    const float w = X - xkx, h = Y - xky;
    if (w >= 0 && h >= 0) shpYu.Move(float(xkx), float(xky), w, h);
  }
  const double w = shpYu.Width(), h = shpYu.Height();
  if (h > 0) {
    txtCc.setText(QStringLiteral("L：") + rt::NumberText(xkx / 15.0) + QStringLiteral(" T：") +
                  rt::NumberText(xky / 15.0) + QStringLiteral(" W：") + rt::NumberText(w / 15) +
                  QStringLiteral(" H：") + rt::NumberText(h / 15) + QStringLiteral(" W/H：") +
                  rt::Format(rt::Variant(w / h), QStringLiteral("0.000")));
  }
  const int32_t n = wzcd(txtCc.Text());
  const float TW = txtCc.Width();
  txtCc.Move(X <= xskd - TW ? X : X - TW, Y <= xsgd - 270 ? Y : float(xsgd - 270), float(90 * n + 60),
             txtCc.Height());
  txtCc.setVisible(w > 20 && h > 20);

  if (Y > xsgd && Y < tpgd - 200 && vsc1.Value() + 200 <= vsc1.Max()) vsc1.setValue(vsc1.Value() + 200);
  if (X > xskd && X < tpkd - 200 && hsc1.Value() + 200 <= hsc1.Max()) hsc1.setValue(hsc1.Value() + 200);
  gdcl();
}

void frmCl::picYu_MouseUp(int, int, float X, float Y) {
  if (!tdbz) return;
  if (czzt.startsWith(QLatin1Char('a'))) {
    bool stored = false;
    if (optAn[0].Value()) {
      xkk = int32_t(rt::RoundHalfEven(X - xkx));
      xkg = int32_t(rt::RoundHalfEven((X - xkx) / 4 * 3));
      selectionText(X);
      lblAs[0].setCaption(lblAs[0].Caption() + QStringLiteral("\n缩放比例：") +
                          rt::NumberText(rt::Round((X - xkx) / 15.0 / 100, 2)) + QStringLiteral("：1"));
      stored = true;
    } else if (optAn[1].Value()) {
      xkk = 1500;
      xkg = 1125;
      lblAs[0].setCaption(QStringLiteral("选中尺寸：100 * 75\n缩放比例：1：1"));
      stored = true;
    }
    // Only a selection with a size can be cropped.
    if (stored && lblAs[0].Caption().startsWith(QStringLiteral("选")) && xkk > 0 && xkg > 0) {
      cmdCk.setEnabled(true);
      lblAs[2].setCaption(QStringLiteral("  按“显示”查看裁剪后图片"));
      czzt = QStringLiteral("a2");
      tscz(QStringLiteral("a2"));
    }
  } else {
    xkk = int32_t(rt::RoundHalfEven(X - xkx));
    xkg = int32_t(rt::RoundHalfEven(Y - xky));
  }
  if (xkk >= 0 && xkg >= 0) shpYu.Move(float(xkx), float(xky), float(xkk), float(xkg));
  shpYu.setVisible(rectangleShown());
  if (czzt == QStringLiteral("c")) tscz(QStringLiteral("c"));
  txtCc.setVisible(shpYu.Width() > 20 && shpYu.Height() > 20);
  cmdCq[0].setEnabled(!mnuCj.Enabled());
  tdbz = false;
}

void frmCl::picYu_DblClick() {
  txtTs.setVisible(true);
  txtTs.ZOrder(0);
}

void frmCl::picYu_DragDrop(ui::Control& Source, float X, float Y) {
  if (&Source != &picCq && &Source != &picAn) return;
  Source.Move(X, Y);
  if (&Source == &picAn) gdwz();
}
