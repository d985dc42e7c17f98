// Slideshow, display switches, the status-bar clock and the title banner.
#include "viewer/frmtp.h"

#include "data/tables.h"
#include "platform/runtime/clock.h"
#include "platform/ui/errors.h"
#include "viewer/mektp.h"
#include "viewer/tprules.h"

using ui::ResumeNext;

// ---- slideshow ------------------------------------------------------------------------

void frmTp::tmr2_Timer() {
  if (button(17).Image() == QStringLiteral("hd")) {
    tmr2.setEnabled(false);
    return;
  }
  // no album open: nothing to show
  if (!tcjl) {
    stopShow();
    return;
  }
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

// ---- display switches -------------------------------------------------------------------

void frmTp::chkBq_Click(int Index) {
  dao::Recordset sz;
  ResumeNext([&] {
    sz = mekTp::sjk.OpenRecordset(QStringLiteral("SELECT * FROM tcsz"));
    sz.Edit();
  });
  if (Index != 0) {
    const float sw = ui::Screen::Width();
    const float sh = ui::Screen::Height();
    if (chkBq[1].Value() == 1) {
      ResumeNext([&] { sz(qvdata::settings::kFullScreen) = rt::Variant(true); });
      ResumeNext([&] { Move(0, 0, sw, sh); });
      ResumeNext([&] { Form_Resize(); });
    } else {
      ResumeNext([&] { sz(qvdata::settings::kFullScreen) = rt::Variant(false); });
      ResumeNext([&] { Move((sw - zckd) / 2, (sh - zcgd) / 2, zckd, zcgd); });
    }
  } else {
    ResumeNext([&] { sz(qvdata::settings::kShowLabels) = rt::Variant(chkBq[0].Value() == 1); });
  }
  ResumeNext([&] { sz.Update(); });
}

// ---- clock and banner ---------------------------------------------------------------------

void frmTp::tmr1_Timer() {
  const QDateTime now = rt::Clock::now();
  sta1.Panels(4).setText(viewer::clockText(now));
  if (!xpm) {
    const viewer::BannerColours c = viewer::bannerColours(now.time().second());
    txtWd.setForeColor(ui::fromQColor(c.text));
    txtWd.setBackColor(ui::fromQColor(c.back));
  }
}
