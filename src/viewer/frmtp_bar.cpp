// The layout pass and the category button bar.
#include "viewer/frmtp.h"

#include "data/tables.h"
#include "platform/os/folders.h"
#include "platform/runtime/clock.h"
#include "platform/ui/errors.h"
#include "viewer/mektp.h"
#include "viewer/tplock.h"
#include "viewer/tprules.h"

#include <cmath>

using ui::ResumeNext;

namespace {

void setLine(ui::Line& l, const viewer::Line& v) {
  l.setX1(v.x1);
  l.setY1(v.y1);
  l.setX2(v.x2);
  l.setY2(v.y2);
}

}  // namespace

// Lays the form out from its current size. Width and height are rounded even and passed with
// mekTp::xpgd to layoutFor, and the resulting fields are copied onto the lines, panels, shapes,
// toolbar and picture boxes. Steps wrapped in ResumeNext can fail without stopping the steps after
// them.
void frmTp::Form_Resize() {
  // A WindowState of 1 leaves every control where it was.
  if (WindowState() == 1) return;  // minimised: nothing to lay out
  const int32_t W = viewer::roundEven(Width());
  const int32_t H = viewer::roundEven(Height());
  const viewer::Layout l = viewer::layoutFor(W, H, mekTp::xpgd);
  // These are kept on the form because other methods read them: drawPage passes tqk to
  // gridGeometry, and anxs passes angd to barGeometry.
  tqk = l.tqk;
  tqg = l.tqg;
  angd = l.angd;
  setLine(lin1, l.lin1);
  setLine(lin2, l.lin2);
  setLine(lin3, l.lin3);
  setLine(lin4, l.lin4);
  ResumeNext([&] { sta1.Panels(3).setWidth(l.panel3Width); });
  shpAb.Move(shpAb.Left(), l.shpAb.top, shpAb.Width(), l.shpAb.height);
  shpA1.Move(shpA1.Left(), l.shpA1.top, shpA1.Width(), l.shpA1.height);
  clb1.setWidth(l.clb1Width);
  tlb1.setWidth(l.tlb1Width);
  pic1.Move(l.pic1.left, l.pic1.top, l.pic1.width, l.pic1.height);
  ResumeNext([&] { button(13).setWidth(l.button13Width); });
  ResumeNext([&] { placeHosted(l); });
  // placeHosted has just moved the banner, so when xpm is set it is hidden here.
  if (xpm) picBq.setVisible(false);
  // The single-picture box takes the grid's rectangle, and img0 fills it from its own origin.
  pic0.Move(l.pic1.left, l.pic1.top, l.pic1.width, l.pic1.height);
  img0.Move(0, 0, pic0.Width(), pic0.Height());
  // The category bar is rebuilt because its buttons per page and gap depend on the new angd.
  ResumeNext([&] { anxs(); });
  // The demo album is never redrawn here. On a multi-picture page pic0 and imgSh are shown while
  // the page redraws, and drawPage hides them again at its end.
  if (mekTp::dqbm != qvdata::kDemoAlbum) {
    if (myzs > 1) {
      pic0.setVisible(true);
      imgSh.setVisible(true);
    }
    // a page that cannot be read (the database locked) stays as it is
    if (cxxs && ResumeNext([&] { viewer::requireUnlocked(mekTp::sjk); })) ResumeNext([&] { xstp(); });
  }
}

// Only the check boxes and the banner follow the layout; the text boxes keep fixed toolbar
// positions.
void frmTp::placeHosted(const viewer::Layout& l) {
  // In the toolbar's coordinates, as designed; the switches keep their
  // distance from the window's right edge and the banner stays centred.
  txtD1.Move(2460, 105);
  txtYh.Move(2670, 30);
  txtXh.Move(3810, 30);
  txtXx.Move(4350, 60);
  txtLs.Move(4770, 30);
  chkBq[0].Move(l.chkLabelsLeft, 15);
  chkBq[1].Move(l.chkFullLeft, -15);
  picBq.Move(l.bannerLeft, 20);
}

// ---- the category bar ---------------------------------------------------------------------

void frmTp::anxs() {
  // Picks the tcan rows whose 图册 contains the current album name (Instr > 0) and that have a
  // picture, in 序号 order. The album name is bound as a parameter.
  dao::Recordset rs;
  try {
    rs = mekTp::sjk.OpenRecordset(
        QStringLiteral("SELECT * FROM tcan WHERE Instr(图册, ?) > 0 And not IsNull(图片) ORDER BY [序号]"),
        {rt::Variant(mekTp::dqbm)});
  } catch (const std::exception&) {
    return;  // the bar stays as it was
  }
  const int rows = rs.RecordCount();
  // With no matching rows the buttons from the previous album stay on the bar.
  if (rows == 0) return;
  imgSy.setTop(shpAb.Top() + 150);
  // Every button is hidden first, so buttons left over from a longer earlier page disappear.
  for (int i = 0; i < viewer::kBarElements; ++i) imgAn[i].setVisible(false);
  // anqd is the 1-based row that opens the bar page. For example, with 10 rows an anqd of 13
  // becomes 1.
  if (anqd < 1 || anqd > rows) anqd = 1;  // a page past the rows starts again at the first
  rs.MoveFirst();
  // The move is counted from the first row: an anqd of 5 skips 4 rows.
  if (anqd > 1) rs.Move(anqd - 1);
  const viewer::BarGeometry g = viewer::barGeometry(angd);
  myan = g.perPage;
  anjj = g.gap;
  // anbh always gets kBarElements slots, so imgAn_Click can index any button. An empty slot means
  // that button has no code.
  anbh = QStringList();
  for (int i = 0; i < viewer::kBarElements; ++i) anbh << QString();
  for (int i = 0; i < myan; ++i) {
    // The picture is cleared before zrtp, so a row whose picture cannot be loaded shows blank
    // instead of the previous button's picture.
    imgAn[i].setPicture(ui::Picture());
    mekTp::zrtp(rs, qvdata::button::kPicture, imgAn[i]);
    ResumeNext([&] { imgAn[i].setToolTipText(rs(qvdata::button::kName).Value().toString()); });
    ResumeNext([&] { anbh[i] = rs(qvdata::button::kCode).Value().toString(); });
    imgAn[i].setHeight(1225);
    imgAn[i].setTop(viewer::barButtonTop(viewer::roundEven(shpAb.Top()), g, i));
    imgAn[i].setVisible(true);
    // After each button the cursor advances. Reaching EOF hides the next-page arrow and ends the
    // loop. For example, 3 rows with myan 5 fill buttons 0 to 2 and hide imgXy.
    rs.MoveNext();
    if (rs.EOF()) {
      imgXy.setVisible(false);
      break;
    }
    imgXy.setVisible(true);
  }
  // The selection marker belongs to the old buttons, so it is hidden.
  shpAn.setVisible(false);
  imgXy.setTop(shpAb.Height() + shpAb.Top() - 390);
}

// Handles a click on a category button. The unlock check runs outside ResumeNext, so a locked
// database stops the click before any state changes. cxxs is set so later resizes redraw the page.
void frmTp::imgAn_Click(int Index) {
  viewer::requireUnlocked(mekTp::sjk);
  ResumeNext([&] { imgAn[Index].setMousePointer(ui::vbHourglass); });
  cxxs = true;
  ResumeNext([&] {
    rt::Randomize();
    // With Rnd in [0,1) this picks a pmtp row from 7 to 12. For example, Rnd 0.5 gives floor(4) +
    // 6 = 10.
    const int n = static_cast<int>(std::floor(6 * rt::Rnd() + 1)) + 6;
    dao::Recordset pm = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM pmtp WHERE 序号 = ?"),
                                                 {rt::Variant(static_cast<int32_t>(n))});
    mekTp::zrtp(pm, qvdata::pagepicture::kPicture, img0);
  });
  ResumeNext([&] {
    shpAn.setTop(imgAn[Index].Top() - 10);
    shpAn.setVisible(true);
  });
  // the button's own code, kept when the bar was built
  ResumeNext([&] {
    // lbbh is replaced only when the clicked slot holds a code; otherwise the previous category
    // code stays.
    if (Index >= 0 && Index < anbh.size() && !anbh[Index].isEmpty()) lbbh = anbh[Index];
  });
  // tpsx refilters with the new code and resets qswz to 0, and xstp then draws the first page.
  ResumeNext([&] { tpsx(); });
  ResumeNext([&] { xstp(); });
  ResumeNext([&] {
    sta1.Panels(2).setText(tcbt + QStringLiteral("(") + mekTp::dqbm + QStringLiteral(")[") +
                           imgAn[Index].ToolTipText() + QStringLiteral("] 共 ") + QString::number(jlzs) +
                           QStringLiteral(" 张"));
  });
  ResumeNext([&] { imgAn[Index].setMousePointer(ui::vbDefault); });
  ResumeNext([&] {
    // The status shows position 0 when the filter found no rows, otherwise 1.
    sta1.Panels(3).setText(ztwz + QStringLiteral(" 第 ") + QString::number(jlzs == 0 ? 0 : 1) +
                           QStringLiteral(" 张"));
  });
  ResumeNext([&] { txtYh.setText(QStringLiteral("1")); });
}

// Goes back one bar page. A myan of 0 or less means the bar was never built. For example, anqd 11
// with myan 5 becomes 6, and anqd 4 becomes 1.
void frmTp::imgSy_Click() {
  if (myan <= 0) return;
  anqd = anqd > myan ? anqd - myan : 1;
  anxs();
  // On the first bar page the back arrow gets the 'ks' picture and an empty tooltip, and bkyd
  // treats that empty tooltip as an inactive back arrow.
  if (anqd == 1) {
    ResumeNext([&] {
      dao::Recordset tb = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tctb WHERE 文件名 = 'ks'"));
      mekTp::zrtp(tb, qvdata::ifpicture::kPicture, imgSy);
    });
    imgSy.setToolTipText(QString());
  }
  // anxs may have hidden the forward arrow, so it is shown again after going back.
  imgXy.setVisible(true);
}

void frmTp::imgXy_Click() {
  // Advances by one bar page. If this passes the last row, anxs resets anqd to 1. Giving the back
  // arrow a tooltip makes it active for bkyd.
  anqd += myan;
  anxs();
  ResumeNext([&] {
    dao::Recordset tb = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tctb WHERE 文件名 = 'sy'"));
    mekTp::zrtp(tb, qvdata::ifpicture::kPicture, imgSy);
  });
  imgSy.setToolTipText(QStringLiteral(" 上一页"));
}

// ---- the hover frame ------------------------------------------------------------------------

void frmTp::bkyd(ui::Control& target, bool isButton, bool isBack) {
  // Moves a four-line frame around the control under the pointer. The frame runs from 30 above the
  // control's rounded top to top + h, where h is 1245 for bar buttons and 255 for the arrows.
  const int32_t top = viewer::roundEven(target.Top());
  const int32_t h = isButton ? 1245 : 255;
  const bool inactiveBack = isBack && target.ToolTipText().isEmpty();
  ResumeNext([&] {
    if (inactiveBack) {
      target.setMousePointer(ui::vbDefault);  // no custom pointer on the first bar page
    } else {
      target.setMousePointer(ui::vbCustom);
      // The flag is set before the load, so a pointer file that fails to load is not retried on
      // every mouse move.
      if (!pointerLoaded) {
        pointerLoaded = true;
        ResumeNext([&] { pointerIcon = ui::LoadPicture(osx::programFile(qvdata::kCursorFile)); });
      }
      target.setMouseIcon(pointerIcon);
    }
  });
  // Only the Y coordinates change; the lines keep their X positions.
  linS.setY1(top - 30);
  linS.setY2(top - 30);
  linX.setY1(top + h);
  linX.setY2(top + h);
  linZ.setY1(top - 30);
  linZ.setY2(top + h);
  linY.setY1(top - 30);
  linY.setY2(top + h);
  // For an inactive back arrow the lines move but stay hidden.
  if (!inactiveBack) {
    linS.setVisible(true);
    linX.setVisible(true);
    linZ.setVisible(true);
    linY.setVisible(true);
  }
}

// Raised look: the top and left lines are white, the bottom and right gray. anax reverses this for
// the pressed look.
void frmTp::antq() {
  linS.setBorderColor(0xFFFFFF);
  linZ.setBorderColor(0xFFFFFF);
  linX.setBorderColor(0x808080);
  linY.setBorderColor(0x808080);
}

void frmTp::anax() {
  linS.setBorderColor(0x808080);
  linZ.setBorderColor(0x808080);
  linX.setBorderColor(0xFFFFFF);
  linY.setBorderColor(0xFFFFFF);
}

// Each bar control shows the pressed frame on mouse down, the raised frame on mouse up, and moves
// the frame to itself on mouse move.
void frmTp::imgAn_MouseDown(int, int, int, float, float) { anax(); }
void frmTp::imgAn_MouseMove(int Index, int, int, float, float) { bkyd(imgAn[Index], true, false); }
void frmTp::imgAn_MouseUp(int, int, int, float, float) { antq(); }
void frmTp::imgSy_MouseDown(int, int, float, float) { anax(); }
void frmTp::imgSy_MouseMove(int, int, float, float) { bkyd(imgSy, false, true); }
void frmTp::imgSy_MouseUp(int, int, float, float) { antq(); }
void frmTp::imgXy_MouseDown(int, int, float, float) { anax(); }
void frmTp::imgXy_MouseMove(int, int, float, float) { bkyd(imgXy, false, false); }
void frmTp::imgXy_MouseUp(int, int, float, float) { antq(); }

// Moving over the form itself hides the hover frame.
void frmTp::Form_MouseMove(int, int, float, float) {
  linS.setVisible(false);
  linX.setVisible(false);
  linZ.setVisible(false);
  linY.setVisible(false);
}
