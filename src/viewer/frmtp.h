// The main window: the open album page by page, its filters, paging,
// slideshow, category buttons, clock, and the menus and toolbar that reach
// every other window.
//
// The class is split over several files by concern:
//   frmtp.cpp           designed layout and wiring
//   frmtp_load.cpp      start-up, album opening and closing
//   frmtp_grid.cpp      the page grid and the single-picture view
//   frmtp_commands.cpp  toolbar and menu commands, display switches
//   frmtp_filter.cpp    filter, page box, pictures per page, date panel
//   frmtp_show.cpp      slideshow, clock and banner
//   frmtp_bar.cpp       layout pass and the category button bar
#pragma once

#include "platform/dao/dao.h"
#include "platform/dao/keeper.h"
#include "platform/ui/slider.h"
#include "platform/ui/statusbar.h"
#include "platform/ui/sysinfo.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/ui.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <vector>

namespace viewer {
struct Layout;
}

class frmTp : public ui::Form {
 public:
  frmTp();
  ~frmTp() override;

  // ---- form events
  void Form_Load() override;
  void Form_Resize() override;
  void Form_Unload(int& Cancel) override;
  void Form_MouseDown(int Button, int Shift, float X, float Y) override;
  void Form_MouseMove(int Button, int Shift, float X, float Y) override;

  // ---- menus
  ui::Menu mnuDk{this, QStringLiteral("打开图册(&D)")};
  ui::MenuArray mnuCd{&mnuDk};
  // the designed first entry, made before "关闭图册" so the run-time entries follow it
  bool mnuCdDesigned_ = (mnuCd.Design(0, QStringLiteral("演示")), true);
  ui::Menu mnuTg{&mnuDk, QStringLiteral("关闭图册")};
  ui::Menu mnuSz{this, QStringLiteral("录入设置(&S)")};
  ui::Menu mnuXs{this, QStringLiteral("显示图片(&X)")};
  ui::Menu mnuCs{this, QStringLiteral("窗口配色(&C)")};
  ui::Menu mnuCl{this, QStringLiteral("图片处理(&L)")};
  ui::Menu mnuGy{this, QStringLiteral("关 于(&G)")};
  ui::Menu mnuBz{this, QStringLiteral("帮 助(&B)")};
  ui::Menu mnuTc{this, QStringLiteral("退 出(&T)")};

  // ---- controls, in their containers
  ui::ImageList ils1{this};
  ui::CoolBar clb1{this};
  ui::Toolbar tlb1{&clb1};
  // hosted on the toolbar (over its placeholders, in the toolbar's coordinates)
  ui::TextBox txtD1{&tlb1};
  ui::TextBox txtYh{&tlb1};
  ui::TextBox txtXh{&tlb1};
  ui::TextBox txtXx{&tlb1};
  ui::TextBox txtLs{&tlb1};
  ui::PictureBox picBq{&tlb1};
  ui::ProgressBar prg1{&picBq};
  ui::TextBox txtWd{&picBq};
  ui::Shape shpBq{&picBq};
  ui::ControlArray<ui::CheckBox> chkBq{&tlb1};

  // the category column
  ui::Shape shpAb{this};
  ui::Shape shpA1{this};
  ui::ControlArray<ui::Image> imgAn{this};
  ui::Image imgSy{this};
  ui::Image imgXy{this};
  ui::Shape shpAn{this};
  ui::Line linS{this};
  ui::Line linX{this};
  ui::Line linZ{this};
  ui::Line linY{this};

  // the picture area
  ui::Line lin1{this};
  ui::Line lin2{this};
  ui::Line lin3{this};
  ui::Line lin4{this};
  ui::PictureBox pic1{this};
  ui::ControlArray<ui::Shape> shpXs{&pic1};
  ui::ControlArray<ui::Image> imgXs{&pic1};
  ui::ControlArray<ui::TextBox> txtBq{&pic1};
  ui::PictureBox pic0{this};
  ui::Image img0{&pic0};
  ui::TextBox txtB0{&pic0};
  ui::Image imgSh{&pic0};
  ui::SysInfo syi1{&pic0};
  ui::TimerControl tmr2{&pic0};

  ui::StatusBar sta1{this};
  ui::TimerControl tmr1{this};

  // the date panel
  ui::PictureBox picRq{this};
  ui::Label Label10{&picRq};
  ui::CommandButton cmdS0{&picRq};
  ui::Label Label11{&picRq};
  ui::ControlArray<ui::OptionButton> optRq{&picRq};
  ui::Label Label1{&picRq};
  ui::TextBox txtR1{&picRq};
  ui::CommandButton cmdRy{&picRq};
  ui::CommandButton cmdRq{&picRq};
  ui::CommandButton cmdRx{&picRq};
  ui::ControlArray<ui::Line> Line1{&picRq};

  // the slideshow panel
  ui::PictureBox picYc{this};
  ui::Label lblN0{&picYc};
  ui::CommandButton cmdX0{&picYc};
  ui::Label Label9{&picYc};
  ui::Image Image1{&picYc};
  ui::Slider sliSj{&picYc};
  ui::Label lblCc{&picYc};
  ui::CheckBox chkYc{&picYc};
  ui::CommandButton cmdQ1{&picYc};
  ui::CommandButton cmdX1{&picYc};
  ui::Line Line13{&picYc};
  ui::Line Line14{&picYc};
  ui::Line Line15{&picYc};
  ui::Line Line16{&picYc};

  // the floating drop-down list (created last: it floats over everything)
  ui::ListBox lstLs{this};

  // ---- form-level state
  int32_t myzs = 1;       // pictures per page
  dao::Recordset tcjl;    // the open album's rows
  QString tcbt;           // title of the open album
  int32_t qswz = 0;       // 0-based position of the page's first row
  int32_t jlzs = 0;       // rows after the last filter run
  int32_t zys = 0;        // pages
  QString ztwz;           // the filter's status text
  QString rqtj;           // date clause, empty: no date test
  int32_t rqbj = 0;       // 0 earlier, 1 later, other equal
  QString lbbh;           // category code of the last button clicked
  bool cxxs = false;      // a category button was clicked: resizes redraw
  bool hdxh = false;      // the slideshow repeats
  int32_t fdxh = 0;       // thumbnail last shown enlarged
  QString zbt;            // main title
  int32_t zckd = 0, zcgd = 0;  // normal window size
  bool xpm = false;       // small screen
  int32_t tqk = 0, tqg = 0;    // picture area
  int32_t angd = 0, anqd = 1, myan = 0, anjj = 0;  // category bar
  QString xhtj;           // the number test last accepted
  QString rqwz;           // the date part of the status text (the date as applied)
  QStringList cdbm;       // table name of each album menu entry
  QStringList lsbm;       // table name of each album list entry
  QStringList lsbt;       // title of each album list entry
  QStringList anbh;       // category code of each shown button element

  // ---- procedures
  void dkxc(int Index);   // open the album of menu entry Index (none: the demo album)
  void dkbm(const QString& table, const QString& title, int menuIndex);
  void tpsx();            // rebuild tcjl from the filters
  void xstp();            // draw the page
  void anxs();            // rebuild the category bar
  void bkyd(ui::Control& target, bool button, bool backImage);
  void antq();
  void anax();

  // ---- handlers
  void mnuCd_Click(int Index);
  void mnuTg_Click();
  void mnuSz_Click();
  void mnuXs_Click();
  void mnuCs_Click();
  void mnuCl_Click();
  void mnuGy_Click();
  void mnuBz_Click();
  void mnuTc_Click();
  void tlb1_ButtonClick(ui::ToolButton& Button);
  void lstLs_Click();
  void lstLs_MouseDown(int Button, int Shift, float X, float Y);

  void txtXh_Click();
  void txtXx_Click();
  void txtXh_Change();
  void txtXx_Change();
  void txtXx_LostFocus();
  void txtXx_KeyPress(int& KeyAscii);
  void txtLs_Click();
  void txtLs_Change();
  void txtLs_KeyPress(int& KeyAscii);
  void txtYh_GotFocus();
  void txtYh_Change();
  void txtYh_KeyPress(int& KeyAscii);
  void optRq_Click(int Index);
  void txtR1_Change();
  void txtR1_KeyPress(int& KeyAscii);
  void cmdRq_Click();
  void cmdRy_Click();
  void cmdRx_Click();
  void cmdS0_Click();
  void picRq_DragDrop(ui::Control& Source, float X, float Y);

  void tmr2_Timer();
  void cmdQ1_Click();
  void cmdX1_Click();
  void cmdX0_Click();
  void picYc_DragDrop(ui::Control& Source, float X, float Y);

  void chkBq_Click(int Index);
  void tmr1_Timer();

  void txtB0_MouseMove(int Button, int Shift, float X, float Y);
  void txtBq_MouseMove(int Index, int Button, int Shift, float X, float Y);
  void imgXs_DblClick(int Index);
  void img0_DblClick();
  void img0_MouseDown(int Button, int Shift, float X, float Y);
  void imgXs_Click(int Index);
  void imgXs_MouseUp(int Index, int Button, int Shift, float X, float Y);

  void imgAn_Click(int Index);
  void imgAn_MouseDown(int Index, int Button, int Shift, float X, float Y);
  void imgAn_MouseMove(int Index, int Button, int Shift, float X, float Y);
  void imgAn_MouseUp(int Index, int Button, int Shift, float X, float Y);
  void imgSy_Click();
  void imgSy_MouseDown(int Button, int Shift, float X, float Y);
  void imgSy_MouseMove(int Button, int Shift, float X, float Y);
  void imgSy_MouseUp(int Button, int Shift, float X, float Y);
  void imgXy_Click();
  void imgXy_MouseDown(int Button, int Shift, float X, float Y);
  void imgXy_MouseMove(int Button, int Shift, float X, float Y);
  void imgXy_MouseUp(int Button, int Shift, float X, float Y);

  // Ticks every second while housekeeping that a lock held off is pending
  // (see below); stopped otherwise.
  ui::TimerControl housekeepingTimer_{this};
  // The background housekeeping of this start is done (or none runs).
  bool keeperFinished() const { return !keeper_ || keeper_->Finished(); }

 private:
  void buildLayout();
  void wireEvents();
  void placeHosted(const viewer::Layout& l);  // the controls on the toolbar, by the layout pass
  void closeSingleView();   // what a redraw does to an open single view
  bool singleViewOpen();
  void stopShow();
  void setPageBox(const QString& text) { txtYh.setText(text); }
  double pageBoxValue();
  ui::ToolButton& button(int index) { return tlb1.Buttons(index); }
  // the page last drawn: its grid, and whether its labels fit (one or two columns)
  int32_t drawnCols_ = 1, drawnCellW_ = 0, drawnCellH_ = 0;
  bool drawnLabelsFit_ = false;
  bool pointerLoaded = false;
  // The database's housekeeping in the background (see dao::StoreKeeper);
  // while it moves pictures, a small progress bar at the status bar's end.
  std::unique_ptr<dao::StoreKeeper> keeper_;
  void startKeeper();
  // The statement and parameters the open album's rows (tcjl) were read
  // with, so that they can be read again.
  QString rowsSql_;
  QList<rt::Variant> rowsParams_;
  // Housekeeping the start could not do while another program held the
  // file (the store check, filling the page pictures, storing the album
  // opened) and the open album read again after the keeper gave it back its
  // declarations: done quietly when the file is free, tried again every
  // second (housekeepingTimer_) while a lock holds it off. A failure that is
  // no lock (a full disk, read-only media) is not tried again: it is left
  // for the next start. Each piece waits for a lock only a moment
  // (dao::kHousekeepingWaitMs), and one that meets a lock ends the round.
  bool storeCheckPending_ = false;
  bool pagePicturesPending_ = false;
  bool rereadPending_ = false;
  // Albums the keeper could not give their declarations back, because the
  // conversion would make two of their rows one: each is said once per run
  // of the program (whatever the window's starts), in a message box, once
  // the window shows and between handlers, never over another message box.
  QString keeperDatabase_;  // the file the keeper works on
  std::vector<dao::StoreKeeper::Refusal> refusalsPending_;
  void refusalMet(const dao::StoreKeeper::Refusal& refusal);
  void sayRefusals();
  bool starting_ = false;           // the load opens the start-up album
  bool albumStorePending_ = false;  // the album opened at the start, not yet stored
  QString albumToStore_;            // its table name without "tc"
  void storeOpenedAlbum();
  void housekeeping();        // whatever of it is pending, now
  void scheduleHousekeeping(int handlersRunning);
  // Each piece: false when the file was locked (it stays pending).
  bool checkStore();
  bool fillPagePictures();
  bool storeAlbumQuietly();
  bool rereadAlbum();
  void drawPage(bool showPosition);  // xstp; without the position in the status bar
  ui::Picture pointerIcon;  // the pointer over the category buttons ("s1.ico")
};

// Registers frmTp under its name, so other windows can show it by name.
void registerViewerForms();
