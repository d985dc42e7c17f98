// Page 2 图册编辑: the record list of the chosen album and the record boxes.
// The grid click also serves page 0, where it loads a category button.
#include "management/frmsz.h"

#include "data/tables.h"
#include "platform/runtime/basic.h"
#include "platform/runtime/format.h"
#include "platform/ui/errors.h"
#include "viewer/mektp.h"

namespace {

QString text(const rt::Variant& v) { return v.isNull() ? QString() : v.toString(); }

}  // namespace

void frmSz::msgBm_Click() {
  const int row = msgBm.Row();
  if (row < 1) return;
  if (sstFz.Tab() == 0) {
    // The grid shows the recordset's rows in its order.
    if (!ui::ResumeNext([&] { datBj.Recordset().SetAbsolutePosition(row - 1); })) return;
    anjl();
    return;
  }
  const QString number = msgBm.TextMatrix(row, 0);
  ui::ResumeNext([&] { datBj.Recordset().FindFirst(QStringLiteral("序号 = ?"), {rt::Variant(rt::Val(number))}); });
}

void frmSz::datBj_Reposition() {
  if (sstFz.Tab() != 2) return;
  dao::Recordset& rs = datBj.Recordset();
  ui::ResumeNext([&] { txtXh.setText(text(rs(qvdata::album::kNumber).Value())); });
  ui::ResumeNext([&] { txtBh.setText(text(rs(qvdata::album::kCodes).Value())); });
  ui::ResumeNext([&] { lblDx.setCaption(text(rs(qvdata::album::kSize).Value())); });
  ui::ResumeNext([&] { lblGg.setCaption(text(rs(qvdata::album::kPixels).Value())); });
  ui::ResumeNext([&] { txtRq.setText(text(rs(qvdata::album::kDate).Value())); });
  ui::ResumeNext([&] { txtB2.setText(text(rs(qvdata::album::kRemark).Value())); });
}

void frmSz::optBs_Click(int) {
  if (xzbm.isEmpty()) return;
  ui::ResumeNext([&] { bindAlbum(QStringLiteral("SELECT * FROM ") + xzbm + QStringLiteral(" ORDER BY [序号]")); });
}

void frmSz::optP1_Click(int) {}
void frmSz::cmdS1_Click() {}
void frmSz::cmdJh_Click() {}
void frmSz::cmdQd_Click() {}
void frmSz::cmdSc_Click() {}
void frmSz::cmdBh_Click(int) {}
void frmSz::cmdBh_MouseMove(int, int, int, float, float) {}
void frmSz::lstBh_DblClick() {}
void frmSz::txtXh_LostFocus() {}
void frmSz::bjbc() {}
