// The album management window: a four-page tab control
//   0 图册设置  album catalogue, new and deleted albums, main title and display
//              switches, database backup, category buttons and their pictures
//   1 图片录入  picture input from files or from another database
//   2 图册编辑  record list, sorting, filters, record editor, renumbering
//   3 图片转存  copying and moving pictures to folders or another database
// with the help, return and close buttons above it.
//
// The class is split over several files by concern:
//   frmsz.cpp          designed layout and wiring, load, album picker, window buttons
//   frmsz_pages.cpp    page switch, tab strip hints, step hints, code buttons
//   frmsz_setup.cpp    page 0: settings row, catalogue, new and deleted albums, backup
//   frmsz_buttons.cpp  page 0: category buttons; the picture viewer frame;
//                      pictures between files and fields (bctp, dctb)
//   frmsz_edit.cpp     page 2: record list, sorting, filters, record editor
//   frmsz_otherdb.cpp  another database chosen on page 1 or 3: its tables
#pragma once

#include "platform/dao/dao.h"
#include "platform/ui/datacontrol.h"
#include "platform/ui/filelists.h"
#include "platform/ui/grid.h"
#include "platform/ui/savejpg.h"
#include "platform/ui/slider.h"
#include "platform/ui/tabcontrol.h"
#include "platform/ui/ui.h"

#include <QString>

#include <cstdint>
#include <functional>

class frmSz : public ui::Form {
 public:
  frmSz();
  ~frmSz() override;

  void Form_Load() override;

  // ---- the tab control and its pages
  ui::TabControl sstFz{this, 4};

  // page 0 图册设置; the border shapes and the hint line go with every page
  ui::Shape shpWk{sstFz.page(0)};
  ui::Shape shpNk{sstFz.page(0)};
  ui::Label lblTs{sstFz.page(0)};
  ui::Frame Frame1{sstFz.page(0)};
  ui::Label Label2{&Frame1};
  ui::TextBox txtXt{&Frame1};
  ui::ControlArray<ui::CheckBox> chkB1{&Frame1};
  ui::CommandButton cmdBt{&Frame1};

  ui::Frame Frame2{sstFz.page(0)};
  ui::ControlArray<ui::Label> Label4{&Frame2};
  ui::Label lblXh{&Frame2};
  ui::TextBox txtBa{&Frame2};
  ui::TextBox txtBb{&Frame2};
  ui::TextBox txtBz{&Frame2};
  ui::CommandButton cmdJl{&Frame2};
  ui::CommandButton cmdSx{&Frame2};

  ui::Frame fra3{sstFz.page(0)};
  ui::ControlArray<ui::Label> Label8{&fra3};  // element 5 stands in Frame3
  ui::ComboBox cboFc{&fra3};
  ui::TextBox txtXc{&fra3};
  ui::TextBox txtBc{&fra3};
  ui::TextBox txtTc{&fra3};
  ui::TextBox txt1c{&fra3};
  ui::CommandButton cmdFc{&fra3};
  ui::CommandButton cmdFs{&fra3};

  ui::Frame Frame3{sstFz.page(0)};
  ui::TextBox txtBf{&Frame3};
  ui::CommandButton cmdBl{&Frame3};
  ui::CommandButton cmdBb{&Frame3};
  ui::CommandButton cmdBk{&Frame3};

  ui::Frame fraAs{sstFz.page(0)};
  ui::ControlArray<ui::OptionButton> optAp{&fraAs};
  ui::Label Label17{&fraAs};
  ui::ControlArray<ui::Label> Label5{&fraAs};
  ui::TextBox txtX1{&fraAs};
  ui::TextBox txtB1{&fraAs};
  ui::TextBox txtM1{&fraAs};
  ui::TextBox txtC1{&fraAs};
  ui::CommandButton cmdQu{&fraAs};
  ui::CommandButton cmdBj{&fraAs};
  ui::CommandButton cmdSn{&fraAs};
  // cmdCk: 0 on page 1, 1 in picMl, 2 in Frame9, 3 on page 3, 4 in fraAs
  ui::ControlArray<ui::CommandButton> cmdCk{&fraAs};

  // page 1 图片录入 (the shared controls are designed here)
  ui::PictureBox picMl{sstFz.page(1)};
  ui::Label lblMk{sstFz.page(1)};
  ui::Label lblXc{sstFz.page(1)};
  ui::ComboBox cboBm{sstFz.page(1)};
  ui::DataControl datLr{sstFz.page(1)};
  ui::CommonDialog dlg1{sstFz.page(1)};
  ui::SaveJpg savJ1{sstFz.page(1)};
  ui::Shape shpB1{sstFz.page(1)};
  ui::ListBox lstSu{sstFz.page(1)};
  ui::Label lblJl{sstFz.page(1)};
  ui::Label lbl1{sstFz.page(1)};
  ui::ControlArray<ui::Label> lblBx{sstFz.page(1)};  // 0 on page 3, 1 on page 1
  ui::ControlArray<ui::CommandButton> cmdBh{sstFz.page(1)};
  ui::TextBox txtB0{sstFz.page(1)};
  // the input and folder panel
  ui::DriveListBox drv1{&picMl};
  ui::DirListBox dir1{&picMl};
  ui::FileListBox fil1{&picMl};
  ui::Frame fraLy{&picMl};
  ui::ControlArray<ui::OptionButton> optYl{&fraLy};
  ui::Frame fraFs{&picMl};
  ui::ControlArray<ui::OptionButton> optCz{&fraFs};
  ui::TextBox txtMl{&picMl};
  ui::Label lblGy{&picMl};
  ui::ListBox lstSb{&picMl};
  ui::Label lbl10{&picMl};
  ui::Label lbl7{&picMl};
  ui::Label lbl11{&picMl};
  ui::Label lbl12{&picMl};
  ui::Label lbl13{&picMl};
  ui::Label lbl14{&picMl};
  ui::Label lblB0{&picMl};
  ui::ControlArray<ui::Label> lblB1{&picMl};
  ui::Label lbl8{&picMl};
  ui::Label lbl9{&picMl};
  ui::ControlArray<ui::Label> lblMb{&picMl};
  ui::ControlArray<ui::TextBox> txtYb{&picMl};
  ui::ListBox lstDy{&picMl};
  ui::CheckBox chkZd{&picMl};
  ui::CommandButton cmdQx{&picMl};
  ui::CommandButton cmdLr{&picMl};
  ui::CommandButton cmdQ1{&picMl};
  ui::CommandButton cmdMj{&picMl};
  ui::CommandButton cmdMs{&picMl};
  ui::CommandButton cmdMq{&picMl};
  ui::CommandButton cmdMx{&picMl};
  ui::Label lblJm{&picMl};
  ui::TextBox txtJm{&picMl};

  // page 2 图册编辑
  ui::Frame Frame8{sstFz.page(2)};
  ui::Label lblZs{&Frame8};
  ui::Label Label1{&Frame8};
  ui::ListBox lstBh{&Frame8};
  ui::ControlArray<ui::OptionButton> optP2{&Frame8};
  ui::Frame Frame9{sstFz.page(2)};
  ui::Label Label21{&Frame9};
  ui::ControlArray<ui::OptionButton> optBs{&Frame9};
  ui::ControlArray<ui::Label> lbl0{&Frame9};
  ui::TextBox txtXh{&Frame9};
  ui::TextBox txtBh{&Frame9};
  ui::TextBox txtRq{&Frame9};
  ui::Label lblDx{&Frame9};
  ui::Label lblGg{&Frame9};
  ui::TextBox txtB2{&Frame9};
  ui::DataControl datBj{&Frame9};
  ui::CheckBox chkLi{&Frame9};
  ui::CommandButton cmdQd{&Frame9};
  ui::CommandButton cmdSc{&Frame9};
  ui::Label Label3{sstFz.page(2)};
  ui::ControlArray<ui::OptionButton> optP1{sstFz.page(2)};
  ui::CommandButton cmdJh{sstFz.page(2)};
  ui::CommandButton cmdS1{sstFz.page(2)};
  ui::ProgressBar prg2{sstFz.page(2)};
  ui::Label lblZp{sstFz.page(2)};

  // page 3 图片转存
  ui::Shape Shape3{sstFz.page(3)};
  ui::Shape Shape4{sstFz.page(3)};
  ui::Label lbl5{sstFz.page(3)};
  ui::Label lblJs{sstFz.page(3)};
  ui::CommandButton cmdQb{sstFz.page(3)};
  ui::CommandButton cmdXb{sstFz.page(3)};
  ui::Frame fraMb{sstFz.page(3)};
  ui::ControlArray<ui::OptionButton> optMb{&fraMb};
  ui::Label lblY0{sstFz.page(3)};
  ui::Label lbl6{sstFz.page(3)};
  ui::Label lblLj{sstFz.page(3)};
  ui::Label lbl3{sstFz.page(3)};
  ui::CommandButton cmdWj{sstFz.page(3)};
  ui::CommandButton cmdQq{sstFz.page(3)};
  ui::CommandButton cmdFz{sstFz.page(3)};
  ui::CommandButton cmdYd{sstFz.page(3)};
  ui::ProgressBar prg3{sstFz.page(3)};
  ui::Frame fraWm{sstFz.page(3)};
  ui::Label lblWm{&fraWm};
  ui::TextBox txtWm{&fraWm};
  ui::ControlArray<ui::CommandButton> cmdWm{&fraWm};

  // the grid of the chosen album (page 1 by design; moved by the page switch)
  ui::Grid msgBm{sstFz.page(1)};

  // the picture viewer frame (moved onto the page that opens it)
  ui::Frame fraCk{sstFz.page(1)};
  ui::Label lblC1{&fraCk};
  ui::Label lblWj{&fraCk};
  ui::Shape shpWj{&fraCk};
  ui::Image imgWj{&fraCk};
  ui::CheckBox chkCk{&fraCk};
  ui::CommandButton cmdAz{&fraCk};
  ui::CommandButton cmdAq{&fraCk};
  ui::CommandButton cmdCg{&fraCk};
  ui::Label Label6{&fraCk};


  // above the tab strip's right end
  ui::CommandButton cmdBz{this};
  ui::CommandButton cmdFh{this};
  ui::CommandButton cmdGl{this};

  // ---- form-level state
  QString xzbm;                 // table name of the album chosen in cboBm
  QString ybm, yklj, mbbm, mklj;  // source / target table and database of an exchange
  QString tpwj;                 // picture file of the viewer
  QString tply;                 // viewer source: "w" the file, "s" the current row
  QString tsnr;                 // the step hint last shown
  QString dqml;                 // current folder of the folder panel
  bool ybc = false;             // nothing is left unsaved
  int16_t ckan = 0;             // cmdCk element that opened the viewer
  int16_t czbz = 0;             // step of the input and transfer wizards
  int16_t xzsl = 0;             // files selected in the file list
  dao::Recordset tcanjl;        // the category buttons the editor works on
  dao::Database wbk;            // the other database of an exchange
  bool tcanNew = false;         // tcanjl holds a row begun by "添 加"
  QString anwj;                 // picture file chosen in the viewer for the button being added or changed

  // ---- window buttons and album picker (frmsz.cpp)
  void cboBm_Click();
  void cboBm_KeyPress(int& KeyAscii);
  void cmdFh_Click();
  void cmdGl_Click();
  void cmdBz_Click();
  void cmdCg_Click();
  void fraAs_Click();
  void picMl_MouseDown(int Button, int Shift, float X, float Y);

  // ---- page switch and hints (frmsz_pages.cpp)
  void sstFz_Click(int PreviousTab);
  void sstFz_MouseMove(int Button, int Shift, float X, float Y);
  void xzfy();
  void bsxz(bool flag);
  void czts(int16_t code);
  void ycbh();
  void bhan();
  static int16_t wzcd(const QString& text);
  // The album picker's entry for a table name, -1 when none.
  int pickerIndexOf(const QString& table) const;

  // ---- page 0: settings, catalogue, backup (frmsz_setup.cpp)
  void cmdBt_Click();
  void chkB1_GotFocus(int Index);
  void chkB1_Click(int Index);
  int chkKeep[2] = {0, 0};  // the switches as stored (outside an edit they stay so)
  bool chkQuiet = false;    // code is setting the switches
  void txtXt_Change();
  void cboFc_Click();
  void cmdJl_Click();
  void cmdSx_Click();
  void cmdFc_Click();
  void cmdFs_Click();
  void txtBa_LostFocus();
  void txtBf_LostFocus();
  void txtBb_GotFocus();
  void txtBz_GotFocus();
  void txt1c_GotFocus();
  void cmdBb_Click();
  void cmdBl_Click();
  void cmdBk_Click();
  // The backup file's name completed to end in "kwem.mdb".
  static QString completeBackupPath(const QString& path);

  // ---- page 0: category buttons; viewer; pictures (frmsz_buttons.cpp)
  void cmdQu_Click();
  void cmdBj_Click();
  void cmdSn_Click();
  void optAp_Click(int Index);
  void optP2_Click(int Index);
  void anbc();
  void anjl();
  void txtB1_Change();
  void txtB1_GotFocus();
  void txtB1_KeyDown(int& KeyCode, int Shift);
  void txtB1_LostFocus();
  void txtC1_GotFocus();
  void txtM1_GotFocus();
  void txtM1_KeyDown(int& KeyCode, int Shift);
  void txtX1_KeyDown(int& KeyCode, int Shift);
  void lstBh_Click();
  void cmdCk_Click(int Index);
  void chkCk_Click();
  void cmdAz_Click();
  void cmdAq_Click();
  void imgWj_DblClick();
  // Stores the picture file into the 图片 field of rs's current row (begun by
  // the caller); fmt "j" stores a file named "...bmp" as JPEG. replace: the
  // row is only positioned, bctp edits and updates it itself.
  void bctp(const QString& path, dao::Recordset& rs, const QString& fmt, bool replace = false);
  // Writes the 图片 field of rs's current row to the file name (".jpg" added
  // when it does not end so); returns false when no file was made.
  static bool dctb(const dao::Recordset& rs, QString& name);

  // ---- page 1: picture input (frmsz_input.cpp)
  QString syzd;                 // index field of the other database's table
  QString dyzd[11][2];          // field mapping: (target field, source field)
  int16_t dyxh = -1;            // mapping row with the focus; then the mapped count
  bool dywc = false;            // the mapping is finished
  bool lrzz = false;            // the last input was stopped by a failed read or write (its message said so)
  void optYl_Click(int Index);
  void optCz_Click(int Index);
  void drv1_Change();
  void dir1_Change();
  void dir1_Click();
  void fil1_PathChange();
  void fil1_Click();
  void txtMl_Change();
  void cmdLr_Click();
  void cmdQx_Click();
  void cmdQ1_Click();
  void lstSb_Click();
  void lstDy_Click();
  void txtYb_GotFocus(int Index);
  void txtYb_Change(int Index);
  void mlcl();
  void cxdy();
  void lrtc();
  int wjlr();
  int sklr();
  // The steps of an input from another database that may wait for something:
  // reading the source (a group of consecutive reads), taking a record's check
  // from the worker threads, committing a batch.
  enum class InputStep { ReadSource, TakeCheck, Commit };
  // Runs before each such step, when the run holds no lock on the source
  // (tests put another program's writes and locks there).
  std::function<void(InputStep)> beforeInputStep;
  // The part of a file name before its first "." reads as a number.
  static bool zhjy(const QString& name);
  // The next picture number of a table: one above its highest (1 when empty).
  static int nextNumber(dao::Recordset& rs);
  QString joinPath(const QString& name) const;
  // Opens another database into wbk and lists its tables in lstSb; returns
  // why none are listed (not a database, an empty file, no tables, locked),
  // empty when tables are listed.
  QString listTables(const QString& path);

  // ---- page 3: picture transfer (frmsz_transfer.cpp)
  int wmxh = 0;  // entry of lstSu whose file name is asked
  // Runs in a copy to another database when a picture's thumbnail has been
  // read and its bytes are not yet (tests put another program's write there).
  std::function<void()> beforePictureBytes;
  void cmdQb_Click();
  void cmdXb_Click();
  void lstSu_Click();
  void optMb_Click(int Index);
  void cmdMj_Click();
  void cmdMs_Click();
  void cmdMq_Click();
  void cmdMx_Click();
  void cmdWj_Click();
  void cmdFz_Click();
  void cmdYd_Click();
  void copyOrMove(ui::CommandButton& button, const QString& verb);
  void cmdWm_Click(int Index);
  void txtWm_Change();
  void txtWm_LostFocus();
  void cmdQq_Click();
  void fzzb();
  void fzyd(const QString& mode);
  QString albumTitle() const;
  void selectionChanged();
  void listNumbers(dao::Recordset& rs);
  void emptySelection();
  // Folder names typed by the user: one name, no path, no control characters.
  static bool plainName(const QString& name);
  // File names: a plain name that does not begin with ".".
  static bool plainFileName(const QString& name);
  void refuseTypedName();

  // ---- page 2: record list and editor (frmsz_edit.cpp)
  void msgBm_Click();
  void datBj_Reposition();
  void optBs_Click(int Index);
  void optP1_Click(int Index);
  void cmdS1_Click();
  void cmdJh_Click();
  void cmdQd_Click();
  void cmdSc_Click();
  void cmdBh_Click(int Index);
  void cmdBh_MouseMove(int Index, int Button, int Shift, float X, float Y);
  void lstBh_DblClick();
  void txtXh_LostFocus();
  // The record editor's save step. Asked: it stopped at its question
  // (nothing stored, the edit stays open); Failed: the record could not be
  // stored, which it has said, and the editor shows the record as stored.
  enum class Saving { Done, Asked, Failed };
  Saving bjbc();
  // The editor's boxes as last read from the record shown (number, codes,
  // pixels, size, date, remark), and putting them back into the boxes.
  QStringList storedRecord;
  void showStoredRecord(const QStringList& values);
  void lstBh_MouseMove(int Button, int Shift, float X, float Y);
  QString pxzd;  // sort field of page 2: "序号", "日期" or "编号"

 private:
  void layoutPage0();
  void layoutPage1();
  void layoutPage2();
  void layoutPage3();
  void layoutViewer();
  void wire();
  void showPage0();
  void showPage1();
  void showPage2();
  void showPage3();
  void lockButtonBoxes(bool locked);
  bool editingButton() const;
  // The viewer shows a file chosen for the button being added or changed
  // (not the stored picture, nor a file chosen for something else).
  bool buttonFileShown() const;
  void setBackupIdle();
  void bindAlbum(const QString& source);
};
