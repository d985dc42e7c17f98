// Slideshow, the status-bar clock and the title banner.
#include "viewer/frmtp.h"

#include "data/tables.h"
#include "platform/runtime/clock.h"
#include "platform/ui/errors.h"
#include "viewer/mektp.h"
#include "viewer/tplock.h"
#include "viewer/tprules.h"

using ui::ResumeNext;

// ---- slideshow ------------------------------------------------------------------------

void frmTp::tmr2_Timer() {
  // While button 17 shows the "hd" image, a tick only switches the timer off and leaves the rows
  // and the page as they are.
  if (button(17).Image() == QStringLiteral("hd")) {
    tmr2.setEnabled(false);
    return;
  }
  // no album open: nothing to show
  if (!tcjl) {
    stopShow();
    return;
  }
  // the database locked by another program: the show stops on the page it shows
  try {
    // The lock error is thrown again after the show has stopped, so the event boundary reports it.
    viewer::requireUnlocked(mekTp::sjk);
  } catch (...) {
    stopShow();
    throw;
  }
  // Each tick advances qswz and shows the next picture. At the end of the rows, with hdxh set and
  // at least one row, the rows rewind and qswz restarts at 0; otherwise the show stops.
  if (!tcjl.EOF()) {
    ++qswz;
    xstp();
  } else if (hdxh && tcjl.RecordCount() > 0) {
    tcjl.MoveFirst();
    qswz = 0;
    xstp();
  } else {
    stopShow();
  }
}

// Writes the slider's delay and the loop box (true only when its Value is 1) into the first
// settings row, then hides picYc. The cancel buttons below only hide it.
void frmTp::cmdQ1_Click() {
  dao::Recordset sz = mekTp::sjk.OpenRecordset(qvdata::kSettingsTable);
  sz.MoveFirst();
  sz.Edit();
  sz(qvdata::settings::kSlideDelay) = rt::Variant(static_cast<int32_t>(sliSj.Value()));
  sz(qvdata::settings::kSlideLoop) = rt::Variant(chkYc.Value() == 1);
  sz.Update();
  picYc.setVisible(false);
}

void frmTp::cmdX1_Click() { picYc.setVisible(false); }
void frmTp::cmdX0_Click() { picYc.setVisible(false); }

void frmTp::picYc_DragDrop(ui::Control& Source, float X, float Y) { Source.Move(X, Y); }

// ---- clock and banner ---------------------------------------------------------------------

void frmTp::tmr1_Timer() {
  // The clock text is refreshed on every tick. The banner colours follow the current second only
  // when xpm is false, which Form_Load sets for screens at least 12000 twips wide.
  const QDateTime now = rt::Clock::now();
  sta1.Panels(4).setText(viewer::clockText(now));
  if (!xpm) {
    const viewer::BannerColours c = viewer::bannerColours(now.time().second());
    txtWd.setForeColor(ui::fromQColor(c.text));
    txtWd.setBackColor(ui::fromQColor(c.back));
  }
}
