// The editor's commands: the toolbar's dispatch, the editing commands enabled
// as a group, the toolbar and hint switches kept in the settings row, the
// step hints, help, return and exit.
#include "editor/frmcl.h"

#include "data/tables.h"
#include "dialogs/frmbz.h"
#include "platform/runtime/basic.h"
#include "viewer/frmtp.h"
#include "viewer/mektp.h"

// ---- toolbar ---------------------------------------------------------------------

void frmCl::tlb1_ButtonClick(ui::ToolButton& Button) {
  using H = void (frmCl::*)();
  // Pairs a toolbar button's key with the member function that handles it.
  struct Entry {
    const char* key;
    H handler;
  };
  // Searched in order and the first matching key wins. A key not listed here does nothing. Several
  // keys differ from their handlers' names, such as "ts" for mnuTg and "tc" for mnuGb.
  static const Entry table[] = {
      {"wk", &frmCl::mnuCw_Click}, {"sk", &frmCl::mnuCs_Click}, {"ty", &frmCl::mnuTy_Click},
      {"sy", &frmCl::mnuSy_Click}, {"xy", &frmCl::mnuXy_Click}, {"hy", &frmCl::mnuHy_Click},
      {"sf", &frmCl::mnuSf_Click}, {"cj", &frmCl::mnuCj_Click}, {"xz", &frmCl::mnuXz_Click},
      {"fs", &frmCl::mnuFs_Click}, {"fc", &frmCl::mnuFc_Click}, {"at", &frmCl::mnuAt_Click},
      {"bc", &frmCl::mnuBc_Click}, {"lc", &frmCl::mnuLc_Click}, {"cx", &frmCl::mnuCx_Click},
      {"ts", &frmCl::mnuTg_Click}, {"gj", &frmCl::mnuGx_Click}, {"bz", &frmCl::mnuBz_Click},
      {"fh", &frmCl::mnuFh_Click}, {"tc", &frmCl::mnuGb_Click},
  };
  const QString key = Button.Key();
  for (const Entry& e : table) {
    if (key == QLatin1String(e.key)) {
      (this->*e.handler)();
      return;
    }
  }
}

// Buttons 5 to 8 ignore enable. They follow only whether the state starts with 'k', as takeRow
// sets it for a picture taken from an album. The other buttons and menus listed here follow
// enable.
void frmCl::szan(bool enable) {
  const bool album = czzt.startsWith(QLatin1Char('k'));
  for (int i = 5; i <= 8; ++i) button(i).setEnabled(album);
  for (int i : {10, 11, 12, 13, 14, 16}) button(i).setEnabled(enable);
  for (ui::Menu* m : {&mnuCl, &mnuAt, &mnuSf, &mnuCj, &mnuXz, &mnuFs, &mnuFc}) m->setEnabled(enable);
}

// ---- switches ----------------------------------------------------------------------

void frmCl::mnuGx_Click() {
  // The switch is stored in the first row of the settings table. Edit must come before the field
  // is written, and Update stores it.
  dao::Recordset rs = mekTp::sjk.OpenRecordset(qvdata::kSettingsTable);
  rs.MoveFirst();
  rs.Edit();
  // The caption tells the current state: "显示工具条" means the toolbar is hidden now, so this branch
  // shows it.
  if (mnuGx.Caption() == QStringLiteral("显示工具条")) {
    gjtg = 330;
    rs(qvdata::settings::kEditorToolbar) = rt::Variant(true);
    mnuGx.setCaption(QStringLiteral("隐藏工具条"));
    button(24).setImage(QStringLiteral("gg"));
    button(24).setToolTipText(QStringLiteral("隐藏工具条"));
  } else {
    gjtg = 0;
    rs(qvdata::settings::kEditorToolbar) = rt::Variant(false);
    mnuGx.setCaption(QStringLiteral("显示工具条"));
    button(24).setImage(QStringLiteral("gj"));
    button(24).setToolTipText(QStringLiteral("显示工具条"));
  }
  rs.Update();
  // The picker's top follows the toolbar offset, 330 when shown and 200 when hidden. This matches
  // the top that mnuCs computes.
  if (picCs.Visible()) picCs.setTop(gjtg == 0 ? 200 : gjtg);
  // The work area is laid out again, and the hint is recentred on the new picGd top.
  pmsz();
  txtTs.Move((Width() - txtTs.Width()) / 2, picGd.Top());
  gdwz();
}

void frmCl::mnuTg_Click() {
  dao::Recordset rs = mekTp::sjk.OpenRecordset(qvdata::kSettingsTable);
  rs.MoveFirst();
  rs.Edit();
  // As in mnuGx, the caption holds the state: "关闭提示" means hints are on now.
  if (mnuTg.Caption() == QStringLiteral("关闭提示")) {
    rs(qvdata::settings::kEditorHints) = rt::Variant(false);
    mnuTg.setCaption(QStringLiteral("打开提示"));
    button(23).setImage(QStringLiteral("ts"));
    button(23).setToolTipText(QStringLiteral("打开提示"));
  } else {
    rs(qvdata::settings::kEditorHints) = rt::Variant(true);
    mnuTg.setCaption(QStringLiteral("关闭提示"));
    button(23).setImage(QStringLiteral("tg"));
    button(23).setToolTipText(QStringLiteral("关闭提示"));
  }
  rs.Update();
  // Showing the current state's hint again lets tscz apply the new caption to the hint's
  // visibility. State "00" has no hint to show.
  if (czzt != QStringLiteral("00")) tscz(czzt);
}

// ---- hints ---------------------------------------------------------------------------

int32_t frmCl::wzcd(const QString& text) { return rt::Cp936Width(text); }

// Takes the first entry whose codes hold code. An unknown code keeps the previous text but still
// resizes and places it.
void frmCl::tscz(const QString& code) {
  struct Hint {
    QStringList codes;
    const char* text;
  };
  static const Hint hints[] = {
      {{"k0"}, "先选择图册，再在右边筛选，或直接按左边表格中相应记录选择。完成按“确定”，放弃选择按“取消”。"},
      {{"w1", "k1"}, "如果进行编辑操作请按相应菜单，也可重新打开图片。进行编辑操作只要不保存，不会对原有图片产生影响。"},
      {{"s1"}, "在对话框中填入缩放倍数，然后按“确定”或者回车显示缩放结果。缩放倍数可为整数或一、二位小数。"},
      {{"s2", "c2", "x2", "p1", "z1"},
       "按“保存”菜单，保存现在显示的图片(“保存”将覆盖原同名文件，“另存为”不覆盖)。也可继续进行其它编辑操作。"},
      {{"c1"}, "选择裁剪范围即用鼠标左键在范围的左上角向右下角拖动，完成后松开左键。按对话框中“确定”或回车显示裁剪结果。"},
      {{"x1"}, "在对话框中填入旋转角度，然后按“确定”或者回车显示旋转结果。旋转角度按反时针。旋转完成需要较长时间。"},
      {{"a1"}, "先确定裁剪方式：“固定尺寸”从点击处选择100＊75像素；“固定比例”拖动鼠标总自动保持固定长宽比为4/3。"},
      {{"a2"}, "在对话框中按“显示”按钮，查看裁剪效果，并准备进行下一步。"},
      {{"a3"}, "在对话框中选择保存位置，然后在出现的对话框中进行相应操作后按“确定”按钮可进入保存操作。"},
  };
  for (const Hint& h : hints) {
    if (h.codes.contains(code)) {
      txtTs.setText(QString::fromUtf8(h.text));
      break;
    }
  }
  // Each width unit is 90 twips, plus a 60 twip margin. For example, a width of 40 gives 40 * 90 +
  // 60 = 3660, centred across the form.
  const float w = float(wzcd(txtTs.Text())) * 90 + 60;
  txtTs.Move((Width() - w) / 2, picGd.Top(), w, txtTs.Height());
  // The hint is visible only while hints are switched on, and is then brought in front of the
  // picture.
  txtTs.setVisible(mnuTg.Caption() == QStringLiteral("关闭提示"));
  if (txtTs.Visible()) txtTs.ZOrder(0);
}

// ---- help, return, exit -----------------------------------------------------------------

void frmCl::mnuBz_Click() { frmBz::openForEditor(); }

void frmCl::mnuFh_Click() {
  // The viewer form is shown before this form unloads.
  ui::form<frmTp>().Show();
  ui::Unload(*this);
}

void frmCl::mnuGb_Click() { ui::End(); }
