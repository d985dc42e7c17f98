// The album management window's designed layout, its load, the album picker
// and the window buttons.
#include "management/frmsz.h"

#include "data/tables.h"
#include "dialogs/frmbz.h"
#include "platform/os/os.h"
#include "platform/ui/errors.h"
#include "viewer/frmtp.h"
#include "viewer/mektp.h"

namespace {

// Colours hold red in the low byte and blue in the high byte, as kBlue = 0xFF0000 and kRed =
// 0x0000FF show; the other colour literals in this file are written in the same order.
constexpr ui::Color kGrey = 0xC0C0C0;
constexpr ui::Color kBlue = 0xFF0000;
constexpr ui::Color kRed = 0x0000FF;
constexpr ui::Color kDarkGrey = 0x404040;

// Places a label and sets its caption; most plain labels in the layout code below go through this
// helper.
void lbl(ui::Label& l, float x, float y, float w, float h, const QString& c) {
  l.Move(x, y, w, h);
  l.setCaption(c);
}

// Places a command button with its caption; a button is enabled unless false is passed, so each
// button that starts greyed out names false explicitly.
void btn(ui::CommandButton& b, float x, float y, float w, float h, const QString& c, bool enabled = true) {
  b.Move(x, y, w, h);
  b.setCaption(c);
  b.setEnabled(enabled);
}

// Places a text box and sets its text colour; boxes are read-only by default, and only txtMl,
// txtJm and txtWm pass false to take typed input.
void box(ui::TextBox& t, float x, float y, float w, float h, ui::Color fore, bool locked = true) {
  t.Move(x, y, w, h);
  t.setForeColor(fore);
  t.setLocked(locked);
}

}  // namespace

// Sets up the window frame, the four-page tab strip and the three header buttons, then lays out
// each page and the picture viewer, and connects the events last.
frmSz::frmSz() : ui::Form("frmSz") {
  setCaption(QStringLiteral(" Qivora(图片录入及系统设置)"));
  setBorderStyle(3);
  setStartUpPosition(2);
  // The outer height, 6825 + 375, is the same 7200 that Form_Load sets again before it shrinks the
  // tab strip.
  Move(0, 0, 9510 + 90, 6825 + 375);
  setBackColor(kGrey);

  sstFz.Move(0, 0, 9520, 6840);
  sstFz.setTabMaxWidth(1005);
  sstFz.setTabCaption(0, QStringLiteral("图册设置"));
  sstFz.setTabCaption(1, QStringLiteral("图片录入"));
  sstFz.setTabCaption(2, QStringLiteral("图册编辑"));
  sstFz.setTabCaption(3, QStringLiteral("图片转存"));

  shpWk.Move(75, 375, 9360, 6375);
  shpNk.Move(100, 405, 9320, 6320);
  lblTs.Move(225, 495, 9000, 180);
  lblTs.setBackStyle(0);
  lblTs.setForeColor(0xC00000);

  btn(cmdBz, 7200, 0, 700, 285, QStringLiteral("帮助"));
  btn(cmdFh, 7950, 0, 700, 285, QStringLiteral("返回"));
  btn(cmdGl, 8700, 0, 700, 285, QStringLiteral("关闭"));

  layoutPage0();
  layoutPage1();
  layoutPage2();
  layoutPage3();
  layoutViewer();
  wire();
}

frmSz::~frmSz() = default;

// Page 0 holds four stacked frames on the left and the button-picture frame fraAs on the right:
// the main title, a new album, sub-album editing and backup.
void frmSz::layoutPage0() {
  Frame1.Move(180, 690, 4245, 1095);
  lbl(Label2, 270, 270, 1080, 180, QStringLiteral("图册主标题："));
  box(txtXt, 1350, 210, 2475, 270, kBlue);
  chkB1.Design(0).Move(270, 660, 1035, 180);
  chkB1[0].setCaption(QStringLiteral("显示标签"));
  chkB1.Design(1).Move(1380, 660, 1035, 180);
  chkB1[1].setCaption(QStringLiteral("全屏显示"));
  btn(cmdBt, 3150, 600, 915, 345, QStringLiteral("开 始"));

  Frame2.Move(180, 1860, 4245, 1575);
  Frame2.setCaption(QStringLiteral("建立新图册"));
  // Captions and positions are matched by index, so caption i goes to Label4 element i at
  // l4pos[i].
  const char* l4[] = {"序号：", "表名：", "标题：", "备注："};
  const float l4pos[][2] = {{180, 270}, {1320, 270}, {180, 660}, {180, 1080}};
  for (int i = 0; i < 4; ++i) {
    Label4.Design(i).Move(l4pos[i][0], l4pos[i][1], 540, 180);
    Label4[i].setCaption(QString::fromUtf8(l4[i]));
  }
  lbl(lblXh, 810, 270, 465, 180, QString());
  box(txtBa, 1890, 210, 945, 270, kDarkGrey);
  txtBa.setIMEMode(3);
  box(txtBb, 750, 600, 2085, 270, kDarkGrey);
  box(txtBz, 750, 990, 3315, 450, kBlue);
  txtBz.setMultiLine(true);
  btn(cmdJl, 3150, 210, 915, 345, QStringLiteral("开 始"));
  btn(cmdSx, 3150, 600, 915, 345, QStringLiteral("撤 消"), false);

  fra3.Move(180, 3510, 4245, 1845);
  fra3.setCaption(QStringLiteral("分图册设置"));
  Label8.Design(0).Move(270, 330, 1080, 180);
  Label8[0].setCaption(QStringLiteral("分图册选择："));
  // Element 0 of Label8 is the sub-album picker's caption, so these four field captions take
  // elements 1 to 4.
  const char* l8[] = {"序号：", "表名：", "标题：", "备注："};
  const float l8pos[][2] = {{270, 720}, {1500, 750}, {270, 1110}, {270, 1500}};
  for (int i = 0; i < 4; ++i) {
    Label8.Design(i + 1).Move(l8pos[i][0], l8pos[i][1], 540, 180);
    Label8[i + 1].setCaption(QString::fromUtf8(l8[i]));
  }
  cboFc.Move(1410, 270, 1400, 300);
  box(txtXc, 780, 660, 525, 270, kDarkGrey);
  box(txtBc, 2010, 690, 525, 270, kDarkGrey);
  box(txtTc, 780, 1050, 1275, 270, kDarkGrey);
  box(txt1c, 780, 1440, 3285, 270, kBlue);
  btn(cmdFc, 3150, 270, 915, 345, QStringLiteral("编 辑"), false);
  btn(cmdFs, 3150, 750, 915, 345, QStringLiteral("删 除"), false);

  Frame3.Move(180, 5430, 4245, 1095);
  Frame3.setCaption(QStringLiteral("图册备份设置"));
  // Element 5 is designed with Frame3 passed in, unlike elements 0 to 4, so that it sits with the
  // backup controls.
  Label8.Design(5, &Frame3).Move(270, 300, 900, 180);
  Label8[5].setCaption(QStringLiteral("备份路径："));
  box(txtBf, 1140, 240, 2925, 270, kBlue);
  btn(cmdBl, 600, 630, 915, 345, QStringLiteral("浏 览"), false);
  btn(cmdBb, 1650, 630, 915, 345, QStringLiteral("编 辑"));
  btn(cmdBk, 2700, 630, 915, 345, QStringLiteral("开始备份"), false);

  fraAs.Move(4530, 690, 4710, 5835);
  fraAs.setCaption(QStringLiteral("图片选择按钮设置"));
  optAp.Design(0).Move(2070, 210, 1215, 180);
  optAp[0].setCaption(QStringLiteral("按序号排序"));
  optAp.Design(1).Move(3300, 210, 1215, 180);
  optAp[1].setCaption(QStringLiteral("按编号排序"));
  // Sorting the button list by number is the starting choice.
  optAp[1].setValue(true);
  lbl(Label17, 750, 3870, 3240, 180, QStringLiteral("可在上表中用鼠标单击选择要修改的按钮"));
  Label17.setForeColor(kBlue);
  const char* l5[] = {"序号：", "编号：", "名称：", "相关图册："};
  // Each row is left, top and width; the album caption is longer, so it starts further left (240)
  // and is wider (900).
  const float l5pos[][3] = {{600, 4155, 540}, {600, 4575, 540}, {600, 4995, 540}, {240, 5400, 900}};
  for (int i = 0; i < 4; ++i) {
    Label5.Design(i).Move(l5pos[i][0], l5pos[i][1], l5pos[i][2], 180);
    Label5[i].setCaption(QString::fromUtf8(l5[i]));
  }
  box(txtX1, 1110, 4110, 315, 270, kBlue);
  box(txtB1, 1110, 4515, 315, 270, kBlue);
  box(txtM1, 1110, 4935, 915, 270, kBlue);
  box(txtC1, 1110, 5340, 2175, 270, kBlue);
  btn(cmdQu, 3510, 4125, 915, 345, QStringLiteral("添 加"));
  btn(cmdBj, 3510, 4500, 915, 345, QStringLiteral("修 改"), false);
  btn(cmdSn, 3510, 4890, 915, 345, QStringLiteral("删 除"), false);
  // cmdCk is one button array spread over the pages: element 4 here, 0 on page 1, 1 inside picMl,
  // 2 in Frame9 and 3 on page 3. The single cmdCk_Click wired below serves all five.
  btn(cmdCk.Design(4), 3510, 5265, 915, 345, QStringLiteral("图 片"), false);
}

// Page 1 imports pictures: drive, folder and file lists on the left, and the target album picker
// and its grid on the right. Most field-mapping controls start hidden.
void frmSz::layoutPage1() {
  picMl.Move(150, 720, 4935, 5720);
  picMl.setVisible(false);
  picMl.setBackColor(kGrey);
  drv1.Move(400, 90, 2535, 300);
  dir1.Move(405, 420, 2535, 2190);
  fil1.Move(405, 3390, 2565, 1710);
  fil1.setMultiSelect(2);
  // Only .jpg and .bmp files are listed.
  fil1.setPattern(QStringLiteral("*.jpg;*.bmp"));
  fraLy.Move(3030, 120, 1755, 675);
  fraLy.setCaption(QStringLiteral("图片来源"));
  fraLy.setEnabled(false);
  optYl.Design(0).Move(30, 300, 820, 240);
  optYl[0].setCaption(QStringLiteral("从文件"));
  optYl.Design(1).Move(870, 300, 820, 240);
  optYl[1].setCaption(QStringLiteral("数据库"));
  fraFs.Move(3030, 900, 1755, 675);
  fraFs.setCaption(QStringLiteral("添加方式"));
  fraFs.setEnabled(false);
  optCz.Design(0).Move(90, 300, 800, 240);
  optCz[0].setCaption(QStringLiteral("替换"));
  optCz.Design(1).Move(930, 270, 800, 240);
  optCz[1].setCaption(QStringLiteral("追加"));
  box(txtMl, 400, 5145, 3495, 450, kBlue, false);
  txtMl.setMultiLine(true);
  lbl(lblGy, 390, 3060, 2700, 180, QStringLiteral("该文件夹（目录）共有图片    张"));
  lblGy.setForeColor(0x800000);
  lblGy.setVisible(false);
  lstSb.Move(405, 3630, 1755, 1860);
  lstSb.setVisible(false);
  lbl(lbl10, 510, 3360, 1440, 180, QStringLiteral("请选择目标数据表"));
  lbl10.setVisible(false);
  lbl(lbl7, 120, 4200, 4740, 210, QStringLiteral("操作提示：在目录列表框中要双击鼠标才能选中"));
  lbl7.setFontBold(true);
  lbl(lbl11, 3030, 1770, 1845, 180, QString());
  lbl(lbl12, 3030, 2010, 1845, 360, QString());
  lbl12.setWordWrap(true);
  lbl(lbl13, 3030, 2430, 1845, 180, QString());
  lbl(lbl14, 3030, 2670, 1845, 180, QString());
  lbl(lblB0, 0, 3270, 75, 2475, QString());
  lblB0.setBackColor(0x800080);
  lblB0.setVisible(false);
  // The two lblB1 bars are stacked. Element 1 runs from the top down to 3255, and element 0 from
  // 3270 down to 5715 (3270 + 2445), at the same height as lblB0.
  lblB1.Design(0).Move(60, 3270, 255, 2445);
  lblB1[0].setCaption(QStringLiteral("      请设置数据表"));
  lblB1[0].setBackColor(0x800080);
  lblB1[0].setForeColor(0xFFFFFF);
  lblB1[0].setWordWrap(true);
  lblB1[0].setVisible(false);
  lblB1.Design(1).Move(60, 0, 255, 3255);
  lblB1[1].setCaption(QStringLiteral("      请选择确定图片保存路径"));
  lblB1[1].setBackColor(0x008000);
  lblB1[1].setForeColor(0xFFFFFF);
  lblB1[1].setWordWrap(true);
  lbl(lbl8, 2250, 3300, 1800, 180, QStringLiteral("请确定对应字段"));
  lbl8.setVisible(false);
  lbl(lbl9, 2250, 3540, 1800, 180, QStringLiteral("目标表字段 源表字段"));
  lbl9.setVisible(false);
  lblMb.Design(0).Move(2250, 3810, 900, 180);
  lblMb[0].setCaption(QStringLiteral("源表字段"));
  lblMb[0].setForeColor(0xC00000);
  lblMb[0].setVisible(false);
  txtYb.Design(0).Move(3180, 3750, 705, 270);
  txtYb[0].setVisible(false);
  lstDy.Move(3180, 4020, 705, 960);
  lstDy.setBackColor(0x80FF80);
  lstDy.setVisible(false);
  chkZd.Move(3840, 3360, 1035, 180);
  chkZd.setCaption(QStringLiteral("自动补足"));
  chkZd.setValue(1);
  chkZd.setVisible(false);
  btn(cmdQx, 3960, 3885, 885, 345, QStringLiteral("选择全部"), false);
  cmdQx.setVisible(false);
  btn(cmdLr, 3960, 4340, 885, 345, QStringLiteral("录入图册"), false);
  cmdLr.setVisible(false);
  btn(cmdQ1, 3960, 5250, 885, 345, QStringLiteral("撤 消"));
  cmdQ1.setVisible(false);
  btn(cmdMj, 3720, 150, 1100, 345, QStringLiteral("新建文件夹"), false);
  btn(cmdMs, 3720, 600, 1100, 345, QStringLiteral("删除文件夹"), false);
  btn(cmdMq, 3720, 1800, 1100, 345, QStringLiteral("确 定"), false);
  btn(cmdMx, 3720, 2250, 1100, 345, QStringLiteral("取 消"));
  // The four folder buttons start hidden; cmdCg_Click later enables cmdMj, cmdMs and cmdMq again
  // based on the path box.
  for (ui::CommandButton* b : {&cmdMj, &cmdMs, &cmdMq, &cmdMx}) b->setVisible(false);
  lbl(lblJm, 405, 2650, 1600, 180, QStringLiteral("新建文件夹名称："));
  lblJm.setVisible(false);
  box(txtJm, 2000, 2600, 1600, 270, kBlue, false);
  txtJm.setVisible(false);
  lbl(lblMk, 5250, 750, 2790, 210, QStringLiteral("目 标 数 据 库 表"));
  lbl(lblXc, 5335, 1050, 900, 180, QStringLiteral("选择图册："));
  cboBm.Move(6250, 990, 1500, 300);
  datLr.Move(600, 360, 1470, 345);
  datLr.setVisible(false);
  btn(cmdCk.Design(0, sstFz.page(1)), 8130, 990, 915, 315, QStringLiteral("数库图片"), false);
  btn(cmdCk.Design(1, &picMl), 3960, 4795, 885, 345, QStringLiteral("文件图片"), false);
  // The file-picture button lives inside picMl and starts hidden, apart from its page-level
  // sibling element 0.
  cmdCk[1].setVisible(false);
  shpB1.Move(5200, 5100, 4050, 1365);
  lstSu.Move(5200, 5115, 4015, 1320);
  lstSu.setVisible(false);
  lbl(lblJl, 5595, 4890, 3600, 180, QString());
  lbl(lbl1, 6780, 5175, 1080, 180, QStringLiteral("请先选择图册"));
  lbl1.setForeColor(kRed);
  lblBx.Design(1).Move(7185, 6210, 1905, 180);
  lblBx[1].setCaption(QStringLiteral("选中按钮：v"));
  btn(cmdBh.Design(0), 5450, 5385, 225, 225, QStringLiteral("全"));
  cmdBh[0].setVisible(false);
  box(txtB0, 5940, 6165, 1185, 270, kBlue);
  txtB0.setText(QStringLiteral("编号  名称"));
  txtB0.setBackColor(0x00FF00);
  txtB0.setVisible(false);
  msgBm.Move(5180, 1320, 4100, 3525);
  // The grid shows whatever recordset datBj holds, so each bindAlbum call changes the rows shown
  // here.
  msgBm.setDataSource(&datBj);
}

// Page 2 edits one album: the button name/number list on top, the record fields with the datBj
// navigator below, and the sort choices and renumbering buttons across the top.
void frmSz::layoutPage2() {
  Frame8.Move(5490, 660, 3690, 2970);
  lbl(lblZs, 90, 210, 3510, 180, QStringLiteral("请先选择图册"));
  lblZs.setAlignment(2);
  lblZs.setForeColor(0x800000);
  lbl(Label1, 1230, 450, 1260, 180, QStringLiteral("名称编号对照表"));
  Label1.setForeColor(kRed);
  lstBh.Move(300, 660, 3165, 2040);
  lstBh.setForeColor(kBlue);
  lstBh.setBackColor(0xFFFFFF);
  lstBh.setToolTipText(QStringLiteral("双击编号可按编号筛选"));
  optP2.Design(0).Move(900, 2730, 1215, 180);
  optP2[0].setCaption(QStringLiteral("按序号排序"));
  optP2[0].setValue(true);
  optP2.Design(1).Move(2220, 2730, 1215, 180);
  optP2[1].setCaption(QStringLiteral("按编号排序"));

  Frame9.Move(5490, 3570, 3690, 2895);
  lbl(Label21, 225, 210, 540, 180, QStringLiteral("筛选："));
  const char* bs[] = {"全部", "未设编号", "已设编号"};
  const float bsLeft[] = {750, 1410, 2430};
  const float bsWidth[] = {660, 1020, 1020};
  for (int i = 0; i < 3; ++i) {
    optBs.Design(i).Move(bsLeft[i], 210, bsWidth[i], 180);
    optBs[i].setCaption(QString::fromUtf8(bs[i]));
    // The three filter choices stay disabled until cboBm_Click enables them once an album is
    // chosen on page 2.
    optBs[i].setEnabled(false);
  }
  optBs[0].setValue(true);
  struct L0 {
    int index;
    float left, top, width;
    const char* caption;
  };
  // Entries are listed by position rather than by element index. Element 4 is the wide size line
  // whose blanks lblDx covers, and element 1 is the format caption to its right.
  const L0 l0[] = {{3, 225, 540, 540, "序号："}, {0, 1665, 540, 540, "编号："}, {2, 225, 840, 540, "日期："},
                   {4, 225, 1110, 1620, "大小：        KB"}, {1, 1755, 1110, 540, "规格："}, {5, 225, 1350, 540, "备注："}};
  for (const L0& l : l0) {
    lbl0.Design(l.index).Move(l.left, l.top, l.width, 180);
    lbl0[l.index].setCaption(QString::fromUtf8(l.caption));
  }
  box(txtXh, 765, 480, 555, 270, kBlue);
  txtXh.setIMEMode(3);
  box(txtBh, 2190, 480, 1005, 270, kBlue);
  txtBh.setIMEMode(3);
  box(txtRq, 765, 810, 1875, 270, kBlue);
  lbl(lblDx, 870, 1110, 825, 180, QStringLiteral("大小  "));
  lblDx.setForeColor(kBlue);
  lbl(lblGg, 2325, 1110, 1275, 180, QStringLiteral("规格"));
  lblGg.setForeColor(kBlue);
  box(txtB2, 765, 1290, 2625, 450, kBlue);
  txtB2.setMultiLine(true);
  // The size stands over the blanks of the caption line "大小：        KB";
  // see-through, so that the unit at the line's end stays in view. The line
  // is set in the Song face, whose blanks are half a character wide, so that
  // the unit stands clear of the number.
  lbl0[4].setFontName(QStringLiteral("宋体"));
  lblDx.setBackStyle(0);
  lblDx.ZOrder(0);
  lblGg.ZOrder(0);
  // The datBj navigator moves the grid's current record, and its Reposition event is wired below.
  datBj.Move(870, 1740, 2010, 345);
  datBj.setCaption(QStringLiteral("移动记录"));
  chkLi.Move(1290, 2130, 1035, 225);
  chkLi.setCaption(QStringLiteral("连续编辑"));
  btn(cmdQd, 210, 2430, 1065, 345, QStringLiteral("编 辑"), false);
  btn(cmdSc, 1320, 2430, 1065, 345, QStringLiteral("删 除"), false);
  btn(cmdCk.Design(2, &Frame9), 2430, 2430, 1065, 345, QStringLiteral("图 片"), false);

  lbl(Label3, 720, 1095, 1260, 180, QStringLiteral("排序字段选择："));
  Label3.setBackColor(0xFFFFFF);
  const char* p1[] = {"按原序号", "按日期", "按编号"};
  const float p1Left[] = {1980, 3000, 3870};
  for (int i = 0; i < 3; ++i) {
    optP1.Design(i).Move(p1Left[i], 1095, 1000, 195);
    optP1[i].setCaption(QString::fromUtf8(p1[i]));
  }
  optP1[0].setValue(true);
  btn(cmdJh, 3330, 720, 975, 315, QStringLiteral("重排序号"));
  btn(cmdS1, 4410, 720, 975, 315, QStringLiteral("表格刷新"));
  // The hidden progress bar lies on the sort-choice row (top 1065 against 1095), so it covers that
  // row when shown.
  prg2.Move(720, 1065, 4035, 240);
  prg2.setVisible(false);
  lbl(lblZp, 300, 6500, 4800, 180, QStringLiteral("双击图片可放大尺寸显示，再双击返回原尺寸"));
  lblZp.setVisible(false);
}

// Page 3 copies or moves selected pictures to a folder or another album; its name-entry panel
// fraWm starts hidden.
void frmSz::layoutPage3() {
  Shape3.Move(5400, 660, 3900, 5900);
  Shape3.setBorderColor(0x0040C0);
  Shape4.Move(5500, 1150, 1990, 2660);
  Shape4.setBorderColor(0xFF00FF);
  btn(cmdQb, 2625, 720, 1425, 315, QStringLiteral("本像册全部选中"), false);
  btn(cmdXb, 4065, 720, 885, 315, QStringLiteral("下表选中"), false);
  lbl(lbl5, 5745, 930, 1700, 180, QStringLiteral("已选中的图片序号"));
  // Two lines of the window's font, clear of the hover box under it.
  lblBx.Design(0, sstFz.page(3)).Move(7845, 3045, 1400, 420);
  lblBx[0].setCaption(QStringLiteral("选中编号：v"));
  lblBx[0].setWordWrap(true);
  fraMb.Move(5370, 3870, 3675, 645);
  fraMb.setCaption(QStringLiteral("数据转存目标选择"));
  fraMb.setEnabled(false);
  optMb.Design(0).Move(240, 300, 1400, 240);
  optMb[0].setCaption(QStringLiteral("存入文件夹"));
  optMb.Design(1).Move(1900, 300, 1400, 240);
  optMb[1].setCaption(QStringLiteral("存入数据库"));
  lbl(lblY0, 5670, 4590, 3600, 180, QString());
  lbl(lbl6, 5670, 4815, 3600, 180, QStringLiteral("选定路径："));
  lbl(lblLj, 5670, 5040, 3600, 180, QString());
  lbl(lbl3, 5670, 5265, 3600, 360, QString());
  lbl3.setWordWrap(true);
  btn(cmdWj, 5745, 5610, 1965, 315, QStringLiteral("按默认文件名转成文件"), false);
  btn(cmdQq, 7830, 5610, 915, 315, QStringLiteral("撤 消"), false);
  btn(cmdCk.Design(3, sstFz.page(3)), 5745, 5970, 915, 315, QStringLiteral("查看图片"), false);
  btn(cmdYd, 6795, 5970, 915, 315, QStringLiteral("移 动"), false);
  btn(cmdFz, 7830, 5970, 915, 315, QStringLiteral("复 制"), false);
  // The hidden progress bar takes the place of the convert button cmdWj, at the same left (5745)
  // and nearly the same top and width.
  prg3.Move(5745, 5640, 1950, 255);
  prg3.setVisible(false);
  fraWm.Move(1770, 5085, 3675, 1335);
  fraWm.setCaption(QStringLiteral("请录入文件名"));
  fraWm.setVisible(false);
  lbl(lblWm, 360, 330, 2010, 360, QString());
  lblWm.setForeColor(0x004080);
  lblWm.setWordWrap(true);
  box(txtWm, 420, 870, 1935, 285, kBlue, false);
  btn(cmdWm.Design(0), 2490, 390, 915, 315, QStringLiteral("确 定"), false);
  btn(cmdWm.Design(1), 2490, 870, 915, 315, QStringLiteral("取 消"));
}

// The picture viewer frame is shared by the pages and starts hidden; cmdCg_Click hides it again.
void frmSz::layoutViewer() {
  fraCk.Move(5100, 1240, 4335, 4455);
  fraCk.setCaption(QStringLiteral("图片查看"));
  fraCk.setForeColor(kRed);
  fraCk.setVisible(false);
  lbl(lblC1, 1290, 450, 1860, 180, QStringLiteral("查 看 图 片"));
  lblC1.setForeColor(kRed);
  lbl(lblWj, 150, 690, 4095, 360, QStringLiteral("文件名"));
  lblWj.setForeColor(kBlue);
  lblWj.setWordWrap(true);
  shpWj.Move(120, 1140, 4095, 3090);
  shpWj.setBorderColor(0xFFFF00);
  // The image sits 45 inside the border shape: 165 = 120 + 45 and 1185 = 1140 + 45, and stretching
  // fits any picture to 4000 by 3000.
  imgWj.Move(165, 1185, 4000, 3000);
  imgWj.setStretch(true);
  chkCk.Move(120, 4185, 855, 180);
  chkCk.setCaption(QStringLiteral("原大小"));
  chkCk.setValue(1);
  btn(cmdAz, 1380, 4110, 855, 345, QStringLiteral("加载"));
  cmdAz.setVisible(false);
  btn(cmdAq, 2370, 4110, 855, 345, QStringLiteral("确定"), false);
  cmdAq.setVisible(false);
  btn(cmdCg, 3360, 4110, 855, 345, QStringLiteral("关闭"));
  lbl(Label6, 8235, 3840, 555, 525, QStringLiteral("鼠标双击返回原尺寸"));
  Label6.setWordWrap(true);
}

// Each line connects one control's event to its handler named control_Event, such as
// cboBm_KeyPress. An array such as cmdCk or cmdBh takes one line for all its elements. A new
// handler has no effect until it is listed here.
void frmSz::wire() {
  UI_EVENT(sstFz, Click);
  UI_EVENT(sstFz, MouseMove);
  UI_EVENT(cboBm, Click);
  UI_EVENT(cboBm, KeyPress);
  UI_EVENT(cmdFh, Click);
  UI_EVENT(cmdGl, Click);
  UI_EVENT(cmdBz, Click);
  UI_EVENT(cmdCg, Click);
  UI_EVENT(fraAs, Click);
  UI_EVENT(picMl, MouseDown);
  // page 0
  UI_EVENT(cmdBt, Click);
  UI_EVENT(chkB1, GotFocus);
  UI_EVENT(chkB1, Click);
  UI_EVENT(txtXt, Change);
  UI_EVENT(cboFc, Click);
  UI_EVENT(cmdJl, Click);
  UI_EVENT(cmdSx, Click);
  UI_EVENT(cmdFc, Click);
  UI_EVENT(cmdFs, Click);
  UI_EVENT(txtBa, LostFocus);
  UI_EVENT(txtBf, LostFocus);
  UI_EVENT(txtBb, GotFocus);
  UI_EVENT(txtBz, GotFocus);
  UI_EVENT(txt1c, GotFocus);
  UI_EVENT(cmdBb, Click);
  UI_EVENT(cmdBl, Click);
  UI_EVENT(cmdBk, Click);
  UI_EVENT(cmdQu, Click);
  UI_EVENT(cmdBj, Click);
  UI_EVENT(cmdSn, Click);
  UI_EVENT(optAp, Click);
  UI_EVENT(optP2, Click);
  UI_EVENT(txtB1, Change);
  UI_EVENT(txtB1, GotFocus);
  UI_EVENT(txtB1, KeyDown);
  UI_EVENT(txtB1, LostFocus);
  UI_EVENT(txtC1, GotFocus);
  UI_EVENT(txtM1, GotFocus);
  UI_EVENT(txtM1, KeyDown);
  UI_EVENT(txtX1, KeyDown);
  UI_EVENT(lstBh, Click);
  UI_EVENT(cmdCk, Click);
  UI_EVENT(chkCk, Click);
  UI_EVENT(cmdAz, Click);
  UI_EVENT(cmdAq, Click);
  UI_EVENT(imgWj, DblClick);
  // page 2
  UI_EVENT(msgBm, Click);
  UI_EVENT(datBj, Reposition);
  UI_EVENT(optBs, Click);
  UI_EVENT(optP1, Click);
  UI_EVENT(cmdS1, Click);
  UI_EVENT(cmdJh, Click);
  UI_EVENT(cmdQd, Click);
  UI_EVENT(cmdSc, Click);
  UI_EVENT(cmdBh, Click);
  UI_EVENT(cmdBh, MouseMove);
  UI_EVENT(lstBh, DblClick);
  UI_EVENT(lstBh, MouseMove);
  UI_EVENT(txtXh, LostFocus);
  // page 1
  UI_EVENT(optYl, Click);
  UI_EVENT(optCz, Click);
  UI_EVENT(drv1, Change);
  UI_EVENT(dir1, Change);
  UI_EVENT(dir1, Click);
  UI_EVENT(fil1, PathChange);
  UI_EVENT(fil1, Click);
  UI_EVENT(txtMl, Change);
  UI_EVENT(cmdLr, Click);
  UI_EVENT(cmdQx, Click);
  UI_EVENT(cmdQ1, Click);
  UI_EVENT(lstSb, Click);
  UI_EVENT(lstDy, Click);
  UI_EVENT(txtYb, GotFocus);
  UI_EVENT(txtYb, Change);
  // page 3
  UI_EVENT(cmdQb, Click);
  UI_EVENT(cmdXb, Click);
  UI_EVENT(lstSu, Click);
  UI_EVENT(optMb, Click);
  UI_EVENT(cmdMj, Click);
  UI_EVENT(cmdMs, Click);
  UI_EVENT(cmdMq, Click);
  UI_EVENT(cmdMx, Click);
  UI_EVENT(cmdWj, Click);
  UI_EVENT(cmdFz, Click);
  UI_EVENT(cmdYd, Click);
  UI_EVENT(cmdWm, Click);
  UI_EVENT(txtWm, Change);
  UI_EVENT(txtWm, LostFocus);
  UI_EVENT(cmdQq, Click);
}

// ---- load ---------------------------------------------------------------------

void frmSz::Form_Load() {
  // The height goes back to 7200, and the tab strip and both frame shapes each lose the same
  // mekTp::xpgd, so they stay in line; with xpgd = 0 they keep their designed 6840, 6375 and 6320.
  setHeight(7200);
  sstFz.setHeight(6840 - mekTp::xpgd);
  shpWk.setHeight(6375 - mekTp::xpgd);
  shpNk.setHeight(6320 - mekTp::xpgd);

  // Each picker entry is the table name, a space and the title, e.g. "tc01 风景". pickerIndexOf and
  // cboBm_Click read the table name from the first four characters.
  dao::Recordset rs = mekTp::sjk.OpenRecordset(qvdata::kCatalogueTable);
  cboBm.Clear();
  while (!rs.EOF()) {
    cboBm.AddItem(rs(qvdata::catalogue::kTableName).Value().toString() + QStringLiteral(" ") +
                  rs(qvdata::catalogue::kTitle).Value().toString());
    rs.MoveNext();
  }
  rs.Close();

  datBj.setDatabaseName(osx::programFile(qvdata::kDatabaseFile));
  datBj.setRecordSource(QStringLiteral("SELECT * FROM ") + mekTp::dqbm + QStringLiteral(" ORDER BY [序号]"));
  // Any error from the refresh is passed over, so the window still loads when the current album
  // cannot be bound.
  ui::ResumeNext([&] { datBj.Refresh(); });

  tcanjl = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcan ORDER BY [序号]"));
  tpwj.clear();
  // Elements 1 to 44 are added to the designed element 0, giving 45 cmdBh buttons.
  for (int i = 1; i <= 44; ++i) cmdBh.Load(i);

  // Setting the tab runs the page set-up. When page 0 is already showing, the handler is called
  // directly so that the set-up runs either way.
  if (sstFz.Tab() != 0)
    sstFz.setTab(0);  // fires the page set-up
  else
    sstFz_Click(0);
  ybc = true;
  // These labels are cleared after the page set-up, so they start empty even if the set-up wrote
  // to them.
  lblY0.setCaption(QString());
  lbl3.setCaption(QString());
  lblLj.setCaption(QString());
  lbl6.setCaption(QString());
}

// ---- the album picker ---------------------------------------------------------

int frmSz::pickerIndexOf(const QString& table) const {
  // Entries are compared on their first four characters, so only a four-character name can match.
  // Case is ignored and the first matching entry wins; with no match the result is -1.
  if (table.size() != 4) return -1;
  for (int i = 0; i < cboBm.ListCount(); ++i)
    if (cboBm.List(i).left(4).compare(table, Qt::CaseInsensitive) == 0) return i;
  return -1;
}

void frmSz::bindAlbum(const QString& source) {
  // The source is set before Refresh, which can fail; the callers in this file wrap the call in
  // ResumeNext.
  datBj.setRecordSource(source);
  datBj.Refresh();
}

void frmSz::cboBm_Click() {
  cboBm.setMousePointer(11);
  const QString text = cboBm.Text();
  // "tc01 风景" yields "tc01". A typed "tc" trims to two characters and is turned away by
  // pickerIndexOf before any state changes.
  const QString name = text.left(4).trimmed();
  // Only an album of the catalogue is bound: a typed text names no table.
  if (pickerIndexOf(name) < 0) {
    cboBm.setMousePointer(0);
    return;
  }
  xzbm = name;
  datBj.setDatabaseName(osx::programFile(qvdata::kDatabaseFile));
  ui::ResumeNext([&] { bindAlbum(QStringLiteral("SELECT * FROM ") + xzbm + QStringLiteral(" ORDER BY [序号]")); });
  int count = 0;
  // count stays 0 when the bind or the count fails, so the labels below then report 0 records.
  ui::ResumeNext([&] { count = datBj.Recordset().RecordCount(); });
  const bool demo = text.left(4) == qvdata::kDemoAlbum;
  const QString root = osx::programFile(qvdata::kDatabaseFile);
  // Each page uses the chosen album in its own role. Page 1 takes it as the import target mbbm and
  // clears ybm, page 2 as the album to edit, and page 3 as the transfer source ybm and clears
  // mbbm. Page 0 only binds it.
  switch (sstFz.Tab()) {
    case 1:
      ybm.clear();
      mklj = root;
      mbbm = xzbm;
      // The first cmdBh button is moved to this page's spot before bhan runs; page 3 moves the
      // same button to 7830,1230.
      cmdBh[0].Move(5450, 5415);
      ui::ResumeNext([&] { bhan(); });
      txtB0.Move(5940, 6165);
      lbl11.setCaption(QStringLiteral("目标表：") + mbbm);
      // With text "tc01 风景" and 12 rows this reads "表 [tc01 风景] 共有记录：12 条".
      lblJl.setCaption(QStringLiteral("表 [") + text + QStringLiteral("] 共有记录：") + QString::number(count) +
                       QStringLiteral(" 条"));
      // The demo album disables the picture-source choice, so nothing can be imported into it.
      fraLy.setEnabled(!demo);
      if (demo)
        ui::MsgBox(QStringLiteral("该表只做演示用，不能录入或编辑！"), ui::vbExclamation | ui::vbOKOnly,
                   QStringLiteral("操作提示"));
      czbz = 0;
      break;
    case 2: {
      // Choosing an album resets the filter to 全部 and makes all three filter choices usable.
      if (!optBs[0].Value())
        optBs[0].setValue(true);
      for (int i = 0; i < 3; ++i) optBs[i].setEnabled(true);
      // With "tc01 风景" and 12 rows this gives "tc01(风景) 全部记录 共有记录 12条".
      lblZs.setCaption(xzbm + QStringLiteral("(") + text.mid(4).trimmed() + QStringLiteral(")") +
                       QStringLiteral(" 全部记录 共有记录 ") + QString::number(count) + QStringLiteral("条"));
      lstBh.Clear();
      ui::ResumeNext([&] {
        dao::Recordset bt = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcan"));
        while (!bt.EOF()) {
          const QString code = bt(qvdata::button::kCode).Value().toString();
          const QString nm = bt(qvdata::button::kName).Value().toString();
          // Button rows whose album list contains this album name, in any case, show the name in
          // braces, e.g. "01 {花}"; other rows show "01 花".
          if (bt(qvdata::button::kAlbums).Value().toString().contains(xzbm, Qt::CaseInsensitive))
            lstBh.AddItem(code + QStringLiteral(" {") + nm + QStringLiteral("}"));
          else
            lstBh.AddItem(code + QStringLiteral(" ") + nm);
          bt.MoveNext();
        }
      });
      lstBh.setEnabled(true);
      cmdQd.setCaption(QStringLiteral("编 辑"));
      cmdSc.setCaption(QStringLiteral("删 除"));
      // For the demo album, renumbering, refresh, edit and delete stay off, but its pictures can
      // still be viewed through cmdCk[2].
      for (ui::CommandButton* b : {&cmdJh, &cmdS1, &cmdQd, &cmdSc}) b->setEnabled(!demo);
      cmdCk[2].setEnabled(true);
      break;
    }
    case 3:
      mbbm.clear();
      yklj = root;
      ybm = text.left(4);
      // ybm keeps the four-character name, and lblJs takes the title from the sixth character on,
      // past the space: "tc01 风景" with 12 rows gives "风景 全部共：12条".
      lblJs.setCaption(text.mid(5) + QStringLiteral(" 全部共：") + QString::number(count) + QStringLiteral("条"));
      cmdBh[0].Move(7830, 1230);
      ui::ResumeNext([&] { bhan(); });
      txtB0.Move(7770, 3470, 1185);
      lstSu.Clear();
      cmdQb.setEnabled(true);
      fraMb.setEnabled(false);
      lblY0.setCaption(QStringLiteral("源表：") + ybm);
      cmdWj.setEnabled(false);
      cmdFz.setEnabled(false);
      cmdYd.setEnabled(false);
      // The transfer buttons and the picture button are switched off here, so a new source album
      // starts with nothing selected for moving or copying.
      xzfy();
      cmdCk[3].setEnabled(false);
      czbz = 0;
      break;
    default:
      break;
  }
  cboBm.setMousePointer(0);
}

void frmSz::cboBm_KeyPress(int& KeyAscii) {
  // On Enter (13), the typed text gets a trailing space and is handled as a pick. A typed "tc01"
  // still yields "tc01" from its first four characters and binds with an empty title.
  if (KeyAscii != 13) return;
  cboBm.setText(cboBm.Text() + QStringLiteral(" "));
  cboBm_Click();
}

// ---- window buttons -----------------------------------------------------------

void frmSz::cmdFh_Click() {
  // The viewer window is shown before this one unloads.
  ui::form<frmTp>().Show();
  ui::Unload(*this);
}

void frmSz::cmdGl_Click() { ui::End(); }

void frmSz::cmdBz_Click() { frmBz::openForManagement(); }

void frmSz::cmdCg_Click() {
  fraCk.setVisible(false);
  lblZp.setVisible(false);
  // ckan may name a cmdCk element that does not exist, so the element is checked before it is
  // enabled again.
  if (cmdCk.exists(ckan)) cmdCk[ckan].setEnabled(true);
  // The folder panel's buttons follow the path box again.
  if (!txtMl.Text().isEmpty() && optYl[0].Value()) {
    cmdMj.setEnabled(true);
    cmdMs.setEnabled(true);
  }
  // cmdMq follows the path box both ways, while cmdMj and cmdMs are only ever switched on here.
  cmdMq.setEnabled(!txtMl.Text().isEmpty());
}

// Clicking the button frame closes the dropped-down number list.
void frmSz::fraAs_Click() { lstBh.setVisible(false); }

// A press anywhere on the folder panel closes the field-mapping list.
void frmSz::picMl_MouseDown(int, int, float, float) { lstDy.setVisible(false); }
