// The filter (number, date, category code), the page box, the pictures per
// page and the date panel.
#include "viewer/frmtp.h"

#include "data/tables.h"
#include "platform/runtime/basic.h"
#include "platform/ui/errors.h"
#include "viewer/mektp.h"
#include "viewer/tplock.h"
#include "viewer/tprules.h"

#include <cmath>

using ui::ResumeNext;

// Rebuilds the album recordset tcjl from dqbm, lbbh, rqtj and xhtj, then sets jlzs, zys, the
// status text and the page box. qswz returns to 0 and xhtj is updated even when dqbm is not an
// album table name, which returns before tcjl changes.
void frmTp::tpsx() {
  qswz = 0;
  // the number test: the boxes' test when they hold a valid one, else the last accepted
  if (auto s = viewer::numberTest(txtXh.Text(), txtXx.Text())) xhtj = *s;
  if (!qvdata::isAlbumTableName(mekTp::dqbm)) return;
  const viewer::FilterStatement st = viewer::filterStatement(mekTp::dqbm, lbbh, rqtj, xhtj);
  // tcjl is cleared before opening, so a failed open leaves no stale rows, and jlzs then counts 0.
  tcjl = dao::Recordset();
  rowsSql_ = st.sql;
  rowsParams_.clear();
  // Only the category code is bound as a parameter, and only when the statement asks for it.
  if (st.codeBound) rowsParams_ << rt::Variant(lbbh);
  ResumeNext([&] { tcjl = mekTp::sjk.OpenRecordset(rowsSql_, rowsParams_); });
  ResumeNext([&] {
    if (tcjl && tcjl.RecordCount() > 0) {
      // Moving to the last row and back makes RecordCount the full count.
      tcjl.MoveLast();
      tcjl.MoveFirst();
    }
  });
  jlzs = 0;
  ResumeNext([&] { jlzs = tcjl ? tcjl.RecordCount() : 0; });
  zys = viewer::pageCount(jlzs, myzs);
  // The date words go into the status only while a date test is set.
  ztwz = viewer::filterStatus(rqtj.isEmpty() ? QString() : rqwz, xhtj, jlzs, zys);
  ResumeNext([&] { sta1.Panels(3).setText(ztwz); });
  ResumeNext([&] { txtYh.setText(QStringLiteral("1")); });
}

// ---- the number test -----------------------------------------------------------

void frmTp::txtXh_Click() {
  // lstLs is shared by the number choices, the pictures-per-page choices and the album list, so it
  // is cleared and refilled here.
  lstLs.Clear();
  for (const char* e : {"序号任意", "序号=", "序号>", "序号<"}) lstLs.AddItem(QString::fromUtf8(e));
  lstLs.Move(txtXh.Left() + 70, 380, txtXh.Width(), 1000);
  lstLs.setVisible(true);
  lstLs.ZOrder(0);
}

void frmTp::txtXx_Click() { txtXh_Click(); }

void frmTp::txtXh_Change() {
  // Only the "序号任意" choice refilters at once; the other choices wait for a number in txtXx.
  if (txtXh.Text() != QStringLiteral("序号任意")) return;
  viewer::requireUnlocked(mekTp::sjk);
  tpsx();
}

void frmTp::txtXx_Change() {
  // only a whole number changes the filter
  if (!viewer::numberTest(txtXh.Text(), txtXx.Text())) return;
  viewer::requireUnlocked(mekTp::sjk);
  tpsx();
}

void frmTp::txtXx_LostFocus() {
  if (!viewer::numberTest(txtXh.Text(), txtXx.Text())) return;
  viewer::requireUnlocked(mekTp::sjk);
  tpsx();
}

void frmTp::txtXx_KeyPress(int& KeyAscii) {
  // The Enter key (13) draws the page with the current filter.
  if (KeyAscii != 13) return;
  viewer::requireUnlocked(mekTp::sjk);
  xstp();
}

// ---- pictures per page ------------------------------------------------------------

void frmTp::txtLs_Click() {
  lstLs.Clear();
  for (int i = 1; i <= 6; ++i) lstLs.AddItem(QString::number(i) + QStringLiteral("列"));
  lstLs.Move(txtLs.Left() + 70, 380, txtLs.Width(), 1140);
  lstLs.setVisible(true);
  lstLs.ZOrder(0);
}

void frmTp::txtLs_Change() {
  // The page is square: "3列" gives 3 * 3 = 9 pictures.
  const auto cols = viewer::columnsOf(txtLs.Text());
  if (!cols) return;  // only "1列" to "6列" choose a page size
  viewer::requireUnlocked(mekTp::sjk);
  myzs = *cols * *cols;
  ResumeNext([&] { txtYh.setText(QStringLiteral("1")); });
  ResumeNext([&] { tpsx(); });
  ResumeNext([&] {
    // The actual-size toggle applies only to one picture per page.
    button(20).setEnabled(myzs == 1);
    // a running show keeps its button, so it can always be stopped
    button(17).setEnabled(myzs == 1 || tmr2.Enabled());
  });
}

void frmTp::txtLs_KeyPress(int& KeyAscii) {
  if (KeyAscii != 13) return;
  viewer::requireUnlocked(mekTp::sjk);
  xstp();
}

// ---- the page box --------------------------------------------------------------------

double frmTp::pageBoxValue() {
  // pageBoxValue returns 0 when the text cannot be read or is not a number.
  double v = 0;
  ResumeNext([&] { v = rt::Val(txtYh.Text()); });
  return v;
}

void frmTp::txtYh_GotFocus() {
  txtYh.setSelStart(0);
  txtYh.setSelLength(txtYh.Text().size());
}

void frmTp::txtYh_Change() {
  const double v = pageBoxValue();
  if (v > 0) {
    // The box value becomes the page's first row; for example, a value of 3 with myzs 4 gives qswz
    // 8. A result above the int32 range leaves qswz unchanged.
    const double pos = std::nearbyint((v - 1) * myzs);
    if (pos <= 2147483647.0) qswz = static_cast<int32_t>(pos);
  } else {
    // A value of zero, a negative value or text that is not a number resets the box to 1.
    ResumeNext([&] { txtYh.setText(QStringLiteral("1")); });
  }
}

void frmTp::txtYh_KeyPress(int& KeyAscii) {
  // Change runs on every key, so qswz follows the box before Enter draws the page.
  ResumeNext([&] { txtYh_Change(); });
  if (KeyAscii != 13) return;
  viewer::requireUnlocked(mekTp::sjk);
  ResumeNext([&] { xstp(); });
}

// ---- the date panel --------------------------------------------------------------------

void frmTp::optRq_Click(int Index) {
  // rqbj holds the chosen comparison, which dateClause and dateWord read.
  rqbj = Index;
  txtR1.setLocked(false);
  txtR1.SetFocus();
}

void frmTp::txtR1_Change() {
  ResumeNext([&] {
    // The typing aid may rewrite the text. Its caret is clamped to the text length, and a negative
    // caret leaves the selection as it is.
    const viewer::TypedDate r = viewer::dateTypingAid(txtR1.Text());
    if (r.text != txtR1.Text()) txtR1.setText(r.text);
    if (r.caret >= 0) txtR1.setSelStart(std::min<int>(r.caret, txtR1.Text().size()));
  });
}

void frmTp::txtR1_KeyPress(int& KeyAscii) {
  if (KeyAscii == 13) cmdRq_Click();
}

void frmTp::cmdRq_Click() {
  // An empty or invalid date keeps the panel open and the filter unchanged.
  if (txtR1.Text().isEmpty()) return;
  // only a real calendar date becomes a date test
  const auto date = viewer::parseFilterDate(txtR1.Text());
  if (!date) return;
  viewer::requireUnlocked(mekTp::sjk);
  rqtj = viewer::dateClause(rqbj, *date);
  rqwz = QStringLiteral("日期") + viewer::dateWord(rqbj) + txtR1.Text().trimmed();
  picRq.setVisible(false);
  tpsx();
  xstp();
}

// Clears the date test and refilters, without drawing the page.
void frmTp::cmdRy_Click() {
  viewer::requireUnlocked(mekTp::sjk);
  rqtj.clear();
  rqwz.clear();
  picRq.setVisible(false);
  tpsx();
}

void frmTp::cmdRx_Click() { picRq.setVisible(false); }
void frmTp::cmdS0_Click() { picRq.setVisible(false); }

void frmTp::picRq_DragDrop(ui::Control& Source, float X, float Y) { Source.Move(X, Y); }
