// frmCl: the picture editor. A picture opened from a file or from an album is
// zoomed, cropped, rotated and flipped with a multi-step undo kept in the
// database (tccx), saved back into its album row or file or into a new file,
// and made into 100 x 75-pixel category button pictures.
//
// The class is split over several files by concern:
//   frmcl.cpp           designed layout, wiring, load, work-area layout
//   frmcl_commands.cpp  toolbar dispatch, enable states, switches, hints,
//                       help, return and exit
//   frmcl_open.cpp      opening a file, the album picker and album navigation
//   frmcl_edit.cpp      the edit dialog, zoom, crop, rotation, flips and the
//                       selection rectangle
//   frmcl_save.cpp      undo history, saving and button pictures
//   clpictures.cpp      the pictures kept with the window (toolbar images,
//                       placeholders)
//
// Picture sizes are kept in 32-bit twips: today's photos are far larger than
// the 32767 twips (2184 pixels) a 16-bit size could hold.
#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <stdexcept>

#include "platform/dao/dao.h"
#include "platform/ui/datacontrol.h"
#include "platform/ui/grid.h"
#include "platform/ui/slider.h"
#include "platform/ui/toolbar.h"
#include "platform/ui/ui.h"

class frmCl : public ui::Form {
 public:
  frmCl();
  ~frmCl() override;

  // ---- form events
  void Form_Load() override;
  void Form_Resize() override;

  // ---- menus
  ui::Menu mnuDk{this, QStringLiteral("打开(&D)")};
  ui::Menu mnuCw{&mnuDk, QStringLiteral("从文件")};
  ui::Menu mnuCs{&mnuDk, QStringLiteral("从图册")};
  ui::Menu mnuQh{this, QStringLiteral("切换(&Q)")};
  ui::Menu mnuTy{&mnuQh, QStringLiteral("第一张")};
  ui::Menu mnuSy{&mnuQh, QStringLiteral("上一张")};
  ui::Menu mnuXy{&mnuQh, QStringLiteral("下一张")};
  ui::Menu mnuHy{&mnuQh, QStringLiteral("最后一张")};
  ui::Menu mnuCl{this, QStringLiteral("处理(&L)")};
  ui::Menu mnuSf{&mnuCl, QStringLiteral("缩 放")};
  ui::Menu mnuCj{&mnuCl, QStringLiteral("裁 剪")};
  ui::Menu mnuXz{&mnuCl, QStringLiteral("旋 转")};
  ui::Menu mnuFs{&mnuCl, QStringLiteral("水平翻转")};
  ui::Menu mnuFc{&mnuCl, QStringLiteral("垂直翻转")};
  ui::Menu mnuAt{this, QStringLiteral("按钮图片(&A)")};
  ui::Menu mnuB0{this, QStringLiteral("保存(&B)")};
  ui::Menu mnuBc{&mnuB0, QStringLiteral("保  存")};
  ui::Menu mnuLc{&mnuB0, QStringLiteral("另存为")};
  ui::Menu mnuCx{this, QStringLiteral("撤消(&C)")};
  ui::Menu mnuGj{this, QStringLiteral("工具(&G)")};
  ui::Menu mnuTg{&mnuGj, QStringLiteral("关闭提示")};
  ui::Menu mnuGx{&mnuGj, QStringLiteral("显示工具条")};
  ui::Menu mnuBz{this, QStringLiteral("帮助(&Z)")};
  ui::Menu mnuFh{this, QStringLiteral("返回(&F)")};
  ui::Menu mnuGb{this, QStringLiteral("退出(&T)")};

  // ---- controls (in the order they stack, the first at the back)
  ui::ImageList ils0{this};
  ui::Shape shpBj{this};
  ui::PictureBox picGd{this};
  ui::PictureBox picMb{&picGd};  // the work copy, never shown
  ui::PictureBox picYu{&picGd};
  ui::Image img1{&picYu};
  ui::Shape shpBk{&picYu};
  ui::Shape shpYu{&picYu};
  ui::TextBox txtCc{&picYu};
  ui::CommonDialog dlg1{&picYu};
  ui::HScrollBar hsc1{this};
  ui::VScrollBar vsc1{this};
  ui::Toolbar tlb1{this};
  ui::DataControl datBj{this};
  ui::SaveJpg savJ1{this};

  // the album picker
  ui::PictureBox picCs{this};
  ui::Label lblXc{&picCs};
  ui::ComboBox cboBm{&picCs};
  ui::Shape shpB2{&picCs};
  ui::Image img0{&picCs};
  ui::Label lbl1{&picCs};
  ui::ControlArray<ui::CommandButton> cmdBh{&picCs};
  ui::TextBox txtB0{&picCs};
  ui::Label lblJ1{&picCs};
  ui::Label lblCl{&picCs};
  ui::Shape Shape1{&picCs};
  ui::Image imgCl{&picCs};
  ui::CommandButton cmdQd{&picCs};
  ui::CommandButton cmdQx{&picCs};

  // the edit dialog
  ui::PictureBox picCq{this};
  ui::Label Label2{&picCq};
  ui::Label lblCq{&picCq};
  ui::ControlArray<ui::CommandButton> cmdCq{&picCq};
  ui::TextBox txtCq{&picCq};
  ui::Label lbl2{&picCq};
  ui::ProgressBar prg1{&picCq};
  ui::ControlArray<ui::Line> linJd{&picCq};
  ui::ControlArray<ui::Line> Line1{&picCq};

  // the button-picture panel
  ui::PictureBox picAn{this};
  ui::Label Label19{&picAn};
  ui::Label lblAn{&picAn};
  ui::Frame fraCj{&picAn};
  ui::Frame fraWz{&picAn};
  ui::ControlArray<ui::OptionButton> optAn{&fraCj};  // 0, 1 in fraCj; 2, 3 in fraWz
  ui::ControlArray<ui::Label> lblAs{&picAn};
  ui::CommandButton cmdCk{&picAn};
  ui::CommandButton cmdAg{&picAn};
  ui::Line Line2{&picAn};
  ui::Line Line3{&picAn};
  ui::Line Line4{&picAn};
  ui::Line Line5{&picAn};

  // The grid of the album picker, which the button-picture steps move into
  // their panel. It lives on the window and follows the panel it belongs to
  // (gdwz), drawn over it.
  ui::Grid msgBm{this};

  // the hint box, over everything
  ui::TextBox txtTs{this};

  // ---- form-level state
  int32_t tpkd = 0, tpgd = 0;  // picture size, twips
  int32_t xskd = 0, xsgd = 0;  // visible part, twips
  int32_t gjtg = 0;            // toolbar height
  QString czzt;                // step state
  int32_t ydx = 0, ydy = 0;    // source origin of the last zoom or crop
  int32_t xkx = 0, xky = 0, xkk = 0, xkg = 0;  // selection
  bool tdbz = false;           // dragging the selection
  QString wjlj;                // path of the open file ("" for an album picture)
  QString xzbm;                // album chosen in the picker
  QString tpbt;                // source text
  QString bjls;                // edit history
  int32_t bcdx = 0;            // bytes of the last picture stored into a field
  int32_t cxbs = 0;            // undo steps held
  bool cxbz = false;           // undo mode
  QString cxlb;                // opening code and the ids of the held steps
  bool gridInButtonPanel = false;  // msgBm belongs to picAn (else to picCs)
  // The album row the open picture was taken from: "保  存" writes into this
  // very row, whatever the picker's data control shows by then.
  dao::Recordset bjjl;
  QByteArray bjsq;
  // The picker's album recordset while the button-picture steps have the
  // data control on the button table.
  dao::Recordset albumRs;
  QString albumSource;

  // ---- procedures
  void pmsz();
  void pmfy();
  void gdcl();
  void gdwz();  // places the grid over the panel it belongs to
  void szan(bool enable);
  void tscz(const QString& code);
  static int32_t wzcd(const QString& text);
  // A file length in KB (1024 bytes) as the album's 大小 holds it: the number
  // that its text with three decimals reads as.
  static double sizeKB(int64_t bytes);
  void cwdc();
  // Shows the open picture and starts its history; false when its first
  // step could not be stored (the editor is then back without a picture).
  bool xstp();
  void bhan();
  void tpqh(const QString& direction);
  void czdh(const QString& mode);
  void tpxz();
  // Records the step; raises StepNotStored (its row removed again) when the
  // step cannot be stored.
  void cxcz();
  // Stores the image of a picture box into the 图片 field of rs's current
  // row (as JPEG for "j"); `more` sets further fields in the same edit. The
  // row keeps its old picture when anything fails.
  void bcsk(ui::PictureBox& box, dao::Recordset& rs, const QString& format,
            const std::function<void(dao::Recordset&)>& more = {});

  // ---- handlers
  void mnuDk_Click();
  void mnuCl_Click();
  void mnuB0_Click();
  void hsc1_Change();
  void vsc1_Change();
  void txtTs_Click();
  void tlb1_ButtonClick(ui::ToolButton& Button);
  void mnuGx_Click();
  void mnuTg_Click();
  void mnuBz_Click();
  void mnuFh_Click();
  void mnuGb_Click();
  void mnuCw_Click();
  void mnuCs_Click();
  void cboBm_Click();
  void cmdBh_Click(int Index);
  void cmdBh_MouseMove(int Index, int Button, int Shift, float X, float Y);
  void datBj_Reposition();
  void cmdQd_Click();
  void cmdQx_Click();
  void mnuTy_Click();
  void mnuSy_Click();
  void mnuXy_Click();
  void mnuHy_Click();
  void mnuSf_Click();
  void mnuCj_Click();
  void mnuXz_Click();
  void mnuFs_Click();
  void mnuFc_Click();
  void cmdCq_Click(int Index);
  void txtCq_Change();
  void txtCq_GotFocus();
  void txtCq_KeyDown(int& KeyCode, int Shift);
  void picYu_MouseDown(int Button, int Shift, float X, float Y);
  void picYu_MouseMove(int Button, int Shift, float X, float Y);
  void picYu_MouseUp(int Button, int Shift, float X, float Y);
  void picYu_DblClick();
  void picYu_DragDrop(ui::Control& Source, float X, float Y);
  void mnuCx_Click();
  void cmdAg_Click();
  void mnuBc_Click();
  void mnuLc_Click();
  void mnuAt_Click();
  void optAn_Click(int Index);
  void cmdCk_Click();
  void msgBm_Click();

  ui::ToolButton& button(int index) { return tlb1.Buttons(index); }

 private:
  struct StepNotStored : std::runtime_error {
    QString reason;
    explicit StepNotStored(const QString& r) : std::runtime_error("step not stored"), reason(r) {}
  };
  // cxcz for a step just made: false, after telling the user, when it could
  // not be stored; the caller then takes the edit back.
  bool recordStep();
  // The editor without a picture, as after taking back the first step.
  void noPicture();
  void buildLayout();
  void wireEvents();
  void restoreHeight();  // a window lower than 7200 twips back to 7200
  bool pictureOpen();    // false, after telling the user, while none is open
  bool rectangleShown() const;
  void selectionText(float X);
  void flip(bool horizontal);
  // Crop and rotation: the dialog opens with the command's own entry and
  // button disabled, and the button pictures with them.
  void dialogWithout(const QString& mode, ui::Menu& entry, int buttonIndex);
  // Writes the image of picYu as a BMP file, or as JPEG when the name ends
  // in "jpg"; the target is replaced only once the new file is complete.
  void writePictureFile(const QString& target);
  QString nextStepId() const;
  // Takes the data control's current row as the open picture; `fresh`
  // empties the undo table once the row's picture has loaded.
  void takeRow(bool fresh);
  bool onButtonTable() const;
  // Gives the picker's data control its album back after the button steps.
  void albumBinding();
};
