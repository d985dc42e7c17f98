// The page switch, the tab strip's hints and warning, the step hints and the
// code buttons of the chosen album.
#include "management/frmsz.h"

#include "data/tables.h"
#include "platform/os/os.h"
#include "platform/runtime/basic.h"
#include "platform/ui/errors.h"
#include "viewer/mektp.h"

#include <algorithm>
#include <cmath>
#include <iterator>

namespace {

ui::Color rgb(int r, int g, int b) { return ui::Color(r | (g << 8) | (b << 16)); }

const QString kPage0Hint = QStringLiteral(
    "操作提示：按《开始》或《编辑》按钮开始操作。如修改图片选择按钮请在上表中点击，如添加请按添加按钮。");
const QString kPage2Hint = QStringLiteral("操作提示：请在左侧选择要编辑的图片");

}  // namespace

int16_t frmSz::wzcd(const QString& text) { return int16_t(rt::Cp936Width(text)); }

void frmSz::sstFz_Click(int) {
  // The page is read once at the start, so every later step and the closing page-specific switch
  // work on the same tab.
  const int page = sstFz.Tab();
  ybm.clear();
  mbbm.clear();
  // The grid may still show another database's table from the input page.
  datBj.setDatabaseName(osx::programFile(qvdata::kDatabaseFile));
  // Hides the category buttons, their labels and the hover box; on pages 1 to 3, bhan can show
  // them again for the chosen album.
  ui::ResumeNext([&] { ycbh(); });
  lbl1.setVisible(true);
  // With ybc true, sstFz_MouseMove shows the tab hints instead of the unsaved-change warning, so a
  // switch counts as leaving a saved state.
  ybc = true;
  // Leaving page 1 while its folder picture is shown hides the picture, clears the source choice
  // through xzfy, and sets czbz to 3.
  if (picMl.Visible()) {
    picMl.setVisible(false);
    ui::ResumeNext([&] { xzfy(); });
    czbz = 3;
  }
  if (fraCk.Visible()) ui::ResumeNext([&] { cmdCg_Click(); });
  if (cboBm.Text().isEmpty()) ui::ResumeNext([&] { msgBm.Clear(); });

  // The page-specific steps run before the common ones, so the positions set afterwards for lblTs,
  // shpWk and shpNk win over anything a page set.
  switch (page) {
    case 0: showPage0(); break;
    case 1: showPage1(); break;
    case 2: showPage2(); break;
    case 3: showPage3(); break;
    default: break;
  }

  // steps common to every page
  for (ui::Control* c : {static_cast<ui::Control*>(&shpWk), static_cast<ui::Control*>(&shpNk),
                         static_cast<ui::Control*>(&lblTs)})
    sstFz.moveToTab(*c, page);
  lblTs.Move(225, 495);
  datBj.setEnabled(page == 2);
  shpWk.Move(70, 370);
  shpNk.Move(100, 400);
  shpWk.setVisible(true);
  shpNk.setVisible(true);
  msgBm.setVisible(true);
  // On page 0 the grid sits inside fraAs; on the other pages it is placed on the tab itself.
  if (page == 0)
    ui::moveInto(msgBm, fraAs);
  else
    sstFz.moveToTab(msgBm, page);
  // No album chosen: an empty table under this page's headings, not the
  // category buttons' columns left from page 0.
  if (page != 0 && cboBm.Text().isEmpty()) {
    msgBm.setRows(2);
    msgBm.setCols(6);
  }
  // Page 0 gets four headings, and the other pages get six, matching the setCols(6) above.
  ui::ResumeNext([&] {
    msgBm.setFormatString(page == 0
                              ? QStringLiteral("^序号|^编号|^ 名  称 |^      相 关 图 册      ")
                              : QStringLiteral("序号|编号|^  大  小  |^  规  格  |^    日      期    |^    备        注    "));
  });
  lblXc.setVisible(page != 0);
  cboBm.setVisible(page != 0);
  // lstBh is shown only on pages 2 and 3; page 1 hides it again in showPage1 as well.
  lstBh.setVisible(page == 2 || page == 3);
  // The columns are laid out again once the list is shown at its page-2 size.
  if (page == 2) lstBh.setColumns(3);
}

// Page 0 clears the new-album boxes, binds the grid and tcanjl to the tcan rows, reloads the
// settings row into the title and switches, fills cboFc from the catalogue, and puts every button
// back in its start caption.
void frmSz::showPage0() {
  lblTs.setCaption(kPage0Hint);
  tsnr = kPage0Hint;
  lblXh.setCaption(QString());
  txtBa.setText(QString());
  txtBb.setText(QString());
  txtBz.setText(QString());
  shpWk.setBorderColor(rgb(255, 0, 255));
  shpNk.setBorderColor(rgb(192, 255, 255));
  ui::ResumeNext([&] { bindAlbum(QStringLiteral("SELECT * FROM tcan ORDER BY [编号]")); });
  msgBm.Move(200, 400, 4330, 3400);
  ui::ResumeNext([&] { tcanjl = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcan ORDER BY [编号]")); });
  tcanNew = false;
  cmdBj.setEnabled(false);
  cmdQu.setEnabled(false);
  ui::ResumeNext([&] {
    dao::Recordset rs = mekTp::sjk.OpenRecordset(qvdata::kSettingsTable);
    rs.MoveFirst();
    const rt::Variant title = rs(qvdata::settings::kTitle).Value();
    if (!title.isNull()) txtXt.setText(title.toString());
    // While chkQuiet is true, chkB1_Click returns at once, so setting the boxes here does not
    // trigger the restore from chkKeep.
    chkQuiet = true;
    // chkKeep holds the stored switches as 1 or 0, so chkB1_Click can put a box back when it is
    // clicked outside an edit.
    chkKeep[0] = rs(qvdata::settings::kShowLabels).Value().toBool() ? 1 : 0;
    chkKeep[1] = rs(qvdata::settings::kFullScreen).Value().toBool() ? 1 : 0;
    chkB1[0].setValue(chkKeep[0]);
    chkB1[1].setValue(chkKeep[1]);
    chkQuiet = false;
    const rt::Variant bf = rs(qvdata::settings::kBackupPath).Value();
    txtBf.setText(bf.isNull() ? QString() : bf.toString());
  });
  txtBf.setLocked(true);
  // The backup button is enabled only when a backup path is set and the backup batch file exists.
  setBackupIdle();
  ui::ResumeNext([&] {
    cboFc.Clear();
    dao::Recordset rs = mekTp::sjk.OpenRecordset(qvdata::kCatalogueTable);
    while (!rs.EOF()) {
      // Each entry is the table name, a blank, then the title; cboFc_Click reads the first four
      // characters back as the table name.
      cboFc.AddItem(rs(qvdata::catalogue::kTableName).Value().toString() + QStringLiteral(" ") +
                    rs(qvdata::catalogue::kTitle).Value().toString());
      rs.MoveNext();
    }
  });
  cmdQu.setEnabled(true);
  cmdBj.setEnabled(false);
  cmdSn.setEnabled(false);
  cmdBt.setCaption(QStringLiteral("开 始"));
  cmdJl.setCaption(QStringLiteral("开 始"));
  cmdFc.setCaption(QStringLiteral("编 辑"));
  cmdFs.setCaption(QStringLiteral("删 除"));
  cmdQu.setCaption(QStringLiteral("添 加"));
  cmdSn.setCaption(QStringLiteral("删 除"));
  cmdBj.setCaption(QStringLiteral("修 改"));
  // An edit abandoned by the switch leaves its boxes locked again.
  txtXt.setLocked(true);
  txtBz.setLocked(true);
  txt1c.setLocked(true);
  lockButtonBoxes(true);
}

void frmSz::showPage1() {
  ui::ResumeNext([&] { mlcl(); });
  dqml = dir1.Path();
  lbl11.setCaption(QString());
  czts(1);
  cmdQ1.setLeft(3960);
  cmdCk[0].setTop(990);
  picMl.Move(150, 750);
  picMl.setVisible(true);
  // The hint depends on whether cboBm holds any album at all.
  lblJl.setCaption(cboBm.ListCount() == 0 ? QStringLiteral("请先在中“图册设置”建立图册")
                                          : QStringLiteral("请先在上边选择接受图片的图册"));
  shpWk.setBorderColor(rgb(255, 0, 0));
  shpNk.setBorderColor(rgb(255, 255, 0));
  lblXc.setCaption(QStringLiteral("目标图册："));
  sstFz.moveToTab(lblXc, 1);
  sstFz.moveToTab(cboBm, 1);
  lblXc.Move(5335, 1050);
  cboBm.Move(6250, 990);
  cboBm.setVisible(true);
  msgBm.Move(5180, 1320, 4100, 3525);
  sstFz.moveToTab(lstSu, 1);
  lstSu.Move(5200, 5115, 4015, 1320);
  lblMk.setLeft(5750);
  sstFz.moveToTab(lbl1, 1);
  lbl1.Move(6710, 5175);
  lstBh.setVisible(false);
  lstSu.setVisible(false);
  // Reruns the album choice, so the grid shows the chosen album at this page's size.
  if (!cboBm.Text().isEmpty()) ui::ResumeNext([&] { cboBm_Click(); });
}

void frmSz::showPage2() {
  shpWk.setBorderColor(rgb(0, 0, 255));
  shpNk.setBorderColor(rgb(0, 255, 0));
  lblTs.setCaption(kPage2Hint);
  tsnr = kPage2Hint;
  sstFz.moveToTab(cboBm, 2);
  sstFz.moveToTab(lblXc, 2);
  cboBm.Move(1245, 720);
  lblXc.Move(370, 790);
  lblXc.setCaption(QStringLiteral("选择图册："));
  msgBm.Move(300, 1350, 5100, 5150);
  ui::ResumeNext([&] {
    lstBh.Clear();
    // Each lstBh item is a button's code, a blank, then its name, read from the button table.
    dao::Recordset rs = mekTp::sjk.OpenRecordset(qvdata::kButtonTable);
    while (!rs.EOF()) {
      lstBh.AddItem(rs(qvdata::button::kCode).Value().toString() + QStringLiteral(" ") +
                    rs(qvdata::button::kName).Value().toString());
      rs.MoveNext();
    }
  });
  sstFz.moveToTab(lstBh, 2);
  lstBh.setBackColor(0xFFFFFF);
  lstBh.setColumns(3);
  lstBh.Move(5760, 1300, 3165, 2040);
  if (!cboBm.Text().isEmpty()) ui::ResumeNext([&] { cboBm_Click(); });
  // No album of the catalogue chosen (an empty or typed text, an album deleted
  // on page 0): the data control may still hold the category buttons of page
  // 0, so nothing on this page may write through it.
  if (pickerIndexOf(cboBm.Text().left(4).trimmed()) < 0) {
    xzbm.clear();
    lblZs.setCaption(QStringLiteral("请先选择图册"));
    for (ui::CommandButton* b : {&cmdJh, &cmdS1, &cmdQd, &cmdSc, &cmdCk[2]}) b->setEnabled(false);
    lstBh.setEnabled(false);
  }
}

void frmSz::showPage3() {
  cmdQb.setCaption(QStringLiteral("本像册全部选中"));
  cmdQb.setEnabled(false);
  cmdXb.setCaption(QStringLiteral("下表选中"));
  sstFz.moveToTab(cboBm, 3);
  sstFz.moveToTab(lblXc, 3);
  cboBm.Move(1100, 720);
  cboBm.setVisible(true);
  lblXc.Move(240, 790);
  lblXc.setCaption(QStringLiteral("来源图册："));
  msgBm.Move(200, 1130, 4800, 5320);
  if (!cboBm.Text().isEmpty()) {
    ui::ResumeNext([&] { cboBm_Click(); });
    // n starts at 0, and the count is read only after cboBm_Click has bound datBj to the chosen
    // album.
    int n = 0;
    ui::ResumeNext([&] { n = datBj.Recordset().RecordCount(); });
    lblJs.setCaption(QStringLiteral("共：") + QString::number(n) + QStringLiteral("条"));
  } else {
    lblJs.setCaption(QString());
  }
  // Code 2 sets the page-3 step hint and stores it in tsnr, so hovering off the tab strip brings
  // it back.
  czts(2);
  shpWk.setBorderColor(rgb(192, 0, 192));
  shpNk.setBorderColor(rgb(0, 255, 0));
  sstFz.moveToTab(lstSu, 3);
  lstSu.setBackColor(0xFFFFFF);
  lstSu.setColumns(5);
  lstSu.setVisible(true);
  lstSu.Move(5500, 1180, 1950, 2600);
  lstSu.Clear();
  sstFz.moveToTab(lbl1, 3);
  lbl1.Move(7830, 930);
  if (!cboBm.Text().isEmpty()) ui::ResumeNext([&] { cboBm_Click(); });
}

void frmSz::sstFz_MouseMove(int, int, float X, float Y) {
  if (ybc) {
    static const char* const hints[] = {
        "“图册设置”：可建立图册、设置图册、设置图册主标题及建立图片选择按钮。并可确定全屏显示及标签显示。",
        "“图片录入”：可在本页面中录入本软件要保存及显示的图片，可从数据库和文件中录入到本软件各图册中。",
        "“图册编辑”：可对本软件中各图册进行编辑，包括重排序号、修改或设置编号及录入备注。",
        "“图片转存”：将本软件中的图片在各图册间复制或移动。也可转存入其它数据库或以默认文件名存入文件夹中。",
    };
    // The tab under the pointer, by the tab widths the strip is drawn with
    // (whole pixels, as on screen).
    const float w = std::max(15.0f, std::round(sstFz.tabWidth() / 15.0f) * 15.0f);
    if (X >= 0 && Y >= 0 && Y < sstFz.TabHeight()) {
      const int tab = int(X / w);
      // A tab past the strip's count or past the four hints falls through to the stored step hint
      // in blue.
      if (tab < sstFz.Tabs() && tab < int(std::size(hints))) {
        lblTs.setForeColor(rgb(255, 0, 0));
        lblTs.setCaption(QString::fromUtf8(hints[tab]));
        return;
      }
    }
    lblTs.setForeColor(rgb(0, 0, 192));
    lblTs.setCaption(tsnr);
    return;
  }
  // Reached only while ybc is false: a pointer in the top 375 units, outside the span from 4800 to
  // 7100, asks for confirmation; choosing OK sets ybc, so later moves show hints again.
  if (Y < 375 && (X < 4800 || X > 7100)) {
    const QString lf2 = QStringLiteral("\n\n");
    if (ui::MsgBox(QStringLiteral("警  告：") + lf2 + QStringLiteral("在未保存前切换页框或关闭，将造成刚才的操作全部作废！") +
                       lf2 + QStringLiteral("如果一定要切换，按《确定》；否则按《取消》。"),
                   ui::vbOKCancel | ui::vbInformation, QStringLiteral("警 告！！！！")) == ui::vbOK)
      ybc = true;
  }
}

// Clears the source labels and both optMb choices; sstFz_Click calls it when leaving page 1.
void frmSz::xzfy() {
  lbl3.setCaption(QString());
  lbl6.setCaption(QString());
  lblLj.setCaption(QString());
  optMb[0].setValue(false);
  optMb[1].setValue(false);
}

// Enables or disables the album frame, the album chooser and the grid together.
void frmSz::bsxz(bool flag) {
  fraMb.setEnabled(flag);
  cboBm.setEnabled(flag);
  msgBm.setEnabled(flag);
}

// A code not in the list leaves only the hint's prefix; code 8 reads xzsl at the moment of the
// call.
void frmSz::czts(int16_t code) {
  QString text;
  switch (code) {
    case 1: text = QStringLiteral("先选择目标图册，然后“图片来源”，再“添加方式”"); break;
    case 2: text = QStringLiteral("先选择源图册数据表，选完后再在左侧表格中点击要转存的记录，接着再确定“数据转存目标”"); break;
    case 3: text = QStringLiteral("在左侧目录框中选择“目标数据库”，选完后再确定“目标数据表”"); break;
    case 4: text = QStringLiteral("在左侧目录框中选择“目标文件夹”，选完后再按“确定”。也可按“新建文件夹”新建。"); break;
    case 5: text = QStringLiteral("确定对应字段，即点击与目标表对应的源表字段文本框，在出现的列表框中选择或按“全部对应”。"); break;
    case 6: text = QStringLiteral("请在右边表格中选择数据源要复制的记录，或者直接按“全部记录”按钮。"); break;
    case 7: text = QStringLiteral("接受图片的数据表已经确定，请按“关闭本框”按钮关闭本框，再进行复制或移动图片。"); break;
    case 8:
      text = QStringLiteral("共选中：") + QString::number(xzsl) + QStringLiteral("条，按《录入图册》录入，按《取消》返回前步。");
      break;
    case 9: text = QStringLiteral("请在文件列表框中选择要录入的图片文件或者直接按“选择全部”按钮。"); break;
    case 10: text = QStringLiteral("请填入新建文件夹名称后按“新建确定”按钮完成新建或按“新建撤消”按钮撤消。"); break;
    case 11: text = QStringLiteral("在左侧目录框中选择“来源数据库”，选完后再确定“来源数据表”"); break;
    case 20: text = QStringLiteral("选择图册可重新开始。"); break;
    default: break;
  }
  // tsnr keeps the full hint, so sstFz_MouseMove can restore it after a tab hint.
  tsnr = QStringLiteral("操作提示：") + text;
  lblTs.setCaption(tsnr);
}

void frmSz::ycbh() {
  // The control array may have gaps, so each index is checked with exists before it is used.
  for (int i = cmdBh.LBound(); i <= cmdBh.UBound(); ++i)
    if (cmdBh.exists(i)) cmdBh[i].setVisible(false);
  lblBx[0].setVisible(false);
  lblBx[1].setVisible(false);
  txtB0.setVisible(false);
}

void frmSz::bhan() {
  for (int i = cmdBh.LBound(); i <= cmdBh.UBound(); ++i)
    if (cmdBh.exists(i)) cmdBh[i].setVisible(false);
  lbl1.setCaption(QStringLiteral("按编号筛选"));
  lblBx[0].setCaption(QStringLiteral("选中编号：v\n＝全选"));
  lblBx[0].setVisible(true);
  lblBx[1].setCaption(QStringLiteral("选中编号：v＝全选"));
  lblBx[1].setVisible(true);
  // The album's buttons: the album name goes in as a value.
  dao::Recordset rs = mekTp::sjk.OpenRecordset(
      QStringLiteral("SELECT * FROM tcan WHERE InStr(图册, ?) > 0 ORDER BY [序号]"), {rt::Variant(cboBm.Text().left(4))});
  // Every button is laid out from cmdBh[0]'s position and size.
  const float left0 = cmdBh[0].Left(), top0 = cmdBh[0].Top();
  const float w = cmdBh[0].Width(), h = cmdBh[0].Height();
  // 13 buttons a row on the input page, 4 on the transfer page's narrow column.
  const int page = sstFz.Tab();
  const int perRow = page == 3 ? 4 : 13;
  int i = 0;
  // Stops at the array's upper bound or at the first missing index, so rows beyond the buttons
  // there are left out.
  while (!rs.EOF() && i <= cmdBh.UBound()) {
    if (!cmdBh.exists(i)) break;
    ui::CommandButton& b = cmdBh[i];
    b.setCaption(rs(qvdata::button::kCode).Value().toString());
    b.setToolTipText(rs(qvdata::button::kName).Value().toString());
    // The buttons stand on the page that shows them.
    sstFz.moveToTab(b, page);
    // Buttons are 280 apart across and 250 down; for example, i = 14 with 13 per row gives column
    // 1, row 1, that is left0 + 280 and top0 + 250.
    b.Move(left0 + 280 * (i % perRow), top0 + 250 * (i / perRow), w, h);
    b.setVisible(true);
    ++i;
    rs.MoveNext();
  }
  // The hover box names the first button; an album without buttons shows none.
  sstFz.moveToTab(txtB0, page);
  if (i > 0) txtB0.setText(cmdBh[0].Caption() + QStringLiteral("：") + cmdBh[0].ToolTipText());
  // The hover box is shown only when at least one button was filled, since cmdBh[0] then holds the
  // first row.
  txtB0.setVisible(i > 0);
}
