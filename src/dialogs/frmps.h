// frmPs: the colour scheme dialog. Shows each scheme of tcys with its preview
// picture and its four colours, stores the chosen scheme as the current one
// (tcsz.颜色) and lets the user pick the colours of scheme "5".
#pragma once

#include <QString>

#include "platform/dao/dao.h"
#include "platform/ui/ui.h"

class frmPs : public ui::Form {
 public:
  frmPs();

  // ---- controls (in the order they stack, the first at the back)
  ui::ControlArray<ui::Shape> Shape1{this};
  ui::Label lblBt{this};
  ui::Image imgXs{this};
  ui::Label Label1{this};
  ui::ComboBox cboFa{this};
  ui::Label lblFa{this};
  ui::Label lblTs{this};
  ui::CommandButton cmdQx{this};
  ui::CommandButton cmdQd{this};
  ui::CommandButton cmdGb{this};
  ui::ControlArray<ui::Label> lblB0{this};
  ui::Label lblB2{this};
  ui::Shape shpCt{this};
  ui::ControlArray<ui::TextBox> txtYs{this};
  ui::Line Line1{this}, Line2{this}, Line3{this}, Line4{this}, Line5{this}, Line8{this}, Line9{this};
  ui::CommonDialog dlg1{this};

  // The scheme shown last (its tcys row).
  dao::Recordset rs;

  // ---- handlers
  void Form_Load() override;
  void Form_Activate() override;
  void Form_Unload(int& Cancel) override;
  void cboFa_Click();
  void txtYs_GotFocus(int Index);
  void cmdQd_Click();
  void cmdQx_Click();
  void cmdGb_Click();

  // The number of the scheme on show ("" when none).
  QString shownScheme() const;

  // Designed colours of the swatches, kept when a scheme gives none.
  static constexpr ui::Color kDesignOuter = 0x00008000;   // lblB0(2): 外框
  static constexpr ui::Color kDesignFill = 0x0000C000;    // lblB2, lblB0(0): 填充
  static constexpr ui::Color kDesignInner = 0x0000FFFF;   // lblB0(1): 内框
  static constexpr ui::Color kDesignWindow = 0x00C0C0C0;  // shpCt: 窗体
};
