#include "dialogs/frmps.h"

#include "data/tables.h"
#include "dialogs/mainwindow.h"
#include "dialogs/pictures.h"
#include "platform/runtime/basic.h"
#include "platform/runtime/colour.h"
#include "viewer/mektp.h"

namespace sc = qvdata::scheme;

namespace {

constexpr ui::Color kFrameBorder = 0x00008000;
constexpr ui::Color kFrameFill = 0x00C0CFC0;
constexpr ui::Color kRed = 0x000000FF;

QString fieldText(const dao::Recordset& r, const QString& name) { return r(name).Value().toString(); }

// The tcys row of one scheme number (passed as a value).
dao::Recordset schemeRow(const QString& number) {
  return mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcys WHERE 序号 = ?"), {rt::Variant(number)});
}

}  // namespace

frmPs::frmPs() : ui::Form(QStringLiteral("frmPs")) {
  setCaption(QStringLiteral("窗口颜色配置"));
  setBorderStyle(3);  // fixed dialog
  setBackColor(0x00E0E0E0);
  setIcon(dialogs::pictures::schemeIcon());
  Move(0, 0, 8790, 6285);  // client area
  setStartUpPosition(2);

  for (int i = 0; i < 2; ++i) {
    ui::Shape& s = Shape1.Design(i);
    s.setBorderColor(kFrameBorder);
    s.setFillColor(kFrameFill);
    s.setFillStyle(0);
  }
  Shape1[0].Move(150, 90, 6915, 6015);
  Shape1[1].Move(7185, 90, 1470, 6015);
  Shape1[1].ZOrder(1);
  Shape1[0].ZOrder(1);

  lblBt.Move(585, 210, 6000, 225);
  lblBt.setAlignment(2);
  lblBt.setBackStyle(0);
  lblBt.setFont(ui::Font{QStringLiteral("宋体"), 12, true});
  lblBt.setForeColor(0x00FF00FF);
  lblBt.setCaption(QStringLiteral("窗口颜色配置方案显示"));

  imgXs.setStretch(true);
  imgXs.Move(585, 540, 6000, 4500);
  imgXs.setPicture(dialogs::pictures::defaultPreview());

  Label1.Move(7380, 315, 1080, 180);
  Label1.setBackStyle(0);
  Label1.setFont(ui::Font{QStringLiteral("宋体"), 9});
  Label1.setCaption(QStringLiteral("方案查看选择"));

  cboFa.Move(7380, 615, 1095, 300);
  cboFa.setTabIndex(0);

  lblFa.Move(7230, 1200, 1350, 360);
  lblFa.setAlignment(2);
  lblFa.setBackStyle(0);
  lblFa.setWordWrap(true);
  lblFa.setFont(ui::Font{QStringLiteral("宋体"), 9});
  lblFa.setForeColor(0x00FF0000);
  lblFa.setCaption(QStringLiteral("当前方案："));

  lblTs.Move(7360, 2460, 1095, 705);
  lblTs.setBackStyle(0);
  lblTs.setWordWrap(true);
  lblTs.setFont(ui::Font{QStringLiteral("宋体"), 9});
  lblTs.setCaption(QStringLiteral("  左侧显示的图片 ，是处于“默认”方案的窗口。"));
  lblTs.setVisible(false);

  cmdQx.Move(7440, 4440, 945, 375);
  cmdQx.setCaption(QStringLiteral("取消(&G)"));
  cmdQd.Move(7440, 4950, 945, 375);
  cmdQd.setCaption(QStringLiteral("确定(&Q)"));
  cmdGb.Move(7440, 5460, 945, 375);
  cmdGb.setCaption(QStringLiteral("退出(&T)"));

  // The swatches: nested rectangles sharing their top and right edges, the
  // smaller in front: 外框, 填充, 内框, then the inner area in 填充.
  ui::Label& outer = lblB0.Design(2);
  outer.Move(1320, 5160, 1215, 810);
  outer.setBackColor(kDesignOuter);
  lblB2.Move(1410, 5160, 1125, 705);
  lblB2.setBackColor(kDesignFill);
  ui::Label& inner = lblB0.Design(1);
  inner.Move(1470, 5160, 1065, 645);
  inner.setBackColor(kDesignInner);
  ui::Label& area = lblB0.Design(0);
  area.Move(1500, 5160, 1035, 615);
  area.setBackColor(kDesignFill);
  for (ui::Label* l : {&outer, &lblB2, &inner, &area}) {
    l->setBackStyle(1);
    l->ZOrder(0);
  }

  shpCt.Move(5370, 5280, 945, 405);
  shpCt.setFillStyle(0);
  shpCt.setFillColor(kDesignWindow);

  const float boxes[4][2] = {{2820, 5130}, {2820, 5430}, {2820, 5730}, {5235, 5730}};
  for (int i = 0; i < 4; ++i) {
    ui::TextBox& t = txtYs.Design(i);
    t.Move(boxes[i][0], boxes[i][1], 1200, 270);
    t.setLocked(true);
    t.setFont(ui::Font{QStringLiteral("宋体"), 9});
    t.setTabIndex(i + 1);
  }

  // Red lines from the colour boxes to their swatches; plain lines from the
  // swatches to the preview.
  Line1.setPoints(2820, 5265, 2250, 5265);  // 填充 -> inner area
  Line2.setPoints(2820, 5565, 2250, 5790);  // 内框 -> inner band
  Line8.setPoints(2820, 5865, 2250, 5935);  // 外框 -> outer band
  Line9.setPoints(5835, 5730, 5835, 5685);  // 窗体 -> window swatch
  for (ui::Line* l : {&Line1, &Line2, &Line8, &Line9}) l->setBorderColor(kRed);
  Line3.setPoints(1920, 5040, 1920, 5160);  // swatches -> the preview's frame
  Line4.setPoints(5835, 5040, 5835, 5280);  // window swatch -> the preview's background
  Line5.setPoints(1920, 5100, 5835, 5100);

  dlg1.setDialogTitle(QStringLiteral("请选择颜色"));

  UI_EVENT(cboFa, Click);
  UI_EVENT(txtYs, GotFocus);
  UI_EVENT(cmdQd, Click);
  UI_EVENT(cmdQx, Click);
  UI_EVENT(cmdGb, Click);
}

void frmPs::Form_Load() {
  // The current scheme, from the settings row.
  QString c;
  {
    dao::Recordset sz = mekTp::sjk.OpenRecordset(qvdata::kSettingsTable);
    if (!sz.EOF()) {
      sz.MoveFirst();
      c = sz(qvdata::settings::kColourScheme).Value().toString();
    }
  }
  {
    dao::Recordset ys = schemeRow(c);
    QString name = c;
    if (!ys.EOF()) name = fieldText(ys, sc::kNumber) + QLatin1Char(' ') + fieldText(ys, sc::kName);
    lblFa.setCaption(QStringLiteral("当前方案") + QChar(10) + QLatin1Char('[') + name + QLatin1Char(']'));
  }
  {
    dao::Recordset all = mekTp::sjk.OpenRecordset(qvdata::kColourSchemeTable);
    if (all.RecordCount() > 0) {
      all.MoveLast();
      all.MoveFirst();
    }
    cboFa.Clear();
    while (!all.EOF()) {
      cboFa.AddItem(fieldText(all, sc::kNumber) + QLatin1Char(' ') + fieldText(all, sc::kName));
      all.MoveNext();
    }
  }
  cboFa.setText(QStringLiteral("0 默认"));
  cboFa_Click();
}

void frmPs::Form_Activate() {
  ui::ResumeNext([&] { cboFa.SetFocus(); });
}

void frmPs::cboFa_Click() {
  const QString k = rt::Left(cboFa.Text(), 1);
  rs = schemeRow(k);
  if (rs.EOF()) {
    ui::MsgBox(QStringLiteral("颜色设置数据没找到，请查明原因！"), ui::vbInformation, QStringLiteral("操作提示"));
  } else {
    lblBt.setCaption(QStringLiteral("窗口颜色配置方案显示(") + rt::Mid(cboFa.Text(), 3) + QLatin1Char(')'));
    txtYs[0].setText(fieldText(rs, sc::kFill));
    txtYs[1].setText(fieldText(rs, sc::kInnerFrame));
    txtYs[2].setText(fieldText(rs, sc::kOuterFrame));
    txtYs[3].setText(fieldText(rs, sc::kWindow));
    if (rs(sc::kPreview).Value().isNull() || rs(sc::kPreview).FieldSize() == 0)
      imgXs.setPicture(ui::LoadPicture());
    else
      mekTp::zrtp(rs, sc::kPreview, imgXs);
    // Each swatch takes its box's colour; a box without one shows the
    // designed colour of that element, as the main window then does.
    const auto colour = [&](int i, ui::Color designed) {
      const std::optional<int32_t> v = rt::ColorValue(rt::Variant(txtYs[i].Text()));
      return v ? static_cast<ui::Color>(*v) : designed;
    };
    const ui::Color fill = colour(0, kDesignFill);
    lblB0[0].setBackColor(fill);
    lblB2.setBackColor(fill);
    lblB0[1].setBackColor(colour(1, kDesignInner));
    lblB0[2].setBackColor(colour(2, kDesignOuter));
    shpCt.setFillColor(colour(3, kDesignWindow));
  }
  lblTs.setVisible(k == sc::kUserScheme);
}

QString frmPs::shownScheme() const {
  QString n;
  ui::ResumeNext([&] {
    if (!rs.IsNothing() && !rs.EOF() && !rs.BOF()) n = fieldText(rs, sc::kNumber);
  });
  return n;
}

void frmPs::txtYs_GotFocus(int Index) {
  // The colour dialog opens while the list's text starts with 5 or more;
  // only scheme "5" on show stores what is picked (cmdQd_Click).
  if (rt::Val(rt::Left(cboFa.Text(), 1)) < 5) return;
  // Any error, the dialog's Cancel among them, ends the choice silently.
  ui::TryStep([&] {
    dlg1.setCancelError(true);
    dlg1.setDialogColor(Index == 3 ? shpCt.FillColor() : lblB0[Index].BackColor());
    dlg1.ShowColor();
    const ui::Color chosen = dlg1.DialogColor();
    const QString text = rt::ColorText(static_cast<int32_t>(chosen));
    if (Index == 3) {
      shpCt.setFillColor(chosen);
      txtYs[3].setText(text);
    } else {
      lblB0[Index].setBackColor(chosen);
      txtYs[Index].setText(text);
      if (Index == 0) lblB2.setBackColor(chosen);
    }
  });
}

void frmPs::cmdQd_Click() {
  const QString k = rt::Left(cboFa.Text(), 1);
  // Only a scheme that exists becomes the current one.
  dao::Recordset named = schemeRow(k);
  if (!k.isEmpty() && !named.EOF()) {
    dao::Recordset sz = mekTp::sjk.OpenRecordset(qvdata::kSettingsTable);
    sz.MoveFirst();
    sz.Edit();
    sz(qvdata::settings::kColourScheme) = rt::Variant(k);
    sz.Update();
    // Scheme "5" takes the four boxes only when it is the scheme on show.
    if (k == sc::kUserScheme && shownScheme() == sc::kUserScheme) {
      named.Edit();
      named(sc::kOuterFrame) = rt::Variant(txtYs[2].Text());
      named(sc::kInnerFrame) = rt::Variant(txtYs[1].Text());
      named(sc::kFill) = rt::Variant(txtYs[0].Text());
      named(sc::kWindow) = rt::Variant(txtYs[3].Text());
      named.Update();
    }
  }
  named.Close();
  rs.Close();
  ui::Unload(*this);
}

void frmPs::cmdQx_Click() { ui::Unload(*this); }

void frmPs::cmdGb_Click() { ui::End(); }

void frmPs::Form_Unload(int& Cancel) { dialogs::mainwindow::resetSchemeCaption(); }
