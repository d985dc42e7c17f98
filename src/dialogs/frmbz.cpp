// The help window: its design, load, layout, the jumps in the text, the two
// picture buttons and the reset of the main window's help indicators.
#include "dialogs/frmbz.h"

#include "data/tables.h"
#include "dialogs/mainwindow.h"
#include "dialogs/pictures.h"
#include "platform/os/folders.h"
#include "platform/runtime/basic.h"
#include "platform/runtime/colour.h"
#include "viewer/mektp.h"

namespace {

constexpr ui::Color kPanelBack = 0x00F3FFF3;
constexpr ui::Color kButtonBack = 0x00C0FFC0;
constexpr ui::Color kWhite = 0x00FFFFFF;
constexpr ui::Color kGrey = 0x00808080;

// Sets one size or position; a negative size is refused as the classic
// runtime refuses it, and the layout goes on with the next step.
template <class F>
void step(F&& f) {
  ui::ResumeNext(std::forward<F>(f));
}

void checkSize(float v) {
  if (v < 0) throw rt::RuntimeError(380, QStringLiteral("属性值无效"));
}

}  // namespace

QString frmBz::chapterCaption(int index) {
  static const char* const captions[kChapterCount] = {
      "概述",
      "1 软件的安装",
      "1.1 网络下载版的安装",
      "2 软件的启动",
      "3 软件的设置",
      "3.1 软件设置窗口概述",
      "3.2 《图册设置》页面的设置",
      "3.3 《图片录入》页面的设置",
      "3.4 《图册编辑》页面的设置",
      "3.5 《图片转存》页面的设置",
      "4 软件的使用",
      "4.1 主窗口的使用",
      "4.2 窗口颜色配置",
      "4.3 图片处理窗口的使用",
      "4.4 使用帮助",
      "附注：",
  };
  if (index < 0 || index >= kChapterCount) return QString();
  return QString::fromUtf8(captions[index]);
}

frmBz::frmBz() : ui::Form(QStringLiteral("frmBz")) {
  setCaption(QStringLiteral(" Qivora（帮助）"));
  setBorderStyle(2);
  setIcon(dialogs::pictures::helpIcon());
  // Designed client area 9480 x 6795 twips, centred on the screen.
  Move(0, 0, 9480, 6795);
  setStartUpPosition(2);

  shpMl.Move(90, 120, 3265, 6555);
  shpMl.setBorderColor(0x0000C000);
  shpMl.setFillColor(0x00C0FFC0);
  shpMl.setFillStyle(0);

  lblMl.Move(1260, 130, 810, 300);
  lblMl.setBackStyle(0);
  lblMl.setFont(ui::Font{QStringLiteral("隶书"), 15, true});
  lblMl.setForeColor(0x000000FF);
  lblMl.setCaption(QStringLiteral("目 录"));

  picGd.Move(210, 420, 2790, 5800);
  picGd.setBorderStyle(0);
  picGd.setBackColor(kPanelBack);
  picBz.Move(60, 0, 2610, 5800);
  picBz.setBorderStyle(0);
  picBz.setBackColor(kPanelBack);

  for (int i = 0; i < kChapterCount; ++i) {
    ui::Label& l = lblXz.Design(i);
    l.setBackStyle(0);
    l.setFont(ui::Font{QStringLiteral("宋体"), 9, true});
    l.setForeColor(0x00FF0000);
    l.setAutoSize(true);
    l.Move(0, kFirstRowTop + kRowHeight * i, 540, 180);
    l.setCaption(chapterCaption(i));
    l.setHeight(180);
  }
  ui::Label& t = lblX0.Design(0);
  t.setBackStyle(0);
  // The window's default font is the system's 宋体 9 pt, the overlay box's
  // font, so the box over a narrow sub-topic shows the whole caption.
  t.setFont(ui::Font{QStringLiteral("宋体"), 9});
  t.setForeColor(0x00FF0000);
  t.setAutoSize(true);
  t.Move(420, 120, 540, 180);
  t.setVisible(false);

  vsc1.Move(2970, 420, 250, 5800);
  vsc1.setMin(0);
  vsc1.setMax(3276);
  vsc1.setSmallChange(50);
  vsc1.setLargeChange(200);

  rtfBz.Move(3370, 90, 6000, 6585);
  rtfBz.setVisible(false);

  fraAn.Move(210, 6120, 3015, 495);
  fraAn.setBorderStyle(0);
  fraAn.setCaption(QString());
  fraAn.setBackColor(kButtonBack);
  imgFh.Move(300, 180, 600, 240);
  imgFh.setPicture(dialogs::pictures::returnButton());
  imgFh.setToolTipText(QStringLiteral("返回"));
  imgGb.Move(2040, 180, 600, 240);
  imgGb.setPicture(dialogs::pictures::closeButton());
  imgGb.setToolTipText(QStringLiteral("关闭"));

  struct L {
    float x1, y1, x2, y2;
    ui::Color colour;
    int width;
  };
  const L lines[8] = {
      {270, 150, 270, 435, kWhite, 1},   {300, 150, 900, 150, kWhite, 1},
      {915, 180, 915, 420, kGrey, 2},    {300, 420, 900, 420, kGrey, 2},
      {2010, 150, 2010, 435, kWhite, 1}, {2040, 150, 2640, 150, kWhite, 1},
      {2655, 180, 2655, 420, kGrey, 2},  {2040, 420, 2640, 420, kGrey, 2},
  };
  for (int i = 0; i < 8; ++i) {
    ui::Line& l = linFh.Design(i);
    l.setPoints(lines[i].x1, lines[i].y1, lines[i].x2, lines[i].y2);
    l.setBorderColor(lines[i].colour);
    l.setBorderWidth(lines[i].width);
    l.setVisible(false);
  }

  txtFd.Move(690, 900, 1455, 240);
  txtFd.setFont(ui::Font{QStringLiteral("宋体"), 9, false, false, true});
  txtFd.setForeColor(0x000080FF);
  txtFd.setBackColor(kPanelBack);
  txtFd.setBorderStyle(0);
  txtFd.setTabStop(false);
  txtFd.setVisible(false);

  UI_EVENT(lblMl, Click);
  UI_EVENT(lblMl, MouseMove);
  UI_EVENT(imgFh, Click);
  UI_EVENT(imgGb, Click);
  UI_EVENT(imgFh, MouseMove);
  UI_EVENT(imgGb, MouseMove);
  UI_EVENT(imgFh, MouseDown);
  UI_EVENT(imgGb, MouseDown);
  UI_EVENT(vsc1, Change);
  UI_EVENT(lblXz, Click);
  UI_EVENT(lblX0, Click);
  UI_EVENT(txtFd, Click);
  UI_EVENT(lblXz, MouseMove);
  UI_EVENT(lblX0, MouseMove);
  UI_EVENT(picBz, MouseMove);
}

// ---- load, layout, unload ----------------------------------------------------

void frmBz::Form_Load() {
  // Every load opens the database again as the shared database object; the
  // recordsets other windows hold on the one before stay usable.
  mekTp::sjk = dao::OpenDatabase(osx::programFile(qvdata::kDatabaseFile));
  // A missing settings row (or table) or an empty help text shows an empty text.
  QString help;
  ui::ResumeNext([&] {
    dao::Recordset rs = mekTp::sjk.OpenRecordset(qvdata::kSettingsTable);
    if (!rs.EOF()) {
      rs.MoveFirst();
      help = rs(qvdata::settings::kHelp).Value().toString();
    }
    rs.Close();
  });
  rtfBz.setScrollBars(2);
  rtfBz.setFontSize(12);
  rtfBz.setText(help);
  rtfBz.setVisible(true);
  setWidth(9600);
  setHeight(7200);
}

void frmBz::Form_Resize() {
  const float W = Width(), H = Height();
  step([&] {
    checkSize(W - 3600);
    checkSize(H - 615);
    rtfBz.Move(3370, 90, W - 3600, H - 615);
  });
  step([&] { checkSize(H - 650); shpMl.setHeight(H - 650); });
  step([&] { checkSize(H - 1400); picGd.setHeight(H - 1400); });
  step([&] { fraAn.setTop(H - 1080); });
  step([&] { vsc1.setHeight(picGd.Height()); });
  step([&] { showScrollBarFor(); });
  step([&] { picBz.setWidth(picGd.Width() - 180); });
}

// Scroll bar shown while the panel's rows do not fit the viewport, and the
// viewport's width to match.
// A panel left scrolled down when its scroll bar goes away goes back to its
// top, so no chapter is left out of reach.
void frmBz::showScrollBarFor() {
  vsc1.setVisible(picGd.Height() < zxgd + 4140);
  picGd.setWidth(vsc1.Visible() ? 2790 : 3040);
  if (!vsc1.Visible()) {
    ui::ResumeNext([&] { vsc1.setValue(0); });
    ui::ResumeNext([&] { picBz.setTop(0); });
  }
}

void frmBz::Form_Unload(int& Cancel) {
  dialogs::mainwindow::resetHelpIndicators();
}

// ---- the text --------------------------------------------------------------

int frmBz::Find(const QString& text) { return rtfBz.Find(text, 0); }

void frmBz::collapseSelection() { rtfBz.setSelLength(0); }

void frmBz::jumpTo(const QString& first, const QString& heading) {
  Find(first);
  Find(heading);
  collapseSelection();
}

int16_t frmBz::wzcd(const QString& text) { return int16_t(rt::Cp936Width(text)); }

frmBz& frmBz::openForManagement() {
  frmBz& f = ui::form<frmBz>();  // loads the window first when needed
  f.Find(QStringLiteral("3 软件的使用"));
  f.collapseSelection();
  f.Show();
  return f;
}

frmBz& frmBz::openForEditor() {
  frmBz& f = ui::form<frmBz>();
  f.jumpTo(QStringLiteral("邮编："), QStringLiteral("5使用帮助"));
  f.Show();
  return f;
}

void frmBz::lblMl_Click() { jumpTo(QStringLiteral("－－－－－－"), QStringLiteral("《Qivora》")); }

// ---- the picture buttons -----------------------------------------------------

void frmBz::imgFh_Click() {
  dialogs::mainwindow::show();
  ui::Unload(*this);
}

void frmBz::imgGb_Click() { ui::End(); }

// The frame lines of a picture button: linFh(first) to linFh(first + 3),
// left and top first, then right and bottom.
void frmBz::showFrame(int first) {
  for (int i = first; i <= first + 3; ++i) linFh[i].setVisible(true);
}

// The pressed look: left and top grey, right and bottom white.
void frmBz::pressFrame(int first) {
  for (int i = first; i <= first + 3; ++i)
    linFh[i].setBorderColor(i < first + 2 ? rt::RGB(128, 128, 128) : rt::RGB(255, 255, 255));
}

void frmBz::imgFh_MouseMove(int, int, float, float) { showFrame(0); }

void frmBz::imgGb_MouseMove(int, int, float, float) { showFrame(4); }

void frmBz::imgFh_MouseDown(int, int, float, float) { pressFrame(0); }

void frmBz::imgGb_MouseDown(int, int, float, float) { pressFrame(4); }

void frmBz::Form_MouseMove(int, int, float, float) {
  for (int i = 0; i <= 7; ++i) linFh[i].setVisible(false);
  normalTitle();
  normalChapters();
}

void frmBz::vsc1_Change() { picBz.setTop(-vsc1.Value()); }
