// The main window's designed layout and the wiring of its events.
#include "viewer/frmtp.h"

#include "platform/ui/errors.h"
#include "viewer/mektp.h"
#include "viewer/tpicons.h"
#include "viewer/tprules.h"

namespace {

// Colours shared by the helpers below: kGrey is the window's back and the panels' faces and close
// buttons, kWhite and kShadow the light and dark edges of the bevels drawn with line().
constexpr ui::Color kGrey = 0xC0C0C0;
constexpr ui::Color kPanelBlue = 0xC00000;
constexpr ui::Color kWhite = 0xFFFFFF;
constexpr ui::Color kShadow = 0x808080;

// Every picture put on a control in this file goes through here, wrapped in Bmp format.
ui::Picture pic(const QImage& img) { return ui::Picture(img, ui::Picture::Format::Bmp); }

// Sets both end points, colour and width in one call; the width defaults to 1, and the floating
// panels pass 2 for their shadowed right and bottom edges.
void line(ui::Line& l, float x1, float y1, float x2, float y2, ui::Color c, int width = 1) {
  l.setX1(x1);
  l.setY1(y1);
  l.setX2(x2);
  l.setY2(y2);
  l.setBorderColor(c);
  l.setBorderWidth(width);
}

// Places a label and sets its caption and colours; the fore colour defaults to 0 when not given.
void label(ui::Label& l, float x, float y, float w, float h, const QString& caption, ui::Color back,
           ui::Color fore = 0) {
  l.Move(x, y, w, h);
  l.setCaption(caption);
  l.setBackColor(back);
  l.setForeColor(fore);
}

// A picture's label box: read-only, hidden until a picture is labelled.
void labelBox(ui::TextBox& box, const viewer::Rect& at, ui::Color back, ui::Color fore) {
  box.Move(at.left, at.top, at.width, at.height);
  box.setBackColor(back);
  box.setForeColor(fore);
  box.setLocked(true);
  box.setVisible(false);
}

// A floating panel (the date panel, the slideshow panel): blue, draggable,
// hidden; a white title on the blue, a small grey close button at closeLeft
// and a grey face below the title.
void floatingPanel(ui::PictureBox& panel, const viewer::Rect& at, ui::Label& title, const viewer::Rect& titleAt,
                   const QString& caption, ui::CommandButton& close, float closeLeft, ui::Label& face,
                   const viewer::Rect& faceAt) {
  // The close button's top is fixed at 50 and its size at 195 by 195, so closeLeft decides the
  // rest: 3180 + 195 = 3375 on the 3400-wide date panel, and 4620 + 195 = 4815 on the 4860-wide
  // slideshow panel.
  panel.Move(at.left, at.top, at.width, at.height);
  panel.setBackColor(kPanelBlue);
  panel.setBorderStyle(0);
  panel.setDragMode(1);
  panel.setVisible(false);
  label(title, titleAt.left, titleAt.top, titleAt.width, titleAt.height, caption, kPanelBlue, kWhite);
  close.Move(closeLeft, 50, 195, 195);
  close.setStyle(1);
  close.setPicture(pic(viewer::closeGlyph()));
  close.setBackColor(kGrey);
  label(face, faceAt.left, faceAt.top, faceAt.width, faceAt.height, QString(), kGrey);
}

}  // namespace

// Builds the layout before wiring events, so the designed values set in buildLayout (txtYh's "1",
// the chkBq values, txtR1 and the slider settings) are all in place before any handler is
// connected.
frmTp::frmTp() : ui::Form(QStringLiteral("frmTp")) {
  buildLayout();
  wireEvents();
}

frmTp::~frmTp() = default;

void frmTp::buildLayout() {
  setCaption(QStringLiteral(" Qivora（电子像册）"));
  setIcon(pic(viewer::windowIcon()));
  setBackColor(kGrey);
  setBorderStyle(1);
  setStartUpPosition(2);
  // The designed size that the coordinates below fit: the picture area's bevel ends at 11820
  // across and the category column at 7860 down.
  Move(0, 0, 12000, 9000);

  // ---- menus (entries of "打开图册(&D)" come from the catalogue at load)
  mnuCd[0].setCaption(QStringLiteral("演示"));
  mnuTg.setEnabled(false);
  mnuXs.setEnabled(false);

  // ---- image list and toolbar
  for (const QString& key : viewer::toolbarImageKeys()) ils1.ListImages().Add(key, pic(viewer::toolbarImage(key)));
  clb1.Move(30, 0, 11895, 420);
  tlb1.Move(30, 30, 11805, 360);
  tlb1.setImageList(&ils1);
  tlb1.setButtonWidth(345);
  // One toolbar entry: its key and style, its tooltip, and a width that replaces the default only
  // when above 0.
  struct B {
    const char* key;
    int style;
    const char* tip;
    int width;
  };
  // The entries are added in this order, which fixes the index each button has for button(index).
  // Summing the widths (separators 120, buttons 345) puts the first placeholder at 2430 to 3330
  // (txtD1 and txtYh), the second at 3795 to 7545 (txtXh, txtXx, txtLs, picBq) and the third at
  // 8820 to 10270 (the two chkBq switches).
  const B buttons[] = {
      {"", ui::tbrSeparator, "", 0},
      {"dk", ui::tbrDefault, "打开图片文件", 0},
      {"bj", ui::tbrDefault, "录入编辑图片及系统设置", 0},
      {"", ui::tbrSeparator, "", 0},
      {"ty", ui::tbrDefault, "第一张", 0},
      {"sy", ui::tbrDefault, "上一张", 0},
      {"xy", ui::tbrDefault, "下一张", 0},
      {"hy", ui::tbrDefault, "最后一张", 0},
      {"", ui::tbrSeparator, "", 0},
      {"", ui::tbrPlaceholder, "", 900},
      {"", ui::tbrSeparator, "", 0},
      {"rq", ui::tbrDefault, "按日期选择图片", 0},
      {"", ui::tbrPlaceholder, "", 3750},
      {"", ui::tbrSeparator, "", 0},
      {"xs", ui::tbrDefault, "显示图片", 0},
      {"", ui::tbrSeparator, "", 0},
      {"hd", ui::tbrDefault, "幻灯播放图片", 0},
      {"sj", ui::tbrDefault, "幻灯时间设置", 0},
      {"", ui::tbrPlaceholder, "", 1450},
      {"yd", ui::tbrDefault, "按原始大小显示", 0},
      {"", ui::tbrPlaceholder, "", 100},
      {"bz", ui::tbrDefault, "帮助", 0},
      {"", ui::tbrPlaceholder, "", 200},
      {"gb", ui::tbrDefault, "退出关闭本软件", 0},
  };
  // The key is passed both as the first and the last argument of Add; for separators and
  // placeholders it is empty.
  for (const B& b : buttons) {
    const QString key = QString::fromUtf8(b.key);
    ui::ToolButton& tb = tlb1.Buttons().Add(key, QString(), b.style, key);
    tb.setToolTipText(QString::fromUtf8(b.tip));
    // Separators are always 120 wide; a placeholder's own width then wins, and buttons keep the
    // toolbar's ButtonWidth of 345.
    if (b.style == ui::tbrSeparator) tb.setWidth(120);
    if (b.width > 0) tb.setWidth(b.width);
  }
  // The toolbar keeps its designed place in the cool bar (a band would put it
  // behind its grip); the band gives the cool bar its height.
  clb1.Bands().Add();

  // ---- controls on the toolbar, in its coordinates over the placeholders
  // (placeHosted keeps the switches and the banner placed for the window's width)
  txtD1.Move(2460, 105, 825, 240);  // tall enough for its text on this system
  // The gap of spaces in the caption lies under txtYh (2670 to 3075, inside txtD1's 2460 to 3285),
  // so the locked, borderless txtD1 reads as the text around the page box.
  txtD1.setText(QStringLiteral("第     页："));
  txtD1.setFont(ui::Font{QStringLiteral("宋体"), 9});
  txtD1.setBackColor(0xE0E0E0);
  txtD1.setForeColor(0xFF0000);
  txtD1.setTabStop(false);
  txtD1.setBorderStyle(0);
  txtD1.setLocked(true);
  txtD1.setSelStart(0);  // show the text from its start
  txtYh.Move(2670, 30, 405, 270);
  txtYh.setText(QStringLiteral("1"));
  txtYh.setToolTipText(QStringLiteral("输入页号后回车开始执行"));
  txtYh.setBackColor(0xFFC0C0);
  txtYh.setForeColor(0xC00000);
  txtXh.Move(3810, 30, 825, 270);
  txtXh.setText(QStringLiteral("序号任意"));
  txtXh.setBackColor(0xC0FFC0);
  // Hidden at design, and overlapping txtXh's right part (4350 to 4725 against 3810 to 4635).
  txtXx.Move(4350, 60, 375, 180);
  txtXx.setBackColor(0xC0FFC0);
  txtXx.setTabStop(false);
  txtXx.setVisible(false);
  txtLs.Move(4770, 30, 405, 270);
  txtLs.setText(QStringLiteral("1列"));
  txtLs.setBackColor(0xFFC0FF);
  txtLs.setForeColor(0x0000FF);
  // The banner hosts prg1, txtWd and shpBq in its own coordinates; prg1 and txtWd share nearly the
  // same place, and with prg1 hidden the banner shows txtWd.
  picBq.Move(5200, 20, 2460, 315);
  picBq.setBackColor(0xC0FFC0);
  picBq.setBorderStyle(0);
  prg1.Move(45, 45, 2370, 240);
  prg1.setVisible(false);
  txtWd.Move(30, 30, 2400, 240);
  txtWd.setText(QStringLiteral("我的像册我的像册"));
  txtWd.setFont(ui::Font{QStringLiteral("楷体_GB2312"), 12, true, true});
  txtWd.setBackColor(0xFFFFC0);
  txtWd.setForeColor(0xFF0000);
  txtWd.setTabStop(false);
  txtWd.setBorderStyle(0);
  txtWd.setLocked(true);
  shpBq.Move(15, 15, 2445, 300);
  shpBq.setBorderColor(0x0000FF);
  // Both switches get their values here, before wireEvents connects chkBq's Click.
  auto& chk0 = chkBq.Design(0);
  chk0.Move(8880, 15, 705, 300);
  chk0.setCaption(QStringLiteral("标签"));
  chk0.setValue(0);
  auto& chk1 = chkBq.Design(1);
  chk1.Move(9600, -15, 675, 360);
  chk1.setCaption(QStringLiteral("全屏"));
  chk1.setValue(2);
  // above the toolbar's buttons
  for (ui::Control* c : std::initializer_list<ui::Control*>{&txtD1, &txtYh, &txtXh, &txtXx, &txtLs, &picBq, &chk0, &chk1})
    c->ZOrder(0);

  // ---- the category column
  shpAb.Move(105, 450, 1755, 7410);
  shpAb.setFillStyle(0);
  shpAb.setFillColor(0x00C000);
  shpAb.setBorderColor(0x008000);
  shpA1.Move(150, 510, 1665, 7295);
  shpA1.setFillStyle(1);
  shpA1.setBorderColor(0x00FFFF);
  // Five visible slots, 1305 apart: element 3 sits at 4920. Elements 5 to 10 all share the last
  // top, 6225, and stay hidden, and only the first five get a tooltip.
  const int tops[] = {1005, 2310, 3615, 4920, 6225};
  for (int i = 0; i <= 10; ++i) {
    auto& a = imgAn.Design(i);
    a.setStretch(true);
    a.Move(225, i < 5 ? tops[i] : 6225, 1500, 1225);
    a.setPicture(pic(viewer::buttonPlaceholder(i + 1)));
    if (i < 5) a.setToolTipText(QString::number(i + 1));
    a.setVisible(i < 5);
  }
  // The back bar sits above the first slot (600 + 255 < 1005), and the next bar below the last
  // (7470, after 6225 + 1225 = 7450).
  imgSy.setStretch(true);
  imgSy.Move(225, 600, 1500, 255);
  imgSy.setPicture(pic(viewer::barBackImage()));
  imgXy.setStretch(true);
  imgXy.Move(225, 7470, 1500, 255);
  imgXy.setPicture(pic(viewer::barNextImage()));
  imgXy.setToolTipText(QStringLiteral("下一页"));
  // A hidden highlight a little larger than a button (1520 by 1250 against 1500 by 1225), placed
  // around the slot at 2310.
  shpAn.Move(220, 2280, 1520, 1250);
  shpAn.setBorderColor(0xFF00FF);
  shpAn.setFillColor(0xFF00FF);
  shpAn.setFillStyle(1);
  shpAn.setBorderWidth(2);
  shpAn.setVisible(false);
  // A hidden bevel from 990 to 2250 around the first slot (1005 to 2230): light on the top and
  // left, dark on the bottom and right.
  line(linS, 210, 990, 1740, 990, kWhite);
  line(linX, 210, 2250, 1740, 2250, 0x404040);
  line(linZ, 210, 990, 210, 2250, kWhite);
  line(linY, 1740, 1020, 1740, 2250, 0x404040);
  for (ui::Line* l : {&linS, &linX, &linZ, &linY}) l->setVisible(false);

  // ---- the picture area
  line(lin1, 1920, 420, 11820, 420, kWhite);
  line(lin2, 1920, 450, 1920, 7890, kWhite);
  line(lin3, 1935, 7875, 11805, 7875, kShadow);
  line(lin4, 11805, 450, 11805, 7870, kShadow);
  // pic1 (the page grid) and pic0 (the single view) are given the same rectangle, 1950, 450, 9840,
  // 7410.
  pic1.Move(1950, 450, 9840, 7410);
  pic1.setBackColor(0x00C000);
  pic1.setBorderStyle(0);
  // Only element 0 of shpXs, imgXs and txtBq is designed here, all hidden.
  auto& shp = shpXs.Design(0);
  shp.Move(0, 0, 465, 555);
  shp.setBorderColor(0xFF00FF);
  shp.setFillColor(0xFF00FF);
  shp.setVisible(false);
  auto& img = imgXs.Design(0);
  img.setStretch(true);
  img.Move(0, 0, 555, 585);
  img.setVisible(false);
  // The labels wrap, without a frame: the two lines of a narrow cell's label
  // (450 twips high) show the whole text, remark included.
  auto& label0 = txtBq.Design(0);
  label0.setMultiLine(true);
  labelBox(label0, {0, 5000, 7335, 270}, 0x80FF80, 0x000000);
  label0.setBorderStyle(0);
  pic0.Move(1950, 450, 9840, 7410);
  pic0.setBorderStyle(0);
  pic0.setBackColor(kGrey);
  img0.setStretch(true);
  img0.Move(0, 0, 9880, 7410);
  img0.setPicture(pic(viewer::coverPlaceholder()));
  labelBox(txtB0, {60, 7110, 705, 270}, 0xFFC0FF, 0xFF0000);
  imgSh.Move(0, 0, 1860, 630);
  imgSh.setPicture(pic(viewer::redrawHint()));
  imgSh.setVisible(false);
  tmr2.setEnabled(false);
  tmr2.setInterval(0);

  // ---- status bar and clock
  sta1.setAlign(2);
  sta1.Panels().Add(1).setWidth(1240);
  sta1.Panels().Add(2, QString(), QStringLiteral("未打开图册")).setWidth(2851);
  sta1.Panels().Add(3).setWidth(5050);
  sta1.Panels().Add(4).setWidth(2681);
  // tmr1 runs from construction, every 100; housekeepingTimer_ waits stopped at 1000 until
  // housekeeping is pending.
  tmr1.setInterval(100);
  tmr1.setEnabled(true);
  housekeepingTimer_.setEnabled(false);
  housekeepingTimer_.setInterval(1000);

  // ---- the date panel
  floatingPanel(picRq, {2000, 2000, 3400, 1400}, Label10, {990, 60, 1275, 180}, QStringLiteral("请设置筛选日期"),
                cmdS0, 3180, Label11, {20, 270, 3360, 1095});
  // The three options, in the same order as the codes of rqbj in the header: 0 earlier, 1 later,
  // anything else equal.
  const char* words[] = {"早于", "晚于", "等于"};
  const int optLeft[] = {540, 1440, 2280};
  for (int i = 0; i < 3; ++i) {
    auto& o = optRq.Design(i);
    o.Move(optLeft[i], 360, 705, 180);
    o.setCaption(QString::fromUtf8(words[i]));
    o.setBackColor(kGrey);
  }
  label(Label1, 480, 660, 900, 180, QStringLiteral("日期录入："), kGrey);
  txtR1.Move(1380, 600, 1575, 270);
  txtR1.setForeColor(0xFF0000);
  cmdRy.Move(360, 960, 855, 315);
  cmdRy.setCaption(QStringLiteral("任意日期"));
  cmdRq.Move(1290, 960, 855, 315);
  cmdRq.setCaption(QStringLiteral("确 定"));
  cmdRx.Move(2220, 960, 855, 315);
  cmdRx.setCaption(QStringLiteral("取 消"));
  // Line1's elements start at index 4; they bevel the date panel's edges, with dark 2-wide lines
  // at the bottom and right.
  line(Line1.Design(4), 0, 1385, 3400, 1385, kShadow, 2);
  line(Line1.Design(5), 3385, 0, 3385, 1400, kShadow, 2);
  line(Line1.Design(6), 0, 0, 3400, 0, kWhite);
  line(Line1.Design(7), 0, 0, 0, 1400, kWhite);

  // ---- the slideshow panel
  floatingPanel(picYc, {6370, 2000, 4860, 1860}, lblN0, {1710, 60, 1455, 180}, QStringLiteral("幻灯延迟时间设置"),
                cmdX0, 4620, Label9, {20, 285, 4815, 1545});
  Image1.Move(120, 300, 510, 510);
  Image1.setPicture(pic(viewer::clockDecoration()));
  // The slider's value itself is not set here; between 0 and 5000 it steps by 100 or 500, with a
  // tick every 500.
  sliSj.Move(870, 420, 3525, 405);
  sliSj.setMin(0);
  sliSj.setMax(5000);
  sliSj.setSmallChange(100);
  sliSj.setLargeChange(500);
  sliSj.setTickFrequency(500);
  label(lblCc, 630, 870, 2070, 180, QStringLiteral("幻灯延迟时间：500 毫秒"), kGrey);
  chkYc.Move(2970, 870, 1065, 195);
  chkYc.setCaption(QStringLiteral("循环显示"));
  chkYc.setBackColor(kGrey);
  cmdQ1.Move(1110, 1260, 915, 345);
  cmdQ1.setCaption(QStringLiteral("确定(&Q)"));
  cmdX1.Move(2730, 1260, 915, 345);
  cmdX1.setCaption(QStringLiteral("取消(&X)"));
  // The slideshow panel's bevel, in the same manner as the date panel's: white on the left and
  // top, kShadow 2 wide on the right and bottom.
  line(Line13, 0, 0, 0, 1845, kWhite);
  line(Line14, 20, 0, 4845, 0, kWhite);
  line(Line15, 4845, 0, 4845, 1845, kShadow, 2);
  line(Line16, 30, 1845, 4845, 1845, kShadow, 2);

  // ---- the floating list
  lstLs.Move(0, 30, 405, 1140);
  // the window's font: its rows are as tall as the list's designed heights allow
  // for ("1列" to "6列" in 1140 twips, 405 wide), so every entry shows unscrolled
  lstLs.setFont(ui::Font{QStringLiteral("宋体"), 9});
  lstLs.setBackColor(0xC0FFC0);
  lstLs.setVisible(false);
}

// Each UI_EVENT connects a control's event to the member named control_Event; the handlers of
// control arrays (mnuCd, optRq, chkBq, txtBq, imgXs, imgAn) take the element's Index first.
void frmTp::wireEvents() {
  UI_EVENT(mnuCd, Click);
  UI_EVENT(mnuTg, Click);
  UI_EVENT(mnuSz, Click);
  UI_EVENT(mnuXs, Click);
  UI_EVENT(mnuCs, Click);
  UI_EVENT(mnuCl, Click);
  UI_EVENT(mnuGy, Click);
  UI_EVENT(mnuBz, Click);
  UI_EVENT(mnuTc, Click);
  UI_EVENT(tlb1, ButtonClick);
  UI_EVENT(lstLs, Click);
  UI_EVENT(lstLs, MouseDown);
  UI_EVENT(txtXh, Click);
  UI_EVENT(txtXx, Click);
  UI_EVENT(txtXh, Change);
  UI_EVENT(txtXx, Change);
  UI_EVENT(txtXx, LostFocus);
  UI_EVENT(txtXx, KeyPress);
  UI_EVENT(txtLs, Click);
  UI_EVENT(txtLs, Change);
  UI_EVENT(txtLs, KeyPress);
  UI_EVENT(txtYh, GotFocus);
  UI_EVENT(txtYh, Change);
  UI_EVENT(txtYh, KeyPress);
  UI_EVENT(optRq, Click);
  UI_EVENT(txtR1, Change);
  UI_EVENT(txtR1, KeyPress);
  UI_EVENT(cmdRq, Click);
  UI_EVENT(cmdRy, Click);
  UI_EVENT(cmdRx, Click);
  UI_EVENT(cmdS0, Click);
  UI_EVENT(picRq, DragDrop);
  UI_EVENT(tmr2, Timer);
  UI_EVENT(cmdQ1, Click);
  UI_EVENT(cmdX1, Click);
  UI_EVENT(cmdX0, Click);
  UI_EVENT(picYc, DragDrop);
  UI_EVENT(chkBq, Click);
  UI_EVENT(tmr1, Timer);
  UI_EVENT(txtB0, MouseMove);
  UI_EVENT(txtBq, MouseMove);
  UI_EVENT(imgXs, DblClick);
  UI_EVENT(img0, DblClick);
  UI_EVENT(img0, MouseDown);
  UI_EVENT(imgXs, Click);
  UI_EVENT(imgXs, MouseUp);
  UI_EVENT(imgAn, Click);
  UI_EVENT(imgAn, MouseDown);
  UI_EVENT(imgAn, MouseMove);
  UI_EVENT(imgAn, MouseUp);
  UI_EVENT(imgSy, Click);
  UI_EVENT(imgSy, MouseDown);
  UI_EVENT(imgSy, MouseMove);
  UI_EVENT(imgSy, MouseUp);
  UI_EVENT(imgXy, Click);
  UI_EVENT(imgXy, MouseDown);
  UI_EVENT(imgXy, MouseMove);
  UI_EVENT(imgXy, MouseUp);
  // This timer is connected here directly rather than through UI_EVENT.
  housekeepingTimer_.Timer = [this] { scheduleHousekeeping(1); };  // its own tick is the one handler running
}

// Registers under the same name that the constructor gives ui::Form.
void registerViewerForms() { ui::registerForm<frmTp>(QStringLiteral("frmTp")); }
