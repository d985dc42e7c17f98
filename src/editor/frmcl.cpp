// The editor's designed layout, the wiring of its events, its load and the
// layout of the work area.
#include "editor/frmcl.h"

#include "data/tables.h"
#include "editor/clpictures.h"
#include "platform/os/folders.h"
#include "platform/runtime/basic.h"
#include "viewer/mektp.h"

namespace {

constexpr ui::Color kGrey = 0x00C0C0C0;
constexpr ui::Color kBlue = 0x00C00000;
constexpr ui::Color kWhite = 0x00FFFFFF;
constexpr ui::Color kShadow = 0x00808080;

// Every designed picture reaches its control as Bmp, whatever its source image holds.
ui::Picture pic(const QImage& img) { return ui::Picture(img, ui::Picture::Format::Bmp); }

void line(ui::Line& l, float x1, float y1, float x2, float y2, ui::Color c, int width = 1) {
  l.setPoints(x1, y1, x2, y2);
  l.setBorderColor(c);
  l.setBorderWidth(width);
}

void label(ui::Label& l, float x, float y, float w, float h, const QString& caption, ui::Color fore = 0) {
  l.Move(x, y, w, h);
  l.setCaption(caption);
  l.setBackStyle(0);
  l.setForeColor(fore);
}

// A frame shape with a coloured border.
void frame(ui::Shape& s, float x, float y, float w, float h, ui::Color c, int width) {
  s.Move(x, y, w, h);
  s.setBorderColor(c);
  s.setBorderWidth(width);
}

// An image control that stretches its picture.
void stretched(ui::Image& i, float x, float y, float w, float h, const QImage& img) {
  i.setStretch(true);
  i.Move(x, y, w, h);
  i.setPicture(pic(img));
}

// A blue panel the user drags over the work area, hidden until used.
void dragPanel(ui::PictureBox& p, float x, float y, float w, float h) {
  p.Move(x, y, w, h);
  p.setBackColor(kBlue);
  p.setBorderStyle(0);
  p.setDragMode(1);
  p.setToolTipText(QStringLiteral("本对话框可用鼠标拖动移动位置"));
  p.setVisible(false);
}

// A panel's raised border: white top and left, grey bottom and right.
void raisedFrame(ui::Line& top, ui::Line& left, ui::Line& bottom, ui::Line& right, float w, float h) {
  line(top, 0, 0, w, 0, kWhite);
  line(left, 0, 0, 0, h, kWhite);
  // The shadow lines sit 10 twips inside the panel's width and height and are 2 wide. For the 3615
  // x 1275 edit dialog they fall at x=3605 and y=1265.
  line(bottom, 0, h - 10, w, h - 10, kShadow, 2);
  line(right, w - 10, 0, w - 10, h, kShadow, 2);
}

// A small button that shows a picture, such as a panel's close button.
void pictureButton(ui::CommandButton& b, float x, float y, float w, float h, const QImage& img) {
  b.Move(x, y, w, h);
  b.setStyle(1);
  b.setPicture(pic(img));
}

// A scroll step of at least 1 (a scroll bar refuses 0).
int scrollStep(int32_t max, int divisor) { return std::max<int>(1, int(rt::RoundHalfEven(double(max) / divisor))); }

// A scroll bar's range with its large and small steps a tenth and a
// twentieth of it.
void scrollRange(ui::ScrollBar& bar, int32_t max) {
  bar.setMax(max);
  bar.setLargeChange(scrollStep(max, 10));
  bar.setSmallChange(scrollStep(max, 20));
}

}  // namespace

// Handlers are connected only after buildLayout has set every designed property, so none of them
// runs during construction.
frmCl::frmCl() : ui::Form(QStringLiteral("frmCl")) {
  buildLayout();
  wireEvents();
}

frmCl::~frmCl() = default;

void frmCl::buildLayout() {
  setCaption(QStringLiteral("Qivora（图片处理）"));
  setIcon(pic(editor::pictures::windowIcon()));
  setBorderStyle(1);
  setMinButton(false);
  setMaxButton(false);
  setStartUpPosition(2);
  // This is the designed size; pmsz later resizes the window and centres it on the screen.
  Move(0, 0, 9600, 7200);

  // ---- menus hidden until a picture is shown
  for (ui::Menu* m : {&mnuQh, &mnuCl, &mnuAt, &mnuB0, &mnuCx}) m->setVisible(false);

  // ---- toolbar
  for (const QString& key : editor::pictures::toolbarKeys())
    ils0.ListImages().Add(key, pic(editor::pictures::toolbarImage(key)));
  // Its height of 330 is the value pmfy gives gjtg when the toolbar is shown.
  tlb1.Move(0, 0, 9510, 330);
  // The image list is filled before it is attached and before any button names a key from it.
  tlb1.setImageList(&ils0);
  struct B {
    const char* key;
    const char* tip;
  };
  // Elsewhere buttons are addressed by 1-based position, so button(n) is entry n-1: 18 is save, 19
  // save as, 21 undo, 23 the hints switch and 24 the toolbar switch. Inserting or removing an
  // entry shifts every later index.
  const B buttons[30] = {
      {"", ""},     {"wk", "从文件打开图片"}, {"sk", "从图册打开图片"}, {"", ""},
      {"ty", "第一张"}, {"sy", "上一张"},       {"xy", "下一张"},         {"hy", "最后一张"},
      {"", ""},     {"sf", "缩放"},           {"cj", "裁剪"},           {"xz", "旋转"},
      {"fs", "水平翻转"}, {"fc", "垂直翻转"},   {"", ""},                 {"at", "按钮图片"},
      {"", ""},     {"bc", "保存"},           {"lc", "另存为"},         {"", ""},
      {"cx", "撤消"}, {"", ""},               {"ts", "打开提示"},       {"gj", "显示工具条"},
      {"", ""},     {"bz", "帮助"},           {"", ""},                 {"fh", "返回"},
      {"", ""},     {"tc", "退出"},
  };
  for (const B& b : buttons) {
    const QString key = QString::fromLatin1(b.key);
    if (key.isEmpty()) {
      // An empty key marks a separator 120 twips wide.
      tlb1.Buttons().Add(QString(), QString(), ui::tbrSeparator).setWidth(120);
    } else {
      // The key is passed both as the button key and as the image to show, so each non-empty key
      // here must exist in the toolbar images.
      tlb1.Buttons().Add(key, QString(), ui::tbrDefault, key).setToolTipText(QString::fromUtf8(b.tip));
    }
  }
  // Nothing to save until a picture has been edited.
  tlb1.Buttons(18).setEnabled(false);

  // ---- the work area
  shpBj.Move(0, 30, 9495, 6495);
  shpBj.setBorderColor(0x00008000);
  shpBj.setFillColor(kGrey);
  shpBj.setFillStyle(1);
  picGd.Move(30, 0, 9450, 6105);
  picGd.setBorderStyle(0);
  picGd.setBackColor(0x00C0FFC0);
  // picYu holds the whole picture inside picGd, which acts as the viewport. gdcl scrolls the
  // picture by moving picYu.
  picYu.Move(0, 0, 9450, 6105);
  picYu.setBorderStyle(0);
  picYu.setAutoRedraw(true);
  // The placeholder starts hidden; pmfy, run from Form_Load, shows it again together with picYu.
  stretched(img1, 0, 0, 9450, 6105, editor::pictures::workPlaceholder());
  img1.setVisible(false);
  shpBk.Move(4110, 180, 795, 675);
  shpBk.setBorderColor(0x000000FF);
  shpBk.setVisible(false);
  shpYu.Move(1350, 720, 1245, 1245);
  shpYu.setBorderStyle(3);
  shpYu.setVisible(false);
  txtCc.Move(900, 270, 705, 270);
  txtCc.setBackColor(0x0000FFFF);
  txtCc.setForeColor(0x00FF0000);
  txtCc.setBorderStyle(0);
  // Locked and out of the tab order, so the box only displays text.
  txtCc.setLocked(true);
  txtCc.setTabStop(false);
  txtCc.setVisible(false);
  // The same size as picGd at design time, but hidden and redrawn automatically.
  picMb.Move(0, 0, 3300, 3210);
  picMb.setBorderStyle(0);
  picMb.setAutoRedraw(true);
  picMb.setVisible(false);
  hsc1.Move(105, 6090, 2175, 250);
  hsc1.setVisible(false);
  vsc1.Move(9225, 420, 250, 1455);
  vsc1.setVisible(false);
  txtTs.Move(0, 330, 705, 270);
  txtTs.setBackColor(0x0000FF00);
  txtTs.setLocked(true);
  txtTs.setTabStop(false);
  txtTs.setVisible(false);
  datBj.Move(0, 1170, 1410, 345);
  datBj.setVisible(false);

  // ---- the edit dialog
  dragPanel(picCq, 60, 960, 3615, 1275);
  Label2.Move(10, 270, 3570, 975);
  Label2.setBackColor(kGrey);
  label(lblCq, 690, 60, 2160, 225, QStringLiteral("请输入旋转角度"), kWhite);
  // Element 1 of cmdCq is the close cross and element 0 the confirm button; cmdCq_Click receives
  // these indices.
  pictureButton(cmdCq.Design(1), 3390, 45, 200, 200, editor::pictures::closeCross());
  ui::CommandButton& ok = cmdCq.Design(0);
  ok.Move(1920, 525, 795, 315);
  ok.setCaption(QStringLiteral("确定"));
  ok.setEnabled(false);
  txtCq.Move(1050, 540, 735, 270);
  txtCq.setForeColor(0x00FF0000);
  label(lbl2, 360, 960, 2880, 180, QStringLiteral("输入完成后按“确定”按钮或者回车"));
  prg1.Move(330, 900, 2955, 225);
  prg1.setMin(0);
  prg1.setMax(100);
  prg1.setVisible(false);
  line(linJd.Design(0), 150, 510, 360, 810, 0x000000FF);
  line(linJd.Design(1), 360, 510, 360, 810, 0, 2);
  line(linJd.Design(2), 360, 540, 330, 630, 0, 2);
  line(linJd.Design(3), 360, 510, 390, 630, 0, 2);
  // All four lines of linJd start hidden.
  for (int i = 0; i < 4; ++i) linJd[i].setVisible(false);
  // Line1's four elements are created here because raisedFrame on the next line takes references
  // to them.
  for (int i = 0; i < 4; ++i) Line1.Design(i);
  raisedFrame(Line1[0], Line1[1], Line1[2], Line1[3], 3615, 1275);

  // ---- the button-picture panel
  dragPanel(picAn, 60, 1935, 3020, 2145);
  Label19.Move(300, 15, 2690, 2100);
  Label19.setBackColor(kGrey);
  // The label is only 225 twips wide but word-wraps, so its caption runs down the panel's left
  // edge.
  label(lblAn, 60, 510, 225, 1095, QStringLiteral("按钮图片设置"), kWhite);
  lblAn.setFont(ui::Font{QStringLiteral("宋体"), 9, true});
  lblAn.setWordWrap(true);
  fraCj.Move(360, 120, 2500, 570);
  fraCj.setCaption(QStringLiteral("裁剪方式"));
  fraCj.setBackColor(kGrey);
  fraWz.Move(360, 1200, 2500, 570);
  fraWz.setCaption(QStringLiteral("保存位置"));
  fraWz.setBackColor(kGrey);
  // Index 1 sits left of index 0 in fraCj. In each frame the options are placed at x=200 and
  // x=1300.
  optAn.Design(1).Move(200, 255, 1035, 180);
  optAn[1].setCaption(QStringLiteral("固定尺寸"));
  optAn.Design(0).Move(1300, 255, 1035, 210);
  optAn[0].setCaption(QStringLiteral("固定比例"));
  // Design with &fraWz puts elements 2 and 3 in the second frame, although the array belongs to
  // fraCj.
  optAn.Design(2, &fraWz).Move(200, 255, 1035, 180);
  optAn[2].setCaption(QStringLiteral("存入图册"));
  optAn.Design(3, &fraWz).Move(1300, 255, 1035, 210);
  optAn[3].setCaption(QStringLiteral("存为文件"));
  for (int i = 0; i < 4; ++i) optAn[i].setBackColor(kGrey);
  // Only elements 0 and 2 of lblAs are designed here.
  label(lblAs.Design(0), 390, 780, 2415, 360, QStringLiteral("选中尺寸："));
  lblAs[0].setFont(ui::Font{QStringLiteral("宋体"), 9});
  lblAs[0].setWordWrap(true);
  label(lblAs.Design(2), 330, 1860, 2565, 180, QStringLiteral("    请在上边选择保存位置"), 0x000000FF);
  cmdCk.Move(2310, 810, 555, 285);
  cmdCk.setCaption(QStringLiteral("显示"));
  cmdCk.setEnabled(false);
  pictureButton(cmdAg, 60, 1890, 200, 200, editor::pictures::panelClose());
  raisedFrame(Line2, Line3, Line4, Line5, 3020, 2145);

  // ---- the album picker
  picCs.Move(30, 400, 9430, 6075);
  picCs.setBackColor(kGrey);
  picCs.setBorderStyle(0);
  picCs.setVisible(false);
  label(lblXc, 675, 360, 900, 180, QStringLiteral("选择图册："));
  cboBm.Move(1590, 300, 1725, 300);
  // Style 2 is set on the album list.
  cboBm.setStyle(2);
  frame(shpB2, 4155, 315, 4020, 1335, 0x00C000C0, 2);
  stretched(img0, 4140, 300, 4035, 1410, editor::pictures::noButtons());
  label(lbl1, 5340, 360, 1755, 180, QStringLiteral("请先选择图册"), 0x00FF0000);
  ui::CommandButton& b0 = cmdBh.Design(0);
  b0.Move(4230, 570, 225, 225);
  b0.setCaption(QStringLiteral("全"));
  b0.setVisible(false);
  txtB0.Move(4530, 1320, 1185, 270);
  txtB0.setText(QStringLiteral("编号  名称"));
  txtB0.setBackColor(0x0000FF00);
  txtB0.setLocked(true);
  txtB0.setTabStop(false);
  txtB0.setVisible(false);
  label(lblJ1, 5805, 1380, 2295, 180, QString(), 0x00FF0000);
  label(lblCl, 4155, 1785, 5085, 180, QStringLiteral("图片处理（尚未选择图片）"), 0x000000FF);
  frame(Shape1, 4140, 2055, 5085, 3825, 0x00FFFF00, 4);
  stretched(imgCl, 4185, 2085, 4995, 3750, editor::pictures::previewStart());
  cmdQd.Move(8295, 555, 915, 345);
  cmdQd.setCaption(QStringLiteral("确 定"));
  cmdQd.setEnabled(false);
  cmdQx.Move(8295, 1020, 915, 345);
  cmdQx.setCaption(QStringLiteral("取 消"));

  // ---- the grid: in the picker's panel at its designed place
  msgBm.Move(30 + 150, 400 + 615, 3855, 5280);
  msgBm.setDataSource(&datBj);
  msgBm.setSelectionMode(ui::flexSelectionByRow);
  // The grid starts disabled and hidden until its panel is shown.
  msgBm.setEnabled(false);
  msgBm.setVisible(false);
}

// Each line connects one control event to the frmCl handler of that name declared in frmcl.h. For
// control arrays such as cmdBh, cmdCq and optAn, the handler takes the element index.
void frmCl::wireEvents() {
  UI_EVENT(mnuDk, Click);
  UI_EVENT(mnuCl, Click);
  UI_EVENT(mnuB0, Click);
  UI_EVENT(hsc1, Change);
  UI_EVENT(vsc1, Change);
  UI_EVENT(txtTs, Click);
  UI_EVENT(tlb1, ButtonClick);
  UI_EVENT(mnuGx, Click);
  UI_EVENT(mnuTg, Click);
  UI_EVENT(mnuBz, Click);
  UI_EVENT(mnuFh, Click);
  UI_EVENT(mnuGb, Click);
  UI_EVENT(mnuCw, Click);
  UI_EVENT(mnuCs, Click);
  UI_EVENT(cboBm, Click);
  UI_EVENT(cmdBh, Click);
  UI_EVENT(cmdBh, MouseMove);
  UI_EVENT(datBj, Reposition);
  UI_EVENT(cmdQd, Click);
  UI_EVENT(cmdQx, Click);
  UI_EVENT(mnuTy, Click);
  UI_EVENT(mnuSy, Click);
  UI_EVENT(mnuXy, Click);
  UI_EVENT(mnuHy, Click);
  UI_EVENT(mnuSf, Click);
  UI_EVENT(mnuCj, Click);
  UI_EVENT(mnuXz, Click);
  UI_EVENT(mnuFs, Click);
  UI_EVENT(mnuFc, Click);
  UI_EVENT(cmdCq, Click);
  UI_EVENT(txtCq, Change);
  UI_EVENT(txtCq, GotFocus);
  UI_EVENT(txtCq, KeyDown);
  UI_EVENT(picYu, MouseDown);
  UI_EVENT(picYu, MouseMove);
  UI_EVENT(picYu, MouseUp);
  UI_EVENT(picYu, DblClick);
  UI_EVENT(picYu, DragDrop);
  UI_EVENT(mnuCx, Click);
  UI_EVENT(cmdAg, Click);
  UI_EVENT(mnuBc, Click);
  UI_EVENT(mnuLc, Click);
  UI_EVENT(mnuAt, Click);
  UI_EVENT(optAn, Click);
  UI_EVENT(cmdCk, Click);
  UI_EVENT(msgBm, Click);
}

// ---- load and resize ----------------------------------------------------------

void frmCl::Form_Load() {
  // The height is reset first; pmsz then computes the final size and position.
  setHeight(7200);
  // pmfy must come before pmsz, because it sets gjtg, tpkd and tpgd and shows img1, all of which
  // pmsz reads.
  pmfy();
  pmsz();

  // The catalogue's albums but the demo album.
  cboBm.Clear();
  // LCase makes the exclusion of 'tc00' ignore letter case.
  dao::Recordset rs = mekTp::sjk.OpenRecordset(
      QStringLiteral("SELECT * FROM tcbm WHERE LCase(表名) <> 'tc00'"));
  if (rs.RecordCount() > 0) {
    // Moving to the last row and back makes RecordCount the full count, since a DAO recordset may
    // count only the rows visited so far. With no rows the block is skipped and the list stays
    // empty.
    rs.MoveLast();
    rs.MoveFirst();
    const int n = rs.RecordCount();
    for (int i = 0; i < n; ++i) {
      cboBm.AddItem(rs(qvdata::catalogue::kTableName).Value().toString() + QStringLiteral(" ") +
                    rs(qvdata::catalogue::kTitle).Value().toString());
      rs.MoveNext();
    }
  }

  // The picker's data control on the main window's album. A missing album
  // table leaves it unbound; choosing an album binds it again.
  datBj.setDatabaseName(osx::programFile(qvdata::kDatabaseFile));
  const QString album = mekTp::dqbm.isEmpty() ? qvdata::kDemoAlbum : mekTp::dqbm;
  // Any ] in the table name is doubled so the bracketed name stays closed: a]b becomes [a]]b].
  datBj.setRecordSource(QStringLiteral("SELECT * FROM [%1] ORDER BY [序号]").arg(QString(album).replace("]", "]]")));
  // Refresh runs under ui::ResumeNext, so an error there does not stop Form_Load and the hint text
  // below is still set.
  ui::ResumeNext([&] { datBj.Refresh(); });

  txtTs.setText(QStringLiteral("操作提示：先打开要处理的图片，再进行其它操作。"));
}

void frmCl::Form_Resize() {
  // The toolbar stays 90 twips narrower than the window, never below 0. ResumeNext lets a rejected
  // width pass.
  ui::ResumeNext([&] { tlb1.setWidth(std::max<float>(0, Width() - 90)); });
  // The hint box is centred across the window and set at picGd's top.
  txtTs.Move((Width() - txtTs.Width()) / 2, picGd.Top());
}

// ---- work-area layout -----------------------------------------------------------

void frmCl::pmsz() {
  const int32_t SW = int32_t(ui::Screen::Width());
  const int32_t SH = int32_t(ui::Screen::Height());
  // The largest area the picture may fill on screen. The width loses 150; the height loses 765,
  // the toolbar height gjtg and mekTp::xpgd.
  const int32_t MW = SW - 150;
  const int32_t MH = SH - 765 - gjtg - mekTp::xpgd;
  const bool overW = tpkd > MW, overH = tpgd > MH;

  // When both directions overflow, each visible side gives 250 twips to the other scroll bar. For
  // example, take a 19200 x 10800-twip screen, gjtg 330, xpgd 0 and a 30000 x 20000 picture. Then
  // MW=19050 and MH=9705, both sides overflow, and xskd=18800, xsgd=9455.
  xskd = overW ? MW - (overH ? 250 : 0) : tpkd;
  xsgd = overH ? MH - (overW ? 250 : 0) : tpgd;

  int32_t WW, WH;
  if (overW) {
    // The horizontal bar sits just below the visible part and is as wide as it. Its range is the
    // hidden width: 30000-18800=11200 in the example, with steps of 1120 and 560.
    hsc1.Move(30, xsgd + gjtg + 30, xskd);
    scrollRange(hsc1, tpkd - xskd);
    // With the bar shown, the window takes the whole screen width.
    WW = SW;
  } else {
    // A picture up to 9450 wide keeps the designed 9600 window. A wider one adds 150 for the
    // borders, plus 250 when the vertical bar shows, so 12000 alone gives 12150.
    WW = tpkd <= 9450 ? 9600 : tpkd + 150 + (overH ? 250 : 0);
  }
  hsc1.setVisible(overW);

  if (overH) {
    vsc1.Move(xskd + 30, gjtg + 30, 250, xsgd);
    scrollRange(vsc1, tpgd - xsgd);
    WH = SH;
  } else {
    // A picture up to 6435 high keeps 7200. Above that the window adds 735, xpgd and gjtg, plus
    // 250 when the horizontal bar shows.
    WH = tpgd <= 6435 ? 7200 : tpgd + 735 + mekTp::xpgd + gjtg + (overW ? 250 : 0);
  }
  // The vertical bar stays hidden while the placeholder img1 is shown.
  vsc1.setVisible(overH && !img1.Visible());

  if (img1.Visible()) {
    // The placeholder's height is xsgd - gjtg + 330. With the toolbar shown (330) that is exactly
    // xsgd; without it the boxes grow by 330 into the freed space.
    const float h = std::max<float>(0, xsgd - gjtg + 330);
    picGd.Move(30, gjtg + 30, tpkd, h);
    picYu.Move(0, 0, tpkd, h);
    img1.Move(0, 0, tpkd, h);
  } else {
    // picGd shows only the visible part, while picYu keeps the full picture size and gdcl offsets
    // it.
    picGd.Move(30, gjtg + 30, xskd, xsgd);
    picYu.Move(0, 0, tpkd, tpgd);
    // The picture drawn again at the box's new size.
    if (!picYu.Picture().isEmpty()) picYu.setPicture(picYu.Picture());
  }
  shpBk.Move(0, 0, tpkd, tpgd);
  // The frame shows only while a picture is open; "00" is the state pmfy sets, and pictureOpen
  // treats it as no picture.
  shpBk.setVisible(czzt != QStringLiteral("00"));
  shpYu.setVisible(false);
  tlb1.setVisible(gjtg > 0);
  // Centred on the screen; when a scroll bar made the window screen-sized, that coordinate is 0.
  Move((SW - WW) / 2, (SH - WH) / 2, WW, WH);
  // The background shape is kept 85 twips narrower than the window and 680 + gjtg + xpgd shorter,
  // never negative.
  shpBj.Move(0, gjtg, std::max(0, WW - 85), std::max(0, WH - 680 - gjtg - mekTp::xpgd));
}

void frmCl::pmfy() {
  // Resets to the no-picture state; pmsz and pictureOpen both test this value.
  czzt = QStringLiteral("00");
  txtTs.setVisible(false);

  bool toolbar = true, hints = true;
  {
    dao::Recordset rs = mekTp::sjk.OpenRecordset(qvdata::kSettingsTable);
    // Only the first row of the settings table is read, for the two switches.
    rs.MoveFirst();
    toolbar = rs(qvdata::settings::kEditorToolbar).Value().toBool();
    hints = rs(qvdata::settings::kEditorHints).Value().toBool();
  }
  // 330 matches the toolbar height set in buildLayout; 0 hides the toolbar and gives its space to
  // the work area in pmsz.
  gjtg = toolbar ? 330 : 0;
  mnuGx.setCaption(toolbar ? QStringLiteral("隐藏工具条") : QStringLiteral("显示工具条"));
  // Buttons 24 and 23 swap images and tool tips to match each switch. All four image keys are in
  // the toolbar image table.
  button(24).setImage(toolbar ? QStringLiteral("gg") : QStringLiteral("gj"));
  button(24).setToolTipText(toolbar ? QStringLiteral("隐藏工具条") : QStringLiteral("显示工具条"));
  mnuTg.setCaption(hints ? QStringLiteral("关闭提示") : QStringLiteral("打开提示"));
  button(23).setImage(hints ? QStringLiteral("tg") : QStringLiteral("ts"));
  button(23).setToolTipText(hints ? QStringLiteral("关闭提示") : QStringLiteral("打开提示"));

  // The size of the placeholder: picGd's designed width, and a height reduced by xpgd.
  tpkd = 9450;
  tpgd = 6140 - mekTp::xpgd;
  img1.setVisible(true);
  picYu.setVisible(true);
  szan(false);
  // Save as (19) and undo (21) start disabled, as save (18) already is from buildLayout.
  button(19).setEnabled(false);
  button(21).setEnabled(false);
}

// A scroll bar hidden because the picture fits that way keeps its position
// but no longer moves the picture.
void frmCl::gdcl() {
  // The picture box moves by minus the scroll value: hsc1 at 1200 puts picYu's left edge at -1200
  // inside picGd, showing the picture from 1200 twips on.
  picYu.Move(hsc1.Visible() ? -hsc1.Value() : 0, vsc1.Visible() ? -vsc1.Value() : 0);
}

// Both bars share gdcl, so each change applies both offsets again.
void frmCl::hsc1_Change() { gdcl(); }
void frmCl::vsc1_Change() { gdcl(); }

void frmCl::gdwz() {
  if (gridInButtonPanel) {
    // In the button panel the grid starts at the same offset as fraCj (360, 120) and is 2500 by
    // 1700.
    msgBm.Move(picAn.Left() + 360, picAn.Top() + 120, 2500, 1700);
    // The grid's visibility follows the panel it belongs to.
    msgBm.setVisible(picAn.Visible());
  } else {
    // In the picker its height is 5610 less gjtg and xpgd, never negative. With gjtg 330 and xpgd
    // 0 that gives 5280, the designed height.
    msgBm.Move(picCs.Left() + 150, picCs.Top() + 690, 3855, std::max<float>(0, 5610 - gjtg - mekTp::xpgd));
    msgBm.setVisible(picCs.Visible());
  }
  // ZOrder(0) brings the grid to the front, so it is drawn over its panel.
  if (msgBm.Visible()) msgBm.ZOrder(0);
}

void frmCl::restoreHeight() {
  // Only a window shorter than the designed 7200 twips is changed. It is re-centred vertically,
  // and shpBj gets a height of 6525.
  if (Height() < 7200) {
    Move(Left(), (ui::Screen::Height() - 7200) / 2, Width(), 7200);
    shpBj.setHeight(6525);
  }
}

// Opening the Open menu also restores the window's height.
void frmCl::mnuDk_Click() { restoreHeight(); }

bool frmCl::pictureOpen() {
  // Any state other than "00" counts as a picture being open.
  if (czzt != QStringLiteral("00")) return true;
  ui::MsgBox(QStringLiteral("请先打开图片！"), ui::vbOKOnly | ui::vbInformation, QStringLiteral("操作提示"));
  return false;
}

void frmCl::mnuCl_Click() {
  // The height is restored only while a picture is open; otherwise the user gets the message.
  if (pictureOpen()) restoreHeight();
}

// A click on the hint box hides it.
void frmCl::txtTs_Click() { txtTs.setVisible(false); }
